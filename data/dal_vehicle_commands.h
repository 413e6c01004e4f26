// The car commands the gameplay layer runs through the data-access layer: a
// car's blueprint list and the blueprint statistics a race writes. The
// profile's car records are not built: a car's blueprints are what was served
// for its handle, and the statistics commands keep what they were asked, for
// the garage screens to take when they come, and for tests.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>
#include <vector>

// One blueprint of a car as the car record keeps it: 67 bytes, byte 64 is 1
// for the active blueprint.
struct DALBlueprintInfo {
    static constexpr int kActiveByte = 64;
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

// Every statistics command run since the last take, in order.
const std::vector<BlueprintStats>& GetStatsWritten();
void TakeStatsWritten();

} // namespace DALVehicleCommands
