// The on-screen keyboard on "Keyboard.fng": 45 keys in eight layouts that
// the player points at and presses, with caps lock, space, backspace and
// done. It types into the keyboard text entry, which edits and shows the
// text; the entry's mode covers the keys that would type nothing.
#pragma once
#include "fe/engine/fe_keyboard_input.h"
#include "fe/ui/menu_screen.h"

class FEKeyboard : public MenuScreen {
public:
    static constexpr int kKeys = 45;
    static constexpr int kLayouts = 8;
    static constexpr u32 kNoDecline = 0xFFFFFFFFu; // the screen cannot be cancelled
    static constexpr int kSoundEmptyBackspace = 26;

    // The configuration the next keyboard screen starts with.
    static void Config(u32 acceptHash, u32 declineHash, int maxLength, eKEYBOARD_MODE mode, const char* initialText,
                       const char* title);
    static const char* GetKeyboardPackageName(eKEYBOARD_MODE mode);
    static FEKeyboard* GetInstance() { return mpInstance; }

    explicit FEKeyboard(ScreenConstructorData* data);
    ~FEKeyboard() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void Dispose(bool cancel);
    bool GetCase() const { return mCapsLock != mShift; }
    // The character key (1-45) types in the current mode and case; 0 for none.
    u16 GetLetterMap(int key) const;
    void AppendLetter(int key);
    void AppendChar(u16 c);
    void AppendSpace();
    void AppendBackspace();
    void ToggleCapsLock();
    void MoveCursor(int delta);
    // The key number (0-44) whose button is that object, or -1.
    int IsKeyButton(const FEObject* object) const;
    // Every key's label and cover, and the caps indicator.
    void UpdateVisuals();

    int GetLayout() const { return mLayout; }
    bool IsCapsLock() const { return mCapsLock; }
    eKEYBOARD_MODE GetMode() const { return mMode; }
    static u16 LetterMap(int layout, bool upper, int key); // the table, 1-45

private:
    void Initialize();

    static u32 mnAcceptHash, mnDeclineHash;
    static int mnMaxLength;
    static eKEYBOARD_MODE mnMode;
    static const char* msInitString;
    static const char* msTitleString;
    static FEKeyboard* mpInstance;

    int mLayout = 0;
    bool mShift = false, mCapsLock = false, mSymbols = false;
    eKEYBOARD_MODE mMode = KEYBOARD_MODE_ACCENTED;
    FEObject* mLabels[kKeys] = {};
    FEObject* mShadows[kKeys] = {};
    FEObject* mButtons[kKeys] = {};
    FEObject* mCovers[kKeys] = {};
};
