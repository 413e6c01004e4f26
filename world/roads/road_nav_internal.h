// Small vector helpers the navigator's files share (value-returning forms of
// the fpu calls, and the horizontal cross product of the road conventions).
#pragma once
#include "foundation/math/umath.h"
#include "world/roads/road_network.h"

#include <cmath>

namespace roadnav {

using UMath::Vector2;
using UMath::Vector3;

inline Vector3 VAdd(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 VSub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 VScale(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
inline Vector3 VLerp(const Vector3& a, const Vector3& b, float t) { return VAdd(a, VScale(VSub(b, a), t)); }
inline float VDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float VLength(const Vector3& a) { return std::sqrt(VDot(a, a)); }
inline float LengthXZ(const Vector3& a) { return std::sqrt(a.x * a.x + a.z * a.z); }
// Zero stays zero.
inline Vector3 VUnit(const Vector3& a) {
    const float l = VLength(a);
    return l > 0.0f ? VScale(a, 1.0f / l) : Vector3{0.0f, 0.0f, 0.0f};
}
// Positive when a lies to the right of b in the horizontal plane.
inline float CrossXZ(const Vector3& a, const Vector3& b) { return a.x * b.z - a.z * b.x; }
inline float Cross2(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
inline float Dot2(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
inline Vector2 Sub2(const Vector2& a, const Vector2& b) { return Vector2{a.x - b.x, a.y - b.y}; }
inline Vector2 XZ(const Vector3& a) { return Vector2{a.x, a.z}; }
inline float Length2(const Vector2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }

inline Vector3 NodePos(int index) {
    const float* p = WRoadNetwork::fNodes[index].mPosition;
    return Vector3{p[0], p[1], p[2]};
}
// The other end (0 or 1) of the segment at the given node.
inline int EndAt(const WRoadSegment& s, int node) { return s.mNodeIndex[1] == node ? 1 : 0; }
// The segment's node-0-to-node-1 chord, unit.
inline Vector3 Chord(const WRoadSegment& s) { return VUnit(VSub(NodePos(s.mNodeIndex[1]), NodePos(s.mNodeIndex[0]))); }
inline const WRoadProfile& ProfileAt(const WRoadSegment& s, int end) { return WRoadNetwork::GetSegmentProfile(s, end); }
// A profile lane's offset magnitude, 0 past its lanes (no profile: none).
inline float LaneOffsetOr0(const WRoadProfile& p, int lane) {
    return lane >= 0 && lane < p.mNumLanes ? p.GetLaneOffset(lane) : 0.0f;
}

} // namespace roadnav
