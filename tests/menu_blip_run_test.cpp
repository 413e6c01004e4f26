// A menu trigger in the sample disc's front end, raised as the front end's
// screens raise theirs: the common player plays its sample at the front-end
// HUD object's mix level, and its blip is heard.
#include "audio/system/uqx_sound.h"
#include "foundation/syslib/timer.h"
#include "main/flow/game_flow.h"
#include "main/main_loop.h"
#include "platform/ax/audio_device.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/presentation_calls.h"
#include "tools/snd/game_audio_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace menu_blip_run_test {

// The blip tone's amplitude over the left channel of a 16-bit stereo WAV file.
double ToneAmplitude(const std::string& path, double hz) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44) return 0;
    const int rate = int(u8(b[24]) | u8(b[25]) << 8 | u8(b[26]) << 16);
    const double k = 2 * std::cos(2 * M_PI * hz / rate);
    double best = 0;
    const size_t n = size_t(rate / 50);
    std::vector<double> x;
    for (size_t i = 44; i + 3 < b.size(); i += 4) x.push_back(double(s16(u8(b[i]) | u8(b[i + 1]) << 8)));
    for (size_t at = 0; at + n <= x.size(); at += n / 2) {
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double s0 = x[at + i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        best = std::max(best, 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(n));
    }
    return best;
}

TEST(MenuBlipRun, AMenuTriggerInTheFrontEndSoundsItsBlip) {
    const std::string wav = (std::filesystem::temp_directory_path() / "kl_menu_blip_run.wav").string();
    char err[1100];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    for (int f = 0; f < 600 && !(TheGameFlowManager.IsInFrontend() && AreAemsFrontEndLoaded()); ++f) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend());
    ASSERT_NE(g_pUqXSound, nullptr);
    for (int f = 0; f < 120; ++f) StepFrame(16.0f); // the front end's banks in
    ASSERT_NE(g_pUqXSound->GetCommonPlayer()->GetHUDObject(), nullptr) << "the HUD object registered";

    ASSERT_TRUE(PlatformAudioOpen(AudioSinkKind::kWavFile, wav.c_str(), err, sizeof err)) << err;
    const int made = g_pUqXSound->GetCommonPlayer()->GetInstancesMade();
    Sim::gPresentationCalls.mPlayUISound(1); // SOUND_ACCEPT, as a screen raises it
    EXPECT_EQ(g_pUqXSound->GetCommonPlayer()->GetInstancesMade(), made + 1);
    EXPECT_GT(g_pUqXSound->GetCommonPlayer()->GetLastPlayed().mVolume, 0) << "the HUD object's mix level";
    EXPECT_TRUE(g_pUqXSound->GetCommonPlayer()->GetLastPlayed().mInstance) << "the front end's menu bank is in";
    for (int f = 0; f < 30; ++f) {
        StepFrame(16.0f);
        PlatformAudioAdvance(16, 1000);
    }
    ASSERT_TRUE(PlatformAudioClose());
    // Each blip's instance goes once it has played: many in a row still sound.
    for (int i = 0; i < 100; ++i) {
        Sim::gPresentationCalls.mPlayUISound(5);
        for (int f = 0; f < 12; ++f) {
            StepFrame(16.0f);
            PlatformAudioAdvance(16, 1000);
        }
    }
    EXPECT_TRUE(g_pUqXSound->GetCommonPlayer()->GetLastPlayed().mInstance) << "the hundredth blip";
    EXPECT_GT(ToneAmplitude(wav, kltools::kFamilyToneHz[int(kltools::SoundFamily::kMenuBlips)]), 500.0) << "the blip";
    std::filesystem::remove(wav);
    SYSTEM_runexits();
}

} // namespace menu_blip_run_test
