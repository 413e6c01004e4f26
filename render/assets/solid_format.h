// Solid lists as they lie in bundles and solid stream packs: the list header,
// the index, each solid's container with its tables, and the host platform
// container (strip table, vertex arrays, display lists in the graphics
// layer's encoding). Records are used in place. Shared by the loader, the
// tools/ writer and the fuzz target.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

struct TextureInfo;
struct eLightMaterialRecord;

namespace SolidData {
constexpr u32 kChunkSolidList = 0x80134000;
constexpr u32 kChunkListHeaderContainer = 0x80134001;
constexpr u32 kChunkListHeader = 0x00134002;
constexpr u32 kChunkIndex = 0x00134003;
constexpr u32 kChunkStreamEntries = 0x00134004;
constexpr u32 kChunkListPlatform = 0x80134008;
constexpr u32 kChunkSolid = 0x80134010;
constexpr u32 kChunkSolidHeader = 0x00134011;       // rounded to 16
constexpr u32 kChunkTextureTable = 0x00134012;
constexpr u32 kChunkLightMaterialTable = 0x00134013;
constexpr u32 kChunkAddressTable = 0x00134015;
constexpr u32 kChunkSmoothingHeader = 0x00134017;
constexpr u32 kChunkSmoothingKeys = 0x00134018;
constexpr u32 kChunkSmoothVertices = 0x00134019;
constexpr u32 kChunkPositionMarkers = 0x0013401A;   // rounded to 16
constexpr u32 kChunkMorphTargets = 0x0013401D;
constexpr u32 kChunkSelectionHeader = 0x0013401F;
constexpr u32 kChunkSelectionSets = 0x00134020;
constexpr u32 kChunkSelectionBlock = 0x00134021;
constexpr u32 kChunkPcaHeader = 0x30300301;         // rounded to 16
constexpr u32 kChunkPcaBlockA = 0x30300302;         // rounded to 16
constexpr u32 kChunkPcaBlockB = 0x30300303;         // rounded to 16
// The host platform container and its children.
constexpr u32 kChunkPlatform = 0x80134100;
constexpr u32 kChunkPlatInfo = 0x00134800;          // rounded to 16
constexpr u32 kChunkStrips = 0x00134801;            // rounded to 16
constexpr u32 kChunkVertexData = 0x00134802;        // rounded to 32
constexpr u32 kChunkMorphSource = 0x00134803;       // rounded to 16
constexpr u32 kChunkMorphed = 0x00134804;           // rounded to 16
constexpr u32 kChunkMorphIndex = 0x00134805;        // rounded to 16

constexpr int kNumMorphTargets = 11;
constexpr u32 kMarkerSize = 80;
constexpr u32 kSelectionRecordSize = 10; // five u16
constexpr u32 kPcaRecordSize = 12;
constexpr u32 kPcaHeaderMinSize = 128;   // the two block addresses sit at 120 and 124

// Solid flags.
constexpr u16 kFlagNoDuplicateCheck = 0x0010;
constexpr u16 kFlagLitA = 0x0040;
constexpr u16 kFlagDuplicate = 0x0100;
constexpr u16 kFlagLitB = 0x0800;
constexpr u16 kFlagMorphed = 0x1000;

// The graphics layer's vertex attribute formats a solid's arrays may use
// (fraction bits of the fixed-point ones as the model shading set-ups load them).
constexpr int kNumVertexFormats = 7;
struct VertexFormatDesc {
    u8 mPositionSize; // bytes per vertex in each array; 0: the format has none
    u8 mNormalSize;
    u8 mColourSize;
    u8 mTexCoordSize;
    // The display lists index the colour array a second time, as colour 1:
    // the baked colours feed light channel 1 too, and a lit draw puts its
    // per-vertex specular and environment colours there.
    bool mColour1 = false;
};
constexpr VertexFormatDesc kVertexFormats[kNumVertexFormats] = {
    {12, 0, 4, 8},  // xyz f32, RGBA8, st f32
    {12, 0, 4, 4},  // xyz f32, RGBA8, st s16 (12)
    {6, 3, 4, 4, true}, // xyz s16 (11), xyz s8 (6), RGBA8 twice, st s16 (12)
    {6, 0, 4, 4},   // xyz s16 (8), RGBA8, st s16 (12)
    {12, 12, 2, 4}, // xyz f32, xyz f32, RGBA4, st s16 (12)
    {6, 3, 0, 4},   // xyz s16 (11), xyz s8 (6), st s16 (12)
    {12, 0, 4, 8},  // xyz f32, RGBA8, st f32 (the second set is not stored)
};
constexpr u32 kNoArray = 0xFFFFFFFFu; // an array offset for an attribute the format lacks
// The u16 indices of one display-list vertex: position, normal, colour 0, colour 1, texture coordinate, those the format has.
constexpr u32 DisplayListAttributes(const VertexFormatDesc& f) {
    return 1u + (f.mNormalSize != 0) + (f.mColourSize != 0) + (f.mColour1 ? 1u : 0u) + (f.mTexCoordSize != 0);
}
} // namespace SolidData

struct eSolid;
struct eSolidListRuntime; // the loader's side record of a loaded list (its lists need native links)
struct eSolidRuntime;     // the same for a loaded solid
struct eStreamingEntry;

struct eSolidIndexEntry {
    u32 mNameHash;
    Ptr32<eSolid> mSolid; // runtime; 0 in the file
};
static_assert(sizeof(eSolidIndexEntry) == 8);

struct eSolidListHeader {
    Ptr32<eSolidListRuntime> mRuntime; // runtime list links: the first slot holds the side record
    u32 mLink1;
    u32 mWord8;
    u32 mNumSolids;
    u8 mUnknown16[88];
    u32 mResourceOffset;
    u32 mResourceSize; // 0: none
    u16 mWord112;
    s16 mSwapped;
    Ptr32<eSolidIndexEntry> mIndex;
    Ptr32<eStreamingEntry> mStreamEntries;
    s16 mNumTexturePacks;     // -1: the texture fix-up information is stale
    s16 mNumPendingTextures;
    u32 mTexturePacks[2];     // list heads kept in the side record on this host
    u32 mPendingTextures[2];
};
static_assert(sizeof(eSolidListHeader) == 144 && offsetof(eSolidListHeader, mNumSolids) == 12 &&
              offsetof(eSolidListHeader, mResourceOffset) == 104 && offsetof(eSolidListHeader, mSwapped) == 114 &&
              offsetof(eSolidListHeader, mIndex) == 116 && offsetof(eSolidListHeader, mNumTexturePacks) == 124 &&
              offsetof(eSolidListHeader, mTexturePacks) == 128 && offsetof(eSolidListHeader, mPendingTextures) == 136);

// One record of a solid's texture table, as loaded.
struct eSolidTextureEntry {
    u32 mNameHash;
    Ptr32<TextureInfo> mInfo;
};
static_assert(sizeof(eSolidTextureEntry) == 8);

struct eSolidLightMaterialEntry {
    u32 mNameHash;
    Ptr32<eLightMaterialRecord> mMaterial;
};
static_assert(sizeof(eSolidLightMaterialEntry) == 8);

struct ePositionMarker {
    u32 mNameHash;
    s32 mIntParam;
    float mFloatParam;
    u32 mWord12;
    float mMatrix[16]; // row 3: the marker's position
};
static_assert(sizeof(ePositionMarker) == SolidData::kMarkerSize && offsetof(ePositionMarker, mMatrix) == 16);

struct eSmoothingHeader {
    Ptr32<u8> mKeys;
    Ptr32<u8> mVertices;
    s16 mNumKeys;
    s16 mNumVertices;
};
static_assert(sizeof(eSmoothingHeader) == 12);

// Record 0 names the base shape (its weight unused), records 1 to 10 the targets.
struct eMorphTarget {
    u32 mNameHash;
    Ptr32<eSolid> mSolid; // runtime: the loaded solid of the name, or 0
    float mWeight;        // 0.0 on every load; set by body sculpting
    void Init();          // finds the solid of the name
};
static_assert(sizeof(eMorphTarget) == 12);

// One smoothing key: normals of one group that meet at the key's place.
struct eSmoothingKey {
    u32 mKey;
    u8 mGroup;     // 0 to 31
    s8 mNormal[3]; // value / 127
};
static_assert(sizeof(eSmoothingKey) == 8 && offsetof(eSmoothingKey, mNormal) == 5);
// One vertex to smooth: the groups it takes normals from and where it lies.
struct eSmoothVertex {
    u32 mKey;
    u32 mGroupMask;  // bit number = group
    u32 mReference;  // low 16 bits strip, high 16 bits vertex within the strip
};
static_assert(sizeof(eSmoothVertex) == 12);

// One morph vertex, source or morphed, in the drawing arrays' integer form.
struct eMorphVertexData {
    s16 mPosition[3]; // value / 2048
    s16 mUV[2];       // value / 4096.5
    s8 mNormal[3];    // value / 64.5
    u8 mPad;
};
static_assert(sizeof(eMorphVertexData) == 14 && offsetof(eMorphVertexData, mUV) == 6 &&
              offsetof(eMorphVertexData, mNormal) == 10);
namespace SolidData {
constexpr float kMorphPositionScale = 2048.0f;
constexpr float kMorphUVScale = 4096.5f;
constexpr float kMorphNormalScale = 64.5f;
} // namespace SolidData

// The 0x0013401F record and its 0x00134020 sets.
struct eSolidSelectionHeader {
    u32 mWord0;
    u32 mWord4;
    u16 mNumSets;
    u16 mPad10;
    Ptr32<struct eSolidSelectionSet> mSets;
};
static_assert(sizeof(eSolidSelectionHeader) == 16 && offsetof(eSolidSelectionHeader, mNumSets) == 8);
struct eSolidSelectionSet {
    u16 mWord0;
    u16 mNumRecords;       // of the block below
    Ptr32<u16> mBlock;     // a 0x00134021 block of 10-byte records
};
static_assert(sizeof(eSolidSelectionSet) == 8);

struct eSolidPcaHeader {
    u32 mWord0;
    u16 mWord4, mWord6, mWord8;
    u16 mNumRecords;
    u8 mUnknown12[108];
    Ptr32<u8> mBlockA; // at 120
    Ptr32<u8> mBlockB; // at 124
};
static_assert(sizeof(eSolidPcaHeader) == SolidData::kPcaHeaderMinSize && offsetof(eSolidPcaHeader, mNumRecords) == 10 &&
              offsetof(eSolidPcaHeader, mBlockA) == 120);

// A strip's flags (eSolidStrip::mFlags), which choose how the renderer shades it.
namespace StripFlag {
constexpr u16 kTexturedCarBody = 0x0002;
constexpr u16 kSmokeLit = 0x0004;
constexpr u16 kPcaColours = 0x0008;
constexpr u16 kRoadSpecular = 0x0040;
constexpr u16 kCarLit = 0x0080;
constexpr u16 kEnvMapAllowed = 0x0100;
constexpr u16 kSkinned = 0x4000;
constexpr u16 kCpuLitMask = 0x4180;
} // namespace StripFlag

// A skinned strip's vertex: one per strip vertex, right after the strip's
// display list, blended on the CPU between two bones of the draw's blend
// matrices. The bone indices ride in the low byte of the bit patterns of x
// (first bone) and y (second bone): those positions lose their last mantissa
// byte, a few micrometres at the sizes models have.
struct eSkinVertex {
    f32 mPosition[3];
    s8 mNormal[3]; // each x kSkinNormalScale
    u8 mWeight;    // of the second bone, 0..255 for 0..1; 0.25 or less draws on the first bone alone
    s16 mUV[2];    // 12 fraction bits, as the model vertex format's
};
static_assert(sizeof(eSkinVertex) == 20 && offsetof(eSkinVertex, mNormal) == 12 && offsetof(eSkinVertex, mWeight) == 15 &&
              offsetof(eSkinVertex, mUV) == 16);
namespace SolidData {
constexpr f32 kSkinNormalScale = 0.0155039f; // 1 / 64.5
constexpr f32 kSkinWeightFloor = 0.25f;      // a second bone's weight at or below it counts as 0
} // namespace SolidData

// One strip: a display list within the vertex data drawing one texture and
// light material. Texture numbers index the solid's texture table; 0xFF: none.
struct eSolidStrip {
    Ptr32<u8> mDisplayList; // offset within the vertex data in the file; an address while loaded
    u16 mFlags;
    u8 mNumVertices;
    u8 mGroupKey; // consecutive strips with the same key are drawn as one mesh render
    u8 mTexture0;
    u8 mTexture1; // 0xFF: none
    u8 mByte10;
    u8 mLightMaterial; // 0xFF: none
    u32 mDisplayListSize; // bytes, a multiple of 32
};
static_assert(sizeof(eSolidStrip) == 16 && offsetof(eSolidStrip, mTexture0) == 8 &&
              offsetof(eSolidStrip, mLightMaterial) == 11);
constexpr u8 kSolidNoTexture = 0xFF;

// The platform info: where the strips and arrays are. Arrays hold one record
// per vertex in the solid's vertex format; display lists index them with one
// u16 per attribute the format has (position, normal, colour 0, colour 1, texture coordinate).
struct eSolidPlatInfo {
    u16 mWord0;
    u16 mDrawFlags;
    u16 mNumStrips;
    u16 mWord6;
    u32 mVertexDataSize;
    u32 mPositionOffset, mNormalOffset, mColourOffset, mTexCoordOffset; // within the vertex data; kNoArray: none
    Ptr32<eSolidStrip> mStrips;
    Ptr32<u8> mVertexData;
    u16 mNumMorphable;
    u16 mNumVertices;
    Ptr32<u8> mMorphSource;
    Ptr32<u8> mMorphed;
    Ptr32<u16> mMorphIndex;
    u8 mVertexFormat; // 0..6
    u8 mPad53[11];
};
static_assert(sizeof(eSolidPlatInfo) == 64 && offsetof(eSolidPlatInfo, mNumStrips) == 4 &&
              offsetof(eSolidPlatInfo, mVertexDataSize) == 8 && offsetof(eSolidPlatInfo, mPositionOffset) == 12 &&
              offsetof(eSolidPlatInfo, mTexCoordOffset) == 24 && offsetof(eSolidPlatInfo, mStrips) == 28 &&
              offsetof(eSolidPlatInfo, mVertexData) == 32 && offsetof(eSolidPlatInfo, mNumMorphable) == 36 &&
              offsetof(eSolidPlatInfo, mMorphSource) == 40 && offsetof(eSolidPlatInfo, mMorphIndex) == 48);
constexpr u32 kSolidMorphVertexSize = 14; // source and morphed vertices: eMorphVertexData
constexpr u32 kSolidMorphIndexSize = 2;
static_assert(kSolidMorphVertexSize == sizeof(eMorphVertexData));

// The solid header record; the name follows it to the end of its chunk.
struct eSolidRecord {
    Ptr32<eSolidPlatInfo> mPlatInfo;
    Ptr32<eSolidRuntime> mRuntime; // runtime list links: the first slot holds the side record
    u32 mLink1;
    u8 mByte12;
    u8 mSwapped;
    u16 mFlags;
    u32 mNameHash;
    u16 mWord20, mWord22;
    u8 mByte24;
    s8 mNumTextures;
    s8 mNumLightMaterials;
    s8 mNumMarkers;
    u8 mPad28[4];
    float mBBoxMin[4]; // w not used
    float mBBoxMax[4];
    float mPivot[16];  // row 3: the pivot position
    Ptr32<ePositionMarker> mMarkers;
    Ptr32<eSmoothingHeader> mSmoothing;
    u32 mModelLinks[2]; // list head kept in the side record on this host
    Ptr32<eMorphTarget> mMorphTargets;
    Ptr32<eSolidSelectionHeader> mSelection;
    u32 mWord152, mWord156;
    Ptr32<u32> mAddressTable;
    Ptr32<eSolidPcaHeader> mPca;
};
static_assert(sizeof(eSolidRecord) == 168 && offsetof(eSolidRecord, mSwapped) == 13 && offsetof(eSolidRecord, mFlags) == 14 &&
              offsetof(eSolidRecord, mNameHash) == 16 && offsetof(eSolidRecord, mNumTextures) == 25 &&
              offsetof(eSolidRecord, mBBoxMin) == 32 && offsetof(eSolidRecord, mBBoxMax) == 48 &&
              offsetof(eSolidRecord, mPivot) == 64 && offsetof(eSolidRecord, mMarkers) == 128 &&
              offsetof(eSolidRecord, mModelLinks) == 136 && offsetof(eSolidRecord, mMorphTargets) == 144 &&
              offsetof(eSolidRecord, mAddressTable) == 160 && offsetof(eSolidRecord, mPca) == 164);
