// The career front end's hub state as gameplay reaches it: detuning the
// computer cars to the player's own detuned car. What it reads of the car and
// whom it tells are calls installed from above (the car database and the
// performance matching); empty, nothing is detuned. The hub flow itself
// (FEHubStateManager) is in hub_flow.h.
#pragma once
#include "platform/os_types.h"

struct FEHubStateCalls {
    // The player's current career car's active blueprint number and that
    // blueprint's performance detuning (signed percent); false without a car.
    bool (*mGetCurrentCarDetuning)(int& blueprint, int& percent) = nullptr;
    // Where the detuning goes (GPerformanceMatchManager::SetTuneShiftPercent).
    void (*mSetTuneShiftPercent)(int percent) = nullptr;
    // Takes the detuning off the car's active blueprint (not blueprint 3).
    void (*mResetCarDetuning)(u32 carHandle) = nullptr;
};
inline constinit FEHubStateCalls gFEHubStateCalls;
