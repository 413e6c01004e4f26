// The boot flow's least form: each node is taken in its own update and
// printed, so a run shows where the boot sequence stands; and the main menu
// flow's, which hands straight back.
#include "fe/ui/fe_boot_flow.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/system_screens.h"
#include "platform/os_report.h"

FEBootFlowStateManager* FEBootFlowStateManager::sInstance = nullptr;

namespace {
int sLastNode = FEBootFlowStateManager::kNotStarted;
} // namespace

FEBootFlowStateManager::FEBootFlowStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint) {
    sInstance = this;
}

FEBootFlowStateManager::~FEBootFlowStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

FEBootFlowStateManager* FEBootFlowStateManager::CreateInstance(FEStateManager* parent, int entryPoint) {
    return new FEBootFlowStateManager(parent, entryPoint);
}

void FEBootFlowStateManager::Start() {
    mNode = sLastNode = kBlackScreen;
    Push(kBlackScreenPackage, kBlackScreen); // under the movies, and over the front end until the boot is done
    OSReport("boot flow: black screen\n");
}

void FEBootFlowStateManager::Update() {
    if (sInstance && sInstance->IsActive()) sInstance->Step();
}

void FEBootFlowStateManager::Step() {
    switch (mNode) {
    case kBlackScreen:
        // The saved data is checked at start, under the black screen: once it
        // is up, so that the check's flow, leaving, does not take it down.
        if (gFEMakeMemcardFlow && !mMemcardCheckDone) {
            if (mScreenCount == 0) break;
            if (FEStateManager* check = gFEMakeMemcardFlow(this, kMemcardStartupEntry)) {
                mNode = kMemcardCheck;
                OSReport("boot flow: memory-card check\n");
                PushChildManager(check, kMemcardCheck);
                break;
            }
        }
        StartBumperMovie();
        break;
    case kMemcardCheck:
        if (mMemcardCheckDone) StartBumperMovie();
        break;
    case kBumperMovie:
        if (FEStateManager::sMoviesCompleted == mMoviesAtStart) break;
        OSReport("boot flow: movie %s ended after %d front-end updates\n", kBumperMovieName,
                 (FEManager::mInstance ? FEManager::mInstance->GetUpdates() : 0) - mUpdatesAtStart);
        mNode = kLockoutRelease;
        ChangeState(kLockoutRelease);
        break;
    case kLockoutRelease:
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->CancelLockout(kStartupLockout);
        OSReport("boot flow: the Home menu may open; no further boot screens yet\n");
        mNode = kDone;
        ChangeState(kDone);
        Exit(0, true); // the black screen leaves first
        break;
    default:
        break;
    }
    sLastNode = mNode;
}

void FEBootFlowStateManager::StartBumperMovie() {
    mNode = kBumperMovie;
    mMoviesAtStart = FEStateManager::sMoviesCompleted;
    mUpdatesAtStart = FEManager::mInstance ? FEManager::mInstance->GetUpdates() : 0;
    ChangeState(kBumperMovie);
    OSReport("boot flow: movie %s\n", kBumperMovieName);
    if (gFEStartMovie) gFEStartMovie(kBumperMovieName);
    else FEStateManager::MovieComplete();
}

void FEBootFlowStateManager::HandleChildFlowDone(int exitCode) {
    if (mNode != kMemcardCheck) return;
    OSReport("boot flow: memory-card check ended with %d\n", exitCode);
    mMemcardCheckDone = true;
}

int FEBootFlowStateManager::GetState() { return sLastNode; }
bool FEBootFlowStateManager::IsRunning() { return sInstance && sInstance->IsActive() && sInstance->mNode != kDone; }

FEStateManager* FEMainStateManager::CreateMainStateManager(FEStateManager* parent, int entryPoint) {
    return new FEMainStateManager(parent, entryPoint);
}

void FEMainStateManager::Start() {
    ChangeState(kExitStay);
    Exit(kExitStay, false);
}
