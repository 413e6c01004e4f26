// The input module over scripted remotes: unplugging with and without watched
// queues, the two-player example, a configuration that needs the nunchuk, and
// the frame's actions through the input log.
#include "input/io_module.h"

#include "input/game_device.h"
#include "input/input_test_support.h"
#include "sim/iface/controller_calls.h"

#include <gtest/gtest.h>

namespace {

using InputTest::Drain;
using Actions = std::vector<std::pair<int, float>>;

class IOModuleTest : public InputTest::Fixture {
protected:
    void SetUp() override {
        InputTest::Fixture::SetUp();
        ActionInit();
        Load({{"fe", {{"FRONTENDACTION_ACCEPT", "RC_A", 1}}},
              {"drive", {{"GAMEACTION_GAS", "RC_2", 1}}},
              {"drive_nc", {{"GAMEACTION_GAS", "RC_2", 1}}, 3}});
    }
    static int CountOf(const Actions& a, int id) {
        int n = 0;
        for (auto& x : a) n += x.first == id;
        return n;
    }
};

TEST_F(IOModuleTest, WithoutWatchedQueuesAnUnplugDisconnectsThatPortOnly) {
    Script("0 0 buttons=none\n0 1 buttons=none\n5 1 unplug\n");
    ActionQueue fe0(0, stringhash32("fe"), "fe", false), fe1(1, stringhash32("fe"), "fe", false);
    RunTo(3);
    EXPECT_EQ(Drain(fe1), (Actions{{ACTION_PLUGGED, 0.0f}}));
    Drain(fe0);
    RunTo(6);
    EXPECT_FALSE(IOModule::GetIOModule()->CheckUnplugged());
    EXPECT_EQ(Drain(fe1), (Actions{{ACTION_UNPLUGGED, 0.0f}}));
    EXPECT_TRUE(Drain(fe0).empty());
}

TEST_F(IOModuleTest, TwoPlayerUnplugFlushesOnceAndFreezesUnwatchedQueues) {
    Script("0 0 buttons=none\n0 1 buttons=none\n"
           "5 1 unplug\n"
           "7 0 buttons=A+2\n8 0 buttons=none\n"
           "10 1 plug\n"
           "12 0 buttons=A\n");
    ActionQueue fe0(0, stringhash32("fe"), "fe", false);
    ActionQueue player0(0, stringhash32("drive"), "p0", true), player1(1, stringhash32("drive"), "p1", true);
    RunTo(3);
    for (ActionQueue* q : {&fe0, &player0, &player1}) Drain(*q);

    RunTo(5); // port 1 gone: every enabled queue flushed once, only port 1 disconnected
    EXPECT_EQ(Drain(fe0), (Actions{{ACTION_FLUSH, 0.0f}}));
    EXPECT_EQ(Drain(player0), (Actions{{ACTION_FLUSH, 0.0f}}));
    EXPECT_EQ(Drain(player1), (Actions{{ACTION_UNPLUGGED, 0.0f}})); // which flushes the flush away
    EXPECT_TRUE(player0.IsConnected());
    EXPECT_FALSE(player1.IsConnected());

    RunTo(9); // the front end is frozen; the watched player on port 0 still plays
    EXPECT_TRUE(Drain(fe0).empty());
    EXPECT_EQ(Drain(player0), (Actions{{GAMEACTION_GAS, 1.0f}}));

    RunTo(11); // the remote is back: every enabled queue flushed once more
    EXPECT_EQ(Drain(player1), (Actions{{ACTION_PLUGGED, 0.0f}}));
    EXPECT_EQ(CountOf(Drain(fe0), ACTION_FLUSH), 1);
    EXPECT_EQ(CountOf(Drain(player0), ACTION_FLUSH), 1);
    RunTo(13);
    EXPECT_EQ(Drain(fe0), (Actions{{FRONTENDACTION_ACCEPT, 1.0f}}));
}

TEST_F(IOModuleTest, AMissingNunchukUnderANunchukConfigurationCountsAsUnplugged) {
    Script("0 0 attach=nunchuk\n5 0 attach=none\n8 0 attach=nunchuk\n");
    ActionQueue player(0, stringhash32("drive_nc"), "p0", true);
    RunTo(3);
    EXPECT_TRUE(player.IsConnected());
    RunTo(5);
    EXPECT_TRUE(IOModule::GetIOModule()->GetDevice(0)->IsConnected());
    EXPECT_FALSE(player.IsConnected());
    EXPECT_TRUE(IOModule::GetIOModule()->CheckUnplugged());
    RunTo(8);
    EXPECT_TRUE(player.IsConnected());
}

TEST_F(IOModuleTest, TheSimulationReadsThePortsControllerMask) {
    // What picks the player's steering type: the port's own device, 0 where none is.
    Script("0 0 attach=nunchuk\n5 0 attach=none\n");
    ASSERT_NE(Sim::gControllerCalls.mControllerTypeMask, nullptr);
    RunTo(3);
    EXPECT_EQ(Sim::gControllerCalls.mControllerTypeMask(0), 3u);
    RunTo(6);
    EXPECT_EQ(Sim::gControllerCalls.mControllerTypeMask(0), 1u);
    EXPECT_EQ(Sim::gControllerCalls.mControllerTypeMask(IOModule::kMaxDevices - 1), 0u);
    EXPECT_EQ(Sim::gControllerCalls.mControllerTypeMask(-1), 0u);
}

} // namespace
