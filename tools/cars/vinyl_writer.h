// Writes vinyl chunks, vinyl metadata and skin region database images from
// plain descriptions, over the runtime's vinyl layouts; and the sample
// vinyls the sample disc's vinyl file and the built-in tables are made from.
#pragma once
#include "cars/skins/vinyl_format.h"
#include "cars/skins/vinyl_offset_table.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kltools {

// Colours in the descriptions are ColorPlat words (0xAARRGGBB); the writer stores them R, G, B, A.
struct VinylPathDesc {
    std::vector<std::pair<float, float>> mPoints; // 3n + 1 points of n segments, 0..1 (packed to u16)
};

struct VinylPathSetDesc {
    std::vector<VinylPathDesc> mPaths;
    std::optional<VinylSystem::FillEffect> mFill;
    std::optional<VinylSystem::StrokeEffect> mStroke;
    std::optional<VinylSystem::DropShadowEffect> mDropShadow;
    std::optional<VinylSystem::InnerGlowEffect> mInnerGlow;
    std::optional<VinylSystem::InnerShadowEffect> mInnerShadow;
    std::optional<VinylSystem::GradientEffect> mGradient;
};

struct VinylDesc {
    std::string mName;        // the vinyl part's name; its hash names the vinyl
    uint32_t mNameHash = 0;   // 0: bStringHash of the name
    float mAspectRatio = 1.0f;
    std::vector<VinylPathSetDesc> mPathSets;
};

uint16_t PackCoordinate(float v); // 0..1 to 0..65535, rounded, clamped
uint32_t VinylNameHash(const VinylDesc& v);
void WriteVinylChunk(ChunkWriter& w, const VinylDesc& v);
// Records sorted by hash.
void WriteVinylMetadataChunk(ChunkWriter& w, std::vector<VinylSystem::VinylMetadata> records);

struct SkinDbRegionDesc {
    uint32_t mKey;
    float mCentreX, mCentreY, mSizeX, mSizeY, mRotation;
};
struct SkinDbLayoutDesc {
    uint32_t mKey;
    std::vector<SkinDbRegionDesc> mRegions; // authoring order
};
struct SkinDbPlacementDesc {
    uint32_t mRegionKey;
    uint32_t mVinylHash;
};
struct SkinDbLiveryDesc {
    uint32_t mKey;
    uint32_t mLayoutKey;
    uint32_t mBaseVinyl = 0;
    std::vector<SkinDbPlacementDesc> mPlacements; // authoring order
};
struct SkinDbSkinDesc {
    uint32_t mKey;
    float mScaleX = 1.0f, mScaleY = 1.0f;
    std::vector<SkinDbLayoutDesc> mLayouts;
    std::vector<SkinDbLiveryDesc> mLiveries;
};
// The 0x3CE12 payload: tables sorted by key within their parents' ranges, the
// index tables in authoring order.
std::vector<uint8_t> SkinRegionDatabaseImage(std::vector<SkinDbSkinDesc> skins);

// ---- The sample vinyls ----
// A square, a circle, a star, a stripe livery and one vinyl per effect.
std::vector<VinylDesc> SampleVinyls();
// The livery part names whose hashes the livery ids stand for, in id order.
std::vector<std::string> SampleLiveryNames();
// The vinyl file: each vinyl chunk at a 2,048-byte step, padded to it; the
// offset table's rows, sorted by hash, come out in `rows` when given.
std::vector<uint8_t> SampleVinylFile(std::vector<VinylSystem::VectorDataOffsetTable::Entry>* rows = nullptr);

} // namespace kltools
