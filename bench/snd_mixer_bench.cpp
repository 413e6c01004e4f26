// One software-mixer slice of 16 voices in mixed codecs (PCM and XA ADPCM
// loops, all pitched so the resampler runs, 4 of them time-stretched), mixed
// into two channels.
// "frame_used" is the share of the 3 ms audio frame one slice takes;
// "voices_per_second" is voice-slices mixed per second on one core.
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/system/snd_mem.h"
#include "tools/snd/xa_adpcm_encode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

alignas(64) u8 sHeap[512 * 1024];

void MixerSliceSixteenVoices(benchmark::State& state) {
    SNDMEMI_init(sHeap, sizeof(sHeap));
    MIXINITPARAMS p{32000, nullptr, 16, 2, 0};
    if (MIX_create(&p) != 0) {
        state.SkipWithError("no mixer");
        return;
    }
    std::vector<int16_t> tone(3200);
    for (int i = 0; i < 3200; ++i) tone[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(i * 0.2));
    std::vector<int16_t> be(tone);
    for (int16_t& x : be) x = static_cast<int16_t>(static_cast<uint16_t>(x) >> 8 | static_cast<uint16_t>(x) << 8);
    std::vector<uint8_t> xa = kltools::XaAdpcmEncode(tone.data(), tone.size());
    xa.resize(3200 * 4);
    // Stretch data: segments of 200 frames over far more frames than the run
    // plays, with marks that vary the piece cut.
    constexpr u32 kCovered = 4000000;
    std::vector<uint8_t> stretch{0, 100, kCovered >> 24, (kCovered >> 16) & 0xFF, (kCovered >> 8) & 0xFF, kCovered & 0xFF};
    for (u32 i = 0; i < kCovered / 200 + 2; ++i) stretch.push_back(static_cast<uint8_t>(i * 37 % 90));
    const int ratios[4] = {5120, 3072, 6144, 4096 + 512};
    for (int v = 0; v < 16; ++v) {
        bool adpcm = v % 2 == 1;
        bool stretched = v % 4 == 0;
        int r = MIX_playinit(v, adpcm ? 10 : 7, 1, adpcm ? static_cast<const void*>(xa.data()) : be.data(), nullptr,
                             stretched ? stretch.data() : nullptr, 1, 3200, 0, 3199, 2, 0,
                             stretched ? static_cast<int>(stretch.size()) : 0);
        if (stretched) MIX_settimemult(v, ratios[v / 4]);
        if (r != 0) {
            state.SkipWithError("a voice did not start");
            return;
        }
        MIX_setpitch(v, 0x10000 + static_cast<u32>(v) * 0x1000);
        SNDMIX_setdrygain(v, 0, 0.1f);
        SNDMIX_setdrygain(v, 1, 0.05f);
        MIX_play(v);
    }
    s32 out[2][kMixSlice];
    s32* outs[2] = {out[0], out[1]};
    int k = 0;
    for (auto _ : state) {
        if (++k % 8 == 0) SNDMIX_setdrygain(k % 16, 0, 0.1f + 0.01f * static_cast<float>(k % 5)); // some ramps
        MIX_audioslice(outs, kMixSlice);
        benchmark::DoNotOptimize(out);
    }
    state.counters["frame_used"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.003,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 16, benchmark::Counter::kIsRate);
    MIX_destroy();
    SNDMEMI_restore();
}
BENCHMARK(MixerSliceSixteenVoices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
