// A car's figures from its vehicle record: torque below the curve, induction,
// gear counts, shift points, the speedometer and its limiter, the boost
// window, the aerodynamic figures, the tyre constants per axle, the
// acceleration table and the dynometer figure. Cars are written with the disc
// writer and read back, so the figures see the layout as the data holds it.
#include "physics/performance/vehicle_info.h"

#include "physics/performance/vehicle_figures.h"

#include "physics/chassis/curve.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace VehicleInfoTests {

namespace {

using Attrib::Gen::vehicle;
using Attrib::Gen::VehicleLayout;
namespace Info = Physics::Info;

// The description is taken by value, so the change edits a private copy and the caller's record
// stays as it was. The layout is held as raw bytes; viewing them as a VehicleLayout lets a test
// set fields by name, which needs mLayout to hold a whole one.
kltools::VehicleSpec Modified(const std::function<void(VehicleLayout&)>& change,
                              kltools::VehicleSpec desc = kltools::SampleVehicleSpec()) {
    change(*reinterpret_cast<VehicleLayout*>(desc.mLayout.data()));
    return desc;
}

// Holds one loaded pack at a time. A second Load drops the first pack, so a test reads all it
// wants from one car before it loads the next.
class VehicleInfo : public AttribTest::Fixture {
protected:
    // The pack goes before the base fixture is torn down, so it is released while what the fixture
    // set up still stands.
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    // Loads desc as the only car and reads it back.
    vehicle Load(const kltools::VehicleSpec& desc) {
        // Packs here share the name "db", and two cars may share a collection name, so the old
        // pack is dropped before its successor is built.
        mPack.reset();
        kltools::VaultWriter w("db");
        w.AddDatabase(2, {{"float", 4}, {"Attrib::RefSpec", 12}});
        kltools::AddVehicleClasses(w);
        kltools::AddVehicleCollection(w, desc);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // Load returns a value, and gtest's ASSERT_ macros only work in functions returning void.
        // A failed load is therefore reported with its fault text and the code runs on.
        EXPECT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The key is the hash of the name the collection was written under, so a renamed
        // description is still found.
        vehicle v(stringhash32(desc.mName.c_str()), 0);
        EXPECT_NE(v.GetConstCollection(), nullptr);
        return v;
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(VehicleInfo, TorqueFallsLinearlyToZeroBelowTheCurveAndPeaksWithinTheRevRange) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    const Curve& curve = car.GetLayout().TORQUE_CURVE;
    // The checks below rely on the curve starting at 1,000 rpm; with another first key they would
    // test something else, so a mismatch ends the test.
    ASSERT_EQ(curve.mMinX, 1000.0f);
    EXPECT_NEAR(Info::Torque(curve, 1000.0f), 105.0f, 1e-3f);
    // The line runs through the origin: 500 rpm is half of the first key, so it gives half of 105,
    // or 52.5.
    EXPECT_FLOAT_EQ(Info::Torque(curve, 500.0f), 0.5f * Info::Torque(curve, 1000.0f));
    EXPECT_EQ(Info::Torque(curve, 0.0f), 0.0f);
    EXPECT_NEAR(Info::Torque(curve, 4500.0f), 184.0f, 1e-3f);

    float rpm = 0.0f;
    EXPECT_NEAR(Info::MaxTorque(car, rpm), 184.0f, 0.5f);
    EXPECT_NEAR(rpm, 4500.0f, 200.0f); // the spline peaks a little past its 4,500 rpm key
    // No induction on the sample car: the inducted peak is the plain one.
    float inductedRpm = 0.0f;
    // Without gain the two searches must agree exactly, not just nearly. Both calls also fill in
    // their rpm, which the next line compares.
    EXPECT_EQ(Info::MaxInductedTorque(car, inductedRpm), Info::MaxTorque(car, rpm));
    EXPECT_EQ(inductedRpm, rpm);
    float powerRpm = 0.0f;
    const float hp = Info::MaxInductedPower(car, powerRpm);
    // Power is torque times revs, so just past the torque peak it still climbs: the revs grow
    // faster than the torque falls.
    EXPECT_GT(powerRpm, rpm);
    // 5252 is 33,000 / 2 pi, which turns pound-feet times rpm into horsepower.
    EXPECT_NEAR(hp, Info::Torque(curve, powerRpm) * powerRpm / 5252.0f, 1e-3f);
    // The peak rpm is held within idle .. red line.
    float clamped = 0.0f;
    // This range lies wholly above the 4,500 rpm peak, where the torque is falling, so the answer
    // is its low end.
    Info::MaxTorque(curve, 5000.0f, 6000.0f, clamped);
    EXPECT_EQ(clamped, 5000.0f);
}

TEST_F(VehicleInfo, InductionGainBlendsFromIdleToTheRedLine) {
    // Gain runs in a straight line between the two ends and is held flat outside them. At 4,000
    // rpm, half way from 1,000 to 7,000, it is 0.4 + 0.5 * (0.1 - 0.4) = 0.25.
    const struct {
        float rpm, gain;
    } cases[] = {{500.0f, 0.4f}, {1000.0f, 0.4f}, {4000.0f, 0.25f}, {7000.0f, 0.1f}, {9000.0f, 0.1f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Info::InductionBoost(1000.0f, 7000.0f, 0.4f, 0.1f, c.rpm), c.gain, 1e-6f) << c.rpm;
    // Equal gains at both ends make the boost 0.5 at any revs, so inducted torque is 1.5 times the
    // plain torque throughout.
    const vehicle car = Load(Modified([](VehicleLayout& l) { l.INDUCTION_GAIN_LOW = 0.5f, l.INDUCTION_GAIN_REDLINE = 0.5f; }));
    float rpm = 0.0f, plain = 0.0f;
    EXPECT_NEAR(Info::MaxInductedTorque(car, rpm), 1.5f * Info::MaxTorque(car, plain), 1e-3f);
    // The average from the peak counts every sample once, so a flat gain scales it.
    const float avg = Info::AvgInductedTorque(car, true);
    // The flat gain allows plain bounds: the average must lie under the inducted peak of 1.5 * 184
    // = 276 and above 1.5 * 150 = 225.
    EXPECT_GT(avg, 1.5f * 150.0f);
    EXPECT_LT(avg, 1.5f * 184.0f);
    EXPECT_GT(Info::AvgInductedTorque(car, false), avg); // low revs weigh double
}

TEST_F(VehicleInfo, FewerThanThreeRatiosGiveNoForwardGear) {
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    // The first two entries are reverse and neutral, so a list of two leaves nothing to drive
    // forward with.
    desc.mGearRatios = {-3.3f, 0.0f};
    const vehicle car = Load(desc);
    EXPECT_EQ(Info::NumFowardGears(car), 0u);
    EXPECT_EQ(Info::MaximumRired(car), 0.0f);
    // Only the first element becomes 7; the initialiser zeroes the rest. Both values surviving
    // shows that a refused call writes nothing into the table.
    float table[10] = {7.0f}, top = -1.0f;
    EXPECT_FALSE(Info::ComputeAccelerationTable(car, top, table, 10));
    EXPECT_EQ(table[0], 7.0f); // left as it was
    EXPECT_EQ(table[1], 0.0f);
}

TEST_F(VehicleInfo, ShiftPointsNeedRoomForEveryRatio) {
    const vehicle car = Load(kltools::SampleVehicleSpec()); // eight ratios
    // One place short of the eight ratios, which must be refused rather than filled in part.
    float up[7], down[7];
    // The 99s show that a refusal still clears both arrays, so a caller that ignores the result
    // finds zeros and not old shift points.
    for (unsigned i = 0; i < 7; ++i) up[i] = down[i] = 99.0f;
    EXPECT_FALSE(Info::ShiftPoints(car, up, down, 7));
    for (unsigned i = 0; i < 7; ++i) EXPECT_TRUE(up[i] == 0.0f && down[i] == 0.0f) << i;
    // The overload taking bare values refuses an empty, null ratio list in the same way.
    EXPECT_FALSE(Info::ShiftPoints(car.GetLayout().TORQUE_CURVE, 900.0f, 7000.0f, nullptr, 0, 0.0f, 0.0f, up, down, 7));
}

TEST_F(VehicleInfo, AFlatCurveShiftsUpJustBelowTheRedLine) {
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    // One value per existing key, so the curve keeps its rpm range and only its shape becomes
    // flat.
    desc.mTorqueCurve.mY.assign(desc.mTorqueCurve.mX.size(), 150.0f);
    const vehicle car = Load(desc);
    float up[8], down[8];
    ASSERT_TRUE(Info::ShiftPoints(car, up, down, 8));
    // With constant torque the lower gear always pulls harder at the wheels, so no crossing point
    // exists and the shift lands 100 rpm under the 7,000 red line.
    for (unsigned g = 2; g < 7; ++g) EXPECT_EQ(up[g], 6900.0f) << g;
    EXPECT_EQ(up[7], 7000.0f);
    EXPECT_EQ(up[0], 0.0f);
    EXPECT_EQ(down[2], 0.0f);
    // Index 2 is first gear (2.6) and index 3 second (1.75). Shifting up at 6,900 drops the revs
    // to 1.75 * 6900 / 2.6 = 4,644, and 85 % of that is about 3,948.
    EXPECT_FLOAT_EQ(down[3], 0.85f * 1.75f * 6900.0f / 2.6f); // 85 % of the revs just after the upshift
}

TEST_F(VehicleInfo, TheSampleCarShiftsUpBelowTheRedLineAndTheTopGearAtIt) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    float up[8], down[8];
    ASSERT_TRUE(Info::ShiftPoints(car, up, down, 8));
    for (unsigned g = 2; g < 7; ++g) {
        // The middle is (900 + 7000) / 2 = 3,950, from idle and red line.
        EXPECT_GE(up[g], 3950.0f) << g; // never below the middle of the rev range
        EXPECT_LT(up[g], 7000.0f) << g;
        // A gear needs its downshift under its own upshift, or there would be no revs at which it
        // could be held.
        EXPECT_LT(down[g + 1], up[g + 1]) << g;
    }
    EXPECT_EQ(up[7], 7000.0f);
}

// A longer list than the working table is read only as far as the table goes.
TEST_F(VehicleInfo, AtMostTwelveRatiosAreRead) {
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    // Fourteen entries, of which indices 0 to 11 are read. The 0.9 at index 11 thus becomes top
    // gear, and 0.8 and 0.7 are ignored.
    desc.mGearRatios = {-3.3f, 0.0f, 3.6f, 3.0f, 2.5f, 2.1f, 1.8f, 1.5f, 1.3f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f};
    const vehicle car = Load(desc);
    float up[14], down[14];
    ASSERT_TRUE(Info::ShiftPoints(car, up, down, 14));
    EXPECT_EQ(up[11], 7000.0f);
    // The arrays start out unset, so this zero was written by the call: places beyond the ratios
    // read are cleared too.
    EXPECT_EQ(up[12], 0.0f);
    EXPECT_EQ(Info::Speedometer(car, 7000.0f, GearID(12)), 0.0f);
    EXPECT_GT(Info::Speedometer(car, 7000.0f, GearID(11)), 0.0f);
}

TEST_F(VehicleInfo, TheSpeedometerReadsZeroAtIdleAndStopsAtTheLimiter) {
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    desc.mRiredLimiter = {90.0f, 100.0f}; // the last element caps
    const vehicle car = Load(desc);
    for (int g = 2; g <= 7; ++g) {
        EXPECT_EQ(Info::Speedometer(car, 900.0f, GearID(g)), 0.0f) << g;
        EXPECT_LE(Info::Speedometer(car, 7000.0f, GearID(g)), 44.703f) << g;
    }
    // The limiter is in mph and the result in m/s: 100 / 2.23699 = 44.703. The 90 before it has no
    // effect.
    EXPECT_FLOAT_EQ(Info::MaximumRired(car), 44.703f);
    EXPECT_EQ(Info::Speedometer(car, 7000.0f, G_NEUTRAL), 0.0f);
    // A gear below the start of the ratio list reads zero, as neutral does.
    EXPECT_EQ(Info::Speedometer(car, 7000.0f, GearID(-1)), 0.0f);

    // Without a limiter: the red line in first gear, from the wheel size.
    desc.mRiredLimiter.clear();
    const vehicle free = Load(desc);
    // A 17 inch rim in metres plus two sidewalls, each 45 % of a 0.225 m tread: 0.4318 + 0.2025 =
    // 0.6343 m.
    const float d = 17.0f * 0.0254f + 2.0f * 0.225f * 0.45f;
    EXPECT_FLOAT_EQ(Info::WheelDiameter(free, true), d);
    // Wheel radius times the turning rate of the wheel. The overall gearing is 3.4 * 2.6 = 8.84,
    // so 7,000 rpm gives about 26.3 m/s.
    EXPECT_NEAR(Info::MaximumRired(free, G_FIRST), 0.5f * d * 6.2831855f * 7000.0f / (3.4f * 2.6f) / 60.0f, 1e-3f);
    // With no gear named, the top gear's 0.8 is used: gearing of 2.72 and about 85.5 m/s.
    EXPECT_NEAR(Info::MaximumRired(free), 0.5f * d * 6.2831855f * 7000.0f / (3.4f * 0.8f) / 60.0f, 1e-3f);
}

TEST_F(VehicleInfo, BoostWindowAeroAndInertiaFigures) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    const UMath::Vector3 half = Info::GetCurrentBoostWindow(car, 0.5f);
    EXPECT_FLOAT_EQ(half.x, 0.07f);
    EXPECT_FLOAT_EQ(half.y, 0.675f);
    EXPECT_EQ(half.z, 0.0f);
    // Both parts of the window are wider at zero than at a half.
    const UMath::Vector3 cold = Info::GetCurrentBoostWindow(car, 0.0f);
    EXPECT_FLOAT_EQ(cold.x, 0.12f);
    EXPECT_FLOAT_EQ(cold.y, 0.85f);

    Info::AerodynamicState air{};
    air.mBaseCoefficient = 0.15f, air.mFrontRestHeight = air.mRearRestHeight = 0.12f, air.mRired = 30.0f;
    // The force is a coefficient times speed squared, here 30 * 30 = 900. With a grounded fraction
    // of zero the coefficient is 3.0 and not the base 0.15.
    EXPECT_FLOAT_EQ(Info::AerodynamicDownforceAtAngle(air), 3.0f * 900.0f); // airborne
    Info::AerodynamicState ground = air;
    ground.mGroundedFraction = 1.0f, ground.mHeight = ground.mStableHeight = 0.1f;
    EXPECT_FLOAT_EQ(Info::AerodynamicDownforceAtAngle(ground), 0.15f * 900.0f);
    ground.mSlipAngle = -0.5f, ground.mSlipDownforceCoefficient = 0.05f; // beyond a quarter turn counts as one
    // The sign of the slip does not matter and the whole extra 0.05 is added: (0.15 + 0.05) * 900
    // = 180.
    EXPECT_FLOAT_EQ(Info::AerodynamicDownforceAtAngle(ground), 0.2f * 900.0f);
    ground.mBaseCoefficient = 50.0f;
    EXPECT_FLOAT_EQ(Info::AerodynamicDownforceAtAngle(ground), 20.0f * 900.0f); // the absolute cap

    // Slip to the positive side gives a negative force. At a quarter turn it is 0.15 times 20
    // squared, or -60.
    EXPECT_NEAR(Info::AerodynamicSideForceAtAngle(car, 20.0f, 0.25f), -400.0f * 0.15f, 1e-3f);
    EXPECT_FLOAT_EQ(Info::EngineInertia(car, false), 0.35f * Info::EngineInertia(car, true));
    // The larger figure comes to 0.005 + 0.25 = 0.255, and passing false gives 35 % of it.
    EXPECT_FLOAT_EQ(Info::EngineInertia(car, true), 0.025f * 0.2f + 0.25f);
}

TEST_F(VehicleInfo, TyreConstantsComeFromTheirAxle) {
    const vehicle car = Load(Modified([](VehicleLayout& l) {
        // The two axles get different values in all three fields, so a mixed-up index shows.
        l.TyreCorneringBase = {11.0f, 22.0f};
        l.TyreCombinedGripLoss = {0.3f, 0.4f};
        l.TyreReferenceLoad = {3000.0f, 3100.0f};
    }));
    Physics::Core::TirePatch::State s{};
    Info::PrepareTirePatch(car, s, 0);
    EXPECT_EQ(s.mCorneringBase, 11.0f);
    EXPECT_EQ(s.mGripLoss, 0.3f);
    EXPECT_EQ(s.mReferenceLoad, 3000.0f);
    EXPECT_EQ(s.mLoad, 0.0f); // the per-call fields are left alone
    // Axle 5 lies beyond the two stored values and gets the last of them, as the rear axle does.
    for (int axle : {1, 5}) {
        Info::PrepareTirePatch(car, s, axle);
        EXPECT_EQ(s.mCorneringBase, 22.0f) << axle;
        EXPECT_EQ(s.mReferenceLoad, 3100.0f) << axle;
    }
}

TEST_F(VehicleInfo, TheAccelerationTableFallsWithSpeedUpToTheTopSpeed) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    float table[10] = {}, top = 0.0f;
    ASSERT_TRUE(Info::ComputeAccelerationTable(car, top, table, 10));
    EXPECT_GT(top, 200.0f / 3.6f);
    EXPECT_LT(top, 250.0f / 3.6f);
    // Entries run from standstill to the top speed, where no acceleration is left; hence the
    // order, and the near-zero last entry.
    for (int i = 1; i < 10; ++i) EXPECT_LE(table[i], table[i - 1]) << i;
    EXPECT_GT(table[0], 3.0f);
    EXPECT_NEAR(table[9], 0.0f, 1e-4f);
    EXPECT_FALSE(Info::ComputeAccelerationTable(car, top, table, 1));
    EXPECT_FALSE(Info::ComputeAccelerationTable(car, top, nullptr, 10));
}

TEST(VehicleInfoDyno, FudgedHorsePower) {
    float out = 0.0f;
    // Here the third argument comes back unchanged. The separate output is 0.98 * 400 - 134 = 258.
    EXPECT_EQ(Info::GetFudgedHorsePower(100.0f, 5000.0f, 300.0f, 6000.0f, 400.0f, 400.0f, out), 300.0f);
    EXPECT_FLOAT_EQ(out, 0.98f * 400.0f - 134.0f);
    const float r = Info::GetFudgedHorsePower(300.0f, 6000.0f, 100.0f, 5000.0f, 0.0f, 0.0f, out);
    // About 285.6 * 0.889 = 254. The other formula, used below, would give about 323 here, so it
    // does not take part at 5,000.
    EXPECT_FLOAT_EQ(r, (300.0f / 5252.0f) * 5000.0f * (1.0f - 1000.0f / 9032.0f));
    // Zero input is not clamped: the output goes negative.
    EXPECT_FLOAT_EQ(out, -134.0f);
    const float high = Info::GetFudgedHorsePower(300.0f, 6000.0f, 100.0f, 5300.0f, 0.0f, 0.0f, out);
    // Only the fourth argument has changed, from 5,000 to 5,300, and now the larger of two
    // formulas counts: about 279 against 316, so the second wins.
    EXPECT_FLOAT_EQ(high, std::max((300.0f / 5252.0f) * 5300.0f * (1.0f - 700.0f / 9032.0f), 300.0f * (1.0f + 700.0f / 13019.0f)));
}

TEST_F(VehicleInfo, TheSampleCarIsAPlausibleRoadCar) {
    const vehicle car = Load(kltools::SampleVehicleSpec());
    Info::VehicleFigures f;
    Info::ComputeVehicleFigures(car, f);
    // Peak torque is reported in newton metres: the curve's 184 pound-feet times 1.356 is about
    // 249.5.
    EXPECT_NEAR(f.mPeakTorque, 250.0f, 5.0f);
    EXPECT_EQ(f.mForwardGears, 6u);
    // Top speed and sprint time mean little without a table, so a missing one ends the test.
    ASSERT_TRUE(f.mHasTable);
    EXPECT_GE(3.6f * f.mTopRired, 200.0f);
    EXPECT_LE(3.6f * f.mTopRired, 250.0f);
    EXPECT_GE(f.mZeroTo100, 6.0f);
    EXPECT_LE(f.mZeroTo100, 10.0f);
    for (unsigned g = 2; g < 7; ++g) EXPECT_LT(f.mUpShift[g], 7000.0f) << g;
    EXPECT_EQ(f.mUpShift[7], 7000.0f);
}

TEST(VehicleInfoTime, TimeToARiredFromTheTable) {
    const float flat[3] = {2.0f, 2.0f, 2.0f};
    // A constant 2 m/s² takes 10 s to reach 20 m/s; the tolerance leaves room for stepping through
    // the table.
    EXPECT_NEAR(Info::TimeToRired(flat, 3, 30.0f, 20.0f), 10.0f, 0.02f);
    EXPECT_EQ(Info::TimeToRired(flat, 3, 30.0f, 30.0f), -1.0f); // at or past the table's end
    const float stalls[3] = {2.0f, 0.0f, 0.0f};
    // Acceleration gives out before 20 m/s is reached, so the answer is -1 and not an endless sum.
    EXPECT_EQ(Info::TimeToRired(stalls, 3, 30.0f, 20.0f), -1.0f);
}

} // namespace

} // namespace VehicleInfoTests
