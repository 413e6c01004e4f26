// A gameplay session: from BeginGameplay (objects made, connected, activities
// started) to EndGameplay (objects gone, session state cleared).
#include "foundation/base/setting_registry.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/development_race.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race_status.h"
#include "messages/message_kinds.h"
#include "sim/iface/hook_call.h"
#include "sim/sim/sim_system.h"
#include "world/roads/race_line.h"
#include "platform/os_report.h"

#include <cstdlib>

// Development settings of a race started without the front end.
bool DebugStartWorldActivities = true;
bool SkipFEEnableDebugActivity = false;
char SkipFEForceHubSelectionSet[kSkipFEHubSelectionSetSize] = "";
namespace {
SettingRegistration sSkipFEForceHubSelectionSet("SkipFEForceHubSelectionSet", SkipFEForceHubSelectionSet,
                                                kSkipFEHubSelectionSetSize);
SettingRegistration sDebugStartWorldActivities("DebugStartWorldActivities", DebugStartWorldActivities);
SettingRegistration sSkipFEEnableDebugActivity("SkipFEEnableDebugActivity", SkipFEEnableDebugActivity);
// The race set up without the front end loaded its vaults for the session.
bool sSessionRaceVaults = false;
} // namespace

// SkipFE belongs to start-up, above this layer: read through its registration
// (0 when no one registered it, as in tests).
int SkipFESetting() {
    const SettingRegistration* s = FindSetting("SkipFE");
    if (s == nullptr) return 0;
    char text[32];
    s->Format(text, int(sizeof text));
    return std::atoi(text);
}

void GManagerBase::BeginGameplay() {
    for (unsigned i = 0; i < mNumVaults; ++i)
        if (mVaults[i].IsLoaded()) mVaults[i].CreateGameplayObjects();
    PreConnectRuntimeInstances();
    ConnectRuntimeInstances();
    StartActivities();
    PostStartActivities();
    MEnteringGameplay().Enqueue(Verude::kPortGameplay, 0);
    mInGameplay = true;
}

void GManagerBase::EndGameplay() {
    PreDestroyGameplayObjects();
    for (unsigned i = 0; i < mNumVaults; ++i)
        if (mVaults[i].IsLoaded()) mVaults[i].DestroyGameplayObjects();
    PreClearSessionData();
    ClearAllSessionData();
    PostClearSessionData();
    ResetLongestProbeRun();
    mInGameplay = false;
}

void GManager::PreBeginGameplay() {
    if (mStartupRaceHash == 0) return;
    if (GRaceDatabase* db = GRaceDatabase::mObj) {
        GRaceCustom* custom = db->AllocCustomRace(db->GetRaceFromHash(mStartupRaceHash));
        // A hash naming no race makes no custom race: then there is no startup race.
        if (custom) {
            db->SetStartupRace(custom, GRace::kRaceContext_Career);
            db->FreeCustomRace(custom);
        }
    }
    mStartupRaceHash = 0;
}

void GManager::PostClearSessionData() {
    Sim::Call(gIconWorldCalls.mRemoveSectionActivateCallback, &GManager::NotifyCollisionPackLoaded);
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->ClearStartupRace();
    Sim::Call(gSessionWorldCalls.mApplyTimeOfDayTickOver);
}

void GManager::NotifyVaultLoaded(GVault* vault) {
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->NotifyVaultLoaded(vault);
}

void GManager::NotifyVaultUnloading(GVault* vault) {
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->NotifyVaultUnloading(vault);
}

void GManager::BeginGameplay() {
    mReturnedFromFrontEnd = false;
    GLoadCareerForSession();
    if (GKerblineGame* game = GKerblineGame::mObj) game->BeginGameplay();
    GManagerBase::BeginGameplay();
    OSReport("gameplay: begun over %u vaults\n", GetNumVaults());
    // A callback may add another; that one waits for the next session.
    const unsigned n = mNumRestartCallbacks;
    mNumRestartCallbacks = 0;
    RestartCallback callbacks[kMaxRestartCallbacks];
    for (unsigned i = 0; i < n; ++i) callbacks[i] = mRestartCallbacks[i];
    for (unsigned i = 0; i < n; ++i) callbacks[i]();
    const GRaceDatabase* db = GRaceDatabase::mObj;
    if ((!db || !db->GetStartupRace()) && GRaceStatus::fObj) GRaceStatus::fObj->SetRoaming();
    if (gRacePrepareCalls.mStartNewGamePlay) gRacePrepareCalls.mStartNewGamePlay(); // the sound of a new run
    // Without the front end a hub named by its id stands in for the one the
    // player would have chosen.
    if (SkipFESetting() == 1 && SkipFEForceHubSelectionSet[0] != '\0')
        if (GKerblineGame* game = GKerblineGame::mObj) {
            if (game->ForceHubForSkipFE(SkipFEForceHubSelectionSet)) {
                const GTier* tier = game->GetCurrentTier();
                OSReport("skip-fe start: hub \"%s\" is current, tier %08x\n", SkipFEForceHubSelectionSet,
                         tier ? tier->GetCollectionKey() : 0u);
            } else {
                OSReport("skip-fe start: no hub has the id \"%s\"\n", SkipFEForceHubSelectionSet);
            }
        }
    // The startup race, however it was chosen (the front end's career, a race
    // the world starts, a development start), is laid on the roads, so its
    // route, barriers and volumes are there to drive; without the front end
    // and without one the disc's first race stands in. Its vaults come in for
    // it and go with the session.
    const bool startupRace = db && db->GetStartupRace();
    if ((startupRace || SkipFESetting() != 0) && db && GRaceStatus::fObj && db->GetStaticRaceCount() > 0) {
        GRaceParameters* race = db->GetStartupRace() ? db->GetStartupRace() : db->GetRaceParameters(0);
        race->BlockUntilLoaded();
        sSessionRaceVaults = true;
        const bool laid = GRaceStatus::fObj->SetUpRaceOnRoads(race);
        // No script runs the disc's first race: it is raced once its AI racers are there.
        if (laid && !db->GetStartupRace()) GDevelopmentRace::Arm(race);
    }
}

void GManager::EndGameplay() {
    if (GKerblineGame* game = GKerblineGame::mObj) game->EndGameplay();
    GManagerBase::EndGameplay();
    GDevelopmentRace::Disarm();
    if (sSessionRaceVaults) {
        sSessionRaceVaults = false;
        UnloadTransientVaults(nullptr, 0, GVault::kSlot1 | GVault::kSlot2 | GVault::kSlot3 | GVault::kSlotRaceBin);
        if (WRaceLineManager::mInstance != nullptr) {
            WRaceLineManager::mInstance->UnloadCurrentRaceLine();
            OSReport("gameplay: race line dropped\n");
        }
    }
    GIMessageAdapter::Clear();
    OSReport("gameplay: ended\n");
}

void GManager::StartActivities() {
    bool startWorld = SkipFESetting() != 0 ? DebugStartWorldActivities : true;
    GRaceDatabase* db = GRaceDatabase::mObj;
    GRaceCustom* startup = db ? db->GetStartupRace() : nullptr;
    GRaceStatus* status = GRaceStatus::fObj;
    GRaceBin* bin = status ? status->GetCurrentBin() : nullptr;
    bool binMismatch = false;
    if (startup) {
        if (GActivity* a = startup->GetActivity()) a->Run();
        if (status) status->SetRaceContext(db->GetStartupRaceContext());
        if (db->GetStartupRaceContext() != GRace::kRaceContext_Career) startWorld = false;
        // The bin a startup race belongs to is the one its parent collection names.
        if (bin && startup->GetIndex() && startup->GetIndex()->mParentCollectionKey != bin->GetCollectionKey())
            binMismatch = true;
    }
    if (startWorld) {
        StartWorldActivities(startup == nullptr);
        if (!binMismatch) StartBinActivity(bin);
    }
    if (SkipFEEnableDebugActivity) StartDebugActivities();
}

void GManager::StartDebugActivities() {
    for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance())
        if (it.GetInstance()->DebugActivity()) it.GetInstance()->Run();
}

void GManager::StartRaceFromInGame(u32 raceHash) {
    GRaceDatabase* db = GRaceDatabase::mObj;
    StartRaceActivityFromInGame(db ? db->GetRaceFromHash(raceHash) : nullptr);
}

void GManager::StartRaceActivityFromInGame(GRaceParameters* race) {
    if (!race) return;
    race->BlockUntilLoaded();
    // A race's activity still running from its last start (a heat before)
    // starts over: running it alone would leave it where it was.
    if (GActivity* a = GRuntimeInstance::FindObject<GActivity>(race->GetCollectionKey())) {
        a->Reset();
        a->Run();
    }
}

// ---- Warp to a marker ---------------------------------------------------------------

constinit GWarpCalls gWarpCalls;
constinit GSessionWorldCalls gSessionWorldCalls;

bool GManager::WarpToMarker(u32 markerKey, bool restoreProps) {
    const GRaceStatus* status = GRaceStatus::fObj;
    if (!status || !status->IsFreeRoaming() || mWarpPending) return false;
    const GRuntimeInstance* target = FindInstance(markerKey);
    if (!target) return false;
    UMath::Vector3 position, direction;
    GetGameplayPlacement(*target, position, direction);
    Sim::Call(gWarpCalls.mEnableZoneSwitching);
    Sim::SetStream(position, false);
    if (gWarpCalls.mPlacePlayerCar) gWarpCalls.mPlacePlayerCar(position, direction, false);
    mWarpTarget = markerKey;
    mWarpRestoreProps = restoreProps;
    mWarpPending = true;
    return true;
}

void GManager::NotifyWorldService() {
    if (!mWarpPending) return;
    if (gWarpCalls.mIsLoadingInProgress && gWarpCalls.mIsLoadingInProgress()) return;
    if (mWarpTarget != 0) {
        if (const GRuntimeInstance* target = FindInstance(mWarpTarget); target && gWarpCalls.mPlacePlayerCar) {
            UMath::Vector3 position, direction;
            GetGameplayPlacement(*target, position, direction);
            gWarpCalls.mPlacePlayerCar(position, direction, true);
        }
        mWarpTarget = 0;
        if (mWarpRestoreProps) {
            Sim::Call(gWarpCalls.mRestoreProps);
            Sim::Call(gWarpCalls.mDisengageGPS);
        }
    }
    // A warp that restored the props ends here too: a pending flag nothing
    // clears would hold the simulation and the cameras for good.
    mWarpPending = false;
    mWarpRestoreProps = false;
}

void GManager::StartWorldActivities(bool freeRoam) {
    for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) {
        GActivity* a = it.GetInstance();
        bool start = a->AutoStart();
        if (a->FreeRoamOnly() && !freeRoam) {
            start = false;
        } else if (a->DebugActivity()) {
            start = false;
        } else {
            for (unsigned i = 0; i < mNumRestartActivities; ++i)
                if (mRestartActivities[i] == a->GetCollection()) start = true;
        }
        if (start) a->Run();
    }
    mNumRestartActivities = 0;
}

bool GManager::AddRestartActivity(u32 collectionKey) {
    if (mNumRestartActivities >= kMaxRestartActivities) return false;
    mRestartActivities[mNumRestartActivities++] = collectionKey;
    return true;
}

void GManager::RemoveRestartActivity(u32 collectionKey) {
    for (unsigned i = 0; i < mNumRestartActivities; ++i) {
        if (mRestartActivities[i] != collectionKey) continue;
        for (unsigned j = i + 1; j < mNumRestartActivities; ++j) mRestartActivities[j - 1] = mRestartActivities[j];
        --mNumRestartActivities;
        return;
    }
}

bool GManager::AddRestartCallback(RestartCallback callback) {
    if (callback == nullptr || mNumRestartCallbacks >= kMaxRestartCallbacks) return false;
    mRestartCallbacks[mNumRestartCallbacks++] = callback;
    return true;
}
