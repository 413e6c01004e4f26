// The work the car loader hands on while it builds a car: lending and
// composing the skin, rasterising its vinyls one slice at a time, posing the
// sculpted body and smoothing normals across body panels. Skin composition
// and body sculpting fill these in; an empty entry answers as a car without
// any of that work would: no dummy skin, nothing to compose or pose, and
// rasterisation done at the first slice.
#pragma once
#include "platform/os_types.h"

class RideInfo;

struct CarBuildHooks {
    u32 (*mAllocateDummySkin)(RideInfo* ride) = nullptr; // the lent skin's name hash; 0: none
    void (*mDeAllocateDummySkin)(RideInfo* ride) = nullptr;
    void (*mInitializeSkin)(RideInfo* ride) = nullptr; // before the first rasterisation slice
    int (*mDoSkinTask)() = nullptr;                    // one slice: 0 or 2 when finished (empty: 2)
    void (*mCompositeSkin)(RideInfo* ride) = nullptr;
    void (*mNotifyTemporaryTexturesUnloaded)(const u32* hashes, int n) = nullptr;
    void (*mNotifyPermanentTexturesUnloaded)(const u32* hashes, int n) = nullptr;
    // Poses the ride's sculpted body from the models listed 12 per region at one LOD.
    void (*mPose)(RideInfo* ride, const u32* hashes, int n) = nullptr;
    void (*mSmoothNormals)(const u32* hashes, int n) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit CarBuildHooks gCarBuildHooks;
