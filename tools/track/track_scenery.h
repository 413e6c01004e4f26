// The sample track's scenery: per drivable section a scenery section placing
// the section's road pieces, trees, a sign, lamp posts with flare markers and
// a grandstand, and a trigger pack of drive-by spheres; for the track bundle
// the override infos, the groups and one weather region.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "tools/chunks/chunk_writer.h"

#include <string>
#include <vector>

namespace kltools {

struct CircuitPoint;
struct TrackPropPlacement;
struct TrackTriggerPlacement;

constexpr u32 kDriveByEventID = 0x10007;
constexpr int kSampleRaceSpecificSection = 2650;
// How near a car passes a tree or a grandstand to hear it go by: the drive-by
// spheres' sizes about the model (grown to the road's middle where they reach the road).
constexpr float kDriveByTreeRadius = 10.0f, kDriveByStandRadius = 12.0f;

// Appends the section's scenery and trigger pack to its chunks, keeping their alignment.
// roadRadius: how far the section's road pieces reach from the centre (their
// culling sphere and box); the props keep their own sizes.
// props: the track's knockable props; those of this section are placed as
// static instances (from kSampleFirstPropInstance) with their override assignments.
// triggers: the track's further drive-by triggers; those of this section join its pack.
// road: the circuit's road (render x-y) the trees, the sign, the lamp posts
// and the grandstand stay clear of, each moved straight out from the road
// where its place would stand on it; null leaves every place where the centre
// gives it.
struct RoadOutline {
    std::vector<bVector2> mCentre; // a closed loop
    std::vector<float> mHalfWidth; // per point
};
// The circuit's points as that road, in render space.
RoadOutline RoadOutlineOf(const std::vector<CircuitPoint>& points);
void AppendSectionScenery(std::vector<uint8_t>* chunks, int section, bVector2 centre, float roadRadius = 40.0f,
                          const std::vector<TrackPropPlacement>* props = nullptr,
                          const std::vector<TrackTriggerPlacement>* triggers = nullptr,
                          const RoadOutline* road = nullptr);
// The point moved straight out from the road until a model of the radius
// there stands a metre clear of its edge (unchanged when it does).
bVector2 ClearOfRoad(const RoadOutline& road, bVector2 at, float radius);
// How far the point is from the road's centreline; with halfWidth, the road's
// half width on the stretch nearest it.
float DistanceToCentreline(const RoadOutline& road, bVector2 at);
float DistanceToCentreline(const RoadOutline& road, bVector2 at, float* halfWidth);
// Where the section's two lamp posts stand: beside its centre, clear of the road.
void SampleLampPosts(const RoadOutline* road, bVector2 centre, float out[2][2]);
// With props, their override records follow the scenery's own.
void WriteTrackSceneryResident(ChunkWriter& w, int firstSection, const std::vector<TrackPropPlacement>* props = nullptr);

// The preculler fix script of the disc: for the development track (L6R) the
// cell of the grid is fixed (the preculler is not used there) and a second
// cell set and cleared again; a line for another track is to be ignored.
constexpr float kSamplePrecullerFix[3] = {49.0f, 3.0f, 0.0f}; // render space, at the grid
std::string SamplePrecullerScript();

} // namespace kltools
