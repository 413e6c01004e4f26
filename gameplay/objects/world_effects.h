// The particle effects gameplay places in the world to mark its triggers and
// icons, made through the renderer's emitter system. An effect is made
// disabled, with its owner's slot cleared should the emitter system delete it
// on its own; without an emitter system none is made.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class ZorbEffect;

namespace GameplayEffects {

inline constexpr u32 kCreationFlags = 0x8040000u;

// The effect of an effect collection at a render-space matrix, handed to the
// emitter system; null when it cannot be made. onDelete(user, effect) runs
// when the emitter system deletes it.
ZorbEffect* Create(u32 collectionKey, const UMath::Matrix4& localWorld, void* user,
                   void (*onDelete)(void* user, ZorbEffect* effect));
// Unsubscribes and deletes the effect, and nulls the slot; nothing for null.
void Destroy(ZorbEffect*& effect);
void SetEnabled(ZorbEffect* effect, bool on); // nothing for null
void Place(ZorbEffect* effect, const UMath::Matrix4& localWorld);
// A translation to a simulation-space point, in render axes.
UMath::Matrix4 AtSimPoint(const UMath::Vector3& simPoint);

} // namespace GameplayEffects
