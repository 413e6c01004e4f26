// The save-file tree: the profiles or careers on the card as the nodes of a
// tree-menu level, from which the player loads a file, saves the career into
// a slot (or a new one), looks at a career's details or deletes a file. The
// load, save and delete flows run as its children.
#pragma once
#include "save/flows/mc_state_manager.h"

namespace Uq::Memcard {

// Texts by their localised string keys.
inline constexpr u32 kTextCareerLabel = 0xF11632B6u;   // "Career" before a slot's name
inline constexpr u32 kTextNewSlot = 0xFEE4EF9Eu;       // the node of a new career slot
inline constexpr u32 kTextMaxFiles = 0x21368B45u;
inline constexpr u32 kTextTreeHint = 0x1A294DADu;      // the boot tree's hint line
inline constexpr u32 kTextDeleteHelp = 0x0F24F1A1u;
inline constexpr u32 kTextCompletion = 0xA65C822Bu;    // "{0:d}% complete"

class FEMemcardTreeStateManager : public MCStateManager {
public:
    // Modes: 0 load (deleting allowed), 1 save the career from the main menu,
    // 2 pick a career at boot on the flow's own menu, 3 save from the hub, 4
    // save from the hub map.
    enum : int { kModeLoad = 0, kModeSave = 1, kModeBoot = 2, kModeHubSave = 3, kModeMapSave = 4 };
    enum : int {
        kStateClosing = 0,
        kStateBrowsing = 1,
        kStateTooMany = 2,
        kStateMaxFiles = 3,
        kStateLeaveQuestion = 4,
        kStateSearching = 5,
        kStateBuild = 6,
        kStateNoData = 9,
        kStateOwnScreenWait = 10,
        kStateDropOwnScreen = 11,
        kStatePushOwnScreen = 12,
        kStateRefreshClosing = 14,
        kStateMonitorOn = 15,
        kStateMonitorOffLeave = 17,
        kStateMonitorOffRefresh = 18,
        kStateBuildPreview = 20,
        kStateDeleting = 21,
        kStateLoading = 22,
        kStateDetails = 23,
        kStateSaving = 24,
    };
    static constexpr const char* kOwnMenuPackage = "FeMainMenu.fng";
    static constexpr u32 kMsgCloseLevel = 0x911AB364u;
    static constexpr u32 kMsgOpenPreview = 0x406415E3u;
    static constexpr u32 kMsgBootMenuShown = 0x08591BABu;
    static constexpr u32 kHintObject = 0x00ADE59Cu;
    static constexpr u32 kBootHiddenObject = 0x17B1F254u;
    static constexpr u32 kDeleteHelpObjects[2] = {0xBC928EF4u, 0xBC000461u};
    static constexpr int kSoundDetails = 12, kSoundDelete = 11;

    FEMemcardTreeStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    static FEMemcardTreeStateManager* CreateInstance(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardTreeStateManager"; }

    void Start() override;
    void HandleStateChange() override;
    void HandleSetMonitorDone(int status, int monitor) override;
    void HandleFindEntriesDone(int status) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleEnterComplete() override;
    void HandleOptionHighlighted(u32 index) override;
    void HandleOptionSelected(u32 index, int button) override;
    void HandlePadButton(int button) override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadBack() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleShowDialog() override;
    void HandleChildFlowDone(int code) override;
    void HandleScreenTick() override;
    void HandleFlowDone() override;
    void HandleCardRemoved() override;
    void HandleCardChanged(int result, int status) override;
    void HandleFailed(int result, int status) override;
    bool HandleIsUnplugMessageAllowed() override { return mCurrentState == kStateBrowsing; }
    bool HandleIsGameMode(int mode) const override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;

    virtual void SetupHelp();
    virtual bool ShowMaxSaveFilesReached() const { return false; }

    // The texts and the limit of the file's kind (0 for another kind).
    u32 GetLoadTitleHash() const;
    u32 GetExitWithoutLoadHash() const;
    u32 GetNoSaveDataFound() const;
    u32 GetTooManyMsgHash() const;
    int GetMaxNumberOfEntries() const;

    int GetPreviewLevels() const { return mPreviewLevels; }
    bool IsBuilding() const { return mBuilding; }
    bool IsDetailsShown() const { return mDetailsShown; }
    // The text the details printed last into each of their objects.
    const char* GetDetailsEntryLine() const { return mEntryLine; }

private:
    bool IsCareer() const;
    bool IsSaveMode() const { return mEntryPoint == kModeSave || mEntryPoint == kModeHubSave || mEntryPoint == kModeMapSave; }
    MCTreeScreen* Screen() const { return Services().GetTreeScreen(mEntryPoint); }
    int Listed() const; // entries listed: the found count, at most the maximum
    // The name of listed entry i; null outside the list.
    const char* EntryName(int i) const;
    void AddEntryLabels(MCTreeLabels& labels) const;
    void BuildRoot();
    void BuildPreview();
    void SetupExpandedInfo();
    void QueueToScreen(const char* message);
    void HideFileInfo();
    void SetInput(bool enabled);
    void Close(int afterState);

    IMemcardFile* mFile;
    int mPreviewLevels = 1;
    bool mBuilding = false;
    [[maybe_unused]] bool mRefresh = false;
    bool mDetailsShown = false;
    bool mDeleting = false;
    bool mExitPending = false;
    char mEntryLine[64] = {};
};

} // namespace Uq::Memcard
