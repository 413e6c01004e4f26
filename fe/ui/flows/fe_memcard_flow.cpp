// The memory-card flow's start, its entry points as far as their flows
// exist, its leaving, and the console variant's boot-time rules.
#include "fe/ui/flows/fe_memcard_flow.h"

#include "fe/ui/fe_manager.h"
#include "foundation/memory/heap.h"

// Runs a memory-card flow from Start through its entry point to a state, and from there to
// ExitFlow, which reports the stored exit code. The card work itself goes through the hooks in
// gFEMemcardFlowCalls, and an unset hook is skipped or counts as a refusal. The console variant
// adds two static flags that outlive each flow, so a start-up check can decide whether a later
// boot-up load runs.
FEMemcardStateManager* FEMemcardStateManager::sInstance = nullptr;
bool WiiMemcardStateManager::sAutoloadComplete = false;
bool WiiMemcardStateManager::sBootcheckSuccessful = false;

FEMemcardStateManager* FEMemcardStateManager::CreateInstance(FEStateManager* parent, int entryPoint) {
    return new WiiMemcardStateManager(parent, entryPoint);
}

FEMemcardStateManager::FEMemcardStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint) {
    sInstance = this;
    if (gFEMemcardFlowCalls.mSetActive) gFEMemcardFlowCalls.mSetActive(true);
}

FEMemcardStateManager::~FEMemcardStateManager() {
    Unlist();
    // A newer flow may have taken over sInstance; destroying the older one must not clear that
    // pointer or switch off its results.
    if (sInstance != this) return;
    sInstance = nullptr;
    if (gFEMemcardFlowCalls.mSetActive) gFEMemcardFlowCalls.mSetActive(false);
}

void FEMemcardStateManager::Start() {
    // Preset so that a plain ExitFlow, even with the card disabled, ends with 1.
    mExitCode = kExitDone;
    bVerifyPoolIntegrity(0);
    if (!gFEMemcardFlowCalls.mEnabled || !gFEMemcardFlowCalls.mEnabled()) {
        ExitFlow();
        return;
    }
    if (gFEMemcardFlowCalls.mOnStartFlow) gFEMemcardFlowCalls.mOnStartFlow();
    ProcessEntryPoint();
}

void FEMemcardStateManager::ProcessEntryPoint() {
    switch (mEntryPoint) {
    case kEntryBootupLoad:
        ChangeState(kStateAutoLoad);
        break;
    case kEntryStartupCheck:
        ChangeState(kStateBootupCheck);
        break;
    default:
        // The autosave, save, create and file-tree flows are not built yet.
        ExitFlow(kExitFailed);
        break;
    }
}

void FEMemcardStateManager::HandleStateChange() {
    switch (mCurrentState) {
    // A true return means the answer comes through OnBootupCheckDone, possibly before the call
    // returns. The -1 differs from kStatusUsable, so the flow ends with 2.
    case kStateBootupCheck:
        // No manager to ask: the check cannot run, which is a failed check.
        if (!gFEMemcardFlowCalls.mBootupCheck || !gFEMemcardFlowCalls.mBootupCheck()) OnBootupCheckDone(-1, 0);
        break;
    case kStateAutoLoad: {
        // The auto-load flow's least form: the load, then the flow's end.
        const bool loaded = gFEMemcardFlowCalls.mAutoLoad && gFEMemcardFlowCalls.mAutoLoad();
        ExitFlow(loaded ? kExitDone : kExitFailed);
        break;
    }
    case kStateLeaving:
        ExitFlow();
        break;
    default:
        break;
    }
}

void FEMemcardStateManager::ExitFlow() {
    // Recorded before the guard, so an exit held back by an awaited answer stays visible; a later
    // ExitFlow call completes it. The kExiting test keeps mOnExitFlow from running twice.
    mExitRequested = true;
    if (mAwaitingChoice || !IsActive() || mTransition == kExiting) return;
    if (gFEMemcardFlowCalls.mOnExitFlow) gFEMemcardFlowCalls.mOnExitFlow();
    Exit(true);
}

void FEMemcardStateManager::ExitFlow(int exitCode) {
    mExitCode = exitCode;
    ExitFlow();
}

void FEMemcardStateManager::OnBootupCheckDone(int status, int results) {
    // Drops results that arrive after the check state or the flow has ended.
    if (mCurrentState != kStateBootupCheck || !IsActive()) return;
    HandleBootupCheckDone(status, results);
}

void FEMemcardStateManager::OnFailed(int, int) { ExitFlow(kExitFailed); }

void FEMemcardStateManager::HandleBootupCheckDone(int status, int) {
    if (status != kStatusUsable) mExitCode = kExitFailed;
    ExitFlow();
}

void FEMemcardStateManager::HandleFlowDone() {
    if (!mPauseRequested) return;
    mPauseRequested = false;
    if (FEManager::mInstance) FEManager::mInstance->OnUnpauseRequest();
}

// ---- The console's rules -------------------------------------------------------

bool WiiMemcardStateManager::IsInsufficientSpace() {
    const int code = gFEMemcardFlowCalls.mResultCode ? gFEMemcardFlowCalls.mResultCode() : 0;
    return code >= kNoSpaceFirst && code <= kNoSpaceLast;
}

void WiiMemcardStateManager::ProcessEntryPoint() {
    if (mEntryPoint != kEntryBootupLoad) {
        mRanBase = true;
        FEMemcardStateManager::ProcessEntryPoint();
        return;
    }
    // After a usable check the first load runs and a second flow just ends, unless the result code
    // is 11 to 14.
    if ((!sAutoloadComplete && sBootcheckSuccessful) || IsInsufficientSpace()) {
        // Set before the load's outcome is known, so a failed load also uses up the single run.
        sAutoloadComplete = true;
        mRanBase = true;
        FEMemcardStateManager::ProcessEntryPoint();
        return;
    }
    FEMemcardStateManager::ExitFlow();
}

void WiiMemcardStateManager::HandleBootupCheckDone(int status, int results) {
    if (status == kStatusUsable) sBootcheckSuccessful = true;
    FEMemcardStateManager::HandleBootupCheckDone(status, results);
}
