// Code entry: the player types a code on the on-screen keyboard; a code that
// matches one of the game's stored codes unlocks the extra item of the same
// number. "FE_CodeEntry.fng" with its flow.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

class FeCodeEntryScreen : public MenuScreen {
public:
    static constexpr int kMaxCodeChars = 26;
    static constexpr u32 kHiddenObject = 0x07533C97, kPrompt = 0x8F095FD5;
    static constexpr u32 kMainText = 0xAF0F5DD3, kFirstKindText = 0x8926193C, kSecondKindText = 0xCB264EAD;
    static constexpr u32 kNoMatchText = 0x652B7151, kAlreadyUnlockedText = 0x71B00299, kCarLimitText = 0x9C982CBE;
    static constexpr u32 kUnlockedText = 0x080922BA;
    // The items that give the player a car.
    static constexpr int kCarItems[2] = {5, 15};

    explicit FeCodeEntryScreen(ScreenConstructorData* data);
    ~FeCodeEntryScreen() override;
    static FeCodeEntryScreen* sInstance;

    void BeginCodeEntry(u32 titleHash);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    bool UnlockItem(int item);
    void VerifyCode();
    // The keyboard's text, cut to the field and always terminated.
    void SetEnteredText(const char* text);
    const char* GetEnteredText() const { return mEntered; }
    bool IsKeyboardActive() const { return mKeyboardActive; }
    int GetSelectedButton() const { return mSelectedButton; }
    // The string of the last answer given (0 before any).
    u32 GetLastAnswer() const { return mLastAnswer; }

private:
    char mEntered[kMaxCodeChars + 1] = "**********";
    bool mKeyboardActive = false;
    int mSelectedButton = 0;
    u32 mLastAnswer = 0;
};

class FECodeEntryStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FE_CodeEntry.fng";
    static constexpr u32 kThirdButtonText = 0x1A294DAD;
    enum : int { kStateChoice = 2, kStateFirstKind = 3, kStateSecondKind = 4, kStateResult = 5 };

    FECodeEntryStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {}
    const char* GetFlowName() const override { return "FECodeEntryStateManager"; }
    void Start() override { Push(kPackage, kStateChoice); }
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandleShowDialog() override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleEasterEggActivated(int item) override;
    void HandleStateChange() override;
    bool WasActivated() const { return mActivated; }

private:
    void StartKind(int kind);
    void Leave() { Exit(mActivated ? 1 : 0, true); }
    bool mActivated = false;
};
