// The post-race flows beside the single-player one: the standings between
// the heats of a series, the split-screen rewards, the practice menu and the
// demo's results with its driving-aid question. Each leaves through the
// base's exit guard with the post-race exit codes.
#pragma once
#include "fe/ingame/flows/flow_countdown.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ui/menu_screen.h"
#include "messages/handler.h"

class MNotifyExitHeat;

// Between heats: the player list with the standings so far, then the next
// heat (10). Online the page counts down 5 s and cannot be left by hand;
// MNotifyExitHeat on the front end's port ends it as well.
class SeriesPostRaceStateManager : public FEPostRaceStateManager {
public:
    static constexpr int kOnlineCountdownTicks = 20000;
    static constexpr int kSoundPlayerLeft = 13, kSoundPlayerRight = 14;

    static FEStateManager* CreateInstance(FEStateManager* parent);
    explicit SeriesPostRaceStateManager(FEStateManager* parent);
    ~SeriesPostRaceStateManager() override;
    const char* GetFlowName() const override { return "SeriesPostRaceStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenTick() override;
    void HandlePadAccept() override;
    void HandleLTrigger() override { SwitchPlayer(true); }
    void HandleRTrigger() override { SwitchPlayer(false); }
    void OnMNotifyExitHeat(const MNotifyExitHeat&);

    const FEFlowCountdown& GetTimer() const { return mTimer; }
    int GetCurrentPlayer() const { return mCurrentPlayer; }

private:
    void SwitchPlayer(bool left);
    FEFlowCountdown mTimer;
    int mCurrentPlayer = 0;
    Verude::HHANDLER mExitHeatHandler = nullptr;
};

// Two local players on a split screen: the split rewards; accept continues
// (9), back restarts at once (8) without the single-player repair question.
class SplitPostRaceStateManager : public FEPostRaceStateManager {
public:
    static constexpr int kStateSplitRewards = 12;
    static constexpr const char* kpacSplitRewardsScreenName = "FEPostRaceRewards_Split.fng";
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundPlayerLeft = 13, kSoundPlayerRight = 14;

    static FEStateManager* CreateInstance(FEStateManager* parent);
    using FEPostRaceStateManager::FEPostRaceStateManager;
    const char* GetFlowName() const override { return "SplitPostRaceStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowScreen() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandleLTrigger() override { SwitchPlayer(true); }
    void HandleRTrigger() override { SwitchPlayer(false); }
    void HandleShowDialog() override;
    void HandleStateChange() override;
    void HandleButtonPressed(u32 button) override;

    int GetCurrentPlayer() const { return mCurrentPlayer; }

private:
    void SwitchPlayer(bool left);
    int mCurrentPlayer = 0;
};

// The practice menu over the track: two result lines and up to three
// buttons, the first restarting the practice and the second leaving it.
class FEPostRacePractice : public MenuScreen {
public:
    static constexpr const char* kPackage = "FePracticeMenu.fng";
    static constexpr int kButtons = 3;
    static constexpr int kSoundNoMoveLeft = 22, kSoundNoMoveRight = 23, kSoundMoveLeft = 7, kSoundMoveRight = 8;

    explicit FEPostRacePractice(ScreenConstructorData* data);
    ~FEPostRacePractice() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEPostRacePractice(data); }

    void Setup();
    static u32 GetButtonHash(int i); // 0 outside 0-2
    void SetButton1String(const char* text);
    void SetButton2String(const char* text);
    void SetButton3String(const char* text);
    void SetResult1Label(const char* text);
    void SetResult1Value(const char* text);
    void SetResult2Label(const char* text);
    void SetResult2Value(const char* text);
    // 1 to 3; other counts do nothing.
    void SetNumberOfButtons(int n);
    void ShowScreen(bool show) override;
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32, int) override { return -1; }

    FEObject* GetButton(int i) const { return i >= 0 && i < kButtons ? mButtons[i] : nullptr; }
    u32 GetRememberedButton() const { return mRememberedButton; }

    static FEPostRacePractice* sInstance;
    static const u32 sSmallButtonHashes[kButtons];

private:
    void Print(const char* object, const char* text);
    void MakeCurrent(int button, int last);
    FEObject* mButtons[kButtons] = {};
    u32 mRememberedButton = 0;
};

class PracticePostRaceStateManager : public FEPostRaceStateManager {
public:
    static constexpr int kStatePracticeMenu = 13;
    static constexpr u32 kRestartText = 0x1DA94388, kLeaveText = 0xC7FD2963;
    static constexpr int kSoundAccept = 1;

    static FEStateManager* CreateInstance(FEStateManager* parent);
    using FEPostRaceStateManager::FEPostRaceStateManager;
    const char* GetFlowName() const override { return "PracticePostRaceStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void SetupPracticeMenu();
    void HandleButtonPressed(u32 button) override;
    void HandlePadAccept() override;
};

// The demo's results page; accept asks for the driving aids and any answer
// restarts the race with them. The single-player restart question and the
// trigger switching are off.
class FEDemoPostRaceStateManager : public SinglePlayerPostRaceStateManager {
public:
    static constexpr const char* kpacDemoResultsScreenName = "DEMO_FEWiiPostRaceResults.fng";
    static constexpr int kStateAids = 39;
    static constexpr u32 kAskAids = 0x2B01FEEC;
    static constexpr u32 kAidButtons[3] = {0xD18E484E, 0x8B139859, 0xDD697FF5};

    static FEStateManager* CreateInstance(FEStateManager* parent);
    using SinglePlayerPostRaceStateManager::SinglePlayerPostRaceStateManager;
    const char* GetFlowName() const override { return "FEDemoPostRaceStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    // Mend: the question is asked once; an accept while it is up is the
    // dialog's own button press, not a second question over the first.
    void HandlePadAccept() override {
        if (mCurrentState != kStateAids) ShowDialog(kStateAids);
    }
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 button) override;
    void HandlePadBack() override {}
    void HandleLTrigger() override {}
    void HandleRTrigger() override {}
    void HandleShowScreen() override {}

private:
    void TraceHighlight(int place);
};
