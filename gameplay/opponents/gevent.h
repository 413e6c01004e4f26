// GEvent: the one event being driven while gameplay runs, one race as one to
// three heats against the same opponents. It keeps the event's opponents, their
// results per heat and for the event, their points and the current heat, folds
// each heat into the event totals, ranks and rewards, and decides every heat's
// grid order. The gameplay activity makes it before the script runtime
// (scripts hold it as a singleton for the life of their state) and destroys it
// at the end.
#pragma once
#include "gameplay/gameplay_format.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_types.h"

class GActivity;
class GIOpponent;
class GRaceParameters;

// The race type code groups events tell apart (codes 0..35, -1 none).
namespace GEventRaceTypes {
constexpr bool In(int type, int low, int high) { return type >= low && type <= high; }
constexpr bool IsHighRiredChallenge(int t) { return In(t, 0, 5); }
constexpr bool IsRiredTrap(int t) { return In(t, 3, 5); }
constexpr bool IsGrip(int t) { return In(t, 6, 15); }
constexpr bool IsDrag(int t) { return In(t, 16, 22); }
constexpr bool IsDragWheelie(int t) { return In(t, 19, 21); }
constexpr bool IsDrift(int t) { return In(t, 23, 31); }
constexpr bool IsTandemDrift(int t) { return In(t, 29, 31); }
// Points, drift scores and speeds: the higher result wins.
constexpr bool HigherIsBetter(int t) { return In(t, 3, 5) || In(t, 9, 14) || In(t, 19, 21) || In(t, 23, 31); }
// The event bonus is the racer's points rather than a beaten target time.
constexpr bool BonusFromPoints(int t) { return In(t, 9, 11) || In(t, 19, 21) || In(t, 23, 31); }
} // namespace GEventRaceTypes

// What the king's car award needs of the player's car database and the
// data-access layer, installed above gameplay; empty, no car is awarded.
struct GEventRewardCalls {
    // Makes the player a customisable car of the preset ride's record with the
    // blueprint and stores it as the last awarded king car; false without the record.
    bool (*mAwardKingCar)(u32 presetRideKey, int blueprint) = nullptr;
};
inline constinit GEventRewardCalls gEventRewardCalls;

class GEvent {
public:
    using HeatStats = GRacerInfo::GRacerHeatStats;
    using Points = GRacerInfo::GRacerPoints;

    // The gameplay collection the event activity stands on.
    static constexpr u32 kEventActivityKey = Gameplay::kEventActivityKey;
    static constexpr int kMaxOpponents = 6;
    static constexpr int kMaxHeats = 3;
    static constexpr int kTotal = 3; // the event total's index among the heat records

    // Makes the event (once) and, with SkipFE set, enters the opponents of the
    // race started without the front end.
    static void Init();
    // Destroys the event: its activity first (the bindings then made again),
    // then the event's opponents are released.
    static void Shutdown();
    static GEvent* Get() { return fObj; }
    static bool Exists() { return fObj != nullptr; }

    // ---- Starting and running ------------------------------------------------------
    // A race key runs that race as its heats (one when single); any other key
    // is an event collection whose "races" are the heats. Returns the event key.
    u32 StartEventFromKey(unsigned key, bool single);
    // The event activity's collection key; 0 when its collection is missing.
    u32 GetEventKey() const;
    GActivity* GetActivity() const { return mActivity; }
    // The race the event runs; null when the race database does not know it.
    GRaceParameters* GetEventRace() const;
    // The opponents cleared, then every opponent that entered the race added in id order.
    void Prepare();

    // The n-th opponent added takes storage slot n; false (nothing added) when
    // the six slots are in use or the opponent is in already.
    bool AddOpponent(const GIOpponent* opponent);
    // Empties the opponent list, then Reset.
    void ClearOpponents();
    // Current heat -1 (0 with SkipFE); results and points zeroed.
    void Reset();
    // Heats 0, the opponents cleared; disconnected and computer opponents are
    // destroyed, the others repaired when the event was online.
    void Cleanup();
    // One heat, heat 0, results cleared, every opponent entered and added; the
    // opening race's form also clears the pickers.
    void ApplySkipFESettings();
    void PrepareForDDay();

    // Steps to the next heat while one remains.
    bool IsValidHeat();
    bool IsMultiHeat() const { return mNumHeats > 1; }
    bool IsFirstHeat() const { return mCurrentHeat == 0; }
    bool IsLastHeat() const { return mCurrentHeat == mNumHeats - 1; }

    int GetOpponentCount() const { return mNumOpponents; }
    u32 GetOpponentId(int i) const { return i >= 0 && i < mNumOpponents ? mOpponentIds[i] : 0; }
    const u32* GetIterator() const { return mOpponentIds; }
    const u32* GetEnd() const { return mOpponentIds + mNumOpponents; }
    int GetNumHeats() const { return mNumHeats; }
    int GetCurrentHeat() const { return mCurrentHeat; }
    bool GetLowerScoreIsBetter() const { return mLowerIsBetter; }

    // ---- Results ----------------------------------------------------------------------
    // The racer's results for the current heat; nothing outside heats 0-2.
    void Store(const GIOpponent* opponent, const HeatStats* stats);
    // Null for an opponent not in the event; heat 0-2, or kTotal.
    HeatStats* GetStat(const GIOpponent* opponent, int heat);
    Points* GetPoints(const GIOpponent* opponent);
    // Every present opponent's heat folded into its total, then the ranking.
    void Tally();
    void Tally(const GIOpponent* opponent);
    // Totals ranked by result (after heat 0 the totals carry the heat's ranks).
    void CalculateRankings();
    // The total of the first opponent ranked 1, else the last one's; null without opponents.
    HeatStats* GetStatToBeat();
    float GetRaceResult();
    // The points of a results record from the results tuning; race may be null.
    static void CalculatePoints(const GIOpponent* opponent, Points* points, const HeatStats* stats,
                                GRaceParameters* race);
    // The no-damage bonus of a car damaged by the share (0 intact .. 1 totalled).
    static int DamageBonus(float maxBonus, float damage);
    // Points, scores and wins into the current race day; the king's car after a won final.
    void BestowRewards();
    void BestowKingsGoodies();

    // ---- Grid numbers -----------------------------------------------------------------
    void AssignGridNumber(GIOpponent* opponent, int number);
    void ClearGridNumbers();
    void AssignGridNumbers();
    void AssignDefaultGridNumbers();
    void AssignDragEventGridNumbers();
    void AssignRandomGridNumbers(bool drift);
    // False (nothing assigned) for D-Day races and races neither grip nor speed.
    bool AssignGridNumbersBasedOnPerformance();
    void ForcePlayerAtGridPosition();
    // List positions of the last human and of the leader (total rank 1); the
    // opponent count when there is none.
    void FindPlayerAndLeaderIndex(int& player, int& leader) const;

private:
    friend struct GEventTestAccess; // tests set the heats an event runs
    GEvent();
    ~GEvent();
    int SlotOf(const GIOpponent* opponent) const; // -1 when not in the event
    GIOpponent* OpponentAt(int position) const;    // null when it no longer exists
    HeatStats& Total(int position) { return mHeatStats[mSlots[position]][kTotal]; }
    void ZeroResults();
    int CurrentRaceType() const;
    GRaceParameters* CurrentRace() const;

    static GEvent* fObj;

    GActivity* mActivity = nullptr; // owned (heap block below 4 GB)
    u32 mOpponentIds[kMaxOpponents] = {};
    int mNumOpponents = 0;
    // Storage slot n belongs to the n-th opponent added; the list order can
    // change (performance grid), so each listed id keeps its slot.
    int mSlots[kMaxOpponents] = {};
    HeatStats mHeatStats[kMaxOpponents][kMaxHeats + 1] = {};
    Points mPoints[kMaxOpponents] = {};
    int mNumHeats = 0;
    int mCurrentHeat = -1;
    bool mLowerIsBetter = true;
    u32 mEventKey = 0; // what StartEventFromKey returned
    u32 mRaceKey = 0;  // the race started by its own key; 0 otherwise
};
