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

FEDialogConfig* FEDialogScreen::sConfig = nullptr;
FEDialogScreen* FEDialogScreen::sInstance = nullptr;

const u32 FEDialogScreen::sSmallButtonHashes[3] = {FEHashUpper("BUTTON_1_SMALL"), FEHashUpper("BUTTON_2_SMALL"),
                                                   FEHashUpper("BUTTON_3_SMALL")};
const u32 FEDialogScreen::sLargeButtonHashes[3] = {FEHashUpper("BUTTON_1_LARGE"), FEHashUpper("BUTTON_2_LARGE"),
                                                   FEHashUpper("BUTTON_3_LARGE")};

namespace {

// Objects known to the code by hash only.
constexpr u32 kButtonsSwitch = 0xBEB8E38B; // runs "BUTTONS" or "NO_BUTTONS"
constexpr u32 kSmallGroup = 0x794DE656, kLargeGroup = 0x86C5C568;
constexpr u32 kPositions = 0x1126C511;     // runs "POS1" to "POS3"

constexpr int kSoundAccept = 1, kSoundShown = 3, kSoundLeft = 4;
constexpr int kSoundDown = 5, kSoundUp = 6, kSoundLeftMove = 7, kSoundRightMove = 8;
constexpr int kSoundBlockedDown = 20, kSoundBlockedUp = 21, kSoundBlockedLeft = 22, kSoundBlockedRight = 23;

struct DialogHashes {
    u32 mMain = FEHashUpper("MAIN_STRING"), mTextEntry = FEHashUpper("TEXT_ENTRY"), mBlinker = FEHashUpper("BLINKER");
    u32 mLeaveHandler = FEHashUpper("LEAVE_HANDLER"), mButtonText = FEHashUpper("BUTTON_TEXT_1");
    u32 mEnterComplete = FEHashUpper("ENTER_COMPLETE"), mLeaveBack = FEHashUpper("LEAVE_BACK");
    u32 mLeaveAccept = FEHashUpper("LEAVE_ACCEPT"), mButtonPressed = FEHashUpper("BUTTON_PRESSED");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
};
const DialogHashes& D() {
    static const DialogHashes sHashes;
    return sHashes;
}

char16_t* CopyWide(const char16_t* text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n]) ++n;
    char16_t* copy = new char16_t[n + 1];
    for (size_t i = 0; i <= n; ++i) copy[i] = text[i];
    return copy;
}

char16_t* WideFromPacked(const char* packed) {
    if (!packed) return nullptr;
    static char16_t sWide[1024];
    Uq::Localizer::LocalizerManager::PackedToUCS2(sWide, int(std::size(sWide)), packed);
    sWide[std::size(sWide) - 1] = 0;
    return CopyWide(sWide);
}

char16_t* WideFromHash(u32 hash) {
    static char16_t sWide[1024];
    sWide[0] = 0;
    Localize::GetLocalizedWideString(sWide, int(std::size(sWide)), hash);
    sWide[std::size(sWide) - 1] = 0;
    return CopyWide(sWide);
}

void QueueToPackage(const char* package, u32 message) {
    cFEng::Get().QueueMessage(message, package, FETarget_Package, 0xFF);
}

void RunScript(const char* package, u32 object, u32 script) {
    if (FEObject* o = FE::Object::FindObject(package, object)) FE::Object::SetScript(o, script, true);
}

void SetVisible(const char* package, u32 object, bool visible) {
    if (FEObject* o = FE::Object::FindObject(package, object)) FE::Object::SetVisibility(o, visible);
}

int LineCount(const FEString* string, const char16_t* text) {
    FEngFont* font = string ? FindFont(string->mHandle) : nullptr;
    if (!font) return 1;
    const bool wrap = (string->mJustification & FEngFont::kWordWrap) != 0;
    return font->GetNumLines(text, string->mLeading, string->mFlags, string->mMaxWidth, wrap);
}

} // namespace

FEDialogConfig::~FEDialogConfig() {
    delete[] mMessage;
    for (char16_t* label : mButtonLabels) delete[] label;
}

FEDialogScreen::FEDialogScreen(ScreenConstructorData* data) : MenuScreen(data) {
    if (gFEngSystems.mSetSoundControlState) gFEngSystems.mSetSoundControlState(true, kSoundControlState, "FEDialogScreen()");
    sInstance = this;
    mInitialButton = 0;
    Setup();
}

FEDialogScreen::~FEDialogScreen() {
    if (gFEngSystems.mSetSoundControlState) gFEngSystems.mSetSoundControlState(false, kSoundControlState, "FEDialogScreen()");
    if (sInstance == this) sInstance = nullptr;
}

FEDialogConfig* FEDialogScreen::NewConfig() {
    DeleteConfig();
    sConfig = new FEDialogConfig();
    return sConfig;
}

void FEDialogScreen::DeleteConfig() {
    delete sConfig;
    sConfig = nullptr;
}

void FEDialogScreen::ShowDialog(const char16_t* message, const char16_t* b1, const char16_t* b2, const char16_t* b3,
                                bool canExit) {
    FEDialogConfig* c = NewConfig();
    c->mCanExit = canExit;
    c->mMessage = CopyWide(message);
    for (const char16_t* label : {b1, b2, b3})
        if (label) c->mButtonLabels[c->mButtonCount++] = CopyWide(label);
    ShowDialog();
}

void FEDialogScreen::ShowDialog(const char* message, const char* b1, const char* b2, const char* b3, bool canExit) {
    FEDialogConfig* c = NewConfig();
    c->mCanExit = canExit;
    c->mMessage = WideFromPacked(message);
    for (const char* label : {b1, b2, b3})
        if (label) c->mButtonLabels[c->mButtonCount++] = WideFromPacked(label);
    ShowDialog();
}

void FEDialogScreen::ShowDialog(u32 messageHash, u8 buttonCount, u32 b1, u32 b2, u32 b3, bool canExit) {
    FEDialogConfig* c = NewConfig();
    c->mCanExit = canExit;
    c->mMessage = WideFromHash(messageHash);
    const u32 labels[3] = {b1, b2, b3};
    // Labels past the count are ignored.
    for (int i = 0; i < 3 && i < buttonCount; ++i) c->mButtonLabels[c->mButtonCount++] = WideFromHash(labels[i]);
    ShowDialog();
}

void FEDialogScreen::ShowOk(const char* message) {
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_OK_CAPS")), nullptr, nullptr, true);
}
void FEDialogScreen::ShowCancel(const char* message) {
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_CANCEL_CAPS")), nullptr, nullptr, true);
}
void FEDialogScreen::ShowOkCancel(const char* message) {
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_CANCEL_CAPS")),
               Localize::GetLocalizedString(bStringHash("COMMON_OK_CAPS")), nullptr, true);
}
void FEDialogScreen::ShowYesNo(const char* message) {
    ShowDialog(message, Localize::GetLocalizedString(bStringHash("COMMON_NO_CAPS")),
               Localize::GetLocalizedString(bStringHash("COMMON_YES_CAPS")), nullptr, true);
}

void FEDialogScreen::ShowDialog() {
    if (sInstance) {
        sInstance->Setup();
        return;
    }
    cFEng::Get().QueuePackagePush(kPackage);
}

void FEDialogScreen::ShowKeyboard(u32, eKEYBOARD_MODE mode, const char* initialText, const char* title, u32 maxLength,
                                  bool, u32) {
    FEKeyboard::Config(FEKeyboardInput::kAcceptMessage, FEKeyboardInput::kCancelMessage, int(maxLength), mode,
                       initialText, title);
    const char* keyboard = FEKeyboard::GetKeyboardPackageName(mode);
    if (cFEng::Get().IsPackagePushed(kPackage) || cFEng::Get().FindPackage(kPackage))
        cFEng::Get().QueuePackageSwitch(keyboard);
    else
        cFEng::Get().QueuePackagePush(keyboard);
}

u32 FEDialogScreen::GetButtonHash(int i) {
    return sInstance && i >= 0 && i < 3 ? sInstance->mButtons[i] : 0;
}

void FEDialogScreen::SetCurrentButton(int i) {
    if (i < 0 || i >= 3) return;
    FE::Button::SetCurrentButton(mPackageName, mButtons[i], true);
    if (mRememberedButton == 0) mRememberedButton = mButtons[i];
}

void FEDialogScreen::HideButton(u32 hash) {
    FE::Button::SetButtonState(mPackageName, hash, false);
    SetVisible(mPackageName, hash, false);
}

void FEDialogScreen::ShowButton(u32 hash) {
    FE::Button::SetButtonState(mPackageName, hash, true);
    SetVisible(mPackageName, hash, true);
}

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
    const FEDialogConfig& c = *sConfig;
    FEString* main = FE::String::FindString(p, D().mMain);
    if (c.mKeyboard) {
        FEKeyboardInput::GetInterface()->BeginInputCapturing(c.mMaxLength, c.mKeyboardMode, p, D().mTextEntry,
                                                             D().mBlinker, c.mInitialText);
        SetVisible(p, D().mTextEntry, true);
        SetVisible(p, D().mMain, false);
        QueueToPackage(p, bStringHash("SET_1"));
        FESound::Play(kSoundShown);
    } else {
        SetVisible(p, D().mMain, true);
        if (main) FE::String::SetString(main, c.mMessage ? c.mMessage : u"");
        FESound::Play(kSoundShown);
        SetVisible(p, D().mTextEntry, false);
        const int lines = LineCount(main, c.mMessage ? c.mMessage : u"");
        char name[32];
        std::snprintf(name, sizeof name, "SET_%d", lines);
        QueueToPackage(p, bStringHash(name));
        RunScript(p, kButtonsSwitch, bStringHash(c.mButtonCount ? "BUTTONS" : "NO_BUTTONS"));
    }
    QueueToPackage(p, bStringHash("ENTER"));
    if (c.mCanExit) {
        QueueToPackage(p, bStringHash("ENTER_ANIMATE"));
        RunScript(p, D().mLeaveHandler, bStringHash("HIDE"));
    } else {
        QueueToPackage(p, bStringHash("ENTER_STATIC"));
        RunScript(p, D().mLeaveHandler, bStringHash("EXIT_STATIC"));
    }

    SetVisible(p, kSmallGroup, true);
    SetVisible(p, kLargeGroup, false);
    mButtons = sSmallButtonHashes;
    const FEString* sample = FE::String::FindString(p, D().mButtonText);
    FEngFont* font = sample ? FindFont(sample->mHandle) : nullptr;
    if (font) {
        for (int i = 0; i < c.mButtonCount; ++i) {
            if (!c.mButtonLabels[i]) continue;
            if (float(font->GetTextWidth(c.mButtonLabels[i], sample->mFlags)) + kLabelMargin > float(sample->mMaxWidth)) {
                SetVisible(p, kSmallGroup, false);
                SetVisible(p, kLargeGroup, true);
                RunScript(p, kLargeGroup, bStringHash("APPEAR"));
                mButtons = sLargeButtonHashes;
                break;
            }
        }
    }
    HideAllButtons();
    for (int i = 0; i < c.mButtonCount; ++i) {
        if (FEObject* button = FE::Object::FindObject(p, mButtons[i]))
            FE::String::SetString(button, c.mButtonLabels[i] ? c.mButtonLabels[i] : u"");
        ShowButton(mButtons[i]);
    }
    char pos[16];
    std::snprintf(pos, sizeof pos, "POS%d", int(c.mButtonCount));
    RunScript(p, kPositions, bStringHash(pos));
    mButtonCount = c.mButtonCount;
    DeleteConfig();
}

void FEDialogScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const DialogHashes& h = D();
    if (message == h.mEnterComplete) {
        if (mInitialButton >= 0 && mInitialButton < 3) {
            FE::Button::SetCurrentButton(mPackageName, mButtons[mInitialButton], true);
            mRememberedButton = mButtons[mInitialButton];
        }
        return;
    }
    if (message == h.mLeaveBack || message == h.mLeaveAccept) {
        FESound::Play(kSoundLeft);
        return;
    }
    if (message == h.mButtonPressed) {
        if (mButtonCount >= 1) FESound::Play(kSoundAccept);
        return;
    }
    int blocked = 0, moved = 0;
    if (message == h.mPadLeft) blocked = kSoundBlockedLeft, moved = kSoundLeftMove;
    else if (message == h.mPadRight) blocked = kSoundBlockedRight, moved = kSoundRightMove;
    else if (message == h.mPadUp) blocked = kSoundBlockedUp, moved = kSoundUp;
    else if (message == h.mPadDown) blocked = kSoundBlockedDown, moved = kSoundDown;
    else return;
    if (mButtonCount < 2) return;
    const FEObject* current = FE::Button::GetCurrentButton(mPackageName);
    if (!current || current->mNameHash == mRememberedButton) {
        FESound::Play(blocked);
        return;
    }
    mRememberedButton = current->mNameHash;
    FESound::Play(moved);
}
