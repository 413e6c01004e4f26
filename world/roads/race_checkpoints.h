// A race's course as the lap-time estimate drives it: the start, the
// checkpoints in order and the finish, the speed traps to time, and whether
// the race runs in laps. Gameplay fills it from the race parameters.
#pragma once
#include "foundation/math/umath.h"

#include <cstdint>

// One speed trap.
struct trigger_info {
    UMath::Vector3 position;  // centre of the trap's gameplay trigger
    UMath::Vector3 direction; // its direction of passage
    float width;              // the trigger box's full size along its x axis, metres
};

struct WRaceCheckpoints {
    static constexpr uint32_t kMaxCheckpoints = 16;                   // between start and finish
    static constexpr uint32_t kMaxPoints = kMaxCheckpoints + 2;
    static constexpr uint32_t kMaxTraps = 4;

    // Entry 0 the start, 1 .. count - 2 the checkpoints, count - 1 the finish.
    UMath::Vector4 mPositions[kMaxPoints] = {};
    UMath::Vector4 mDirections[kMaxPoints] = {};
    uint32_t mCount = 0; // at most kMaxPoints
    trigger_info mTraps[kMaxTraps] = {};
    uint32_t mNumTraps = 0; // at most kMaxTraps
    // What the race lists, which may be more than the arrays hold: such a
    // course is not estimated rather than driven with checkpoints missing.
    uint32_t mListedCheckpoints = 0;
    uint32_t mListedTraps = 0;
    bool mLooping = false;
};
