// The announcer in the career race on the sample disc (tone mode: each
// word of a line is a 700 Hz tone), heard through --audio-out with the
// speech and engine traces: the intro's sound event has the announcer say a
// pre-race line, heard before the countdown; the countdown and start lines are scheduled once
// the countdown starts, the closing line after the finish (after the cheer
// when the player won), and in 20 ms windows the speech tone sounds only
// while a scheduled line can be streaming, and sounds after each of those;
// beside it the player car's engine tone still follows its rpm. The other
// families are heard where the audio trace puts their events (the body
// noise and the wind while the player's car moves) and lie below -70 dBFS
// elsewhere; under the results page every car's engine and the player car's
// running noises are quiet while the closing line is heard.
#include "tests/heard_race.h"
#include "tests/heard_stitches.h"
#include "tests/heard_tyres.h"
#include "tools/speech/sample_speech.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace heard;

// The log's line from `at` to its end.
std::string LineAt(const std::string& text, size_t at) { return text.substr(at, text.find('\n', at) - at); }

struct SpokenLine {
    long mFrame = 0;
    std::string mName;
    int mResult = 0;
};

struct AnnouncerRun {
    HeardRun mHeard;
    std::vector<SpokenLine> mLines;
    std::map<std::string, long> mFirstCall; // announcer entry point -> first frame
    std::map<long, unsigned long long> mAudioAt; // game frame -> audio frames rendered
    std::map<long, unsigned> mVehicleSum; // game frame -> the cars' checksum, frozen while the world is paused
    std::map<long, std::array<long, 3>> mPlayerAt; // game frame -> the player car's place (cm), from the audio trace

    // Whether the player car's place changed from the frame before, for
    // every frame of [from, to]; a frame the trace lacks counts as neither.
    bool MovesThrough(long from, long to) const {
        for (long k = from; k <= to; ++k) {
            const auto a = mPlayerAt.find(k - 1), b = mPlayerAt.find(k);
            if (a == mPlayerAt.end() || b == mPlayerAt.end() || a->second == b->second) return false;
        }
        return true;
    }
    // Whether it stood (the same place to the centimetre) over all of [from, to].
    bool StandsThrough(long from, long to) const {
        for (long k = from; k <= to; ++k) {
            const auto a = mPlayerAt.find(k - 1), b = mPlayerAt.find(k);
            if (a == mPlayerAt.end() || b == mPlayerAt.end() || a->second != b->second) return false;
        }
        return true;
    }
    // The player car's speed in m/s over the frame before f (60 frames a second).
    double SpeedAt(long f) const {
        const auto a = mPlayerAt.find(f - 1), b = mPlayerAt.find(f);
        if (a == mPlayerAt.end() || b == mPlayerAt.end()) return 0.0;
        const double dx = double(b->second[0] - a->second[0]), dy = double(b->second[1] - a->second[1]),
                     dz = double(b->second[2] - a->second[2]);
        return std::sqrt(dx * dx + dy * dy + dz * dz) / 100.0 * 60.0;
    }

    // The stretches (seconds of the file) from a frame the log has a speech
    // module's stream start playing to the frame it has it stop; one still
    // playing runs to the end.
    std::vector<std::pair<double, double>> StreamedSeconds() const {
        std::vector<std::pair<double, double>> out;
        std::map<int, double> since; // module -> the second its stream started
        const auto secondsOf = [&](long f) {
            const auto at = mAudioAt.find(f);
            return at == mAudioAt.end() ? -1.0 : double(at->second * kFrameSamples) / kRate;
        };
        const std::string& text = mHeard.mLog;
        for (size_t at = 0; (at = text.find("speech: frame ", at)) != std::string::npos; ++at) {
            long frame = 0;
            int module = 0;
            char state[16] = "";
            if (std::sscanf(LineAt(text, at).c_str(), "speech: frame %ld module %d stream %15s", &frame, &module, state) != 3)
                continue;
            const double t = secondsOf(frame);
            if (t < 0.0) continue;
            if (std::string(state) == "sounding") {
                since[module] = t;
            } else if (const auto s = since.find(module); s != since.end()) {
                out.emplace_back(s->second, t);
                since.erase(s);
            }
        }
        for (const auto& [module, t] : since) out.emplace_back(t, 1e9);
        return out;
    }

    // The frame from which a line scheduled at `frame` can stream: a line
    // scheduled as the world pauses (the results page holds the race from the
    // finish until it is accepted) waits for the frame the cars move again.
    long WaitsFrom(long frame) const {
        auto at = mVehicleSum.find(frame + 1);
        if (at == mVehicleSum.end()) return frame;
        long last = at->first;
        for (auto next = std::next(at); next != mVehicleSum.end() && next->second == at->second; ++next) last = next->first;
        return last > frame + 1 ? last : frame;
    }
};


// The lines, calls, checksums and player places a heard run's log holds.
AnnouncerRun ReadAnnouncerRun(HeardRun heard) {
    AnnouncerRun run;
    run.mHeard = std::move(heard);
    for (const TraceFrame& f : run.mHeard.mTrace) run.mAudioAt[f.mFrame] = f.mAudio;
    size_t at = 0;
    const std::string& text = run.mHeard.mLog;
    while ((at = text.find("speech: frame ", at)) != std::string::npos) {
        long frame = 0;
        char name[64] = {};
        int used = 0;
        // Scanned as its own string: the scanner measures what it is given, and a traced log is tens of megabytes.
        const std::string whole = LineAt(text, at);
        const char* line = whole.c_str();
        if (std::sscanf(line, "speech: frame %ld line %63s speaker %*d codes%n", &frame, name, &used) == 2) {
            const size_t result = whole.find(" result ");
            if (result != std::string::npos) run.mLines.push_back({frame, name, std::atoi(line + result + 8)});
        } else if (unsigned sum = 0; std::sscanf(line, "speech: frame %ld checksums %x", &frame, &sum) == 2) {
            run.mVehicleSum[frame] = sum;
        } else if (std::sscanf(line, "speech: frame %ld announcer %63s", &frame, name) == 2) {
            run.mFirstCall.emplace(name, frame);
        }
        ++at;
    }
    // The player car (its context 0) in the audio trace.
    for (size_t a = 0; (a = text.find("audio: frame ", a)) != std::string::npos; ++a) {
        long frame = 0, x = 0, y = 0, z = 0;
        int car = 0, context = -1;
        unsigned world = 0;
        if (std::sscanf(LineAt(text, a).c_str(), "audio: frame %ld car %d: world 0x%x context %d %*s at (%ld, %ld, %ld)",
                        &frame, &car, &world, &context, &x, &y, &z) == 7 &&
            context == 0)
            run.mPlayerAt[frame] = {x, y, z};
    }
    return run;
}

AnnouncerRun RunMilestoneRace(const std::string& name = "run", int frames = 9000, const std::string& extra = "") {
    const std::string dir = std::string(KL_WORK_DIR) + "/announcer_heard";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/" + name + ".wav", log = dir + "/" + name + ".log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save_" + name + " --skip-fe" +
                            " --set SkipFERaceID=1_1_1 --set SkipFERaceType=3 --set SkipFEForceHubSelectionSet=hub_sample" +
                            " --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --frames " + std::to_string(frames) +
                            " --audio-out " + wav + " --trace-speech --trace-engines " + extra;
    return ReadAnnouncerRun(RunHeard(cmd, wav, log));
}

// The countdown, the start and the first lap with the audio trace, which the
// tests that listen to the other families read: the first 1,500 frames of the
// whole race's run the sound-event tests read (shared_run_sound_events), as
// RunMilestoneRace's 1,500 frames with --trace-audio would have written them.
const AnnouncerRun& SharedRaceWithAudioTrace() {
    static const AnnouncerRun* run = new AnnouncerRun(ReadAnnouncerRun(
        FirstFrames(SharedHeardRun(KL_KERBLINE, KL_SAMPLE_DISC, KL_SOUND_EVENTS_DIR, KL_SOUND_EVENTS_ARGS), 1500)));
    return *run;
}

// The race to its finish, its results page and on once the page is accepted
// (tests/scenes/pad/accept_results.pad), with every trace: the run the line
// order's test and the tests that listen under the page read, made once for
// them all (shared_run_results_page).
const AnnouncerRun& RaceThroughItsResultsPage() {
    static const AnnouncerRun* run = new AnnouncerRun(
        ReadAnnouncerRun(SharedHeardRun(KL_KERBLINE, KL_SAMPLE_DISC, KL_RESULTS_PAGE_DIR, KL_RESULTS_PAGE_ARGS)));
    return *run;
}

// The first frame traced after the first line of the log holding `text`; 0 when none.
long FrameAfter(const HeardRun& run, const std::string& text) {
    const size_t at = run.mLog.find(text);
    if (at == std::string::npos) return 0;
    long frame = 0;
    const size_t next = run.mLog.find("engines: frame ", at);
    return next != std::string::npos && std::sscanf(run.mLog.c_str() + next, "engines: frame %ld", &frame) == 1 ? frame : 0;
}

// The level in dBFS of the tone at hz in the 20 ms window from sample (frame) `from`, both channels summed.
double ToneLevel(const std::vector<int16_t>& s, size_t from, size_t length, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + length; ++i) {
        const double x = (double(s[2 * i]) + double(s[2 * i + 1])) / 65536.0;
        const double v = x + k * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2);
    return 20.0 * std::log10(2.0 * std::sqrt(power) / double(length) + 1e-12);
}

// The starts (seconds) of the 20 ms windows in which the speech tone is
// heard: the tone stands well above the bands beside it (the engines and the
// rest of the race are spread over them) and above -40 dBFS. A word's tone
// lasts far longer than a window; one window alone is an engine or a skid
// sweeping through the tone (the cars drive on for the 3 s the verdict is
// read after the finish), not speech.
std::vector<double> SpokenWindows(const std::vector<int16_t>& s) {
    constexpr size_t kWindow = kRate / 50;
    const size_t frames = s.size() / 2;
    std::vector<bool> toned;
    for (size_t w = 0; w + kWindow <= frames; w += kWindow) {
        const double tone = ToneLevel(s, w, kWindow, kltools::kSampleSpeechToneHz);
        const double beside = std::max(ToneLevel(s, w, kWindow, kltools::kSampleSpeechToneHz - 50.0),
                                       ToneLevel(s, w, kWindow, kltools::kSampleSpeechToneHz + 50.0));
        toned.push_back(tone > -40.0 && tone > beside + 15.0);
    }
    std::vector<double> spoken;
    for (size_t i = 0; i < toned.size(); ++i)
        if (toned[i] && ((i > 0 && toned[i - 1]) || (i + 1 < toned.size() && toned[i + 1])))
            spoken.push_back(double(i * kWindow) / kRate);
    return spoken;
}

TEST(AnnouncerHeard, TheRacesLinesComeInTheirOrderAndTheSpeechToneSoundsWhileTheyStream) {
    // The results page holds the race (the world pauses under it) until the
    // player accepts it; the post-race lines are heard once it is accepted.
    // The cars' checksum holds from the finish (frame 8329 on the sample
    // disc) until then. The finish moves with the start-up's load time (the
    // AI's race runs on the random state loading leaves), so each line is
    // timed from the frame it can stream from.
    AnnouncerRun run = RaceThroughItsResultsPage(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 9000u) << run.mHeard.mLog;

    // The order of the lines.
    auto first = [&](const char* name) -> const SpokenLine* {
        for (const SpokenLine& l : run.mLines)
            if (l.mName == name) return &l;
        return nullptr;
    };
    const SpokenLine* countdown = first("CountDown_");
    const SpokenLine* start = first("In_Start");
    const SpokenLine* closing = first("Pst_Ext");
    const SpokenLine* cheer = first("Pst_Woohoo");
    ASSERT_NE(countdown, nullptr) << run.mHeard.mLog;
    ASSERT_NE(start, nullptr);
    ASSERT_NE(closing, nullptr) << "the race is finished within the run";
    ASSERT_TRUE(run.mFirstCall.count("Play_CountDown"));
    ASSERT_TRUE(run.mFirstCall.count("RaceFinished"));
    EXPECT_EQ(countdown->mResult, 0);
    EXPECT_EQ(start->mResult, 0);
    EXPECT_EQ(closing->mResult, 0);
    EXPECT_GE(countdown->mFrame, run.mFirstCall["Play_CountDown"]);
    EXPECT_GE(start->mFrame, countdown->mFrame);
    EXPECT_GE(closing->mFrame, run.mFirstCall["RaceFinished"]);
    if (cheer != nullptr) {
        EXPECT_EQ(cheer->mResult, 0) << "the won race is cheered";
        EXPECT_LE(cheer->mFrame, closing->mFrame);
        EXPECT_LT(cheer - run.mLines.data(), closing - run.mLines.data());
    }

    // The speech tone, in 20 ms windows.
    double longest = 0.0;
    for (const double s : kltools::SampleSpeechLineSeconds(false)) longest = std::max(longest, s);
    std::vector<double> lineStarts; // seconds of the file at which scheduled lines begin to wait
    for (const SpokenLine& l : run.mLines)
        if (l.mResult == 0 && run.mAudioAt.count(run.WaitsFrom(l.mFrame)))
            lineStarts.push_back(double(run.mAudioAt[run.WaitsFrom(l.mFrame)] * kFrameSamples) / kRate);
    ASSERT_FALSE(lineStarts.empty());
    const std::vector<double> spoken = SpokenWindows(run.mHeard.mSamples); // window starts in seconds
    ASSERT_FALSE(spoken.empty()) << "no speech heard";
    // Every speaking window lies after a scheduled line, within the time a
    // few lines waiting together take to stream.
    const double kStreaming = 4.0 * longest + 2.0;
    for (const double t : spoken) {
        bool waiting = false;
        for (const double l : lineStarts) waiting = waiting || (l <= t + 0.02 && t < l + kStreaming);
        EXPECT_TRUE(waiting) << "speech at " << t << " s with no line scheduled in the " << kStreaming << " s before it";
    }
    // The stretches (seconds) in which the speech stream played, as the log
    // has them, each widened by 0.2 s for the audio trace's lag and a word's
    // fade: every speaking window lies within one.
    const std::vector<std::pair<double, double>> streamed = run.StreamedSeconds();
    ASSERT_FALSE(streamed.empty()) << "the log has the speech stream playing";
    const auto whileStreamed = [&](double from, double to) {
        for (const auto& [s, e] : streamed)
            if (to > s - 0.2 && from < e + 0.2) return true;
        return false;
    };
    for (const double t : spoken) EXPECT_TRUE(whileStreamed(t, t + 0.02)) << "speech at " << t << " s while no stream plays";
    // Beside the speech, the player car's engine: where no other engine sings
    // off its tone and the speech stream is quiet, its fundamental follows
    // its rpm.
    std::vector<bool> speaking(run.mHeard.mTrace.size(), false);
    for (size_t i = 0; i < run.mHeard.mTrace.size(); ++i) {
        const double t = double(run.mHeard.mTrace[i].mAudio * kFrameSamples) / kRate;
        speaking[i] = whileStreamed(t, t);
    }
    // From the start on: on the grid six engines idle within a hair of each other.
    size_t firstHeard = 0;
    while (firstHeard < run.mHeard.mTrace.size() &&
           (!run.mHeard.mTrace[firstHeard].mHeard || run.mHeard.mTrace[firstHeard].mFrame < start->mFrame))
        ++firstHeard;
    const TraceFrame* base = run.mHeard.mTrace.data();
    // Under the results page every engine is taken down (level 0): silent,
    // it has no tone to follow its rpm.
    const int measured = MeasureSteadyTones(run.mHeard, firstHeard, [&](const TraceFrame& f) {
        return f.mLevel > 0 && f.mOffToneLevel == 0 && !speaking[size_t(&f - base)];
    });
    std::printf("steady engine stretches measured beside the speech: %d\n", measured);
    EXPECT_GE(measured, 1) << "the engine was not heard at a steady speed beside the speech";

    // Each of the three lines is heard within a few seconds of the frame it
    // can stream from; the closing line's is when the results are accepted.
    EXPECT_GT(run.WaitsFrom(closing->mFrame), closing->mFrame) << "the world pauses under the results from the finish";
    for (const SpokenLine* l : {countdown, start, closing}) {
        const double at = double(run.mAudioAt[run.WaitsFrom(l->mFrame)] * kFrameSamples) / kRate;
        bool heardIt = false;
        for (const double t : spoken) heardIt = heardIt || (t >= at && t < at + 8.0);
        EXPECT_TRUE(heardIt) << l->mName << " scheduled at " << at << " s is not heard";
    }

    // The intro's sound event reaches the announcer before the countdown, and
    // the pre-race line it schedules is heard before the countdown's is.
    ASSERT_TRUE(run.mFirstCall.count("TriggerNISSpeech")) << "the intro's sound event never reached the announcer";
    const long scene = run.mFirstCall["TriggerNISSpeech"];
    EXPECT_LT(scene, run.mFirstCall["Play_CountDown"]);
    const SpokenLine* pre = nullptr;
    for (const SpokenLine& l : run.mLines)
        if (pre == nullptr && l.mFrame == scene && l.mResult == 0) pre = &l;
    ASSERT_NE(pre, nullptr) << "no line scheduled for the intro's sound event";
    ASSERT_TRUE(run.mAudioAt.count(scene));
    const double sceneAt = double(run.mAudioAt[scene] * kFrameSamples) / kRate;
    const double countdownAt = double(run.mAudioAt[countdown->mFrame] * kFrameSamples) / kRate;
    bool heardScene = false;
    for (const double t : spoken) heardScene = heardScene || (t >= sceneAt && t < countdownAt);
    EXPECT_TRUE(heardScene) << pre->mName << " scheduled at " << sceneAt << " s is not heard before the countdown";
}

// The countdown's stretch twice: the lines and the file repeat exactly; with
// the sound switched off no line is scheduled and the file is silent.
TEST(AnnouncerHeard, TwoRunsWriteTheSameLinesAndSoundAndSoundOffIsSilent) {
    const AnnouncerRun first = RunMilestoneRace("twice_a", 1500), second = RunMilestoneRace("twice_b", 1500);
    ASSERT_FALSE(first.mHeard.mSamples.empty()) << first.mHeard.mLog;
    ASSERT_FALSE(first.mLines.empty());
    ASSERT_EQ(first.mLines.size(), second.mLines.size());
    for (size_t i = 0; i < first.mLines.size(); ++i) {
        EXPECT_EQ(first.mLines[i].mName, second.mLines[i].mName);
        EXPECT_EQ(first.mLines[i].mFrame, second.mLines[i].mFrame);
    }
    EXPECT_TRUE(first.mHeard.mSamples == second.mHeard.mSamples) << "a second run writes the same sound";

    const AnnouncerRun off = RunMilestoneRace("off", 1500, "--set IsSoundEnabled=0");
    ASSERT_FALSE(off.mHeard.mSamples.empty()) << off.mHeard.mLog;
    EXPECT_TRUE(off.mLines.empty()) << "without sound no sound AI is made, and no announcer speaks";
    size_t loud = 0;
    for (int16_t v : off.mHeard.mSamples) loud += v != 0;
    EXPECT_EQ(loud, 0u);
}

// A captured run replays to the same lines at the same frames and the same
// sound, its speech included.
TEST(AnnouncerHeard, ACaptureReplaysTheLinesAndTheSoundExactly) {
    const std::string log = std::string(KL_WORK_DIR) + "/announcer_heard/capture.jlg";
    std::filesystem::remove(log);
    const AnnouncerRun captured = RunMilestoneRace("captured", 1500, "--capture " + log);
    const AnnouncerRun replayed = RunMilestoneRace("replayed", 1500, "--replay " + log);
    ASSERT_FALSE(captured.mLines.empty()) << captured.mHeard.mLog;
    ASSERT_EQ(captured.mLines.size(), replayed.mLines.size()) << replayed.mHeard.mLog;
    for (size_t i = 0; i < captured.mLines.size(); ++i) {
        EXPECT_EQ(captured.mLines[i].mName, replayed.mLines[i].mName);
        EXPECT_EQ(captured.mLines[i].mFrame, replayed.mLines[i].mFrame);
        EXPECT_EQ(captured.mLines[i].mResult, replayed.mLines[i].mResult);
    }
    EXPECT_TRUE(captured.mHeard.mSamples == replayed.mHeard.mSamples) << "the replay writes the same sound";
    // The speech is part of that sound: game speech reads its files while
    // the input log records or replays, and the replay hears it in step.
    EXPECT_FALSE(SpokenWindows(captured.mHeard.mSamples).empty()) << "the captured run speaks";
}

// The countdown, the start and the first lap's knocks and passes: beside the
// announcer, the impacts and wooshes sound where the audio trace has them and
// not elsewhere.
TEST(AnnouncerHeard, TheRacesImpactsAndPassesSoundWhereTheAudioTraceHasThem) {
    const AnnouncerRun& run = SharedRaceWithAudioTrace();
    ASSERT_GE(run.mHeard.mTrace.size(), 1500u) << run.mHeard.mLog.substr(0, 2000);
    ASSERT_FALSE(run.mLines.empty()) << "the announcer speaks in the run";
    // The grid's knocks come close together here: none stands alone to be
    // measured for its level (the AI race's run measures the levels).
    ExpectImpactsAndPassesHeard(run.mHeard, 1, 1, 0);
}

// The player's car standing on the grid through the field's first lap: an
// AI car passing it within 12 m at 15 m/s or more relative to it is a kind-8
// drive-by, and its woosh sounds where the trace has it. The field pulls away
// past it at 15 to 17 m/s after the start, and the first car round comes by
// at 29 to 31 m/s down the start straight; each change of a pass's closing
// speed is traced as a record of its own, each read for its woosh.
TEST(AnnouncerHeard, AnAICarsFastPassWooshes) {
    // The run of its own (shared_run_grid_wait): the AI-driven player's car
    // is passed that fast nowhere in the race.
    const AnnouncerRun run = ReadAnnouncerRun(SharedHeardRun(KL_KERBLINE, KL_SAMPLE_DISC, KL_GRID_WAIT_DIR, KL_GRID_WAIT_ARGS));
    ASSERT_GE(run.mHeard.mTrace.size(), 4700u) << run.mHeard.mLog.substr(0, 2000);
    struct Pass {
        long mFrame;
        float mClosing;
    };
    std::vector<Pass> passes; // each kind-8 record's first traced frame
    std::string last;
    long lastFrame = -2;
    for (size_t at = 0; (at = run.mHeard.mLog.find("drive-by ", at)) != std::string::npos; ++at) {
        const size_t line = run.mHeard.mLog.rfind('\n', at) + 1;
        long frame = 0;
        int slot = 0, kind = 0;
        float closing = 0.0f;
        if (std::sscanf(run.mHeard.mLog.c_str() + line, "audio: frame %ld drive-by %d: kind %d, closing %f m/s", &frame, &slot,
                        &kind, &closing) != 4 ||
            kind != 8)
            continue;
        const std::string record = run.mHeard.mLog.substr(at, run.mHeard.mLog.find('\n', at) - at);
        if (record != last || frame > lastFrame + 1) passes.push_back({frame, closing});
        last = record;
        lastFrame = frame;
    }
    ASSERT_FALSE(passes.empty()) << "no AI car passed within 12 m at 15 m/s or more";
    for (const Pass& p : passes) {
        EXPECT_GE(p.mClosing, 15.0f) << "frame " << p.mFrame;
        ASSERT_TRUE(run.mAudioAt.count(p.mFrame - 4) && run.mAudioAt.count(p.mFrame + 2)) << "frame " << p.mFrame;
        // As the stitch check reads a pass: from three frames before its first traced frame to two after.
        const double woosh = StitchAmplitude(run.mHeard, size_t(kFrameSamples * run.mAudioAt.at(p.mFrame - 4)),
                                             size_t(kFrameSamples * run.mAudioAt.at(p.mFrame + 2)), kWooshHz);
        std::printf("kind-8 pass in frame %ld at %.1f m/s: woosh %.0f\n", p.mFrame, p.mClosing, woosh);
        EXPECT_GT(woosh, 200.0) << "the pass first traced in frame " << p.mFrame;
    }
}

// The audio frames (as --trace-engines counts them) at whose start a mixer
// voice was cut while it sounded: a steal or a stop before its end, whose
// 16-sample de-click is heard there (the audio trace's cut lines).
std::vector<unsigned long long> VoiceCuts(const std::string& log) {
    std::vector<unsigned long long> cuts;
    for (size_t at = 0; (at = log.find("mixer: audio frame ", at)) != std::string::npos; ++at) {
        unsigned long long audio = 0;
        if (std::sscanf(LineAt(log, at).c_str(), "mixer: audio frame %llu voice %*d cut", &audio) == 1) cuts.push_back(audio);
    }
    return cuts;
}

// The countdown, the start and the first lap's tyres: a wheel squeals while
// it slips past its tyre's tolerance (the start and the first corners' knocks
// make it slip) and is quiet while it grips.
TEST(AnnouncerHeard, AWheelSquealsWhileItSlipsAndNotWhileItGrips) {
    AnnouncerRun run = SharedRaceWithAudioTrace(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 1500u) << run.mHeard.mLog.substr(0, 2000);
    const std::map<long, Tyres> tyres = ReadTyres(run.mHeard.mLog);
    ASSERT_GE(tyres.size(), 900u) << "the tyre trace";
    // What frame f's sound objects hand on is heard in the next two frames' audio.
    const auto heardAfter = [&](long f, double hz) {
        if (!run.mAudioAt.count(f) || !run.mAudioAt.count(f + 2)) return 0.0;
        return Amplitude(run.mHeard, kFrameSamples * run.mAudioAt[f], kFrameSamples * run.mAudioAt[f + 2], hz);
    };
    // Frames whose predicate holds for them and the two on each side.
    const auto steady = [&](auto holds) {
        std::vector<long> out;
        for (const auto& [f, t] : tyres) {
            bool held = run.mAudioAt.count(f + 2) != 0;
            for (long k = f - 2; k <= f + 2 && held; ++k) held = tyres.count(k) && holds(tyres.at(k));
            if (held) out.push_back(f);
        }
        return out;
    };
    // In the first lap's pile-up every mixer voice is taken, and a knock
    // takes the voice of one still sounding: the cut's de-click clicks across
    // every band, a wheel's too (to -69.5 dBFS), as a mixer cuts a voice. A
    // two-frame window holding a cut's 16 samples (the audio frames are
    // whole, so it holds the audio frame the cut's line names) is not read for
    // the mix beside its band; every other window is, and each is read for its
    // squeal and for silence.
    const std::vector<unsigned long long> cuts = VoiceCuts(run.mHeard.mLog);
    ASSERT_FALSE(cuts.empty()) << "the first lap's pile-up cuts its knocks' voices";
    const auto byCut = [&](long f) {
        const unsigned long long from = run.mAudioAt[f], to = run.mAudioAt[f + 2];
        for (const unsigned long long a : cuts)
            if (a >= from && a < to) return true;
        return false;
    };
    size_t squeals = 0, beside = 0, besideCut = 0;
    for (int w = 0; w < 4; ++w) {
        for (long f : steady([w](const Tyres& t) { return Skids(t, w); })) {
            EXPECT_GT(heardAfter(f, SkidHz(w)), kHeard) << "wheel " << w << " frame " << f;
            ++squeals;
        }
        for (long f : steady([w](const Tyres& t) { return Grips(t, w); })) {
            const double level = heardAfter(f, SkidHz(w));
            EXPECT_LT(level, kSilent) << "wheel " << w << " frame " << f << ": gripping";
            // Away from the squeals' events nothing else of the mix reaches
            // it: no roll, engine or other wheel folds an image into it. A
            // squeal fades in or out in steps a tick apart, each glided over
            // an audio frame (3 ms), which spreads it some 300 Hz either
            // side: over the next wheels' bands, 50 cents (263 to 279 Hz) off,
            // at up to -58 dBFS in a two-frame window. Those are one family's
            // four tones, not two families' bands: held below the mix through
            // a fade's steps they would need some 800 Hz from each other and
            // from the scrapes and the body noise on either side (the hiss's
            // steps leave -70 dBFS 500 Hz off), 4 kHz in all, where those two
            // lie 2.5 kHz apart; so a wheel's band is read apart from the
            // other wheels' fades.
            bool settled = true;
            for (long k = f - 2; k <= f + 2 && settled; ++k)
                for (int o = 0; o < 4 && settled; ++o) settled = (tyres.at(k).mSkid[o] != 0) == (tyres.at(f).mSkid[o] != 0);
            if (settled && byCut(f)) {
                ++besideCut;
            } else if (settled) {
                EXPECT_LT(level, kBelowMix) << "wheel " << w << " frame " << f << ": " << Dbfs(level) << " dBFS while it grips";
                ++beside;
            }
        }
    }
    std::printf("gripping windows read beside their band: %zu; beside a voice cut, left out: %zu\n", beside, besideCut);
    EXPECT_GT(squeals, 10u) << "the run's wheels slip for a while";
}

// The countdown, the start and the first lap's tyres: once the car is under
// way each side rolls at the tone of the surface under it, and goes on
// rolling through the knocks of the first corners (a pile-up of one-shots
// fills the voices the module tones share).
TEST(AnnouncerHeard, EachSideRollsAtItsSurfacesToneThroughTheKnocks) {
    AnnouncerRun run = SharedRaceWithAudioTrace(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 1500u) << run.mHeard.mLog.substr(0, 2000);
    const std::map<long, Tyres> tyres = ReadTyres(run.mHeard.mLog);
    long start = -1, firstKnock = -1;
    for (const SpokenLine& l : run.mLines)
        if (start < 0 && l.mName == "In_Start") start = l.mFrame;
    const size_t knock = run.mHeard.mLog.find(" impact flags ");
    if (knock != std::string::npos)
        std::sscanf(run.mHeard.mLog.c_str() + run.mHeard.mLog.rfind("audio: frame ", knock), "audio: frame %ld", &firstKnock);
    ASSERT_GE(start, 0) << "the race starts within the run";
    ASSERT_GT(firstKnock, start) << "the first lap has its knocks";
    const auto heardAfter = [&](long f, double hz) {
        if (!run.mAudioAt.count(f) || !run.mAudioAt.count(f + 2)) return 0.0;
        return Amplitude(run.mHeard, kFrameSamples * run.mAudioAt[f], kFrameSamples * run.mAudioAt[f + 2], hz);
    };
    size_t rolled = 0, afterKnocks = 0;
    for (int surface = 1; surface < kltools::kRollSurfaces; ++surface) {
        for (const auto& [f, t] : tyres) {
            // The roll waits for speed: the car pulls away in the first second.
            if (f < start + 60 || !run.mAudioAt.count(f + 2)) continue;
            bool steady = true;
            for (long k = f - 2; k <= f + 2 && steady; ++k)
                steady = tyres.count(k) && tyres.at(k).mSideSurface[0] == surface && tyres.at(k).mSideSurface[1] == surface;
            if (!steady) continue;
            EXPECT_GT(heardAfter(f, kltools::RollSurfaceHz(surface)), kHeard) << "frame " << f << " on surface " << surface;
            // The other surfaces' bands lie below the mix, through the
            // squeals setting in and stopping too: the squeal fades in and
            // out, and clicks across no band.
            for (int other = 1; other < kltools::kRollSurfaces; ++other) {
                if (other == surface) continue;
                const double level = heardAfter(f, kltools::RollSurfaceHz(other));
                EXPECT_LT(level, kSilent) << "frame " << f << ": surface " << other << "'s tone";
                EXPECT_LT(level, kBelowMix) << "frame " << f << ": surface " << other << "'s band at " << Dbfs(level) << " dBFS";
            }
            ++rolled;
            afterKnocks += f > firstKnock + 10;
        }
    }
    EXPECT_GT(rolled, 600u) << "the car rolls on one surface for most of the run";
    EXPECT_GT(afterKnocks, 300u) << "the roll is heard after the first knocks";
}

// The countdown, the start and the first lap: the body noise (the grit the
// tyres throw at the car) and the wind sound while the player's car moves
// and not while it stands: the body noise full from walking pace, the wind
// rising with the speed to its full level at 80 mph.
TEST(AnnouncerHeard, TheBodyNoiseAndTheWindSoundWhileTheCarMovesAndNotWhileItStands) {
    AnnouncerRun run = SharedRaceWithAudioTrace(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 1500u) << run.mHeard.mLog.substr(0, 2000);
    ASSERT_GE(run.mPlayerAt.size(), 1400u) << "the player car's places";
    // From the countdown on: in the intro's cut-scene the car is carried
    // along its path with no speed of its own.
    ASSERT_TRUE(run.mFirstCall.count("Play_CountDown")) << "the countdown starts within the run";
    const long countdown = run.mFirstCall["Play_CountDown"];
    // Whether the car keeps above a speed over frames f - 2 to f + 2.
    const auto keeps = [&](long f, double lo) {
        bool held = run.MovesThrough(f - 2, f + 2);
        for (long k = f - 2; k <= f + 2 && held; ++k) held = run.SpeedAt(k) > lo;
        return held;
    };
    using kltools::SoundFamily;
    const struct {
        const char* mName;
        double mHz;
        double mHeardFrom; // m/s from which it lies above kHeard
        size_t mMoving;    // frames at least measured that fast
    } families[] = {
        // 3 m/s is past the 5 mph from which the body noise is at its full level.
        {"body noise", kltools::kFamilyToneHz[int(SoundFamily::kImpacts)], 3.0, 900},
        // The wind is 12 dB under the engine at its full level: from 25 m/s
        // (56 mph) it is within 3 dB of that.
        {"wind", kltools::kFamilyToneHz[int(SoundFamily::kWind)], 25.0, 300},
    };
    for (const auto& fam : families) {
        const auto heardAfter = [&](long f) {
            if (!run.mAudioAt.count(f) || !run.mAudioAt.count(f + 2)) return 0.0;
            return Amplitude(run.mHeard, kFrameSamples * run.mAudioAt[f], kFrameSamples * run.mAudioAt[f + 2], fam.mHz);
        };
        size_t moving = 0, standing = 0;
        for (const auto& [f, at] : run.mPlayerAt) {
            if (f < countdown || !run.mAudioAt.count(f + 2)) continue;
            if (keeps(f, fam.mHeardFrom)) {
                EXPECT_GT(heardAfter(f), kHeard) << fam.mName << " in frame " << f << " at " << run.SpeedAt(f) << " m/s";
                ++moving;
            } else if (run.StandsThrough(f - 4, f + 4)) {
                EXPECT_LT(heardAfter(f), kSilent) << fam.mName << " in frame " << f << ": the car stands";
                ++standing;
            }
        }
        std::printf("%s: %zu frames measured moving, %zu standing\n", fam.mName, moving, standing);
        EXPECT_GT(moving, fam.mMoving) << fam.mName << ": the car drives for most of the run";
        EXPECT_GT(standing, 20u) << fam.mName << ": the car stands on the grid";
    }
    // The wind follows the speed: at 30 m/s and more it is at least twice as
    // loud as between 8 and 15 m/s (the speeds' ratio is some 2.6). The
    // speeds are the mean over frames f - 3 to f + 2: now and then a frame
    // takes two of the car's steps and the next one none.
    const double windHz = kltools::kFamilyToneHz[int(SoundFamily::kWind)];
    const auto meanSpeed = [&](long f) {
        const auto a = run.mPlayerAt.find(f - 3), b = run.mPlayerAt.find(f + 2);
        if (a == run.mPlayerAt.end() || b == run.mPlayerAt.end()) return 0.0;
        const double dx = double(b->second[0] - a->second[0]), dy = double(b->second[1] - a->second[1]),
                     dz = double(b->second[2] - a->second[2]);
        return std::sqrt(dx * dx + dy * dy + dz * dz) / 100.0 * 60.0 / 5.0;
    };
    double slow = 0.0, fast = 0.0;
    size_t slowFrames = 0, fastFrames = 0;
    for (const auto& [f, at] : run.mPlayerAt) {
        if (f < countdown || !run.mAudioAt.count(f + 2)) continue;
        const double level =
            Amplitude(run.mHeard, kFrameSamples * run.mAudioAt[f], kFrameSamples * run.mAudioAt[f + 2], windHz);
        const double v = meanSpeed(f);
        if (v > 8.0 && v < 15.0) slow += level, ++slowFrames;
        if (v > 30.0) fast += level, ++fastFrames;
    }
    ASSERT_GT(slowFrames, 20u) << "the car passes 8 to 15 m/s";
    ASSERT_GT(fastFrames, 100u) << "the car passes 30 m/s";
    std::printf("wind: %.1f dBFS between 8 and 15 m/s, %.1f dBFS from 30 m/s\n", Dbfs(slow / double(slowFrames)),
                Dbfs(fast / double(fastFrames)));
    EXPECT_GT(fast / double(fastFrames), 2.0 * slow / double(slowFrames)) << "the wind rises with the speed";
}

// The level in dBFS of the tone at hz in samples [from, from + length) of
// the summed channels, through a four-term Blackman-Harris window: its
// sidelobes lie 92 dB down, so six engines singing a few hundred hertz below
// leak nothing into a band 200 Hz or more away from them, which a plainer
// window would fill to -50 dBFS.
double QuietBandLevel(const HeardRun& run, size_t from, size_t length, double hz) {
    if ((from + length) * 2 > run.mSamples.size() || length < 2) return 0.0;
    const double w = 2.0 * M_PI * hz / kRate, n = double(length);
    double c = 0.0, s = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double q = 2.0 * M_PI * double(i) / (n - 1.0);
        const double win = 0.35875 - 0.48829 * std::cos(q) + 0.14128 * std::cos(2.0 * q) - 0.01168 * std::cos(3.0 * q);
        const size_t k = from + i;
        const double x = (double(run.mSamples[2 * k]) + double(run.mSamples[2 * k + 1])) / 65536.0 * win;
        c += x * std::cos(w * double(k));
        s += x * std::sin(w * double(k));
    }
    return 20.0 * std::log10(2.0 * std::hypot(c, s) / (0.35875 * n) + 1e-12);
}

// The countdown, the start and the first lap: in 20 ms windows away from a
// family's own events its band lies below -70 dBFS. Measured from the start
// line on (the intro's burnout and cut-scene sound before it), through the
// squeals setting in and stopping and the nitrous hiss's start in the first
// lap: each fades in and out over two ticks on a hardware voice, whose level
// glides over an audio frame, and stops silent, so neither clicks across
// another family's band (the hiss, stepped on at its level, spread 500 Hz
// up into the module speech's to -69.7 dBFS).
TEST(AnnouncerHeard, AwayFromItsEventsEachFamilysBandLiesBelowMinus70dBFS) {
    AnnouncerRun run = SharedRaceWithAudioTrace(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 1500u) << run.mHeard.mLog.substr(0, 2000);
    long start = -1;
    for (const SpokenLine& l : run.mLines)
        if (start < 0 && l.mName == "In_Start") start = l.mFrame;
    ASSERT_GE(start, 0) << "the race starts within the run";
    ASSERT_TRUE(run.mFirstCall.count("Play_CountDown")) << "the countdown starts within the run";
    const long countdown = run.mFirstCall["Play_CountDown"];
    // The race's events the families' bands are read away from.
    struct RaceEvents {
        std::map<long, bool> mStitched; // frames with an impact or a pass attached, or an engine voice handed over
        std::map<long, bool> mKnocked;  // frames with an impact or a pass attached
        std::map<long, bool> mShifted;  // frames in which a heard car's gear changed
        std::map<long, Tyres> mTyres;
        std::vector<double> mSpoken;
        const AnnouncerRun* mRun = nullptr;
    } events;
    events.mRun = &run;
    events.mTyres = ReadTyres(run.mHeard.mLog);
    std::map<int, int> gearOf; // car -> its gear in the frame before
    for (size_t at = 0; (at = run.mHeard.mLog.find("audio: frame ", at)) != std::string::npos; ++at) {
        long frame = 0;
        int car = 0, used = 0;
        char what[16] = "";
        const char* line = run.mHeard.mLog.c_str() + at;
        if (std::sscanf(line, "audio: frame %ld %15s", &frame, what) == 2 &&
            (std::string(what) == "collision" || std::string(what) == "drive-by"))
            events.mStitched[frame] = events.mKnocked[frame] = true;
        // Every car's gear as its audio state has it, and the sound state
        // hearing it: the AI cars' gear changes as well as the player's.
        if (std::sscanf(line, "audio: frame %ld car %d:%n", &frame, &car, &used) != 2 || used == 0) continue;
        const std::string record = run.mHeard.mLog.substr(at, run.mHeard.mLog.find('\n', at) - at);
        const size_t state = record.find("; state gear ");
        if (state == std::string::npos) continue;
        const int gear = std::atoi(record.c_str() + state + 13);
        const auto before = gearOf.find(car);
        if (before != gearOf.end() && before->second != gear && record.find("heard by -;") == std::string::npos)
            events.mShifted[frame] = true;
        gearOf[car] = gear;
    }
    // Frames in which a heard engine voice plays off its cycle pitch: a voice
    // handed to another car starts at the pitch it had, up to an octave above.
    for (size_t at = 0; (at = run.mHeard.mLog.find("engines: frame ", at)) != std::string::npos; ++at) {
        const std::string line = run.mHeard.mLog.substr(at, run.mHeard.mLog.find('\n', at) - at);
        long frame = 0;
        int used = 0, car = 0, pitch = 0, level = 0, n = 0;
        double rpm = 0.0;
        if (std::sscanf(line.c_str(), "engines: frame %ld audio %*u:%n", &frame, &used) != 1 || used == 0) continue;
        for (const char* p = line.c_str() + used;
             std::sscanf(p, " car %d rpm %lf pitch %d level %d;%n", &car, &rpm, &pitch, &level, &n) == 4; p += n)
            if (level > 0 && pitch != 4096) events.mStitched[frame] = true;
    }
    ASSERT_FALSE(events.mShifted.empty()) << "the field changes gear in the first lap";
    events.mSpoken = SpokenWindows(run.mHeard.mSamples);
    const auto secondsOf = [&](long f) { return double(run.mAudioAt[f] * kFrameSamples) / kRate; };
    const auto near = [](long f, long before, long after, auto holds) {
        for (long k = f - before; k <= f + after; ++k)
            if (holds(k)) return true;
        return false;
    };
    struct Family {
        const char* mName;
        double mHz;
        bool (*mOwnEvent)(long frame, const RaceEvents& events, double seconds);
        int mThroughShifts = 0; // windows at least read within a heard car's gear change
        bool mFromCountdown = false; // its events are the player car's moving: read where it stands, on the grid too
        int mWindows = 300; // windows at least read away from its events
    };
    // As the stitch check reads them: an event's sound runs from three frames
    // before its first traced frame (the audio trace lags) to 15 after.
    const auto byStitch = [](long f, const RaceEvents& e, double) {
        for (long k = f - 4; k <= f + 15; ++k)
            if (e.mStitched.count(k)) return true;
        return false;
    };
    // The body noise and the wind sound while the player's car moves: their
    // bands are read where the car stands (from the frames before a
    // standstill, the sound lagging the trace, to those after it), from the
    // countdown on (the grid, where the engines rev and hand their voices
    // over far below them), and away from the knocks and passes. The career
    // race has no events of the module wooshes or speech, or the music:
    // nothing in it sends the common effects their sounds, no module class
    // speaks, and the sample career race plays no music. Their bands lie
    // below the mix but where a knock or a pass sets in or is pitched across
    // them, as the stitches' own are read.
    const auto byMoving = [](long f, const RaceEvents& e, double) {
        if (!e.mRun->StandsThrough(f - 6, f + 4)) return true;
        for (long k = f - 4; k <= f + 15; ++k)
            if (e.mKnocked.count(k)) return true;
        return false;
    };
    using kltools::SoundFamily;
    const auto toneOf = [](SoundFamily f) { return kltools::kFamilyToneHz[int(f)]; };
    const Family families[] = {
        // Its windows are the grid's, from the countdown to the pull-away (some 110).
        {"body noise", toneOf(SoundFamily::kImpacts), byMoving, 0, true, 80},
        {"module wooshes", toneOf(SoundFamily::kWooshes), byStitch},
        {"module speech", toneOf(SoundFamily::kSpeech), byStitch},
        {"wind", toneOf(SoundFamily::kWind), byMoving, 0, true, 80},
        {"music", toneOf(SoundFamily::kMusic), byStitch},
        {"stitched impacts", kImpactHz, byStitch},
        {"stitched wooshes", kWooshHz, byStitch},
        {"scrapes", toneOf(SoundFamily::kScrapes), byStitch},
        {"rumble strips", toneOf(SoundFamily::kRumble),
         [](long f, const RaceEvents& e, double) {
             for (long k = f - 4; k <= f + 4; ++k) {
                 const auto t = e.mTyres.find(k);
                 if (t == e.mTyres.end() || t->second.mSideStrip[0] != 0 || t->second.mSideStrip[1] != 0) return true;
             }
             return false;
         }},
        // A pass's woosh, pitched by its closing speed, sweeps through the
        // speech's tone, and so do a knock's and the player's gear change
        // (the engine held at the top of its range while the rpm falls): away
        // from them too. The AI cars' are read through: a drivetrain plays its
        // shift pattern only for a player's car, so an AI car's engine just
        // follows its rpm down within the engines' range.
        {"speech", kltools::kSampleSpeechToneHz,
         [](long f, const RaceEvents& e, double s) {
             for (const double w : e.mSpoken)
                 if (w > s - 0.2 && w < s + 0.2) return true;
             for (long k = f - 4; k <= f + 15; ++k)
                 if (e.mStitched.count(k)) return true;
             for (long k = f - 20; k <= f + 6; ++k) {
                 const auto a = e.mTyres.find(k - 1), b = e.mTyres.find(k);
                 if (a == e.mTyres.end() || b == e.mTyres.end() || a->second.mChanges != b->second.mChanges) return true;
             }
             return false;
         },
         100},
    };
    for (const Family& fam : families) {
        int quiet = 0, throughShifts = 0;
        for (const auto& [f, audio] : run.mAudioAt) {
            if (f < (fam.mFromCountdown ? countdown : start) || !run.mAudioAt.count(f - 1) || !run.mAudioAt.count(f + 4)) continue;
            if (fam.mOwnEvent(f, events, secondsOf(f - 1))) continue;
            const double level = QuietBandLevel(run.mHeard, size_t(run.mAudioAt[f - 1] * kFrameSamples), kRate / 50, fam.mHz);
            EXPECT_LT(level, -70.0) << fam.mName << " (" << fam.mHz << " Hz) in frame " << f << " away from its events";
            ++quiet;
            throughShifts += near(f, 20, 6, [&](long k) { return events.mShifted.count(k) > 0; });
        }
        std::printf("%s: %d windows measured away from its events, %d of them in a gear change\n", fam.mName, quiet,
                    throughShifts);
        EXPECT_GT(quiet, fam.mWindows) << fam.mName << ": windows measured away from its events";
        EXPECT_GE(throughShifts, fam.mThroughShifts) << fam.mName << ": windows measured in a heard car's gear change";
    }
}

// The results page holds the world after the finish, the player car's audio
// state at its last speed: the post-race screen's sound state, switched on as
// the page is asked for and left on until the next count, quiets the car's
// running noises. In 20 ms windows from then to the end of the run (the page
// accepted, the world moving again) the body noise, the wind, every
// surface's roll and every wheel's squeal lie below -70 dBFS, where in the
// seconds between the finish and the page the body noise and the wind still
// sound; the announcer's closing line is heard under it.
TEST(AnnouncerHeard, TheResultsPageQuietsTheCarsRunningNoisesAndTheAnnouncerSpeaksOn) {
    AnnouncerRun run = RaceThroughItsResultsPage(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 9000u) << run.mHeard.mLog.substr(0, 2000);
    const long finish = FrameAfter(run.mHeard, "race script: finished in ");
    ASSERT_GT(finish, 0) << "the race is finished within the run";
    ASSERT_TRUE(run.mFirstCall.count("RaceFinished"));
    const long page = run.mFirstCall["RaceFinished"]; // the post-race flow's word, with the results page
    ASSERT_GT(page, finish + 60) << "the verdict is read for a while before the results page";

    // The script's flag: off through the race, on from the page to the end.
    constexpr unsigned kPostRaceScreen = 1u << 6; // eFE_PostRaceScreen, the seventh of the fifteen
    long on = 0;
    unsigned last = 0;
    for (size_t at = 0; (at = run.mHeard.mLog.find("audio: frame ", at)) != std::string::npos; ++at) {
        long frame = 0;
        unsigned states = 0;
        if (std::sscanf(LineAt(run.mHeard.mLog, at).c_str(), "audio: frame %ld game-flow sound states 0x%x", &frame, &states) != 2)
            continue;
        if (frame < page - 1) {
            EXPECT_EQ(states & kPostRaceScreen, 0u) << "on before the results page, frame " << frame;
        }
        if (on == 0 && (states & kPostRaceScreen)) on = frame;
        last = states;
    }
    ASSERT_GT(on, 0) << "the post-race screen's flag never went on";
    EXPECT_LE(std::labs(on - page), 1) << "the flag goes on with the results page";
    EXPECT_NE(last & kPostRaceScreen, 0u) << "no count follows: the flag stays on";

    const auto secondsOf = [&](long f) { return double(run.mAudioAt[f] * kFrameSamples) / kRate; };
    using kltools::SoundFamily;
    struct Family {
        std::string mName;
        double mHz;
        double mHeardFrom = 0.0; // m/s from which it sounds before the page; 0: not read there
        double mHeardAbove = 0.0; // dBFS it lies above there
        long mSettles = 3; // frames from the flag to the mix heard (the sound lags the trace)
    };
    // The AI drives the player's car on at some 22 m/s after the finish: the
    // body noise is full there, the wind 3 dB under its full level.
    std::vector<Family> families = {
        {"body noise", kltools::kFamilyToneHz[int(SoundFamily::kImpacts)], 3.0, Dbfs(kHeard)},
        {"wind", kltools::kFamilyToneHz[int(SoundFamily::kWind)], 15.0, -50.0},
        // A pass the page holds half-way would woosh on; the stitch playing
        // as the page comes up (150 ms) plays out at the level it began with.
        {"stitched wooshes", kWooshHz, 0.0, 0.0, 12},
    };
    for (int surface = 0; surface < kltools::kRollSurfaces; ++surface)
        families.push_back({"roll on surface " + std::to_string(surface), kltools::RollSurfaceHz(surface)});
    for (int w = 0; w < 4; ++w) families.push_back({"squeal of wheel " + std::to_string(w), SkidHz(w)});
    for (const Family& fam : families) {
        // Before the page the car drives on under the verdict: heard.
        size_t before = 0;
        if (fam.mHeardFrom > 0.0) {
            for (long f = finish + 10; f < page - 4; ++f) {
                bool keeps = run.MovesThrough(f - 2, f + 2) && run.mAudioAt.count(f + 2);
                for (long k = f - 2; k <= f + 2 && keeps; ++k) keeps = run.SpeedAt(k) > fam.mHeardFrom;
                if (!keeps) continue;
                const double level =
                    Dbfs(Amplitude(run.mHeard, kFrameSamples * run.mAudioAt[f], kFrameSamples * run.mAudioAt[f + 2], fam.mHz));
                EXPECT_GT(level, fam.mHeardAbove) << fam.mName << " in frame " << f << " before the results page";
                ++before;
            }
            EXPECT_GT(before, 30u) << fam.mName << ": frames measured between the finish and the page";
        }
        // From the page on: below the mix.
        size_t quiet = 0;
        double loudest = -200.0;
        for (const auto& [f, audio] : run.mAudioAt) {
            if (f < on + fam.mSettles || !run.mAudioAt.count(f - 1) || !run.mAudioAt.count(f + 4)) continue;
            const double level = QuietBandLevel(run.mHeard, size_t(run.mAudioAt[f - 1] * kFrameSamples), kRate / 50, fam.mHz);
            EXPECT_LT(level, -70.0) << fam.mName << " (" << fam.mHz << " Hz) in frame " << f << " under the results page";
            loudest = std::max(loudest, level);
            ++quiet;
        }
        std::printf("%s: %zu frames heard before the results page; %zu windows under it, the loudest %.1f dBFS\n",
                    fam.mName.c_str(), before, quiet, loudest);
        EXPECT_GT(quiet, 500u) << fam.mName << ": windows measured under the results page";
    }

    // The announcer is not of the car: its closing line is heard under the flag.
    const std::vector<double> spoken = SpokenWindows(run.mHeard.mSamples);
    size_t under = 0;
    for (const double t : spoken) under += t >= secondsOf(on);
    EXPECT_GE(under, 5u) << "the closing line is heard once the results page is up";
}

// The results page holds the world, and with it every car's revs: the engines
// would sing on at the revs they had as the page came up. The post-race
// screen's sound state takes their channels down with the running noises: in
// 20 ms windows from the page to the end of the run each heard car's firing
// tone (rpm x 4 / 120 Hz, as its engine trace has it that frame) lies below
// -70 dBFS, where between the finish and the page the player car's engine,
// driven on by the AI, is heard at its tone.
TEST(AnnouncerHeard, TheResultsPageQuietsEveryCarsEngine) {
    AnnouncerRun run = RaceThroughItsResultsPage(); // a copy: its maps are read with []
    ASSERT_GE(run.mHeard.mTrace.size(), 9000u) << run.mHeard.mLog.substr(0, 2000);
    const long finish = FrameAfter(run.mHeard, "race script: finished in ");
    ASSERT_GT(finish, 0) << "the race is finished within the run";
    ASSERT_TRUE(run.mFirstCall.count("RaceFinished"));
    const long page = run.mFirstCall["RaceFinished"];
    // Each frame's heard engines: car -> its firing tone in hertz.
    std::map<long, std::map<int, double>> tones;
    for (size_t at = 0; (at = run.mHeard.mLog.find("engines: frame ", at)) != std::string::npos; ++at) {
        const std::string line = LineAt(run.mHeard.mLog, at);
        long frame = 0;
        int used = 0, car = 0, pitch = 0, level = 0, n = 0;
        double rpm = 0.0;
        if (std::sscanf(line.c_str(), "engines: frame %ld audio %*u:%n", &frame, &used) != 1 || used == 0) continue;
        for (const char* p = line.c_str() + used;
             std::sscanf(p, " car %d rpm %lf pitch %d level %d;%n", &car, &rpm, &pitch, &level, &n) == 4; p += n)
            tones[frame][car] = rpm * 4.0 / 120.0;
    }
    const auto windowAt = [&](long f) { return size_t(run.mAudioAt[f - 1] * kFrameSamples); };
    // Between the finish and the page the player's engine is heard at its
    // tone, where it holds (within 1 % over the window's frames: a gear
    // change sweeps it out of a 20 ms window's band). The AI cars' engines
    // near its revs beat with it, so its windows are read for their median.
    const auto steady = [&](long f) {
        for (long k = f - 1; k <= f + 1; ++k)
            if (!tones.count(k) || !tones[k].count(0) || std::fabs(tones[k][0] / tones[f][0] - 1.0) > 0.01) return false;
        return true;
    };
    std::vector<double> before;
    for (long f = finish + 10; f < page - 4; ++f)
        if (steady(f) && run.mAudioAt.count(f - 1) && run.mAudioAt.count(f + 4))
            before.push_back(QuietBandLevel(run.mHeard, windowAt(f), kRate / 50, tones[f][0]));
    ASSERT_GT(before.size(), 40u) << "frames measured between the finish and the page";
    std::sort(before.begin(), before.end());
    const double median = before[before.size() / 2];
    EXPECT_GT(median, -30.0) << "the player's engine between the finish and the page";
    // From the page on (the sound lagging the trace three frames): every heard engine below the mix.
    constexpr long kSettles = 3;
    long on = 0;
    for (size_t at = 0; on == 0 && (at = run.mHeard.mLog.find("audio: frame ", at)) != std::string::npos; ++at) {
        long frame = 0;
        unsigned states = 0;
        if (std::sscanf(LineAt(run.mHeard.mLog, at).c_str(), "audio: frame %ld game-flow sound states 0x%x", &frame, &states) == 2 &&
            (states & (1u << 6)))
            on = frame;
    }
    ASSERT_GT(on, 0) << "the post-race screen's flag never went on";
    // The announcer's closing line streams under the page: its 700 Hz words,
    // each setting in and stopping, spread down over the engines' tones (30
    // to 250 Hz) to -54 dBFS, two families' bands meeting, so the engines are
    // read away from its words.
    const std::vector<double> spoken = SpokenWindows(run.mHeard.mSamples);
    const auto speaking = [&](long f) {
        const double t = double(run.mAudioAt[f - 1] * kFrameSamples) / kRate;
        for (const double w : spoken)
            if (w > t - 0.2 && w < t + 0.2) return true;
        return false;
    };
    size_t unspoken = 0;
    std::map<int, double> loudest; // car -> its loudest window under the page, dBFS
    for (const auto& [f, cars] : tones) {
        if (f < on + kSettles || !run.mAudioAt.count(f - 1) || !run.mAudioAt.count(f + 4)) continue;
        if (speaking(f)) continue;
        ++unspoken;
        for (const auto& [car, hz] : cars) {
            const double level = QuietBandLevel(run.mHeard, windowAt(f), kRate / 50, hz);
            EXPECT_LT(level, -70.0) << "car " << car << "'s engine (" << hz << " Hz) in frame " << f << " under the results page";
            loudest[car] = loudest.count(car) ? std::max(loudest[car], level) : level;
        }
    }
    std::printf("the player's engine: %zu windows before the results page, their median %.1f dBFS\n", before.size(), median);
    for (const auto& [car, level] : loudest)
        std::printf("car %d's engine under the results page: %.1f dBFS at its loudest\n", car, level);
    EXPECT_GT(unspoken, 500u) << "frames measured under the results page";
    EXPECT_GE(loudest.size(), 2u) << "the player's and an AI car's engines are heard under the page";
}

} // namespace
