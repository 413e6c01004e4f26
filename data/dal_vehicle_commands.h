// The car commands the gameplay layer runs through the data-access layer: a
// car's blueprint list and the blueprint statistics a race writes. The car
// records live in a layer above this one, which answers them through
// gCarRecordCalls; a list served for a handle (tests) comes first, and the
// statistics commands also keep what they were asked, for tests.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>
#include <vector>

// One blueprint of a car as the car record keeps it: 67 bytes, the name,
// then 1 in byte 64 for the active blueprint, 65 used, 66 locked.
class IPlayer;

struct DALBlueprintInfo {
    static constexpr int kActiveByte = 64, kUsedByte = 65, kLockedByte = 66;
    uint8_t mBytes[67];
    bool IsActive() const { return mBytes[kActiveByte] == 1; }
};
static_assert(sizeof(DALBlueprintInfo) == 67);

namespace DALVehicleCommands {

// The blueprints of the car; empty for a car without a record.
std::vector<DALBlueprintInfo> GetBlueprintInfo(unsigned carHandle);
// Until the car records exist: the list GetBlueprintInfo answers for the handle.
void ServeBlueprintInfo(unsigned carHandle, const std::vector<DALBlueprintInfo>& list);
void UnserveAllBlueprintInfo();

// What a statistics command stores: the race mode's figures in its order.
struct BlueprintStats {
    enum Kind : int { kNone = 0, kGrip, kRired, kDrag, kDrift };
    Kind mKind = kNone;
    unsigned mCarHandle = 0;
    int mBlueprint = 0;
    bool mWon = false;
    bool mTotalled = false;
    float mFigures[4] = {};
};

class StatsCommand : public DLCommandObject {
public:
    void Execute() override;
    const BlueprintStats& GetStats() const { return mStats; }

protected:
    StatsCommand(BlueprintStats::Kind kind, unsigned car, int blueprint, bool won, bool totalled, float a, float b,
                 float c, float d);
    BlueprintStats mStats;
};

// Grip: time 0-60 mph, time 0-100 mph.
class SetGripStats : public StatsCommand {
public:
    SetGripStats(unsigned car, int blueprint, bool won, bool totalled, float time0To60, float time0To100)
        : StatsCommand(BlueprintStats::kGrip, car, blueprint, won, totalled, time0To60, time0To100, 0.0f, 0.0f) {}
};
// Speed: average speed, top speed, time 0-100 mph, time 70-150 mph.
class SetRiredStats : public StatsCommand {
public:
    SetRiredStats(unsigned car, int blueprint, bool won, bool totalled, float average, float top, float time0To100,
                  float time70To150)
        : StatsCommand(BlueprintStats::kRired, car, blueprint, won, totalled, average, top, time0To100, time70To150) {}
};
// Drag: 60-foot time, quarter-mile time, top speed, wheelie distance.
class SetDragStats : public StatsCommand {
public:
    SetDragStats(unsigned car, int blueprint, bool won, bool totalled, float sixtyFoot, float quarterMile, float top,
                 float wheelie)
        : StatsCommand(BlueprintStats::kDrag, car, blueprint, won, totalled, sixtyFoot, quarterMile, top, wheelie) {}
};
// Drift: the drift score and the number of drifts.
class SetDriftStats : public StatsCommand {
public:
    SetDriftStats(unsigned car, int blueprint, bool won, bool totalled, float score, float drifts)
        : StatsCommand(BlueprintStats::kDrift, car, blueprint, won, totalled, score, drifts, 0.0f, 0.0f) {}
};

// Where the car records are: the layer that keeps them answers a car's
// blueprints (for a handle nothing was served for) and takes each statistics
// command run into the car's blueprint record. Empty: no blueprints, nothing taken.
struct CarRecordCalls {
    bool (*mBlueprintInfo)(unsigned carHandle, std::vector<DALBlueprintInfo>& out) = nullptr;
    void (*mWriteStats)(const BlueprintStats& stats) = nullptr;
};
extern CarRecordCalls gCarRecordCalls;

// Every statistics command run since the last take, in order.
const std::vector<BlueprintStats>& GetStatsWritten();
void TakeStatsWritten();

// The nitrous a player's car shows in a race: its stages (bottles not yet
// opened), what is left in the bottle while engaged and its pressure
// otherwise, and, only when no stage is left, whether it is not engaged. A
// missing player, car or engine, or an engine without nitrous, leaves the
// results as constructed.
class GetIngameNos : public DLCommandObject {
public:
    explicit GetIngameNos(IPlayer* player) : mPlayer(player) {}
    void Execute() override;
    int mStages = 0;
    float mAmount = 0.0f;
    bool mNotEngaged = false;

private:
    IPlayer* mPlayer;
};

} // namespace DALVehicleCommands
