// The data-access manager and the pause requests.
#include "data/dal_manager.h"

#include "foundation/base/setting_registry.h"

DALManager gTheDALManager;

namespace {

// The options the renderer reads, until the option records serve them: the
// widescreen option, whether the event is split screen, the best-line option
// of players 0 and 1, and names above cars. All off.
constexpr int kDalWidescreen = 5065, kDalSplitScreen = 3035, kDalBestLine = 5045, kDalNamesAboveCars = 5051;
int sWidescreen = 0, sSplitScreen = 0, sBestLine[2] = {0, 0}, sNamesAboveCars = 0;
// Player 1's best-line option from the command line (--set HUDBestLineOn=1).
SettingRegistration sBestLineSetting("HUDBestLineOn", sBestLine[0], 0, 1);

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

bool DALManager::GetInt(int id, int& value, int a, int b, int c) const {
    if (const Served* s = FindServed(id)) {
        value = s->mValue;
        return true;
    }
    const int* slot = Slot(id, a);
    if (!slot) {
        const Interface* i = InterfaceFor(id);
        return i && i->mGetInt && i->mGetInt(id, value, a, b, c);
    }
    value = *slot;
    return true;
}

bool DALManager::SetInt(int id, int value, int a, int b, int c) {
    if (Served* s = FindServed(id)) {
        s->mValue = value;
        return true;
    }
    int* slot = Slot(id, a);
    if (!slot) {
        const Interface* i = InterfaceFor(id);
        return i && i->mSetInt && i->mSetInt(id, value, a, b, c);
    }
    *slot = value;
    return true;
}

bool DALManager::RegisterInterface(int block, const Interface* source) {
    if (block < 0 || block >= kMaxBlocks) return false;
    mInterfaces[block] = source;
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
