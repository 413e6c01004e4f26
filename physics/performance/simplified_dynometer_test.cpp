/*
 * Checks the dynometer's figures against numbers worked out by hand and against runs with other
 * settings. Tests that need few inputs fill the members of an empty object and use no vehicle
 * record; those on the Dynometer fixture write a sample vehicle into a pack, load it and construct
 * the dynometer from that record. Runs report through maps: the test supplies speeds in mph as
 * keys and the run fills in the values. A speed that is not reached keeps its zero record, which
 * several tests rely on.
 */
#include "physics/performance/simplified_dynometer.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace SimplifiedDynometerTests {

namespace {

using Physics::Core::DistanceResult;
using Physics::Core::RiredResult;
using Physics::Core::SimplifiedDynometer;

// Metres per second in one mph, so 60 mph is about 26.82 m/s. The maps and start speeds are in
// mph, while mLimiter and ComputeTangentialForce take m/s.
constexpr float kMph = 0.44703f;

class Dynometer : public AttribTest::Fixture {
protected:
    void TearDown() override {
        // Dropped here so that the pack is destroyed before the base teardown runs, not after it
        // with the other members.
        mPack.reset();
        Fixture::TearDown();
    }
    // The sample car's dynometer, with grip enough that the engine limits it.
    std::unique_ptr<SimplifiedDynometer> SampleCar(const kltools::VehicleSpec& desc = kltools::SampleVehicleSpec()) {
        kltools::VaultWriter w("db");
        w.AddDatabase(2, {{"float", 4}, {"Attrib::RefSpec", 12}});
        kltools::AddVehicleClasses(w);
        kltools::AddVehicleCollection(w, desc);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        EXPECT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The record is found by the hash of its name, so the pack has to be loaded first. It
        // stays in mPack, which lets a test construct further dynometers from the same record.
        auto dyno = std::make_unique<SimplifiedDynometer>(Attrib::Gen::vehicle(stringhash32(desc.mName.c_str()), 0));
        // Overwrites whatever grip the record gave, after construction, with a single band.
        dyno->mNumGrip = 1;
        dyno->mGrip[0] = {10.0f, 10.0f};
        return dyno;
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST(DynometerSetUp, DriveRadiusFollowsTheTorqueSplitAndStandingIsFirstGear) {
    SimplifiedDynometer d;
    d.mFrontWheelDiameter = 0.6f;
    d.mRearWheelDiameter = 0.7f;
    struct Case {
        float split, radius;
    };
    // The split is the front axle's share: 0 gives half the rear diameter, 0.35, 1 gives half the
    // front, 0.3, and 0.5 the mean of both, 0.325.
    for (const Case& c : {Case{0.0f, 0.35f}, Case{1.0f, 0.3f}, Case{0.5f, 0.325f}}) {
        d.mTorqueSplit = c.split;
        d.Initialize();
        EXPECT_FLOAT_EQ(d.mDriveWheelRadius, c.radius) << c.split;
    }
    d.mTopGear = GearID(7);
    EXPECT_EQ(d.GuessGear(0.0f), G_FIRST) << "whatever the shift points (all 0 here)";
    // With shift points of 0 any moving car is past them all, so 30 m/s lands in the top gear.
    EXPECT_EQ(d.GuessGear(30.0f), GearID(7));
}

// 60 mph stopped in 3.5 steps of 0.1 s: the record is the start of the
// fourth step, and its distance counts that step's overshoot.
TEST(DynometerBraking, TheStepThatStopsTheCarCountsInTheDistance) {
    SimplifiedDynometer d;
    d.mMass = 1000.0f;
    d.mFrontWheelDiameter = 0.6f;
    d.mFrontBrakeTorque = d.mRearBrakeTorque = 1e9f;
    // Dividing by 0.35 s makes each 0.1 s step take off 1/3.5 of the start speed: 26.82 m/s falls
    // by about 7.66 per step, leaving 3.83 after three steps. The huge brake torque leaves grip as
    // the limit, and grip is set to a.
    const float v0 = 60.0f * kMph, a = v0 / (3.5f * 0.1f);
    d.mNumGrip = 1;
    d.mGrip[0] = {a / 9.81f, 0.0f};
    std::map<float, RiredResult> targets{{0.0f, {}}};
    d.ComputeTimeToBrakeToSpeeds(60.0f, targets);
    EXPECT_NEAR(targets[0.0f].mTime, 0.3f, 1e-5f);
    EXPECT_NEAR(targets[0.0f].mDistance, 0.1f * v0 * 5.0f / 3.5f, 1e-3f);
}

TEST(DynometerGrip, WithoutGripDataNothingBeyondDragActsAndRunsEndByTime) {
    SimplifiedDynometer d;
    d.mMass = 1000.0f;
    d.mFrontWheelDiameter = d.mRearWheelDiameter = 0.6f;
    d.Initialize();
    EXPECT_EQ(d.Band(100.0f), 0u);
    EXPECT_EQ(d.StraightGrip(100.0f), 0.0f);
    std::map<float, RiredResult> targets{{0.0f, {}}};
    d.ComputeTimeToBrakeToSpeeds(60.0f, targets);
    EXPECT_EQ(targets[0.0f].mTime, 0.0f) << "never stops: the record stays as it was";
    // Starts at -1 so that the 0 expected below proves the entry was written.
    std::map<float, float> gs{{30.0f, -1.0f}};
    d.ComputeMaxLateralGs(0.0f, gs);
    EXPECT_EQ(gs[30.0f], 0.0f);
}

TEST(DynometerCorner, DemandBeyondGripLeavesNoDriveAndDragOnlyBraking) {
    SimplifiedDynometer d;
    d.mMass = 1000.0f;
    d.mDrag = 0.5f;
    d.mFrontBrakeTorque = d.mRearBrakeTorque = 1000.0f;
    d.mFrontWheelDiameter = 0.6f;
    // This divides the yaw grip, so it must not stay at its default of 0.
    d.mHead[1] = 1.0f;
    d.mNumGrip = 1;
    d.mGrip[0] = {1.0f, 1.0f};
    d.mNumYawRired = 1;
    d.mYawRired[0] = 1.0f;
    const float v = 30.0f, tight = 1.0f; // needs 900 g of side grip
    EXPECT_EQ(d.ComputeTangentialForce(v, tight, false), 0.0f);
    EXPECT_EQ(d.ComputeTangentialForce(v, tight, true), 0.5f * v * v);
    EXPECT_GT(d.ComputeTangentialForce(v, 0.0f, true), 0.5f * v * v) << "straight: the brakes work";
}

// Longer lists than the rig's tables are read as far as the tables go.
TEST_F(Dynometer, AtMostTheTablesLengthIsCopied) {
    namespace K = Attrib::Gen::VehicleKeys;
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    // Fourteen ratios against a table of 12: index 11, the last one kept, is 0.9, and 0.8 and 0.7
    // are dropped.
    desc.mGearRatios = {-3.3f, 0.0f, 3.6f, 3.0f, 2.5f, 2.1f, 1.8f, 1.5f, 1.3f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f};
    desc.mGearEfficiencies.assign(14, 0.9f);
    auto set = [](auto& list, u32 key, auto values) {
        for (auto& [k, v] : list)
            if (k == key) return void(v = values);
        list.push_back({key, values});
    };
    set(desc.mFloatArrays, K::ENGINE_BRAKING, std::vector<float>{0.1f, 0.15f, 0.2f, 0.25f, 0.3f});
    set(desc.mFloatArrays, K::YAW_RIRED, std::vector<float>(14, 0.8f));
    const std::unique_ptr<SimplifiedDynometer> loaded = SampleCar(desc);
    // Constructed straight from the record, because SampleCar changes the grip of the object it
    // returns.
    const SimplifiedDynometer own(Attrib::Gen::vehicle(stringhash32(desc.mName.c_str()), 0));
    EXPECT_EQ(own.mNumRatios, SimplifiedDynometer::kMaxTable);
    EXPECT_EQ(own.mNumEfficiencies, SimplifiedDynometer::kMaxTable);
    EXPECT_EQ(own.mNumYawRired, SimplifiedDynometer::kMaxTable);
    EXPECT_EQ(own.mNumEngineBraking, SimplifiedDynometer::kMaxEngineBraking);
    EXPECT_EQ(own.mRatios[11], 0.9f);
}

TEST_F(Dynometer, ALimiterEndsTheRunInTheStepThatReachesIt) {
    std::unique_ptr<SimplifiedDynometer> d = SampleCar();
    d->mLimiter = 100.0f * kMph;
    std::map<float, RiredResult> speeds{{60.0f, {}}, {150.0f, {}}};
    std::map<float, DistanceResult> distances;
    const float end = d->ComputeTimeToReachSpeedsAndDistances(0.0f, speeds, distances, true, false);
    EXPECT_GE(end, 100.0f);
    EXPECT_LT(end, 103.0f) << "one step past the limiter at most";
    EXPECT_GT(speeds[60.0f].mTime, 0.0f);
    EXPECT_EQ(speeds[150.0f].mTime, 0.0f) << "never reached: a zero record";
    EXPECT_EQ(speeds[150.0f].mDistance, 0.0f);
}

TEST_F(Dynometer, TopSpeedRunEndsWhenTheCarCanGoNoFaster) {
    std::unique_ptr<SimplifiedDynometer> d = SampleCar();
    // With neither a limiter nor a recorded top speed, only the balance of drive and drag can end
    // the run before its time limit. The 400 mph target is there to stay out of reach.
    d->mLimiter = 0.0f;
    d->mMaxRired = 0.0f;
    std::map<float, RiredResult> speeds{{400.0f, {}}};
    std::map<float, DistanceResult> distances;
    const float top = d->ComputeTimeToReachSpeedsAndDistances(100.0f, speeds, distances, true, false);
    EXPECT_GT(top, 100.0f);
    EXPECT_LT(top, 400.0f);
    EXPECT_EQ(speeds[400.0f].mTime, 0.0f);
}

TEST_F(Dynometer, NitrousBurnsOnlyEarlyAndAboveWalkingPace) {
    std::unique_ptr<SimplifiedDynometer> d = SampleCar();
    d->mNosMultiplier = 3.0f;
    auto run = [&](bool nitrous, float duration) {
        // Set on each run, so the runs share one car and their order does not matter.
        d->mNosDuration = duration;
        std::map<float, RiredResult> speeds{{10.0f, {}}, {60.0f, {}}};
        std::map<float, DistanceResult> distances;
        d->ComputeTimeToReachSpeedsAndDistances(0.0f, speeds, distances, false, nitrous);
        return std::pair{speeds[10.0f].mTime, speeds[60.0f].mTime};
    };
    const auto plain = run(false, 3.0f), burning = run(true, 3.0f), empty = run(true, 0.0f);
    EXPECT_EQ(burning.first, plain.first) << "10 mph is below 5 m/s: no nitrous yet";
    EXPECT_LT(burning.second, plain.second);
    EXPECT_EQ(empty, plain) << "no bottle time left";
    EXPECT_EQ(run(false, 3.0f), plain);
}

} // namespace

} // namespace SimplifiedDynometerTests
