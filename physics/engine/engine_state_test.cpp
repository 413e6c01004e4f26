// Engine heat in drag races and the blow-up, sabotage and repair, the gas
// re-press that lifts traction control, and the engine's torques.
#include "physics/engine/engine_state.h"

#include "physics/performance/vehicle_info.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

namespace EngineStateTests {

namespace {

constexpr float kTick = 1.0f / 60.0f;

TEST(EngineHeat, HoldingTheLimiterInADragRaceHeatsThenBlowsOnce) {
    EngineTemperature t;
    EngineDamageState d;
    int blows = 0, ticks = 0, at250 = -1;
    for (; ticks < 60 * 5; ++ticks) {
        if (t.Update(true, false, G_THIRD, GearID(7), 7000.0f, 7000.0f, kTick) && d.Blow()) ++blows;
        if (at250 < 0 && t.mTemperature >= 250.0f) at250 = ticks + 1;
    }
    EXPECT_NEAR(at250 * kTick, 50.0f / 175.0f, 1.5f * kTick); // 200 to 250 at 175 a second
    EXPECT_EQ(blows, 1);
    EXPECT_TRUE(d.mBlown);
    EXPECT_FALSE(d.Blow()); // no second time

    // Off the limiter it cools, not below 200; the top gear, staging and other styles keep it as it is.
    t.mTemperature = 240.0f, t.mTimeAtMax = 0.0f;
    t.Update(true, false, G_THIRD, GearID(7), 5000.0f, 7000.0f, 1.0f);
    EXPECT_FLOAT_EQ(t.mTemperature, 210.0f);
    t.Update(true, false, G_THIRD, GearID(7), 5000.0f, 7000.0f, 1.0f);
    EXPECT_FLOAT_EQ(t.mTemperature, 200.0f);
    for (auto [drag, staging, gear] : {std::tuple{false, false, G_THIRD}, std::tuple{true, true, G_THIRD},
                                       std::tuple{true, false, GearID(7)}}) {
        EXPECT_FALSE(t.Update(drag, staging, gear, GearID(7), 7000.0f, 7000.0f, 1.0f));
        EXPECT_FLOAT_EQ(t.mTemperature, 200.0f);
    }
}

TEST(EngineHeat, ASabotagedEngineSputtersAtTwelveHertzThenBlows) {
    EngineDamageState d;
    d.Sabotage(3.0f, 10.0f);
    EXPECT_TRUE(d.IsSabotaged());
    d.Sabotage(1.0f, 10.0f); // already sabotaged: unchanged
    EXPECT_FLOAT_EQ(d.mSabotageTime, 13.0f);
    float lo = 1e9f, hi = 0.0f;
    int crossings = 0;
    float prev = 0.0f;
    bool blew = false;
    int ticks = 0;
    const float dt = 1.0f / 600.0f;
    for (float now = 10.0f; !blew && ticks < 4000; now += dt, ++ticks) {
        float av = 100.0f;
        blew = d.Sputter(now, av);
        if (blew) break;
        const float dev = av - 100.0f;
        lo = std::min(lo, av), hi = std::max(hi, av);
        if (ticks > 0 && (dev > 0.0f) != (prev > 0.0f)) ++crossings;
        prev = dev;
    }
    EXPECT_TRUE(blew);
    EXPECT_NEAR(ticks * dt, 3.0f, 2.0f * dt);
    EXPECT_NEAR(lo, 50.0f, 0.5f);
    EXPECT_NEAR(hi, 150.0f, 0.5f);
    EXPECT_NEAR(crossings, 2 * 12 * 3, 2); // 12 Hz over 3 s
    EXPECT_TRUE(d.mBlown);
    EXPECT_FALSE(d.IsSabotaged());
    d.Sabotage(3.0f, 20.0f); // a blown engine is not sabotaged again
    EXPECT_FALSE(d.IsSabotaged());
    d.Repair();
    EXPECT_FALSE(d.mBlown);
}

TEST(EngineTractionBypass, AQuickRePressLiftsTheCapUntilRelease) {
    TractionBypass b;
    EXPECT_FALSE(b.Update(true, 1.0f, kTick));
    for (int i = 0; i < 6; ++i) b.Update(true, 0.0f, kTick); // 0.1 s off the gas
    EXPECT_TRUE(b.Update(true, 0.8f, kTick));
    EXPECT_TRUE(b.mBypass);
    EXPECT_TRUE(b.Update(true, 0.8f, kTick)); // the release clock stays where it was while the gas is down
    EXPECT_TRUE(b.mBypass);
    b.Update(true, 0.0f, kTick);
    EXPECT_FALSE(b.mBypass);              // released fully
    for (int i = 0; i < 20; ++i) b.Update(true, 0.0f, kTick); // 0.35 s: too slow
    EXPECT_FALSE(b.Update(true, 1.0f, kTick));
    EXPECT_FALSE(b.mBypass);
    TractionBypass ai;
    ai.mSinceRelease = 0.1f;
    EXPECT_FALSE(ai.Update(false, 1.0f, kTick)); // humans only
    EXPECT_FALSE(ai.mBypass);
}

TEST(EngineTorques, BogKickAndTheTractionCap) {
    EXPECT_EQ(EngineRules::DriveTorqueFactor(0.0f, 900.0f, G_FIRST, false), 1.0f);
    EXPECT_FLOAT_EQ(EngineRules::DriveTorqueFactor(450.0f, 900.0f, G_FIRST, false), 0.75f);
    EXPECT_FLOAT_EQ(EngineRules::DriveTorqueFactor(5000.0f, 900.0f, G_FIRST, false), 0.5f); // at most half
    EXPECT_EQ(EngineRules::DriveTorqueFactor(450.0f, 900.0f, G_NEUTRAL, false), 1.0f);
    EXPECT_EQ(EngineRules::DriveTorqueFactor(0.0f, 900.0f, G_SECOND, true), 10.0f); // drift clutch kick

    const float ideal[4] = {0.0f, 0.0f, 1000.0f, 1000.0f}, brake[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Level 4 (0.8) on a rear-drive car: 0.8 x 0.959 of the wheels' ideal, back through ratio and efficiency.
    EXPECT_FLOAT_EQ(EngineRules::IdealDriveTorque(ideal, brake, 0.0f, 10.0f, 0.9f, 0.8f), 0.8f * 0.959f * 2000.0f / 9.0f);
    EXPECT_EQ(EngineRules::IdealDriveTorque(ideal, brake, 1.0f, 10.0f, 0.9f, 0.8f), 0.0f); // front drive: fronts idle
    EXPECT_GT(EngineRules::IdealDriveTorque(ideal, brake, 0.0f, 0.0f, 0.9f, 0.8f), 1e30f); // no ratio: no cap
}

class EngineTorqueCurve : public AttribTest::Fixture {
protected:
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(EngineTorqueCurve, InductionNitrousAndTheCinematicScale) {
    kltools::VaultWriter w("db");
    w.AddDatabase(2, {{"float", 4}, {"Attrib::RefSpec", 12}});
    kltools::AddVehicleClasses(w);
    kltools::AddVehicleCollection(w, kltools::SampleVehicleSpec());
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
    ASSERT_NE(mPack->mVault, nullptr);
    const Attrib::Gen::vehicle car(stringhash32(kltools::kSampleCarName), 0);
    const float base = EngineRules::EngineTorque(car, 3000.0f, 0.0f, 1.0f, 0, false);
    EXPECT_NEAR(base, 160.0f * 1.3558f, 0.05f);
    EXPECT_FLOAT_EQ(EngineRules::EngineTorque(car, 3000.0f, 0.2f, 1.3f, 0, false), base * 1.2f * 1.3f);
    EXPECT_FLOAT_EQ(EngineRules::EngineTorque(car, 3000.0f, 0.0f, 1.3f, 6, false), base); // remote: no nitrous
    float rpm = 0.0f;
    const float peak = Physics::Info::MaxTorque(car, rpm);
    EXPECT_FLOAT_EQ(EngineRules::EngineTorque(car, 3000.0f, 0.0f, 1.0f, 0, true), base * 600.0f / peak);
}

} // namespace

} // namespace EngineStateTests
