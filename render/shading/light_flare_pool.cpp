// The light-flare pool (see light_flare.h): 300 flares with a view mask
// each, filled afresh every frame.
#include "render/shading/light_flare.h"

namespace {

eLightFlare PoolLightFlareList[kLightFlarePoolSize];
unsigned PoolOfFlaresIncludeView[kLightFlarePoolSize];
int ActivePoolIndex = 0;
int PoolOverflow = 0;
unsigned FriendViewPoolMask = 0;

} // namespace

void eInitLightFlarePool() {
    for (eLightFlare& f : PoolLightFlareList) {
        f = eLightFlare{};
        f.mDirection[2] = -1.0f;
        f.mReflectionHeight = eLightFlare::kReflectionUnknown;
    }
    eResestLightFlarePool();
}

eLightFlare* eGetNextLightFlareInPool(unsigned viewMask) {
    if (ActivePoolIndex >= kLightFlarePoolSize) {
        ++PoolOverflow;
        return nullptr;
    }
    PoolOfFlaresIncludeView[ActivePoolIndex] = viewMask;
    return &PoolLightFlareList[ActivePoolIndex++];
}

void eRemoveCurrentLightFlareInPool() {
    if (ActivePoolIndex > 0) --ActivePoolIndex;
}

bool CheckFriendView(unsigned v) {
    if (v < 32) FriendViewPoolMask |= 1u << v;
    switch (v) {
    case 1: return (FriendViewPoolMask >> 5) & 1;
    case 2: return (FriendViewPoolMask >> 6) & 1;
    case 5: return (FriendViewPoolMask >> 1) & 1;
    case 6: return (FriendViewPoolMask >> 2) & 1;
    default: return false;
    }
}

void eResestLightFlarePool() {
    PoolOverflow = 0;
    ActivePoolIndex = 0;
    FriendViewPoolMask = 0;
}

int eGetNumLightFlaresInPool() { return ActivePoolIndex; }
eLightFlare* eGetLightFlareInPool(int i) { return i >= 0 && i < ActivePoolIndex ? &PoolLightFlareList[i] : nullptr; }
unsigned eGetLightFlarePoolViewMask(int i) { return i >= 0 && i < ActivePoolIndex ? PoolOfFlaresIncludeView[i] : 0; }
int eGetLightFlarePoolOverflow() { return PoolOverflow; }
