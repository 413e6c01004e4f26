// A hub's progress during a visit, its events and races, its saved visit and
// the record of a custom race day.
#include "gameplay/career/hub.h"

#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/activities.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race_status.h"
#include "messages/message.h"
#include "messages/message_kinds.h"
#include "sim/iface/hook_call.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cstring>

bool GHub::sDontResetScore = false;

namespace {

// Words of the active-hub block (byte offsets).
constexpr unsigned kSaveKey = 0, kSaveFlags = 4, kSaveScores = 8, kSaveReserved = 16, kSaveEventCount = 40,
                   kSaveEventScores = 44, kSaveEventRankings = 76, kSaveEventKeys = 108, kSaveWon = 140;
static_assert(kSaveWon + 4 * GHub::kMaxWonRaces == GActiveHubSaveData::kSize);

constexpr int kChallengeCarBasket = 3;

unsigned NumPlayers() {
    const int n = Sim::GetNumUsers();
    return n < 1 ? 1u : n > int(GHub::kNumPlayers) ? GHub::kNumPlayers : unsigned(n);
}

GRaceParameters* RaceOf(u32 key) { return GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(key) : nullptr; }

} // namespace

u32 GActiveHubSaveData::GetHubKey() const { return CareerBytes::GetU32(mBytes + kSaveKey); }
void GActiveHubSaveData::SetHubKey(u32 key) { CareerBytes::PutU32(mBytes + kSaveKey, key); }

const char* GCareerElement::GetName() const {
    const char* name = Text(HubKeys::kDebugName);
    return name ? name : "";
}

int GHub::GetOrgBodyNumber() const {
    const char* org = GetOrgBody();
    return org[0] >= '0' && org[0] <= '6' && org[1] == '\0' ? org[0] - '0' : -1;
}

// ---- The writer --------------------------------------------------------------------

void GHubWriter::LoadCustomizationData(const Gameplay::GHubRecord& record) {
    if (mHub) {
        mHub->ClearCustomizations();
        mHub->SetTrack(record.GetTrack());
        mHub->GetOrClone<s32>(HubKeys::kDifficultyLevel).Set(0, s32(record.GetDifficulty()) - 1);
    }
    mRecord = record;
}

void GHubWriter::LoadEventData() {
    if (!mHub) return;
    const unsigned n = std::min(mRecord.GetEventCount(), Gameplay::GHubRecord::kMaxEvents);
    for (unsigned i = 0; i < n; ++i) {
        const Gameplay::GHubRecord::GEventRecord& e = mRecord.GetCustomRaceDayEvent(int(i));
        if (e.GetRaceKey() != 0) mHub->AddEvent(e.GetRaceKey(), e.GetLaps(), e.GetHeats(), i);
    }
}

// ---- Construction ------------------------------------------------------------------

GHub::GHub(const unsigned long& key) : GCareerElement(u32(key)) {
    ClearFields();
    // Its address goes into the hub, which lives for the run; 4-byte slots never hold it.
    if (IsCustomHub()) mWriter = new GHubWriter(this);
}

GHub::GHub(const Attrib::Instance* templ, const char* name) {
    ClearFields();
    if (!templ || !templ->IsValid() || !name) return;
    const Attrib::Key key = Attrib::StringToKey(name);
    Attrib::Class* cls = Attrib::GetCollectionClass(templ->GetConstCollection());
    if (!cls || cls->GetCollection(key)) return;
    auto* c = new Attrib::Collection(cls, nullptr, key, 0);
    Change(c);
    c->Release(); // this accessor holds it now; the extra reference below keeps it for the run
    c->AddRef();
    Attrib::Instance::MergeCollection(c, *templ, templ->GetConstCollection(), false);
    c->SetParent(Attrib::GetCollectionKey(Attrib::GetCollectionParent(templ->GetConstCollection())));
    // A text attribute holds the address of its characters: the root keeps the name.
    GetOrClone<const char*>(HubKeys::kHubID).Set(0, name);
}

GHub::~GHub() = default;

void GHub::ClearFields() {
    mFlags = 0;
    std::memset(mScores, 0, sizeof mScores);
    mEventCount = mRunningEventKey = mSelectedEventKey = 0;
    mSelectedEventIndex = 0;
    mTier = nullptr;
    mEventScores.clear();
    mEventRankings.clear();
    mSunAndSkyIndex = -1;
    std::memset(mRacesWon, 0, sizeof mRacesWon);
}

// ---- Identity ----------------------------------------------------------------------

const char* GHub::GetHubID() const {
    const char* id = Text(HubKeys::kHubID);
    return id ? id : "";
}

const char* GHub::GetTrackName() const {
    Attrib::Gen::gameplay track(GetTrack(), 0);
    const char* name = track.IsValid() ? track.CollectionName() : nullptr;
    if (!name) return "";
    const char* slash = std::strchr(name, '/');
    return slash ? slash + 1 : name;
}

u32 GHub::GetLocalizationNameHash() const {
    char text[32];
    bSNPrintf(text, int(sizeof text), "HUB_NAME_%03d", Value<s32>(HubKeys::kLocalizationTag));
    return bStringHash(text);
}

u32 GHub::GetRecordHolder() const {
    const u32 key = Value<u32>(HubKeys::kRecordHolder);
    if (key == 0) return 0xFFFFFFFFu;
    Attrib::Gen::gameplay holder(key, 0);
    const char* name = holder.IsValid() ? holder.Text(HubKeys::kRacerName) : nullptr;
    return name && *name ? bStringHash(name) : 0xFFFFFFFFu;
}

const char* GHub::GetOrgBody() const {
    Attrib::Gen::gameplay org(Value<u32>(HubKeys::kOrgBody), 0);
    const char* name = org.IsValid() ? org.Text(HubKeys::kOrganization) : nullptr;
    return name ? name : "";
}

// ---- Scores and progress -----------------------------------------------------------

void GHub::AppendScore(int player, unsigned points) {
    if (player >= 0 && player < int(kNumPlayers)) mScores[player] += points;
}

unsigned GHub::GetScore(int player) const { return player >= 0 && player < int(kNumPlayers) ? mScores[player] : 0; }

float GHub::GetDifficultyPercent(int difficulty) {
    switch (difficulty) {
    case 0: return 0.9f;
    case 1: return 0.95f;
    case 2: return 1.05f;
    case 3: return 1.1f;
    default: return 0.95f;
    }
}

u32 GHub::GetRecordThreshold() const {
    if (!IsCustomHub()) return Value<u32>(HubKeys::kRecordThreshold);
    const double t = 5000.0 * double(GetDifficultyPercent(GetDifficultyLevel())) *
                     double(GetCustomizationData().GetEventCount());
    return u32(t);
}

bool GHub::IsWon() const {
    if (IsKingHub()) return HaveAllRacesBeenWon();
    if (IsChallenge() || IsShowdown()) return false;
    for (unsigned p = 0; p < NumPlayers(); ++p)
        if (mScores[p] > GetWinThreshold()) return true;
    return false;
}

bool GHub::IsDominated() const {
    if (IsKingHub()) return HaveAllRacesBeenWon();
    for (unsigned p = 0; p < NumPlayers(); ++p)
        if (mScores[p] > GetDominateThreshold()) return true;
    return false;
}

bool GHub::IsRecordBeat() const {
    if (IsKingHub()) return false;
    const u32 threshold = GetRecordThreshold();
    for (unsigned p = 0; p < NumPlayers(); ++p)
        if (mScores[p] > threshold) return true;
    return false;
}

void GHub::SetEventData(unsigned eventKey, unsigned score, unsigned ranking) {
    if (score < GetEventScore(eventKey)) return;
    mEventScores[eventKey] = score;
    mEventRankings[eventKey] = ranking;
}

unsigned GHub::GetEventScore(u32 key) const {
    auto it = mEventScores.find(key);
    return it == mEventScores.end() ? 0 : it->second;
}

unsigned GHub::GetEventRanking(u32 key) const {
    auto it = mEventRankings.find(key);
    return it == mEventRankings.end() ? 0 : it->second;
}

bool GHub::HasRaceBeenWon(u32 key) const {
    return std::find(std::begin(mRacesWon), std::end(mRacesWon), key) != std::end(mRacesWon);
}

void GHub::SetRaceWon(u32 key) {
    if (HasRaceBeenWon(key)) return;
    for (u32& slot : mRacesWon)
        if (slot == 0) {
            slot = key;
            return;
        }
}

bool GHub::HaveAllRacesBeenWon() const {
    for (unsigned i = 0; i < Count(HubKeys::kRaces); ++i)
        if (!HasRaceBeenWon(ListEntry(HubKeys::kRaces, i))) return false;
    return true;
}

bool GHub::Unlock(bool giveRewards) {
    const unsigned changes = Sim::CallOr(0u, gCareerCalls.mUpdateHub, this);
    bool unlockNow = IsWonFirstTime_ThisVisit();
    if (Value<bool>(HubKeys::kDominateToUnlock) || IsChallenge()) unlockNow = IsDominatedFirstTime_ThisVisit();
    if (unlockNow)
        if (GKerblineGame* game = GKerblineGame::mObj)
            for (unsigned i = 0; i < Count(HubKeys::kUnlockHubs); ++i)
                if (GHub* next = game->GetHub(ListEntry(HubKeys::kUnlockHubs, i)))
                    Sim::Call(gCareerCalls.mUnlockHub, next);
    unsigned rewards = 0;
    if (IsCareerHub() && giveRewards) {
        const bool king = IsKingHub();
        if ((changes & kWonThisVisit) && !IsShowdown() && !IsChallenge() && !king) rewards |= 1;
        if (changes & kDominatedThisVisit) {
            if (IsShowdown()) {
                if (!king) rewards |= 4;
            } else if (IsChallenge()) {
                if (!king) {
                    rewards |= 2;
                    if (changes & kDominatedFirstTime) DALRewardsCommands::DL_RW_AwardChallengeCar(kChallengeCarBasket).Execute();
                }
            } else if (!king) {
                rewards |= 2;
            }
        }
    }
    if (rewards != 0) DALRewardsCommands::DL_RW_PushRewards(rewards).Execute();
    return IsDominatedFirstTime_ThisVisit();
}

bool GHub::GetExitAfterRewards() const {
    return IsDominatedFirstTime_ThisVisit() &&
           (Value<bool>(HubKeys::kExitAfterRewards) || IsChallenge() || IsShowdown());
}

// ---- Events ------------------------------------------------------------------------

unsigned GHub::GetNumEvents(bool all) const {
    if (!all && IsKingHub()) return HaveAllRacesBeenWon() ? 0 : 1;
    return Count(HubKeys::kRaces) + Count(HubKeys::kEvents);
}

u32 GHub::GetEventKey(unsigned index, bool all) const {
    const unsigned races = Count(HubKeys::kRaces);
    if (!all && IsKingHub()) {
        for (unsigned p = 0; p < kMaxWonRaces && p < races; ++p)
            if (mRacesWon[p] == 0) return ListEntry(HubKeys::kRaces, p);
        return 0;
    }
    if (index < races) return ListEntry(HubKeys::kRaces, index);
    if (index - races < Count(HubKeys::kEvents)) return ListEntry(HubKeys::kEvents, index - races);
    return 0;
}

unsigned GHub::GetEventIndex(u32 key) const {
    const unsigned races = Count(HubKeys::kRaces);
    for (unsigned i = 0; i < races; ++i)
        if (ListEntry(HubKeys::kRaces, i) == key) return i;
    for (unsigned i = 0; i < Count(HubKeys::kEvents); ++i)
        if (ListEntry(HubKeys::kEvents, i) == key) return races + i;
    return 0;
}

const char* GHub::GetEventIDFromKey(u32 key) const {
    if (GRaceParameters* race = RaceOf(key)) return race->GetEventID();
    Attrib::Gen::gameplay event(key, 0);
    const char* id = event.IsValid() ? event.Text(HubKeys::kEventID) : nullptr;
    return id ? id : "";
}

u32 GHub::GetEventHash(unsigned index) const { return Attrib::StringHash32(GetEventID(index)); }

void GHub::StartEventFromIndex(unsigned index) {
    u32 key = GetEventKey(index, false);
    StartEventFromKey(key);
}

void GHub::StartEventFromKey(u32& key) {
    mSelectedEventKey = key;
    // The event system takes the event too: its heat count and whether a
    // lower result wins come from the race, and only an event with a heat
    // keeps the racers' results; without it the hub was given the field's
    // list order for a ranking. The key stays the race's: the event's own
    // activity would run the heats by a script of its own, and the sample
    // disc has none, so the hub runs the race's activity itself.
    if (GEvent::Exists()) GEvent::Get()->StartEventFromKey(key, GetPracticeMode());
    if (GRuntimeInstance::FindObject<GActivity>(key)) mRunningEventKey = key;
}

namespace {
// A race the hub starts inside the world becomes the race status's race, laid
// on the roads, before its script hears of it: the field's preparation, the
// HUD (made only for a race status with a race) and with it the pause menu
// ask the race status, and a development start is the only other way in.
void MakeRaceCurrent(GRaceParameters* race) {
    if (GRaceStatus* rs = GRaceStatus::fObj; rs && race) rs->SetUpRaceOnRoads(race);
}
} // namespace

void GHub::StartCurrentEvent() {
    if (mRunningEventKey == 0) return;
    if (GActivity* a = GRuntimeInstance::FindObject<GActivity>(mRunningEventKey)) {
        if (GRaceDatabase* db = GRaceDatabase::mObj) MakeRaceCurrent(db->GetRaceFromEventKey(mRunningEventKey));
        a->Reset();
        a->Run();
    }
    MHubEventStarted().Enqueue(Verude::kPortGameplay, 0);
}

bool GHub::StartRace(unsigned heat) {
    GRaceDatabase* db = GRaceDatabase::mObj;
    Attrib::Gen::gameplay event(mRunningEventKey, 0);
    if (!db || !event.IsValid()) return false;
    // A race that is its own event (the hub runs the race's activity) runs
    // each of its heats as itself, as the event system's list of it says;
    // an event collection names the race of each heat.
    u32 raceKey = 0;
    if (GRaceParameters* own = db->GetRaceFromKey(mRunningEventKey)) {
        const int heats = own->GetNumHeats();
        if (heat < unsigned(heats < 1 ? 1 : heats)) raceKey = mRunningEventKey;
    } else if (heat < event.Count(Gameplay::kEventRacesKey)) {
        raceKey = event.Value<u32>(Gameplay::kEventRacesKey, heat);
    }
    // A heat past the event's list, or a key the catalogue lacks, starts nothing.
    GRaceParameters* race = raceKey ? db->GetRaceFromKey(raceKey) : nullptr;
    if (!race) return false;
    GRaceCustom* custom = nullptr;
    if (IsCustomHub()) {
        race->BlockUntilLoaded();
    } else {
        db->FreeCustomRaces();
        custom = db->AllocCustomRace(race);
        if (!custom) return false;
        race = custom;
    }
    const u32 hash = Attrib::StringHash32(race->GetEventID());
    if (custom) custom->SetIsPracticeMode(GetPracticeMode());
    GManager* m = GManager::mObj;
    if (!m) return false;
    MakeRaceCurrent(race); // the copy, with its practice mode
    if (IsCustomHub()) m->StartRaceActivityFromInGame(race);
    else m->StartRaceFromInGame(hash);
    return true;
}

// ---- Visit -------------------------------------------------------------------------

void GHub::Reset() {
    if (!sDontResetScore) {
        mEventScores.clear();
        mEventRankings.clear();
        std::memset(mScores, 0, sizeof mScores);
        std::memset(mRacesWon, 0, sizeof mRacesWon);
        mEventCount = 0;
        mFlags = 0;
        if (GKerblineGame* game = GKerblineGame::mObj) game->ResetDamageSaveData();
    }
    sDontResetScore = false;
    mSunAndSkyIndex = -1;
    if (IsCareerHub() && mTier)
        if (GActivity* a = GRuntimeInstance::FindObject<GActivity>(mTier->GetCollectionKey())) {
            a->Reset();
            a->Run();
        }
    // The pickers' lists are the current hub's from now on: left alone, the
    // next race would draw from the hub picked for before. (No manager yet:
    // its first race list is drawn from the hub current then.)
    if (GOpponentManager* opponents = GOpponentManager::sOpponentManager) opponents->SetupHubOpponents();
}

void GHub::OnEnterHubSelect() {
    if (GRaceStatus* rs = GRaceStatus::fObj) {
        if (rs->IsRacing()) rs->SetRoaming();
        rs->SetRaceParameters(nullptr);
    }
    if (GRaceDatabase::mObj) GRaceDatabase::mObj->FreeCustomRaces();
    Prepare();
    UpdateCars();
}

void GHub::Prepare() {
    if (!IsCustomHub()) return;
    if (GRaceDatabase::mObj) GRaceDatabase::mObj->FreeCustomRaces();
    EmptyList(HubKeys::kRaces);
    if (mWriter) mWriter->LoadEventData();
}

void GHub::EmptyList(u32 key) {
    Attrib::Attribute list = Get(key);
    for (unsigned i = 0; i < list.GetLength(); ++i) list.Set<u32>(i, 0u);
    list.SetLength(0);
}

void GHub::Cleanup() {
    if (!IsCustomHub()) return;
    EmptyList(HubKeys::kEvents);
    EmptyList(HubKeys::kRaces);
    if (GRaceDatabase::mObj) GRaceDatabase::mObj->FreeCustomRaces();
}

void GHub::UpdateSunAndSky() {
    if (mSunAndSkyIndex < 0) {
        mSunAndSkyIndex = 0;
        return;
    }
    unsigned n = Count(HubKeys::kSunAndSky);
    if (n == 0) n = Attrib::Gen::gameplay(GetTrack(), 0).Count(HubKeys::kSunAndSky);
    if (n != 0 && unsigned(mSunAndSkyIndex) + 1 < n) ++mSunAndSkyIndex;
}

void GHub::DoTutorial() {
    // The tutorial movie needs the movie player; without it the scripts waiting
    // for the tutorial go on at once.
    MNotifyMovieFinished().Enqueue(Verude::kPortGameplay, 0);
}

bool GHub::IsCareerFlagSet(int mask) const {
    if (!IsCareerHub()) return false;
    const u32* flags = Sim::CallOr<u32*>(nullptr, gCareerCalls.mHubSaveFlags, GetCollection());
    return flags && (*flags & u32(mask)) != 0;
}

void GHub::SetCareerFlag(int mask) {
    if (!IsCareerHub()) return;
    if (u32* flags = Sim::CallOr<u32*>(nullptr, gCareerCalls.mHubSaveFlags, GetCollection())) *flags |= u32(mask);
}

// ---- Saving ------------------------------------------------------------------------

void GHub::Save(GActiveHubSaveData& data) const {
    u8* b = data.mBytes;
    CareerBytes::PutU32(b + kSaveFlags, mFlags);
    for (unsigned p = 0; p < kNumPlayers; ++p) CareerBytes::PutU32(b + kSaveScores + 4 * p, mScores[p]);
    b[kSaveReserved] = 0;
    CareerBytes::PutU32(b + kSaveEventCount, mEventCount);
    // The map is ordered by key: the lowest eight keys are kept.
    unsigned i = 0;
    for (auto it = mEventScores.begin(); it != mEventScores.end() && i < GActiveHubSaveData::kMaxEvents; ++it, ++i) {
        CareerBytes::PutU32(b + kSaveEventKeys + 4 * i, it->first);
        CareerBytes::PutU32(b + kSaveEventScores + 4 * i, it->second);
        CareerBytes::PutU32(b + kSaveEventRankings + 4 * i, GetEventRanking(it->first));
    }
    for (; i < GActiveHubSaveData::kMaxEvents; ++i) {
        CareerBytes::PutU32(b + kSaveEventKeys + 4 * i, 0);
        CareerBytes::PutU32(b + kSaveEventScores + 4 * i, 0);
        CareerBytes::PutU32(b + kSaveEventRankings + 4 * i, 0);
    }
    for (unsigned w = 0; w < kMaxWonRaces; ++w) CareerBytes::PutU32(b + kSaveWon + 4 * w, mRacesWon[w]);
}

void GHub::Load(const GActiveHubSaveData& data) {
    const u8* b = data.mBytes;
    mFlags = CareerBytes::GetU32(b + kSaveFlags);
    for (unsigned p = 0; p < kNumPlayers; ++p) mScores[p] = CareerBytes::GetU32(b + kSaveScores + 4 * p);
    mEventCount = CareerBytes::GetU32(b + kSaveEventCount);
    mEventScores.clear();
    mEventRankings.clear();
    for (unsigned i = 0; i < GActiveHubSaveData::kMaxEvents; ++i) {
        const u32 key = CareerBytes::GetU32(b + kSaveEventKeys + 4 * i);
        if (key == 0) break;
        mEventScores[key] = CareerBytes::GetU32(b + kSaveEventScores + 4 * i);
        mEventRankings[key] = CareerBytes::GetU32(b + kSaveEventRankings + 4 * i);
    }
    for (unsigned w = 0; w < kMaxWonRaces; ++w) mRacesWon[w] = CareerBytes::GetU32(b + kSaveWon + 4 * w);
}

// ---- Custom hubs -------------------------------------------------------------------

Gameplay::GHubRecord GHub::GetCustomizationData() const {
    Gameplay::GHubRecord record;
    if (IsCustomHub()) {
        if (mWriter) record = mWriter->GetRecord();
        return record;
    }
    if ((GetHubType() & HubKeys::kHubTypeRecordableBit) == 0) return record;
    record.SetTrack(GetTrack());
    for (unsigned i = 0; i < Count(HubKeys::kRaces); ++i) {
        const u32 key = ListEntry(HubKeys::kRaces, i);
        GRaceParameters* race = RaceOf(key);
        record.AddEvent(key, race ? unsigned(race->GetNumRaceLaps()) : 0u, race ? unsigned(race->GetNumHeats()) : 1u);
    }
    return record;
}

void GHub::LoadCustomizationData(const Gameplay::GHubRecord& record) {
    if (IsCustomHub() && mWriter) mWriter->LoadCustomizationData(record);
}

void GHub::ClearCustomizations() {
    if (!IsCustomHub() || !mWriter) return;
    mWriter->ClearCustomizations();
    SetTrack(0);
    Cleanup();
}

void GHub::SetTrack(unsigned long key) {
    Attrib::Attribute track = Get(HubKeys::kTrack);
    if (track.GetCollection() != GetConstCollection()) track = GetOrClone<u32>(HubKeys::kTrack);
    if (track.GetLength() != 1) track.SetLength(1);
    track.Set<u32>(0, u32(key));
}

void GHub::AddEvent(unsigned long raceKey, unsigned laps, unsigned, unsigned index) {
    GRaceDatabase* db = GRaceDatabase::mObj;
    GRaceCustom* custom = db ? db->AllocCustomRace(db->GetRaceFromKey(u32(raceKey))) : nullptr;
    if (!custom) return;
    if (custom->GetNumHeats() <= 1 && custom->GetIsLoopingRace()) custom->SetNumLaps(int(laps));
    char id[32];
    bSNPrintf(id, int(sizeof id), "%sidx%u", GetHubID(), index);
    custom->SetEventId(id);
    Attrib::Attribute races = Get(HubKeys::kRaces);
    // The list is the hub's own (a template without one gets it here), so it can grow.
    if (!races.IsMutable() || races.GetCollection() != GetConstCollection()) {
        Add(HubKeys::kRaces, 0);
        races = Get(HubKeys::kRaces);
    }
    const unsigned n = races.GetLength();
    if (!races.SetLength(n + 1)) return;
    // The copy's own collection, so the event reads the laps and id written above.
    const Attrib::Gen::gameplay* own = custom->GetRuntimeObj();
    Get(HubKeys::kRaces).Set<u32>(n, own ? own->GetCollection() : custom->GetCollectionKey());
}

namespace {
// The career's car of the player, kNoCar when it has none.
unsigned CareerCar(int player) {
    int car = -1;
    if (!gTheDALManager.GetInt(DALCareer::kCar, car, player)) car = -1;
    return unsigned(car);
}
} // namespace

void GHub::UpdateCars() {
    for (int p = 0; p < Sim::GetNumUsers(); ++p) {
        const unsigned car = CareerCar(p);
        if (mHubSimHelper) mHubSimHelper->CreateVehicle(p, car, GetRespawnMarker());
        MHubCarChanged(car, p).Enqueue(Verude::kPortFrontend, 0);
    }
}

void GHub::SetupPlayerCar(unsigned carHandle, int player) {
    if (carHandle == GHubSimHelper::kNoCar) carHandle = CareerCar(player);
    gTheDALManager.SetInt(DALCareer::kCar, int(carHandle), player);
    if (!mHubSimHelper) return;
    mHubSimHelper->SetPlayerVehicle(player, carHandle, GetRespawnMarker());
    mHubSimHelper->WarpVehicle(player, GetRespawnMarker());
}
