// The music runs' helpers: the main menu reached with its music volume
// served, its sound recorded, and a tone's level read from the WAV file.
#pragma once
#include "audio/music.h"
#include "audio/system/uqx_sound.h"
#include "data/dal_manager.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/main_loop.h"
#include "platform/ax/audio_device.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "tools/snd/game_audio_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace heardmusic {

// The loudest 20 ms of a tone over the left channel of a 16-bit stereo WAV
// file (Hann-windowed, half-overlapped windows) from `fromSecond` on, and in
// how many windows it reaches `level`.
struct ToneReading {
    double mPeak = 0.0;
    int mWindowsAbove = 0, mWindows = 0;
};
inline ToneReading ReadTone(const std::string& path, double hz, double level, double fromSecond = 0.0) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ToneReading r;
    if (b.size() < 44) return r;
    const int rate = int(u8(b[24]) | u8(b[25]) << 8 | u8(b[26]) << 16);
    std::vector<double> x;
    for (size_t i = 44; i + 3 < b.size(); i += 4) x.push_back(double(s16(u8(b[i]) | u8(b[i + 1]) << 8)));
    const size_t n = size_t(rate / 50);
    const double k = 2 * std::cos(2 * M_PI * hz / rate);
    for (size_t at = size_t(fromSecond * rate); at + n <= x.size(); at += n / 2) {
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
            const double s0 = x[at + i] * w + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double a = 4 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(n);
        r.mPeak = std::max(r.mPeak, a);
        r.mWindowsAbove += a >= level;
        ++r.mWindows;
    }
    return r;
}

// Up to the main menu (the boot flow's screens skipped), then two seconds of
// the front end into `wav`; the profile's front-end music volume set as given.
inline void RecordTheMainMenu(const std::string& wav, float musicVolume) {
    char err[1100];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFEBootFlow = true;
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    for (int f = 0; f < 900 && !(TheGameFlowManager.IsInFrontend() && AreAemsFrontEndLoaded()); ++f) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend());
    // The profile's front-end music volume, which the mastered one (master x it) follows.
    constexpr int kOptionFEMusicVolume = 5011;
    ASSERT_TRUE(gTheDALManager.SetFloat(kOptionFEMusicVolume, musicVolume));
    for (int f = 0; f < 120; ++f) StepFrame(16.0f);
    ASSERT_NE(g_pSFXObj_Music, nullptr);
    ASSERT_TRUE(PlatformAudioOpen(AudioSinkKind::kWavFile, wav.c_str(), err, sizeof err)) << err;
    for (int f = 0; f < 120; ++f) {
        StepFrame(16.0f);
        PlatformAudioAdvance(16, 1000);
    }
    ASSERT_TRUE(PlatformAudioClose());
}

// kerbline's development race, roaming the sample track, for `frames`
// frames into `wav`, with the extra command-line words given.
inline void RecordTheRoamingRace(const std::string& wav, int frames, const std::string& extra) {
    const std::string dir = std::filesystem::path(wav).parent_path().string();
    std::filesystem::create_directories(dir);
    const std::string save = dir + "/save_" + std::filesystem::path(wav).stem().string();
    std::filesystem::remove_all(save);
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + save + " --skip-fe --frames " +
                            std::to_string(frames) + " --audio-out " + wav + " " + extra + " > " + wav + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

inline const double kMusicHz = kltools::kFamilyToneHz[int(kltools::SoundFamily::kMusic)];

} // namespace heardmusic
