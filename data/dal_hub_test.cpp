// The hub ids over a fake game: players and split screen, the once-only track
// record, challenge hubs, car tiers, scores, and what is left unanswered.
#include "data/dal_hub.h"
#include "data/dal_test_game.h"
#include "foundation/base/setting_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Keys far enough apart that event keys, which are the hub key plus a small number, can't fall on
// another hub: the second race day event is 0x1113.
constexpr uint32_t kRaceDayKey = 0x1111, kCustomKey = 0x2222, kChallengeKey = 0x3333;

// SetUp adds the hubs in a fixed order, and tests pick one through mCurrent: 0 is the race day, 1
// the custom day, 2 the challenge, -1 no hub.
class HubIds : public ::testing::Test {
public:
    void SetUp() override {
        // A static of DALHub, so a new mHub does not clear it.
        DALHub::m_IsSplitScreen = false;
        FakeHub& day = g().AddHub(kRaceDayKey);
        day.mEvents = {"1_1_1", "1_1_2"};
        day.mScore[0] = 7;
        day.mScore[2] = 9;
        day.mAttribs[DALHub::kAttribDifficulty] = 3;
        FakeHub& custom = g().AddHub(kCustomKey);
        custom.mCustom = true;
        custom.mPlayMode = 1;
        custom.mAttribs[DALHub::kAttribDifficulty] = 4;
        FakeHub& challenge = g().AddHub(kChallengeKey);
        challenge.mChallenge = true;
        // Both win flags are set, so when a test reads this hub as not won, the reason is its
        // being a challenge and not a lack of wins.
        challenge.mCareerWon = challenge.mWon = true;
        g().mCurrent = 0;
    }
    void TearDown() override {
        DALHub::m_IsSplitScreen = false;
        char error[64];
        // The setting is process-wide. Left at 2, it would make every hub in the following tests
        // split screen.
        SetSettingByAssignment("SkipFENumPlayerScreens=0", error, sizeof error);
    }
    FakeGame& g() { return mScope.mGame; }
    // Folds the return value and the output into one number. A served id gives its output. An
    // unserved one gives -1000 minus the output: -1077 means the starting 77 was left alone, -1000
    // that 0 was written, and -1004 that 4 was written although nothing was served.
    int Get(int id, int a1 = -1, int start = 77) {
        int out = start;
        const int served = mHub.GetInt(id, out, a1, -1, -1);
        return served ? out : -1000 - out; // not served: the output it left
    }
    // Declared before mHub, so the fake game is built first and outlives it.
    ScopedGame mScope;
    DALHub mHub{14};
};

TEST_F(HubIds, AnswersTheCasesOfTheCurrentHub) {
    // Each case gets the fixture, so it can change the game or the flag first and then read
    // through Get.
    struct Case {
        const char* mName;
        std::function<int(HubIds&)> mRun;
        int mExpected;
    };
    // Some cases pack two reads into one number, the first as tens and the second as units.
    // Expecting 12 means split screen 1 and two players; expecting 10 on the track record means
    // the first read gave 1 and used it up; expecting 1 on the free-style hub means career 0,
    // free-style 1.
    const Case cases[] = {
        {"one player on a career hub", [](HubIds& t) { return t.Get(DALHub::kIsSplitScreenHub); }, 0},
        {"a career hub is split screen after set",
         [](HubIds& t) { t.mHub.SetInt(DALHub::kIsSplitScreenHub, 1, -1, -1, -1); return t.Get(DALHub::kIsSplitScreenHub) * 10 + t.Get(DALHub::kNumPlayers); },
         12},
        {"a custom play-mode-1 day is split screen whatever the flag",
         [](HubIds& t) { t.g().mCurrent = 1; return t.Get(DALHub::kIsSplitScreenHub); }, 1},
        {"the flag does not make a custom play-mode-0 day split",
         [](HubIds& t) { t.g().mCurrent = 1; t.g().mHubs[1].mPlayMode = 0; DALHub::m_IsSplitScreen = true; return t.Get(DALHub::kIsSplitScreenHub); }, 0},
        {"track record broken reads 1 then 0",
         [](HubIds& t) { t.g().mHubs[0].mTrackRecordBroken = true; const int a = t.Get(DALHub::kEventRecordJustBroken); return a * 10 + t.Get(DALHub::kEventRecordJustBroken); }, 10},
        {"a won challenge hub is not won", [](HubIds& t) { t.g().mCurrent = 2; return t.Get(DALHub::kIsHubWon) * 10 + t.Get(DALHub::kIsHubWonByScore); }, 0},
        {"a won career hub is won", [](HubIds& t) { t.g().mHubs[0].mCareerWon = true; return t.Get(DALHub::kIsHubWon); }, 1},
        {"difficulty 3 gives tier 3", [](HubIds& t) { return t.Get(DALHub::kMaxCarTier); }, 3},
        {"difficulty 4 gives tier 4", [](HubIds& t) { t.g().mCurrent = 1; return t.Get(DALHub::kMaxCarTier); }, 4},
        {"difficulty 0 gives tier 1", [](HubIds& t) { t.g().mHubs[0].mAttribs[DALHub::kAttribDifficulty] = 0; return t.Get(DALHub::kMaxCarTier); }, 1},
        {"no hub: tier output 4, not served", [](HubIds& t) { t.g().mCurrent = -1; return t.Get(DALHub::kMaxCarTier); }, -1004},
        {"score -1 reads user score 0", [](HubIds& t) { return t.Get(DALHub::kScore, -1); }, 7},
        {"score 2", [](HubIds& t) { return t.Get(DALHub::kScore, 2); }, 9},
        {"events", [](HubIds& t) { return t.Get(DALHub::kNumEvents); }, 2},
        {"event key 1", [](HubIds& t) { return t.Get(DALHub::kEventKey, 1); }, int(kRaceDayKey) + 2},
        {"event key past the events: untouched", [](HubIds& t) { return t.Get(DALHub::kEventKey, 2); }, -1077},
        {"event hash past the events: untouched", [](HubIds& t) { return t.Get(DALHub::kEventHash, 5); }, -1077},
        {"name hash of no hub: untouched", [](HubIds& t) { return t.Get(DALHub::kHubNameHash, 0x9999); }, -1077},
        {"name hash of a hub", [](HubIds& t) { return t.Get(DALHub::kHubNameHash, int(kCustomKey)); }, int(kCustomKey ^ 0x1234u)},
        {"no hub: getters write 0, not served", [](HubIds& t) { t.g().mCurrent = -1; return t.Get(DALHub::kNumEvents); }, -1000},
        {"no hub: career hub answered 1", [](HubIds& t) { t.g().mCurrent = -1; return t.Get(DALHub::kIsCareerHub); }, 1},
        {"a free-style hub is no career hub",
         [](HubIds& t) { t.g().mHubs[0].mAttribs[DALHub::kAttribHubStyle] = DALHub::kFreeStyle; return t.Get(DALHub::kIsCareerHub) * 10 + t.Get(DALHub::kIsFreeStyleHub); }, 1},
        {"free-style repair markers for organisation 6",
         [](HubIds& t) { t.g().mHubs[0].mAttribs[DALHub::kAttribHubStyle] = DALHub::kFreeStyle; t.g().mHubs[0].mOrg = 6; return t.Get(DALHub::kRepairMarkersFreeStyle); }, 5},
        {"no repair markers on a career day", [](HubIds& t) { return t.Get(DALHub::kRepairMarkersFreeStyle); }, -1000},
        {"hub key by index", [](HubIds& t) { return t.Get(DALHub::kHubKey, 2); }, int(kChallengeKey)},
        {"hub key past the list", [](HubIds& t) { return t.Get(DALHub::kHubKey, 3); }, -1000},
        {"set by key makes the hub current",
         [](HubIds& t) { t.mHub.SetInt(DALHub::kCurrentHubKey, int(kChallengeKey), -1, -1, -1); return t.Get(DALHub::kCurrentHubKey); }, int(kChallengeKey)},
        {"no id 14036", [](HubIds& t) { return t.Get(14036); }, -1077},
    };
    for (const Case& c : cases) {
        // Every case starts from the state a separate test would have. The order counts: the game
        // is emptied before SetUp adds its hubs, or each round would add them to those of the
        // last.
        TearDown();
        // Assigned in place, so mScope keeps the same game object and only its contents change.
        g() = FakeGame{};
        SetUp();
        EXPECT_EQ(c.mRun(*this), c.mExpected) << c.mName;
    }
}

TEST_F(HubIds, TheDebugPlayerCountMakesEveryHubSplitScreen) {
    char error[64];
    // A fatal check, since without the setting the loop below would only test the ordinary
    // answers.
    ASSERT_TRUE(SetSettingByAssignment("SkipFENumPlayerScreens=2", error, sizeof error)) << error;
    // Includes -1: with the setting on, the player count is answered even without a hub, where a
    // getter such as kNumEvents goes unserved.
    for (int hub : {-1, 0, 1, 2}) {
        g().mCurrent = hub;
        EXPECT_EQ(Get(DALHub::kIsSplitScreenHub), 1) << hub;
        EXPECT_EQ(Get(DALHub::kNumPlayers), 2) << hub;
    }
}

TEST_F(HubIds, StringsCopyWithinTheBufferAndNeedAHub) {
    // Room for three characters and the terminator, so the second event's id "1_1_2" must arrive
    // as "1_1". The starting text shows later whether a call wrote anything.
    char text[4] = "xyz";
    EXPECT_EQ(mHub.GetString(DALHub::kEventId, text, sizeof text, 1, -1, -1), 1);
    EXPECT_STREQ(text, "1_1");
    // Put back because the first call overwrote it; without this, an untouched buffer could not be
    // told from a repeated write.
    std::strcpy(text, "xyz");
    EXPECT_EQ(mHub.GetString(DALHub::kEventId, text, sizeof text, 2, -1, -1), 0) << "past the events";
    EXPECT_STREQ(text, "xyz");
    // The answer is 1 although nothing is copied, so the return value does not tell a caller that
    // the buffer was filled.
    EXPECT_EQ(mHub.GetString(DALHub::kHubRecordHolder, text, sizeof text, -1, -1, -1), 1) << "no holder: answered";
    EXPECT_STREQ(text, "xyz");
    g().mCurrent = -1;
    EXPECT_EQ(mHub.GetString(DALHub::kCurrentHubId, text, sizeof text, -1, -1, -1), 0);
}

} // namespace
