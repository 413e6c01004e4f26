// The boot flow's least form: each node is taken in its own update and
// printed, so a run shows where the boot sequence stands.
#include "fe/ui/fe_boot_flow.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/system_screens.h"
#include "platform/os_report.h"

namespace {
int sState = FEBootFlowStateManager::kNotStarted;
bool sStarted = false;
int sMoviesAtStart = 0;
int sUpdatesAtStart = 0;
} // namespace

void FEBootFlowStateManager::Start() {
    if (sStarted) return;
    sStarted = true;
    if (gFESkipBootFlow && gFESkipBootFlow()) {
        sState = kDone;
        return;
    }
    sState = kBlackScreen;
    OSReport("boot flow: black screen\n");
}

void FEBootFlowStateManager::Update() {
    switch (sState) {
    case kBlackScreen:
        sState = kBumperMovie;
        sMoviesAtStart = FEStateManager::sMoviesCompleted;
        sUpdatesAtStart = FEManager::mInstance ? FEManager::mInstance->GetUpdates() : 0;
        OSReport("boot flow: movie %s\n", kBumperMovieName);
        if (gFEStartMovie) gFEStartMovie(kBumperMovieName);
        else FEStateManager::MovieComplete();
        break;
    case kBumperMovie:
        if (FEStateManager::sMoviesCompleted == sMoviesAtStart) break;
        OSReport("boot flow: movie %s ended after %d front-end updates\n", kBumperMovieName,
                 (FEManager::mInstance ? FEManager::mInstance->GetUpdates() : 0) - sUpdatesAtStart);
        sState = kLockoutRelease;
        break;
    case kLockoutRelease:
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->CancelLockout(kStartupLockout);
        OSReport("boot flow: the Home menu may open; no further boot screens yet\n");
        sState = kDone;
        break;
    default:
        break;
    }
}

int FEBootFlowStateManager::GetState() { return sState; }
bool FEBootFlowStateManager::IsRunning() { return sState != kNotStarted && sState != kDone; }
void FEBootFlowStateManager::ResetForTests() {
    sState = kNotStarted;
    sStarted = false;
}
