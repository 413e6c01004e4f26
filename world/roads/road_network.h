// The road network: the graph every driver, the route search and the race
// set-up navigate by, found in the track's world map when a simulation
// starts and used in place. Graph lookups, segment curves and points on
// them, and the lane queries of a node's profile.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/math/umath.h"
#include "world/roads/road_format.h"

struct UGroup;
class USpline;
class WRoadNav;
struct TrackPathBarrier;

// Where the network finds its map: filled by the world, which owns the map
// and knows the track; either may be empty (no map, no name).
struct WRoadNetworkSource {
    const UGroup* (*Map)();        // the world map's root group, or null
    const char* (*TrackName)();    // for the log; null or "" when unknown
};
extern WRoadNetworkSource gRoadNetworkSource;

class WRoadNetwork {
public:
    static WRoadNetwork* fgRoadNetwork; // the instance while initialised
    static const WRoadProfile* fProfiles;
    static const WRoadNode* fNodes;
    static WRoadSegment* fSegments; // run-time flag bits are edited in place
    static WRoad* fRoads;
    static int fNumProfiles, fNumNodes, fNumSegments, fNumRoads;
    static bool fValid;
    static bool fValidRaceFilter;
    static const WRoadProfile fInvalidProfile; // 64 zero bytes: no lanes

    // The simulation subsystem's start and stop. Init reads the map through
    // gRoadNetworkSource; a second Init before Shutdown changes nothing.
    static void Init();
    static void Shutdown();
    // Init's work on a given map. False, with the fault, when the map's road
    // group is refused; the network is then empty (fValid false, no tables).
    static bool Init(const UGroup* map, DataFault& fault);

    static const WRoadNode& GetNode(int index) { return fNodes[index]; }
    static WRoadSegment& GetSegment(int index) { return fSegments[index]; }
    static const WRoadProfile& GetProfile(int index) { return fProfiles[index]; }

    static void GetSegmentNodes(const WRoadSegment& segment, const WRoadNode* nodes[2]);
    static const WRoadNode& GetSegmentOppNode(const WRoadSegment& segment, const WRoadNode& node);
    static void GetSegmentEndPoints(const WRoadSegment& segment, UMath::Vector3& p0, UMath::Vector3& p1);
    static const WRoadProfile& GetSegmentProfile(const WRoadSegment& segment, int end);
    static bool GetSegmentProfiles(const WRoadSegment& segment, const WRoadProfile* profiles[2]);
    // The node's through road: its first attached non-connector segment other than excluded (-1: none).
    static WRoadSegment* GetNextDriveSegment(const WRoadNode& node, int excludedIndex);
    static bool IsDecisionNode(const WRoadNode* node);

    static void GetSegmentForwardVector(const WRoadSegment& segment, UMath::Vector3& out);
    // The segment's Bezier from its nodes and stored controls, whatever its curved flag.
    static void BuildSegmentSpline(const WRoadSegment& segment, USpline& out);
    static void GetPointOnSegment(const WRoadSegment& segment, float t, UMath::Vector3& out); // t clamped to 0..1
    // Between given end points (node positions or lane-shifted ones); t is not clamped.
    static void GetPointOnSegment(const UMath::Vector3& a, const UMath::Vector3& b, const WRoadSegment& segment, float t,
                                  UMath::Vector3& out);
    static void GetSegmentCurveStep(const UMath::Vector3& a, const UMath::Vector3& b, const WRoadSegment& segment, float t,
                                    UMath::Vector3& out);
    static void GetPointAndVecOnSegment(const WRoadSegment& segment, float t, UMath::Vector3& point,
                                        UMath::Vector3& vector);
    // The fraction of a..b at the point's projection (clamped to 0..1 when asked), with that point.
    static float GetLinePointIntersect(const UMath::Vector3& a, const UMath::Vector3& b, const UMath::Vector3& point,
                                       UMath::Vector3& closest, bool clamp);
    static float GetSegmentPointIntersect(const WRoadSegment& segment, const UMath::Vector3& point,
                                          UMath::Vector3& closest, bool clamp);
    // Refines a closest point along a curved segment by steps of step metres
    // (the navigators' search); returns the distance to the point.
    static float FindClosestOnSpline(const UMath::Vector3& point, UMath::Vector3& closest, float& t, float step,
                                     int segmentIndex);
    // The right-most entrance with traffic lanes of a junction, for lane numbering from the curb; -1 when none.
    static int GetRightMostTrafficEntrance(int nodeIndex, int segmentIndex);

    // Race marks. Init resolves barriers and shortcuts for whatever race
    // status exists and clears the race marks and the race filter.
    static void ResetRaceSegments();
    // Marks the path of a navigator in path mode as the race route and the way it runs.
    static void AddRaceSegments(const WRoadNav& nav);
    static void FlagSegmentRaceDirection(int a, int b);
    // The segment is on the race and the race leaves it through this node.
    static bool WithTheRace(const WRoadSegment& segment, const WRoadNode& node);

    // Shortcuts: the race's shortcut markers number the roads under them.
    static void ResetShortcuts();
    static void ResolveShortcuts();
    static void MarkShortcuts();
    static int FindNonRaceShortcutSegment(); // -1: none
    static int GetSegmentShortcutNumber(const WRoadSegment& segment);
    static int GetSideRouteShortcutNumber(const WRoadSegment& segment);

    // Barriers: the track's enabled barrier lines cut the segments they cross,
    // except those of the roads under the race's exemption markers.
    static constexpr int kMaxBarrierExemptions = 4;
    static int fBarrierExemptions[kMaxBarrierExemptions]; // road indices, -1: none
    static void ResetBarriers();
    static void ResolveBarriers();
    static bool SegmentCrossesBarrier(const WRoadSegment& segment, const TrackPathBarrier& barrier);

    // Lays a race on the roads: the routes (path type 7, the route search
    // run to completion) from the start through the goals in order, joined
    // into the route navigator's path and marked, then shortcuts and barriers
    // resolved and the race filter made valid. False, with the marks cleared,
    // when the start or a goal is off the roads, a leg finds no route, there
    // is no route search, or the whole exceeds a path.
    static bool LayRaceRoute(const UMath::Vector3& startPosition, const UMath::Vector3& startDirection,
                             const UMath::Vector3* goalPositions, const UMath::Vector3* goalDirections, int numGoals,
                             WRoadNav& route);

    // The far node of a crosscut between two side routes of the race, or null.
    static const WRoadNode* HasCrosscut(const WRoadNode& node);
};

// The through continuation when arriving on the given segment.
WRoadSegment* GetAttachedDirectionalSegment(const WRoadNode& node, int segmentIndex);
