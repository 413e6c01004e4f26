// A car's body effects and its one-shot effects, over the particle system.
#include "cars/rendering/vehicle_effects.h"

#include "foundation/memory/fast_mem.h"
#include "render/effects/emitter_system.h"

namespace {

// The particle system deleted the effect itself (budget, shutdown): forget it.
void HandleZorbEffectDelete(void* user, ZorbEffect*) {
    // The effect is already being deleted, so the pointer is dropped and not released again.
    // Zeroing the group key makes the next Update with a nonzero key see a change and create a new
    // effect.
    auto* e = static_cast<VehicleRenderConn::Effect*>(user);
    e->mEffect = nullptr;
    e->mGroupKey = 0;
}

bMatrix4 Placed(const bMatrix4& local, const bMatrix4* parent) {
    if (parent == nullptr) return local;
    bMatrix4 m;
    bMulMatrix(&m, parent, &local);
    return m;
}

void Release(ZorbEffect*& effect) {
    if (effect == nullptr) return;
    // Unsubscribing comes first, so that this deletion does not call back into
    // HandleZorbEffectDelete.
    effect->UnSubscribe();
    gEmitterSystem.DeleteZorbEffect(effect);
    effect = nullptr;
}

} // namespace

void* VehicleRenderConn::Effect::operator new(size_t size) { return gFastMem.Alloc(unsigned(size), "VehicleRenderConn::Effect"); }
void VehicleRenderConn::Effect::operator delete(void* p, size_t size) {
    gFastMem.Free(p, unsigned(size), "VehicleRenderConn::Effect");
}

VehicleRenderConn::Effect::~Effect() { Release(mEffect); }

void VehicleRenderConn::Effect::Update(const bMatrix4* parent, unsigned groupKey, const bVector3* velocity, float dt,
                                       float intensity) {
    const bMatrix4 where = Placed(mLocal, parent);
    // The effect is rebuilt only when the key differs from the last one. Key 0 just releases it,
    // and if creation fails the key is still stored, so there is no new attempt until the key
    // changes.
    if (groupKey != mGroupKey) {
        Release(mEffect);
        mGroupKey = groupKey;
        if (groupKey != 0) mEffect = gEmitterSystem.CreateZorbEffect(groupKey, kContinuousFlags);
        if (mEffect != nullptr) {
            mEffect->SubscribeToDeletion(this, &HandleZorbEffectDelete);
            mEffect->SetLocalWorld(&where);
        }
    }
    if (mEffect == nullptr) return;
    mEffect->MoveTo(&where);
    // Enabling on each update undoes an earlier Stop, which keeps both the effect and its key.
    mEffect->Enable();
    mEffect->mIntensity = intensity;
    mEffect->MakeOneShot(false);
    if (velocity != nullptr) mEffect->SetInheritVelocity(velocity);
    mEffect->Update(dt);
}

void VehicleRenderConn::Effect::Fire(const bMatrix4* parent, unsigned groupKey, const bVector3* velocity,
                                     float intensity) {
    FireOneShotEffect(Placed(mLocal, parent), groupKey, velocity, intensity);
}

void VehicleRenderConn::Effect::Stop() {
    if (mEffect != nullptr) mEffect->Disable();
}

void VehicleRenderConn::Effect::SetLocalWorld(const bMatrix4& m) {
    // mLocal stays as it was, so the next Update places the effect from mLocal again.
    if (mEffect != nullptr) mEffect->MoveTo(&m);
}

bool VehicleRenderConn::FireOneShotEffect(const bMatrix4& where, unsigned groupKey, const bVector3* velocity,
                                          float intensity) {
    ZorbEffect* e = groupKey != 0 ? gEmitterSystem.CreateZorbEffect(groupKey, Effect::kOneShotFlags) : nullptr;
    if (e == nullptr) return false;
    e->mIntensity = intensity;
    e->MakeOneShot(true);
    // No pointer to the effect is kept here, so the particle system has to update and end it.
    e->mFlags |= Effect::kSelfUpdating;
    e->SetLocalWorld(&where);
    if (velocity != nullptr) e->SetInheritVelocity(velocity);
    return true;
}
