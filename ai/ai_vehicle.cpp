// The AI behaviours of cars and their prototypes in the behaviour factory.
#include "ai/ai_vehicle.h"

#include "input/action_id.h"
#include "input/action_queue.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/body.h"
#include "sim/iface/simable.h"

namespace {
// A car set back on the road takes its player's pad again.
void BlockPlayerInput(ISimable* car, bool block) {
    if (auto* human = dynamic_cast<AIVehicleHuman*>(UCOM::QueryInterface<IHumanAI>(car))) human->BlockInput(block);
}
const bool sResetCallsInstalled = (Sim::gResetCalls.mBlockPlayerInput = &BlockPlayerInput, true);

const BehaviorFactory::Prototype sPrototypes[] = {
    {UCrc32("AIVehicleEmpty"), &AIVehicle::Construct},
    {UCrc32("AIVehicleRacecar"), &AIVehicleRacecar::Construct},
    {UCrc32("AIVehicleTraffic"), &AIVehicle::Construct},
    {UCrc32("AIVehicleHelicopter"), &AIVehicle::Construct},
    {UCrc32("AIVehicleCopCar"), &AIVehicle::Construct},
    {UCrc32("AIVehicleHuman"), &AIVehicleHuman::Construct},
    {UCrc32("AIVehicleGhost"), &AIVehicle::Construct},
};

// The road navigators of a car read its width and place from its body.
IBody* VehicleBodyOf(const AIVehicle* ai) {
    ISimable* owner = ai != nullptr ? ai->GetOwner() : nullptr;
    return owner != nullptr ? UCOM::QueryInterface<IBody>(owner) : nullptr;
}
const bool sNavBodyInstalled = [] {
    Sim::gAICalls.mVehicleBody = &VehicleBodyOf;
    return true;
}();
} // namespace

AIVehicle::AIVehicle(const BehaviorParams& params, unsigned extraInterfaces)
    : VehicleBehavior(params, extraInterfaces + 2), IInput(params.mOwner->GetCOMObject()),
      IVehicleAI(params.mOwner->GetCOMObject()) {}

AIVehicle::~AIVehicle() {}

// Its interfaces live on the owner, so it needs one.
Behavior* AIVehicle::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicle(params, 0) : nullptr;
}
Behavior* AIVehicleRacecar::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleRacecar(params) : nullptr;
}
Behavior* AIVehicleHuman::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleHuman(params) : nullptr;
}

void AIVehicle::ClearInput() {
    mGas = mBrake = mHandBrake = mSteering = mOverSteer = mClutch = 0.0f;
    mNOS = false;
}

AIVehicleRacecar::AIVehicleRacecar(const BehaviorParams& params)
    : AIVehicle(params, 1), ICheater(params.mOwner->GetCOMObject()) {}

AIVehicleHuman::AIVehicleHuman(const BehaviorParams& params)
    : AIVehicle(params, 2), IInputPlayer(params.mOwner->GetCOMObject()), IHumanAI(params.mOwner->GetCOMObject()) {}

void AIVehicleHuman::FetchInput() {
    if (mQueue == nullptr) return;
    for (ActionData* action = mQueue->GetAction(); action != nullptr; action = mQueue->GetAction()) {
        const ActionData a = *action;
        mQueue->PopAction();
        if (mBlocked) continue;
        switch (a.mID) {
        case GAMEACTION_GAS: SetControlGas(a.mData); break;
        case GAMEACTION_BRAKE: SetControlBrake(a.mData); break;
        case GAMEACTION_HANDBRAKE: SetControlHandBrake(a.mData); break;
        case GAMEACTION_NOS: SetControlNOS(a.mData > 0.0f); break;
        case GAMEACTION_STEERLEFT: mSteerLeft = a.mData; break;
        case GAMEACTION_STEERRIGHT: mSteerRight = a.mData; break;
        default: continue;
        }
        // Right positive, both held cancel out.
        SetControlSteering(mSteerRight - mSteerLeft);
    }
}
