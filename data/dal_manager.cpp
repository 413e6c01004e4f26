// The data-access manager and the pause requests.
#include "data/dal_manager.h"

DALManager gTheDALManager;

bool DALManager::GetInt(int id, int& value, int, int, int) const {
    for (const Served& s : mServed)
        if (s.mUsed && s.mId == id) {
            value = s.mValue;
            return true;
        }
    return false;
}

bool DALManager::SetInt(int id, int value, int, int, int) {
    for (Served& s : mServed)
        if (s.mUsed && s.mId == id) {
            s.mValue = value;
            return true;
        }
    return false;
}

void DALManager::ServeInt(int id, int value) {
    for (Served& s : mServed)
        if (s.mUsed && s.mId == id) {
            s.mValue = value;
            return;
        }
    for (Served& s : mServed)
        if (!s.mUsed) {
            s = Served{id, value, true};
            return;
        }
}

void DALManager::StopServing(int id) {
    for (Served& s : mServed)
        if (s.mUsed && s.mId == id) s = Served{};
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
