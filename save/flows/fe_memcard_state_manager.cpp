/*
 * Runs the top-level save and load flow: an entry point number picks the first step, usually a
 * child flow, and the child's exit code decides whether another follows or the flow leaves.
 * Start() calls the virtual ProcessEntryPoint, and results come back through the Handle methods,
 * which look at mCurrentState and mEntryPoint to choose what is next. Leaving goes through
 * ExitFlow, which holds back while a message or dialog is open. WiiMemcardStateManager adds the
 * conditions for the boot load, kept in static flags because they must outlast a single flow.
 */
#include "save/flows/fe_memcard_state_manager.h"

#include "save/flows/memcard_auto_flows.h"
#include "save/flows/memcard_create_flow.h"
#include "save/flows/memcard_op_flows.h"
#include "save/flows/memcard_tree_flow.h"
#include "save/memcard_file.h"
#include "save/save_startup.h"
#include "save/zqf_memcard.h"
#include "foundation/memory/heap.h"

namespace Uq::Memcard {

FEMemcardStateManager* FEMemcardStateManager::sInstance = nullptr;
bool WiiMemcardStateManager::sAutoloadComplete = false;
bool WiiMemcardStateManager::sBootcheckSuccessful = false;
// While this is false, the boot load entry point leaves at once, whatever the other two flags say.
bool WiiMemcardStateManager::sBootLoadOn = false;

namespace {

constexpr int kGameFlowInFrontEnd = 3;

// What the layers below the flows see of the live flow (whether one runs,
// and its state) through the start-up's record.
MemcardFlowPresence sPresence;

using Maker = MCStateManager* (*)(FEStateManager*, IMemcardFile*, int);

// A maker installed in gMCFlowMakers takes precedence; the flow's own is used when none is set.
MCStateManager* Make(Maker maker, Maker own, FEStateManager* parent, IMemcardFile* file, int mode) {
    return maker ? maker(parent, file, mode) : own(parent, file, mode);
}

// Gives CreateInstance the Maker signature so it can be handed to Make as the fallback; the next
// three do the same for their flows.
MCStateManager* OwnAutoLoad(FEStateManager* p, IMemcardFile* f, int m) {
    return FEMemcardAutoLoadStateManager::CreateInstance(p, f, m);
}
MCStateManager* OwnAutosave(FEStateManager* p, IMemcardFile* f, int m) {
    return FEMemcardAutoSaveStateManager::CreateInstance(p, f, m);
}
MCStateManager* OwnCreate(FEStateManager* p, IMemcardFile* f, int m) {
    return FEMemcardCreateStateManager::CreateInstance(p, f, m);
}
MCStateManager* OwnTree(FEStateManager* p, IMemcardFile* f, int m) {
    return FEMemcardTreeStateManager::CreateInstance(p, f, m);
}

// The boot's one-time flags start over with a heap reset (between tests).
const bool sResetHook = [] {
    bMemoryAddResetHookForTests([] {
        WiiMemcardStateManager::sAutoloadComplete = false;
        WiiMemcardStateManager::sBootcheckSuccessful = false;
    });
    return true;
}();

} // namespace

// The newest flow becomes the one that sInstance, the presence record and the game interface refer
// to. The state is copied before the record is published, so a reader never sees a stale one.
FEMemcardStateManager::FEMemcardStateManager(FEStateManager* parent, int entryPoint)
    : MCStateManager(parent, entryPoint) {
    sInstance = this;
    sPresence.mState = mCurrentState;
    MemcardFlowPresence::sInstance = &sPresence;
    if (ZqfMemcardInterface* game = ZqfMemcardInterface::sInstance) game->SetMCStateManager(this);
}

FEMemcardStateManager::~FEMemcardStateManager() {
    // A flow switched in but not started yet (the screen below had not
    // gone) is still this flow's own.
    if (mPendingManager && mPendingManager != mParent && mPendingManager != mChild) {
        // mMCChild may name the same flow, so it is cleared before the delete and cannot be left
        // dangling.
        if (mMCChild == mPendingManager) mMCChild = nullptr;
        delete mPendingManager;
        mPendingManager = nullptr;
    }
    // If a newer flow has taken over sInstance, the presence record describes that one and must be
    // left alone.
    if (sInstance == this) {
        sInstance = nullptr;
        MemcardFlowPresence::sInstance = nullptr;
        sPresence.mState = -1;
    }
    // A flow deleted without leaving (the front end torn down) must not stay
    // the one the task commands reach.
    if (ZqfMemcardInterface* game = ZqfMemcardInterface::sInstance)
        if (game->GetMCStateManager() == this) game->SetMCStateManager(nullptr);
}

// The default is the console's class, so its ProcessEntryPoint and HandleBootupCheckDone run in
// front of the ones here.
FEMemcardStateManager* FEMemcardStateManager::CreateInstance(FEStateManager* parent, int entryPoint) {
    if (gMCFlowMakers.mMemcard) return gMCFlowMakers.mMemcard(parent, entryPoint);
    return new WiiMemcardStateManager(parent, entryPoint);
}

// Null when there is no game interface, so callers test the result before asking IsLoaded. The
// push methods hand it on as it is.
IMemcardFile* FEMemcardStateManager::Profile() const {
    return ZqfMemcardInterface::sInstance ? ZqfMemcardInterface::sInstance->GetCurrentlyActiveProfile() : nullptr;
}
IMemcardFile* FEMemcardStateManager::Career() const {
    return ZqfMemcardInterface::sInstance ? ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer() : nullptr;
}

// The mode goes to the child; the state is this flow's own, and HandleChildFlowDone uses it to
// tell which child has finished.
void FEMemcardStateManager::PushAutoLoad(IMemcardFile* file, int mode, int state) {
    PushMCChildManager(Make(gMCFlowMakers.mAutoLoad, OwnAutoLoad, this, file, mode), state);
}
void FEMemcardStateManager::PushAutosave(IMemcardFile* file, int mode, int state) {
    PushMCChildManager(Make(gMCFlowMakers.mAutosave, OwnAutosave, this, file, mode), state);
}
void FEMemcardStateManager::PushCreate(IMemcardFile* file, int mode, int state) {
    PushMCChildManager(Make(gMCFlowMakers.mCreate, OwnCreate, this, file, mode), state);
}
void FEMemcardStateManager::PushTree(IMemcardFile* file, int mode, int state) {
    PushMCChildManager(Make(gMCFlowMakers.mTree, OwnTree, this, file, mode), state);
}
void FEMemcardStateManager::PushSave(IMemcardFile* file, int state) {
    PushMCChildManager(FEMemcardSaveStateManager::CreateInstance(this, file, 4), state);
}

void FEMemcardStateManager::Start() {
    // Success is the starting assumption: a path that leaves through ExitFlow() without a code
    // reports done unless a handler has stored a failure.
    mExitCode = kMCExitDone;
    MCFlowServices& s = Services();
    s.VerifyHeap();
    if (!s.IsMemcardEnabled()) {
        ExitFlow();
        return;
    }
    s.OnStartFlow();
    s.ShowMessages(true);
    ProcessEntryPoint();
}

void FEMemcardStateManager::SaveProfileOrCreate() {
    IMemcardFile* profile = Profile();
    if (profile && profile->IsLoaded()) {
        if (IsAutosaveOn()) {
            // Entry point 16 gets the same autosave as entry point 1, with no file named. With
            // autosave off, the profile is saved here and HandleChildFlowDone then pushes the
            // career's save.
            if (mEntryPoint == 16) PushAutosave(nullptr, 0, kStateAutosave);
            else PushAutosave(profile, 2, kStateAutosave);
        } else {
            PushSave(profile, kStateSaveProfile);
        }
    } else if (Services().GameFlowState() == kGameFlowInFrontEnd) {
        // A missing profile can be created only while the game flow is in the front end; elsewhere
        // the request fails.
        PushCreate(profile, 0, kStateCreateProfile);
    } else {
        ExitFlow(kMCExitFailed);
    }
}

void FEMemcardStateManager::ProcessEntryPoint() {
    switch (mEntryPoint) {
    case 0: {
        MCStateManager* flow = Make(gMCFlowMakers.mAutoLoad, OwnAutoLoad, this, nullptr, 1);
        // This entry point switches to the child instead of pushing it. A switched-in flow can
        // still be waiting in mPendingManager when this one is destroyed, which the destructor
        // handles.
        SwitchMCChildManager(flow, kStateAutoLoad);
        break;
    }
    case 1: PushAutosave(nullptr, 0, kStateAutosave); break;
    case 2: PushAutosave(Career(), 1, kStateAutosave); break;
    case 3: PushAutosave(Profile(), 2, kStateAutosave); break;
    case 4: ChangeState(kStateBootupCheck); break;
    case 6:
        PushMCChildManager(FEMemcardEnableAutosaveStateManager::CreateInstance(this, Profile(), 1),
                           kStateEnableAutosave);
        break;
    case 7:
        Services().ShowTextDialog(kTextSearching);
        // The result arrives in HandleFindEntriesDone, which simply leaves unless the state is
        // kStateFindCareers.
        Services().FindAllEntries(Profile());
        break;
    case 8: Services().FindAllEntries(Career()); break;
    case 12: PushCreate(Profile(), 0, kStateCreateProfile); break;
    case 13: PushCreate(Career(), 0, kStateCreateCareer); break;
    case 15:
    case 16:
    case 17: SaveProfileOrCreate(); break;
    case 18:
        if (IsAutosaveOn()) {
            // The career's autosave then reports as the front end's own.
            mEntryPoint = 1;
            PushAutosave(Career(), 1, kStateAutosave);
        } else {
            PushSave(Career(), kStateSaveCareer);
        }
        break;
    case 19: PushSave(Career(), kStateSaveCareer); break;
    case 20: PushSave(Profile(), kStateSaveProfile); break;
    // HandleStateChange starts nothing for this state, so the flow stays open until something else
    // moves it on.
    case 22: ChangeState(kStateIdle); break;
    case 23: PushTree(Career(), 4, kStateHubTree); break;
    // Saves the profile as entry point 20 does, but under a state for which HandleChildFlowDone
    // passes the child's exit code on unchanged, instead of reducing it to done or failed.
    case 24: PushSave(Profile(), kStateMainMenuChild); break;
    case 25: PushTree(Profile(), 0, kStateMainMenuChild); break;
    case 26: PushTree(Career(), 1, kStateMainMenuChild); break;
    case 27: PushTree(Career(), 0, kStateMainMenuChild); break;
    case 28: PushTree(Career(), 3, kStateHubTree); break;
    default: ExitFlow(kMCExitFailed); break;
    }
}

void FEMemcardStateManager::HandleStateChange() {
    // Only the live flow may write the shared record; an older one changing state must not
    // overwrite it.
    if (sInstance == this) sPresence.mState = mCurrentState;
    switch (mCurrentState) {
    case kStateBootupCheck: Services().BootupCheck(); break;
    case kStateFindCareers: Services().FindAllEntries(Career()); break;
    case kStateLeaveAfterDialog: ExitFlow(); break;
    default: break;
    }
}

void FEMemcardStateManager::HandleButtonPressed(u32 hash) {
    // Cleared before the answer is handled, because ExitFlow returns early while it is set.
    mDialogUp = false;
    OnMessageDone(hash);
}

void FEMemcardStateManager::HandleFlowDone() {
    if (!mPauseRequested) return;
    // Cleared so that one pause request gives one unpause, even if the flow reports done again.
    mPauseRequested = false;
    Services().OnUnpauseRequest();
}

void FEMemcardStateManager::HandleBootupCheckDone(int status, const TovimcIface::BootupCheckResults&) {
    // Only a failure is stored; otherwise the code set in Start stands.
    if (status != 0) mExitCode = kMCExitFailed;
    ExitFlow();
}

void FEMemcardStateManager::HandleFailed(int, int) {
    if (Services().PackageHasControl(kPausePackage)) Services().PopErrorPackage();
    ExitFlow(kMCExitFailed);
}

void FEMemcardStateManager::HandleSetActiveCardDone(int, int) {
    if (Services().PackageHasControl(kPausePackage)) Services().PopErrorPackage();
    ExitFlow(kMCExitDone);
}

void FEMemcardStateManager::HandleFindEntriesDone(int) {
    if (mCurrentState != kStateFindCareers) {
        ExitFlow(kMCExitDone);
        return;
    }
    // A career is created only when the card holds none to pick.
    if (Services().GetFoundCount() == 0) PushCreate(Career(), 0, kStateCreateCareer);
    else ExitFlow();
}

void FEMemcardStateManager::HandleChildFlowDone(int code) {
    // The finished child is forgotten first, since the cases below may push another.
    mMCChild = nullptr;
    switch (mCurrentState) {
    case kStateCreateProfile: {
        // A profile created but not saved still counts as created, so the flow carries on to the
        // career.
        if (code != kMCExitDone && code != kMCExitCreatedUnsaved) {
            ExitFlow(kMCExitFailed);
            break;
        }
        IMemcardFile* career = Career();
        const bool careerLoaded = career && career->IsLoaded();
        // Entry points 15 and 16 go straight to creating a career. Entry point 12 searches the
        // card first: with no career loaded it enters kStateFindCareers, and HandleFindEntriesDone
        // pushes the creation only if the count found is 0.
        if (mEntryPoint == 15 || mEntryPoint == 16) {
            if (careerLoaded) ExitFlow(code);
            else PushCreate(career, 0, kStateCreateCareer);
        } else if (mEntryPoint == 12) {
            if (careerLoaded) ExitFlow(code);
            else ChangeState(kStateFindCareers);
        } else {
            ExitFlow(code);
        }
        break;
    }
    case kStateSaveProfile:
        // The second half of entry point 16 with autosave off: the career is saved only after the
        // profile's save succeeded. Any other code than done is reported as failed.
        if (code == kMCExitDone && mEntryPoint == 16) PushSave(Career(), kStateSaveCareer);
        else ExitFlow(code == kMCExitDone ? kMCExitDone : kMCExitFailed);
        break;
    default: ExitFlow(code); break;
    }
}

void FEMemcardStateManager::ExitFlow() {
    // Asked while a message waits for its answer: the message's closing leaves.
    mExitRequested = true;
    if (mDialogUp) return;
    // A dialog still open goes first; the flow comes back in state 19.
    if (Services().IsDialogOpen()) {
        // On entering that state HandleStateChange calls ExitFlow again, and with the dialog gone
        // that second pass reaches the exit below.
        PopBack(kStateLeaveAfterDialog);
        return;
    }
    Services().OnExitFlow();
    Exit(true);
}

// ---- The console's rules -------------------------------------------------------

bool WiiMemcardStateManager::IsInsufficientSpace() {
    const int status = Services().GetLastStatus();
    // Both ends of the range count as lack of space.
    return status >= kNoSpaceFirst && status <= kNoSpaceLast;
}

void WiiMemcardStateManager::ProcessEntryPoint() {
    if (mEntryPoint != kEntryBootupLoad) {
        mRanBase = true;
        FEMemcardStateManager::ProcessEntryPoint();
        return;
    }
    // With the boot load on, the first request after a good boot check runs. A repeat finds
    // sAutoloadComplete set and leaves, unless the last status was lack of space, which lets the
    // load run again.
    if (sBootLoadOn && ((!sAutoloadComplete && sBootcheckSuccessful) || IsInsufficientSpace())) {
        // Set before the load starts, so an attempt counts even if it fails.
        sAutoloadComplete = true;
        mRanBase = true;
        FEMemcardStateManager::ProcessEntryPoint();
        return;
    }
    ExitFlow();
}

void WiiMemcardStateManager::HandleBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) {
    // Recorded before the base handler, which ends this flow; the later boot load is a separate
    // flow and reads the static flag. A failed check does not clear an earlier success.
    if (status == 0) sBootcheckSuccessful = true;
    FEMemcardStateManager::HandleBootupCheckDone(status, results);
}

} // namespace Uq::Memcard
