// The event's life, its opponent slots, its heats and their totals.
#include "gameplay/opponents/gevent.h"

#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/gameplay_format.h"
#include "gameplay/gen_gameplay.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/object_block.h"
#include "gameplay/objects/activities.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/event_tuning_format.h"
#include "gameplay/opponents/opponent_pickers.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race_status.h"
#include "sim/attrib/attrib.h"
#include "sim/sim/sim_system.h"

#include <cstring>
#include <new>

// Carries an event from its start to its rewards: it lists the opponents, steps through the heats,
// folds each heat into a total per opponent, ranks the totals and turns them into points, and
// hands out grid places. Opponents are held by id and looked up in the opponent manager on use, so
// a lookup is tested for null. Two parallel arrays tie a list position to an id and to a results
// slot; the list may be reordered, the slot stays with its opponent. Starting sets the heat count
// and whether low results win, which ranking relies on. For each heat, IsValidHeat steps forward,
// Store fills the heat and Tally folds it in; BestowRewards then reads the totals.
GEvent* GEvent::fObj = nullptr;

namespace {

constexpr int kDataEventIsMultiplayer = 3037;

// Both bits have to be set: a reason with just one of them counts as a normally ended heat.
bool EndedByForce(u32 reason) {
    constexpr u32 kForcedEnd = GRacerFinish::kForced | GRacerFinish::kFinished;
    return (reason & kForcedEnd) == kForcedEnd;
}

bool IsHuman(const GIOpponent* o) { return o && UCOM::QueryInterface<GIHumanOpponent>(o) != nullptr; }

const GILocalHumanOpponent* LocalHuman(const GIOpponent* o) {
    return o ? UCOM::QueryInterface<GILocalHumanOpponent>(o) : nullptr;
}

} // namespace

GEvent::GEvent() {
    // Scripts hold the event and its activity by 4-byte addresses: both come
    // from the heap. Without the collection (no gameplay data) there is no activity.
    if (Attrib::FindCollection(Gameplay::kClassKey, kEventActivityKey) != nullptr) {
        mActivity = new (bMalloc(int(sizeof(GActivity)), 0)) GActivity(kEventActivityKey);
        // The races of the heats: one entry, no race, until an event starts.
        // A collection loaded from the pack is read-only and carries that entry itself.
        Attrib::Attribute races = mActivity->Get(Gameplay::kEventRacesKey);
        if (races.IsMutable() && races.SetLength(1)) races.Set<u32>(0, 0u);
        mActivity->AllocateConnectionBuffer(GObjectBlock::CalcNumConnections(kEventActivityKey));
    }
}

GEvent::~GEvent() {
    // Shutdown frees the activity earlier and nulls the pointer, so this test keeps it from being
    // freed twice. The explicit destructor call and bFree match the placement new on bMalloc
    // storage in the constructor.
    if (mActivity) {
        mActivity->~GActivity();
        bFree(mActivity);
        mActivity = nullptr;
    }
}

// A second call leaves the existing event alone. With the skip setting on, the event takes in the
// opponents the manager holds at this moment, so those have to exist before the call.
void GEvent::Init() {
    if (fObj) return;
    fObj = new (bMalloc(int(sizeof(GEvent)), 0)) GEvent();
    if (SkipFESetting() != 0) fObj->ApplySkipFESettings();
}

void GEvent::Shutdown() {
    GEvent* e = fObj;
    if (!e) return;
    // The activity goes first and its pointer is nulled, so that the refresh below runs when the
    // event no longer offers it. The event itself stays reachable through fObj until its cleanup
    // is done.
    if (e->mActivity) {
        e->mActivity->~GActivity();
        bFree(e->mActivity);
        e->mActivity = nullptr;
    }
    // Instances that were connected to the activity drop it.
    if (GManager::mObj) GManager::mObj->RefreshBindings();
    e->Cleanup();
    e->~GEvent();
    bFree(e);
    fObj = nullptr;
}

// ---- Starting and running ---------------------------------------------------------------

u32 GEvent::StartEventFromKey(unsigned key, bool single) {
    // The key is tried as a race first. If the database has no such race, it is taken as the key
    // of an event collection, whose race list gives the number of heats.
    GRaceDatabase* db = GRaceDatabase::Get();
    GRaceParameters* race = db ? db->GetRaceFromKey(key) : nullptr;
    mRaceKey = race ? key : 0;
    mEventKey = key;
    if (race) {
        // A race that does not say runs once; the storage holds three heats.
        int heats = single ? 1 : race->GetNumHeats();
        heats = heats < 1 ? 1 : heats > kMaxHeats ? kMaxHeats : heats;
        if (mActivity) {
            // The heats of a single race are the same race repeated: three heats store its key
            // three times.
            Attrib::Attribute races = mActivity->Get(Gameplay::kEventRacesKey);
            if (races.IsMutable() && races.SetLength(unsigned(heats)))
                for (int i = 0; i < heats; ++i) races.Set<u32>(unsigned(i), key);
            // From here the event is known by its activity's collection. Without an activity,
            // mEventKey keeps the race's own key.
            mEventKey = GetEventKey();
        }
        if (GManager::mObj) GManager::mObj->RefreshBindings();
        // The pack's own event collection is read-only: its "races" cannot
        // carry the heats, so the race's count stands.
        mNumHeats = heats;
    } else {
        const Attrib::Gen::gameplay event(mEventKey, 0);
        const unsigned heats = event.IsValid() ? event.Count(RaceKeys::kRaces) : 0;
        // The count is compared while still unsigned, so a huge one is cut to kMaxHeats before it
        // could turn negative as an int. No races gives 0 heats, and IsValidHeat then refuses the
        // first step.
        mNumHeats = heats > unsigned(kMaxHeats) ? kMaxHeats : int(heats);
    }
    GRaceParameters* eventRace = GetEventRace();
    // Relies on mRaceKey and mEventKey set above. Without a race the lower result wins.
    mLowerIsBetter = !(eventRace && GEventRaceTypes::HigherIsBetter(eventRace->GetRaceType()));
    return mEventKey;
}

u32 GEvent::GetEventKey() const { return mActivity ? mActivity->GetCollection() : 0; }

GRaceParameters* GEvent::GetEventRace() const {
    GRaceDatabase* db = GRaceDatabase::Get();
    if (!db) return nullptr;
    // The race key takes precedence, because after a start by race mEventKey may name the
    // activity's collection instead of a race.
    if (mRaceKey != 0) return db->GetRaceFromKey(mRaceKey);
    return mEventKey != 0 ? db->GetRaceFromEventKey(mEventKey) : nullptr;
}

// Rebuilds the list from the opponents now in the race. Clearing it also zeroes the results and
// rewinds the heat, so a call in the middle of an event loses what was tallied.
void GEvent::Prepare() {
    ClearOpponents();
    GOpponentManager& opponents = GOpponentManager::Get();
    for (GOpponentIterator it = opponents.GetIterator(); it.IsValid(); it.Advance())
        if (it.GetOpponent()->GetStatus() == GIOpponent::kStatusInRace) AddOpponent(it.GetOpponent());
}

// Gives the row of the results arrays, which can differ from the list position once the
// performance grid has sorted the list. -1 stands for null or an opponent not in the event.
int GEvent::SlotOf(const GIOpponent* opponent) const {
    if (!opponent) return -1;
    for (int i = 0; i < mNumOpponents; ++i)
        if (mOpponentIds[i] == opponent->Id()) return mSlots[i];
    return -1;
}

GIOpponent* GEvent::OpponentAt(int position) const {
    return position >= 0 && position < mNumOpponents ? GOpponentManager::Get().Find(mOpponentIds[position]) : nullptr;
}

bool GEvent::AddOpponent(const GIOpponent* opponent) {
    // Race grids hold at most six, so a seventh has no slot to take.
    if (!opponent || mNumOpponents >= kMaxOpponents || SlotOf(opponent) >= 0) return false;
    // A new entry's slot equals its position: the third opponent gets position 2 and slot 2. Later
    // sorting moves id and slot together, so slots stay unique and results stay with their owner.
    mSlots[mNumOpponents] = mNumOpponents;
    mOpponentIds[mNumOpponents++] = opponent->Id();
    return true;
}

void GEvent::ClearOpponents() {
    mNumOpponents = 0;
    Reset();
}

// Zero carries meaning here: rank 0 is unranked, and a zero time or result means none yet where
// lower is better.
void GEvent::ZeroResults() {
    std::memset(mHeatStats, 0, sizeof mHeatStats);
    std::memset(mPoints, 0, sizeof mPoints);
}

void GEvent::Reset() {
    // -1 stands before the first heat, so the first IsValidHeat call leads to heat 0. With the
    // skip setting the event is in heat 0 from the outset.
    mCurrentHeat = SkipFESetting() != 0 ? 0 : -1;
    ZeroResults();
}

void GEvent::Cleanup() {
    mNumHeats = 0;
    ClearOpponents();
    int online = 0;
    const bool isOnline = gTheDALManager.GetInt(DALIds::kEventIsOnline, online) && online != 0;
    GOpponentManager& opponents = GOpponentManager::Get();
    for (GOpponentIterator it = opponents.GetIterator(); it.IsValid(); it.Advance()) {
        GIOpponent* o = it.GetOpponent();
        // Computer and disconnected opponents leave with the event, the others stay for the next
        // one and are repaired if the event is online. The flagged ones are removed after the
        // loop, so that call does not change the list under the iterator.
        if (o->GetStatus() == GIOpponent::kStatusDisconnected || UCOM::QueryInterface<GIArtificalOpponent>(o))
            o->Destroy();
        else if (isOnline)
            o->RepairDamage();
    }
    opponents.RemoveFlaggedOpponents();
}

// The list is not cleared first. A repeated call, as from PrepareForDDay after Init, adds nobody
// twice because AddOpponent refuses an id it already has.
void GEvent::ApplySkipFESettings() {
    mCurrentHeat = 0;
    mNumHeats = 1;
    ZeroResults();
    GOpponentManager& opponents = GOpponentManager::Get();
    for (GOpponentIterator it = opponents.GetIterator(); it.IsValid(); it.Advance()) {
        it.GetOpponent()->EnterRace();
        AddOpponent(it.GetOpponent());
    }
}

void GEvent::PrepareForDDay() {
    GOpponentManager::Get().ClearOpponentPickers();
    ApplySkipFESettings();
}

// Despite its name this also moves to the next heat, so it should be called once per heat. With 3
// heats it goes from -1 to 0, 1 and 2, then returns false and stays at 2.
bool GEvent::IsValidHeat() {
    if (mCurrentHeat >= mNumHeats - 1) return false;
    ++mCurrentHeat;
    return true;
}

// ---- Results ------------------------------------------------------------------------------

void GEvent::Store(const GIOpponent* opponent, const HeatStats* stats) {
    HeatStats* heat = GetStat(opponent, mCurrentHeat);
    // Before the first heat (and past the last) there is no heat to store into.
    if (!heat || !stats || mCurrentHeat < 0 || mCurrentHeat >= kMaxHeats) return;
    *heat = *stats;
}

// The index kTotal is accepted as well and gives the running total. The pointer leads into the
// event's own storage, which Reset zeroes.
GRacerInfo::GRacerHeatStats* GEvent::GetStat(const GIOpponent* opponent, int heat) {
    const int slot = SlotOf(opponent);
    if (slot < 0 || heat < 0 || heat > kTotal) return nullptr;
    return &mHeatStats[slot][heat];
}

GRacerInfo::GRacerPoints* GEvent::GetPoints(const GIOpponent* opponent) {
    const int slot = SlotOf(opponent);
    return slot < 0 ? nullptr : &mPoints[slot];
}

void GEvent::Tally() {
    for (int i = 0; i < mNumOpponents; ++i)
        if (GIOpponent* o = OpponentAt(i)) Tally(o);
    // Ranks compare the opponents with each other, so they wait until each total includes this
    // heat.
    CalculateRankings();
}

// The total is the best of the heats, not their sum: times of 62 and then 60 give 60 where lower
// is better.
void GEvent::Tally(const GIOpponent* opponent) {
    const int slot = SlotOf(opponent);
    const int h = mCurrentHeat;
    if (slot < 0 || h < 0 || h >= kMaxHeats) return;
    const HeatStats& H = mHeatStats[slot][h];
    HeatStats& T = mHeatStats[slot][kTotal];
    // The first heat is copied whole, rank and finish reason included, which also replaces
    // anything left in the total.
    if (h == 0) {
        T = H;
        return;
    }
    // A heat ended by force cannot improve the total, but its finish reason is still taken over
    // below.
    if (!EndedByForce(H.mFinishReason)) {
        if (mLowerIsBetter) {
            // A zero total is no result yet, not the best one.
            const bool noTime = T.mTime == 0.0f;
            T.mResult = T.mResult == 0.0f ? H.mResult : (H.mResult < T.mResult ? H.mResult : T.mResult);
            T.mTime = noTime ? H.mTime : (H.mTime < T.mTime ? H.mTime : T.mTime);
            // Uses the flag taken before mTime was changed. Points of 0 beside a real time are a
            // genuine lowest value and stay, while in an empty total they give way to the heat's
            // points.
            T.mPoints = noTime ? H.mPoints : (H.mPoints < T.mPoints ? H.mPoints : T.mPoints);
        } else {
            // Each field keeps its own maximum, so the total's result and time may come from
            // different heats.
            if (H.mResult > T.mResult) T.mResult = H.mResult;
            if (H.mTime > T.mTime) T.mTime = H.mTime;
            if (H.mPoints > T.mPoints) T.mPoints = H.mPoints;
        }
    }
    // All three bits are needed. Such a heat wipes the bests of earlier heats: a total of 1500
    // drops to 0, and a later raced heat starts it afresh. The first heat has returned before this
    // point.
    constexpr u32 kDisqualified = 0x20u | GRacerFinish::kForced | GRacerFinish::kFinished;
    if ((H.mFinishReason & kDisqualified) == kDisqualified) {
        T.mResult = T.mPoints = T.mTime = 0.0f;
        T.mRank = H.mRank;
    }
    T.mFinishReason = H.mFinishReason;
    // Reached just in the last heat the storage holds; a shorter event keeps the reason of its
    // latest heat. With raced, raced, forced, the total takes the reason of the second heat.
    if (h == kMaxHeats - 1) {
        // Unless every heat ended by force, the total ends as its last raced heat did.
        for (int k = kMaxHeats - 1; k >= 0; --k)
            if (!EndedByForce(mHeatStats[slot][k].mFinishReason)) {
                T.mFinishReason = mHeatStats[slot][k].mFinishReason;
                break;
            }
    }
}

void GEvent::CalculateRankings() {
    // After the first heat the totals keep the rank that was stored with that heat.
    if (mCurrentHeat == 0 || mNumOpponents == 0) return;
    struct Entry {
        float mValue;
        int mPosition;
    } sorted[kMaxOpponents];
    const int n = mNumOpponents;
    for (int i = 0; i < n; ++i) {
        // Where lower is better, a missing result sorts as 100000, behind real ones below that:
        // 61.2, 0 and 59.8 become ranks 2, 3 and 1.
        const float r = Total(i).mResult;
        sorted[i] = {mLowerIsBetter && r == 0.0f ? 100000.0f : r, i};
    }
    // Bubble sort: equal results keep the list order.
    for (int pass = 0; pass < n; ++pass)
        for (int j = 0; j + 1 < n; ++j) {
            const bool swap = mLowerIsBetter ? sorted[j + 1].mValue < sorted[j].mValue
                                             : sorted[j + 1].mValue > sorted[j].mValue;
            if (swap) {
                const Entry t = sorted[j];
                sorted[j] = sorted[j + 1];
                sorted[j + 1] = t;
            }
        }
    // Equal results still get different ranks, the earlier list entry the better one, so at most
    // one total has rank 1.
    for (int k = 0; k < n; ++k) Total(sorted[k].mPosition).mRank = k + 1;
}

// Falls back to the last listed opponent's total while nobody has rank 1. Null comes back just for
// an empty list.
GRacerInfo::GRacerHeatStats* GEvent::GetStatToBeat() {
    if (mNumOpponents == 0) return nullptr;
    for (int i = 0; i < mNumOpponents; ++i)
        if (Total(i).mRank == 1) return &Total(i);
    return &Total(mNumOpponents - 1);
}

float GEvent::GetRaceResult() {
    const HeatStats* s = GetStatToBeat();
    return s ? s->mResult : 0.0f;
}

namespace {

// Truncated toward zero; values beyond the int range (untrusted tuning) saturate.
int Truncate(float v) {
    // NaN is the one value that differs from itself; it becomes 0.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31 and equals 0x7FFFFF80. Converting a float outside
    // the int range is undefined, so both bounds are tested before the cast.
    if (v >= 2147483520.0f) return 0x7FFFFF80;
    if (v <= -2147483520.0f) return -0x7FFFFF80;
    return int(v);
}

// Gives 0 when the collection or the value cannot be found, so absent tuning means no points
// instead of a failure.
float ResultsFloat(u32 key, unsigned index = 0) {
    const Attrib::Instance c(Attrib::FindCollection(EventResultsKeys::kClass, EventResultsKeys::kCollection));
    const void* p = c.IsValid() ? c.GetAttributePointer(key, index) : nullptr;
    return p ? float(*static_cast<const Attrib::Stored<float>*>(p)) : 0.0f;
}

} // namespace

// The bonus stays whole up to a third of damage, then falls in a straight line to nothing at two
// thirds. With a maximum of 300, damage 0.5 leaves about half; at 0.66 the share lost is 0.98,
// which is rounded up to 1 and leaves 0.
int GEvent::DamageBonus(float maxBonus, float damage) {
    int bonus = Truncate(maxBonus);
    const float d = damage < 0.0f ? 0.0f : damage > 1.0f ? 1.0f : damage;
    if (d <= 0.01f) return bonus;
    const float third = 1.0f / 3.0f;
    if (d > 2.0f / 3.0f) return 0;
    if (d > third) {
        float r = (d - third) / third;
        if (r > 0.95f) r = 1.0f;
        bonus -= Truncate(r * maxBonus);
    }
    return bonus;
}

// The three parts are worked out first and partly taken back at the end, so the order of the steps
// matters.
void GEvent::CalculatePoints(const GIOpponent* opponent, Points* points, const HeatStats* stats,
                             GRaceParameters* race) {
    if (!points || !stats) return;
    const int type = race ? race->GetRaceType() : -1;
    // A rank of 0 (not ranked) asks for no element: no points.
    points->mRankingPoints =
        stats->mRank >= 1 ? Truncate(ResultsFloat(EventResultsKeys::kRankingPoints, unsigned(stats->mRank - 1))) : 0;
    points->mEventBonus = 0;
    const bool forced = EndedByForce(stats->mFinishReason);
    if (GEventRaceTypes::BonusFromPoints(type)) {
        points->mEventBonus = Truncate(stats->mPoints);
    } else if (!forced && opponent) {
        const float target = opponent->GetDynamicTargetTime();
        if (target > 0.0f) {
            const float value = GEventRaceTypes::In(type, 12, 14) ? stats->mResult : stats->mTime;
            const float ratio = value / target;
            // The bonus grows with the share by which the target is beaten: 45 against a target of
            // 60 is a ratio of 0.75 and earns a quarter of the maximum, 250 of 1000. Matching or
            // missing the target earns nothing.
            if (ratio < 1.0f) points->mEventBonus = Truncate((1.0f - ratio) * ResultsFloat(EventResultsKeys::kMaxEventBonus));
        }
    }
    const float damage = opponent && GKerblineGame::Get() ? GKerblineGame::Get()->GetDamageForResults(opponent) : 0.0f;
    points->mDamageBonus = DamageBonus(ResultsFloat(EventResultsKeys::kMaxNoDamageBonus), damage);
    // Has to follow the event bonus, since it withdraws the ranking points when that bonus came
    // out as 0.
    if (GEventRaceTypes::IsDragWheelie(type) && points->mEventBonus == 0) points->mRankingPoints = 0;
    // Comes last because the bonus from points and the damage bonus are set above without regard
    // to a forced end.
    if (forced) points->mRankingPoints = points->mDamageBonus = points->mEventBonus = 0;
}

// Reads the ranks in the totals, so Tally has to have run for the last heat.
void GEvent::BestowRewards() {
    if (SkipFESetting() != 0) return;
    GHub* hub = GKerblineGame::Get() ? GKerblineGame::Get()->GetCurrentHub() : nullptr;
    GRaceParameters* race = GetEventRace();
    // A hub's script may start the event's race without naming the event to
    // the event system: the hub's chosen event is the one that was run then.
    if (race == nullptr && hub && GRaceDatabase::Get()) race = GRaceDatabase::Get()->GetRaceFromKey(hub->GetSelectedEventKey());
    bool won = false;
    for (int i = 0; i < mNumOpponents; ++i) {
        GIOpponent* o = OpponentAt(i);
        if (!o) continue;
        // Leaves at the first opponent found, before any points are calculated or the hub is told
        // of a score.
        if (hub && hub->GetPracticeMode()) return;
        HeatStats* total = GetStat(o, kTotal);
        Points* points = GetPoints(o);
        CalculatePoints(o, points, total, race);
        const GILocalHumanOpponent* human = LocalHuman(o);
        if (!human || !hub || !race) continue;
        const int player = human->GetPlayerIndex();
        const int score = points->Total();
        const u32 eventHash = race->GetEventHash();
        // With several users each score is added in full. A single user is credited only with the
        // gain over the stored score: 1000 after 800 adds 200, and 700 adds nothing.
        if (Sim::GetNumUsers() > 1) {
            hub->AppendScore(player, unsigned(score));
        } else {
            const int stored = int(hub->GetEventScore(eventHash));
            if (score > stored) hub->AppendScore(player, unsigned(score - stored));
        }
        hub->SetEventData(eventHash, unsigned(score), unsigned(total->mRank));
        // A win needs a local human at the top of the totals; a computer opponent in first place
        // has been skipped above.
        if (total->mRank == 1) {
            won = true;
            hub->SetRaceWon(race->GetCollectionKey());
        }
    }
    if (won && race && race->GetIsFinalKingRace()) BestowKingsGoodies();
}

void GEvent::BestowKingsGoodies() {
    GRaceParameters* race = GetEventRace();
    if (!race || !gEventRewardCalls.mAwardKingCar) return;
    // The race mode selects the blueprint a preset ride must have to be awarded. Any other mode
    // awards nothing.
    int blueprint = -1;
    switch (race->GetRaceMode()) {
    case GRace::kRaceMode_Grip: blueprint = 0; break;
    case GRace::kRaceMode_Speed: blueprint = 3; break;
    case GRace::kRaceMode_Drag: blueprint = 2; break;
    case GRace::kRaceMode_Drift: blueprint = 1; break;
    default: return;
    }
    for (int i = 0; i < mNumOpponents; ++i) {
        const GIArtificalOpponent* ai = UCOM::QueryInterface<GIArtificalOpponent>(OpponentAt(i));
        if (!ai || GCharacterAttribs::OpponentType(ai->GetCharacterKey()) != OpponentKeys::kTypeKing) continue;
        const unsigned rides = GCharacterAttribs::NumPresetRides(ai->GetCharacterKey());
        // The first ride with the right blueprint is awarded and the search ends, so one king
        // gives at most one car. Names without a preset collection are passed over.
        for (unsigned r = 0; r < rides; ++r) {
            const char* name = GCharacterAttribs::PresetRide(ai->GetCharacterKey(), r);
            GPresetRideInfo ride;
            if (!name || !GCars::GetPresetRide(Attrib::StringHash32(name), &ride) || ride.mBluePrint != blueprint)
                continue;
            gEventRewardCalls.mAwardKingCar(Attrib::StringHash32(name), blueprint);
            break;
        }
    }
}

// ---- Grid numbers -----------------------------------------------------------------------

GRaceParameters* GEvent::CurrentRace() const {
    // The race now running goes before the event's own, which serves when there is no race status
    // or it has no race.
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    return race ? race : GetEventRace();
}

int GEvent::CurrentRaceType() const {
    if (GRaceStatus::fObj && GRaceStatus::fObj->HasCurrentRace()) return GRaceStatus::fObj->GetRaceType();
    GRaceParameters* race = GetEventRace();
    return race ? race->GetRaceType() : -1;
}

void GEvent::AssignGridNumber(GIOpponent* opponent, int number) {
    if (opponent) opponent->SetGridNumber(number);
}

void GEvent::ClearGridNumbers() {
    for (int i = 0; i < mNumOpponents; ++i) AssignGridNumber(OpponentAt(i), -1);
}

// Places are cleared to -1, filled by one of the schemes, and adjusted last, because the forced
// place is reached by swapping numbers already given out. The performance scheme returns false for
// races it does not cover, and list order is used then.
void GEvent::AssignGridNumbers() {
    ClearGridNumbers();
    int multiplayer = 0;
    const bool isMultiplayer = gTheDALManager.GetInt(kDataEventIsMultiplayer, multiplayer) && multiplayer == 1;
    const int type = CurrentRaceType();
    if (!isMultiplayer && (GEventRaceTypes::IsDrag(type) || GEventRaceTypes::IsDrift(type)))
        AssignDragEventGridNumbers();
    else if (!AssignGridNumbersBasedOnPerformance())
        AssignDefaultGridNumbers();
    ForcePlayerAtGridPosition();
}

void GEvent::AssignDefaultGridNumbers() {
    for (int i = 0; i < mNumOpponents; ++i) AssignGridNumber(OpponentAt(i), i);
}

// An index of mNumOpponents means not found. Of several humans the last one is reported, of
// several leaders the first.
void GEvent::FindPlayerAndLeaderIndex(int& player, int& leader) const {
    player = leader = mNumOpponents;
    bool leaderFound = false;
    for (int i = 0; i < mNumOpponents; ++i) {
        if (IsHuman(OpponentAt(i))) player = i;
        if (!leaderFound && mHeatStats[mSlots[i]][kTotal].mRank == 1) leader = i, leaderFound = true;
    }
}

void GEvent::AssignDragEventGridNumbers() {
    const int type = CurrentRaceType();
    // In an event of one heat the first heat is also the last, but the totals are still zero then,
    // so no leader is found and the draw is random.
    if (mCurrentHeat == mNumHeats - 1 && SkipFESetting() == 0) {
        int p = 0, l = 0;
        FindPlayerAndLeaderIndex(p, l);
        // The human races the leader in the last heat; without either there
        // is no pairing to make (a place would stay empty).
        if (p < mNumOpponents && l < mNumOpponents && p != l) {
            AssignGridNumber(OpponentAt(p), 0);
            AssignGridNumber(OpponentAt(l), 1);
            // The rest follow in list order. With four opponents, the human at 3 and the leader at
            // 1, positions 3, 1, 0, 2 get places 0, 1, 2, 3.
            int next = 2;
            for (int i = 0; i < mNumOpponents; ++i)
                if (i != p && i != l) AssignGridNumber(OpponentAt(i), next++);
            return;
        }
    }
    AssignRandomGridNumbers(GEventRaceTypes::IsDrift(type));
}

void GEvent::AssignRandomGridNumbers(bool drift) {
    const int n = mNumOpponents;
    int slots[kMaxOpponents];
    for (int i = 0; i < n; ++i) slots[i] = i;
    // Shuffles by swapping each entry with one at or before it, which needs bRandom(i + 1) to stay
    // within 0 to i. Swaps alone keep every place used exactly once.
    for (int i = 1; i < n; ++i) {
        const int j = bRandom(i + 1);
        const int t = slots[i];
        slots[i] = slots[j];
        slots[j] = t;
    }
    int p = 0, l = 0;
    FindPlayerAndLeaderIndex(p, l);
    // The reverse lookup: slots gives the place of an opponent, this gives the opponent at a
    // place. With an odd number of cars the last place has no partner and the answer is -1.
    const auto holding = [&](int slot) {
        for (int i = 0; i < n; ++i)
            if (slots[i] == slot) return i;
        return -1;
    };
    const auto totalled = [&](int i) {
        const GIOpponent* o = OpponentAt(i);
        return o && o->GetDamageSeverity() == 4;
    };
    if (p < n) {
        // In drift the human gets place 0 by trading with its holder: places 2, 0, 1 with the
        // human first become 0, 2, 1.
        if (drift && slots[p] != 0) {
            const int first = holding(0);
            slots[first] = slots[p];
            slots[p] = 0;
        }
        // Heats run in pairs 0-1, 2-3, 4-5: a totalled partner is traded for a car that can race.
        const int partner = holding(slots[p] % 2 == 0 ? slots[p] + 1 : slots[p] - 1);
        if (partner >= 0 && OpponentAt(partner) && totalled(partner)) {
            for (int k = 0; k < n; ++k) {
                // The first other car that can race takes the partner's place. If there is none,
                // the pairing stays as drawn.
                if (k == p || k == partner || !OpponentAt(k) || totalled(k)) continue;
                const int t = slots[k];
                slots[k] = slots[partner];
                slots[partner] = t;
                break;
            }
        }
    }
    for (int i = 0; i < n; ++i) AssignGridNumber(OpponentAt(i), slots[i]);
}

bool GEvent::AssignGridNumbersBasedOnPerformance() {
    GRaceParameters* race = CurrentRace();
    if (race && race->GetIsDDayRace()) return false;
    const int type = CurrentRaceType();
    if (!GEventRaceTypes::IsGrip(type) && !GEventRaceTypes::IsHighRiredChallenge(type) &&
        !GEventRaceTypes::IsRiredTrap(type))
        return false;
    const int n = mNumOpponents;
    bool taken[kMaxOpponents] = {};
    // The list itself is put in order, weakest first, each id with its slot.
    const auto level = [&](int i) {
        const GIOpponent* o = OpponentAt(i);
        return o ? o->GetPerformanceLevel(GIOpponent::kPerformanceStock) : 0.0f;
    };
    // Insertion sort; equal levels keep their order. Id and slot are swapped together, or an
    // opponent would end up with another's results. The new list order remains after the grid is
    // set.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && level(j) < level(j - 1); --j) {
            const u32 id = mOpponentIds[j];
            mOpponentIds[j] = mOpponentIds[j - 1];
            mOpponentIds[j - 1] = id;
            const int slot = mSlots[j];
            mSlots[j] = mSlots[j - 1];
            mSlots[j - 1] = slot;
        }
    // Searches from the wanted place to the end, then from the front, so a taken place still
    // yields a free one if any is left.
    const auto lowestFree = [&](int from) {
        for (int place = from; place < n; ++place)
            if (!taken[place]) return place;
        for (int place = 0; place < n; ++place)
            if (!taken[place]) return place;
        return -1;
    };
    for (int k = 0; k < n; ++k) {
        if (!IsHuman(OpponentAt(k))) continue;
        // Humans choose first, and in a grid of four or more the two weakest positions ask for two
        // places further back: position 0 asks for 2, position 1 for 3.
        int asked = k <= 1 && n >= 4 ? k + 2 : k;
        if (asked > n - 1) asked = n - 1;
        const int place = lowestFree(asked);
        if (place < 0) break;
        taken[place] = true;
        AssignGridNumber(OpponentAt(k), place);
    }
    // The others fill the gaps from the front, weakest first. With four cars and the human at
    // position 0 holding place 2, the rest get 0, 1 and 3.
    for (int k = 0; k < n; ++k) {
        if (IsHuman(OpponentAt(k))) continue;
        const int place = lowestFree(0);
        if (place < 0) break;
        taken[place] = true;
        AssignGridNumber(OpponentAt(k), place);
    }
    return true;
}

void GEvent::ForcePlayerAtGridPosition() {
    GRaceParameters* race = CurrentRace();
    const int n = mNumOpponents;
    int f = race ? race->GetForcePlayerAtGridPosition() : -1;
    if (f < 0 || n == 0) return; // -1: no forced place (no other negative place exists)
    if (f >= n) f = n - 1;
    // The local humans in player-index order (at most two are placed).
    GIOpponent* humans[kMaxOpponents];
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (GIOpponent* o = OpponentAt(i); LocalHuman(o)) humans[count++] = o;
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && LocalHuman(humans[j])->GetPlayerIndex() < LocalHuman(humans[j - 1])->GetPlayerIndex();
             --j) {
            GIOpponent* t = humans[j];
            humans[j] = humans[j - 1];
            humans[j - 1] = t;
        }
    for (int h = 0; h < count && h < 2; ++h) {
        // The second human goes behind the first, or in front when the first has the last place:
        // of six, a forced 2 gives 2 and 3, a forced 5 gives 5 and 4.
        const int target = h == 0 ? f : (f == n - 1 ? f - 1 : f + 1);
        GIOpponent* human = humans[h];
        if (human->GetGridNumber() == target) continue;
        for (int i = 0; i < n; ++i) {
            GIOpponent* holder = OpponentAt(i);
            if (!holder || holder == human || holder->GetGridNumber() != target) continue;
            // The holder takes the human's old number before it is overwritten, so no place is
            // used twice. As the two targets differ, a first human standing on its target is not
            // moved by the second swap.
            holder->SetGridNumber(human->GetGridNumber());
            human->SetGridNumber(target);
            break;
        }
    }
}
