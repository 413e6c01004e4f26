// The race status before and after a race: the field built (opponents picked,
// the grid filled with computer drivers, each opponent's car and racer made),
// handicaps and classes given out, the cars put on the start grid, and the
// racers still driving finished at the end.
#include "gameplay/race/race_status.h"
#include "sim/iface/hook_call.h"

#include "data/dal_event.h"
#include "data/dal_manager.h"
#include "foundation/base/setting_registry.h"
#include "foundation/math/bmath.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/start_grid.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/performance_match.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDalEventIsOnline = 3036;
constexpr int kDalAIOpponentsFromGame = 17017;
constexpr float kMulticlassHandicap = 9.0f; // seconds per class group on the player's side
constexpr float kDriftPairHandicap = 2.0f;
constexpr int kMulticlassGroupSize = 4;      // racers per class on the grid
constexpr int kMulticlassFlagGroupSize = 3;  // grid places per class flag of the performance match

// Both ends are included: 23 and 31 are drift types, 22 and 32 are not.
bool IsDriftType(int type) { return type >= 23 && type <= 31; }

// The value read counts only when GetInt reports success. On failure the fallback is returned,
// even if the local was written to on the way.
int DalInt(int id, int fallback) {
    int value = fallback;
    return gTheDALManager.GetInt(id, value) ? value : fallback;
}

// A development setting by name (0 when it is not registered: no game above).
int IntSetting(const char* name) {
    const SettingRegistration* s = FindSetting(name);
    if (s == nullptr) return 0;
    // The setting is read back through its text form, and atoi turns text that does not start with
    // a number into 0.
    char text[32];
    s->Format(text, int(sizeof text));
    return std::atoi(text);
}

// An unset hook is skipped, so a race can be prepared with none of the calls installed.
void Call(void (*fn)()) {
    if (fn != nullptr) fn();
}

// An unchecked downcast: the object must really be a GOpponent. Null stays null.
GOpponent* AsOpponent(GIOpponent* o) { return static_cast<GOpponent*>(o); }

bool IsLocalHuman(GIOpponent* o) { return UCOM::QueryInterface<GILocalHumanOpponent>(o) != nullptr; }

} // namespace

// Without race parameters the mode is 0, so the multi-class paths, which ask for 2, stay off.
int GRaceStatus::GetHandicapMode() const { return mRaceParameters ? mRaceParameters->GetHandicapMode() : 0; }

// The steps depend on each other. The field must be filled and numbered before its ids are copied
// and sorted, the performance match must be set up before the opponents are prepared, because the
// computer cars ask for their shift then, and the handicaps come last because they are given to
// racers, which exist only once the opponents have been prepared.
void GRaceStatus::Prepare() {
    Call(gRacePrepareCalls.mLoadingScreenOn);
    for (int i = 0; i < 3; ++i) Call(gRacePrepareCalls.mMiniMainLoop);
    const bool small = mRaceParameters && (mRaceParameters->GetIsPracticeMode() || mRaceParameters->GetIsSlotcarRace());
    ClearOpponents();
    ClearRacers();
    GOpponentManager& opponents = GOpponentManager::Get();
    const bool online = DalInt(kDalEventIsOnline, 0) != 0;
    opponents.PopulateRaceList();
    // An online race gets neither computer drivers nor grid numbers here; it goes on with the
    // numbers its opponents already have.
    if (!online) {
        if (DalInt(kDalAIOpponentsFromGame, 1) != 0) FillGridWithAI(small);
        if (GEvent* event = GEvent::Get()) event->AssignGridNumbers();
    }
    AddOpponentsToRace();
    SortOpponentsForGrid();
    // Dropped, but drawn all the same: the draws after it (each computer car's
    // performance shift) keep their place in the sequence.
    (void)bRandom(65535);
    SyncronizeAdaptiveBonus();
    if (GManager::mObj) GManager::mObj->ClearStockCars();
    // A race started without the front end is laid on the roads before its
    // script prepares it: its own shortcuts stay marked.
    if (mRaceRoute == nullptr) WRoadNetwork::ResetShortcuts();
    GPerformanceMatchManager::Init();
    GPerformanceMatchManager::SetEventMinPercent(mRaceParameters ? mRaceParameters->GetPerformanceMatchOverrideMinPercent() : 0);
    GPerformanceMatchManager::SetEventMaxPercent(mRaceParameters ? mRaceParameters->GetPerformanceMatchOverrideMaxPercent() : 0);
    SetMulticlassPerformance();
    UpdateOpponentVisibilityForTournament();
    // A pointer to this local is handed to the callback. That holds because EnumerateOpponents
    // makes all its calls before it returns.
    GIOpponent::Flags flags = GIOpponent::kFlagGhostly;
    EnumerateOpponents(&PrepareOpponent, &flags, true);
    mPreparingGrid = true;
    SetRacerHandicaps();
    SetDriftScoringFactorBasedOnPerformance();
    mPreparingGrid = false;
    if (GManager::mObj) GManager::mObj->PreloadStockCarsForActivity(mRaceParameters ? mRaceParameters->GetActivity() : nullptr);
    // Assets are committed for a career race, or when the hook says online play is intended. An
    // unset hook counts as no.
    if (mRaceContext == GRace::kRaceContext_Career ||
        (gPerformanceMatchCalls.mIsOnlineIntended && gPerformanceMatchCalls.mIsOnlineIntended()))
        Call(gRacePrepareCalls.mCommitAssets);
    Call(gRacePrepareCalls.mStartNewGamePlay);
    OSReport("race preparation: %d opponent(s), %d racer(s)\n", mNumOpponents, mRacerCount);
}

// Later rules override earlier ones. A sector race of type 9 starts at 4, a small field cuts it to
// 1, a king present makes it 2, and the skip setting replaces whatever came before:
// SkipFENumAICars at 3 gives 4 places, at 10 it gives 11, which the clamp brings down to 6.
int GRaceStatus::GetGridSize(bool small) const {
    int size = kMaxRacers;
    const int type = GetRaceType();
    if (type >= 9 && type <= 14) size = 4; // sector and time-attack races
    if (small) size = 1;
    if (GOpponentManager::Get().IsKingPresent()) size = 2;
    if (SkipFESetting() != 0) size = IntSetting("SkipFENumAICars") + 1;
    // The race status holds six racers: more would be made and never race.
    return std::clamp(size, 1, kMaxRacers);
}

// Adds only what the grid lacks: a sector race of four with the player already in the event gets
// three drivers, with grid places 1, 2 and 3. A field that is already full gets none, and neither
// does a split-screen race.
void GRaceStatus::FillGridWithAI(bool small) {
    if (DalInt(DALEvent::kSplitScreen, 0) != 0) return;
    GOpponentManager& opponents = GOpponentManager::Get();
    GEvent* event = GEvent::Get();
    const int size = GetGridSize(small);
    // Read once before the loop. The event grows as drivers are added to it, so a fresh count on
    // each pass would end the loop early and skip grid places.
    const int existing = event ? event->GetOpponentCount() : opponents.GetOpponentCount();
    for (int k = 0; k < size - existing; ++k) {
        // Characters are taken from index 0 whatever the number of opponents already there. A key
        // of 0 means there are no more, and the grid stays short.
        const unsigned character = opponents.GetCharacter(unsigned(k));
        if (character == 0) break;
        // The counter restarts with every run while the players' own ids come
        // from the set: an id already taken would hand back that opponent.
        unsigned id = GOpponentManager::GetNextOfflineId();
        while (opponents.Contains(id)) id = GOpponentManager::GetNextOfflineId();
        GIOpponent* ai = opponents.CreateLocalAI(character, id, k + existing);
        if (ai == nullptr) break;
        ai->EnterRace();
        if (event) event->AddOpponent(AsOpponent(ai));
    }
}

void GRaceStatus::AddOpponentsToRace() {
    for (GOpponentIterator it = GOpponentManager::Get().GetIterator(); it.IsValid(); it.Advance())
        if (it.GetOpponent()->GetGridNumber() != GOpponent::kNotInGrid) AddOpponent(it.GetOpponent());
}

// Null, or an opponent beyond the capacity, is dropped silently. The id is stored rather than the
// pointer, so later passes look the opponent up again and can skip one that is gone.
void GRaceStatus::AddOpponent(GIOpponent* opponent) {
    if (opponent == nullptr || mNumOpponents >= kMaxOpponentIds) return;
    mOpponentIds[mNumOpponents++] = opponent->Id();
}

// After this an index into mOpponentIds is also a place on the start grid, which PlaceGrid relies
// on. An id that no longer resolves sorts as if it had no grid place, and opponents with equal
// numbers may end up in either order.
void GRaceStatus::SortOpponentsForGrid() {
    const GOpponentManager& opponents = GOpponentManager::Get();
    auto grid = [&](unsigned id) {
        const GIOpponent* o = opponents.Find(id);
        return o ? o->GetGridNumber() : GOpponent::kNotInGrid;
    };
    std::sort(mOpponentIds, mOpponentIds + mNumOpponents, [&](unsigned a, unsigned b) { return grid(a) < grid(b); });
}

// Calls fn for each id of the race in its current order. With keepDisplayAlive a reduced frame
// runs after each call, so that slow work such as making cars does not freeze the screen.
void GRaceStatus::EnumerateOpponents(void (*fn)(unsigned id, void* data), void* data, bool keepDisplayAlive) {
    if (fn == nullptr) return;
    for (int i = 0; i < mNumOpponents; ++i) {
        fn(mOpponentIds[i], data);
        if (keepDisplayAlive) Call(gRacePrepareCalls.mMiniMainLoop);
    }
}

void GRaceStatus::PrepareOpponent(unsigned id, void* flags) {
    if (GIOpponent* o = GOpponentManager::Get().Find(id))
        o->Prepare(flags ? *static_cast<GIOpponent::Flags*>(flags) : GIOpponent::kFlagNone);
}

void GRaceStatus::CleanupOpponent(unsigned id, void*) {
    if (GIOpponent* o = GOpponentManager::Get().Find(id)) o->Cleanup();
}

// Opponents with any other status are left alone, so this can be run over the whole field. The
// finish is only queued here and takes effect when the gameplay port is flushed; an opponent
// without a car sends a null handle.
void GRaceStatus::FinishDisconnectedOpponent(unsigned id, void*) {
    GIOpponent* o = GOpponentManager::Get().Find(id);
    if (o == nullptr || o->GetStatus() != GIOpponent::kStatusDisconnected) return;
    ISimable* car = o->GetSimable();
    MNotifyRacerFinished(car ? car->GetInstanceHandle() : nullptr, int(GRacerFinish::kDisconnected))
        .Enqueue(Verude::kPortGameplay, 0);
}

void GRaceStatus::PlaceGrid(GRuntimeInstance* grid) {
    // Kept so that RestartRace can find the same grid again. A key of 0 makes it fall back to each
    // car's recorded start position.
    mGridKey = grid ? grid->GetCollection() : 0;
    mPreparingGrid = true;
    const GOpponentManager& opponents = GOpponentManager::Get();
    for (int b = 0; b < mRacerCount && b < mNumOpponents; ++b) {
        GIOpponent* o = opponents.Find(mOpponentIds[b]);
        // Two indices are at work: b is the place on the start grid, while the opponent's grid
        // number picks its racer record. If the first sorted opponent has number 3, racer 3 is put
        // on place 0.
        GRacerInfo* racer = o ? GetRacerInfo(o->GetGridNumber()) : nullptr;
        if (racer == nullptr) continue;
        UMath::Vector3 position, direction;
        if (!GStartGrid::GetGrid(b, position, direction, grid)) continue;
        // A racer without a car is not skipped: it still gets the handicap, and the log notes the
        // missing car.
        IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(racer->GetSimable());
        if (vehicle != nullptr) {
            vehicle->Activate();
            vehicle->SetVehicleOnGround(position, direction, true);
        }
        racer->SetHandicap(mHandicap);
        OSReport("race grid: place %d: racer %d \"%s\" at (%.1f, %.1f, %.1f)%s\n", b, racer->GetIndex(), racer->GetName(),
                 double(position.x), double(position.y), double(position.z), vehicle ? "" : ", no car");
    }
    mPreparingGrid = false;
}

bool GRaceStatus::RestartRace() {
    GActivity* activity = mRaceParameters ? mRaceParameters->GetActivity() : nullptr;
    // Resetting the activity stops it, so between a restart and its countdown it is not running.
    // The owed flag lets a second restart through in that gap. Every refusal happens here, before
    // anything has changed.
    if (activity == nullptr || (!activity->IsRunning() && !mRestartCountdownOwed)) return false;
    ClearTimes();
    // Not racing again until the countdown's go: the HUDs made for the
    // restart show the pre-race elements and take the race's at the go.
    mActivelyRacing = false;
    mRestartAllowed = true;
    for (int i = 0; i < mRacerCount; ++i) {
        mRacers[i].Reset();
        mRacers[i].EndForceStop();
    }
    // The grid the race was placed on puts every car back, as at the start;
    // without one each car goes back to where its record saw it start.
    GRuntimeInstance* grid = mGridKey && GManagerBase::mObj ? GManagerBase::mObj->FindInstance(mGridKey) : nullptr;
    if (grid) {
        PlaceGrid(grid);
    } else {
        for (int i = 0; i < mRacerCount; ++i) mRacers[i].RestoreStartPosition();
    }
    // The old run's state and handlers go now; the new run starts in its
    // countdown once the new HUDs can count (Update), or a countdown asked
    // of a HUD still loading would never be shown.
    activity->Reset();
    mRestartCountdownOwed = true;
    // Set back to zero so that a restart asked for during an earlier one's wait gets the full wait
    // again.
    mRestartHudWaited = 0.0f;
    mRestartCoverOwed = true;
    OSReport("race status: the race starts over from its grid\n");
    return true;
}

void GRaceStatus::RaceAbandoned() {
    if (mRaceContext != GRace::kRaceContext_Career || mCurrentBin == nullptr) return;
    if (mRaceParameters && mRaceParameters->GetIsBossRace() && GManager::mObj) GManager::mObj->RefreshEngageTriggerIcons();
}

// Called with each tick's time while a countdown is owed. It goes ahead once the HUDs report
// loaded, or once the summed time reaches kRestartHudWait; an unset hook counts as loaded.
void GRaceStatus::UpdateRestartCountdown(float dt) {
    if (!mRestartCountdownOwed) return;
    mRestartHudWaited += dt;
    if (!Sim::CallOr(true, gRacePrepareCalls.mLocalHudsLoaded) && mRestartHudWaited < kRestartHudWait) return;
    // Cleared before the activity is looked up, so the countdown is tried once and dropped if the
    // race has gone meanwhile.
    mRestartCountdownOwed = false;
    GActivity* activity = mRaceParameters ? mRaceParameters->GetActivity() : nullptr;
    if (activity == nullptr) return;
    const bool counted = activity->RestartIn("countdown");
    OSReport("race status: the restarted race counts in%s\n", counted ? "" : " (its activity has no state)");
}

// The three cases exclude each other, and the multi-class mode wins over the race type. Labels are
// emptied first, so a class name from an earlier race does not linger.
void GRaceStatus::SetRacerHandicaps() {
    for (int i = 0; i < mRacerCount; ++i) mRacers[i].SetLabel("");
    const int type = GetRaceType();
    if (GetHandicapMode() == 2) {
        IPlayer* player = nullptr;
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) {
            player = p;
            break;
        }
        const int index = player ? GetRacerIndex(player->GetSimable()) : -1;
        // The player is expected among the racers; without one no side gets the head start.
        const int side = index >= 0 ? index / kMulticlassGroupSize : 1;
        for (int i = 0; i < mRacerCount; ++i) {
            const int group = i / kMulticlassGroupSize;
            if (side == 0) mRacers[i].SetHandicap(kMulticlassHandicap * float(group));
            mRacers[i].SetClassGroup(group);
            const u32 label = group == 0 ? kClassLabel0 : kClassLabel1;
            const GRacerTextCalls& text = gRacerTextCalls;
            mRacers[i].SetLabel(text.mGetLocalizedString ? text.mGetLocalizedString(label) : "");
        }
    } else if (type >= 3 && type <= 5 && !(mRaceParameters && mRaceParameters->GetHeadsupStart())) {
        // One second per place: racer 0 gets none and racer 5 gets five. A heads-up start turns
        // this off.
        for (int i = 0; i < mRacerCount; ++i) mRacers[i].SetHandicap(float(i));
    } else if (IsDriftType(type) && IsMultiplayerEvent()) {
        for (int i = 0; i < mRacerCount; ++i) {
            mRacers[i].AddFlags(GRacerInfo::kFlag_CountdownDisabled);
            // The second racer of each pair, at index 1, 3 or 5, gets the 2 seconds.
            if (i % 2 == 1) mRacers[i].SetHandicap(kDriftPairHandicap);
        }
    }
}

// Tells the performance match which classes hold a local human; computer drivers set no flag.
void GRaceStatus::SetMulticlassPerformance() {
    if (GetHandicapMode() != 2) return;
    bool flags[3] = {false, false, false};
    const GOpponentManager& opponents = GOpponentManager::Get();
    for (int i = 0; i < mNumOpponents; ++i) {
        GIOpponent* o = opponents.Find(mOpponentIds[i]);
        if (o == nullptr || !IsLocalHuman(o)) continue;
        // Grid numbers 0 to 2 give class 0 and 3 to 5 give class 1, so number 4 sets the second
        // flag. The range check keeps a number of 9 or more from writing past the array.
        const int cls = o->GetGridNumber() / kMulticlassFlagGroupSize;
        if (cls >= 0 && cls < 3) flags[cls] = true;
    }
    GPerformanceMatchManager::SetMulticlassGroups(flags, kMulticlassFlagGroupSize);
}

// With a group size of 2, grid numbers 0 and 1 are heat 0, and 2 and 3 are heat 1. No size, or no
// opponent, gives heat 0, so a race without heats has everyone in the same one.
int GRaceStatus::GetHeatGroup(const GIOpponent* opponent) const {
    const int size = mRaceParameters && mRaceParameters->GetGameplayObj()
                         ? mRaceParameters->GetGameplayObj()->Value<s32>(kHeatGroupSizeKey)
                         : 0;
    return size != 0 && opponent != nullptr ? opponent->GetGridNumber() / size : 0;
}

void GRaceStatus::UpdateOpponentVisibilityForTournament() {
    const GOpponentManager& opponents = GOpponentManager::Get();
    IPlayer* first = nullptr;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) {
        first = p;
        break;
    }
    // Without a local player the leader is null and counts as heat 0, so that heat is the one
    // shown.
    const GIOpponent* leader = first ? opponents.FindByPlayer(first) : nullptr;
    const bool driftTournament = IsDriftType(GetRaceType()) && IsMultiplayerEvent();
    for (int i = 0; i < mNumOpponents; ++i) {
        GIOpponent* o = opponents.Find(mOpponentIds[i]);
        if (o == nullptr) continue;
        bool hidden = o->GetGridNumber() == GOpponent::kNotInGrid || GetHeatGroup(o) != GetHeatGroup(leader);
        // In a multiplayer drift event computer drivers are hidden even when they share the
        // leader's heat.
        if (driftTournament && UCOM::QueryInterface<GIArtificalOpponent>(o) != nullptr) hidden = true;
        o->SetHidden(hidden);
    }
}

// Walks the manager's whole set, not just the ids of this race, so opponents without a grid place
// are repaired too.
void GRaceStatus::ResetDamageOnAllOpponents(bool store) {
    for (GOpponentIterator it = GOpponentManager::Get().GetIterator(); it.IsValid(); it.Advance())
        if (store)
            it.GetOpponent()->RequestDamageStoreAndRepair();
        else
            it.GetOpponent()->RequestDamageRepair();
}

void GRaceStatus::DoDDayRaceResetDamageCleanup() {
    if (mRaceParameters && mRaceParameters->GetIsDDayRace()) ResetDamageOnAllOpponents(false);
}

// Garbage is collected after the opponents' own cleanup. The damage is put back only after a
// practice race, and then for every opponent the manager holds.
void GRaceStatus::CleanupOpponents() {
    EnumerateOpponents(&CleanupOpponent, nullptr, false);
    Call(gRacePrepareCalls.mCollectPhysicsGarbage);
    if (!(mRaceParameters && mRaceParameters->GetIsPracticeMode())) return;
    for (GOpponentIterator it = GOpponentManager::Get().GetIterator(); it.IsValid(); it.Advance()) {
        GIOpponent* o = it.GetOpponent();
        o->RestoreDamage();
        o->SetDamageLevel(o->GetInitialDamageLevel());
    }
}

// Only queues the messages; the racers finish when the port is flushed. Remote racers and those
// already finished get none.
void GRaceStatus::Finish(int mode) {
    MStopHurryUpTimer().Enqueue(Verude::kPortGameplay, 0);
    const bool drift = IsDriftType(GetRaceType());
    for (int i = 0; i < mRacerCount; ++i) {
        const GRacerInfo& r = mRacers[i];
        if (!r.GetIsLocalRacer() || r.IsFinished()) continue;
        // Mode 0 gives everyone reason 0. Mode 2 does so only for computer drivers in a drift
        // race: with type 25 a computer driver gets 0 and a human kForcedEnd. Any other mode,
        // negative ones included, is a forced end.
        const int reason = mode == 0 || (mode == 2 && drift && !r.GetIsHuman()) ? 0 : int(GRacerFinish::kForcedEnd);
        MNotifyRacerFinished(r.GetSimableHandle(), reason).Enqueue(Verude::kPortGameplay, 0);
    }
}

void GRaceStatus::FinishDisconnected() { EnumerateOpponents(&FinishDisconnectedOpponent, nullptr, false); }
