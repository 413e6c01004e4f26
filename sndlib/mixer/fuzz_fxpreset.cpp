// Fuzz target: the effect preset check on any bytes, then, for presets it
// accepts, the graph built on a 2- and a 4-channel mixer and pulled for a
// few slices of a noisy bus, then torn down.
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/system/snd_mem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
alignas(64) u8 sHeap[512 * 1024];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // At the end of its own block, so a read past the preset trips the sanitizer.
    u8* block = static_cast<u8*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(block, data, size);
    DataFault fault;
    if (SNDFX_checkpreset(block, static_cast<u32>(size), &fault)) {
        for (int pass = 0; pass < 2; ++pass) {
            u8 channels = pass == 0 ? 2 : 4;
            if (SNDMEMI_init(sHeap, sizeof(sHeap)) != 1) break;
            MIXINITPARAMS p{32000, nullptr, 1, channels, 0};
            if (MIX_create(&p) == 0) {
                MIX_reset();
                s32 out[4][kMixSlice];
                s32* outs[4] = {out[0], out[1], out[2], out[3]};
                if (BUSNODE_INSTANCE* in = MIX_initreverb(32000, 0, block)) {
                    for (int slice = 0; slice < 4; ++slice) {
                        float* wet = MIX_getwetbuffer(0);
                        for (int k = 0; wet && k < kMixSlice; ++k) wet[k] = static_cast<float>((k * 7919 + slice) % 2001 - 1000);
                        MIX_audioslice(outs, kMixSlice);
                    }
                    MIX_restorereverb(0, in);
                }
                MIX_destroy();
            }
            SNDMEMI_restore();
        }
    }
    std::free(block);
    return 0;
}
