// The options flow: it owns no screen of its own but follows the player
// through the "Options" branch of a tree menu that already shows (the main
// menu's, or the hub screen's), offers each highlighted entry's children as
// the look-ahead, writes every changed value to the data-access layer at
// once, restores the defaults of a level, asks through dialogs where a
// choice needs confirming, runs the controller options, jukebox and credits
// as child flows, drives the PC options screen with its keep-or-revert
// countdown, and saves through the memory-card flow when the player leaves
// after a change.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/anim_menu.h"
#include "foundation/base/list.h"

// What the options ask of the hub screen's tree menu; the hub screen
// registers itself here while it lives. Null: no hub screen.
class FEOptionsHubScreen {
public:
    virtual ~FEOptionsHubScreen() = default;
    virtual FEAnimMenu* GetTreeMenu() = 0;
    virtual void ShowYHelp(bool show) = 0;
    virtual void ShowDefaultsButton(bool show) = 0;
    static FEOptionsHubScreen* spInstance;
};

class FEOptionsStateManager : public FEStateManager {
public:
    static constexpr int kEntryMainMenu = 0, kEntryHub = 2;
    enum : int {
        kStateRebuild = 0, kStateList = 1, kStateCategory = 2, kStateDeepest = 7, kStateController = 16,
        kStatePCOptions = 17, kStatePCKeep = 18, kStatePCApply = 19, kStateAssist = 22, kStateDefaults = 23,
        kStateSaveOnExit = 24, kStateAutosaveOn = 25, kStateJukebox = 121, kStateCredits = 122,
    };
    // Option-tree ids the flow acts on.
    enum : int {
        kOptionsMain = 27, kOptionsHub = 50, kAudio = 114, kSpeechVolume = 134, kSaving = 129, kAutosaveRow = 145,
        kUnitsCategory = 146, kRaceModes = 147, kAssist = 120, kControllerOptions = 118, kJukebox = 121,
        kCredits = 122, kPCOptionsEntry = 212,
    };
    // Data-access ids.
    static constexpr int kDalAutosave = 5047, kDalWidescreen = 5065, kDalAssistLevel = 5042, kDalResolution = 5080;
    static constexpr int kDalCustomHub = 14021, kDalFreeStyleHub = 14023;
    // The race-mode ids that are written for the second player as well.
    static constexpr int kBothPlayerIds[4] = {5102, 5107, 5111, 5116};
    // Memory-card flow entries: saving the settings, and after autosave was switched on.
    static constexpr int kMemcardSaveSettings = 17, kMemcardAutosaveOn = 6;
    // Localised texts and objects known by hash.
    static constexpr u32 kKeepText = 0x29D27AC7, kApplyText = 0x0D03C58F, kDefaultsText = 0x25B3C0DE;
    static constexpr u32 kAssistTitle = 0x2B01FEEC;
    static constexpr u32 kAssistButtons[3] = {0xD18E484E, 0x8B139859, 0xDD697FF5};
    static constexpr u32 kDefaultsHelp = 0x57198FFF;
    static constexpr u32 kHelpStrings[2] = {0xBC928EF4 /* SELECT_TEXT_2 */, 0xBC000461};
    static constexpr u32 kPCOptionsTitle = 0xAB6B751C;
    static constexpr int kSoundDefaults = 12;
    static constexpr int kKeepCountdownTicks = 40000; // 10 s of 1/4000 s
    static constexpr const char* kPCOptionsPackage = "FePCOptions.fng";
    static constexpr const char* kMainMenuPackage = "FeMainMenu.fng";

    FEOptionsStateManager(FEStateManager* parent, int entry);
    ~FEOptionsStateManager() override;
    static FEStateManager* CreateInstance(FEStateManager* parent, int entry);
    const char* GetFlowName() const override { return "FEOptionsStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenTick() override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadButton(int button) override;
    void HandleOptionHighlighted(u32 id) override;
    void HandleStateChange() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadLeft(u32) override;
    void HandlePadRight(u32) override;
    void HandleOptionSelected(u32 id, int button) override;
    void HandleMovieComplete() override { PopBack(kStateCategory); }
    void HandleWidgetValueChanged(u32 nodeId, float dataId) override;

    // The tree menu the options work on: the hub screen's for the hub entry, else the main menu.
    FEAnimMenu* GetScreen() const;
    int GetOptionHighlighted() const;
    void SetTreeInputEnabled(bool enabled);
    // A value editor (list or slider) is open on the menu.
    bool IsEditingValue() const;
    void SetStateData();
    void CollapseTree();
    void RefreshCurrentTreeNode(int id);
    // Removes the filtered nodes from the list.
    void FilterOptions(bTList<FETreeDataNode>* list) const;
    bool IsFiltered(int id) const;
    bool CanDefaultOption(int id) const;
    void SetOptionsToDefaultValue(bTList<FETreeDataNode>* list);
    void HandleReset();
    void ShowDefaultButton(bool show);
    void DeclineSetting();
    // True when the id opens something of its own (a dialog or the PC options).
    bool HandleOption(int id);
    bool CanSave() const { return mSettingsChanged; }

    bool IsConfirmCountdownRunning() const { return mCountdownRunning; }
    int GetReturnState() const { return mReturnState; }
    int GetPreviousPCValue() const { return mPreviousPCValue; }

private:
    int Player() const;
    void PushMemcard(int entry, int state);
    void ChangePCOption(int step);
    void RefreshPCOptions();
    void ComeBackToMenu();

    FEAnimMenuStateData* mSavedMenu = nullptr; // owned
    bool mSettingsChanged = false;
    bool mCountdownRunning = false;
    int mReturnState = kStateList;
    int mPreviousPCValue = 0;
    int mCountdown = 0;     // ticks of 1/4000 s left
    int mCountdownLast = 0; // the wall clock at the last count
    bool mAutosaveSwitchedOn = false;
};
