// The development circuit's world collision: per drivable section a pack of
// road strips (asphalt in the middle, kerbs at the edges, rumble strips on the
// inside of two corners, grass verges out to
// the barriers) and barriers along both sides, the dead-end spur's ground
// walled at its sides and along its barrier line, a barrier-only instance in a
// scenery group, the world map and one island listing every instance. Also
// the described road surface the tests compare the queries with.
#pragma once
#include "foundation/base/name_hash.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/track_builder.h"

#include <vector>

namespace kltools {

// Surface keys of the circuit's faces and barriers (simsurface collections).
constexpr uint32_t kSurfaceAsphalt = stringhash32("asphalt");
constexpr uint32_t kSurfaceKerb = stringhash32("kerb");
constexpr uint32_t kSurfaceGrass = stringhash32("grass");
// The rumble strips: the inside kerb of the first two segments of the first two corners.
constexpr uint32_t kSurfaceRumble = stringhash32("rumble_strip");
constexpr int kRumbleCorners = 2, kRumbleSegments = 2;
// Whether segment i's inside kerb is a rumble strip.
bool IsRumbleSegment(const std::vector<CircuitPoint>& points, int i);
constexpr float kKerbWidth = 1.5f; // inside the road width, at each edge (wide enough that 1/128 m steps tilt it little)
constexpr uint16_t kSceneryWallGroup = 1; // the barrier-only instance's scenery group

struct TrackCollision {
    GridMapSpec mMap;
    GridIslandChunkSpec mIsland;
    std::vector<CollisionPackSpec> mPacks; // pack number = its section's number
};

// The described road at segment i (point i to i + 1), fraction u along it and
// lateral offset s (left positive, metres from the centreline): simulation
// space position and upward unit normal.
struct RoadSample {
    float mX, mY, mZ;
    float mNX, mNY, mNZ;
};
RoadSample SampleRoad(const std::vector<CircuitPoint>& points, int segment, float u, float s);

TrackCollision BuildTrackCollision(const BuiltTrack& built);
// The pack chunk of a section, empty when the section has no pack.
std::vector<uint8_t> SectionCollisionChunks(const TrackCollision& collision, int section);

} // namespace kltools
