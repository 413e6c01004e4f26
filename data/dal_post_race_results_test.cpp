// The rewards page, the series standings, the practice summary and the
// matchup table over a settable race, an event with heat statistics and
// opponents, a table of event ids and texts holding brace patterns.
#include "data/dal_manager.h"
#include "data/dal_post_race_results.h"
#include "data/dal_race_test_source.h"
#include "data/dal_text_calls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The localiser's typed brace formats, as far as the tables use them.
void ResultsTestFormat(char* buffer, int size, const char* format, const DALFormatArg* args, int count) {
    // Walks the pattern once, copying plain characters and replacing each placeholder with its
    // argument. With "{0:d} of {1:d}" and the arguments 1 and 2 the result is "1 of 2".
    std::string out;
    for (const char* p = format; *p != '\0'; ++p) {
        int index = 0, used = 0;
        char type = 0;
        // The %n conversion is not counted in the return value of sscanf, so 2 means that both the
        // index and the type letter were read. A brace that starts no placeholder is copied like
        // any other character. For "{0:d}" used becomes 4, which puts p on the closing brace.
        if (*p != '{' || std::sscanf(p, "{%d:%c%n", &index, &type, &used) != 2) {
            out += *p;
            continue;
        }
        p += used;
        int precision = 0;
        // strtol writes its end position back into p, so the digits are consumed as they are read:
        // ".2}" gives precision 2 and leaves p on the brace.
        if (*p == '.') precision = int(std::strtol(p + 1, const_cast<char**>(&p), 10));
        while (*p != '}' && *p != '\0') ++p;
        // An index outside the arguments adds nothing, and an argument whose kind does not fit the
        // type letter adds an empty text. Either way the placeholder itself disappears from the
        // output.
        if (index >= 0 && index < count) {
            const DALFormatArg& a = args[index];
            char text[64] = "";
            if (type == 'd' && a.mKind == DALFormatArg::kInt) std::snprintf(text, sizeof text, "%d", a.mInt);
            if (type == 'f' && a.mKind == DALFormatArg::kDecimal) std::snprintf(text, sizeof text, "%.*f", precision, a.mDecimal);
            if (type == 's' && a.mKind == DALFormatArg::kText) std::snprintf(text, sizeof text, "%s", a.mText);
            out += text;
        }
        // With no closing brace p already stands on the terminator, and the loop's own increment
        // would step past the end of the pattern.
        if (*p == '\0') break;
    }
    // The built text goes through "%s", so percent signs in it are not read as conversions, and it
    // is cut to the buffer's size.
    std::snprintf(buffer, size_t(size), "%s", out.c_str());
}
// Prints the raw ticks and flags, so an expected text such as "t246000/0" checks both arguments at
// once. The buffer must hold at least 32 characters.
void ResultsTestTime(int ticks, int flags, char* out) { std::snprintf(out, 32, "t%d/%d", ticks, flags); }

// Shared by the whole program, so entries outlive a test; SetUp assigns a new table each time. An
// id missing from the table is answered with false, which is different from an id present with
// value 0.
std::map<int, int> sEventIds;
bool sResultsMetric = true;
bool ServeEventIds(int id, int& value, int, int, int) {
    auto it = sEventIds.find(id);
    if (it == sEventIds.end()) return false;
    value = it->second;
    return true;
}
// Reads the flag at each call, so a test can switch units between two calls without registering
// the interface again.
bool ResultsUnits(int id, int& value, int, int, int) {
    if (id != 5052) return false;
    value = sResultsMetric ? 1 : 0;
    return true;
}
const DALManager::Interface kEvents{&ServeEventIds, nullptr}, kResultsUnits{&ResultsUnits, nullptr};

// Adds event, opponent, class and grid data to the base test source. Racers are addressed by
// index, opponents by id, and mRacerOpponent links the two.
struct ResultsSource : TestRaceSource {
    std::map<uint32_t, std::string> mTexts;
    int mPlayer1 = 1, mPlayer2 = -1;
    std::vector<int> mEventOrder;
    std::map<int, float> mTargets, mRaceTimes;
    std::map<int, int> mGrid, mDamage, mRacerOpponent, mFeatured;
    std::map<int, int> mClass; // racer index -> class group
    int mEventType = -1;
    const char* LocalizedString(uint32_t hash) override {
        auto it = mTexts.find(hash);
        return it == mTexts.end() ? nullptr : it->second.c_str();
    }
    // With no second player a request for the last local player gets the first one's id. The call
    // fails when the chosen id is negative, as with mPlayer1 at -1.
    bool LocalPlayerOpponent(bool last, int& id) override {
        id = last && mPlayer2 >= 0 ? mPlayer2 : mPlayer1;
        return id >= 0;
    }
    // The map lookups with brackets insert a zero for an unknown id, so a target, damage, grid
    // number or class that a test does not set reads as 0.
    float OpponentTargetTime(int id) override { return mTargets[id]; }
    int OpponentDamageSeverity(int id) override { return mDamage[id]; }
    int OpponentGridNumber(int id) override { return mGrid[id]; }
    int EventOpponentCount() override { return int(mEventOrder.size()); }
    int EventOpponentId(int i) override { return mEventOrder.at(size_t(i)); }
    // One time per opponent serves every heat: the heat number is ignored and the call succeeds
    // even for an opponent with no time set, giving 0.
    bool HeatRaceTime(int id, int, float& t) override {
        t = mRaceTimes[id];
        return true;
    }
    bool RacerOpponentId(int racer, int& id) override {
        auto it = mRacerOpponent.find(racer);
        if (it == mRacerOpponent.end()) return false;
        id = it->second;
        return true;
    }
    // Any other attribute key fails, and so does a racer without an entry. The count check comes
    // before the bracket lookup, which would otherwise insert the racer as a side effect.
    bool RacerAttribInt(int racer, uint32_t key, int& v) override {
        if (key != GetMatchupResults::kFeaturedAttrib || !mFeatured.count(racer)) return false;
        v = mFeatured[racer];
        return true;
    }
    int RacerClassGroup(int racer) override { return mClass[racer]; }
    bool EventRaceType(int& type) override {
        type = mEventType;
        return mEventType >= 0;
    }
    GRaceMode RaceModeOfType(int t) override {
        if (t >= 6 && t <= 15) return GRaceMode::Grip;
        if (t >= 0 && t <= 5) return GRaceMode::Speed;
        if (t >= 16 && t <= 22) return GRaceMode::Drag;
        if (t >= 23 && t <= 31) return GRaceMode::Drift;
        return GRaceMode::None;
    }
    // An opponent of the event with its final heat record (heat 3) and its
    // first three rounds' finish states.
    Opponent& AddOpponent(int id, const char* name, int rank, float result, uint32_t finalState) {
        Opponent& o = mOpponents[id];
        o.mName = name;
        // The given state goes into heat 3 alone, while the three rounds get state 6. A test that
        // needs a racer out of a round changes that heat afterwards.
        o.mHeats[3] = {true, rank, result, finalState};
        for (int h = 0; h < 3; ++h) o.mHeats[h] = {true, rank, result, 6};
        o.mHasPoints = true;
        o.mPoints[0] = 100, o.mPoints[1] = 20, o.mPoints[2] = 5;
        // The id is appended on each call, so adding the same opponent twice would list it twice
        // in the event.
        mEventOrder.push_back(id);
        return o;
    }
};

constexpr uint32_t kNotFinished = DL_PR_GetStatsList::kNotFinishedText;

class PostRaceResults : public ::testing::Test {
protected:
    // The manager, the race source and the text calls are global, so each test installs its own
    // set here. The commands under test reach the fixture through these and not through
    // parameters.
    void SetUp() override {
        gTheDALManager.Init();
        gTheDALManager.RegisterInterface(3, &kEvents);
        gTheDALManager.RegisterInterface(5, &kResultsUnits);
        DALRace::SetSource(&mRace);
        gDALTextCalls.mFormat = &ResultsTestFormat;
        gDALTextCalls.mPrintTime = &ResultsTestTime;
        sResultsMetric = true;
        sEventIds = {{3033, 1}};
        // The patterns are keyed by the text hashes the commands ask for. A hash not listed here
        // makes LocalizedString return null.
        mRace.mTexts = {{kNotFinished, "DNF"}, {DL_PR_GetSeriesStandings::kNotRunText, "not run"},
                        {0x22040970, "#{0:d}"}, {0xD87B77D5, "{0:d} of {1:d}"}, {0xE97F5CFC, "${0:d}"},
                        {0xA868D3AB, "Bonus"}, {0x1108F114, "Time"}, {0x19C4712B, "{0:s} @ {1:s}"},
                        {0x6127965B, "km/h"}, {0x61279EDD, "mph"}, {DL_PR_GetStatsList::kPointsLabel, "pts"},
                        {0xE8ECC04F, "{0:d}st"}, {0xE8ECC064, "{0:d}th"}};
    }
    // Undoes SetUp. The source must be cleared because mRace is destroyed with the fixture, and
    // the global pointer would otherwise outlive it.
    void TearDown() override {
        gDALTextCalls = DALTextCalls();
        DALRace::SetSource(nullptr);
        gTheDALManager.RegisterInterface(3, nullptr);
        gTheDALManager.RegisterInterface(5, nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    ResultsSource mRace;
};

TEST_F(PostRaceResults, TheRewardsPageOfAFinishedARetiredAndADriftRacer) {
    mRace.mRaceType = 6;
    mRace.Add("Player");
    mRace.Add("Rival");
    mRace.AddOpponent(1, "Pl%d%s", 1, 61.5f, 6);
    mRace.mTargets[1] = 62.0f;
    mRace.mRaceTimes[1] = 61.5f;
    {
        // Each case runs a new command whose texts start empty, so an empty result cannot be
        // hidden by the text of an earlier run.
        DL_PR_GetRewards r;
        r.Execute();
        EXPECT_STREQ(r.mPlayerName, "Pl%d%s") << "the name verbatim";
        // The sum of the three points set by AddOpponent: 100 + 20 + 5.
        EXPECT_STREQ(r.mYourScore, "125");
        EXPECT_EQ(r.mTotalPoints, 125);
        EXPECT_STREQ(r.mRewardValues[0], "100");
        EXPECT_STREQ(r.mRewardValues[1], "20");
        // Times reach the printer as 4000 ticks per second: the target of 62.0 s is 248000 and the
        // finish of 61.5 s is 246000. The difference of 0.5 s is 2000, printed with flags 9.
        EXPECT_STREQ(r.mTargetValue, "t248000/0");
        EXPECT_STREQ(r.mFinishValue, "t246000/0");
        EXPECT_STREQ(r.mTargetDifference, "t2000/9") << "faster than the target";
        EXPECT_STREQ(r.mPositionDescription, "1st");
        // The total matches the two racers added to the race, not the event's opponent list, which
        // holds one entry here.
        EXPECT_STREQ(r.mPlacement, "1 of 2");
        EXPECT_FALSE(r.mHideTopLine);
    }
    // A split-screen race in which the player retired.
    sEventIds[3035] = 1;
    mRace.mOpponents[1].mHeats[3].mReason = 42;
    {
        DL_PR_GetRewards r;
        r.Execute();
        for (const char* t : {r.mYourScore, r.mTargetValue, r.mFinishValue, r.mPositionDescription}) EXPECT_STREQ(t, "DNF");
        for (const char* t : {r.mPlacement, r.mTargetDifference, r.mCashValue}) EXPECT_STREQ(t, "");
    }
    // A drift event.
    sEventIds.erase(3035);
    // The state goes back to 6 so that the drift case is not decided by the retirement set before
    // it.
    mRace.mOpponents[1].mHeats[3].mReason = 6;
    mRace.mRaceType = 23;
    {
        DL_PR_GetRewards r;
        r.Execute();
        EXPECT_TRUE(r.mHideTopLine);
        EXPECT_STREQ(r.mRewardTitles[2], "Bonus");
        EXPECT_STREQ(r.mTargetDifference, "");
    }
    // Mend: no heat record of the event counts as not finished.
    mRace.mOpponents[1].mHeats[3].mHas = false;
    {
        DL_PR_GetRewards r;
        r.Execute();
        EXPECT_STREQ(r.mYourScore, "DNF");
    }
    // With no second player set either, LocalPlayerOpponent now fails for both the first and the
    // last player.
    mRace.mPlayer1 = -1;
    DL_PR_GetRewards none;
    none.Execute();
    EXPECT_STREQ(none.mRewardTitles[0], "") << "without the player's opponent nothing is filled";
}

// The opponents are added in the order 1, 2, 3 with rankings 2, 1, 3, so the expected row order
// differs from the order of entry.
TEST_F(PostRaceResults, SeriesStandingsOverTheRounds) {
    mRace.mEventType = 6;
    mRace.AddOpponent(1, "Player", 2, 61.5f, 6);
    mRace.AddOpponent(2, "R%sval", 1, 60.0f, 6);
    mRace.AddOpponent(3, "Third", 3, 70.0f, 6);
    sEventIds[3012] = 0; // round 1
    {
        DL_PR_GetSeriesStandings s;
        s.Execute();
        ASSERT_EQ(s.mList.size(), 3u);
        EXPECT_EQ(s.mList[0]->mOpponent, 2u) << "sorted by ranking";
        EXPECT_STREQ(s.mList[0]->mName, "R%sval");
        EXPECT_STREQ(s.mList[0]->mPosition, "#1");
        EXPECT_EQ(s.mPlayer1Row, 1);
        // The source names opponent 1 as the last local player too, as there is no second one, yet
        // the second row must stay at -1.
        EXPECT_EQ(s.mPlayer2Row, -1);
        EXPECT_STREQ(s.mList[0]->mRounds[0], "60.00") << "round 1: the score with two decimals";
        for (const auto& row : s.mList) {
            EXPECT_STREQ(row->mRounds[1], "not run");
            EXPECT_STREQ(row->mRounds[2], "not run");
        }
    }
    // A non-king racer out of one round: all four columns; a racer without a record too.
    sEventIds[3012] = 2;
    mRace.mOpponents[3].mHeats[1].mReason = 42;
    mRace.mOpponents[2].mHeats[3].mHas = false;
    DL_PR_GetSeriesStandings s;
    s.mFinal = true;
    s.Execute();
    ASSERT_EQ(s.mList.size(), 3u);
    for (const auto& row : s.mList) {
        const bool out = row->mOpponent == 3 || row->mOpponent == 2;
        // Comparing the two booleans checks both directions: opponents 2 and 3 must show the text
        // in all four columns, and opponent 1 in none.
        for (const char* t : {row->mTotal, row->mRounds[0], row->mRounds[1], row->mRounds[2]})
            EXPECT_EQ(std::string(t) == "DNF", out) << row->mOpponent;
    }
}

TEST_F(PostRaceResults, MatchupTablesByClassAndByGrid) {
    // A two-class race: class 0 by position, then class 1; the placement counts the player's class.
    mRace.mRaceType = 8;
    const struct {
        const char* mName;
        int mRank, mClass, mGrid;
    } racers[] = {{"A%n", 3, 1, 1}, {"B", 1, 0, 4}, {"C", 2, 1, 2}, {"D", 4, 0, 3}};
    // Grid numbers are stored under the opponent id, 10 plus the racer's index, so they are found
    // only through mRacerOpponent. Race times rise by one second per index, which lets a result
    // text identify its racer.
    for (int i = 0; i < 4; ++i) {
        mRace.Add(racers[i].mName).mRanking = racers[i].mRank;
        mRace.mClass[i] = racers[i].mClass;
        mRace.mRacerOpponent[i] = 10 + i;
        mRace.mGrid[10 + i] = racers[i].mGrid;
        mRace.mRacers[size_t(i)].mRaceTimer = 60.0f + float(i);
        mRace.mRacers[size_t(i)].mTopSpeed = 50.0f;
    }
    mRace.mFirstLocal = mRace.mLastLocal = 1;
    mRace.mFeatured[3] = 2;
    {
        GetMatchupResults m;
        m.Execute();
        ASSERT_EQ(m.mList.size(), 4u);
        // Class 0 holds B (1st) and D (4th), class 1 holds C (2nd) and A%n (3rd). D therefore
        // stands above C in spite of its lower overall place.
        const char* order[] = {"B", "D", "C", "A%n"};
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(m.GetResult(unsigned(i))->mName, order[i]) << i;
        EXPECT_EQ(m.GetResult(4), nullptr);
        EXPECT_EQ(m.GetResult(0)->mRacerType, EventMatchupResult::kPlayer1);
        EXPECT_EQ(m.GetResult(1)->mRacerType, EventMatchupResult::kFeatured);
        EXPECT_STREQ(m.GetResult(0)->mResult, "t244000/0");
        GetEventMatchupType t;
        t.Execute();
        EXPECT_EQ(t.mMatchupType, 2);
    }
    mRace.AddOpponent(11, "B", 1, 60.0f, 6);
    sEventIds[3010] = 2;
    {
        DL_PR_GetRewards r;
        mRace.mPlayer1 = 11;
        r.Execute();
        // B leads class 0, which has two racers; counted over the whole field the text would be "1
        // of 4".
        EXPECT_STREQ(r.mPlacement, "1 of 2") << "of the player's class";
    }

    // A drag race (one class): by grid number, race time and top speed.
    mRace.mRaceType = 17;
    // With the map empty every racer reads as class 0.
    mRace.mClass.clear();
    GetMatchupResults drag;
    drag.Execute();
    ASSERT_EQ(drag.mList.size(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(drag.GetResult(i)->mGridNumber, i + 1);
    // Grid number 1 belongs to A%n, with 60 s x 4000 = 240000 ticks and 50 m/s x 3.6 = 180 km/h.
    EXPECT_STREQ(drag.GetResult(0)->mResult, "t240000/0 @ 180 km/h");
    EXPECT_STREQ(drag.GetResult(0)->mName, "A%n");
    EXPECT_NEAR(GetMatchupResults::GetTopRired(50.0f), 180.0f, 0.05f);
    sResultsMetric = false;
    EXPECT_NEAR(GetMatchupResults::GetTopRired(50.0f), 111.85f, 0.05f);
    const struct {
        int mType, mWant;
    } kinds[] = {{8, 2}, {16, 1}, {21, 1}, {0, 0}, {14, 0}, {23, 0}, {15, 9}, {22, 9}, {-1, 9}};
    // Starting from 9, a value the command does not use, shows which types leave the member alone.
    // Types 15 and 22 are among them although RaceModeOfType gives each of them a mode.
    for (const auto& k : kinds) {
        mRace.mRaceType = k.mType;
        GetEventMatchupType t;
        t.mMatchupType = 9;
        t.Execute();
        EXPECT_EQ(t.mMatchupType, k.mWant) << k.mType;
    }
}

TEST_F(PostRaceResults, StandingsListTheRacersByPlaceWithEachClasssBestOnTheClassRows) {
    mRace.mRaceType = 8; // two car classes
    const struct {
        const char* mName;
        int mRank, mClass;
    } racers[] = {{"A%n", 3, 1}, {"B", 1, 0}, {"C", 2, 1}, {"D", 4, 0}, {"unplaced", 0, 0}};
    // A%n has the shortest time, 60 s, but ranking 3, so the expected order can come only from the
    // rankings and not from the times.
    for (int i = 0; i < 5; ++i) {
        mRace.Add(racers[i].mName).mRanking = racers[i].mRank;
        mRace.mClass[i] = racers[i].mClass;
        mRace.mRacers[size_t(i)].mRaceTimer = 60.0f + float(i);
    }
    DL_PR_GetStandingsList list;
    list.Execute();
    const struct {
        const char* mName;
        const char* mPlace;
        const char* mResult;
    } rows[] = {{"B", "#1", "t244000/0"}, {"C", "#2", "t248000/0"}, {"A%n", "#3", "t240000/0"}, {"D", "#4", "t252000/0"}};
    ASSERT_EQ(list.mList.size(), 4u) << "a racer without a place has no row";
    for (unsigned i = 0; i < 4; ++i) {
        const DL_PR_PlayerStanding* row = list.GetStanding(i);
        EXPECT_STREQ(row->mText[0], rows[i].mName) << i;
        EXPECT_STREQ(row->mText[1], rows[i].mPlace) << i;
        EXPECT_STREQ(row->mText[2], rows[i].mResult) << i;
        EXPECT_EQ(row->mTag, i + 1) << "the place is the row's number";
    }
    // An assertion that ends the test, since the next lines dereference both pointers.
    ASSERT_TRUE(list.GetClassResult(0) && list.GetClassResult(1));
    EXPECT_STREQ(list.GetClassResult(0)->mText[0], "B");
    EXPECT_STREQ(list.GetClassResult(1)->mText[0], "C") << "class 1's best, though second overall";

    // One class: the same rows, no class rows; run again, nothing is kept from before.
    mRace.mRaceType = 6;
    // The same command object is run again on purpose. The racers still have classes 0 and 1, so
    // it is the race type that removes the class rows.
    list.Execute();
    EXPECT_EQ(list.mList.size(), 4u);
    EXPECT_EQ(list.GetClassResult(0), nullptr);
    EXPECT_EQ(list.GetClassResult(1), nullptr);
    mRace.mRaceStatus = false;
    list.Execute();
    EXPECT_EQ(list.GetStanding(0), nullptr) << "no race status";
}

TEST_F(PostRaceResults, PostRaceKindAndPractice) {
    const struct {
        std::map<int, int> mIds;
        int mKind;
    } kinds[] = {{{{3050, 1}, {3036, 1}}, 7}, {{{3036, 1}}, 5}, {{}, 1}};
    // The first case serves both 3050 and 3036 and expects 7, so 3050 takes precedence. With
    // neither present the kind is 1.
    for (const auto& k : kinds) {
        sEventIds = k.mIds;
        GetPostRaceInfo info;
        info.Execute();
        EXPECT_EQ(info.mPostRaceKind, k.mKind);
    }
    mRace.Add("Player").mRaceTimer = 61.5f;
    mRace.mRacers[0].mAverageSpeed = 25.0f;
    mRace.mRaceType = 6;
    DL_PR_GetPracticeResults p;
    p.Execute();
    // The average speed of 25 m/s x 3.6 gives 90 km/h, and 61.5 s gives 246000 ticks.
    EXPECT_STREQ(p.mValues[0], "90 km/h");
    EXPECT_STREQ(p.mValues[1], "t246000/0");
    mRace.mRaceType = 23;
    mRace.mRacers[0].mPoints = 1234.0f;
    DL_PR_GetPracticeResults drift;
    drift.Execute();
    // In a drift race the points take the place of the average speed, and the time is left empty
    // although the racer still has one.
    EXPECT_STREQ(drift.mValues[0], "1234 pts");
    EXPECT_STREQ(drift.mValues[1], "");
}

} // namespace
