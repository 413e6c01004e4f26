// The small records the AI drivers keep for the line they mean to drive and
// for predicted trajectories. Their layouts and initial values are fixed
// here; the planning that fills and reads them belongs to the AI.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

#include <map>
#include <set>
#include <vector>

struct RacingLinePoint {
    UMath::Vector3 mPosition; // world, m
    float mValue;             // carried with the point; the AI gives it its meaning
};
static_assert(sizeof(RacingLinePoint) == 16);

class RacingLine {
public:
    // Erases every point; the storage stays for the next line.
    void Clear() { mPoints.clear(); }
    void AddPoint(const UMath::Vector3& position, float value) { mPoints.push_back({position, value}); }
    unsigned NumPoints() const { return unsigned(mPoints.size()); }
    const RacingLinePoint& GetPoint(unsigned i) const { return mPoints[i]; }

private:
    std::vector<RacingLinePoint> mPoints; // in the order added
};

// The tolerances of an AI car's racing-line smoothing.
struct LineSmoother {
    float mTolerances[3] = {1.0e-7f, 1.0e-12f, 1.0e-9f};
};

struct VehicleRacingLine {
    RacingLine mLine;
    LineSmoother mSmoother;
};

struct TrajectoryPoint {
    UMath::Vector3 mVectors[3] = {};
    float mValues[4] = {};
};

class Trajectory;

// The predicted trajectories of the simulated objects; one global instance
// lives from start-up to shut-down.
class TrajectoryManager {
public:
    TrajectoryManager() = default;
    ~TrajectoryManager();
    TrajectoryManager(const TrajectoryManager&) = delete;
    TrajectoryManager& operator=(const TrajectoryManager&) = delete;

    std::set<Trajectory*> mTrajectories;        // ordered by address
    std::map<HSIMABLE, Trajectory*> mBySimable;
    float* mBuffer = nullptr; // owned (new[]), null until the AI sizes it
    u32 mCount = 0;
    float mScale = 1.0f;
    float mOffset = 0.0f;
    TrajectoryPoint mWorking;
    u8 mFlag = 0;
};

extern TrajectoryManager TheTrajectoryManager;
