// The crowd manager's loading states: split screen, the load switch and a
// scene the player cannot make.
#include "anim/world_anims.h"

#include "data/dal_manager.h"

#include <gtest/gtest.h>

namespace {

// Drives a CrowdManager by hand through UpdateLoading and UpdateCamera and checks its state after
// each step. The crowd switches and the served split-screen value are global, so TearDown resets
// them after each test; otherwise one test's settings would leak into the next.
struct CrowdSwitches : ::testing::Test {
    void TearDown() override {
        Tweak_Crowds_Load = Tweak_Crowds_UpdateLOD = false;
        gTheDALManager.UnserveAll();
    }
};

TEST_F(CrowdSwitches, SplitScreenIsReadyWithoutLoading) {
    CrowdManager crowd;
    Tweak_Crowds_Load = true;
    ASSERT_TRUE(gTheDALManager.ServeInt(CrowdManager::kSplitScreenId, 1));
    crowd.UpdateLoading();
    crowd.UpdateCamera(0.0f);
    EXPECT_TRUE(crowd.IsReady());
    EXPECT_EQ(crowd.GetState(), CrowdManager::kNotLoaded);
}

TEST_F(CrowdSwitches, TheLoadSwitchOffUnloadsAtTheNextCameraUpdate) {
    CrowdManager crowd;
    EXPECT_TRUE(crowd.IsReady()) << "with crowds off there is nothing to wait for";
    Tweak_Crowds_Load = true;
    crowd.UpdateLoading();
    EXPECT_EQ(crowd.GetState(), CrowdManager::kLoading);
    EXPECT_FALSE(crowd.IsReady());
    // UpdateLoading only gets as far as kLoading; the missing scene shows up as kFailed at the
    // camera update.
    crowd.UpdateCamera(0.0f);
    EXPECT_EQ(crowd.GetState(), CrowdManager::kFailed) << "the player makes no crowd scene";
    Tweak_Crowds_Load = false;
    crowd.UpdateCamera(0.0f);
    EXPECT_EQ(crowd.GetState(), CrowdManager::kNotLoaded);
    EXPECT_EQ(crowd.GetDistanceMap(), nullptr);
}

} // namespace
