// The dialog screen: its requests, its set-up from the waiting configuration
// and the sounds of moves between its buttons.
#include "fe/ui/widgets/dialog_screen.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "fe/ui/widgets/keyboard_screen.h"
#include "foundation/base/name_hash.h"

#include <cstdio>

// A request fills one shared configuration, then pushes the dialog's package or, with a dialog
// already up, sets that one up again in place. Setup reads the configuration, writes the texts,
// picks the panel size and the button set, and deletes it, so a request is used once. NewConfig
// drops whatever was still waiting, so the latest request wins. While the dialog is up, pad
// messages compare the current button with the remembered one to choose between a move sound and a
// blocked one.
FEDialogConfig* FEDialogScreen::sConfig = nullptr;
FEDialogScreen* FEDialogScreen::sInstance = nullptr;

// Both tables have the same order, so an index means the same button in either and mButtons can
// point to one or the other.
const u32 FEDialogScreen::sSmallButtonHashes[3] = {FEHashUpper("BUTTON_1_SMALL"), FEHashUpper("BUTTON_2_SMALL"),
                                                   FEHashUpper("BUTTON_3_SMALL")};
const u32 FEDialogScreen::sLargeButtonHashes[3] = {FEHashUpper("BUTTON_1_LARGE"), FEHashUpper("BUTTON_2_LARGE"),
                                                   FEHashUpper("BUTTON_3_LARGE")};

namespace {

// Objects known to the code by hash only.
constexpr u32 kButtonsSwitch = 0xBEB8E38B; // runs "BUTTONS" or "NO_BUTTONS"
// The small and the large buttons sit in two groups, and Setup shows one of them at a time.
constexpr u32 kSmallGroup = 0x794DE656, kLargeGroup = 0x86C5C568;
constexpr u32 kPositions = 0x1126C511;     // runs "POS1" to "POS3"

constexpr int kDialogSoundAccept = 1, kDialogSoundShown = 3, kDialogSoundLeave = 4;
// The same sound ids as the array scroller's, for moves and for blocked moves.
constexpr int kDialogSoundDown = 5, kDialogSoundUp = 6, kDialogSoundLeft = 7, kDialogSoundRight = 8;
constexpr int kDialogSoundBlockedDown = 20, kDialogSoundBlockedUp = 21, kDialogSoundBlockedLeft = 22, kDialogSoundBlockedRight = 23;

struct DialogMessageHashes {
    u32 mMain = FEHashUpper("MAIN_STRING"), mTextEntry = FEHashUpper("TEXT_ENTRY"), mBlinker = FEHashUpper("BLINKER");
    u32 mLeaveHandler = FEHashUpper("LEAVE_HANDLER"), mButtonText = FEHashUpper("BUTTON_TEXT_1");
    u32 mEnterComplete = FEHashUpper("ENTER_COMPLETE"), mLeaveBack = FEHashUpper("LEAVE_BACK");
    u32 mLeaveAccept = FEHashUpper("LEAVE_ACCEPT"), mButtonPressed = FEHashUpper("BUTTON_PRESSED");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
};
const DialogMessageHashes& DialogH() {
    static const DialogMessageHashes sHashes;
    return sHashes;
}

// Returns a new array that the caller owns; in a configuration, its destructor frees it. The loop
// runs to n inclusive to take the terminator along: a text of 2 characters needs 3 elements. Null
// stays null, and Setup shows it as an empty text.
char16_t* CopyDialogText(const char16_t* text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n]) ++n;
    char16_t* copy = new char16_t[n + 1];
    for (size_t i = 0; i <= n; ++i) copy[i] = text[i];
    return copy;
}

char16_t* DialogTextFromPacked(const char* packed) {
    if (!packed) return nullptr;
    // The static buffer is just a work area shared between calls, so the result has to be copied
    // out before the next text is converted. Texts are limited to 1023 characters and the
    // terminator.
    static char16_t sWide[1024];
    Uq::Localizer::LocalizerManager::PackedToUCS2(sWide, int(std::size(sWide)), packed);
    sWide[std::size(sWide) - 1] = 0;
    return CopyDialogText(sWide);
}

char16_t* DialogTextFromHash(u32 hash) {
    static char16_t sWide[1024];
    // Cleared first, so a lookup that writes nothing gives an empty text and not the one left by
    // the previous call.
    sWide[0] = 0;
    Localize::GetLocalizedWideString(sWide, int(std::size(sWide)), hash);
    sWide[std::size(sWide) - 1] = 0;
    return CopyDialogText(sWide);
}

// Messages to the package are queued, while the script and visibility helpers below act on the
// object at once.
void QueueToDialogPackage(const char* package, u32 message) {
    cFEng::Get().QueueMessage(message, package, FETarget_Package, 0xFF);
}

void RunDialogScript(const char* package, u32 object, u32 script) {
    // An object the package lacks is passed over, so a package need not hold all the objects named
    // here.
    if (FEObject* o = FE::Object::FindObject(package, object)) FE::Object::SetScript(o, script, true);
}

void SetDialogObjectVisible(const char* package, u32 object, bool visible) {
    if (FEObject* o = FE::Object::FindObject(package, object)) FE::Object::SetVisibility(o, visible);
}

// Counts the lines the text takes in the string object's own font, leading and width, with word
// wrap if its justification asks for it. Without a string or a font the answer is 1, which leads
// to the smallest panel message, SET_1.
int DialogLineCount(const FEString* string, const char16_t* text) {
    FEngFont* font = string ? FindFont(string->mHandle) : nullptr;
    if (!font) return 1;
    const bool wrap = (string->mJustification & FEngFont::kWordWrap) != 0;
    return font->GetNumLines(text, string->mLeading, string->mFlags, string->mMaxWidth, wrap);
}

} // namespace

FEDialogConfig::~FEDialogConfig() {
    // The configuration owns its message and labels, so both must come from new[], as the copy
    // helpers above provide.
    delete[] mMessage;
    for (char16_t* label : mButtonLabels) delete[] label;
}

FEDialogScreen::FEDialogScreen(ScreenConstructorData* data) : MenuScreen(data) {
    // Sound control is taken here and given back in the destructor with the same state, so the two
    // calls must stay paired. The hook may be unset.
    if (gFEngSystems.mSetSoundControlState) gFEngSystems.mSetSoundControlState(true, kSoundControlState, "FEDialogScreen()");
    sInstance = this;
    mInitialButton = 0;
    // Setup needs the package name, so it runs after the base is built. It uses up the
    // configuration that waited while the package was being pushed.
    Setup();
}

FEDialogScreen::~FEDialogScreen() {
    if (gFEngSystems.mSetSoundControlState) gFEngSystems.mSetSoundControlState(false, kSoundControlState, "FEDialogScreen()");
    // Cleared only if it still points here, so a dialog made in the meantime keeps its place. A
    // waiting configuration is not touched.
    if (sInstance == this) sInstance = nullptr;
}

FEDialogConfig* FEDialogScreen::NewConfig() {
    // The old configuration is deleted first, so there is at most one and a pointer from an
    // earlier call is no longer valid.
    DeleteConfig();
    sConfig = new FEDialogConfig();
    return sConfig;
}

void FEDialogScreen::DeleteConfig() {
    delete sConfig;
    // Reset to null because Setup takes a null configuration to mean that nothing is waiting, and
    // because a second delete then does nothing.
    sConfig = nullptr;
}

void FEDialogScreen::ShowDialog(const char16_t* message, const char16_t* b1, const char16_t* b2, const char16_t* b3,
                                bool canExit) {
    FEDialogConfig* c = NewConfig();
    c->mCanExit = canExit;
    c->mMessage = CopyDialogText(message);
    // Null labels are left out and the others close up: with b1 null and b2 given, b2 becomes
    // button 0 and the count is 1.
    for (const char16_t* label : {b1, b2, b3})
        if (label) c->mButtonLabels[c->mButtonCount++] = CopyDialogText(label);
    ShowDialog();
}

void FEDialogScreen::ShowDialog(const char* message, const char* b1, const char* b2, const char* b3, bool canExit) {
    FEDialogConfig* c = NewConfig();
    c->mCanExit = canExit;
    c->mMessage = DialogTextFromPacked(message);
    // Labels follow the same rule as the wide text form: a null one takes no place and is not
    // counted.
    for (const char* label : {b1, b2, b3})
        if (label) c->mButtonLabels[c->mButtonCount++] = DialogTextFromPacked(label);
    ShowDialog();
}

void FEDialogScreen::ShowDialog(u32 messageHash, u8 buttonCount, u32 b1, u32 b2, u32 b3, bool canExit) {
    FEDialogConfig* c = NewConfig();
    c->mCanExit = canExit;
    c->mMessage = DialogTextFromHash(messageHash);
    // Here the count decides and not the labels, so a hash of 0 within the count still makes a
    // button. A count above 3 gives 3.
    const u32 labels[3] = {b1, b2, b3};
    // Labels past the count are ignored.
    for (int i = 0; i < 3 && i < buttonCount; ++i) c->mButtonLabels[c->mButtonCount++] = DialogTextFromHash(labels[i]);
    ShowDialog();
}

void FEDialogScreen::ShowOk(const char* message) {
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_OK_CAPS")), nullptr, nullptr, true);
}
void FEDialogScreen::ShowCancel(const char* message) {
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_CANCEL_CAPS")), nullptr, nullptr, true);
}
void FEDialogScreen::ShowOkCancel(const char* message) {
    // Cancel is button 0 and OK is button 1. Setup starts at button 0, so Cancel is the one
    // highlighted unless something else is chosen.
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_CANCEL_CAPS")),
               Localize::GetLocalizedString(bStringHash("COMMON_OK_CAPS")), nullptr, true);
}
void FEDialogScreen::ShowYesNo(const char* message) {
    // No comes first for the same reason: it is the button the dialog starts on.
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_NO_CAPS")),
               Localize::GetLocalizedString(bStringHash("COMMON_YES_CAPS")), nullptr, true);
}

void FEDialogScreen::ShowDialog() {
    if (sInstance) {
        // The screen on display takes the new texts itself; pushing the package again would ask
        // for a second dialog.
        sInstance->Setup();
        return;
    }
    cFEng::Get().QueuePackagePush(kPackage);
}

void FEDialogScreen::ShowKeyboard(u32, eKEYBOARD_MODE mode, const char* initialText, const char* title, u32 maxLength,
                                  bool, u32) {
    // The keyboard gets its settings before its package is queued, so they are in place when its
    // screen comes up.
    FEKeyboard::Config(FEKeyboardInput::kAcceptMessage, FEKeyboardInput::kCancelMessage, int(maxLength), mode,
                       initialText, title);
    const char* keyboard = FEKeyboard::GetKeyboardPackageName(mode);
    // With the dialog's package up, the keyboard replaces it; otherwise the keyboard is pushed on
    // top of what is there.
    if (cFEng::Get().IsPackagePushed(kPackage))
        cFEng::Get().QueuePackageSwitch(keyboard);
    else
        cFEng::Get().QueuePackagePush(keyboard);
}

u32 FEDialogScreen::GetButtonHash(int i) {
    // Gives 0 without a dialog or outside 0 to 2. The hash depends on the size Setup chose, so it
    // should be asked for after the dialog is set up.
    return sInstance && i >= 0 && i < 3 ? sInstance->mButtons[i] : 0;
}

void FEDialogScreen::SetCurrentButton(int i) {
    if (i < 0 || i >= 3) return;
    FE::Button::SetCurrentButton(mPackageName, mButtons[i], true);
    if (mRememberedButton == 0) mRememberedButton = mButtons[i];
}

void FEDialogScreen::HideButton(u32 hash) {
    // The button state and the visibility change together, here and in ShowButton; hiding the
    // object alone would leave its button state on.
    FE::Button::SetButtonState(mPackageName, hash, false);
    SetDialogObjectVisible(mPackageName, hash, false);
}

void FEDialogScreen::ShowButton(u32 hash) {
    FE::Button::SetButtonState(mPackageName, hash, true);
    SetDialogObjectVisible(mPackageName, hash, true);
}

// Covers both sizes, since the dialog shown before may have used the other set.
void FEDialogScreen::HideAllButtons() {
    for (const u32* table : {sSmallButtonHashes, sLargeButtonHashes})
        for (int i = 0; i < 3; ++i) HideButton(table[i]);
}

void FEDialogScreen::Setup() {
    mInitialButton = 0;
    const char* p = mPackageName;
    // Pushed by a package's response, or reused from the idle list, with
    // nothing waiting: no buttons rather than a missing configuration read.
    if (!sConfig) {
        HideAllButtons();
        mButtonCount = 0;
        return;
    }
    // A reference into sConfig, so it is valid just until DeleteConfig at the end; nothing in
    // between may call NewConfig.
    const FEDialogConfig& c = *sConfig;
    FEString* main = FE::String::FindString(p, DialogH().mMain);
    // Text entry and message share the panel: each branch shows its own string object and hides
    // the other's. Text entry takes the one-line panel.
    if (c.mKeyboard) {
        FEKeyboardInput::GetInterface()->BeginInputCapturing(c.mMaxLength, c.mKeyboardMode, p, DialogH().mTextEntry,
                                                             DialogH().mBlinker, c.mInitialText);
        SetDialogObjectVisible(p, DialogH().mTextEntry, true);
        SetDialogObjectVisible(p, DialogH().mMain, false);
        QueueToDialogPackage(p, bStringHash("SET_1"));
        FESound::Play(kDialogSoundShown);
    } else {
        SetDialogObjectVisible(p, DialogH().mMain, true);
        if (main) FE::String::SetString(main, c.mMessage ? c.mMessage : u"");
        FESound::Play(kDialogSoundShown);
        SetDialogObjectVisible(p, DialogH().mTextEntry, false);
        const int lines = DialogLineCount(main, c.mMessage ? c.mMessage : u"");
        char name[32];
        // The line count picks the panel size by name: a message of three lines queues SET_3.
        std::snprintf(name, sizeof name, "SET_%d", lines);
        QueueToDialogPackage(p, bStringHash(name));
        RunDialogScript(p, kButtonsSwitch, bStringHash(c.mButtonCount ? "BUTTONS" : "NO_BUTTONS"));
    }
    QueueToDialogPackage(p, bStringHash("ENTER"));
    // A dialog that can be left animates in and hides the leave handler object's script state; the
    // other enters and leaves by the static scripts.
    if (c.mCanExit) {
        QueueToDialogPackage(p, bStringHash("ENTER_ANIMATE"));
        RunDialogScript(p, DialogH().mLeaveHandler, bStringHash("HIDE"));
    } else {
        QueueToDialogPackage(p, bStringHash("ENTER_STATIC"));
        RunDialogScript(p, DialogH().mLeaveHandler, bStringHash("EXIT_STATIC"));
    }

    SetDialogObjectVisible(p, kSmallGroup, true);
    SetDialogObjectVisible(p, kLargeGroup, false);
    // Small buttons are the starting point and stay if there is no font to measure with.
    mButtons = sSmallButtonHashes;
    const FEString* sample = FE::String::FindString(p, DialogH().mButtonText);
    FEngFont* font = sample ? FindFont(sample->mHandle) : nullptr;
    if (font) {
        for (int i = 0; i < c.mButtonCount; ++i) {
            if (!c.mButtonLabels[i]) continue;
            // One label that does not fit with its margin moves all the buttons to the large set,
            // since just one group is shown; the rest need no measuring. The first button's text
            // object stands for all of them in font and width.
            if (float(font->GetTextWidth(c.mButtonLabels[i], sample->mFlags)) + kLabelMargin > float(sample->mMaxWidth)) {
                SetDialogObjectVisible(p, kSmallGroup, false);
                SetDialogObjectVisible(p, kLargeGroup, true);
                RunDialogScript(p, kLargeGroup, bStringHash("APPEAR"));
                mButtons = sLargeButtonHashes;
                break;
            }
        }
    }
    // All six buttons go before the wanted ones come back. When a dialog with three buttons is
    // reused for one with a single button, the other two would otherwise stay on screen.
    HideAllButtons();
    for (int i = 0; i < c.mButtonCount; ++i) {
        if (FEObject* button = FE::Object::FindObject(p, mButtons[i]))
            FE::String::SetString(button, c.mButtonLabels[i] ? c.mButtonLabels[i] : u"");
        ShowButton(mButtons[i]);
    }
    char pos[16];
    // The layout follows the number of buttons: two buttons run POS2.
    std::snprintf(pos, sizeof pos, "POS%d", int(c.mButtonCount));
    RunDialogScript(p, kPositions, bStringHash(pos));
    // The count is copied to the screen because the sounds still need it after the configuration
    // is gone. The delete has to stay last, as c refers to what it frees.
    mButtonCount = c.mButtonCount;
    DeleteConfig();
}

void FEDialogScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // The base screen handles the message first, so the current button is read below after the
    // base has done its part.
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const DialogMessageHashes& h = DialogH();
    if (message == h.mEnterComplete) {
        if (mInitialButton >= 0 && mInitialButton < 3) {
            FE::Button::SetCurrentButton(mPackageName, mButtons[mInitialButton], true);
            // Remembering the button set here gives the first pad message something to compare
            // with; without it, a blocked first press would sound like a move.
            mRememberedButton = mButtons[mInitialButton];
        }
        return;
    }
    if (message == h.mLeaveBack || message == h.mLeaveAccept) {
        FESound::Play(kDialogSoundLeave);
        return;
    }
    if (message == h.mButtonPressed) {
        // A dialog without buttons has nothing to accept, so the press is silent.
        if (mButtonCount >= 1) FESound::Play(kDialogSoundAccept);
        return;
    }
    int blocked = 0, moved = 0;
    if (message == h.mPadLeft) blocked = kDialogSoundBlockedLeft, moved = kDialogSoundLeft;
    else if (message == h.mPadRight) blocked = kDialogSoundBlockedRight, moved = kDialogSoundRight;
    else if (message == h.mPadUp) blocked = kDialogSoundBlockedUp, moved = kDialogSoundUp;
    else if (message == h.mPadDown) blocked = kDialogSoundBlockedDown, moved = kDialogSoundDown;
    else return;
    // With fewer than two buttons there is nowhere to move, so neither sound is played.
    if (mButtonCount < 2) return;
    const FEObject* current = FE::Button::GetCurrentButton(mPackageName);
    // An unchanged button means that the pad led nowhere. With two buttons side by side, right
    // from the first finds a new hash and plays 8; right again finds the same one and plays 23. No
    // current button counts as blocked.
    if (!current || current->mNameHash == mRememberedButton) {
        FESound::Play(blocked);
        return;
    }
    mRememberedButton = current->mNameHash;
    FESound::Play(moved);
}
