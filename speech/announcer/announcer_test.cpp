// The announcer's value codes, its opponent records and the racer sample
// table, over a race world of the test's own.
#include "speech/announcer/announcer.h"
#include "speech/announcer/speech_world_test_support.h"

#include <gtest/gtest.h>

namespace {

using Speech::PAAnnouncer;
using speechworldtest::World;

constexpr u32 kNameOf0x20 = 0xD297A2D6u; // the name key whose code is 0x20
constexpr u32 kNameOf0x4 = 0xBCAD99B2u;
// World::Race takes these mode numbers. mLastRaceMode has its own numbering: drift is 4 here, and
// StartRace stores it there as 2.
constexpr int kAnnGrip = 1, kAnnDrag = 3, kAnnDrift = 4;

TEST(AnnouncerCodes, RacerCountCountsADriftRaceAsOneAndNoneAsZero) {
    World w;
    PAAnnouncer a(2);
    EXPECT_EQ(a.GetCsisNumRacers(), 0); // no race status
    // The code is one bit per head count: 1, 2 and 3 visible racers give 1, 2 and 4. Drift turns
    // four visible racers into 1, but with none visible it still gives 0, so the empty race wins
    // over the drift rule.
    struct Case {
        int mode, visible, code;
    } cases[] = {{kAnnDrift, 4, 1}, {kAnnGrip, 3, 4}, {kAnnGrip, 2, 2}, {kAnnGrip, 1, 1}, {kAnnGrip, 0, 0}, {kAnnDrift, 0, 0}};
    for (const Case& c : cases) {
        w.Race(c.mode);
        w.mRace.mVisibleRacers = c.visible;
        EXPECT_EQ(a.GetCsisNumRacers(), c.code) << c.mode << " " << c.visible;
    }
}

TEST(AnnouncerCodes, HeatCodeNeedsACareerRaceDayAndAnEvent) {
    World w;
    PAAnnouncer a(2);
    w.Race(kAnnGrip);
    // The event is in place before the hub, so the first two zeros below can come from nothing but
    // the hub.
    w.mEvent = {true, 1, 0, 0.0f};
    EXPECT_EQ(a.GetCsisRaceCount(), 0); // no hub
    w.mHub = {true, false, 1, 0};
    EXPECT_EQ(a.GetCsisRaceCount(), 0); // not a career race day
    w.mHub.mCareerDay = true;
    // The heat index counts from 0. An event of a single heat answers 1, which leaves 2, 4 and 8
    // for the first three heats of a longer event, and a fourth heat has no code. More than one
    // heat is what makes a tournament.
    struct Case {
        int heats, heat, code;
        bool tournament;
    } cases[] = {{1, 0, 1, false}, {3, 0, 2, true}, {3, 1, 4, true}, {3, 2, 8, true}, {4, 3, 0, true}};
    for (const Case& c : cases) {
        w.mEvent = {true, c.heats, c.heat, 0.0f};
        EXPECT_EQ(a.GetCsisRaceCount(), c.code) << c.heats << " " << c.heat;
        EXPECT_EQ(a.IsTournament(), c.tournament);
    }
    w.mEvent.mExists = false;
    EXPECT_EQ(a.GetCsisRaceCount(), 0);
}

TEST(AnnouncerCodes, TeamGenderAndOrganisationCodes) {
    World w;
    PAAnnouncer a(2);
    // Racers 10 and 11 share a name key but differ in their second value, 0 and 7, and both expect
    // team 0x40, while the 6 of racer 12 expects 0x80. The third values 0, 1 and 2 expect the
    // gender codes 1, 2 and 0.
    w.mCharacters[10] = {kNameOf0x20, 0, 0};
    w.mCharacters[11] = {kNameOf0x20, 7, 1};
    w.mCharacters[12] = {0x12345678u, 6, 2};
    EXPECT_EQ(a.GetCsisRacerTeam(10), 0x40);
    EXPECT_EQ(a.GetCsisRacerTeam(11), 0x40);
    EXPECT_EQ(a.GetCsisRacerTeam(12), 0x80);
    EXPECT_EQ(a.GetCsisRacerTeam(99), 0); // no character
    EXPECT_EQ(a.GetCsisRacerMaleOrFemale(10), 1);
    EXPECT_EQ(a.GetCsisRacerMaleOrFemale(11), 2);
    EXPECT_EQ(a.GetCsisRacerMaleOrFemale(12), 0);
    EXPECT_EQ(a.GetCsisRacerName(10), 0x20);
    EXPECT_EQ(a.GetCsisRacerName(12), 0); // a name the table does not list
    // The combined query needs a race status.
    EXPECT_EQ(a.GetCsisRacerInfo(10, 0), 0);
    w.Race(kAnnGrip);
    // The second argument picks the answer: 0 the name code, 1 the team, 2 the gender. A selector
    // past these gives 0.
    EXPECT_EQ(a.GetCsisRacerInfo(10, 0), 0x20);
    EXPECT_EQ(a.GetCsisRacerInfo(11, 1), 0x40);
    EXPECT_EQ(a.GetCsisRacerInfo(11, 2), 2);
    EXPECT_EQ(a.GetCsisRacerInfo(11, 3), 0);

    w.mHub = {true, true, 6, 6150};
    EXPECT_EQ(a.GetOrgBody(), 1);
    EXPECT_EQ(a.GetCsisTrackRegion(), 0x20);
    // Organisation 0 is a real one with code 0x40, so a zero in mOrg must not be read as "none"; 7
    // is the value without a code.
    w.mHub.mOrg = 7;
    EXPECT_EQ(a.GetOrgBody(), 0);
    w.mHub.mOrg = 0;
    EXPECT_EQ(a.GetOrgBody(), 0x40);
    // mOrg still holds the 0 that just answered 0x40, so the missing career race day alone
    // silences both queries.
    w.mHub.mCareerDay = false;
    EXPECT_EQ(a.GetOrgBody(), 0);
    EXPECT_EQ(a.GetCsisTrackRegion(), 0);
}

TEST(AnnouncerCodes, ScoreAgainstTheTarget) {
    World w;
    PAAnnouncer a(2);
    EXPECT_EQ(a.GetCsisScoreCompare(), 0);
    w.Race(kAnnDrag);
    EXPECT_EQ(a.GetCsisScoreCompare(), 0); // no event
    w.mEvent = {true, 1, 0, 10.0f};
    // Against a target of 10 a lower time is better. 11.7 is 17 % over and still gives 4, 11.8 is
    // 18 % over and gives 8, so the last two cases enclose the limit between those codes.
    for (auto [time, code] : {std::pair{8.6f, 1}, {10.0f, 2}, {11.7f, 4}, {11.8f, 8}}) {
        w.mPlayer.mRacer.mRaceTime = time;
        EXPECT_EQ(a.GetCsisScoreCompare(), code) << time;
    }
    // Without an event result the race's target time is the one to beat.
    w.mEvent.mRaceResult = 0.0f;
    w.mRace.mTargetTime = 12.0f;
    // The 11.8 that gave 8 against 10 is just under the new target of 12 and gives 2, which shows
    // which target was used.
    w.mPlayer.mRacer.mRaceTime = 11.8f;
    EXPECT_EQ(a.GetCsisScoreCompare(), 2);
    w.mRace.mTargetTime = 0.0f;
    EXPECT_EQ(a.GetCsisScoreCompare(), 0);

    w.Race(kAnnDrift);
    w.mEvent = {true, 1, 0, 1000.0f};
    // In drift more is better, and the target is scaled by the progress: half of a race worth 1000
    // asks for 500 points. 375 is exactly three quarters of that and still gives 4, while 374
    // drops to 8.
    w.mPlayer.mRacer.mPctRaceComplete = 50.0f;
    for (auto [points, code] : {std::pair{580.0f, 1}, {500.0f, 2}, {375.0f, 4}, {374.0f, 8}}) {
        w.mPlayer.mRacer.mPoints = points;
        EXPECT_EQ(a.GetCsisScoreCompare(), code) << points;
    }
    // At 0 % the scaled target is 0 as well, so there is nothing to compare with, although the
    // player still has 374 points.
    w.mPlayer.mRacer.mPctRaceComplete = 0.0f;
    EXPECT_EQ(a.GetCsisScoreCompare(), 0);
    // A race result of 0 answers with the drift progress.
    w.mEvent.mRaceResult = 0.0f;
    // The completed share is still 0 here, so the answer 4 also shows that the missing race result
    // is looked at before the progress.
    a.SetPlayerDriftProg(3);
    EXPECT_EQ(a.GetCsisScoreCompare(), 4);
}

TEST(AnnouncerRecords, RaceOpponentsAreStoredOnceAndOnlyForComputerRacersWithCharacters) {
    World w;
    PAAnnouncer a(2);
    w.Race(kAnnGrip);
    w.mCharacters[100] = {kNameOf0x20, 1, 0};
    w.mCharacters[101] = {0x1u, 1, 0}; // no name code
    Speech::RacerEntry human;
    human.mHuman = human.mHasOpponent = true;
    human.mCharacter = 100;
    Speech::RacerEntry named;
    named.mHasOpponent = named.mArtificial = named.mVehicle = true;
    named.mCharacter = 100;
    named.mDriverClass = 3;
    Speech::RacerEntry unnamed = named;
    unnamed.mCharacter = 101;
    Speech::RacerEntry noCharacter = named;
    noCharacter.mCharacter = 0;
    // Five racers leave two records. The human is dropped although character 100 has a name, the
    // second copy of named adds nothing, unnamed is kept with name code 0, and noCharacter is
    // dropped.
    w.mRacers = {human, named, named, unnamed, noCharacter};
    a.StoreRaceOpponents();
    const auto& list = Speech::Manager::mPersistantSpeechData.mRaceOpponents;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mCharacter, 100u);
    EXPECT_EQ(list[0].mName, 0x20);
    EXPECT_TRUE(list[0].mRaced);
    EXPECT_EQ(list[1].mName, 0);

    // Eleven different racers: the list holds ten.
    w.mRacers.clear();
    // Keys 200 to 210 are all different, because a repeated key would be stored once and the list
    // might not reach its limit.
    for (u32 k = 200; k < 211; ++k) {
        w.mCharacters[k] = {kNameOf0x4, 1, 0};
        Speech::RacerEntry r = named;
        r.mCharacter = k;
        w.mRacers.push_back(r);
    }
    a.StoreRaceOpponents();
    EXPECT_EQ(list.size(), 10u);
}

TEST(AnnouncerRecords, NamedHubOpponentsSkipUnnamedAndRepeatedKeys) {
    World w;
    PAAnnouncer a(2);
    w.mCharacters[1] = {kNameOf0x20, 1, 0};
    w.mCharacters[2] = {0x1u, 1, 0};
    // Key 2 has a name without a code, key 3 has no character, and the last 1 is a repeat, so one
    // record remains. Race opponents differ here: they keep a racer whose name has no code.
    w.mHubOpponents = {1, 2, 3, 1};
    a.StoreNamedHubOpponents();
    EXPECT_TRUE(Speech::Manager::mPersistantSpeechData.mNamedHubOpponents.empty()); // no race status
    w.Race(kAnnGrip);
    a.StoreNamedHubOpponents();
    const auto& list = Speech::Manager::mPersistantSpeechData.mNamedHubOpponents;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mCharacter, 1u);
    EXPECT_EQ(list[0].mName, 0x20);
}

TEST(AnnouncerRecords, RandomNamedOpponentFollowsTheVoiceAndTheGhostTest) {
    World w;
    w.Race(kAnnGrip);
    w.mCharacters[100] = {kNameOf0x20, 1, 0};
    Speech::RacerEntry r;
    r.mHasOpponent = r.mArtificial = r.mVehicle = true;
    r.mCharacter = 100;
    r.mDriverClass = 3;
    w.mRacers = {r};
    PAAnnouncer two(2);
    two.StoreRaceOpponents();
    EXPECT_EQ(two.GetRandomNamedRaceOpponentKey(469), 100u);
    // The records belong to Speech::Manager, not to one announcer, so this temporary one sees what
    // two stored and fails on its voice alone.
    EXPECT_EQ(PAAnnouncer(3).GetRandomNamedRaceOpponentKey(469), 0u); // speaker 3 has no sentence for 0x20
    EXPECT_EQ(two.GetRandomNamedRaceOpponentKey(496), 100u);
    EXPECT_EQ(two.GetRandomNamedRaceOpponentKey(123), 0u);
    // A hidden racer, or one whose car is driven as class 8, is a ghost.
    w.mRacers[0].mHidden = true;
    EXPECT_TRUE(two.IsRacerAGhost(100));
    EXPECT_EQ(two.GetRandomNamedRaceOpponentKey(500), 0u);
    // Each ghost condition is tested by itself, so the hidden mark goes before the driver class
    // changes. The stored record is not renewed: the ghost test follows the racer as it is now.
    w.mRacers[0].mHidden = false;
    w.mRacers[0].mDriverClass = 8;
    EXPECT_TRUE(two.IsRacerAGhost(100));
    w.mRacers[0].mDriverClass = 3;
    EXPECT_FALSE(two.IsRacerAGhost(100));
}

TEST(AnnouncerRecords, SampleTableByVoiceAndLastRaceMode) {
    World w;
    PAAnnouncer two(2);
    auto& lastMode = Speech::Manager::mPersistantSpeechData.mLastRaceMode;
    // The names usable in sentence 491 depend on the last race: 0x4 after drift, 0x2000 after
    // grip, and the latter no longer with mode 0. Sentence 489 accepts 0x100 even with mode 0.
    lastMode = 2; // drift
    EXPECT_TRUE(two.HaveSamplesForThisRacer(491, 0x4));
    EXPECT_TRUE(two.HaveSamplesForThisRacer(490, 0x200));
    lastMode = 4; // grip
    EXPECT_FALSE(two.HaveSamplesForThisRacer(491, 0x4));
    EXPECT_TRUE(two.HaveSamplesForThisRacer(491, 0x2000));
    lastMode = 0;
    EXPECT_FALSE(two.HaveSamplesForThisRacer(491, 0x2000));
    EXPECT_TRUE(two.HaveSamplesForThisRacer(489, 0x100));
    EXPECT_FALSE(PAAnnouncer(3).HaveSamplesForThisRacer(545, 0x100));
    EXPECT_TRUE(PAAnnouncer(3).HaveSamplesForThisRacer(545, 0x200));
    EXPECT_FALSE(PAAnnouncer(5).HaveSamplesForThisRacer(469, 0x20));
    EXPECT_FALSE(two.HaveSamplesForThisRacer(469, 0x20 | 0x4)); // one name at a time
}

// The four calls that change something are logged and the getters between them are not. StartRace
// clears the drift progress without a log entry of its own. The count of exactly 4 relies on a log
// that starts empty, since another test here also calls SetPlayerDriftProg.
TEST(AnnouncerCalls, EntryPointsAreRecordedInOrderAndKeepTheirState) {
    World w;
    w.Race(kAnnDrift);
    PAAnnouncer a(2);
    EXPECT_EQ(a.GetCsisDisqualifier(), 0);
    a.SetPlayerDriftProg(2);
    EXPECT_EQ(a.GetCsisPlayerDriftProgress(), 2);
    a.PlayerDisqualified(0x4A);
    EXPECT_EQ(a.GetCsisDisqualifier(), 1);
    a.OffTheLine(12.5f);
    a.StartRace();
    EXPECT_EQ(a.GetPlayerDriftProg(), 0);
    EXPECT_EQ(Speech::Manager::mPersistantSpeechData.mLastRaceMode, 2); // drift's code
    ASSERT_EQ(Speech::AnnouncerCallLog::Count(), 4);
    EXPECT_EQ(Speech::AnnouncerCallLog::At(0).mCall, Speech::AnnouncerCall::SetPlayerDriftProg);
    EXPECT_EQ(Speech::AnnouncerCallLog::At(0).mArgs[0], 2);
    EXPECT_EQ(Speech::AnnouncerCallLog::At(2).mCall, Speech::AnnouncerCall::OffTheLine);
    EXPECT_FLOAT_EQ(Speech::AnnouncerCallLog::At(2).mValue, 12.5f);
    EXPECT_STREQ(Speech::AnnouncerCallName(Speech::AnnouncerCallLog::At(3).mCall), "StartRace");
}

TEST(AnnouncerRecords, KingsAndTheNamedWinner) {
    World w;
    PAAnnouncer a(2);
    auto& list = Speech::Manager::mPersistantSpeechData.mRaceOpponents;
    EXPECT_FALSE(a.IsKingOpponentInRace());
    // The records are written directly, so that the raced mark and the ranking can be set apart
    // from each other.
    list.push_back({1, 0x20, true, 2});
    list.push_back({2, 0x10, false, 1}); // a king, not raced
    EXPECT_TRUE(a.IsKingOpponentInRace());
    // The second record has ranking 1 but did not race, so it does not count as the winner. The
    // first one raced and becomes the winner once its ranking is 1.
    EXPECT_EQ(a.GetCsisNamedWinnerOfLastRace(), 0);
    list[0].mEventRanking = 1;
    EXPECT_EQ(a.GetCsisNamedWinnerOfLastRace(), 0x20);
    EXPECT_TRUE(list[1].mEventRanking > 0 && !list[1].PlayerBeatInLastRaceEvent(0));
}

} // namespace
