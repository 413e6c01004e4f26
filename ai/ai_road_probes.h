// The road and world probes of an AI car as plain maths: where the car sits
// across the road, the signed radius and angle of the coming bend from three
// gate band centres, and the world segment test with its 200 m limit.
#pragma once
#include "ai/driveline/road_gate.h"
#include "foundation/math/umath.h"
#include "world/roads/cookie_trail.h"

namespace AIProbe {

constexpr float kMaxTestDistanceSq = 40000.0f;  // m^2: farther points count as blocked, untested
// Gates after the ring's first slot whose band centres make the bend.
inline constexpr unsigned kRoadCurvatureGateNumbers[3] = {3, 6, 9};

// ±1 on the band's edges level with the cookie's centre, 0 on its centre;
// 0 for a band of no width.
float RoadOffset(const NavCookie& cookie, float x, float z);
// Signed radius of the circle through three points; 0 when straight (parallel
// chords, or the centre 100 chord-normals or more away).
float CalculateCircleCenter(const bVector2& p0, const bVector2& p1, const bVector2& p2);
// The band centre of a gate, in the gates' (x, z) plane.
bVector2 BandCentre(const driveline::road_gate& g);
// From the ring's band centres 3, 6 and 9: 0 with 9 gates or fewer.
float RoadCurvature(const driveline::gate_vector<78>& gates);
float CornerAngle(const driveline::gate_vector<78>& gates);

// Segment test with the car's lift and end tolerance. hit(from, to, point)
// answers whether the lifted segment hits the world and where.
template <class Hit>
bool WorldCollision(const UMath::Vector3& from, const UMath::Vector3& to, float lift, float tolerance, Hit&& hit) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    if (dx * dx + dy * dy + dz * dz > kMaxTestDistanceSq) return true;
    const UMath::Vector3 a{from.x, from.y + lift, from.z};
    const UMath::Vector3 b{to.x, to.y + lift, to.z};
    UMath::Vector3 p;
    if (!hit(a, b, p)) return false;
    const float ex = b.x - p.x, ey = b.y - p.y, ez = b.z - p.z;
    return ex * ex + ey * ey + ez * ez > tolerance;
}

} // namespace AIProbe
