/*
 * Runs saving, loading, deleting and switching autosave on as small state machines: each flow asks
 * MCFlowServices for a dialog or a card operation and goes on when the matching handler is called.
 * Saving, and loading a profile or career in full, end by pushing the enable-autosave flow as a
 * child and leave when it is done. A card that goes away ends a save, load or delete only until
 * its operation has started; from then on the operation's own result decides. If one of these
 * three leaves with a dialog open, ExitFlow pops back to kStateLeaving, whose state change calls
 * ExitFlow again.
 */
#include "save/flows/memcard_op_flows.h"

#include "save/memcard_file.h"
#include "save/memcard_savable.h"
#include "save/zqf_memcard.h"

namespace Uq::Memcard {

namespace {

// Yes is the second button of the open yes/no dialog.
bool IsYes(u32 hash) {
    const MCFlowServices& s = MCFlowServices::Get();
    // The open check matters for a hash of 0: the services may give 0 for the buttons of a closed
    // dialog, as the test recorder does, and 0 would then count as yes.
    return s.IsDialogOpen() && hash == s.GetDialogButtonHash(1);
}

} // namespace

// ---- Save ---------------------------------------------------------------------

FEMemcardSaveStateManager::FEMemcardSaveStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mFile(file) {}

FEMemcardSaveStateManager* FEMemcardSaveStateManager::CreateInstance(FEStateManager* parent, IMemcardFile* file,
                                                                     int mode) {
    return new FEMemcardSaveStateManager(parent, file, mode);
}

void FEMemcardSaveStateManager::Start() {
    mExitCode = kMCExitDone;
    // No question before overwriting: monitoring goes off at once.
    Services().SetMonitor(0);
}

void FEMemcardSaveStateManager::HandleSetMonitorDone(int, int) {
    // The state changes before SetAutosave is called, because HandleSetAutosaveDone ignores an
    // answer that arrives in any other state.
    ChangeState(kStateAutosaveOff);
    Services().ShowMessages(true);
    Services().SetAutosave(0);
}

void FEMemcardSaveStateManager::HandleSetAutosaveDone(int, int, int) {
    // Only the answer to this flow's own switching off starts the save.
    if (mCurrentState != kStateAutosaveOff) return;
    ChangeState(kStateSaving);
    // Set before the call, so that a card event arriving during the save is already left to the
    // save's own result.
    mSaveStarted = true;
    Services().Save(mFile, false);
}

// Success needs no code here, since Start already set kMCExitDone. The flow leaves only when the
// child reports back.
void FEMemcardSaveStateManager::HandleSaveDone(const char*) {
    PushMCChildManager(FEMemcardEnableAutosaveStateManager::CreateInstance(this, mFile, 0), kStateEnableAutosave);
}

void FEMemcardSaveStateManager::HandleFailed(int, int) {
    // Autosave was switched off for the save: it is put back either way.
    mExitCode = kMCExitFailed;
    PushMCChildManager(FEMemcardEnableAutosaveStateManager::CreateInstance(this, mFile, 0), kStateEnableAutosave);
}

// The child's code is dropped on purpose of the result: mExitCode still holds the outcome of the
// save, so a failed save exits with kMCExitFailed even if autosave came back on.
void FEMemcardSaveStateManager::HandleChildFlowDone(int) {
    mMCChild = nullptr;
    if (mCurrentState == kStateEnableAutosave) ExitFlow();
}

// With an exit already asked for, only the code is replaced; a second ExitFlow would start leaving
// twice. After the save has started the event is ignored.
void FEMemcardSaveStateManager::CardGone() {
    if (mSaveStarted) return;
    if (mExitRequested) mExitCode = kMCExitCardChanged;
    else ExitFlow(kMCExitCardChanged);
}
void FEMemcardSaveStateManager::HandleCardRemoved() { CardGone(); }
void FEMemcardSaveStateManager::HandleCardChanged(int, int) { CardGone(); }

void FEMemcardSaveStateManager::HandleStateChange() {
    if (mCurrentState != kStateLeaving) return;
    mDialogUp = false;
    ExitFlow();
}

// This flow puts up no dialog of its own, so a press counts only when it answers a dialog of the
// memory-card library.
void FEMemcardSaveStateManager::HandleButtonPressed(u32 hash) {
    mDialogUp = false;
    if (IsMemcardDialogUp()) OnMessageDone(hash);
}

void FEMemcardSaveStateManager::ExitFlow() {
    // Set before the dialog check, so that a card event during the wait for the dialog's screen
    // changes the code and nothing else.
    mExitRequested = true;
    if (Services().IsDialogOpen()) PopBack(kStateLeaving);
    else MCStateManager::ExitFlow();
}

// ---- Load ---------------------------------------------------------------------

FEMemcardLoadStateManager::FEMemcardLoadStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mFile(file) {}

void FEMemcardLoadStateManager::Start() {
    mExitCode = kMCExitDone;
    if (ShowDestructiveLoadPromt()) ShowDialog(kStateReplaceQuestion);
    else ChangeState(kStateMonitor);
}

// The question is asked only when loading would replace something: a file of type 0 or 1 that is
// already loaded. Entry mode 1 and the header-only mode never ask. A loaded career (type 1) in
// mode 0 gives the question; the same career in mode 1 goes straight on.
bool FEMemcardLoadStateManager::ShowDestructiveLoadPromt() const {
    if (mEntryPoint == 1 || mEntryPoint == kModeHeaderOnly || mFile == nullptr) return false;
    const int type = mFile->GetFileSaveType();
    return (type == 0 || type == 1) && mFile->IsLoaded();
}

u32 FEMemcardLoadStateManager::GetDestructiveLoadHash() const {
    const int type = mFile ? mFile->GetFileSaveType() : -1;
    return type == 1 ? kTextReplaceCareer : type == 0 ? kTextReplaceProfile : 0u;
}

void FEMemcardLoadStateManager::HandleShowDialog() {
    mDialogUp = true;
    switch (mCurrentState) {
    case kStateRejected: Services().ShowOk(kTextLoadRejected); break;
    case kStateWrongVersion: Services().ShowOk(kTextWrongVersion); break;
    case kStateReplaceQuestion: Services().ShowYesNo(GetDestructiveLoadHash()); break;
    default: break;
    }
}

void FEMemcardLoadStateManager::HandleButtonPressed(u32 hash) {
    mDialogUp = false;
    // A dialog of the library takes the press first; only without one does it belong to this
    // flow's question or notice.
    if (IsMemcardDialogUp()) return OnMessageDone(hash);
    switch (mCurrentState) {
    case kStateReplaceQuestion:
        if (IsYes(hash)) ChangeState(kStateMonitor);
        else HandlePadBack();
        break;
    case kStateRejected:
    case kStateWrongVersion: HandlePadBack(); break;
    default: break;
    }
}

// Backing out of the question gives kMCExitCancelled. Backing out of a notice keeps the code
// already in mExitCode.
void FEMemcardLoadStateManager::HandlePadBack() {
    mDialogUp = false;
    if (mCurrentState == kStateReplaceQuestion) ExitFlow(kMCExitCancelled);
    else if (mCurrentState == kStateRejected || mCurrentState == kStateWrongVersion) ExitFlow();
}

void FEMemcardLoadStateManager::HandleStateChange() {
    switch (mCurrentState) {
    case kStateMonitor:
        // A header-only load goes directly to loading and leaves monitoring as it is; the other
        // modes load once HandleSetMonitorDone comes.
        if (mEntryPoint == kModeHeaderOnly) ChangeState(kStateLoading);
        else Services().SetMonitor(0);
        break;
    case kStateLoading: {
        mLoadStarted = true;
        const bool headerOnly = mEntryPoint == kModeHeaderOnly;
        // Written in both cases and before Load: a header-only flag left from an earlier run would
        // otherwise make a full load skip too.
        if (mFile) mFile->SetLoadSkip(headerOnly);
        Services().Load(mFile, mEntryPoint == 1 || headerOnly);
        break;
    }
    case kStateLeaving: ExitFlow(); break;
    default: break;
    }
}

void FEMemcardLoadStateManager::HandleSetMonitorDone(int, int) { ChangeState(kStateLoading); }

void FEMemcardLoadStateManager::HandleLoadDone(const char*) {
    // No file counts as type 2, which skips the version check and takes the plain exit, so mFile
    // is used below only when it is there.
    const int type = mFile ? mFile->GetFileSaveType() : 2;
    MCFlowServices& s = Services();
    if (type != 2 && !s.GetGameVersionValid(IMemcardSavable::sGameVersion)) {
        // The flow stops here until the notice is answered: no tracking is reset and autosave is
        // not switched on for such data.
        ShowDialog(kStateWrongVersion);
        return;
    }
    // The notice stays up while the flow goes on; leaving closes it.
    if (s.IsLoadRejected()) ShowDialog(kStateRejected);
    mExitCode = kMCExitDone;
    if (type == 0 || type == 1) {
        // The flag was only for this load, so it is cleared before the file is used again.
        mFile->SetLoadSkip(false);
        if (mEntryPoint == kModeHeaderOnly) {
            ExitFlow();
        } else {
            // Has to happen here, because the child in mode 0 goes through kStateQuiet, which does
            // not reset the tracking; only kStateConsented does.
            mFile->ResetAutosaveTrackingVars();
            PushMCChildManager(FEMemcardEnableAutosaveStateManager::CreateInstance(this, mFile, 0), kStateEnableAutosave);
        }
    } else {
        ExitFlow();
    }
}

void FEMemcardLoadStateManager::HandleChildFlowDone(int) {
    mMCChild = nullptr;
    if (mCurrentState == kStateEnableAutosave) ExitFlow();
}

void FEMemcardLoadStateManager::HandleFailed(int result, int) {
    // Results 2 and 3 are reported as a changed card, any other as a failure: 3 gives
    // kMCExitCardChanged, 4 gives kMCExitFailed.
    ExitFlow(result == 2 || result == 3 ? kMCExitCardChanged : kMCExitFailed);
}

void FEMemcardLoadStateManager::CardGone() {
    if (mLoadStarted) return;
    if (mExitRequested) mExitCode = kMCExitCardChanged;
    else ExitFlow(kMCExitCardChanged);
}
void FEMemcardLoadStateManager::HandleCardRemoved() { CardGone(); }
void FEMemcardLoadStateManager::HandleCardChanged(int, int) { CardGone(); }

void FEMemcardLoadStateManager::ExitFlow() {
    mExitRequested = true;
    if (Services().IsDialogOpen()) {
        mDialogUp = false;
        PopBack(kStateLeaving);
    } else {
        MCStateManager::ExitFlow();
    }
}

// ---- Delete -------------------------------------------------------------------

FEMemcardDeleteStateManager::FEMemcardDeleteStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mFile(file) {}

// Unlike the save and load flows, no exit code is set at the start: each way out names its own,
// and the pass through kStateLeaving keeps it.
void FEMemcardDeleteStateManager::Start() {
    if (ShowDeleteConfirmation()) ShowDialog(kStateConfirm);
    else ChangeState(kStateDeleting);
}

// A missing file is treated as type 2 and gets the general text.
u32 FEMemcardDeleteStateManager::GetDeleteHash() const {
    const int type = mFile ? mFile->GetFileSaveType() : 2;
    return type == 1 ? kTextDeleteCareer : type == 0 ? kTextDeleteProfile : kTextDeleteOther;
}

void FEMemcardDeleteStateManager::HandleStateChange() {
    if (mCurrentState == kStateDeleting) {
        // From here on CardGone does nothing, and HandleDeleteDone or HandleFailed ends the flow.
        mDeleteStarted = true;
        Services().Delete(mFile);
    } else if (mCurrentState == kStateLeaving) {
        mDialogUp = false;
        ExitFlow();
    }
}

void FEMemcardDeleteStateManager::HandleShowDialog() {
    if (mCurrentState != kStateConfirm) return;
    mDialogUp = true;
    Services().ShowYesNo(GetDeleteHash());
}

void FEMemcardDeleteStateManager::HandleButtonPressed(u32 hash) {
    mDialogUp = false;
    if (IsMemcardDialogUp()) return OnMessageDone(hash);
    if (mCurrentState != kStateConfirm) return;
    // Answering no gives the same code as a failed delete, and so does backing out, so the parent
    // cannot tell them apart by the code.
    if (IsYes(hash)) ChangeState(kStateDeleting);
    else ExitFlow(kMCExitFailed);
}

void FEMemcardDeleteStateManager::HandlePadBack() {
    mDialogUp = false;
    if (mCurrentState == kStateConfirm) ExitFlow(kMCExitFailed);
}

void FEMemcardDeleteStateManager::HandleDeleteDone(const char*) { ExitFlow(kMCExitDone); }
void FEMemcardDeleteStateManager::HandleFailed(int, int) { ExitFlow(kMCExitFailed); }

void FEMemcardDeleteStateManager::CardGone() {
    if (mDeleteStarted) return;
    if (mExitRequested) mExitCode = kMCExitCardChanged;
    else ExitFlow(kMCExitCardChanged);
}
void FEMemcardDeleteStateManager::HandleCardRemoved() { CardGone(); }
void FEMemcardDeleteStateManager::HandleCardChanged(int, int) { CardGone(); }

void FEMemcardDeleteStateManager::ExitFlow() {
    mExitRequested = true;
    if (Services().IsDialogOpen()) PopBack(kStateLeaving);
    else MCStateManager::ExitFlow();
}

// ---- Enable autosave -------------------------------------------------------------

FEMemcardEnableAutosaveStateManager::FEMemcardEnableAutosaveStateManager(FEStateManager* parent, IMemcardFile* file,
                                                                         int mode)
    : MCStateManager(parent, mode), mFile(file) {}

FEMemcardEnableAutosaveStateManager* FEMemcardEnableAutosaveStateManager::CreateInstance(FEStateManager* parent,
                                                                                         IMemcardFile* file, int mode) {
    return new FEMemcardEnableAutosaveStateManager(parent, file, mode);
}

// Mode 0 is the silent way used after a save or load and depends on VoveToEnableAutosave; mode 1
// asks the player first; mode 2 takes the consent as given.
void FEMemcardEnableAutosaveStateManager::Start() {
    mExitCode = kMCExitDone;
    switch (mEntryPoint) {
    case 0:
        if (Services().VoveToEnableAutosave()) ChangeState(kStateQuiet);
        else ExitFlow();
        break;
    case 1: ShowDialog(kStateQuestion); break;
    case 2: ChangeState(kStateConsented); break;
    default: break;
    }
}

void FEMemcardEnableAutosaveStateManager::HandleStateChange() {
    // Both states send the same request. They differ when the answer comes: only a consented one
    // also resets the tracking.
    if (mCurrentState == kStateQuiet || mCurrentState == kStateConsented) Services().SetAutosave(1);
}

void FEMemcardEnableAutosaveStateManager::HandleShowDialog() {
    if (mCurrentState == kStateQuestion) {
        mDialogUp = true;
        Services().ShowYesNo(kTextEnableAutosave);
    } else if (mCurrentState == kStateOffNotice) {
        mDialogUp = true;
        Services().ShowOk(kTextAutosaveOff);
    }
}

void FEMemcardEnableAutosaveStateManager::HandleButtonPressed(u32 hash) {
    mDialogUp = false;
    if (IsMemcardDialogUp()) return OnMessageDone(hash);
    if (mCurrentState == kStateQuestion) {
        if (IsYes(hash)) ChangeState(kStateConsented);
        else HandlePadBack();
    } else if (mCurrentState == kStateOffNotice) {
        HandlePadBack();
    }
}

// Outside the question and the notice a back press changes nothing. From either of them the flow
// leaves with the kMCExitDone set in Start, so a refusal shows in the option and not in the exit
// code.
void FEMemcardEnableAutosaveStateManager::HandlePadBack() {
    mDialogUp = false;
    if (mCurrentState != kStateQuestion && mCurrentState != kStateOffNotice) return;
    // Declined or not possible: the player's option follows the library.
    Services().SetAutosaveOption(0);
    ExitFlow();
}

void FEMemcardEnableAutosaveStateManager::HandleSetAutosaveDone(int, int, int autosave) {
    if (mCurrentState == kStateConsented) {
        if (mFile) {
            mFile->ResetAutosaveTrackingVars();
        } else if (ZqfMemcardInterface* game = ZqfMemcardInterface::sInstance) {
            // Without a particular file the consent covers all save types of the game; a type with
            // no file is skipped.
            for (int i = 0; i < game->GetNumSaveTypes(); ++i)
                if (IMemcardFile* f = game->GetIMemcardFile(i)) f->ResetAutosaveTrackingVars();
        }
    }
    // An answer that arrives in any other state, such as while the notice is up, is not acted on.
    if (mCurrentState != kStateQuiet && mCurrentState != kStateConsented) return;
    // Only the value 1 means that autosave is really on. An answer of 0 leads to the notice, and
    // closing that sets the player's option to 0.
    if (autosave == 1) ExitFlow(kMCExitDone);
    else ShowDialog(kStateOffNotice);
}

// A failure ends in the same notice as an answer other than 1, so both ways switch the option off.
void FEMemcardEnableAutosaveStateManager::HandleFailed(int, int) { ShowDialog(kStateOffNotice); }

} // namespace Uq::Memcard
