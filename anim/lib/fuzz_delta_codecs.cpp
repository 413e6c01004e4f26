// Fuzz target: any bytes taken as a codec map (the first byte picks the type
// 17-21) at the end of a guarded static block; maps the check accepts are
// pointer slots hold offsets from the map, relocated here as the loader would
// (0 stays null); evaluated forwards, backwards, between keys, masked and unmasked.
#include "anim/lib/anim_pool.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/delta_codecs.h"
#include "anim/lib/uqgl4_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
alignas(64) u8 sBlock[16 * 1024];
constexpr unsigned kOutputFloats = 256 * 12 + 8; // any byte bone index fits
float sOut[kOutputFloats];
void* Malloc(unsigned size, const char*) { return std::malloc(size ? size : 1); }
void Free(void* p, unsigned) { std::free(p); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace UqGL4Anim;
    if (size < 2 || size > sizeof sBlock) return 0;
    static const bool sReady = [] {
        UqGL4Internal::SetMallocOverride(Malloc);
        UqGL4Internal::SetFreeOverride(Free);
        return Initializer::InitInternal(kGamePoolSize, true);
    }();
    if (!sReady) std::abort();
    const size_t mapSize = size - 1;
    u8* at = sBlock + ((sizeof sBlock - mapSize) & ~size_t(3));
    std::memcpy(at, data + 1, mapSize);
    if (mapSize >= 2) {
        at[0] = 0;
        at[1] = u8(AnimTypeId::DeltaQ + data[0] % 5);
    }
    using namespace DeltaFormat;
    const unsigned type = at[1];
    const unsigned slots[2] = {type >= AnimTypeId::DeltaF3 ? kFOutputs : kQKeyTimes, type >= AnimTypeId::DeltaF3 ? kFKeyTimes : kQBones};
    for (unsigned slot : slots) {
        if (slot + 4 > mapSize) continue;
        u32 offset;
        std::memcpy(&offset, at + slot, 4);
        u32 address = offset ? u32(reinterpret_cast<uintptr_t>(at)) + offset : 0;
        std::memcpy(at + slot, &address, 4);
    }
    AnimMemoryMap* map = reinterpret_cast<AnimMemoryMap*>(at);
    DataFault fault;
    if (!CheckDeltaCodecMap(map, at, at + mapSize, kOutputFloats, fault)) return 0;
    FnAnim* fn = MemoryPoolManager::gMemoryManager->NewFnAnimAux(map);
    if (!fn) return 0;
    BoneMask mask{};
    mask.mWords[0] = 0x55555555u;
    for (float time : {0.0f, 1.0f, 2.5f, 7.0f, 6.0f, 3.0f, 1e7f, -2.0f, 0.5f}) {
        fn->EvalSQT(time, sOut, nullptr);
        fn->EvalSQT(time, sOut, &mask);
    }
    float length;
    fn->GetLength(length);
    MemoryPoolManager::gMemoryManager->DeleteFnAnimAux(fn);
    if (MemoryPoolManager::gMemoryManager->GetFreePoolSizeAux() < 1024) MemoryPoolManager::gMemoryManager->ResetPoolAux();
    return 0;
}
