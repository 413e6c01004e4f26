// The frame checksum's vehicle sum: every car's position, each car's driving
// input and the names of its AI goal and action, so that a replay in which
// a car drives or thinks differently stops at that frame.
#include "main/joylog/joylog_services.h"

#include "ai/ai_goal.h"
#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class VehicleSum : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
    }
    void TearDown() override {
        for (AITest::Car* car : mCars) {
            car->UnList();
            car->Kill();
        }
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    AIVehicle* NewCar() {
        mCars.push_back(new AITest::Car);
        mCars.back()->AddToList(VEHICLE_ALL);
        return static_cast<AIVehicle*>(
            mCars.back()->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    }
    // Whether the sum moved since the last call.
    bool Changed() {
        const unsigned now = ComputeJoylogChecksum().mVehicleSum;
        const bool changed = now != mLast;
        mLast = now;
        return changed;
    }
    std::vector<AITest::Car*> mCars;
    unsigned mLast = 0;
};

TEST_F(VehicleSum, FollowsEveryCarsInputAndItsGoalAndActionNames) {
    AIVehicle* first = NewCar();
    AIVehicle* second = NewCar();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    Changed();
    EXPECT_FALSE(Changed()); // nothing moved

    // The plain values input takes, on either car.
    const struct {
        const char* mName;
        std::function<void(IInput&)> mSet;
    } inputs[] = {
        {"full gas", [](IInput& i) { i.SetControlGas(1.0f); }},
        {"half brake", [](IInput& i) { i.SetControlBrake(0.5f); }},
        {"full left", [](IInput& i) { i.SetControlSteering(-1.0f); }},
        {"hand brake", [](IInput& i) { i.SetControlHandBrake(1.0f); }},
        {"clutch", [](IInput& i) { i.SetControlClutch(1.0f); }},
        {"over-steer", [](IInput& i) { i.SetControlOverSteer(0.25f); }},
        {"nitrous", [](IInput& i) { i.SetControlNOS(true); }},
    };
    for (AIVehicle* ai : {first, second}) {
        for (const auto& c : inputs) {
            c.mSet(*ai);
            EXPECT_TRUE(Changed()) << c.mName;
        }
        ai->ClearInput();
        EXPECT_TRUE(Changed()) << "cleared";
    }

    // The goal's name, then the action it chooses.
    first->SetGoal(UCrc32("AIGoalNone"));
    EXPECT_TRUE(Changed());
    ASSERT_NE(first->GetGoal(), nullptr);
    first->GetGoal()->Update(0.1f);
    ASSERT_EQ(first->GetActionName(), UCrc32("AIActionNone"));
    EXPECT_TRUE(Changed());
    first->ClearGoal();
    EXPECT_TRUE(Changed());
}

} // namespace
