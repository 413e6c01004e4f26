// The data-access manager and the pause requests.
#include "data/dal_manager.h"

DALManager gTheDALManager;

bool DALManager::GetInt(int, int&, int, int, int) const { return false; }
bool DALManager::SetInt(int, int, int, int, int) { return false; }

namespace DALPauseStates {

bool mPauseOnEndOfRender = false;
bool mPaused = false;

namespace {
int sRequests = 0;
}

bool RequestPause(bool) {
    ++sRequests;
    mPauseOnEndOfRender = true;
    return true;
}

void RequestUnPause() {
    if (sRequests > 0) --sRequests;
    mPauseOnEndOfRender = true;
}

void PauseOnEndOfRender() {
    mPauseOnEndOfRender = false;
    mPaused = sRequests > 0;
}

int GetPauseRequests() { return sRequests; }

} // namespace DALPauseStates
