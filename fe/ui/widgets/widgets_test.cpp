// Sliders and widgets over a package of their objects: the range guard, the
// percentage, steps at the bounds with their sounds and arrows, the
// text-entry request, the marquee's restart and the button's click test.
#include "fe/ui/widgets/fe_widget.h"
#include "fe/ui/widgets/slider.h"
#include "fe/ui/widgets/widgets_test_support.h"

namespace {

using WidgetTest::Scripts;
using WidgetTest::sNow;
using WidgetTest::sSounds;

// A slider "S" 100 wide with a fill end, two arrows with their scripts, a
// text group 100 x 20 at the centre, and a marquee region 200 wide.
std::string Package() {
    std::string s = R"(
package "Widgets.fng" "Widgets.fng"
types auto
object Image "BASE_S"
  OP 1 hash:"BASE_S" 0 0xFFFF
  field Position -50.0 0.0 1.0
  field Size 100.0 10.0 1.0
object Image "FILLBAR_S"
  OP 2 hash:"FILLBAR_S" 0 0xFFFF
  field Position -50.0 0.0 1.0
  field Size 100.0 10.0 1.0
object Image "FILLBAREND_S"
  OP 3 hash:"FILLBAREND_S" 0 0xFFFF
  field Position -50.0 0.0 1.0
  field Size 6.0 10.0 1.0
object Image "PREVIEWBAR_S"
  OP 10 hash:"PREVIEWBAR_S" 0 0xFFFF
  field Position -50.0 0.0 1.0
  field Size 100.0 10.0 1.0
object Image "HANDLE_S"
  OP 11 hash:"HANDLE_S" 0 0xFFFF
  field Position 0.0 0.0 1.0
  field Size 4.0 12.0 1.0
object String "VALUE_S"
  OP 4 hash:"VALUE_S" 0 0xFFFF
  St L""
  Sb 16
object Image "LEFT_ARROW"
  OP 5 hash:"LEFT_ARROW" 0 0xFFFF
)" + Scripts({"NORMAL", "INACTIVE", "HIDE"}) + R"(object Image "RIGHT_ARROW"
  OP 6 hash:"RIGHT_ARROW" 0 0xFFFF
)" + Scripts({"NORMAL", "INACTIVE", "HIDE"}) + R"(object Image "TEXT"
  OP 7 hash:"TEXT" 0 0xFFFF
  field Position 0.0 100.0 1.0
  field Size 100.0 20.0 1.0
object Image "ANIMATED_TEXT_SCROLL_REGION"
  OP 8 hash:"ANIMATED_TEXT_SCROLL_REGION" 0 0xFFFF
  field Position 0.0 -100.0 1.0
  field Size 200.0 20.0 1.0
object String "ANIMATED_TEXT_DATA"
  OP 9 hash:"ANIMATED_TEXT_DATA" 0 0xFFFF
  St L""
  Sb 512
)";
    return s;
}

class Widgets : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        Load(Package(), "Widgets.fng");
        ASSERT_NE(Find("BASE_S"), nullptr);
    }
    bool Runs(const char* object, const char* script) { return FE::Object::IsScriptSet(Find(object), FEHashUpper(script)); }
};

TEST_F(Widgets, SliderRangesPercentagesAndSteps) {
    cSlider s;
    s.Init("Widgets.fng", "S", 0.0f, 1.0f, 0.1f, 0.3f);
    EXPECT_EQ(s.GetPercentage(), 30);
    s.SetValue(0.0f);
    EXPECT_EQ(s.GetPercentage(), 0);
    // Outside the range the nearest bound is stored.
    s.InitValues(0.0f, 1.0f, 0.1f, 1.7f);
    EXPECT_EQ(s.GetValue(), 1.0f);
    s.InitValues(0.0f, 1.0f, 0.1f, -2.0f);
    EXPECT_EQ(s.GetValue(), 0.0f);

    // A step left at the minimum reports no change, and still draws.
    float x0, y0, w, h;
    FE::Object::GetTopLeft(s.GetFillBar(), x0, y0);
    EXPECT_FALSE(s.Update(FEHashUpper("PAD_LEFT")));
    FE::Object::GetSize(s.GetFillBar(), w, h);
    EXPECT_EQ(w, 0.0f) << "drawn empty";
    EXPECT_TRUE(s.Update(FEHashUpper("PAD_RIGHT")));
    EXPECT_FLOAT_EQ(s.GetValue(), 0.1f);
    s.SetValue(0.5f);
    s.Draw();
    FE::Object::GetSize(s.GetFillBar(), w, h);
    EXPECT_FLOAT_EQ(w, 47.0f) << "with a fill end the bar runs over the base less 6";
    float x, y;
    FE::Object::GetTopLeft(s.GetFillBar(), x, y);
    EXPECT_FLOAT_EQ(x, x0) << "its left edge stays";
    FE::Object::GetTopLeft(s.GetFillEnd(), x, y);
    EXPECT_FLOAT_EQ(x, x0 + 47.0f);
    EXPECT_EQ(std::u16string(s.GetValueString()->mString.GetString()), u"0");

    // No range: [0, 1] before measuring; a range below zero counts from its minimum.
    s.InitValues(0.5f, 0.5f, 0.1f, 0.5f);
    EXPECT_EQ(s.GetPercentage(), 50) << "0.5 in [0, 1]";
    EXPECT_EQ(s.GetMin(), 0.0f);
    EXPECT_EQ(s.GetMax(), 1.0f);
    s.InitValues(-1.0f, 1.0f, 0.1f, 0.0f);
    EXPECT_EQ(s.GetPercentage(), 50);
    s.SetValue(-1.0f);
    EXPECT_EQ(s.GetPercentage(), 0);
}

// The preview stage: the preview bar runs to the preview (plus the offset), the
// handle sits at its end, the fill shows the value over the whole base.
TEST_F(Widgets, ATwoStageSliderDrawsItsPreviewBarAndHandleAtThePreview) {
    TwoStageSlider s;
    s.Init("Widgets.fng", "S", 0.0f, 10.0f, 1.0f, 2.0f, 6.0f, 3.0f);
    float base, y;
    FE::Object::GetTopLeft(s.GetBase(), base, y);
    s.Draw();
    float w, h, x;
    FE::Object::GetSize(s.GetFillBar(), w, h);
    EXPECT_FLOAT_EQ(w, 20.0f);
    FE::Object::GetSize(s.GetPreviewBar(), w, h);
    EXPECT_FLOAT_EQ(w, 63.0f);
    FE::Object::GetTopLeft(s.GetHandle(), x, y);
    EXPECT_FLOAT_EQ(x, base + 63.0f);
    s.InitValues(0.0f, 10.0f, 1.0f, 2.0f, 12.0f);
    EXPECT_EQ(s.GetPreview(), 10.0f) << "clamped";
}

TEST_F(Widgets, ASliderWidgetAtItsBoundsPlaysTheBlockedSoundAndKeepsItsArrowsInactive) {
    FESliderWidget slider(0, true, 7);
    slider.mPackageName = "Widgets.fng";
    slider.mLeftArrow = Find("LEFT_ARROW");
    slider.mRightArrow = Find("RIGHT_ARROW");
    slider.SetSlider(nullptr, nullptr, nullptr, nullptr, "S");
    slider.Show();
    EXPECT_TRUE(Runs("LEFT_ARROW", "INACTIVE")) << "at 0.0";
    EXPECT_TRUE(Runs("RIGHT_ARROW", "NORMAL"));

    slider.UpdateSlider(FEHashUpper("PAD_LEFT"));
    EXPECT_EQ(sSounds, std::vector<int>{22});
    EXPECT_FALSE(slider.DidWidgetValueChange());
    EXPECT_TRUE(Runs("LEFT_ARROW", "INACTIVE"));

    sSounds.clear();
    slider.UpdateSlider(FEHashUpper("PAD_RIGHT"));
    EXPECT_EQ(sSounds, std::vector<int>{8});
    EXPECT_TRUE(slider.DidWidgetValueChange());
    EXPECT_TRUE(Runs("LEFT_ARROW", "NORMAL")) << "activated before the step";
    EXPECT_FLOAT_EQ(slider.GetSlider().GetValue(), 0.1f);

    // To the maximum: the right arrow goes inactive, and a further right is blocked.
    for (int i = 0; i < 9; ++i) slider.UpdateSlider(FEHashUpper("PAD_RIGHT"));
    EXPECT_TRUE(Runs("RIGHT_ARROW", "INACTIVE"));
    sSounds.clear();
    slider.UpdateSlider(FEHashUpper("PAD_RIGHT"));
    EXPECT_EQ(sSounds, std::vector<int>{23});
    slider.UpdateSlider(FEHashUpper("PAD_LEFT"));
    EXPECT_EQ(sSounds, (std::vector<int>{23, 7}));
    EXPECT_TRUE(Runs("RIGHT_ARROW", "NORMAL"));
}

TEST_F(Widgets, AnInputWidgetAsksForTextEntryOnlyWhileNotEditing) {
    FEInputWidget input(0, true, 3, 16, KEYBOARD_MODE_PLAIN);
    const int before = QueuedMessages();
    input.Act("Widgets.fng", FEHashUpper("PAD_DOWN"));
    EXPECT_EQ(QueuedMessages(), before + 1) << "FEMSG_BEGIN_INPUT to the package";
    input.SetEditingState(true);
    input.Act("Widgets.fng", FEHashUpper("PAD_DOWN"));
    input.Act("Widgets.fng", FEHashUpper("PAD_UP"));
    EXPECT_EQ(QueuedMessages(), before + 1) << "ignored while editing";

    // The keyboard's accept takes its text; its cancel keeps the old one.
    FEKeyboardInput* keyboard = FEKeyboardInput::GetInterface();
    keyboard->BeginInputCapturing(16, KEYBOARD_MODE_PLAIN, nullptr, 0, 0, "abc");
    input.Act("Widgets.fng", FEKeyboardInput::kAcceptMessage);
    keyboard->CancelInput();
    EXPECT_STREQ(input.GetText(), "abc");
    keyboard->BeginInputCapturing(16, KEYBOARD_MODE_PLAIN, nullptr, 0, 0, "xyz");
    keyboard->CancelInput();
    input.Act("Widgets.fng", FEKeyboardInput::kCancelMessage);
    EXPECT_STREQ(input.GetText(), "abc");
}

TEST_F(Widgets, AMarqueeMovedFurtherThanFiveUnitsInOneFrameRestartsFromTheRight) {
    FEAnimatedTextWidget marquee(10.0f, 1.0f); // 10 units a second, 1 s to reach the region
    marquee.SetTextMembers("Widgets.fng", u"NEWS", 0);
    const float start = marquee.GetRightLimit() + 10.0f;
    EXPECT_FLOAT_EQ(marquee.GetLeftLimit(), -100.0f);
    EXPECT_FLOAT_EQ(marquee.GetRightLimit(), 100.0f);
    EXPECT_FLOAT_EQ(marquee.GetPosition(), start);
    sNow += 2000; // 0.5 s: 5.0 units, not more
    marquee.Draw();
    EXPECT_FLOAT_EQ(marquee.GetPosition(), start - 5.0f);
    sNow += 400; // 0.1 s
    marquee.Draw();
    EXPECT_FLOAT_EQ(marquee.GetPosition(), start - 6.0f);
    sNow += 2004; // a little over 0.5 s
    marquee.Draw();
    EXPECT_FLOAT_EQ(marquee.GetPosition(), start) << "restarted";
    EXPECT_EQ(marquee.GetDropped(), 0);
    EXPECT_TRUE(Find("ANIMATED_TEXT_DATA")->mFlags & FE::kFlagHidden);
}

TEST_F(Widgets, AButtonWidgetClickedOutsideItsTextGroupQueuesNothing) {
    FEButtonWidget button(0, nullptr, true, false, 1);
    button.mTextGroup = Find("TEXT");
    float l, t, r, b;
    FE::Object::GetTopLeft(button.mTextGroup, l, t);
    FE::Object::GetBottomRight(button.mTextGroup, r, b);
    const int before = QueuedMessages();
    button.CheckMouse("Widgets.fng", r + 1.0f, (t + b) / 2);
    button.CheckMouse("Widgets.fng", (l + r) / 2, b + 1.0f);
    EXPECT_EQ(QueuedMessages(), before);
    button.CheckMouse("Widgets.fng", (l + r) / 2, (t + b) / 2);
    EXPECT_EQ(QueuedMessages(), before + 1) << "BUTTON_PRESSED inside";
}

} // namespace
