// The road network as stored in the track's world map: a group 'RNgp' below
// the map's root with five tagged arrays (header, lane profiles, nodes,
// segments, roads), used in place in platform order (little-endian here).
// The runtime, the track builder's road writer and the fuzz seeds share this
// one definition.
#pragma once
#include "foundation/files/ugroup_format.h"

#include <cstddef>
#include <cstdint>

namespace RoadFormat {

constexpr uint32_t kTagGroup = UGroupFormat::Tag("RNgp");
constexpr uint32_t kTagHeader = UGroupFormat::Tag("RNhd");
constexpr uint32_t kTagProfiles = UGroupFormat::Tag("RNpf");
constexpr uint32_t kTagNodes = UGroupFormat::Tag("RNnd");
constexpr uint32_t kTagSegments = UGroupFormat::Tag("RNsg");
constexpr uint32_t kTagRoads = UGroupFormat::Tag("RNrd");
static_assert(kTagGroup == 0x524E6770 && kTagHeader == 0x524E6864 && kTagProfiles == 0x524E7066 &&
              kTagNodes == 0x524E6E64 && kTagSegments == 0x524E7367 && kTagRoads == 0x524E7264);

// Fixed-point units of the records, metres per unit.
constexpr float kLaneUnit = 100.0f / 8191.0f;          // lane width and offset, signed 14 bits
constexpr float kSegmentLengthUnit = 1000.0f / 65535.0f; // at most 1000 m
constexpr float kControlLengthUnit = 500.0f / 65535.0f;  // at most 500 m
constexpr float kRoadLengthUnit = 4000.0f / 65535.0f;    // at most 4000 m
constexpr float kDirectionUnit = 1.0f / 127.0f;
constexpr float kRaceScaleUnit = 1.0f / 256.0f; // 8.8 fixed point

constexpr unsigned kMaxLanes = 15;
constexpr unsigned kMaxNodeSegments = 7;
// Navigation cookies keep a segment index in 15 bits.
constexpr unsigned kMaxSegments = 32767;
constexpr uint8_t kNoShortcut = 255;

// Lane word: bits 0-3 type, 4-17 width, 18-31 offset (both signed 14 bits).
constexpr uint32_t kLaneTypeTraffic = 1;
inline unsigned LaneType(uint32_t word) { return word & 0xFu; }
inline int LaneWidthUnits(uint32_t word) { return int32_t(word << 14) >> 18; }
inline int LaneOffsetUnits(uint32_t word) { return int32_t(word) >> 18; }
inline uint32_t MakeLaneWord(unsigned type, int widthUnits, int offsetUnits) {
    return (type & 0xFu) | ((uint32_t(widthUnits) & 0x3FFFu) << 4) | ((uint32_t(offsetUnits) & 0x3FFFu) << 18);
}

// Segment flags; the run-time bits are stored clear and set while a race is prepared.
enum SegmentFlags : uint16_t {
    kConnector = 0x0001,
    kClosedToTraffic = 0x0002,
    kRaceForward = 0x0004, // run-time
    kBranchEnd = 0x0010,
    kOneWay = 0x0040,
    kShortcut = 0x0080, // run-time
    kCurved = 0x0100,
    kProfileReversed1 = 0x0200,
    kProfileReversed0 = 0x0400,
    kSideRoute = 0x0800,
    kCrossesBarrier = 0x1000,            // run-time
    kCrossesDriveThroughBarrier = 0x2000, // run-time
    kRace = 0x8000,                      // run-time
};

} // namespace RoadFormat

struct WRoadNetworkHeader {
    uint16_t mNumProfiles;
    uint16_t mNumNodes;
    uint16_t mNumSegments;
    uint16_t mNumIntersections; // the intersection records are not read
    uint16_t mNumRoads;
};
static_assert(sizeof(WRoadNetworkHeader) == 10 && offsetof(WRoadNetworkHeader, mNumRoads) == 8);

struct WRoadProfile {
    uint8_t mNumLanes;     // at most 15
    uint8_t mMiddleZone;   // backward lane count: lanes 0 .. this - 1 run backward
    uint8_t mUnread[2];
    uint32_t mLanes[RoadFormat::kMaxLanes];

    // Walks outward from the middle: backward lanes down from B - 1, forward up from B.
    int GetMiddleZone(bool reversed) const { return reversed ? mNumLanes - mMiddleZone : mMiddleZone; }
    int GetNthBackwardLane(int k) const;
    int GetNthForwardLane(int k) const;
    float GetRelativeLaneOffset(int lane, bool reversed) const; // metres, negative left of the middle zone
    int GetNumTrafficLanes(bool forward) const;
    int GetNthTrafficLane(int k, bool forward) const;
    int GetNthTrafficLaneFromCurb(int k, bool forward) const;
    unsigned GetLaneType(int lane) const { return RoadFormat::LaneType(mLanes[lane]); }
    float GetLaneWidth(int lane) const { return float(RoadFormat::LaneWidthUnits(mLanes[lane])) * RoadFormat::kLaneUnit; }
    float GetLaneOffset(int lane) const { return float(RoadFormat::LaneOffsetUnits(mLanes[lane])) * RoadFormat::kLaneUnit; }
};
static_assert(sizeof(WRoadProfile) == 64 && offsetof(WRoadProfile, mLanes) == 4);

struct WRoadNode {
    float mPosition[3]; // simulation space
    int16_t mIndex;
    int16_t mProfileIndex; // negative: no profile
    uint8_t mNumSegments;  // at most 7
    uint8_t mUnread;
    uint16_t mSegmentIndex[RoadFormat::kMaxNodeSegments];

    bool IsSegment(int segmentIndex) const;
};
static_assert(sizeof(WRoadNode) == 32 && offsetof(WRoadNode, mIndex) == 12 && offsetof(WRoadNode, mNumSegments) == 16 &&
              offsetof(WRoadNode, mSegmentIndex) == 18);

namespace UMath {
struct Vector2;
struct Vector3;
} // namespace UMath

struct WRoadSegment {
    uint16_t mNodeIndex[2];
    uint16_t mLength;      // kSegmentLengthUnit
    int16_t mRoadIndex;    // -1: no road
    int16_t mIndex;
    uint16_t mFlags;       // RoadFormat::SegmentFlags
    uint16_t mEndControlLength;   // kControlLengthUnit
    uint16_t mStartControlLength; // kControlLengthUnit
    int8_t mEndControl[3];   // 1/127; from node 1 back into the segment
    int8_t mStartControl[3]; // 1/127; from node 0 into the segment

    bool IsCurved() const { return (mFlags & RoadFormat::kCurved) != 0; }
    bool IsConnector() const { return (mFlags & RoadFormat::kConnector) != 0; }
    bool IsOneWay() const { return (mFlags & RoadFormat::kOneWay) != 0; }
    bool CrossesBarrier(bool driveThroughToo) const {
        return (mFlags & (driveThroughToo ? RoadFormat::kCrossesBarrier | RoadFormat::kCrossesDriveThroughBarrier
                                          : RoadFormat::kCrossesBarrier)) != 0;
    }
    bool IsProfileReversed(int end) const {
        return (mFlags & (end == 0 ? RoadFormat::kProfileReversed0 : RoadFormat::kProfileReversed1)) != 0;
    }
    float GetLength() const { return float(mLength) * RoadFormat::kSegmentLengthUnit; }
    void GetStartControl(UMath::Vector3& out) const;
    void GetEndControl(UMath::Vector3& out) const;
    void GetStartForwardVec(UMath::Vector3& out) const;
    void GetStartForwardVec(UMath::Vector2& out) const;
    void GetEndForwardVec(UMath::Vector3& out) const;
    void GetEndForwardVec(UMath::Vector2& out) const;
    void GetStartRightVec(UMath::Vector3& out) const;
    void GetEndRightVec(UMath::Vector3& out) const;
};
static_assert(sizeof(WRoadSegment) == 22 && offsetof(WRoadSegment, mFlags) == 10 &&
              offsetof(WRoadSegment, mEndControlLength) == 12 && offsetof(WRoadSegment, mEndControl) == 16 &&
              offsetof(WRoadSegment, mStartControl) == 19);

struct WRoad {
    uint16_t mRaceDistanceScale; // 8.8; written while a race is prepared
    uint16_t mLength;            // kRoadLengthUnit
    uint8_t mShortcut;           // kNoShortcut: none
    uint8_t mUnread;
    uint16_t mSpeechId;
};
static_assert(sizeof(WRoad) == 8 && offsetof(WRoad, mShortcut) == 4 && offsetof(WRoad, mSpeechId) == 6);
