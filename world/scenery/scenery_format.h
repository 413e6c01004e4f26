// The scenery chunks of a track: the per-section chunk (header, model infos,
// placed instances, their bounding-box tree and preculler bitmaps) and the
// resident override infos, groups and model hierarchies. One definition for
// the loaders, the checks, the tools/ writer and the fuzz targets.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>
#include <cstdint>

class eModel;

namespace SceneryChunks {
constexpr u32 kSection = 0x80034100;
constexpr u32 kHeader = 0x00034101;
constexpr u32 kInfos = 0x00034102;
constexpr u32 kInstances = 0x00034103;
constexpr u32 kTree = 0x00034105;
constexpr u32 kOverrideAssignments = 0x00034106;
constexpr u32 kPrecullerBitmaps = 0x00034107;
constexpr u32 kOverrideInfos = 0x00034108;
constexpr u32 kGroups = 0x00034109;
constexpr u32 kVectorPairs = 0x0003410A;   // 32-byte records, retained, not read
constexpr u32 kHierarchies = 0x8003410B;
constexpr u32 kWordRecords = 0x0003410D;   // 64 records of 20 bytes, retained, not read
constexpr u32 kVectorShorts = 0x0003410E;  // 32-byte records, retained, not read
constexpr u32 kInstanceRefs = 0x0003410F;
constexpr u32 kLighting = 0x80034115;      // accepted and ignored
constexpr u32 kWideRecords = 0x00034C00;   // 112-byte records, retained, not read
} // namespace SceneryChunks

constexpr int kSceneryAlign = 16; // aligned children start at the first 16-byte boundary of their payload

struct SceneryInfo {
    u8 mUnread0[24];
    u32 mModelHash[4];        // detail 0 (highest) to 3; 0: none
    Ptr32<eModel> mModel[4];  // run time
    float mRadius;            // metres
    u32 mFlags;               // run time: bit 0 flare check done, bit 1 has flares
    u32 mHierarchyHash;       // 0: none
    Ptr32<struct SceneryHierarchy> mHierarchy; // run time
    u32 mUnread72;

    static constexpr u32 kFlareChecked = 1, kHasFlares = 2;
};
static_assert(sizeof(SceneryInfo) == 76 && offsetof(SceneryInfo, mModelHash) == 24 && offsetof(SceneryInfo, mModel) == 40 &&
              offsetof(SceneryInfo, mRadius) == 56 && offsetof(SceneryInfo, mFlags) == 60 &&
              offsetof(SceneryInfo, mHierarchyHash) == 64 && offsetof(SceneryInfo, mHierarchy) == 68);

// Instance flag bits the scenery code reads.
namespace SceneryFlags {
constexpr u32 kExclusionBits = 0xFF;
constexpr u32 kWorldModel = 0x08;
constexpr u32 kGroupDisabled = 0x18;
constexpr u32 kSpecialA = 0x100, kSpecialB = 0x200;
constexpr u32 kNoPrecull = 0x400;     // drawn where the preculler hides it, and without a matrix
constexpr u32 kMirrored = 0x800;
constexpr u32 kWind = 0x4000;
constexpr u32 kBillboard = 0x10000;
constexpr u32 kMirrorable = 0x800000;
constexpr u32 kFarther = 0x2000000;
constexpr u32 kNoShadow = 0x4000000;
} // namespace SceneryFlags

struct SceneryInstance {
    bVector3Packed mBBoxMin;
    u32 mFlags;
    bVector3Packed mBBoxMax;
    u16 mPrecullerIndex;      // kNoBitmap: never preculled
    s16 mInfoIndex;
    bVector3Packed mPosition;
    u32 mGuid;
    bVector3Packed mRow0;
    u16 mUnused60;
    u8 mWindA, mWindB;
    bVector3Packed mRow1;
    s16 mColourSet[2];        // details 0, 1
    bVector3Packed mRow2;
    s16 mColourSet23[2];      // details 2, 3

    static constexpr u16 kNoBitmap = 0xFFFF;

    void SetMatrix(const bMatrix4* m);
    void GetRotation(bMatrix4* m) const; // rows 0-2, w 0; row 3 untouched
    int GetPcaVertexColourIndex(int detail) const;
};
static_assert(sizeof(SceneryInstance) == 96 && offsetof(SceneryInstance, mFlags) == 12 &&
              offsetof(SceneryInstance, mBBoxMax) == 16 && offsetof(SceneryInstance, mPrecullerIndex) == 28 &&
              offsetof(SceneryInstance, mInfoIndex) == 30 && offsetof(SceneryInstance, mPosition) == 32 &&
              offsetof(SceneryInstance, mGuid) == 44 && offsetof(SceneryInstance, mRow0) == 48 &&
              offsetof(SceneryInstance, mWindA) == 62 && offsetof(SceneryInstance, mRow1) == 64 &&
              offsetof(SceneryInstance, mColourSet) == 76 && offsetof(SceneryInstance, mRow2) == 80 &&
              offsetof(SceneryInstance, mColourSet23) == 92);

struct SceneryTreeNode {
    bVector3Packed mBBoxMin;
    s16 mNumEntries; // at most kMaxEntries
    s16 mPad;
    bVector3Packed mBBoxMax;
    s16 mEntries[10]; // >= 0 instance index; -n tree node n

    static constexpr int kMaxEntries = 10;
};
static_assert(sizeof(SceneryTreeNode) == 48 && offsetof(SceneryTreeNode, mNumEntries) == 12 &&
              offsetof(SceneryTreeNode, mBBoxMax) == 16 && offsetof(SceneryTreeNode, mEntries) == 28);

constexpr int kPrecullerBitmapBytes = 512; // 4,096 cells, a set bit hides the instance

struct SceneryInstanceRef {
    u8 mUnread0[16];
    Ptr32<SceneryInstance> mInstance; // an index in the file
    Ptr32<SceneryInfo> mInfo;         // an index in the file
    u8 mUnread24[8];
};
static_assert(sizeof(SceneryInstanceRef) == 32 && offsetof(SceneryInstanceRef, mInstance) == 16);

struct ScenerySectionHeader {
    u32 mLinks[2];      // run time; the header list lives beside the data on this host
    u32 mLoaded;        // 0 in the file; 1 after the first load
    s32 mSectionNumber;
    u32 mUnread16[2];
    Ptr32<SceneryInfo> mInfos;
    s32 mNumInfos;
    Ptr32<SceneryInstance> mInstances;
    s32 mNumInstances;
    Ptr32<void> mVectorPairs;
    Ptr32<SceneryTreeNode> mTree;
    s32 mNumTreeNodes;
    Ptr32<u8> mPrecullerBitmaps;
    s32 mNumPrecullerBitmaps;
    u32 mUnread60;
    u32 mUnused64;
    Ptr32<void> mWordRecords;
    Ptr32<void> mVectorShorts;
    Ptr32<void> mWideRecords;
    Ptr32<SceneryInstanceRef> mInstanceRefs;
};
static_assert(sizeof(ScenerySectionHeader) == 84 && offsetof(ScenerySectionHeader, mLoaded) == 8 &&
              offsetof(ScenerySectionHeader, mSectionNumber) == 12 && offsetof(ScenerySectionHeader, mInfos) == 24 &&
              offsetof(ScenerySectionHeader, mInstances) == 32 && offsetof(ScenerySectionHeader, mVectorPairs) == 40 &&
              offsetof(ScenerySectionHeader, mTree) == 44 && offsetof(ScenerySectionHeader, mPrecullerBitmaps) == 52 &&
              offsetof(ScenerySectionHeader, mUnread60) == 60 && offsetof(ScenerySectionHeader, mWordRecords) == 68 &&
              offsetof(ScenerySectionHeader, mInstanceRefs) == 80);

struct SceneryOverrideInfo {
    s16 mSectionNumber;
    s16 mInstanceIndex;
    u16 mExcludeFlags;

    void AssignOverrides(ScenerySectionHeader* header);
    void AssignOverrides(); // its section's header; nothing when it is not loaded
    void SetExcludeFlags(u16 keepMask, u16 setBits);
};
static_assert(sizeof(SceneryOverrideInfo) == 6);

// A group record: 2 x count + 25 bytes, the two low bits of that cleared.
struct SceneryGroup {
    u32 mLinks[2]; // run time
    u32 mNameHash; // bStringHash of the group name
    u16 mGroupNumber;
    u16 mNumOverrides;
    u8 mUnread16;
    u8 mFlag;      // non-zero: enabled entries get 4
    u16 mRaceSpecificSection; // 0: none
    // then mNumOverrides u16 override info indices

    static constexpr int kHeaderBytes = 20;
    static constexpr int MemoryImageSize(int count) { return (2 * count + 25) & ~3; }
    int GetMemoryImageSize() const { return MemoryImageSize(mNumOverrides); }
    u16* GetOverrides() { return reinterpret_cast<u16*>(reinterpret_cast<u8*>(this) + kHeaderBytes); }
    void EnableRendering(bool flag);
    void DisableRendering();
};
static_assert(offsetof(SceneryGroup, mNameHash) == 8 && offsetof(SceneryGroup, mGroupNumber) == 12 &&
              offsetof(SceneryGroup, mFlag) == 17 && offsetof(SceneryGroup, mRaceSpecificSection) == 18 &&
              SceneryGroup::MemoryImageSize(0) == 24 && SceneryGroup::MemoryImageSize(2) == 28);

struct SceneryHierarchyNode {
    u32 mKey;       // UCrc32
    u32 mModelHash; // 0: none
    Ptr32<eModel> mModel; // run time
    u32 mUnread12;
};
static_assert(sizeof(SceneryHierarchyNode) == 16);

struct SceneryHierarchy {
    u32 mNameHash;
    u8 mNumNodes;
    u8 mFlags; // bit 1 set once swapped
    u16 mPad;
    // then mNumNodes nodes
    SceneryHierarchyNode* GetNodes() { return reinterpret_cast<SceneryHierarchyNode*>(this + 1); }
};
static_assert(sizeof(SceneryHierarchy) == 8);

constexpr int kNumSceneryGroupNumbers = 4096;
constexpr int kSceneryOverrideHashEntries = 257;
