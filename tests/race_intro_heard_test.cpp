// The sample disc's grip race with five AI racers and the player's car under
// AI control, heard through --audio-out and captured: the intro's camera take
// plays on view 1 with its eye on the take's keys at the scene's times (in the
// take's eye space) and its fade and letter box on, the camera-track end is
// told as it ends, and
// the driving camera follows the player's car for the race; the track's
// turning prop turns, the engine tone follows the player car's engine speed,
// the heap stays flat over 600 race frames and the capture replays in step.
// Everything is read from the run's own traces, as properties of the run.
#include "tests/heard_race.h"
#include "tools/ice/sample_cameras.h"

#include "camera/ice/ice_elements.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace heard;

constexpr long kFrames = 3000;
constexpr int kQuietLevel = 16; // a voice this soft (of 127) does not cloud the player car's tone
const char* const kRaceArgs = " --skip-fe --set SkipFERaceID=1_1_1 --set SkipFENumAICars=5 --set AIControlPlayerCar=1";

std::string Dir() { return std::string(KL_WORK_DIR) + "/race_intro_heard"; }

// The capture and its replay.
struct Runs {
    HeardRun mHeard;
    std::string mReplayLog;
};

Runs RunAndReplay() {
    Runs r;
    std::filesystem::remove_all(Dir());
    std::filesystem::create_directories(Dir() + "/save");
    const std::string kerbline = std::string(KL_KERBLINE) + " --no-display --save " + Dir() + "/save";
    const std::string wav = Dir() + "/run.wav";
    r.mHeard = RunHeard(kerbline + kRaceArgs + " --frames " + std::to_string(kFrames) + " --audio-out " + wav +
                            " --trace-engines --trace-race-frames --capture run.jlg",
                        wav, Dir() + "/run.log");
    const std::string log = Dir() + "/replay.log";
    EXPECT_EQ(std::system((kerbline + kRaceArgs + " --replay run.jlg > " + log + " 2>&1").c_str()), 0);
    r.mReplayLog = Slurp(log);
    return r;
}

// The first match of pattern in text, its groups as numbers (0 for a group that is not one).
bool Find(const std::string& text, const std::string& pattern, std::vector<double>* numbers = nullptr) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return false;
    if (numbers) {
        numbers->clear();
        for (size_t i = 1; i < m.size(); ++i) numbers->push_back(std::atof(m[i].str().c_str()));
    }
    return true;
}

struct RaceFrame {
    long mFrame = 0;
    long mAllocations = 0;
    unsigned long mCarved = 0;
    bool mHasProp = false;
    float mPropHeading = 0.0f; // degrees
    bool mStreamed = false;    // a scenery section or its props streamed in or out next to this frame
};

std::vector<RaceFrame> RaceFrames(const std::string& log) {
    std::vector<RaceFrame> out;
    size_t at = 0, last = 0;
    while ((at = log.find("race frame ", at)) != std::string::npos) {
        RaceFrame f;
        // The section's line follows the frame it was taken on: both frames count as streamed.
        const std::string_view since(log.data() + last, at - last);
        f.mStreamed = since.find("scenery section ") != std::string_view::npos ||
                      since.find("props: section ") != std::string_view::npos;
        if (f.mStreamed && !out.empty()) out.back().mStreamed = true;
        last = at;
        long smallFree = 0;
        int used = 0;
        const char* line = log.c_str() + at;
        if (sscanf(line, "race frame %ld: heap %ld allocations, %ld small blocks free, %lu carved; props%n", &f.mFrame,
                   &f.mAllocations, &smallFree, &f.mCarved, &used) == 4) {
            unsigned key = 0;
            float heading = 0.0f;
            if (sscanf(line + used, " %x %f", &key, &heading) == 2) {
                f.mHasProp = true;
                f.mPropHeading = heading;
            }
            out.push_back(f);
        }
        ++at;
    }
    return out;
}

// The race frame printed first after the log's text `marker`; 0 when none.
long FrameAfter(const std::string& log, const std::string& marker) {
    const size_t at = log.find(marker);
    if (at == std::string::npos) return 0;
    long frame = 0;
    const size_t next = log.find("race frame ", at);
    return next != std::string::npos && sscanf(log.c_str() + next, "race frame %ld", &frame) == 1 ? frame : 0;
}

// The intro take plays on view 1 and hands it to the driving camera.
void CheckViewOne(const std::string& log) {
    ASSERT_TRUE(Find(log, "cinematic: Intro03 \\(kind 1, track 0\\)[^\n]*, 6 car\\(s\\)\n")) << log;
    EXPECT_TRUE(Find(log, "cinematic: Intro03 went through states 1 2 3 6 8\n"));
    std::vector<double> n;
    ASSERT_TRUE(Find(log, "camera: view 1 seen through CDActionIce on ([0-9]+) frames, letter-boxed on ([0-9]+), faded on ([0-9]+)", &n));
    EXPECT_GT(n[0], 30.0) << "the take plays for most of the scene's 3 s";
    EXPECT_GT(n[1], n[0] * 0.9) << "letter-boxed as the take asks";
    EXPECT_GT(n[2], 0.0) << "faded in from white";

    // The take's eye is on its first key as the scene starts and on its last as it ends.
    const kltools::IceTakeSpec take = kltools::SampleIntroTake();
    ASSERT_TRUE(Find(log, "camera: take eye in [a-z' ]+ \\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\) at ([0-9.]+) s "
                          "and \\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\) at ([0-9.]+) s of ([0-9.]+)", &n)) << log;
    EXPECT_NEAR(n[8], take.mLength, 0.05) << "the scene lasts as long as its take";
    EXPECT_LT(n[3], 0.05);
    EXPECT_GT(n[7], n[8] - 0.05);
    const int eye[3] = {ICE::EYE_X, ICE::EYE_Y, ICE::EYE_Z};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(n[size_t(axis)], take.mValues[eye[axis]].front().f, 0.15) << "first key, axis " << axis;
        EXPECT_NEAR(n[size_t(4 + axis)], take.mValues[eye[axis]].back().f, 0.15) << "last key, axis " << axis;
    }

    // View 1's actions: the take, then (its end told) the driving camera for the rest of the run.
    std::vector<std::string> names;
    std::vector<long> from;
    const std::regex action("camera: view 1 action [0-9]+: ([A-Za-z ]+) from frame ([0-9]+)\n");
    for (std::sregex_iterator i(log.begin(), log.end(), action), end; i != end; ++i) {
        names.push_back((*i)[1].str());
        from.push_back(std::atol((*i)[2].str().c_str()));
    }
    size_t ice = 0;
    while (ice < names.size() && names[ice] != "CDActionIce") ++ice;
    ASSERT_LT(ice + 1, names.size()) << log;
    EXPECT_EQ(names[ice + 1], "CDActionDrive");
    EXPECT_EQ(names.back(), "CDActionDrive");
    ASSERT_TRUE(Find(log, "camera: view 1's camera-track end told on frame ([0-9]+)\n", &n)) << log;
    EXPECT_GT(n[0], double(from[ice]));
    EXPECT_LE(n[0], double(from[ice + 1])) << "told as the take ends, before the driving camera takes over";

    ASSERT_TRUE(Find(log, "camera: view 1 seen through CDActionDrive on ([0-9]+) of ([0-9]+) frames; eye behind the car on ([0-9]+)", &n));
    EXPECT_GT(n[0], n[1] * 0.5) << "the race is seen through the driving camera";
    EXPECT_GT(n[2], n[0] * 0.95) << "from behind the player's car";
    ASSERT_TRUE(Find(log, "camera: view 1's car followed ([0-9]+) m", &n));
    EXPECT_GT(n[0], 300.0) << "the followed car races";
}

void CheckPropsAndHeap(const std::string& log) {
    const std::vector<RaceFrame> frames = RaceFrames(log);
    ASSERT_GT(frames.size(), size_t(kFrames / 2)) << log;
    int withProp = 0, turned = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (!frames[i].mHasProp || !frames[i - 1].mHasProp) continue;
        ++withProp;
        if (std::fabs(frames[i].mPropHeading - frames[i - 1].mPropHeading) > 0.01f) ++turned;
    }
    EXPECT_GT(withProp, int(frames.size()) / 2) << "the track's animated prop is posed in the race";
    EXPECT_GT(turned, withProp * 9 / 10) << "and turns frame by frame";

    // From the start's go on, some 600 race frames leave the heap's pools and
    // the small-block allocator's carved bytes as they were, every frame. A
    // section streaming in or out takes and gives memory as the player's car
    // reaches it, not per frame: how fast the field drives decides how often,
    // so the frame it streams on and the next neither break a run nor count.
    const long go = FrameAfter(log, "race script: go\n");
    ASSERT_GT(go, 0) << "the race never started";
    size_t longest = 0, run = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].mFrame <= go) continue;
        if (frames[i].mStreamed || frames[i - 1].mStreamed) continue;
        const bool flat = frames[i].mAllocations == frames[i - 1].mAllocations && frames[i].mCarved == frames[i - 1].mCarved;
        run = flat ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 600u) << "no 600 race frames without a heap allocation";
}

void CheckEngineTone(const HeardRun& run) {
    ASSERT_GE(run.mTrace.size(), size_t(kFrames)) << run.mLog;
    ASSERT_EQ(run.mSamples.size(), 2 * kFrameSamples * run.mTrace.back().mAudio) << "the file holds every frame rendered";
    size_t first = 0;
    while (first < run.mTrace.size() && !run.mTrace[first].mHeard) ++first;
    ASSERT_LT(first, run.mTrace.size()) << "the engine was never heard";
    // Where the other cars are soft, or sing at the player car's speed (on the grid), its tone is the file's.
    const int measured = MeasureSteadyTones(run, first, [](const TraceFrame& f) {
        return f.mLevel == 127 && f.mOffToneLevel <= kQuietLevel;
    });
    // The field is quiet enough only on the grid: every whole block of the
    // countdown (15 frames after 6 to settle, as measured) from the intro's
    // end to the go is measured, however soon after the go the field is loud,
    // once the player car's engine has come back to the speed it holds at the
    // go. (Posed for the intro the cars report a crawl, and their wheels
    // braked under the AI's anti-lock roll with it: the engines stand some
    // 300 rpm above idle until the intro hands the cars back, the player's
    // at full throttle through its burnout.)
    const long intro = FrameAfter(run.mLog, "race script: intro over\n");
    const long go = FrameAfter(run.mLog, "race script: go\n");
    ASSERT_GT(intro, 0) << "the intro never ended";
    ASSERT_GT(go, intro) << "the race never started";
    double atGo = 0.0;
    for (const TraceFrame& f : run.mTrace)
        if (f.mFrame == go) atGo = f.mRpm;
    ASSERT_GT(atGo, 0.0) << "no engine speed at the go";
    long settled = intro;
    for (const TraceFrame& f : run.mTrace) {
        if (f.mFrame < intro || f.mFrame > go) continue;
        if (std::fabs(f.mRpm - atGo) <= 0.02 * atGo) {
            settled = f.mFrame;
            break;
        }
    }
    // The intro's burnout holds the player car's engine at full throttle until
    // just before the hand-back: it winds down freely over some 3 s from there.
    EXPECT_LT(settled - intro, 200) << "the engine took over four seconds to settle after the intro";
    const long gridBlocks = (go - settled - 6) / 15;
    EXPECT_GE(measured, gridBlocks) << "a block of the countdown was not heard at a steady speed";
}

void CheckReplay(const Runs& runs) {
    const std::string state = "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*";
    std::smatch captured, replayed;
    ASSERT_TRUE(std::regex_search(runs.mHeard.mLog, captured, std::regex(state))) << runs.mHeard.mLog;
    ASSERT_TRUE(std::regex_search(runs.mReplayLog, replayed, std::regex(state))) << runs.mReplayLog;
    EXPECT_EQ(captured.str(), replayed.str());
    EXPECT_TRUE(Find(runs.mReplayLog, "replay: ran to its end after 3000 frames"));
    EXPECT_TRUE(Find(runs.mReplayLog, "cinematic: Intro03 went through states 1 2 3 6 8\n"));
}

} // namespace

TEST(RaceIntroHeard, TheIntroPlaysOnViewOneThenTheRaceIsHeardAndReplaysInStep) {
    const Runs runs = RunAndReplay();
    {
        SCOPED_TRACE("view 1");
        CheckViewOne(runs.mHeard.mLog);
    }
    {
        SCOPED_TRACE("props and heap");
        CheckPropsAndHeap(runs.mHeard.mLog);
    }
    {
        SCOPED_TRACE("engine tone");
        CheckEngineTone(runs.mHeard);
    }
    {
        SCOPED_TRACE("headroom");
        // Six engines on the grid at full level and the gear blip on top: no
        // sample reaches the 16-bit output's full scale.
        ASSERT_FALSE(runs.mHeard.mSamples.empty());
        const auto [lo, hi] = std::minmax_element(runs.mHeard.mSamples.begin(), runs.mHeard.mSamples.end());
        EXPECT_GT(*lo, -32767);
        EXPECT_LT(*hi, 32767);
    }
    {
        SCOPED_TRACE("replay");
        CheckReplay(runs);
    }
}
