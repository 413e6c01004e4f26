// The race database: races, bins and custom races over the gameplay class.
#include "gameplay/race/race_database.h"

#include "gameplay/objects/runtime_instance.h"

#include "gameplay/opponents/race_records.h"
#include "gameplay/race/race_status.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "messages/message_kinds.h"
#include "sim/iface/player.h"
#include "platform/os_report.h"

#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "sim/attrib/database.h"

#include <cstring>
#include <new>

namespace {

constexpr u32 kRaceKey = stringhash32("race");
constexpr u32 kRaceBinKey = stringhash32("race_bin");
constexpr u32 kRaceTrackKey = stringhash32("race_track");

// An invalid object answers 0, the same value that ends the collection walks below, so the callers
// that compare parents need no validity test of their own.
u32 DirectParent(const Attrib::Gen::gameplay& c) { return c.IsValid() ? c.GetParent() : 0; }

void ServiceFiles() { bServiceFileSystem(); }

} // namespace

// ---- GRaceCustom and GRaceBin ---------------------------------------------------------

GRaceCustom::GRaceCustom(const GRaceParameters& source) : GRaceParameters(source.GetCollectionKey(), nullptr) {
    const u32 sourceKey = source.GetCollectionKey();
    mRuntime = new Attrib::Gen::gameplay(sourceKey, 0);
    // The run-time object starts out on the source's collection. Modify gives it one of its own,
    // and SetParent then makes the source the place where attributes not written here are found.
    mRuntime->Modify(Attrib::Instance::GUKeyInternal(Gameplay::kClassKey, "GRaceCustom"), 0);
    mRuntime->SetParent(sourceKey);
    GenerateIndex(&mOwnIndex);
    // Set after GenerateIndex has filled the record, so that filling it cannot drop the flag.
    mOwnIndex.mFlags |= kRaceFlag_CustomRace;
    mIndex = &mOwnIndex;
    // The wanted number starts as the number listed, so BuildOpponentList leaves the list alone
    // until SetNumOpponents asks for another count.
    mNumOpponents = mAccessor ? mAccessor->Count(RaceKeys::kOpponents) : 0;
    mForceHeatLevel = Attr<s32>(RaceKeys::kForceHeatLevel);
}

GRaceCustom::~GRaceCustom() { delete mRuntime; }

// Copies the raw bytes of value, so T must be the type the attribute is stored as. That is why the
// setters name it outright, as in SetAttribute<s32>, and do not leave it to the argument. A
// missing run-time object, or an element with no storage, makes the call do nothing.
template <class T>
void GRaceCustom::SetAttribute(u32 key, T value, unsigned element) {
    if (!mRuntime) return;
    // Already there after the first write; a key the class does not define adds nothing.
    mRuntime->Add(key, 1);
    const Attrib::Attribute a = mRuntime->Get(key);
    // Get can answer with an attribute inherited from the source race. Writing through that one
    // would change the source, so only an attribute held by this race's own collection is
    // accepted.
    if (!a.IsMutable() || a.GetCollection() != mRuntime->GetConstCollection()) return;
    if (void* p = mRuntime->GetAttributePointer(key, element)) std::memcpy(p, &value, sizeof value);
}

// Touches the index record only. The public setters for cops, practice and slotcar pair it with
// SetAttribute, since each of these settings is kept both as an index flag and as an attribute; a
// new setter of this kind must write both.
void GRaceCustom::SetIndexFlag(u32 flag, bool on) {
    if (on) mOwnIndex.mFlags |= flag;
    else mOwnIndex.mFlags &= ~flag;
}

void GRaceCustom::SetNumLaps(int laps) {
    // The record holds laps in one byte, so the count is clamped before the cast: 300 is kept as
    // 255, where a bare cast would give 44, and -1 is kept as 0.
    mOwnIndex.mNumLaps = u8(laps < 0 ? 0 : laps > 255 ? 255 : laps);
    SetAttribute<s32>(RaceKeys::kNumLaps, laps);
}

void GRaceCustom::SetTrafficDensity(int density) {
    // Out-of-range input is clamped, not refused: -5 is written as 0 and 150 as 100.
    SetAttribute<s32>(RaceKeys::kTrafficLevel, density < 0 ? 0 : density > 100 ? 100 : density);
}

void GRaceCustom::SetDifficulty(GRace::Difficulty difficulty) {
    // A value outside the three cases writes 0. This can happen, because HandleSkipFEOptions casts
    // a plain int to the enumeration without checking its range.
    s32 level = 0;
    switch (difficulty) {
    case GRace::kRaceDifficulty_Easy: level = 33; break;
    case GRace::kRaceDifficulty_Medium: level = 66; break;
    case GRace::kRaceDifficulty_Hard: level = 100; break;
    }
    SetAttribute<s32>(RaceKeys::kDifficultyLevel, level);
}

void GRaceCustom::SetCopsEnabled(bool enabled) {
    SetIndexFlag(kRaceFlag_CopsInRace, enabled);
    SetAttribute<bool>(RaceKeys::kCopsInRace, enabled);
}

void GRaceCustom::SetIsPracticeMode(bool practice) {
    SetIndexFlag(kRaceFlag_IsPracticeMode, practice);
    SetAttribute<bool>(RaceKeys::kIsPracticeMode, practice);
}

void GRaceCustom::SetIsSlotcarRace(bool slotcar) {
    SetIndexFlag(kRaceFlag_IsSlotcarRace, slotcar);
    SetAttribute<bool>(RaceKeys::kIsSlotcarRace, slotcar);
}

void GRaceCustom::SetEventId(const char* id) {
    if (!id) id = "";
    // Clearing the whole field and then copying one character less than its size keeps the id
    // terminated even when strncpy cuts a long one.
    std::memset(mOwnIndex.mEventID, 0, sizeof mOwnIndex.mEventID);
    std::strncpy(mOwnIndex.mEventID, id, sizeof mOwnIndex.mEventID - 1);
    // The hash covers the full id, not the shortened copy in the record, so a lookup by hash must
    // also start from the full id.
    mOwnIndex.mEventHash = Attrib::StringHash32(id);
}

void GRaceCustom::SetForceHeatLevel(int level) {
    mForceHeatLevel = level;
    SetAttribute<s32>(RaceKeys::kForceHeatLevel, level);
}

// With 5 checkpoints a reversed race maps 0 to 4, 2 to itself and 4 to 0. An index at or past the
// count passes through unchanged, which also keeps the unsigned subtraction from wrapping when
// there are no checkpoints.
unsigned GRaceCustom::ReversedIndex(unsigned index) {
    const unsigned n = GetNumCheckpoints();
    return mReversed && index < n ? n - 1 - index : index;
}

void GRaceCustom::GetCheckpointPosition(unsigned index, UMath::Vector3& out) {
    GRaceParameters::GetCheckpointPosition(ReversedIndex(index), out);
}

void GRaceCustom::GetCheckpointDirection(unsigned index, UMath::Vector3& out) {
    // The position only needs the mirrored index, but the direction must also be turned by half a
    // circle, because a reversed race passes each checkpoint the other way.
    DirectionOf(CheckpointKey(ReversedIndex(index)), out, mReversed ? 180.0f : 0.0f);
}

void GRaceCustom::BuildOpponentList() {
    // The opponents are read through mAccessor below, so the race's data has to be loaded before
    // they are counted.
    EnsureLoaded();
    unsigned listed = mAccessor ? mAccessor->Count(RaceKeys::kOpponents) : 0;
    const GRaceStatus* status = GRaceStatus::fObj;
    // Having no race status at all counts as being outside the career.
    const bool bossOutsideCareer =
        GetIsBossRace() && !(status && status->GetRaceContext() == GRace::kRaceContext_Career);
    if (bossOutsideCareer) listed = 0;
    // When the counts agree nothing is written, and the run-time collection goes on reading the
    // source's list through its parent.
    if (listed != mNumOpponents) {
        u32 keys[kMaxOpponents] = {};
        unsigned copied = 0;
        for (; copied < listed && copied < kMaxOpponents; ++copied)
            keys[copied] = mAccessor->Value<u32>(RaceKeys::kOpponents, copied);
        if (mNumOpponents > kMaxOpponents) mNumOpponents = kMaxOpponents;
        // Fills the places beyond the listed opponents by repeating them in order: with A and B
        // listed and 5 wanted, the result is A, B, A, B, A. With none listed, each place gets the
        // default key. When fewer are wanted than listed the loop does not run, and the write
        // below takes just the first mNumOpponents keys.
        for (unsigned k = copied; k < mNumOpponents; ++k) keys[k] = copied == 0 ? kDefaultOpponentKey : keys[k % copied];
        if (mRuntime && mRuntime->Add(RaceKeys::kOpponents, mNumOpponents)) {
            for (unsigned k = 0; k < mNumOpponents; ++k)
                if (void* p = mRuntime->GetAttributePointer(RaceKeys::kOpponents, k)) std::memcpy(p, &keys[k], 4);
        }
    }
    // Both -1 and 0 mean that no heat level is forced.
    if (mForceHeatLevel != -1 && mForceHeatLevel != 0) SetForceHeatLevel(mForceHeatLevel);
}

GRaceBin::GRaceBin(u32 collectionKey) : mKey(collectionKey) {
    const Attrib::Gen::gameplay bin(collectionKey, 0);
    mBinNumber = bin.Value<s32>(RaceKeys::kBinIndex);
    const char* vault = bin.Text(RaceKeys::kGameplayVault);
    // The child vault stays null when there is no manager or the bin names no vault.
    if (GManagerBase* m = GManagerBase::mObj; m && vault && vault[0]) mChildVault = m->FindVault(vault);
    // A bin without child collections still remembers its vault but does not flag it.
    if (bin.Num_Children() != 0 && mChildVault) SetRaceBinFlag(mChildVault);
}

void GRaceBin::SetRaceBinFlag(GVault* vault) {
    if (vault) vault->AddFlag(GVault::kSlotRaceBin);
}

GProgressionActivityWrapper::GProgressionActivityWrapper(u32 collectionKey) : mKey(collectionKey), mObj(collectionKey, 0) {}

// Writes both 16-bit halves as they lie in memory, so the byte order is the machine's: halves 1
// and 2 become 01 00 02 00 on a little-endian one. The buffer must have room for four bytes, and
// Deserialize must read the same layout.
int GProgressionActivityWrapper::Serialize(unsigned char* out) const {
    std::memcpy(out, mProgress, 4);
    return 4;
}

int GProgressionActivityWrapper::Deserialize(const unsigned char* in) {
    std::memcpy(mProgress, in, 4);
    return 4;
}

void GRaceDatabase::RefreshProgression() {
    // A copy: a refresh may make or end wrappers.
    const GProgressionActivityWrapper::List list = GProgressionActivityWrapper::GetList();
    for (GProgressionActivityWrapper* w : list) w->RefreshProgress();
}

// ---- The database -------------------------------------------------------------------

GRaceDatabase* GRaceDatabase::mObj = nullptr;

// Later calls return at once. mObj is assigned only after the constructor has finished, so code
// run during the build still gets null from Get().
void GRaceDatabase::Init() {
    if (mObj) return;
    // Lives for the run, as the manager whose vaults its races point at.
    mObj = new GRaceDatabase();
    GRaceStatistics::Init();
}

GRaceDatabase::GRaceDatabase() {
    Attrib::Database* db = Attrib::Database::Get();
    // Without the attribute database or the class, mClass is null and the three builders return at
    // once, leaving an empty database whose lookups find nothing.
    mClass = db ? db->GetClass(Gameplay::kClassKey) : nullptr;
    // Walking the whole class takes a while, so the file system is serviced between the stages,
    // and once per collection while the races are built.
    ServiceFiles();
    BuildBinList();
    ServiceFiles();
    BuildRaceList();
    ServiceFiles();
    BuildTrackList();
    ServiceFiles();
}

GRaceDatabase::~GRaceDatabase() {
    // Only the instance that Init published clears the global; one made separately leaves it
    // alone.
    if (mObj == this) mObj = nullptr;
    mStartupRace = nullptr;
    for (GRaceCustom*& c : mCustom) {
        delete c;
        c = nullptr;
    }
    // The races were placement-built in raw bMalloc memory, so their destructors must be called by
    // hand. The index block is freed after them because each race was given a pointer into it.
    for (unsigned i = 0; i < mStaticCount; ++i) mRaces[i].~GRaceParameters();
    if (mRaces) bFree(mRaces);
    if (mIndex) bFree(mIndex);
    delete[] mBins;
}

// Accepts a race at any depth below the "race" collection, unlike the bin, track and layout tests,
// which look at the direct parent only. The walk starts at the parent, so "race" itself does not
// count as one, and templates are refused.
bool GRaceDatabase::CollectionIsRaceActivity(const Attrib::Gen::gameplay& c) {
    if (!c.IsValid() || c.IsTemplate()) return false;
    const Attrib::Collection* p = Attrib::GetCollectionParent(c.GetConstCollection());
    // A bounded walk: a parent chain never holds more collections than the class.
    for (unsigned guard = 0; p && guard < 4096; ++guard, p = Attrib::GetCollectionParent(p))
        if (Attrib::GetCollectionKey(p) == kRaceKey) return true;
    return false;
}
bool GRaceDatabase::CollectionIsRaceBin(const Attrib::Gen::gameplay& c) { return DirectParent(c) == kRaceBinKey; }
bool GRaceDatabase::CollectionIsRaceTrack(const Attrib::Gen::gameplay& c) { return DirectParent(c) == kRaceTrackKey; }
bool GRaceDatabase::CollectionIsTrackLayout(const Attrib::Gen::gameplay& c) {
    return DirectParent(c) == Gameplay::kTrackLayoutTemplateKey;
}

// Walks the class twice: once to count the bins, so that a single block can hold them, and once to
// build them in place.
void GRaceDatabase::BuildBinList() {
    if (!mClass) return;
    unsigned n = 0;
    for (Attrib::Key k = mClass->GetFirstCollection(); k != 0; k = mClass->GetNextCollection(k))
        if (CollectionIsRaceBin(Attrib::Gen::gameplay(k, 0))) ++n;
    if (n == 0) return;
    mBins = static_cast<GRaceBin*>(::operator new[](sizeof(GRaceBin) * n));
    for (Attrib::Key k = mClass->GetFirstCollection(); k != 0 && mBinCount < n; k = mClass->GetNextCollection(k))
        if (CollectionIsRaceBin(Attrib::Gen::gameplay(k, 0))) new (&mBins[mBinCount++]) GRaceBin(k);
}

void GRaceDatabase::BuildRaceList() {
    if (!mClass) return;
    unsigned n = 0;
    for (Attrib::Key k = mClass->GetFirstCollection(); k != 0; k = mClass->GetNextCollection(k))
        if (CollectionIsRaceActivity(Attrib::Gen::gameplay(k, 0))) ++n;
    if (n == 0) return;
    // Both blocks are sized by the counting pass and run in parallel: mRaces[i] uses mIndex[i].
    // They must not be moved or regrown afterwards, since races keep pointers to their records and
    // callers get pointers to the races.
    mIndex = static_cast<GRaceIndexData*>(bMalloc(int(sizeof(GRaceIndexData) * n), 0));
    mRaces = static_cast<GRaceParameters*>(bMalloc(int(sizeof(GRaceParameters) * n), 0));
    for (Attrib::Key k = mClass->GetFirstCollection(); k != 0 && mStaticCount < n; k = mClass->GetNextCollection(k)) {
        ServiceFiles();
        if (!CollectionIsRaceActivity(Attrib::Gen::gameplay(k, 0))) continue;
        new (&mRaces[mStaticCount]) GRaceParameters(k, &mIndex[mStaticCount]);
        ++mStaticCount;
    }
    // Several races can share one layout, so each tag is looked up once and kept by layout key. An
    // invalid layout gets no entry, and GetLocTagForTrackLayout then answers -1 for it.
    for (unsigned i = 0; i < mStaticCount; ++i) {
        const u32 layout = mRaces[i].GetTrackLayout();
        if (mLayoutTags.count(layout)) continue;
        const Attrib::Gen::gameplay layoutObj(layout, 0);
        if (layoutObj.IsValid()) mLayoutTags[layout] = layoutObj.Value<s32>(RaceKeys::kLocalizationTag);
    }
}

void GRaceDatabase::BuildTrackList() {
    GManagerBase* m = GManagerBase::mObj;
    if (!mClass || !m) return;
    for (Attrib::Key k = mClass->GetFirstCollection(); k != 0; k = mClass->GetNextCollection(k)) {
        const Attrib::Gen::gameplay c(k, 0);
        const bool layout = CollectionIsTrackLayout(c);
        if (!layout && !CollectionIsRaceTrack(c)) continue;
        const char* name = c.Text(RaceKeys::kGameplayVault);
        GVault* v = name && name[0] ? m->FindVault(name) : nullptr;
        // Only transient vaults are flagged, and the layout test decides the slot: layouts go to
        // kSlot3, race tracks to kSlot1.
        if (v && v->IsTransient()) v->AddFlag(layout ? GVault::kSlot3 : GVault::kSlot1);
    }
}

// Built-in races come first, then the custom ones: with 40 built-in and 2 custom, position 41 is
// mCustom[1] and 42 is null. A custom race's position is not stable, because destroying another
// one can move it.
GRaceParameters* GRaceDatabase::GetRaceParameters(unsigned position) const {
    if (position < mStaticCount) return &mRaces[position];
    position -= mStaticCount;
    return position < mCustomCount ? mCustom[position] : nullptr;
}

// Built-in races are searched before custom ones, so where a copy shares its source's key the
// source is returned.
GRaceParameters* GRaceDatabase::GetRaceFromKey(u32 collectionKey) const {
    for (unsigned i = 0; i < GetRaceCount(); ++i)
        if (GRaceParameters* r = GetRaceParameters(i); r->GetCollectionKey() == collectionKey) return r;
    return nullptr;
}

GRaceParameters* GRaceDatabase::GetRaceFromActivity(const GRuntimeInstance* activity) const {
    return activity ? GetRaceFromKey(activity->GetCollection()) : nullptr;
}

// The same order holds here: a copy that still has its source's hash is hidden behind the source.
// GetCustomRaceFromHash searches the copies alone.
GRaceParameters* GRaceDatabase::GetRaceFromHash(u32 eventHash) const {
    for (unsigned i = 0; i < GetRaceCount(); ++i)
        if (GRaceParameters* r = GetRaceParameters(i); r->GetEventHash() == eventHash) return r;
    return nullptr;
}

GRaceParameters* GRaceDatabase::GetRaceFromEventKey(u32 key) const {
    if (GRaceParameters* r = GetRaceFromKey(key)) return r;
    const Attrib::Gen::gameplay event(key, 0);
    if (!event.IsValid() || event.Count(RaceKeys::kRaces) == 0) return nullptr;
    return GetRaceFromKey(event.Value<u32>(RaceKeys::kRaces, 0));
}

GRaceCustom* GRaceDatabase::GetCustomRaceFromHash(u32 eventHash) const {
    for (unsigned i = 0; i < mCustomCount; ++i)
        if (mCustom[i]->GetEventHash() == eventHash) return mCustom[i];
    return nullptr;
}

GRaceBin* GRaceDatabase::GetBinNumber(int number) const {
    for (unsigned i = 0; i < mBinCount; ++i)
        if (mBins[i].GetBinNumber() == number) return &mBins[i];
    return nullptr;
}

int GRaceDatabase::GetLocTagForTrackLayout(u32 layoutKey) const {
    const auto it = mLayoutTags.find(layoutKey);
    return it == mLayoutTags.end() ? -1 : it->second;
}

void GRaceDatabase::NotifyVaultUnloading(GVault* vault) {
    for (unsigned i = 0; i < GetRaceCount(); ++i)
        if (GRaceParameters* r = GetRaceParameters(i); r->GetParentVault() == vault) r->NotifyParentVaultUnloading();
    // Done after the loop, because clearing can destroy a custom race and so reorder and shorten
    // the list being walked.
    if (mStartupRace && mStartupRace->GetParentVault() == vault) ClearStartupRace();
}

// A race is told when its parent, track or region vault arrives, while unloading is passed on for
// the parent vault only.
void GRaceDatabase::NotifyVaultLoaded(GVault* vault) {
    for (unsigned i = 0; i < GetRaceCount(); ++i) {
        GRaceParameters* r = GetRaceParameters(i);
        if (r->GetParentVault() == vault || r->GetTrackVault() == vault || r->GetRegionVault() == vault)
            r->NotifyParentVaultLoaded();
    }
}

GRaceCustom* GRaceDatabase::AllocCustomRace(GRaceParameters* race) {
    if (!race) return nullptr;
    if (mCustomCount >= kMaxCustomRaces) {
        OSReport("race database: all %u custom races exist; no copy of race %08x is made\n", kMaxCustomRaces,
                 unsigned(race->GetCollectionKey()));
        return nullptr;
    }
    // The constructor of the copy reads the source's attributes, so the source must be loaded
    // first. The limit is tested before this, so a refused request waits for no loading.
    race->BlockUntilLoaded();
    GRaceCustom* custom = new GRaceCustom(*race);
    mCustom[mCustomCount++] = custom;
    return custom;
}

void GRaceDatabase::DestroyCustomRace(GRaceCustom* custom) {
    if (!custom) return;
    if (custom == mStartupRace) mStartupRace = nullptr;
    for (unsigned i = 0; i < mCustomCount; ++i) {
        if (mCustom[i] != custom) continue;
        // The last race fills the gap to keep the used slots contiguous: removing A from A, B, C
        // leaves C, B.
        mCustom[i] = mCustom[mCustomCount - 1];
        mCustom[--mCustomCount] = nullptr;
        break;
    }
    delete custom;
}

// A startup race is only marked here and stays usable; ClearStartupRace destroys it later. Any
// other custom race is gone when this returns.
void GRaceDatabase::FreeCustomRace(GRaceCustom* custom) {
    if (!custom) return;
    if (custom == mStartupRace) custom->SetFreed(true);
    else DestroyCustomRace(custom);
}

void GRaceDatabase::FreeCustomRaces() {
    for (unsigned i = 0; i < mCustomCount;) {
        // Races already marked freed are left for ClearStartupRace to destroy.
        if (mCustom[i]->IsFreed()) {
            ++i;
            continue;
        }
        GRaceCustom* c = mCustom[i];
        if (c == mStartupRace) mStartupRace = nullptr, mStartupContext = 0;
        delete c;
        mCustom[i] = mCustom[mCustomCount - 1];
        mCustom[--mCustomCount] = nullptr; // slot i is examined again
    }
}

// The race is detached before the mark is looked at. One that was never marked freed stays in the
// custom list and still has to be freed by its user.
void GRaceDatabase::ClearStartupRace() {
    GRaceCustom* old = mStartupRace;
    mStartupRace = nullptr;
    mStartupContext = 0;
    if (old && old->IsFreed()) DestroyCustomRace(old);
}

void GRaceDatabase::SetStartupRace(GRaceCustom* custom, GRace::Context context) {
    // The previous startup race is released first; if it was marked freed it is destroyed here,
    // and pointers to it end with this call.
    ClearStartupRace();
    mStartupRace = custom;
    mStartupContext = context;
}

GRaceCustom* GRaceDatabase::HandleSkipFEOptions(const GSkipFERaceOptions& o) {
    if (mStartupRace) return nullptr;
    const char* id = o.mRaceID ? o.mRaceID : "";
    GRaceParameters* race = GetRaceFromHash(Attrib::StringHash32(id));
    if (!race) {
        OSReport("skip-fe start: no race has the id \"%s\"\n", id);
        return nullptr;
    }
    GRaceCustom* custom = AllocCustomRace(race);
    if (!custom) return nullptr;
    custom->SetReversed(o.mReversed);
    // A lap count of 0 or less keeps the race's own number, as does a race that does not loop.
    if (custom->GetIsLoopingRace() && o.mNumLaps > 0) custom->SetNumLaps(o.mNumLaps);
    custom->SetIsPracticeMode(o.mPracticeMode);
    custom->SetIsSlotcarRace(o.mSlotcarRace);
    custom->SetTrafficDensity(o.mTrafficDensity);
    custom->SetNumOpponents(o.mNumOpponents);
    custom->SetDifficulty(GRace::Difficulty(o.mDifficulty));
    custom->SetCopsEnabled(o.mCopsEnabled);
    SetStartupRace(custom, o.mContext);
    // Must follow SetStartupRace: as the startup race, the copy is only marked, so it is still
    // valid for the message and the caller. The other way round it would be destroyed at once.
    FreeCustomRace(custom);
    OSReport("skip-fe start: race \"%s\" (%08x) is the startup race, context %d, %d lap(s)\n", id,
             unsigned(race->GetCollectionKey()), int(o.mContext), custom->GetNumLaps());
    return custom;
}

// ---- Results into the race records ----------------------------------------------------

namespace {
IPlayer* FirstPlayer() {
    for (IPlayer* player : IPlayer::GetList(PLAYER_ALL)) return player;
    return nullptr;
}
bool IsCareerEvent() { return GRaceStatus::fObj && GRaceStatus::fObj->GetRaceContext() == GRace::kRaceContext_Career; }
} // namespace

void GRaceDatabase::UpdateRaceScore(bool complete) {
    GRaceStatus* rs = GRaceStatus::fObj;
    GRaceParameters* race = rs ? rs->GetRaceParameters() : nullptr;
    IPlayer* player = FirstPlayer();
    GRacerInfo* racer = rs && player ? rs->GetRacerInfo(player->GetSimable()) : nullptr;
    GRaceStatistics* records = GRaceStatistics::mObj;
    if (!race || !racer || !records || !IsCareerEvent()) return;
    const u32 hash = race->GetEventHash();
    records->Update(hash, racer);
    // An unfinished race still has its racer's results recorded above; only completion and the
    // progress refresh wait for the end.
    if (!complete) return;
    records->SetComplete(hash, rs->GetRaceContext());
    // Comes after SetComplete so that the wrappers refresh against records that already count this
    // race.
    RefreshProgression();
}

void GRaceDatabase::UpdateEventScore(bool complete) {
    const GEvent* event = GEvent::Get();
    GRaceParameters* race = event ? GetRaceFromEventKey(event->GetEventKey()) : nullptr;
    IPlayer* player = FirstPlayer();
    GIOpponent* opponent = player ? GOpponentManager::Get().GetOpponent(player) : nullptr;
    GRaceStatistics* records = GRaceStatistics::mObj;
    if (!race || !opponent || !records || !IsCareerEvent()) return;
    const u32 hash = race->GetEventHash();
    GKerblineGame* game = GKerblineGame::mObj;
    GHub* hub = game ? game->GetCurrentHub() : nullptr;
    // A nonzero result is taken as a beaten track record. It is counted even when the event is not
    // complete, but only in a career hub. A non-null hub also proves that game is non-null.
    if (records->Update(hash, opponent) != 0 && hub && hub->IsCareerHub()) {
        const GRace::Mode mode = race->GetRaceMode();
        game->IncTrackRecordsBroken(mode);
        MNotifyTrackRecordBroken(int(mode)).Enqueue(Verude::kPortGameplay, 0);
        hub->SetTrackRecordHasBeenBroken();
    }
    if (!complete) return;
    // IsCareerEvent above has already established that fObj is not null.
    records->SetComplete(hash, GRaceStatus::fObj->GetRaceContext());
    RefreshProgression();
}
