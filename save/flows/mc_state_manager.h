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
struct MemcardEntry;

// The labels of one tree-menu level: node i is label i.
struct MCTreeLabels {
    static constexpr int kMax = 4; // three careers and a new slot
    static constexpr int kChars = 64;
    char mText[kMax][kChars] = {};
    int mCount = 0;
    // Cut to the level's room; false once the level is full.
    bool Add(const char* label);
};

// The tree menu a file-tree flow builds its level on (the main menu, the
// hub screen or the hub map's menu).
class MCTreeScreen {
public:
    virtual ~MCTreeScreen() = default;
    virtual void AddLevel(const MCTreeLabels& labels) = 0;
    virtual void SetPreview(const MCTreeLabels& labels) = 0;
    virtual void DeletePreviewLevel() = 0;
    virtual int GetOptionHighlighted() const = 0;
    virtual void ResetHighlighted() = 0;
    virtual void SetTitle(const char* text) = 0;
    virtual void ShowBHelp(bool show) = 0;
    virtual void ShowYHelp(bool show) = 0;
    // A message to the screen itself (close a level, open the preview).
    virtual void Notify(u32 message) = 0;
    // While off, the menu ignores navigation.
    virtual void SetInputEnabled(bool enabled) = 0;
    virtual const char* GetPackageName() const = 0;
};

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
    // Up to three buttons by their text keys (0: no button), in that order.
    virtual void ShowKeyedDialog(u32 text, u32 b1, u32 b2, u32 b3);
    virtual void SetDialogInitialOption(int button);
    // The localised text of a key; "" when the language has none.
    virtual const char* Text(u32 key) const;

    // The on-screen keyboard for a name: the suggested text, the title's key,
    // at most maxLength characters.
    virtual void ShowKeyboard(const char* suggested, u32 title, unsigned maxLength);
    virtual bool IsKeyboardOpen() const;
    virtual const char* GetTypedText() const; // "" when none

    // The tree menu of a file-tree mode (0-4); null while that screen is not up.
    virtual MCTreeScreen* GetTreeScreen(int mode);
    virtual void PrintText(const char* package, u32 object, const char* text);
    virtual void PrintText(const char* package, const char* object, const char* text);
    virtual void SetObjectVisible(const char* package, u32 object, bool visible);
    virtual void RunObjectScript(const char* package, const char* object, const char* script);
    virtual void PlaySound(int sound);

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
    // The last search's entries of the searched file's kind, in the manager's
    // order; null past the end.
    virtual const MemcardEntry* GetFoundEntry(int i) const;
    virtual int GetLastStatus() const;
    virtual unsigned GetMaxFilenameLength() const;
    virtual void ClearEntries();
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
    virtual int GetAssistLevel() const;     // the controlling player's; -1 when not handled
    virtual void SetAssistLevel(int level);
    virtual void SetProfileName(const char* name);
    virtual const char* GetProfileName() const;
    // Into the career record's 32-character name, cut and terminated.
    virtual void SetCareerName(const char* name);
    virtual int GetCareerCompletion() const; // percent; 0 when not handled
    virtual void GetCareerLocation(char* text, int size) const;
    virtual void MiniMainLoop();
    virtual bool IsGamePaused() const;
    // The pause screens for a memory-card dialog, and their end.
    virtual void RequestPause();
    virtual void RequestUnPause();
    virtual void FireBlackCurtainOff();

    // The installed services (never null); null installs the default.
    static MCFlowServices& Get();
    static void Install(MCFlowServices* services);
};

// Yes: the pressed button is the open dialog's second (yes/no dialogs put no first).
bool IsYesButton(u32 hash);
// The game interface's current profile and career files; null without one.
IMemcardFile* ActiveProfileFile();
IMemcardFile* ActiveCareerFile();

// The package shown while the card is written, and the pause package that a
// library message takes the place of.
inline constexpr const char* kAutosaveOverlayPackage = "Autosave_Overlay.fng";
inline constexpr const char* kPausePackage = "X360_Pause.fng";
inline constexpr int kAutosaveOverlayPriority = 104;
inline constexpr u32 kMsgAutosaveOverlayShow = 0x1B244EC4u;
inline constexpr u32 kMsgAutosaveOverlayHide = 0xBE3E422Bu;
// While a memory-card flow runs, the front end is in this game mode.
inline constexpr int kMemcardGameMode = 17;
// The data ids and the pause reason the flows use.
inline constexpr int kDalAssistLevel = 5042;
inline constexpr int kDalCareerLocation = 19005;
inline constexpr int kDalCareerCompletion = 19006;
inline constexpr int kPauseForMemcard = 11;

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
