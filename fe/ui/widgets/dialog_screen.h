// The front end's modal message box on "FeDialog.fng": a message and up to
// three buttons. Code asks for one through the static requests, which store
// a configuration and push the package; the screen made for the package
// reads it, sizes itself by the message's lines, picks small or large
// buttons by the labels' widths and plays the move sounds. It also opens the
// on-screen keyboard for text entry.
#pragma once
#include "fe/engine/fe_keyboard_input.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/menu_screen.h"

struct FEDialogConfig {
    FEDialogConfig() = default;
    ~FEDialogConfig();
    FEDialogConfig(const FEDialogConfig&) = delete;
    FEDialogConfig& operator=(const FEDialogConfig&) = delete;

    bool mKeyboard = false; // a text-entry box in place of the message
    bool mCanExit = true;   // the back button may leave the dialog
    const char* mInitialText = nullptr; // packed; not owned
    u8 mButtonCount = 0;    // 0 to 3
    char16_t* mMessage = nullptr;          // owned
    char16_t* mButtonLabels[3] = {};       // owned, null when absent
    int mMaxLength = 128;
    eKEYBOARD_MODE mKeyboardMode = KEYBOARD_MODE_ACCENTED;
};

class FEDialogScreen : public MenuScreen {
public:
    static constexpr const char* kPackage = "FeDialog.fng";
    static constexpr int kSoundControlState = 21;
    static constexpr float kLabelMargin = 10.0f;

    explicit FEDialogScreen(ScreenConstructorData* data);
    ~FEDialogScreen() override;

    // Each request replaces any waiting configuration.
    static void ShowDialog(const char16_t* message, const char16_t* b1, const char16_t* b2, const char16_t* b3,
                           bool canExit);
    static void ShowDialog(const char* message, const char* b1, const char* b2, const char* b3, bool canExit);
    static void ShowDialog(u32 messageHash, u8 buttonCount, u32 b1, u32 b2, u32 b3, bool canExit);
    static void ShowOk(const char* message);
    static void ShowCancel(const char* message);
    static void ShowOkCancel(const char* message);
    static void ShowYesNo(const char* message);
    // The open dialog set up again with the waiting configuration, else the package pushed.
    static void ShowDialog();
    static void ShowKeyboard(u32, eKEYBOARD_MODE mode, const char* initialText, const char* title, u32 maxLength,
                             bool, u32);
    static u32 GetButtonHash(int i);
    static void DeleteConfig();
    static FEDialogConfig* GetWaitingConfig() { return sConfig; }
    static FEDialogScreen* GetInstance() { return sInstance; }

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void SetInitialOption(int i) override { mInitialButton = i; }
    void SetCurrentButton(int i);
    void HideButton(u32 hash);
    void ShowButton(u32 hash);
    void HideAllButtons();
    // Reads and consumes the waiting configuration (none: no buttons, nothing set up).
    void Setup();

    u8 GetButtonCount() const { return mButtonCount; }
    bool UsesLargeButtons() const { return mButtons == sLargeButtonHashes; }
    u32 GetRememberedButton() const { return mRememberedButton; }

    static const u32 sSmallButtonHashes[3];
    static const u32 sLargeButtonHashes[3];

private:
    static FEDialogConfig* sConfig;    // owned; at most one waits
    static FEDialogScreen* sInstance;  // the open dialog
    static FEDialogConfig* NewConfig(); // replaces the waiting one

    FESoundTemplateScope mSounds{FESound::kDialogTemplate};
    u32 mRememberedButton = 0;
    const u32* mButtons = sSmallButtonHashes;
    u8 mButtonCount = 0;
    int mInitialButton = 0;
};
