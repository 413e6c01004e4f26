// The data-access manager and the pause requests.
#include "data/dal_manager.h"

DALManager gTheDALManager;

bool DALManager::GetInt(int id, int& value, int, int, int) const {
    const Served* s = FindServed(id);
    if (!s) return false;
    value = s->mValue;
    return true;
}

bool DALManager::SetInt(int id, int value, int, int, int) {
    Served* s = FindServed(id);
    if (!s) return false;
    s->mValue = value;
    return true;
}

bool DALManager::ServeInt(int id, int value) {
    if (Served* s = FindServed(id)) {
        s->mValue = value;
        return true;
    }
    if (mServedCount >= kMaxServed) return false;
    mServed[mServedCount++] = Served{id, value};
    return true;
}

void DALManager::Unserve(int id) {
    for (int i = 0; i < mServedCount; ++i)
        if (mServed[i].mID == id) {
            mServed[i] = mServed[--mServedCount];
            return;
        }
}

DALManager::Served* DALManager::FindServed(int id) {
    for (int i = 0; i < mServedCount; ++i)
        if (mServed[i].mID == id) return &mServed[i];
    return nullptr;
}

const DALManager::Served* DALManager::FindServed(int id) const {
    return const_cast<DALManager*>(this)->FindServed(id);
}

namespace DALPauseStates {

bool mPauseOnEndOfRender = false;
bool mPaused = false;
bool mbOnlinePause = false;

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
