// The car commands the gameplay layer runs through the data-access layer: a
// car's blueprint list and the blueprint statistics a race writes. The car
// records live in a layer above this one, which answers them through
// gCarRecordCalls; a list served for a handle (tests) comes first, and the
// statistics commands also keep what they were asked, for tests.
#pragma once
#include "data/dal_blueprint_stats.h"
#include "sim/iface/dal_interface.h"

#include <cstdint>
#include <vector>

class IPlayer;

// One blueprint of a car as the garage lists it: 67 bytes, the name, then 1
// in byte 64 for the active blueprint, 65 used, 66 locked.
struct DALBlueprintInfo {
    static constexpr int kNameBytes = 64, kActiveByte = 64, kUsedByte = 65, kLockedByte = 66;
    uint8_t mBytes[67];
    bool IsActive() const { return mBytes[kActiveByte] == 1; }
    bool IsUsed() const { return mBytes[kUsedByte] == 1; }
    bool IsLocked() const { return mBytes[kLockedByte] == 1; }
};
static_assert(sizeof(DALBlueprintInfo) == 67);

namespace DALVehicleCommands {

// The three blueprints of a car in order; the list stays empty for a missing
// car or one without a customisation record.
class GetBlueprintInfo : public DLCommandObject {
public:
    explicit GetBlueprintInfo(unsigned carHandle) : mCarHandle(carHandle) {}
    void Execute() override;
    // The first blueprint marked active, or 3 for none.
    int ActiveNumber() const;
    std::vector<DALBlueprintInfo> mList;

private:
    unsigned mCarHandle;
};
// Tests stand in for the car records: the list GetBlueprintInfo answers for the handle.
void ServeBlueprintInfo(unsigned carHandle, const std::vector<DALBlueprintInfo>& list);
void UnserveAllBlueprintInfo();

// What a statistics command was asked, in the units its record keeps
// (speeds in mph, the wheelie in feet).
struct BlueprintStats {
    enum Kind : int { kNone = 0, kGrip, kRired, kDrag, kDrift };
    Kind mKind = kNone;
    unsigned mCarHandle = 0;
    int mBlueprint = 0;
    bool mWon = false;
    bool mTotalled = false;
    float mFigures[4] = {};
};

// A race's results into the record of one blueprint (0-2) of a car: the
// race counts, then the mode's own best values. A blueprint outside 0-2 or
// a car without a customisation record takes nothing.
class SetBlueprintStats : public DLCommandObject {
public:
    void Execute() override;
    // The mode's values into the record, each kept where it beats it.
    virtual void SetModeStats(FEBlueprintStats* stats) = 0;
    const BlueprintStats& GetStats() const { return mStats; }

protected:
    SetBlueprintStats(BlueprintStats::Kind kind, unsigned car, int blueprint, bool won, bool totalled, float a, float b,
                      float c, float d);
    BlueprintStats mStats;
};

inline constexpr float kMphPerMps = 2.23699f, kFeetPerMetre = 3.2808f;

// Grip: time 0-60 mph, time 0-100 mph; the lesser times are kept.
class SetGripStats : public SetBlueprintStats {
public:
    SetGripStats(unsigned car, int blueprint, bool won, bool totalled, float time0To60, float time0To100)
        : SetBlueprintStats(BlueprintStats::kGrip, car, blueprint, won, totalled, time0To60, time0To100, 0.0f, 0.0f) {}
    void SetModeStats(FEBlueprintStats* stats) override;
};
// Speed: average and top speed (m/s, kept in mph, the greater), times 0-100
// and 70-150 mph (the lesser).
class SetRiredStats : public SetBlueprintStats {
public:
    SetRiredStats(unsigned car, int blueprint, bool won, bool totalled, float average, float top, float time0To100,
                  float time70To150)
        : SetBlueprintStats(BlueprintStats::kRired, car, blueprint, won, totalled, average * kMphPerMps,
                            top * kMphPerMps, time0To100, time70To150) {}
    void SetModeStats(FEBlueprintStats* stats) override;
};
// Drag: 60-foot and quarter-mile times (the lesser), trap speed (m/s, kept
// in mph) and wheelie distance (m, kept in feet), the greater.
class SetDragStats : public SetBlueprintStats {
public:
    SetDragStats(unsigned car, int blueprint, bool won, bool totalled, float sixtyFoot, float quarterMile, float top,
                 float wheelie)
        : SetBlueprintStats(BlueprintStats::kDrag, car, blueprint, won, totalled, sixtyFoot, quarterMile,
                            top * kMphPerMps, wheelie * kFeetPerMetre) {}
    void SetModeStats(FEBlueprintStats* stats) override;
};
// Drift: the drift score and the number of drifts, the greater of each.
class SetDriftStats : public SetBlueprintStats {
public:
    SetDriftStats(unsigned car, int blueprint, bool won, bool totalled, float score, float drifts)
        : SetBlueprintStats(BlueprintStats::kDrift, car, blueprint, won, totalled, score, drifts, 0.0f, 0.0f) {}
    void SetModeStats(FEBlueprintStats* stats) override;
};

// Where the car records are: the layer that keeps them answers a car's
// blueprints (for a handle nothing was served for) and the record of one
// blueprint of a car with a customisation record (null otherwise). Empty:
// no blueprints, no records.
struct CarRecordCalls {
    bool (*mBlueprintInfo)(unsigned carHandle, std::vector<DALBlueprintInfo>& out) = nullptr;
    FEBlueprintStats* (*mBlueprintStats)(unsigned carHandle, int blueprint) = nullptr;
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
