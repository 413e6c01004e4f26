// The sound AI in the career race on the sample disc, seen through
// --trace-speech: one sound AI lives for the whole race, the announcer hears
// the race's moments in their order (the flag girl's start, the countdown,
// the start, the laps, the finish) in the voice of the sample hub's
// organisation, and the run's frame checksums are those
// of the same run with speech switched off: speech reads the race, never
// changes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SpeechRun {
    std::string mLog;
    std::vector<std::string> mChecksums; // one line a frame
    std::vector<std::string> mCalls;     // announcer calls in order
    int mMade = 0, mGone = 0;            // sound AI changes
    int mSpeaker = -1;                   // the announcer's voice at its last call
};

SpeechRun RunRace(const std::string& name, const std::string& extra) {
    const std::string dir = std::string(KL_WORK_DIR) + "/speech_announcer_run/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir +
                            " --skip-fe --set SkipFERaceID=1_1_1 --set SkipFERaceType=3"
                            " --set SkipFEForceHubSelectionSet=hub_sample --set SkipFENumAICars=5"
                            " --set AIControlPlayerCar=1 --frames 9000 --trace-speech " +
                            extra + " 2>&1";
    SpeechRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return run;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        const std::string l(line);
        run.mLog += l;
        std::istringstream in(l);
        std::string speech, frame, number, what, name2;
        if (!(in >> speech >> frame >> number >> what) || speech != "speech:") continue;
        if (what == "checksums") {
            run.mChecksums.push_back(l);
        } else if (what == "announcer" && (in >> name2)) {
            run.mCalls.push_back(name2);
            if (const size_t at = l.find("speaker "); at != std::string::npos) run.mSpeaker = std::stoi(l.substr(at + 8));
        } else if (what == "sound") {
            run.mMade += l.find(" made") != std::string::npos;
            run.mGone += l.find(" gone") != std::string::npos;
        }
    }
    pclose(p);
    return run;
}

// The position of the first `name` at or after `from` in the calls; -1 when none.
int Find(const std::vector<std::string>& calls, const std::string& name, int from) {
    for (int i = from; i < int(calls.size()); ++i)
        if (calls[size_t(i)] == name) return i;
    return -1;
}

TEST(SpeechAnnouncerRun, TheAnnouncerFollowsTheRaceAndSpeechLeavesItAsItWas) {
    const SpeechRun on = RunRace("on", "");
    ASSERT_EQ(on.mChecksums.size(), 9000u) << on.mLog.substr(0, 4000);
    EXPECT_EQ(on.mMade, 1) << "one sound AI for the race";
    EXPECT_EQ(on.mGone, 0);
    EXPECT_EQ(on.mSpeaker, 4) << "the voice of the sample hub's organisation";
    int at = 0;
    for (const char* step : {"NISFlagGirlStart", "Play_CountDown", "StartRace", "GripLapFinished", "GripLapFinished",
                             "RaceFinished"}) {
        const int next = Find(on.mCalls, step, at);
        ASSERT_GE(next, 0) << step << " missing, or out of order";
        at = next + 1;
    }

    const SpeechRun off = RunRace("off", "--set IsSpeechEnabled=0");
    ASSERT_EQ(off.mChecksums.size(), on.mChecksums.size());
    for (size_t i = 0; i < on.mChecksums.size(); ++i)
        ASSERT_EQ(off.mChecksums[i], on.mChecksums[i]) << "the runs part at frame " << i + 1;
}

} // namespace
