// The road and world probes of the AI car: the maths, and the car's calls that
// feed it from its navigator, gates, world and gearbox.
#include "ai/ai_road_probes.h"

#include "ai/ai_vehicle.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_surface.h"
#include "world/track/track_data.h"
#include "sim/iface/engine.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_system.h"
#include "sim/iface/simable.h"
#include "world/collision/collision_mgr.h"
#include "world/roads/road_nav.h"

#include <cmath>
#include <cstring>

namespace AIProbe {

// The cookie's 2D vectors hold world z in their y. The size is the full distance to the band's
// midpoint over half the band's width, so distance along the road counts too and results may
// exceed 1. The cross product with the forward vector supplies only the sign. For a band from x =
// -4 to 4 facing +z, a point at x = 2 level with it gives 2 * 2 / 8 = 0.5.
float RoadOffset(const NavCookie& c, float x, float z) {
    const float mx = 0.5f * (c.fLeft.x + c.fRight.x), mz = 0.5f * (c.fLeft.y + c.fRight.y);
    const float wx = c.fRight.x - c.fLeft.x, wz = c.fRight.y - c.fLeft.y;
    const float w = std::sqrt(wx * wx + wz * wz);
    const float dx = mx - x, dz = mz - z;
    const float cr = c.fForward.x * dz - c.fForward.y * dx;
    if (cr == 0.0f || !(w > 0.0f)) return 0.0f;
    return 2.0f * (cr > 0.0f ? 1.0f : -1.0f) * std::sqrt(dx * dx + dz * dz) / w;
}

// Intersects the perpendicular bisectors of the two chords. The sign tells the side of the centre:
// for travel along +z in the (x, z) plane, positive means towards +x. For (0,0), (1,1), (2,0), k
// is 2 and t is 0.5, which puts the centre at (1,0) with radius 1.
float CalculateCircleCenter(const bVector2& p0, const bVector2& p1, const bVector2& p2) {
    const bVector2 a{p1.x - p0.x, p1.y - p0.y}, b{p2.x - p1.x, p2.y - p1.y};
    const bVector2 ma{p0.x + 0.5f * a.x, p0.y + 0.5f * a.y}, mb{p1.x + 0.5f * b.x, p1.y + 0.5f * b.y};
    const bVector2 na{a.y, -a.x};
    const float k = na.x * b.x + na.y * b.y;
    // k is the cross product of the chords; near zero they are parallel, or a chord has no length,
    // and the division below would blow up.
    if (std::fabs(k) <= 0.0001f) return 0.0f;
    const float t = ((mb.x - ma.x) * b.x + (mb.y - ma.y) * b.y) / k;
    // t counts in lengths of the first chord. A middle point only 0.001 off a line of two unit
    // steps gives t = 500, which is treated as straight.
    if (std::fabs(t) >= 100.0f) return 0.0f;
    const float cx = ma.x + t * na.x, cy = ma.y + t * na.y;
    const float r = std::sqrt((p0.x - cx) * (p0.x - cx) + (p0.y - cy) * (p0.y - cy));
    return t > 0.0f ? r : -r;
}

bVector2 BandCentre(const driveline::road_gate& g) {
    // left and right are signed offsets from pos along dir, so pos need not lie in the middle: -1
    // and 3 put the centre 1 along dir.
    const float o = 0.5f * (g.left + g.right);
    return {g.pos.x + o * g.dir.x, g.pos.y + o * g.dir.y};
}

namespace {
bool Centres(const driveline::gate_vector<78>& gates, bVector2 (&p)[3]) {
    // The farthest gate read is number 9, so at least ten must be present. On failure p is left
    // unset and callers must not use it.
    if (gates.count <= 9) return false;
    // Gate numbers count from the ring's first slot and wrap at its 78 slots: with first at 75,
    // gates 3, 6 and 9 sit in slots 0, 3 and 6.
    for (int i = 0; i < 3; ++i) p[i] = BandCentre(gates.slots[(gates.first + kRoadCurvatureGateNumbers[i]) % 78]);
    return true;
}
} // namespace

float RoadCurvature(const driveline::gate_vector<78>& gates) {
    bVector2 p[3];
    return Centres(gates, p) ? CalculateCircleCenter(p[0], p[1], p[2]) : 0.0f;
}

float CornerAngle(const driveline::gate_vector<78>& gates) {
    bVector2 p[3];
    if (!Centres(gates, p)) return 0.0f;
    const float r = CalculateCircleCenter(p[0], p[1], p[2]);
    const float chord = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y);
    // A negative radius also returns 0, so only bends to the positive side give an angle. Radius 1
    // over a chord of 2 gives 2 * atan(0.5), about 0.927 rad.
    if (r <= 0.0001f || chord <= 0.0001f) return 0.0f;
    return 2.0f * std::atan2(r, chord);
}

} // namespace AIProbe

bool AIVehicle::GetDriveToPose(UMath::Vector3& position, UMath::Vector3& direction, UMath::Vector3& side) const {
    // On failure the three outputs keep what the caller had in them.
    if (mDriveToNav == nullptr || !mDriveToNav->fValid) return false;
    position = mDriveToNav->fPosition;
    direction = mDriveToNav->fForwardVector;
    side = mDriveToNav->fRightPosition;
    return true;
}

// The heading runs from the oldest cookie's centre to the newest one's, so it smooths over the
// whole trail instead of following the road at one point. It is a unit vector, written only on
// success.
bool AIVehicle::GetRouteTrailHeading(UMath::Vector3& heading) const {
    const NavCookieTrail* trail = mDriveToNav != nullptr ? mDriveToNav->GetCookieTrail() : nullptr;
    if (trail == nullptr || trail->Count() < 2) return false;
    const UMath::Vector3& from = trail->NthOldest(0).fCentre;
    const UMath::Vector3& to = trail->Newest().fCentre;
    const UMath::Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= 0.0f) return false;
    heading = UMath::Vector3{d.x / length, d.y / length, d.z / length};
    return true;
}

float AIVehicle::GetRoadOffset() const {
    if (mDriveToNav == nullptr || !mDriveToNav->fValid) return 0.0f;
    const UMath::Vector3& p = GetOwner()->GetPosition();
    return AIProbe::RoadOffset(mDriveToNav->fOccludedCookie, p.x, p.z);
}

float AIVehicle::GetRoadCurvature() const { return AIProbe::RoadCurvature(mGates); }
float AIVehicle::GetCornerAngle() const { return AIProbe::CornerAngle(mGates); }

// Returns true when the way is blocked. The lambda supplies the hit test for the template, which
// adds the lift, applies the distance limit and forgives hits close to the end.
bool AIVehicle::WorldCollision(const UMath::Vector3& from, const UMath::Vector3& to, float lift, float tolerance) const {
    return AIProbe::WorldCollision(from, to, lift, tolerance,
                                   [](const UMath::Vector3& a, const UMath::Vector3& b, UMath::Vector3& point) {
                                       const UMath::Vector4 seg[2] = {{a.x, a.y, a.z, 1.0f}, {b.x, b.y, b.z, 1.0f}};
                                       WCollisionMgr::WorldCollisionInfo info;
                                       if (!WCollisionMgr(0, 3).CheckHitWorld(seg, info, 2) || !info.HitSomething())
                                           return false;
                                       point = {info.fCollidePt.x, info.fCollidePt.y, info.fCollidePt.z};
                                       return true;
                                   });
}

bool AIVehicle::HasWorldCollision(const UMath::Vector3& point) const {
    // The tolerance is compared with a squared distance, so 9 forgives hits within 3 m of the
    // point; the 0.5 used elsewhere forgives about 0.7 m.
    return WorldCollision(GetOwner()->GetPosition(), point, 1.5f, 9.0f);
}

// Toggles the direction: a car already reversing is put into first gear, yet the timer is started
// all the same. Without a transmission nothing changes.
void AIVehicle::SetReverseOverride(float seconds) {
    if (mTransmission == nullptr) return;
    mReverseOverrideTime = seconds;
    mTransmission->Shift(mTransmission->IsReversing() ? G_FIRST : G_REVERSE);
}

void AIVehicle::UpdateReverseOverride(float dt) {
    if (!(mReverseOverrideTime > 0.0f)) return;
    mReverseOverrideTime -= dt;
    // The rest acts once, on the tick in which the time runs out. Only flag 1 is cleared, and the
    // shift to first is skipped if the car has already left reverse.
    if (mReverseOverrideTime > 0.0f) return;
    mReverseOverrideTime = 0.0f;
    mReverseControlFlags[1] = false;
    if (mTransmission != nullptr && mTransmission->IsReversing()) mTransmission->Shift(G_FIRST);
}

// Drops the timer and both flags but leaves the gear as it is.
void AIVehicle::ClearReverseOverride() {
    mReverseOverrideTime = 0.0f;
    mReverseControlFlags[0] = mReverseControlFlags[1] = false;
}

namespace {
constexpr float kNavTestInterval = 0.2f;  // s
constexpr float kLeadTime = 0.65f;        // s of the body's velocity ahead for the lead point

float HorizontalSpeed(const UMath::Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
} // namespace

// Refreshes the cached answer and direction to the navigator. With no valid navigator it returns
// before the time stamp is set, so an expired cache is tried again at the next query.
void AIVehicle::UpdateRoadNavInfo() {
    if (mDriveToNav == nullptr || !mDriveToNav->fValid) return;
    const UMath::Vector3& p = GetOwner()->GetPosition();
    UMath::Vector3 lead = p;
    if (mCollisionBody != nullptr) {
        const UMath::Vector3& v = mCollisionBody->GetLinearVelocity();
        // The test starts where the car will soon be: at 20 m/s the lead point is 13 m ahead. The
        // direction below is still taken from the car's present position.
        lead = {p.x + kLeadTime * v.x, p.y + kLeadTime * v.y, p.z + kLeadTime * v.z};
    }
    const UMath::Vector3& nav = mDriveToNav->fPosition;
    mDrivableToNav = !WorldCollision(lead, nav, 0.5f, 0.5f);
    mDrivableToNavTime = Sim::GetTime();
    const float dx = nav.x - p.x, dy = nav.y - p.y, dz = nav.z - p.z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A car exactly on the navigator's point keeps its previous direction, as a zero length cannot
    // be normalised.
    if (l > 0.0f) mDirectionToNav = {dx / l, dy / l, dz / l};
}

bool AIVehicle::GetDrivableToDriveToNav() {
    // A negative time stamp forces a test; otherwise the world test is repeated only once the
    // answer is older than the interval.
    if (mDrivableToNavTime < 0.0f || Sim::GetTime() - mDrivableToNavTime > kNavTestInterval) UpdateRoadNavInfo();
    return mDrivableToNav;
}

float AIVehicle::GetLookAhead() const {
    const IRigidBody* body = static_cast<const ISimable*>(GetOwner())->GetRigidBody();
    if (body == nullptr) return 7.5f;
    const float v = HorizontalSpeed(body->GetLinearVelocity());
    // Half a second of travel, but no less than 7.5 m plus the body's z dimension, and 15 m at
    // most. With a z dimension of 2.5 the result is 10 m up to 20 m/s and reaches 15 m at 30 m/s.
    return std::fmin(15.0f, std::fmax(7.5f + body->GetDimension().z, 0.5f * v));
}

// Casts one ray from each front corner, splayed outwards. When it returns true, a side left at the
// zero vector had no hit; the early returns leave both outputs untouched.
bool AIVehicle::GetWorldAvoidanceInfo(float, UMath::Vector3& left, UMath::Vector3& right) const {
    if (mTransmission != nullptr && mTransmission->IsReversing()) return false;
    const IRigidBody* body = static_cast<const ISimable*>(GetOwner())->GetRigidBody();
    if (body == nullptr) return false;
    const UMath::Vector3& p = body->GetPosition();
    UMath::Vector3 f, r;
    body->GetForwardVector(f);
    body->GetRightVector(r);
    const UMath::Vector3& d = body->GetDimension();
    const float radius = body->GetRadius();
    const float v = HorizontalSpeed(body->GetLinearVelocity());
    left = right = UMath::Vector3{0.0f, 0.0f, 0.0f};
    bool any = false;
    for (float s : {-1.0f, 1.0f}) {
        const UMath::Vector3 start{p.x + r.x * s * d.x + f.x * d.z, p.y + r.y * s * d.x + f.y * d.z,
                                   p.z + r.z * s * d.x + f.z * d.z};
        // A quarter sideways for one forward turns each ray about 14 degrees outwards. It is then
        // normalised so that len is its true length.
        UMath::Vector3 dir{f.x + r.x * 0.25f * s, f.y + r.y * 0.25f * s, f.z + r.z * 0.25f * s};
        const float dl = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (dl > 0.0f) dir = {dir.x / dl, dir.y / dl, dir.z / dl};
        // The speed term takes over above 10 m/s; below that a ray is the body's radius plus 2.5 m
        // long.
        const float len = std::fmax(radius + 0.25f * v, radius + 2.5f);
        const UMath::Vector4 seg[2] = {{start.x, start.y, start.z, 1.0f},
                                       {start.x + dir.x * len, start.y + dir.y * len, start.z + dir.z * len, 1.0f}};
        WCollisionMgr::WorldCollisionInfo info;
        if (!WCollisionMgr(0, 3).CheckHitWorld(seg, info, 2) || !info.HitSomething()) continue;
        (s < 0.0f ? left : right) = UMath::Vector3{info.fCollidePt.x, info.fCollidePt.y, info.fCollidePt.z};
        any = true;
    }
    return any;
}

void AIVehicle::CancelDriveToPathFinding() {
    if (mDriveToNav != nullptr) mDriveToNav->CancelPathFinding();
}

// mDriveToNav must exist, as it is used unchecked. The heading falls back to +z without a vehicle.
// Lane 0 sets a flag at the start and lane 2 snaps afterwards; other values do neither.
void AIVehicle::ResetDriveToNav(int lane) {
    UMath::Vector3 heading{0.0f, 0.0f, 1.0f};
    if (IVehicle* vehicle = GetVehicle()) vehicle->ComputeHeading(&heading);
    mDriveToNav->InitAtPoint(GetOwner()->GetPosition(), heading, lane == 0, 1.0f);
    mDriveToNav->CancelPathFinding();
    if (lane == 2) mDriveToNav->SnapToSelectableLane();
    // Refreshed at once, since the cached answer still describes the navigator's old place.
    UpdateRoadNavInfo();
}

namespace {
bool PlaceOnGround(IVehicle* vehicle, const UMath::Vector3& position, const UMath::Vector3& direction) {
    return vehicle != nullptr && vehicle->SetVehicleOnGround(position, direction, true);
}
} // namespace

// The result tells only whether the vehicle was placed: the navigator has moved to the new spot
// even when that fails.
bool AIVehicle::ResetVehicleToRoadNav(const WRoadNav* other) {
    if (other == nullptr) return false;
    mDriveToNav->InitFromOtherNav(*other, false);
    const bool placed = PlaceOnGround(GetVehicle(), mDriveToNav->fPosition, mDriveToNav->fForwardVector);
    UpdateRoadNavInfo();
    return placed;
}

bool AIVehicle::ResetVehicleToRoadNav(short segment, char lane, float position) {
    // Plain char is signed on some platforms and unsigned on others; the cast gives a negative
    // lane the same meaning on both.
    mDriveToNav->InitAtSegment(segment, int8_t(lane), position);
    const bool placed = PlaceOnGround(GetVehicle(), mDriveToNav->fPosition, mDriveToNav->fForwardVector);
    UpdateRoadNavInfo();
    return placed;
}

bool AIVehicle::ResetVehicleToRoadPos(const UMath::Vector3& position, const UMath::Vector3& direction) {
    mDriveToNav->InitAtPoint(position, direction, false, 1.0f);
    // Uses the caller's own position and direction, whereas the other resets place the car at the
    // navigator's.
    const bool placed = PlaceOnGround(GetVehicle(), position, direction);
    UpdateRoadNavInfo();
    return placed;
}

// The two targets are tested with different lifts and tolerances. A target that is not valid keeps
// its last answer instead of being reset.
void AIVehicle::UpdateTargeting() {
    const UMath::Vector3& p = GetOwner()->GetPosition();
    if (mTarget.IsValid()) mDrivableToTarget[0] = !WorldCollision(p, mTarget.GetPosition(), 0.5f, 0.5f);
    if (mPursuitTarget.IsValid()) mDrivableToTarget[1] = !HasWorldCollision(mPursuitTarget.GetPosition());
}

namespace {
// The surface's grip: its ground friction factor, a float of the fixed layout.
float SurfaceGrip(const SimSurface& surface) {
    const void* layout = surface.GetLayoutPointer();
    if (layout == nullptr) return 0.0f;
    float g;
    // Copying the bytes reads the float without assuming that the address is aligned or typed as
    // one.
    std::memcpy(&g, static_cast<const u8*>(layout) + SimSurface::kGroundFrictionOffset, sizeof g);
    return g;
}
} // namespace

float AIVehicle::GetOverSteerCorrection(float) const {
    const IVehicle* vehicle = GetVehicle();
    if (mChassis == nullptr || vehicle == nullptr || vehicle->GetRired() < 0.0f) return 0.0f;
    const float slip = std::fabs(vehicle->GetSlipAngle());
    // With an exponent of 2, a slip angle of 0.25 gives 1 + 0.5 squared = 1.25; a grip of 0.5 then
    // doubles it to 2.5.
    const float value = 1.0f + std::pow(2.0f * slip, mOverSteerExponent);
    const float grip = SurfaceGrip(mChassis->GetWheelRoadSurface(0));
    // Grip is 0 when the surface has no layout, so the division is skipped. Only wheel 0's surface
    // is consulted.
    return grip > 0.0f ? value / grip : value;
}

float AIVehicle::GetPathDistanceRemaining() const {
    if (mDriveToNav == nullptr) return 0.0f;
    const UMath::Vector3& p = GetOwner()->GetPosition();
    const float d = mDriveToNav->GetPathDistanceRemaining(true);
    if (d != 0.0f) {
        const UMath::Vector3& n = mDriveToNav->fPosition;
        const UMath::Vector3& f = mDriveToNav->fForwardVector;
        const float l = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        if (!(l > 0.0f)) return d;
        // The navigator's distance is corrected by the car's own gap to it, measured along the
        // navigator's forward vector: 200 m left and a navigator 15 m ahead make 215 m. A car past
        // the navigator gets less.
        return d + ((n.x - p.x) * f.x + (n.y - p.y) * f.y + (n.z - p.z) * f.z) / l;
    }
    // With no path distance, the target itself serves, provided it is valid and the cookie trail
    // accepts its position; otherwise the result is 0.
    if (!mTarget.IsValid() || !mDriveToNav->IsPointInCookieTrail(mTarget.GetPosition(), 30.0f)) return 0.0f;
    const UMath::Vector3& t = mTarget.GetPosition();
    const UMath::Vector3& f = mTarget.GetDirection();
    const float l = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (!(l > 0.0f)) return 0.0f;
    // Measured along the target's direction, so sideways distance does not count, and a car beyond
    // the target gets 0 rather than a negative distance.
    return std::fmax(0.0f, ((t.x - p.x) * f.x + (t.y - p.y) * f.y + (t.z - p.z) * f.z) / l);
}

bool AIVehicle::IsOnHighway() const {
    const UMath::Vector3& p = GetOwner()->GetPosition();
    const bVector2 render{p.z, -p.x};  // the zones are in render space
    return TheTrackPathManager.FindZone(&render, TRACK_PATH_ZONE_HIGHWAY, nullptr) != nullptr;
}
