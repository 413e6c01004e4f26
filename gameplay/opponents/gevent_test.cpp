// The event over opponents of the opponent manager: its slots, its heats
// (events of one and three heats in a gameplay vault), the totals of the heats
// and their ranking, the grid orders of drag events, and the points from the
// results tuning written by the tools writer; draws from a seeded bRandom.
#include "gameplay/opponents/gevent.h"

#include "foundation/math/bmath.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/opponents/opponents_test_support.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "tools/attrib/event_tuning_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GameplayTest;
using Stats = GRacerInfo::GRacerHeatStats;

// The event object exists from SetUp to TearDown and is reached through its singleton, so a test
// that runs several cases on it carries the current heat, the opponents and the results from one
// case to the next unless it clears them.
class Event : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        std::vector<GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        const u32 race = K("some_race");
        GameplayCollectionSpec one = Instance("event_one", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        one.mReferences = {{"races", {race}, true}};
        GameplayCollectionSpec three = Instance("event_three", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        // The number of heats follows the length of this array, not the number of different races:
        // the same key three times makes three heats, while the single entry of event_one makes
        // one.
        three.mReferences = {{"races", {race, race, race}, true}};
        c.push_back(one);
        c.push_back(three);
        // A grip race that puts the player on the second place.
        GameplayCollectionSpec forced = Instance("race_forced", 0, TemplateBinding::None);
        forced.mInts = {{"Variant", 3}, {"ForcePlayerAtGridPosition", 1}};
        c.push_back(forced);
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        // The two attributes added here are used by the collections above but are pushed
        // separately from the race definitions, so a new attribute in a collection needs its
        // definition here as well.
        v.mExtraDefinitions.push_back({"races", kltools::GameplayAttributeDef::Kind::ReferenceArray});
        v.mExtraDefinitions.push_back({"ForcePlayerAtGridPosition", kltools::GameplayAttributeDef::Kind::Int});
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v)}, {"gpcore"});
        // The opponent manager outlives a single test, so it is emptied before the event is made;
        // ids and counts checked below then start from nothing.
        GOpponentManager::Get().RemoveAllOpponents();
        GEvent::Init();
        // The random seed is global. It is saved, then set to a fixed value so that grid draws
        // repeat from run to run, and TearDown puts the old value back.
        mSeed = bDefaultSeed;
        bDefaultSeed = 0x2468ACE1u;
    }
    void TearDown() override {
        // The event goes before the opponents are removed, because its shutdown still releases the
        // opponents it holds, and before the base fixture takes down the gameplay data its
        // activity came from.
        GEvent::Shutdown();
        GOpponentManager::Get().RemoveAllOpponents();
        bDefaultSeed = mSeed;
        Fixture::TearDown();
    }
    GEvent& E() { return *GEvent::Get(); }
    // Opponents entered in the race and added, in this order; true = human.
    std::vector<GOpponent*> Field(std::initializer_list<bool> humans) {
        GOpponentManager& m = GOpponentManager::Get();
        std::vector<GOpponent*> out;
        for (bool human : humans) {
            const int id = int(m.GetNextOfflineID());
            GOpponent* o = human ? m.CreateLocalHumanOpponent("human", id) : m.CreateAIOpponent("computer", id);
            // The opponent is put in the race before it is added. With an empty event, index i of
            // the returned vector is also list position i, until something such as the performance
            // grid reorders the event's list.
            o->EnterRace();
            // This is an EXPECT because an ASSERT returns without a value and so cannot be used in
            // a function that returns the vector.
            EXPECT_TRUE(E().AddOpponent(o));
            out.push_back(o);
        }
        return out;
    }
    // Stores one result under the event's current heat, so IsValidHeat must have stepped to a heat
    // first. The record is written with rank 0; a test that needs a rank in a heat's record builds
    // its own and calls Store.
    void Heat(const GIOpponent* o, float result, u32 reason = GRacerFinish::kCourseCompleted, float time = 0.0f,
              float points = 0.0f) {
        // The record holds points before time, while this helper takes time before points;
        // swapping them compiles without complaint, since both are floats.
        const Stats s{0, -1, 0, result, points, time, reason};
        E().Store(o, &s);
    }

    unsigned mSeed = 0;
};

TEST_F(Event, HeatsRunFirstToLastAndIsValidHeatStepsWhileHeatsRemain) {
    const struct {
        const char* mEvent;
        int mHeats;
    } events[] = {{"event_one", 1}, {"event_three", 3}};
    for (const auto& ev : events) {
        // The second argument asks for a single race of the event; false keeps all of its heats.
        EXPECT_EQ(E().StartEventFromKey(K(ev.mEvent), false), K(ev.mEvent)) << "no race of that key: the key itself";
        EXPECT_EQ(E().GetNumHeats(), ev.mHeats);
        EXPECT_EQ(E().IsMultiHeat(), ev.mHeats > 1);
        // Starting an event leaves the current heat where it was, so the second case would begin
        // at the heat the first ended on. Reset returns it to -1, and the first step then lands on
        // heat 0.
        E().Reset();
        EXPECT_EQ(E().GetCurrentHeat(), -1);
        // IsValidHeat is a step as well as a question, so the loop calls it once per pass and
        // reads the flags after it. Three heats give first = {true, false, false} and last =
        // {false, false, true}.
        std::vector<bool> first, last;
        while (E().IsValidHeat()) first.push_back(E().IsFirstHeat()), last.push_back(E().IsLastHeat());
        ASSERT_EQ(int(first.size()), ev.mHeats) << ev.mEvent;
        for (int h = 0; h < ev.mHeats; ++h) {
            EXPECT_EQ(first[h], h == 0) << ev.mEvent << " heat " << h;
            EXPECT_EQ(last[h], h == ev.mHeats - 1) << ev.mEvent << " heat " << h;
        }
        // The call that answers false does not step past the end: after three heats the current
        // heat is still 2.
        EXPECT_EQ(E().GetCurrentHeat(), ev.mHeats - 1);
    }
    // From heat 0 of three heats: true for heats 1 and 2, then false.
    E().ApplySkipFESettings();
    // The skip settings leave one heat with heat 0 current. Starting the three-heat event raises
    // the count but keeps heat 0, so two steps remain instead of three.
    E().StartEventFromKey(K("event_three"), false);
    EXPECT_TRUE(E().IsValidHeat());
    EXPECT_TRUE(E().IsValidHeat());
    EXPECT_FALSE(E().IsValidHeat());
    EXPECT_EQ(E().GetCurrentHeat(), 2);
    E().Cleanup();
    EXPECT_EQ(E().GetNumHeats(), 0);
    EXPECT_FALSE(E().IsMultiHeat()) << "no event";
}

TEST_F(Event, ASeventhOpponentIsRefusedAndOnlyRacingOpponentsArePrepared) {
    GOpponentManager& m = GOpponentManager::Get();
    // Seven computer racers are entered for six slots. Prepare collects them from the manager
    // itself, so ids 1 to 6 get slots and 7 is left over.
    for (int id = 1; id <= 7; ++id) m.CreateAIOpponent("computer", id)->EnterRace();
    m.CreateLocalHumanOpponent("watching", 9)->EnterHub();
    E().Prepare();
    EXPECT_EQ(E().GetOpponentCount(), GEvent::kMaxOpponents);
    EXPECT_EQ(E().GetOpponentId(0), 1u) << "in id order";
    EXPECT_FALSE(E().AddOpponent(m.Find(7))) << "the storage has no seventh slot";
    EXPECT_EQ(E().GetStat(m.Find(7), 0), nullptr);
    EXPECT_EQ(E().GetStat(m.Find(9), 0), nullptr) << "not in the race";
    EXPECT_EQ(E().GetEnd() - E().GetIterator(), 6);
    // Heat -1 has no records: a store before the first heat changes nothing.
    Heat(m.Find(1), 5.0f);
    // The bound is inclusive because the total is stored as a fourth record after heats 0 to 2.
    for (int h = 0; h <= GEvent::kTotal; ++h) EXPECT_EQ(E().GetStat(m.Find(1), h)->mResult, 0.0f) << h;

    // The event's end releases the computer racers and keeps the human.
    E().Cleanup();
    EXPECT_EQ(E().GetOpponentCount(), 0);
    // Opponent 7 is gone too, although it never had a slot: the one opponent left is the human
    // with id 9. Pointers to computer racers must not be used after Cleanup.
    EXPECT_EQ(m.GetOpponentCount(), 1);
    EXPECT_NE(m.Find(9), nullptr);
}

TEST_F(Event, LowerIsBetterTotalsTakeAHeatResultOverAZeroTotal) {
    E().StartEventFromKey(K("event_three"), false);
    // The result rules below depend on this direction. The event has no race in a race database
    // here, and the smaller result wins.
    ASSERT_TRUE(E().GetLowerScoreIsBetter());
    GOpponent* o = Field({true})[0];
    ASSERT_TRUE(E().IsValidHeat());
    Heat(o, 0.0f, GRacerFinish::kCourseCompleted, 0.0f, 3.0f);
    E().Tally();
    EXPECT_EQ(E().GetStat(o, GEvent::kTotal)->mResult, 0.0f);
    ASSERT_TRUE(E().IsValidHeat());
    Heat(o, 95.3f, GRacerFinish::kCourseCompleted, 60.0f, 7.0f);
    E().Tally();
    // The pointer can be kept across the next Tally because the records are an array inside the
    // event and are updated in place.
    const Stats* total = E().GetStat(o, GEvent::kTotal);
    EXPECT_FLOAT_EQ(total->mResult, 95.3f) << "the zero total is no result yet";
    EXPECT_FLOAT_EQ(total->mTime, 60.0f);
    EXPECT_FLOAT_EQ(total->mPoints, 7.0f) << "taken while the total had no time";
    ASSERT_TRUE(E().IsValidHeat());
    // Result and time are judged separately, so a total can mix heats. 90.1 beats 95.3 and is
    // taken, but 65 does not beat 60, so the time stays, and the points stay with the time at 7
    // instead of becoming 9.
    Heat(o, 90.1f, GRacerFinish::kCourseCompleted, 65.0f, 9.0f);
    E().Tally();
    EXPECT_FLOAT_EQ(total->mResult, 90.1f) << "then the smaller";
    EXPECT_FLOAT_EQ(total->mTime, 60.0f);
    EXPECT_FLOAT_EQ(total->mPoints, 7.0f);
}

TEST_F(Event, ResultsRankWithZeroAsTheWorstWhenLowerIsBetter) {
    E().StartEventFromKey(K("event_three"), false);
    const std::vector<GOpponent*> f = Field({false, true, false});
    const float results[] = {0.0f, 95.3f, 90.1f};
    E().IsValidHeat();
    // The totals are written directly, without Tally, so that the ranking is tested by itself.
    for (int i = 0; i < 3; ++i) E().GetStat(f[i], GEvent::kTotal)->mResult = results[i];
    E().CalculateRankings();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(E().GetStat(f[i], GEvent::kTotal)->mRank, 0) << "heat 0 keeps its ranks";
    // Ranking the totals has an effect from the second heat on, so the event must step to heat 1.
    // Then 90.1 ranks 1, 95.3 ranks 2, and 0.0, which means no result, ranks 3 although it is the
    // smallest number.
    E().IsValidHeat();
    E().CalculateRankings();
    const int ranks[] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(E().GetStat(f[i], GEvent::kTotal)->mRank, ranks[i]) << i;
    // The stat to beat is the leader's own total record, not a copy, hence the comparison of
    // pointers.
    EXPECT_EQ(E().GetStatToBeat(), E().GetStat(f[2], GEvent::kTotal));
    EXPECT_FLOAT_EQ(E().GetRaceResult(), 90.1f);
}

TEST_F(Event, TheTotalEndsAsTheLastHeatRacedOrAsHeatTwoWhenAllWereForced) {
    constexpr u32 kRaced = GRacerFinish::kCourseCompleted;
    const struct {
        // Each row gives the finish reasons of heats 0, 1 and 2, then the reason expected in the
        // total. In the third row 0x102 counts as raced: it replaces the 0x0A of heat 0 and is not
        // replaced by the 0x4A of heat 2.
        u32 mHeats[3];
        u32 mTotal;
    } cases[] = {
        {{0x0A, 0x1A, 0x4A}, 0x4A},     // all forced: heat 2's
        {{kRaced, 0x0A, 0x1A}, kRaced}, // the last raced heat's
        {{0x0A, 0x102, 0x4A}, 0x102},
        {{kRaced, kRaced, 0x40A}, kRaced},
    };
    for (const auto& c : cases) {
        // One event serves all rows. Clearing it drops the last row's opponent and results and
        // returns the heat to -1; it is done before the manager removes the opponents, so the
        // event holds no ids of opponents that are gone.
        E().ClearOpponents();
        GOpponentManager::Get().RemoveAllOpponents();
        E().StartEventFromKey(K("event_three"), false);
        GOpponent* o = Field({false})[0];
        for (u32 reason : c.mHeats) {
            E().IsValidHeat();
            // Result and time are the same in every heat, which leaves the finish reason as the
            // one thing that can change the total.
            Heat(o, 50.0f, reason, 50.0f);
            E().Tally();
        }
        EXPECT_EQ(E().GetStat(o, GEvent::kTotal)->mFinishReason, c.mTotal) << std::hex << c.mHeats[1];
    }
}

TEST_F(Event, AForcedEndKeepsTheTotalAndAFurtherReasonClearsIt) {
    E().StartEventFromKey(K("event_three"), false);
    GOpponent* o = Field({false})[0];
    E().IsValidHeat();
    Heat(o, 80.0f, GRacerFinish::kCourseCompleted, 80.0f);
    E().Tally();
    E().IsValidHeat();
    // 10 would beat 80 if it were compared, so a total still at 80 shows that the forced heat was
    // left out.
    Heat(o, 10.0f, GRacerFinish::kForcedEnd, 10.0f);
    E().Tally();
    EXPECT_FLOAT_EQ(E().GetStat(o, GEvent::kTotal)->mResult, 80.0f) << "a forced heat is not a better result";
    E().IsValidHeat();
    // The record is built by hand because it needs a rank. A totalled finish does not just leave
    // the 80 alone: the total's result and time go back to 0, and it takes the rank 4 stored with
    // the heat.
    Stats s{4, -1, 0, 10.0f, 0.0f, 10.0f, GRacerFinish::kTotalled};
    E().Store(o, &s);
    E().Tally(o);
    const Stats* total = E().GetStat(o, GEvent::kTotal);
    EXPECT_EQ(total->mResult, 0.0f);
    EXPECT_EQ(total->mTime, 0.0f);
    EXPECT_EQ(total->mRank, 4);
}

TEST_F(Event, TheLastHeatOfADragEventPairsTheHumanWithTheLeader) {
    E().StartEventFromKey(K("event_three"), false);
    const std::vector<GOpponent*> f = Field({false, true, false, false});
    // The empty loop steps to the last heat, since the call that returns false leaves the last
    // heat current.
    while (E().IsValidHeat()) {
    }
    ASSERT_TRUE(E().IsLastHeat());
    E().GetStat(f[2], GEvent::kTotal)->mRank = 1;
    E().AssignDragEventGridNumbers();
    // The human takes place 0 and the leader f[2] place 1, which form a pair. The others fill the
    // remaining places in list order: f[0] gets 2 and f[3] gets 3.
    const int grid[] = {2, 0, 1, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i]->GetGridNumber(), grid[i]) << i;

    // A leading human is drawn like any other heat.
    E().GetStat(f[2], GEvent::kTotal)->mRank = 2;
    E().GetStat(f[1], GEvent::kTotal)->mRank = 1;
    // The seed is kept so that the plain random grid can be drawn again from the same state. Equal
    // places then show that the drag grid fell back to that draw and used no extra random numbers
    // before it.
    const unsigned seed = bDefaultSeed;
    E().AssignDragEventGridNumbers();
    int drawn[4];
    for (int i = 0; i < 4; ++i) drawn[i] = f[i]->GetGridNumber();
    bDefaultSeed = seed;
    E().AssignRandomGridNumbers(false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i]->GetGridNumber(), drawn[i]) << i;
}

TEST_F(Event, AHumansTotalledPartnerIsTradedForTheFirstCarThatCanRace) {
    const std::vector<GOpponent*> f = Field({true, false, false, false, false});
    int traded = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // The previous seed's pass ends with computer cars totalled, so damage is cleared before
        // the reference draw.
        for (GOpponent* o : f) o->SetDamageSeverity(0);
        bDefaultSeed = seed;
        E().AssignRandomGridNumbers(false);
        int before[5];
        for (int i = 0; i < 5; ++i) before[i] = f[i]->GetGridNumber();
        // Places pair up as 0 and 1, 2 and 3, and so on. With five racers place 4 would pair with
        // place 5, which nobody holds; in that case no partner is found below.
        const int partnerSlot = before[0] % 2 == 0 ? before[0] + 1 : before[0] - 1;
        int partner = -1;
        for (int i = 1; i < 5; ++i)
            if (before[i] == partnerSlot) partner = i;
        if (partner < 0) continue; // the human drew the odd place out
        f[partner]->SetDamageSeverity(4);
        ++traded;
        // The trade goes to the first computer car in list order that is not the totalled one. For
        // example, with the human on 2, car 1 on 3 and car 2 on 0, totalling car 1 puts car 2 on 3
        // and car 1 on 0.
        int swapWith = partner == 1 ? 2 : 1;
        bDefaultSeed = seed;
        E().AssignRandomGridNumbers(false);
        EXPECT_EQ(f[0]->GetGridNumber(), before[0]);
        EXPECT_EQ(f[swapWith]->GetGridNumber(), partnerSlot) << "seed " << seed;
        EXPECT_EQ(f[partner]->GetGridNumber(), before[swapWith]) << "seed " << seed;

        // With every other car totalled nothing changes.
        for (int i = 1; i < 5; ++i) f[i]->SetDamageSeverity(4);
        // Every draw compared with the first needs the same seed again, because drawing advances
        // it.
        bDefaultSeed = seed;
        E().AssignRandomGridNumbers(false);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i]->GetGridNumber(), before[i]) << "seed " << seed << " racer " << i;
    }
}

TEST_F(Event, ADriftHumanStartsOnPlaceZero) {
    const std::vector<GOpponent*> f = Field({false, false, true, false});
    for (unsigned seed = 1; seed <= 10; ++seed) {
        bDefaultSeed = seed;
        E().AssignRandomGridNumbers(true);
        EXPECT_EQ(f[2]->GetGridNumber(), 0) << seed;
        // Four racers must mark four flags, so all flags set means that each place was given
        // exactly once.
        std::vector<bool> used(4, false);
        for (GOpponent* o : f) used[size_t(o->GetGridNumber())] = true;
        for (bool u : used) EXPECT_TRUE(u) << seed;
    }
}

TEST_F(Event, APerformanceGridStartsTheWeakestFirstAndTheHumanTwoPlacesBack) {
    GRaceStatus status;
    GRaceFigures grip;
    grip.mType = 6;
    // The event is not handed the status, yet AssignGridNumbers chooses the kind of grid from the
    // race figures set on it. Changing the figures further down is therefore enough to change the
    // grid.
    status.SetRaceFigures(grip);
    E().StartEventFromKey(K("event_three"), false);
    const std::vector<GOpponent*> f = Field({false, true, false, false, false});
    // In rising order the levels are f[1] 0.05, f[4] 0.1, f[2] 0.3, f[0] 0.7 and f[3] 0.9. The
    // human f[1] takes place 2, so f[4] gets 0, f[2] gets 1, f[0] gets 3 and f[3] gets 4.
    const float levels[] = {0.7f, 0.05f, 0.3f, 0.9f, 0.1f};
    for (int i = 0; i < 5; ++i) f[size_t(i)]->SetPerformanceLevels(levels[i], 0.0f, 0.0f);
    E().IsValidHeat();
    // Each racer gets a different result, so a record that failed to follow its owner through the
    // sort would show up below.
    for (int i = 0; i < 5; ++i) Heat(f[size_t(i)], float(i + 1));
    E().AssignGridNumbers();
    // Weakest first: the human (0.05) asks for place 0 + 2; the computers fill the rest in order.
    const int grid[] = {3, 2, 1, 4, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f[size_t(i)]->GetGridNumber(), grid[i]) << i;
    // The list is in order of strength, which is not the grid order: the human is first in the
    // list but stands on place 2. From here on, list positions no longer match the indices of f.
    EXPECT_EQ(E().GetOpponentId(0), f[1]->Id()) << "the event's list itself is in order";
    EXPECT_EQ(E().GetOpponentId(4), f[3]->Id());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(E().GetStat(f[size_t(i)], 0)->mResult, float(i + 1)) << "each keeps its results";

    // A drag race draws its grid instead; a race the performance grid declines goes by the list.
    GRaceFigures drift;
    drift.mType = 23;
    status.SetRaceFigures(drift);
    E().AssignGridNumbers();
    EXPECT_EQ(f[1]->GetGridNumber(), 0) << "a drift human starts first";
    GRaceFigures none;
    status.SetRaceFigures(none);
    E().AssignGridNumbers();
    // The racers are looked up through the event's list and not through f, because the earlier
    // sort is still in force and places now follow that list.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GOpponentManager::Get().Find(E().GetOpponentId(i))->GetGridNumber(), i) << i;
}

TEST_F(Event, ARaceCanPutTheHumanOnAFixedPlace) {
    GRaceStatus status;
    GRaceParameters race(K("race_forced"), nullptr);
    status.SetRaceParameters(&race);
    ASSERT_EQ(race.GetForcePlayerAtGridPosition(), 1);
    const std::vector<GOpponent*> f = Field({false, false, false, true});
    E().AssignDefaultGridNumbers();
    E().ForcePlayerAtGridPosition();
    // The default grid is 0, 1, 2, 3 with the human on 3. Forcing place 1 swaps the human with the
    // racer who held it, so f[1] goes to 3 and the other two stay.
    const int grid[] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f[size_t(i)]->GetGridNumber(), grid[i]) << i;
}

// Events of races in a race database: a three-heat drift race, a final king
// race, and a king whose preset rides cover two blueprints.
class EventRaces : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = OpponentTest::CharacterDefinitions();
        core.mExtraDefinitions.push_back({"races", kltools::GameplayAttributeDef::Kind::ReferenceArray});
        core.mExtraDefinitions.push_back({"0x22B910A8", kltools::GameplayAttributeDef::Kind::Bool});
        core.mCollections = kltools::GameplayTemplateSpecs();
        GameplayCollectionSpec raceTemplate;
        raceTemplate.mName = "race";
        raceTemplate.mIsTemplate = true;
        raceTemplate.mParent = Gameplay::kActivityTemplateKey;
        core.mCollections.push_back(raceTemplate);
        GameplayCollectionSpec drift = Instance("race_drift", K("race"), TemplateBinding::Activity);
        drift.mTexts = {{"EventID", "D3"}};
        drift.mInts = {{"Variant", 8}, {"NumHeats", 3}};
        GameplayCollectionSpec king = Instance("race_king", K("race"), TemplateBinding::Activity);
        king.mTexts = {{"EventID", "K1"}};
        // Seven heats are more than the event can store, which makes this race the check that the
        // count is cut to kMaxHeats.
        king.mInts = {{"Variant", 3}, {"NumHeats", 7}};
        king.mBools = {{"0x22B910A8", true}};
        core.mCollections.push_back(drift);
        core.mCollections.push_back(king);
        // The drift ride is listed first on purpose: an award that simply took the first ride
        // would give the wrong car for a race on blueprint 0.
        core.mCollections.push_back(OpponentTest::Character("char_king", 3, 0, 9, {"ride_king_drift", "ride_king"}));
        core.mCollections.push_back(OpponentTest::Character("char_rival", 0, 0, 9, {"ride_rival"}));
        for (const kltools::GameplayAttributeDef& d : kltools::GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
        GameplayCollectionSpec hubTemplate;
        hubTemplate.mName = "hub";
        hubTemplate.mIsTemplate = true;
        core.mCollections.push_back(hubTemplate);
        GameplayCollectionSpec hub = Instance("hub_t", K("hub"), TemplateBinding::None);
        hub.mInts = {{"HubType", 6}};
        hub.mReferences = {{"Races", {K("race_king")}, true}};
        core.mCollections.push_back(hub);
        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // Both statics must point at the same manager, and TearDown clears both.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        // The manager is given a pointer into the image, so the image is a fixture member and
        // stays alive until the manager has been destroyed.
        mManager->SetPackImage(mImage.Data());
        // The race database is made after the vaults are loaded, because the races it finds come
        // from their collections.
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
        mCars.Install();
        mCars.Preset("ride_king", "kingcar", 0);
        mCars.Preset("ride_king_drift", "kingcar", 1);
        mCars.Preset("ride_rival", "rivalcar", 0);
        GOpponentManager::Get().RemoveAllOpponents();
        GEvent::Init();
        GKerblineGame::Init();
    }
    void TearDown() override {
        GKerblineGame::Shutdown();
        GEvent::Shutdown();
        GOpponentManager::Get().RemoveAllOpponents();
        // The tests put their own functions into this global table, so it is reset to keep them
        // out of later tests.
        gEventRewardCalls = GEventRewardCalls();
        mCars.Uninstall();
        mDatabase.reset();
        GRaceDatabase::mObj = nullptr;
        if (mManager) {
            // Objects made from the vaults are destroyed while the vaults still exist; the vaults
            // and then the manager follow.
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::Fixture::TearDown();
    }
    GEvent& E() { return *GEvent::Get(); }

    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
    OpponentTest::CarWorld mCars;
};

TEST_F(EventRaces, ARaceRunsItsHeatsAndItsTypeDecidesWhichResultWins) {
    ASSERT_NE(mDatabase->GetRaceFromKey(K("race_drift")), nullptr);
    EXPECT_EQ(E().StartEventFromKey(K("race_drift"), false), K("race_drift")) << "no event activity: the race's key";
    EXPECT_EQ(E().GetNumHeats(), 3);
    EXPECT_FALSE(E().GetLowerScoreIsBetter()) << "drift scores";
    EXPECT_EQ(E().GetEventRace(), mDatabase->GetRaceFromKey(K("race_drift")));
    E().StartEventFromKey(K("race_drift"), true);
    EXPECT_EQ(E().GetNumHeats(), 1) << "a single race of it";
    E().StartEventFromKey(K("race_king"), false);
    EXPECT_EQ(E().GetNumHeats(), GEvent::kMaxHeats) << "seven heats asked, three stored";
    EXPECT_TRUE(E().GetLowerScoreIsBetter()) << "a grip race's times";

    // Higher results win: {0.0, 95.3, 90.1} rank 3, 1, 2.
    E().StartEventFromKey(K("race_drift"), false);
    GOpponentManager& m = GOpponentManager::Get();
    const float results[] = {0.0f, 95.3f, 90.1f};
    for (int i = 0; i < 3; ++i) {
        GOpponent* o = m.CreateAIOpponent("computer", i + 1);
        ASSERT_TRUE(E().AddOpponent(o));
        E().GetStat(o, GEvent::kTotal)->mResult = results[i];
    }
    // Two steps reach heat 1, since totals are not ranked at heat 0. With higher results winning,
    // 95.3 ranks 1 and 90.1 ranks 2; the zero is last here just as it is when lower wins.
    E().IsValidHeat();
    E().IsValidHeat();
    E().CalculateRankings();
    const int ranks[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(E().GetStat(m.Find(unsigned(i + 1)), GEvent::kTotal)->mRank, ranks[i]) << i;
}

// The award function captures nothing, so what it was called with is kept at namespace scope. A
// test must reset the values it reads, as they last from one test to the next.
u32 sAwardedRide = 0;
int sAwardedBlueprint = -1, sAwards = 0;

TEST_F(EventRaces, AWonFinalKingRaceAwardsTheKingsRideOfTheRaceBlueprint) {
    sAwardedRide = 0, sAwardedBlueprint = -1, sAwards = 0;
    gEventRewardCalls.mAwardKingCar = [](u32 ride, int blueprint) {
        sAwardedRide = ride, sAwardedBlueprint = blueprint, ++sAwards;
        return true;
    };
    GOpponentManager& m = GOpponentManager::Get();
    // The rival is there to show that an opponent who is no king adds no award.
    ASSERT_TRUE(E().AddOpponent(m.CreateLocalAI(K("char_rival"), 1, 1)));
    ASSERT_TRUE(E().AddOpponent(m.CreateLocalAI(K("char_king"), 2, 2)));
    E().BestowKingsGoodies();
    EXPECT_EQ(sAwards, 0) << "no race: nothing";
    E().StartEventFromKey(K("race_king"), false);
    E().BestowKingsGoodies();
    EXPECT_EQ(sAwards, 1) << "only the king's";
    EXPECT_EQ(sAwardedRide, Attrib::StringHash32("ride_king")) << "the grip blueprint's ride";
    EXPECT_EQ(sAwardedBlueprint, 0);
    E().StartEventFromKey(K("race_drift"), false);
    E().BestowKingsGoodies();
    // The count runs on from the first award. Called directly, this step also awards for
    // race_drift, which does not carry the flag set on race_king; the race decides the blueprint,
    // and the blueprint decides the ride.
    EXPECT_EQ(sAwards, 2);
    EXPECT_EQ(sAwardedRide, Attrib::StringHash32("ride_king_drift"));
    EXPECT_EQ(sAwardedBlueprint, 1);
}

TEST_F(EventRaces, RewardsRecordTheHumansScoreAndWinInTheRaceDayAndCrownTheKingsWinner) {
    gEventRewardCalls.mAwardKingCar = [](u32, int) { return ++sAwards, true; };
    sAwards = 0;
    GKerblineGame* game = GKerblineGame::Get();
    GHub* hub = game->GetHub(K("hub_t"));
    ASSERT_NE(hub, nullptr);
    // Wins and rankings are recorded in the current hub, so one has to be chosen before rewards
    // are given.
    game->SetCurrentHub(hub);
    ASSERT_EQ(game->GetCurrentHub(), hub);
    GOpponentManager& m = GOpponentManager::Get();
    GOpponent* human = m.CreateLocalHumanOpponent("human", 1);
    GOpponent* king = static_cast<GOpponent*>(m.CreateLocalAI(K("char_king"), 2, 1));
    ASSERT_TRUE(E().AddOpponent(human));
    ASSERT_TRUE(E().AddOpponent(king));
    E().StartEventFromKey(K("race_king"), false);
    GRaceParameters* race = E().GetEventRace();
    ASSERT_NE(race, nullptr);
    human->SetDynamicTargetTime(100.0f);
    *E().GetStat(human, GEvent::kTotal) = {2, -1, 0, 0.0f, 0.0f, 50.0f, GRacerFinish::kCourseCompleted};
    *E().GetStat(king, GEvent::kTotal) = {1, -1, 0, 0.0f, 0.0f, 40.0f, GRacerFinish::kCourseCompleted};
    E().BestowRewards();
    EXPECT_FALSE(hub->HasRaceBeenWon(race->GetCollectionKey())) << "the king won";
    // A lost race is still scored: second place is recorded as ranking 2, while the win and the
    // king's car wait for rank 1.
    EXPECT_EQ(hub->GetEventRanking(race->GetEventHash()), 2u);
    EXPECT_EQ(sAwards, 0);

    E().GetStat(human, GEvent::kTotal)->mRank = 1;
    E().BestowRewards();
    EXPECT_TRUE(hub->HasRaceBeenWon(race->GetCollectionKey()));
    EXPECT_EQ(hub->GetEventRanking(race->GetEventHash()), 1u);
    EXPECT_EQ(sAwards, 1) << "the final king race won: the king's car";

    // In practice nothing is recorded.
    hub->SetPracticeMode(true);
    E().GetStat(human, GEvent::kTotal)->mRank = 2;
    E().BestowRewards();
    EXPECT_EQ(hub->GetEventRanking(race->GetEventHash()), 1u);
}

TEST_F(EventRaces, AnEventTheHubStartedItselfIsScoredAsTheHubsChosenEvent) {
    // The hub's script starts the race through the hub alone: the event
    // system was never told the event, yet its end must still score it.
    GKerblineGame* game = GKerblineGame::Get();
    GHub* hub = game->GetHub(K("hub_t"));
    ASSERT_NE(hub, nullptr);
    game->SetCurrentHub(hub);
    GOpponent* human = GOpponentManager::Get().CreateLocalHumanOpponent("human", 1);
    ASSERT_TRUE(E().AddOpponent(human));
    *E().GetStat(human, GEvent::kTotal) = {1, -1, 0, 0.0f, 0.0f, 50.0f, GRacerFinish::kCourseCompleted};
    ASSERT_EQ(E().GetEventRace(), nullptr);
    GRaceParameters* race = GRaceDatabase::Get()->GetRaceFromKey(K("race_drift"));
    ASSERT_NE(race, nullptr);

    E().BestowRewards();
    EXPECT_FALSE(hub->IsEventRaced(race->GetEventHash())) << "no event chosen in the hub: nothing to score";
    u32 key = K("race_drift");
    // The hub alone is told of the race. With no race of its own, the event falls back on the
    // hub's chosen one, and the human's rank 1 is recorded there.
    hub->StartEventFromKey(key);
    E().BestowRewards();
    EXPECT_TRUE(hub->IsEventRaced(race->GetEventHash()));
    EXPECT_EQ(hub->GetEventRanking(race->GetEventHash()), 1u);
}

TEST(EventPoints, TheNoDamageBonusFallsOffBetweenAThirdAndTwoThirds) {
    // On a straight line from 0.33 down to 0.66 the first case is 7 * (0.66 - 0.5) / 0.33, about
    // 3.39, and 4 is expected: a fraction is rounded up. Damage outside 0 to 1 is held at the
    // ends, so -2 gives the full bonus and 5 gives none.
    const struct {
        float mMax, mDamage;
        int mBonus;
    } cases[] = {{7.0f, 0.5f, 4}, {100.0f, 0.33f, 100}, {100.0f, 0.7f, 0}, {100.0f, 0.0f, 100},
                 {100.0f, 0.66f, 0}, {100.0f, -2.0f, 100}, {100.0f, 5.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(GEvent::DamageBonus(c.mMax, c.mDamage), c.mBonus) << c.mMax << " " << c.mDamage;
}

// No event is made here, because CalculatePoints is static; it needs an opponent and the tuning
// data, which stays loaded through mPack until TearDown.
class EventPointsTuned : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        GEventResultsTuning r;
        // The points are stored from index 0 while ranks start at 1, so rank 1 earns 1000, rank 2
        // earns 700 and rank 3 earns 500.
        for (float p : {1000.0f, 700.0f, 500.0f}) r.mRankingPoints[r.mNumRankingPoints++] = p;
        r.mMaxEventBonus = 500.0f;
        r.mMaxNoDamageBonus = 250.0f;
        kltools::VaultWriter w("db");
        w.AddDatabase(kltools::kEventTuningClassCount, {{"float", 4}, {"int", 4}});
        kltools::AddEventTuning(w, GPerformanceMatchTuning(), r);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        GOpponentManager::Get().RemoveAllOpponents();
    }
    void TearDown() override {
        GOpponentManager::Get().RemoveAllOpponents();
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(EventPointsTuned, RanksTargetTimesAndForcedEndsMakeThePoints) {
    GOpponent* o = GOpponentManager::Get().CreateAIOpponent("computer", 1);
    // The event bonus is the share of the target time saved: 500 * (100 - 50) / 100 = 250 for a
    // time of 50, and 125 for 75. At 120 the share would be negative, and the bonus is 0.
    o->SetDynamicTargetTime(100.0f);
    const struct {
        int mRank;
        float mTime;
        u32 mReason;
        // Expected ranking points, damage bonus and event bonus, in that order. The undamaged car
        // earns the full 250 damage bonus even without a rank, but a forced end loses all three.
        GRacerInfo::GRacerPoints mPoints;
    } cases[] = {
        {2, 50.0f, GRacerFinish::kCourseCompleted, {700, 250, 250}},
        {1, 120.0f, GRacerFinish::kCourseCompleted, {1000, 250, 0}}, // slower than the target: no bonus
        {0, 75.0f, GRacerFinish::kCourseCompleted, {0, 250, 125}},   // not ranked
        {5, 50.0f, GRacerFinish::kCourseCompleted, {0, 250, 250}},   // past the array
        {1, 50.0f, GRacerFinish::kForcedEnd, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Stats s{c.mRank, -1, 0, 0.0f, 0.0f, c.mTime, c.mReason};
        // The fields start at -1 so that one left unwritten fails even where 0 is expected.
        GRacerInfo::GRacerPoints p{-1, -1, -1};
        GEvent::CalculatePoints(o, &p, &s, nullptr);
        EXPECT_EQ(p.mRankingPoints, c.mPoints.mRankingPoints) << c.mRank << " " << c.mTime;
        EXPECT_EQ(p.mDamageBonus, c.mPoints.mDamageBonus) << c.mRank << " " << c.mTime;
        EXPECT_EQ(p.mEventBonus, c.mPoints.mEventBonus) << c.mRank << " " << c.mTime;
    }
}

} // namespace
