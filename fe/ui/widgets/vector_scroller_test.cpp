// Scroll options, the vector scroller and its menus over a list package from
// the writer: binding by kind with the book-ends' fallback, selection at and
// past the ends, wrapping, the bounce's overshoot, the placement window after
// a move, the scale and fade factors, edge clipping of horizontal texts, and
// the menus' pad messages, text entry and quiet scroll sounds.
#include "fe/garage/car_customize.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/fe_widget.h"
#include "fe/ui/widgets/scroll_option.h"
#include "fe/ui/widgets/scroller_menu_2d.h"
#include "fe/ui/widgets/streamed_icon.h"
#include "fe/ui/widgets/vector_scroller.h"
#include "fe/ui/widgets/vector_scroller_menu.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/base/name_hash.h"
#include "tools/fng/fng_scroller_packages.h"

#include <cmath>
#include <memory>

namespace {

using kltools::kFngVectorListPackage;
using WidgetTest::sNow;

// Messages and scripts are named through FEHashUpper, textures such as kWhite through bStringHash.
// A new check has to use the function that matches what it looks up.
u32 Hash(const char* name) { return FEHashUpper(name); }
const u32 kWhite = bStringHash("FE_WHITE");

// A root that records the options the flow hears of.
class OptionFlow : public FEStateManager {
public:
    OptionFlow() : FEStateManager(nullptr) {}
    void Start() override {}
    // The button is kept beside the hash, so a test can check which button an option reports as
    // well as which option it was.
    void HandleOptionSelected(u32 hash, int button) override { mSelected.push_back({hash, button}); }
    void HandleOptionHighlighted(u32 hash) override { mHighlighted.push_back(hash); }
    // The id is the widget's own, not that of the option around it; the new value is dropped.
    void HandleWidgetValueChanged(u32 id, float) override { mChanged.push_back(id); }
    std::vector<std::pair<u32, int>> mSelected;
    std::vector<u32> mHighlighted, mChanged;
};

// Records what reaches it.
class ListRecordingWidget : public FEWidget {
public:
    // The id given here is what the flow hears when a value changes, so tests choose one that
    // differs from the option's hash.
    ListRecordingWidget(bool enabled, u32 id) : FEWidget(0, nullptr, enabled, false, id) {}
    void Act(const char*, u32 message) override { mActs.push_back(message); }
    std::vector<u32> mActs;
};

// Common ground for the tests below: it swaps the state manager root for mFlow, so what an option
// reports lands in mFlow's vectors, and offers helpers to load a package, build a padded list and
// read objects back by name.
class VectorList : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        // The old root is saved before the swap. mFlow is a member and dies with the fixture, so
        // TearDown has to put the old root back.
        mRoot = FEStateManager::GetRoot();
        FEStateManager::SetRoot(&mFlow);
        // A fixed step of 1/60 s replaces real elapsed time, so results do not depend on how fast
        // the test runs.
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
    }
    void TearDown() override {
        // The root goes back before the base class tears down, the reverse of the order in SetUp.
        FEStateManager::SetRoot(mRoot);
        WidgetTest::Fixture::TearDown();
    }
    // The list package (text options in a font 10 wide a character), less the objects named.
    void Package(bool text, std::initializer_list<const char*> missing = {}, int count = 6) {
        // Names in `missing` are left out of the package, which is how a test forces a failed or
        // fallback binding.
        Load(kltools::FngVectorListDescription(count, text, missing), kFngVectorListPackage, 10);
    }
    // A list of `count` icon options, `visible` shown, padded with book-ends.
    std::unique_ptr<VectorScroller> List(int count, int visible, int flags = VectorScroller::kVertical,
                                         eScrollType type = kScrollType1) {
        // The last argument is the number of book-ends asked for, one less than the visible items.
        // With 5 visible that is 4, two before and two after, so the first and last options can
        // stand in the centre.
        auto s = std::make_unique<VectorScroller>(kFngVectorListPackage, "OPTION_MASTER", "OPTION_",
                                                  "ICON_SCROLL_REGION", type, flags, visible - 1);
        s->Initialize();
        s->SetVisibleItemsCount(visible);
        // The list is positional: opening book-ends, then options, then closing ones. Any other
        // order would put an option where the index arithmetic expects padding.
        s->AddInitialBookEnds(0);
        // Option i carries the hash 0x100 + i, so a highlight of 0x100 means the first option.
        for (int i = 0; i < count; ++i) s->AddOption(new IconOption(kWhite, 0, 0x100u + u32(i), true));
        s->AddFinalBookEnds(0);
        return s;
    }
    float CentreY(const char* name) const {
        float x, y;
        FE::Object::GetCenter(Find(name), x, y);
        return y;
    }
    // The cast is unchecked: the name must belong to a string object, not an image.
    std::u16string Text(const char* name) const { return static_cast<FEString*>(Find(name))->mString.GetString(); }
    bool Runs(const char* object, const char* script) const { return FE::Object::IsScriptSet(Find(object), Hash(script)); }
    OptionFlow mFlow;
    FEStateManager* mRoot = nullptr;
};

// Binds options straight to package objects, without a scroller. Leaving out the bottom book-end
// numbered 2 makes the fallback to the running index visible.
TEST_F(VectorList, TextIconAndBookEndOptionsBindByKind) {
    Package(true, {"OPTION_bookend_bottom_2"});
    TextOption own(0, 5, true, false);
    own.SetText("HELLO");
    // The prefix and the index form the object's name: "OPTION_" and 1 give OPTION_1.
    ASSERT_TRUE(own.SetFEngObject(kFngVectorListPackage, "OPTION_", 1, 0));
    EXPECT_EQ(Text("OPTION_1"), u"HELLO") << "label 0: its own buffer";
    EXPECT_STREQ(own.GetTextString(), "HELLO");
    EXPECT_TRUE(Find("OPTION_1")->mFlags & FE::kFlagHidden) << "bound hidden";
    EXPECT_FLOAT_EQ(own.mSizeX, 50.0f) << "five characters of 10";

    // Binding a disabled option starts its grey script at once; enabling it later switches the
    // script on the object already bound.
    TextOption disabled(0, 6, false, false);
    ASSERT_TRUE(disabled.SetFEngObject(kFngVectorListPackage, "OPTION_", 2, 0));
    EXPECT_TRUE(Runs("OPTION_2", "GREY"));
    disabled.Enable(true);
    EXPECT_TRUE(Runs("OPTION_2", "INIT"));
    // The package holds six options, so index 9 names nothing. The bind reports false and the
    // caller must cope with an unbound option.
    TextOption absent(0, 7, true, false);
    EXPECT_FALSE(absent.SetFEngObject(kFngVectorListPackage, "OPTION_", 9, 0));

    // Book-ends: by their end and number, else by the running index.
    FEScrollyBookEnd top(0, kScrollType1, kBookendInitial, 2), bottom(0, kScrollType1, kBookendFinal, 2);
    // Number 2 at the initial end is tried as OPTION_bookend_top_2, which exists, so the running
    // index 2 is not needed.
    ASSERT_TRUE(top.SetFEngObject(kFngVectorListPackage, "OPTION_", 2, 0));
    EXPECT_EQ(top.mObject, Find("OPTION_bookend_top_2"));
    ASSERT_TRUE(bottom.SetFEngObject(kFngVectorListPackage, "OPTION_", 4, 0));
    EXPECT_EQ(bottom.mObject, Find("OPTION_bookend_4")) << "no bottom_2: the fourth";
    // A book-end carries this marker in place of an option hash, so it cannot be taken for one of
    // the options used here.
    EXPECT_EQ(bottom.mDescHash, 0xFFFFFFFFu);

    // Pressed: the flow hears an enabled option selected with the generic button, a disabled one not.
    disabled.Enable(false);
    for (ScrollOption* o : {static_cast<ScrollOption*>(&own), static_cast<ScrollOption*>(&disabled)})
        o->React(kFngVectorListPackage, Hash("BUTTON_PRESSED"), nullptr, 0, 0);
    // Both options were pressed, but only hash 5 arrives. A leak from the disabled one would add a
    // second pair with hash 6.
    EXPECT_EQ(mFlow.mSelected, (std::vector<std::pair<u32, int>>{{5u, FEStateManager::kGenericButton}}));
}

// A part that may be locked, fitted or owned as the case says.
class TestPart : public ISelectablePart {
public:
    // The three flags are independent, so a case can combine lock, fitting and ownership freely.
    // The handle is marked valid because GetPart hands it out.
    TestPart(bool unlocked, bool installed, bool owned) : mUnlocked(unlocked), mInstalled(installed), mOwned(owned) {
        mHandle.mValid = 1;
    }
    bool GetIsUnlocked() override { return mUnlocked; }
    // The comparison value, slot and unique id are the same for every TestPart, so a copy in the
    // cart matches the part shown on the row.
    u32 CartComparisonValue() override { return CARSLOTID_BUMPER_FRONT; }
    // The copy constructor duplicates the flags and the handle, and the copy's GetPart points at
    // its own handle. The caller receives a new object.
    ISelectablePart* CopyPart() override { return new TestPart(*this); }
    bool Install(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override { return true; }
    bool Install(RideInfo*) override { return true; }
    void Preview(bool) override {}
    u32 GetHALIDHash() override { return 1; }
    u32 GetCategoryHash() override { return 0; }
    int GetPrice() override { return 0; }
    bool GetIsStock() override { return false; }
    // The customization record is ignored here and in GetIsInstalled; the case alone decides the
    // answer.
    bool GetIsInInventory(FECarCustomizationRecord*) override { return mOwned; }
    bool GetIsInstalled(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override { return mInstalled; }
    DBCarPart* GetPart() override { return &mHandle; }
    int GetSlotId() override { return CARSLOTID_BUMPER_FRONT; }
    u32 GetUniquePartID() override { return 1; }
    bool mUnlocked, mInstalled, mOwned;
    DBCarPart mHandle;
};

// Runs one row through the states of a part and reads two images back: the check mark, by texture
// and colour, and the lock.
TEST_F(VectorList, ACarPartShowsItsLockAndTheFirstOfInstalledInTheCartAndInTheInventory) {
    std::string description = kltools::FngVectorListDescription(2, true);
    // The two images are appended to the list description. The object number is 600 plus the first
    // letter's code, 667 for C and 676 for L, so the two differ. Flag 0x1 starts them hidden, so a
    // visible one was shown by the option.
    for (const char* name : {"Check_Mark_1", "Locked_Fabricator_New_Icon_1"})
        description += std::string("object Image \"") + name + "\"\n  OP " + std::to_string(600 + int(name[0])) +
                       " hash:\"" + name + "\" 0x1 0\n  field Size 10.0 10.0 1.0\n";
    Load(description, kFngVectorListPackage, 10);
    // The cart is a static shared by the whole program. It is emptied before each case, and the
    // manager is reset at the end so that later tests do not inherit a part.
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    struct Case {
        bool mInstalled, mInCart, mInInventory;
        const char* mTexture;
        u32 mColour;
    };
    // Fitted and in-cart parts share the colour 0xFF73D7CD, while a part that is merely owned gets
    // plain white. A null texture stands for no check mark at all.
    const Case cases[] = {
        {true, true, false, "Check_Mark", 0xFF73D7CDu}, // installed wins over the cart
        {false, true, true, "Check_Mark", 0xFF73D7CDu}, // a part in the cart counts as fitted
        {false, false, true, "Check_Mark", 0xFFFFFFFFu},
        {false, false, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Being in the cart doubles as being locked, so the same four rows also cover the lock:
        // the first two show it, the last two do not.
        auto* part = new TestPart(!c.mInCart, c.mInstalled, c.mInInventory);
        CarPartTextOption option(0, 1, part, true, false, false);
        cart.DeleteCartElements();
        // The cart receives a copy, so emptying it in the next round does not touch the part held
        // by the option.
        if (c.mInCart) cart.AddPartToCart(part->CopyPart(), true);
        ASSERT_TRUE(option.SetFEngObject(kFngVectorListPackage, "OPTION_", 1, 0));
        option.ResetFengContents();
        FEObject* check = Find("Check_Mark_1");
        // Texture and colour are compared only where a mark is expected, since a hidden image may
        // still hold the previous case's values.
        EXPECT_EQ(bool(check->mFlags & FE::kFlagHidden), c.mTexture == nullptr);
        if (c.mTexture) {
            EXPECT_EQ(check->mHandle, bStringHash(c.mTexture)) << c.mTexture;
            EXPECT_EQ(u32(FE::Object::GetObjectColor(check)), c.mColour) << c.mTexture;
        }
        // A locked part (here the ones in the cart) shows the lock.
        EXPECT_EQ(bool(Find("Locked_Fabricator_New_Icon_1")->mFlags & FE::kFlagHidden), !c.mInCart);
    }
    CarCustomizeManager::ResetForTests();
}

// Checks that being disabled blocks reactions but not binding: the disabled icon still gets its
// texture, and the disabled widget still gets its arrows.
TEST_F(VectorList, IconAndWidgetOptionsReactOnlyWhileEnabled) {
    Package(false);
    IconOption icon(kWhite, 0, 8, false);
    ASSERT_TRUE(icon.SetFEngObject(kFngVectorListPackage, "OPTION_", 1, 0));
    EXPECT_EQ(Find("OPTION_1")->mHandle, kWhite) << "its texture";
    icon.React(kFngVectorListPackage, Hash("BUTTON_PRESSED"), nullptr, 0, 0);
    EXPECT_TRUE(mFlow.mSelected.empty()) << "disabled";

    for (bool enabled : {true, false}) {
        // The option owns the widget, so the pointer may be read only while `option` is alive,
        // that is, within this pass of the loop.
        auto* widget = new ListRecordingWidget(enabled, 42);
        WidgetOption option(widget, 9, enabled);
        ASSERT_TRUE(option.SetFEngObject(kFngVectorListPackage, "OPTION_", 2, 0));
        EXPECT_EQ(widget->mLeftArrow, Find("LEFT_ARROW")) << "attached";
        // mFlow outlives the loop pass. Without the clear, the 42 from the enabled pass would
        // still be there in the disabled one.
        mFlow.mChanged.clear();
        option.React(kFngVectorListPackage, Hash("PAD_LEFT"), nullptr, 0, 0);
        EXPECT_EQ(widget->mActs.size(), enabled ? 1u : 0u);
        // The flow hears 42, the widget's id, and not 9, the option's hash.
        EXPECT_EQ(mFlow.mChanged, enabled ? std::vector<u32>{42} : std::vector<u32>{});
    }
}

// Three options in a five-item window: counts, the start position, clamping past the end, a
// blocked scroll with its bounce, and wrapping.
TEST_F(VectorList, FiveVisiblePadWithFourBookEndsAndSelectionStopsOrWrapsAtTheEnds) {
    Package(false);
    // The bounce flag is what gives the overshoot values checked below.
    auto s = List(3, 5, VectorScroller::kVertical | VectorScroller::kBounceStyle);
    EXPECT_EQ(s->GetBookEndsPlaced(), 4);
    EXPECT_EQ(s->CountOptions(), 3);
    // Indices count options without book-ends, so 0 is the first icon although two book-ends stand
    // before it.
    ASSERT_TRUE(s->SetInitialOption(0));
    EXPECT_EQ(s->GetCurrentIndex(), 0);
    EXPECT_NEAR(CentreY("OPTION_1"), kltools::kFngVectorRegion.mY, 0.01f) << "option 0 centred";
    // The counter shown to the player starts at 1: index 0 of three options reads as 1 of 3.
    EXPECT_EQ(Text("X_OF_TEXT"), u"1");
    EXPECT_EQ(Text("OF_X_TEXT"), u"3");
    EXPECT_EQ(mFlow.mHighlighted.back(), 0x100u);

    // With two book-ends at either end the list has seven entries. Indices 3 and 4 fall on the
    // closing book-ends and 7 lies beyond the whole list; all of them settle on option 2.
    for (int past : {3, 4, 7}) {
        // Going back to 0 first makes sure the clamp really moves the selection, rather than
        // finding it at 2 from the round before.
        s->SetInitialOption(0);
        ASSERT_TRUE(s->SetInitialOption(past));
        EXPECT_EQ(s->GetCurrentIndex(), 2) << past << " is past the end: the last";
    }
    EXPECT_TRUE(s->AtTail());
    // A negative index is refused, not clamped to the first option.
    EXPECT_FALSE(s->SetInitialOption(-1));

    // Plain scrolling at the tail keeps the selection and queues END_OF_SCROLLER, so listeners
    // still learn of the attempt.
    s->Scroll(kScrollNext);
    EXPECT_EQ(s->GetCurrentIndex(), 2);
    EXPECT_TRUE(IsQueued(Hash("END_OF_SCROLLER")));
    EXPECT_FLOAT_EQ(s->GetOvershoot(), 0.25f * kltools::kFngVectorOption) << "the bounce still overshoots";
    s->Scroll(kScrollPrev);
    EXPECT_EQ(s->GetCurrentIndex(), 1);
    // The overshoot is a quarter of an option's size, and its sign follows the direction: positive
    // for next, negative for previous.
    EXPECT_FLOAT_EQ(s->GetOvershoot(), -0.25f * kltools::kFngVectorOption);

    s->SetInitialOption(2);
    s->ScrollWrapped(kScrollNext);
    EXPECT_EQ(s->GetCurrentIndex(), 0) << "the last wraps to the first";
    s->ScrollWrapped(kScrollPrev);
    EXPECT_EQ(s->GetCurrentIndex(), 2);

    auto one = List(1, 5);
    one->SetInitialOption(0);
    one->ScrollWrapped(kScrollNext);
    EXPECT_EQ(one->GetCurrentIndex(), 0);
    // A null previous option shows that the call left before recording a move. Comparing the index
    // alone could not tell a wrap from 0 to 0 apart from no move.
    EXPECT_EQ(one->GetPreviousOption(), nullptr) << "one option: nothing happens";
}

// Both the named book-end and its running-index fallback are missing, so the fourth book-end has
// nothing to bind to.
TEST_F(VectorList, ABookEndThatCannotBindLowersTheCountByTwo) {
    Package(false, {"OPTION_bookend_bottom_2", "OPTION_bookend_4"});
    auto s = List(3, 5);
    EXPECT_EQ(s->GetBookEndCount(), 2);
    // Of four asked for, three were placed, yet the count falls from 4 to 2. The count and the
    // number placed are separate values and need not agree.
    EXPECT_EQ(s->GetBookEndsPlaced(), 3);
    // Two book-ends still stand in front while the lowered count skips fewer entries, so index 0
    // returns the second top book-end and not the first icon.
    EXPECT_EQ(s->GetOption(0)->mObject, Find("OPTION_bookend_top_2")) << "the index arithmetic uses the smaller count";
}

// Counts placements to show that positions are worked out for 0.8 s after a move and then left
// alone.
TEST_F(VectorList, ItemsArePlacedOnlyDuringTheMoveWindowAndTheNewOptionEndsCentred) {
    Package(false);
    auto s = List(4, 5);
    s->SetInitialOption(0);
    s->Update(); // the first update starts a window of its own
    // 80 ticks are 1/50 s, so 4000 ticks are one second, longer than the 0.8 s window. The next
    // update finds the list settled.
    sNow += 4000;
    s->Update();
    // Placements are compared with this baseline, since building the list and settling it have
    // already added to the counter.
    const int placed = s->GetPlacements();
    s->Update();
    EXPECT_EQ(s->GetPlacements(), placed) << "settled: nothing placed";

    s->Scroll(kScrollNext);
    for (int frame = 0; frame * 80 <= 3200; ++frame, sNow += 80) s->Update(); // 0.8 s in 1/50 s frames
    // Frames 0 to 40 make 41 updates, the last at exactly 40 * 80 = 3200 ticks. The end of the
    // window is therefore inclusive.
    EXPECT_EQ(s->GetPlacements(), placed + 41);
    EXPECT_NEAR(CentreY("OPTION_2"), kltools::kFngVectorRegion.mY, 0.05f) << "option 1 centred";
    // The loop left the clock at 41 * 80 = 3280 ticks, already past the window, so neither this
    // update nor the next places anything.
    s->Update();
    sNow += 80;
    s->Update();
    EXPECT_EQ(s->GetPlacements(), placed + 41) << "past 0.8 s";
}

TEST_F(VectorList, ScaleAndFadeFollowTheDistanceFromTheCentre) {
    struct Case {
        float mP;
        bool mLinear;
        float mScale;
    };
    // The half extent of the 300 wide region is 150. An offset of 75 gives 1 - 75 / 150 = 0.5, or
    // its square root when not linear. Offsets as small as 1.5 still count as centred, 150.5 is
    // outside and gives 0, and the sign makes no difference.
    const Case cases[] = {{0.0f, true, 1.0f},   {1.5f, true, 1.0f},    {-1.5f, true, 1.0f}, {75.0f, true, 0.5f},
                          {-75.0f, true, 0.5f}, {75.0f, false, std::sqrt(0.5f)}, {150.5f, true, 0.0f},
                          {-151.0f, false, 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(VectorScroller::Scale(c.mP, 0.0f, 300.0f, c.mLinear), c.mScale) << c.mP;

    Package(false);
    // Builds a fresh list per call, since the number of visible items decides the shape of the
    // fade, and returns the alpha byte that UpdateFade leaves on the object.
    auto alpha = [&](int visible, float p, bool greyed) {
        auto s = List(3, visible, VectorScroller::kVertical | VectorScroller::kAlphaStyle);
        s->SetInitialOption(0);
        ScrollOption* o = s->GetOption(1);
        o->mGreyed = greyed;
        s->UpdateFade(o, p, 1.0f);
        return FE::Object::GetObjectColor(o->mObject).a;
    };
    // Half of 255 is 127.5, truncated to 127.
    EXPECT_EQ(alpha(5, 75.0f, false), 127) << "linear";
    // With three visible the ramp is the square root: 255 * 0.7071 is about 180.3, so 180.
    EXPECT_EQ(alpha(3, 75.0f, false), int(255.0f * std::sqrt(0.5f))) << "three visible: square-root ramps";
    // The same offset gives a greyed option 150 in place of 127.
    EXPECT_EQ(alpha(5, 75.0f, true), 150) << "greyed";

    // A disabled option of a type-2 list is tinted from 0xFF969696 towards the dim colour.
    auto s = List(3, 5, VectorScroller::kVertical, kScrollType2);
    s->SetInitialOption(0);
    ScrollOption* o = s->GetOption(2);
    o->Enable(false);
    s->UpdateFade(o, 0.0f, 1.0f);
    EXPECT_EQ(u32(FE::Object::GetObjectColor(o->mObject)), 0xFF969696u);
    s->UpdateFade(o, 75.0f, 1.0f);
    // Each channel runs from 0x96 to 0xFF: 150 + 0.5 * 105 = 202.5, truncated to 202, which is
    // 0xCA. The mask leaves alpha out, as only the tint is checked here.
    EXPECT_EQ(u32(FE::Object::GetObjectColor(o->mObject)) & 0xFFFFFFu, 0xCACACAu) << "half way to white";

    // With the scale style an option past the region's edge has no size and is hidden.
    auto scaled = List(6, 5, VectorScroller::kVertical | VectorScroller::kScaleStyle);
    scaled->SetInitialOption(0);
    float w, h;
    FE::Object::GetSize(Find("OPTION_1"), w, h);
    EXPECT_FLOAT_EQ(w, kltools::kFngVectorOption) << "at the centre: scale 1";
    // Option 0 is in the centre, so OPTION_6 lies five steps away, beyond the edge. A zero size
    // and the hidden flag are both expected.
    FE::Object::GetSize(Find("OPTION_6"), w, h);
    EXPECT_FLOAT_EQ(w, 0.0f);
    EXPECT_TRUE(Find("OPTION_6")->mFlags & FE::kFlagHidden);
}

// Calls ClipEdges directly with chosen offsets, so the cut can be followed without scrolling.
// Flags of 0 make the list horizontal, and no book-ends are asked for.
TEST_F(VectorList, AHorizontalTextHalfOutsideLosesCharactersUntilItFitsAndGetsThemBack) {
    Package(true);
    auto s = std::make_unique<VectorScroller>(kFngVectorListPackage, "OPTION_MASTER", "OPTION_", "ICON_SCROLL_REGION",
                                              kScrollType1, 0, 0);
    s->Initialize();
    auto* option = static_cast<TextOption*>(s->AddOption(new TextOption(0, 1, true, false)));
    // AddOption may return null, so the pointer is tested before the steps that depend on it.
    ASSERT_NE(option, nullptr);
    option->SetText("ABCDEFGH");
    option->ResetFengContents();
    // Called for the width it stores in mSizeX: eight characters of 10 give 80.
    option->GetSize();
    ASSERT_FLOAT_EQ(option->mSizeX, 80.0f);
    const float limit = -kltools::kFngVectorRegion.mW / 2 + s->GetSpacing() / 2; // -147.5
    struct Case {
        float mP;
        const char16_t* mText;
        float mAfter;
    };
    // At -140 an 80 wide text starts at -180, beyond the limit of -147.5. Dropping three
    // characters leaves the edge at -150, still outside; dropping four puts it at -140. The right
    // edge stays at -100, so the centre of the 40 that remain is -120. At 140 the same happens
    // mirrored. At -100 the text starts at -140 and fits whole.
    const Case cases[] = {
        {-140.0f, u"EFGH", -120.0f}, // left edge at -180: leading characters go, the right edge stays
        {140.0f, u"ABCD", 120.0f},   // right edge at 180: trailing ones go, the left edge stays
        {-100.0f, u"ABCDEFGH", -100.0f},
    };
    for (const Case& c : cases) {
        // The previous case may have cut the text and set the flag, so both are restored before
        // the next one.
        option->ResetFengContents();
        option->mClipped = false;
        float p = c.mP;
        // p is passed in and out: the clip moves the centre so that the edge inside the region
        // stays where it was.
        s->ClipEdges(option, p);
        EXPECT_EQ(Text("OPTION_1"), c.mText) << c.mP;
        EXPECT_FLOAT_EQ(p, c.mAfter) << c.mP;
        EXPECT_EQ(option->mClipped, c.mP != -100.0f) << c.mP;
        EXPECT_FALSE(Find("OPTION_1")->mFlags & FE::kFlagHidden);
    }
    // At -247.5 even the right edge, at -207.5, is left of the limit. No shorter text would fit,
    // so the object is hidden.
    float p = limit - 100.0f;
    s->ClipEdges(option, p);
    EXPECT_TRUE(Find("OPTION_1")->mFlags & FE::kFlagHidden) << "wholly outside";

    // The next placement pass gives a clipped text back.
    p = -140.0f;
    s->ClipEdges(option, p);
    ASSERT_TRUE(option->mClipped);
    // The clipped flag is what tells this pass to restore the text; the cut must not add up over
    // successive frames.
    s->PositionOption(option);
    EXPECT_EQ(Text("OPTION_1"), u"ABCDEFGH");
    EXPECT_FALSE(option->mClipped);
}

// ---- The menus ---------------------------------------------------------------------------------

class ListMenu : public VectorList {
protected:
    std::unique_ptr<VectorScrollerMenu> Menu(int count, bool widgets = false) {
        Package(false);
        auto m = std::make_unique<WidgetScrollerMenu>(&mData, kScrollType1, VectorScroller::kVertical, 5.0f, 4);
        // Five visible items go with the four book-ends given to the constructor, the same
        // relation as in List.
        m->GetScroller().SetVisibleItemsCount(5);
        for (int i = 0; i < count; ++i) {
            // A widget and its option share the number i. The raw pointers kept in mWidgets stay
            // valid only while the menu lives.
            if (widgets)
                m->AddOption(new WidgetOption(mWidgets.emplace_back(new ListRecordingWidget(true, u32(i))), u32(i), true));
            else
                m->AddOption(new IconOption(kWhite, 0, u32(i), true));
        }
        // Must follow the last AddOption, as it closes the list before messages arrive.
        m->FinishAddingOptions();
        // One tick is sent before the menu is handed over, so tests start from a menu that has
        // been through a frame.
        m->NotificationMessage(Hash("FEMSG_SCREEN_TICK"), nullptr, 0, 0);
        return m;
    }
    void Send(VectorScrollerMenu& m, const char* message) { m.NotificationMessage(Hash(message), nullptr, 0, 0); }
    // Menus receive a pointer to this. As a fixture member it outlives the menus that tests hold
    // in local variables.
    ScreenConstructorData mData{kFngVectorListPackage, nullptr, 0};
    std::vector<ListRecordingWidget*> mWidgets; // owned by their options
};

// Uses three options with wrapping switched on, and shows that the pad does not wrap upwards from
// the first one. The arrows' scripts follow the position.
TEST_F(ListMenu, UpOnTheFirstOptionOfAVerticalListDoesNothingEvenWithWrap) {
    auto m = Menu(3);
    m->GetScroller().SetWrap(true);
    EXPECT_TRUE(Runs("TOP_ARROW", "INACTIVE"));
    EXPECT_TRUE(Runs("BOTTOM_ARROW", "NORMAL"));
    Send(*m, "PAD_UP");
    EXPECT_EQ(m->GetScroller().GetCurrentIndex(), 0);
    Send(*m, "PAD_DOWN");
    EXPECT_EQ(m->GetScroller().GetCurrentIndex(), 1);
    EXPECT_TRUE(Runs("TOP_ARROW", "NORMAL"));
    Send(*m, "PAD_LEFT");
    EXPECT_EQ(m->GetScroller().GetCurrentIndex(), 1) << "left does not scroll a vertical list";
}

TEST_F(ListMenu, LeftInAVerticalListGoesToTheWidgetOption) {
    auto m = Menu(2, true);
    Send(*m, "PAD_LEFT");
    EXPECT_EQ(m->GetScroller().GetCurrentIndex(), 0);
    // The press arrives once at the current option's widget, while the index stays at 0: across
    // the list's axis the message belongs to the option.
    EXPECT_EQ(mWidgets[0]->mActs, std::vector<u32>{Hash("PAD_LEFT")});
}

// Starts an entry, lets the keyboard capture another text and presses back. The menu, the widget
// and the keyboard must all leave editing, and the old text must survive.
TEST_F(ListMenu, BackWhileEditingCancelsTheEntry) {
    Package(false);
    auto m = std::make_unique<VectorScrollerMenu>(&mData, kScrollType1, VectorScroller::kVertical, 5.0f, 4);
    m->GetScroller().SetVisibleItemsCount(5);
    auto* input = new FEInputWidget(0, true, 4, 16, KEYBOARD_MODE_PLAIN);
    input->SetText("kerb");
    m->AddOption(new WidgetOption(input, 1, true));
    m->FinishAddingOptions();
    Send(*m, "FEMSG_BEGIN_INPUT");
    EXPECT_TRUE(m->IsEditing());
    EXPECT_TRUE(input->IsEditing());
    // The capture starts with "other", a text unlike the widget's own. Had back accepted the
    // entry, the widget would no longer read "kerb".
    FEKeyboardInput::GetInterface()->BeginInputCapturing(16, KEYBOARD_MODE_PLAIN, nullptr, 0, 0, "other");
    Send(*m, "PAD_BACK");
    EXPECT_FALSE(FEKeyboardInput::GetInterface()->IsCapturing());
    EXPECT_FALSE(m->IsEditing());
    EXPECT_FALSE(input->IsEditing());
    EXPECT_STREQ(input->GetText(), "kerb");
}

TEST_F(ListMenu, ABlockedScrollPlaysNoneOfTheEightScrollSounds) {
    // Two options are the least that allow one move followed by one blocked press.
    auto m = Menu(2);
    Send(*m, "PAD_DOWN");
    // The return value is the sound to play: the 5 passed in comes back when it may be heard, and
    // -1 silences it.
    EXPECT_EQ(m->NotifySoundMessage(Hash("SOUND_DOWN"), 5), 5) << "moved";
    // A tick separates the two presses, so the second is judged without the first one's successful
    // move.
    m->NotificationMessage(Hash("FEMSG_SCREEN_TICK"), nullptr, 0, 0);
    Send(*m, "PAD_DOWN"); // blocked at the last
    for (const char* sound : {"SOUND_UP", "SOUND_DOWN", "SOUND_LEFT", "SOUND_RIGHT", "SOUND_ARROW_UP",
                              "SOUND_ARROW_DOWN", "SOUND_ARROW_LEFT", "SOUND_ARROW_RIGHT"})
        EXPECT_EQ(m->NotifySoundMessage(Hash(sound), 5), -1) << sound;
    EXPECT_EQ(m->NotifySoundMessage(Hash("SOUND_ACCEPT"), 5), 5) << "not a scroll sound";
}

// ---- The two-dimensional menu -----------------------------------------------------------------

// A vertical main list of three icons; the sub-lists lie along x in "SUB_SCROLL_REGION".
std::string TwoListPackage() {
    std::string s = kltools::FngVectorListDescription(3, false);
    // Numbers run from 500 to 506: four options, two book-ends and the region, all distinct.
    int guid = 500;
    auto image = [&](const std::string& name, float x, float w, bool hidden) {
        s += "object Image \"" + name + "\"\n  OP " + std::to_string(guid++) + " hash:\"" + name + "\" " +
             (hidden ? "0x1" : "0") + " 0\n  field Position " + std::to_string(x) + " 200.0 1.0\n  field Size " +
             std::to_string(w) + " 40.0 1.0\n";
    };
    // Two book-ends suit three visible sub-options, by the same rule of one less than the visible
    // count.
    for (int n = 1; n <= 4; ++n) image("SUB_" + std::to_string(n), 0.0f, 40.0f, false);
    for (int n = 1; n <= 2; ++n) image("SUB_bookend_" + std::to_string(n), 0.0f, 40.0f, false);
    image("SUB_SCROLL_REGION", 0.0f, 300.0f, true);
    return s;
}

// Moves along two axes: up and down change the main option and with it the sub-list, left and
// right move within the sub-list. The position in a sub-list has to survive a visit to other main
// options.
TEST_F(ListMenu, ATwoDimensionalMenuShowsASubListWhereItWasLeftAndAnEmptyOneWithout) {
    Load(TwoListPackage(), kFngVectorListPackage, 10);
    Fe2DTextScrollerMenu menu(&mData, kScrollType1, VectorScroller::kVertical, 5.0f, 4, "SUB_", "SUB_SCROLL_REGION",
                              kScrollType1, 0);
    menu.GetScroller().SetVisibleItemsCount(5);
    // The pointers are kept because AddSubOptions attaches a sub-list to a main option by its
    // pointer.
    ScrollOption* mains[3];
    for (int i = 0; i < 3; ++i) mains[i] = menu.AddOption(new IconOption(kWhite, 0, u32(i), true));
    // mains[1] is left without sub-options on purpose. Hashes 10 to 12 and 20 to 21 tell which
    // sub-list is showing.
    menu.AddSubOptions(mains[0], {new IconOption(kWhite, 0, 10, true), new IconOption(kWhite, 0, 11, true),
                                  new IconOption(kWhite, 0, 12, true)}, 3);
    menu.AddSubOptions(mains[2], {new IconOption(kWhite, 0, 20, true), new IconOption(kWhite, 0, 21, true)}, 3);
    menu.FinishAddingOptions();
    // The reference is taken once and used after every move: the sub-scroller stays the same
    // object while its options are exchanged.
    VectorScroller& sub = menu.GetSubScroller();
    ASSERT_EQ(sub.CountOptions(), 3);
    EXPECT_EQ(sub.GetCurrentIndex(), 0);

    Send(menu, "PAD_RIGHT"); // along the sub-list
    EXPECT_EQ(sub.GetCurrentIndex(), 1);
    EXPECT_EQ(menu.GetScroller().GetCurrentIndex(), 0);
    Send(menu, "PAD_DOWN"); // to a main option without sub-options
    EXPECT_EQ(menu.GetScroller().GetCurrentIndex(), 1);
    EXPECT_EQ(sub.CountOptions(), 0) << "an empty sub-list";
    // Code that reads the current sub-option must expect null on such a main option.
    EXPECT_EQ(sub.GetCurrentOption(), nullptr);
    Send(menu, "PAD_DOWN");
    EXPECT_EQ(sub.CountOptions(), 2);
    EXPECT_EQ(sub.GetCurrentOption()->mDescHash, 20u);
    Send(menu, "PAD_UP");
    // The first press stops on the empty main option, so the return to the first list also passes
    // through an empty one.
    Send(menu, "PAD_UP"); // back to the first
    ASSERT_EQ(sub.CountOptions(), 3);
    EXPECT_EQ(sub.GetCurrentIndex(), 1) << "where it was left";
    EXPECT_EQ(sub.GetCurrentOption()->mDescHash, 11u);

    // Accept chooses the sub-option; back leaves the sub-list.
    Send(menu, "PAD_ACCEPT");
    EXPECT_EQ(menu.GetChosenSubOption(), sub.GetCurrentOption());
    Send(menu, "PAD_BACK");
    // Leaving the sub-list switches its input off; the menu itself remains.
    EXPECT_FALSE(sub.IsInputEnabled());
}

// ---- Streamed icons and stats bars ----------------------------------------------------------

// The loads asked for and the unloads, completed when the test says.
struct IconLoads {
    static inline std::vector<std::pair<u32, void*>> sPending;
    static inline std::vector<u32> sUnloaded;
    static void Complete() {
        // The entry is copied and erased before the callback, because finishing one load may ask
        // for the next and push into this same vector. At least one load must be pending.
        auto [hash, param] = sPending.front();
        sPending.erase(sPending.begin());
        FEStreamedIcon::OnLoadStreamingTextureComplete(param);
    }
};

class StreamedIcons : public VectorList {
protected:
    void SetUp() override {
        VectorList::SetUp();
        Package(false);
        mCalls = gFEStreamedIconCalls;
        gFEStreamedIconCalls.mLoad = [](const u32* hash, void (*)(void*), void* param) {
            IconLoads::sPending.push_back({*hash, param});
        };
        gFEStreamedIconCalls.mUnload = [](u32 hash) { IconLoads::sUnloaded.push_back(hash); };
        // The vectors are static and outlive each test, so they start empty here.
        IconLoads::sPending.clear();
        IconLoads::sUnloaded.clear();
    }
    void TearDown() override {
        // Order matters: destroying an icon in mid-load only marks its slot, the loop below then
        // completes the loads and frees those slots, and the recording calls are restored last
        // because a completion may still unload. Slot 0 stands for no icon and is skipped.
        for (int h = 1; h < FEStreamedIcon::kSlots; ++h) FEStreamedIcon::DestroyStreamedIcon(h);
        while (!IconLoads::sPending.empty()) IconLoads::Complete();
        gFEStreamedIconCalls = mCalls;
        VectorList::TearDown();
    }
    FEImage* Image() const { return static_cast<FEImage*>(Find("OPTION_1")); }
    FEStreamedIconCalls mCalls;
};

TEST_F(StreamedIcons, NineteenIconsAtMostAndAChangeMidLoadShowsOnlyTheLatest) {
    std::vector<int> handles;
    for (int i = 0; i < 19; ++i) handles.push_back(FEStreamedIcon::CreateStreamedIcon(Image()));
    EXPECT_EQ(handles.front(), 1);
    EXPECT_EQ(handles.back(), 19);
    // 0 is the failure value, both for a full table and for a null image, so a valid handle starts
    // at 1.
    EXPECT_EQ(FEStreamedIcon::CreateStreamedIcon(Image()), 0) << "the twentieth";
    EXPECT_EQ(FEStreamedIcon::CreateStreamedIcon(nullptr), 0);
    EXPECT_EQ(FEStreamedIcon::Get(0), nullptr);
    EXPECT_EQ(FEStreamedIcon::Get(20), nullptr);
    // No load was started for these, so their slots are free again for the second half of the
    // test.
    for (int h : handles) FEStreamedIcon::DestroyStreamedIcon(h);

    const u32 a = 0xAAAA, b = 0xBBBB;
    const int h = FEStreamedIcon::CreateStreamedIcon(Image());
    EXPECT_TRUE(Image()->mFlags & FE::kFlagHidden);
    FEStreamedIcon* icon = FEStreamedIcon::Get(h);
    icon->ShowIcon(a);
    icon->ShowIcon(b); // before A has arrived: nothing more starts
    // A single request is pending: the second ShowIcon replaced the wanted texture without
    // starting a load of its own.
    ASSERT_EQ(IconLoads::sPending.size(), 1u);
    IconLoads::Complete(); // A arrives: unloaded, B asked for
    EXPECT_EQ(IconLoads::sUnloaded, std::vector<u32>{a});
    ASSERT_EQ(IconLoads::sPending.size(), 1u);
    EXPECT_EQ(IconLoads::sPending.front().first, b);
    EXPECT_TRUE(Image()->mFlags & FE::kFlagHidden) << "A is never shown";
    IconLoads::Complete();
    EXPECT_FALSE(Image()->mFlags & FE::kFlagHidden);
    EXPECT_EQ(Image()->mHandle, b);
}

// Follows one slot through its states: loading, released while loading, free. Reusing it earlier
// would deliver the old load's completion to a new icon.
TEST_F(StreamedIcons, AnIconDestroyedMidLoadFreesItsSlotWhenTheLoadCompletes) {
    const int h = FEStreamedIcon::CreateStreamedIcon(Image());
    FEStreamedIcon::Get(h)->ShowIcon(0xCCCC);
    FEStreamedIcon::DestroyStreamedIcon(h);
    EXPECT_EQ(FEStreamedIcon::Get(h), nullptr);
    EXPECT_EQ(FEStreamedIcon::GetSlotState(h), FEStreamedIcon::kReleasedWhileLoading);
    EXPECT_NE(FEStreamedIcon::CreateStreamedIcon(Image()), h) << "not free yet";
    IconLoads::Complete();
    EXPECT_EQ(FEStreamedIcon::GetSlotState(h), FEStreamedIcon::kFree);
    // The texture arrives with no icon left to show it, so it is unloaded straight away.
    EXPECT_EQ(IconLoads::sUnloaded, std::vector<u32>{0xCCCC});
    // The slot is handed out again, although the icon created above still holds another one.
    EXPECT_EQ(FEStreamedIcon::CreateStreamedIcon(Image()), h);
}

TEST_F(StreamedIcons, AStatsBarSpansItsShareOfTheFrame) {
    FEObject* bar = Find("OPTION_2");
    FEObject* frame = Find("ICON_SCROLL_REGION");
    FEStatsBar stats(10.0f, 30.0f, bar, frame);
    float fl, ft, fw, fh, bl, bt, bw, bh, cx, cy, fx, fy;
    FE::Object::GetTopLeft(frame, fl, ft);
    FE::Object::GetSize(frame, fw, fh);
    FE::Object::GetCenter(frame, fx, fy);
    // The share is the value's place in the range 10 to 30: 15 gives (15 - 10) / (30 - 10) = 0.25.
    // The full bar comes before the quarter, so the bar must also shrink correctly.
    for (const auto& [value, share] : {std::pair{10.0f, 0.0f}, {30.0f, 1.0f}, {15.0f, 0.25f}}) {
        stats.SetValue(0, value);
        FE::Object::GetSize(bar, bw, bh);
        FE::Object::GetTopLeft(bar, bl, bt);
        FE::Object::GetCenter(bar, cx, cy);
        EXPECT_FLOAT_EQ(bw, share * fw) << value;
        // An empty bar has no width, so its left edge is not compared.
        if (share > 0.0f) {
            EXPECT_FLOAT_EQ(bl, fl) << value;
        }
        EXPECT_FLOAT_EQ(cy, fy) << value;
    }
}

} // namespace
