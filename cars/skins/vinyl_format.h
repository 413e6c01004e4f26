// The vinyl chunks (a vinyl's path sets of closed cubic paths and the effects
// that paint them), the vinyl metadata and the skin region database image.
// One definition for the loaders, the tools/ writer and the fuzz target; the
// records are used in place, their pointer slots resolved at load.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

struct bChunk;

namespace VinylSystem {

constexpr u32 kChunkVinyl = 0x8003CE00u;          // one container per vinyl
constexpr u32 kChunkVinylHeader = 0x0003CE01u;    // the Vinyl record
constexpr u32 kChunkPathSetTable = 0x0003CE02u;   // one pointer slot per path set, zero in the file
constexpr u32 kChunkPathSet = 0x8003CE03u;        // one container per path set, in table order
constexpr u32 kChunkPathSetHeader = 0x0003CE04u;  // the PathSet record; first in its container
constexpr u32 kChunkPaths = 0x0003CE05u;
constexpr u32 kChunkVectors = 0x0003CE06u;
constexpr u32 kChunkFill = 0x0003CE07u;
constexpr u32 kChunkStroke = 0x0003CE08u;
constexpr u32 kChunkDropShadow = 0x0003CE09u;
constexpr u32 kChunkInnerGlow = 0x0003CE0Au;
constexpr u32 kChunkInnerShadow = 0x0003CE0Bu;
constexpr u32 kChunkGradient = 0x0003CE0Cu;
constexpr u32 kChunkSkinRegionDatabase = 0x0003CE12u;
constexpr u32 kChunkVinylMetadata = 0x0003CE13u;
constexpr u32 kSkinRegionMagic = 0x5757DA1Au;

// A 32-bit word 0xAARRGGBB, the layout of the system's 32-bit pixels.
using ColorPlat = u32;
// The order colours are stored in the files.
struct ColorRGBA {
    u8 r, g, b, a;
};
static_assert(sizeof(ColorRGBA) == 4);
constexpr ColorPlat GetColorPlat(ColorRGBA c) {
    return (u32(c.a) << 24) | (u32(c.r) << 16) | (u32(c.g) << 8) | u32(c.b);
}
constexpr u32 ColorA(ColorPlat c) { return c >> 24; }
constexpr u32 ColorR(ColorPlat c) { return (c >> 16) & 0xFF; }
constexpr u32 ColorG(ColorPlat c) { return (c >> 8) & 0xFF; }
constexpr u32 ColorB(ColorPlat c) { return c & 0xFF; }
constexpr ColorPlat MakeColorPlat(u32 a, u32 r, u32 g, u32 b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Effect colours: bytes R, G, B, A in the file, a ColorPlat word once loaded.
// Widths, offsets and distances are in units of the vinyl's diagonal size.
struct FillEffect {
    ColorPlat mColour;
};
enum StrokePlacement : u32 { kStrokeInside = 0, kStrokeOutside = 1, kStrokeCentred = 2 };
struct StrokeEffect {
    ColorPlat mColour;
    float mWidth;
    u32 mPlacement; // StrokePlacement; any other value draws as centred
};
struct DropShadowEffect {
    ColorPlat mColour;
    float mOffsetX, mOffsetY;
    float mBlur;
};
struct InnerGlowEffect {
    ColorPlat mColour;
    u8 mEdge;          // 1: colour at the edge fading inward; 0: in the interior fading toward the edge
    u8 mReserved[3];
    float mDistance;
    float mFalloff;    // factor on the distance
};
struct InnerShadowEffect {
    ColorPlat mColour;
    float mOffsetX, mOffsetY;
    float mDistance;
    float mFalloff;
};
struct GradientEffect {
    float mAngle;      // degrees
    u32 mReserved;
    ColorPlat mColour0, mColour1;
    float mColourStart, mColourEnd;
    float mAlphaStart, mAlphaEnd;
    float mCentreX, mCentreY; // fractions of the shape's bounding box
};
static_assert(sizeof(FillEffect) == 4 && sizeof(StrokeEffect) == 12 && sizeof(DropShadowEffect) == 16 &&
              sizeof(InnerGlowEffect) == 16 && offsetof(InnerGlowEffect, mDistance) == 8 &&
              sizeof(InnerShadowEffect) == 20 && sizeof(GradientEffect) == 40 &&
              offsetof(GradientEffect, mColour0) == 8 && offsetof(GradientEffect, mCentreX) == 32);

struct PackedVector {
    u16 x, y; // 0..65535 maps to 0..1.0000153
};
struct PathEntry {
    u16 mFirstVector;
    u16 mNumSegments; // the path uses 3n + 1 vectors from the first
};
static_assert(sizeof(PackedVector) == 4 && sizeof(PathEntry) == 4);

struct Segment;

// The path-set header (payload of 0x3CE04): two counts and the slots of its sub-chunks.
struct PathSet {
    u32 mNumPaths;
    Ptr32<PathEntry> mPaths;
    u32 mNumVectors;
    Ptr32<PackedVector> mVectors;
    Ptr32<FillEffect> mFill;
    Ptr32<StrokeEffect> mStroke;
    Ptr32<DropShadowEffect> mDropShadow;
    Ptr32<InnerGlowEffect> mInnerGlow;
    Ptr32<InnerShadowEffect> mInnerShadow;
    Ptr32<GradientEffect> mGradient;

    // Defined with the loaders (vinyl_data.cpp); a chunk is handled only through them.
    static PathSet* Load(bChunk* chunk);
    void PlatEndianSwap();
    void PlatConvertColors();
    bool Verify(bChunk* chunk) const;
    static void Unload(bChunk* chunk);
    int GetNumSegments(int path) const; // 0 for a path index out of range
    // The path's segment; the path and segment must be in range (Verify keeps the vectors in range).
    void GetSegment(int path, int segment, Segment& out) const;
};
static_assert(sizeof(PathSet) == 40 && offsetof(PathSet, mVectors) == 12 && offsetof(PathSet, mGradient) == 36);

// The vinyl header (payload of 0x3CE01): the Vinyl object itself.
struct Vinyl {
    Ptr32<Vinyl> mNext, mPrev;        // the manager's list; zero in the file
    u32 mNumPathSets;
    Ptr32<Ptr32<PathSet>> mPathSets;  // the 0x3CE02 table
    u32 mNameHash;                    // the vinyl part's name hash
    float mUnused[2];
    float mAspectRatio;               // height over width

    static Vinyl* Load(bChunk* chunk);
    void PlatEndianSwap();
    void PlatConvertColors();
    bool Verify(bChunk* chunk) const;
    static Vinyl* Unload(bChunk* chunk);
    PathSet* GetPathSet(int i) const { return mPathSets.Get()[i].Get(); }
};
static_assert(sizeof(Vinyl) == 32 && offsetof(Vinyl, mNumPathSets) == 8 && offsetof(Vinyl, mNameHash) == 16 &&
              offsetof(Vinyl, mAspectRatio) == 28);

// Payload of 0x3CE13: sorted by hash ascending; the index is the vinyl's index.
struct VinylMetadata {
    u32 mNameHash;
    float mAspectRatio;
};
static_assert(sizeof(VinylMetadata) == 8);

// ---- The skin region database image (payload of 0x3CE12) ----
// Blocks in order: header, skins, layouts, regions, region index table (u32 x R),
// liveries, placements, placement index table (u32 x P); nothing after.

struct SkinRegionHeader {
    u32 mMagic; // kSkinRegionMagic
    u32 mNumSkins, mNumLayouts, mNumRegions, mNumLiveries, mNumPlacements;
};
struct SkinTableEntry {
    u32 mSkinKey; // car type name hash
    u32 mFirstLayout, mLayoutEnd;
    u32 mFirstLivery, mLiveryEnd;
    float mScaleX, mScaleY;
};
struct LayoutTableEntry {
    u32 mLayoutKey;
    u32 mFirstRegion, mRegionEnd; // into the region index table
};
struct RegionTableEntry {
    u32 mRegionKey;
    float mCentreX, mCentreY, mSizeX, mSizeY, mRotation; // a Quad; rotation in radians
};
struct LiveryTableEntry {
    u32 mLiveryKey;
    u32 mLayoutKey;
    u32 mBaseVinyl; // 0: none
    u32 mFirstPlacement, mPlacementEnd; // into the placement index table
};
struct PlacementTableEntry {
    u32 mRegionKey;
    u32 mVinylHash;
};
static_assert(sizeof(SkinRegionHeader) == 24 && sizeof(SkinTableEntry) == 28 && sizeof(LayoutTableEntry) == 12 &&
              sizeof(RegionTableEntry) == 24 && sizeof(LiveryTableEntry) == 20 && sizeof(PlacementTableEntry) == 8);

} // namespace VinylSystem
