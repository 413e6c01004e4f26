// Writes world collision pack chunks from plain descriptions: articles of
// triangle strips (vertices quantised to the stored 1/128 m steps about each
// strip's sphere) and barriers, instances and objects as stored, all in one
// 'Arti' group under the pack's root. Used by tests and the sample disc.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "tools/chunks/ugroup_writer.h"
#include "world/collision/collision_pack_format.h"

#include <array>
#include <cstdint>
#include <vector>


namespace kltools {

struct CollisionStripSpec {
    std::array<float, 3> mCentre{};             // instance space
    std::vector<std::array<float, 3>> mVertices; // instance space; at least 3
    uint16_t mFlags = 0;
    std::vector<uint16_t> mFaceSurfaces; // one per face (vertices - 2): surface index | face flags << 8
};

struct CollisionArticleSpec {
    uint16_t mNumber = 0;
    std::vector<CollisionStripSpec> mStrips;
    std::vector<WCollisionPackFormat::Barrier> mBarriers;
    std::vector<uint32_t> mSurfaceKeys;
};

struct CollisionPackSpec {
    uint32_t mPackNumber = 0;
    bool mWriteInstances = true; // false: no 'ci' entry at all
    bool mWriteObjects = true;   // false: no 'co' entry at all
    std::vector<WCollisionPackFormat::Instance> mInstances;
    std::vector<WCollisionPackFormat::Object> mObjects;
    std::vector<CollisionArticleSpec> mArticles;
};

// An article's bytes. Strip spheres get the smallest radius holding the strip;
// throws std::out_of_range when a vertex or a section leaves the stored ranges.
std::vector<uint8_t> WriteCollisionArticle(const CollisionArticleSpec& article);
// The chunk payload: the 16-byte header then the tree; the payload must start
// on a 16-byte boundary (WriteCollisionPackChunk sees to it).
std::vector<uint8_t> WriteCollisionPackPayload(const CollisionPackSpec& pack);
void WriteCollisionPackChunk(ChunkWriter& out, const CollisionPackSpec& pack);

// The world map: the grid's layout and its islands (chunk 0x3B800, headed like a pack).
struct GridMapSpec {
    float mOriginX = 0.0f, mOriginZ = 0.0f;
    float mCellSize = 1.0f;
    uint32_t mRows = 0, mColumns = 0;
    std::vector<WCollisionPackFormat::GridIsland> mIslands; // written as 'cl' + index
    std::vector<UGroupSpec> mGroups; // further groups below the map's root (the road network)
};
// One cell's ids by element kind.
struct GridNodeSpec {
    uint16_t mCell = 0; // row x map columns + column
    uint16_t mIsland = 0;
    std::array<std::vector<uint32_t>, WCollisionPackFormat::kNumElemTypes> mIds;
};
struct GridIslandChunkSpec {
    uint32_t mIslandNumber = 0;
    std::vector<GridNodeSpec> mNodes;
};
std::vector<uint8_t> WriteGridNodes(const std::vector<GridNodeSpec>& nodes);
void WriteWorldMapChunk(ChunkWriter& out, const GridMapSpec& map);
void WriteIslandChunk(ChunkWriter& out, const GridIslandChunkSpec& island);
// A world map of cells x cells square cells from (origin, origin) in x-z and
// its one island, every cell holding an empty record: a grid for volumes and
// props to be filed in.
void WriteOpenGrid(ChunkWriter& out, float origin, float cellSize, uint16_t cells);
// A world of one level square of ground and nothing else, for a set where a
// car must stand but no road is driven: the map (cells of 64 m about the
// square), its one island and the pack of one instance holding the square.
struct GroundPatchSpec {
    uint32_t mPackNumber = 1;
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f; // simulation space: the square's centre
    float mHalf = 8.0f;                    // m, half its side; at most 250 (the strips' stored range)
    uint32_t mSurfaceKey = 0;              // a simsurface collection's key
};
void WriteGroundPatch(ChunkWriter& out, const GroundPatchSpec& patch);
// Adds id (of kind) to every cell the x-z square of half size radius about (x, z) touches.
void AddToGridCells(const GridMapSpec& map, uint16_t island, std::vector<GridNodeSpec>& nodes, uint32_t kind,
                    uint32_t id, float x, float z, float radius);

} // namespace kltools
