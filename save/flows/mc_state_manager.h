// The base of every memory-card flow: a front-end flow that receives the
// memory-card library's results (as the task commands hand them to the
// active flow), passes each to the innermost memory-card flow below it,
// shows the library's messages in a dialog and reports the player's answer
// back, and never leaves while one of its dialogs is open.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "save/zqf_memcard.h"

namespace Uq::Memcard {

class IMemcardFile;

// What the memory-card flows ask of the front end, of the memory-card manager
// and of the options: one object, so that a stand-in can record every call.
// The default forwards each to the running game's own.
class MCFlowServices {
public:
    virtual ~MCFlowServices() = default;

    // Dialogs (FEDialogScreen); the texts by their localised string keys.
    virtual void ShowDialog(const char16_t* text, const char16_t* b1, const char16_t* b2, const char16_t* b3);
    virtual void ShowTextDialog(u32 text); // no buttons
    virtual void ShowOk(u32 text);
    virtual void ShowYesNo(u32 text); // no first, yes second
    virtual bool IsDialogOpen() const;
    virtual u32 GetDialogButtonHash(int i) const; // 0 for none

    // Packages.
    virtual const char* GetPackageInControl() const; // null when none
    bool PackageHasControl(const char* name) const;
    virtual void PopErrorPackage();
    virtual bool IsPackagePushed(const char* name) const;
    virtual void PushOverlay(const char* name, int priority); // data argument 0
    virtual void UnloadOverlay(const char* name);
    // To every object of the package; a null package: to the front end.
    virtual void QueuePackageMessage(u32 message, const char* package);

    // The memory-card manager.
    virtual bool IsMemcardEnabled() const;
    virtual void OnStartFlow();
    virtual void ShowMessages(bool show);
    virtual void BootupCheck();
    virtual void FindAllEntries(IMemcardFile* file);
    virtual int GetFoundCount() const;
    virtual void Save(IMemcardFile* file, bool silent);
    virtual void Load(IMemcardFile* file, bool silent);
    virtual void Delete(IMemcardFile* file);
    virtual void SetAutosave(int state);
    virtual void SetMonitor(int state);
    virtual bool VoveToEnableAutosave() const;
    virtual void MessageDone(int choice);
    virtual void OnExitFlow();
    virtual void TaskDone();
    // A loaded file's game version is one this game reads.
    virtual bool GetGameVersionValid(int version) const;
    // The last load's data failed its checks and was not taken.
    virtual bool IsLoadRejected() const;

    // The game around the flows.
    virtual int GetAutosaveOption() const; // 0 when not handled
    virtual void SetAutosaveOption(int on);
    virtual int GameFlowState() const;
    virtual void OnUnpauseRequest();
    virtual void VerifyHeap();

    // The installed services (never null); null installs the default.
    static MCFlowServices& Get();
    static void Install(MCFlowServices* services);
};

// The package shown while the card is written, and the pause package that a
// library message takes the place of.
inline constexpr const char* kAutosaveOverlayPackage = "Autosave_Overlay.fng";
inline constexpr const char* kPausePackage = "X360_Pause.fng";
inline constexpr int kAutosaveOverlayPriority = 104;
inline constexpr u32 kMsgAutosaveOverlayShow = 0x1B244EC4u;
inline constexpr u32 kMsgAutosaveOverlayHide = 0xBE3E422Bu;
// While a memory-card flow runs, the front end is in this game mode.
inline constexpr int kMemcardGameMode = 17;

// The exit codes a memory-card flow reports.
enum MCExitCode : int {
    kMCExitDone = 1,
    kMCExitFailed = 2,
    kMCExitCreatedUnsaved = 3,
    kMCExitCareerLoaded = 4,
    kMCExitCardChanged = 6,
    kMCExitCancelled = 7,
};

class MCStateManager : public FEStateManager, public IMCStateManager {
public:
    MCStateManager(FEStateManager* parent, int entryPoint);
    ~MCStateManager() override;
    const char* GetFlowName() const override { return "MCStateManager"; }

    // ---- The results: to the memory-card child when there is one, else this flow's hook ----
    void OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) override;
    void OnCardChanged(int result, int status) override;
    void OnCardChecked(const TovimcIface::CardInfo& info) override;
    void OnCardRemoved() override;
    void OnDeleteDone(const char* name) override;
    void OnFailed(int result, int status) override;
    void OnFindEntriesDone(int status) override;
    void OnLoadDone(const char* name) override;
    void OnSaveDone(const char* name) override;
    void OnSaveCheckDone(int result, int status) override;
    void OnSetActiveCardDone(int result, int status) override;
    void OnSetAutosaveDone(int result, int status, int autosave) override;
    void OnSetMonitorDone(int status, int monitor) override;
    void OnShowMessage(const char16_t* text, u32 count, const char16_t* const* options) override;
    void OnClearMessage() override;
    virtual void OnMessageDone(u32 buttonHash);
    virtual bool OnUnplugMessageAllowed();

    // ---- Hooks: every default does nothing ----
    virtual void HandleBootupCheckDone(int, const TovimcIface::BootupCheckResults&) {}
    virtual void HandleCardChanged(int, int) {}
    virtual void HandleCardChecked(const TovimcIface::CardInfo&) {}
    virtual void HandleCardRemoved() {}
    virtual void HandleDeleteDone(const char*) {}
    virtual void HandleFailed(int, int) {}
    virtual void HandleFindEntriesDone(int) {}
    virtual void HandleLoadDone(const char*) {}
    virtual void HandleSaveDone(const char*) {}
    virtual void HandleSaveCheckDone(int, int) {}
    virtual void HandleSetActiveCardDone(int, int) {}
    virtual void HandleSetAutosaveDone(int, int, int) {}
    virtual void HandleSetMonitorDone(int, int) {}
    // Shows the message; its end is the task's end.
    virtual void HandleShowMessage(const char16_t* text, u32 count, const char16_t* const* options);
    // The dialog stays until the player closes it.
    virtual void HandleClearMessage();
    virtual void HandleMessageDone() {}
    virtual bool HandleIsUnplugMessageAllowed() { return false; }

    virtual bool IsMemcardDialogUp() const;
    virtual bool IsPauseNeeded() const { return false; }
    virtual void RequestPause() {}
    // Leaves, or once the open dialog has closed.
    virtual void ExitFlow();
    virtual void ExitFlow(int exitCode);

    bool HandleIsGameMode(int mode) const override { return mode == kMemcardGameMode; }
    // A message dialog closing without an answer reports the stored choice.
    void HandleScreenDestructed() override;

    void PushMCChildManager(MCStateManager* child, int state);
    void SwitchMCChildManager(MCStateManager* child, int state);
    // 1, 2 or 3 for the open dialog's first, second or third button; 0 for none.
    u32 TranslateButtonHash(u32 hash) const;
    void ShowAutosaveIcon();
    void HideAutosaveIcon();
    void PopBackdrop() {}

    // ---- Queries (the flows' state as their tests see it) ----
    bool IsExitRequested() const { return mExitRequested; }
    bool IsDialogUp() const { return mDialogUp; }
    bool IsMessageShown() const { return mMessageShown; }
    bool IsAutosaveIconShown() const { return mAutosaveIconShown; }
    bool IsAwaitingChoice() const { return mAwaitingChoice; }
    bool IsPauseRequested() const { return mPauseRequested; }
    MCStateManager* GetMCChild() const { return mMCChild; }

protected:
    static MCFlowServices& Services() { return MCFlowServices::Get(); }

    bool mExitRequested = false;
    bool mDialogUp = false;
    bool mMessageShown = false;
    bool mAutosaveIconShown = false;
    bool mPauseRequested = false;
    int mMessageChoice = 0;
    MCStateManager* mMCChild = nullptr; // not owned: the flow framework owns its child
    bool mAwaitingChoice = false;
};

} // namespace Uq::Memcard
