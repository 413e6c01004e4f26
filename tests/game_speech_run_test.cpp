// Game speech in the career race on the sample disc (tone mode): the speech
// files of the English settings load, the library gets the banks, and a
// scheduled CountDown_ streams on channel 0: its tone sounds for the length
// of its words, at the level the speech object's mix gives.
#include "audio/system/stream_channels.h"
#include "audio/system/uqx_sound.h"
#include "foundation/files/loading_monitor.h"
#include "foundation/syslib/timer.h"
#include "gameplay/career/hub.h"
#include "gameplay/manager/gmanager.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/ax/audio_device.h"
#include "platform/host_disc.h"
#include "physics/car_dev_settings.h"
#include "platform/os_arena.h"
#include "sndlib/csis/csis.h"
#include "sim/iface/sound_event_calls.h"
#include "sndlib/stream/snd_stream.h"
#include "speech/manager/game_speech.h"
#include "tests/scenes/race/race_session.h"
#include "tools/speech/sample_speech.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace game_speech_run_test {

struct Args {
    u32 mSpeaker = 2, mGirlOrLight = 1, mRacers = 2;
};

// The left channel of a 16-bit stereo WAV file.
std::vector<double> Left(const std::string& path, int* rate) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> out;
    if (b.size() < 44) return out;
    *rate = int(u8(b[24]) | u8(b[25]) << 8 | u8(b[26]) << 16);
    for (size_t i = 44; i + 3 < b.size(); i += 4) out.push_back(double(s16(u8(b[i]) | u8(b[i + 1]) << 8)));
    return out;
}

// The tone's amplitude in each 50 ms of the samples.
std::vector<double> ToneAmplitudes(const std::vector<double>& x, int rate, double hz) {
    const size_t n = size_t(rate / 20);
    std::vector<double> out;
    for (size_t at = 0; at + n <= x.size(); at += n) {
        double s1 = 0, s2 = 0;
        const double k = 2 * std::cos(2 * M_PI * hz / rate);
        for (size_t i = 0; i < n; ++i) {
            const double s0 = x[at + i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        out.push_back(2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(n));
    }
    return out;
}

TEST(GameSpeechRun, ACountdownScheduledInTheCareerRaceSoundsOnTheSpeechStream) {
    const std::string wav = (std::filesystem::temp_directory_path() / "kl_game_speech_run.wav").string();
    char err[1100];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    ASSERT_TRUE(PlatformAudioOpen(AudioSinkKind::kWavFile, wav.c_str(), err, sizeof err)) << err;
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    std::snprintf(SkipFEForceHubSelectionSet, sizeof SkipFEForceHubSelectionSet, "%s", "hub_sample");
    SkipFERaceType = 3;
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    // The intro's sound event has the announcer say a pre-race line just when
    // the countdown below is measured: this run hears the one line it
    // schedules alone (the intro's line is heard in the announcer's runs).
    const auto sceneSpeech = Sim::gSoundEventCalls.mTriggerNISSpeech;
    Sim::gSoundEventCalls.mTriggerNISSpeech = nullptr;
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr);
    // The race is still behind its loading screen until the intro plays, and
    // speech is cleared while a loading screen is up: the phrase is scheduled
    // once it has gone.
    for (int f = 0; f < 600 && LoadingMonitor::IsLoading(); ++f) StepFrame(16.0f);
    ASSERT_FALSE(LoadingMonitor::IsLoading()) << "the loading screen went";

    auto* speech = static_cast<Speech::GameSpeech*>(Speech::Manager::GetSpeechModule(1));
    ASSERT_NE(speech, nullptr) << "the single-screen race makes the game speech module";
    ASSERT_TRUE(speech->IsDataLoaded()) << "the three speech files of the English settings";
    EXPECT_EQ(Speech::Manager::m_gameSpeechInitted, 1);
    EXPECT_EQ(speech->GetNumBanks(), int(std::size(kltools::kSampleSpeechLines))) << "a bank for each line";
    ASSERT_NE(speech->GetSpeechObject(), nullptr) << "the speech object attached";
    EXPECT_STREQ(speech->GetFilename(), "sound\\Speech\\SPEECH_EN.str");

    const Csis::InterfaceId id{"CountDown_", s16(kltools::kSampleSpeechSystemId), s16(0x25DF)};
    Csis::FunctionHandle handle;
    ASSERT_EQ(Speech::Manager::ScheduleSpeech(Args{}, id, handle, nullptr), Speech::kScheduled);
    const u64 scheduledAt = PlatformAudioFramesRendered();
    UqXS_StreamChannel* channel = g_pUqXSound->GetStreamManager()->GetStreamChannel(eSTRM_SPEECH);
    ASSERT_NE(channel, nullptr);
    int playingFrames = 0, volume = -1, level = -1;
    bool recorded = false;
    for (int f = 0; f < 240; ++f) {
        Speech::Manager::Deduce(); // the sound AI's task, every frame here
        StepFrame(16.0f);
        PlatformAudioAdvance(16, 1000); // the sound of the frame, as the main loop hands it over
        SNDSTREAMSTATUS status{};
        channel->GetStatus(&status);
        if (status.mRequests > 0) {
            SNDSTREAMREQSTATUS r{};
            if (channel->GetRequestStatus(status.mFirstRequest, &r) >= 0 && r.mState == 2) {
                ++playingFrames;
                volume = channel->GetVolume();
                level = speech->GetVolForSpeaker(0);
            }
        }
        recorded = recorded || Speech::Manager::mGlobalHistory.GetCount(kltools::kSampleSpeechLines[0].mEventID) > 0;
    }
    EXPECT_GT(playingFrames, 0) << "the phrase streamed on channel 0";
    EXPECT_TRUE(recorded) << "its playback is in the history";
    EXPECT_EQ(volume, int(float(level) / 32768.0f * 100.0f)) << "the stream at the mix's level";
    EXPECT_GT(level, 16000);
    ASSERT_TRUE(PlatformAudioClose());

    int rate = 0;
    const std::vector<double> left = Left(wav, &rate);
    ASSERT_GT(rate, 0);
    const std::vector<double> tone = ToneAmplitudes(
        std::vector<double>(left.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(scheduledAt) * 96, std::ptrdiff_t(left.size())), left.end()),
        rate, kltools::kSampleSpeechToneHz);
    int heard = 0;
    for (double a : tone) heard += a > 500.0 ? 1 : 0;
    // Four words of 0.4 s, each with a fifth of it silent: about 1.3 s of tone.
    const double seconds = heard * 0.05;
    EXPECT_GT(seconds, 1.0) << "the countdown's tone";
    EXPECT_LT(seconds, 1.8);
    std::filesystem::remove(wav);
    Sim::gSoundEventCalls.mTriggerNISSpeech = sceneSpeech;
    UnloadRegionsForExit();
    SYSTEM_runexits();
}

} // namespace game_speech_run_test
