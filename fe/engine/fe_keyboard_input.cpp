// The keyboard input and its text box.
#include "fe/engine/fe_keyboard_input.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"

#include <cstring>

namespace {

// Captures typed text for one field at a time. The single input object owns the text buffer, and a
// text box made for each capture edits that buffer in place. A code enters through NotifyChar, is
// filtered by the box's mode and changes the buffer; Display then rebuilds the visible part and
// DrawCursor places the cursor from it. Accepting or cancelling queues a game message and ends the
// capture. GetString still returns ordinary text afterwards, but an accepted hidden entry only
// once.
FEKeyboardInput gKeyboardManager;

// ASCII only, and tested before the mode, so these characters pass in every mode while accented
// letters need their own.
bool IsAlnum(u16 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void Sound(const char* name) { FESound::Play(name); }

int WideLength(const char16_t* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

} // namespace

// --- the text box -----------------------------------------------------------

FEKeyboardTextBox::FEKeyboardTextBox(char16_t* buffer, int maxLength, eKEYBOARD_MODE mode, const char* package,
                                     u32 stringHash, u32 cursorHash)
    : mMode(mode), mBuffer(buffer), mMaxLength(maxLength < 0 ? 0 : maxLength > kMaxLength ? kMaxLength : maxLength),
      mPackage(package) {
    // Either object may be missing: editing still works on the buffer, and the part that needs the
    // object isn't drawn.
    mString = FE::String::FindString(package, stringHash);
    mCursorObject = FE::Object::FindObject(package, cursorHash);
    if (mString) FE::String::SetString(mString, mBuffer);
    mCursor = Length();
    if (mCursorObject) FE::Object::SetScript(mCursorObject, FEHashUpper("BLINK"), true);
    Display();
}

FEKeyboardTextBox::~FEKeyboardTextBox() {
    if (mCursorObject) FE::Object::SetScript(mCursorObject, FEHashUpper("HIDE"), true);
}

int FEKeyboardTextBox::Length() const { return WideLength(mBuffer); }

bool FEKeyboardTextBox::IsCharValidForCurMode(u16 c) const {
    // Code 8 is backspace, which must pass in every mode.
    if (IsAlnum(c) || c == 8) return true;
    switch (mMode) {
    case KEYBOARD_MODE_ACCENTED: return c >= 192 && c <= 255;
    case KEYBOARD_MODE_SPACES: return c == ' ';
    case KEYBOARD_MODE_HIDDEN: return c == ' ' || c == ',' || c == '.' || c == '@';
    case KEYBOARD_MODE_EMAIL: return c == '.' || c == '_' || c == '@';
    default: return false;
    }
}

bool FEKeyboardTextBox::Input(u16 code) {
    if (code == 0 || !IsCharValidForCurMode(code)) return false;
    // The first accepted key replaces the initial text: with "Bob" in the box, typing x leaves
    // "x". Backspace empties the box this way too, then finds nothing to delete and returns false.
    // A refused code doesn't use up this first key.
    if (mFirstInput) {
        mFirstInput = false;
        mBuffer[0] = 0;
        mCursor = 0;
    }
    const bool done = code == 8 ? Backspace() : InsertChar(code);
    Display();
    return done;
}

bool FEKeyboardTextBox::InsertChar(u16 code) {
    // The shift runs from the terminator down to the cursor, so no character is overwritten before
    // it is copied. In "abc" with the cursor at 1, x gives "axbc" and the cursor moves to 2.
    const int length = Length();
    if (length >= mMaxLength) {
        Sound("SOUND_ERROR");
        return false;
    }
    if (mMode == KEYBOARD_MODE_UPPER && code >= 'a' && code <= 'z') code = u16(code - 'a' + 'A');
    // The rest moves one place right; the terminator stays inside the buffer.
    for (int i = length; i >= mCursor; --i)
        if (i + 1 < kBufferChars) mBuffer[i + 1] = mBuffer[i];
    mBuffer[mCursor] = char16_t(code);
    mBuffer[kBufferChars - 1] = 0;
    ++mCursor;
    ValidateCursorPosition();
    Sound("SOUND_KB_TYPE");
    return true;
}

bool FEKeyboardTextBox::Backspace() {
    const int length = Length();
    if (length > 0 && mCursor > 0) {
        // Stops after copying the terminator: "abc" with the cursor at 2 becomes "ac", and the
        // cursor goes to 1.
        for (int i = mCursor - 1; i < length; ++i) mBuffer[i] = mBuffer[i + 1];
        --mCursor;
        ValidateCursorPosition();
        Sound("SOUND_KB_DELETE");
        return true;
    }
    Sound("SOUND_KB_DELETE");
    return false;
}

void FEKeyboardTextBox::MoveCursor(int delta) {
    mCursor += delta;
    // The sound is chosen before the clamp, which would hide the overshoot. At the end of a
    // three-letter text, +1 gives 4, sounds the error and goes back to 3.
    Sound(mCursor < 0 || mCursor > Length() ? "SOUND_ERROR" : "SOUND_KBCURSOR_MOVE_LEFT");
    ValidateCursorPosition();
    Display();
}

void FEKeyboardTextBox::ValidateCursorPosition() {
    const int length = Length();
    if (mCursor < 0) mCursor = 0;
    if (mCursor > length) mCursor = length;
}

void FEKeyboardTextBox::Display() {
    if (mMode == KEYBOARD_MODE_HIDDEN) {
        char stars[kBufferChars];
        // Only the masked text reaches the string object. It is shown from its start without
        // scrolling.
        FE::String::SNMakeHidden(stars, kBufferChars, mBuffer);
        int i = 0;
        for (; stars[i]; ++i) mShown[i] = char16_t(stars[i]);
        mShown[i] = 0;
        mScroll = 0;
        if (mString) FE::String::SetString(mString, mShown);
        DrawCursor();
        return;
    }
    FEngFont* font = mString ? FindFont(mString->mHandle) : nullptr;
    const int w = mString ? mString->mMaxWidth : 0;
    const u32 flags = mString ? mString->mFlags : 0;
    const int length = Length();
    // The scroll is worked out afresh on each call: first forward until the tail of the text fits
    // the width. Without a font or a positive width it stays 0 and nothing is trimmed.
    mScroll = 0;
    if (font && w > 0) {
        while (mScroll < length && font->GetLineWidth(mBuffer + mScroll, flags, 0, false) > w) mScroll += kScrollStep;
        // Steps back until the first shown character lies before the cursor, which also corrects a
        // step past the end of the text. With both at 0 there is nothing further back, so that
        // case must end the loop.
        while (mScroll >= mCursor && !(mScroll == 0 && mCursor == 0)) {
            mScroll -= kScrollStep;
            if (mScroll < 0) {
                mScroll = 0;
                break;
            }
        }
    }
    int n = 0;
    for (; mBuffer[mScroll + n] && n < kBufferChars - 1; ++n) mShown[n] = mBuffer[mScroll + n];
    mShown[n] = 0;
    // Stepping back for the cursor can make the text too wide again, so characters are dropped
    // from its end until it fits.
    if (font && w > 0)
        while (n > 0 && font->GetLineWidth(mShown, flags, 0, false) > w) mShown[--n] = 0;
    if (mString) FE::String::SetString(mString, mShown);
    DrawCursor();
}

void FEKeyboardTextBox::DrawCursor() {
    if (!mCursorObject || !mString) return;
    FEngFont* font = FindFont(mString->mHandle);
    char16_t upto[kBufferChars];
    // The cursor's place is the width of the shown text before it: scroll 4 and cursor 6 measure
    // the first two shown characters. If trimming left fewer, the copy stops at the terminator and
    // the cursor sits at the end of what is shown.
    int n = mCursor - mScroll;
    if (n < 0) n = 0;
    int i = 0;
    for (; i < n && mShown[i]; ++i) upto[i] = mShown[i];
    upto[i] = 0;
    const float width = font ? float(font->GetLineWidth(upto, mString->mFlags, 0, false)) : 0.0f;
    float left = 0.0f, top = 0.0f, cx = 0.0f, cy = 0.0f;
    FE::Object::GetTopLeft(mString, left, top);
    FE::Object::SetTopLeftX(mCursorObject, left + width);
    FE::Object::GetCenter(mString, cx, cy);
    FE::Object::SetCenterY(mCursorObject, cy);
}

// --- the input ----------------------------------------------------------------

FEKeyboardInput* FEKeyboardInput::GetInterface() { return &gKeyboardManager; }

// A capture still open at exit is left: its cursor object went with the engine.
FEKeyboardInput::~FEKeyboardInput() = default;

FEKeyboardTextBox* FEKeyboardInput::BeginInputCapturing(int maxLength, eKEYBOARD_MODE mode, const char* package,
                                                        u32 stringHash, u32 cursorHash, const char* initialPacked) {
    // A capture still open is ended without a message, and its box is deleted, so a pointer from
    // an earlier call is no longer valid. A hidden entry not yet collected is dropped as well.
    EndCapture();
    mHiddenHeld = false;
    std::memset(mPacked, 0, sizeof mPacked);
    mText[0] = 0;
    if (initialPacked) Uq::Localizer::LocalizerManager::PackedToUCS2(mText, FEKeyboardTextBox::kBufferChars, initialPacked);
    mText[FEKeyboardTextBox::kBufferChars - 1] = 0;
    mUpdates = 0;
    // The text must be in place first, because the constructor measures and displays it. The input
    // keeps ownership of the box it returns.
    mBox = new FEKeyboardTextBox(mText, maxLength, mode, package, stringHash, cursorHash);
    return mBox;
}

bool FEKeyboardInput::NotifyChar(u16 code) {
    if (mBox) return mBox->Input(code);
    // With no capture open, C in either case sends event 1 to the manager, and the result is still
    // false.
    if ((code == 'C' || code == 'c') && FEManager::mInstance) FEManager::mInstance->OnEvent(1);
    return false;
}

void FEKeyboardInput::EndCapture() {
    if (!mBox) return;
    // The mode has to be read before the box is deleted, since the wipe below depends on it.
    const bool hidden = mBox->GetMode() == KEYBOARD_MODE_HIDDEN;
    delete mBox;
    mBox = nullptr;
    mUpdates = 0;
    if (hidden) std::memset(mText, 0, sizeof mText);
}

void FEKeyboardInput::AcceptInput() {
    if (!mBox) return;
    // A hidden entry is handed on packed, once (see GetString), and its text wiped here.
    if (mBox->GetMode() == KEYBOARD_MODE_HIDDEN) {
        // Packs the text into mPacked while mText still holds it, as EndCapture wipes it. The flag
        // is set afterwards, because GetString would otherwise return the old contents.
        GetString();
        mHiddenHeld = true;
    }
    cFEng::mInstance->QueueGameMessage(kAcceptMessage, nullptr, 0xFF);
    EndCapture();
}

void FEKeyboardInput::CancelInput() {
    if (!mBox) return;
    const bool hidden = mBox->GetMode() == KEYBOARD_MODE_HIDDEN;
    cFEng::mInstance->QueueGameMessage(kCancelMessage, nullptr, 0xFF);
    EndCapture();
    if (hidden) {
        mHiddenHeld = false;
        // A GetString call during the entry may have left the text here, so the packed copy is
        // wiped too.
        std::memset(mPacked, 0, sizeof mPacked);
    }
    FESound::Play(2);
}

void FEKeyboardInput::Update() {
    if (mBox) ++mUpdates;
}

void FEKeyboardInput::MoveCursor(int delta) {
    if (mBox) mBox->MoveCursor(delta);
}

const char* FEKeyboardInput::GetString() {
    // What a hidden entry left is handed on once; the next call overwrites it.
    if (mHiddenHeld) {
        mHiddenHeld = false;
        return mPacked;
    }
    // Every caller gets the same buffer, so a result lasts only until the next call. After a
    // hidden entry has been handed on, the wiped text packs to an empty string.
    std::memset(mPacked, 0, sizeof mPacked);
    Uq::Localizer::LocalizerManager::UCS2ToPacked(mPacked, int(sizeof mPacked), mText);
    return mPacked;
}
