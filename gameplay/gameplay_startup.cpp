// The gameplay singletons made at start-up.
#include "gameplay/gameplay_startup.h"

namespace {
GManager sManager;
GRaceDatabase sRaceDatabase;
GKerblineGame sGame;
GInfractionManager sInfractions;
GCareer sCareer;
} // namespace

void GManager::Init(const char* vaultPack) {
    if (mObj) return;
    sManager.mVaultPack = vaultPack;
    mObj = &sManager;
    GManagerBase::mObj = &sManager;
}

GRaceDatabase* GRaceDatabase::mObj = nullptr;
void GRaceDatabase::Init() { mObj = &sRaceDatabase; }

GKerblineGame* GKerblineGame::mObj = nullptr;
void GKerblineGame::Init() { mObj = &sGame; }

GInfractionManager* GInfractionManager::mObj = nullptr;
void GInfractionManager::Init() { mObj = &sInfractions; }

GCareer* GCareer::mObj = nullptr;
void GCareer::Init() { mObj = &sCareer; }

namespace {
int sMessageAdapterMode = 0;
}
void GIMessageAdapter::Set(int mode) { sMessageAdapterMode = mode; }
int GIMessageAdapter::Get() { return sMessageAdapterMode; }
