// Geometry of the stored road records: segment curves rebuilt from their
// packed controls on every call (nothing is cached per segment), points and
// directions on them, closest points, and the lane queries of a profile.
#include "foundation/math/uspline.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cmath>

using namespace UMath;

namespace {

// One scratch curve for every evaluation: the road functions run on the main thread only.
USpline sScratch;

// A component of 127 becomes exactly 1.0. The three bytes are rounded separately and nothing
// normalises them here, so the result is only about unit length, and a zero triple stays a zero
// vector.
Vector3 Direction(const int8_t d[3]) {
    return Vector3{float(d[0]) * RoadFormat::kDirectionUnit, float(d[1]) * RoadFormat::kDirectionUnit,
                   float(d[2]) * RoadFormat::kDirectionUnit};
}

Vector3 NodePosition(int index) {
    const float* p = WRoadNetwork::fNodes[index].mPosition;
    return Vector3{p[0], p[1], p[2]};
}

Vector3 Lerp3(const Vector3& a, const Vector3& b, float t) {
    return Vector3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// The stored controls are offsets from their own node, so each is added to its end point to give
// an absolute position. The end control already points back into the segment and is therefore
// added to b, not subtracted.
void BuildCurve(const Vector3& a, const Vector3& b, const WRoadSegment& segment, USpline& out) {
    Vector3 c0, c1;
    segment.GetStartControl(c0);
    segment.GetEndControl(c1);
    fpu::Add(a, c0, c0);
    fpu::Add(b, c1, c1);
    out.BuildSplineEx(a, c0, b, c1);
}

// The y member of these vectors holds simulation z. The sign gives the side: a = (1, 0) with b =
// (0, 1) yields +1, and swapping them yields -1.
float CrossXZ(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

} // namespace

// ---- segment vectors --------------------------------------------------------------

void WRoadSegment::GetStartControl(Vector3& out) const {
    // Direction and length are packed separately. For example, bytes (127, 0, 0) with length 13107
    // give 13107 * 500 / 65535 = 100 m, so the offset is (100, 0, 0).
    fpu::Scale(Direction(mStartControl), float(mStartControlLength) * RoadFormat::kControlLengthUnit, out);
}
void WRoadSegment::GetEndControl(Vector3& out) const {
    fpu::Scale(Direction(mEndControl), float(mEndControlLength) * RoadFormat::kControlLengthUnit, out);
}
void WRoadSegment::GetStartForwardVec(Vector3& out) const { out = Direction(mStartControl); }
void WRoadSegment::GetStartForwardVec(Vector2& out) const {
    const Vector3 s = Direction(mStartControl);
    out = Vector2{s.x, s.z};
}
void WRoadSegment::GetEndForwardVec(Vector3& out) const {
    const Vector3 e = Direction(mEndControl);
    // The stored control runs from node 1 back into the segment. Negating it gives the heading in
    // the node 0 to node 1 sense, the same sense as the start vector.
    out = Vector3{-e.x, -e.y, -e.z};
}
void WRoadSegment::GetEndForwardVec(Vector2& out) const {
    const Vector3 e = Direction(mEndControl);
    out = Vector2{-e.x, -e.z};
}
void WRoadSegment::GetStartRightVec(Vector3& out) const {
    const Vector3 s = Direction(mStartControl);
    // A quarter turn in the ground plane: heading (0, 0, 1) gives (1, 0, 0). Height is dropped, so
    // on a slope the result is shorter than the heading.
    out = Vector3{s.z, 0.0f, -s.x};
}
void WRoadSegment::GetEndRightVec(Vector3& out) const {
    const Vector3 e = Direction(mEndControl);
    // The same quarter turn as at the start, applied to the negated end control, which is why both
    // signs are swapped.
    out = Vector3{-e.z, 0.0f, e.x};
}

// ---- curves and points ----------------------------------------------------------------

void WRoadNetwork::GetSegmentForwardVector(const WRoadSegment& segment, Vector3& out) {
    fpu::Sub(NodePosition(segment.mNodeIndex[1]), NodePosition(segment.mNodeIndex[0]), out);
    fpu::Unit(out, out);
}

void WRoadNetwork::BuildSegmentSpline(const WRoadSegment& segment, USpline& out) {
    BuildCurve(NodePosition(segment.mNodeIndex[0]), NodePosition(segment.mNodeIndex[1]), segment, out);
}

void WRoadNetwork::GetSegmentCurveStep(const Vector3& a, const Vector3& b, const WRoadSegment& segment, float t,
                                       Vector3& out) {
    // Overwrites the shared scratch curve, so a curve built there earlier does not survive this
    // call. The end points come from the caller and may differ from the segment's nodes.
    BuildCurve(a, b, segment, sScratch);
    Vector4 p;
    sScratch.EvaluateSpline(t, p);
    out = Vector3{p.x, p.y, p.z};
}

void WRoadNetwork::GetPointOnSegment(const Vector3& a, const Vector3& b, const WRoadSegment& segment, float t,
                                     Vector3& out) {
    // This overload does not clamp t: on a straight segment, a value outside 0..1 extrapolates
    // beyond a or b. The overload that takes only the segment clamps first.
    if (segment.IsCurved()) GetSegmentCurveStep(a, b, segment, t, out);
    else out = Lerp3(a, b, t);
}

void WRoadNetwork::GetPointOnSegment(const WRoadSegment& segment, float t, Vector3& out) {
    GetPointOnSegment(NodePosition(segment.mNodeIndex[0]), NodePosition(segment.mNodeIndex[1]), segment,
                      Clamp(t, 0.0f, 1.0f), out);
}

void WRoadNetwork::GetPointAndVecOnSegment(const WRoadSegment& segment, float t, Vector3& point, Vector3& vector) {
    t = Clamp(t, 0.0f, 1.0f);
    GetPointOnSegment(segment, t, point);
    if (!segment.IsCurved()) {
        // The straight case returns the normalised chord, while the curved case below returns the
        // spline's tangent as evaluated, so callers should not assume unit length.
        GetSegmentForwardVector(segment, vector);
        return;
    }
    BuildSegmentSpline(segment, sScratch);
    Vector4 d;
    sScratch.EvaluateTangent(t, d);
    vector = Vector3{d.x, d.y, d.z};
}

float WRoadNetwork::GetLinePointIntersect(const Vector3& a, const Vector3& b, const Vector3& point, Vector3& closest,
                                          bool clamp) {
    Vector3 ab, ap;
    fpu::Sub(b, a, ab);
    fpu::Sub(point, a, ap);
    const float length = fpu::Length(ab);
    const float toPoint = fpu::Length(ap);
    // A zero chord has no direction and a point on a projects to a: both are
    // at a, rather than the 0/0 of the plain formula.
    if (length == 0.0f || toPoint == 0.0f) {
        closest = a;
        return 0.0f;
    }
    Vector3 u, v;
    fpu::Unit(ab, u);
    fpu::Unit(ap, v);
    // Signed distance along the line, in metres. With a = (0, 0, 0), b = (10, 0, 0) and point (4,
    // 3, 0), it is 5 * 0.8 = 4, so closest becomes (4, 0, 0) and the result is 0.4. Without clamp
    // the result can be below 0 or above 1.
    const float projection = toPoint * fpu::Dot(u, v);
    if (clamp && projection >= length) {
        closest = b;
        return 1.0f;
    }
    if (clamp && projection <= 0.0f) {
        closest = a;
        return 0.0f;
    }
    fpu::ScaleAdd(u, projection, a, closest);
    return projection / length;
}

float WRoadNetwork::GetSegmentPointIntersect(const WRoadSegment& segment, const Vector3& point, Vector3& closest,
                                             bool clamp) {
    return GetLinePointIntersect(NodePosition(segment.mNodeIndex[0]), NodePosition(segment.mNodeIndex[1]), point,
                                 closest, clamp);
}

// A local search: closest and t must come in as a matching point on the segment, and they leave as
// the best sample reached.
float WRoadNetwork::FindClosestOnSpline(const Vector3& point, Vector3& closest, float& t, float step, int segmentIndex) {
    const WRoadSegment& segment = fSegments[segmentIndex];
    // Converts a step in metres to curve parameter: 5 m on a 200 m segment is 0.025. The floor of
    // 1 m avoids dividing by a zero length.
    float dt = step / std::max(segment.GetLength(), 1.0f);
    Vector3 chord, toClosest;
    GetSegmentForwardVector(segment, chord);
    fpu::Sub(closest, point, toClosest);
    // A positive dot product means the starting point lies ahead of the query point along the
    // chord, so the walk goes towards node 0.
    if (fpu::Dot(chord, toClosest) > 0.0f) dt = -dt;
    float best = fpu::Distance(point, closest);
    // A step of zero (or not a number) would never leave the segment.
    if (!(dt != 0.0f)) return best;
    BuildSegmentSpline(segment, sScratch);
    for (float next = t + dt; next > 0.0f && next < 1.0f; next = t + dt) {
        Vector4 q4;
        sScratch.EvaluateSpline(next, q4);
        const Vector3 q{q4.x, q4.y, q4.z};
        const float d = fpu::Distance(q, point);
        // Stops at the first sample that is farther away, so a nearer stretch beyond a hump is not
        // found. Equal distances keep walking.
        if (d > best) break;
        best = d;
        closest = q;
        t = next;
    }
    return best;
}

// ---- junctions ----------------------------------------------------------------------------

int WRoadNetwork::GetRightMostTrafficEntrance(int nodeIndex, int segmentIndex) {
    const WRoadNode& n = fNodes[nodeIndex];
    if (n.mNumSegments <= 2) return -1;
    const WRoadSegment& s = fSegments[segmentIndex];
    const bool atStart = s.mNodeIndex[0] == nodeIndex;
    const int end = atStart ? 0 : 1;
    if (GetSegmentProfile(s, end).GetNumTrafficLanes(atStart != s.IsProfileReversed(end)) == 0) return -1;
    // In both branches d ends up pointing from the node into the given segment, whichever end of
    // it touches the node.
    Vector2 d;
    if (atStart) s.GetStartForwardVec(d);
    else {
        s.GetEndForwardVec(d);
        d = Vector2{-d.x, -d.y};
    }
    const Vector3 at = NodePosition(nodeIndex);
    int taken = -1;
    Vector2 takenV{};
    float takenC = 0.0f;
    for (unsigned k = 0; k < n.mNumSegments; ++k) {
        const WRoadSegment& x = fSegments[n.mSegmentIndex[k]];
        if (x.mIndex == segmentIndex) continue;
        const WRoadNode& f = GetSegmentOppNode(x, n);
        const bool farIsStart = x.mNodeIndex[0] == f.mIndex;
        const int farEnd = farIsStart ? 0 : 1;
        if (GetSegmentProfile(x, farEnd).GetNumTrafficLanes(farIsStart != x.IsProfileReversed(farEnd)) == 0) continue;
        // Candidates are judged by the straight line to their far node, not by the heading of
        // their curve at the junction.
        const Vector2 v{f.mPosition[0] - at.x, f.mPosition[2] - at.z};
        const float c = CrossXZ(v, d);
        bool replace = taken < 0;
        if (!replace) {
            const float turn = CrossXZ(takenV, v);
            // A candidate with c >= 0 displaces one with c < 0, never the reverse; on the same
            // side, a turn >= 0 wins. With d = (0, 1), (1, 0) is taken first, (1, 1) replaces it
            // (c = 1, turn = 1), and (-1, 0) is refused because c = -1.
            replace = (takenC < 0.0f && (c >= 0.0f || turn >= 0.0f)) || (takenC >= 0.0f && c >= 0.0f && turn >= 0.0f);
        }
        if (replace) {
            taken = x.mIndex;
            takenV = v;
            takenC = c;
        }
    }
    return taken;
}

// ---- lane profiles --------------------------------------------------------------------------

int WRoadProfile::GetNthBackwardLane(int k) const { return std::max(mMiddleZone - k - 1, 0); }

// With 5 lanes and a middle zone of 2, k = 0 gives lane 2 and k = 9 is held at lane 4. If every
// lane runs backward, the clamp returns the last backward lane.
int WRoadProfile::GetNthForwardLane(int k) const { return std::min(mMiddleZone + k, mNumLanes - 1); }

float WRoadProfile::GetRelativeLaneOffset(int lane, bool reversed) const {
    // Lanes are numbered from the other side when reversed, and the middle zone moves with them:
    // of 5 lanes with middle zone 2, reversed lane 0 reads raw lane 4, and lanes 0 to 2 get the
    // negative sign.
    const int raw = reversed ? mNumLanes - 1 - lane : lane;
    const float offset = GetLaneOffset(raw);
    return lane < GetMiddleZone(reversed) ? -offset : offset;
}

int WRoadProfile::GetNumTrafficLanes(bool forward) const {
    const int n = mNumLanes, b = mMiddleZone;
    int count = 0;
    if (forward) {
        for (int raw = 0; raw <= n - b - 1; ++raw) count += GetLaneType(raw) == RoadFormat::kLaneTypeTraffic;
    } else {
        for (int raw = n - 1; raw >= n - b; --raw) count += GetLaneType(raw) == RoadFormat::kLaneTypeTraffic;
    }
    return count;
}

int WRoadProfile::GetNthTrafficLane(int k, bool forward) const {
    const int lanes = forward ? mNumLanes - mMiddleZone : mMiddleZone;
    int met = 0, last = -1;
    for (int j = 0; j < lanes; ++j) {
        const int lane = forward ? GetNthForwardLane(j) : GetNthBackwardLane(j);
        if (GetLaneType(lane) != RoadFormat::kLaneTypeTraffic) continue;
        // Counts only traffic lanes, outward from the middle. If k is too large, the last one met
        // is returned: with forward lanes 2 and 3 carrying traffic and 4 not, k = 1 and k = 7 both
        // give lane 3.
        if (met++ == k) return lane;
        last = lane;
    }
    return last >= 0 ? last : GetMiddleZone(!forward);
}

int WRoadProfile::GetNthTrafficLaneFromCurb(int k, bool forward) const {
    const int lanes = forward ? mNumLanes - mMiddleZone : mMiddleZone;
    int met = 0, last = -1;
    // Same selection walked from the outermost lane inward: in a profile whose forward lanes are
    // 2, 3 and 4, with only 2 and 3 for traffic, k = 0 gives lane 3 and k = 1 gives lane 2.
    for (int j = lanes - 1; j >= 0; --j) {
        const int lane = forward ? GetNthForwardLane(j) : GetNthBackwardLane(j);
        if (GetLaneType(lane) != RoadFormat::kLaneTypeTraffic) continue;
        if (met++ == k) return lane;
        last = lane;
    }
    return last >= 0 ? last : GetMiddleZone(!forward);
}
