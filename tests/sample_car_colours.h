// How the headless race's pictures show the sample car: its stock paint (a
// crimson: red well above green, blue between them, a quarter of red above
// green at least, which the pink of a kerb blended with white is not) as the
// car rig lights it, glare from the start lights included.
#pragma once
#include "platform/os_types.h"

namespace kltest {

inline bool IsStockPaintColour(const u8* p) {
    return p[0] >= 80 && p[0] > p[1] + 50 && (p[2] - p[1]) * 4 > p[0] && p[2] <= p[0] + 20;
}

} // namespace kltest
