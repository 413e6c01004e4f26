// The navigator's lane curves: bounds at the nodes for a lane offset (the
// band of drivable lanes around it when a trail is kept), control points and
// cubic curves over the segment, lane changes over a distance, snapping onto
// permitted lanes and the first offset from a point.
#include "sim/iface/ai_calls.h"
#include "sim/iface/body.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_nav_internal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace roadnav;

namespace {

// Turns a lane offset, in metres across the direction of travel, into the navigator's path over
// one segment. The offset gives a start and an end point at the two nodes, these give control
// points, these give curves, and the curves give position, forward vector and curvature at
// fSegmentParam. Each stage reads what the one before stored, so a new offset must run them in
// that order. With the trail on, a left and a right edge pass through the same stages. The lane
// type tables decide which lanes the edges may take in and which ones snapping may pick.
constexpr uint32_t kAll = 0xFFFFFFFFu;
constexpr uint32_t Only(std::initializer_list<int> types) {
    uint32_t m = 0;
    for (int t : types) m |= 1u << t;
    return m;
}
constexpr uint32_t AllBut(std::initializer_list<int> types) { return kAll & ~Only(types); }

// Rows by the navigator's lane type; bit t admits lane type t.
constexpr uint32_t drivable_lanes[8] = {
    AllBut({7, 13}), Only({1}), AllBut({7, 13}), AllBut({2, 7, 13}), AllBut({7, 13}), Only({1, 10}), AllBut({7, 13}), kAll,
};
// Each row admits the same types as the drivable row of that index or fewer, so a lane that can be
// selected can also be driven. SnapToLaneWithTest relies on this when it grows a drivable run from
// the lane it picked.
constexpr uint32_t selectable_lanes[8] = {
    Only({1, 10}), Only({1}), AllBut({2, 5, 7, 13}), Only({1, 4, 5, 6, 10}), AllBut({7, 13}), Only({1, 10}), Only({1, 10}),
    kAll,
};
// Clearing bits 7 and 13 gives 0xFFFFDF7F; bits 1, 4, 5, 6 and 10 add up to 2 + 16 + 32 + 64 +
// 1024 = 0x472.
static_assert(drivable_lanes[0] == 0xFFFFDF7Fu && selectable_lanes[3] == 0x472u);

constexpr float kLaneMargin = 0.4f; // metres kept inside a band's edge besides the half width

// A profile read across the band: band lane i is profile lane n - 1 - i when reversed.
struct Band {
    // Held by reference, so a Band must not outlive the profile it reads.
    const WRoadProfile& mProfile;
    bool mReversed;
    int Count() const { return mProfile.mNumLanes; }
    // The mapping is its own inverse: with 4 lanes reversed, band lane 0 is profile lane 3 and
    // profile lane 3 is band lane 0. Type and Width take the profile index, while
    // GetRelativeLaneOffset is given the band index and the flag.
    int Raw(int i) const { return mReversed ? mProfile.mNumLanes - 1 - i : i; }
    int Type(int i) const { return int(mProfile.GetLaneType(Raw(i))); }
    float Signed(int i) const { return mProfile.GetRelativeLaneOffset(i, mReversed); }
    float Width(int i) const { return mProfile.GetLaneWidth(Raw(i)); }
};

// The run of drivable band lanes around lane i; the walk left stops at lane 0.
void DrivableRun(const WRoadNav& nav, const Band& band, int i, int& lo, int& hi) {
    // Lane i itself is not tested, so the run holds at least that lane; callers pass one that has
    // already been admitted.
    lo = hi = i;
    while (lo > 0 && nav.IsDrivable(band.Type(lo - 1))) --lo;
    while (hi < band.Count() - 1 && nav.IsDrivable(band.Type(hi + 1))) ++hi;
}

Vector3 RightAt(const WRoadSegment& s, int end) {
    Vector3 r;
    if (end == 0) s.GetStartRightVec(r);
    else s.GetEndRightVec(r);
    return r;
}

Vector3 ControlAt(const WRoadSegment& s, int end) {
    Vector3 c;
    if (end == 0) s.GetStartControl(c);
    else s.GetEndControl(c);
    return c;
}

// Sums straight chords between seven evenly spaced parameters. A chord is no longer than its arc,
// so on a bend the result comes out slightly short.
float SixChordLength(const USpline& spline) {
    float length = 0.0f;
    UMath::Vector4 a;
    spline.EvaluateSpline(0.0f, a);
    for (int k = 1; k <= 6; ++k) {
        UMath::Vector4 b;
        spline.EvaluateSpline(float(k) / 6.0f, b);
        length += VLength(Vector3{b.x - a.x, b.y - a.y, b.z - a.z});
        a = b;
    }
    return length;
}

Vector3 At(const USpline& spline, float t) {
    UMath::Vector4 p;
    spline.EvaluateSpline(t, p);
    return Vector3{p.x, p.y, p.z};
}

} // namespace

void WRoadNav::DetermineVehicleHalfWidth() {
    // This default stands when there is no vehicle, no body hook or no body, so the band
    // arithmetic has a width to work with.
    fVehicleHalfWidth = 1.0f;
    if (fVehicle == nullptr || Sim::gAICalls.mVehicleBody == nullptr) return;
    if (const IBody* body = Sim::gAICalls.mVehicleBody(fVehicle)) {
        Vector3 half;
        body->GetDimension(half);
        fVehicleHalfWidth = half.x;
    }
}

bool WRoadNav::IsDrivable(int laneType) const {
    // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined.
    return laneType >= 0 && laneType < 32 && (drivable_lanes[fLaneType & 7] >> laneType & 1u) != 0;
}
bool WRoadNav::IsSelectable(int laneType) const {
    return laneType >= 0 && laneType < 32 && (selectable_lanes[fLaneType & 7] >> laneType & 1u) != 0;
}

// ---- bounds, controls, curves -------------------------------------------------------------

void WRoadNav::SetBoundPos(const WRoadSegment& segment, float offset, bool start) {
    // Heading for node 1, the start is node 0 and the end node 1; heading for node 0, they swap.
    const int e = (start ? 1 : 0) ^ fHeadingEnd;
    // The segment's right vector is turned round when heading for node 0, so a positive offset
    // stays on the same side of the traveller in both directions.
    const float sigma = fHeadingEnd == 1 ? 1.0f : -1.0f;
    const Vector3 node = NodePos(segment.mNodeIndex[e]);
    const Vector3 right = VScale(RightAt(segment, e), sigma);
    if (TrailOn()) {
        const float w = fVehicleHalfWidth;
        float left = offset - 0.5f * w, rightEdge = offset + 0.5f * w;
        // Traffic keeps a strip one fVehicleHalfWidth wide about its offset. Other navigators get
        // the whole drivable run, and the 2 m either side set here holds where the profile has no
        // lanes or no drivable one.
        if (fNavType != kTypeTraffic) {
            left = offset - 2.0f;
            rightEdge = offset + 2.0f;
            // Both bounds read their own node's profile in its own order.
            const Band band{ProfileAt(segment, e), (fHeadingEnd == 0) != segment.IsProfileReversed(e)};
            if (band.Count() > 0) {
                int nearest = -1;
                float nearestD = 0.0f;
                for (int i = 0; i < band.Count(); ++i) {
                    if (!IsDrivable(band.Type(i))) continue;
                    // Distance is measured to lane centres, and on a tie the lower band lane
                    // stays.
                    const float d = std::fabs(offset - band.Signed(i));
                    if (nearest < 0 || d < nearestD) nearest = i, nearestD = d;
                }
                if (nearest >= 0) {
                    int lo, hi;
                    DrivableRun(*this, band, nearest, lo, hi);
                    // The edges bound the car's centre, not its sides, hence the half width taken
                    // off along with the margin.
                    left = band.Signed(lo) - 0.5f * band.Width(lo) + (kLaneMargin + w);
                    rightEdge = band.Signed(hi) + 0.5f * band.Width(hi) - (kLaneMargin + w);
                    // A run too narrow for the car is widened evenly to 2w. One lane 3 m wide
                    // centred at 2 with w = 1 gives edges 1.9 and 2.1, a shortfall of 1.8, and so
                    // 1.0 and 3.0.
                    const float shortfall = 2.0f * w - (rightEdge - left);
                    if (shortfall > 0.0f) {
                        left -= 0.5f * shortfall;
                        rightEdge += 0.5f * shortfall;
                    }
                }
                // The centre point is pulled 0.1 m inside the edges. This changes the local offset
                // for this node alone; fLaneOffset keeps the value asked for.
                offset = std::min(std::max(offset, left + 0.1f), rightEdge - 0.1f);
            }
        }
        (start ? fLeftStartPos : fLeftEndPos) = VAdd(node, VScale(right, left));
        (start ? fRightStartPos : fRightEndPos) = VAdd(node, VScale(right, rightEdge));
    }
    (start ? fStartPos : fEndPos) = VAdd(node, VScale(right, offset));
}

void WRoadNav::SetStartEndPos(const WRoadSegment& segment, float startOffset, float endOffset) {
    SetBoundPos(segment, endOffset, false);
    SetBoundPos(segment, startOffset, true);
}

// Needs both bound positions in place, since each control's length depends on the distance between
// them. A straight segment leaves the controls untouched, and its evaluation does not read them.
void WRoadNav::SetControlPos(const WRoadSegment& segment, bool start) {
    if (!segment.IsCurved()) return;
    const int e = (start ? 1 : 0) ^ fHeadingEnd;
    // The segment's control vector is scaled by the offset chord over the node chord, so an outer
    // lane gets a longer handle: 22 m against 20 m scales it by 1.1. The 0.01 floor keeps
    // coincident nodes from dividing by zero.
    const float nodeChord = std::max(VLength(VSub(NodePos(segment.mNodeIndex[e]), NodePos(segment.mNodeIndex[1 - e]))), 0.01f);
    const Vector3 c = ControlAt(segment, e);
    auto control = [&](const Vector3& from, const Vector3& to) {
        return VAdd(from, VScale(c, std::max(VLength(VSub(from, to)), 0.01f) / nodeChord));
    };
    if (start) {
        fStartControl = control(fStartPos, fEndPos);
        if (TrailOn()) {
            fLeftStartControl = control(fLeftStartPos, fLeftEndPos);
            fRightStartControl = control(fRightStartPos, fRightEndPos);
        }
    } else {
        fEndControl = control(fEndPos, fStartPos);
        if (TrailOn()) {
            fLeftEndControl = control(fLeftEndPos, fLeftStartPos);
            fRightEndControl = control(fRightEndPos, fRightStartPos);
        }
    }
}

void WRoadNav::SetStartEndControls(const WRoadSegment& segment) {
    SetControlPos(segment, true);
    SetControlPos(segment, false);
}

void WRoadNav::RebuildSplines(const WRoadSegment& segment) {
    if (segment.IsCurved()) {
        fSpline.BuildSplineEx(fStartPos, fStartControl, fEndPos, fEndControl);
        if (TrailOn()) {
            fLeftSpline.BuildSplineEx(fLeftStartPos, fLeftStartControl, fLeftEndPos, fLeftEndControl);
            fRightSpline.BuildSplineEx(fRightStartPos, fRightStartControl, fRightEndPos, fRightEndControl);
        }
        fSplineLength = SixChordLength(fSpline);
    } else {
        fSplineLength = VLength(VSub(fEndPos, fStartPos));
    }
    // Keeps the length above zero even when both ends fall on one point.
    fSplineLength = std::max(fSplineLength, 0.01f);
}

void WRoadNav::EvaluateSplines(const WRoadSegment& segment) {
    const float t = fSegmentParam;
    if (segment.IsCurved()) {
        fPosition = At(fSpline, t);
        UMath::Vector4 tangent;
        fSpline.EvaluateTangent(t, tangent);
        // The raw tangent, not a unit vector, unlike the straight case below; code that needs a
        // direction must divide by its length.
        fForwardVector = Vector3{tangent.x, tangent.y, tangent.z};
        fCurvature = fSpline.EvaluateCurvatureXZ(t);
        if (TrailOn()) {
            fLeftPosition = At(fLeftSpline, t);
            fRightPosition = At(fRightSpline, t);
        }
        return;
    }
    fCurvature = 0.0f;
    fForwardVector = VUnit(VSub(fEndPos, fStartPos));
    fPosition = VLerp(fStartPos, fEndPos, t);
    if (TrailOn()) {
        fLeftPosition = VLerp(fLeftStartPos, fLeftEndPos, t);
        fRightPosition = VLerp(fRightStartPos, fRightEndPos, t);
    }
}

// ---- lane changes -----------------------------------------------------------------------------

void WRoadNav::SetLaneOffset(float offset) { fLaneOffset = fFromLaneOffset = fToLaneOffset = offset; }

// A positive distance only records the change, and UpdateLaneChange then moves the offset step by
// step. Zero or less applies the target at once and rebuilds the current segment.
void WRoadNav::ChangeLanes(float target, float distance) {
    if (distance > 0.0f) {
        // A change still under way jumps to its target first. Halfway from 0 to 4, a new change to
        // 8 starts from 4, not from 2.
        SetLaneOffset(fToLaneOffset);
        fFromLaneOffset = fLaneOffset;
        fToLaneOffset = target;
        fLaneChangeDist = distance;
        fLaneChangeInc = 0.0f;
        return;
    }
    if (fLaneOffset == target) return;
    SetLaneOffset(target);
    fLaneChangeDist = 0.0f;
    // The offset is already stored at this point, but without a valid place on the network there
    // is no segment to rebuild.
    if (!fValid || !WRoadNetwork::fValid) return;
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    // On a connector with lane type 2 just the far end moves; the start point and its control
    // stay, so the curve still begins where it did.
    if (s.IsConnector() && fLaneType == 2) {
        SetBoundPos(s, fLaneOffset, false);
        SetControlPos(s, false);
    } else {
        SetStartEndPos(s, fLaneOffset, fLaneOffset);
        SetStartEndControls(s);
    }
    RebuildSplines(s);
    EvaluateSplines(s);
}

// Returns true on each step of a running change, the last one included. It moves the offset alone
// and leaves bounds and curves as they are.
bool WRoadNav::UpdateLaneChange(float distance) {
    if (fLaneChangeDist == 0.0f) return false;
    fLaneChangeInc += distance;
    // From 0 to 4 over 20 m, after 5 m f is 0.25 and the offset 1. At 1 or more the offset lands
    // exactly on the target and the surplus distance is dropped.
    const float f = fLaneChangeInc / fLaneChangeDist;
    if (f < 1.0f) {
        fLaneOffset = fFromLaneOffset + f * (fToLaneOffset - fFromLaneOffset);
    } else {
        SetLaneOffset(fToLaneOffset);
        fLaneChangeDist = fLaneChangeInc = 0.0f;
    }
    return true;
}

// ---- snapping -----------------------------------------------------------------------------------

float WRoadNav::SnapToLaneWithTest(float offset, int segment, int8_t end, LaneTest test) const {
    if (segment < 0 || segment >= WRoadNetwork::fNumSegments || !WRoadNetwork::fValid) return offset;
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    const WRoadProfile& p = ProfileAt(s, end);
    const bool b = s.IsProfileReversed(end);
    // True when the profile's forward lanes run the way of travel towards this end.
    const bool travel = (end == 1) != b;
    const int forwardLanes = p.mNumLanes - p.mMiddleZone, backwardLanes = p.mMiddleZone;
    int winner = -1;
    float winnerOffset = 0.0f, best = 1000.0f;
    auto consider = [&](int lane, float signedOffset) {
        if (!(this->*test)(int(p.GetLaneType(lane)))) return;
        const float d = std::fabs(signedOffset - offset);
        // With <= a later lane wins a tie, so an oncoming lane beats one of the travel direction
        // at equal distance.
        if (d <= best) best = d, winner = lane, winnerOffset = signedOffset;
    };
    // The first pass takes lanes running with the traveller at positive offsets, the second takes
    // the opposing ones with the sign turned.
    for (int pass = 0; pass < 2; ++pass) {
        const bool forward = (pass == 0) == travel;
        const float sign = pass == 0 ? 1.0f : -1.0f;
        for (int j = 0; j < (forward ? forwardLanes : backwardLanes); ++j) {
            const int lane = forward ? p.GetNthForwardLane(j) : p.GetNthBackwardLane(j);
            consider(lane, sign * p.GetLaneOffset(lane));
        }
    }
    // Other lane types land on the lane's centre. With no permitted lane the answer is 0, not the
    // offset passed in.
    if (fLaneType != 0 && fLaneType != 3 && fLaneType != 4) return winner >= 0 ? winnerOffset : 0.0f;
    if (winner < 0) return 0.0f;
    const float half = 0.5f * p.GetLaneWidth(winner);
    // Lane types 0, 3 and 4 keep their place within the lane, up to its edges.
    const float within = std::clamp(offset - winnerOffset, -half, half);
    const Band band{p, (end == 0) != b};
    int lo, hi;
    // The winner is a profile index, so it is turned into a band index before the run is walked.
    DrivableRun(*this, band, band.mReversed ? p.mNumLanes - 1 - winner : winner, lo, hi);
    const float left = band.Signed(lo) - 0.5f * band.Width(lo);
    const float right = band.Signed(hi) + 0.5f * band.Width(hi);
    const float w = fVehicleHalfWidth;
    // For a lone lane 3.5 m wide centred at 2, with w = 1, the limits are 1.65 and 2.35, so an
    // offset of 3.0 becomes 2.35. If the run is too narrow for both limits, the right one decides.
    return std::min(std::max(winnerOffset + within, left + kLaneMargin + w), right - kLaneMargin - w);
}

float WRoadNav::SnapToSelectableLane(float offset, int segment, int8_t end) const {
    return SnapToLaneWithTest(offset, segment, end, &WRoadNav::IsSelectable);
}

float WRoadNav::SnapToSelectableLane(float offset) const {
    return fValid ? SnapToSelectableLane(offset, fSegmentInd, fHeadingEnd) : offset;
}

void WRoadNav::SnapToSelectableLane() {
    // Distance 0 makes the snap immediate, with bounds and curves rebuilt in the same call.
    if (fValid) ChangeLanes(SnapToSelectableLane(fLaneOffset), 0.0f);
}

// ---- first offset from a point ------------------------------------------------------------------

void WRoadNav::InitLaneOffset(const Vector3& point) {
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    // The point's sideways distance from the current path, so fPosition and fForwardVector must
    // already be evaluated. The division is needed because the forward vector may be an unscaled
    // tangent.
    const float o = CrossXZ(VSub(point, fPosition), fForwardVector) / std::max(LengthXZ(fForwardVector), 1e-6f);
    SetStartEndPos(s, o, o);
    SetLaneOffset(o);
    if (fNavType == kTypeTraffic) {
        const int startEnd = 1 - fHeadingEnd, endEnd = fHeadingEnd;
        const WRoadProfile& ps = ProfileAt(s, startEnd);
        const WRoadProfile& pe = ProfileAt(s, endEnd);
        const bool toNode1 = fHeadingEnd == 1;
        const bool fs = toNode1 != s.IsProfileReversed(startEnd), fe = toNode1 != s.IsProfileReversed(endEnd);
        // Lanes are paired by their count from the curb, and the smaller count ensures that each
        // pair exists at both nodes.
        const int m = std::min(ps.GetNumTrafficLanes(fs), pe.GetNumTrafficLanes(fe));
        int bestLane = -1;
        float bestD = 0.0f, bestOffset = 0.0f, bestFrom = 0.0f, bestTo = 0.0f;
        for (int i = 0; i < m; ++i) {
            const int ls = ps.GetNthTrafficLaneFromCurb(i, fs), le = pe.GetNthTrafficLaneFromCurb(i, fe);
            const float from = LaneOffsetOr0(ps, ls), to = LaneOffsetOr0(pe, le);
            // The pair's offset at the current place: from 2 to 4 at parameter 0.25 gives 2.5.
            const float at = from + fSegmentParam * (to - from);
            if (bestLane < 0 || std::fabs(at - o) < bestD) {
                bestLane = le;
                bestD = std::fabs(at - o);
                bestOffset = at, bestFrom = from, bestTo = to;
            }
        }
        // Without a traffic lane at both ends, the bounds set from the raw offset stand.
        if (bestLane >= 0) {
            SetLaneOffset(bestOffset);
            // This is the lane index at the end node's profile, which may differ from the one at
            // the start.
            fTrafficLane = int8_t(bestLane);
            SetStartEndPos(s, bestFrom, bestTo);
        }
    }
    SetStartEndControls(s);
    RebuildSplines(s);
    EvaluateSplines(s);
}
