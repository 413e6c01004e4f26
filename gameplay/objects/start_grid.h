// GStartGrid: where, and facing which way, the car in grid slot i starts. A
// start marker forced on the racer's character wins; else the slots run back
// along the roads behind a grid marker; else a fixed two-column grid behind
// the race's start. Stateless: every operation is static.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class GRuntimeInstance;

class GStartGrid {
public:
    // The character attribute naming a start marker (u32 collection key; 0 none).
    static constexpr u32 kForceStartPositionKey = 0xFB84BE75u;
    static constexpr float kRoadSlotSpacing = 4.0f;  // metres back per slot along the road
    static constexpr float kRoadSideOffset = 3.0f;   // metres to either side of the road position
    static constexpr float kFixedSideOffset = 6.0f;  // metres to either side of the start line
    static constexpr float kFixedRowSpacing = 8.0f;  // metres between rows of two

    // Each writes position and direction (simulation axes) and returns true
    // when it produced the slot; false leaves both untouched.
    static bool GetGrid(int slot, UMath::Vector3& position, UMath::Vector3& direction, GRuntimeInstance* grid);
    // The start marker the character of racer slot names, read from its collection.
    static bool GetForced(int slot, UMath::Vector3& position, UMath::Vector3& direction);
    // Along the roads behind the marker grid: false without one or without a road there.
    static bool GetNav(int slot, UMath::Vector3& position, UMath::Vector3& direction, GRuntimeInstance* grid);
    // Behind the start of the instance, else of the race status's race, else of
    // the race database's startup race; false when none of them is there.
    static bool GetDefault(int slot, UMath::Vector3& position, UMath::Vector3& direction, GRuntimeInstance* grid);
};
