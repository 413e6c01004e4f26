// The navigator's state, placement on the network through the world grid,
// advancing along its curve and the choice at nodes (direction, path and
// traffic), and the path it follows. Lanes and curves are in nav_lanes.cpp,
// the cookie trail in nav_trail.cpp.
#include "world/roads/road_nav.h"

#include "foundation/memory/heap.h"
#include "sim/iface/race_calls.h"
#include "world/collision/world_grid.h"
#include "world/roads/road_nav_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace roadnav;

// Moves a navigator over the road network by keeping a segment, the end it heads for and a
// parameter running from 0 where it entered to 1 at that end. A placement call fills these, builds
// the curve through the lane offset and evaluates the position; advancing needs such a valid
// placement first. When a step outruns the curve, a chooser picks the next segment by navigation
// type, and returning the current segment and heading unchanged means there is no way on. The path
// array is shared with the route search, which writes it while path mode, the distance query and
// the path tests read it.
WRoadNavPathFinder* WRoadNav::fPathFinder = nullptr;

namespace {

// Tried in order, each wider radius only when the narrower one gave no acceptable segment, so a
// better scoring segment further out is not looked for once something near has passed.
constexpr float kSearchRadii[3] = {32.0f, 80.0f, 160.0f};
constexpr int kMaxWalkSegments = 20;
constexpr float kWalkBudget = 100.0f; // metres looked ahead past a junction

// Placement's distinct segments: a stamp per segment, so that collecting is
// one pass over the grid nodes' lists and nothing is cleared per query.
uint32_t sSeenStamp[RoadFormat::kMaxSegments + 1];
uint32_t sStamp = 0;

// The segment's road edges at one node, in node-0-to-node-1 terms (0, 0 without a profile).
void RoadEdges(const WRoadSegment& s, int end, float& left, float& right) {
    const WRoadProfile& p = ProfileAt(s, end);
    left = right = 0.0f;
    if (p.mNumLanes == 0) return;
    const bool rev = s.IsProfileReversed(end);
    const int n = p.mNumLanes;
    // Offsets are asked for in the reversed order, but widths are read by stored index. With four
    // lanes and a reversed profile, the left edge therefore takes the width of lane 3 and the
    // right edge that of lane 0.
    const int first = rev ? n - 1 : 0, last = rev ? 0 : n - 1;
    left = p.GetRelativeLaneOffset(0, rev) - 0.5f * p.GetLaneWidth(first);
    right = p.GetRelativeLaneOffset(n - 1, rev) + 0.5f * p.GetLaneWidth(last);
}

// The exit direction at the node the segment is left by.
Vector3 ExitDirection(const WRoadSegment& s, int headingEnd) {
    Vector3 v;
    if (headingEnd == 1) {
        s.GetEndForwardVec(v);
        return v;
    }
    // The start vector points into the segment from node 0, so leaving through node 0 needs it
    // negated to point along the travel.
    s.GetStartForwardVec(v);
    return VScale(v, -1.0f);
}

} // namespace

// ---- construction ------------------------------------------------------------------

WRoadNav::WRoadNav()
    : fTrailRestarted(false), fLookAheadCookie(0), fOccludedCookieIndex(0), fCookieTrail(nullptr), fOccludedCookie{},
      fOffRoadDistance(0.0f), fValid(false), fRaceFilter(false), fNoConnectors(false), fCookieTrailOn(false),
      fNavType(kTypeNone), fPathType(kPathTraffic), fLaneType(0), fVehicle(nullptr), fVehicleHalfWidth(1.0f),
      fNumPathSegments(0), fPathSegments(nullptr) {
    // Runs after the initialiser list because it already works with the trail and the vehicle.
    // Reset itself assigns neither the race and connector filters, the vehicle nor the path array
    // pointer, so these survive later resets and must get their first values above.
    Reset();
}

WRoadNav::~WRoadNav() {
    // A request still queued refers to this navigator and its path array, so it is withdrawn
    // before either goes away.
    if (fPathFinder != nullptr) fPathFinder->Cancel(this);
    if (fCookieTrail != nullptr) {
        // The trail is owned and its memory goes back to the general heap, so its destructor has
        // to be run by hand before the free.
        fCookieTrail->~NavCookieTrail();
        bFree(fCookieTrail);
    }
    bFree(fPathSegments);
}

void WRoadNav::Reset() {
    fValid = false;
    ClearCookieTrail();
    DetermineVehicleHalfWidth();
    fNavType = kTypeNone;
    fPathType = kPathTraffic;
    fLaneType = 0;
    // Only the count is cleared; the array stays allocated for the next path.
    fNumPathSegments = 0;
    fPathGoalReached = false;
    fPathGoalSegment = 0xFFFF;
    fPathGoalParam = 0.0f;
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    fPosition = fLeftPosition = fRightPosition = fForwardVector = zero;
    fStartPos = fEndPos = fStartControl = fEndControl = zero;
    fLeftStartPos = fLeftEndPos = fLeftStartControl = fLeftEndControl = zero;
    fRightStartPos = fRightEndPos = fRightStartControl = fRightEndControl = zero;
    // Not zero, because advancing divides the distance by this length.
    fSplineLength = 0.01f;
    fHeadingEnd = 0;
    fSegmentInd = 0;
    fSegmentParam = 0.0f;
    fCurvature = 0.0f;
    fTrafficLane = 0;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = fLaneChangeDist = fLaneChangeInc = 0.0f;
    fDeadEnd = false;
    fOffRoadDistance = 0.0f;
}

void WRoadNav::SetVehicle(AIVehicle* vehicle) {
    fVehicle = vehicle;
    DetermineVehicleHalfWidth();
}

// The order matters: control points come from the bounds, the splines from bounds and controls,
// and the position from the splines. Callers must have set the segment, heading, parameter and
// both bounds beforehand.
void WRoadNav::RebuildAll(const WRoadSegment& segment) {
    SetStartEndControls(segment);
    RebuildSplines(segment);
    EvaluateSplines(segment);
}

// ---- placement -----------------------------------------------------------------------

int WRoadNav::FindClosestSegmentInd(const Vector3& point, const Vector3& direction, float weight, Vector3& onSegment,
                                    float& parameter) const {
    WGrid* grid = WGridMaker::Grid();
    // With no network or grid the answer is -1. On -1 neither onSegment nor parameter is written,
    // so callers have to test the result before using them.
    if (!WRoadNetwork::fValid || grid == nullptr) return -1;
    const Vector3 want = VUnit(direction);
    int best = -1;
    float bestScore = 0.0f;
    WGridCellList cells;
    for (float radius : kSearchRadii) {
        // Each radius takes a new stamp, so segments rejected at the last radius are looked at
        // again. Zero is what a cleared entry holds; when the counter wraps to it, the table is
        // wiped and counting restarts at 1, otherwise stamps left from long ago could pass for
        // current ones.
        if (++sStamp == 0) {
            std::memset(sSeenStamp, 0, sizeof sSeenStamp);
            sStamp = 1;
        }
        cells.clear();
        grid->FindNodes(point, radius, cells);
        for (unsigned c = 0; c < cells.size(); ++c) {
            const WGridNode* node = grid->GetNode(cells[c]);
            if (node == nullptr) continue;
            WGridNode::iterator it(node, WCollisionPackFormat::kElemRoadSegment);
            for (const uint32_t* e = it.GetIndPtr(); e != nullptr; e = it.GetIndPtr()) {
                const int index = int(*e & 0xFFFFu);
                // The range test also protects the stamp table. Marking comes before the filters
                // below, so a segment listed by several grid nodes is tested once per radius even
                // when it is rejected.
                if (index >= WRoadNetwork::fNumSegments || sSeenStamp[index] == sStamp) continue;
                sSeenStamp[index] = sStamp;
                const WRoadSegment& s = WRoadNetwork::GetSegment(index);
                if (fNoConnectors && s.IsConnector()) continue;
                if (RaceFiltered() && (s.mFlags & RoadFormat::kRace) == 0) continue;
                Vector3 closest;
                float t = WRoadNetwork::GetSegmentPointIntersect(s, point, closest, true);
                float distance;
                if (s.IsCurved()) {
                    // The parameter found so far is only a starting guess for a curve. The point
                    // is put on the curve at that parameter, then refined with a coarse step and
                    // again with a finer one, whose distance is the one kept.
                    WRoadNetwork::GetPointOnSegment(s, t, closest);
                    WRoadNetwork::FindClosestOnSpline(point, closest, t, 1.0f, index);
                    distance = WRoadNetwork::FindClosestOnSpline(point, closest, t, 0.25f, index);
                } else {
                    distance = VLength(VSub(point, closest));
                }
                float score = distance;
                if (weight > 0.0f) {
                    float l0, r0, l1, r1;
                    RoadEdges(s, 0, l0, r0);
                    RoadEdges(s, 1, l1, r1);
                    const float left = l0 + t * (l1 - l0), right = r0 + t * (r1 - r0);
                    Vector3 p, v;
                    WRoadNetwork::GetPointAndVecOnSegment(s, t, p, v);
                    const Vector3 tangent = VUnit(v);
                    // The horizontal side vector points right of the node-0-to-node-1 direction: a
                    // tangent of (0, 0, 1) gives (1, 0, 0). That matches the sign of the edges,
                    // with left the smaller value.
                    const Vector3 side = VUnit(Vector3{tangent.z, 0.0f, -tangent.x});
                    const Vector3 offset = VSub(point, closest);
                    const float lateral = VDot(offset, side);
                    // Sideways distance counts only beyond the road edge, so a wide road is not
                    // penalised for having its centre far away. With edges at -8 and 8, a point 5
                    // to the side adds 0 and one 11 to the side adds 3; the other components of
                    // the offset are kept in full.
                    const float outside = lateral < left ? lateral - left : (lateral > right ? lateral - right : 0.0f);
                    const Vector3 kept = VAdd(VSub(offset, VScale(side, lateral)), VScale(side, outside));
                    float d = VDot(want, Chord(s));
                    // A two-way segment fits either direction, so only the alignment matters. With
                    // weight 1, a perpendicular direction (d = 0) adds 10 to the score, while d =
                    // -1 adds 20 on a one-way segment and nothing on a two-way one.
                    if (!s.IsOneWay()) d = std::fabs(d);
                    score = VLength(kept) + weight * 10.0f * (1.0f - d);
                }
                if (best < 0 || score < bestScore) {
                    best = index;
                    bestScore = score;
                    onSegment = closest;
                    parameter = t;
                }
            }
        }
        if (best >= 0) break;
    }
    return best;
}

void WRoadNav::InitAtPoint(const Vector3& point, const Vector3& direction, bool zeroOffset, float directionWeight) {
    Vector3 on;
    float t = 0.0f;
    const int found = FindClosestSegmentInd(point, direction, directionWeight, on, t);
    // A failed search marks the navigator invalid and points it at segment 0; the curve and
    // position keep their old values and must not be relied on.
    if (found < 0) {
        fSegmentInd = 0;
        fValid = false;
        return;
    }
    InitAtSegment(found, t, point, direction, zeroOffset);
}

void WRoadNav::InitAtSegment(int segment, float parameter, const Vector3& point, const Vector3& direction,
                             bool zeroOffset) {
    // A bad index returns before anything is changed, so the previous placement and its validity
    // stay as they were.
    if (!WRoadNetwork::fValid || segment < 0 || segment >= WRoadNetwork::fNumSegments) return;
    fValid = true;
    fDeadEnd = false;
    fSegmentInd = int16_t(segment);
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    const Vector3 chord = Chord(s);
    // A direction square to the chord, or a zero one, heads for node 1. Under the race filter the
    // direction is ignored and the segment's race flag alone decides the heading.
    bool toNode0 = VDot(direction, chord) < 0.0f;
    if (RaceFiltered()) toNode0 = (s.mFlags & RoadFormat::kRaceForward) == 0;
    fHeadingEnd = toNode0 ? 0 : 1;
    fForwardVector = toNode0 ? VScale(chord, -1.0f) : chord;
    // The incoming parameter is measured from node 0, the stored one from the end entered. A
    // parameter of 0.3 heading for node 0 becomes 0.7.
    fSegmentParam = toNode0 ? std::fabs(1.0f - parameter) : parameter;
    fLaneOffset = fFromLaneOffset = fToLaneOffset = 0.0f;
    fLaneChangeDist = fLaneChangeInc = 0.0f;
    SetStartEndPos(s, 0.0f, 0.0f);
    RebuildAll(s);
    if (!zeroOffset) InitLaneOffset(point);
    ResetCookieTrail();
}

void WRoadNav::InitAtSegment(int segment, int8_t lane, float parameter) {
    if (!WRoadNetwork::fValid || segment < 0 || segment >= WRoadNetwork::fNumSegments) return;
    fValid = true;
    fDeadEnd = false;
    fSegmentInd = int16_t(segment);
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    // Lanes numbered below the middle zone run toward node 0, the rest toward node 1; on a one-way
    // segment every lane runs toward node 1.
    const bool toNode0 = lane < ProfileAt(s, 0).mMiddleZone && !s.IsOneWay();
    fHeadingEnd = toNode0 ? 0 : 1;
    fSegmentParam = toNode0 ? std::fabs(1.0f - parameter) : parameter;
    fTrafficLane = lane;
    // The lane can lie at different offsets at the two ends, so the current offset is interpolated
    // in travel order. From 2 at the entry to 4 at the exit, a parameter of 0.25 gives 2.5.
    const float from = LaneOffsetOr0(ProfileAt(s, 1 - fHeadingEnd), lane);
    const float to = LaneOffsetOr0(ProfileAt(s, fHeadingEnd), lane);
    SetLaneOffset(from + fSegmentParam * (to - from));
    fLaneChangeDist = fLaneChangeInc = 0.0f;
    SetStartEndPos(s, from, to);
    RebuildAll(s);
    ResetCookieTrail();
}

void WRoadNav::InitAtPath(const Vector3& point, bool zeroOffset) {
    if (fPathSegments == nullptr || fNumPathSegments <= 0 || !WRoadNetwork::fValid) {
        fSegmentInd = 0;
        fValid = false;
        return;
    }
    int bestK = -1;
    float bestD = 0.0f, bestT = 0.0f;
    Vector3 bestP{};
    for (int k = 0; k < fNumPathSegments; ++k) {
        const WRoadSegment& s = WRoadNetwork::GetSegment(fPathSegments[k]);
        Vector3 p;
        const float t = WRoadNetwork::GetSegmentPointIntersect(s, point, p, true);
        const Vector3 d = VSub(point, p);
        // Squared distances are enough for comparing, and on a tie the segment earlier in the path
        // is kept.
        if (bestK < 0 || VDot(d, d) < bestD) {
            bestK = k;
            bestD = VDot(d, d);
            bestT = t;
            bestP = p;
        }
    }
    const WRoadSegment& s = WRoadNetwork::GetSegment(fPathSegments[bestK]);
    USpline spline;
    WRoadNetwork::BuildSegmentSpline(s, spline);
    UMath::Vector4 tangent;
    spline.EvaluateTangent(bestT, tangent);
    Vector3 direction{tangent.x, tangent.y, tangent.z};
    const WRoadNode& n0 = WRoadNetwork::GetNode(s.mNodeIndex[0]);
    const WRoadNode& n1 = WRoadNetwork::GetNode(s.mNodeIndex[1]);
    // The path's order fixes the travel direction. If the next path segment touches node 0, or the
    // previous one touches node 1, the path runs from node 1 to node 0 and the tangent is turned
    // round. A path of one segment is followed toward node 1.
    const bool nextAt0 = bestK + 1 < fNumPathSegments && n0.IsSegment(fPathSegments[bestK + 1]);
    const bool prevAt1 = bestK > 0 && n1.IsSegment(fPathSegments[bestK - 1]);
    if (nextAt0 || prevAt1) direction = VScale(direction, -1.0f);
    InitAtSegment(fPathSegments[bestK], bestT, bestP, direction, zeroOffset);
}

// Copies the placement and the lane, but not the path, navigation type or filters. A lane change
// in progress is dropped, and an invalid source makes this navigator invalid too, without
// rebuilding its curve.
void WRoadNav::InitFromOtherNav(const WRoadNav& other, bool reverse) {
    if (&other == this) return;
    fSegmentInd = other.fSegmentInd;
    fHeadingEnd = other.fHeadingEnd;
    fSegmentParam = other.fSegmentParam;
    fTrafficLane = other.fTrafficLane;
    fValid = other.fValid;
    SetLaneOffset(other.fLaneOffset);
    fLaneChangeDist = fLaneChangeInc = 0.0f;
    if (reverse) {
        fHeadingEnd = int8_t(1 - fHeadingEnd);
        // The parameter counts from the entered end, so turning round mirrors it and the navigator
        // stays at the same place.
        fSegmentParam = 1.0f - fSegmentParam;
    }
    if (!fValid || !WRoadNetwork::fValid) return;
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    SetStartEndPos(s, fLaneOffset, fLaneOffset);
    RebuildAll(s);
    ResetCookieTrail();
}

// ---- advancing -------------------------------------------------------------------------

void WRoadNav::IncNavPosition(float distance, const Vector3& direction, float, bool noShortcuts) {
    // With a trail on, the distance is split into small steps so that cookies can be dropped at an
    // even spacing; without one it is covered in a single call. The distance shrinks by each step
    // even when the navigator is stuck at a dead end, so the loop ends.
    if (!fValid || !WRoadNetwork::fValid) return;
    if (!TrailOn()) {
        PrivateIncNavPosition(distance, direction, noShortcuts);
        return;
    }
    while (distance > 0.0f) {
        float gap = kCookieSpacing, centre = kCookieSpacing;
        if (fCookieTrail->Count() > 0) {
            const NavCookie& n = fCookieTrail->Newest();
            centre = VLength(VSub(fPosition, n.fCentre));
            // On a bend the outer edge travels further than the centre, so the gap since the
            // newest cookie is the largest of the three movements.
            gap = std::max({centre, Length2(Sub2(n.fLeft, XZ(fLeftPosition))), Length2(Sub2(n.fRight, XZ(fRightPosition)))});
        }
        // The base step of 0.5 grows by the overdue gap and is scaled by how far the centre moves
        // for each metre of the fastest edge. With centre 2 and gap 4 it is (0.5 + 1) * 0.5 =
        // 0.75. The 0.1 floor keeps the step at 0.05 or more right after a cookie, when centre and
        // gap are zero.
        float step = (0.5f + std::max(gap - kCookieSpacing, 0.0f)) * std::max(centre / std::max(gap, 1e-6f), 0.1f);
        step = std::min(step, distance);
        PrivateIncNavPosition(step, direction, noShortcuts);
        UpdateCookieTrail(kCookieSpacing);
        distance -= step;
    }
}

// Each pass either ends within the current curve, stops at a dead end, or crosses one node and
// carries the leftover distance on, so one call may pass several short segments.
void WRoadNav::PrivateIncNavPosition(float distance, const Vector3& direction, bool noShortcuts) {
    while (distance > 0.0f) {
        const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
        const float dt = distance / fSplineLength;
        if (fSegmentParam + dt <= 1.0f) {
            fSegmentParam = std::clamp(fSegmentParam + dt, 0.0f, 1.0f);
            // A moved lane offset shifts both bounds, so the curve is relaid under the unchanged
            // parameter before the position is read from it.
            if (UpdateLaneChange(distance)) {
                SetStartEndPos(s, fLaneOffset, fLaneOffset);
                SetStartEndControls(s);
                RebuildSplines(s);
            }
            EvaluateSplines(s);
            return;
        }
        // The lane change is credited with the rest of this segment first, because the choice
        // below starts from the current lane offset.
        UpdateLaneChange((1.0f - fSegmentParam) * fSplineLength);
        // Starts as no change, which is also what a navigator of type none keeps, and so it stops
        // at the first node.
        Choice next{fSegmentInd, fHeadingEnd, fLaneOffset, false};
        if (fNavType == kTypeDirection && VLength(direction) == 0.0f) {
            next = GetNextOffset(ExitDirection(s, fHeadingEnd), noShortcuts);
        } else if (fNavType == kTypeDirection || fNavType == kTypePath) {
            next = GetNextOffset(direction, noShortcuts);
        } else if (fNavType == kTypeTraffic) {
            next = GetNextTraffic(direction);
        }
        if (next.mSegment == fSegmentInd && next.mHeadingEnd == fHeadingEnd) {
            fDeadEnd = true;
            return;
        }
        // Saved before the bounds, length and parameter are overwritten; the new curve's start and
        // the leftover distance both depend on the old values.
        const Vector3 oldEnd = fEndPos, oldLeftEnd = fLeftEndPos, oldRightEnd = fRightEndPos;
        const float oldLength = fSplineLength, oldParam = fSegmentParam;
        fSegmentInd = int16_t(next.mSegment);
        fHeadingEnd = int8_t(next.mHeadingEnd);
        const WRoadSegment& n = WRoadNetwork::GetSegment(fSegmentInd);
        if (next.mNewBounds) {
            SetBoundPos(n, next.mLaneOffset, false);
            // Only the far bound is taken from the new segment. Starting where the old curve ended
            // keeps the path continuous even when the lane offset differs between the segments.
            fStartPos = oldEnd;
            if (TrailOn()) {
                fLeftStartPos = oldLeftEnd;
                fRightStartPos = oldRightEnd;
            }
            SetLaneOffset(next.mLaneOffset);
        } else {
            // The one choice that gets here is the turn back at a gap in the path, since the
            // others without new bounds leave segment and heading unchanged and stopped above.
            SetStartEndPos(n, fLaneOffset, fLaneOffset);
        }
        SetStartEndControls(n);
        RebuildSplines(n);
        fPosition = fStartPos;
        // Subtracts what was needed to finish the old curve. With length 50, parameter 0.9 and
        // distance 12, dt is 0.24 and 50 * (0.24 - 0.1) = 7 is left for the new segment.
        distance = oldLength * (dt - (1.0f - oldParam));
        fSegmentParam = 0.0f;
        EvaluateSplines(n);
    }
}

// ---- the choice at a node --------------------------------------------------------------

bool WRoadNav::WalkAccepts(int first, const WRoadNode& from, const Vector3& d, float target, float best, bool pathEnded,
                           bool noShortcuts, float& worst) const {
    // Follows a candidate through the segments beyond it and rejects it if a rule is broken on the
    // way, so that a branch is judged by where it leads. Cops and choppers ignore both kinds of
    // barrier, and traffic ignores the drive-through kind.
    const bool plainBarriers = fPathType != kPathCop && fPathType != kPathChopper;
    const bool driveThroughBarriers = plainBarriers && fPathType != kPathTraffic;
    float budget = kWalkBudget;
    int entry = from.mIndex;
    const WRoadSegment* w = &WRoadNetwork::GetSegment(first);
    worst = 0.0f;
    for (int walked = 0; walked < kMaxWalkSegments; ++walked) {
        const bool atNode0 = w->mNodeIndex[0] == entry;
        if (plainBarriers && (w->mFlags & RoadFormat::kCrossesBarrier) != 0) return false;
        if (driveThroughBarriers && (w->mFlags & RoadFormat::kCrossesDriveThroughBarrier) != 0) return false;
        // The segment has to belong to the race and be travelled in its race direction: flagged
        // forward when entered at node 0, not flagged when entered at node 1.
        if (RaceFiltered() &&
            ((w->mFlags & RoadFormat::kRace) == 0 || ((w->mFlags & RoadFormat::kRaceForward) != 0) != atNode0))
            return false;
        const int road = w->mRoadIndex;
        if ((w->mFlags & RoadFormat::kShortcut) != 0) {
            if (noShortcuts) return false;
            const int number = road >= 0 ? WRoadNetwork::fRoads[road].mShortcut : RoadFormat::kNoShortcut;
            if (!MakeShortcutDecision(number, nullptr, nullptr)) return false;
        } else if ((w->mFlags & RoadFormat::kSideRoute) != 0 && (w->mFlags & RoadFormat::kRace) != 0) {
            const int number = Sim::RaceSideRouteShortcutNumber(road);
            // Taking the shortcut means leaving its side route.
            if (number != RoadFormat::kNoShortcut && MakeShortcutDecision(number, nullptr, nullptr)) return false;
        }
        const Vector3 chord = atNode0 ? Chord(*w) : VScale(Chord(*w), -1.0f);
        // The largest deviation along the walk counts, not the first one. With target 1, straight
        // ahead gives 0, a right angle 1 and the opposite way 2. It only grows, so once it reaches
        // the best so far the candidate cannot win.
        worst = std::max(worst, std::fabs(VDot(chord, d) - target));
        if (worst >= best) return false;
        budget -= w->GetLength();
        // The first segment uses up budget but cannot end the walk alone: after one of 150 metres,
        // the segment beyond it is still checked before the candidate is accepted.
        if (walked > 0 && budget <= 0.0f) return true;
        const int exitNode = w->mNodeIndex[atNode0 ? 1 : 0];
        const WRoadSegment* y = GetAttachedDirectionalSegment(WRoadNetwork::GetNode(exitNode), w->mIndex);
        // Where no single onward segment is given, the walk ends. That is accepted only if it got
        // past the candidate itself.
        if (y == nullptr) return w->mIndex != first;
        if (y->IsOneWay() && y->mNodeIndex[1] == exitNode) return false;
        // Just after leaving a path, the candidate's own checks and the one-way test on its
        // successor suffice.
        if (pathEnded) return true;
        entry = exitNode;
        w = y;
    }
    return true;
}

WRoadNav::Choice WRoadNav::GetNextOffset(const Vector3& direction, bool noShortcuts) {
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    const int nodeIndex = s.mNodeIndex[fHeadingEnd];
    const WRoadNode& node = WRoadNetwork::GetNode(nodeIndex);
    Choice c{fSegmentInd, fHeadingEnd, fLaneOffset, true};
    bool pathEnded = false;
    bool chosen = false;
    if (fNavType == kTypePath) {
        int at = -1;
        // The first occurrence of the current segment counts, so a path that visits a segment
        // twice continues from the earlier visit.
        for (int k = 0; fPathSegments != nullptr && k < fNumPathSegments; ++k)
            if (fPathSegments[k] == fSegmentInd) {
                at = k;
                break;
            }
        if (at >= 0 && at + 1 < fNumPathSegments) {
            const WRoadSegment& p = WRoadNetwork::GetSegment(fPathSegments[at + 1]);
            // Entering at node 0 means heading for node 1, and the other way round.
            if (p.mNodeIndex[0] == nodeIndex) {
                c.mSegment = p.mIndex, c.mHeadingEnd = 1;
            } else if (p.mNodeIndex[1] == nodeIndex) {
                c.mSegment = p.mIndex, c.mHeadingEnd = 0;
            } else {
                c.mHeadingEnd = 1 - fHeadingEnd; // a gap in the path: back the way it came
                c.mNewBounds = false;
            }
            chosen = true;
        } else {
            // A GPS path stops at its end, as the unchanged choice becomes a dead end. Other types
            // switch to direction mode for good, both at the path's end and when the current
            // segment is not on it.
            if (fPathType == kPathGPS) return Choice{fSegmentInd, fHeadingEnd, fLaneOffset, false};
            fNavType = kTypeDirection;
            pathEnded = true;
        }
    }
    if (!chosen) {
        const Vector3 d = VUnit(direction);
        const WRoadSegment* q = GetAttachedDirectionalSegment(node, fSegmentInd);
        // A lone segment, or a connector with no onward segment, keeps the unchanged choice and
        // ends in a dead end. An onward segment given by the node is taken without weighing the
        // direction.
        if (node.mNumSegments <= 1 || (q == nullptr && s.IsConnector())) {
            c.mNewBounds = false;
        } else if (q != nullptr) {
            c.mSegment = q->mIndex;
            c.mHeadingEnd = q->mNodeIndex[0] == nodeIndex ? 1 : 0;
        } else {
            const float target = 1.0f;
            // The largest possible deviation, so a candidate leading exactly opposite to the
            // wanted direction is never accepted.
            float best = 2.0f;
            bool any = false;
            for (unsigned k = 0; k < node.mNumSegments; ++k) {
                const int x = node.mSegmentIndex[k];
                if (x == fSegmentInd) continue;
                float worst = 0.0f;
                if (!WalkAccepts(x, node, d, target, best, pathEnded, noShortcuts, worst) || !(worst < best)) continue;
                best = worst;
                any = true;
                const WRoadSegment& xs = WRoadNetwork::GetSegment(x);
                c.mSegment = x;
                c.mHeadingEnd = xs.mNodeIndex[0] == nodeIndex ? 1 : 0;
            }
            if (!any) c.mNewBounds = false;
        }
    }
    c.mLaneOffset = SnapToSelectableLane(fLaneOffset, c.mSegment, int8_t(c.mHeadingEnd));
    return c;
}

WRoadNav::Choice WRoadNav::GetNextTraffic(const Vector3& direction) {
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    const int nodeIndex = s.mNodeIndex[fHeadingEnd];
    const WRoadNode& node = WRoadNetwork::GetNode(nodeIndex);
    Choice c{fSegmentInd, fHeadingEnd, fLaneOffset, true};
    // The lane's ordinal among the traffic lanes on this side, from the middle.
    const WRoadProfile& here = ProfileAt(s, fHeadingEnd);
    // A reversed profile swaps the sides, so the forward lanes are used when heading for node 1 on
    // a normal profile or for node 0 on a reversed one.
    const bool forwardHere = (fHeadingEnd == 1) != s.IsProfileReversed(fHeadingEnd);
    int k = 0, count = 0;
    const int sideLanes = forwardHere ? here.mNumLanes - here.mMiddleZone : here.mMiddleZone;
    for (int j = 0; j < sideLanes; ++j) {
        const int lane = forwardHere ? here.GetNthForwardLane(j) : here.GetNthBackwardLane(j);
        // Other lane types are skipped in the count. With traffic, another type, then traffic, a
        // car in the third lane has ordinal 1 of 2; if its lane is not found, the ordinal stays 0.
        if (here.GetLaneType(lane) != RoadFormat::kLaneTypeTraffic) continue;
        if (lane == fTrafficLane) k = count;
        ++count;
    }
    // The far end of a candidate, read on its side of travel.
    auto farSide = [&](const WRoadSegment& x, const WRoadProfile*& p, bool& forward) {
        const int farEnd = x.mNodeIndex[0] == nodeIndex ? 1 : 0;
        p = &ProfileAt(x, farEnd);
        forward = (farEnd == 1) != x.IsProfileReversed(farEnd);
        return farEnd;
    };
    int lane = -1;
    const WRoadSegment* q = GetAttachedDirectionalSegment(node, fSegmentInd);
    if (node.mNumSegments <= 1) return c;
    if (q != nullptr) {
        const WRoadProfile* p;
        bool forward;
        c.mHeadingEnd = farSide(*q, p, forward);
        c.mSegment = q->mIndex;
        lane = p->GetNthTrafficLane(k, forward);
    } else if (VDot(direction, direction) > 0.01f) {
        float best = -1.0f;
        for (unsigned i = 0; i < node.mNumSegments; ++i) {
            const WRoadSegment& x = WRoadNetwork::GetSegment(node.mSegmentIndex[i]);
            if (x.mIndex == fSegmentInd || (x.mFlags & RoadFormat::kClosedToTraffic) != 0) continue;
            const int far = x.mNodeIndex[x.mNodeIndex[0] == nodeIndex ? 1 : 0];
            const WRoadSegment* y = WRoadNetwork::GetNextDriveSegment(WRoadNetwork::GetNode(far), x.mIndex);
            if (y == nullptr || (y->mFlags & RoadFormat::kClosedToTraffic) != 0) continue;
            // A candidate is compared by the drive segment beyond it, read in travel direction,
            // rather than by its own chord.
            const Vector3 chord = y->mNodeIndex[0] == far ? Chord(*y) : VScale(Chord(*y), -1.0f);
            const float a = VDot(chord, direction);
            if (a < best) continue;
            best = a;
            const WRoadProfile* p;
            bool forward;
            c.mHeadingEnd = farSide(x, p, forward);
            c.mSegment = x.mIndex;
            // For the rightmost entrance the lane is counted from the curb, so a car at the curb
            // stays there when the lane count changes: ordinal 2 of 3 gives 0 from the curb.
            // Elsewhere the ordinal from the middle is kept.
            lane = WRoadNetwork::GetRightMostTrafficEntrance(far, y->mIndex) == x.mIndex
                       ? p->GetNthTrafficLaneFromCurb(count - k - 1, forward)
                       : p->GetNthTrafficLane(k, forward);
        }
    } else {
        struct Option {
            int mSegment, mEnd, mLane;
            bool mMarked;
        };
        Option options[RoadFormat::kMaxNodeSegments];
        int n = 0;
        for (unsigned i = 0; i < node.mNumSegments; ++i) {
            const WRoadSegment& x = WRoadNetwork::GetSegment(node.mSegmentIndex[i]);
            if (x.mIndex == fSegmentInd || (x.mFlags & RoadFormat::kClosedToTraffic) != 0) continue;
            // Nor a one-way candidate entered from its node 1.
            if (x.IsOneWay() && x.mNodeIndex[1] == nodeIndex) continue;
            const int far = x.mNodeIndex[x.mNodeIndex[0] == nodeIndex ? 1 : 0];
            const WRoadSegment* y = WRoadNetwork::GetNextDriveSegment(WRoadNetwork::GetNode(far), x.mIndex);
            if (y == nullptr || (y->mFlags & RoadFormat::kClosedToTraffic) != 0) continue;
            if (y->IsOneWay() && y->mNodeIndex[1] == far) continue;
            const WRoadProfile* p;
            bool forward;
            const int end = farSide(x, p, forward);
            const int lanes = p->GetNumTrafficLanes(forward);
            if (lanes == 0) continue;
            Option& o = options[n++];
            o.mSegment = x.mIndex;
            o.mEnd = end;
            if (WRoadNetwork::GetRightMostTrafficEntrance(far, y->mIndex) == x.mIndex) {
                o.mLane = p->GetNthTrafficLaneFromCurb(lanes - k - 1, forward);
                // Marked when the car would not enter in the curb lane: with 2 lanes, ordinal 0 is
                // marked and ordinal 1 is not.
                o.mMarked = lanes - k - 1 > 0;
            } else {
                o.mLane = p->GetNthTrafficLane(k, forward);
                o.mMarked = false;
            }
        }
        if (n > 0) {
            int pick = bRandom(n);
            // A marked pick passes once to the next option, even if that one is marked as well;
            // with a single option the modulo returns to it. With no options the choice stays
            // unchanged and becomes a dead end.
            if (options[pick].mMarked) pick = (pick + 1) % n;
            c.mSegment = options[pick].mSegment;
            c.mHeadingEnd = options[pick].mEnd;
            lane = options[pick].mLane;
        }
    }
    if (c.mSegment != fSegmentInd || c.mHeadingEnd != fHeadingEnd) {
        // A negative lane, such as the initial -1, becomes 0 before it is stored and used to look
        // up the offset at the new segment's far end.
        lane = std::max(lane, 0);
        fTrafficLane = int8_t(lane);
        c.mLaneOffset = LaneOffsetOr0(ProfileAt(WRoadNetwork::GetSegment(c.mSegment), c.mHeadingEnd), lane);
    }
    return c;
}

// ---- reversing and wrong way ---------------------------------------------------------------

bool WRoadNav::IsWrongWay() const {
    // Being off the race segments or without an active race filter does not count as wrong way.
    if (!RaceFiltered() || !fValid) return false;
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    if ((s.mFlags & RoadFormat::kRace) == 0) return false;
    return (fHeadingEnd == 1) != ((s.mFlags & RoadFormat::kRaceForward) != 0);
}

void WRoadNav::Reverse() {
    // Racers and players already going the race's way may not turn against it; they may turn only
    // when facing the wrong way. Other path types can always turn.
    if (RaceFiltered() && !IsWrongWay() && (fPathType == kPathRacer || fPathType == kPathPlayer)) return;
    if (!fValid || !WRoadNetwork::fValid) return;
    fHeadingEnd = int8_t(1 - fHeadingEnd);
    fSegmentParam = 1.0f - fSegmentParam;
    const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
    SetStartEndPos(s, fLaneOffset, fLaneOffset);
    RebuildAll(s);
    // The old cookies run in the previous heading, so the trail is started anew from the turned
    // position.
    ClearCookieTrail();
    UpdateCookieTrail(kCookieSpacing);
}

// ---- paths ------------------------------------------------------------------------------------

bool WRoadNav::FindPath(const Vector3* goalPosition, const Vector3* goalDirection, const char* shortcutAllowances) {
    if (fPathFinder == nullptr) return false;
    // Allocated on first use and before the request is queued, so the search has somewhere to
    // write the result.
    if (fPathSegments == nullptr)
        fPathSegments = static_cast<uint16_t*>(bMalloc(int(kMaxPathSegments * sizeof(uint16_t)), 0));
    // A request already waiting is kept and counts as success; the goal passed now is ignored.
    if (fPathFinder->IsPending(this)) return true;
    return fPathFinder->Submit(this, goalPosition, goalDirection, shortcutAllowances);
}

bool WRoadNav::FindPathNow(const Vector3* goalPosition, const Vector3* goalDirection, const char* shortcutAllowances) {
    if (!FindPath(goalPosition, goalDirection, shortcutAllowances)) return false;
    // A queued request is not yet a path, so the result is read from the segment count after the
    // search has run.
    fPathFinder->RunToCompletion();
    return fNumPathSegments > 0;
}

bool WRoadNav::FindingPath() const { return fPathFinder != nullptr && fPathFinder->IsPending(this); }

void WRoadNav::CancelPathFinding() {
    if (fPathFinder != nullptr) fPathFinder->Cancel(this);
    // Without a search to wait for, the navigator goes on by direction. The stored path segments
    // are left as they are.
    if (fNavType == kTypePath) fNavType = kTypeDirection;
}

void WRoadNav::SetPath(const uint16_t* segments, int count) {
    if (fPathSegments == nullptr)
        fPathSegments = static_cast<uint16_t*>(bMalloc(int(kMaxPathSegments * sizeof(uint16_t)), 0));
    // A count of 600 stores the first 510 and a negative one stores none. With nothing to store,
    // the source pointer is not read.
    fNumPathSegments = std::clamp(count, 0, kMaxPathSegments);
    if (fNumPathSegments > 0) std::memcpy(fPathSegments, segments, size_t(fNumPathSegments) * sizeof(uint16_t));
}

void WRoadNav::SetPathGoal(int segment, float parameter) {
    // A segment of -1 becomes 0xFFFF, the value that stands for no goal.
    fPathGoalSegment = uint16_t(segment);
    fPathGoalParam = parameter;
    fPathGoalReached = false;
}

bool WRoadNav::OnPath() const {
    if (fNavType != kTypePath || !fValid || fPathSegments == nullptr || fNumPathSegments <= 0) return false;
    // Stops before the last entry, so a navigator on the path's final segment gets false.
    // Elsewhere the heading has to lead to a node shared with the next path segment, so facing
    // backward is off the path as well.
    for (int k = 0; k + 1 < fNumPathSegments; ++k) {
        if (fPathSegments[k] != fSegmentInd) continue;
        const WRoadSegment& s = WRoadNetwork::GetSegment(fSegmentInd);
        return WRoadNetwork::GetNode(s.mNodeIndex[fHeadingEnd]).IsSegment(fPathSegments[k + 1]);
    }
    return false;
}

bool WRoadNav::IsSegmentInPath(int segment) const {
    if (fNavType != kTypePath || fPathSegments == nullptr) return false;
    for (int k = 0; k < fNumPathSegments; ++k)
        if (fPathSegments[k] == segment) return true;
    return false;
}

float WRoadNav::GetPathDistanceRemaining(bool weighted) const {
    if (fNavType != kTypePath || fPathSegments == nullptr) return 0.0f;
    float total = 0.0f;
    bool reached = false;
    for (int k = 0; k < fNumPathSegments; ++k) {
        const int index = fPathSegments[k];
        float start = 0.0f;
        if (index == fSegmentInd) {
            reached = true;
            start = fSegmentParam;
        }
        const bool goal = index == fPathGoalSegment;
        // Segments before the navigator's own add nothing, and one that is not on the path gets 0
        // in total. The same holds if the goal comes earlier in the path, because the loop ends
        // there.
        if (reached) {
            const WRoadSegment& s = WRoadNetwork::GetSegment(index);
            // The goal segment counts up to the goal parameter only. From 0.3 to a goal at 0.8 on
            // 100 metres leaves 50; a goal already passed gives 0 instead of a negative length.
            float span = std::max((goal ? fPathGoalParam : 1.0f) - start, 0.0f) * s.GetLength();
            if (weighted && (s.mFlags & RoadFormat::kShortcut) != 0 && s.mRoadIndex >= 0)
                span *= float(WRoadNetwork::fRoads[s.mRoadIndex].mRaceDistanceScale) * RoadFormat::kRaceScaleUnit;
            total += span;
        }
        if (goal) break;
    }
    return total;
}

// ---- queries ------------------------------------------------------------------------------------

int WRoadNav::GetRoadSpeechId() const {
    // Checks the index ranges instead of the valid flag; 0 is the answer for a segment without a
    // road.
    if (fSegmentInd < 0 || fSegmentInd >= WRoadNetwork::fNumSegments) return 0;
    const int road = WRoadNetwork::GetSegment(fSegmentInd).mRoadIndex;
    if (road < 0 || road >= WRoadNetwork::fNumRoads) return 0;
    return WRoadNetwork::fRoads[road].mSpeechId;
}

namespace {
// The navigator's segment, or the through segment beyond a connector.
const WRoadSegment* ShortcutSegment(const WRoadNav& nav) {
    const WRoadSegment* s = &WRoadNetwork::GetSegment(nav.fSegmentInd);
    // The lookup goes past the node being headed for, so the answer changes with the heading. It
    // can yield null, which both callers test for.
    if (s->IsConnector()) s = WRoadNetwork::GetNextDriveSegment(WRoadNetwork::GetNode(s->mNodeIndex[nav.fHeadingEnd]), -1);
    return s;
}
} // namespace

int WRoadNav::GetShortcutNumber() const {
    if (!fValid) return RoadFormat::kNoShortcut;
    const WRoadSegment* s = ShortcutSegment(*this);
    return s != nullptr ? WRoadNetwork::GetSegmentShortcutNumber(*s) : RoadFormat::kNoShortcut;
}

int WRoadNav::GetSideRouteShortcutNumber() const {
    if (!fValid || !Sim::RaceStatusExists()) return RoadFormat::kNoShortcut;
    const WRoadSegment* s = ShortcutSegment(*this);
    return s != nullptr ? WRoadNetwork::GetSideRouteShortcutNumber(*s) : RoadFormat::kNoShortcut;
}
