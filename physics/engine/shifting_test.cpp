// Gear changes: the automatic box's grip and readiness rules, the brake's
// raised downshift points, the driver's shift against the potential and the
// hold it leaves, the drag race's shift timing with its penalty and grind,
// and the manual clutch's refusal and grind.
#include "physics/engine/shifting.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/engine_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace ShiftingTests {

namespace {

constexpr float kTick = 1.0f / 60.0f;

class GearChanges : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::VaultWriter w("db");
        w.AddDatabase(5, {{"float", 4}, {"Attrib::RefSpec", 12}});
        kltools::AddVehicleClasses(w);
        kltools::AddVehicleCollection(w, kltools::SampleVehicleSpec());
        kltools::AddEngineClasses(w);
        w.AddCollection(kltools::ShiftTimingCollectionSpec("timing", {0.001f, 0.5f, 0.001f}, {400.0f, 400.0f, 400.0f}));
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        const Attrib::Gen::vehicle car(stringhash32(kltools::kSampleCarName), 0);
        mBox = std::make_unique<Shifting>();
        mBox->SetAttributes(car, Attrib::Gen::shift_timing(stringhash32("timing"), 0));
    }
    void TearDown() override {
        mBox.reset();
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<Shifting> mBox;
};

TEST_F(GearChanges, TheSampleBoxReadsItsFigures) {
    EXPECT_EQ(mBox->GetTopGear(), GearID(7));
    EXPECT_FLOAT_EQ(mBox->GetShiftDelay(3, true), 0.3f);  // the upshift throttle curve's length
    EXPECT_FLOAT_EQ(mBox->GetShiftDelay(3, false), 0.25f);
    EXPECT_EQ(mBox->GetShiftPoint(G_FIRST, G_SECOND), mBox->GetShiftUpRPM(G_FIRST));
    EXPECT_EQ(mBox->GetShiftPoint(G_SECOND, G_FIRST), mBox->GetShiftDownRPM(G_SECOND));
    EXPECT_EQ(mBox->GetShiftPoint(G_REVERSE, G_FIRST), 0.0f);
    EXPECT_EQ(mBox->GetShiftPoint(G_FIRST, G_NEUTRAL), 0.0f);
}

TEST_F(GearChanges, FullBrakeRaisesTheDownshiftPointsAnEighth) {
    const float plain = mBox->GetShiftDownRPM(G_THIRD);
    ASSERT_GT(plain, 0.0f);
    for (int i = 0; i < 60; ++i) mBox->BeginTick(1.0f);
    EXPECT_NEAR(mBox->GetShiftDownRPM(G_THIRD), 1.125f * plain, 1e-2f);
}

TEST_F(GearChanges, TheAutomaticBoxShiftsUpOnlyWithGripAndReadiness) {
    ShiftContext c;
    mBox->SetGear(G_FIRST);
    const float up = mBox->GetShiftUpRPM(G_FIRST);
    EXPECT_EQ(mBox->FindShiftPotential(G_FIRST, up, up, 0.0f), 2);
    EXPECT_EQ(mBox->FindShiftPotential(G_FIRST, up, up, 0.5f), 0); // braking
    EXPECT_EQ(mBox->FindShiftPotential(G_FIRST, up, 0.5f * up, 0.0f), 0); // wheels spinning: the ground is slower
    EXPECT_EQ(mBox->FindShiftPotential(GearID(7), 7000.0f, 7000.0f, 0.0f), 0); // top gear
    EXPECT_EQ(mBox->FindShiftPotential(G_NEUTRAL, 7000.0f, 7000.0f, 0.0f), 0);

    mBox->SetShiftPotential(2);
    c.mAllWheelsGrip = false;
    mBox->DoShifting(c, kTick);
    EXPECT_EQ(mBox->GetGear(), G_FIRST);
    c.mAllWheelsGrip = true;
    mBox->DoShifting(c, kTick);
    EXPECT_EQ(mBox->GetGear(), G_SECOND);
    EXPECT_EQ(mBox->GetShiftStatus(), 1);
    EXPECT_FLOAT_EQ(mBox->GetShiftTimer(), 0.3f - kTick); // set by the change, run by the same step
    EXPECT_EQ(mBox->GetClutch().mState, 1); // opened for the change

    // The next downshift waits half a second of readiness; it then resets the upshift's.
    int ticks = 0;
    while (mBox->GetGear() == G_SECOND && ticks < 120) {
        mBox->SetShiftPotential(1);
        mBox->DoShifting(c, kTick);
        ++ticks;
    }
    EXPECT_EQ(mBox->GetGear(), G_FIRST);
    EXPECT_GE(ticks * kTick, 0.5f - 1e-4f);
    EXPECT_EQ(mBox->GetUpshiftReadiness(), 0.0f);
}

TEST_F(GearChanges, ADriversShiftAgainstThePotentialIsRefusedAndAnAcceptedOneHolds) {
    ShiftContext c;
    mBox->SetGear(G_THIRD);
    mBox->SetShiftPotential(1);
    EXPECT_FALSE(mBox->SportShift(c, G_FOURTH));
    EXPECT_FALSE(mBox->SportShift(c, G_THIRD));
    EXPECT_FALSE(mBox->SportShift(c, G_NEUTRAL));
    mBox->SetShiftPotential(0);
    ASSERT_TRUE(mBox->SportShift(c, G_FOURTH));
    EXPECT_FLOAT_EQ(mBox->GetAutoShiftHold(), 1.25f);
    // The hold runs down only while a potential exists, twice as fast without gas.
    mBox->DoShifting(c, 0.25f);
    EXPECT_FLOAT_EQ(mBox->GetAutoShiftHold(), 1.25f);
    mBox->SetShiftPotential(1);
    c.mGas = 0.0f;
    mBox->DoShifting(c, 0.25f);
    EXPECT_FLOAT_EQ(mBox->GetAutoShiftHold(), 0.75f);
    EXPECT_EQ(mBox->GetGear(), G_FOURTH); // held
}

TEST_F(GearChanges, InvalidTargetsChangeNothing) {
    ShiftContext c;
    mBox->SetGear(G_THIRD);
    EXPECT_FALSE(mBox->DoGearChange(c, GearID(8), false));
    EXPECT_FALSE(mBox->DoGearChange(c, GearID(-1), false));
    EXPECT_FALSE(mBox->DoGearChange(c, G_THIRD, false));
    c.mDragStaging = true;
    EXPECT_FALSE(mBox->DoGearChange(c, G_FOURTH, false));
    EXPECT_TRUE(mBox->DoGearChange(c, G_FIRST, false));
    EXPECT_EQ(mBox->GetGear(), G_FIRST);
}

TEST_F(GearChanges, DragShiftTimingCostsNothingInTheWindowAndAtMostTheMaximumOutside) {
    ShiftContext c;
    c.mDriverStyle = 1;
    const float lo = mBox->GetPerfectShiftMinRPM(G_SECOND), hi = mBox->GetPerfectShiftMaxRPM(G_SECOND);
    EXPECT_NEAR(hi - lo, 400.0f, 1e-3f);
    mBox->SetGear(G_SECOND);
    c.mRpm = 0.5f * (lo + hi);
    ASSERT_TRUE(mBox->DoGearChange(c, G_THIRD, false));
    EXPECT_EQ(mBox->GetShiftPenalty(), 0.0f);
    EXPECT_FLOAT_EQ(mBox->GetShiftTimer(), 0.3f);

    mBox->SetGear(G_SECOND);
    c.mRpm = lo - 100.0f;
    ASSERT_TRUE(mBox->DoGearChange(c, G_THIRD, false));
    EXPECT_FLOAT_EQ(mBox->GetShiftPenalty(), 0.1f);
    EXPECT_FLOAT_EQ(mBox->GetShiftTimer(), 0.4f); // added to the upshift time

    // Far outside: the maximum, and with the automatic clutch a grind 4 times in 10.
    int grinds = 0;
    for (int i = 0; i < 200; ++i) {
        mBox->SetGear(G_SECOND);
        c.mRpm = 900.0f;
        ASSERT_TRUE(mBox->DoGearChange(c, G_THIRD, false));
        EXPECT_FLOAT_EQ(mBox->GetShiftPenalty(), 0.5f);
        grinds += mBox->GetClutchGrind() == 1.0f;
        mBox->SetClutchGrind(0.0f);
    }
    EXPECT_GT(grinds, 50);
    EXPECT_LT(grinds, 110);

    // Wheelie races keep no time.
    c.mWheelieRace = true;
    mBox->SetGear(G_SECOND);
    ASSERT_TRUE(mBox->DoGearChange(c, G_THIRD, false));
    EXPECT_EQ(mBox->GetShiftPenalty(), 0.0f);
}

TEST_F(GearChanges, AManualClutchBarelyPressedRefusesAndGrinds) {
    ShiftContext c;
    c.mManualClutch = true;
    mBox->SetGear(G_SECOND);
    c.mClutchInput = 0.1f;
    EXPECT_FALSE(mBox->DoGearChange(c, G_THIRD, false));
    EXPECT_EQ(mBox->GetGear(), G_SECOND);
    EXPECT_FLOAT_EQ(mBox->GetClutchGrind(), 0.9f);
    c.mClutchInput = 0.3f;
    ASSERT_TRUE(mBox->DoGearChange(c, G_THIRD, false));
    EXPECT_FLOAT_EQ(mBox->GetClutchGrind(), 0.7f);
    EXPECT_FLOAT_EQ(mBox->GetShiftTimer(), 0.7f);
    EXPECT_FLOAT_EQ(mBox->GetClutch().mTimer, 0.7f);
    // The grind shows on the shift's tick and four more.
    for (int i = 0; i < 4; ++i) mBox->BeginTick(0.0f);
    EXPECT_FLOAT_EQ(mBox->GetClutchGrind(), 0.7f);
    mBox->BeginTick(0.0f);
    EXPECT_EQ(mBox->GetClutchGrind(), 0.0f);
    c.mClutchInput = 1.0f;
    ASSERT_TRUE(mBox->DoGearChange(c, G_FOURTH, false));
    EXPECT_EQ(mBox->GetClutchGrind(), 0.0f);
}

} // namespace

} // namespace ShiftingTests
