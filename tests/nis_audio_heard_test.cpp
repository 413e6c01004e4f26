// The sample disc's grip race heard through --audio-out: the intro cinematic's
// audio (its tone at the intro's stream index of the English cut-scene stream
// file) is queued held while the scene loads, sounds from the moment the
// scene plays, and ends with the scene.
#include "foundation/base/name_hash.h"
#include "tests/heard_race.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/speech/sample_speech.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace nis_audio_heard_test {

std::string Dir() { return std::string(KL_WORK_DIR) + "/nis_audio_heard"; }

// The tone's amplitude in each 50 ms of the left channel.
std::vector<double> ToneAmplitudes(const std::vector<int16_t>& stereo, double hz) {
    const size_t n = heard::kRate / 20;
    std::vector<double> out;
    const double k = 2 * std::cos(2 * M_PI * hz / heard::kRate);
    for (size_t at = 0; (at + n) * 2 <= stereo.size(); at += n) {
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double s0 = stereo[(at + i) * 2] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        out.push_back(2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(n));
    }
    return out;
}

TEST(NISAudioHeard, TheIntroCinematicsToneSoundsFromItsStartToItsEnd) {
    std::filesystem::remove_all(Dir());
    std::filesystem::create_directories(Dir() + "/save");
    const std::string wav = Dir() + "/intro.wav", log = Dir() + "/run.log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + Dir() +
                            "/save --skip-fe --set SkipFERaceID=1_1_1 --set AIControlPlayerCar=1 --frames 600 --trace-audio"
                            " --audio-out " + wav;
    const heard::HeardRun run = heard::RunHeard(cmd, wav, log);
    ASSERT_FALSE(run.mSamples.empty());
    const std::string scene = kltools::SampleIntroScene().mName;
    char key[16];
    std::snprintf(key, sizeof key, "0x%x", stringhash32(scene.c_str()));
    EXPECT_NE(run.mLog.find(std::string("audio: cut-scene ") + key + " queued"), std::string::npos) << "the intro's audio queued";
    const std::vector<double> tone = ToneAmplitudes(run.mSamples, kltools::kSampleIntroToneHz);
    // Heard: at least half the tone's steady level (the cars' engines stay far below it).
    double peak = 0;
    for (double a : tone) peak = std::max(peak, a);
    EXPECT_GT(peak, 2000.0);
    int first = -1, last = -1, heard = 0;
    for (int i = 0; i < int(tone.size()); ++i)
        if (tone[i] > peak / 2) {
            if (first < 0) first = i;
            last = i;
            ++heard;
        }
    ASSERT_GE(first, 0) << "the intro's tone is heard";
    const double seconds = heard * 0.05;
    EXPECT_NEAR(seconds, kltools::kSampleIntroSeconds, 0.3) << "from the scene's start to its end";
    EXPECT_EQ(last - first + 1, heard) << "without a break";
    EXPECT_GT(first * 0.05, 0.5) << "held until the scene plays, not from its queueing";
}

} // namespace nis_audio_heard_test
