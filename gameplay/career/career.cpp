// The career's tables, its unlock and first-win rules, its counts, and the
// career section of the saved gameplay record.
#include "gameplay/career/career.h"

#include "data/dal_manager.h"
#include "foundation/base/data_fault.h"
#include "foundation/base/setting_registry.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/saved_gameplay.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "platform/os_report.h"
#include "save/save_startup.h"
#include "sim/iface/hook_call.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps one progress entry per hub and per tier, found by key, and turns the live state of hubs
// and tiers into lasting flags, counts and best scores. Init builds the single career from the
// game's root object and then installs hooks, through which hubs, tiers and the saved gameplay
// record reach it; Shutdown empties them again. Play feeds in through UpdateData, UnlockHub and
// UnlockTier, and the queries read the entries back. Saving writes the entries in a fixed, 16-byte
// aligned layout; loading resets the career, checks the whole section and only then fills the
// entries in.
GCareer* GCareer::mObj = nullptr;
float Tweak_DisableCareerDataSaving = 0.0f;

namespace {
SettingRegistration sDisableCareerSaving("Tweak_DisableCareerDataSaving", Tweak_DisableCareerDataSaving, -1.0e9f,
                                         1.0e9f);

// The saved section's parts, in bytes: the marker is padded to 16, then the
// data block; the lists carry their count word; the movie block is the
// player's played keys and ten 32-byte queue slots; the root's block is five words.
constexpr unsigned kMarkerBytes = 16;
// Entry sizes come from the structs, while the writer and reader move the fields word by word. The
// two agree only while a tier entry is exactly five words and a hub entry three, so a field added
// to either struct must also be added to both loops.
constexpr unsigned kTierEntryBytes = sizeof(GCareerTierEntry);
constexpr unsigned kHubEntryBytes = sizeof(GCareerHubEntry);
constexpr unsigned kMovieQueueBytes = 10 * 32;
constexpr unsigned kRootBlockBytes = GKerblineGame::kSaveBlockWords * 4;

// Can be null, and each caller here tests for it: a career built from bare key lists works without
// a root.
GKerblineGame* Root() { return GKerblineGame::mObj; }

// Stricter than the test in IsTierDominated: a hub marked kNotCounted, or the start hub, is left
// out of the totals here but may still be needed to dominate its tier.
bool CountsForCareer(const GHub& hub) {
    return hub.IsCareerHub() && !hub.Value<bool>(CareerKeys::kNotRequired) &&
           !hub.Value<bool>(CareerKeys::kNotCounted) && hub.GetCollection() != CareerKeys::kStartHub;
}

// Hooks of hubs and tiers into the run's career.
void InstallCalls() {
    // The hooks look mObj up on each call instead of capturing it, so a call made without a career
    // gives 0, false or null.
    gCareerCalls.mUpdateHub = [](GHub* hub) { return GCareer::mObj ? GCareer::mObj->UpdateData(hub) : 0u; };
    gCareerCalls.mUpdateTier = [](GTier* tier) {
        if (GCareer::mObj) GCareer::mObj->UpdateData(tier);
    };
    gCareerCalls.mIsTierDominated = [](u32 key) { return GCareer::mObj && GCareer::mObj->IsTierDominated(key); };
    gCareerCalls.mSetNewlyDominatedTier = [](GTier* tier) {
        if (GCareer::mObj) GCareer::mObj->SetNewlyDominatedTier(tier);
    };
    gCareerCalls.mUnlockTier = [](GTier* tier) {
        if (GCareer::mObj) GCareer::mObj->UnlockTier(tier);
    };
    gCareerCalls.mUnlockHub = [](GHub* hub) {
        if (GCareer::mObj) GCareer::mObj->UnlockHub(hub);
    };
    // Hands out an address inside mHubs. It holds only until the list is refilled or the career is
    // shut down, so callers should not keep it.
    gCareerCalls.mHubSaveFlags = [](u32 key) -> u32* {
        GCareerHubEntry* e = GCareer::mObj ? GCareer::mObj->GetHubSaveFromKey(key) : nullptr;
        return e ? &e->mFlags : nullptr;
    };
    gCareerCalls.mSetStarted = [] {
        if (GCareer::mObj) GCareer::mObj->SetStarted();
    };
    gCareerCalls.mGetPlayerCarDestroyed = [] { return GCareer::mObj && GCareer::mObj->GetPlayerCarDestroyed(); };
    gCareerCalls.mSetPlayerCarDestroyed = [](bool destroyed) {
        if (GCareer::mObj) GCareer::mObj->SetPlayerCarDestroyed(destroyed);
    };
    // The saved gameplay record carries the career as its last section.
    gSavedCareerCalls.mSerializeCareerData = [](u8*& cursor, u8* start, unsigned size, unsigned& written) {
        return GCareer::mObj && GCareer::mObj->SerializeCareerData(cursor, start, size, written);
    };
    gSavedCareerCalls.mDeserializeCareerData = [](const u8*& cursor, unsigned size) {
        if (!GCareer::mObj) return false;
        // The reader only reads; the career's cursor is mutable for its writer's sake.
        u8* at = const_cast<u8*>(cursor);
        // A failed read leaves the cursor where it was, so copying it back below is right in both
        // cases.
        const bool read = GCareer::mObj->DeserializeCareerData(at, size);
        cursor = at;
        return read;
    };
}

} // namespace

// ---- Life --------------------------------------------------------------------------

void GCareer::Init() {
    if (mObj) return;
    // Scripts hold the career ("Career") by a 4-byte address: low memory.
    mObj = new (bMalloc(int(sizeof(GCareer)), 0)) GCareer();
    // Installed after construction: while the constructor runs mObj is still null, so the resets
    // inside it work on the object directly and not through these hooks.
    InstallCalls();
}

void GCareer::Shutdown() {
    if (!mObj) return;
    // The object was placed in memory from bMalloc, so its destructor is called by hand and the
    // memory goes back through bFree; a plain delete would not match.
    mObj->~GCareer();
    bFree(mObj);
    mObj = nullptr;
    gCareerCalls = {};
    gSavedCareerCalls = {};
}

// Hubs come before tiers, because building the tier list already unlocks hubs and needs their
// entries to put the flag in.
GCareer::GCareer() {
    BuildHubList();
    BuildTierList();
    ResetCareerData();
}

// Builds the lists from given keys instead of from the root, in the order given and with no
// progress.
GCareer::GCareer(const u32* hubKeys, unsigned numHubs, const u32* tierKeys, unsigned numTiers) {
    mHubs.assign(numHubs, GCareerHubEntry{});
    for (unsigned i = 0; i < numHubs; ++i) mHubs[i].mKey = hubKeys[i];
    mTiers.assign(numTiers, GCareerTierEntry{});
    for (unsigned i = 0; i < numTiers; ++i) mTiers[i].mKey = tierKeys[i];
    ResetCareerData();
}

// With a root the list is rebuilt in the root's order. Without one the present keys stay and only
// their progress is cleared.
void GCareer::BuildHubList() {
    if (const GKerblineGame* root = Root()) {
        mHubs.assign(root->GetHubCount(), GCareerHubEntry{});
        for (unsigned i = 0; i < mHubs.size(); ++i) mHubs[i].mKey = root->GetHubFromIndex(i)->GetCollection();
    }
    for (GCareerHubEntry& e : mHubs) e = GCareerHubEntry{e.mKey, 0, 0};
}

void GCareer::BuildTierList() {
    if (const GKerblineGame* root = Root()) {
        mTiers.assign(root->GetTierCount(), GCareerTierEntry{});
        for (unsigned i = 0; i < mTiers.size(); ++i) mTiers[i].mKey = root->GetTierFromIndex(i)->GetCollectionKey();
    }
    ResetTierList();
}

// Clears each tier, then opens those the data marks as initially unlocked along with their
// initially unlocked hubs. Without a root nothing is opened, so each tier stays locked.
void GCareer::ResetTierList() {
    for (GCareerTierEntry& e : mTiers) e = GCareerTierEntry{e.mKey, 0, 0, 0, 0};
    GKerblineGame* root = Root();
    if (!root) return;
    for (GCareerTierEntry& e : mTiers) {
        GTier* tier = root->GetTier(e.mKey);
        if (!tier || !tier->GetGameplayObj().Value<bool>(TierKeys::kInitiallyUnlocked)) continue;
        // Set directly and not through UnlockTier, so a reset hands out no tier markers. It comes
        // before the hubs because IsHubUnlocked looks at the tier first.
        e.mFlags |= GCareerTierEntry::kUnlocked;
        // Its hubs are unlocked in this career, whichever one the hooks name.
        for (unsigned h = 0; h < tier->GetNumHubs(); ++h) {
            GHub* hub = root->GetHub(tier->GetHubKey(h));
            if (hub && hub->InitiallyUnlocked()) UnlockHub(hub);
        }
    }
}

// With a root, only career hubs lose their progress. A hub outside the career keeps its entry: a
// best score of 5000 there is still 5000 afterwards.
void GCareer::ResetHubList() {
    const GKerblineGame* root = Root();
    for (GCareerHubEntry& e : mHubs) {
        const GHub* hub = root ? root->GetHub(e.mKey) : nullptr;
        if (!root || (hub && hub->IsCareerHub())) e = GCareerHubEntry{e.mKey, 0, 0};
    }
}

// The order matters. The tier reset unlocks hubs, so the hub reset must come first or it would
// wipe those flags. The list of newly unlocked hubs is cleared after both, since these unlocks add
// to it and are not news to the player.
void GCareer::ResetCareerData() {
    ResetHubList();
    ResetTierList();
    mNewlyUnlocked.clear();
    // The movie queue is cleared with the movie player, which is not built.
    mPlayerCarDestroyed = false;
    mData = GCareerData{};
}

void GCareer::StartNewCareer() {
    ResetCareerData();
    Sim::Call(gCareerServiceCalls.mRestoreEntitledEggs);
    if (GKerblineGame* root = Root()) root->StartNewCareer();
    // Written last, so the career begins as not started whatever the calls above leave behind.
    mData.mStarted = 0;
}

// Makes the saved hub current again and asks for its score to be kept. A key of 0, or one the root
// does not know, selects no hub; ClearSavedActiveHubKey runs in either case.
void GCareer::ResumeCareer() {
    const u32 key = mData.mActiveHub.GetHubKey();
    GKerblineGame* root = Root();
    if (key != 0 && root && root->GetHub(key)) {
        gTheDALManager.SetInt(DALIds::kCurrentHub, int(key));
        GHub::sDontResetScore = true;
    }
    ClearSavedActiveHubKey();
}

// The tier is told to reset its previous hub data before the pointer is dropped; after that line
// it could no longer be reached from here.
void GCareer::ClearNewTierDominated() {
    if (mNewlyDominatedTier) mNewlyDominatedTier->ResetPrevHubData();
    mNewlyDominatedTier = nullptr;
}

// ---- Queries -----------------------------------------------------------------------

GCareerHubEntry* GCareer::GetHubSaveFromKey(unsigned long key) {
    for (GCareerHubEntry& e : mHubs)
        if (e.mKey == u32(key)) return &e;
    return nullptr;
}

GCareerTierEntry* GCareer::GetTierSaveInfoFromKey(unsigned long key) {
    for (GCareerTierEntry& e : mTiers)
        if (e.mKey == u32(key)) return &e;
    return nullptr;
}

// True if at least one of the given bits is set; a key without an entry has none.
bool GCareer::HubFlag(unsigned long key, u32 flag) {
    const GCareerHubEntry* e = GetHubSaveFromKey(key);
    return e && (e->mFlags & flag) != 0;
}

bool GCareer::IsTierUnlocked(unsigned long key) {
    if (UnlockAllThings) return true;
    const GCareerTierEntry* e = GetTierSaveInfoFromKey(key);
    return e && (e->mFlags & GCareerTierEntry::kUnlocked) != 0;
}

// Tests run from general to particular: a hub outside the career is open, a hub without a tier
// goes by its own data, and a locked tier closes its hubs whatever their own flags say. Only then
// does the saved entry count, and a hub without one is locked.
bool GCareer::IsHubUnlocked(GHub* hub) {
    if (!hub) return false;
    if (UnlockAllThings || !hub->IsCareerHub()) return true;
    GTier* tier = hub->GetTier();
    if (!tier) return !hub->Value<bool>(CareerKeys::kLockedWithoutTier);
    if (!IsTierUnlocked(tier)) return false;
    const GCareerHubEntry* e = GetHubSaveFromKey(hub->GetCollection());
    const u32 flags = e ? e->mFlags : 0;
    // A king, once beaten, cannot be raced again.
    if (hub->IsKingHub()) return (flags & GCareerHubEntry::kUnlocked) && !(flags & GCareerHubEntry::kDominated);
    return (flags & GCareerHubEntry::kUnlocked) != 0;
}

bool GCareer::IsTierDominated(unsigned long key) {
    GKerblineGame* root = Root();
    GTier* tier = root ? root->GetTier(key) : nullptr;
    if (!tier) return false;
    std::map<u32, GHub*> hubs;
    tier->GetHubs(hubs);
    // Every required hub dominated: counting the optional ones beside them
    // would let an optional hub stand in for a required one.
    for (const auto& [hubKey, hub] : hubs)
        if (hub->IsCareerHub() && !hub->Value<bool>(CareerKeys::kNotRequired) && !IsHubDominated(hubKey)) return false;
    // Also reached when the tier has no required hubs, so such a tier counts as dominated.
    return true;
}

// A flag of 0 counts the hubs that matter to the career, which gives the total; another flag
// counts those whose saved entry has it. With 20 such hubs of which 7 carry kWon, the results are
// 20 and 7.
unsigned GCareer::CountHubs(u32 flag) const {
    const GKerblineGame* root = Root();
    if (!root) return 0;
    unsigned n = 0;
    for (unsigned i = 0; i < root->GetHubCount(); ++i) {
        const GHub* hub = root->GetHubFromIndex(i);
        if (!CountsForCareer(*hub)) continue;
        if (flag == 0) {
            ++n;
            continue;
        }
        for (const GCareerHubEntry& e : mHubs)
            if (e.mKey == hub->GetCollection() && (e.mFlags & flag)) ++n;
    }
    return n;
}

// Compares the saved count with the number of hubs in the tier, optional ones included, unlike
// IsTierDominated. With 5 hubs, 4 dominated is not enough. The count is the one last copied by
// UpdateData for the tier or read from a save.
bool GCareer::KingDefeated(u32 tierKey) const {
    const GKerblineGame* root = Root();
    const GTier* tier = root ? root->GetTier(tierKey) : nullptr;
    if (!tier) return false;
    for (const GCareerTierEntry& e : mTiers)
        if (e.mKey == tierKey) return e.mHubsDominated >= tier->GetNumHubs();
    return false;
}

unsigned GCareer::GetNumKingsDefeated() const {
    unsigned n = 0;
    for (u32 key : CareerKeys::kKingTiers)
        if (KingDefeated(key)) ++n;
    return n;
}

// The slot is also the position of the mode's pair in the save, so changing these numbers would
// give an old save's counts to other modes. A mode outside these four gets -1, which the callers
// treat as not counted.
int GCareer::ModeSlot(GRace::Mode mode) {
    switch (mode) {
    case GRace::kRaceMode_Grip: return 0;
    case GRace::kRaceMode_Drift: return 1;
    case GRace::kRaceMode_Drag: return 2;
    case GRace::kRaceMode_Speed: return 3;
    default: return -1;
    }
}

unsigned GCareer::GetNumModeRaces(GRace::Mode mode) const {
    const int slot = ModeSlot(mode);
    return slot < 0 ? 0 : mData.mModeRaces[slot][0];
}

unsigned GCareer::GetNumModeRacesWon(GRace::Mode mode) const {
    const int slot = ModeSlot(mode);
    return slot < 0 ? 0 : mData.mModeRaces[slot][1];
}

// ---- Progress ----------------------------------------------------------------------

void GCareer::CountModeRace(GRace::Mode mode, bool won) {
    const int slot = ModeSlot(mode);
    if (slot < 0) return;
    ++mData.mModeRaces[slot][0];
    if (won) ++mData.mModeRaces[slot][1];
}

// Counts the current event's race under its mode. Without a database, an event or a matching race
// nothing is counted; without a race status the race counts as run but not won.
void GCareer::CareerRaceFinished() {
    const GRaceDatabase* db = GRaceDatabase::mObj;
    const GEvent* event = GEvent::Get();
    GRaceParameters* race = db && event ? db->GetRaceFromEventKey(event->GetEventKey()) : nullptr;
    if (!race) return;
    GRaceStatus* rs = GRaceStatus::fObj;
    CountModeRace(race->GetRaceMode(), rs && rs->GetWinningPlayerInfo() != nullptr);
}

// Returns only the bits this call added, while the hub's own status flags collect those of the
// whole visit. On a first win the result holds kWonThisVisit and kWonFirstTime; a second call in
// the same visit adds nothing; a win on a later visit, with the status flags cleared, gives
// kWonThisVisit alone. The tier's counts rise only with the first-time bits, so replaying a hub
// does not raise them.
unsigned GCareer::UpdateData(GHub* hub) {
    if (!hub) return 0;
    GCareerHubEntry* entry = GetHubSaveFromKey(hub->GetCollection());
    // A hub without an entry has no saved progress: this visit's first is the first.
    GCareerHubEntry none{};
    GCareerHubEntry& e = entry ? *entry : none;
    u32 visit = hub->GetStatusFlags();
    unsigned result = 0;
    GTier* tier = hub->GetTier();
    const bool wonNow = hub->IsWon() && !(visit & GHub::kWonThisVisit);
    const bool dominatedNow = hub->IsDominated() && !(visit & GHub::kDominatedThisVisit);
    const bool recordNow = hub->IsRecordBeat() && !(visit & GHub::kRecordThisVisit);
    if (wonNow) {
        result |= GHub::kWonThisVisit;
        visit |= GHub::kWonThisVisit;
        if (!(e.mFlags & GCareerHubEntry::kWon)) {
            e.mFlags |= GCareerHubEntry::kWon;
            result |= GHub::kWonFirstTime;
            visit |= GHub::kWonFirstTime;
            if (tier) tier->IncrementHubWon();
        }
    }
    if (dominatedNow) {
        result |= GHub::kDominatedThisVisit;
        visit |= GHub::kDominatedThisVisit;
        if (!(e.mFlags & GCareerHubEntry::kDominated)) {
            e.mFlags |= GCareerHubEntry::kDominated;
            result |= GHub::kDominatedFirstTime;
            visit |= GHub::kDominatedFirstTime;
            if (tier) {
                // A challenge hub is never won by score: dominating it wins it too.
                if (hub->IsChallenge()) tier->IncrementHubWon();
                tier->IncrementHubDominated();
            }
        }
    }
    if (recordNow) {
        result |= GHub::kRecordThisVisit;
        visit |= GHub::kRecordThisVisit;
        if (!(e.mFlags & GCareerHubEntry::kRecord)) {
            e.mFlags |= GCareerHubEntry::kRecord;
            result |= GHub::kRecordFirstTime;
            visit |= GHub::kRecordFirstTime;
            if (tier) tier->IncrementHubRecordReached();
        }
    }
    hub->SetStatusFlags(visit);
    // Posted for a career hub on each call, even one that adds no bits, and after the status flags
    // are written back.
    if (hub->IsCareerHub()) MHubNotifyProgress().Enqueue(Verude::kPortGameplay, 0);
    const u32 score = hub->GetScore(0);
    // The best score is kept whether or not the hub was won: 12000 replaces 9500, and an equal or
    // lower score changes nothing.
    if (score > e.mBestScore) e.mBestScore = score;
    return result;
}

// Copies the tier's live counts into its saved entry, leaving the flags alone. Saving and
// KingDefeated read the entry, so they see new counts only after this has run.
void GCareer::UpdateData(GTier* tier) {
    if (!tier) return;
    GCareerTierEntry* e = GetTierSaveInfoFromKey(tier->GetCollectionKey());
    if (!e) return;
    e->mHubsDominated = u32(tier->GetHubsDominated());
    e->mHubsWon = u32(tier->GetHubsWon());
    e->mHubsRecord = u32(tier->GetHubsRecord());
}

// Zeroes all but the key, kUnlocked included, so a career hub in a tier reads as locked until
// UnlockHub runs again, unless UnlockAllThings is on.
void GCareer::Reset(GHub* hub) {
    if (!hub) return;
    if (GCareerHubEntry* e = GetHubSaveFromKey(hub->GetCollection())) *e = GCareerHubEntry{e->mKey, 0, 0};
}

// Adds markers one call at a time: (5, 3) makes five calls for the first kind, then three for the
// second. Without the service nothing is granted and the unlock still goes ahead.
void GCareer::GrantMarkers(int kindA, int kindB) {
    if (!gCareerServiceCalls.mAddPlayerMarker) return;
    for (int i = 0; i < kindA; ++i) gCareerServiceCalls.mAddPlayerMarker(CareerKeys::kMarkerKindA, 0, 0, 0);
    for (int i = 0; i < kindB; ++i) gCareerServiceCalls.mAddPlayerMarker(CareerKeys::kMarkerKindB, 0, 0, 0);
}

void GCareer::UnlockHub(GHub* hub) {
    if (!hub) return;
    // Must be asked before the flag is set below, or no hub would be seen as new. A hub that
    // already reads as open is not listed and brings no markers, but its flag is still saved.
    if (!IsHubUnlocked(hub)) {
        mNewlyUnlocked.push_back(hub);
        const u32 key = hub->GetCollection();
        if (key == CareerKeys::kMarkerHubBig) GrantMarkers(5, 5);
        else if (std::find(std::begin(CareerKeys::kMarkerHubs), std::end(CareerKeys::kMarkerHubs), key) !=
                 std::end(CareerKeys::kMarkerHubs))
            GrantMarkers(5, 3);
    }
    if (GCareerHubEntry* e = GetHubSaveFromKey(hub->GetCollection())) e->mFlags |= GCareerHubEntry::kUnlocked;
}

void GCareer::UnlockTier(GTier* tier) {
    if (!tier) return;
    GCareerTierEntry* e = GetTierSaveInfoFromKey(tier->GetCollectionKey());
    if (!e) return;
    // Looks at the stored flag and not at IsTierUnlocked, so markers come once per stored unlock
    // even while UnlockAllThings makes each tier read as open.
    if (!(e->mFlags & GCareerTierEntry::kUnlocked)) {
        const u32 key = tier->GetCollectionKey();
        if (key == CareerKeys::kMarkerTiers[0]) GrantMarkers(3, 1);
        else if (key == CareerKeys::kMarkerTiers[1]) GrantMarkers(3, 2);
        else if (key == CareerKeys::kMarkerTiers[2]) GrantMarkers(3, 3);
    }
    e->mFlags |= GCareerTierEntry::kUnlocked;
}

// ---- Saving ------------------------------------------------------------------------

namespace {
// A list is its count word plus its entries, rounded up to 16. Two tiers take 4 + 2 * 20 = 44
// bytes, so 48; four hubs take 4 + 4 * 12 = 52, so 64.
unsigned TierListBytes(unsigned n) { return CareerBytes::AlignUp16(4 + n * kTierEntryBytes); }
unsigned HubListBytes(unsigned n) { return CareerBytes::AlignUp16(4 + n * kHubEntryBytes); }
// No movie player is built: the block says nothing played and nothing queued.
constexpr unsigned kMovieBlockBytes = (4 + kMovieQueueBytes + 15) & ~15u;
// The root's five words are 20 bytes and take up 32 in the section.
constexpr unsigned kRootBytes = (kRootBlockBytes + 15) & ~15u;
} // namespace

// Must match what SerializeCareerData writes, since that method checks the space once with this
// number and then writes without further tests. A new part has to be added in both places.
unsigned GCareer::GetCareerDataSize() const {
    return kMarkerBytes + GCareerData::kSize + TierListBytes(unsigned(mTiers.size())) +
           HubListBytes(unsigned(mHubs.size())) + kMovieBlockBytes + kRootBytes;
}

// Writes the section at the cursor and moves the cursor past it. On failure it returns false with
// written at 0 and the cursor unmoved.
bool GCareer::SerializeCareerData(unsigned char*& cursor, unsigned char* buffer, unsigned size, unsigned& written) {
    written = 0;
    // A value other than 0 turns saving off and still reports success, with written left at 0.
    if (Tweak_DisableCareerDataSaving != 0.0f) return true;
    const unsigned need = GetCareerDataSize();
    // A section that does not fit would overwrite what follows the record.
    if (!cursor || !buffer || cursor < buffer || unsigned(cursor - buffer) > size || size - unsigned(cursor - buffer) < need)
        return false;
    // Changes the career in play and not just the saved copy.
    if (SkipCareerIntro) mData.mStarted = 1;
    GKerblineGame* root = Root();
    GHub* current = root ? root->GetCurrentHub() : nullptr;
    const int flow = Sim::CallOr(0, gKerblineGameCalls.mGameFlowState);
    // The active hub is refreshed only during play in a career hub; from the front end the block
    // keeps what it last held. When mSaveActiveHubKey is false the key is left out of this one
    // save, and the flag is then set again for the next.
    if (flow != GKerblineGame::kGameFlowFrontEnd && current && current->IsCareerHub()) {
        if (mSaveActiveHubKey) mData.mActiveHub.SetHubKey(current->GetCollection());
        current->Save(mData.mActiveHub);
        mSaveActiveHubKey = true;
    }
    CareerBytes::Writer w(cursor);
    w.U8(CareerKeys::kBlockMarker);
    w.Align16();
    for (const auto& pair : mData.mModeRaces) {
        w.U32(pair[0]);
        w.U32(pair[1]);
    }
    w.Bytes(mData.mActiveHub.mBytes, GActiveHubSaveData::kSize);
    w.U8(mData.mStarted);
    // Pads the started byte to a full word; the reader skips the same three bytes.
    w.Zeros(3);
    w.U32(u32(mTiers.size()));
    for (const GCareerTierEntry& e : mTiers) {
        w.U32(e.mKey);
        w.U32(e.mFlags);
        w.U32(e.mHubsDominated);
        w.U32(e.mHubsWon);
        w.U32(e.mHubsRecord);
    }
    w.Align16();
    w.U32(u32(mHubs.size()));
    for (const GCareerHubEntry& e : mHubs) {
        w.U32(e.mKey);
        w.U32(e.mFlags);
        w.U32(e.mBestScore);
    }
    w.Align16();
    w.U32(0); // movies played
    w.Zeros(kMovieQueueBytes);
    w.Align16();
    const unsigned rootStart = w.Offset();
    // The root writes its words only; the padding after them is this block's.
    w.Zeros(kRootBytes);
    if (root) {
        unsigned char* at = cursor + rootStart;
        root->Save(at);
    }
    written = rootStart + kRootBytes;
    cursor += written;
    return true;
}

// Walks the section in the order it is written without touching the career, and copies out the
// fault if a step fails. DeserializeCareerData relies on it to read without tests of its own, so
// the two must follow the same layout.
bool GCareer::CheckCareerData(const u8* data, unsigned size, DataFault& fault) {
    CareerBytes::Reader r(data, size);
    const u8 marker = r.U8("marker");
    if (!r.Failed() && marker != CareerKeys::kBlockMarker)
        r.Fail(0, "marker 0x%02X where a career section starts with 0x%02X", marker, CareerKeys::kBlockMarker);
    r.Align16();
    r.Skip(GCareerData::kSize, "career data block");
    const unsigned tiersAt = r.Offset();
    const u32 tiers = r.U32("tier count");
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing and passing. With 100 bytes left and 20 per entry, 5 tiers pass and 6 are
    // refused. The hub and movie counts below are tested the same way.
    if (!r.Failed() && tiers > r.Left() / kTierEntryBytes)
        r.Fail(tiersAt, "tier count %u exceeds the remaining %u bytes", tiers, r.Left());
    r.Skip(tiers * kTierEntryBytes, "tier entries");
    r.Align16();
    const unsigned hubsAt = r.Offset();
    const u32 hubs = r.U32("hub count");
    if (!r.Failed() && hubs > r.Left() / kHubEntryBytes)
        r.Fail(hubsAt, "hub count %u exceeds the remaining %u bytes", hubs, r.Left());
    r.Skip(hubs * kHubEntryBytes, "hub entries");
    r.Align16();
    const unsigned moviesAt = r.Offset();
    const u32 movies = r.U32("movie count");
    if (!r.Failed() && movies > r.Left() / 4)
        r.Fail(moviesAt, "movie count %u exceeds the remaining %u bytes", movies, r.Left());
    r.Skip(movies * 4, "played movies");
    r.Skip(kMovieQueueBytes, "movie queue");
    r.Align16();
    r.Skip(kRootBlockBytes, "game-mode root block");
    if (!r.Failed()) return true;
    fault = r.Fault();
    return false;
}

bool GCareer::DeserializeCareerData(unsigned char*& cursor, unsigned size, DataFault* fault) {
    // Comes before the check, so a section that is refused leaves a fresh career and not the
    // previous one.
    ResetCareerData();
    DataFault local;
    DataFault& f = fault ? *fault : local;
    if (!CheckCareerData(cursor, size, f)) {
        OSReport("career section @0x%x: %s\n", unsigned(f.mOffset), f.mText);
        return false;
    }
    GKerblineGame* root = Root();
    CareerBytes::Reader r(cursor, size);
    r.U8("marker");
    r.Align16();
    for (auto& pair : mData.mModeRaces) {
        pair[0] = r.U32("races");
        pair[1] = r.U32("races won");
    }
    std::memcpy(mData.mActiveHub.mBytes, r.Bytes(GActiveHubSaveData::kSize, "active hub"), GActiveHubSaveData::kSize);
    mData.mStarted = r.U8("started");
    r.Skip(3, "padding");
    // The hub takes up its saved state only if the root still has it; otherwise the key becomes 0,
    // which ResumeCareer takes as nothing to resume.
    if (GHub* hub = root ? root->GetHub(mData.mActiveHub.GetHubKey()) : nullptr) hub->Load(mData.mActiveHub);
    else mData.mActiveHub.SetHubKey(0);

    // Entries go to the tier or hub of their key: a list that changed since
    // the save gives no hub another's progress.
    const u32 tiers = r.U32("tier count");
    for (u32 i = 0; i < tiers; ++i) {
        GCareerTierEntry saved{};
        saved.mKey = r.U32("tier key");
        saved.mFlags = r.U32("tier flags");
        saved.mHubsDominated = r.U32("hubs dominated");
        saved.mHubsWon = r.U32("hubs won");
        saved.mHubsRecord = r.U32("hubs record");
        // A match replaces the whole entry, including an unlock the reset has just given. A tier
        // absent from the save keeps its state from the reset.
        GCareerTierEntry* e = GetTierSaveInfoFromKey(saved.mKey);
        if (!e) continue;
        *e = saved;
        if (GTier* tier = root ? root->GetTier(saved.mKey) : nullptr)
            tier->SetCounts(int(saved.mHubsWon), int(saved.mHubsDominated), int(saved.mHubsRecord));
    }
    r.Align16();
    const u32 hubs = r.U32("hub count");
    for (u32 i = 0; i < hubs; ++i) {
        GCareerHubEntry saved{};
        saved.mKey = r.U32("hub key");
        saved.mFlags = r.U32("hub flags");
        saved.mBestScore = r.U32("best score");
        if (GCareerHubEntry* e = GetHubSaveFromKey(saved.mKey)) *e = saved;
    }
    r.Align16();
    // The movie player is not built: its block is passed over.
    const u32 movies = r.U32("movie count");
    // Skips by the stored count, so a section listing played movies is read as well: with 12
    // movies the block is 4 + 48 + 320 = 372 bytes, and the alignment below brings it to 384.
    r.Skip(movies * 4 + kMovieQueueBytes, "movie block");
    r.Align16();
    const u8* rootBlock = r.Bytes(kRootBlockBytes, "game-mode root block");
    if (root) {
        unsigned char* at = const_cast<unsigned char*>(rootBlock);
        root->Load(at);
    }
    r.Align16();
    cursor += r.Offset();
    return true;
}

// ---- The damage meter's opponents --------------------------------------------------

GIOpponent* GetOpponentForRacer(ISimable* simable) {
    GRaceStatus* rs = GRaceStatus::fObj;
    GRacerInfo* racer = rs && simable ? rs->GetRacerInfo(simable) : nullptr;
    return racer ? racer->GetOpponent() : nullptr;
}

float GetOpponentDamage(GIOpponent* opponent) { return opponent ? opponent->GetDamageLevel() : 0.0f; }

float GetOpponentInitialDamage(GIOpponent* opponent) { return opponent ? opponent->GetInitialDamageLevel() : 0.0f; }
