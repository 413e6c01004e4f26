// Light flares and the pool the scenery culling fills each frame with the
// lights its models carry as position markers. The flares are not drawn yet:
// the pool is filled, read back and emptied at the end of each frame.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>

// One flare: the same layout in the pack files, the pool and car flares.
struct eLightFlare {
    u32 mLinks[2];
    u32 mNameHash;
    u32 mColour;
    float mPosition[3];       // in the space of the matrix it is drawn with (world space in the pool)
    float mReflectionHeight;  // 999.0: not computed yet; 9999.0: no reflection
    float mDirection[3];      // unit
    s8 mType;                 // 0 to 31
    s8 mFlags;                // 1 facing counts both ways, 2 plain, 4 directional
    u16 mWord46;

    static constexpr float kReflectionUnknown = 999.0f;
};
static_assert(sizeof(eLightFlare) == 48 && offsetof(eLightFlare, mPosition) == 16 && offsetof(eLightFlare, mReflectionHeight) == 28 &&
              offsetof(eLightFlare, mDirection) == 32 && offsetof(eLightFlare, mType) == 44 && offsetof(eLightFlare, mFlags) == 45);

constexpr int kLightFlarePoolSize = 300;

void eInitLightFlarePool();
// The next free pool flare, tagged with the views of viewMask (bit v: view v); null when all are in use (counted).
eLightFlare* eGetNextLightFlareInPool(unsigned viewMask);
// Gives the most recently taken pool flare back.
void eRemoveCurrentLightFlareInPool();
// Marks the view as having filled the pool this frame; true when its partner
// view (1 and 5, 2 and 6) already has, so that the two share those flares.
bool CheckFriendView(unsigned viewId);
// End of frame: the pool empties.
void eResestLightFlarePool();

int eGetNumLightFlaresInPool();
eLightFlare* eGetLightFlareInPool(int i); // in order of taking; null past the last
unsigned eGetLightFlarePoolViewMask(int i);
int eGetLightFlarePoolOverflow();
