// The sample disc's dialog drawn on a headless GL context through the engine,
// as the front end's render draws it: a three-line OK/Cancel message sizes the
// panel to the package's SET_3 rectangle and the first button is highlighted.
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_gl_test_support.h"
#include "tools/fng/fng_disc_packages.h"

namespace {

using FEGlTest::Channel;
using kltools::FngRect;

class DialogPixels : public WidgetGlTest::Fixture {
protected:
    void TearDown() override {
        FEDialogScreen::DeleteConfig();
        WidgetGlTest::Fixture::TearDown();
    }
};

TEST_F(DialogPixels, AThreeLineOkCancelDialogDrawsItsPanelAtTheSet3SizeWithTheFirstButtonHighlighted) {
    KL_NEED_GL();
    FEDialogScreen::ShowOkCancel("Quit the race?^Your progress^will be lost.");
    for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
    ASSERT_NE(FEDialogScreen::GetInstance(), nullptr);
    const std::vector<u8> px = Draw();

    // The panel (blue: r 40, g 60, b 120) fills SET_3's rectangle, taller than SET_2's.
    const FngRect& p3 = kltools::kFngDialogPanel[2];
    const FngRect& p2 = kltools::kFngDialogPanel[1];
    auto isPanel = [&](int x, int y) {
        return std::abs(Channel(px, x, y, 0) - 40) < 8 && std::abs(Channel(px, x, y, 1) - 60) < 8 &&
               std::abs(Channel(px, x, y, 2) - 120) < 8;
    };
    const int top3 = Y(p3.mY - p3.mH / 2), bottom3 = Y(p3.mY + p3.mH / 2) - 1;
    const int left3 = X(p3.mX - p3.mW / 2), right3 = X(p3.mX + p3.mW / 2) - 1;
    EXPECT_TRUE(isPanel(320, top3 + 2)) << "inside SET_3's top edge";
    EXPECT_TRUE(isPanel(320, bottom3 - 2)) << "inside SET_3's bottom edge";
    EXPECT_GT(bottom3 - 2, Y(p2.mY + p2.mH / 2)) << "a probe SET_2 would not reach";
    EXPECT_TRUE(isPanel(left3 + 2, 200));
    EXPECT_TRUE(isPanel(right3 - 2, 200));
    for (auto [x, y] : {std::pair{320, top3 - 3}, {320, bottom3 + 3}, {left3 - 3, 200}, {right3 + 3, 200}})
        EXPECT_FALSE(isPanel(x, y)) << "outside at " << x << ", " << y;

    // The first button's back in full (r 0, g 160, b 255); the second's dimmed by its grey group.
    const FngRect& b1 = kltools::kFngDialogSmallButtons[0];
    const FngRect& b2 = kltools::kFngDialogSmallButtons[1];
    const int x1 = X(b1.mX - b1.mW / 2 + 4), y1 = Y(b1.mY - b1.mH / 2 + 3); // a corner, clear of the label
    const int x2 = X(b2.mX - b2.mW / 2 + 4), y2 = Y(b2.mY - b2.mH / 2 + 3);
    EXPECT_NEAR(Channel(px, x1, y1, 1), 160, 6);
    EXPECT_NEAR(Channel(px, x1, y1, 2), 255, 6);
    EXPECT_NEAR(Channel(px, x2, y2, 1), 75, 6);
    EXPECT_NEAR(Channel(px, x2, y2, 2), 120, 6);
}

} // namespace
