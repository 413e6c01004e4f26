// The gameplay singletons made at start-up.
#include "gameplay/gameplay_startup.h"

#include "gameplay/objects/map_regions.h"
#include "gameplay/opponents/opponents.h"

#include <new>

namespace {
// The manager lives for the whole run and is never destroyed: at exit its
// vaults would be unloaded into an attribute database already torn down.
alignas(GManager) unsigned char sManagerStorage[sizeof(GManager)];
GInfractionManager sInfractions;
} // namespace

void GManager::Init(const char* vaultPack) {
    if (mObj) return;
    GManager* manager = new (sManagerStorage) GManager(vaultPack);
    mObj = manager;
    GManagerBase::mObj = manager;
    manager->InitializeInternalData();
    manager->InitializeVaults();
    GMapManager::Init();
    GOpponentManager::Init();
    GIMessageAdapter::Init();
}

GInfractionManager* GInfractionManager::mObj = nullptr;
void GInfractionManager::Init() { mObj = &sInfractions; }

