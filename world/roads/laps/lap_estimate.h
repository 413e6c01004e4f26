// The lap-time estimate: how long a car of given handling takes for a race,
// found by driving a navigator along the race's checkpoints, laying the AI's
// road gates with their line in the middle of the race line's band, planning
// speeds with the AI's speed solve and summing the time from gate to gate.
#pragma once
#include "world/roads/race_checkpoints.h"
#include "world/roads/road_nav.h"

#include <cstdint>

struct ai_handling_stats;

// A navigator that lays cookies as it goes and finds its route checkpoint by
// checkpoint with the route search, synchronously.
class RaceLineRoadNav : public WRoadNav {
public:
    RaceLineRoadNav();
    ~RaceLineRoadNav() override;

    // The arrays are borrowed and must outlive the navigator. False with
    // fewer than two points or a start off the roads.
    bool InitPath(const UMath::Vector4* positions, const UMath::Vector4* directions, uint32_t count, bool looping);
    // Moves on to the next checkpoint's route once this one is left; false
    // when a point-to-point race has passed its finish.
    bool UpdatePath();
    // Steps 1 m at a time until the next cookie is laid; false at a dead end,
    // or when the navigator cannot go on.
    bool IncNavPositionToNextCookie();

    uint32_t GetLaps() const { return mLaps; }
    bool IsFinished() const { return mFinished; }
    uint32_t GetNextCheckpoint() const { return mNextCheckpoint; }

    // Steps without a new cookie after which the navigator counts as stuck:
    // a cookie falls every 3 m of road.
    static constexpr int kMaxStepsPerCookie = 64;

private:
    void FindRouteTo(uint32_t checkpoint);
    // On the last route's final segment, not yet past the finish.
    bool ShortOfFinish() const;

    const UMath::Vector4* mPositions = nullptr;
    const UMath::Vector4* mDirections = nullptr;
    uint32_t mCount = 0;
    bool mFinished = false;
    bool mLooping = false;
    uint32_t mNextCheckpoint = 1;
    uint32_t mLaps = 0; // times the checkpoint sequence started over
};

// How an estimate ended.
enum class WLapEstimateEnd {
    kNoCourse,      // more checkpoints or traps than the course holds: all times 0
    kNoRoute,       // fewer than two points or a start off the roads: all times 0
    kStartLine,     // a circuit's later lap came round to the start line
    kRouteEnd,      // a point-to-point race passed its finish
    kDeadEnd,       // the roads ended; the lap that was running holds the time so far
    kWalkLimit,     // a circuit that never met its start line the right way round
};

struct WLapEstimate {
    float mFirstLap = 0.0f;  // seconds from a standing start; a point-to-point race's whole time
    float mLaterLap = 0.0f;  // seconds at race pace; 0 for a point-to-point race
    float mTrapTimes[WRaceCheckpoints::kMaxTraps] = {}; // seconds, measured in the later lap
    uint32_t mNumTraps = 0;
    WLapEstimateEnd mEnd = WLapEstimateEnd::kNoCourse;
    float mMetres = 0.0f; // how far the navigator drove
};

// The walk gives up when the navigator starts the checkpoints over a third
// time, or has driven this many times the first pass round them.
constexpr uint32_t kLapEstimateMaxLaps = 2;
constexpr float kLapEstimateMaxRouteLengths = 3.0f;

// The race line's band comes from WRaceLine::s_instance when there is one,
// and the road's edges otherwise. Needs the road network and the route search.
WLapEstimate EstimateLapTimes(const ai_handling_stats& stats, const WRaceCheckpoints& race);
