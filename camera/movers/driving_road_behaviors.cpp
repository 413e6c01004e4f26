// The driving camera's behaviours that read the road ahead: the drift swing
// and the corner look-ahead. Both place a road navigator at the car; with no
// road near the car they leave the view alone for that frame.
#include "camera/movers/driving_behaviors.h"

#include "camera/camera_space.h"
#include "camera/movers/driving_camera_mover.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "foundation/math/graph_table.h"

#include <cmath>

namespace {

// Angles passed to bCos and bSin count 65536 units to a turn, so a quarter turn is 16384.
constexpr float kRadToAng = 65536.0f / 6.2831853f;
constexpr float kDegToRad = 0.017453292f;

bVector3 Forward(const CameraAnchor& anchor) {
    return bVector3(anchor.mGeomRot.v0.x, anchor.mGeomRot.v0.y, anchor.mGeomRot.v0.z);
}

// How the camera's navigators are set up: the player's path type, the race
// filter, no cookie trail, following the wanted heading at junctions.
void PlaceNav(WRoadNav& nav, const bVector3& position, const bVector3& forward) {
    nav.SetCookieTrail(false);
    nav.SetPathType(WRoadNav::kPathPlayer);
    nav.fRaceFilter = true;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtPoint(CameraSpace::ToSim(position), CameraSpace::ToSim(forward), false, 1.0f);
}

// Element 0 of an in-place array of the layout; 0 when the array is empty.
float First(const u8* arrayBytes) {
    const void* p = reinterpret_cast<const Attrib::Array*>(arrayBytes)->GetData(0);
    return p ? *static_cast<const float*>(p) : 0.0f;
}

// 0 below lo, 1 from hi; a step at hi when the range is empty.
float Ramp(float x, float lo, float hi) {
    // Written as a negated test so that an empty range never reaches the division below.
    if (!(hi > lo)) return x >= hi ? 1.0f : 0.0f;
    return bClamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}

} // namespace

// Finds a point on the road ahead, turns it into a direction in the car's frame, then blends look
// and eye towards opposite ends of a line through the car along that direction. Each early return
// comes before the first write, so eye and look stay as they were.
void DCDrift::Update(float, bool outside, bool, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                     const bVector3*, unsigned short*, bVector3*, bVector3* eye, bVector3* look, float*) {
    if (!outside || !anchor->mDriftCamera) return;
    const Attrib::Gen::cameradriftrace drift(Attrib::kDefaultCollectionKey, 0);
    const Attrib::Gen::CameraDriftLayout& l = drift.GetLayout();
    if (!l.Enable) return;
    const float start = First(l.RiredToStartBlending) * kBehaviorMphToMps;
    const float full = First(l.RiredToFullBlending) * kBehaviorMphToMps;
    const float speed = anchor->mVelMag;

    const bVector3 forward = Forward(*anchor);
    WRoadNav nav;
    PlaceNav(nav, anchor->mGeomPos, forward);
    if (!nav.fValid) return;
    // The larger distance wins, so MaxDistanceAhead acts as a floor: with 1 s and 20 m, a car at
    // 30 m/s looks 30 m ahead, one at 10 m/s looks 20 m.
    nav.IncNavPosition(bMax(First(l.NavTimeAhead) * speed, First(l.MaxDistanceAhead)), CameraSpace::ToSim(forward),
                       0.0f, false);
    if (!nav.fValid) return;

    const bVector3 toward = bSub(CameraSpace::ToRender(nav.fPosition), anchor->mGeomPos);
    const bMatrix4& r = anchor->mGeomRot;
    // Dot products with the rotation's first two rows bring the offset into the car's frame, where
    // eye and look are expressed. Zero z keeps the swing level.
    bVector3 d(r.v0.x * toward.x + r.v0.y * toward.y + r.v0.z * toward.z,
               r.v1.x * toward.x + r.v1.y * toward.y + r.v1.z * toward.z, 0.0f);
    if (!(bLength(&d) > 0.0f)) return;
    d = bNormalize(d);

    const float component = First(l.BlendComponent);
    // BlendComponent sets how much slip matters: at 0 the last factor is 1, at 1 it equals
    // mSlipBlend, and at 0.5 with a slip of 0.4 it is 0.7.
    const float k = First(l.CameraBlend) * Ramp(speed, start, full) *
                    (1.0f - component + component * anchor->mSlipBlend);
    // Must be read before eye->x is overwritten. With eye (-5, 0), look (0, 0), k 0.5 and d (0.8,
    // 0.6), look becomes (2, 1.5) and eye (-4.5, -1.5).
    const float behind = -eye->x; // keeps its distance while it swings
    look->x = (1.0f - k) * look->x + k * behind * d.x;
    look->y = (1.0f - k) * look->y + k * behind * d.y;
    eye->x = (1.0f - k) * eye->x - k * behind * d.x;
    eye->y = (1.0f - k) * eye->y - k * behind * d.y;
    // Not scaled by k, so the eye is raised even when the speed ramp gives no swing.
    if (!(camera && camera->GetLayout().KeepDriftHeight)) eye->z += l.HeightOffset;
}

DCLookAhead::DCLookAhead() { Reset(); }

// The navigator keeps its place here. With the last position at the origin, the next update of a
// car more than 20 m from there sees a jump and places it again.
void DCLookAhead::Reset() {
    mYaw = 0.0f;
    mLastPosition = bVector3(0.0f, 0.0f, 0.0f);
}

void DCLookAhead::ResetNav(const bVector3& position, const bVector3& forward) {
    PlaceNav(mNav, position, forward);
    mNav.CancelPathFinding();
}

void DCLookAhead::GetNavPosition(bVector3* out) const { *out = CameraSpace::ToRender(mNav.fPosition); }

void DCLookAhead::GetNavDirection(bVector3* out) const { *out = CameraSpace::ToRender(mNav.fForwardVector); }

// Keeps a navigator a speed-dependent distance ahead, measures the angle from the car's nose to
// it, and eases mYaw towards a yaw derived from that angle. The look point then shifts by a unit
// vector at that yaw. mNav, mYaw and mLastPosition carry over between updates.
void DCLookAhead::Update(float dt, bool, bool, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                         const bVector3*, unsigned short*, bVector3*, bVector3*, bVector3* look, float*) {
    if (!camera || !camera->GetLayout().LookAhead) return;
    const Attrib::Gen::cameracorner corner(Attrib::kDefaultCollectionKey, 0);
    namespace K = Attrib::Gen::CornerKeys;
    const bVector3& position = anchor->mGeomPos;
    const bVector3 step = bSub(position, mLastPosition);
    const float moved = bLength(&step);
    mLastPosition = position;
    const float speed = bLength(&anchor->mVelocity);
    float distances[4];
    for (unsigned i = 0; i < 4; ++i) distances[i] = corner.Float(K::DISTANCES, i);
    const float target = Table(distances, 4, corner.Float(K::SPEED_MIN), corner.Float(K::SPEED_MAX)).GetValue(speed);

    const bVector3 forward = Forward(*anchor);
    auto Distance = [&] {
        bVector3 at;
        GetNavPosition(&at);
        const bVector3 gap = bSub(at, position);
        return bLength(&gap);
    };
    // Validity is tested first, so Distance() is not asked of an invalid navigator. A gap over 50
    // m past the target counts only while the car moves; a step over 20 m is taken as a jump.
    if (!mNav.fValid || (Distance() > target + 50.0f && moved > 0.1f) || moved > 20.0f) ResetNav(position, forward);
    if (!mNav.fValid) return; // no road near the car
    const float ahead = Distance();
    // Only the shortfall is added: 22 m ahead with a target of 30 advances 8. A navigator already
    // too far out waits for the car to close in.
    if (ahead < target && !mNav.fDeadEnd) mNav.IncNavPosition(target - ahead, CameraSpace::ToSim(forward), 0.0f, false);

    bVector3 at, roadDirection;
    GetNavPosition(&at);
    GetNavDirection(&roadDirection);
    const bVector3 a0 = CameraSpace::Flat(bSub(at, position)), f0 = CameraSpace::Flat(forward);
    if (!(bLength(&a0) > 0.0f && bLength(&f0) > 0.0f)) return;
    const bVector3 a = bNormalize(a0), f = bNormalize(f0);
    // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN.
    float angle = std::acos(bClamp(bDot(a, f), -1.0f, 1.0f)) / kDegToRad;
    const bVector3 road = CameraSpace::Flat(roadDirection);
    const float along = bLength(&road) > 0.0f ? bDot(bNormalize(road), f) : 1.0f;
    // At -0.25 the angle keeps three quarters of its size; at -1, a full reversal, it drops to 0.
    if (along < 0.0f) angle *= 1.0f + along; // the road turns back on itself: a nearer view
    float t = Ramp(angle, corner.Float(K::ANGLE_START), corner.Float(K::ANGLE_FULL));
    // acos gives no side, so the cross product supplies it: a road to the left of the nose makes
    // the yaw negative.
    if (bCross(a, f).z < 0.0f) t = -t;
    t *= Ramp(speed, corner.Float(K::YAW_SPEED_START), corner.Float(K::YAW_SPEED_FULL));
    const float wanted = t * corner.Float(K::MAX_YAW) * kDegToRad;
    const float limit = corner.Float(K::MAX_YAW_RATE) * kDegToRad;
    // The rate shrinks with the remaining error, so the yaw eases in: an error of 0.2 with
    // stiffness 0.1 gives 0.6 rad/s, unless the limit is lower.
    const float rate = bClamp(30.0f * (wanted - mYaw) * corner.Float(K::YAW_STIFFNESS), -limit, limit);
    mYaw += rate * dt;
    // Going through int lets a negative yaw wrap into the 16-bit circle: -0.1 rad becomes -1043,
    // then 64493.
    const unsigned short angle16 = static_cast<unsigned short>(static_cast<int>(mYaw * kRadToAng));
    look->x += bCos(angle16);
    // Subtracting turns a negative yaw into a shift towards +y, the car's left.
    look->y -= bSin(angle16);
}
