// The race status: its life, the racer registry, the modes, the clock, the
// per-tick update and the rankings.
#include "gameplay/race/race_status.h"

#include <algorithm>
#include <new>

#include "foundation/base/name_hash.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/race_stats.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_database.h"
#include "gameplay/opponents.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/events/hud_events.h"
#include "sim/iface/player.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/roads/road_network.h"

// Holds the state of the current race and advances it once per tick. Racers are registered into a
// fixed array whose slot number is their index, SetRaceParameters copies the race's figures out of
// its parameters, and SetRacing and SetRoaming switch the mode. Update then drives the racers, the
// mean completion, the rankings and the time limit in that order, and tells the rest of the game
// through queued messages on the gameplay port. The simulation reaches the race through function
// pointers installed at start-up, which go by fObj and so have to cope with there being no status.
GRaceStatus* GRaceStatus::fObj = nullptr;

namespace {
// The instance Init made; one made elsewhere (a test's) is left to its maker.
GRaceStatus* sOwned = nullptr;
} // namespace

// A heap block below 4 GB: scripts hold the race status and its racer
// records in 4-byte boxes.
void GRaceStatus::Init() {
    // The constructor sets fObj itself, so the result is kept here just for Shutdown. If a status
    // already exists, Init leaves it in place and takes no ownership of it.
    if (!fObj) sOwned = new (bMalloc(int(sizeof(GRaceStatus)), 0)) GRaceStatus();
}

// Undoes Init's placement new by hand: the destructor first, then bFree on the block that came
// from bMalloc. A plain delete would hand the block to the wrong allocator. The destructor clears
// fObj, and a second call finds sOwned null and does nothing.
void GRaceStatus::Shutdown() {
    if (sOwned) {
        sOwned->~GRaceStatus();
        bFree(sOwned);
    }
    sOwned = nullptr;
}

GRaceStatus::GRaceStatus() {
    // The newest instance becomes the current one, even if another is still alive.
    fObj = this;
    ResetRuntimeShortcutData();
    ResetRaceData();
    ClearTimes();
    InitRankingFuncs();
    SyncronizeAdaptiveBonus();
}

GRaceStatus::~GRaceStatus() {
    // An instance that has since been replaced must not clear the pointer to its successor.
    if (fObj == this) fObj = nullptr;
    DeleteCheckpointMarker();
    DeleteRaceRoute(mRaceRoute);
}

// A practice race starts its next go undamaged, its damage kept to restore;
// otherwise each racer's opponent carries its damage into the next race.
void GRaceStatus::ResetRaceData() {
    mFinishFlareState = kFlareUntouched;
    if (IsPracticeMode()) {
        ResetDamageOnAllOpponents(true);
    } else if (GKerblineGame* game = GKerblineGame::mObj) {
        for (int i = 0; i < mRacerCount; ++i)
            if (GIOpponent* o = mRacers[i].GetOpponent()) game->TransitionToRaceFromRace(o);
    }
    // The whole array is reset, not just the slots in use, while mRacerCount is left alone: the
    // racers stay registered for the next go.
    for (GRacerInfo& r : mRacers) r.Reset();
}

GRacerInfo* GRaceStatus::TakeRecord() {
    // The array holds six; a seventh racer is refused rather than written past it.
    if (mRacerCount >= kMaxRacers) return nullptr;
    // The slot may still hold a racer from before ClearRacers, which resets the count and not the
    // records, so it is wiped here before use. The index given to the record equals its slot,
    // which lookups by index rely on.
    GRacerInfo* r = &mRacers[mRacerCount];
    r->ClearAll();
    r->SetIndex(mRacerCount);
    ++mRacerCount;
    return r;
}

GRacerInfo* GRaceStatus::AddRacer(GRuntimeInstance* instance) {
    GRacerInfo* r = TakeRecord();
    if (!r) return nullptr;
    r->SetInstance(instance);
    // A name that came with the instance is kept. Otherwise ChooseRacerName is tried, and the
    // random name is the fallback when that fails.
    if (r->GetName()[0] == '\0' && !r->ChooseRacerName()) r->ChooseRandomName();
    return r;
}

// A null car still takes a slot, with a null handle. Such a record counts in mRacerCount but is
// left out of the mean completion in UpdateRacers.
GRacerInfo* GRaceStatus::AddSimablePlayer(ISimable* simable) {
    GRacerInfo* r = TakeRecord();
    if (!r) return nullptr;
    r->SetSimable(simable ? simable->GetInstanceHandle() : nullptr);
    return r;
}

int GRaceStatus::GetRacerIndex(const ISimable* simable) const {
    // Answered up front, so that a null car is not compared with records that have no car
    // themselves.
    if (!simable) return -1;
    for (int i = 0; i < mRacerCount; ++i)
        if (UCOM::ComparePtr(mRacers[i].GetSimable(), simable)) return i;
    return -1;
}

GRacerInfo* GRaceStatus::GetRacerInfo(const ISimable* simable) { return GetRacerInfo(GetRacerIndex(simable)); }

// The opponent's grid number serves as the index of its record; a negative one means it has no
// place on the grid.
GRacerInfo* GRaceStatus::GetRacerInfo(const GOpponent* opponent) {
    if (!opponent || opponent->GetGridNumber() < 0) return nullptr;
    return GetRacerInfo(opponent->GetGridNumber());
}

// Rankings are given per class group, so two racers can both hold 1; the one in the lower slot is
// returned. When nobody qualifies, as before the first ranking or when the leader is knocked out,
// the first record stands in, and null comes back only with no racers at all.
GRacerInfo* GRaceStatus::GetRaceLeader() {
    for (int i = 0; i < mRacerCount; ++i)
        if (mRacers[i].GetRanking() == 1 && !mRacers[i].IsKnockedOut()) return &mRacers[i];
    return mRacerCount > 0 ? &mRacers[0] : nullptr;
}

// Walks the players and not the racers, so a computer racer that came first gives null here.
GRacerInfo* GRaceStatus::GetWinningPlayerInfo() {
    for (IPlayer* player : IPlayer::GetList(PLAYER_ALL)) {
        GRacerInfo* r = GetRacerInfo(player->GetSimable());
        if (!r) continue;
        const unsigned reason = r->GetFinishReason();
        // The whole kForcedEnd mask has to be present: a reason that shares just some of its bits
        // is not taken as a forced end.
        const bool forced = (reason & GRacerFinish::kForcedEnd) == GRacerFinish::kForcedEnd;
        if ((reason & GRacerFinish::kFinished) && !forced && r->GetRanking() == 1) return r;
    }
    return nullptr;
}

bool GRaceStatus::GetPlayerWon() {
    const GRacerInfo* r = GetWinningPlayerInfo();
    const ISimable* car = r ? r->GetSimable() : nullptr;
    return car && car->IsPlayer();
}

// True while the general flag is set or some racer's car reports itself not yet audible. A car
// without the audio interface holds nothing up. IsModelsLoading works the same way for rendering.
bool GRaceStatus::IsAudioLoading() const {
    if (mAudioLoading) return true;
    for (int i = 0; i < mRacerCount; ++i)
        if (const IAudible* a = UCOM::QueryInterface<IAudible>(mRacers[i].GetSimable()); a && !a->IsAudible()) return true;
    return false;
}

bool GRaceStatus::IsModelsLoading() const {
    if (mModelsLoading) return true;
    for (int i = 0; i < mRacerCount; ++i)
        if (const IRenderable* m = UCOM::QueryInterface<IRenderable>(mRacers[i].GetSimable()); m && !m->IsRenderable())
            return true;
    return false;
}

int GRaceStatus::GetNumVisibleRacers() const {
    int n = 0;
    for (int i = 0; i < mRacerCount; ++i) {
        const IVehicle* v = UCOM::QueryInterface<IVehicle>(mRacers[i].GetSimable());
        const GOpponent* o = mRacers[i].GetOpponent();
        // Each test excludes a racer only on evidence: a record with no vehicle or no opponent
        // passes that half of the condition.
        if ((!v || v->GetDriverClass() != 8) && (!o || !o->IsHidden())) ++n;
    }
    return n;
}

void GRaceStatus::ClearRacers() {
    // Killing may take a car off the list: walk a copy.
    constexpr unsigned kMax = 10; // the vehicle lists' room
    IVehicle* cars[kMax];
    unsigned n = 0;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_RACERS))
        if (n < kMax) cars[n++] = v;
    const u32 traffic = stringhash32("AITrafficManager");
    for (unsigned i = 0; i < n; ++i) {
        ISimable* car = cars[i]->GetSimable();
        // Traffic cars and players' cars are spared; the remaining cars on the copied list are
        // killed.
        if (stringhash32(cars[i]->GetCacheName()) != traffic && car && !car->IsPlayer()) car->Kill();
    }
    mRacerCount = 0;
}

void GRaceStatus::SetRacing() {
    GStatsHelpers::UpdatePreRaceStats();
    mMode = kModeRacing;
    // Leaves the clock stopped at the race's start time; StartMasterTimer sets it going.
    ClearTimes();
    mRestartAllowed = true;
    mAdaptiveUpdated = false;
}

void GRaceStatus::SetRoaming() {
    mMode = kModeRoaming;
    // No race: its lines and checkpoints lose their flares.
    GTrigger::RemoveAllRaceEffects();
    mRaceContext = GRace::kRaceContext_Career;
    mRaceParameters = nullptr;
    mGridKey = 0; // the next race is placed on a grid of its own
    // The figures, the route and the node distances belong to the race just dropped. They go
    // together with the parameters, so that nothing later reads the old race's lengths or time
    // limit.
    mFigures = GRaceFigures();
    mRoute = GRaceRoute();
    mNodeDistances.clear();
    // The roads stop being a race: traffic and navigators drive them all again.
    WRoadNetwork::ResetRaceSegments();
    mIsLoading = false;
    // Releases racers that were held by ForceStop, as UpdateRacers does to humans when the time
    // runs out.
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].EndForceStop();
    if (GManager::mObj) GManager::mObj->SpawnAllLoadedSectionIcons();
    if (SkipFESetting() != 0 && gRacePrepareCalls.mLoadingScreenReset) gRacePrepareCalls.mLoadingScreenReset();
    MNotifyRoamStarted().Enqueue(Verude::kPortGameplay, 0);
    OSReport("race status: roaming\n");
}

void GRaceStatus::SetRaceParameters(GRaceParameters* parameters) {
    // The last race's marker would otherwise stand over a checkpoint of a race no longer run.
    if (parameters != mRaceParameters) DeleteCheckpointMarker();
    mRaceParameters = parameters;
    // Starts from defaults, so a null race leaves no old figures behind. Figures not filled below,
    // such as mChallenge, are lost on each call, even with the same parameters, and have to be set
    // afterwards.
    mFigures = GRaceFigures();
    if (!parameters) return;
    mFigures.mType = parameters->GetRaceType();
    mFigures.mTimeLimit = parameters->GetTimeLimit();
    mFigures.mStartTime = parameters->GetStartTime();
    mFigures.mLooping = parameters->GetIsLoopingRace();
    mFigures.mNumLaps = parameters->GetNumLaps();
    parameters->GetStartPosition(mFigures.mStartPosition);
}

void GRaceStatus::StartMasterTimer() {
    // A second call while the clock runs must not rewind it to the start time.
    if (mRaceClock.IsRunning()) return;
    mRaceClock.Reset(HasCurrentRace() ? mFigures.mStartTime : 0.0f);
    mRaceClock.Start();
}

// Zero has two meanings: the time is up, or there is no race or no limit. Callers have to tell
// them apart by the limit itself, as UpdateRacers does. With a limit of 60 and a bonus of 15, a
// clock at 70 gives 5, and one at 80 gives 0 rather than -5.
float GRaceStatus::GetRaceTimeRemaining() const {
    if (!HasCurrentRace()) return 0.0f;
    const float limit = mFigures.mTimeLimit + mBonusTime;
    if (limit <= 0.0f) return 0.0f;
    const float left = limit - mRaceClock.GetTime();
    return left > 0.0f ? left : 0.0f;
}

void GRaceStatus::AwardBonusTime(float seconds) {
    // Read before the bonus is added, so the racers are told what was left at the crossing. With a
    // limit of 60, the clock at 50 and an award of 20, they hear 10, and the time remaining then
    // becomes 30.
    const float remaining = GetRaceTimeRemaining();
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].NotifyTollboothCrossed(remaining);
    mBonusTime += seconds;
}

void GRaceStatus::ClearTimes() {
    mRaceClock.Stop();
    ClearLapTimes();
    mRaceClock.Reset(HasCurrentRace() ? mFigures.mStartTime : 0.0f);
    mTimeExpired = false;
    mBonusTime = 0.0f;
    mTaskTime = 0.0f;
    mSuddenDeath = false;
    // UpdateRacers sends a second's tick only when the clock passes this value. Left at the old
    // race's count, it would keep the next race silent until its clock had caught up.
    mLastSecond = 0;
}

namespace {
// Kind 1 picks the humans and kind 2 the computer racers; any other kind picks nobody. The checks
// below then answer as for an empty field: StateCheck true, the others false.
bool Selected(const GRacerInfo& r, int kind) { return kind == 1 ? r.GetIsHuman() : (kind == 2 && !r.GetIsHuman()); }
} // namespace

void GRaceStatus::StateOverrideAll(int s) {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].SetState(s);
}

// A minimum, not an equality: a racer already past state n passes. True when there are no racers.
bool GRaceStatus::StateCheckAll(int n) const {
    for (int i = 0; i < mRacerCount; ++i)
        if (mRacers[i].GetState() < n) return false;
    return true;
}

// Exact match, unlike StateCheckAll: a racer that has moved past n does not count.
bool GRaceStatus::StateCheckAny(int n) const {
    for (int i = 0; i < mRacerCount; ++i)
        if (mRacers[i].GetState() == n) return true;
    return false;
}

bool GRaceStatus::StateCheck(int n, int kind) const {
    for (int i = 0; i < mRacerCount; ++i)
        if (Selected(mRacers[i], kind) && mRacers[i].GetState() < n) return false;
    return true;
}

bool GRaceStatus::StateCheckAny(int n, int kind) const {
    for (int i = 0; i < mRacerCount; ++i)
        if (Selected(mRacers[i], kind) && mRacers[i].GetState() == n) return true;
    return false;
}

// True while exactly one racer has reached n or gone beyond it, so it turns false again as soon as
// a second one arrives.
bool GRaceStatus::StateCheckFirst(int n) const {
    int count = 0;
    for (int i = 0; i < mRacerCount; ++i)
        if (mRacers[i].GetState() >= n) ++count;
    return count == 1;
}

bool GRaceStatus::StateCheckFirst(int n, int kind) const {
    int count = 0;
    for (int i = 0; i < mRacerCount; ++i)
        if (Selected(mRacers[i], kind) && mRacers[i].GetState() >= n) ++count;
    return count == 1;
}

void GRaceStatus::StateCatchupAll(int from, int to) {
    for (int i = 0; i < mRacerCount; ++i)
        if (mRacers[i].GetState() == from) mRacers[i].SetState(to);
}

bool GRaceStatus::StateRangeCheckAny(int low, int high, int kind) const {
    for (int i = 0; i < mRacerCount; ++i)
        if (Selected(mRacers[i], kind) && mRacers[i].GetState() >= low && mRacers[i].GetState() <= high) return true;
    return false;
}

// Variants without a case of their own, such as 3, get the same answer as having no race.
int GRaceStatus::GetAppropriatePerformanceType() const {
    if (!HasCurrentRace()) return 36;
    const int v = GetRaceVariant();
    if (v == 1 || v == 2) return 40;
    if (v == 6 || v == 7) return 38;
    if (v >= 8 && v <= 10) return 37;
    return 36;
}

int GRaceStatus::GetAppropriateBlueprintType() const {
    if (!HasCurrentRace()) return 0;
    switch (GRaceParameters::GetRaceMode(static_cast<GRace::Type>(mFigures.mType))) {
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return 0;
    }
}

// Expects the racer to hold its new state already, or the check on the old state would still find
// it. Exit is sent when the last racer leaves a state, enter when the first reaches it. With three
// racers in state 2, the first to move to 3 sends the enter for 3, the second sends nothing and
// the third sends the exit for 2. Since the enter counts racers at or past the state, one arriving
// at 3 after another has gone on to 4 sends no enter.
void GRaceStatus::RacerStateChanged(int oldState, int newState) {
    if (oldState == newState) return;
    if (!StateCheckAny(oldState)) MRaceStateExit(static_cast<unsigned>(oldState)).Enqueue(Verude::kPortGameplay, 0);
    if (StateCheckFirst(newState)) MRaceStateEnter(static_cast<unsigned>(newState)).Enqueue(Verude::kPortGameplay, 0);
}

void GRaceStatus::Update(float dt) {
    // The debt stays until the loading screen call reports success, so it is tried again on each
    // tick.
    if (mRestartCoverOwed && Sim::CallOr(true, gRacePrepareCalls.mLoadingScreenOff)) mRestartCoverOwed = false;
    UpdateRestartCountdown(dt);
    mHurryUpTimer.Update(dt);
    const float elapsed = GetRaceTimeElapsed();
    const int type = mFigures.mType;
    // The two comparisons catch the one tick in which the clock crosses 30 seconds. With dt 0.1,
    // an elapsed 30.05 fires because 29.95 lies below 30, and the next tick at 30.15 does not,
    // because 30.05 no longer does.
    if (mMultiplayerEvent && !mHurryUpTimer.IsRunning() && type >= 16 && type <= 22 && elapsed - dt < 30.0f &&
        elapsed >= 30.0f)
        MStartHurryUpTimer(30.0f).Enqueue(Verude::kPortGameplay, 0);
    // The marker is cleared only once the warp succeeds; until then it is tried again each tick
    // while roaming.
    if (mMode == kModeRoaming && mWarpMarker != 0 && GManager::mObj && GManager::mObj->WarpToMarker(mWarpMarker, false))
        mWarpMarker = 0;
    if (mMode == kModeRacing && mRacerCount > 0) UpdateRacers(dt, elapsed, type);
    // The script waits for the race's cars, the track and the car loader, and
    // for the music's next piece.
    if (mNotifyWhenLoaded && !IsLoading() && !Sim::CallOr<bool>(false, gRacePrepareCalls.mWorldLoading)) OnLoadComplete();
    if (mWaitForMusicTransition && !Sim::CallOr<bool>(false, gRacePrepareCalls.mSoundLoadsPending)) {
        // Cleared first so that the message goes out once for each request.
        mWaitForMusicTransition = false;
        MNotifyAudioTransitionDone().Enqueue(Verude::kPortGameplay, 0);
    }
}

void GRaceStatus::UpdateRacers(float dt, float elapsed, int type) {

    int computers = 0;
    for (int i = 0; i < mRacerCount; ++i)
        if (!mRacers[i].GetIsHuman()) ++computers;
    float weights = 0.0f, sum = 0.0f;
    for (int i = 0; i < mRacerCount; ++i) {
        GRacerInfo& r = mRacers[i];
        // Racers are updated before anything is derived from them, including those without a car,
        // which the mean then skips.
        r.Update(dt);
        if (r.GetSimableHandle() == nullptr) continue;
        // Each human weighs as much as all the computer racers together, and at least 1. One human
        // at 50 percent against three computers at 20, 30 and 40 gives (3 * 50 + 90) / 6 = 40.
        const float w = r.GetIsHuman() ? static_cast<float>(computers > 1 ? computers : 1) : 1.0f;
        weights += w;
        sum += w * r.GetHudPctRaceComplete();
    }
    // With no cars the weights are 0; the floor of 1 turns the division into a plain 0.
    mWeightedMeanCompletion = sum / (weights > 1.0f ? weights : 1.0f);
    ReportSideRoutesTaken();
    UpdateFinishFlareVisibility();
    CalculateRankings();
    // A loop of its own, after the rankings: by now the whole field has this tick's positions,
    // which would not hold inside the first loop.
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].UpdateSplits();

    // Tells a race without a limit from one whose time is up, since GetRaceTimeRemaining gives 0
    // for both.
    const bool limited = HasCurrentRace() && mFigures.mTimeLimit > 0.0f;
    const float remaining = GetRaceTimeRemaining();
    MNotifyRaceTime(elapsed, limited, remaining).Enqueue(Verude::kPortGameplay, 0);
    const int second = static_cast<int>(elapsed);
    // A long tick that skips seconds sends one message, not one for each second: from 3.9 to 6.1
    // there is a single tick, carrying 6.1.
    if (second > mLastSecond) {
        mLastSecond = second;
        MNotifyRaceTimeSecTick(elapsed).Enqueue(Verude::kPortGameplay, 0);
    }
    if (limited) {
        if (mFigures.mChallenge && type != 35 && !mRaceClock.IsRunning()) mRaceClock.Start();
        // mTimeExpired makes this run once; ClearTimes arms it again. If everyone has finished, no
        // expiry is announced and the flag stays down.
        if (!mTimeExpired && GetRaceTimeRemaining() <= 0.0f) {
            bool someoneRacing = false;
            for (int i = 0; i < mRacerCount; ++i)
                if (!mRacers[i].IsFinished()) someoneRacing = true;
            if (someoneRacing) {
                MNotifyRaceTimeExpired().Enqueue(Verude::kPortGameplay, 0);
                mTimeExpired = true;
            }
            for (int i = 0; i < mRacerCount; ++i) {
                GRacerInfo& r = mRacers[i];
                // Only humans still racing are stopped and reported as forced ends. Computer
                // racers are left to drive on.
                if (r.IsFinished() || !r.GetIsHuman()) continue;
                r.ForceStop();
                MNotifyRacerFinished(r.GetSimableHandle(), static_cast<int>(GRacerFinish::kForcedEnd))
                    .Enqueue(Verude::kPortGameplay, 0);
            }
        }
    }
}

// The index is the race variant. GetRankingFunc's upper bound of 10 has to grow with this table.
void GRaceStatus::InitRankingFuncs() {
    mRankingFuncs[0] = DefaultRacerInFrontComp;
    mRankingFuncs[1] = RaceTimeRacerInFrontComp;
    mRankingFuncs[2] = RiredTrapRacerInFrontComp;
    mRankingFuncs[3] = RaceTimeRacerInFrontComp;
    mRankingFuncs[4] = DriftAndSectorShootoutRacerInFrontComp;
    mRankingFuncs[5] = TimeAttackRacerInFrontComp;
    mRankingFuncs[6] = RaceTimeRacerInFrontComp;
    mRankingFuncs[7] = DragWheelieRacerInFrontComp;
    mRankingFuncs[8] = DriftAndSectorShootoutRacerInFrontComp;
    mRankingFuncs[9] = DriftAndSectorShootoutRacerInFrontComp;
    mRankingFuncs[10] = DriftAndSectorShootoutRacerInFrontComp;
}

// No race, or a variant outside the table, is ranked by the default comparison.
GRaceStatus::InFrontComp GRaceStatus::GetRankingFunc() const {
    const int variant = HasCurrentRace() ? GetRaceVariant() : 0;
    return variant >= 0 && variant <= 10 ? mRankingFuncs[variant] : mRankingFuncs[0];
}

void GRaceStatus::CalculateRankings() {
    if (!HasCurrentRace() || mMode != kModeRacing) return;
    // Either group may receive the whole field, so both have room for every racer.
    GRacerInfo* groups[2][kMaxRacers];
    int sizes[2] = {0, 0};
    for (int i = 0; i < mRacerCount; ++i) {
        // Only groups 0 and 1 exist; any other number ranks with group 1.
        const int g = mRacers[i].GetClassGroup() == 0 ? 0 : 1;
        groups[g][sizes[g]++] = &mRacers[i];
    }
    const InFrontComp comp = GetRankingFunc();
    for (int g = 0; g < 2; ++g) {
        GRacerInfo** list = groups[g];
        // Sorts from the back: each pass swaps whoever is further behind into place k, and the
        // next pass leaves that place alone. The fields are small enough for comparing every pair.
        for (int k = sizes[g] - 1; k >= 1; --k)
            for (int l = 0; l < k; ++l)
                if (list[l]->IsBehind(*list[k], comp)) {
                    GRacerInfo* t = list[l];
                    list[l] = list[k];
                    list[k] = t;
                }
        int humans = 0;
        for (int p = 0; p < sizes[g]; ++p) {
            list[p]->SetRanking(p + 1);
            if (list[p]->GetIsHuman()) {
                list[p]->SetAIRanking(0);
                ++humans;
            } else {
                // The place among computer racers alone: the position less the humans ahead. In
                // the order human, computer, computer, human, computer, the computers get 1, 2 and
                // 3, and both humans 0.
                list[p]->SetAIRanking(p + 1 - humans);
            }
        }
    }
}

void GRaceStatus::EndStopAll() {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].EndForceStop();
}

// Folds the mode, the clock and each racer's progress into one number, using the FNV constants on
// whole 32-bit words instead of bytes. The order of the mixing matters, so fields must be added in
// the same place wherever two sums are compared.
unsigned GRaceStatus::ComputeChecksum() const {
    auto mix = [](unsigned h, unsigned v) { return (h ^ v) * 16777619u; };
    // Floats enter by their exact bits, so a difference in the last digit of a time already
    // changes the sum.
    auto bits = [](float f) {
        unsigned u;
        static_assert(sizeof u == sizeof f);
        __builtin_memcpy(&u, &f, sizeof u);
        return u;
    };
    unsigned h = 2166136261u;
    h = mix(h, static_cast<unsigned>(mMode));
    h = mix(h, bits(mRaceClock.GetTime()));
    h = mix(h, static_cast<unsigned>(mRacerCount));
    for (int i = 0; i < mRacerCount; ++i) {
        const GRacerInfo& r = mRacers[i];
        h = mix(h, static_cast<unsigned>(r.GetState()));
        h = mix(h, bits(r.GetHudPctRaceComplete()));
        h = mix(h, static_cast<unsigned>(r.GetRanking()));
        h = mix(h, r.GetFinishReason());
    }
    return h;
}

namespace {
// What the simulation's road navigators and car resets ask of the race.
bool RaceStatusExists() { return GRaceStatus::fObj != nullptr; }
// False also when there is no status or the car belongs to no racer, so the caller need not check
// either.
bool IsRacerFinishReason(HSIMABLE car, unsigned reason) {
    if (GRaceStatus::fObj == nullptr) return false;
    const GRacerInfo* racer = GRaceStatus::fObj->GetRacerInfo(ISimable::FindInstance(car));
    return racer != nullptr && racer->IsFinishReason(reason);
}
int RaceType() { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceType() : -1; }
GRacerInfo* RacerOf(HSIMABLE car) {
    return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRacerInfo(ISimable::FindInstance(car)) : nullptr;
}
// The car events' reports: a blown engine or a wreck on the racer's record, and to the catch-up logic.
void BlowEngine(HSIMABLE car) {
    if (GRacerInfo* racer = RacerOf(car)) racer->BlowEngine();
}
void TotalVehicle(HSIMABLE car) {
    if (GRacerInfo* racer = RacerOf(car)) racer->TotalVehicle();
}
void UpdateAdaptiveDifficulty(int reason, HSIMABLE car) {
    if (GRaceStatus::fObj != nullptr)
        GRaceStatus::fObj->UpdateAdaptiveDifficulty(GRaceStatus::eAdaptiveGainReason(reason), ISimable::FindInstance(car));
}
// The assignments are the point, not the bool: they run during static initialization, before any
// GRaceStatus exists. That is why the functions above test fObj on each call.
const bool sInstalled = (Sim::gRaceCalls.mRaceStatusExists = &RaceStatusExists, Sim::gRaceCalls.mGetRaceType = &RaceType,
                         Sim::gResetCalls.mIsRacerFinishReason = &IsRacerFinishReason,
                         Sim::gRaceCalls.mBlowEngine = &BlowEngine, Sim::gRaceCalls.mTotalVehicle = &TotalVehicle,
                         Sim::gRaceCalls.mUpdateAdaptiveDifficulty = &UpdateAdaptiveDifficulty,
                         gPerformanceMatchCalls.mAveragePlayerPerformance = &GRaceStatus::AveragePlayerPerformanceOfRace, true);
} // namespace

void GRaceStatus::OnLoadComplete() {
    MLoadingComplete().Enqueue(Verude::kPortGameplay, 0);
    // Without this, Update would announce the end of loading again on the next tick.
    mNotifyWhenLoaded = false;
    Sim::Call(gRacePrepareCalls.mUnloadUnusedCars);
}

// Without a database the current race is cleared rather than kept.
void GRaceStatus::SetRaceActivity(const GRuntimeInstance* activity) {
    GRaceDatabase* db = GRaceDatabase::mObj;
    SetRaceParameters(db ? db->GetRaceFromActivity(activity) : nullptr);
}

bool GRaceStatus::IsPracticeMode() const { return mRaceParameters && mRaceParameters->GetIsPracticeMode(); }
bool GRaceStatus::IsSlotcarRace() const { return mRaceParameters && mRaceParameters->GetIsSlotcarRace(); }
bool GRaceStatus::ShouldSkipMatchupScreen() const {
    return mRaceParameters && (mRaceParameters->GetIsPracticeMode() || mRaceParameters->GetIsDDayRace());
}
int GRaceStatus::GetRaceBehaviour() const { return mRaceParameters ? mRaceParameters->GetBehaviour() : 1; }

GRacerInfo* GRaceStatus::GetRacerInfoByOpponentId(unsigned id) {
    for (int i = 0; i < mRacerCount; ++i)
        if (const GOpponent* o = mRacers[i].GetOpponent(); o && o->Id() == id) return &mRacers[i];
    return nullptr;
}

void GRaceStatus::EnableDamage(bool on) {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].EnableDamage(on);
}

// Local players get ports 1, 2 and so on in list order. The HUDs are reset in a second loop, when
// all the ports are final.
void GRaceStatus::ChangeToPlayerView() {
    int port = 0;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) p->SetRenderPort(++port);
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) p->ResetHudType();
}

void GRaceStatus::ChangeToCinematicView() {
    bool first = true;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) {
        // The first local player takes port 1 and the others get -1, so a single view remains.
        p->SetRenderPort(first ? 1 : -1);
        first = false;
    }
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) p->ResetHudType();
}

// Overwrites each racer's race timer with its pre-pass time; the timer's former value is gone
// afterwards.
void GRaceStatus::FinalizeStatistics() {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].GetRaceTimer().SetTime(mRacers[i].GetPrePassRaceTime());
}

void GRaceStatus::CalculateStatistics() {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].CalculateStatistics();
}

void GRaceStatus::StoreStatistics() {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].StoreStatistics();
}

namespace {
// The settings index of the player driving the racer's car; -1 for none.
int RacerSettingsIndex(GRacerInfo* racer) {
    ISimable* car = racer ? racer->GetSimable() : nullptr;
    IPlayer* player = car ? car->GetPlayer() : nullptr;
    return player ? player->GetSettingsIndex() : -1;
}
// The turn instance's indicator (an eTURN_INDICATORS value) and its flag.
constexpr Attrib::Key kTurnIndicatorKey = 0x192E0068u, kTurnIndicatorFlagKey = 0xFC205AEBu;
} // namespace

// Both events are run where they are made, not queued: the arrow changes on
// the frame the racer reaches the turn.
void GRaceStatus::ShowTurnIndicator(int racer, GRuntimeInstance* turn) {
    GRacerInfo* r = GetRacerInfo(racer);
    const int settings = RacerSettingsIndex(r);
    // A negative index also covers a missing racer, which makes r usable below. Computer racers
    // have no player and so end here too.
    if (turn == nullptr || settings < 0) return;
    if (gRaceAICalls.mIsFacingWrongWay && gRaceAICalls.mIsFacingWrongWay(r->GetSimable())) return;
    ETurnIndicatorOn on(settings, turn->Value<s32>(kTurnIndicatorKey), turn->Value<s32>(kTurnIndicatorFlagKey));
}

// Does not ask about the wrong way, so an arrow shown earlier can be taken down after the car has
// turned round.
void GRaceStatus::HideTurnIndicator(int racer) {
    const int settings = RacerSettingsIndex(GetRacerInfo(racer));
    if (settings < 0) return;
    ETurnIndicatorOff off(settings);
}

void GRaceStatus::DeleteCheckpointMarker() {
    if (mCheckpointMarker == nullptr) return;
    Sim::Call(Sim::gRenderCalls.mDeleteWorldModel, mCheckpointMarker);
    mCheckpointMarker = nullptr;
}

void GRaceStatus::SetNextCheckpointPos(GRuntimeInstance* next) {
    UMath::Vector3 at;
    // The order counts: the pointers are tested before use, and GetPosition, which fills the
    // position used below, comes last. If any test fails, the marker is removed instead of staying
    // at the previous checkpoint.
    if (next == nullptr || mRaceParameters == nullptr || !mRaceParameters->GetCheckpointsVisible() ||
        !next->GetPosition(at)) {
        DeleteCheckpointMarker();
        return;
    }
    // One model serves the whole race and is just moved from checkpoint to checkpoint. If creating
    // it fails, the pointer stays null and the next call tries again.
    if (mCheckpointMarker == nullptr) {
        mCheckpointMarker = Sim::CallOr<WorldModel*>(nullptr, Sim::gRenderCalls.mCreateWorldModel, kCheckpointMarkerModel);
        if (mCheckpointMarker == nullptr) {
            OSReport("race: no checkpoint marker: model %08x is not loaded\n", unsigned(kCheckpointMarkerModel));
            return;
        }
        OSReport("race: the next checkpoint's marker is up\n");
    }
    bMatrix4 m;
    bIdentity(&m);
    bVector4 render;
    CoordSys::SimToRender(render, bVector4(at.x, at.y, at.z, 1.0f));
    // The position goes into the last row of an identity matrix, converted to the renderer's axes
    // first: the marker is moved but not turned.
    m.v3 = render;
    Sim::Call(Sim::gRenderCalls.mPlaceWorldModel, mCheckpointMarker, m);
}

void GRaceStatus::AddCheckpoint(GRuntimeInstance* trigger) {
    // The type is checked before the cast, which checks nothing itself. Once the list is full,
    // further triggers are dropped silently; one added twice is stored twice.
    if (!trigger || trigger->GetType() != GTrigger::kType || mNumCheckpointTriggers >= kMaxCheckpointTriggers) return;
    mCheckpointTriggers[mNumCheckpointTriggers++] = static_cast<GTrigger*>(trigger);
}

// Only adds: with wanted false, the controller is left as it is. Names that resolve to no
// selection set are skipped.
void GRaceStatus::GetEnabledSelectionSets(GPresentationController& controller, bool wanted) {
    if (!mRaceParameters || !wanted) return;
    for (unsigned i = 0; i < mRaceParameters->GetEnabledSelectionSetCount(); ++i) {
        const unsigned key = GPresentationController::ResolveSelectionSet(mRaceParameters->GetEnabledSelectionSetName(i));
        if (key != GPresentationController::kNone) controller.AddSelectionSet(key);
    }
}

// Static, so that its plain address can be installed in the performance call table above; without
// a status it answers 0.
float GRaceStatus::AveragePlayerPerformanceOfRace() { return fObj ? fObj->GetAveragePlayerPerformance() : 0.0f; }
