// Simple physics: an AI car nobody needs to see drive properly is placed
// along its racing line each think, on the ground and at the plan's speed,
// instead of being simulated; handed back, it keeps its speed and spin.
#include "ai/ai_vehicle.h"

#include "ai/ai_vector_math.h"
#include "ai/driveline/collision_gates.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/chassis.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/world_collider.h"
#include "world/roads/road_nav.h"

#include <algorithm>
#include <cmath>

namespace {

UMath::Vector3 PlacedUnit(const UMath::Vector3& v) {
    const float l = AIVector::Length(v);
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : v;
}

} // namespace

void AIVehicle::EnableSimplePhysics() {
    if (mSimplePhysics) return;
    if (IVehicle* vehicle = GetVehicle()) vehicle->SetPhysicsMode(2);
    mSimplePhysics = true;
}

void AIVehicle::DisableSimplePhysics(bool force) {
    if (!mSimplePhysics) return;
    IVehicle* vehicle = GetVehicle();
    IRigidBody* body = GetOwner()->GetRigidBody();
    UMath::Vector3 forward{0.0f, 0.0f, 1.0f}, spin{0.0f, 0.0f, 0.0f}, position = GetOwner()->GetPosition();
    float speed = 0.0f;
    if (body != nullptr) {
        body->GetForwardVector(forward);
        spin = body->GetAngularVelocity();
        speed = AIVector::Length(body->GetLinearVelocity());
        position = body->GetPosition();
    }
    const bool placed = vehicle != nullptr && vehicle->SetVehicleOnGround(position, forward, true);
    if (!placed && !force) return;  // tried again on a later think
    mSimplePhysics = false;
    if (vehicle != nullptr) {
        if (vehicle->GetPhysicsMode() == 2) vehicle->SetPhysicsMode(1);
        vehicle->SetRired(speed);
    }
    if (body != nullptr) body->SetAngularVelocity(spin);
    if (IRBVehicle* rb = UCOM::QueryInterface<IRBVehicle>(GetOwner())) rb->SetInvulnerability(INVULNERABLE_FROM_PHYSICS_SWITCH, 1.0f);
}

void AIVehicle::UpdateSimplePhysics(float dt) {
    if (!mSimplePhysics) return;
    IRigidBody* body = GetOwner()->GetRigidBody();
    IVehicle* vehicle = GetVehicle();
    if (body == nullptr || vehicle == nullptr) return;
    const UMath::Vector3 p = body->GetPosition();
    // The line's points lie on the road while the body's centre stands above
    // it (off the world, a metre higher again). Walked from the centre, a slow
    // car spent its whole second climbing down to the line, headed straight
    // down and never moved on; so both walks start from the car's place at the
    // height of the line, and the heading is the line's own.
    UMath::Vector3 start = p;
    if (mGates.count > 0) start.y = driveline::line_point(mGates[0]).y;

    // The plan's speed after dt along the line, within the speed limiter.
    unsigned index = 0;
    UMath::Vector3 walked = start;
    float s = std::max(vehicle->GetRired(), 0.000001f);
    driveline::walk_timestep_along_driveline(mGates, index, walked, s, dt);
    const Attrib::Gen::vehicle attributes = Attrib::Gen::ResolveVehicle(GetOwner()->GetAttributes());
    if (attributes.Num_RIRED_LIMITER() >= 2)
        s = std::min(s, attributes.RIRED_LIMITER(1) * 0.97f * GetRiredLevel() * 0.44703f);

    // Heading for where the line takes the car in a second.
    index = 0;
    UMath::Vector3 aim = start;
    float now = AIVector::Length(body->GetLinearVelocity());
    driveline::walk_timestep_along_driveline(mGates, index, aim, now, 1.0f);
    UMath::Vector3 d{aim.x - start.x, aim.y - start.y, aim.z - start.z};
    aim.y += 1.0f;
    if (AIVector::Length(d) <= 0.001f) body->GetForwardVector(d);
    d = PlacedUnit(d);
    UMath::Vector3 q{p.x + d.x * s * dt, p.y + d.y * s * dt, p.z + d.z * s * dt};

    // Kept within the road at the car's cookie.
    float h = aim.y;
    const WRoadNav* nav = mDriveToNav;
    if (nav != nullptr && nav->fCookieTrailOn) {
        const NavCookie& c = nav->fOccludedCookie;
        const float fx = c.fForward.x, fz = c.fForward.y;
        const float l = fz * (q.x - c.fCentre.x) - fx * (q.z - c.fCentre.z);
        float k = 0.0f;
        if (l < c.fLeftOffset) k = c.fLeftOffset - l;
        else if (l > c.fRightOffset) k = c.fRightOffset - l;
        if (k != 0.0f) {
            q.x += fz * k;
            q.z -= fx * k;
        }
        h = c.fCentre.y + 1.0f;
    }

    // On the loaded world the car rides on the face under it, tilted with it
    // up to 45 degrees; off it (or over no face) the line or the cookie give
    // the height and the car stays upright.
    UMath::Vector3 n{0.0f, 1.0f, 0.0f};
    bool usable = false;
    if (WWorldPos* ground = GetOwner()->GetWPos()) {
        ground->FindClosestFace(p, true);
        if (!vehicle->IsOffWorld() && ground->OnValidFace()) {
            h = ground->HeightAtPoint(p);
            ground->UNormal(&n);
            if (n.y < 0.0f) n = UMath::Vector3{-n.x, -n.y, -n.z};
            n.y = std::min(n.y, 0.9999f);
            n = PlacedUnit(n);
            usable = AIVector::Length(n) > 0.0f && n.y >= 0.707f;
        }
    }
    const UMath::Vector3 up = usable ? n : UMath::Vector3{0.0f, 1.0f, 0.0f};
    const UMath::Vector3 side = AIVector::Cross(up, d);
    UMath::Matrix4 axes = UMath::Matrix4::kIdentity;
    if (AIVector::Length(side) > 0.5f) {
        const UMath::Vector3 r = PlacedUnit(side);
        const UMath::Vector3 u = usable ? n : PlacedUnit(AIVector::Cross(d, r));
        const UMath::Vector3 f = usable ? PlacedUnit(AIVector::Cross(r, n)) : d;
        axes.v0 = UMath::Vector4{r.x, r.y, r.z, 0.0f};
        axes.v1 = UMath::Vector4{u.x, u.y, u.z, 0.0f};
        axes.v2 = UMath::Vector4{f.x, f.y, f.z, 0.0f};
    }
    float ride = 0.0f;
    if (mChassis != nullptr)
        for (unsigned w = 0; w < 4; ++w) ride = std::max(ride, mChassis->GetRideHeight(w));
    q.y = h + body->GetDimension().y + ride;
    body->SetPosition(q);
    body->SetOrientation(axes);
    body->SetLinearVelocity(UMath::Vector3{d.x * s, d.y * s, d.z * s});
    body->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
}
