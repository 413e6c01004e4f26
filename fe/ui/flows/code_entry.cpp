// The code-entry screen and its flow.
#include "fe/ui/flows/code_entry.h"

#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/code_entry_calls.h"

#include <cctype>
#include <cstring>

// Lets the player type a code on the on-screen keyboard, looks it up among the stored codes and
// answers with a dialog. The screen holds the typed text, the keyboard flag and the highlighted
// button, while the flow holds the state; they meet through sInstance, which the flow tests for
// null before using it. Choosing a button opens the keyboard and enters one of the two kind
// states, accepting the keyboard copies its text, and pad button 5 asks for the result state, in
// which HandleStateChange runs VerifyCode. Both kinds are checked against the same codes; the kind
// changes only the title and the state.
FeCodeEntryScreen* FeCodeEntryScreen::sInstance = nullptr;

FeCodeEntryScreen::FeCodeEntryScreen(ScreenConstructorData* data) : MenuScreen(data) {
    FE::Object::SetScript(mPackageName, kHiddenObject, FEHashUpper("HIDE"), true);
    sInstance = this;
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("MAIN_STRING"), kMainText);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TEXT_GROUP_1"), kFirstKindText);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TEXT_GROUP_2"), kSecondKindText);
    if (Sim::gCodeEntryCalls.mActivateInput) Sim::gCodeEntryCalls.mActivateInput();
}

FeCodeEntryScreen::~FeCodeEntryScreen() {
    // Cleared only if it still points here, so an older screen that ends late does not wipe out a
    // newer one's pointer.
    if (sInstance == this) sInstance = nullptr;
}

void FeCodeEntryScreen::BeginCodeEntry(u32 titleHash) {
    FEDialogScreen::ShowKeyboard(kPrompt, eKEYBOARD_MODE(0), "", Localize::GetLocalizedString(titleHash),
                                 kMaxCodeChars, false, 0);
    // While this is set, NotificationMessage acts on nothing but the keyboard's accept and cancel.
    mKeyboardActive = true;
}

void FeCodeEntryScreen::SetEnteredText(const char* text) {
    // The keyboard holds up to 320 packed bytes; the field takes 26 characters.
    std::strncpy(mEntered, text ? text : "", kMaxCodeChars);
    // strncpy writes no terminator when the text has 26 characters or more, so the last of the 27
    // bytes is set here. A shorter text is padded with zeros, which also clears the initial
    // asterisks.
    mEntered[kMaxCodeChars] = 0;
}

void FeCodeEntryScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    if (mKeyboardActive) {
        if (message == FEKeyboardInput::kAcceptMessage) {
            FEKeyboardInput* keyboard = FEKeyboardInput::GetInterface();
            SetEnteredText(keyboard ? keyboard->GetString() : "");
            mKeyboardActive = false;
        } else if (message == FEKeyboardInput::kCancelMessage) {
            // Cancel leaves mEntered as it was before the keyboard opened.
            mKeyboardActive = false;
        }
        // Pad messages stop here while the keyboard is up, so the highlight behind it does not
        // move. The base class has already seen the message.
        return;
    }
    if (message == FEHashUpper("PAD_DOWN")) {
        // The two buttons do not wrap: down on button 1 or up on button 0 only plays another
        // sound.
        if (mSelectedButton == 1) {
            FESound::Play(20);
        } else {
            mSelectedButton = 1;
            FE::Button::SetCurrentButton(mPackageName, FEHashUpper("BUTTON_2_SMALL"), true);
            FESound::Play(5);
        }
    } else if (message == FEHashUpper("PAD_UP")) {
        if (mSelectedButton == 0) {
            FESound::Play(21);
        } else {
            mSelectedButton = 0;
            FE::Button::SetCurrentButton(mPackageName, FEHashUpper("BUTTON_1_SMALL"), true);
            FESound::Play(6);
        }
    }
}

bool FeCodeEntryScreen::UnlockItem(int item) {
    const Sim::CodeEntryCalls& c = Sim::gCodeEntryCalls;
    // False means either already unlocked or not activated, so VerifyCode tests for the first case
    // itself to give it its own answer.
    if (c.mIsUnlocked && c.mIsUnlocked(item)) return false;
    return c.mActivate && c.mActivate(item);
}

void FeCodeEntryScreen::VerifyCode() {
    // Lower-cased in place, so GetEnteredText returns the changed text afterwards. The cast
    // matters because tolower is undefined for negative char values.
    for (char& c : mEntered) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The stored codes are the extra items' table, compared in their lower-case form.
    const Sim::CodeEntryCalls& c = Sim::gCodeEntryCalls;
    int item = -1;
    // Both calls must be installed; otherwise the count is 0 and the entry ends as no match.
    const int count = c.mCount && c.mCode ? c.mCount() : 0;
    // Stops at the first match, so if two items share a code the lower number wins.
    for (int i = 0; i < count && item < 0; ++i) {
        const char* stored = c.mCode(i);
        char code[kMaxCodeChars + 2] = {};
        // Copies up to 27 characters, one more than can be typed. A stored code of 27 or more
        // therefore keeps an extra character and cannot equal a 26-character entry that merely
        // begins the same way.
        for (int k = 0; stored && stored[k] && k < kMaxCodeChars + 1; ++k)
            code[k] = char(std::tolower(static_cast<unsigned char>(stored[k])));
        if (std::strcmp(mEntered, code) == 0) item = i;
    }
    u32 answer = 0;
    if (item < 0) {
        answer = kNoMatchText;
    } else if (c.mIsUnlocked && c.mIsUnlocked(item)) {
        answer = kAlreadyUnlockedText;
    } else {
        // Tested before UnlockItem, so items 5 and 15 are not activated once the car limit is
        // reached; other items ignore the limit.
        const bool carLimit =
            (item == kCarItems[0] || item == kCarItems[1]) && c.mMaximumCarsReached && c.mMaximumCarsReached();
        if (carLimit) answer = kCarLimitText;
        else if (UnlockItem(item)) answer = kUnlockedText;
    }
    // Stored even when 0, which is the case when activation fails; then no dialog appears either.
    mLastAnswer = answer;
    if (answer != 0) FEDialogScreen::ShowOk(Localize::GetLocalizedString(answer));
}

// ---- The flow ----------------------------------------------------------------------------

void FECodeEntryStateManager::HandleScreenConstructed(MenuScreen*) {
    // Opens the keyboard for the first kind at once, without waiting for a button, but only from
    // the choice state.
    if (mCurrentState != kStateChoice || FeCodeEntryScreen::sInstance == nullptr) return;
    FeCodeEntryScreen::sInstance->BeginCodeEntry(FeCodeEntryScreen::kFirstKindText);
    ChangeState(kStateFirstKind);
}

// Kind 0 is the first kind and any other value the second. With no screen the state stays
// unchanged.
void FECodeEntryStateManager::StartKind(int kind) {
    if (FeCodeEntryScreen::sInstance == nullptr) return;
    if (kind == 0) {
        FeCodeEntryScreen::sInstance->BeginCodeEntry(FeCodeEntryScreen::kFirstKindText);
        ChangeState(kStateFirstKind);
    } else {
        FeCodeEntryScreen::sInstance->BeginCodeEntry(FeCodeEntryScreen::kSecondKindText);
        ChangeState(kStateSecondKind);
    }
}

void FECodeEntryStateManager::HandleButtonPressed(u32 hash) {
    if (mCurrentState == kStateChoice) {
        if (hash == FEHashUpper("BUTTON_1_SMALL")) {
            FESound::Play(1);
            StartKind(0);
        } else if (hash == FEHashUpper("BUTTON_2_SMALL")) {
            FESound::Play(1);
            StartKind(1);
        }
    } else if (mCurrentState == kStateResult) {
        Leave();
    }
}

void FECodeEntryStateManager::HandlePadAccept() {
    if (mCurrentState == kStateChoice) {
        const FeCodeEntryScreen* screen = FeCodeEntryScreen::sInstance;
        // Pad accept carries no button hash, so the screen's highlighted button decides the kind.
        StartKind(screen ? screen->GetSelectedButton() : 0);
    } else if (mCurrentState == kStateResult) {
        Leave();
    }
}

void FECodeEntryStateManager::HandlePadBack() {
    switch (mCurrentState) {
    case kStateChoice:
        FESound::Play(2);
        Leave();
        break;
    case kStateFirstKind:
    // Back from either kind returns to the choice; only from the choice or the result does it
    // leave the flow.
    case kStateSecondKind: ChangeState(kStateChoice); break;
    case kStateResult: Leave(); break;
    default: break;
    }
}

void FECodeEntryStateManager::HandlePadButton(int button) {
    if (button == 5 && (mCurrentState == kStateFirstKind || mCurrentState == kStateSecondKind)) PopForward(kStateResult);
}

void FECodeEntryStateManager::HandleStateChange() {
    if (mCurrentState == kStateResult && FeCodeEntryScreen::sInstance) FeCodeEntryScreen::sInstance->VerifyCode();
}

void FECodeEntryStateManager::HandleShowDialog() {
    if (mCurrentState == kStateChoice)
        FEDialogScreen::ShowDialog(FeCodeEntryScreen::kMainText, 3, FeCodeEntryScreen::kFirstKindText,
                                   FeCodeEntryScreen::kSecondKindText, kThirdButtonText, true);
}

void FECodeEntryStateManager::HandleChildFlowDone(int) {
    // States 0 and 1 both return to the choice, but only 0 also asks for its dialog.
    if (mCurrentState == 1) {
        ChangeState(kStateChoice);
    } else if (mCurrentState == 0) {
        ChangeState(kStateChoice);
        ShowDialog(kStateChoice);
    }
}

void FECodeEntryStateManager::HandleEasterEggActivated(int item) {
    // Leave turns this into the exit code: 1 once an item was activated, otherwise 0.
    mActivated = true;
    if (Sim::gCodeEntryCalls.mAward) Sim::gCodeEntryCalls.mAward(item);
}
