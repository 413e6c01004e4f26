// The boot flow's first movie heard through --audio-out on the sample disc:
// its 440 Hz tone fills 3 s of the file at the movie's volume, then the boot
// flow goes on; on a disc without the movie it goes on at once, in silence.
#include "tests/heard_race.h"
#include "tools/attrib/frontend_sfx_writer.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace heard;

constexpr int kToneAmplitude = 8000; // the sample movies' tone
constexpr double kCentreGain = 0.70710678; // a mono stream at the centre, on each side

HeardRun Boot(const std::string& name, const std::string& disc) {
    const std::string dir = std::string(KL_WORK_DIR) + "/movie_boot";
    fs::create_directories(dir);
    const std::string wav = dir + "/" + name + ".wav", log = dir + "/" + name + ".log";
    std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save_" + name + " --frames 260 --audio-out " + wav;
    if (!disc.empty()) cmd += " --disc " + disc;
    return RunHeard(cmd, wav, log);
}

// Updates the boot flow printed between the movie's start and its end (-1: none).
int UpdatesToEnd(const std::string& log) {
    const size_t at = log.find("boot flow: movie Uq_Bumper ended after ");
    if (at == std::string::npos) return -1;
    return std::atoi(log.c_str() + at + std::strlen("boot flow: movie Uq_Bumper ended after "));
}

TEST(BootMovie, ItsToneFillsThreeSecondsAtItsVolumeThenTheBootFlowGoesOn) {
    const HeardRun run = Boot("boot", "");
    ASSERT_NE(run.mLog.find("boot flow: movie Uq_Bumper\n"), std::string::npos) << run.mLog;
    ASSERT_NE(run.mLog.find("boot flow: the Home menu may open"), std::string::npos) << run.mLog;
    // The tone: from the first loud sample to the last before a field of silence.
    size_t first = 0, last = 0;
    int peak = 0;
    for (size_t i = 0; i < run.mSamples.size(); i += 2) {
        const int v = std::abs(int(run.mSamples[i]));
        if (v <= 100) {
            if (first && i / 2 > last + kRate / 50) break;
            continue;
        }
        if (first == 0) first = i / 2;
        last = i / 2;
        peak = std::max(peak, v);
    }
    ASSERT_GT(first, 0u) << "the movie was never heard";
    const double seconds = double(last - first) / kRate;
    EXPECT_NEAR(seconds, 3.0, 0.02) << "3 s plus or minus one video field";
    const double want = kToneAmplitude * kltools::kBootMovieVolume / 127.0 * kCentreGain;
    EXPECT_NEAR(peak, want, want * 0.03) << "the movie volume of the sample disc";
    // A tone of 440 Hz: 880 sign changes a second over its middle second.
    int changes = 0;
    const size_t mid = first + size_t(kRate);
    for (size_t k = mid; k < mid + size_t(kRate); ++k) changes += (run.mSamples[2 * k] < 0) != (run.mSamples[2 * k + 2] < 0);
    EXPECT_NEAR(changes, 880, 4);
    // The end came with the sound: 3 s of 20 ms fields. After it the file is
    // silent but for the voice's stop ramp when the player shuts its stream
    // down a field later (16 samples from the last value the voice held).
    EXPECT_NEAR(UpdatesToEnd(run.mLog), 150, 10) << run.mLog;
    for (size_t i = 2 * (last + 2 * kRate / 50); i < run.mSamples.size(); ++i) ASSERT_EQ(run.mSamples[i], 0) << i / 2;
}

TEST(BootMovie, WithoutTheFileTheBootFlowGoesOnAtOnce) {
    const fs::path disc = fs::path(KL_WORK_DIR) / "movie_boot" / "disc_without_movies";
    fs::remove_all(disc);
    fs::create_directories(disc);
    for (const fs::directory_entry& e : fs::directory_iterator(KL_SAMPLE_DISC))
        if (e.path().filename() != "MOVIES") fs::copy(e.path(), disc / e.path().filename(), fs::copy_options::recursive);
    const HeardRun run = Boot("no_movie", disc.string());
    EXPECT_EQ(UpdatesToEnd(run.mLog), 1) << run.mLog;
    for (size_t i = 0; i < run.mSamples.size(); ++i) ASSERT_EQ(run.mSamples[i], 0) << i / 2;
}

} // namespace
