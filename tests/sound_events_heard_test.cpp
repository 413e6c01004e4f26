// The sound and speech events in the career's grip race on the sample disc,
// heard through --audio-out beside the audio and engine traces: the car sound
// data is committed by its event as the cars are made, and from then on the
// player car's engine is heard; the intro silences the road noise while it
// gives the announcer its line; the race script's audio flag goes on as the
// race finishes. Beside the race, a pad-driven drive straight at the first
// corner's barrier: the audio trace's own handler on the front-barrier port
// hears the reflections as the barrier comes within reach ahead and not on
// the straight before it, and a captured drive replays to the same sound and
// the same reflections.
#include "tests/heard_race.h"
#include "tests/heard_tyres.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace heard;

struct SoundEventsRun {
    HeardRun mHeard;
    std::vector<std::pair<long, int>> mCommits;  // frame, car sound connections committed by then
    std::map<long, int> mReflections;            // frame -> reflections heard in it
    std::vector<std::pair<long, unsigned>> mStates; // frame, game-flow sound states on (bit i: flag i)
    std::map<long, std::pair<double, double>> mPlayerAt; // frame -> the player car's x, y (cm, render space)
    std::vector<std::pair<long, int>> mRoadNoise;        // frame, the road-noise switch from then (non-zero: silenced)
    long mSceneSpeech = 0;                               // the frame the announcer was given the scene's line; 0: never
    std::set<long> mPlayerNitrous;                       // the frames the player car's nitrous is engaged in
    long mCrash = 0;                                     // the first frame the player car's engine is damaged; 0: never
    std::vector<long> mWallContacts; // the first frame of each of the player car's collision events with a wall, in order
};

// A collision event's description bits: the player car's, and against a wall.
constexpr unsigned kCollisionPrimary = 0x001, kCollisionWall = 0x004;

SoundEventsRun ReadRun(HeardRun heard) {
    SoundEventsRun run;
    run.mHeard = std::move(heard);
    const std::string& text = run.mHeard.mLog;
    std::set<unsigned> events; // the collision events seen so far, by serial
    for (size_t at = 0; (at = text.find("audio: frame ", at)) != std::string::npos; ++at) {
        // Scanned as its own string: the scanner measures what it is given, and the log is tens of megabytes.
        const std::string whole = text.substr(at, text.find('\n', at) - at);
        const char* line = whole.c_str();
        long frame = 0;
        int a = 0;
        unsigned states = 0;
        double x = 0.0, y = 0.0;
        int car0 = 0; // past "car 0: " when the line is the player car's
        if (std::sscanf(line, "audio: frame %ld car 0: %n", &frame, &car0) == 1 && car0 > 0) {
            const char* nitrous = std::strstr(line, "; nitrous ");
            if (nitrous && std::atoi(nitrous + 10) != 0) run.mPlayerNitrous.insert(frame);
        }
        if (std::sscanf(line, "audio: frame %ld car sound data committed by its event (%*d so far), %d car sound connections",
                        &frame, &a) == 2)
            run.mCommits.push_back({frame, a});
        else if (std::sscanf(line, "audio: frame %ld front barrier heard %d reflections", &frame, &a) == 2)
            run.mReflections[frame] += a;
        else if (std::sscanf(line, "audio: frame %ld game-flow sound states 0x%x", &frame, &states) == 2)
            run.mStates.push_back({frame, states});
        else if (std::sscanf(line, "audio: frame %ld car 0: world %*x context %*d %*s at (%lf, %lf", &frame, &x, &y) == 3)
            run.mPlayerAt[frame] = {x, y};
        else if (unsigned serial = 0, flags = 0;
                 std::sscanf(line, "audio: frame %ld collision %*d: event %u %*s flags 0x%x", &frame, &serial, &flags) == 3) {
            const unsigned wall = kCollisionPrimary | kCollisionWall;
            if (events.insert(serial).second && (flags & wall) == wall) run.mWallContacts.push_back(frame);
        } else if (std::sscanf(line, "audio: frame %ld road noise %*s (%d)", &frame, &a) == 2)
            run.mRoadNoise.push_back({frame, a});
        else if (std::sscanf(line, "audio: frame %ld sputter 2:0: flags %*u intensity %*d level %*d; damage %d", &frame, &a) == 2 &&
                 a > 0 && run.mCrash == 0)
            run.mCrash = frame;
    }
    const size_t speech = text.find(" announcer TriggerNISSpeech ");
    if (speech != std::string::npos) {
        const size_t line = text.rfind("speech: frame ", speech);
        if (line != std::string::npos) std::sscanf(text.c_str() + line, "speech: frame %ld", &run.mSceneSpeech);
    }
    return run;
}

// The development race driven by race_lift_crash.pad: full throttle up the
// start straight (a lift on the way) and straight on into the first
// corner's barrier. The player drives it, so the AI's line, which moves with
// every change to the race, plays no part.
// `input`: the pad script's switches (by default), or a replay's.
SoundEventsRun RunCrashDrive(const std::string& name, const std::string& input = "") {
    const std::string dir = std::string(KL_WORK_DIR) + "/sound_events_heard";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/" + name + ".wav", log = dir + "/" + name + ".log";
    std::filesystem::remove_all(dir + "/save_" + name);
    const std::string cmd = std::string(KL_KERBLINE) + " --save " + dir + "/save_" + name +
                            " --no-display --skip-fe --frames 900 --trace-engines --trace-audio --audio-out " + wav + " " +
                            (input.empty() ? std::string("--pad-script ") + KL_PAD_DIR + "/race_lift_crash.pad" : input);
    return ReadRun(RunHeard(cmd, wav, log));
}

// The whole race, made once for the tests that read it (the ctest fixture
// shared_run_sound_events): the player car finishes its two laps near frame
// 8,000, its results page comes near 8,130, and the run goes on to 8,600.
const SoundEventsRun& WholeRace() {
    static const SoundEventsRun run =
        ReadRun(SharedHeardRun(KL_KERBLINE, KL_SAMPLE_DISC, KL_SOUND_EVENTS_DIR, KL_SOUND_EVENTS_ARGS));
    return run;
}

// The first frame whose trace follows the first line of the log holding `text`; 0 when none.
long FrameOf(const HeardRun& run, const std::string& text) {
    const size_t at = run.mLog.find(text);
    if (at == std::string::npos) return 0;
    long frame = 0;
    const size_t next = run.mLog.find("engines: frame ", at);
    return next != std::string::npos && std::sscanf(run.mLog.c_str() + next, "engines: frame %ld", &frame) == 1 ? frame : 0;
}

// The level (dBFS, both channels summed) of samples [from, to).
double Level(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double v = (double(s[2 * i]) + double(s[2 * i + 1])) / 65536.0;
        sum += v * v;
    }
    return 10.0 * std::log10(sum / double(to - from) + 1e-12);
}

TEST(SoundEventsHeard, TheCarsSoundDataIsCommittedByItsEventAndTheEngineIsHeardFromThen) {
    const SoundEventsRun& run = WholeRace();
    ASSERT_GE(run.mHeard.mTrace.size(), 8600u) << run.mHeard.mLog.substr(0, 4000);
    ASSERT_FALSE(run.mCommits.empty()) << "no commit of the car sound data ran";
    // The player car's connection commits as it is made; the five opponents'
    // event commits every connection made by then.
    EXPECT_EQ(run.mCommits.back().second, 6);
    const long committed = run.mCommits.front().first;

    size_t first = 0;
    while (first < run.mHeard.mTrace.size() && !run.mHeard.mTrace[first].mHeard) ++first;
    ASSERT_LT(first, run.mHeard.mTrace.size()) << "the engine was never heard";
    EXPECT_GE(run.mHeard.mTrace[first].mFrame, committed) << "an engine heard before its sound data was committed";
    for (size_t i = first; i < run.mHeard.mTrace.size(); ++i)
        ASSERT_TRUE(run.mHeard.mTrace[i].mHeard) << "the player car's engine stopped on frame " << run.mHeard.mTrace[i].mFrame;

    // The file is silent until the engine starts and stands above silence
    // in every 0.1 s from the next window on: through the intro, the grid's
    // countdown, both laps and the finish, up to the results page, whose
    // post-race sound state takes the cars' noises down on purpose.
    constexpr size_t kWindow = kRate / 10;
    ASSERT_GT(first, 0u) << "the engine started before the race loaded";
    const size_t silentEnd = kFrameSamples * run.mHeard.mTrace[first - 1].mAudio;
    const size_t start = kFrameSamples * run.mHeard.mTrace[first].mAudio;
    constexpr unsigned kPostRaceScreen = 1u << 6; // eFE_PostRaceScreen, the seventh of the fifteen
    long page = 0;
    for (const auto& [frame, states] : run.mStates)
        if (states & kPostRaceScreen) {
            page = frame;
            break;
        }
    size_t end = run.mHeard.mSamples.size() / 2;
    for (const TraceFrame& f : run.mHeard.mTrace)
        if (page > 0 && f.mFrame == page - 1) end = std::min(end, size_t(kFrameSamples * f.mAudio));
    for (size_t i = 0; i < silentEnd; ++i)
        ASSERT_EQ(run.mHeard.mSamples[2 * i], 0) << "sound before the engine started, sample " << i;
    for (size_t w = (start / kWindow + 1) * kWindow; w + kWindow <= end; w += kWindow)
        ASSERT_GT(Level(run.mHeard.mSamples, w, w + kWindow), -50.0) << "silence at " << double(w) / kRate << " s";
}

// The front probe looks along the car's travel, as far as it goes in 0.4 s:
// along the straight the barriers run beside the car and are never met;
// approaching the corner's barrier head on, they are, in the last fraction of
// a second before the impact (and for the few frames the car takes to turn
// off it). Glanced off, the car runs on with its throttle held, and where its
// path meets a barrier again the same holds of that contact: each run of
// reflections ends at a wall contact of the car the run itself led up to,
// taken from the drive's own collision events, so the bound follows the
// car's path wherever the physics sends it.
TEST(SoundEventsHeard, TheFrontBarrierHandlerHearsReflectionsAsTheBarrierAheadComesWithinReach) {
    const SoundEventsRun run = RunCrashDrive("crash");
    ASSERT_GT(run.mCrash, 300) << "the drive never met the barrier\n" << run.mHeard.mLog.substr(0, 4000);
    ASSERT_FALSE(run.mWallContacts.empty()) << "the drive's crash touched no wall";
    EXPECT_EQ(run.mWallContacts.front(), run.mCrash) << "the first wall contact is not the crash that damaged the engine";
    constexpr long kReach = 50, kTurningOff = 10; // frames: a second before, a fifth after
    // Runs of reflections on consecutive frames: first, last.
    std::vector<std::pair<long, long>> runs;
    int heard = 0;
    for (const auto& [f, n] : run.mReflections) {
        heard += n;
        if (!runs.empty() && runs.back().second == f - 1) runs.back().second = f;
        else runs.push_back({f, f});
    }
    for (const auto& [first, last] : runs) {
        // The contact the run leads up to: the first one from the run's start on.
        long contact = 0;
        for (long c : run.mWallContacts)
            if (c >= first) {
                contact = c;
                break;
            }
        ASSERT_GT(contact, 0) << "reflections on frames " << first << "-" << last << " met no barrier after them";
        EXPECT_GE(first, contact - kReach) << "reflections from frame " << first << ", on the way to frame " << contact
                                           << "'s contact but beyond the probe's reach";
        EXPECT_LE(last, contact + kTurningOff) << "reflections up to frame " << last << ", after frame " << contact
                                               << "'s contact";
    }
    EXPECT_GE(heard, 10) << "the handler heard no run of reflections approaching the barrier";
}

// The intro's sequence: the road noise is silenced as the scene starts, the
// scene's line goes to the announcer 0.2 s (10 frames) later, and the road
// noise is back before the intro is over, for the rest of the race.
TEST(SoundEventsHeard, TheIntroSilencesTheRoadNoiseAndGivesTheAnnouncerItsLine) {
    const SoundEventsRun& run = WholeRace();
    const long introOver = FrameOf(run.mHeard, "race script: intro over\n");
    ASSERT_GT(introOver, 0);
    ASSERT_EQ(run.mRoadNoise.size(), 2u) << "the road noise switched other than once off and once on";
    const auto [silenced, off] = run.mRoadNoise[0];
    const auto [heard, on] = run.mRoadNoise[1];
    EXPECT_EQ(off, 1);
    EXPECT_EQ(on, 0);
    ASSERT_GT(run.mSceneSpeech, 0) << "the scene's line never reached the announcer";
    EXPECT_GE(run.mSceneSpeech - silenced, 9);
    EXPECT_LE(run.mSceneSpeech - silenced, 12) << "the line waits a frame for its queue at most";
    EXPECT_GT(heard, run.mSceneSpeech);
    EXPECT_LE(heard, introOver);
}

TEST(SoundEventsHeard, TheRacesAudioFlagGoesOnAsTheRaceFinishes) {
    const SoundEventsRun& run = WholeRace();
    const long finish = FrameOf(run.mHeard, "race script: finished in ");
    ASSERT_GT(finish, 0) << "the race never finished";
    ASSERT_FALSE(run.mStates.empty());
    constexpr unsigned kEndOfRace = 1u << 5; // eNIS_EndofRace, the sixth of the fifteen
    long on = 0;
    for (const auto& [f, states] : run.mStates) {
        if (f < finish) {
            EXPECT_EQ(states & kEndOfRace, 0u) << "on before the finish, frame " << f;
        }
        if (on == 0 && (states & kEndOfRace)) on = f;
    }
    ASSERT_GT(on, 0) << "the flag never went on";
    EXPECT_LE(on, finish + 1) << "the flag's event waited";
}

// The player car's AI burns its nitrous once in the race: the nitrous bank's
// hiss (its own tone) sounds from the frame after the burn starts to its
// last, 12 dB under the engine, and nowhere else, its stop ending it with
// the burn.
TEST(SoundEventsHeard, EachNitrousBurnOfThePlayersCarHissesWhileItLasts) {
    const SoundEventsRun& run = WholeRace();
    ASSERT_FALSE(run.mPlayerNitrous.empty()) << "the player car never burned its nitrous";
    std::map<long, unsigned long long> audio; // frame -> audio frames rendered by its end
    for (const TraceFrame& f : run.mHeard.mTrace) audio[f.mFrame] = f.mAudio;
    const double hiss = kltools::kFamilyToneHz[int(kltools::SoundFamily::kNitrous)];
    // The hiss of frames [from, to), dBFS; 0 dBFS where the trace has no such frames.
    const auto level = [&](long from, long to) {
        if (!audio.count(from) || !audio.count(to)) return 0.0;
        return Dbfs(Amplitude(run.mHeard, kFrameSamples * audio[from], kFrameSamples * audio[to], hiss));
    };
    // The burns: runs of engaged frames.
    std::vector<std::pair<long, long>> burns; // first, last
    for (long f : run.mPlayerNitrous) {
        if (!burns.empty() && burns.back().second == f - 1) burns.back().second = f;
        else burns.push_back({f, f});
    }
    // A burn still going on the run's last frame is cut by the run, not by the bottle.
    const long lastFrame = run.mHeard.mTrace.empty() ? 0 : run.mHeard.mTrace.back().mFrame;
    for (const auto& [first, last] : burns) {
        const bool cut = last >= lastFrame;
        if (!cut) {
            ASSERT_GE(last - first, 30) << "a burn shorter than the bottle's 3 s, from frame " << first;
        }
        // Each tenth of a second inside the burn hears the hiss.
        for (long f = first + 2; f + 5 <= last; f += 5)
            EXPECT_GT(level(f, f + 5), -40.0) << "the burn from frame " << first << " is silent about frame " << f;
        // A second either side stays below the mix: the hiss waits for the burn and stops with it.
        EXPECT_LT(level(first - 50, first), -70.0) << "a hiss before the burn from frame " << first;
        if (!cut) {
            EXPECT_LT(level(last + 3, last + 53), -70.0) << "a hiss after the burn ending on frame " << last;
        }
    }
    // Nor is it heard away from every burn: the race's stretch before the first.
    EXPECT_LT(level(burns.front().first / 2, burns.front().first - 50), -70.0);
}

// The drive at the barrier, captured and replayed: the same sound, sample for
// sample, and the same reflections heard on the same frames.
TEST(SoundEventsHeard, ACaptureReplaysTheSoundAndTheReflectionsExactly) {
    const std::string log = std::string(KL_WORK_DIR) + "/sound_events_heard/capture.jlg";
    std::filesystem::remove(log);
    const SoundEventsRun captured = RunCrashDrive("captured", std::string("--pad-script ") + KL_PAD_DIR + "/race_lift_crash.pad --capture " + log);
    const SoundEventsRun replayed = RunCrashDrive("replayed", "--replay " + log);
    ASSERT_FALSE(captured.mHeard.mSamples.empty()) << captured.mHeard.mLog.substr(0, 4000);
    ASSERT_FALSE(captured.mReflections.empty()) << "the captured stretch holds no reflection";
    EXPECT_EQ(captured.mReflections, replayed.mReflections);
    EXPECT_EQ(captured.mCommits, replayed.mCommits);
    EXPECT_TRUE(captured.mHeard.mSamples == replayed.mHeard.mSamples) << "the replay writes the same sound";
}

} // namespace
