// The main menu flow: by its entry point it shows "FeMainMenu.fng" (an
// animated tree menu whose top level is the option tree's root 23 and whose
// career and profile branches come from the save state), resumes or starts
// the career, or goes straight to a hub map. Leaving with 0 or 1 makes the
// front-end manager unload the front end for the career world.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/anim_menu.h"

class FEMainStateManager : public FEStateManager {
public:
    // An exit code the root does not act on: the front end stays.
    static constexpr int kExitStay = 2;
    enum : int {
        kStateMenu = 2, kStateHubMap = 3, kStateIntroMovie = 4, kStateNoProfile = 13, kStateEntryHubMap = 14,
        kStateOptions = 15, kStateQuitDialog = 17,
    };
    static constexpr int kDalProfileLoaded = 19001, kDalCareerLoaded = 19003, kDalMemcardEnabled = 19013;
    static constexpr int kDalProfileName = 6050, kDalAssistLevel = 5042, kDalCareerCash = 6005;
    static constexpr int kDalCanResumeCareer = 6041, kDalHasStartupHub = 6042;
    static constexpr u32 kNoProfileText = 0xC21E4CB5;
    static constexpr const char* kMenuPackage = "FeMainMenu.fng";
    static constexpr const char* kIntroMovie = "fmv01_career_intro";

    using FEStateManager::FEStateManager;
    static FEStateManager* CreateMainStateManager(FEStateManager* parent, int entryPoint);
    const char* GetFlowName() const override { return "FEMainStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleOptionHighlighted(u32 option) override;
    void HandleOptionSelected(u32 option, int button) override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadBack() override;
    void HandlePadLeft(u32) override { HandlePadBack(); }
    void HandleChildFlowDone(int exitCode) override;

    void BuildAliasBranch(bTList<FETreeDataNode>* list);
    void BuildCareerBranch(bTList<FETreeDataNode>* list);
    void ContinueCareer();
    void StartCareer();
    void SetupHelp();

private:
    void PushMemcard(int entryPoint, int state);
    void PushHubMap(int entryPoint, int state);
    bool mResumeAfterLoad = false;
};

class FeMainMenu : public FEAnimMenu {
public:
    static constexpr u32 kLongYHelp = 0x32048027;
    explicit FeMainMenu(ScreenConstructorData* data);
    ~FeMainMenu() override;
    static FeMainMenu* mInstance;
    void ShowBHelp(bool show);
    void ShowYHelp(bool show);
    void ShowYHelpLong(bool show);
};
