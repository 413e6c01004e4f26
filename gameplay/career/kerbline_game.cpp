// The game-mode root: the career map's hubs and tiers, the custom hubs made
// from their template, the current hub and tier, and the root's save block.
#include "gameplay/career/kerbline_game.h"

#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "fe/ui/fe_chyron.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/setting_registry.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/career/race_stats.h"
#include "gameplay/gameplay_format.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/object_block.h"
#include "gameplay/objects/activities.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race_status.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "script/runtime/lua_bindery.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/nis_event_calls.h"

#include <cstring>
#include <new>

// Keeps the one game object and runs the career through it: Init builds the hub list, then the
// tiers that link to those hubs, then gives the custom hubs their tier, and Shutdown undoes it.
// Choosing a hub also sets its tier and track number, and either queues the hub's activity for a
// restart or runs it at once. StartNewCareer, ForceHubForSkipFE and DDayFlowDone set the current
// hub directly and skip parts of that path. Custom hub activities live from BeginGameplay to
// EndGameplay, while track records and movie flags go through Save and Load.
GKerblineGame* GKerblineGame::mObj = nullptr;
// Lets DDayFlowDone act once per career; StartNewCareer lowers it again.
bool GKerblineGame::sDDayFlowDone = false;
// When true, StartNewCareer goes straight to DDayFlowDone instead of setting up the opening race.
bool SkipCareerIntro = false;
namespace {
SettingRegistration sSkipCareerIntro("SkipCareerIntro", SkipCareerIntro);
} // namespace

namespace {
// "crnr"'s hub_id text lives as long as the program.
constexpr const char kCrnrName[] = "crnr";

// Null when there is no database or no such class; the list builders then report 0 entries.
Attrib::Class* GameplayClass() {
    const Attrib::Database* db = Attrib::Database::Get();
    return db ? db->GetClass(Gameplay::kClassKey) : nullptr;
}

// May be null, so callers test it before use.
GManager* Manager() { return GManager::mObj; }
} // namespace

namespace {
// The front end reads the current hub and chooses one by id 14001.
bool GetHubInt(int id, int& value, int, int, int) {
    // False means the id was not answered here. Having no current hub is still an answer: the
    // value is 0 and the result true.
    if (id != DALIds::kCurrentHub || !GKerblineGame::mObj) return false;
    const GHub* hub = GKerblineGame::mObj->GetCurrentHub();
    value = hub ? int(hub->GetCollection()) : 0;
    return true;
}
bool SetHubInt(int id, int value, int, int, int) {
    GKerblineGame* game = GKerblineGame::mObj;
    if (id != DALIds::kCurrentHub || !game) return false;
    GIMessageAdapter::Set(1);
    // Keys pass through the front end as int; one above 0x7FFFFFFF arrives negative and the cast
    // restores it. A key no hub has gives null, which clears the current hub.
    game->SetCurrentHub(game->GetHub(u32(value)));
    return true;
}
constexpr DALManager::Interface kHubInterface{&GetHubInt, &SetHubInt};
} // namespace

void GKerblineGame::Init() {
    if (mObj) return;
    // Its texts (the custom hubs' names) are held by 4-byte slots: low memory.
    mObj = new (bMalloc(int(sizeof(GKerblineGame)), 0)) GKerblineGame();
    // Interfaces are registered by the id's thousands: 14001 / 1000 is 14. Other ids of that
    // thousand come here too, which is why both functions test the id.
    gTheDALManager.RegisterInterface(DALIds::kCurrentHub / 1000, &kHubInterface);
}

void GKerblineGame::Shutdown() {
    if (!mObj) return;
    // Taken out before the object goes, so the front end can't reach a half-destroyed game. mObj
    // itself is cleared last.
    gTheDALManager.RegisterInterface(DALIds::kCurrentHub / 1000, nullptr);
    // The object was built by placement new in bMalloc memory, so it needs an explicit destructor
    // call and bFree, not delete.
    mObj->~GKerblineGame();
    bFree(mObj);
    mObj = nullptr;
}

// mObj is still null while this runs, because Init assigns it only after construction; code called
// from here can't find the game through it. The hub list must come before the tier list, and both
// before SetCustomHubsTiers, which looks up entries in each.
GKerblineGame::GKerblineGame() {
    GHub::mHubSimHelper = this;
    GMoviePlayer::sPlayCareerMovieProc = &GKerblineGame::ShouldPlayCareerMovie;
    bServiceFileSystem();
    BuildHubList();
    bServiceFileSystem();
    BuildTierList();
    bServiceFileSystem();
    SetCustomHubsTiers();
    bServiceFileSystem();
    mHubBinder = GameModeBinderFactory::CreateInstance(GameModeKeys::kLuaHubBinder, this);
    mTierBinder = GameModeBinderFactory::CreateInstance(GameModeKeys::kLuaTierBinder, this);
    mRaceParametersBinder = GameModeBinderFactory::CreateInstance(GameModeKeys::kLuaRaceParametersBinder, this);
    mRaceStats = new GKerblineRaceStats();
    GKerblineAchievments::Init();
}

// The custom hubs' activities must end before ReleaseHubList lets go of the collections they were
// made from.
GKerblineGame::~GKerblineGame() {
    delete mRaceParametersBinder;
    delete mTierBinder;
    delete mHubBinder;
    delete mRaceStats;
    GKerblineAchievments::Shutdown();
    EndGameplay();
    ReleaseTierList();
    ReleaseHubList();
    // Cleared only if it still points here, so another helper installed since then stays.
    if (GHub::mHubSimHelper == this) GHub::mHubSimHelper = nullptr;
    GMoviePlayer::sPlayCareerMovieProc = nullptr;
}

// ---- Lists -------------------------------------------------------------------------

bool GKerblineGame::CollectionIsHub(const Attrib::Gen::gameplay& c) {
    // Only the direct parent counts; a collection further down the tree is not a hub.
    const Attrib::Collection* parent = Attrib::GetCollectionParent(c.GetConstCollection());
    return parent && Attrib::GetCollectionKey(parent) == GameModeKeys::kHubParent;
}

bool GKerblineGame::CollectionIsTier(const Attrib::Gen::gameplay& c) {
    const Attrib::Collection* parent = Attrib::GetCollectionParent(c.GetConstCollection());
    return parent && Attrib::GetCollectionKey(parent) == GameModeKeys::kTierParent;
}

// Called twice by BuildHubList: with null it counts the hubs, with an array it constructs them in
// place. Both passes must see the same collections, so the custom hubs are made in the first one
// and counted there; made later, they would overrun the array sized from that count.
unsigned GKerblineGame::StoreHubList(GHub* array) {
    Attrib::Class* cls = GameplayClass();
    if (!cls) return 0;
    const Attrib::Gen::gameplay templ(GameModeKeys::kCustomHubTemplate, 0);
    for (int i = 0; i < kNumCustomHubs; ++i) {
        const bool crnr = i == kNumCustomHubs - 1;
        // The names are "ctm0", "ctm1" and so on, with the last slot using the fixed "crnr". They
        // are written into members, so the text outlives this call.
        if (!crnr) bSNPrintf(mCustomHubNames[i], int(sizeof mCustomHubNames[i]), "ctm%d", i);
        // A nonzero key means the hub was made by an earlier pass; making it again would add a
        // second collection.
        if (mCustomHubKeys[i] != 0 || !templ.IsValid()) continue;
        const char* name = crnr ? kCrnrName : mCustomHubNames[i];
        GHub made(&templ, name);
        if (made.IsValid()) {
            // The local GHub goes at the end of the block, but its collection stays in the class
            // under this key. The flag records that ReleaseHubList has to release it.
            mCustomHubKeys[i] = made.GetCollection();
            mMadeCustomHub[i] = true;
        }
    }
    // The map holds pointers into the array, so it is emptied on each pass and filled only when
    // there is an array.
    mHubSet.clear();
    unsigned n = 0;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        if (!CollectionIsHub(Attrib::Gen::gameplay(k, 0))) continue;
        if (array) {
            GHub* hub = new (&array[n]) GHub(k);
            mHubSet[k] = hub;
        }
        ++n;
    }
    return n;
}

// Counts or constructs like StoreHubList, but also links hubs to tiers, so the hub list must
// already be built.
unsigned GKerblineGame::StoreTierList(GTier* array) {
    Attrib::Class* cls = GameplayClass();
    if (!cls) return 0;
    unsigned n = 0;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        if (!CollectionIsTier(Attrib::Gen::gameplay(k, 0))) continue;
        if (array) {
            GTier* tier = new (&array[n]) GTier(k);
            // A hub key that isn't in the list is skipped. If two tiers name one hub, the later
            // tier keeps it.
            for (unsigned i = 0; i < tier->GetNumHubs(); ++i)
                if (GHub* hub = GetHub(tier->GetHubKey(i))) hub->SetTier(tier);
        }
        ++n;
    }
    return n;
}

void GKerblineGame::BuildHubList() {
    const unsigned n = StoreHubList(nullptr);
    if (n == 0) return;
    // Raw memory only; the second pass runs the constructors. It must not move afterwards, since
    // the map, the tiers' callers and mCurrentHub use pointers into it.
    mHubs = static_cast<GHub*>(bMalloc(int(sizeof(GHub) * n), 0));
    mHubCount = StoreHubList(mHubs);
}

void GKerblineGame::BuildTierList() {
    const unsigned n = StoreTierList(nullptr);
    if (n == 0) return;
    mTiers = static_cast<GTier*>(bMalloc(int(sizeof(GTier) * n), 0));
    mTierCount = StoreTierList(mTiers);
}

void GKerblineGame::ReleaseHubList() {
    // Emptied first, so no lookup can return a hub that is being destroyed.
    mHubSet.clear();
    for (unsigned i = 0; i < mHubCount; ++i) {
        // The hub's writer is owned here and has to be fetched while the hub still exists.
        delete mHubs[i].GetWriter();
        mHubs[i].~GHub();
    }
    if (mHubs) bFree(mHubs);
    mHubs = nullptr;
    mHubCount = 0;
    mCurrentHub = nullptr;
    // The custom collections were made for the run; the class lets them go with it.
    for (int i = 0; i < kNumCustomHubs; ++i) {
        // Only collections this object made are released; one that is already gone is passed over.
        if (mMadeCustomHub[i])
            if (Attrib::Collection* c = Attrib::FindCollection(Gameplay::kClassKey, mCustomHubKeys[i])) c->Release();
        mMadeCustomHub[i] = false;
        // Key 0 marks the slot as not made, so a later StoreHubList would build it again.
        mCustomHubKeys[i] = 0;
    }
}

void GKerblineGame::ReleaseTierList() {
    for (unsigned i = 0; i < mTierCount; ++i) mTiers[i].~GTier();
    if (mTiers) bFree(mTiers);
    mTiers = nullptr;
    mTierCount = 0;
    mCurrentTier = nullptr;
}

// Runs after StoreTierList, so for the custom hubs this tier replaces one linked there. Indices
// without a hub are skipped.
void GKerblineGame::SetCustomHubsTiers() {
    GTier* tier = GetTier(GameModeKeys::kCustomHubTier);
    for (int i = -1; i <= 4; ++i)
        if (GHub* hub = GetCustomHubFromIndex(i)) hub->SetTier(tier);
}

// Null for an unknown key; callers rely on that instead of checking first.
GHub* GKerblineGame::GetHub(unsigned long key) const {
    auto it = mHubSet.find(u32(key));
    return it == mHubSet.end() ? nullptr : it->second;
}

GTier* GKerblineGame::GetTier(unsigned long key) const {
    for (unsigned i = 0; i < mTierCount; ++i)
        if (mTiers[i].GetCollectionKey() == u32(key)) return &mTiers[i];
    return nullptr;
}

int GKerblineGame::GetCustomHubIndexFromKey(unsigned long key) const {
    // A custom slot that was never made has key 0, so a search for 0 could otherwise match it.
    if (key == 0) return int(kNoCustomIndex);
    for (int i = -1; i <= 4; ++i)
        if (GetCustomHubKeyFromIndex(i) == u32(key)) return i;
    return int(kNoCustomIndex);
}

// Searches each track's children for the layout and returns the first track that holds it, or 0
// when none does.
u32 GKerblineGame::GetTrackFromTrackLayout(unsigned long layoutKey) const {
    const Attrib::Gen::gameplay tracks(GameModeKeys::kTracks, 0);
    for (unsigned t = 0; t < tracks.Num_Children(); ++t) {
        const u32 trackKey = tracks.Children(t);
        const Attrib::Gen::gameplay track(trackKey, 0);
        for (unsigned l = 0; l < track.Num_Children(); ++l)
            if (track.Children(l) == u32(layoutKey)) return trackKey;
    }
    return 0;
}

// ---- Current hub and tier ----------------------------------------------------------

int GKerblineGame::TrackNumberOf(const GHub* hub) const {
    // The track's collection lives in a transient vault that only a look at
    // the hub's events loads in the front end. A resumed career's hub is made
    // current before anything has looked, and read without its vault the
    // region is 0, a track number the track table does not hold: the hub's
    // first race brings its track's vault in as a look at it would.
    if (!Attrib::Gen::gameplay(hub->GetTrack(), 0).IsValid() && GRaceDatabase::mObj)
        if (GRaceParameters* race = GRaceDatabase::mObj->GetRaceFromKey(hub->GetEventKey(0, true))) race->EnsureLoaded();
    // Opened anew, because the handle tested above may have been made before the vault was loaded.
    const Attrib::Gen::gameplay track(hub->GetTrack(), 0);
    // Region 7 gives track number 1007.
    return track.Value<s32>(HubKeys::kTrackRegion) + 1000;
}

// Returns true only when a track reload was started. False covers the rest: no hub, the front end,
// or a hub on the track already in use. Passing null leaves the current tier as it was.
bool GKerblineGame::SetCurrentHub(GHub* hub) {
    GManager* m = Manager();
    // The old hub's activity must leave the restart list while mCurrentHub still names it.
    if (mCurrentHub && m) m->RemoveRestartActivity(mCurrentHub->GetCollection());
    mCurrentHub = hub;
    if (!hub) {
        if (m) m->SetFreeRoamStartMarker(0);
        return false;
    }
    SetCurrentTier(hub->GetTier());
    hub->Prepare();
    if (m) m->SetFreeRoamStartMarker(hub->GetRespawnMarker());
    // Read before the new number is set, or the comparison below would find no change.
    const int oldTrack = Sim::CallOr(0, gKerblineGameCalls.mGetTrackNumber);
    const int newTrack = TrackNumberOf(hub);
    Sim::Call(gKerblineGameCalls.mSetTrackNumber, newTrack);
    // No activity is started in the front end; the hub's is queued for the next restart.
    if (Sim::CallOr(0, gKerblineGameCalls.mGameFlowState) == kGameFlowFrontEnd) {
        if (m) m->AddRestartActivity(hub->GetCollection());
        return false;
    }
    // With old and new both 1002 the world is already right and the activity can run at once; from
    // 1002 to 1003 it waits in the restart list while the track reloads.
    if (newTrack == oldTrack) {
        if (GActivity* a = GRuntimeInstance::FindObject<GActivity>(hub->GetCollection())) a->Run();
        return false;
    }
    if (m) m->AddRestartActivity(hub->GetCollection());
    FeChyron::Dismiss();
    Sim::Call(gKerblineGameCalls.mReloadTrack);
    return true;
}

void GKerblineGame::SetCurrentTier(GTier* tier) {
    // The same tier again changes nothing, so its running activity isn't suspended. Null passes
    // this test and clears the current tier.
    if (mCurrentTier && tier && mCurrentTier->GetCollectionKey() == tier->GetCollectionKey()) return;
    GManager* m = Manager();
    if (mCurrentTier) {
        const u32 key = mCurrentTier->GetCollectionKey();
        if (m) m->RemoveRestartActivity(key);
        GRuntimeInstance* inst = m ? m->FindInstance(key) : nullptr;
        // The cast below is only valid for an activity, so the type is tested first.
        if (inst && inst->GetType() == GActivity::kType) {
            GActivity* a = static_cast<GActivity*>(inst);
            if (a->IsRunning()) {
                // Done before Suspend, while the activity is still running.
                a->SerializeVars(false);
                a->Suspend();
            }
        }
    }
    mCurrentTier = tier;
    if (tier && m) m->AddRestartActivity(tier->GetCollectionKey());
}

namespace {
// A cinematic's event brings the current hub's sun and sky up to date.
const bool sNISSkyInstalled = (Sim::gNISEventCalls.mUpdateSunAndSky = [] {
    if (GKerblineGame* game = GKerblineGame::Get())
        if (GHub* hub = game->GetCurrentHub()) hub->UpdateSunAndSky();
}, true);
} // namespace

// Picks the first hub whose id matches exactly, case included. It sets the hub directly, so the
// track number and the hub's restart activity are not touched; an unknown id changes nothing.
bool GKerblineGame::ForceHubForSkipFE(const char* hubID) {
    if (!hubID || !*hubID) return false;
    for (unsigned i = 0; i < mHubCount; ++i) {
        GHub* hub = &mHubs[i];
        if (std::strcmp(hub->GetHubID(), hubID) != 0) continue;
        mCurrentHub = hub;
        SetCurrentTier(hub->GetTier());
        hub->Reset();
        hub->UpdateSunAndSky();
        return true;
    }
    return false;
}

// ---- Gameplay sessions -------------------------------------------------------------

void GKerblineGame::BeginGameplay() {
    BeginPlayerCars();
    // Race days 0-4, then "crnr".
    for (int slot = 0; slot < kNumCustomHubs; ++slot) {
        const u32 key = mCustomHubKeys[slot];
        // A slot that already has its activity is left alone, so calling this twice doesn't make a
        // second one. A key whose collection can't be found is skipped too.
        if (mCustomHubActivities[slot] || key == 0 || !Attrib::FindCollection(Gameplay::kClassKey, key)) continue;
        // Scripts and the instance map hold activities by 4-byte addresses.
        GActivity* a = new (bMalloc(int(sizeof(GActivity)), 0)) GActivity(key);
        a->AllocateConnectionBuffer(GObjectBlock::CalcNumConnections(key));
        // The array owns the activity until EndGameplay destroys it.
        mCustomHubActivities[slot] = a;
    }
}

void GKerblineGame::EndGameplay() {
    EndPlayerCars();
    // Taken by reference, so the null written below lands in the array and lets BeginGameplay fill
    // the slot again.
    for (GActivity*& a : mCustomHubActivities) {
        if (!a) continue;
        a->~GActivity();
        bFree(a);
        a = nullptr;
    }
}

// ---- Career ------------------------------------------------------------------------

void GKerblineGame::StartNewCareer() {
    // Has to come before the skip branch, where DDayFlowDone would return at once if the flag were
    // still set.
    sDDayFlowDone = false;
    for (unsigned i = 0; i < mTierCount; ++i) mTiers[i].Reset();
    // Set before the hubs' Reset calls, so they run with it false.
    GHub::sDontResetScore = false;
    for (unsigned i = 0; i < mHubCount; ++i) mHubs[i].Reset();
    std::memset(mTrackRecords, 0, sizeof mTrackRecords);
    mEliteMovieFlags = 0;
    if (SkipCareerIntro) {
        DDayFlowDone();
    } else {
        // The opening race in the start hub, which is made current directly:
        // the track it needs is loaded by the flow that follows. Its player
        // car is made as that race's gameplay begins, from the start car.
        GManager* m = Manager();
        // The lambda captures nothing and reads mObj when it runs, so a game shut down before then
        // is simply skipped.
        if (m) m->AddRestartCallback([] {
            if (mObj) mObj->CreatePlayerCarForDDay();
        });
        SetCurrentTier(GetTier(GameModeKeys::kCareerStartTier));
        // SetCurrentHub is bypassed here, so the old hub's restart activity is removed by hand.
        if (mCurrentHub && m) m->RemoveRestartActivity(mCurrentHub->GetCollection());
        mCurrentHub = GetHub(GameModeKeys::kCareerStartHub);
        if (mCurrentHub) Sim::Call(gKerblineGameCalls.mSetTrackNumber, TrackNumberOf(mCurrentHub));
        if (GRaceDatabase* db = GRaceDatabase::mObj)
            if (GRaceCustom* custom = db->AllocCustomRace(db->GetRaceFromKey(GameModeKeys::kDDayRace))) {
                db->SetStartupRace(custom, GRace::kRaceContext_Career);
                db->FreeCustomRace(custom);
            }
    }
    // Applies to both branches, whichever hub they made current.
    if (mCurrentHub) mCurrentHub->SetSelectedEventKey(GameModeKeys::kDDayRace);
}

void GKerblineGame::DDayFlowDone() {
    if (sDDayFlowDone) return;
    // Raised before the calls below, so one that leads back here returns at once.
    sDDayFlowDone = true;
    DALCareerCommands::DDayFlowDone done;
    done.Execute();
    Sim::Call(gCareerCalls.mSetStarted);
    GIMessageAdapter::Set(1);
    GTier* tier = GetTier(GameModeKeys::kDDayTier);
    SetCurrentTier(tier);
    if (tier) Sim::Call(gCareerCalls.mUnlockTier, tier);
    // Assigned directly: this neither changes the track nor queues the hub's activity, but it does
    // unlock the hub.
    mCurrentHub = GetHub(GameModeKeys::kDDayHub);
    if (mCurrentHub) Sim::Call(gCareerCalls.mUnlockHub, mCurrentHub);
}

// Static because it is installed as a plain callback, so it goes through mObj and answers false
// when there is no game or current hub.
bool GKerblineGame::ShouldPlayCareerMovie() {
    const GKerblineGame* game = mObj;
    return game && game->mCurrentHub && game->mCurrentHub->GetHubType() == HubKeys::kHubTypeCareer;
}

const char* GKerblineGame::EliteMovieName(int mode) {
    switch (mode) {
    case 1: return "FMV07_GripElite";
    case 3: return "FMV06_DragElite";
    case 4: return "FMV08_DriftElite";
    case 2: return "FMV09_SpeedElite";
    default: return nullptr;
    }
}

// Unlocks the tier and queues its movie once per mode, in career races only. Mode 4 has slot 2, so
// its flag is 1 << 2 = 4; once that bit is set, later calls return early.
void GKerblineGame::UnlockEliteOrgTier(int mode, const GRuntimeInstance* tierInstance) {
    const GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || rs->GetRaceContext() != GRace::kRaceContext_Career) return;
    const int slot = RecordSlot(mode);
    // An unknown mode gets flag 0, which never matches the test below and leaves no mark.
    const u8 flag = slot < 0 ? 0 : u8(1u << slot);
    if (mEliteMovieFlags & flag) return;
    if (GTier* tier = tierInstance ? GetTier(tierInstance->GetCollection()) : nullptr) {
        Sim::Call(gCareerCalls.mUnlockTier, tier);
        tier->UnlockChildren();
    }
    // Marked even when no tier was found, so the movie isn't queued again for that mode.
    mEliteMovieFlags = u8(mEliteMovieFlags | flag);
    const char* movie = EliteMovieName(mode);
    if (GMoviePlayer* player = GMoviePlayer::Get(); player && movie) player->Queue(movie);
}

// ---- Track records and saving ------------------------------------------------------

int GKerblineGame::RecordSlot(int mode) {
    switch (mode) {
    case 1: return 0; // grip
    case 3: return 1; // drag
    case 4: return 2; // drift
    case 2: return 3; // speed
    default: return -1;
    }
}

void GKerblineGame::IncTrackRecordsBroken(int mode) {
    // Without a current hub a broken record isn't counted.
    if (!mCurrentHub) return;
    const int slot = RecordSlot(mode);
    if (slot >= 0) ++mTrackRecords[slot];
}

int GKerblineGame::GetTrackRecordCount(int mode) const {
    const int slot = RecordSlot(mode);
    return slot >= 0 ? mTrackRecords[slot] : 0;
}

namespace {
// Steps over the 20 bytes of the block and rounds up to a multiple of 16: 20 + 15 is the 35. From
// 0x1000 it gives 0x1020, and from 0x1004 also 0x1020. The rounding uses the address itself, so
// Save and Load advance equally only when their blocks start at the same offset within 16 bytes.
unsigned char* NextBoundary(unsigned char* start) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(start) + 35;
    return reinterpret_cast<unsigned char*>(p & ~uintptr_t(15));
}
} // namespace

// Four counts at offsets 0 to 12 and the flags at 16, each as 32 bits. Load reads the same layout,
// so the two must change together. The cursor moves 20 to 35 bytes, and those past the first 20
// are not written.
void GKerblineGame::Save(unsigned char*& cursor) const {
    for (int i = 0; i < 4; ++i) CareerBytes::PutU32(cursor + 4 * i, u32(mTrackRecords[i]));
    CareerBytes::PutU32(cursor + 16, mEliteMovieFlags);
    cursor = NextBoundary(cursor);
}

void GKerblineGame::Load(unsigned char*& cursor) {
    for (int i = 0; i < 4; ++i) mTrackRecords[i] = s32(CareerBytes::GetU32(cursor + 4 * i));
    // Only the low 8 bits are kept; the flags use four of them, one per record slot.
    mEliteMovieFlags = u8(CareerBytes::GetU32(cursor + 16));
    cursor = NextBoundary(cursor);
}


// ---- Selection sets and fireworks ----

void GKerblineGame::GetEnabledSelectionSets(GPresentationController& controller, bool raceOnly) {
    GHub* hub = mCurrentHub;
    if (!hub) return;
    // A hub that does not name both kinds of sets takes them from its track.
    const bool own = hub->Count(HubKeys::kEnableSelectionSet) != 0 && hub->Count(HubKeys::kHubOnlySelectionSet) != 0;
    // Both kinds come from one source, so a hub that names only one has that one ignored in favour
    // of its track's.
    const Attrib::Gen::gameplay track(own ? hub->GetCollection() : hub->GetTrack(), 0);
    if (!track.IsValid()) return;
    auto add = [&](u32 key) {
        for (unsigned i = 0; i < track.Count(key); ++i) {
            const unsigned set = GPresentationController::ResolveSelectionSet(track.Text(key, i));
            // A name that resolves to no set is skipped, and the rest are still added.
            if (set != GPresentationController::kNone) controller.AddSelectionSet(set);
        }
    };
    add(HubKeys::kEnableSelectionSet);
    // Left out for races, which take only the general sets.
    if (!raceOnly) add(HubKeys::kHubOnlySelectionSet);
}

// Takes the sets from the current race's track layout, not from the hub, and does nothing without
// a race or a valid layout.
void GKerblineGame::ShowFireworks() {
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    if (!race) return;
    const Attrib::Gen::gameplay layout(race->GetTrackLayout(), 0);
    if (!layout.IsValid()) return;
    for (unsigned i = 0; i < layout.Count(GameModeKeys::kFireworksSelectionSet); ++i)
        GPresentationController::EnableSelectionSet(layout.Text(GameModeKeys::kFireworksSelectionSet, i), true);
}
