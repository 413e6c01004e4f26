// The game flow's step chain: a step that schedules another step has it run
// in the same service; one that reschedules itself polls once per service.
#include "main/flow/game_flow.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string sRun;
GameFlowManager sFlow;

void Third(int p) { sRun += "3:" + std::to_string(p) + " "; }
void Second(int p) {
    sRun += "2:" + std::to_string(p) + " ";
    sFlow.SetSingleFunction(&Third, p + 1, "Third");
}
void First(int p) {
    sRun += "1:" + std::to_string(p) + " ";
    sFlow.SetSingleFunction(&Second, p + 1, "Second");
}
int sPolls = 0;
void Poll(int) {
    sRun += "poll ";
    if (++sPolls < 3) sFlow.SetSingleFunction(&Poll, 0, "Poll");
}
} // namespace

TEST(GameFlow, StepsChainWithinAServiceAndPollsWaitAFrame) {
    sRun.clear();
    sFlow.SetSingleFunction(&First, 10, "First");
    EXPECT_STREQ(sFlow.GetPendingName(), "First");
    sFlow.Service();
    EXPECT_EQ(sRun, "1:10 2:11 3:12 ");
    EXPECT_FALSE(sFlow.IsPending());

    sRun.clear();
    sFlow.SetSingleFunction(&Poll, 0, "Poll");
    for (int frame = 0; frame < 5; ++frame) sFlow.Service();
    EXPECT_EQ(sRun, "poll poll poll ");
}
