// The sample disc's post-race bundle drawn on a headless GL context through
// the engine: the rewards page of a race-day race shows the race-day group's
// quad where the one-player layout's quad lay.
#include "data/dal_manager.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ingame/flows/postrace_more_flows.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ui/widgets/widgets_gl_test_support.h"
#include "tools/fng/fng_postrace_packages.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using FEGlTest::Channel;

// Puts the post-race bundle of the sample disc on top of the headless GL fixture, so the tests can
// push its packages by name and read back the pixels that were drawn.
class PostRacePixels : public WidgetGlTest::Fixture {
protected:
    void SetUp() override {
        WidgetGlTest::Fixture::SetUp();
        std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/GLOBAL/InGamePostrace.bun", std::ios::binary);
        // A failed assertion here makes the test framework skip the test body, while TearDown
        // still runs.
        ASSERT_TRUE(in) << "the sample disc is built";
        LoadOwnChunks(std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    void TearDown() override {
        // Served values sit in the global manager and would outlive the test: the race-day flag of
        // the first test could otherwise reach a later one.
        gTheDALManager.UnserveAll();
        WidgetGlTest::Fixture::TearDown();
    }
    // The colour is packed as 0xRRGGBB and each channel may be off by up to 7. For 0x804020 the
    // red wanted is 128, so 135 passes and 136 fails.
    static bool Near(const std::vector<u8>& px, int x, int y, unsigned rgb) {
        return std::abs(Channel(px, x, y, 0) - int(rgb >> 16)) < 8 && std::abs(Channel(px, x, y, 1) - int((rgb >> 8) & 0xFF)) < 8 &&
               std::abs(Channel(px, x, y, 2) - int(rgb & 0xFF)) < 8;
    }
};

TEST_F(PostRacePixels, TheRewardsOfARaceDayRaceShowTheRaceDayLayout) {
    KL_NEED_GL();
    cFEng::Get().QueuePackagePush("FEPostRaceRewards.fng");
    // The push is only queued, so the engine needs a few frames before the screen and its
    // sInstance exist.
    for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
    ASSERT_NE(FEPostRaceRewards::sInstance, nullptr);
    // One pixel is read before and after the change, so the point has to lie inside the quads of
    // both layouts.
    const int x = X(kltools::kFngRewardsDDayQuadX), y = Y(kltools::kFngRewardsDDayQuadY);
    EXPECT_TRUE(Near(Draw(), x, y, kltools::kFngRewardsSingleQuadColour)) << "the one-player layout first";

    // The flag is served after the first draw has been checked, and SetupRewards then changes the
    // page that is already up. The flow has no parent and pushes nothing itself.
    ASSERT_TRUE(gTheDALManager.ServeInt(FEPostRaceStateManager::kDalDDayRace, 1));
    FEPostRaceStateManager flow(nullptr);
    flow.SetupRewards(0);
    for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
    const std::vector<u8> px = Draw();
    EXPECT_TRUE(Near(px, x, y, kltools::kFngRewardsDDayQuadColour))
        << Channel(px, x, y, 0) << " " << Channel(px, x, y, 1) << " " << Channel(px, x, y, 2);
}

// No flow runs here, so what is drawn is the package as the screen's own Setup leaves it.
TEST_F(PostRacePixels, ThePracticeMenuOnTheDiscDrawsItsPanelAndItsButtons) {
    KL_NEED_GL();
    cFEng::Get().QueuePackagePush(FEPostRacePractice::kPackage);
    for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
    ASSERT_NE(FEPostRacePractice::sInstance, nullptr);
    const std::vector<u8> px = Draw();
    EXPECT_TRUE(Near(px, X(0.0f), Y(-100.0f), kltools::kFngPracticePanelColour))
        << Channel(px, X(0.0f), Y(-100.0f), 0) << " " << Channel(px, X(0.0f), Y(-100.0f), 1);
    // The buttons' quads on the row under the results, the panel between them.
    for (float x : {-150.0f, 0.0f, 150.0f}) EXPECT_FALSE(Near(px, X(x), Y(50.0f), kltools::kFngPracticePanelColour)) << x;
    // At x = -75 the sample lies midway between the buttons tested at -150 and 0, where the panel
    // has to show through.
    EXPECT_TRUE(Near(px, X(-75.0f), Y(50.0f), kltools::kFngPracticePanelColour));
}

} // namespace
