// The sample disc's upgrade parts, sliders, high-end vehicle and rating
// tables, read through the upgrade and rating code on the sample database.
#include "physics/performance/performance_info.h"
#include "physics/performance/upgrades.h"

#include "physics/chassis/curve.h"
#include "physics/performance/vehicle_info.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/performance_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace SamplePerformanceTests {

namespace {

namespace Up = Refactor::Physics::Upgrades;
namespace Info = Physics::Info;
using Attrib::Gen::vehicle;

// Loads the complete sample pack anew for each test, so records that one test creates or tunes do
// not reach the next.
class SamplePerformance : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // Init reads the rating tables from the loaded collections, so it has to follow the load.
        Info::Init();
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    // Gives the highest torque with induction included, as one number for comparing engines. The
    // engine speed that the call also takes is dropped.
    static float PeakTorque(const vehicle& v) {
        float rpm = 0.0f;
        return Info::MaxInductedTorque(v, rpm);
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(SamplePerformance, TheFourPartsUpgradeTheStockCarTowardItsHighEnd) {
    const vehicle stock(stringhash32(kltools::kSampleCarName), 0), high(stringhash32(kltools::kSampleHighEndCarName), 0);
    ASSERT_TRUE(stock.IsValid());
    ASSERT_TRUE(high.IsValid());
    const Up::UpgradePartsMap parts = {{stringhash32(kltools::kSampleEngineStagePart), 0},
                                       {stringhash32(kltools::kSampleTurboPart), 0},
                                       {stringhash32(kltools::kSampleTyresPart), 0},
                                       {stringhash32(kltools::kSampleSuspensionKit), 0}};
    Up::UpgradeMap map;
    Up::GetUpgradeMapFromUpgradeParts(parts, map.mPowers, 0.0f);
    // Four entries show that each of the parts contributed a power; a part without one would be
    // absent, as the stock brakes are in the next test.
    ASSERT_EQ(map.mPowers.size(), 4u) << "engine stage, turbo, tyres and the suspension kit";
    vehicle car(Up::Upgrade(stock, high, map), 0);
    // The upgrade result is a record created at run time, which the steps below may change without
    // touching the vault.
    ASSERT_TRUE(car.IsDynamic());
    const auto& s = stock.GetLayout();
    const auto& h = high.GetLayout();
    const auto& c = car.GetLayout();
    const float p = kltools::kSampleSuspensionPower;
    // A part of power p blends linearly between the two cars: at p = 0.25, three quarters of the
    // stock value and one quarter of the high-end value.
    EXPECT_FLOAT_EQ(c.SPRING_RATE.Front, s.SPRING_RATE.Front * (1 - p) + h.SPRING_RATE.Front * p);
    // The expected value has no stock term, so it relies on the stock car having no gain at the
    // red line.
    EXPECT_FLOAT_EQ(c.INDUCTION_GAIN_REDLINE, h.INDUCTION_GAIN_REDLINE * kltools::kSampleTurboPower);
    // Strict bounds on both sides: parts of partial power must improve the car without reaching
    // the high end.
    EXPECT_GT(PeakTorque(car), PeakTorque(stock));
    EXPECT_LT(PeakTorque(car), PeakTorque(high));
    // Equal table lengths are required before entries with the same index can be compared.
    ASSERT_EQ(car.Num_Mu0(), stock.Num_Mu0());
    EXPECT_GT(car.Mu0(0).Front, stock.Mu0(0).Front);
    EXPECT_LT(car.Mu0(0).Front, high.Mu0(0).Front);
    EXPECT_EQ(c.MASS, s.MASS) << "the blend leaves what no part names";

    // The turbo adds its weight and keeps the car's own turbo collection.
    Up::ModifyValues(car, stringhash32(kltools::kSampleTurboPart));
    // The part's mass is added on top of the blend. The check that the blend left the mass alone
    // therefore has to come before ModifyValues.
    EXPECT_FLOAT_EQ(car.GetLayout().MASS, s.MASS + kltools::kSampleTurboMass);
    Up::UpdateReferences(car, stringhash32(kltools::kSampleTurboPart));
    EXPECT_EQ(car.GetLayout().FORCED_INDUCTION.mCollectionKey, stringhash32(kltools::kSampleCarName));

    // The tyres unlock the handling slider; at +1 it stiffens the springs by 20 %.
    const ::Physics::Upgrades::TuningMap tuning = Up::GetTuningMapFromUpgradeParts(Up::UpgradeParts{parts});
    ASSERT_EQ(tuning.count(stringhash32(kltools::kSampleSliderHandling)), 1u);
    // Tuning writes into the car's own copy: the values before it are kept here.
    const float springs = c.SPRING_RATE.Rear;
    const Curve& torque = c.TORQUE_CURVE;
    // More than two points guarantee that index 1 exists and lies inside the curve, away from both
    // end points.
    ASSERT_GT(torque.Y.mCount, 2u);
    const float key = torque.Y.mArray.Get()[1];
    const vehicle tuned(Up::Tune(car, Up::SliderValues{{stringhash32(kltools::kSampleSliderHandling), 1.0f},
                                                        {stringhash32(kltools::kSampleSliderTorque), 1.0f}}),
                        0);
    // springs is a copied number, so it still holds the rate from before the tuning.
    EXPECT_FLOAT_EQ(tuned.GetLayout().SPRING_RATE.Rear, 1.2f * springs);
    EXPECT_NE(tuned.GetLayout().TORQUE_CURVE.Y.mArray.Get()[1], key) << "the curve slider deforms the torque curve";
    EXPECT_EQ(stock.GetLayout().SPRING_RATE.Rear, s.SPRING_RATE.Rear) << "the vault's record is untouched";
}

// Every sample car wears the stock brakes: they upgrade nothing but open the
// ride height half way each side and the brakes whole, leaving the rest shut.
TEST_F(SamplePerformance, TheStockBrakesOpenTheRideHeightAndBrakeSlidersOnly) {
    const Up::UpgradePartsMap parts = {{stringhash32("samplecar_brake"), 0}};
    Up::UpgradeMap map;
    Up::GetUpgradeMapFromUpgradeParts(parts, map.mPowers, 0.0f);
    // The stock brakes carry no upgrade power and so add no entry, although the same part still
    // opens sliders below.
    EXPECT_TRUE(map.mPowers.empty()) << "a stock car stays the stock car";
    const ::Physics::Upgrades::TuningMap tuning = Up::GetTuningMapFromUpgradeParts(Up::UpgradeParts{parts});
    const auto ride = tuning.find(stringhash32(kltools::kSampleSliderRideHeight));
    const auto brakes = tuning.find(stringhash32(kltools::kSampleSliderBrakes));
    // Both iterators are dereferenced below, so a missing slider has to stop the test here.
    ASSERT_NE(ride, tuning.end());
    ASSERT_NE(brakes, tuning.end());
    EXPECT_EQ(ride->second.mMin, -0.5f);
    EXPECT_EQ(ride->second.mMax, 0.5f);
    EXPECT_EQ(brakes->second.mMin, -1.0f);
    EXPECT_EQ(brakes->second.mMax, 1.0f);
    EXPECT_EQ(tuning.count(stringhash32(kltools::kSampleSliderHandling)), 0u) << "the handling waits for sports tyres";

    // Lowest, the ride height is 10 % down; the brakes at full are 20 % stronger.
    const vehicle stock(stringhash32(kltools::kSampleCarName), 0);
    ASSERT_TRUE(stock.IsValid());
    const auto& s = stock.GetLayout();
    const vehicle tuned(Up::Tune(stock, Up::SliderValues{{stringhash32(kltools::kSampleSliderRideHeight), -0.5f},
                                                          {stringhash32(kltools::kSampleSliderBrakes), 1.0f}}),
                        0);
    // The slider stands at -0.5, the lowest value these brakes allow, and takes 10 % off: a height
    // of 0.20 would become 0.18.
    EXPECT_FLOAT_EQ(tuned.GetLayout().RIDE_HEIGHT.Front, 0.9f * s.RIDE_HEIGHT.Front);
    EXPECT_FLOAT_EQ(tuned.GetLayout().RIDE_HEIGHT.Rear, 0.9f * s.RIDE_HEIGHT.Rear);
    EXPECT_FLOAT_EQ(tuned.GetLayout().BRAKE_TORQUE.Front, 1.2f * s.BRAKE_TORQUE.Front);
    // At 0 the slider leaves the car as it is.
    const vehicle centred(Up::Tune(stock, Up::SliderValues{{stringhash32(kltools::kSampleSliderRideHeight), 0.0f}}), 0);
    // Exact equality is intended: a centred slider must not introduce even a rounding difference.
    EXPECT_EQ(centred.GetLayout().RIDE_HEIGHT.Front, s.RIDE_HEIGHT.Front);
}

TEST_F(SamplePerformance, TheRatingsSpanTheStockAndHighEndCarsAndMatchingLandsBetween) {
    ASSERT_TRUE(Info::IsInitialized());
    Attrib::Gen::pvehicle pv(stringhash32(kltools::kSampleCarName), 0);
    // One car plus two ends for each of four blueprints: 1 + 2 * 4 = 9.
    ASSERT_EQ(pv.Num_vehicle(), 9u) << "the car, then a stock and high-end pair per blueprint";
    const Info::CorrectedPerformance cp(pv, 0);
    const float low = cp.mStockReference.mLevels.mLevels[Physics::PERFORMANCE_GRIP];
    const float top = cp.mHighReference.mLevels.mLevels[Physics::PERFORMANCE_GRIP];
    // The sample car rates in the lowest tier, its high end in the middle one.
    EXPECT_EQ(Info::TierOfLevel(low, Physics::PERFORMANCE_GRIP, 0), 0);
    EXPECT_EQ(Info::TierOfLevel(top, Physics::PERFORMANCE_GRIP, 0), 1);
    // Demands a real gap between the ends; otherwise a car that was not changed at all could pass
    // as matched.
    ASSERT_LT(low + 0.05f, top);
    // A range that was not filled keeps its default maximum of 0, so this shows that the tables
    // cover all four blueprints.
    for (unsigned bp = 0; bp < 4; ++bp) EXPECT_GT(Info::RangeFor(int(bp), Physics::PERFORMANCE_TOPSPEED).mMax, 0.0f);
    EXPECT_EQ(Info::TierOfLevel(0.5f, Physics::PERFORMANCE_GRIP, 0), 1);

    const float wanted = 0.5f * (low + top);
    // Matching changes pv itself: it becomes dynamic and its element 0 is the blended car, while
    // elements 1 and 2 still serve as the ends.
    ASSERT_TRUE(Up::MatchPerformance(pv, {Physics::PERFORMANCE_GRIP, true, wanted}, 0));
    ASSERT_TRUE(pv.IsDynamic());
    const Info::CorrectedPerformance matched(pv, 0);
    // The match is approximate: the tolerance is 5 % of the distance between the ends plus 0.01.
    EXPECT_NEAR(matched.mLevels.mLevels[Physics::PERFORMANCE_GRIP], wanted, 0.05f * (top - low) + 0.01f);
    const vehicle car(pv.vehicle(0), 0), stock(pv.vehicle(1), 0), high(pv.vehicle(2), 0);
    EXPECT_GT(PeakTorque(car), PeakTorque(stock));
    EXPECT_LT(PeakTorque(car), PeakTorque(high));

    // A request past either end is met by that end's car: the blend is clamped.
    for (auto [request, end] : {std::pair{low - 0.2f, 1u}, {top + 0.5f, 2u}}) {
        Attrib::Gen::pvehicle fresh(stringhash32(kltools::kSampleCarName), 0);
        ASSERT_FALSE(fresh.IsDynamic());
        // Taken before MatchPerformance, which alters fresh. A request below the stock level gives
        // a blend under 0 and one above the top gives more than 1; the clamping takes place in the
        // matching step.
        const float t = Info::GetPerformanceBlendingToMatch(fresh, {Physics::PERFORMANCE_GRIP, true, request}, 0);
        EXPECT_TRUE(t < 0.0f || t > 1.0f) << "the blend itself is not clamped: " << t;
        ASSERT_TRUE(Up::MatchPerformance(fresh, {Physics::PERFORMANCE_GRIP, true, request}, 0));
        const vehicle matchedCar(fresh.vehicle(0), 0), endCar(fresh.vehicle(end), 0);
        EXPECT_FLOAT_EQ(PeakTorque(matchedCar), PeakTorque(endCar)) << request;
        EXPECT_FLOAT_EQ(matchedCar.Mu0(0).Front, endCar.Mu0(0).Front) << request;
    }
}

} // namespace

} // namespace SamplePerformanceTests
