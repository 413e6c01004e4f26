// The on-screen keyboard: its letter map, the modes' filters, the keys'
// covers and the screen's messages.
#include "fe/ui/widgets/keyboard_screen.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "foundation/base/name_hash.h"

#include <cstdio>
#include <cstring>

// Turns pad and button messages into characters for the shared keyboard text entry, which holds
// the text while this screen only holds key state. Config must run before construction, because
// the constructor starts the capture from these statics and then reads the mode back from the
// entry. A press travels from the pressed object to a key index, through the two character rows
// and the mode's filter, and on to the entry. The same filter decides which keys are covered, so a
// cover and a dead key always agree. Accepting and cancelling tell the menu flow first and the
// entry second.
u32 FEKeyboard::mnAcceptHash = FEKeyboardInput::kAcceptMessage;
u32 FEKeyboard::mnDeclineHash = FEKeyboardInput::kCancelMessage;
int FEKeyboard::mnMaxLength = 128;
eKEYBOARD_MODE FEKeyboard::mnMode = KEYBOARD_MODE_ACCENTED;
const char* FEKeyboard::msInitString = nullptr;
const char* FEKeyboard::msTitleString = nullptr;
FEKeyboard* FEKeyboard::mpInstance = nullptr;

namespace {

constexpr u32 kKeyboardSoundTemplate = 0xF992B1B5;
constexpr u32 kTextString = 0xB24E8648, kCursor = 0xA2DEEF46;
constexpr u32 kButtonImageA = 0x5BC, kButtonImageB = 0x682;
constexpr u32 kTitleObject = 0x42ADB44C, kTitleLabel = 0xFD5DC341;
constexpr u32 kTitleString = 0x59C69891, kTitleShower = 0xEB8B1E5A;
constexpr u32 kCapsString = 0xDE045B21, kCapsOn = 0xEE72A644, kCapsOff = 0xD83CCAE7;
constexpr u32 kCapsToggle = 0xD7AD0DD9, kSpace = 0xC1A6F000;
constexpr u32 kExitComplete = 0xE1FDE1D1; // "EXIT_COMPLETE": the package's leave has ended
constexpr int kKeySoundUp = 6, kKeySoundDown = 5, kKeySoundLeft = 7, kKeySoundRight = 8;

// One layout's characters by case and key (index 0 is key 1). All eight layouts hold the same.
constexpr char16_t kLower[FEKeyboard::kKeys + 1] =
    u"1234567890'_-.@abcdefghijklm?!nopqrstuvwxyz,&";
constexpr char16_t kUpper[FEKeyboard::kKeys + 1] =
    u"/\\|`~#%+*=\":;()ABCDEFGHIJKLM<>NOPQRSTUVWXYZ[]";

// The scan stops at the terminator, so character 0 belongs to no set.
bool InKeyClass(const char16_t* set, u16 c) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}
// Characters that the spaces, hidden, plain and upper modes refuse.
const char16_t kSymbols[] = u"-=/?\\;',.!@#~%`&*()_+[]|:\"<>";
// The refused set for e-mail: the set above without '-', '.', '@' and '_', which an address needs.
const char16_t kNotInEmail[] = u"=/?\\;',!#~%`&*()+[]|:\"<>";
// The upper-case characters of keys 12 to 15; e-mail mode swaps them for the lower-case '_', '-',
// '.' and '@'.
const char16_t kEmailSymbols[] = u":;()";
// The upper-case characters of keys 1 to 10, so swapping to lower case gives the digits back.
const char16_t kNumericSymbols[] = u"/\\|`~#%+*=";
// Both sizes count the terminator: 28 and 24 characters.
static_assert(std::size(kSymbols) == 29 && std::size(kNotInEmail) == 25);

struct KeyboardMessageHashes {
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED"), mBackspace = FEHashUpper("BACKSPACE");
    u32 mLTrigger = FEHashUpper("PAD_LTRIGGER"), mRTrigger = FEHashUpper("PAD_RTRIGGER");
    u32 mUp = FEHashUpper("PAD_UP"), mDown = FEHashUpper("PAD_DOWN"), mLeft = FEHashUpper("PAD_LEFT");
    u32 mRight = FEHashUpper("PAD_RIGHT"), mStart = FEHashUpper("PAD_START"), mButton5 = FEHashUpper("PAD_BUTTON5");
    u32 mBack = FEHashUpper("PAD_BACK"), mShow = FEHashUpper("SHOW"), mHide = FEHashUpper("HIDE");
};
// Built on the first call, so the hashes are computed once and not for every message.
const KeyboardMessageHashes& KeyH() {
    static const KeyboardMessageHashes sHashes;
    return sHashes;
}

// Languages 1 to 6 keep their own number, 15 takes the last layout, 7, and the rest fall back to
// 0. The result therefore stays below kLayouts.
int KeyboardLayoutOf(int language) {
    if (language >= 1 && language <= 6) return language;
    return language == 15 ? 7 : 0;
}

// A null text counts as empty, so callers need no check of their own.
bool KeyboardTextEmpty() {
    const char16_t* t = FEKeyboardInput::GetInterface()->GetText();
    return !t || t[0] == 0;
}

} // namespace

// The two strings are kept as pointers, not copied, so they must stay valid until the next
// screen's constructor has used them.
void FEKeyboard::Config(u32 acceptHash, u32 declineHash, int maxLength, eKEYBOARD_MODE mode, const char* initialText,
                        const char* title) {
    mnAcceptHash = acceptHash;
    mnDeclineHash = declineHash;
    mnMaxLength = maxLength;
    mnMode = mode;
    msInitString = initialText;
    msTitleString = title;
}

const char* FEKeyboard::GetKeyboardPackageName(eKEYBOARD_MODE) { return "Keyboard.fng"; }

// Keys count from 1. Out-of-range input gives 0, which callers read as "no character". The layout
// is only range-checked, since one pair of rows serves them all: key 16 is 'a' or 'A' in each.
u16 FEKeyboard::LetterMap(int layout, bool upper, int key) {
    if (layout < 0 || layout >= kLayouts || key < 1 || key > kKeys) return 0;
    return upper ? kUpper[key - 1] : kLower[key - 1];
}

// The order matters: Initialize reads the mode from the entry that BeginInputCapturing has just
// set up, and UpdateVisuals needs the mode, layout and objects that Initialize finds.
FEKeyboard::FEKeyboard(ScreenConstructorData* data) : MenuScreen(data) {
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(kKeyboardSoundTemplate);
    FEKeyboardInput::GetInterface()->BeginInputCapturing(mnMaxLength, mnMode, mPackageName, kTextString, kCursor,
                                                         msInitString);
    Initialize();
    UpdateVisuals();
    mpInstance = this;
}

FEKeyboard::~FEKeyboard() {
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
    // Cleared only if it still points here, so a newer screen built before this one is destroyed
    // keeps its registration.
    if (mpInstance == this) mpInstance = nullptr;
}

void FEKeyboard::Initialize() {
    mMode = FEKeyboardInput::GetInterface()->GetMode();
    mLayout = KeyboardLayoutOf(Localize::GetCurrentLanguage());
    // The same number names the object and its texture.
    for (u32 image : {kButtonImageA, kButtonImageB})
        if (FEObject* o = FE::Object::FindObject(mPackageName, image)) FE::Image::SetButtonTexture(o, image);
    mShift = mSymbols = false;
    // Plain and upper modes start in capitals, and ToggleCapsLock keeps them there.
    mCapsLock = mMode == KEYBOARD_MODE_PLAIN || mMode == KEYBOARD_MODE_UPPER;
    for (int i = 0; i < kKeys; ++i) {
        char name[48];
        // For i = 0 the four names are "KEYNUM_01", "KEYNUM_SHADOW_01", "KEY_01" and "KEY_01
        // DISABLE"; the number is padded to two digits and is one above the array index. Objects
        // that are not found stay null and are skipped later.
        std::snprintf(name, sizeof name, "KEYNUM%s%.2d", "_", i + 1);
        mLabels[i] = FE::Object::FindObject(mPackageName, FEHashUpper(name));
        std::snprintf(name, sizeof name, "KEYNUM%sSHADOW%s%.2d", "_", "_", i + 1);
        mShadows[i] = FE::Object::FindObject(mPackageName, FEHashUpper(name));
        std::snprintf(name, sizeof name, "KEY%s%.2d", "_", i + 1);
        mButtons[i] = FE::Object::FindObject(mPackageName, FEHashUpper(name));
        std::snprintf(name, sizeof name, "KEY%s%.2d DISABLE", "_", i + 1);
        mCovers[i] = FE::Object::FindObject(mPackageName, FEHashUpper(name));
    }
    if (FEObject* title = FE::Object::FindObject(mPackageName, kTitleObject)) FE::String::SetLanguageHash(title, kTitleLabel);
    if (msTitleString) {
        if (FEObject* s = FE::Object::FindObject(mPackageName, kTitleString))
            FE::String::Printf(s, "{0:s}", {FE::String::LocArg::Text(msTitleString)});
        if (FEObject* shower = FE::Object::FindObject(mPackageName, kTitleShower))
            FE::Object::SetScript(shower, KeyH().mShow, true);
    }
}

// Applies the mode's filter to the character of the current case; 0 means the key types nothing.
u16 FEKeyboard::GetLetterMap(int key) const {
    const u16 c = LetterMap(mLayout, GetCase(), key);
    const u16 lower = LetterMap(mLayout, false, key);
    switch (mMode) {
    case KEYBOARD_MODE_SPACES:
    case KEYBOARD_MODE_HIDDEN:
    case KEYBOARD_MODE_PLAIN: return InKeyClass(kSymbols, c) ? 0 : c;
    case KEYBOARD_MODE_EMAIL: {
        // The swap to lower case comes before the refusal test. With caps on, key 12 gives ':',
        // which becomes '_' and passes, while key 11 gives a double quote, which is not swapped
        // and is refused.
        const u16 e = InKeyClass(kEmailSymbols, c) || InKeyClass(kNumericSymbols, c) ? lower : c;
        return InKeyClass(kNotInEmail, e) ? 0 : e;
    }
    case KEYBOARD_MODE_UPPER:
        // Digits stay reachable although this mode is always in capitals: key 1 gives '/', which
        // returns '1'. This must precede the next test, because kSymbols also holds '/' and would
        // refuse it.
        if (InKeyClass(kNumericSymbols, c)) return lower;
        return InKeyClass(kSymbols, c) ? 0 : c;
    default: return c;
    }
}

void FEKeyboard::AppendChar(u16 c) { FEKeyboardInput::GetInterface()->NotifyChar(c); }
// Does not test for 0; the caller has to rule out a key that types nothing.
void FEKeyboard::AppendLetter(int key) { AppendChar(GetLetterMap(key)); }
// The space key types in the accented mode only; in the others the press is ignored.
void FEKeyboard::AppendSpace() {
    if (mMode == KEYBOARD_MODE_ACCENTED) AppendChar(u' ');
}
// Backspace goes to the entry as character 8, the ASCII control code, by the same route as
// letters.
void FEKeyboard::AppendBackspace() { AppendChar(8); }
void FEKeyboard::MoveCursor(int delta) { FEKeyboardInput::GetInterface()->MoveCursor(delta); }

// Upper mode ignores the toggle. Plain mode clears any shift and redraws, but ends with caps lock
// on again.
void FEKeyboard::ToggleCapsLock() {
    if (mMode == KEYBOARD_MODE_UPPER) return;
    mCapsLock = !mCapsLock;
    mShift = false;
    if (mMode == KEYBOARD_MODE_PLAIN) mCapsLock = true;
    UpdateVisuals();
}

int FEKeyboard::IsKeyButton(const FEObject* object) const {
    // Without this test a null object would match the first key whose button was not found in the
    // package.
    if (!object) return -1;
    for (int i = 0; i < kKeys; ++i)
        if (mButtons[i] == object) return i;
    return -1;
}

// Ends the text entry only; leaving the screen is up to the flow, which NotificationMessage
// informs separately.
void FEKeyboard::Dispose(bool cancel) {
    if (cancel)
        FEKeyboardInput::GetInterface()->CancelInput();
    else
        FEKeyboardInput::GetInterface()->AcceptInput();
}

void FEKeyboard::UpdateVisuals() {
    const int language = Localize::GetCurrentLanguage();
    for (int i = 0; i < kKeys; ++i) {
        const u16 c = GetLetterMap(i + 1);
        // The label takes the unfiltered character, so a covered key still shows its face; only
        // the cover depends on the filtered one.
        const u16 shown = LetterMap(mLayout, GetCase(), i + 1);
        for (FEObject* label : {mLabels[i], mShadows[i]}) {
            if (!label) continue;
            // These two languages get the label as a 16-bit string. The others use a narrow one,
            // where the cast loses nothing because both rows are plain ASCII.
            if (language == 11 || language == 15) {
                const char16_t text[2] = {char16_t(shown), 0};
                FE::String::SetString(label, text);
            } else {
                const char text[2] = {char(shown), 0};
                FE::String::Printf(label, "{0:s}", {FE::String::LocArg::Text(text)});
            }
        }
        if (mCovers[i]) FE::Object::SetScript(mCovers[i], c == 0 ? KeyH().mShow : KeyH().mHide, true);
    }
    if (FEObject* caps = FE::Object::FindObject(mPackageName, kCapsString))
        FE::String::SetLanguageHash(caps, mCapsLock ? kCapsOn : kCapsOff);
}

// Only accept, back and the end of the leave reach MenuScreen. The other messages are used up
// here, and unknown ones are dropped.
void FEKeyboard::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    const KeyboardMessageHashes& k = KeyH();
    if (message == k.mButtonPressed) {
        const int key = IsKeyButton(object);
        // IsKeyButton counts from 0 and the letter map from 1, hence the + 1. The test against 0
        // keeps covered keys from sending a null character.
        if (key >= 0 && GetLetterMap(key + 1) != 0) AppendLetter(key + 1);
    } else if (message == kCapsToggle) {
        ToggleCapsLock();
    } else if (message == kSpace) {
        AppendSpace();
    } else if (message == k.mBackspace) {
        // With nothing to delete, a sound is played and the entry is not touched.
        if (KeyboardTextEmpty())
            FESound::Play(kSoundEmptyBackspace);
        else
            AppendBackspace();
    } else if (message == k.mLTrigger) {
        MoveCursor(-1);
    } else if (message == k.mRTrigger) {
        MoveCursor(1);
    } else if (message == k.mUp) {
        FESound::Play(kKeySoundUp);
    } else if (message == k.mDown) {
        FESound::Play(kKeySoundDown);
    } else if (message == k.mLeft) {
        FESound::Play(kKeySoundLeft);
    } else if (message == k.mRight) {
        FESound::Play(kKeySoundRight);
    } else if (message == k.mStart || message == k.mButton5) {
        // Start accepts as the accept button does: the flow hears it as that
        // button while the typed text is still there to read.
        MenuScreen::NotificationMessage(k.mButton5, object, param1, param2);
        Dispose(false);
    } else if (message == k.mBack) {
        // With kNoDecline set, back is swallowed: neither the flow nor the entry hears of it, so
        // the screen stays as it is.
        if (mnDeclineHash == kNoDecline) return;
        MenuScreen::NotificationMessage(message, object, param1, param2);
        Dispose(true);
    } else if (message == kExitComplete) {
        // The screen's leave is over. The flow already heard the accept that
        // started it; telling it again would start a second leave (and a
        // second pop) for every one that ends. A text still captured is
        // handed on, and the flow pops the screen once.
        if (!KeyboardTextEmpty()) Dispose(false);
        MenuScreen::NotificationMessage(message, object, param1, param2);
    }
}
