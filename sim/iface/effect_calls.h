// The particle effects of the world as gameplay places them (trigger and
// icon markers): made from an effect collection by key, handed to the
// emitter system, moved, switched on and off, and deleted. The effect object
// is the renderer's and opaque here; it may also be deleted by the emitter
// system on its own, which the deletion subscription tells its owner.
// Installed by the renderer; while an entry is empty no effect is made (and
// an effect never made is never used).
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class ZorbEffect;

namespace Sim {

struct EffectCalls {
    // EmitterSystem::CreateZorbEffect: null when the collection is unknown
    // or the particle system is off.
    ZorbEffect* (*mCreateZorbEffect)(u32 collectionKey, u32 creationFlags) = nullptr;
    void (*mAddZorbEffect)(ZorbEffect* effect) = nullptr; // EmitterSystem::AddZorbEffect
    void (*mDeleteZorbEffect)(ZorbEffect* effect) = nullptr;
    void (*mEnable)(ZorbEffect* effect) = nullptr;
    void (*mDisable)(ZorbEffect* effect) = nullptr;
    void (*mSetFlags)(ZorbEffect* effect, u32 bits) = nullptr;
    // Render axes, rows: the axes then the position.
    void (*mSetLocalWorld)(ZorbEffect* effect, const UMath::Matrix4& localWorld) = nullptr;
    void (*mGetLocalWorld)(const ZorbEffect* effect, UMath::Matrix4& localWorld) = nullptr;
    // The callback runs when anyone deletes the effect; one subscriber per effect.
    void (*mSubscribeToDeletion)(ZorbEffect* effect, void* user, void (*callback)(void* user, ZorbEffect* effect)) = nullptr;
    void (*mUnSubscribe)(ZorbEffect* effect) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit EffectCalls gEffectCalls;

} // namespace Sim
