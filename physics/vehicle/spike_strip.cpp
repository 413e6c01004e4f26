// The spike strip: wheel boxes against the strip's box, one test per touching
// body and tick.
#include "physics/vehicle/spike_strip.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"

#include "physics/dynamics/collision_geometry.h"
#include "physics/simple_rigid_body.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/simable.h"
#include "sim/iface/spikeable.h"
#include "sim/iface/triggerable_model.h"
#include "sim/sim/sim_model.h"

namespace {

} // namespace

// Each simulated tick builds a box from the model's bounds and hands it, with every body the
// collision map records, to OnCollide, which sweeps that car's wheels against it. A tick without
// contact puts the model back as a trigger and kills the simable. All of this hangs on mBody,
// looked up at construction and again when the rigid-body mechanic changes; while it is null, a
// tick does nothing.
SpikeStrip::SpikeStrip(const BehaviorParams& params) : Behavior(params, 0) { SetupBody(); }

Behavior* SpikeStrip::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new SpikeStrip(params) : nullptr;
}

void SpikeStrip::SetupBody() {
    mBody = InterfaceLookup::ObjectInterface<ISimpleBody>(GetOwner()->GetCOMObject());
    // Neither moves nor turns, meets complex bodies as a sphere and ignores simple ones.
    if (mBody != nullptr) mBody->ModifyFlags(kClearFlags, kSetFlags);
}

void SpikeStrip::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) SetupBody();
}

void SpikeStrip::OnTaskSimulate(float dT) {
    if (mBody == nullptr) return;
    IModel* model = GetOwner()->GetModel();
    if (model == nullptr) return;
    const CollisionGeometry::Bounds* bounds = model->GetCollisionGeometry();
    if (bounds == nullptr) return;
    const SimCollisionMap* map = mBody->GetCollisionMap();
    UMath::Matrix4 transform;
    model->GetTransform(transform);
    if (map != nullptr && map->CollisionWithAny()) {
        // The bounds store thousandths of a metre: 1500 becomes 1.5.
        const UMath::Vector3 half{bounds->mHalfDimensions.x / 1000.0f, bounds->mHalfDimensions.y / 1000.0f,
                                  bounds->mHalfDimensions.z / 1000.0f};
        const Dynamics::Collision::Geometry strip(transform, PhysicsMath::Row(transform, 3), half, Sim::Collision::kBox,
                                                  UMath::Vector3::kZero);
        for (unsigned i = 0; i < SimCollisionMap::kBodies; ++i) {
            if (!map->Test(i)) continue;
            if (IRigidBody* body = map->GetOrderedBody(int(i))) OnCollide(strip, *body, dT);
        }
        // Any contact keeps the strip simulated for another tick, even when no tyre was punctured.
        return;
    }
    // A model without the trigger interface is not killed and goes on simulating.
    if (ITriggerableModel* trigger = InterfaceLookup::ObjectInterface<ITriggerableModel>(model->GetCOMObject())) {
        // Rest until the trigger wakes the strip again.
        trigger->PlaceTrigger(transform, true);
        GetOwner()->Kill();
    }
}

void SpikeStrip::OnCollide(const Dynamics::Collision::Geometry& strip, IRigidBody& body, float dT) {
    ISimable* car = body.GetOwner();
    if (car == nullptr) return;
    ISpikeable* tyres = InterfaceLookup::ObjectInterface<ISpikeable>(car->GetCOMObject());
    const IChassis* chassis = InterfaceLookup::ObjectInterface<IChassis>(car->GetCOMObject());
    if (tyres == nullptr || chassis == nullptr) return;
    UMath::Matrix4 m;
    body.GetMatrix4(m);
    const UMath::Vector3& v = body.GetLinearVelocity();
    // At 30 m/s and a tick of 1/60 s the sweep is 0.5 m long, so a fast wheel cannot step over the
    // strip between two ticks.
    const UMath::Vector3 sweep{v.x * dT, v.y * dT, v.z * dT};
    for (unsigned i = 0; i < chassis->GetNumWheels(); ++i) {
        // A tyre with any damage is passed over, so a car resting on the strip does not puncture
        // the same one every tick.
        if (!chassis->IsWheelOnGround(i) || tyres->GetTireDamage(i) != 0) continue;
        const float r = chassis->GetWheelRadius(i);
        // The wheel is approximated by a box: a radius of 0.32 gives one 0.3 m wide and 0.64 m
        // high and long.
        const Dynamics::Collision::Geometry wheel(m, chassis->GetWheelCenterPos(i),
                                                  UMath::Vector3{kWheelHalfWidth, r, r}, Sim::Collision::kBox, sweep);
        Dynamics::Collision::Geometry hit;
        if (Dynamics::Collision::Geometry::FindIntersection(&strip, &wheel, &hit)) tyres->Puncture(i);
    }
}
