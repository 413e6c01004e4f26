// The firing context of events fired from data: a user block of 22 words
// that the firing owner fills (trigger boxes, vehicles, world models,
// cinematics) and the events read, then the sequencer's engine handle,
// system key and state key.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

#include <cstring>

// 22 words, each a float, a u32, a handle or a 32-bit address, as the
// word index constants say. A new block is all zero, as is a new DynamicData.
struct eventsys_user_dynamicdata {
    static constexpr u32 kNumWords = 22;
    static constexpr u32 kPosition = 0;        // UMath::Vector4, simulation axes (w = 1.0 from a trigger box)
    static constexpr u32 kForward = 4;         // UMath::Vector4
    static constexpr u32 kLinearVelocity = 8;  // UMath::Vector4; a damaged car's context: the damage point
    static constexpr u32 kAngularVelocity = 12; // UMath::Vector4
    static constexpr u32 kTrigger = 16;        // the trigger box concerned (WTrigger*), 0 for none
    static constexpr u32 kCrossing = 17;       // crossing kind from the trigger manager (2 = leaving)
    static constexpr u32 kSimable = 18;        // HSIMABLE handle of the object concerned
    static constexpr u32 kUnused = 19;
    static constexpr u32 kWorldId = 20;        // u32
    static constexpr u32 kModel = 21;          // HMODEL handle of the world model concerned

    u32 mWords[kNumWords] = {};

    u32 GetWord(u32 i) const { return mWords[i]; }
    void SetWord(u32 i, u32 value) { mWords[i] = value; }
    float GetFloat(u32 i) const {
        float f;
        std::memcpy(&f, &mWords[i], sizeof f);
        return f;
    }
    void SetFloat(u32 i, float f) { std::memcpy(&mWords[i], &f, sizeof f); }
    UMath::Vector4 GetVector4(u32 first) const {
        UMath::Vector4 v;
        std::memcpy(&v, &mWords[first], sizeof v);
        return v;
    }
    void SetVector4(u32 first, const UMath::Vector4& v) { std::memcpy(&mWords[first], &v, sizeof v); }
};
static_assert(sizeof(eventsys_user_dynamicdata) == 88);

namespace EventSys {

struct DynamicData {
    eventsys_user_dynamicdata mUser; // filled by the contexts
    u32 mEngineHandle = 0;           // the sequencer engine that fired, 0 for none
    u32 mSystemKey = 0;              // its system
    u32 mStateKey = 0;               // the system's state at the firing
};
static_assert(sizeof(DynamicData) == 100);

} // namespace EventSys
