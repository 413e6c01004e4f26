// What a race makes of the roads: the route's segments and the way it runs
// along them, which roads are its shortcuts, which segments its enabled
// barriers cut, and the navigator's decision whether to take a shortcut.
#include "foundation/math/bmath.h"
#include "foundation/math/uspline.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/race_calls.h"
#include "world/collision/world_grid.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_nav_internal.h"
#include "world/track/track_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace roadnav;

// Turns what the race reports into marks on the road network, which path searches and the
// navigator's shortcut decision then work from. Shortcut markers and barrier exemptions are placed
// on the roads with a navigator, and the road found there takes the number or the exemption.
// Barrier lines are matched to segments through the collision grid. LayRaceRoute ties this
// together: it resolves shortcuts and barriers, searches leg by leg between the goals, joins the
// legs and flags the result. Each kind of mark has its own bits in the shared mFlags, and each
// pass clears its own bits before setting them, so passes can be repeated.
int WRoadNetwork::fBarrierExemptions[kMaxBarrierExemptions] = {-1, -1, -1, -1};

namespace {

void ClearFlags(uint16_t bits) {
    for (int i = 0; i < WRoadNetwork::fNumSegments && WRoadNetwork::fSegments != nullptr; ++i)
        WRoadNetwork::fSegments[i].mFlags &= uint16_t(~bits);
}

// A navigator for placing markers: direction mode, connectors ignored.
void PlaceMarkerNav(WRoadNav& nav, const Vector3& position, const Vector3& direction) {
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.fNoConnectors = true;
    // The point may be off the roads, so callers test fValid before they use fSegmentInd.
    nav.InitAtPoint(position, direction, true, 1.0f);
}

// Segment indices met along a line, each once (the grid lists a segment in every node it passes).
uint32_t sBarrierStamp[RoadFormat::kMaxSegments + 1];
// Number of the current barrier's pass, compared with the stamps. The first pass is 1, so the
// zeroed stamps match none.
uint32_t sBarrierPass = 0;

} // namespace

// ---- the race route ----------------------------------------------------------------------

void WRoadNetwork::ResetRaceSegments() {
    // Stays false until LayRaceRoute has succeeded, so a failed attempt leaves neither the old
    // route nor half of a new one marked.
    fValidRaceFilter = false;
    ClearFlags(RoadFormat::kRace | RoadFormat::kRaceForward);
}

// Segment a comes just before b on the route. If b touches node 0 of a, the race leaves a by its
// start and so runs against the way it is drawn. If a touches node 0 of b, the race enters b at
// its start and runs forward. For a from node 0 to 1 and b from 1 to 2 both become forward; driven
// as b then a, both are cleared.
void WRoadNetwork::FlagSegmentRaceDirection(int a, int b) {
    WRoadSegment& sa = fSegments[a];
    WRoadSegment& sb = fSegments[b];
    const auto has = [](const WRoadSegment& s, int node) { return s.mNodeIndex[0] == node || s.mNodeIndex[1] == node; };
    if (has(sb, sa.mNodeIndex[0])) sa.mFlags &= uint16_t(~RoadFormat::kRaceForward);
    else sa.mFlags |= RoadFormat::kRaceForward;
    if (has(sa, sb.mNodeIndex[0])) sb.mFlags |= RoadFormat::kRaceForward;
    else sb.mFlags &= uint16_t(~RoadFormat::kRaceForward);
}

void WRoadNetwork::AddRaceSegments(const WRoadNav& nav) {
    if (nav.fNavType != WRoadNav::kTypePath || nav.fPathSegments == nullptr || fSegments == nullptr) return;
    const int n = nav.fNumPathSegments;
    for (int k = 0; k < n; ++k) {
        if (nav.fPathSegments[k] >= fNumSegments) return;
        fSegments[nav.fPathSegments[k]].mFlags |= RoadFormat::kRace;
    }
    // A segment in the middle is set twice, once as the second of a pair and once as the first of
    // the next. A path of one segment has no pair, so its direction bit stays as it was.
    for (int k = 0; k + 1 < n; ++k) FlagSegmentRaceDirection(nav.fPathSegments[k], nav.fPathSegments[k + 1]);
}

// True if the race, running along the segment, arrives at this node; false at the end it starts
// from and for segments off the route. On the route 1, 2 of a northward chain, segment 1 is with
// the race at node 2 but not at node 1.
bool WRoadNetwork::WithTheRace(const WRoadSegment& segment, const WRoadNode& node) {
    if ((segment.mFlags & RoadFormat::kRace) == 0) return false;
    const bool forward = (segment.mFlags & RoadFormat::kRaceForward) != 0;
    return forward ? segment.mNodeIndex[1] == node.mIndex : segment.mNodeIndex[0] == node.mIndex;
}

bool WRoadNetwork::LayRaceRoute(const Vector3& startPosition, const Vector3& startDirection, const Vector3* goalPositions,
                                const Vector3* goalDirections, int numGoals, WRoadNav& route) {
    ResetRaceSegments();
    if (!fValid || WRoadNav::fPathFinder == nullptr || numGoals <= 0) return false;
    // The route is the race's own way round: its shortcuts are numbered first
    // and none is allowed, so past a shortcut the route keeps to the road it
    // cuts off, where a shortcut not yet known for one would be the shorter way.
    ResolveShortcuts();
    // So are the barriers the race has just closed: a road behind one is no
    // way round for it either.
    ResolveBarriers();
    static constexpr char kNoShortcuts[32] = {};
    uint16_t joined[WRoadNav::kMaxPathSegments];
    int count = 0;
    // leg moves on from goal to goal, while route stays at the start and takes the joined path at
    // the end.
    WRoadNav leg;
    leg.SetPathType(WRoadNav::kPathRaceRoute);
    leg.fNoConnectors = true;
    PlaceMarkerNav(leg, startPosition, startDirection);
    if (!leg.fValid) return false;
    route.SetPathType(WRoadNav::kPathRaceRoute);
    route.fNoConnectors = true;
    PlaceMarkerNav(route, startPosition, startDirection);
    for (int g = 0; g < numGoals; ++g) {
        if (!leg.FindPathNow(&goalPositions[g], &goalDirections[g], kNoShortcuts)) return false;
        // Each leg starts on the segment the last one ended on: that one is kept once.
        for (int k = 0; k < leg.fNumPathSegments; ++k) {
            const uint16_t s = leg.fPathSegments[k];
            // Legs 0, 1, 2 and 2, 3 join to 0, 1, 2, 3. Only the first segment of a leg is
            // compared, so a circuit that comes back to its first segment lists it again at the
            // end.
            if (count > 0 && k == 0 && joined[count - 1] == s) continue;
            // A route too long for the buffer fails as a whole instead of being cut short.
            if (count >= WRoadNav::kMaxPathSegments) return false;
            joined[count++] = s;
        }
        // The goal is the start of the next leg. After the last goal, leg stands at the end of the
        // route, and SetPathGoal below takes its segment and parameter from there.
        PlaceMarkerNav(leg, goalPositions[g], goalDirections[g]);
        if (!leg.fValid) return false;
        leg.SetPathType(WRoadNav::kPathRaceRoute);
    }
    route.SetPath(joined, count);
    // PlaceMarkerNav left the navigator in direction mode, and AddRaceSegments does nothing unless
    // it is in path mode.
    route.fNavType = WRoadNav::kTypePath;
    route.SetPathGoal(leg.fSegmentInd, leg.fSegmentParam);
    AddRaceSegments(route);
    // Neither this nor the barrier pass touches the race bits, so the marks just laid survive.
    ResolveShortcuts();
    ResolveBarriers();
    fValidRaceFilter = true;
    return true;
}

// ---- shortcuts -------------------------------------------------------------------------------

void WRoadNetwork::ResetShortcuts() {
    ClearFlags(RoadFormat::kShortcut);
    for (int i = 0; i < fNumRoads && fRoads != nullptr; ++i) fRoads[i].mShortcut = RoadFormat::kNoShortcut;
}

// Hands the roads' numbers down to their segments as a flag. It only sets bits, so ResetShortcuts
// has to run first.
void WRoadNetwork::MarkShortcuts() {
    for (int i = 0; i < fNumSegments && fSegments != nullptr; ++i) {
        WRoadSegment& s = fSegments[i];
        if (s.mRoadIndex >= 0 && s.mRoadIndex < fNumRoads && fRoads[s.mRoadIndex].mShortcut != RoadFormat::kNoShortcut)
            s.mFlags |= RoadFormat::kShortcut;
    }
}

void WRoadNetwork::ResolveShortcuts() {
    // Comes before the test for a race, so that without race parameters the old numbers still go.
    ResetShortcuts();
    if (!Sim::RaceHasParameters() || Sim::gRaceCalls.mGetNumShortcuts == nullptr || Sim::gRaceCalls.mGetShortcut == nullptr)
        return;
    WRoadNav nav;
    const int count = Sim::gRaceCalls.mGetNumShortcuts();
    // Numbers index 8-bit road fields with 255 for none.
    for (int i = 0; i < count && i < RoadFormat::kNoShortcut; ++i) {
        Vector3 position, direction;
        float minChance = 0.0f, maxChance = 0.0f;
        // The number is the marker's index. A marker that is missing or off the roads leaves its
        // number unused and the others keep theirs.
        if (!Sim::gRaceCalls.mGetShortcut(i, position, direction, minChance, maxChance)) continue;
        PlaceMarkerNav(nav, position, direction);
        if (!nav.fValid) continue;
        const int road = fSegments[nav.fSegmentInd].mRoadIndex;
        // If two markers stand on one road, the later number wins.
        if (road >= 0 && road < fNumRoads) fRoads[road].mShortcut = uint8_t(i);
    }
    MarkShortcuts();
}

int WRoadNetwork::FindNonRaceShortcutSegment() {
    // Both bits are masked but only the shortcut bit may be set, which skips shortcuts that the
    // route itself uses.
    for (int i = 0; i < fNumSegments && fSegments != nullptr; ++i)
        if ((fSegments[i].mFlags & (RoadFormat::kShortcut | RoadFormat::kRace)) == RoadFormat::kShortcut) return i;
    return -1;
}

int WRoadNetwork::GetSegmentShortcutNumber(const WRoadSegment& segment) {
    if ((segment.mFlags & RoadFormat::kShortcut) == 0 || segment.mRoadIndex < 0 || segment.mRoadIndex >= fNumRoads)
        return RoadFormat::kNoShortcut;
    return fRoads[segment.mRoadIndex].mShortcut;
}

int WRoadNetwork::GetSideRouteShortcutNumber(const WRoadSegment& segment) {
    if (!Sim::RaceStatusExists() || (segment.mFlags & RoadFormat::kSideRoute) == 0 || segment.mRoadIndex < 0)
        return RoadFormat::kNoShortcut;
    return Sim::RaceSideRouteShortcutNumber(segment.mRoadIndex);
}

// ---- barriers -------------------------------------------------------------------------------

void WRoadNetwork::ResetBarriers() { ClearFlags(RoadFormat::kCrossesBarrier | RoadFormat::kCrossesDriveThroughBarrier); }

bool WRoadNetwork::SegmentCrossesBarrier(const WRoadSegment& segment, const TrackPathBarrier& barrier) {
    USpline spline;
    BuildSegmentSpline(segment, spline);
    // Steps of at most 10 m by the segment's length, and never fewer than 4: 100 m gives 10 steps,
    // 25 m would give 3 and gets 4.
    const int steps = std::max(int(std::ceil(segment.GetLength() / 10.0f)), 4);
    // The curve in the horizontal render plane, (z, -x), like the barrier's ends.
    bVector2 last{};
    for (int k = 0; k <= steps; ++k) {
        UMath::Vector4 p;
        spline.EvaluateSpline(float(k) / float(steps), p);
        const bVector2 now{p.z, -p.x};
        // At k = 0 there is no earlier point yet, so the first round only stores one.
        if (k > 0 && DoLinesIntersect(last, now, barrier.mPoints[0], barrier.mPoints[1])) return true;
        last = now;
    }
    return false;
}

void WRoadNetwork::ResolveBarriers() {
    ResetBarriers();
    // -1 marks a free slot; leftovers from an earlier race would exempt the wrong roads.
    std::fill(std::begin(fBarrierExemptions), std::end(fBarrierExemptions), -1);
    if (fSegments == nullptr) return;
    if (Sim::RaceHasParameters() && Sim::gRaceCalls.mGetNumBarrierExemptions != nullptr &&
        Sim::gRaceCalls.mGetBarrierExemption != nullptr) {
        WRoadNav nav;
        // Exemptions beyond the array's slots are ignored.
        const int count = std::min(Sim::gRaceCalls.mGetNumBarrierExemptions(), int(kMaxBarrierExemptions));
        for (int i = 0; i < count; ++i) {
            Vector3 position, direction;
            if (!Sim::gRaceCalls.mGetBarrierExemption(i, position, direction)) continue;
            PlaceMarkerNav(nav, position, direction);
            if (nav.fValid) fBarrierExemptions[i] = fSegments[nav.fSegmentInd].mRoadIndex;
        }
    }
    WGrid* grid = WGridMaker::Grid();
    TrackPathBarrier* barriers = TheTrackPathManager.GetBarriers();
    if (grid == nullptr || barriers == nullptr) return;
    WGridCellList cells;
    for (int b = 0; b < TheTrackPathManager.GetNumBarriers(); ++b) {
        const TrackPathBarrier& barrier = barriers[b];
        if (!barrier.mEnabled) continue;
        // The inverse of the (z, -x) mapping: x is the negated second coordinate and z the first.
        // The render point (150, 10) becomes x -10, z 150.
        const UMath::Vector4 line[2] = {{-barrier.mPoints[0].y, 0.0f, barrier.mPoints[0].x, 1.0f},
                                        {-barrier.mPoints[1].y, 0.0f, barrier.mPoints[1].x, 1.0f}};
        cells.clear();
        grid->FindNodes(line, cells);
        // When the counter wraps to 0, old stamps could equal new pass numbers, so they are wiped
        // and counting starts again at 1.
        if (++sBarrierPass == 0) {
            std::memset(sBarrierStamp, 0, sizeof sBarrierStamp);
            sBarrierPass = 1;
        }
        for (unsigned c = 0; c < cells.size(); ++c) {
            const WGridNode* node = grid->GetNode(cells[c]);
            if (node == nullptr) continue;
            WGridNode::iterator it(node, WCollisionPackFormat::kElemRoadSegment);
            for (const uint32_t* e = it.GetIndPtr(); e != nullptr; e = it.GetIndPtr()) {
                const int index = int(*e & 0xFFFFu);
                // The range is tested first because the index also reaches into the stamps.
                if (index >= fNumSegments || sBarrierStamp[index] == sBarrierPass) continue;
                // Stamped before the crossing test, so a segment that does not cross is not tried
                // again from the next node. The next barrier has a new pass number and tests it
                // afresh.
                sBarrierStamp[index] = sBarrierPass;
                WRoadSegment& s = fSegments[index];
                if (!SegmentCrossesBarrier(s, barrier)) continue;
                // Without this test a segment of no road, index -1, would match the free slots and
                // count as exempt.
                if (s.mRoadIndex >= 0 &&
                    std::find(std::begin(fBarrierExemptions), std::end(fBarrierExemptions), s.mRoadIndex) !=
                        std::end(fBarrierExemptions))
                    continue;
                // The flag the barrier takes from its scenery group marks a drive-through barrier.
                s.mFlags |= barrier.mGroupFlag != 0 ? RoadFormat::kCrossesDriveThroughBarrier : RoadFormat::kCrossesBarrier;
            }
        }
    }
}

// ---- crosscuts -------------------------------------------------------------------------------

const WRoadNode* WRoadNetwork::HasCrosscut(const WRoadNode& node) {
    constexpr uint16_t kRaceSide = RoadFormat::kRace | RoadFormat::kSideRoute;
    const WRoadSegment* d = GetNextDriveSegment(node, -1);
    if (d == nullptr || (d->mFlags & kRaceSide) != kRaceSide) return nullptr;
    // Set when the race leaves node along d instead of arriving there.
    const bool against = !WithTheRace(*d, node);
    for (unsigned k = 0; k < node.mNumSegments; ++k) {
        const WRoadSegment& x = fSegments[node.mSegmentIndex[k]];
        if (!x.IsConnector()) continue;
        const WRoadNode& far = GetSegmentOppNode(x, node);
        const WRoadSegment* d2 = GetNextDriveSegment(far, -1);
        // The directions have to be opposite: if the race arrives at node, it must leave the far
        // node, and the other way round. The first connector that fits is taken.
        if (d2 != nullptr && (d2->mFlags & kRaceSide) == kRaceSide && WithTheRace(*d2, far) == against) return &far;
    }
    return nullptr;
}

// ---- the navigator's side --------------------------------------------------------------------

bool WRoadNav::RespectDriveThroughBarriers() const {
    return fPathType == kPathRacer || fPathType == kPathGPS || fPathType == kPathPlayer || fPathType == kPathRacerPlanned ||
           fPathType == kPathRaceRoute;
}

int WRoadNav::FirstShortcutInPath() const {
    if (fNavType != kTypePath || fPathSegments == nullptr) return RoadFormat::kNoShortcut;
    for (int k = 0; k < fNumPathSegments; ++k) {
        const WRoadSegment& s = WRoadNetwork::GetSegment(fPathSegments[k]);
        if ((s.mFlags & RoadFormat::kShortcut) != 0) return WRoadNetwork::GetSegmentShortcutNumber(s);
    }
    return RoadFormat::kNoShortcut;
}

// Returns true also where there is nothing to decide, such as no shortcut, no race status or
// another path type. For a racer the order counts: an earlier decision comes first, then the
// paired shortcut's, then whether the shortcut is revealed, and only then chance. The masks belong
// to the caller and may be null, in which case nothing is remembered.
bool WRoadNav::MakeShortcutDecision(int n, uint32_t* decided, uint32_t* taken) const {
    if (n == RoadFormat::kNoShortcut || !Sim::RaceStatusExists()) return true;
    if (fPathType == kPathPlayer) return n == GetShortcutNumber();
    if (fPathType != kPathRacer && fPathType != 5) return true;
    // Only shortcuts 0-31 have race-status tables and mask bits; any other is taken, the masks untouched.
    if (n < 0 || n > 31) return true;
    const uint32_t bit = 1u << n;
    const auto record = [&](bool take) {
        if (decided != nullptr) *decided |= bit;
        if (take && taken != nullptr) *taken |= bit;
        return take;
    };
    if (decided != nullptr && taken != nullptr) {
        // An earlier answer is repeated, so chance is drawn only once per shortcut for as long as
        // the caller keeps its masks.
        if ((*decided & bit) != 0) return (*taken & bit) != 0;
        const int pair = Sim::RaceShortcutPair(n);
        // The pair's answer is copied. With shortcut 0 decided and taken (0x1, 0x1), asking for
        // its pair 1 gives true and masks 0x3, 0x3; with 0 refused it gives false and 0x3, 0x0. A
        // pair number such as 255 is out of range and means no pair.
        if (pair >= 0 && pair < 32 && (*decided & (1u << pair)) != 0) return record((*taken & (1u << pair)) != 0);
    }
    if (fPathType == kPathRacerPlanned) return true;
    // The refusal is recorded, so revealing the shortcut later changes nothing while the masks are
    // kept.
    if (fPathType == kPathRacer && !Sim::RaceShortcutRevealed(n)) return record(false);
    if (!Sim::RaceHasParameters()) return true;
    // Without a vehicle or the skill call the skill is 0, which leaves the minimum chance.
    const float skill =
        fVehicle != nullptr && Sim::gAICalls.mShortcutSkill != nullptr ? Sim::gAICalls.mShortcutSkill(fVehicle) : 0.0f;
    const float p = ShortcutChance(n, skill);
    // The comparison is strict, so a chance of 0 refuses even a draw of 0.
    return record(bRandom(1.0f) < p);
}

// Goes from the minimum chance at skill 0 to the maximum at skill 1. With 20 and 80 percent and
// skill 0.5 it is 0.2 + 0.5 * 0.6 = 0.5. A marker that can't be read gives 0.
float WRoadNav::ShortcutChance(int n, float skill) {
    Vector3 position, direction;
    float minChance = 0.0f, maxChance = 0.0f;
    if (Sim::gRaceCalls.mGetShortcut == nullptr || !Sim::gRaceCalls.mGetShortcut(n, position, direction, minChance, maxChance))
        minChance = maxChance = 0.0f;
    // Percent values are read as fractions.
    if (minChance > 1.0f) minChance *= 0.01f;
    if (maxChance > 1.0f) maxChance *= 0.01f;
    return minChance + skill * (maxChance - minChance);
}
