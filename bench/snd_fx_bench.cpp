// One slice of the FX bus with the largest effect preset our writer makes,
// installed on a 4-channel mixer (its four-output reverb: splitters, filters
// and twelve all-pass delays). No voices: the slice is the preset's work.
// "frame_used" is the share of the 3 ms audio frame one slice takes.
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/system/snd_mem.h"
#include "tools/snd/fx_preset_writer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

alignas(64) u8 sHeap[512 * 1024];

void FxSliceLargestPresetFourChannels(benchmark::State& state) {
    SNDMEMI_init(sHeap, sizeof(sHeap));
    MIXINITPARAMS p{32000, nullptr, 1, 4, 0};
    if (MIX_create(&p) != 0) {
        state.SkipWithError("no mixer");
        return;
    }
    MIX_reset();
    std::vector<uint8_t> preset = kltools::BuildLargestFxPreset();
    BUSNODE_INSTANCE* in = MIX_initreverb(32000, 0, preset.data());
    if (!in || in->mConfig != 4) {
        state.SkipWithError("the preset was refused");
        return;
    }
    s32 out[4][kMixSlice];
    s32* outs[4] = {out[0], out[1], out[2], out[3]};
    int k = 0;
    for (auto _ : state) {
        float* wet = MIX_getwetbuffer(0); // what the audio callback writes
        for (int i = 0; i < kMixSlice; ++i) wet[i] = static_cast<float>((i * 37 + k) % 4001 - 2000);
        ++k;
        MIX_audioslice(outs, kMixSlice);
        benchmark::DoNotOptimize(out);
    }
    state.counters["frame_used"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.003,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    MIX_restorereverb(0, in);
    MIX_destroy();
    SNDMEMI_restore();
}
BENCHMARK(FxSliceLargestPresetFourChannels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
