// The in-race pause menu: its flow (the option tree filtered for the race,
// resume, restart with the damaged car repaired first, quit, and the child
// flows a pause may open) and its screen, and the reduced demonstration
// pause offering only a restart and the driving-assist level.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/anim_menu.h"

namespace DALCareerCommands {
class CarDamageInfoFromRace;
}

// What the pause flow asks of the game and of the flows that come with
// other parts of the front end, installed by the program. Empty entries are
// skipped; an empty child-flow entry gives a flow that hands back at once
// with the code its parent then acts on.
struct FEPauseFlowCalls {
    void (*mRestartRace)() = nullptr;                          // ERestartRace
    void (*mUnPause)() = nullptr;                              // EUnPause
    void (*mQuitToFE)(int entryPoint, int location) = nullptr; // EQuitToFE
    bool (*mSkipFEDemo)() = nullptr;     // the development setting SkipFEDemo; empty: off
    // DALVehicleCommands::IsCustomizableCar of the car records; empty: no car is.
    bool (*mIsCustomizableCar)(unsigned car) = nullptr;
    // The child flows. The repair flow ends with 0 to restart, 1 to stay in the menu.
    FEStateManager* (*mCreateRepairFlow)(FEStateManager* parent, DALCareerCommands::CarDamageInfoFromRace* damage) = nullptr;
    FEStateManager* (*mCreateJukeboxFlow)(FEStateManager* parent, int entryPoint) = nullptr;
    FEStateManager* (*mCreateControllerOptionsFlow)(FEStateManager* parent) = nullptr;
    FEStateManager* (*mCreateTuningFlow)(FEStateManager* parent, int entryPoint) = nullptr;
    FEStateManager* (*mCreatePhotoModeFlow)(FEStateManager* parent, int entryPoint, int car) = nullptr;
};
inline FEPauseFlowCalls gFEPauseFlowCalls;

class FePauseMain : public FEAnimMenu {
public:
    static constexpr const char* kPackage = "FePauseMain.fng";
    static constexpr u32 kTitleTextObject = 0x0D555245, kYHelpText = 0xBC928EF4, kYHelpGroup = 0xCE386166;

    explicit FePauseMain(ScreenConstructorData* data);
    ~FePauseMain() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FePauseMain(data); }

    void ChangeYHelpText(const char* text);
    void ShowYHelp(bool show);
    void SetTitleText(u32 languageHash);
    bool IsYHelpShown() const { return mYHelpShown; }

    static FePauseMain* spInstance;

private:
    bool mYHelpShown = false;
};

class FEPauseStateManager : public FEStateManager {
public:
    static constexpr int kExitResume = 0, kExitRestart = 1, kExitQuit = 2;
    enum : int {
        kStateMain = 0, kStateFirstLevel = 1, kStateDeepestLevel = 6, kStatePhotoMode = 7, kStateJukebox = 8,
        kStateTuning = 9, kStateControllerOptions = 10, kStateRepair = 11, kStateRestartDialog = 12,
        kStateRestartDialogOnline = 13, kStateQuitDialog = 14, kStateQuitDialogOnline = 15, kStateResetDialog = 20,
        kStateMemcard = 24,
    };
    // Option ids of the tree.
    enum : int {
        kRootRace = 42, kRootOnline = 43, kRootPractice = 44, kRootPracticeTunable = 45, kRootDDay = 46,
        kOptionQuit = 47, kOptionRestart = 48, kOptionPhotoMode = 49, kOptionOptions = 50, kOptionTuning = 51,
        kOptionOnlinePlayers = 52, kOptionWheelOnly = 116, kOptionControls = 118, kOptionHudOptions = 119,
        kOptionAssistLevel = 120, kOptionJukebox = 121, kOptionBestLine = 200, kNodeAutosave = 145,
    };
    static constexpr int kGameModePause = 15;
    static constexpr int kDalAutosave = 5047, kDalWidescreen = 5065;
    static constexpr int kDalIsCrashing = 1059, kDalPercentCompleted = 1002;
    static constexpr int kDalDDayRace = 3027, kDalPracticeRace = 3050, kDalOnlineEvent = 3036, kDalEventHasDamage = 3034;
    static constexpr u32 kTitle = 0x4B4972B2, kOnlineTitle = 0x19A8C0AF, kYHelpValue = 0x57198FFF;
    static constexpr u32 kAskRestart = 0x8A215978, kAskOnline = 0x0EFF7C91, kAskQuit = 0x47103A4D,
                         kAskReset = 0x25B3C0DE;
    static constexpr int kSoundReset = 12, kSoundRefused = 27;
    static constexpr const char* kSoundReason = "FEManager::HandlePauseRequest::PAUSE_MENU";

    explicit FEPauseStateManager(FEStateManager* parent);
    ~FEPauseStateManager() override;
    const char* GetFlowName() const override { return "FEPauseStateManager"; }
    // The demonstration pause with SkipFEDemo, else this flow.
    static FEStateManager* CreateInstance(FEStateManager* parent);

    void Start() override;
    bool CanPause() const;
    void ShowPauseMainMenu(int state) { Push(FePauseMain::kPackage, state); }
    bool HandleIsGameMode(int mode) const override { return mode == kGameModePause; }
    static int GetRaceType();
    static bool PlayerHasValidBluePrint();

    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePauseScreenConstructed();
    void FilterOptionsForPauseMenu(bTList<FETreeDataNode>* list) const;
    bool IsFiltered(int id) const;
    void HandleOptionHighlighted(u32 id) override;
    void HandleOptionSelected(u32 id, int button) override;
    void HandleMainLevelChoice(int id);
    void GoToPhotoMode();
    void HandleWidgetValueChanged(u32 id, float dalId) override;
    void HandleMutePlayer(int) {}
    void HandlePadButton(int button) override;
    void HandlePadButton5();
    bool CanDefaultOption(int id) const;
    void HandleReset();
    void SetOptionsToDefaultValue(bTList<FETreeDataNode>* list);
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 button) override;
    void HandleRestartRequest();
    void HandleDamagedFixFlowDone(int exitCode);
    void HandlePadBack() override;
    void HandleRTrigger() override;
    void HandlePadLeft(u32) override;
    void HandleExitAll() override { Exit(kExitResume, true); }
    void HandleOnlineDisconnect() override {}
    void HandleChildFlowDone(int exitCode) override;
    void HandleFlowDone() override;
    void HandleStateChange() override;
    void HandleScreenTick() override;

    bool IsOnline() const { return mOnline; }
    bool IsSavePending() const { return mSavePending; }
    const FEAnimMenuStateData* GetSavedMenu() const { return mSavedMenu; }
    DALCareerCommands::CarDamageInfoFromRace* GetDamage() const { return mDamage; }

protected:
    void RefreshCurrentTreeNode(int id);
    void SaveMenuState();
    void PushMemcard();

    FEAnimMenuStateData* mSavedMenu = nullptr; // owned
    bTList<FETreeDataNode> mOnlinePlayers;     // owned; nothing fills it
    DALCareerCommands::CarDamageInfoFromRace* mDamage = nullptr; // owned
    bool mOnline = false;
    bool mOnlineExit = false;
    bool mSavePending = false;
};

// The demonstration pause: "RESTART" and "SET ASSIST LEVEL"; a restart
// always asks for the assist level first.
class FEWiiDemoPauseStateManager : public FEPauseStateManager {
public:
    static constexpr int kStateAssistDialog = 26;
    static constexpr u32 kAskAssist = 0x2B01FEEC;
    static constexpr u32 kAssistButtons[3] = {0xD18E484E, 0x8B139859, 0xDD697FF5};
    static constexpr int kOptionSetAssist = 0;

    using FEPauseStateManager::FEPauseStateManager;
    const char* GetFlowName() const override { return "FEWiiDemoPauseStateManager"; }

    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleOptionSelected(u32 id, int button) override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 button) override;
    void HandlePadBack() override;
    void HandleOptionHighlighted(u32) override {}
};
