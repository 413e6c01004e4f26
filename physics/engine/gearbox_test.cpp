// The clutch record and the drift kick, the engine's shift-point tables and
// top gear, engine-speed smoothing, engine braking, the speed limiter, the
// traction-control caps, the drag launch window and the gear guessed for a
// car placed at a speed.
#include "physics/engine/gearbox.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace GearboxTests {

namespace {

using Attrib::Gen::vehicle;
using namespace EngineRules;

// Checks the gearbox figures against values worked out by hand. The clutch, kick, smoothing,
// traction and launch tests use plain numbers and need no data. The others go through the fixture,
// whose Load writes a one-car database, loads it and returns a handle to that car. A test edits
// the sample car's spec before loading it, then passes the handle to the rule, directly or through
// a ShiftTable filled by Calc.
class Gearbox : public AttribTest::Fixture {
protected:
    void TearDown() override {
        // The pack goes before the base fixture shuts down, since it was loaded while that fixture
        // was set up.
        mPack.reset();
        Fixture::TearDown();
    }
    vehicle Load(const kltools::VehicleSpec& desc) {
        // Only one pack is held at a time, so a test finishes reading one car before it loads the
        // next.
        mPack.reset();
        kltools::VaultWriter w("db");
        w.AddDatabase(2, {{"float", 4}, {"Attrib::RefSpec", 12}});
        kltools::AddVehicleClasses(w);
        kltools::AddVehicleCollection(w, desc);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // EXPECT and not ASSERT, because the fatal form can only be used in a function that
        // returns void.
        EXPECT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        return vehicle(stringhash32(desc.mName.c_str()), 0);
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST(EngineClutch, EngagesOnlyFromDisengagedAndReportsItsPosition) {
    Clutch c;
    c.Engage(0.5f);
    EXPECT_EQ(c.mState, 0); // already engaged: nothing
    EXPECT_EQ(c.Update(0.1f), 1.0f);
    // The state is set by hand, as Engage does nothing from the engaged state a new clutch starts
    // in.
    c.mState = 1, c.mUpshift = true, c.mRelease = 0.3f;
    EXPECT_FLOAT_EQ(c.Update(0.1f), 0.2f);
    c.Engage(0.2f);
    EXPECT_EQ(c.mState, 2);
    EXPECT_FLOAT_EQ(c.Update(0.1f), 0.7f);
    // Uses up the last of the 0.2 s, but the clutch still counts as engaging until the following
    // call.
    c.Update(0.1f);
    EXPECT_EQ(c.Update(0.1f), 1.0f); // timer run out: engaged
    EXPECT_EQ(c.mState, 0);
    c.mState = 1, c.mUpshift = false;
    c.Engage(0.0f);
    EXPECT_EQ(c.mState, 0); // at once
    EXPECT_EQ(c.SetManualClutchState(0.0f), 1);
    EXPECT_EQ(c.SetManualClutchState(1.0f), 0);
    // 3 and not 2 because mUpshift was cleared above; a half-pressed clutch takes its direction
    // from the last change.
    EXPECT_EQ(c.SetManualClutchState(0.5f), 3);
    EXPECT_EQ(c.mPosition, 0.5f);
}

TEST(EngineClutch, TheKickIsADriftTechnique) {
    ClutchKick k;
    EXPECT_FALSE(k.Update(0, 1.0f));
    EXPECT_EQ(k.mState, 0);
    EXPECT_TRUE(k.Update(2, 1.0f));
    EXPECT_EQ(k.mState, 1);
    EXPECT_TRUE(k.Update(2, 0.0f));
    // The release counts only because the previous call had the pedal fully in.
    EXPECT_EQ(k.mState, 2);
    EXPECT_EQ(k.mTimer, 1.0f);
    k.Update(1, 0.0f);
    EXPECT_EQ(k.mState, 0);
}

TEST_F(Gearbox, ShiftPointsByDirectionAndTheTablesBounds) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    ShiftTable t;
    t.Calc(car);
    EXPECT_EQ(EngineTopGear(car), GearID(7));
    EXPECT_GT(t.mUp[2], 0.0f);
    // First gear is index 2, as reverse and neutral take the two places before it.
    EXPECT_EQ(t.GetShiftPoint(G_FIRST, G_SECOND), t.mUp[2]);
    EXPECT_EQ(t.GetShiftPoint(G_SECOND, G_FIRST), t.mDown[3]);
    EXPECT_EQ(t.GetShiftPoint(G_REVERSE, G_FIRST), 0.0f);
    EXPECT_EQ(t.GetShiftPoint(G_FIRST, G_NEUTRAL), 0.0f);
    EXPECT_EQ(t.GetShiftPoint(G_THIRD, G_THIRD), 0.0f);
    // One index past either end of the tables must give 0 and not read outside them.
    EXPECT_EQ(t.GetShiftUpRPM(10), 0.0f);
    EXPECT_EQ(t.GetShiftDownRPM(-1), 0.0f);
    EXPECT_NEAR(t.mPeakTorque, 250.0f, 5.0f);

    // Fourteen ratios: the top gear stays within the ten the tables hold.
    kltools::VehicleSpec many = kltools::SampleVehicleSpec();
    // The last ratio is gear 13, which the engine cuts to 9.
    many.mGearRatios = {-3.3f, 0.0f, 3.6f, 3.0f, 2.5f, 2.1f, 1.8f, 1.5f, 1.3f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f};
    EXPECT_EQ(EngineTopGear(Load(many)), GearID(9));
}

TEST(EngineSmoothing, FallsAtMostAtTheInertiaRateAndBlendsUpwards) {
    const float dT = 1.0f / 60.0f, inertia = 0.3f;
    // The fall is capped at 2500 / 0.3 rpm a second, about 139 a tick, and 0.55 of that shows in
    // the result: about 4924 rpm.
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(false, G_THIRD, dT, 5000.0f, 1000.0f, inertia),
                    5000.0f - 0.55f * 1000.0f * 2.5f * dT / inertia);
    // Shifting above first gear allows six times the fall, 833 rpm a tick, which gives about 4542.
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(true, G_THIRD, dT, 5000.0f, 1000.0f, inertia),
                    5000.0f - 0.55f * 1000.0f * 15.0f * dT / inertia);
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(false, G_NEUTRAL, dT, 5000.0f, 1000.0f, inertia),
                    5000.0f - 0.55f * 1000.0f * 15.0f * dT / inertia);
    // Shifting in first gear keeps the slow rate, because the faster one asks for a gear above
    // first.
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(true, G_FIRST, dT, 5000.0f, 1000.0f, inertia),
                    5000.0f - 0.55f * 1000.0f * 2.5f * dT / inertia);
    // A rise has no limit and is only blended: 1350 + 3300 = 4650 rpm.
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(false, G_THIRD, dT, 3000.0f, 6000.0f, inertia), 0.45f * 3000.0f + 0.55f * 6000.0f);
}

TEST_F(Gearbox, EngineBrakingByEngineSpeed) {
    kltools::VehicleSpec one = kltools::SampleVehicleSpec();
    // A single entry skips the interpolation, so 0.2 of 300 applies at any engine speed, even
    // below idle or past the maximum.
    one.mFloatArrays = {{Attrib::Gen::VehicleKeys::ENGINE_BRAKING, {0.2f}}};
    const vehicle flat = Load(one);
    for (float rpm : {0.0f, 900.0f, 4000.0f, 9000.0f})
        EXPECT_FLOAT_EQ(BrakingTorque(flat, G_THIRD, 300.0f, rpm), -60.0f) << rpm;

    const vehicle car = Load(kltools::SampleVehicleSpec()); // 0.1 .. 0.25 over idle .. maximum, neutral 0.05
    EXPECT_FLOAT_EQ(BrakingTorque(car, G_THIRD, 100.0f, 900.0f), -10.0f);
    const float x = 3.0f * (4200.0f - 900.0f) / (7500.0f - 900.0f); // 1.5: between the second and third
    // Halfway between 0.15 and 0.2 is 0.175, so 100 of torque gives -17.5.
    EXPECT_NEAR(BrakingTorque(car, G_THIRD, 100.0f, 4200.0f), -100.0f * (0.15f + 0.05f * (x - 1.0f)), 1e-4f);
    EXPECT_FLOAT_EQ(BrakingTorque(car, G_NEUTRAL, 100.0f, 4200.0f), -5.0f);
}

TEST_F(Gearbox, ASpeedLimiterOfEqualEndsOpensATenthEitherSide) {
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    desc.mRiredLimiter = {100.0f, 100.0f};
    const vehicle car = Load(desc);
    SpeedLimiter l;
    EXPECT_EQ(l.Apply(car, G_REVERSE, 50.0f, 1.0f), 1.0f); // forward gears only; not even read
    EXPECT_EQ(l.mStart, -1.0f);
    // The first forward call reads the limits; 40 m/s lies below the start and leaves the throttle
    // alone.
    EXPECT_EQ(l.Apply(car, G_THIRD, 40.0f, 1.0f), 1.0f);
    EXPECT_NEAR(l.mStart, 44.603f, 1e-4f);
    EXPECT_NEAR(l.mEnd, 44.803f, 1e-4f);
    EXPECT_NEAR(l.Apply(car, G_THIRD, 44.703f, 1.0f), 0.5f, 1e-3f);
    // Above the upper end the cut is complete, whatever the throttle was.
    EXPECT_EQ(l.Apply(car, G_THIRD, 45.0f, 0.8f), 0.0f);
}

TEST(EngineTraction, CapsByLevel) {
    const struct {
        int level;
        float multiplier;
    } cases[] = {{0, 0.0f}, {1, 2.0f}, {2, 1.5f}, {3, 1.0f}, {4, 0.8f}, {5, 2.0f}, {6, 0.0f}, {-1, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(GetTargetTorqueRatioMultiplier(c.level), c.multiplier) << c.level;
}

TEST(EngineLaunch, TheWindowEndsAtRedMinus500AtTheLatest) {
    float width = 0.0f;
    const float lo = GetPerfectLaunchRange(G_FIRST, 0.0f, 1000.0f, 7000.0f, 4000.0f, width);
    // A drag boost of 0 leaves 0.15 of the 6000 rpm between idle and red line. The window then
    // starts right at the torque peak, as 4900 is still below the 6500 limit.
    EXPECT_FLOAT_EQ(width, 900.0f);
    EXPECT_FLOAT_EQ(lo, 4000.0f);
    // Here 6000 + 2400 would pass 6500, so the low edge slides back to 4100 and the width stays
    // whole.
    const float late = GetPerfectLaunchRange(G_NEUTRAL, 1.0f, 1000.0f, 7000.0f, 6000.0f, width);
    EXPECT_FLOAT_EQ(width, 0.4f * 6000.0f);
    EXPECT_FLOAT_EQ(late + width, 6500.0f);
    EXPECT_EQ(GetPerfectLaunchRange(G_SECOND, 1.0f, 1000.0f, 7000.0f, 6000.0f, width), 0.0f);
    // The width left by the call before must be cleared too, not just the result.
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(CalcPerfectLaunchError(4500.0f, 4000.0f, 900.0f), 0.0f);
    EXPECT_FLOAT_EQ(CalcPerfectLaunchError(3000.0f, 4000.0f, 900.0f), -0.5f);
    // 4000 rpm too low would be -2 and is held at -1.
    EXPECT_EQ(CalcPerfectLaunchError(0.0f, 4000.0f, 900.0f), -1.0f);
    EXPECT_FLOAT_EQ(CalcPerfectLaunchError(5400.0f, 4000.0f, 900.0f), 0.25f);
}

TEST_F(Gearbox, APlacedCarGuessesItsGear) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    ShiftTable t;
    t.Calc(car);
    EXPECT_EQ(GuessGear(car, t, 0.0f, 1), G_NEUTRAL); // drag
    EXPECT_EQ(GuessGear(car, t, 0.0f, 0), G_FIRST);
    EXPECT_EQ(GuessGear(car, t, -3.0f, 0), G_REVERSE);
    EXPECT_EQ(GuessRPM(car, 0.0f, G_FIRST), 900.0f);
    const GearID at30 = GuessGear(car, t, 30.0f, 0);
    EXPECT_GT(at30, G_FIRST);
    // Together these two checks pin the gear down: the guessed gear has not passed its upshift
    // point, and the gear below it has.
    EXPECT_LE(GuessRPM(car, 30.0f, at30), t.GetShiftUpRPM(at30));
    EXPECT_GT(GuessRPM(car, 30.0f, GearID(at30 - 1)), t.GetShiftUpRPM(at30 - 1));
    EXPECT_EQ(GuessRPM(car, 200.0f, G_FIRST), 7000.0f); // held at the red line
}

} // namespace

} // namespace GearboxTests
