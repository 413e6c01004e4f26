// Results settled by race kind, the opponents' target times and the
// adaptive difficulty, over racers without cars and tuning written by the
// race tuning writer. Every random draw is checked against the same draws
// made from a copy of the generator.
#include "foundation/math/bmath.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"
#include "gameplay/opponents.h"
#include "gameplay/race/race_status.h"
#include "messages/message_system.h"
#include "messages/message_ports.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/gen_accessor.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_object.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/race_tuning_writer.h"
#include "tools/attrib/performance_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using GRacerFinish::kCourseCompleted;

// A car that only says whether a player drives it.
class FakeSimable : public Sim::Object, public ISimable {
public:
    explicit FakeSimable(bool player) : Sim::Object(2), ISimable(this), mPlayer(player) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    // The wreck test hands one car of each answer to UpdateAdaptiveDifficulty, which moves the
    // difficulty for the player's car and leaves it alone for the computer's.
    bool IsPlayer() const override { return mPlayer; }
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    bool mPlayer;
};

// Gives each test one career race status, a fixed random seed and empty process-wide state: the
// result hooks, the opponent list and the local player count. A test picks the race kind with
// Race(), adds racers with Racer() and loads a pack into mPack only when it needs tuned figures.
// Without a pack the resolution runs on its defaults, which several tests rely on.
class RaceResults : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        SimTest::StartEvents();
        Verude::Init();
        GOpponentManager::Get().RemoveAllOpponents();
        // Tests assign their own hooks into this table, so it goes back to its default here and
        // again in TearDown. A hook left behind would change the results of the next test.
        gRaceResultCalls = GRaceResultCalls();
        // One local player is the normal case. The split-screen test replaces this hook with one
        // that answers 2.
        Sim::gMainCalls.mCountLocalPlayers = [] { return 1; };
        mStatus = std::make_unique<GRaceStatus>();
        mStatus->SetRaceContext(GRace::kRaceContext_Career);
        // The tests copy this seed and repeat the expected draws on the copy. The number and order
        // of draws therefore matter as much as their ranges: one draw more or less in the
        // resolution shifts each later expected value.
        bDefaultSeed = 0x2468ACE1u;
    }
    void TearDown() override {
        // The status goes before the opponents, because its racers keep pointers to opponents that
        // the manager owns. NewStatus() and the tests that call ClearRacers() keep the same order.
        mStatus.reset();
        EventSys::ClearQueues(-1);
        GOpponentManager::Get().RemoveAllOpponents();
        gRaceResultCalls = GRaceResultCalls();
        Sim::gMainCalls.mCountLocalPlayers = nullptr;
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }
    // Writes the tuning to a vault in memory and loads it as the pack "db", so the code under test
    // reads it through the same Load() path as disc data. The pack stays in mPack because the
    // tuning is looked up in it when a race is resolved, not at this call.
    void LoadTuning(const GResolveTuning& resolve, const GTargetTimeTuning& targets = GTargetTimeTuning()) {
        kltools::VaultWriter w("db");
        // The types used by the entries are declared with their sizes in bytes, the override
        // record among them at 28. A pack that also holds car builds needs a larger class count
        // and one more type, as in DriftTuningPack().
        w.AddDatabase(kltools::kRaceTuningClassCount,
                      {{"float", 4}, {"int", 4}, {RaceTuningKeys::kOverrideRecordTypeName, 28}});
        kltools::AddRaceTuning(w, resolve, targets);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    // Sets the kind, the laps and the route length in metres on the current status. Racers already
    // added stay, so a test can change the kind in the middle and resolve another racer under the
    // new rules.
    void Race(int type, float length = 5000.0f, int laps = 1) {
        GRaceFigures f;
        f.mType = type;
        f.mNumLaps = laps;
        mStatus->SetRaceFigures(f);
        mStatus->GetRoute().mRaceLength = length;
    }
    // A race status of its own: a status holds only so many racers.
    void NewStatus() {
        mStatus = std::make_unique<GRaceStatus>();
        mStatus->SetRaceContext(GRace::kRaceContext_Career);
        GOpponentManager::Get().RemoveAllOpponents();
    }
    // Adds a racer without a car, with its completion in percent and its race clock in seconds.
    // These two give the pace that the extrapolation works from: 50 % at 30 s means 60 s for the
    // whole course. The opponent is what makes the racer a local one; tests that need a racer
    // without it call AddRacer() directly.
    GRacerInfo* Racer(bool human, float pct = 0.0f, float time = 0.0f) {
        GOpponentManager& o = GOpponentManager::Get();
        GOpponent* opponent = human ? o.CreateLocalHumanOpponent("human", o.GetNextOfflineID())
                                    : o.CreateAIOpponent("computer", o.GetNextOfflineID());
        GRacerInfo* r = mStatus->AddRacer(nullptr);
        r->SetOpponent(opponent);
        r->SetHudPctRaceComplete(pct);
        r->GetRaceTimer().SetTime(time);
        return r;
    }

    std::unique_ptr<GRaceStatus> mStatus;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// ---- Result resolution ----

TEST_F(RaceResults, AWreckedDriftCarCrashesWithNoPointsAndALesserDamageKeepsBoth) {
    Race(23);
    // The two severities lie on either side of the limit: 4 turns the forced end into kTotalled
    // and takes the 500 points, while 3 leaves the reason and the points as they were.
    for (int severity : {4, 3}) {
        GRacerInfo* r = Racer(false, 50.0f, 30.0f);
        r->GetOpponent()->SetDamageSeverity(severity);
        r->SetPoints(500.0f);
        r->FinishRace(GRacerFinish::kForcedEnd);
        if (severity == 4) {
            EXPECT_EQ(r->GetFinishReason(), GRacerFinish::kTotalled);
            EXPECT_EQ(r->GetPoints(), 0.0f);
        } else {
            EXPECT_EQ(r->GetFinishReason(), GRacerFinish::kForcedEnd);
            EXPECT_EQ(r->GetPoints(), 500.0f);
        }
    }
    // Online play zeroes nothing; a multiplayer event does not zero at all.
    gRaceResultCalls.mIsOnlineIntended = [] { return true; };
    GRacerInfo* online = Racer(false, 50.0f, 30.0f);
    online->GetOpponent()->SetDamageSeverity(4);
    online->SetPoints(7.0f);
    // The zeroing table is applied directly here, and the settled reason comes back as the return
    // value. The damage is the same severity 4 that cost the first racer its points, so only the
    // online hook can explain why the 7 points survive.
    EXPECT_EQ(online->ResolveRace(GRacerInfo::kZeroingTable, GRacerFinish::kForcedEnd), GRacerFinish::kForcedEnd);
    EXPECT_EQ(online->GetPoints(), 7.0f);
    // The hook is removed before the second check, so that the multiplayer flag alone has to keep
    // the points.
    gRaceResultCalls.mIsOnlineIntended = nullptr;
    mStatus->SetIsMultiplayerEvent(true);
    online->FinishRace(GRacerFinish::kForcedEnd);
    EXPECT_EQ(online->GetFinishReason(), GRacerFinish::kForcedEnd);
    EXPECT_EQ(online->GetPoints(), 7.0f);
}

TEST_F(RaceResults, AnExtrapolatedTimeSpreadsAroundThePaceAndNeverBeatsTheHumansFinish) {
    Race(0);
    // The human has not finished yet, so the first loop sees the plain spread with no floor under
    // it.
    GRacerInfo* human = Racer(true, 0.0f, 0.0f);
    GRacerInfo* computer = Racer(false, 80.0f, 60.0f);
    for (unsigned seed : {1u, 77u, 0xDEADBEEFu, 123456u}) {
        bDefaultSeed = seed;
        unsigned copy = seed;
        // 60 s at 80 % gives 60 / 0.8 = 75 s. The spread is 5 % of that, 3.75 s wide, and taking
        // off half of it centres the result on the pace, between 73.125 and 76.875 s.
        const float expected = 75.0f + bRandom(3.75f, &copy) - 1.875f;
        // The estimate replaces the racer's time, so the clock is put back to 60 s for each seed.
        // Without this the second seed would extrapolate from about 75 s and arrive near 94 s.
        computer->GetRaceTimer().SetTime(60.0f);
        EXPECT_EQ(computer->ExtrapolateTime(kCourseCompleted), kCourseCompleted);
        EXPECT_FLOAT_EQ(computer->GetRaceTime(), expected);
        EXPECT_GE(computer->GetRaceTime(), 75.0f - 1.875f);
        EXPECT_LE(computer->GetRaceTime(), 75.0f + 1.875f);
    }
    // The human finished normally in 76.5 s: the estimate is lifted past it.
    human->GetRaceTimer().SetTime(76.5f);
    human->FinishRace(kCourseCompleted);
    ASSERT_EQ(human->GetRaceTime(), 76.5f);
    for (unsigned seed : {1u, 77u, 0xDEADBEEFu, 123456u}) {
        bDefaultSeed = seed;
        unsigned copy = seed;
        float e = 75.0f + bRandom(3.75f, &copy) - 1.875f;
        // The second draw happens only if the first estimate falls short of the human's time, so
        // the copy makes it under the same condition. An estimate of 74 s becomes 76.5 s plus up
        // to 1.875 s, half the width of the spread.
        if (e < 76.5f) e = 76.5f + bRandom(1.875f, &copy);
        computer->GetRaceTimer().SetTime(60.0f);
        computer->ExtrapolateTime(kCourseCompleted);
        EXPECT_FLOAT_EQ(computer->GetRaceTime(), e);
        EXPECT_GE(computer->GetRaceTime(), 76.5f);
    }
    // Barely started: the opponent's target time, spread by 5 %.
    GRacerInfo* slow = Racer(false, 5.0f, 3.0f);
    // At 5 % the pace would say 3 / 0.05 = 60 s, but so short a run is not used. The target of 100
    // s takes its place and spreads over 97.5 to 102.5 s, which is clear of the human's 76.5 s and
    // needs no second draw.
    slow->GetOpponent()->SetDynamicTargetTime(100.0f);
    bDefaultSeed = 9u;
    unsigned copy = 9u;
    const float expected = 100.0f + bRandom(5.0f, &copy) - 2.5f;
    slow->ExtrapolateTime(kCourseCompleted);
    EXPECT_FLOAT_EQ(slow->GetRaceTime(), expected);
    // A target below 0 (or none) gives no time below the human's, and no tie:
    // it spreads after the human's time.
    slow->GetOpponent()->SetDynamicTargetTime(-2.0f);
    bDefaultSeed = 9u;
    copy = 9u;
    // The estimate counts as 0 here, and its spread is still drawn with a range of 0. The copy
    // makes the same call to stay in step with the generator.
    bRandom(0.0f, &copy);
    // Half of 5 % of an estimate of 0 would leave no range and put the racer level with the human.
    // The range is therefore taken from the human's time: 76.5 x 5 % x 0.5 = 1.9125 s on top of
    // 76.5 s.
    const float after = 76.5f + bRandom(76.5f * 5.0f / 100.0f * 0.5f, &copy);
    slow->ExtrapolateTime(kCourseCompleted);
    EXPECT_FLOAT_EQ(slow->GetRaceTime(), after);
    EXPECT_GT(slow->GetRaceTime(), 76.5f);
}

TEST_F(RaceResults, ACertainFalseStartEndsEveryExtrapolatedDragRacerWithNoTime) {
    GResolveTuning tuning;
    // The false start is a draw compared with this percentage, so a chance of 100 catches each
    // racer whatever the seed.
    tuning.mDragFalseStartChance = 100;
    LoadTuning(tuning);
    Race(16);
    for (int i = 0; i < 3; ++i) {
        GRacerInfo* r = Racer(false, 40.0f, 10.0f);
        r->ExtrapolateFinish();
        EXPECT_EQ(r->GetFinishReason(), GRacerFinish::kFalseStart);
        // The pace of 10 s at 40 % would have given about 25 s. A false start leaves 0 instead, so
        // no estimate was kept.
        EXPECT_EQ(r->GetRaceTime(), 0.0f);
    }
}

TEST_F(RaceResults, WithoutTuningADragRacerGetsItsTopSpeedAndATime) {
    Race(17);
    // The hook answers in miles per hour, while the racer's top speed is checked in metres per
    // second: 160 mph is about 71.5 m/s.
    gRaceResultCalls.mTopSpeedMph = [](u32, int) { return 160.0f; };
    GRacerInfo* r = Racer(false, 50.0f, 6.0f);
    unsigned copy = bDefaultSeed;
    // The draws must follow the order of the resolution: the false start first, then the top
    // speed, then the time. The false start is drawn even when its chance is 0, so leaving it out
    // here would shift the two later values.
    const int falseStart = bRandom(100, &copy);
    EXPECT_GE(falseStart, 0); // drawn, and below a chance of 0 never
    // The car's top speed is only ever raised, by up to a sixteenth: 160 mph becomes 160 to 170
    // mph.
    const float v = 160.0f + bRandom(160.0f * 0.0625f, &copy);
    // 6 s at 50 % gives 12 s, and 5 % of that is a spread 0.6 s wide, centred by the 0.3 s taken
    // off.
    const float e = 12.0f + bRandom(12.0f * 5.0f / 100.0f, &copy) - 0.3f;
    EXPECT_EQ(r->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted), kCourseCompleted);
    EXPECT_FLOAT_EQ(r->GetTopSpeed(), 0.44702727f * v);
    EXPECT_FLOAT_EQ(r->GetRaceTime(), e);
}

// A top-speed race (3..5) has no entry of its own: its made-up results take
// only a time from the racer's pace, so the results page does not show the
// player's time for every racer made up at its finish.
TEST_F(RaceResults, EachRaceKindGoesThroughItsEntryAndTopSpeedRacesOnlyTakeATime) {
    struct Case {
        int mType;
        bool mResolved;
    } cases[] = {{0, true},  {2, true},  {3, true},  {4, true},   {5, true},   {6, true},   {9, true},
                 {10, true}, {11, true}, {15, true}, {22, false}, {32, false}, {40, false}, {-1, false}};
    for (const Case& c : cases) {
        Race(c.mType);
        // There are more cases than a status may have places for, so once it is full the first
        // racer is used again. Its completion and clock are set anew for each case, which is what
        // makes the reuse possible.
        GRacerInfo* r = mStatus->GetRacerCount() < GRaceStatus::kMaxRacers ? Racer(false) : mStatus->GetRacerInfo(0);
        r->SetHudPctRaceComplete(50.0f);
        r->GetRaceTimer().SetTime(30.0f);
        // 30 s at 50 % gives 60 s, with 1.5 s of spread to either side. A kind that the table does
        // not resolve leaves the clock at the 30 s set just above.
        r->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
        if (c.mResolved)
            EXPECT_NEAR(r->GetRaceTime(), 60.0f, 1.5f) << "type " << c.mType;
        else
            EXPECT_EQ(r->GetRaceTime(), 30.0f) << "type " << c.mType;
    }
}

TEST_F(RaceResults, TimeAttackEndsARacerWithoutALapByForce) {
    Race(12);
    GRacerInfo* r = Racer(false, 50.0f, 30.0f);
    // Running out of time means something only with a lap to show for it, so kTimed without a best
    // lap becomes kForcedEnd. The next two calls show that other reasons pass through unchanged,
    // even though there is still no lap.
    EXPECT_EQ(r->ResolveRace(GRacerInfo::kExtrapolationTable, GRacerFinish::kTimed), GRacerFinish::kForcedEnd);
    EXPECT_EQ(r->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted), kCourseCompleted) << "bit 0x2";
    EXPECT_EQ(r->ResolveRace(GRacerInfo::kExtrapolationTable, 0x8u), 0x8u) << "bit 0x8";
    // Starting lap 2 closes lap 1 with the 40 s on the lap clock, which becomes the best lap. From
    // then on kTimed stands.
    r->GetLapTimer().SetTime(40.0f);
    r->StartLap(2);
    ASSERT_EQ(r->GetBestLapTime(), 40.0f);
    EXPECT_EQ(r->ResolveRace(GRacerInfo::kExtrapolationTable, GRacerFinish::kTimed), GRacerFinish::kTimed);
}

TEST_F(RaceResults, WheelieAndDriftExtrapolationsFollowTheTuning) {
    GResolveTuning tuning;
    tuning.mDragWheelieDistance[0] = 100.0f;
    tuning.mDragWheelieSpread = 0.1f;
    tuning.mMaxWheeliePoints = 1000.0f;
    tuning.mDriftFactor[0] = 0.5f;
    tuning.mDriftRatingSpreadPercent = 10;
    tuning.mDriftSpread = 0.02f;
    LoadTuning(tuning);
    Race(19, 2000.0f);
    GRacerInfo* w = Racer(false);
    w->GetOpponent()->SetPerformanceLevels(0.2f, 0.6f, 0.8f);
    unsigned copy = bDefaultSeed;
    // The tuned 100 m times the car's own level of 0.6 gives 60 m. The tuned spread of 0.1 is 6 m
    // to either side, a draw over 12 m less 6.
    const float distance = 60.0f + bRandom(12.0f, &copy) - 6.0f;
    w->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
    EXPECT_FLOAT_EQ(w->GetWheelieDistance(), distance);
    // The points are the distance's share of the course, scaled to the tuned maximum. The 2,000 m
    // course counts as 1,000 m, so 60 m would earn 60 points; with the real length it would be 30.
    EXPECT_FLOAT_EQ(w->GetPoints(), 1000.0f * distance / 1000.0f) << "the length held to 400..1000 m";

    Race(23);
    GRacerInfo* d = Racer(false);
    // The wheelie above has moved the generator on, so the copy is taken afresh. On the scale of
    // 3,000 points the factor 0.5 gives 1500, the 10 % range takes off 300 and the spread of 0.02
    // is 60 to either side: between 1140 and 1260, rounded up.
    copy = bDefaultSeed;
    // No car data: rating 0, so the whole spread range comes off.
    const float score = 1500.0f - 300.0f + bRandom(120.0f, &copy) - 60.0f;
    d->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
    EXPECT_EQ(d->GetPoints(), std::ceil(score));
    // Without an opponent nothing changes.
    GRacerInfo* alone = mStatus->AddRacer(nullptr);
    // The points are set to a value that no resolution would leave by chance, so finding 3
    // afterwards shows that the drift entry did not touch this racer.
    alone->SetPoints(3.0f);
    EXPECT_EQ(alone->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted), kCourseCompleted);
    EXPECT_EQ(alone->GetPoints(), 3.0f);
}

// The player wins a drift, a wheelie or a top-speed race at 180 s and the
// field's results are made up on the spot, every racer's clock reading the
// player's time: each one's time comes from its own completion and pace all
// the same, never below the player's, while its points, distance or trap
// speeds rank the field.
TEST_F(RaceResults, AMadeUpDriftWheelieOrTopSpeedResultTakesItsTimeFromTheRacersOwnPace) {
    constexpr float kPlayerTime = 180.0f;
    const struct Case {
        const char* mName;
        float mCompletion, mTargetTime;
    } cases[] = {
        {"half way: twice the time", 50.0f, 0.0f},
        {"four fifths of the way", 80.0f, 0.0f},
        {"a few metres short: the spread of 1 % lifted past the player", 99.0f, 0.0f},
        {"a tenth or less behind it: the opponent's target time", 10.0f, 420.0f},
    };
    for (const int type : {23, 19, 3}) { // drift, wheelie, top speed
        for (const Case& c : cases) {
            SCOPED_TRACE(type == 23 ? "drift" : type == 19 ? "wheelie" : "top speed");
            // Each case starts with a fresh status and no opponents, so the only finished human is
            // the player of this case.
            NewStatus();
            Race(type, 5000.0f, 2);
            GRacerInfo* player = Racer(true, 100.0f, kPlayerTime);
            // The player must finish before the racer is made up, because it is the finished
            // human's time that sets the floor of 180 s.
            player->FinishRace(kCourseCompleted);
            ASSERT_EQ(player->GetRaceTime(), kPlayerTime) << c.mName;
            GRacerInfo* r = Racer(false, c.mCompletion, kPlayerTime);
            r->GetOpponent()->SetDynamicTargetTime(c.mTargetTime);
            bDefaultSeed = 0x13579BDFu;
            unsigned copy = bDefaultSeed;
            if (type != 3) bRandom(0.0f, &copy); // the drift score's or the distance's spread, none without tuning
            // Half way gives 180 / 0.5 = 360 s and four fifths give 225 s. At exactly 10 % the
            // pace is not used yet, so that case starts from its target of 420 s.
            float e = c.mCompletion > 10.0f ? kPlayerTime / (0.01f * c.mCompletion) : c.mTargetTime;
            // The width of the spread is 5 %, but no more than the part of the course still to
            // run: a racer at 99 % gets 1 %, one at 50 % the full 5 %.
            const float s = c.mCompletion > 10.0f ? std::min(5.0f, 100.0f - c.mCompletion) : 5.0f;
            const float h = e * s / 100.0f * 0.5f;
            e = e + bRandom(e * s / 100.0f, &copy) - h;
            // The floor works as in the simple race: an estimate below the player's time is
            // replaced by that time plus a second draw over half the spread's width.
            if (e < kPlayerTime) e = kPlayerTime + bRandom(h, &copy);
            r->ExtrapolateFinish();
            EXPECT_EQ(r->GetFinishReason(), kCourseCompleted) << c.mName;
            EXPECT_FLOAT_EQ(r->GetRaceTime(), e) << c.mName;
            EXPECT_GT(r->GetRaceTime(), kPlayerTime) << c.mName;
        }
    }
    // Points still rank the field; only equal points go by the made-up times.
    NewStatus();
    Race(23, 5000.0f, 2);
    GRacerInfo* slowHigh = Racer(false, 50.0f, kPlayerTime);
    GRacerInfo* fastLow = Racer(false, 90.0f, kPlayerTime);
    slowHigh->ExtrapolateFinish();
    fastLow->ExtrapolateFinish();
    // The paces give 360 s and 200 s, and a spread of 2.5 % to either side cannot bring them
    // together, so this order holds for any seed.
    ASSERT_GT(slowHigh->GetRaceTime(), fastLow->GetRaceTime());
    // The points are set after ExtrapolateFinish(), because a drift extrapolation writes a score
    // of its own and would replace them.
    slowHigh->SetPoints(900.0f);
    fastLow->SetPoints(800.0f);
    EXPECT_TRUE(DriftAndSectorShootoutRacerInFrontComp(*slowHigh, *fastLow));
    fastLow->SetPoints(900.0f);
    // With 900 points each, the made-up time decides, and the racer at about 200 s goes ahead of
    // the one at about 360 s.
    EXPECT_TRUE(DriftAndSectorShootoutRacerInFrontComp(*fastLow, *slowHigh));
}

TEST_F(RaceResults, ExtrapolateFinishEndsOnlyUnfinishedLocalRacersAndPrePassKeepsTheTime) {
    Race(0);
    GRacerInfo* r = Racer(false, 50.0f, 30.0f);
    // Besides the time, this sets the finish reason and moves the completion to 100 %.
    // ResolveRace() alone, as used in other tests, is called on the same racer several times over.
    r->ExtrapolateFinish();
    EXPECT_EQ(r->GetFinishReason(), kCourseCompleted);
    EXPECT_EQ(r->GetHudPctRaceComplete(), 100.0f);
    const float t = r->GetRaceTime();
    EXPECT_NEAR(t, 60.0f, 1.5f);
    r->ExtrapolateFinish();
    EXPECT_EQ(r->GetRaceTime(), t) << "a finished racer is left alone";
    // Without an opponent the racer does not count as local, so it is passed over and stays
    // unfinished.
    GRacerInfo* nobody = mStatus->AddRacer(nullptr);
    nobody->ExtrapolateFinish();
    EXPECT_FALSE(nobody->IsFinished()) << "not a local racer";
    r->PrePassStatistics();
    EXPECT_EQ(r->GetPrePassRaceTime(), t);
}

TEST_F(RaceResults, TheSampleDiscCarriesTheTuning) {
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    // Load() reads from the pack held in mPack, so the pack has to be loaded first. The checks
    // pick different places in the arrays, which would show entries stored in the wrong order.
    const GResolveTuning r = GResolveTuning::Load();
    EXPECT_EQ(r.mDragFalseStartChance, 5);
    EXPECT_EQ(r.mDragWheelieDistance[3], 240.0f);
    EXPECT_EQ(r.mDriftFactor[1], 0.5f);
    EXPECT_EQ(r.mMaxWheeliePoints, 1000.0f);
    const GTargetTimeTuning t = GTargetTimeTuning::Load();
    EXPECT_EQ(t.mHubMin[2], 0.0f);
    EXPECT_EQ(t.mHubMax[3], 6.0f);
    EXPECT_EQ(t.mSSAIMax[0], 1.0f);
    EXPECT_EQ(t.mBaseTimePerKm, 30.0f);
    EXPECT_EQ(t.mSectorTighteningPercent, 50);
    ASSERT_EQ(t.mNumOverrides, 1);
    EXPECT_STREQ(t.mOverrides[0].mEventID, "1_1_1");
    EXPECT_EQ(t.mOverrides[0].mMaxDelta, 3.0f);
}

// A car's two builds as the drift factor and the class rating read them: a
// pvehicle whose "vehicle" references 3 and 4 name two vehicle collections.
void AddCarBuilds(kltools::VaultWriter& w, u32 car, float rating3, float rating4, float drift3, float drift4) {
    const u32 pvehicle = 0x4A97EC8Fu, vehicle = 0xCA832D18u, refType = stringhash32("Attrib::RefSpec");
    const u32 floatType = stringhash32("float");
    kltools::AttribClassSpec pv;
    pv.mKey = pvehicle;
    // The "vehicle" attribute is an array of references of 12 bytes each, which matches the three
    // 32-bit words written for each one below.
    pv.mDefinitions.push_back(kltools::DefinitionOf(stringhash32("vehicle"), refType, 0, 12, Attrib::kDefArray));
    w.AddClass(pv);
    // The car physics' accessor, when it is linked in, asks for its layout.
    const u32 layout = Attrib::Gen::LayoutRequirement::For(vehicle);
    kltools::AttribClassSpec v;
    v.mKey = vehicle;
    v.mLayoutSize = layout;
    v.mDefinitions.push_back(kltools::DefinitionOf(RaceTuningKeys::kVehicleClassRating, floatType, 0, 4, 0));
    v.mDefinitions.push_back(kltools::DefinitionOf(RaceTuningKeys::kVehicleDriftFactor, floatType, 0, 4, 0));
    w.AddClass(v);
    kltools::ByteWriter refs;
    // Five references are written so that places 3 and 4 exist. They name the keys "build" + 0 to
    // "build" + 4, and only the last two of these get a collection, which is enough because only
    // those two builds are read.
    for (u32 i = 0; i < 5; ++i) {
        refs.U32(vehicle);
        refs.U32(stringhash32("build") + i);
        refs.U32(0);
    }
    kltools::AttribCollectionSpec c;
    c.mKey = car;
    c.mClass = pvehicle;
    c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(stringhash32("vehicle"), refType, 12, 5, refs.Take()));
    w.AddCollection(c);
    const float ratings[2] = {rating3, rating4}, drifts[2] = {drift3, drift4};
    for (u32 i = 0; i < 2; ++i) {
        kltools::AttribCollectionSpec b;
        // The key must equal the one written in reference 3 + i above, or the reference would lead
        // to no collection.
        b.mKey = stringhash32("build") + 3 + i;
        b.mClass = vehicle;
        // Each collection carries a block of the size its class declares, so the two sizes come
        // from the same variable.
        b.mLayout.resize(layout);
        b.mEntries.push_back(kltools::AttribEntrySpec::Float(RaceTuningKeys::kVehicleClassRating, floatType, ratings[i]));
        b.mEntries.push_back(kltools::AttribEntrySpec::Float(RaceTuningKeys::kVehicleDriftFactor, floatType, drifts[i]));
        w.AddCollection(b);
    }
}

// The race tuning (the players' drift factor 0.5, the class rating's range
// `spreadPercent` of the scale) and `car`'s two builds, as one pack.
std::vector<uint8_t> DriftTuningPack(int spreadPercent, u32 car, float rating3, float rating4, float drift3, float drift4) {
    kltools::VaultWriter w("db");
    // Two classes more than the plain tuning, for the pvehicle and vehicle classes that
    // AddCarBuilds() adds, and the reference type with its 12 bytes.
    w.AddDatabase(kltools::kRaceTuningClassCount + 2, {{"float", 4}, {"int", 4},
                                                       {RaceTuningKeys::kOverrideRecordTypeName, 28},
                                                       {"Attrib::RefSpec", 12}});
    // The drift spread keeps its default, which adds no random part, so the tests using this pack
    // can check exact scores.
    GResolveTuning tuning;
    tuning.mDriftFactor[0] = 0.5f;
    tuning.mDriftRatingSpreadPercent = spreadPercent;
    kltools::AddRaceTuning(w, tuning, GTargetTimeTuning());
    AddCarBuilds(w, car, rating3, rating4, drift3, drift4);
    return kltools::WriteVaultPack({w.Build()});
}

TEST_F(RaceResults, TheCarsBuildsGiveTheDriftFactorAndTheClassRating) {
    const u32 car = stringhash32("drift_car");
    mPack = std::make_unique<AttribTest::LoadedPack>(DriftTuningPack(10, car, 0.2f, 0.6f, 1.0f, 2.0f), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();

    Race(24);
    FakeSimable playerCar(true);
    GRacerInfo* player = Racer(true);
    player->SetSimable(playerCar.GetInstanceHandle());
    player->GetOpponent()->SetVehicleKey(car);
    // The level 0.35 lies (0.35 - 0.2) / (0.8 - 0.2) = 0.25 of the way between stock and high-end.
    // The drift factor becomes 1 + 0.25 x (2 - 1) = 1.25, and the class rating 0.2 + 0.25 x (0.6 -
    // 0.2) = 0.3.
    player->GetOpponent()->SetPerformanceLevels(0.2f, 0.35f, 0.8f); // a quarter of the way
    GRacerInfo* computer = Racer(false);
    computer->GetOpponent()->SetVehicleKey(car);
    computer->GetOpponent()->SetPerformanceLevels(0.2f, 0.35f, 0.8f);
    // A factor other than 1 is put in first, so the check below shows that the call writes 1 for a
    // computer and does not simply skip it.
    computer->SetDriftScoreFactor(3.0f);
    GRacerInfo* unknown = Racer(true);
    // This racer is a human in a player's car like the first one, so the only thing that can hold
    // its factor at 1 is the car key without builds.
    unknown->SetSimable(playerCar.GetInstanceHandle());
    unknown->GetOpponent()->SetVehicleKey(stringhash32("no_such_car"));
    mStatus->SetDriftScoringFactorBasedOnPerformance();
    EXPECT_FLOAT_EQ(player->GetDriftScoreFactor(), 1.25f);
    EXPECT_EQ(computer->GetDriftScoreFactor(), 1.0f) << "only players' cars";
    EXPECT_EQ(unknown->GetDriftScoreFactor(), 1.0f) << "a car without its builds";

    // The computer's made-up drift score: 1500 less the range left by a rating of 0.3.
    computer->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
    // The hub's share of 1500 loses 300 x 0.7 = 210, which leaves about 1290 before rounding up.
    EXPECT_EQ(computer->GetPoints(), std::ceil(1500.0f - 300.0f * (1.0f - 0.3f)));
}

// A computer driver's made-up drift score reads its car only through the
// class rating, found between the ratings of its car's two builds where its
// car's level sits between their levels. No random spread: the score is the
// hub's share less the range the rating leaves.
TEST_F(RaceResults, TheMadeUpDriftScoreFollowsTheCarsClassRating) {
    const struct {
        float r3, r4;     // the stock and the high-end build's class ratings
        float p0, p1, p2; // the car's levels: stock, as built, high-end
        float rating;
        const char* what;
    } cases[] = {
        {0.5f, 1.0f, 0.25f, 0.25f, 0.75f, 0.5f, "a stock car: the stock build's rating"},
        {0.5f, 1.0f, 0.25f, 0.75f, 0.75f, 1.0f, "built to the top: the high-end build's"},
        {0.5f, 1.0f, 0.25f, 0.5f, 0.75f, 0.75f, "built half way: half way between"},
        {0.5f, 1.0f, 0.25f, 0.125f, 0.75f, 0.5f, "below the stock level: held at the stock rating"},
        {0.5f, 1.0f, 0.25f, 0.875f, 0.75f, 1.0f, "above the top level: held at the top rating"},
        {0.5f, 1.0f, 0.5f, 0.625f, 0.5f, 0.5f, "stock and top levels alike: no ramp, the stock rating"},
        {1.0f, 0.5f, 0.25f, 0.75f, 0.75f, 0.5f, "a high-end build rated lower: built up, it scores less"},
        {0.0f, 0.0f, 0.25f, 0.75f, 0.75f, 0.0f, "builds rated 0: the whole range comes off"},
    };
    for (const auto& c : cases) {
        const u32 car = stringhash32("drift_car");
        // The old pack is released before the next is built. Assigning directly would load the new
        // pack while the old one, with the same name and keys, was still in place.
        mPack.reset();
        mPack = std::make_unique<AttribTest::LoadedPack>(DriftTuningPack(20, car, c.r3, c.r4, 1.0f, 1.0f), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        NewStatus();
        Race(24);
        GRacerInfo* computer = Racer(false);
        computer->GetOpponent()->SetVehicleKey(car);
        // Built half way, for example: (0.5 - 0.25) / (0.75 - 0.25) = 0.5, so the rating is 0.75
        // and the score 1500 - 600 x 0.25 = 1350. The levels and ratings are all exact binary
        // fractions, so the comparison below can be exact.
        computer->GetOpponent()->SetPerformanceLevels(c.p0, c.p1, c.p2);
        computer->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
        // 1500, the share of 3000, less 600 (20 % of 3000) times what the rating leaves.
        EXPECT_EQ(computer->GetPoints(), 1500.0f - 600.0f * (1.0f - c.rating)) << c.what;
    }
    // A car whose builds are not known is rated 0, as builds rated 0 are.
    GRacerInfo* unknown = Racer(false);
    // The last case's pack is still loaded, so the range is still 20 %. A rating of 0 takes off
    // all of it: 1500 - 600 = 900.
    unknown->GetOpponent()->SetVehicleKey(stringhash32("no_such_car"));
    unknown->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
    EXPECT_EQ(unknown->GetPoints(), 900.0f);
}

// The sample disc's drift figures: the sample car's stock and high-end
// builds carry class ratings of their own, so a computer driver's car built
// up scores more than a stock one by as much as the random spread can make
// up, and every made-up score stays on the 3,000 scale. The car lot's cars
// of other builds have none and are rated 0.
TEST_F(RaceResults, TheSampleDriftCarsAreRatedByTheirBuilds) {
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    const u32 sample = Attrib::StringToKey(kltools::kSampleCarName);
    float stock = 0.0f, top = 0.0f;
    ASSERT_TRUE(GRaceTuning::ReadCarVehiclePair(sample, RaceTuningKeys::kVehicleClassRating, stock, top));
    EXPECT_EQ(stock, kltools::kSampleStockClassRating);
    EXPECT_EQ(top, kltools::kSampleHighEndClassRating);
    EXPECT_LT(stock, top) << "the high-end build rates higher";
    for (const char* lot : {kltools::kSampleFrontDriveCarName, kltools::kSampleAllDriveCarName})
        EXPECT_FALSE(GRaceTuning::ReadCarVehiclePair(Attrib::StringToKey(lot), RaceTuningKeys::kVehicleClassRating,
                                                     stock, top))
            << lot;

    // The searches start from the opposite ends of the scale, so the first score of each kind
    // replaces its start value.
    float lowestBuilt = 3000.0f, highestStock = 0.0f;
    for (int i = 0; i < 40; ++i) {
        // Stock and built-up cars take turns, one pair to a status, which keeps the number of
        // racers small. The seed is not set again between them, so the forty scores come from
        // successive draws rather than from one draw repeated.
        const bool built = i % 2 == 1;
        if (!built) {
            NewStatus();
            Race(24);
        }
        GRacerInfo* computer = Racer(false);
        computer->GetOpponent()->SetVehicleKey(sample);
        // A level equal to the stock level reads the stock build's rating, and one equal to the
        // top level reads the high-end build's, so each car has the rating of one build with
        // nothing in between.
        computer->GetOpponent()->SetPerformanceLevels(0.3f, built ? 0.6f : 0.3f, 0.6f);
        computer->ResolveRace(GRacerInfo::kExtrapolationTable, kCourseCompleted);
        const float points = computer->GetPoints();
        EXPECT_GT(points, 0.0f);
        EXPECT_LT(points, 3000.0f);
        if (built) lowestBuilt = std::min(lowestBuilt, points);
        else highestStock = std::max(highestStock, points);
    }
    // This compares the worst of the built-up cars with the best of the stock ones, so it holds
    // only if the gap between the two ratings covers the whole random spread.
    EXPECT_GE(lowestBuilt, highestStock) << "a built-up car's made-up score lies at or above every stock car's";
}

// ---- Target times ----

GTargetTimeTuning Targets() {
    // Each table has figures of its own, so a result tells which range was read: 2 to 10 for the
    // first hub, 1 to 3 for the sector players, 4 to 8 for the sector computers. With a base of
    // 100 s and nothing per kilometre, a delta of 6 is simply 6 s off the target, whatever the
    // route's length.
    GTargetTimeTuning t;
    for (int i = 0; i < 4; ++i) {
        t.mHubMin[i] = 2.0f + float(i);
        t.mHubMax[i] = 10.0f + float(i);
        t.mSSPlayerMin[i] = 1.0f;
        t.mSSPlayerMax[i] = 3.0f;
        t.mSSAIMin[i] = 4.0f;
        t.mSSAIMax[i] = 8.0f;
    }
    t.mBaseTime = 100.0f;
    t.mBaseTimePerKm = 0.0f;
    t.mSectorTighteningPercent = 50;
    t.mRandomSectorFactorPercent = 200.0f;
    return t;
}

TEST_F(RaceResults, DriftRacesGiveEveryOpponentNoTargetTime) {
    Race(25);
    GRacerInfo* r = Racer(false);
    // A target is put in first, so that reading 0 afterwards shows it was cleared and not just
    // never set.
    r->GetOpponent()->SetDynamicTargetTime(55.0f);
    mStatus->SetTargetTimesForAllRacers(Targets());
    EXPECT_EQ(r->GetOpponent()->GetDynamicTargetTime(), 0.0f);
}

TEST_F(RaceResults, ThePerformanceLevelPlacesTheDeltaInTheHubsRange) {
    Race(0, 0.0f);
    gRaceResultCalls.mEstimateLapTimes = nullptr; // estimate 0: the target is -base x delta / 100
    struct Case {
        float p0, p1, p2, delta;
        const char* what;
    } cases[] = {
        {0.4f, 0.2f, 0.8f, 2.0f, "below level 0: f = 0"},
        {0.4f, 0.9f, 0.8f, 10.0f, "above level 2: f = 1"},
        {0.4f, 0.6f, 0.8f, 6.0f, "halfway"},
        {0.5f, 0.5f, 0.5f, 2.0f, "equal levels 0 and 2: f = 0, no division by zero"},
    };
    GRacerInfo* r = Racer(false);
    for (const Case& c : cases) {
        // Halfway, for example: f = (0.6 - 0.4) / (0.8 - 0.4) = 0.5 and the delta is 2 + 0.5 x (10
        // - 2) = 6, which makes the target -6 s. The same opponent serves all the cases, because
        // each call works its target out anew.
        r->GetOpponent()->SetPerformanceLevels(c.p0, c.p1, c.p2);
        mStatus->SetTargetTimesForAllRacers(Targets());
        EXPECT_FLOAT_EQ(r->GetOpponent()->GetDynamicTargetTime(), -100.0f * c.delta / 100.0f) << c.what;
    }
}

TEST_F(RaceResults, AnOverrideForTheCarAppliesToEveryEventAndItsZeroMinimumKeepsTheRange) {
    Race(0, 0.0f);
    GTargetTimeTuning t = Targets();
    t.mNumOverrides = 2;
    t.mOverrides[0] = {0x1111u, "", 0.0f, 50.0f, 0.0f};   // zero minimum: the hub's range stays
    t.mOverrides[1] = {0x2222u, "", 20.0f, 30.0f, 5.0f};
    GRacerInfo* keep = Racer(false);
    keep->GetOpponent()->SetVehicleKey(0x1111u);
    GRacerInfo* over = Racer(false);
    over->GetOpponent()->SetVehicleKey(0x2222u);
    // The third car matches neither override, so it shows what the hub's range gives by itself.
    GRacerInfo* other = Racer(false);
    other->GetOpponent()->SetVehicleKey(0x3333u);
    float mn = 2.0f, mx = 10.0f, shift = 0.0f;
    // The range and the shift go in with the hub's values and are changed in place only when an
    // override applies. They are still the hub's after this call, so the same variables can go
    // into the next one.
    mStatus->CheckForTargetTimeOverride(t, keep->GetOpponent(), mn, mx, shift);
    EXPECT_EQ(mn, 2.0f);
    EXPECT_EQ(mx, 10.0f);
    mStatus->CheckForTargetTimeOverride(t, over->GetOpponent(), mn, mx, shift);
    EXPECT_EQ(mn, 20.0f);
    EXPECT_EQ(mx, 30.0f);
    EXPECT_EQ(shift, 5.0f);
    // Through the tuning's collection as the data holds it.
    LoadTuning(GResolveTuning(), t);
    mStatus->SetTargetTimesForAllRacers();
    EXPECT_FLOAT_EQ(keep->GetOpponent()->GetDynamicTargetTime(), -2.0f);
    // No levels are set, so the delta is the minimum of the range. For this car that is 20 plus
    // the shift of 5, and 25 % of the base of 100 s gives -25 s. The other two stay at the hub's
    // minimum of 2.
    EXPECT_FLOAT_EQ(over->GetOpponent()->GetDynamicTargetTime(), -25.0f);
    EXPECT_FLOAT_EQ(other->GetOpponent()->GetDynamicTargetTime(), -2.0f);
    const GTargetTimeTuning loaded = GTargetTimeTuning::Load();
    ASSERT_EQ(loaded.mNumOverrides, 2);
    EXPECT_STREQ(loaded.mOverrides[1].mEventID, "");
    EXPECT_EQ(loaded.mOverrides[1].mVehicleKey, 0x2222u);
}

TEST_F(RaceResults, ModeShiftsByRaceKindAndACarWithoutNitrousDragsSlower) {
    GTargetTimeTuning t;
    t.mDragShift = 2.0f;
    t.mDragNoNOSShift = 1.5f;
    t.mRiredChallengeShift = -1.0f;
    t.mTimeAttackShift = 4.0f;
    // Only the key 0x99 has no nitrous, so the two opponents differ in nothing that matters here
    // but this answer.
    gRaceResultCalls.mHasNitrous = [](u32 key) { return key != 0x99u; };
    GOpponent* withNOS = GOpponentManager::Get().CreateAIOpponent("a", 1);
    GOpponent* without = GOpponentManager::Get().CreateAIOpponent("b", 2);
    without->SetVehicleKey(0x99u);
    struct Case {
        int mType;
        const GOpponent* mOpponent;
        float mShift;
    } cases[] = {{16, withNOS, 2.0f}, {22, without, 3.5f}, {3, withNOS, -1.0f},
                 {13, withNOS, 4.0f}, {9, withNOS, 0.0f},  {23, withNOS, 0.0f}};
    for (const Case& c : cases) {
        Race(c.mType);
        // The shift starts from 0 for each case, so what is read is this kind's share alone. A
        // drag race without nitrous adds both figures: 2 + 1.5 = 3.5.
        float shift = 0.0f;
        mStatus->CheckForModeOverride(t, c.mOpponent, shift);
        EXPECT_EQ(shift, c.mShift) << "type " << c.mType;
    }
}

TEST_F(RaceResults, TimeAttackTakesAShareOfTheBaseOffOneLapsEstimate) {
    Race(12, 0.0f, 3);
    GTargetTimeTuning t = Targets();
    // The level equals the stock level, so the delta is the hub's minimum of 2, and this shift
    // raises it to 3. With the base divided over three laps the target is -(33.33 x 3 %) = -1 s.
    t.mTimeAttackShift = 1.0f;
    GRacerInfo* r = Racer(false);
    r->GetOpponent()->SetPerformanceLevels(0.0f, 0.0f, 1.0f);
    mStatus->SetTargetTimesForAllRacers(t);
    // No car, so no lap estimate (the racer test has one): 0 - (100 / 3) x (2 + 1) / 100.
    EXPECT_FLOAT_EQ(r->GetOpponent()->GetDynamicTargetTime(), 0.0f - (100.0f / 3.0f) * 3.0f / 100.0f);
}

TEST_F(RaceResults, AHumanInASectorRaceDrawsNoRandomSectors) {
    Race(9, 0.0f);
    GTargetTimeTuning t = Targets();
    GRacerInfo* human = Racer(true);
    human->GetOpponent()->SetPerformanceLevels(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) human->SetSectorDynamicTargetTime(i, 20.0f);
    human->SetSectorDynamicTargetTime(3, 0.0f);
    // The seed itself is compared, which catches even a draw whose result would not have been
    // used.
    const unsigned before = bDefaultSeed;
    // The cut is a percentage of the base time: 4 x 50 % = 2 % of 100 s takes 2 s off each target
    // of 20 s.
    mStatus->SetTargetTimesForAllRacers(t);
    EXPECT_EQ(bDefaultSeed, before) << "no draws";
    // No hub: the easy pair of the computer table, 4 at f = 0; cut 4 x 50 %.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(human->GetSectorDynamicTargetTime(i), 18.0f);
    EXPECT_EQ(human->GetSectorDynamicTargetTime(3), 0.0f) << "only positive targets are cut";

    GRacerInfo* computer = Racer(false);
    computer->GetOpponent()->SetPerformanceLevels(0.0f, 0.0f, 1.0f);
    // The sector targets are cut in place, so they are set again before the second call. The
    // human's go to 0, which keeps them out of the cut.
    for (int i = 0; i < 4; ++i) computer->SetSectorDynamicTargetTime(i, 20.0f);
    for (int i = 0; i < 4; ++i) human->SetSectorDynamicTargetTime(i, 0.0f);
    unsigned copy = bDefaultSeed;
    // Two sectors are drawn for the computer, and in these the tuned 200 % doubles the cut from 2
    // s to 4 s. Both draws may name the same sector; it is then still cut by 4 s, and the other
    // three by 2 s.
    const int a = bRandom(4, &copy), b = bRandom(4, &copy);
    mStatus->SetTargetTimesForAllRacers(t);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(computer->GetSectorDynamicTargetTime(i), i == a || i == b ? 16.0f : 18.0f) << i;
}

// ---- Adaptive difficulty ----

TEST_F(RaceResults, SplitScreenNeverMovesTheDifficulty) {
    Race(0);
    // A win with the computer at 92 % raises the difficulty by 0.2 when there is one local player,
    // as the next test shows. Here it is the second player alone that keeps it at 0.
    Racer(true, 100.0f)->FinishRace(kCourseCompleted);
    mStatus->GetRacerInfo(0)->SetRanking(1);
    Racer(false, 92.0f);
    Sim::gMainCalls.mCountLocalPlayers = [] { return 2; };
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    EXPECT_EQ(mStatus->GetAdaptiveDifficutly(), 0.0f);
    EXPECT_FALSE(mStatus->GetAdaptiveUpdatedThisRace());
}

TEST_F(RaceResults, AWinsMarginRaisesTheDifficultyOnceAndALossLowersItToTheFloor) {
    float stored = 0.0f;
    static float* sStored;
    // The hook's lambda captures nothing, so the address of the local variable reaches it through
    // a static pointer. That address is good only while this test body runs.
    sStored = &stored;
    gRaceResultCalls.mSetAdaptiveDifficulty = [](float v) { *sStored = v; };
    Race(0);
    GRacerInfo* human = Racer(true, 100.0f);
    human->FinishRace(kCourseCompleted);
    human->SetRanking(1);
    Racer(false, 92.0f);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), 0.2f);
    EXPECT_FLOAT_EQ(stored, 0.2f);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), 0.2f) << "one update per race";

    // A new race: the computer wins, the human is at 80 %.
    mStatus->ClearRacers();
    GOpponentManager::Get().RemoveAllOpponents();
    // SetRacing() opens a new race for the difficulty. Without it the update already made in the
    // race above would block this one.
    mStatus->SetRacing();
    // Back to 0, so that the drop for the loss is measured by itself and not from the 0.2 won
    // before.
    mStatus->SetAdaptiveDifficulty(0.0f);
    Racer(true, 80.0f);
    GRacerInfo* winner = Racer(false, 100.0f);
    winner->FinishRace(kCourseCompleted);
    winner->SetRanking(1);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), -0.32f);

    mStatus->SetRacing();
    // Starting at -0.9 leaves only 0.1 down to the floor, less than the loss takes off. The value
    // passed to the hook is the held one as well, not the sum below -1.
    mStatus->SetAdaptiveDifficulty(-0.9f);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_KnockedOut, nullptr);
    EXPECT_EQ(mStatus->GetAdaptiveDifficutly(), -1.0f) << "held at the floor";
    EXPECT_EQ(stored, -1.0f);
}

TEST_F(RaceResults, ARestartBehindTheBestComputerLowersTheDifficulty) {
    Race(0);
    Racer(true, 50.0f);
    Racer(false, 53.0f); // 150 m ahead of 5,000 m
    // This computer is behind the player and must not count: the comparison is with the best
    // computer, at 53 %.
    Racer(false, 20.0f);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Restart, nullptr);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), -0.1f);
    // Outside the career D reads 0 and nothing moves.
    mStatus->SetRacing();
    mStatus->SetRaceContext(0);
    EXPECT_EQ(mStatus->GetAdaptiveDifficutly(), 0.0f);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Restart, nullptr);
    // The getter answers 0 outside the career without losing the value, so -0.1 is back as soon as
    // the context is.
    mStatus->SetRaceContext(GRace::kRaceContext_Career);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), -0.1f);
}

TEST_F(RaceResults, WrecksCountOnlyForThePlayerAndAPointsRaceComparesPoints) {
    Race(0);
    FakeSimable playerCar(true), computerCar(false);
    Racer(true, 50.0f);
    Racer(false, 53.0f);
    // The computer's wreck must not use up the race's single update either, because the player's
    // wreck two lines below still has to count in the same race.
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Destroyed, &computerCar);
    EXPECT_FALSE(mStatus->GetAdaptiveUpdatedThisRace()) << "a computer car's wreck tells nothing";
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_EngineBlown, &playerCar);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), -0.1f);

    // Type 34: everyone finished; the human's 110 points against 100 lift D by 0.2 x Ramp(0.0909, 0.05, 0.2).
    mStatus->ClearRacers();
    GOpponentManager::Get().RemoveAllOpponents();
    mStatus->SetRacing();
    mStatus->SetAdaptiveDifficulty(0.0f);
    Race(34);
    GRacerInfo* human = Racer(true, 100.0f);
    GRacerInfo* computer = Racer(false, 100.0f);
    human->SetPoints(110.0f);
    computer->SetPoints(100.0f);
    // The human already leads on points, but the result is not settled until both have finished.
    // This early call changes nothing and leaves the update free for the one after the finishes.
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    EXPECT_FALSE(mStatus->GetAdaptiveUpdatedThisRace()) << "not everyone has finished";
    human->FinishRace(kCourseCompleted);
    computer->FinishRace(kCourseCompleted);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    // The lead is taken as a share of the human's 110 points: 10 / 110 = 0.0909. The ramp puts
    // that at (0.0909 - 0.05) / 0.15 = 0.27, so the difficulty rises by about 0.055.
    const float r = 10.0f / 110.0f;
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), 0.2f * (r - 0.05f) / 0.15f);

    // A human over, not finished and busted changes nothing at all.
    mStatus->ClearRacers();
    GOpponentManager::Get().RemoveAllOpponents();
    mStatus->SetRacing();
    mStatus->SetAdaptiveDifficulty(0.0f);
    Race(0);
    GRacerInfo* busted = Racer(true, 40.0f);
    busted->SetFinishReason(0x8Au);
    GRacerInfo* winner = Racer(false, 100.0f);
    winner->FinishRace(kCourseCompleted);
    winner->SetRanking(1);
    // A computer has won and the human is far behind, which lowered the difficulty in the earlier
    // test. The finish reason alone makes this race not count.
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, nullptr);
    EXPECT_EQ(mStatus->GetAdaptiveDifficutly(), 0.0f);
    EXPECT_FALSE(mStatus->GetAdaptiveUpdatedThisRace());
}

TEST(CatchUpTables, ParseArrayCountsDoublesAndResamples) {
    float out[11] = {};
    // The two spaces before the last number count as one separator, so no empty value appears
    // between them.
    EXPECT_EQ(ParseArray("0.2 0.5  1.5", out, 11), 3);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 1.5f);
    // A single number is stored twice and counted as 2, which gives a table with a start and an
    // end.
    EXPECT_EQ(ParseArray("5", out, 11), 2);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[1], 5.0f);
    // Thirteen numbers do not fit in eleven places, so the list is resampled over its whole length
    // instead of cut off: place k reads point k x 12 / 10, and the last place still holds the last
    // number, 24.
    EXPECT_EQ(ParseArray("0,1,2,3,4,5,6,7,8,9,10,11,24", out, 11), 11);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[10], 24.0f);
    EXPECT_FLOAT_EQ(out[5], 6.0f) << "place 5 of 0..10 is point 6 of 0..12";
    // Empty and null text both give a count of 0, which a caller can use to tell that there is no
    // table.
    EXPECT_EQ(ParseArray("", out, 11), 0);
    EXPECT_EQ(ParseArray(nullptr, out, 11), 0);

    struct Case {
        const char* mText;
        float mValue;
    } cases[] = {{"12.5", 12.5f}, {"-3.25", -3.25f}, {"1-2", 102.0f}, {"1.2.5", 1.25f}, {".5", 0.5f}};
    // Only a leading minus is a sign. Inside a number it takes up a place like the digit 0, so
    // "1-2" reads as 102, and a second point is passed over, so "1.2.5" reads as 1.25.
    for (const Case& c : cases) {
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.mText);
        EXPECT_FLOAT_EQ(ParseFloat(text), c.mValue) << c.mText;
    }
}

TEST_F(RaceResults, CatchUpDataWithoutARaceIsTheDefault) {
    mStatus->MakeCatchUpData();
    const GRaceStatus::CatchUpData& c = mStatus->GetCatchUpData();
    EXPECT_EQ(c.mSkillCount, 2);
    EXPECT_EQ(c.mSkill[1], 0.2f);
    EXPECT_EQ(c.mSpreadCount, 2);
    EXPECT_EQ(c.mSpread[0], 1000.0f);
    EXPECT_EQ(c.mIntegral, 0.00005f);
    // The single spread figure is doubled by the table rule, so place 1 holds 500 as well.
    mStatus->ParseCatchUpData("0.1 0.3", "500");
    EXPECT_EQ(mStatus->GetCatchUpData().mSkillCount, 2);
    EXPECT_EQ(mStatus->GetCatchUpData().mSpread[1], 500.0f);
}

// The difficulty lives in the career record: read when a race is set up,
// written back when a wreck of the player's car moves it.
TEST_F(RaceResults, TheCareerRecordKeepsTheDifficultyFromRaceToRace) {
    gTheDALManager.Init();
    {
        ScopedGame game;
        // The record holds the difficulty as an integer with 32767 as full scale: 16384 / 32767 is
        // 0.50002, which is why the comparisons allow 1e-4.
        game.mGame.mRecord.mAdaptiveDifficulty = 16384; // 0.5 of full scale
        // The record was changed after the fixture had made its status, so the value has to be
        // fetched explicitly here.
        mStatus->SyncronizeAdaptiveBonus();
        EXPECT_NEAR(mStatus->GetAdaptiveDifficutly(), 0.5f, 1e-4f);
        Race(0);
        FakeSimable playerCar(true);
        Racer(true, 50.0f);
        Racer(false, 53.0f); // 150 m ahead of 5,000 m: D falls by 0.1
        mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Destroyed, &playerCar);
        // Read from the record and not from the status, so this shows that the update was written
        // back: 0.5 - 0.1 = 0.4 of full scale.
        EXPECT_NEAR(float(game.mGame.mRecord.mAdaptiveDifficulty) / 32767.0f, 0.4f, 1e-4f);
        {
            // This status is not told to synchronise; taking it up in the career context is enough
            // to read the stored value.
            GRaceStatus next;
            next.SetRaceContext(GRace::kRaceContext_Career);
            EXPECT_NEAR(next.GetAdaptiveDifficutly(), 0.4f, 1e-4f) << "the next race starts from the career's value";
        }
        // Points the shared fObj at the fixture's status again, now that the inner one is gone.
        GRaceStatus::fObj = mStatus.get();
    }
    // The interfaces are released only after the block above has closed and the scoped game with
    // its career record has ended.
    gTheDALManager.ReleaseInterfaces();
}

} // namespace
