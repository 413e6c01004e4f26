// The voice engine at full load: 96 looping DSP-ADPCM voices, each resampled
// at its own ratio and ramping its levels every frame, mixed on one core.
// "realtime" is how many times faster than playback a frame is made.
#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "tools/snd/dsp_adpcm_encode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

void NinetySixAdpcmVoices(benchmark::State& state) {
    if (!PlatformArenaInit()) {
        state.SkipWithError("no arenas");
        return;
    }
    // One second of a rich tone (three partials), looped from a quarter in.
    std::vector<int16_t> pcm(32000);
    for (size_t i = 0; i < pcm.size(); ++i) {
        double t = double(i) / 32000;
        pcm[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 660 * t) +
                                      2000 * std::sin(2 * M_PI * 1320 * t));
    }
    kltools::DspAdpcmSound sound = kltools::DspAdpcmEncode(pcm.data(), pcm.size(), 8000);
    u8* data = static_cast<u8*>(OSGetArenaLo()) + 0x100000;
    std::memcpy(data, sound.mData.data(), sound.mData.size());
    u32 start = AXDspAddress(data) * 2;
    auto nibble = [start](u32 sample) { return start + sample / 14 * 16 + 2 + sample % 14; };

    AXInit();
    AXSetMode(AX_MODE_STEREO);
    std::vector<AXVPB*> voices;
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        AXVPB* v = AXAcquireVoice(1 + i % 31, nullptr, i);
        AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
        AXPBSRC src{};
        AXSetVoiceSrc(v, &src);
        AXSetVoiceSrcRatio(v, 0.5f + 0.01f * static_cast<float>(i)); // 16 to 46 kHz sources
        AXSetVoiceAdpcm(v, &sound.mInfo);
        AXSetVoiceAdpcmLoop(v, &sound.mLoop);
        AXPBADDR addr{};
        addr.mFormat = AX_PB_FORMAT_ADPCM;
        addr.mLooping = 1;
        addr.mCurrentAddress = nibble(0);
        addr.mLoopAddress = nibble(8000);
        addr.mEndAddress = nibble(static_cast<u32>(pcm.size()) - 1);
        AXSetVoiceAddr(v, &addr);
        v->mVe.mVolume = 0x8000;
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        voices.push_back(v);
    }
    s16 out[AX_FRAME_SAMPLES * 2];
    s16 step = 2;
    for (auto _ : state) {
        // A ramp on every voice's main and aux-A levels, as level changes glide.
        step = static_cast<s16>(-step);
        for (AXVPB* v : voices) {
            v->mMix.mLevel[AX_MIX_L] = v->mMix.mLevel[AX_MIX_R] = 200;
            v->mMix.mLevel[AX_MIX_AUXA_L] = 100;
            v->mMix.mStep[AX_MIX_L] = v->mMix.mStep[AX_MIX_R] = step;
            v->mMix.mStep[AX_MIX_AUXA_L] = step;
            v->mSync |= AX_SYNC_MIX;
        }
        AXRenderFrame(out);
        benchmark::DoNotOptimize(out);
    }
    AXQuit();
    double framesPerSecondOfAudio = double(AX_SAMPLE_RATE) / AX_FRAME_SAMPLES;
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) / framesPerSecondOfAudio, benchmark::Counter::kIsRate);
}
BENCHMARK(NinetySixAdpcmVoices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
