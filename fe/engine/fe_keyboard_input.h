// Keyboard text entry: one global input that a screen starts a capture on
// with a string object (and a cursor object) of its package. Characters are
// checked against the entry mode, inserted at the cursor, and the text scrolls
// by four characters inside the string's maximum width so that the cursor
// stays shown; accepting or cancelling tells every package by a game message.
#pragma once
#include "platform/os_types.h"

class FEObject;
class FEString;

enum eKEYBOARD_MODE : int {
    KEYBOARD_MODE_ACCENTED = 0, // letters, digits and the accented letters 192-255
    KEYBOARD_MODE_SPACES = 1,   // and space
    KEYBOARD_MODE_HIDDEN = 2,   // space , . @; shown as one "*" a character
    KEYBOARD_MODE_PLAIN = 3,    // letters and digits only
    KEYBOARD_MODE_EMAIL = 4,    // . _ @
    KEYBOARD_MODE_UPPER = 5,    // letters upper-cased
};

class FEKeyboardTextBox {
public:
    static constexpr int kBufferChars = 156;
    static constexpr int kMaxLength = kBufferChars - 1; // the terminator always fits
    static constexpr int kScrollStep = 4;

    FEKeyboardTextBox(char16_t* buffer, int maxLength, eKEYBOARD_MODE mode, const char* package, u32 stringHash,
                      u32 cursorHash);
    ~FEKeyboardTextBox();
    FEKeyboardTextBox(const FEKeyboardTextBox&) = delete;
    FEKeyboardTextBox& operator=(const FEKeyboardTextBox&) = delete;

    bool Input(u16 code);
    bool InsertChar(u16 code);
    bool Backspace();
    void MoveCursor(int delta);
    void ValidateCursorPosition();
    bool IsCharValidForCurMode(u16 code) const;
    void Display();
    void DrawCursor();

    eKEYBOARD_MODE GetMode() const { return mMode; }
    int GetCursor() const { return mCursor; }
    int GetScroll() const { return mScroll; }
    int GetMaxLength() const { return mMaxLength; }
    const char16_t* GetShown() const { return mShown; }
    FEString* GetStringObject() const { return mString; }

private:
    int Length() const;
    bool mFirstInput = true;
    eKEYBOARD_MODE mMode;
    char16_t* mBuffer;
    int mMaxLength;
    FEString* mString = nullptr;
    FEObject* mCursorObject = nullptr;
    int mCursor = 0;
    int mScroll = 0;
    [[maybe_unused]] const char* mPackage;
    char16_t mShown[kBufferChars] = {};
};

class FEKeyboardInput {
public:
    static FEKeyboardInput* GetInterface();
    static constexpr unsigned kAcceptMessage = 0xDA5B8712, kCancelMessage = 0xC9D30688;

    virtual ~FEKeyboardInput();
    FEKeyboardTextBox* BeginInputCapturing(int maxLength, eKEYBOARD_MODE mode, const char* package, u32 stringHash,
                                           u32 cursorHash, const char* initialPacked);
    virtual bool IsCapturing() const { return mBox != nullptr; }
    virtual bool NotifyChar(u16 code);
    virtual void CursorLeft() { MoveCursor(-1); }
    virtual void CursorRight() { MoveCursor(1); }
    virtual void CursorHome() { MoveCursor(-1000); }
    virtual void CursorEnd() { MoveCursor(1000); }
    virtual void AcceptInput();
    virtual void CancelInput();
    virtual void Update();
    void MoveCursor(int delta);
    void MoveHome() { CursorHome(); }
    void MoveEnd() { CursorEnd(); }
    // The text packed (320 bytes with the end).
    const char* GetString();
    const char16_t* GetText() const { return mText; }
    eKEYBOARD_MODE GetMode() const { return mBox ? mBox->GetMode() : KEYBOARD_MODE_ACCENTED; }
    FEKeyboardTextBox* GetTextBox() const { return mBox; }
    int GetUpdateCount() const { return mUpdates; }

private:
    // The box goes; a hidden entry's text goes with it.
    void EndCapture();
    char16_t mText[FEKeyboardTextBox::kBufferChars] = {};
    char mPacked[320] = {};
    FEKeyboardTextBox* mBox = nullptr;
    int mUpdates = 0;
    bool mHiddenHeld = false; // mPacked holds an accepted hidden entry not yet read
};
