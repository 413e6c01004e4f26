// GEvent: the one event being driven while gameplay runs, one race as one to
// three heats against the same opponents. It keeps the event's opponents, their
// results per heat and for the event, their points and the current heat. The
// gameplay activity makes it before the script runtime (scripts hold it as a
// singleton for the life of their state) and destroys it at the end.
#pragma once
#include "gameplay/gameplay_format.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_types.h"

class GActivity;
class GOpponent;

class GEvent {
public:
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

    // The event activity's collection key; 0 when its collection is missing.
    u32 GetEventKey() const;
    GActivity* GetActivity() const { return mActivity; }

    // The n-th opponent added takes storage slot n; false (nothing added) when
    // the six slots are in use or the opponent is in already.
    bool AddOpponent(const GOpponent* opponent);
    // Empties the opponent list, then Reset.
    void ClearOpponents();
    // Current heat -1 (0 with SkipFE); results and points zeroed.
    void Reset();
    // Heats 0, the opponents cleared and the opponents the event leaves behind released.
    void Cleanup();
    // One heat, heat 0, results cleared, and every opponent of the race added.
    void ApplySkipFESettings();

    // Grid places for the race about to start: the opponent at list position i takes place i.
    void AssignGridNumbers();
    void ClearGridNumbers();
    void AssignDefaultGridNumbers();

    int GetOpponentCount() const { return mNumOpponents; }
    u32 GetOpponentId(int i) const { return i >= 0 && i < mNumOpponents ? mOpponentIds[i] : 0; }
    int GetNumHeats() const { return mNumHeats; }
    int GetCurrentHeat() const { return mCurrentHeat; }
    bool GetLowerScoreIsBetter() const { return mLowerIsBetter; }
    // Null for an opponent not in the event; heat 0-2, or kTotal.
    GRacerInfo::GRacerHeatStats* GetStat(const GOpponent* opponent, int heat);
    GRacerInfo::GRacerPoints* GetPoints(const GOpponent* opponent);

private:
    GEvent();
    ~GEvent();
    int SlotOf(const GOpponent* opponent) const; // -1 when not in the event

    static GEvent* fObj;

    GActivity* mActivity = nullptr; // owned (heap block below 4 GB)
    u32 mOpponentIds[kMaxOpponents] = {};
    int mNumOpponents = 0;
    GRacerInfo::GRacerHeatStats mHeatStats[kMaxOpponents][kMaxHeats + 1] = {};
    GRacerInfo::GRacerPoints mPoints[kMaxOpponents] = {};
    int mNumHeats = 0;
    int mCurrentHeat = -1;
    bool mLowerIsBetter = true;
};
