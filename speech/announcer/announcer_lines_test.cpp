// The announcer's lines over a race world of the test's own: the catalogue
// and its records, the introduction and start lines, the in-race comments,
// the post-race lines and the race-day greeting. A stand-in scheduler takes
// the lines (refusing a 0 code as the manager does, and any line a test
// names); one test schedules through the speech manager itself.
#include "speech/announcer/announcer.h"
#include "speech/announcer/speech_world_test_support.h"

#include "gameplay/career/hub.h"
#include "save/save_file.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/speech_attrib_writer.h"
#include "tools/gameplay/gameplay_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Speech::AnnouncerLine;
using Speech::PAAnnouncer;
using speechworldtest::World;
using Lines = std::vector<std::string>;
using Words = std::vector<int>;

// These are the game's race mode numbers, not the codes the lines carry: a drag race is 3 here but
// 1 as a race mode code.
constexpr int kLnGrip = 1, kLnSpeed = 2, kLnDrag = 3, kLnDrift = 4;
constexpr u32 kNameKeyOf0x20 = 0xD297A2D6u; // speaker 3 has sentences for 0x20 in most lines
constexpr u32 kNameKeyOf0x10 = 0xD222CE05u; // a king
constexpr int kLnSpeaker = 3;

Speech::PersistantSpeechData& SpeechData() { return Speech::Manager::mPersistantSpeechData; }

AnnouncerLine LineNamed(const char* name) { return Speech::SpokenLineNamed(name); }

// A career race day of the organisation (0..6) whose track lies in a known region.
void RaceDay(World& w, int mode, int org, u32 key) {
    // Sets up the race first and then the hub and the career around it. Tests that need a missing
    // region, a practice day or an arrival change those fields after this call.
    w.Race(mode);
    w.mHub.mExists = w.mHub.mCareerDay = true;
    w.mHub.mOrg = org;
    w.mHub.mTrackRegion = 6150; // code 0x20
    w.mHub.mKey = key;
    w.mCareer.mExists = true;
}

// ---- the catalogue -----------------------------------------------------------------------

TEST(AnnouncerCatalogue, RecordsHoldTheSpeakerIdThenTheCodesOfTheirFunction) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    const struct {
        const char* name;
        unsigned bytes;
        // The size is four bytes for the speaker id and four for each code: Hub_Int_ has no codes
        // and takes 4, Hub_NO has three and takes 16.
        u16 classNumber;
    } cases[] = {{"Hub_Int_", 4, 0x295F}, {"Pst_DisqC", 4, 0x67A1}, {"Hub_NO", 16, 0x0349}, {"Hub_EntLose", 12, 0x26A7},
                 {"Pre_Ba", 8, 0x363A},   {"Gp_LpC", 16, 0x0104},   {"In_CrB", 12, 0x0988}, {"Pst_Ext", 16, 0x421B}};
    for (const auto& c : cases) {
        const AnnouncerLine line = LineNamed(c.name);
        ASSERT_NE(line, AnnouncerLine::kSpokenCount) << c.name;
        const Csis::InterfaceId& id = Speech::InterfaceOf(line);
        EXPECT_STREQ(id.mName, c.name);
        EXPECT_EQ(u16(id.mSystemId), 0x54E8);
        EXPECT_EQ(u16(id.mEntryId), c.classNumber) << c.name;
        // The log is emptied for each case so that entry 0 is the line just said.
        Speech::AnnouncerLineLog::Clear();
        // Four codes are one more than the longest record holds, so the surplus is dropped in
        // every case. The values start at 5, which is why word i is expected to be 4 + i.
        a.Say(line, {5, 6, 7, 9});
        ASSERT_EQ(Speech::AnnouncerLineLog::Count(), 1);
        const Speech::AnnouncerLineRecord& r = Speech::AnnouncerLineLog::At(0);
        EXPECT_EQ(unsigned(r.mWordCount) * 4, c.bytes) << c.name;
        EXPECT_EQ(r.mWords[0], kLnSpeaker);
        for (int i = 1; i < r.mWordCount; ++i) EXPECT_EQ(r.mWords[i], 4 + i) << c.name;
    }
    // Codes not given are 0, so the record is refused.
    Speech::AnnouncerLineLog::Clear();
    // One code for a line of three leaves two zero words. The record is logged as it was sent,
    // together with the refusal.
    EXPECT_EQ(a.Say(LineNamed("Hub_NO"), {0x10}), Speech::kZeroWord);
    EXPECT_EQ(World::Words(LineNamed("Hub_NO")), (Words{kLnSpeaker, 0x10, 0, 0}));
}

TEST(AnnouncerCatalogue, NamedFunctionsHaveAHandleButAreNeverScheduled) {
    World w;
    PAAnnouncer a(2);
    const char* const named[] = {"Hub_ConsecLoss", "Hub_ConsecWin", "Pre_Ga",    "Pre_Gb",    "Pre_KingA", "Pre_KingB",
                                 "Pst_NextRound",  "Pst_Qaul",      "Dft_Clip", "Dft_Touch", "In_CrR"};
    // Comparing sets proves that the named part of the catalogue holds exactly these functions,
    // whatever their order in the list.
    std::set<std::string> seen;
    // This runs over catalogue indexes, not enum values: the named functions start right at
    // kAnnouncerSpokenLines here, while their enum values start one higher.
    for (int i = Speech::kAnnouncerSpokenLines; i < Speech::kAnnouncerLines; ++i) {
        const Speech::AnnouncerLineInfo& info = Speech::AnnouncerLineInfoAt(i);
        EXPECT_EQ(info.mCodes, -1) << info.mName;
        seen.insert(info.mName);
        EXPECT_EQ(Speech::SpokenLineNamed(info.mName), AnnouncerLine::kSpokenCount);
    }
    EXPECT_EQ(seen, std::set<std::string>(std::begin(named), std::end(named)));
    // A named function takes the default branch, which returns before anything is scheduled or
    // logged, so the log stays empty.
    EXPECT_EQ(Speech::ScheduleAnnouncerLine(AnnouncerLine::Pre_KingA, &a, {1}), Speech::kNotCreated);
    EXPECT_EQ(Speech::AnnouncerLineLog::Count(), 0);
}

// The sample disc's speech data must offer every function the announcer
// raises, under the class number and event id the announcer uses.
TEST(AnnouncerCatalogue, TheSampleDiscSpeaksEveryFunctionUnderItsNumbers) {
    std::set<int> events;
    // insert reports false in its second member when the id is already in the set, which is how a
    // repeated event id shows up.
    for (const kltools::SampleSpeechLine& l : kltools::kSampleSpeechLines)
        EXPECT_TRUE(events.insert(l.mEventID).second) << "event id " << l.mEventID << " twice";
    // Covers the named functions as well: the sample data must list them even though no line is
    // raised through them.
    for (int i = 0; i < Speech::kAnnouncerLines; ++i) {
        const Speech::AnnouncerLineInfo& info = Speech::AnnouncerLineInfoAt(i);
        const kltools::SampleSpeechLine* found = nullptr;
        for (const kltools::SampleSpeechLine& l : kltools::kSampleSpeechLines)
            if (std::strcmp(l.mFunction, info.mName) == 0) found = &l;
        ASSERT_NE(found, nullptr) << info.mName;
        EXPECT_EQ(found->mClassNumber, info.mClassNumber) << info.mName;
        // Lines without an event id of their own have -1 in the catalogue; the sample's id for
        // those is not compared.
        if (info.mEvent >= 0) {
            EXPECT_EQ(found->mEventID, info.mEvent) << info.mName;
        }
        // The catalogue marks a function that is never scheduled with -1 codes, where the sample
        // data has 0.
        EXPECT_EQ(int(found->mCodes), info.mCodes < 0 ? 0 : info.mCodes) << info.mName;
        EXPECT_GT(std::strlen(found->mText), 0u);
    }
}

// The speech manager itself refuses a record holding a 0 word.
class AnnouncerThroughTheManager : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        // The manager and its call table are global, so whatever an earlier test left in them is
        // cleared before the answers below are put in.
        Speech::Manager::ResetForTests();
        Speech::gManagerCalls = {};
        Speech::gManagerCalls.mAudioSystemExists = [] { return true; };
        Speech::gManagerCalls.mSpeechVolume = [](float* v) {
            *v = 1.0f;
            return true;
        };
        Speech::gManagerCalls.mSpeechAllowedHere = [] { return true; };
        std::vector<kltools::SpeechCollectionDesc> events;
        for (const char* name : {"Pre_Ca", "Pre_Cb"}) {
            kltools::SpeechCollectionDesc d;
            d.mName = name;
            // Pre_Ca gets 501, the event id the catalogue gives it. Pre_Cb has no id of its own
            // there, so any other number serves.
            d.mEventID = std::strcmp(name, "Pre_Ca") == 0 ? 501 : 300;
            d.mAlwaysPlay = true;
            events.push_back(d);
        }
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::SpeechVault(events)}), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        Speech::Manager::Init(2);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the manager is reset before the pack it was
        // started on is released.
        Speech::Manager::ResetForTests();
        Speech::gManagerCalls = {};
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// Follows a 0 code through the whole path: unrelated makes give code 0, the manager answers
// kZeroWord for Pre_Ca, and Pre_Cb still goes out. The introduction is noted as played although
// its first line was refused.
TEST_F(AnnouncerThroughTheManager, RivalMakesOfUnrelatedCarsAreRefusedAndTheSecondLineStillGoes) {
    World w;
    Speech::AnnouncerLineLog::sScheduler = nullptr; // the manager schedules
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnDrag);
    w.mRace.mVisibleRacers = 2;
    w.mPlayer.mCar = {true, 3, 0, 0, 0, {}};
    // The number 10 ties the entries together: the racer refers to character 10, and the name and
    // the car of that character are filed under the same number below.
    w.mRacers.push_back({false, true, false, true, 10, true, 0});
    w.mCharacters[10] = {0x12345678u, 1, 0};
    w.mOpponentCars[10] = {true, 5, 0, 0, 0, {}}; // groups 3 and 5: no rivalry
    // The opponents are stored once the racer, the character and the car are in place, so that the
    // comparison of makes finds its rival.
    a.StoreRaceOpponents();
    ASSERT_EQ(a.GetCsisRivalMakes(501), 0);
    // The candidate list is set by hand to the one introduction under test, so the draw cannot
    // pick another.
    SpeechData().mPreRaceCandidates.clear();
    SpeechData().mPreRaceCandidates.push_back(501);
    a.PlayPreRaceSpeech();
    ASSERT_EQ(World::Lines(), (Lines{"Pre_Ca", "Pre_Cb"}));
    EXPECT_EQ(Speech::AnnouncerLineLog::At(0).mResult, Speech::kZeroWord);
    EXPECT_EQ(Speech::AnnouncerLineLog::At(1).mResult, Speech::kScheduled);
    // Two lines were asked for but one event is queued: the refused record did not reach the
    // incoming list.
    EXPECT_EQ(Speech::Manager::mEvents[Speech::Manager::kIncoming].size(), 1);
    ASSERT_EQ(SpeechData().mPreRacePlayed.size(), 1u);
    EXPECT_EQ(SpeechData().mPreRacePlayed[0], 501) << "a refused line still counts as said";
}

// ---- pre-race and start ------------------------------------------------------------------

std::vector<int> Candidates() {
    const auto& c = SpeechData().mPreRaceCandidates;
    return std::vector<int>(c.begin(), c.end());
}

// Checks which introductions are offered, not which one is spoken. A plain grip race offers 467
// along with either 473 or 475, and a king in the field replaces them with 469.
TEST(AnnouncerPreRace, CandidatesFitTheRaceAndItsField) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    // A grip race of six without named opponents: the race, and class or handicap by the draw.
    w.Race(kLnGrip);
    w.mRace.mVisibleRacers = 6;
    // The fixed draw decides the second candidate: 0 gives the class introduction 473, 1 the
    // handicap introduction 475.
    for (int draw : {0, 1}) {
        w.mRandom = draw;
        a.StorePreRaceEvents(true);
        EXPECT_EQ(Candidates(), (std::vector<int>{467, draw == 0 ? 473 : 475}));
    }
    // A king among the opponents: only the named introduction.
    w.mCharacters[20] = {kNameKeyOf0x10, 1, 0};
    w.mRacers.push_back({false, true, false, true, 20, true, 0});
    // The king has only now been added to the racers, so the opponents are stored before the
    // candidates are worked out anew.
    a.StoreRaceOpponents();
    a.StorePreRaceEvents(true);
    EXPECT_EQ(Candidates(), (std::vector<int>{469}));
}

// Marks the three introductions as played and then triggers the scene a second time. The same
// three must be offered again, and the played list must afterwards hold just the one spoken in the
// second pass.
TEST(AnnouncerPreRace, APassWithoutThePlayedCheckOffersAllAgainAndEmptiesThePlayedList) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnDrag);
    w.mRace.mVisibleRacers = 2;
    w.mCharacters[10] = {kNameKeyOf0x20, 4, 0};
    w.mRacers.push_back({false, true, false, true, 10, true, 0});
    // The fourth field is the make. Both cars have 7, which makes the same-make introduction 503 a
    // candidate and is the code Pre_Fa carries below.
    w.mPlayer.mCar = {true, 1, 0, 7, 0, {}};
    w.mOpponentCars[10] = {true, 9, 0, 7, 0, {}}; // the same make
    w.mEvent = {true, 1, 0, 10.0f};
    w.mHub = {true, true, 3, 6150};
    w.mHub.mKey = 0x1234;
    w.mPlayer.mRacer.mRaceTime = 10.0f;
    long nis = 7;
    a.TriggerNISSpeech(nis);
    EXPECT_EQ(Candidates(), (std::vector<int>{469, 496, 503}));
    for (int e : {469, 496, 503})
        if (a.CanPlayPreRaceEvent(e)) a.StorePreRaceEventsPlayed(e);
    // The first trigger and its lines are preparation; from here on the log shows the second pass
    // alone.
    Speech::AnnouncerLineLog::Clear();
    // A draw of 2 picks the third candidate, 503, whose lines are Pre_Fa and Pre_Fb.
    w.mRandom = 2;
    a.TriggerNISSpeech(nis);
    EXPECT_EQ(Candidates(), (std::vector<int>{469, 496, 503}));
    EXPECT_EQ(World::Lines(), (Lines{"Pre_Fa", "Pre_Fb"}));
    EXPECT_EQ(World::Words(LineNamed("Pre_Fa")), (Words{kLnSpeaker, 7}));
    const auto& played = SpeechData().mPreRacePlayed;
    // 469 and 496 were marked above but are gone: the pass emptied the list before it noted the
    // introduction it played.
    EXPECT_EQ(std::vector<int>(played.begin(), played.end()), (std::vector<int>{503}));
}

// No opponents are stored here, so the named introduction falls back to the player's own name code
// 0x100000. That code is not 0, so the line is accepted instead of refused.
TEST(AnnouncerPreRace, NamedIntroductionWithoutANamedOpponentSpeaksOfThePlayer) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnDrag);
    w.mRace.mVisibleRacers = 2;
    SpeechData().mPreRaceCandidates.push_back(469);
    a.PlayPreRaceSpeech();
    EXPECT_EQ(World::Lines(), (Lines{"Pre_Ba", "Pre_Bb"}));
    EXPECT_EQ(World::Words(LineNamed("Pre_Ba")), (Words{kLnSpeaker, 0x100000}));
    EXPECT_EQ(Speech::AnnouncerLineLog::At(0).mResult, Speech::kScheduled);
    EXPECT_EQ(World::Words(LineNamed("Pre_Bb")), (Words{kLnSpeaker, 1, 1}));
}

TEST(AnnouncerPreRace, CarComparisonsAndBurnoutCodes) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnDrag);
    w.mCharacters[10] = {0x12345678u, 1, 0};
    w.mRacers.push_back({false, true, false, true, 10, true, 0});
    a.StoreRaceOpponents();
    const struct {
        int player, opponent, code;
    } rivals[] = {{16, 3, 0x4}, {3, 16, 0x4}, {3, 3, 0}, {1, 2, 0x1}, {14, 15, 0x200}, {2, 9, 0}};
    for (const auto& c : rivals) {
        w.mPlayer.mCar = {true, c.player, 0, 0, 0, {}};
        w.mOpponentCars[10] = {true, c.opponent, 0, 0, 0, {}};
        EXPECT_EQ(a.GetCsisRivalMakes(501), c.code) << c.player << " " << c.opponent;
    }
    w.mOpponentCars.clear();
    EXPECT_EQ(a.GetCsisRivalMakes(501), 0) << "no caraudio for the opponent";

    w.mPlayer.mHasChassis = true;
    const struct {
        float boost, engine;
        int code;
    } burnouts[] = {{0.0f, 0.6f, 0x10}, {0.5f, 0.6f, 4}, {0.0f, 0.4f, 1}, {0.9f, 0.0f, 8}, {0.2f, 0.9f, 2}};
    // Boost and engine speed decide together. At an engine speed of 0.6 the code goes from 0x10
    // without boost to 4 with a boost of 0.5; without boost it drops to 1 when the engine speed
    // falls to 0.4.
    for (const auto& c : burnouts) {
        w.mPlayer.mDragBoost = c.boost;
        w.mPlayer.mEngineSpeed = c.engine;
        EXPECT_EQ(a.GetCsisBurnout(), c.code) << c.boost << " " << c.engine;
    }
    // Without a chassis there is nothing to judge, and the code is 0, a value that gets a line
    // refused.
    w.mPlayer.mHasChassis = false;
    EXPECT_EQ(a.GetCsisBurnout(), 0);
}

TEST(AnnouncerPreRace, StartLinesFollowTheRaceMode) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnDrift);
    w.mRace.mVisibleRacers = 4;
    a.NISFlagGirlStart();
    EXPECT_EQ(World::Lines(), (Lines{"CountDown_"}));
    // Four racers are visible, yet the line does not carry a 4. Its first code, 2, is the race
    // mode code of a drift race.
    EXPECT_EQ(World::Words(LineNamed("CountDown_")), (Words{kLnSpeaker, 2, 1}));

    Speech::AnnouncerLineLog::Clear();
    w.Race(kLnDrag);
    // Without the flag girl a drag race starts by the lights, and the tree line takes the place of
    // the countdown.
    w.mFlagGirl = false;
    a.NISFlagGirlStart();
    EXPECT_EQ(World::Lines(), (Lines{"DragTree_"}));
    EXPECT_EQ(World::Words(LineNamed("DragTree_")), (Words{kLnSpeaker, 1}));

    // The start resets the race's speech state and says the start line.
    SpeechData().mCrashRacer = 0x20;
    SpeechData().mDamageLineChoice = 2;
    SpeechData().mCorner = 1;
    Speech::AnnouncerLineLog::Clear();
    a.StartRace();
    EXPECT_EQ(World::Words(LineNamed("In_Start")), (Words{kLnSpeaker, 0x40, 4}));
    EXPECT_EQ(SpeechData().mCrashRacer, 0);
    EXPECT_EQ(SpeechData().mDamageLineChoice, 0);
    // The corner rests at 4, not at 0. The crash lines pass this field on as a code, and a 0 there
    // would have the line refused.
    EXPECT_EQ(SpeechData().mCorner, 4);
    EXPECT_EQ(SpeechData().mLastRaceMode, 1);

    w.mRace.mParameters = false;
    Speech::AnnouncerLineLog::Clear();
    a.StartRace();
    a.TriggerNISSpeech(0);
    EXPECT_EQ(Speech::AnnouncerLineLog::Count(), 0) << "no race parameters: no start line, no introduction";
}

// Several start messages ask for the start lines in one frame: the player
// hears each once, and again at the next start.
TEST(AnnouncerPreRace, TheStartLinesAreSaidOnceATickHoweverOftenTheyAreAsked) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnDrift);
    w.mRace.mVisibleRacers = 4;
    a.Play_CountDown();
    a.Play_CountDown();
    a.StartRace();
    a.StartRace();
    EXPECT_EQ(World::Lines(), (Lines{"CountDown_", "In_Start"}));
    EXPECT_EQ(SpeechData().mCorner, 4) << "the second start still resets the race's speech state";

    Speech::AnnouncerLineLog::Clear();
    // Twenty seconds are 80000 ticks of 1/4000 s, so the remembered ticks no longer match and both
    // lines are due again.
    w.Seconds(20.0f); // a restart
    a.Play_CountDown();
    a.StartRace();
    EXPECT_EQ(World::Lines(), (Lines{"CountDown_", "In_Start"}));
}

// ---- in race -----------------------------------------------------------------------------

TEST(AnnouncerInRace, FinalLapBehindALeaderNamesTheLeadersTeam) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnGrip);
    w.mRace.mNumLaps = 3;
    w.mRace.mLeader.mExists = true;
    w.mRace.mLeader.mCharacter = 40;
    w.mPlayer.mRacer.mLapsCompleted = 2;
    w.mPlayer.mRacer.mRanking = 2;
    const struct {
        int team, teamCode;
    } cases[] = {{4, 8}, {5, 0x40}, {2, 2}, {6, 0x80}};
    // The log is cleared for each team so that the record read is the one this team produced: team
    // 4 gives 8, team 5 gives 0x40.
    for (const auto& c : cases) {
        w.mCharacters[40] = {0x1u, c.team, 0};
        Speech::AnnouncerLineLog::Clear();
        a.GripLapFinished();
        EXPECT_EQ(World::Words(LineNamed("Gp_LpC")), (Words{kLnSpeaker, 8, c.teamCode, 2})) << c.team;
    }
    // Leading the first lap; and the last lap done says nothing.
    w.mPlayer.mRacer.mLapsCompleted = 1;
    w.mPlayer.mRacer.mRanking = 1;
    a.GripLapFinished();
    // With the player in front the team code is 0x80 and the last code is 1. The log still holds
    // the previous case; Words gives the newest record of a line.
    EXPECT_EQ(World::Words(LineNamed("Gp_LpC")), (Words{kLnSpeaker, 1, 0x80, 1}));
    w.mPlayer.mRacer.mLapsCompleted = 3;
    Speech::AnnouncerLineLog::Clear();
    a.GripLapFinished();
    EXPECT_EQ(Speech::AnnouncerLineLog::Count(), 0);
}

// Three short tables share one world: the launch comment, the comment at half distance and the
// note taken when the player's car is totalled.
TEST(AnnouncerInRace, LaunchHalfWayAndTotalledCodes) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    struct Case {
        const char* what;
        int raceType;
        float angleOrTime; // launch: wheelie degrees or race time
        float mine, best;  // half-way distances
        int code;          // 0: no line
    };
    // Race type 20 judges the wheelie angle and type 1 the time taken. An angle of 15 gives 0x10
    // and 10 gives 8, while 90 degrees or a time of 0 gives no line at all.
    const Case launches[] = {{"wheelie 15", 20, 15.0f, 0, 0, 0x10}, {"wheelie 10", 20, 10.0f, 0, 0, 8},
                             {"wheelie 90", 20, 90.0f, 0, 0, 0},    {"drag 0 s", 1, 0.0f, 0, 0, 0},
                             {"drag 3 s", 1, 3.0f, 0, 0, 2},        {"drag 5 s", 1, 5.0f, 0, 0, 1}};
    w.Race(kLnDrag);
    for (const Case& c : launches) {
        w.mRace.mRaceType = c.raceType;
        // The same number goes in as the elapsed time and as the angle; the race type decides
        // which of the two counts.
        w.mRace.mTimeElapsed = c.angleOrTime;
        Speech::AnnouncerLineLog::Clear();
        a.OffTheLine(c.angleOrTime);
        // Words is empty when the line was not said, so a code of 0 in the table stands for
        // silence.
        EXPECT_EQ(World::Words(LineNamed("Dg_OffLine")), c.code ? (Words{kLnSpeaker, c.code}) : Words{}) << c.what;
    }
    // The player's distance is held against the opponent's: 116 to 100 gives 1, level gives 2, 80
    // to 100 gives 4 and 74 to 100 gives 8.
    const Case halfWay[] = {{"116 to 100", 1, 0, 116.0f, 100.0f, 1},
                            {"100 to 100", 1, 0, 100.0f, 100.0f, 2},
                            {"80 to 100", 1, 0, 80.0f, 100.0f, 4},
                            {"74 to 100", 1, 0, 74.0f, 100.0f, 8}};
    w.mRace.mRaceType = 1;
    w.mEvent.mExists = true;
    // One opponent in an otherwise default entry replaces the field, so the best opponent distance
    // is the one set in the loop.
    w.mRacers = {Speech::RacerEntry{}};
    for (const Case& c : halfWay) {
        w.mPlayer.mRacer.mDistanceDriven = c.mine;
        w.mRacers[0].mRacer.mDistanceDriven = c.best;
        Speech::AnnouncerLineLog::Clear();
        a.DragRaceHalfComplete();
        EXPECT_EQ(World::Words(LineNamed("Dg_Prog")), (Words{kLnSpeaker, c.code})) << c.what;
    }

    // The player's totalled car: the first speech car code that is not 0.
    const struct {
        int codes[3];
        int choice, value;
    } totalled[] = {{{0, 7, 3}, 2, 7}, {{5, 7, 3}, 1, 5}, {{0, 0, 3}, 3, 3}, {{0, 0, 0}, 0, 0}};
    // The handle is a made-up number that serves as the key under which the world files the
    // object.
    HSIMABLE car = reinterpret_cast<HSIMABLE>(0x40);
    for (const auto& c : totalled) {
        // Both fields are cleared for each case; otherwise the case with three zeros would still
        // show the result of the one before it.
        SpeechData().mDamageLineChoice = SpeechData().mDamageValue = 0;
        Speech::ObjectFacts o;
        o.mExists = o.mHasCarSound = true;
        o.mCarContext = 0;
        o.mCar = {true, 0, 0, 0, 0, {c.codes[0], c.codes[1], c.codes[2]}};
        w.mObjects[car] = o;
        a.RacerTotalled(car);
        EXPECT_EQ(SpeechData().mDamageLineChoice, c.choice);
        EXPECT_EQ(SpeechData().mDamageValue, c.value);
        // The player is noted as the crashed racer even when the car gave no damage code.
        EXPECT_EQ(SpeechData().mCrashRacer, 0x100000);
        EXPECT_EQ(SpeechData().mLastRaceMode, 1);
    }
}

// The same call is silent without a leader and speaks once there is one. With the player ranked
// first, the team code is 0x80, as in the lap line.
TEST(AnnouncerInRace, NoLeaderNoProgressLine) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnGrip);
    a.Play_GripRaceProgress(2);
    EXPECT_EQ(Speech::AnnouncerLineLog::Count(), 0);
    w.mRace.mLeader.mExists = true;
    w.mPlayer.mRacer.mRanking = 1;
    a.Play_GripRaceProgress(2);
    EXPECT_EQ(World::Words(LineNamed("Gp_Prog")), (Words{kLnSpeaker, 2, 0x80}));
}

// The first code of both lines is the severity, turned from the argument into a code: 1 becomes 4
// and 3 becomes 1.
TEST(AnnouncerInRace, CrashLinesCarryTheSeverityCornerAndContact) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    w.Race(kLnGrip);
    SpeechData().mCorner = 2;
    a.Play_Crash(3, 1, 3);
    EXPECT_EQ(World::Words(LineNamed("In_CrA")), (Words{kLnSpeaker, 4, 2, 4}));
    EXPECT_EQ(World::Words(LineNamed("In_CrB")), (Words{kLnSpeaker, 4, 4}));
    // The stored corner is still 2 here, but kind 6 puts 4 in its place, the value a race start
    // leaves in that field.
    a.Play_Crash(6, 3, 2);
    EXPECT_EQ(World::Words(LineNamed("In_CrA")), (Words{kLnSpeaker, 1, 4, 4})) << "a wall or prop kind speaks of no corner";
    EXPECT_EQ(World::Words(LineNamed("In_CrB")), (Words{kLnSpeaker, 1, 2}));
}

// ---- post race ---------------------------------------------------------------------------

void Heat(World& w, int mode, int heats, int heat, unsigned finishReason, bool won) {
    RaceDay(w, mode, 3, 0x1234);
    w.mEvent = {true, heats, heat, 12.0f};
    w.mPlayer.mRacer.mRaceTime = 10.0f; // well ahead of the 12 s to beat: score code 1
    w.mPlayer.mRacer.mFinishReason = finishReason;
    w.mRace.mPlayerWon = won;
}

// A won pink slip race would normally count and bring post-race lines. On a practice day
// RaceFinished must leave the log, the pink slip state and even the pending disqualification
// reason as they were.
TEST(AnnouncerPostRace, APracticeDayChangesNothing) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    Heat(w, kLnDrag, 1, 0, 2, true);
    w.mRace.mPinkSlip = true;
    w.mHub.mPractice = true;
    a.PlayerDisqualified(0x4A);
    Speech::AnnouncerLineLog::Clear();
    SpeechData().mConsecutivePinks = 3;
    a.RaceFinished();
    EXPECT_EQ(Speech::AnnouncerLineLog::Count(), 0);
    EXPECT_EQ(SpeechData().mConsecutivePinks, 3);
    EXPECT_FALSE(SpeechData().mPinkSlipRace);
    // After an ordinary career race the reason goes back to -1; here it is kept.
    EXPECT_EQ(a.GetLastDisqualifyReason(), 0x4A);
}

// The count is carried from race to race in the persistent speech data, so one world serves the
// whole loop. A race without a pink slip sets it back to 0, and the next one starts again at 1.
TEST(AnnouncerPostRace, PinkSlipsCountInARow) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    Heat(w, kLnSpeed, 1, 0, 2, true);
    const struct {
        bool pink;
        int count;
    } races[] = {{true, 1}, {true, 2}, {false, 0}, {true, 1}};
    for (const auto& r : races) {
        w.mRace.mPinkSlip = r.pink;
        a.RaceFinished();
        EXPECT_EQ(SpeechData().mConsecutivePinks, r.count);
        EXPECT_EQ(SpeechData().mPinkSlipRace, r.pink);
    }
}

// Gives the order of the lines for each way a drag or drift heat can end. The flow depends on the
// heat: a single heat after a disqualification closes with Pst_DisqB, the last of three with
// Pst_Ext, and an early heat with the tournament lines.
TEST(AnnouncerPostRace, DragAndDriftFlowsGiveTheirSequences) {
    struct Case {
        const char* what;
        int mode, heats, heat;
        unsigned finish;
        bool won;
        int disqualified; // 0: none
        float record;     // the track record (points above it set one)
        bool wholeFlow;   // through RaceFinished, else the flow alone
        Lines lines;
    };
    const Case cases[] = {
        {"third heat won", kLnDrag, 3, 2, 2, true, 0, 0.0f, true, {"Pst_Woohoo", "Pst_Winner", "Pst_Wdg", "Pst_Ext"}},
        {"disqualified, single heat", kLnDrag, 1, 0, 0, false, 0x4A, 0.0f, true, {"Pst_DisqA", "Pst_DisqB"}},
        {"disqualified in the third heat", kLnDrag, 3, 2, 0, false, 0x40A, 0.0f, true, {"Pst_DisqA", "Pst_Ext"}},
        {"other reasons say nothing", kLnDrag, 1, 0, 0, false, 0x2A, 0.0f, true, {}},
        {"drift first heat with a record", kLnDrift, 3, 0, 2, false, 0, 50.0f, false, {"Pst_Rec", "Pst_DriftTrnyB"}},
        {"drag first heat", kLnDrag, 3, 0, 2, false, 0, 0.0f, false, {"Pst_DragTrnyA", "Pst_DragTrnyB"}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that no disqualification, opponent or count is carried
        // over.
        World w;
        PAAnnouncer a(kLnSpeaker);
        Heat(w, c.mode, c.heats, c.heat, c.finish, c.won);
        w.mRace.mTrackRecord = c.record;
        // 60 points beat the record of 50 in the drift case. The drag cases have the same points
        // and a record of 0, but no record line is expected of them.
        w.mPlayer.mRacer.mPoints = 60.0f;
        if (c.disqualified) a.PlayerDisqualified(c.disqualified);
        // The disqualification is reported before the race ends, and whatever is said at that
        // moment is dropped here: the case lists hold post-race lines alone.
        Speech::AnnouncerLineLog::Clear();
        if (c.wholeFlow)
            a.RaceFinished();
        else
            a.PostRaceSpeechFlow();
        EXPECT_EQ(World::Lines(), c.lines) << c.what;
        if (c.wholeFlow) {
            // RaceFinished uses up the reason, so the next race does not start with an old
            // disqualification. The flow called alone is not checked for this.
            EXPECT_EQ(a.GetLastDisqualifyReason(), -1) << c.what;
        }
    }
}

// Checks the codes where the test above checks the order. The log is not cleared between the three
// races, since Words takes the newest record of each line.
TEST(AnnouncerPostRace, RecordsOfTheThreeHeatWinAndTheDisqualifications) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    Heat(w, kLnDrag, 3, 2, 2, true);
    a.RaceFinished();
    EXPECT_EQ(World::Words(LineNamed("Pst_Woohoo")), (Words{kLnSpeaker, 1}));
    // No named opponent is stored, so the winner is given by the unnamed winner code 0x200000.
    EXPECT_EQ(World::Words(LineNamed("Pst_Winner")), (Words{kLnSpeaker, 0x200000}));
    EXPECT_EQ(World::Words(LineNamed("Pst_Wdg")), (Words{kLnSpeaker, 1, 1, 1}));
    EXPECT_EQ(World::Words(LineNamed("Pst_Ext")), (Words{kLnSpeaker, 8, 1, 1}));

    Heat(w, kLnDrag, 1, 0, 0, false);
    a.PlayerDisqualified(0x4A);
    a.RaceFinished();
    EXPECT_EQ(World::Words(LineNamed("Pst_DisqA")), (Words{kLnSpeaker, 1}));
    Heat(w, kLnDrag, 3, 2, 0, false);
    a.PlayerDisqualified(0x40A);
    a.RaceFinished();
    // The disqualification line carries the kind of offence: reason 0x4A gave 1 above, and 0x40A
    // gives 2.
    EXPECT_EQ(World::Words(LineNamed("Pst_DisqA")), (Words{kLnSpeaker, 2}));
    EXPECT_EQ(World::Words(LineNamed("Pst_Ext")), (Words{kLnSpeaker, 8, 1, 1}));
}

// The opponent must be known both to the race and to the race day before a win can be credited,
// hence the two store calls. The result list has the player second and character 10 first.
TEST(AnnouncerPostRace, ANamedWinnersWinsCountForTheRaceDay) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    Heat(w, kLnDrag, 1, 0, 2, false);
    w.mCharacters[10] = {kNameKeyOf0x20, 1, 0};
    w.mRacers.push_back({false, true, false, true, 10, true, 0});
    w.mHubOpponents = {10};
    a.StoreRaceOpponents();
    a.StoreNamedHubOpponents();
    w.mEventOpponents = {{true, false, 0, 2, 0}, {false, true, 10, 1, 0}};
    // The same result is finished twice. The named winner stays 0x20 while the win count rises to
    // 1 and then 2, and GetCsisFirstSub follows it.
    for (int wins : {1, 2}) {
        a.RaceFinished();
        EXPECT_EQ(SpeechData().mLastRanking, 2);
        EXPECT_EQ(a.GetCsisNamedWinnerOfLastRace(), 0x20);
        EXPECT_EQ(a.GetCsisFirstSub(), wins);
    }
    // Another class group's result does not count.
    w.mEventOpponents[1].mGroup = 1;
    a.RaceFinished();
    EXPECT_EQ(SpeechData().mNamedHubOpponents[0].mWins, 2);
}

// ---- race day ----------------------------------------------------------------------------

constexpr u32 kFirstTierHub = 0x2C7020C7u;

// The new organisation line may come once in a career. The list of organisations already told
// therefore has to survive a save and a load, after which the general arrival line Hub_Aa_ takes
// its place.
TEST(AnnouncerRaceDay, ANewOrganisationIsToldOnceEvenAcrossASave) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    RaceDay(w, kLnGrip, 1, kFirstTierHub);
    w.mCareer.mArrival = true;
    a.EnterHub();
    EXPECT_EQ(World::Lines(), (Lines{"Hub_NO", "Hub_Int_", "Hub_E_", "Hub_Exit_"}));
    // Organisation 1 is given as 0x10 and the region 6150 as 0x20.
    EXPECT_EQ(World::Words(LineNamed("Hub_NO")), (Words{kLnSpeaker, 0x10, 0x20, 4}));

    // Saved with the career and loaded back.
    Speech::PersistantSpeechData& data = SpeechData();
    // The 15 extra bytes leave room to round the start up to a multiple of 16: an address ending
    // in 0x09 becomes one ending in 0x10, and the block still fits behind it.
    std::unique_ptr<char[]> raw(new char[Uq::Memcard::CareerSaveFile::kDataSize + 15]());
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw.get()) + 15) & ~uintptr_t(15));
    Uq::Memcard::SavableBlock::Generate(block, Uq::Memcard::CareerSaveFile::kDataSize, {&data}, 1);
    // The live data is wiped between saving and loading, so an organisation found afterwards can
    // only have come from the block.
    World::ResetSpeechData();
    Uq::Memcard::SavableBlock::Load(block, Uq::Memcard::CareerSaveFile::kDataSize, {&data}, 1);
    ASSERT_EQ(data.mOrgsToldHubNO.size(), 1u);

    Speech::AnnouncerLineLog::Clear();
    a.EnterHub();
    EXPECT_EQ(World::Lines(), (Lines{"Hub_Aa_", "Hub_Int_", "Hub_E_", "Hub_Exit_"}));
}

// The organisation is noted when the line is tried, not when it is accepted. It is kept as its
// code, 0x20 for organisation 2.
TEST(AnnouncerRaceDay, ARefusedNewOrganisationLineIsStillRecorded) {
    World w;
    PAAnnouncer a(kLnSpeaker);
    RaceDay(w, kLnGrip, 2, kFirstTierHub);
    w.mHub.mTrackRegion = 0; // no region code: the line is refused
    w.mCareer.mArrival = true;
    a.EnterHub();
    const Lines lines = World::Lines();
    // The size is asserted first because the two lines are then read by index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hub_NO");
    EXPECT_EQ(lines[1], "Hub_Aa_") << "the next candidate is tried";
    ASSERT_EQ(SpeechData().mOrgsToldHubNO.size(), 1u);
    EXPECT_EQ(SpeechData().mOrgsToldHubNO[0], 0x20);
}

// The first table gives the order of the greeting for an arrival and for a return after a crash,
// the block after it the codes of the showdown line, and the last table the win ratio.
TEST(AnnouncerRaceDay, ShowdownKingsCrashesAndTheWinRatio) {
    struct Case {
        const char* what;
        u32 hub;
        bool arrival;
        int crashRacer, damageChoice, lastRanking;
        Lines lines;
    };
    const Case cases[] = {
        {"showdown arrival", 0xEAF49F10u, true, 0, 0, 0, {"Hub_SDH_", "Hub_Int_", "Hub_E_", "Hub_Exit_"}},
        {"king arrival", 0xB1C976EFu, true, 0, 0, 0, {"Hub_Kings_", "Hub_Int_", "Hub_E_", "Hub_Exit_"}},
        {"totalled player car", 0x1234u, false, 0x100000, 2, 0,
         {"Hub_Ca_", "Hub_DamgAa2", "Hub_DamgAb_", "Hub_Int_", "Hub_E_", "Hub_Exit_"}},
        {"crashed rival beaten", 0x1234u, false, 0x4, 0, 1, {"Hub_EntCrash", "Hub_EntDefeat", "Hub_Int_", "Hub_Exit_"}},
    };
    for (const Case& c : cases) {
        World w;
        PAAnnouncer a(kLnSpeaker);
        RaceDay(w, kLnDrag, 3, c.hub);
        w.mCareer.mArrival = c.arrival;
        SpeechData().mCrashRacer = c.crashRacer;
        SpeechData().mDamageLineChoice = c.damageChoice;
        SpeechData().mDamageValue = 7;
        SpeechData().mLastRaceMode = c.crashRacer == 0x4 ? 2 : 1; // the voice has a drift defeat line for 0x4
        SpeechData().mLastRanking = c.lastRanking;
        // The hub counts as the one entered last, so entering it does not rebuild the list of
        // named opponents.
        SpeechData().mLastHubEntered = int(c.hub); // no hub opponents to rebuild
        a.EnterHub();
        EXPECT_EQ(World::Lines(), c.lines) << c.what;
        // Entering the hub uses up the crash and damage notes whichever greeting was chosen, so an
        // old crash is not mentioned on the next visit.
        EXPECT_EQ(SpeechData().mCrashRacer, 0) << c.what;
        EXPECT_EQ(SpeechData().mDamageLineChoice, 0) << c.what;
        EXPECT_EQ(SpeechData().mDamageValue, 0) << c.what;
    }
    {
        World w;
        PAAnnouncer a(kLnSpeaker);
        RaceDay(w, kLnDrag, 3, 0xEAF49F10u);
        w.mCareer.mArrival = true;
        a.EnterHub();
        EXPECT_EQ(World::Words(LineNamed("Hub_SDH_")), (Words{kLnSpeaker, 1, 1, 8}));
        // The 8 in the last word of the line is also what is remembered as said about the tracks
        // owned.
        EXPECT_EQ(SpeechData().mTracksOwnedSaid, 8);
    }

    // The win ratio: won / raced in the organisation's mode (3: drag).
    const struct {
        unsigned raced, won;
        int code;
    } ratios[] = {{10, 5, 4}, {10, 9, 2}, {10, 10, 1}, {0, 0, 4}};
    World w;
    PAAnnouncer a(kLnSpeaker);
    RaceDay(w, kLnDrag, 3, 0x1234u);
    for (const auto& r : ratios) {
        w.mCareer.mModeRaces[kLnDrag] = r.raced;
        w.mCareer.mModeWon[kLnDrag] = r.won;
        EXPECT_EQ(a.GetWinLoseRatio(), r.code) << r.won << " of " << r.raced;
    }
    w.mCareer.mExists = false;
    // Without a career the ratio has no code and reads 0.
    EXPECT_EQ(a.GetWinLoseRatio(), 0);
}

// The sample disc's race days as the game's hub reader takes them: the
// organisation (the voice of every race day a new career races), the king and the tier-opening codes
// and the thresholds the race-day lines read come from the sample hubs' own
// keys and references; a hub of none of the tables reads 0.
TEST(AnnouncerRaceDay, TheSampleHubsGiveTheRaceDayLinesTheirCodes) {
    // The attribute database is global, so it is removed before the packs are loaded and again at
    // the end. The inner block makes sure both packs are released before that second call.
    AttribTest::DestroyDatabase();
    {
        AttribTest::LoadedPack db(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(db.mVault, nullptr) << Attrib::GetVaultLoadFault();
        AttribTest::LoadedPack core(kltools::BuildSampleGameplayPack(), "gpcore");
        ASSERT_NE(core.mVault, nullptr) << Attrib::GetVaultLoadFault();
        const struct {
            const char* name;
            u32 key;
            int org, king;
            bool opensTier; // a challenge hub stands for the first of a new tier
            unsigned win, dominate;
        } cases[] = {
            {"hub_sample", stringhash32("hub_sample"), 0x20, 0, false, 900, 1200},
            {"hub_sample_king", 0xD8243C7Cu, 0, 0x10, false, 0, 0},
            {"hub_sample_challenge", 0x055DB9CAu, 0x20, 0, true, 700, 700},
            {"hub_sample_second", 0x25ACC392u, 0x20, 0, true, kltools::kSampleFourDisciplineWinThreshold,
             kltools::kSampleFourDisciplineDominateThreshold},
        };
        for (const auto& c : cases) {
            World w;
            PAAnnouncer a(kLnSpeaker);
            w.Race(kLnGrip);
            w.mCareer.mExists = true;
            const GHub hub(c.key);
            ASSERT_TRUE(hub.IsValid()) << c.name;
            // Fills the world's hub from the loaded one, so the announcer's queries below answer
            // from the sample data.
            Speech::ReadHubFacts(hub, w.mHub);
            EXPECT_TRUE(w.mHub.mCareerDay) << c.name;
            EXPECT_EQ(w.mHub.mKey, c.key) << c.name;
            EXPECT_EQ(a.GetOrgBody(), c.org) << c.name;
            EXPECT_EQ(a.GetKingHubID(), c.king) << c.name;
            EXPECT_EQ(a.GetShowdownHubID(), 0) << c.name;
            EXPECT_EQ(a.FirstHubInNewTier(), c.opensTier) << c.name;
            EXPECT_EQ(w.mHub.mWinThreshold, c.win) << c.name;
            EXPECT_EQ(w.mHub.mDominateThreshold, c.dominate) << c.name;
        }
    }
    AttribTest::DestroyDatabase();
}

} // namespace
