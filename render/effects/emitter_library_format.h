// The emitter library chunk: effects placed in the track, each followed by
// its trigger spheres. One definition for the loader and the tools' writer.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>

class ZorbEffect;

inline constexpr u32 kChunkEmitterLibrary = 0x3BC00;
inline constexpr u32 kChunkEmitterDummy = 0x3BB00;
inline constexpr u16 kAlwaysResidentSection = 2600;

struct EmitterLibraryHeader {
    u32 mSwapped; // 0 in the file, 1 once byte-swapped
    u32 mWord4;
    u32 mNumLibraries;
    u32 mWord12;
};
static_assert(sizeof(EmitterLibraryHeader) == 16);

struct EmitterLibrary {
    u32 mKey;            // emittergroup collection
    u32 mUnused4;
    u16 mSection;        // 0 not placed; 2600 always resident
    u16 mNumTriggers;    // records that follow
    Ptr32<ZorbEffect> mEffect; // run time; null when none
    bMatrix4 mLocalWorld; // row 3 the position, render coordinates
};
static_assert(sizeof(EmitterLibrary) == 80 && offsetof(EmitterLibrary, mLocalWorld) == 16);

struct EmitterLibraryTrigger {
    enum State : u8 { ARMED = 1, FIRED = 2, WAITING = 3 };
    Ptr32<EmitterLibraryTrigger> mNext, mPrev; // run time: the trigger list
    Ptr32<EmitterLibrary> mOwner;              // run time
    float mRadius;        // m
    float mCentre[3];     // render coordinates
    u32 mUnused28;
    float mRearmDelay;    // s
    u16 mProbability;     // 0 never, 65535 always
    u8 mState;
    u8 mFlags;            // bit 0 inside at the last test, bit 1 the last roll fired
    float mTime;          // world time (s) when the fired effect ended
    u32 mUnused44;
};
static_assert(sizeof(EmitterLibraryTrigger) == 48 && offsetof(EmitterLibraryTrigger, mProbability) == 36 &&
              offsetof(EmitterLibraryTrigger, mTime) == 40);

