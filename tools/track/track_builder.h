// The track builder: turns a text description of a closed circuit into the
// development track bundle's tables (drivable sections cut along the
// centreline, their visible lists, streaming zones, barriers, markers and
// boxes). The description is in simulation space; the data is written in
// render space, converted with the runtime's CoordSys.
#pragma once
#include "tools/track/track_data_writer.h"
#include "tools/track/visible_section_writer.h"

#include <string>
#include <vector>

namespace kltools {

struct CircuitPoint {
    float mX, mZ;     // simulation space, metres
    float mHeight;    // above the ground plane (simulation y)
    float mWidth;     // road width
    float mBanking;   // degrees
};

struct TrackBuildOptions {
    int mTrackNumber = 6000;
    int mNumSections = 8; // A1 upward
    float mOutlineMargin = 2.0f;  // metres beyond the road edge still inside a section
    float mBarrierMargin = 3.0f;  // metres beyond the road edge
    int mGridSlots = 8;
    std::string mBarrierGroup = "BARRIER_CIRCUIT";
    // A test disc's: the development start marker parked half way down the
    // dead-end spur, facing back out to the loop, in place of on grid slot 0.
    bool mSkipFEStartOnSpur = false;
    // The second track's: a shortcut across the first bend's inside, with the
    // bend as its side route, and a barrier across the shortcut for a race to close.
    bool mSideRoute = false;
};

// The barrier group across the bend's shortcut, and how far it reaches either
// side of the shortcut's centreline: within the shortcut's 8 m road and short
// of the bend's own segments.
constexpr const char* kBendShortcutBarrierGroup = "BARRIER_BEND_SHORTCUT";
constexpr float kBendShortcutBarrierHalfLength = 2.0f;

struct BuiltTrack {
    VisibleSectionsSpec mVisible;
    std::vector<ZoneSpec> mZones;
    std::vector<BarrierSpec> mBarriers;
    std::vector<MarkerSpec> mMarkers;
    std::vector<TrackOBB> mBoxes;
    std::vector<int> mSegmentSection; // the section each centreline segment (point i to i + 1) was cut into
    std::vector<CircuitPoint> mPoints; // the description built
    bool mSideRoute = false;           // the roads have the bend's shortcut and its side route
};

// "point x z height width banking" lines; '#' starts a comment. Returns false
// with "line N: fault" in error.
bool ParseCircuit(const std::string& text, std::vector<CircuitPoint>* out, std::string* error);
bool BuildCircuit(const std::vector<CircuitPoint>& points, const TrackBuildOptions& options, BuiltTrack* out,
                  std::string* error);
void WriteBuiltTrack(ChunkWriter& w, const BuiltTrack& track);

// Names of the markers the builder writes.
constexpr const char* kGridMarkerName = "StartGrid";
constexpr const char* kSkipFEStartMarkerName = "SkipFEStartPosition";
constexpr const char* kCrowdMarkerName = "CrowdCharacter"; // spectators' places beside the start straight
constexpr int kCrowdMarkers = 10;
constexpr const char* kRespawnMarkerName = "Respawn";
// On the spur, half a car's length short of the wall along its barrier line,
// in its corner with the forward side wall, facing the wall: where a car is
// started nose against that wall, with no room to turn toward the loop's way.
constexpr const char* kSpurWallMarkerName = "SpurWall";
// The pit entry's dynamic-region zone: a square this many metres either way
// of the service road's junction with the loop.
constexpr float kPitEntryZoneHalfSize = 20.0f;
// The sub-type (first data word) of a dynamic-region zone open to the sky.
constexpr u32 kOpenRegionSubType = 1;
// The development circuit's back-straight tunnel: a track-path zone of the
// covered kind the sound hears as a tunnel.
constexpr u32 kTunnelZoneKind = 3;
constexpr float kBackStraightTunnelLength = 120.0f;

} // namespace kltools
