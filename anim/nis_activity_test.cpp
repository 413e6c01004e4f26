// One cinematic activity at a time: a second "NISActivity" is refused until
// the first one has been deleted by the garbage pass.
#include "anim/nis_activity.h"

#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

class NISActivities : public SimTest::SimFixture {};

TEST_F(NISActivities, ASecondCinematicIsRefusedWhileOneExists) {
    StartSim();
    Sim::IActivity* first = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UTL::Singleton<INIS>::mInstance, UCOM::QueryInterface<INIS>(first));
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param()), nullptr);

    first->Release(); // still alive until the next tick
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param()), nullptr);
    Frame(Sim::kTickStep);
    EXPECT_EQ(UTL::Singleton<INIS>::mInstance, nullptr);
    Sim::IActivity* next = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    EXPECT_NE(next, nullptr);
    Sim::Shutdown(); // the sweep deletes it
    EXPECT_EQ(UTL::Singleton<INIS>::mInstance, nullptr);
}

} // namespace
