// The dialog screen and the on-screen keyboard over the sample disc's own
// package descriptions and a font whose glyphs are 10 wide: the panel's size
// set by the message's lines, small or large buttons by the labels' widths,
// reconfiguring in place, the move sounds, the keyboard's modes, covers,
// done, backspace, accept and cancel.
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/keyboard_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/base/name_hash.h"
#include "tools/fng/fng_disc_packages.h"

namespace {

using WidgetTest::sSounds;

// Each test starts with the dialog's package loaded but not shown; a request or a direct push
// brings the screen up, and Up() has to run before the instance can be used.
class Dialog : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        Load(kltools::FngFeDialogDescription(), FEDialogScreen::kPackage, 10, "FONT_ZQF_BODY", false);
    }
    void TearDown() override {
        // The waiting configuration is static, so one that no screen has consumed would outlive
        // this test and be read by the next dialog to open. It is dropped before the base fixture
        // is torn down.
        FEDialogScreen::DeleteConfig();
        WidgetTest::Fixture::TearDown();
    }
    // The request's push carried out and the package's first frame run.
    FEDialogScreen* Up() {
        cFEng::Get().Service(0);
        cFEng::Get().Service(0);
        return FEDialogScreen::GetInstance();
    }
    // Takes the object's hash rather than its name, because two of the objects checked below are
    // known here only by number.
    bool Runs(u32 object, const char* script) {
        return FE::Object::IsScriptSet(FE::Object::FindObject(mPackage, object), bStringHash(script));
    }
    FEObject* Find(const char* name) { return WidgetTest::Fixture::Find(name); }
};

TEST_F(Dialog, AThreeLineMessageSizesThePanelAndSmallLabelsKeepTheSmallButtons) {
    // The carets split the message into three lines. The longer label has 9 glyphs of 10, and with
    // kLabelMargin it comes to exactly 100, so this pins the limit as inclusive.
    FEDialogScreen::ShowDialog(u"ONE^TWO^THREE", u"CANCEL", u"OKOKOKOKO", nullptr, true); // 90 + 10 fits 100
    FEDialogScreen* dialog = Up();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FEDialogScreen::GetWaitingConfig(), nullptr) << "consumed";
    EXPECT_TRUE(Runs(FEHashUpper("DIALOG_PANEL"), "SET_3")) << "the package heard SET_3";
    float w, h;
    FE::Object::GetSize(Find("DIALOG_PANEL"), w, h);
    // The panel table is indexed by lines minus one: three lines, SET_3, entry 2.
    EXPECT_EQ(w, kltools::kFngDialogPanel[2].mW);
    EXPECT_EQ(h, kltools::kFngDialogPanel[2].mH);
    EXPECT_FALSE(dialog->UsesLargeButtons());
    EXPECT_EQ(dialog->GetButtonCount(), 2);
    EXPECT_TRUE(Runs(0xBEB8E38B, "BUTTONS"));
    // The position script follows the button count, so two labels give POS2; the third label was
    // null, and its button must stay hidden below.
    EXPECT_TRUE(Runs(0x1126C511, "POS2"));
    EXPECT_FALSE(Find("BUTTON_1_SMALL")->mFlags & FE::kFlagHidden);
    EXPECT_FALSE(Find("BUTTON_2_SMALL")->mFlags & FE::kFlagHidden);
    EXPECT_TRUE(Find("BUTTON_3_SMALL")->mFlags & FE::kFlagHidden);
    EXPECT_EQ(std::u16string(static_cast<FEString*>(Find("BUTTON_LABEL_2_SMALL"))->mString.GetString()), u"OKOKOKOKO");
    EXPECT_EQ(sSounds, std::vector<int>{3}) << "shown";

    // Asked again while up: set up in place, no second push.
    const int screens = cFEng::Get().GetNumScreensCounted();
    // CANCEL alone is 60 + 10 and would fit a small button, so the widest label decides the set
    // for both.
    FEDialogScreen::ShowDialog(u"ONE", u"CANCEL", u"OKOKOKOKOK", nullptr, true); // 100 + 10 is more than 100
    EXPECT_EQ(FEDialogScreen::GetInstance(), dialog);
    EXPECT_EQ(cFEng::Get().GetNumScreensCounted(), screens);
    EXPECT_TRUE(dialog->UsesLargeButtons()) << "every button switches to the large set";
    EXPECT_FALSE(Find("BUTTON_2_LARGE")->mFlags & FE::kFlagHidden);
    EXPECT_TRUE(Find("BUTTON_2_SMALL")->mFlags & FE::kFlagHidden);
    // The button flags above are already right without a frame. The panel's script is started by a
    // message to the package, so it is checked only after the engine has been serviced.
    cFEng::Get().Service(0);
    EXPECT_TRUE(Runs(FEHashUpper("DIALOG_PANEL"), "SET_1"));
}

TEST_F(Dialog, MovesBetweenButtonsPlayTheirSoundsAndOneButtonPlaysNone) {
    FEDialogScreen::ShowOk("Saved.");
    FEDialogScreen* dialog = Up();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetButtonCount(), 1);
    EXPECT_TRUE(Runs(0x1126C511, "POS1"));
    // Drops the sounds of opening the dialog, so that the check sees only what the two pad
    // messages add.
    sSounds.clear();
    for (const char* pad : {"PAD_LEFT", "PAD_RIGHT"}) dialog->NotificationMessage(FEHashUpper(pad), nullptr, 0, 0);
    EXPECT_TRUE(sSounds.empty()) << "one button: no move";

    // The dialog is still up, so this request sets it up in place and the pointer taken above
    // stays good.
    FEDialogScreen::ShowOkCancel("Quit?");
    // No initial option was set, so index 0 applies: the first button becomes current and is also
    // the one the screen remembers.
    dialog->NotificationMessage(FEHashUpper("ENTER_COMPLETE"), nullptr, 0, 0);
    EXPECT_EQ(dialog->GetRememberedButton(), FEHashUpper("BUTTON_1_SMALL"));
    EXPECT_EQ(FE::Button::GetCurrentButton(mPackage), Find("BUTTON_1_SMALL"));
    sSounds.clear();
    dialog->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0); // the highlight did not move
    // Pad messages handed straight to the screen do not move the highlight, so the test moves it
    // itself before repeating PAD_RIGHT.
    FE::Button::SetCurrentButton(mPackage, FEHashUpper("BUTTON_2_SMALL"), true);
    dialog->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    dialog->NotificationMessage(FEHashUpper("PAD_UP"), nullptr, 0, 0);
    dialog->NotificationMessage(FEHashUpper("BUTTON_PRESSED"), nullptr, 0, 0);
    dialog->NotificationMessage(FEHashUpper("LEAVE_ACCEPT"), nullptr, 0, 0);
    // The whole list is compared, so a sound that is missing, doubled or out of order fails the
    // test too.
    EXPECT_EQ(sSounds, (std::vector<int>{23, 8, 21, 1, 4}));
}

TEST_F(Dialog, LabelsPastTheCountAreIgnoredAndNoneShowsNoButtons) {
    // Three label hashes are given with a count of 1; the count wins. The configuration has to be
    // examined before Up(), since the screen consumes it during setup.
    FEDialogScreen::ShowDialog(bStringHash("NO_SUCH_LABEL"), 1, 1, 2, 3, false);
    ASSERT_NE(FEDialogScreen::GetWaitingConfig(), nullptr);
    EXPECT_EQ(FEDialogScreen::GetWaitingConfig()->mButtonCount, 1);
    FEDialogScreen* dialog = Up();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetButtonCount(), 1);
    EXPECT_TRUE(Runs(FEHashUpper("LEAVE_HANDLER"), "EXIT_STATIC")) << "may not exit";
    FEDialogScreen::ShowDialog(u"Wait.", nullptr, nullptr, nullptr, true);
    EXPECT_EQ(dialog->GetButtonCount(), 0);
    EXPECT_TRUE(Runs(0xBEB8E38B, "NO_BUTTONS"));
    EXPECT_TRUE(Runs(0x1126C511, "POS1")) << "the package has no POS0: the last one stays";
}

// Pushed with nothing waiting (a package's own push, or the idle list): no
// buttons, nothing set up, no configuration read.
TEST_F(Dialog, PushedWithoutAConfigurationItShowsNoButtons) {
    // Goes round ShowDialog, which would have stored a configuration, so the screen has to cope
    // with a null one.
    cFEng::Get().QueuePackagePush(FEDialogScreen::kPackage);
    FEDialogScreen* dialog = Up();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetButtonCount(), 0);
    for (const char* b : {"BUTTON_1_SMALL", "BUTTON_2_SMALL", "BUTTON_3_SMALL", "BUTTON_1_LARGE"})
        EXPECT_TRUE(Find(b)->mFlags & FE::kFlagHidden) << b;
}

class Keyboard : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        Load(kltools::FngKeyboardDescription(), "Keyboard.fng", 10, "FONT_ZQF_BODY", false);
    }
    // The keyboard is requested through the dialog's static call with a limit of 20 characters,
    // then given two frames to be pushed and started. The result is null if no screen was made, so
    // callers assert on it.
    FEKeyboard* Open(eKEYBOARD_MODE mode, const char* initial = nullptr) {
        FEDialogScreen::ShowKeyboard(0, mode, initial, "Name", 20, false, 0);
        cFEng::Get().Service(1.0 / 60.0);
        cFEng::Get().Service(1.0 / 60.0);
        return FEKeyboard::GetInstance();
    }
    // Each key has a cover object of its own, named with a two-digit number: key 1 is looked up as
    // "KEY_01 DISABLE". The key counts as covered while that object runs SHOW.
    bool Covered(int key) {
        char name[32];
        std::snprintf(name, sizeof name, "KEY_%.2d DISABLE", key);
        return FE::Object::IsScriptSet(Find(name), FEHashUpper("SHOW"));
    }
    static FEKeyboardInput& In() { return *FEKeyboardInput::GetInterface(); }
};

TEST_F(Keyboard, EmailModeWithCapsTypesDigitsAndItsSymbolsAndCoversTheRest) {
    FEKeyboard* k = Open(KEYBOARD_MODE_EMAIL);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(In().IsCapturing());
    EXPECT_EQ(FE::Button::GetCurrentButton(mPackage), Find("KEY_01")) << "the package starts on the first key";
    EXPECT_EQ(Find("L1_CENTER")->mHandle, bStringHash("R1")) << "the help bar shows the + button's glyph";
    k->ToggleCapsLock();
    ASSERT_TRUE(k->IsCapsLock());
    // Keys count from 1 and the string from 0, so key 10 reads index 9, the digit 0.
    for (int key = 1; key <= 10; ++key) EXPECT_EQ(k->GetLetterMap(key), u"1234567890"[key - 1]) << key;
    const u16 symbols[] = {0x5F, 0x2D, 0x2E, 0x40};
    // Key 12 takes entry 0 and key 15 entry 3, the character that the press of KEY_15 below enters
    // as @.
    for (int key = 12; key <= 15; ++key) EXPECT_EQ(k->GetLetterMap(key), symbols[key - 12]) << key;
    // A key without a character maps to 0. The map and the cover are checked separately, because a
    // key that types nothing must also look disabled.
    for (int key : {11, 29, 30, 44, 45}) {
        EXPECT_EQ(k->GetLetterMap(key), 0) << key;
        EXPECT_TRUE(Covered(key)) << key;
    }
    // Key 16 gives the capital because caps lock is on; with caps off, the backspace test gets a
    // small a from the same key.
    EXPECT_EQ(k->GetLetterMap(16), u'A');
    EXPECT_FALSE(Covered(16));
    // A key's press types its character into the entry.
    k->NotificationMessage(FEHashUpper("BUTTON_PRESSED"), Find("KEY_15"), 0, 0);
    k->NotificationMessage(FEHashUpper("BUTTON_PRESSED"), Find("KEY_11"), 0, 0); // covered: nothing
    EXPECT_EQ(std::u16string(In().GetText()), u"@");
}

TEST_F(Keyboard, CapsLockStaysOnWhereTheModeNeedsIt) {
    struct Case {
        eKEYBOARD_MODE mMode;
        bool mAtStart, mAfterToggle;
    } cases[] = {
        {KEYBOARD_MODE_UPPER, true, true},   // cannot be switched off
        {KEYBOARD_MODE_PLAIN, true, true},   // a toggle leaves it on
        {KEYBOARD_MODE_ACCENTED, false, true},
    };
    for (const Case& c : cases) {
        FEKeyboard* k = Open(c.mMode);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->IsCapsLock(), c.mAtStart) << c.mMode;
        k->ToggleCapsLock();
        EXPECT_EQ(k->IsCapsLock(), c.mAfterToggle) << c.mMode;
        // The keyboard is closed after each case so that the next Open() makes a new one.
        // Otherwise the caps state left by the toggle would be read as the next mode's starting
        // state.
        k->Dispose(true);
        cFEng::Get().QueuePackagePop(1);
        cFEng::Get().Service(0);
        EXPECT_EQ(FEKeyboard::GetInstance(), nullptr);
    }
}

TEST_F(Keyboard, DoneBackspaceAcceptAndCancel) {
    FEKeyboard* k = Open(KEYBOARD_MODE_ACCENTED);
    ASSERT_NE(k, nullptr);
    k->NotificationMessage(0xE1FDE1D1, nullptr, 0, 0);
    EXPECT_TRUE(In().IsCapturing()) << "done with an empty text does not accept";
    sSounds.clear();
    // With nothing to delete, backspace still plays its sound and leaves the text empty.
    k->NotificationMessage(FEHashUpper("BACKSPACE"), nullptr, 0, 0);
    EXPECT_EQ(sSounds, std::vector<int>{26});
    EXPECT_EQ(std::u16string(In().GetText()), u"");
    // Accented mode starts with caps off, so keys 16 and 17 enter small letters; the backspace
    // that follows removes just the last one.
    k->AppendLetter(16);
    k->AppendLetter(17);
    EXPECT_EQ(std::u16string(In().GetText()), u"ab");
    k->NotificationMessage(FEHashUpper("BACKSPACE"), nullptr, 0, 0);
    EXPECT_EQ(std::u16string(In().GetText()), u"a");

    // Shows that the accept message is not queued yet, so finding it afterwards can be put down to
    // PAD_START.
    EXPECT_FALSE(IsQueued(FEKeyboardInput::kAcceptMessage));
    k->NotificationMessage(FEHashUpper("PAD_START"), nullptr, 0, 0);
    EXPECT_FALSE(In().IsCapturing());
    EXPECT_TRUE(IsQueued(FEKeyboardInput::kAcceptMessage)) << "0xDA5B8712";

    // Accepting ended the capture but the screen is still there, so a new capture is begun by hand
    // to give PAD_BACK something to cancel.
    In().BeginInputCapturing(20, KEYBOARD_MODE_ACCENTED, mPackage, 0xB24E8648, 0xA2DEEF46, "x");
    k->NotificationMessage(FEHashUpper("PAD_BACK"), nullptr, 0, 0);
    EXPECT_FALSE(In().IsCapturing());
    EXPECT_TRUE(IsQueued(FEKeyboardInput::kCancelMessage)) << "0xC9D30688";
}

// A name entry's flow as the memory-card flows run one: the accept button
// leaves forward, back leaves back; it counts what it hears.
class NameEntryFlow : public FEStateManager {
public:
    explicit NameEntryFlow(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandlePadButton(int button) override {
        mButtons.push_back(button);
        // Other buttons are recorded without leaving, so a wrong one shows up in mButtons while
        // mExits stays 0.
        if (button == 5) PopForward(2);
    }
    void HandlePadBack() override {
        ++mBacks;
        PopBack(3);
    }
    void HandleExitComplete() override { ++mExits; }
    std::vector<int> mButtons;
    int mBacks = 0, mExits = 0;
};

// The keyboard under a flow, each way of leaving it sent as the engine sends
// a pad's press: the flow hears the press once, the leave ends once (one pop),
// the screen goes and the capture with it.
TEST_F(Keyboard, EachWayOfLeavingIsHeardOnceAndPopsTheKeyboardOnce) {
    // The ways forward expect one press of button 5 and no back; PAD_BACK expects the reverse.
    // KEY_DONE names an object, not a message, so the loop sends it differently.
    struct Case {
        const char* mWay;
        const char* mTyped;
        std::vector<int> mButtons;
        int mBacks;
    } cases[] = {
        {"PAD_START", "ab", {5}, 0},
        {"PAD_BUTTON5", "ab", {5}, 0},
        {"KEY_DONE", "ab", {5}, 0},
        {"PAD_START", "", {5}, 0}, // the flow decides what an empty name does
        {"PAD_BACK", "ab", {}, 1},
    };
    FEManager::SetPlayersJoystickPort(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mWay) + " typed \"" + c.mTyped + "\"");
        auto* flow = new NameEntryFlow(FEManager::mInstance);
        // The flow goes in before the keyboard opens, so that it is already there to hear the
        // press.
        FEManager::mInstance->PushChildManager(flow, 1);
        FEKeyboard* k = Open(KEYBOARD_MODE_ACCENTED);
        ASSERT_NE(k, nullptr);
        FEPackage* package = cFEng::Get().FindLoadedPackage(mPackage);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->mInputEnabled, 1) << "the package turns its input on as it starts";
        // Key 16 is a, so b becomes 16 + 1 = 17.
        for (const char* t = c.mTyped; *t; ++t) k->AppendLetter(16 + (*t - 'a'));
        FEngine* engine = cFEng::Get().GetEngine();
        // mWay is a plain pointer; wrapping it in a string compares the text, not the addresses.
        if (std::string(c.mWay) == "KEY_DONE") {
            FEObject* done = Find("KEY_DONE");
            // The done key's press carries the key as its object and is addressed to it, whereas
            // the pad messages have no object and go to the package's response.
            engine->QueueMessage(FEHashUpper("BUTTON_PRESSED"), done, package, FEMessageNode::ObjectTarget(done), 1);
        } else {
            engine->QueueMessage(FEHashUpper(c.mWay), nullptr, package, FETarget_PackageResponse, 1);
        }
        // The press is only queued so far. These frames deliver it and let the leave and the pop
        // finish, and a second pop would raise mExits above 1.
        for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
        EXPECT_EQ(flow->mButtons, c.mButtons);
        EXPECT_EQ(flow->mBacks, c.mBacks);
        EXPECT_EQ(flow->mExits, 1) << "one leave, one pop";
        EXPECT_EQ(FEKeyboard::GetInstance(), nullptr);
        EXPECT_FALSE(cFEng::Get().IsPackagePushed(mPackage));
        EXPECT_FALSE(In().IsCapturing());
        // The flow was handed to the manager and goes with its children, so its counts are read
        // before this point.
        FEManager::mInstance->DeleteChildManagers(false);
    }
}

} // namespace
