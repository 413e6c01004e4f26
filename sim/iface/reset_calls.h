// The calls the car reset makes into the game above the simulation: whether
// the car replay runs, whether a car's racer has finished for a reason, and
// the release of the player's pad. Installed by those subsystems from statics
// in their files; an empty entry answers false (or does nothing).
#pragma once
#include "sim/iface/hook_call.h"
#include "sim/iface/sim_handles.h"

class ISimable;

namespace Sim {

struct ResetCalls {
    bool (*mIsCarReplayActive)() = nullptr;                               // TheAnimCarReplay
    bool (*mIsRacerFinishReason)(HSIMABLE car, unsigned reason) = nullptr; // GRacerInfo::IsFinishReason
    void (*mBlockPlayerInput)(ISimable* car, bool block) = nullptr;       // IInputPlayer::BlockInput
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit ResetCalls gResetCalls;

} // namespace Sim
