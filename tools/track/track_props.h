// The sample circuit's knockable props: a row of traffic cones across the
// start straight (on whatever line the cars take through it) and a road sign
// beside the road in every other drivable section, and a barrel on the back
// straight, on the line the leaders run out of the first bend. Each stands as a static
// scenery instance of its section, with an override record in the track
// bundle and a spawner in its section's spawner pack.
#pragma once
#include "tools/track/event_writer.h"
#include "tools/track/track_builder.h"

#include <vector>

namespace kltools {

enum class TrackPropKind { kCone, kSign, kBarrel, kGantry };

struct TrackPropPlacement {
    int mSection;      // the drivable section that streams it
    TrackPropKind mKind;
    float mSim[3];     // simulation space, the prop's centre
    int mInstance;     // its static instance in the section's scenery
    int mOverride;     // its record in the track's override table
};

constexpr int kSampleConeRows = 2, kSampleConesPerRow = 5;
constexpr float kSampleConeRowsAt[kSampleConeRows] = {330.0f, 342.0f}; // metres along the straight, in its second section: the grid has spread out by then
// The barrel stands on the back straight's rise, on the outside of the road,
// where the leaders run on out of the first bend wide and one knocks it. It is
// off the centre line (4.2 m) a driver keeping to that line takes, and past
// the first 24 s of the race: the field has long left the start straight.
constexpr int kSampleBarrelPoint = 22; // the centreline point whose segment holds it
// Metres along that segment, and across it towards the circuit's outside
// (the left of the way the race runs).
constexpr float kSampleBarrelAt = 10.0f, kSampleBarrelAcross = 4.2f;
constexpr int kSampleFirstPropOverride = 2;  // after the scenery's own two records
constexpr int kSampleFirstPropInstance = 10; // after the scenery's own ten instances

// The start-light gantry stands on the start line (circuit point 0), this
// far beyond the road's left edge.
constexpr float kSampleGantryBeside = 1.5f;
// Its sequence's systems (named by these keys) and the seconds each light shows.
constexpr const char* kSampleStartLightSystem = "StartLight";
constexpr const char* kSampleGantryLampsSystem = "Lamps";
constexpr float kSampleStartLightStep = 1.0f;

std::vector<TrackPropPlacement> SampleTrackProps(const BuiltTrack& track);
// The barrel's centre in simulation space on the circuit of these points; false
// when the circuit is too short to hold it.
bool SampleBarrelPlace(const std::vector<CircuitPoint>& points, float sim[3]);

// The start straight's direction from circuit point 0 (simulation x and z, a
// unit vector) and its first segment's length; false for a track without one.
struct StartStraight {
    float mDX, mDZ, mLength;
};
bool FindStartStraight(const BuiltTrack& track, StartStraight* out);

// A drive-by trigger of the track, in the drivable section that streams it.
struct TrackTriggerPlacement {
    int mSection;
    TriggerDesc mTrigger; // render space
};
// Name hashes of the sample track's drive-by triggers (the sound's kinds 2 and 10).
constexpr u32 kDriveByLampPostHash = 0xF40A48EF, kDriveByOverpassHash = 0xF6D173D2;
// A tree's drive-by sphere, beside the road in every section (the sound's kind 1).
constexpr u32 kDriveByTreeHash = 0x001D5D4F;
constexpr float kSampleDriveBysAt[2] = {120.0f, 200.0f}; // metres along the start straight
// A lamp post beside the start straight and an overpass across it.
std::vector<TrackTriggerPlacement> SampleDriveByTriggers(const BuiltTrack& track);

// Writes the section's pack (nothing when it has no props) after the chunks already there.
void AppendSectionSpawnerPack(std::vector<uint8_t>* chunks, int section, const std::vector<TrackPropPlacement>& props);

} // namespace kltools
