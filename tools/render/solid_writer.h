// Builds solid lists (0x80134000) for bundles and solid stream packs through
// the runtime's record layouts: list header and index, each solid's header,
// tables, markers, selection sets and host platform container with its
// vertex arrays and display lists.
#pragma once
#include "render/assets/solid_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/render/stream_pack_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct SolidVertexDesc {
    float mPosition[3] = {};
    float mNormal[3] = {0.0f, 1.0f, 0.0f};
    uint32_t mColour = 0xFFFFFFFFu; // RGBA8, red in the high byte
    float mUV[2] = {};
};

// A skinned strip's vertex: its position in the space the blended bone
// matrices take it from (the model's, less where the bones stand at rest).
struct SolidSkinVertexDesc {
    float mPosition[3] = {};
    float mNormal[3] = {0.0f, 0.0f, 1.0f};
    float mUV[2] = {};
    uint8_t mBones[2] = {};
    float mWeight = 0.0f; // of the second bone, 0 to 1
};

struct SolidStripDesc {
    std::vector<uint16_t> mIndices; // a triangle strip over the solid's vertices
    uint8_t mTexture0 = 0, mTexture1 = kSolidNoTexture, mLightMaterial = kSolidNoTexture;
    uint16_t mFlags = 0;
    // A skinned strip's (StripFlag::kSkinned) vertices, one per index, written
    // after its display list; at most 48, the renderer's skinning buffers.
    std::vector<SolidSkinVertexDesc> mSkin = {};
};
// The 20-byte form of a skinned vertex: the bones in the low bytes of x and y.
eSkinVertex SkinVertex(const SolidSkinVertexDesc& v);

struct SolidMarkerDesc {
    std::string mName;
    int32_t mIntParam = 0;
    float mFloatParam = 0.0f;
    float mPosition[3] = {};
    float mZAxis[3] = {0.0f, 0.0f, 1.0f}; // the matrix's third row (a light marker shines along it); x and y stay x and y
    uint32_t mNameHash = 0; // nonzero: the key the runtime knows the marker by, written in place of the name's hash
};

// A morph vertex as floats; written in the 14-byte integer form.
struct SolidMorphVertexDesc {
    float mPosition[3] = {};
    float mUV[2] = {};
    float mNormal[3] = {0.0f, 0.0f, 1.0f};
};
struct SolidSmoothKeyDesc {
    uint32_t mKey = 0;
    uint8_t mGroup = 0;
    float mNormal[3] = {0.0f, 0.0f, 1.0f};
};

struct SolidDesc {
    std::string mName;
    uint32_t mNameHash = 0; // 0: bStringHash of the name
    uint16_t mFlags = 0;
    std::vector<std::string> mTextures;
    std::vector<std::string> mLightMaterials;
    float mMin[3] = {}, mMax[3] = {};
    float mPivot[3] = {};
    std::vector<SolidMarkerDesc> mMarkers;
    uint8_t mVertexFormat = 0;
    std::vector<SolidVertexDesc> mVertices;
    std::vector<SolidStripDesc> mStrips;
    bool mPlatform = true; // false: no platform container (nothing to draw)
    // Selection sets: each a block of five-u16 records (the third u16 of the
    // first record is rewritten to the set's number).
    std::vector<std::vector<std::array<uint16_t, 5>>> mSelectionSets;
    // The morph target table: record 0 the base shape, then up to ten targets
    // (written as 11 records, missing ones 0). Empty: no table.
    std::vector<uint32_t> mMorphTargets;
    // The platform's morph vertices (source and morphed alike) and one index
    // entry per drawing vertex they feed (empty: vertex i from morph vertex i);
    // the drawing arrays must have at least as many vertices.
    std::vector<SolidMorphVertexDesc> mMorphVertices;
    std::vector<uint16_t> mMorphIndex;
    // Normal smoothing: keys (sorted by key when written) and the vertices to smooth.
    std::vector<SolidSmoothKeyDesc> mSmoothKeys;
    std::vector<eSmoothVertex> mSmoothVertices;
};
// The 14-byte form of a morph vertex (truncating toward zero, as posing writes them).
eMorphVertexData MorphVertexData(const SolidMorphVertexDesc& v);

struct SolidListDesc {
    std::vector<SolidDesc> mSolids;
    // A stream pack's resource region: a chunk bundle after the entries, which
    // the list header names (offset and size); empty for none.
    std::vector<uint8_t> mResourceRegion = {};
};

uint32_t SolidNameHash(const SolidDesc& s);
// One solid container; its payload records are rounded from offset 0 (a
// stream entry is loaded at a 32-byte boundary).
void WriteSolidContainer(ChunkWriter& w, const SolidDesc& s);
std::vector<uint8_t> SolidContainerBytes(const SolidDesc& s);
// A solid list chunk of one header and its solids (the bundle must be loaded
// at a 32-byte boundary).
void WriteSolidList(ChunkWriter& w, const SolidListDesc& list);
// A solid stream pack: the list header in the pack header, one solid per
// entry, and the resource region when the list has one.
std::vector<uint8_t> SolidStreamPackFile(const SolidListDesc& list);

} // namespace kltools
