// The sound library's 100 Hz server with 64 playing hardware voices, each
// fading and enveloped so every tick recomputes and sends its volume, and
// the DSP mix channels push their ramps. "period_used" is the share of the
// server's 10 ms period one tick takes.
#include "platform/os_arena.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"
#include "tools/snd/sound_bank_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

alignas(64) u8 sHeap[512 * 1024];

void HundredHzServerSixtyFourVoices(benchmark::State& state) {
    if (!PlatformArenaInit()) {
        state.SkipWithError("no arenas");
        return;
    }
    SNDSYSI_resetfortests();
    Snd::System::SetVoices(Snd::kDeviceHardware, 64);
    Snd::Memory::SetHeap(Snd::kDeviceSoftware, sHeap, sizeof(sHeap));
    if (Snd::System::Init(0) != 0) {
        state.SkipWithError("the library did not start");
        return;
    }
    kltools::SoundTimbreSpec t;
    t.mSampleCount = 3200;
    t.mSampleData.assign(3200 * 2, 0x10);
    t.mLoopStart = 0;
    t.mLoopEnd = 3199;
    t.mEnvelope = {{1000000, 120}, {-1, 120}};
    std::vector<uint8_t> bytes = kltools::WriteSoundBank({{{t}}});
    u8* at = static_cast<u8*>(OSGetMEM2ArenaHi()) - ((bytes.size() + 0xFFFF) & ~size_t{0xFFFF});
    std::memcpy(at, bytes.data(), bytes.size());
    int bank = -1;
    SNDbankadd(&bank, reinterpret_cast<BANKVER5*>(at));
    int playing = 0;
    for (int i = 0; i < 64; ++i) {
        int h = SNDBANK_play(bank, 0, nullptr);
        if (h < 0) continue;
        ++playing;
        CHANPUB& v = sndgs.mVoices[SNDVOICEI_get(h)];
        v.mFadeStep = 1e-9f;
        v.mFadeTarget = 2.0f;
    }
    if (playing != 64) {
        state.SkipWithError("not every voice started");
        return;
    }
    for (auto _ : state) {
        SNDSYS_entercritical();
        SNDSYSI_100hzserver();
        SNDSYS_leavecritical();
    }
    state.counters["period_used"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.010,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SNDSYSI_resetfortests();
}
BENCHMARK(HundredHzServerSixtyFourVoices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
