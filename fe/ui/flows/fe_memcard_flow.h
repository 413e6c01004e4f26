// The memory-card flow as the front end starts it: the outermost flow of
// every memory-card operation, made with an entry point that says what to
// do (0 the boot-up load after the splash, 4 the card check at start-up, 1
// the autosave), and its console variant, which runs the boot-up load at
// most once, after a successful card check, and otherwise only reports a
// shortage of space. The operations' own flows (load, save, create, the file
// tree) are not built yet: an entry that needs one ends with 2 (not possible).
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "sim/iface/unplug_error_allowable.h"

// The memory-card manager and its results as the flow reaches them,
// installed by the program (fe sees no saved data). Empty entries are
// skipped; an empty mEnabled means the card is off.
struct FEMemcardFlowCalls {
    bool (*mEnabled)() = nullptr;        // MemcardManager::IsMemcardEnabled
    int (*mResultCode)() = nullptr;      // the manager's current result code (11-14: no space); empty: 0
    void (*mOnStartFlow)() = nullptr;    // MemcardManager::OnStartFlow and ShowMessages(true)
    bool (*mBootupCheck)() = nullptr;    // MemcardManager::BootupCheck; the result comes as OnBootupCheckDone
    bool (*mAutoLoad)() = nullptr;       // the boot-up load of the profile and career
    void (*mOnExitFlow)() = nullptr;     // MemcardManager::OnExitFlow
    // The flow becomes (true) or stops being the one the manager's results reach.
    void (*mSetActive)(bool active) = nullptr;
};
inline FEMemcardFlowCalls gFEMemcardFlowCalls;

class FEMemcardStateManager : public FEStateManager, public IUnplugErrorAllowable {
public:
    // Entry points.
    static constexpr int kEntryBootupLoad = 0, kEntryAutosave = 1, kEntryStartupCheck = 4;
    // States.
    static constexpr int kStateBootupCheck = 0, kStateAutoLoad = 1, kStateAutosave = 2, kStateLeaving = 19;
    // Exit codes.
    static constexpr int kExitDone = 1, kExitFailed = 2;
    static constexpr int kGameModeMemcard = 17;
    static constexpr int kStatusUsable = 0;

    static FEMemcardStateManager* sInstance; // the live flow, null when none runs
    // The console's variant.
    static FEMemcardStateManager* CreateInstance(FEStateManager* parent, int entryPoint);

    FEMemcardStateManager(FEStateManager* parent, int entryPoint);
    ~FEMemcardStateManager() override;
    const char* GetFlowName() const override { return "FEMemcardStateManager"; }

    void Start() override;
    virtual void ProcessEntryPoint();
    virtual bool ShowAutosaveOverwriteConfirmDialog() const { return false; }
    // Leaves with the stored exit code unless an answer is awaited.
    virtual void ExitFlow();
    virtual void ExitFlow(int exitCode);

    // Results of the memory-card manager.
    void OnBootupCheckDone(int status, int results);
    void OnFailed(int result, int status);
    virtual void HandleBootupCheckDone(int status, int results);

    bool IsUnplugMessageAllowed() override { return false; }
    bool HandleIsGameMode(int mode) const override { return mode == kGameModeMemcard; }
    void HandleStateChange() override;
    void HandleFlowDone() override;

    // A message with buttons is up: the flow waits for its answer and does
    // not leave meanwhile.
    bool IsAwaitingChoice() const { return mAwaitingChoice; }
    void SetAwaitingChoice(bool awaiting) { mAwaitingChoice = awaiting; }
    bool IsExitRequested() const { return mExitRequested; }
    bool mPauseRequested = false; // the autosave asked the front end to pause

protected:
    bool mExitRequested = false;
    bool mAwaitingChoice = false;
};

class WiiMemcardStateManager : public FEMemcardStateManager {
public:
    static constexpr int kNoSpaceFirst = 11, kNoSpaceLast = 14;
    static bool sAutoloadComplete;    // the boot-up load has run
    static bool sBootcheckSuccessful; // the boot-up card check found a usable card

    using FEMemcardStateManager::FEMemcardStateManager;
    const char* GetFlowName() const override { return "WiiMemcardStateManager"; }
    void ProcessEntryPoint() override;
    void HandleBootupCheckDone(int status, int results) override;
    // Back answers nothing and never leaves the check.
    void HandlePadBack() override { mAwaitingChoice = false; }
    static bool IsInsufficientSpace();
    // Whether the last entry-point-0 flow ran the base's processing (tests).
    bool RanBaseProcessing() const { return mRanBase; }

private:
    bool mRanBase = false;
};
