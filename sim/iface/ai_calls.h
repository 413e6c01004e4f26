// The calls the simulation core makes into the AI drivers once a tick.
// Installed by the AI from statics in its files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

class AIVehicle;
class IBody;
class ISimable;
namespace UCOM {
class IUnknown;
}

namespace Sim {

struct AICalls {
    void (*mTrackAITargets)() = nullptr;   // AITarget::TrackAll
    // The set of objects AI targets may aim at: every physics car joins it when
    // made and leaves it when destroyed; placing a car refreshes the targets on it.
    void (*mRegisterTarget)(ISimable* object) = nullptr;   // AITarget::Register
    void (*mUnRegisterTarget)(ISimable* object) = nullptr; // AITarget::UnRegister
    void (*mTrackTarget)(const ISimable* object) = nullptr; // AITarget::Track
    void (*mFetchPlayerInput)() = nullptr; // IInputPlayer::FetchInput on every input player
    // The body of the car an AI behaviour drives, or null: the road navigators' car width and place.
    IBody* (*mVehicleBody)(const AIVehicle* vehicle) = nullptr;
    // AIVehicle::GetShortcutSkill, 0..1: how readily the driver takes a shortcut (empty: 0).
    float (*mShortcutSkill)(const AIVehicle* vehicle) = nullptr;
    // AI::IAvoidable::MakeAIAvoidable on the object's avoidance interface;
    // false, doing nothing, when the object offers none.
    bool (*mMakeAIAvoidable)(const UCOM::IUnknown* object, bool avoidable) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AICalls gAICalls;

} // namespace Sim
