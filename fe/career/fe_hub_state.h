// The career front end's hub state as gameplay reaches it: detuning the
// computer cars to the player's own detuned car. What it reads of the car and
// whom it tells are calls installed from above (the car database and the
// performance matching); empty, nothing is detuned.
#pragma once

struct FEHubStateCalls {
    // The player's current career car's active blueprint number and that
    // blueprint's performance detuning (signed percent); false without a car.
    bool (*mGetCurrentCarDetuning)(int& blueprint, int& percent) = nullptr;
    // Where the detuning goes (GPerformanceMatchManager::SetTuneShiftPercent).
    void (*mSetTuneShiftPercent)(int percent) = nullptr;
};
inline constinit FEHubStateCalls gFEHubStateCalls;

class FEHubStateManager {
public:
    // Blueprint 3 is never detuned.
    static constexpr int kUndetunedBlueprint = 3;
    // Passes the current car's detuning on to the matching of the race's computer cars.
    static void DetunePerformance();
};
