// The hub state's detuning reaches the matching once, and never for blueprint 3.
#include "fe/career/fe_hub_state.h"
#include "fe/career/hub_flow.h"

#include <gtest/gtest.h>

namespace {

// Runs DetunePerformance against stub calls and counts what reaches the matching; the stubs are
// lambdas without captures, as plain function pointers require, so their inputs and results pass
// through these statics.
int sBlueprint = 0, sPercent = 0, sSetCalls = 0, sLastSet = 0;
bool sHasCar = true;

TEST(FEHubState, DetunePerformancePassesTheCarsDetuningUnlessBlueprintThree) {
    gFEHubStateCalls.mGetCurrentCarDetuning = [](int& blueprint, int& percent) {
        blueprint = sBlueprint;
        percent = sPercent;
        return sHasCar;
    };
    gFEHubStateCalls.mSetTuneShiftPercent = [](int percent) { ++sSetCalls, sLastSet = percent; };
    const struct {
        bool mHasCar;
        int mBlueprint, mPercent;
        int mCalls, mSet;
    } cases[] = {{true, 0, -15, 1, -15}, {true, 2, 20, 1, 20}, {true, 3, -15, 0, 0}, {false, 1, -15, 0, 0}};
    for (const auto& c : cases) {
        // The counters restart with each case, so a refused one, such as blueprint 3 at -15, must
        // leave both at 0.
        sHasCar = c.mHasCar, sBlueprint = c.mBlueprint, sPercent = c.mPercent, sSetCalls = 0, sLastSet = 0;
        FEHubStateManager::DetunePerformance();
        EXPECT_EQ(sSetCalls, c.mCalls) << c.mBlueprint;
        EXPECT_EQ(sLastSet, c.mSet) << c.mBlueprint;
    }
    // Emptying the table keeps the stubs from outliving this test.
    gFEHubStateCalls = FEHubStateCalls();
    FEHubStateManager::DetunePerformance(); // nothing installed: nothing happens
}

} // namespace
