// The AI behaviours of cars: they run first, keep the controls they are given,
// and the human one turns its pad's driving actions into controls.
#include "ai/ai_vehicle.h"

#include "input/action_id.h"
#include "input/action_queue.h"
#include "physics/physics_object.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

class Car : public PhysicsObject {
public:
    Car() : PhysicsObject(Attrib::Instance(), 1, 0, 0) {}
    IModel* GetModel() override { return nullptr; }
    const IModel* GetModel() const override { return nullptr; }
    void OnTaskSimulate(float) override {}
};

class AIVehicles : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
        mCar = new Car;
    }
    void TearDown() override {
        mCar->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    Car* mCar = nullptr;
};

TEST_F(AIVehicles, EveryDriverClassRunsFirstAndKeepsItsControls) {
    for (const char* name : {"AIVehicleEmpty", "AIVehicleRacecar", "AIVehicleTraffic", "AIVehicleHelicopter",
                             "AIVehicleCopCar", "AIVehicleHuman", "AIVehicleGhost"}) {
        Behavior* ai = mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32(name), Sim::Param());
        ASSERT_NE(ai, nullptr) << name;
        EXPECT_EQ(ai->GetPriority(), -10) << name;
        IInput* input = nullptr;
        ASSERT_TRUE(mCar->QueryBehavior(BEHAVIOR_MECHANIC_AI, &input)) << name;
        input->SetControlGas(0.75f);
        input->SetControlSteering(-0.5f);
        input->SetControlBrake(0.25f);
        input->SetControlHandBrake(1.0f);
        EXPECT_EQ(input->GetControlGas(), 0.75f);
        EXPECT_EQ(input->GetControlSteering(), -0.5f);
        EXPECT_EQ(input->GetControlBrake(), 0.25f);
        EXPECT_EQ(input->GetControlHandBrake(), 1.0f);
        mCar->ResetBehavior(BEHAVIOR_MECHANIC_AI);
        EXPECT_EQ(input->GetControlGas(), 0.0f);
        EXPECT_EQ(input->GetControlHandBrake(), 0.0f);
        IVehicleAI* vehicleAI = nullptr;
        EXPECT_TRUE(mCar->QueryBehavior(BEHAVIOR_MECHANIC_AI, &vehicleAI)) << name;
    }
    ICheater* cheater = UCOM::QueryInterface<ICheater>(static_cast<ISimable*>(mCar));
    EXPECT_EQ(cheater, nullptr); // the ghost has none
    mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleRacecar"), Sim::Param());
    cheater = UCOM::QueryInterface<ICheater>(static_cast<ISimable*>(mCar));
    ASSERT_NE(cheater, nullptr);
    EXPECT_EQ(cheater->GetCatchupCheat(), 0.0f);
}

TEST_F(AIVehicles, TheHumanDriverCopiesThePadsDrivingActions) {
    auto* human = static_cast<AIVehicleHuman*>(
        mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleHuman"), Sim::Param()));
    ASSERT_NE(human, nullptr);
    ActionQueue queue(false);
    auto send = [&queue](int id, float value) {
        ActionData a;
        a.mID = id;
        a.mPort = queue.GetPort();
        a.mData = value;
        queue.ReceiveAction(a);
    };
    human->SetActionQueue(&queue);
    send(GAMEACTION_GAS, 0.8f);
    send(GAMEACTION_STEERLEFT, 0.25f);
    send(GAMEACTION_STEERRIGHT, 1.0f);
    send(GAMEACTION_GAMEBREAKER, 1.0f); // not a control
    send(GAMEACTION_BRAKE, 0.5f);
    // Once a tick, through the simulation's call.
    mInstalledCalls.Restore();
    Frame(Sim::kTickStep);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(human->GetControlGas(), 0.8f);
    EXPECT_EQ(human->GetControlBrake(), 0.5f);
    EXPECT_EQ(human->GetControlSteering(), 0.75f);
    EXPECT_TRUE(human->IsPlayerSteering());

    human->BlockInput(true);
    send(GAMEACTION_GAS, 0.0f);
    human->FetchInput();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(human->GetControlGas(), 0.8f);
    EXPECT_FALSE(human->IsPlayerSteering());
    human->SetActionQueue(nullptr);
}

} // namespace
