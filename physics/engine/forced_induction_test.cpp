// The forced induction by type (none, a turbo spooling in time with its
// blow-off valve, a supercharger losing breath at the red line), the boost
// pressure's rate limit, and the nitrous bottles with their recovery.
#include "physics/engine/forced_induction.h"

#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/engine.h"
#include "tools/attrib/engine_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ForcedInductionTests {

namespace {

using Attrib::Gen::ForcedInductionLayout;
using Attrib::Gen::NosLayout;
// Steps the induction and nitrous models at 60 Hz and checks their rates, thresholds and durations
// against figures worked out by hand. Each test calls Load first, which writes a small database,
// loads it and points the vehicle, induction and nitrous handles at it. The test then calls Update
// once per tick and reads the getters. The handles refer to data in the loaded pack, so the pack
// has to outlive them. Many tolerances are a few ticks wide, because a duration can only be
// measured in whole steps.
constexpr float kTick = 1.0f / 60.0f;

class EngineBoost : public AttribTest::Fixture {
protected:
    void TearDown() override {
        // Every handle goes before the database does.
        mVehicle = Attrib::Gen::vehicle(static_cast<const Attrib::Collection*>(nullptr), 0);
        mInduction.SetInduction(Attrib::Gen::forced_induction(static_cast<const Attrib::Collection*>(nullptr), 0));
        mNitrous.SetAttributes(Attrib::Gen::nos(static_cast<const Attrib::Collection*>(nullptr), 0));
        mPack.reset();
        Fixture::TearDown();
    }
    // One car: the sample vehicle with induction gains, one induction and one nitrous collection.
    void Load(const ForcedInductionLayout& induction, const NosLayout& nos) {
        mPack.reset();
        kltools::VaultWriter w("db");
        w.AddDatabase(4, {{"float", 4}, {"Attrib::RefSpec", 12}});
        kltools::AddVehicleClasses(w);
        kltools::VehicleSpec car = kltools::SampleVehicleSpec();
        auto& l = *reinterpret_cast<Attrib::Gen::VehicleLayout*>(car.mLayout.data());
        // The spec keeps its layout as raw bytes, hence the cast. The gains must be in place
        // before AddVehicleCollection writes the car out.
        l.INDUCTION_GAIN_LOW = 0.2f, l.INDUCTION_GAIN_REDLINE = 0.4f;
        kltools::AddVehicleCollection(w, car);
        kltools::AddEngineClasses(w);
        // Both collections use the name "test"; they belong to different classes, so the two
        // lookups below do not collide.
        w.AddCollection(kltools::ForcedInductionCollectionSpec("test", induction));
        w.AddCollection(kltools::NosCollectionSpec("test", nos));
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // A failed ASSERT returns from Load only, not from the test that called it, so the test
        // body still runs after the failure is recorded.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mVehicle = Attrib::Gen::vehicle(stringhash32(kltools::kSampleCarName), 0);
        mInduction.SetInduction(Attrib::Gen::forced_induction(stringhash32("test"), 0));
        mNitrous.SetAttributes(Attrib::Gen::nos(stringhash32("test"), 0));
        ASSERT_NE(mInduction.GetInduction().GetConstCollection(), nullptr);
    }
    // Declared before the handles because members are destroyed in reverse order: the pack then
    // goes last even if TearDown did not run.
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    Attrib::Gen::vehicle mVehicle{static_cast<const Attrib::Collection*>(nullptr), 0};
    ForcedInduction mInduction;
    Nitrous mNitrous;
};

ForcedInductionLayout Induction(int type) {
    ForcedInductionLayout l{};
    l.TYPE = type, l.PSI_MAX = 12.0f, l.SPOOL_TIME = 1.0f, l.HAS_BLOWOFF = 1;
    l.BOOST_START = 0.3f, l.THROTTLE_LOW = 0.1f, l.THROTTLE_HIGH = 0.9f;
    return l;
}

TEST_F(EngineBoost, NoInductionStaysAtZero) {
    Load(Induction(0), NosLayout{});
    // Two seconds at full throttle, long enough for a working turbo to spool up. The zeros are
    // compared exactly since nothing may have moved at all.
    for (int i = 0; i < 120; ++i) mInduction.Update(mVehicle, 6000.0f, 1.0f, true, kTick);
    EXPECT_EQ(mInduction.GetRelativeTorqueGain(), 0.0f);
    EXPECT_EQ(mInduction.GetCurrentPSI(), 0.0f);
    EXPECT_EQ(mInduction.GetSpool(), 0.0f);
    EXPECT_EQ(mInduction.GetInductionType(), 0);
}

TEST_F(EngineBoost, ATurboSpoolsToTheWastegateThenSlowlyAndBlowsOffOnRelease) {
    Load(Induction(1), NosLayout{});
    // The cap of 200 ticks turns a spool that never rises into a failed check instead of an
    // endless loop.
    int ticks = 0;
    while (mInduction.GetSpool() < 0.91f && ticks < 200) mInduction.Update(mVehicle, 5000.0f, 1.0f, true, kTick), ++ticks;
    EXPECT_NEAR(ticks * kTick, 0.91f, 1.5f * kTick); // linear over the spool time
    // The wastegate is still shut on the tick that takes the spool past 0.91 and opens on the next
    // Update, so the order of these checks matters.
    EXPECT_FALSE(mInduction.IsWastegateOpened());
    mInduction.Update(mVehicle, 5000.0f, 1.0f, true, kTick);
    EXPECT_TRUE(mInduction.IsWastegateOpened());
    const float before = mInduction.GetSpool();
    mInduction.Update(mVehicle, 5000.0f, 1.0f, true, kTick);
    // Past the wastegate the spool gains 0.15 a second, or 0.0025 a tick, against 0.0167 before
    // it.
    EXPECT_NEAR(mInduction.GetSpool() - before, 0.15f * kTick, 1e-5f);
    // The last 0.09 of spool needs about 0.6 s, or 36 ticks, at the slow rate, so 200 ticks leave
    // ample room for both spool and pressure to settle.
    for (int i = 0; i < 200; ++i) mInduction.Update(mVehicle, 5000.0f, 1.0f, true, kTick);
    EXPECT_FLOAT_EQ(mInduction.GetSpool(), 1.0f);
    EXPECT_NEAR(mInduction.GetCurrentPSI(), 12.0f, 1e-4f);
    EXPECT_GT(mInduction.GetRelativeTorqueGain(), 0.0f);

    // Off the throttle: the valve opens, the target falls to 0, the spool at the full rate.
    mInduction.Update(mVehicle, 5000.0f, 0.0f, true, kTick);
    EXPECT_TRUE(mInduction.IsBlowoffOpened());
    int open = 0;
    // The previous tick's values are kept so that each step can be checked against the one before.
    float spool = mInduction.GetSpool(), psi = mInduction.GetCurrentPSI(), psiWhileOpen = psi;
    while (mInduction.IsBlowoffOpened() && open < 200) {
        mInduction.Update(mVehicle, 5000.0f, 0.0f, true, kTick);
        ++open;
        // The rates are checked only on ticks that end with the valve still open; the tick that
        // closes it is left out.
        if (mInduction.IsBlowoffOpened()) {
            // The spool drops by a full 1/60 a tick, or by whatever is left once less than that
            // remains.
            EXPECT_NEAR(spool - mInduction.GetSpool(), std::min(spool, kTick), 1e-5f);
            // Pressure must fall by at least 0.5 psi a tick until it reaches 0. From 12 psi that
            // takes 24 ticks, well inside the 36 ticks (0.6 s) the valve stays open.
            EXPECT_LE(mInduction.GetCurrentPSI(), std::max(psi - 30.0f * kTick, 0.0f) + 1e-4f);
            psiWhileOpen = mInduction.GetCurrentPSI();
        }
        spool = mInduction.GetSpool(), psi = mInduction.GetCurrentPSI();
    }
    EXPECT_GE(open * kTick, 0.6f - 1e-4f);
    EXPECT_EQ(psiWhileOpen, 0.0f); // the target was 0 all the while
}

TEST_F(EngineBoost, ASuperchargerLosesAQuarterAtTheRedLine) {
    Load(Induction(2), NosLayout{});
    // Two seconds per engine speed outlasts the pressure's rate limit, so the reading afterwards
    // is the target itself and not a value on its way there.
    auto settle = [&](float rpm) {
        for (int i = 0; i < 120; ++i) mInduction.Update(mVehicle, rpm, 1.0f, true, kTick);
    };
    // 6510 rpm still gives the full 12 psi; at 7000 rpm a quarter is gone and 9 psi remain.
    settle(0.93f * 7000.0f);
    const float psiAt93 = mInduction.GetCurrentPSI();
    EXPECT_NEAR(psiAt93, 12.0f, 1e-4f);
    settle(7000.0f);
    EXPECT_NEAR(mInduction.GetCurrentPSI(), 0.75f * psiAt93, 1e-4f);
    // The gain follows the pressure: three quarters of the red line gain of 0.4 set in Load, which
    // is 0.3.
    EXPECT_NEAR(mInduction.GetRelativeTorqueGain(), 0.75f * 0.4f, 1e-5f);
    // Half throttle between the thresholds lets part of the boost through.
    settle(3000.0f);
    for (int i = 0; i < 120; ++i) mInduction.Update(mVehicle, 3000.0f, 0.55f, true, kTick);
    EXPECT_NEAR(mInduction.GetBypassPosition(), 0.5f, 1e-5f);
}

TEST_F(EngineBoost, BoostPressureMovesAtMostThirtyPsiASecond) {
    Load(Induction(4), NosLayout{});
    float last = 0.0f;
    for (int i = 0; i < 60; ++i) {
        // Thirty ticks on the throttle and thirty off, so the limit of 0.5 psi a tick is tested
        // both rising and falling.
        mInduction.Update(mVehicle, 5000.0f, i < 30 ? 1.0f : 0.0f, true, kTick);
        EXPECT_LE(std::fabs(mInduction.GetCurrentPSI() - last), 30.0f * kTick + 1e-5f) << i;
        last = mInduction.GetCurrentPSI();
    }
}

// Each bottle burns for 3 s with 2 s of recovery between them, so both are used up after about 8
// s.
NosLayout TwoBottles() {
    NosLayout n{};
    n.TORQUE_BOOST = 0.3f, n.RECHARGE_TIME = 2.0f, n.NOS_DURATION = 3.0f, n.FLOW_RATE = 1.0f, n.NUM_BOTTLES = 2;
    return n;
}

TEST_F(EngineBoost, TwoBottlesBurnInTurnWithTheRecoveryBetween) {
    Load(Induction(0), TwoBottles());
    mNitrous.Charge();
    EXPECT_EQ(mNitrous.GetNumStages(), 2);
    std::vector<int> burning;
    // 12 s of ticks cover the 8 s sequence and leave a tail in which the second burn can be seen
    // to end.
    for (int i = 0; i < 60 * 12; ++i)
        burning.push_back(mNitrous.Update(kTick, true, G_THIRD, 1.0f, false, 1.0f, 0.0f) > 1.0f);
    // Opened on tick 0, burns 180 ticks, then 2 s of recovery before the second opens.
    int firstStart = -1, firstEnd = -1, secondStart = -1, secondEnd = -1;
    // Finds the four edges in order. Each test needs the edge before it to be set, and -1 marks
    // one not yet found.
    for (int i = 0; i < int(burning.size()); ++i) {
        if (burning[i] && firstStart < 0) firstStart = i;
        if (!burning[i] && firstStart >= 0 && firstEnd < 0) firstEnd = i;
        if (burning[i] && firstEnd >= 0 && secondStart < 0) secondStart = i;
        if (!burning[i] && secondStart >= 0 && secondEnd < 0) secondEnd = i;
    }
    // The tick that opens a bottle still returns a multiplier of 1, so the boost first shows on
    // tick 1.
    EXPECT_EQ(firstStart, 1);
    EXPECT_NEAR((firstEnd - firstStart) * kTick, 3.0f, 2.0f * kTick);
    EXPECT_NEAR((secondStart - firstEnd) * kTick, 2.0f, 3.0f * kTick);
    EXPECT_NEAR((secondEnd - secondStart) * kTick, 3.0f, 2.0f * kTick);
    EXPECT_EQ(mNitrous.GetNumStages(), 0);
}

TEST_F(EngineBoost, ABottleOnceOpenBurnsOutWithoutTheButton) {
    Load(Induction(0), TwoBottles());
    mNitrous.Charge();
    mNitrous.Update(kTick, true, G_THIRD, 1.0f, false, 1.0f, 0.0f); // opens
    // The button is released from here on; the burn must still last its 3 s, about 180 ticks.
    int burning = 0;
    while (mNitrous.Update(kTick, false, G_THIRD, 1.0f, false, 1.0f, 0.0f) > 1.0f && burning < 1000) ++burning;
    EXPECT_NEAR(burning * kTick, 3.0f, 2.0f * kTick);
    EXPECT_TRUE(mNitrous.GetCapacity() == 0.0f);
    // Neither neutral nor a closed throttle opens the next one.
    for (int i = 0; i < 300; ++i) mNitrous.Update(kTick, true, G_NEUTRAL, 1.0f, false, 1.0f, 0.0f);
    // The neutral loop above runs 5 s, longer than the 2 s recovery, so by now a bottle still shut
    // is held by the gear or the throttle and not by the recovery.
    for (int i = 0; i < 10; ++i) mNitrous.Update(kTick, true, G_THIRD, 0.0f, false, 1.0f, 0.0f);
    EXPECT_EQ(mNitrous.GetNumStages(), 1);
}

TEST_F(EngineBoost, ACarWithoutNitrousNeverBoosts) {
    NosLayout none = TwoBottles();
    // Two bottles are still listed; a torque boost of 0 alone makes the car count as having no
    // nitrous.
    none.TORQUE_BOOST = 0.0f;
    Load(Induction(0), none);
    EXPECT_FALSE(mNitrous.HasNOS());
    mNitrous.Charge();
    EXPECT_EQ(mNitrous.GetNumStages(), 0);
    EXPECT_EQ(mNitrous.Update(kTick, true, G_THIRD, 1.0f, false, 1.0f, 0.0f), 1.0f);
    // Asked twice because the opening tick returns 1 even with a real bottle; only the second call
    // would show a boost.
    EXPECT_EQ(mNitrous.Update(kTick, true, G_THIRD, 1.0f, false, 1.0f, 0.0f), 1.0f);
}

} // namespace

} // namespace ForcedInductionTests
