// Gameplay's particle effects through the emitter system's calls.
#include "gameplay/objects/world_effects.h"

#include "sim/iface/effect_calls.h"
#include "sim/iface/hook_call.h"

namespace GameplayEffects {

ZorbEffect* Create(u32 collectionKey, const UMath::Matrix4& localWorld, void* user,
                   void (*onDelete)(void* user, ZorbEffect* effect)) {
    const Sim::EffectCalls& c = Sim::gEffectCalls;
    // The null fallback ends Create here, so the calls below always have a real effect to work on.
    ZorbEffect* effect = Sim::CallOr<ZorbEffect*>(nullptr, c.mCreateZorbEffect, collectionKey, kCreationFlags);
    if (!effect) return nullptr;
    Sim::Call(c.mSetLocalWorld, effect, localWorld);
    Sim::Call(c.mSetFlags, effect, 1u);
    // Subscribed before the effect is added, so the owner hears of a deletion from the moment the
    // emitter system holds it.
    Sim::Call(c.mSubscribeToDeletion, effect, user, onDelete);
    // Disabled before it is added, so it stays hidden until SetEnabled turns it on.
    Sim::Call(c.mDisable, effect);
    Sim::Call(c.mAddZorbEffect, effect);
    return effect;
}

void Destroy(ZorbEffect*& effect) {
    if (!effect) return;
    // The slot is emptied and the subscription dropped before the delete, so onDelete does not run
    // for the owner's own release.
    ZorbEffect* e = effect;
    effect = nullptr;
    Sim::Call(Sim::gEffectCalls.mUnSubscribe, e);
    Sim::Call(Sim::gEffectCalls.mDeleteZorbEffect, e);
}

void SetEnabled(ZorbEffect* effect, bool on) {
    if (effect) Sim::Call(on ? Sim::gEffectCalls.mEnable : Sim::gEffectCalls.mDisable, effect);
}

void Place(ZorbEffect* effect, const UMath::Matrix4& localWorld) {
    if (effect) Sim::Call(Sim::gEffectCalls.mSetLocalWorld, effect, localWorld);
}

UMath::Matrix4 AtSimPoint(const UMath::Vector3& p) {
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // Simulation (1, 2, 3) becomes render (3, -1, 2); the rotation stays identity.
    m.v3 = UMath::Vector4{p.z, -p.x, p.y, 1.0f};
    return m;
}

} // namespace GameplayEffects
