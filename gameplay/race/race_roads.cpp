// The race as the roads see it: the race status and parameters answering the
// navigators and the route search (shortcut markers, exemptions, reveals and
// pairs), and the race laid on the roads when it is set up.
#include "gameplay/race/race_status.h"

#include "data/dal_manager.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/activity.h"
#include "world/roads/race_line.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

constexpr u32 kShortcutMinChance = stringhash32("ShortcutMinChance");
constexpr u32 kShortcutMaxChance = stringhash32("ShortcutMaxChance");

// Null both when no race status exists and when the status has no parameters, so the calls below
// need a single check.
GRaceParameters* RoadsRaceParameters() { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr; }

// A marker that lacks the attribute reads as 0.0, so a shortcut without chances answers 0 for both
// of them.
float MarkerFloat(const GMarker& m, u32 key) {
    const float* f = static_cast<const float*>(m.GetAttributePointer(key, 0));
    return f != nullptr ? *f : 0.0f;
}

// The lambda runs as this constant is initialised, and that fills the call table; the bool exists
// to give it a place to run. Each installed call reads GRaceStatus::fObj afresh, so the answers
// follow the race as it comes and goes, and without one they fall back to false, 0, 255 or an
// empty string.
const bool sRoadCallsInstalled = [] {
    Sim::RaceCalls& c = Sim::gRaceCalls;
    c.mRaceStatusExists = [] { return GRaceStatus::fObj != nullptr; };
    c.mHasRaceParameters = [] { return RoadsRaceParameters() != nullptr; };
    c.mGetShortcutPair = [](int n) { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetShortcutPair(n) : 255; };
    c.mGetSideRouteShortcutNumber = [](int road) {
        return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetSideRouteShortcutNumber(road) : 255;
    };
    c.mIsShortcutRevealed = [](int n) { return GRaceStatus::fObj != nullptr && GRaceStatus::fObj->IsShortcutRevealed(n); };
    c.mGetNumShortcuts = [] { return RoadsRaceParameters() != nullptr ? int(RoadsRaceParameters()->GetNumShortcuts()) : 0; };
    c.mGetShortcut = [](int i, UMath::Vector3& position, UMath::Vector3& direction, float& minChance, float& maxChance) {
        GRaceParameters* p = RoadsRaceParameters();
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one. When no marker is found the four outputs stay as the caller left them.
        const GMarker* m = p != nullptr && i >= 0 ? p->GetShortcut(unsigned(i)) : nullptr;
        if (m == nullptr) return false;
        position = m->GetPosition(), direction = m->GetDirection();
        minChance = MarkerFloat(*m, kShortcutMinChance), maxChance = MarkerFloat(*m, kShortcutMaxChance);
        return true;
    };
    // Offline, only a multi-class race names its computer racers (by class);
    // online, the humans are named.
    c.mGetDriverName = [](HSIMABLE car) -> const char* {
        GRaceStatus* status = GRaceStatus::fObj;
        if (status == nullptr || status->GetRaceParameters() == nullptr) return "";
        // A car that is not one of the racers gets an empty name.
        GRacerInfo* racer = status->GetRacerInfo(ISimable::FindInstance(car));
        if (racer == nullptr) return "";
        int online = 0;
        if (gTheDALManager.GetInt(DALIds::kEventIsOnline, online) && online != 0) return racer->GetIsHuman() ? racer->GetName() : "";
        return !racer->GetIsHuman() && status->GetHandicapMode() == 2 ? racer->GetLabel() : "";
    };
    c.mGetNumBarrierExemptions = [] { return RoadsRaceParameters() != nullptr ? int(RoadsRaceParameters()->GetNumBarrierExemptions()) : 0; };
    // Same contract as mGetShortcut: on false neither output has been written.
    c.mGetBarrierExemption = [](int i, UMath::Vector3& position, UMath::Vector3& direction) {
        GRaceParameters* p = RoadsRaceParameters();
        const GMarker* m = p != nullptr && i >= 0 ? p->GetBarrierExemption(unsigned(i)) : nullptr;
        if (m == nullptr) return false;
        position = m->GetPosition(), direction = m->GetDirection();
        return true;
    };
    return true;
}();

} // namespace

// The delete stands where WRoadNav is a complete type, so its destructor runs. A null route is
// fine, as deleting null does nothing.
void DeleteRaceRoute(WRoadNav* route) { delete route; }

// ---- Shortcuts and side routes ----------------------------------------------------------

namespace {

// Both bits are needed together, so the tests compare the masked flags with the whole mask instead
// of with zero.
constexpr u16 kRaceSide = RoadFormat::kRace | RoadFormat::kSideRoute;

// The node where the race enters a branch's end piece, when three or more
// segments meet there: the junction the branch leaves the route at.
const WRoadNode* BranchJunction(const WRoadSegment& s) {
    // With kRaceForward set the race runs from node 0 to node 1 and enters at node 0; without it
    // the race enters at node 1.
    const bool forward = (s.mFlags & RoadFormat::kRaceForward) != 0;
    const int index = s.mNodeIndex[forward ? 0 : 1];
    if (index >= WRoadNetwork::fNumNodes) return nullptr;
    const WRoadNode& node = WRoadNetwork::GetNode(index);
    return node.mNumSegments >= 3 ? &node : nullptr;
}

// Has to hold before mRoadIndex is used to index fRoads.
bool HasRoad(const WRoadSegment& s) { return s.mRoadIndex >= 0 && s.mRoadIndex < WRoadNetwork::fNumRoads; }

} // namespace

// Empty values are -1 for a road and 255 for a shortcut number. The flag has to be cleared here
// because ResolveRuntimeShortcutData ORs into it and would otherwise carry over the last race's
// answer.
void GRaceStatus::ResetRuntimeShortcutData() {
    std::fill(std::begin(mSideRoutes), std::end(mSideRoutes), short(-1));
    std::fill(std::begin(mShortcutPairs), std::end(mShortcutPairs), u8(255));
    std::fill(std::begin(mRacerSideRoute), std::end(mRacerSideRoute), u8(255));
    std::fill(std::begin(mRacerShortcut), std::end(mRacerShortcut), u8(255));
    mHasSideRoutes = false;
}

int GRaceStatus::GetSideRouteShortcutNumber(short road) const {
    // Empty slots hold -1 too, so without this test a segment with no road would match the first
    // empty slot and be given its shortcut number.
    if (road == -1) return 255;
    for (int n = 0; n < kMaxShortcuts; ++n)
        if (mSideRoutes[n] == road) return n;
    return 255;
}

// Fills mSideRoutes, indexed by shortcut number, from the flags on the segments. It therefore has
// to run after the route searches have marked their ways; segments marked later are not picked up.
void GRaceStatus::ResolveRuntimeShortcutData() {
    if (mRaceParameters == nullptr || WRoadNetwork::fSegments == nullptr || WRoadNetwork::fRoads == nullptr) return;
    constexpr u16 kRaceShortcutEnd = RoadFormat::kRace | RoadFormat::kShortcut | RoadFormat::kBranchEnd;
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = WRoadNetwork::fSegments[i];
        if ((s.mFlags & kRaceShortcutEnd) != kRaceShortcutEnd) continue;
        const WRoadNode* junction = BranchJunction(s);
        if (junction == nullptr || !HasRoad(s)) continue;
        const int number = WRoadNetwork::fRoads[s.mRoadIndex].mShortcut;
        // A road with no usable shortcut number is passed over, which also keeps the writes below
        // inside mSideRoutes.
        if (number >= kMaxShortcuts) continue;
        // A shortcut whose end piece is itself flagged as a side route is its own side route, so
        // no search across the junction is made.
        if ((s.mFlags & RoadFormat::kSideRoute) != 0) {
            mSideRoutes[number] = s.mRoadIndex;
            continue;
        }
        // The other way on from the junction: across a connector, the
        // through road the race enters there, marked as a side route.
        for (unsigned k = 0; k < junction->mNumSegments; ++k) {
            // The loop does not stop at a match: if several connectors lead to a fitting road, the
            // last one in the junction's order is kept.
            const WRoadSegment& x = WRoadNetwork::GetSegment(junction->mSegmentIndex[k]);
            if (!x.IsConnector()) continue;
            const WRoadNode& far = WRoadNetwork::GetSegmentOppNode(x, *junction);
            const WRoadSegment* d = WRoadNetwork::GetNextDriveSegment(far, -1);
            if (d != nullptr && (d->mFlags & kRaceSide) == kRaceSide && !WRoadNetwork::WithTheRace(*d, far))
                mSideRoutes[number] = d->mRoadIndex;
        }
    }
    for (const short road : mSideRoutes) mHasSideRoutes = mHasSideRoutes || road >= 0;
}

// Pairs shortcuts whose side routes face each other across a junction. It looks roads up in
// mSideRoutes, so ResolveRuntimeShortcutData has to run first. Say road 12 is the side route of
// shortcut 0 and road 31 that of shortcut 2: when the end piece of road 12 has a crosscut leading
// to road 31, entry 0 becomes 2.
void GRaceStatus::LinkSideRoutes() {
    if (WRoadNetwork::fSegments == nullptr) return;
    constexpr u16 kRaceSideEnd = kRaceSide | RoadFormat::kBranchEnd;
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = WRoadNetwork::fSegments[i];
        if ((s.mFlags & kRaceSideEnd) != kRaceSideEnd) continue;
        const WRoadNode* junction = BranchJunction(s);
        if (junction == nullptr || !HasRoad(s)) continue;
        const int b = GetSideRouteShortcutNumber(s.mRoadIndex);
        // 255 comes back for a road that is no shortcut's side route, and this range test drops it
        // before it can be used as an index.
        if (b >= kMaxShortcuts) continue;
        const WRoadNode* across = WRoadNetwork::HasCrosscut(*junction);
        if (across == nullptr) continue;
        const WRoadSegment* d = WRoadNetwork::GetNextDriveSegment(*across, -1);
        if (d == nullptr || (d->mFlags & kRaceSide) != kRaceSide || !HasRoad(*d)) continue;
        const int k = GetSideRouteShortcutNumber(d->mRoadIndex);
        // One direction is written per end piece. The opposite entry is filled when the other
        // road's own end piece comes up in the loop and leads back here.
        if (k < kMaxShortcuts) mShortcutPairs[b] = u8(k);
    }
}

// Logs changes and nothing else: mRacerShortcut and mRacerSideRoute hold what was last reported
// for each racer, and a line is printed when the new number differs. Without side routes in the
// race it returns at once, so shortcuts are not reported then either.
void GRaceStatus::ReportSideRoutesTaken() {
    if (!mHasSideRoutes || !WRoadNetwork::fValid) return;
    // One navigator placed afresh at each car: nothing allocated per tick.
    static WRoadNav sNav;
    for (int i = 0; i < mRacerCount; ++i) {
        ISimable* car = mRacers[i].GetSimable();
        if (car == nullptr) continue;
        UMath::Vector3 v;
        car->GetLinearVelocity(v);
        const float speed = UMath::fpu::Length(v);
        // The test also keeps the division by speed below away from zero, and written this way
        // round it skips a speed that is not a number.
        if (!(speed > 1.0f)) continue; // standing, a car keeps the road it had
        // The navigator is shared by all cars, so its type, path type and filter are set again
        // before each placing.
        sNav.fNavType = WRoadNav::kTypeDirection;
        sNav.SetPathType(WRoadNav::kPathRacer);
        sNav.fRaceFilter = WRoadNetwork::fValidRaceFilter;
        sNav.InitAtPoint(car->GetPosition(), UMath::Vector3{v.x / speed, v.y / speed, v.z / speed}, false, 1.0f);
        // A car the navigator cannot place counts as being on no shortcut, so losing the road is
        // logged as leaving it.
        const int cut = sNav.fValid ? sNav.GetShortcutNumber() : 255;
        // A car going straight from shortcut 1 to shortcut 2 gets one line, that it drives 2; the
        // leaving line is for a change to none.
        if (cut != mRacerShortcut[i]) {
            if (cut != 255)
                OSReport("race: racer %d \"%s\" drives shortcut %d at %.1f s\n", i, mRacers[i].GetName(), cut,
                         double(GetRaceTimeElapsed()));
            else
                OSReport("race: racer %d \"%s\" leaves shortcut %d at %.1f s\n", i, mRacers[i].GetName(),
                         int(mRacerShortcut[i]), double(GetRaceTimeElapsed()));
            // Stored after the report, because the leaving line prints the number the racer had
            // before.
            mRacerShortcut[i] = u8(cut);
        }
        const int n = sNav.fValid ? sNav.GetSideRouteShortcutNumber() : 255;
        if (n == mRacerSideRoute[i]) continue;
        mRacerSideRoute[i] = u8(n);
        if (n != 255)
            OSReport("race: racer %d \"%s\" is on the side route of shortcut %d (road %d) at %.1f s\n", i,
                     mRacers[i].GetName(), n, int(mSideRoutes[n]), double(GetRaceTimeElapsed()));
        else
            OSReport("race: racer %d \"%s\" is on no side route at %.1f s\n", i, mRacers[i].GetName(),
                     double(GetRaceTimeElapsed()));
    }
}

// Writes both directions at once, unlike LinkSideRoutes. If either number is out of range nothing
// changes.
void GRaceStatus::SetShortcutPair(int a, int b) {
    if (a < 0 || a >= kMaxShortcuts || b < 0 || b >= kMaxShortcuts) return;
    mShortcutPairs[a] = u8(b);
    mShortcutPairs[b] = u8(a);
}

// Lays one route from the start through the checkpoints to the finish and keeps it in mRaceRoute.
// The old race's marks are cleared before the parameters are checked, so a call without parameters
// still leaves the roads without a race.
bool GRaceStatus::LayRaceOnRoads() {
    WRoadNetwork::ResetRaceSegments();
    GRaceParameters* p = mRaceParameters;
    if (p == nullptr) return false;
    UMath::Vector3 start, startDirection;
    p->GetStartPosition(start);
    p->GetStartDirection(startDirection);
    // Set-up time only: the goals are gathered once per race.
    std::vector<UMath::Vector3> goals, directions;
    for (unsigned i = 0; i < p->GetNumCheckpoints(); ++i) {
        const GTrigger* t = p->GetCheckpoint(i);
        // A missing checkpoint is left out of both lists, which keeps goals and directions in
        // step, index for index.
        if (t == nullptr) continue;
        goals.push_back(t->GetPosition());
        directions.push_back(t->GetDirection());
    }
    // The finish has to be the last goal. Without a finish line the route ends at the last
    // checkpoint.
    if (p->HasFinishLine()) {
        UMath::Vector3 finish, finishDirection;
        p->GetFinishPosition(finish);
        p->GetFinishDirection(finishDirection);
        goals.push_back(finish);
        directions.push_back(finishDirection);
    }
    // The navigator is made once and laid anew for later races. It exists whenever this function
    // returns true, which SetUpRaceOnRoads relies on when it dereferences it.
    if (mRaceRoute == nullptr) mRaceRoute = new WRoadNav();
    return WRoadNetwork::LayRaceRoute(start, startDirection, goals.data(), directions.data(), int(goals.size()), *mRaceRoute);
}

namespace {

// The start line and every checkpoint in the world, each referenced once by the race.
void ActivateRaceVolumes(GRaceParameters& race) {
    // The line is the race's finish trigger. Each call of this function adds another reference to
    // it and to the checkpoints, so one set-up should make one call.
    if (GTrigger* line = race.GetFinishTrigger()) {
        line->AddActivationReference();
        const UMath::Vector3 size = line->GetDimensions();
        OSReport("race set-up: start line %08x at (%.2f, %.2f, %.2f), %.1f x %.1f x %.1f\n", line->GetCollection(),
                 line->GetPosition().x, line->GetPosition().y, line->GetPosition().z, size.x, size.y, size.z);
    }
    unsigned volumes = 0;
    for (unsigned i = 0; i < race.GetNumCheckpoints(); ++i)
        if (GTrigger* t = race.GetCheckpoint(i)) {
            t->AddActivationReference();
            ++volumes;
        }
    OSReport("race set-up: %u of %u checkpoint volumes in the world\n", volumes, race.GetNumCheckpoints());
}

// What the roads became: the route's segments in driving order, the shortcut
// road's number, and the segments off the race a barrier cuts.
void ReportRaceRoads(const WRoadNav& route) {
    char line[1024];
    int at = bSNPrintf(line, int(sizeof line), "race set-up: route of %d segments:", route.fNumPathSegments);
    // The last 8 bytes are held back: a space, five digits and the terminator take 7. A route too
    // long for the buffer is cut short in the log, and a negative result from the formatter ends
    // the loop.
    for (int k = 0; k < route.fNumPathSegments && at >= 0 && at < int(sizeof line) - 8; ++k)
        at += bSNPrintf(line + at, int(sizeof line) - at, " %d", int(route.fPathSegments[k]));
    OSReport("%s\n", line);
    int forward = 0, onRace = 0;
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = WRoadNetwork::fSegments[i];
        if ((s.mFlags & RoadFormat::kRace) == 0) continue;
        ++onRace;
        forward += (s.mFlags & RoadFormat::kRaceForward) != 0 ? 1 : 0;
    }
    OSReport("race set-up: %d race segments, %d drawn the way the race runs\n", onRace, forward);
    const int shortcut = WRoadNetwork::FindNonRaceShortcutSegment();
    if (shortcut >= 0)
        OSReport("race set-up: shortcut road %d has number %d\n", int(WRoadNetwork::fSegments[shortcut].mRoadIndex),
                 WRoadNetwork::GetSegmentShortcutNumber(WRoadNetwork::fSegments[shortcut]));
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = WRoadNetwork::fSegments[i];
        // Passing true counts drive-through barriers as well; the call with false below then tells
        // the closed ones apart.
        if (!s.CrossesBarrier(true)) continue;
        OSReport("race set-up: segment %d of road %d crosses a %s barrier%s\n", i, int(s.mRoadIndex),
                 s.CrossesBarrier(false) ? "closed" : "drive-through",
                 (s.mFlags & RoadFormat::kRace) != 0 ? " on the race" : "");
    }
}

} // namespace

// ---- Race length ----------------------------------------------------------------------

void GRaceStatus::SetPathDistanceAtNodes(const RaceLeg& leg, float start, float wrap) {
    if (leg.mSegments.empty() || WRoadNetwork::fSegments == nullptr) return;
    const auto scaled = [](const WRoadSegment& s) {
        const bool road = s.mRoadIndex >= 0 && s.mRoadIndex < WRoadNetwork::fNumRoads && WRoadNetwork::fRoads != nullptr;
        // The scale is held in 256ths: 256 leaves the length alone, and 384 makes a 100 m segment
        // count as 150 m. A scale of zero falls back to 1, so a segment does not lose its length.
        const float scale = road ? float(WRoadNetwork::fRoads[s.mRoadIndex].mRaceDistanceScale) / 256.0f : 1.0f;
        return s.GetLength() * (scale > 0.0f ? scale : 1.0f);
    };
    // With a wrap of 1000, 1300 becomes 300. std::fmod keeps the sign, so a distance of -20 stays
    // -20.
    const auto wrapped = [wrap](float d) { return wrap > 0.0f ? std::fmod(d, wrap) : d; };
    const int first = leg.mSegments[0];
    if (first >= WRoadNetwork::fNumSegments) return;
    const WRoadSegment& s0 = WRoadNetwork::fSegments[first];
    // Steps back from the starting point to the node behind it. At a quarter of a 200 m segment
    // with a start of 950, that node gets 900.
    float d = wrapped(start - leg.mFraction * scaled(s0));
    int previous = s0.mNodeIndex[1 - leg.mDirection];
    SetNodeRaceDistance(u16(previous), d);
    for (const u16 index : leg.mSegments) {
        if (index >= WRoadNetwork::fNumSegments) break;
        const WRoadSegment& s = WRoadNetwork::fSegments[index];
        d = wrapped(d + scaled(s));
        // Picks the end other than the node just left, so it does not matter which way the segment
        // was drawn.
        const int next = s.mNodeIndex[0] == previous ? s.mNodeIndex[1] : s.mNodeIndex[0];
        SetNodeRaceDistance(u16(next), d);
        previous = next;
    }
}

namespace {
// The path the navigator found, as a leg: the first shortcut it takes too.
GRaceStatus::RaceLeg LegOf(const WRoadNav& nav, float length) {
    GRaceStatus::RaceLeg leg;
    leg.mLength = length;
    const int count = nav.fPathSegments != nullptr ? nav.fNumPathSegments : 0;
    leg.mSegments.assign(nav.fPathSegments, nav.fPathSegments + (count > 0 ? count : 0));
    // Direction and fraction describe the navigator's place on its own segment, so they are taken
    // over only when the path begins on that segment. Otherwise the leg keeps its defaults.
    if (!leg.mSegments.empty() && nav.fSegmentInd == leg.mSegments[0]) {
        leg.mDirection = nav.fHeadingEnd != 0 ? 1 : 0;
        leg.mFraction = nav.fSegmentParam;
    }
    for (const u16 index : leg.mSegments) {
        if (index >= WRoadNetwork::fNumSegments) break;
        const WRoadSegment& s = WRoadNetwork::fSegments[index];
        if ((s.mFlags & RoadFormat::kShortcut) != 0) {
            leg.mShortcut = WRoadNetwork::GetSegmentShortcutNumber(s);
            break;
        }
    }
    return leg;
}
} // namespace

// Returns the road length from one point to another, measured on the last way found, or the
// straight line when no way was found at all. On the way it marks the race segments and gives
// their nodes distances. The closing arguments serve the start's stretch of a loop.
float GRaceStatus::DetermineRaceSegmentLength(const UMath::Vector3* positions, const UMath::Vector3* directions, int from,
                                              int to, float distanceSoFar, float closingLength, bool closing) {
    const UMath::Vector3& a = positions[from];
    const UMath::Vector3& b = positions[to];
    const float straight = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    if (WRoadNav::fPathFinder == nullptr || !WRoadNetwork::fValid) {
        mRouteStatus |= kRouteNoPath;
        return straight;
    }
    // Every shortcut a way takes is forbidden for the next search, until a
    // way without one is found: its length is the stretch's, and every way
    // found gives its nodes race distances, so a car on a shortcut has them too.
    char allowed[kMaxShortcuts];
    std::fill(std::begin(allowed), std::end(allowed), char(1));
    std::vector<RaceLeg> legs;
    float length = straight;
    bool found = false;
    // One search more than there are shortcuts: even if each search but the last uses up a
    // different shortcut, one is left with all of them forbidden.
    for (int search = 0; search <= kMaxShortcuts; ++search) {
        WRoadNav nav;
        nav.SetPathType(WRoadNav::kPathRaceRoute);
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.fNoConnectors = true;
        nav.InitAtPoint(a, directions[from], true, 1.0f);
        // The allowed table is what makes the searches differ; the starting point, goal and
        // directions are the same each time.
        found = nav.fValid && nav.FindPathNow(&b, &directions[to], allowed);
        if (!found) break;
        // Each way is marked, not just the one that gives the length. ResolveRuntimeShortcutData
        // finds shortcut roads through these marks.
        WRoadNetwork::AddRaceSegments(nav);
        legs.push_back(LegOf(nav, nav.GetPathDistanceRemaining(false)));
        length = legs.back().mLength;
        const int shortcut = legs.back().mShortcut;
        if (shortcut >= kMaxShortcuts) break;
        allowed[shortcut] = 0;
        if (closing) mRouteStatus |= kRouteClosingShortcut;
    }
    // This also happens when an earlier search succeeded and a later one, with shortcuts
    // forbidden, did not. The length of the last way found is still returned.
    if (!found) mRouteStatus |= kRouteNoPath;
    if (legs.empty()) return straight;
    // Done after the searches because a closing leg is placed by the final length. Say the lap is
    // 1000, the line to the first checkpoint 300 and the start to that checkpoint 350: the start
    // gets 1000 + 300 - 350 = 950, 50 m before the line, and the checkpoint 1300, wrapped to 300.
    for (const RaceLeg& leg : legs)
        SetPathDistanceAtNodes(leg, distanceSoFar + (closing ? closingLength - length : 0.0f), closing ? distanceSoFar : 0.0f);
    return length;
}

// The arrays hold the start, the n checkpoints and the finish, so n + 2 points. Old route data,
// shortcut data and node distances are cleared first, so a call refused for its size leaves an
// empty route behind.
void GRaceStatus::DoDetermineRaceLength(int n, const UMath::Vector3* positions, const UMath::Vector3* directions,
                                        bool looping, int laps) {
    mRoute = GRaceRoute();
    ResetRuntimeShortcutData();
    mRouteStatus = 0;
    ClearNodeRaceDistances();
    const int points = n + 2;
    const int stretches = looping ? points : points - 1;
    if (n < 0 || stretches > GRaceRoute::kMaxSegments) return;
    mRoute.mSegmentCount = stretches;
    mRoute.mCheckpointCount = n;
    float total = 0.0f;
    // A loop measures the finish back to the first checkpoint first, so the
    // start's stretch (measured last) can be placed before the line.
    for (int i = 0; i < stretches; ++i) {
        int from = i;
        bool closing = false;
        // With three checkpoints a loop is measured from points 4, 1, 2, 3 and then 0, to points
        // 1, 2, 3, 4 and 1. The start's stretch comes last because its placing needs the whole lap
        // and the length stored for point 4.
        if (looping && i == 0) from = stretches - 1;
        else if (looping && i == stretches - 1) from = 0, closing = true;
        const int to = from % (points - 1) + 1;
        const float length = DetermineRaceSegmentLength(positions, directions, from, to, total,
                                                        closing ? mRoute.mSegmentLengths[points - 1] : 0.0f, closing);
        // Stored by starting point, not by order of measuring; the lap sums below depend on that.
        mRoute.mSegmentLengths[from] = length;
        total += length;
    }
    if (!looping) {
        mRoute.mRaceLength = mRoute.mFirstLapLength = mRoute.mLapLength = total;
        // Past the finish and before the start the roads are the race's too.
        ExtendRaceRoute(points, positions, directions, true, -1, false);
        ExtendRaceRoute(points, positions, directions, false, -1, false);
    } else {
        // The total holds both ways to the first checkpoint, and each lap uses one of them. With
        // 350 from the start, 300 from the finish and 700 for the rest, the total is 1350, a lap
        // 1000 and the first lap 1050. Three laps make 2 x 1000 + 1050 = 3050; a lap count below
        // one counts as one.
        mRoute.mLapLength = total - mRoute.mSegmentLengths[0];
        mRoute.mFirstLapLength = total - mRoute.mSegmentLengths[points - 1];
        mRoute.mRaceLength = mRoute.mLapLength * float(laps > 1 ? laps - 1 : 0) + mRoute.mFirstLapLength;
    }
    // Every way a stretch found is marked by now, shortcuts and their side routes too.
    ResolveRuntimeShortcutData();
    // Needs the side routes that the call before has just filled in.
    LinkSideRoutes();
    // A shortcut road the race does not use is not a route fault here: the
    // racers stop on a route fault, and the circuit's infield shortcut is
    // one no race of it takes.
}

// Walks a navigator in steps of 1.0 outwards from the finish, or backwards from the start, and
// marks the roads it enters as race roads. It stops on meeting a road already in the race, on
// losing the road or when its budget is spent.
void GRaceStatus::ExtendRaceRoute(int count, const UMath::Vector3* positions, const UMath::Vector3* directions,
                                  bool forward, int maxSteps, bool stopAtBudget) {
    if (count <= 0 || !WRoadNetwork::fValid || WRoadNetwork::fSegments == nullptr) return;
    const int at = forward ? count - 1 : 0;
    UMath::Vector3 direction = directions[at];
    // Turned round so that the navigator drives away from the race.
    if (!forward) direction = UMath::Vector3{-direction.x, -direction.y, -direction.z};
    WRoadNav nav;
    nav.SetPathType(WRoadNav::kPathRaceRoute);
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtPoint(positions[at], direction, true, 1.0f);
    if (!nav.fValid || nav.fSegmentInd < 0 || nav.fSegmentInd >= WRoadNetwork::fNumSegments) return;
    // maxSteps counts for the forward walk alone, where a negative value means the default; the
    // backward walk has its own fixed budget.
    const int budget = forward ? (maxSteps < 0 ? kEndOffsetSteps : maxSteps) : kStartOffsetSteps;
    const auto behind = [&nav] {
        const WRoadSegment& s = WRoadNetwork::fSegments[nav.fSegmentInd];
        return s.mNodeIndex[nav.fHeadingEnd != 0 ? 0 : 1];
    };
    float d0 = 0.0f;
    // Taken before the first step. The nodes reached going backwards share this one distance, or 0
    // when the node behind has none.
    if (!GetNodeRaceDistance(behind(), &d0)) d0 = 0.0f;
    const UMath::Vector3 none{0.0f, 0.0f, 0.0f};
    int segment = nav.fSegmentInd;
    // Connectors past the budget are followed to their end; a network of
    // nothing but connectors still stops.
    const int limit = budget + WRoadNetwork::fNumSegments * 1000;
    for (int step = 0; step < limit; ++step) {
        if (step >= budget &&
            (stopAtBudget || (WRoadNetwork::fSegments[segment].mFlags & RoadFormat::kConnector) == 0))
            break;
        const int8_t heading = nav.fHeadingEnd;
        nav.IncNavPosition(1.0f, none, 0.0f, true);
        if (!nav.fValid || nav.fSegmentInd < 0 || nav.fSegmentInd >= WRoadNetwork::fNumSegments) break;
        WRoadSegment& now = WRoadNetwork::fSegments[nav.fSegmentInd];
        if (nav.fSegmentInd != segment) {
            if ((now.mFlags & RoadFormat::kRace) != 0) {
                WRoadSegment& left = WRoadNetwork::fSegments[segment];
                // A connector that merely led back onto the race loses its race mark again.
                if ((left.mFlags & RoadFormat::kConnector) != 0) left.mFlags &= u16(~RoadFormat::kRace);
                break;
            }
            now.mFlags |= RoadFormat::kRace;
            // The race runs the way a forward walk heads, but against a backward one. A backward
            // walk heading for node 0 is thus on a segment the race drives from node 0 to node 1,
            // which is kRaceForward.
            const bool withTheRace = forward ? nav.fHeadingEnd != 0 : nav.fHeadingEnd == 0;
            if (withTheRace)
                now.mFlags |= RoadFormat::kRaceForward;
            else
                now.mFlags &= u16(~RoadFormat::kRaceForward);
            if (!forward) {
                const u16 ahead = now.mNodeIndex[nav.fHeadingEnd != 0 ? 1 : 0];
                float known;
                // Distances given by the measured stretches are kept; only nodes without one are
                // filled.
                if (!GetNodeRaceDistance(ahead, &known)) SetNodeRaceDistance(ahead, d0);
            }
            segment = nav.fSegmentInd;
        } else if (nav.fHeadingEnd != heading && (now.mFlags & RoadFormat::kRace) != 0) {
            // The navigator turned round on a race segment, so going on would retrace the road it
            // came by.
            break;
        }
    }
}

void GRaceStatus::DetermineRaceLength() {
    GRaceParameters* p = mRaceParameters;
    // Without a finish line nothing is measured, and mRoute keeps what it held.
    if (p == nullptr || !p->HasFinishLine()) return;
    const unsigned n = p->GetNumCheckpoints(); // at most sixteen
    // Slot 0 is the start, 1 to n the checkpoints and n + 1 the finish, the order
    // DoDetermineRaceLength counts on.
    UMath::Vector3 positions[GRaceParameters::kMaxCheckpoints + 2], directions[GRaceParameters::kMaxCheckpoints + 2];
    p->GetStartPosition(positions[0]);
    p->GetStartDirection(directions[0]);
    for (unsigned i = 0; i < n; ++i) {
        p->GetCheckpointPosition(i, positions[i + 1]);
        p->GetCheckpointDirection(i, directions[i + 1]);
    }
    p->GetFinishPosition(positions[n + 1]);
    p->GetFinishDirection(directions[n + 1]);
    DoDetermineRaceLength(int(n), positions, directions, p->GetIsLoopingRace(), p->GetNumLaps());
}

// Sets up the race in a fixed order: parameters, barriers, route, trigger volumes, lengths, race
// line. False means there was no race or its route could not be laid; in the second case the
// barriers and volumes have already been switched on.
bool GRaceStatus::SetUpRaceOnRoads(GRaceParameters* race) {
    SetRaceParameters(race);
    if (race == nullptr) return false;
    // A new race makes its HUDs, as a restarted one does: the last race's
    // results screen held their making, and with no pre-race matchup to end
    // nothing else would let them be made again.
    Sim::Call(Sim::gHudEventCalls.mSetShouldCreateHud);
    // The route search serves the route's legs: made after the road network when not yet there.
    if (WRoadNav::fPathFinder == nullptr) Sim::ActivityFactory::CreateInstance(UCrc32("PathFinder"), Sim::Param());
    // Cleared first, so that barriers enabled for the last race do not stay up beside the ones
    // this race names.
    Sim::Call(gRaceWorldCalls.mDisableAllBarriers);
    char name[64];
    for (unsigned i = 0; i < race->GetBarrierCount(); ++i)
        if (race->GetBarrierName(i, name, unsigned(sizeof name))) Sim::Call(gRaceWorldCalls.mEnableBarriers, name);
    const bool laid = LayRaceOnRoads();
    ActivateRaceVolumes(*race);
    if (!laid) {
        OSReport("race set-up: the race could not be laid on the roads\n");
        return false;
    }
    ReportRaceRoads(*mRaceRoute);
    // Has to follow LayRaceOnRoads, which resets the race segments and would wipe the marks made
    // here.
    DetermineRaceLength();
    OSReport("race set-up: %d stretches, lap %.1f m, first lap %.1f m, race %.1f m%s\n", mRoute.mSegmentCount,
             double(mRoute.mLapLength), double(mRoute.mFirstLapLength), double(mRoute.mRaceLength),
             (mRouteStatus & kRouteNoPath) != 0 ? ", a stretch without a road path" : "");
    for (int n = 0; n < kMaxShortcuts; ++n)
        if (mSideRoutes[n] >= 0)
            OSReport("race set-up: shortcut %d has the side route road %d, paired with %d\n", n,
                     int(mSideRoutes[n]), GetShortcutPair(n));
    // The AI drives the layout's race line; without one it makes do with the roads.
    const u32 layout = race->GetTrackLayout();
    // The leading colons pick the free function; the member of the same name would hide it.
    if (::SetupAIRaceLine(layout))
        OSReport("race set-up: race line of layout 0x%08x loaded, %u points\n", unsigned(layout),
                 unsigned(WRaceLine::s_instance->mBestLine.size()));
    else
        OSReport("race set-up: no race line for layout 0x%08x\n", unsigned(layout));
    // A missing race line or a stretch without a road path is logged but does not fail the set-up.
    return true;
}

// Loads the layout's race line as the set-up does, then has the players' cars work out their
// speeds along it. That second step runs whether or not the line was loaded; the result tells only
// about the loading.
bool GRaceStatus::SetupAIRaceLine() {
    GRaceParameters* race = GetRaceParameters();
    if (race == nullptr) return false;
    const bool loaded = ::SetupAIRaceLine(race->GetTrackLayout());
    for (IVehicle* car : IVehicle::GetList(VEHICLE_PLAYERS))
        if (IHumanAI* ai = UCOM::QueryInterface<IHumanAI>(car)) ai->CalculateBestLineSpeeds();
    return loaded;
}
