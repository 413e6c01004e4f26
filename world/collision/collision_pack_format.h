// Stored layout of the world collision packs streamed with the track
// sections: the chunk ids, the tags of the pack's tree, and the records used
// in place (instances, objects, articles with their strip spheres, strips and
// barriers). Header-only, shared by the runtime and the tools/ pack writer.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/files/ugroup_format.h"

#include <cstddef>
#include <cstdint>

namespace WCollisionPackFormat {
constexpr uint32_t kChunkWorldMap = 0x0003B800u;
constexpr uint32_t kChunkCollisionPack = 0x0003B801u;
constexpr uint32_t kChunkIsland = 0x0003B802u;

constexpr uint32_t kMaxPacks = 2700; // pack numbers 0 to 2,699
constexpr uint32_t kFirstRunTimeId = 0x8000;

constexpr uint32_t kTagArti = UGroupFormat::Tag("Arti");
constexpr uint32_t kTagInstances = 0x63690000u; // 'c', 'i', 0, 0
constexpr uint32_t kTagObjects = 0x636F0000u;   // 'c', 'o', 0, 0
constexpr uint32_t kTagArticleBase = 0x63610000u; // 'c', 'a' and the article number
constexpr uint32_t ArticleTag(uint32_t number) { return kTagArticleBase | (number & 0xFFFFu); }

// Instance flags: either bit says the up axis is tilted, so row 1 is computed.
constexpr uint16_t kInstanceTiltMask = 0x0003;
constexpr uint16_t kExclusionBits = 0x00C0; // instance flags and barrier flag byte
constexpr uint8_t kBarrierTwoSided = 0x10;

// Strip vertex word meanings: vertex 0 the count, vertex 1 the strip flags,
// vertex i + 2 face i's surface (byte 0 surface index, byte 1 face flags).
constexpr float kStripUnit = 1.0f / 128.0f;  // metres per vertex step
constexpr float kSphereRadiusUnit = 0.0625f; // metres per radius step
constexpr uint32_t kMinStripVertices = 3;

struct StripVertex {
    int16_t mX, mY, mZ; // relative to the strip sphere's centre
    uint16_t mWord;
};
static_assert(sizeof(StripVertex) == 8);

struct StripSphere {
    float mCentre[3];
    uint16_t mRadius;      // sixteenths of a metre
    uint16_t mStripOffset; // bytes from the start of the strip section
};
static_assert(sizeof(StripSphere) == 16 && offsetof(StripSphere, mStripOffset) == 14);

struct Barrier {
    float mP0[3];
    uint8_t mSurface; // index into the article's surface table
    uint8_t mFlags;   // exclusion bits, two-sided, query-mask bits
    uint8_t mUnused[2];
    float mP1[3];
    float mInvLength; // 1 / x-z length
};
static_assert(sizeof(Barrier) == 32 && offsetof(Barrier, mP1) == 16 && offsetof(Barrier, mInvLength) == 28);

struct Article {
    uint16_t mStripCount;
    uint16_t mStripSectionSize; // spheres plus strips, bytes
    uint16_t mBarrierCount;
    uint16_t mBarrierSectionSize;
    uint8_t mResolved;
    uint8_t mSurfaceCount;
    uint8_t mUnused[6];
    // Then: strip section, barrier section, surface table (keys, then pointers once resolved).
};
static_assert(sizeof(Article) == 16 && offsetof(Article, mSurfaceCount) == 9);

struct Instance {
    float mRow0[3];
    float mHalfX;
    uint16_t mStamp; // query stamp, run time
    uint16_t mFlags;
    float mHalfHeight;
    uint16_t mSceneryGroup; // 0: none
    uint16_t mArticle;
    Ptr32<const Article> mArticlePtr; // resolved at load, zeroed at unload
    float mRow2[3];
    float mHalfZ;
    float mTranslation[3]; // of the world-to-instance matrix
    float mRadiusXZ;
};
static_assert(sizeof(Instance) == 64 && offsetof(Instance, mStamp) == 16 && offsetof(Instance, mSceneryGroup) == 24 &&
              offsetof(Instance, mArticlePtr) == 28 && offsetof(Instance, mRow2) == 32 &&
              offsetof(Instance, mTranslation) == 48 && offsetof(Instance, mRadiusXZ) == 60);

struct Object {
    float mBase[3]; // box centre lowered by the half height
    float mRadiusXZ;
    float mHalfExtents[4]; // x, y, z, 1
    uint8_t mKind;
    uint8_t mUnused0;
    uint16_t mFlags; // bit 0 dynamic, 0x40 made at run time
    uint16_t mZero;
    uint16_t mUnused1;
    uint32_t mId;
    Ptr32<const void> mSurface;
    float mMatrix[16];
};
static_assert(sizeof(Object) == 112 && offsetof(Object, mKind) == 32 && offsetof(Object, mFlags) == 34 &&
              offsetof(Object, mId) == 40 && offsetof(Object, mSurface) == 44 && offsetof(Object, mMatrix) == 48);
// The world map (chunk 0x3B800, a tree of its own) and the grid islands
// (chunk 0x3B802, headed like a pack): the cell layout and each cell's ids.
constexpr uint32_t kTagCDat = UGroupFormat::Tag("CDat");
constexpr uint32_t kTagCGrd = UGroupFormat::Tag("CGrd");
constexpr uint32_t kTagIslandBase = 0x636C0000u; // 'c', 'l' and the island number
constexpr uint32_t kTagIslandType = 0x636C2020u; // 'c', 'l', two spaces: the type the islands are counted by
constexpr uint32_t kTagCGcn = UGroupFormat::Tag("CGcn");
constexpr uint16_t kWholeMapIsland = 0xFFFF;

struct GridDescriptor {
    float mOrigin[4]; // x and z used
    float mCellSize;
    uint32_t mUnused;
    uint32_t mRows;    // along z
    uint32_t mColumns; // along x
};
static_assert(sizeof(GridDescriptor) == 32 && offsetof(GridDescriptor, mRows) == 24);

struct GridIsland {
    uint16_t mId;
    uint16_t mFirstRow;
    uint16_t mFirstColumn;
    uint16_t mColumns;
    uint16_t mRows;
};
static_assert(sizeof(GridIsland) == 10);

// Element kinds of a cell.
enum GridElemType : uint32_t { kElemInstance = 0, kElemTrigger = 1, kElemObject = 2, kElemRoadSegment = 3, kNumElemTypes = 4 };

// A cell's record; 4 x the sum of the counts of u32 ids follow it.
struct GridNode {
    uint32_t mDynamic; // 0 in the file; the runtime keeps dynamic entries beside the records
    uint16_t mCell;    // row x map columns + column
    uint16_t mIsland;
    uint8_t mCounts[kNumElemTypes];
    uint16_t mOffsets[kNumElemTypes]; // bytes from the end of this head to each kind's ids
};
static_assert(sizeof(GridNode) == 20 && offsetof(GridNode, mOffsets) == 12);
} // namespace WCollisionPackFormat
