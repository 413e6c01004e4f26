// Fuzz target: any bytes taken as an anim bank object at the end of a guarded
// static block (below 4 GB in this non-PIE program). Banks the loader and the
// bank check accept have every map made and evaluated forwards, backwards,
// masked and unmasked, then the bank is released.
#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/channels.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/uqgl4_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
alignas(64) u8 sBlock[32 * 1024];
float sOut[UqGL4Anim::kMaxPoseFloats];
void* Malloc(unsigned size, const char*) { return std::malloc(size ? size : 1); }
void Free(void* p, unsigned) { std::free(p); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace UqGL4Anim;
    if (size > sizeof sBlock) return 0;
    static const bool sReady = [] {
        UqGL4Internal::SetMallocOverride(Malloc);
        UqGL4Internal::SetFreeOverride(Free);
        return Initializer::InitInternal(kGamePoolSize, true);
    }();
    if (!sReady) std::abort();
    u8* at = sBlock + ((sizeof sBlock - size) & ~size_t(15));
    std::memcpy(at, data, size);
    MemoryPoolManager* pool = MemoryPoolManager::gMemoryManager;
    {
        CZqfAnimBank record(nullptr);
        if (record.Initialize(reinterpret_cast<char*>(at), int(size))) {
            if (AnimBank* bank = record.GetBank()) {
                BoneMask mask{};
                mask.mWords[0] = 0x55555555u;
                for (int i = 0; i < bank->GetNumAnims(); ++i) {
                    AnimMemoryMap* map = bank->GetAnim(i);
                    FnAnim* fn = map->GetType() == AnimTypeId::CompoundChannel ? AnimBank::NewFnAnim(map) : pool->NewFnAnimAux(map);
                    if (!fn) continue;
                    fn->UseFPS(i & 1);
                    for (float time : {0.0f, 1.0f, 2.5f, 7.0f, 6.0f, 3.0f, 1e7f, -2.0f, 0.5f}) {
                        fn->EvalSQT(time, sOut, nullptr);
                        fn->EvalSQT(time, sOut, &mask);
                        fn->Eval(time - 1.0f, time, sOut);
                    }
                    float length;
                    fn->GetLength(length);
                    pool->DeleteFnAnimAux(fn);
                }
            }
            record.Cleanup();
        }
    }
    // In-place objects point into this input: the pool starts afresh for the next.
    pool->CleanupAux();
    if (!pool->InitAux(kGamePoolSize)) std::abort();
    return 0;
}
