// Human drivers read their pads once a tick, in the simulation's world update.
#include "ai/ai_input.h"

#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

// Being constructed is enough to join the IInputPlayer list that FetchPlayerInput walks.
class Driver : public UCOM::Object, public IInputPlayer {
public:
    Driver() : UCOM::Object(1), IInputPlayer(this) {}
    void BlockInput(bool) override {}
    bool IsBlocked() const override { return false; }
    void FetchInput() override { ++mFetches; }
    void ClearInput() override {}
    int mFetches = 0;
};

class AIInput : public SimTest::SimFixture {};

TEST_F(AIInput, EveryInputPlayerReadsItsPadOnEveryTick) {
    // FetchPlayerInput is reached through a pointer in Sim::gAICalls, so the calls go back before
    // ticks run.
    mInstalledCalls.Restore();
    StartSim();
    Driver one, two;
    // The extra millisecond keeps rounding from losing the third tick, yet starts no fourth.
    Frame(3 * Sim::kTickStep + 0.001f);
    EXPECT_EQ(one.mFetches, 3);
    EXPECT_EQ(two.mFetches, 3);
}

} // namespace
