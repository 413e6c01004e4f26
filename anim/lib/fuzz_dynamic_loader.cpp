// Fuzz target: any bytes linked as a relocatable object at the end of a
// guarded static block (below 4 GB), its symbols enumerated and looked up,
// then unloaded; a refused object must leave nothing allocated, and every
// object a runtime allocator made must be destroyed with its loader.
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/uqgl4_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
alignas(64) u8 sBlock[64 * 1024];
int sLive = 0;
void* Malloc(unsigned size, const char*) {
    ++sLive;
    return std::malloc(size ? size : 1);
}
void Free(void* p, unsigned) {
    --sLive;
    std::free(p);
}
void* Resolver(const char* name, bool& found) {
    found = name[0] == 'r';
    return found ? sBlock : nullptr;
}
void Construct(void* object, UqGL4::DynamicLoader*, const char*) { std::memset(object, 0, 1); }
// Runtime allocations come from a second static block; "kept" ones are not destroyed.
alignas(8) u8 sObjects[64 * 8];
int sMade = 0;
int sObjectsLive = 0;
void* Allocate(const char* name, UqGL4::DynamicLoader*, unsigned& size, bool& needsDestroying, const char*) {
    if (sMade >= 64) return nullptr;
    size = 8;
    needsDestroying = std::strcmp(name, "kept") != 0;
    if (needsDestroying) ++sObjectsLive;
    return sObjects + 8 * sMade++;
}
void Release(void*, unsigned size) {
    if (size != 8) std::abort();
    --sObjectsLive;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sizeof sBlock) return 0;
    // The constructor pool's own blocks stay for the whole run.
    static const int sBaseline = [] {
        UqGL4Internal::SetMallocOverride(Malloc);
        UqGL4Internal::SetFreeOverride(Free);
        if (!UqGL4::DynamicLoader::gConsPool.AddType("AnimationBank", Construct, nullptr)) std::abort();
        if (!UqGL4::DynamicLoader::gRuntimeAllocConsPool.AddType("FuzzPool", Allocate, Release)) std::abort();
        return sLive;
    }();
    sMade = 0;
    u8* at = sBlock + ((sizeof sBlock - size) & ~size_t(3));
    if (size) std::memcpy(at, data, size);
    {
        UqGL4::DynamicLoader loader(at, static_cast<unsigned>(size), Resolver, "fuzz.o");
        int index = 0;
        UqGL4::DynamicLoader::Symbol s;
        while (loader.GetNextSymbol("AnimationBank", index, s)) (void)UqGL4::DynamicLoader::dlsym(loader.Index(), s.mName);
        for (int i = 0; i < loader.GetCount(); ++i) (void)std::strlen(loader.GetSymbol(i).mType);
    }
    if (sLive != sBaseline || sObjectsLive != 0) std::abort();
    return 0;
}
