// The manager's own set-up and reset, and the heap steps of this game.
#include "gameplay/manager/gmanager.h"

#include "foundation/memory/heap.h"
#include "gameplay/gameplay_format.h"
#include "sim/attrib/database.h"

#include <cstring>

// Sets up, resets and tears down the manager's shared storage. Initialization allocates the state
// store, then runs the reset; the per-tick update only advances the timers. GManager supplies both
// allocations from one zero-filling helper.
GManagerBase* GManagerBase::mObj = nullptr;
GManager* GManager::mObj = nullptr;

GManagerBase::~GManagerBase() {
    DestroyVaults();
    ReleaseInstanceMap();
    ReleaseObjectStateStorage();
    // Destroying another manager leaves the current pointer alone.
    if (mObj == this) mObj = nullptr;
}

void GManagerBase::InitializeInternalData() {
    Attrib::Database* db = Attrib::Database::Get();
    mGameplayClass = db ? db->GetClass(Gameplay::kClassKey) : nullptr;
    AllocateObjectStateStorage();
    // Must follow the allocation, because the reset takes the store's top from its base.
    ResetAllGameplayData();
}

void GManagerBase::ResetAllGameplayData() {
    mPersistent.Clear();
    mSession.Clear();
    mStateTop = mStateBase;
    ResetTimers();
}

void GManagerBase::Update(float seconds) { UpdateTimers(seconds); }

namespace {
void* ZeroedHeapBlock(unsigned bytes) {
    // A request for 0 bytes still allocates 16.
    void* p = bMalloc(int(bytes ? bytes : 16), 0);
    std::memset(p, 0, bytes);
    return p;
}
} // namespace

void* GManager::AllocateInstanceMap(unsigned bytes) { return ZeroedHeapBlock(bytes); }
void* GManager::AllocateObjectStateBuffer(unsigned bytes) { return ZeroedHeapBlock(bytes); }
