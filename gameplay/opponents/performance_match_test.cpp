// Performance matching over tuning written by the tools writer: the event
// range, the one-time tune shift, the multi-class grid places, the clamp and
// data outside the tables; draws from a seeded bRandom.
#include "gameplay/opponents/performance_match.h"

#include "foundation/math/bmath.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/objects/presentation_test_support.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/race_tuning.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/event_tuning_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using PM = GPerformanceMatchManager;

// Writes matching tuning into an attribute pack in memory, loads it and checks the shifts and
// clamps that come out of it. Load builds the pack from a tuning structure and runs Init, after
// which a test sets its race values and asks for shifts. The matching state, the random seed and
// the call tables are global, so the fixture and the tests put them back or set them afresh. The
// last tests go further, through the computer car's own MakeMatch and the sample pack.
class PerformanceMatch : public AttribTest::Fixture {
protected:
    // The seed is fixed so that each run draws the same numbers; the old one is kept for TearDown.
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mSeed = bDefaultSeed;
        bDefaultSeed = 0x13579BDFu;
    }
    // The pack is released before the base fixture goes down, and Init comes last: run while the
    // pack was still loaded, it would read the same tuning again.
    void TearDown() override {
        bDefaultSeed = mSeed;
        mPack.reset();
        AttribTest::Fixture::TearDown();
        PM::Init(); // no tuning: the tables read 0 again for the next test
    }
    // A failed assertion here only leaves Load, not the test that called it. The pack is kept in
    // mPack because tests call Init again later and need the tuning still loaded.
    void Load(const GPerformanceMatchTuning& m) {
        kltools::VaultWriter w("db");
        w.AddDatabase(kltools::kEventTuningClassCount, {{"float", 4}, {"int", 4}});
        kltools::AddEventTuning(w, m, GEventResultsTuning());
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        PM::Init();
    }
    // Neighbouring entries differ, so a table read with the wrong index or with its bounds swapped
    // shows up in the results.
    static GPerformanceMatchTuning Tuning() {
        GPerformanceMatchTuning m;
        m.mMulticlassShift = 7;
        const int32_t type[4] = {1, 2, 3, 4};
        const int32_t shift[4][2] = {{-50, 50}, {-20, -10}, {30, 40}, {100, 200}};
        const float clamp[4][2] = {{0.1f, 0.5f}, {0.4f, 0.9f}, {0.2f, 0.3f}, {0.6f, 1.0f}};
        for (int i = 0; i < 4; ++i) {
            m.mOpponentTypeShift[i] = type[i];
            for (int j = 0; j < 2; ++j) m.mDifficultyShift[i][j] = shift[i][j], m.mDifficultyClamp[i][j] = clamp[i][j];
        }
        return m;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    unsigned mSeed = 0;
};

TEST_F(PerformanceMatch, InitReadsTheTuningAndClearsTheRaceOnlyValues) {
    Load(Tuning());
    PM::SetEventMinPercent(3);
    PM::SetTuneShiftPercent(9);
    // Written straight into the state, to show that Init clears the grid places as well as the
    // values that have setters.
    PM::GetState().mGridPlaceShift[4] = 11;
    PM::Init();
    const PM::State& s = PM::GetState();
    EXPECT_EQ(s.mEventMinPercent, 0);
    EXPECT_EQ(s.mTuneShiftPercent, 0);
    EXPECT_EQ(s.mTuneShiftUsesLeft, 1);
    EXPECT_EQ(s.mGridPlaceShift[4], 0);
    EXPECT_EQ(s.mMulticlassShift, 7);
    EXPECT_EQ(s.mOpponentTypeShift[3], 4);
    EXPECT_EQ(s.mDifficultyShift[2].mMin, 30);
    EXPECT_EQ(s.mDifficultyShift[2].mMax, 40);
    EXPECT_FLOAT_EQ(s.mDifficultyClamp[1].mMin, 0.4f);
    EXPECT_FLOAT_EQ(s.mDifficultyClamp[1].mMax, 0.9f);
}

TEST_F(PerformanceMatch, AnEventRangeReplacesTheDifficultyRangeButBothAreDrawn) {
    GPerformanceMatchTuning m = Tuning();
    // With type 0 at 0 and grid place 9 off the grid, the shift is the drawn number alone.
    m.mOpponentTypeShift[0] = 0;
    Load(m);
    PM::SetEventMinPercent(5);
    PM::SetEventMaxPercent(10);
    // One entry for each value the range 5 to 10 can give, which is 5 to 9; 200 draws must hit
    // them all.
    bool seen[5] = {};
    for (int i = 0; i < 200; ++i) {
        unsigned expectSeed = bDefaultSeed;
        // The bounds are the spreads: -50 to 50 is 100, and the event's 5 to 10 is 5. The copy of
        // the seed goes through the same two draws as GetShift and must end up equal to the global
        // one.
        bRandom(100, &expectSeed); // the difficulty's draw, made and dropped
        bRandom(5, &expectSeed);
        const int shift = PM::GetShift(GRace::Difficulty(0), 0, 9);
        ASSERT_GE(shift, 5);
        ASSERT_LE(shift, 9);
        seen[shift - 5] = true;
        ASSERT_EQ(bDefaultSeed, expectSeed) << "two draws per shift";
    }
    for (bool s : seen) EXPECT_TRUE(s);
    // Without the override the difficulty's range stands.
    PM::Init();
    // Init has set the event range back to 0, so difficulty 1 draws from -20 to -10, with -10
    // itself left out.
    for (int i = 0; i < 50; ++i) {
        const int shift = PM::GetShift(GRace::Difficulty(1), 0, 9);
        ASSERT_GE(shift, -20);
        ASSERT_LE(shift, -11);
    }
}

TEST_F(PerformanceMatch, OneTuneShiftReachesOnlyTheFirstCarAfterInit) {
    GPerformanceMatchTuning m;
    m.mOpponentTypeShift[2] = 5;
    Load(m); // empty ranges: nothing random
    PM::SetTuneShiftPercent(20);
    // 0 from the empty range, 5 for type 2 and 20 from the tune shift make 25. This call spends
    // the single use.
    EXPECT_EQ(PM::GetShift(GRace::Difficulty(0), 2, 0), 25);
    EXPECT_EQ(PM::GetShift(GRace::Difficulty(0), 2, 1), 5) << "the second car goes without it";
    PM::Init();
    PM::SetTuneShiftPercent(-10);
    EXPECT_EQ(PM::GetShift(GRace::Difficulty(0), 0, 0), -10) << "the next race's preparation gives one use again";
}

TEST_F(PerformanceMatch, MulticlassGroupsMoveTheGridPlacesOfTheGroupsNotFlagged) {
    GPerformanceMatchTuning m;
    m.mMulticlassShift = 6;
    Load(m);
    // Two groups of three places. An unflagged group 0 moves down by 6, an unflagged group 1 moves
    // up by 6, and a flagged group stays.
    const struct {
        bool mGroups[2];
        int mShift[6];
    } cases[] = {{{true, false}, {0, 0, 0, 6, 6, 6}}, {{false, true}, {-6, -6, -6, 0, 0, 0}},
                 {{true, true}, {0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        // Needed for each case, as the groups add to the place shifts: without it the second case
        // would read -6, -6, -6, 6, 6, 6.
        PM::Init();
        PM::SetMulticlassGroups(c.mGroups, 3);
        for (unsigned place = 0; place < 6; ++place)
            EXPECT_EQ(PM::GetShift(GRace::Difficulty(0), 0, place), c.mShift[place])
                << c.mGroups[0] << c.mGroups[1] << " place " << place;
    }
}

TEST_F(PerformanceMatch, ClampPerformanceKeepsTheDifficultysRange) {
    Load(Tuning());
    // One level above, one below and one inside difficulty 1's range of 0.4 to 0.9.
    const struct {
        float mIn, mOut;
    } cases[] = {{0.95f, 0.9f}, {0.2f, 0.4f}, {0.6f, 0.6f}};
    for (const auto& c : cases) {
        float level = c.mIn;
        PM::ClampPerformance(GRace::Difficulty(1), level);
        EXPECT_FLOAT_EQ(level, c.mOut) << c.mIn;
    }
}

TEST_F(PerformanceMatch, DataOutsideTheTablesReadsAsTheFirstEntry) {
    Load(Tuning());
    // Makes a wrong fallback visible: if grid number -1 were read as place 0, the shift would be
    // near 1000.
    PM::GetState().mGridPlaceShift[0] = 1000;
    // Difficulty 0 ranges over -50..49 and type 0 adds 1; a grid number off
    // the grid adds no place shift.
    for (int i = 0; i < 50; ++i) {
        const int shift = PM::GetShiftCall(7, -3, -1);
        ASSERT_GE(shift, -49);
        ASSERT_LE(shift, 50);
    }
    // Difficulty 12 falls back to entry 0, whose maximum 0.5 cuts 0.9 down.
    EXPECT_FLOAT_EQ(PM::ClampCall(12, 0.9f), 0.5f) << "difficulty 0's clamp";
    EXPECT_FLOAT_EQ(PM::ClampCall(-1, 0.0f), 0.1f);
}

TEST_F(PerformanceMatch, ComputerCarsAreMatchedThroughTheInstalledTables) {
    GPerformanceMatchTuning m;
    m.mOpponentTypeShift[3] = 50;
    m.mDifficultyClamp[2][0] = 0.0f, m.mDifficultyClamp[2][1] = 0.7f;
    Load(m);
    // The calls are set here again, so the result does not depend on what another test left in the
    // global table.
    gPerformanceMatchCalls.mGetShift = &PM::GetShiftCall;
    gPerformanceMatchCalls.mClampPerformance = &PM::ClampCall;
    gPerformanceMatchCalls.mAveragePlayerPerformance = [] { return 0.6f; };
    // The 2 selects the difficulty with the 0.7 maximum and the 3 the opponent type with 50
    // percent: 0.6 x 1.5 is 0.9, which is cut to 0.7.
    const GPerformanceMatch clamped = GArtificalOpponent::MakeMatch(true, 1, 2, 3, 0, 0);
    EXPECT_TRUE(clamped.mEnabled);
    EXPECT_FLOAT_EQ(clamped.mTarget, 0.7f) << "0.6 + 50 % is 0.9, clamped";
    const GPerformanceMatch free = GArtificalOpponent::MakeMatch(true, 1, 2, 3, 0, 2);
    EXPECT_FLOAT_EQ(free.mTarget, 0.9f) << "handicap mode 2 goes unclamped";
    gPerformanceMatchCalls.mAveragePlayerPerformance = nullptr;
}

TEST_F(PerformanceMatch, TheSampleDiscCarriesTheMatchingAndTheResultsTuning) {
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    PM::Init();
    const PM::State& s = PM::GetState();
    EXPECT_EQ(s.mMulticlassShift, 10);
    EXPECT_EQ(s.mOpponentTypeShift[3], 10);
    EXPECT_EQ(s.mDifficultyShift[0].mMin, -15);
    EXPECT_EQ(s.mDifficultyShift[3].mMax, 10);
    EXPECT_FLOAT_EQ(s.mDifficultyClamp[2].mMin, 0.4f);
    EXPECT_FLOAT_EQ(s.mDifficultyClamp[1].mMax, 0.9f);
    // The results: points by rank and the full no-damage bonus of an intact car.
    const GRacerInfo::GRacerHeatStats second{2, -1, 0, 0.0f, 0.0f, 0.0f, GRacerFinish::kCourseCompleted};
    GRacerInfo::GRacerPoints points{};
    GEvent::CalculatePoints(nullptr, &points, &second, nullptr);
    EXPECT_EQ(points.mRankingPoints, 700);
    EXPECT_EQ(points.mDamageBonus, 250);
    EXPECT_EQ(points.mEventBonus, 0);
}

// The game matches computer cars to the race status's players: the mean
// rating of every player's car, the shift from the tuning on top.
TEST_F(PerformanceMatch, ComputerCarsAreMatchedToTheRatedPlayersOfTheRace) {
    GPerformanceMatchTuning m;
    m.mOpponentTypeShift[1] = 25;
    Load(m);
    GRaceStatus status;
    PresentationSupport::DamageCar first, second;
    PresentationSupport::TestPlayer one(0), two(1);
    one.mCar = &first, two.mCar = &second;
    one.AddToList(PLAYER_ALL);
    two.AddToList(PLAYER_ALL);
    // A lambda that becomes a plain function pointer can't capture, but it can name a static; that
    // is how it tells the two cars apart.
    static PresentationSupport::DamageCar* sFirst;
    sFirst = &first;
    gRaceResultCalls.mPlayerCarRating = [](ISimable* car, int, int, float& rating) {
        rating = car == sFirst ? 0.4f : 0.6f;
        return true;
    };
    // The mean of 0.4 and 0.6.
    EXPECT_FLOAT_EQ(GRaceStatus::AveragePlayerPerformanceOfRace(), 0.5f);
    const auto saved = gPerformanceMatchCalls;
    gPerformanceMatchCalls.mGetShift = &PM::GetShiftCall;
    gPerformanceMatchCalls.mClampPerformance = &PM::ClampCall;
    gPerformanceMatchCalls.mAveragePlayerPerformance = &GRaceStatus::AveragePlayerPerformanceOfRace;
    // Type 1 gives 0.5 x 1.25 = 0.625. Handicap mode 2 goes without the clamp, which this tuning
    // does not set.
    const GPerformanceMatch match = GArtificalOpponent::MakeMatch(true, 36, 0, 1, 0, 2);
    EXPECT_TRUE(match.mEnabled);
    EXPECT_FLOAT_EQ(match.mTarget, 0.625f) << "0.5 raised by the opponent type's 25 %";
    gRaceResultCalls.mPlayerCarRating = nullptr;
    EXPECT_FALSE(GArtificalOpponent::MakeMatch(true, 36, 0, 1, 0, 2).mEnabled) << "no rated player car, no match";
    gPerformanceMatchCalls = saved;
}

} // namespace
