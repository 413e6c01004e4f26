// WRoadNav: a position on the road network that advances by a distance along
// its own lane curve, chooses its way at nodes (traffic, direction or path),
// keeps and changes lanes between its band's edges and lays a cookie trail.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/math/uspline.h"
#include "world/roads/cookie_trail.h"
#include "world/roads/road_network.h"

#include <cstdint>

class AIVehicle;
class WRoadNav;

// The route search as navigators see it; null until one exists, and then
// FindPath answers false and allocates nothing.
class WRoadNavPathFinder {
public:
    virtual ~WRoadNavPathFinder() {}
    // True when the request was queued.
    virtual bool Submit(WRoadNav* nav, const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
                        const char* shortcutAllowances) = 0;
    virtual bool IsPending(const WRoadNav* nav) const = 0;
    virtual void Cancel(WRoadNav* nav) = 0;
    virtual void RunToCompletion() = 0;
};

class WRoadNav {
public:
    enum ENavType { kTypeNone = 0, kTypeTraffic = 1, kTypeDirection = 2, kTypePath = 3 };
    // What changes with it: barriers, shortcut decisions and the end of a found path.
    enum EPathType {
        kPathCop = 0,
        kPathTraffic = 1,
        kPathRacer = 2,
        kPathGPS = 3,
        kPathPlayer = 4,
        kPathRacerPlanned = 5,
        kPathChopper = 6,
        kPathRaceRoute = 7,
    };
    static constexpr int kMaxPathSegments = 510;
    static constexpr float kCookieSpacing = 3.0f; // metres
    static WRoadNavPathFinder* fPathFinder;

    WRoadNav();
    virtual ~WRoadNav();
    WRoadNav(const WRoadNav&) = delete;
    WRoadNav& operator=(const WRoadNav&) = delete;

    void Reset();
    void SetVehicle(AIVehicle* vehicle);
    void SetPathType(EPathType type) { fPathType = type; }

    // Placement; each sets fValid.
    void InitAtPoint(const UMath::Vector3& point, const UMath::Vector3& direction, bool zeroOffset,
                     float directionWeight);
    void InitAtSegment(int segment, float parameter, const UMath::Vector3& point, const UMath::Vector3& direction,
                       bool zeroOffset);
    void InitAtSegment(int segment, int8_t lane, float parameter);
    void InitAtPath(const UMath::Vector3& point, bool zeroOffset);
    void InitFromOtherNav(const WRoadNav& other, bool reverse);

    // Advance by distance metres; direction is the wanted way at junctions
    // (in direction mode a zero vector follows the segment's exit). The float is unused.
    void IncNavPosition(float distance, const UMath::Vector3& direction, float, bool noShortcuts);
    void Reverse();
    bool IsWrongWay() const;

    // Paths: the route search writes them.
    bool FindPath(const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
                  const char* shortcutAllowances);
    bool FindPathNow(const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
                     const char* shortcutAllowances);
    bool FindingPath() const;
    void CancelPathFinding();
    bool OnPath() const;
    bool IsSegmentInPath(int segment) const;
    float GetPathDistanceRemaining(bool weighted) const;
    // Writes a path (at most kMaxPathSegments, the rest dropped), making the array if needed.
    void SetPath(const uint16_t* segments, int count);
    uint16_t* GetPathSegments() const { return fPathSegments; }
    int GetNumPathSegments() const { return fNumPathSegments; }
    void SetPathGoal(int segment, float parameter);

    int GetRoadSpeechId() const;
    int GetShortcutNumber() const;
    int GetSideRouteShortcutNumber() const;
    int FirstShortcutInPath() const; // 255 outside path mode or without a shortcut on the path
    // Whether to take shortcut n: decided and taken are masks by shortcut
    // number (0-31), either may be null; they are written only when given.
    bool MakeShortcutDecision(int n, uint32_t* decided, uint32_t* taken) const;
    // The chance a driver of the given skill (0..1) takes the race's shortcut n.
    static float ShortcutChance(int n, float skill);
    bool RespectDriveThroughBarriers() const;

    // The best segment near a point (-1: none within 160 m that passes the filters).
    int FindClosestSegmentInd(const UMath::Vector3& point, const UMath::Vector3& direction, float weight,
                              UMath::Vector3& onSegment, float& parameter) const;
    static float FindClosestOnSpline(const UMath::Vector3& point, UMath::Vector3& closest, float& t, float step,
                                     int segment) {
        return WRoadNetwork::FindClosestOnSpline(point, closest, t, step, segment);
    }

    // Lanes and curves.
    void DetermineVehicleHalfWidth();
    bool IsDrivable(int laneType) const;
    bool IsSelectable(int laneType) const;
    void SetBoundPos(const WRoadSegment& segment, float offset, bool start);
    void SetStartEndPos(const WRoadSegment& segment, float startOffset, float endOffset);
    void SetControlPos(const WRoadSegment& segment, bool start);
    void SetStartEndControls(const WRoadSegment& segment);
    void RebuildSplines(const WRoadSegment& segment);
    void EvaluateSplines(const WRoadSegment& segment);
    void SetLaneOffset(float offset);
    void ChangeLanes(float target, float distance);
    bool UpdateLaneChange(float distance);
    void SnapToSelectableLane();
    float SnapToSelectableLane(float offset) const;
    float SnapToSelectableLane(float offset, int segment, int8_t end) const;
    using LaneTest = bool (WRoadNav::*)(int) const;
    float SnapToLaneWithTest(float offset, int segment, int8_t end, LaneTest test) const;
    void InitLaneOffset(const UMath::Vector3& point);

    // Cookie trail.
    void SetCookieTrail(bool on);
    void SetCookieTrail(NavCookieTrail* trail); // owned from now on; detach (null) before a lender frees it
    void ClearCookieTrail();
    void ResetCookieTrail();
    void UpdateCookieTrail(float spacing);
    int ClosestCookieAhead(const UMath::Vector3& point, const NavCookie* cookies, int count) const;
    bool IsPointInCookieTrail(const UMath::Vector3& point, float margin) const;
    bool IsSegmentInCookieTrail(int segment, bool whole) const;
    // From the car's body; both arguments are unused.
    void UpdateOccludedPosition(bool, bool);
    // The same at a given car position (x, z).
    void UpdateOccludedPosition(const UMath::Vector3& carPosition);
    const NavCookieTrail* GetCookieTrail() const { return fCookieTrail; }

    // State, in the record's order.
    bool fTrailRestarted;
    int fLookAheadCookie;
    int fOccludedCookieIndex;
    NavCookieTrail* fCookieTrail; // owned
    NavCookie fOccludedCookie;
    float fOffRoadDistance;
    bool fValid;
    bool fRaceFilter;
    bool fNoConnectors;
    bool fCookieTrailOn;
    int fNavType;
    EPathType fPathType;
    int fLaneType; // row of the lane masks, 0-7
    AIVehicle* fVehicle;
    float fVehicleHalfWidth;
    int8_t fHeadingEnd;
    int16_t fSegmentInd;
    float fSegmentParam;
    float fCurvature;
    UMath::Vector3 fPosition;
    UMath::Vector3 fLeftPosition, fRightPosition;
    UMath::Vector3 fForwardVector;
    UMath::Vector3 fStartPos, fEndPos, fStartControl, fEndControl;
    UMath::Vector3 fLeftStartPos, fLeftEndPos, fLeftStartControl, fLeftEndControl;
    UMath::Vector3 fRightStartPos, fRightEndPos, fRightStartControl, fRightEndControl;
    USpline fSpline, fLeftSpline, fRightSpline;
    float fSplineLength;
    bool fDeadEnd;
    int8_t fTrafficLane;
    float fLaneOffset, fFromLaneOffset, fToLaneOffset, fLaneChangeDist, fLaneChangeInc;
    bool fPathGoalReached;
    uint16_t fPathGoalSegment; // 0xFFFF: none
    float fPathGoalParam;
    int fNumPathSegments;
    uint16_t* fPathSegments; // kMaxPathSegments entries from the general heap, owned

private:
    struct Choice {
        int mSegment;
        int mHeadingEnd;
        float mLaneOffset;
        bool mNewBounds;
    };
    void PrivateIncNavPosition(float distance, const UMath::Vector3& direction, bool noShortcuts);
    Choice GetNextOffset(const UMath::Vector3& direction, bool noShortcuts);
    Choice GetNextTraffic(const UMath::Vector3& direction);
    bool WalkAccepts(int first, const WRoadNode& from, const UMath::Vector3& d, float target, float best,
                     bool pathEnded, bool noShortcuts, float& worst) const;
    bool RaceFiltered() const { return fRaceFilter && WRoadNetwork::fValidRaceFilter; }
    bool TrailOn() const { return fCookieTrailOn && fCookieTrail != nullptr; }
    void DropCookie(float spacing);
    void RebuildAll(const WRoadSegment& segment);
};
