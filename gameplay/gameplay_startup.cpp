// The gameplay singletons made at start-up.
#include "gameplay/gameplay_startup.h"

#include "gameplay/career/career.h"
#include "gameplay/objects/map_regions.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/opponents/race_records.h"
#include "save/binary_savables.h"
#include "save/session_career.h"

#include <new>

namespace {
// The manager lives for the whole run and is never destroyed: at exit its
// vaults would be unloaded into an attribute database already torn down.
alignas(GManager) unsigned char sManagerStorage[sizeof(GManager)];
GInfractionManager sInfractions;
bool sCareerOpen = false; // the career file was read (or found missing) this run

void InstallSaveCalls() {
    gGameplaySaveCalls.mSerialize = [](unsigned char* buffer, unsigned size) {
        return GManager::mObj != nullptr && GManager::mObj->SerializeGameplayData(buffer, size);
    };
    gGameplaySaveCalls.mDeserialize = [](unsigned char* buffer, unsigned size) {
        return GManager::mObj != nullptr && GManager::mObj->DeserializeGameplayData(buffer, size);
    };
    gGameplaySaveCalls.mReset = [] {
        if (GCareer::mObj) GCareer::mObj->ResetCareerData();
        if (GManager::mObj) GManager::mObj->ResetAllGameplayData();
    };
    // The race statistics are saved only where a race database exists.
    GRaceDataSaveCalls& r = gRaceDataSaveCalls;
    r.mHasRaceDatabase = [] { return GRaceDatabase::mObj != nullptr && GRaceStatistics::mObj != nullptr; };
    r.mGetCount = [] { return GRaceStatistics::mObj->GetCount(); };
    r.mGetSaveSize = [] { return GRaceStatistics::mObj->GetSaveSize(); };
    r.mSave = [](unsigned char*& cursor, unsigned count) { GRaceStatistics::mObj->Save(cursor, count); };
    r.mLoad = [](const unsigned char*& cursor, unsigned count, unsigned size) {
        return GRaceStatistics::mObj->Load(cursor, count, size);
    };
    r.mReset = [] {
        if (GRaceStatistics::mObj) GRaceStatistics::mObj->Reset();
    };
}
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
    // Both live for the run: the movie queue and its played list are carried
    // from race to race and saved with the career.
    GMoviePlayer::Initialize();
    GPresentationController::Init();
    InstallSaveCalls();
    Uq::Memcard::MakeBinarySavables();
}

void GLoadCareerForSession() {
    const GRaceDatabase* db = GRaceDatabase::mObj;
    if (sCareerOpen || db == nullptr || db->GetStartupRace() == nullptr ||
        db->GetStartupRaceContext() != GRace::kRaceContext_Career)
        return;
    sCareerOpen = true;
    // A missing file is a new career: the records keep the defaults start-up gave them.
    Uq::Memcard::SessionCareer::Load();
}

bool GSaveCareerIfOpen() { return sCareerOpen && Uq::Memcard::SessionCareer::Save(); }

GInfractionManager* GInfractionManager::mObj = nullptr;
void GInfractionManager::Init() { mObj = &sInfractions; }

