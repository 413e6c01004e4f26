// The hub state's detuning of the race's computer cars.
#include "fe/career/fe_hub_state.h"
#include "fe/career/hub_flow.h"

void FEHubStateManager::DetunePerformance() {
    const FEHubStateCalls& c = gFEHubStateCalls;
    if (c.mGetCurrentCarDetuning == nullptr || c.mSetTuneShiftPercent == nullptr) return;
    int blueprint = 0, percent = 0;
    if (!c.mGetCurrentCarDetuning(blueprint, percent) || blueprint == kUndetunedBlueprint) return;
    c.mSetTuneShiftPercent(percent);
}
