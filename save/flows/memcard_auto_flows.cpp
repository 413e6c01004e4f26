/*
 * Runs the boot load and the autosave as state machines that move on when a card result, a button
 * or a finished child flow arrives. Start() is the hub of both: it picks the file still to be
 * handled, and after a file is dealt with it is usually entered again to look for more work. No
 * list of remaining files is kept, so progress rests on the loaded and saved marks of the files
 * themselves, which must be up to date before Start() runs again. Longer steps are pushed as child
 * managers together with the state in which HandleChildFlowDone() will interpret their exit code.
 */
#include "save/flows/memcard_auto_flows.h"

#include "save/flows/fe_memcard_state_manager.h"
#include "save/flows/memcard_create_flow.h"
#include "save/flows/memcard_op_flows.h"
#include "save/flows/memcard_tree_flow.h"
#include "save/memcard_file.h"
#include "save/memcard_manager.h"
#include "save/zqf_memcard.h"

namespace Uq::Memcard {

namespace {

// Can be null, so callers test the result before they use it.
ZqfMemcardInterface* GameMemcard() { return ZqfMemcardInterface::sInstance; }
bool FileLoaded(const IMemcardFile* f) { return f && f->IsLoaded(); }
// Both marks are needed to pass over a file: a profile that was saved but is no longer loaded is
// not skipped in favour of the career.
bool FileSavedAndLoaded(const IMemcardFile* f) { return f && f->IsSavedThisFlow() && f->IsLoaded(); }

} // namespace

// ---- Auto-load ------------------------------------------------------------------

FEMemcardAutoLoadStateManager::FEMemcardAutoLoadStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mFile(file) {}

FEMemcardAutoLoadStateManager* FEMemcardAutoLoadStateManager::CreateInstance(FEStateManager* parent,
                                                                             IMemcardFile* file, int mode) {
    return new FEMemcardAutoLoadStateManager(parent, file, mode);
}

// In boot mode this is one turn of a loop. With nothing loaded it searches for the profile;
// entered again with the profile loaded, it moves on to the career; with both loaded it leaves. In
// other modes mFile stays the file given to the constructor and is searched for even if it is
// loaded.
void FEMemcardAutoLoadStateManager::Start() {
    if (mEntryPoint == kModeBoot) {
        mFile = ActiveProfileFile();
        if (FileLoaded(mFile)) {
            mFile = ActiveCareerFile();
            if (FileLoaded(mFile)) {
                ExitFlow(kMCExitDone);
                return;
            }
        }
    }
    mExitCode = kMCExitDone;
    ChangeState(kStateSearching);
}

void FEMemcardAutoLoadStateManager::HandleStateChange() {
    switch (mCurrentState) {
    case kStateSearching: Services().FindAllEntries(mFile); break;
    // Just raises a flag; HandleScreenTick() does the push.
    case kStateTreePending: mTreePending = true; break;
    // Second half of an exit that ExitFlow() put off because a dialog was open.
    case kStateLeaving: ExitFlow(); break;
    default: break;
    }
}

// The manager keeps the entries newest first: the first is the one to load.
void FEMemcardAutoLoadStateManager::LoadFirstEntry() {
    // The entry name has to be turned into the file's own name before the load child starts. With
    // no file, no entry or a name that InitFilename() refuses, the flow ends as failed and no
    // child is pushed.
    const MemcardEntry* first = Services().GetFoundEntry(0);
    if (mFile == nullptr || first == nullptr || !mFile->InitFilename(first->mName)) {
        ExitFlow(kMCExitFailed);
        return;
    }
    PushMCChildManager(new FEMemcardLoadStateManager(this, mFile, 0), kStateLoading);
}

void FEMemcardAutoLoadStateManager::HandleFindEntriesDone(int) {
    // A search result that arrives in another state is dropped, so it cannot push a second child
    // over a running one.
    if (mCurrentState != kStateSearching) return;
    const int found = Services().GetFoundCount();
    if (found == 0) {
        // Nothing on the card: a creation child is pushed, taken from gMCFlowMakers when a maker
        // is set there and from the standard class otherwise. The mode is the creation flow's own
        // constant, not this flow's mEntryPoint.
        const int mode = FEMemcardCreateStateManager::kModeBoot;
        PushMCChildManager(gMCFlowMakers.mCreate ? gMCFlowMakers.mCreate(this, mFile, mode)
                                                 : FEMemcardCreateStateManager::CreateInstance(this, mFile, mode),
                           kStateCreating);
    } else if (found == 1) {
        LoadFirstEntry();
    } else if (mFile && mFile->GetFileSaveType() == 0) {
        // Several files of save type 0 give the player no choice: one OK message is shown, and any
        // answer loads entry 0. With entries NEWEST and OLDER, NEWEST is loaded.
        ChangeState(kStateSeveralProfiles);
        mDialogUp = true;
        Services().ShowOk(kTextSeveralProfiles);
    } else {
        // The tree is pushed on the next screen tick, not inside this result.
        ChangeState(kStateTreePending);
    }
}

void FEMemcardAutoLoadStateManager::HandleButtonPressed(u32 hash) {
    OnMessageDone(hash);
    // The state is tested after OnMessageDone() has run. Every button counts as the
    // acknowledgement, exactly like back.
    if (mCurrentState == kStateSeveralProfiles) HandlePadBack();
}

void FEMemcardAutoLoadStateManager::HandlePadBack() {
    if (mCurrentState != kStateSeveralProfiles) return;
    mDialogUp = false;
    LoadFirstEntry();
}

void FEMemcardAutoLoadStateManager::HandleScreenTick() {
    if (!mTreePending) return;
    // Cleared before the push so that later ticks do not push the tree again.
    mTreePending = false;
    const int mode = FEMemcardTreeStateManager::kModeBoot;
    PushMCChildManager(gMCFlowMakers.mTree ? gMCFlowMakers.mTree(this, mFile, mode)
                                           : FEMemcardTreeStateManager::CreateInstance(this, mFile, mode),
                       kStateTree);
    Services().FireBlackCurtainOff();
}

void FEMemcardAutoLoadStateManager::HandleChildFlowDone(int code) {
    // The finished child is forgotten first, because the branches below may push a new one through
    // Start().
    mMCChild = nullptr;
    switch (mCurrentState) {
    case kStateCreating:
        // A successful creation is not taken as the end: Start() looks at the files again and, in
        // boot mode, goes on to the career once the profile is loaded.
        if (code == kMCExitDone) Start();
        else ExitFlow(kMCExitFailed);
        break;
    case kStateLoading:
        // A load that did not end with the file loaded (failed, the card gone,
        // a question cancelled) ends the boot load as a failure.
        if (code != kMCExitDone) ExitFlow(kMCExitFailed);
        else if (mEntryPoint == kModeBoot) Start();
        else ExitFlow(kMCExitDone);
        break;
    case kStateTree:
        // These three codes count as success. In boot mode Start() still checks that both files
        // are loaded before the flow ends.
        if (code == kMCExitDone || code == kMCExitCareerLoaded || code == 5) {
            if (mEntryPoint == kModeBoot) {
                Start();
            } else {
                mExitCode = kMCExitDone;
                ExitFlow();
            }
        } else {
            ExitFlow(kMCExitFailed);
        }
        break;
    default: break;
    }
}

void FEMemcardAutoLoadStateManager::HandleFailed(int, int) { ExitFlow(kMCExitFailed); }

void FEMemcardAutoLoadStateManager::ExitFlow() {
    // With a dialog open the exit is taken in two steps: PopBack() is given kStateLeaving, whose
    // handler calls this method again, and the base exit runs once no dialog is open.
    mExitRequested = true;
    if (Services().IsDialogOpen()) {
        mDialogUp = false;
        PopBack(kStateLeaving);
    } else {
        MCStateManager::ExitFlow();
    }
}

// ---- Autosave -------------------------------------------------------------------

FEMemcardAutoSaveStateManager::FEMemcardAutoSaveStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mFile(file) {}

FEMemcardAutoSaveStateManager* FEMemcardAutoSaveStateManager::CreateInstance(FEStateManager* parent,
                                                                             IMemcardFile* file, int mode) {
    // Hands out the derived class, so the HandlePadBack() calls made in the base class reach its
    // override, also when the player answers the enable question with something other than yes.
    return new WiiFEMemcardAutoSaveStateManager(parent, file, mode);
}

void FEMemcardAutoSaveStateManager::Start() {
    mExitCode = kMCExitDone;
    // The mark works once: it is cleared here, so the next autosave is not skipped as well.
    if (GameMemcard() && GameMemcard()->GetDidJustLoad()) {
        // What was just loaded needs no saving.
        GameMemcard()->SetDidJustLoad(false);
        Exit(true);
        return;
    }
    // The profile goes first, and the career gets its turn once the profile is both saved in this
    // flow and loaded. If the profile is not loaded, mFile stays on it and the check at the end
    // leaves without trying the career.
    if (mEntryPoint == kModeBoth) {
        mFile = ActiveProfileFile();
        if (FileSavedAndLoaded(mFile)) {
            mFile = ActiveCareerFile();
            if (FileSavedAndLoaded(mFile)) {
                ExitFlow();
                return;
            }
        }
    } else if (mFile == nullptr || mFile->IsSavedThisFlow()) {
        ExitFlow();
        return;
    }
    if (Services().GetAutosaveOption() != 0 && FileLoaded(mFile)) StartAutosaveFlow(true);
    else ExitFlow();
}

void FEMemcardAutoSaveStateManager::StartAutosaveFlow(bool silent) {
    // Remembered so that HandleFindEntriesDone() can restart with the same choice.
    mSilent = silent;
    // The question comes before any card work. After consent this method runs again, and it asks
    // again if the library still wants autosave enabled.
    if (Services().VoveToEnableAutosave()) ShowDialog(kStateEnableQuestion);
    else ChangeState(silent ? kStateSilent : kStateWithMessages);
}

void FEMemcardAutoSaveStateManager::HandleStateChange() {
    MCFlowServices& s = Services();
    switch (mCurrentState) {
    case kStateSilent:
        ShowAutosaveIcon();
        s.MiniMainLoop(); // the icon is drawn before the card work starts
        s.Save(mFile, true);
        break;
    case kStateWithMessages:
        s.MiniMainLoop();
        s.Save(mFile, false);
        break;
    case kStateConsented:
        // The child reports back under kStateEnableAfterConsent, not under the state that pushed
        // it.
        PushMCChildManager(FEMemcardEnableAutosaveStateManager::CreateInstance(this, mFile, 0), kStateEnableAfterConsent);
        break;
    default: break;
    }
}

void FEMemcardAutoSaveStateManager::MarkFirstAutosave() {
    // The first flag follows the second: it is set only if the second is already set, and nothing
    // happens if it was set before.
    if (mFile && !mFile->GetFirstAutosaveFlag() && mFile->GetSecondAutosaveFlag()) mFile->SetFirstAutosaveFlag(true);
}

void FEMemcardAutoSaveStateManager::HandleSaveDone(const char*) {
    if (mCurrentState != kStateSilent && mCurrentState != kStateWithMessages) return;
    MarkFirstAutosave();
    // Goes on to the next file. The file just saved must already report IsSavedThisFlow(),
    // otherwise Start() would choose it again.
    Start();
}

void FEMemcardAutoSaveStateManager::HandleFailed(int, int) {
    HideAutosaveIcon();
    // A failure does not end the flow at once; the option is switched off and the flow left when
    // this dialog is answered.
    ShowDialog(kStateAutosaveOff);
}

void FEMemcardAutoSaveStateManager::HandleFindEntriesDone(int) {
    if (Services().GetFoundCount() != 0 && mFile) mFile->SetSecondAutosaveFlag(true);
    StartAutosaveFlow(mSilent);
}

void FEMemcardAutoSaveStateManager::HandleShowDialog() {
    MCFlowServices& s = Services();
    mDialogUp = true;
    // The icon goes before the message appears, and a running race is paused before the player has
    // to read it.
    HideAutosaveIcon();
    if (IsPauseNeeded()) RequestPause();
    if (mCurrentState == kStateAutosaveOff) s.ShowOk(kTextAutosaveOff);
    else if (mCurrentState == kStateEnableQuestion) s.ShowYesNo(kTextAutosaveConfirm);
    else mDialogUp = false;
}

void FEMemcardAutoSaveStateManager::HandleButtonPressed(u32 hash) {
    mDialogUp = false;
    // A dialog that belongs to the library takes the button first, so it is not also read as an
    // answer to this flow's question.
    if (IsMemcardDialogUp()) return OnMessageDone(hash);
    if (mCurrentState == kStateEnableQuestion) {
        if (IsYesButton(hash)) {
            Services().ShowMessages(true);
            // The option is stored before the state change, since that change pushes the enable
            // child.
            Services().SetAutosaveOption(1);
            ChangeState(kStateConsented);
        } else {
            HandlePadBack();
        }
    } else if (mCurrentState == kStateAutosaveOff) {
        HandlePadBack();
    }
}

void FEMemcardAutoSaveStateManager::HandlePadBack() {
    mDialogUp = false;
    if (mCurrentState == kStateEnableQuestion) {
        ShowDialog(kStateAutosaveOff);
    } else if (mCurrentState == kStateAutosaveOff) {
        // With the option at 0, ExitFlow() does not add the enable step on the way out.
        Services().SetAutosaveOption(0);
        ExitFlow();
    }
}

void WiiFEMemcardAutoSaveStateManager::HandlePadBack() {
    if (mCurrentState != kStateEnableQuestion) return FEMemcardAutoSaveStateManager::HandlePadBack();
    mDialogUp = false;
    // Declining turns autosave off but still saves this once, through the normal save child. The
    // base class would show the autosave-off message instead.
    Services().SetAutosaveOption(0);
    PushMCChildManager(FEMemcardSaveStateManager::CreateInstance(this, mFile, 4), kStateSaveChild);
}

void FEMemcardAutoSaveStateManager::HandleChildFlowDone(int code) {
    mMCChild = nullptr;
    switch (mCurrentState) {
    case kStateEnableAfterConsent:
        if (code == kMCExitDone) StartAutosaveFlow(true);
        else ExitFlow(kMCExitFailed);
        break;
    case kStateEnableBeforeLeaving: ExitFlow(code); break;
    case kStateSaveChild:
        if (code != kMCExitDone) {
            ExitFlow(kMCExitFailed);
            break;
        }
        MarkFirstAutosave();
        // Start() cannot pick the next file here: after a declined question the option is 0 and it
        // would leave with the career unsaved. So the choice is made again by hand: a saved
        // profile leads to the career, and a missing or already saved file ends the flow.
        if (mEntryPoint == kModeBoth) {
            IMemcardFile* profile = ActiveProfileFile();
            IMemcardFile* next = profile && profile->IsSavedThisFlow() ? ActiveCareerFile() : profile;
            if (next == nullptr || next->IsSavedThisFlow()) {
                ExitFlow();
            } else {
                mFile = next;
                PushMCChildManager(FEMemcardSaveStateManager::CreateInstance(this, mFile, 4), kStateSaveChild);
            }
        } else {
            ExitFlow();
        }
        break;
    default: break;
    }
}

bool FEMemcardAutoSaveStateManager::IsPauseNeeded() const {
    return !Services().IsGamePaused() && Services().GameFlowState() == kGameFlowRacing;
}

void FEMemcardAutoSaveStateManager::RequestPause() {
    // At most one pause is requested until ExitFlow() gives it back, however many dialogs follow.
    if (mPauseRequested) return;
    mPauseRequested = true;
    HideAutosaveIcon();
    Services().ShowMessages(true);
    Services().RequestPause();
}

void FEMemcardAutoSaveStateManager::ExitFlow() {
    MCFlowServices& s = Services();
    // Before a successful exit the library may still need autosave enabled, so one enable child is
    // run first and its code comes back through kStateEnableBeforeLeaving. mEnableAsked keeps that
    // second call from pushing the child again.
    if (s.VoveToEnableAutosave() && !mEnableAsked && mExitCode != kMCExitFailed && s.GetAutosaveOption() != 0) {
        mEnableAsked = true;
        PushMCChildManager(FEMemcardEnableAutosaveStateManager::CreateInstance(this, mFile, 0), kStateEnableBeforeLeaving);
        return;
    }
    HideAutosaveIcon();
    // Releases only a pause this flow asked for; a game that was already paused stays so.
    if (mPauseRequested) {
        mPauseRequested = false;
        s.RequestUnPause();
    }
    MCStateManager::ExitFlow();
}

} // namespace Uq::Memcard
