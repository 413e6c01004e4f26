// The data-access manager and the pause requests.
#include "data/dal_manager.h"

DALManager gTheDALManager;

namespace {

// The options the renderer reads, until the option records serve them: the
// widescreen option, whether the event is split screen, the best-line option
// of players 0 and 1, and names above cars. All off.
constexpr int kDalWidescreen = 5065, kDalSplitScreen = 3035, kDalBestLine = 5045, kDalNamesAboveCars = 5051;
int sWidescreen = 0, sSplitScreen = 0, sBestLine[2] = {0, 0}, sNamesAboveCars = 0;

int* Slot(int id, int a) {
    switch (id) {
    case kDalWidescreen: return &sWidescreen;
    case kDalSplitScreen: return &sSplitScreen;
    case kDalBestLine: return a == 0 || a == 1 ? &sBestLine[a] : nullptr;
    case kDalNamesAboveCars: return &sNamesAboveCars;
    default: return nullptr;
    }
}

} // namespace

bool DALManager::GetInt(int id, int& value, int a, int, int) const {
    const int* slot = Slot(id, a);
    if (!slot) return false;
    value = *slot;
    return true;
}

bool DALManager::SetInt(int id, int value, int a, int, int) {
    int* slot = Slot(id, a);
    if (!slot) return false;
    *slot = value;
    return true;
}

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
