// Model submission through the texture buckets, and the drawing of each
// queued mesh render when the buckets are flushed.
#include "render/engine/submission.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/memory/slot_pool.h"
#include "platform/os_cache.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack_format.h"
#include "render/assets/texture_plat.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_internal.h"
#include "render/engine/render_state.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_context.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "sim/iface/nis.h"

// Queues model strips by texture and draws them later in one flush. epRenderStrips lights strips
// on the CPU where the shading needs it, joins neighbours with equal group keys and hands each
// group to eSubmitMesh, which appends a node to the bucket of its texture pair.
// eFlushTextureBucketList then empties the lists in order, and eDataRender::Render loads matrices,
// arrays, textures and shading before it sends the vertices. Nodes hold pointers to the view,
// solid, matrix, light context and blend matrices, so these must stay valid until the flush. Both
// slot pools must exist before anything is submitted, or the mesh is dropped.
SlotPool* eTextureBucketSlotPool = nullptr;
SlotPool* eMeshRenderSlotPool = nullptr;

// Indexed by draw order 0 to 7, plus 8 for late textures; the flush goes through them from the
// first to the last.
eTextureBucketList g_TextureBucketList[kNumTextureBucketLists];
int g_NumTextureBuckets = 0;
// Set by each bucket's Flush from its first texture and read by eDataRender::Render, which swaps
// the projection around the draw.
u8 useBiasedZ = 0;
// The half (0 or 1) of the skinning buffers that the next skinned strip is blended into.
int cBfW = 0;
TextureInfo* pTextureInfoStaticEnvMap = nullptr;
TextureInfo* pTextureInfoCarSelectEnvMap = nullptr;
TextureInfo* SphereMapTexture = nullptr;
TextureInfo* SpecularMapTexture[2] = {nullptr, nullptr};
// Normal-space sphere coordinates (-1..1) to texture space (0..1), t downwards.
Mtx g_ScreenPositionMatrix = {{0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, -0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f, 0.0f}};
// Scales coordinates by 8, so a 0..1 range repeats the tile eight times: 0.5 becomes 4.0.
const f32 windowDamageTileUV[2][4] = {{8.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 8.0f, 0.0f, 0.0f}};
const f32 carbonFiberTileUV[2][4] = {{24.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 24.0f, 0.0f, 0.0f}};

namespace {

// The mesh-render set-up cache.
const eSolid* sLastSolid = nullptr;
const View* sLastView = nullptr;
// Compared by address only. A matrix changed in place between two renders is not loaded again
// unless the cache is invalidated.
const bMatrix4* sLastMatrix = nullptr;

alignas(32) f32 tP[2][kMaxSkinVertices][3];
alignas(32) f32 tN[2][kMaxSkinVertices][3];
alignas(32) s16 tT[2][kMaxSkinVertices][2];

constexpr u32 kSkinVertexSize = sizeof(eSkinVertex);

// False while no game-flow hook is installed.
bool FrontEnd() { return gRenderHooks.mGameFlowState && gRenderHooks.mGameFlowState() == 3; }
bool CinematicExists() { return INIS::Exists(); }

// Null for the no-texture index, an index past the table, a solid without a table or an entry with
// no texture. A negative count is taken as zero.
TextureInfo* StripTexture(const eSolid* solid, u8 index) {
    if (index == kSolidNoTexture || index >= u8(solid->mNumTextures < 0 ? 0 : solid->mNumTextures)) return nullptr;
    const eSolidTextureEntry* table = solid->GetTextureTable();
    return table ? table[index].mInfo.Get() : nullptr;
}

// Falls back in the same cases as a missing texture, so a null result is possible only when the
// fallback is null.
eLightMaterialRecord* StripMaterial(const eSolid* solid, u8 index, eLightMaterialRecord* fallback) {
    const eSolidLightMaterialEntry* table = solid->GetLightMaterialTable();
    if (!table || solid->mNumLightMaterials <= 0 || index >= u8(solid->mNumLightMaterials)) return fallback;
    eLightMaterialRecord* m = table[index].mMaterial.Get();
    return m ? m : fallback;
}

bool IsCarBodyTexture(const TextureInfo* t) {
    if (!t) return false;
    for (u32 h : kCarBodyClassHashes)
        if (t->mClassNameHash == h) return true;
    return t->mNameHash == kCarBodyNameHash;
}

u8 ClampColourByte(float v) {
    // The negated comparison also sends NaN to 0, which a plain v <= 0 test would let through to
    // the cast.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : u8(v);
}
int RampIndex(float v) {
    // Maps 0..1 onto the 256 ramp entries: 0.5 gives 128, and 1.0 would give 256, so it is held at
    // 255. Negative input and NaN take entry 0.
    const float x = v * 256.0f;
    if (!(x > 0.0f)) return 0;
    return x >= 255.0f ? 255 : int(x);
}

// Where a strip's display-list entries hold each index and how wide it is
// (0: absent, 1: u8, 2: u16), and how positions and normals are stored.
struct StripLayout {
    u8 mSize[5]; // position, normal, colour 0, colour 1, texture
    u32 EntrySize() const { return u32(mSize[0]) + mSize[1] + mSize[2] + mSize[3] + mSize[4]; }
};
struct VertexSource {
    const u8* mPositions;
    bool mFloatPositions;
    float mPositionScale; // fixed-point positions: 1 / 2^fraction
    const u8* mNormals;
    bool mFloatNormals;
    u32 mNormalStride;
    int mCount; // valid position and normal indices are below it
};

// Bit 16 widens the position index, 8 the normal, 4 both colours and 2 the texture coordinate.
// Description 0 gives five one-byte indices, 5 bytes an entry; description 30 gives five u16, 10
// bytes.
StripLayout LayoutFromDescription(int description) {
    auto w = [description](int bit) { return u8((description & bit) ? 2 : 1); };
    return StripLayout{{w(16), w(8), w(4), w(4), w(2)}};
}

// Moves p past the index. Size 0 means the attribute is absent: p stays where it is and the result
// is 0.
u32 ReadIndex(const u8*& p, u8 size) {
    u32 v = 0;
    if (size == 1) v = p[0];
    else if (size == 2) std::memcpy(&v, p, 2), v &= 0xFFFF;
    p += size;
    return v;
}

// Computes per-vertex lighting from the angle to the eye and writes it to two colour arrays. In
// colours0, byte 3 takes the diffuse ramp and bit 0 of byte 0 marks the vertex as done; in
// colours1, bytes 0 to 2 take the reflection tint and byte 3 the specular. colours0 must be
// cleared beforehand, since a mark already set makes the vertex be skipped.
void LightEntries(u32* colours0, u32* colours1, int arrayLength, const VertexSource& src, const u8* entries,
                  const StripLayout& layout, int count, eLightMaterialRecord* material, const eLightContext* ctx) {
    if (!ctx || ctx->mDisabled || !material || !colours0 || !colours1 || !entries || !src.mPositions || !src.mNormals)
        return;
    const eLightMaterialPlatInfo* mp = material->mPlatInfo.Get();
    if (!mp) return;
    // The eye is subtracted from raw vertex positions, so it and the key direction have to be in
    // the solid's own space.
    const bVector3 eye(ctx->mEye.x, ctx->mEye.y, ctx->mEye.z);
    const bVector3 key(ctx->mDirections.v0.x, ctx->mDirections.v1.x, ctx->mDirections.v2.x);
    const u8* p = entries;
    for (int e = 0; e < count; ++e) {
        const u32 pi = ReadIndex(p, layout.mSize[0]);
        const u32 ni = ReadIndex(p, layout.mSize[1]);
        // Formats without a colour index share the position index, so colours are then stored one
        // per position.
        const u32 c0 = layout.mSize[2] ? ReadIndex(p, layout.mSize[2]) : pi;
        // Colour 1 and texture indices are not used, but reading them moves p on to the next
        // entry. All five reads come before the range check, so a skipped entry does not put the
        // rest out of step.
        ReadIndex(p, layout.mSize[3]);
        ReadIndex(p, layout.mSize[4]);
        if (c0 >= u32(arrayLength) || pi >= u32(src.mCount) || ni >= u32(src.mCount)) continue;
        u8* b0 = reinterpret_cast<u8*>(&colours0[c0]);
        if (b0[0] & 1) continue; // shared with a strip lit before
        bVector3 P, N;
        if (src.mFloatPositions) {
            std::memcpy(&P, src.mPositions + pi * 12, 12);
        } else {
            // Copied out instead of read through a cast pointer, which would need aligned data.
            s16 q[3];
            std::memcpy(q, src.mPositions + pi * 6, 6);
            P = bVector3(q[0] * src.mPositionScale, q[1] * src.mPositionScale, q[2] * src.mPositionScale);
        }
        if (src.mFloatNormals) {
            std::memcpy(&N, src.mNormals + ni * src.mNormalStride, 12);
        } else {
            const s8* n = reinterpret_cast<const s8*>(src.mNormals + ni * src.mNormalStride);
            // Six fraction bits: a stored 64 is 1.0 and -32 is -0.5.
            N = bVector3(n[0] / 64.0f, n[1] / 64.0f, n[2] / 64.0f);
        }
        bVector3 V = bSub(eye, P);
        const float len2 = bDot(V, V);
        // A vertex exactly at the eye has no direction; V stays zero, which avoids a division by
        // zero and gives d = 0.
        if (len2 > 0.0f) V = bScale(V, 1.0f / std::sqrt(len2));
        const float d = bDot(N, V);
        const int i = RampIndex(d);
        const float e_ = mp->mDiffuseEnvmapRamp[i][1] / 256.0f;
        // The view direction mirrored about the normal, 2(N.V)N - V; its angle to the key light
        // picks the specular entry.
        const bVector3 R = bSub(bScale(N, 2.0f * d), V);
        const u8 specular = mp->mSpecularRamp[RampIndex(std::fmax(bDot(R, key), 0.0f))];
        u8* b1 = reinterpret_cast<u8*>(&colours1[c0]);
        b0[2] = 0;
        if (d >= 0.0f) {
            b0[3] = mp->mDiffuseEnvmapRamp[i][0];
            // Blends from the low tint towards low plus delta. With low 0.2, delta 0.4 and a ramp
            // byte of 128, e_ is 0.5, the sum 0.4, and 0.4 * 256 = 102.4 is stored as 102.
            for (int c = 0; c < 3; ++c) b1[c] = ClampColourByte((mp->mEnvmapLow[c] + mp->mEnvmapDelta[c] * e_) * 256.0f);
        } else {
            b0[3] = 0;
            b1[0] = b1[1] = b1[2] = 51; // 0.2: back-facing windows keep a dim reflection
        }
        b1[3] = specular;
        // Marks the vertex last, so other strips that share this colour entry leave it alone. The
        // first strip to reach it decides its colour.
        b0[0] |= 1;
    }
}

// The layout of this build's solids: one u16 per attribute their format has.
StripLayout SolidLayout(int format) {
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[format];
    return StripLayout{{2, u8(f.mNormalSize ? 2 : 0), u8(f.mColourSize ? 2 : 0), u8(f.mColour1 ? 2 : 0), u8(f.mTexCoordSize ? 2 : 0)}};
}

// A format number past the table is treated as format 0, which keeps the lookups into
// kVertexFormats in range.
int SolidFormat(const eSolidPlatInfo* plat) {
    return plat->mVertexFormat < SolidData::kNumVertexFormats ? plat->mVertexFormat : 0;
}

// Null when the solid has no such array or its offset lies outside the vertex data; callers must
// test for it.
const u8* ArrayBase(const eSolidPlatInfo* plat, u32 offset) {
    return offset == SolidData::kNoArray || offset >= plat->mVertexDataSize ? nullptr : plat->mVertexData.Get() + offset;
}

VertexSource SolidSource(const eSolidPlatInfo* plat) {
    const int format = SolidFormat(plat);
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[format];
    VertexSource s{};
    s.mPositions = ArrayBase(plat, plat->mPositionOffset);
    s.mFloatPositions = f.mPositionSize == 12;
    // Format 3 has 8 fraction bits, so a raw 512 is 2.0; the other fixed-point formats have 11, so
    // a raw 2048 is 1.0. Float positions ignore the scale.
    s.mPositionScale = format == 3 ? 1.0f / 256.0f : 1.0f / 2048.0f;
    s.mNormals = f.mNormalSize ? ArrayBase(plat, plat->mNormalOffset) : nullptr;
    s.mFloatNormals = f.mNormalSize == 12;
    s.mNormalStride = f.mNormalSize; // three s8 without a pad byte in this build's arrays
    s.mCount = plat->mNumVertices;
    return s;
}

// Whether count entries of the layout lie inside the strip's display list.
const u8* StripEntries(const eSolidPlatInfo* plat, const eSolidStrip& strip, const StripLayout& layout, int count) {
    const u8* dl = strip.mDisplayList.Get();
    const u8* base = plat->mVertexData.Get();
    if (!dl || dl < base) return nullptr;
    const u64 end = u64(dl - base) + u64(strip.mDisplayListSize);
    if (end > plat->mVertexDataSize || strip.mDisplayListSize < 3) return nullptr;
    // Three bytes stand ahead of the entries: the GX draw command and its u16 vertex count. Ten
    // entries of 8 bytes need 83 bytes, so a list of 82 is refused.
    if (3 + u64(layout.EntrySize()) * u64(count) > strip.mDisplayListSize) return nullptr;
    return dl + 3;
}

// Returns room for one colour more than there are vertices, starting on a 32-byte boundary.
// Rounding up moves the pointer by at most 31 bytes, which the 32 spare bytes cover. Null when the
// frame memory has no room.
u32* TakeColourArray(int vertices) {
    const u32 size = (u32(vertices) + 1) * 4;
    void* p = eFrameMalloc(size + 32);
    if (!p) return nullptr;
    return reinterpret_cast<u32*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

void LoadTexMtx2x4(const f32 m[2][4], u32 id) {
    // The third row only fills the Mtx type; a GX_MTX2x4 load takes the first two.
    Mtx t = {{m[0][0], m[0][1], m[0][2], m[0][3]}, {m[1][0], m[1][1], m[1][2], m[1][3]}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(t, id, GX_MTX2x4);
}

// The scroll of animated textures: the speed per second, stepped by the texture's period (1/256 s) when it has one.
float Scroll(float time, float step, float speed) {
    // Rounds time down to a whole step, so the texture jumps instead of gliding: with a step of
    // 0.5, time 1.3 counts as 1.0.
    if (step > 0.0f) time = std::floor(time / step) * step;
    const float v = time * speed;
    // Only the fraction matters for a repeating texture. Using floor keeps the result from going
    // negative: time 1.0 at -0.25 a second gives 0.75.
    return v - std::floor(v);
}

// Blends one strip's vertices on the CPU and sends them directly. The position matrix must be
// loaded already, since the blended positions still pass through it.
void SkinStrip(const eDataRender& r, const eSolidPlatInfo* plat, const eSolidStrip& strip, int format) {
    const int n = strip.mNumVertices;
    // Strips over the buffer's 48 vertices are never blended into it.
    if (n <= 0 || n > kMaxSkinVertices || !r.mBlendMatrices || r.mNumBlendMatrices == 0) return;
    const u8* dl = strip.mDisplayList.Get();
    const u8* base = plat->mVertexData.Get();
    if (!dl || dl < base) return;
    // The skin vertices follow directly after the strip's display list, so its size is added to
    // find them. The whole run has to end inside the vertex data.
    const u64 start = u64(dl - base) + strip.mDisplayListSize;
    if (start + u64(n) * kSkinVertexSize > plat->mVertexDataSize) return;
    const u8* v = base + start;
    const int half = cBfW;
    for (int i = 0; i < n; ++i, v += kSkinVertexSize) {
        eSkinVertex sv;
        std::memcpy(&sv, v, sizeof sv); // vertex data is only 4-byte aligned past a display list
        u32 bx, by;
        std::memcpy(&bx, &sv.mPosition[0], 4), std::memcpy(&by, &sv.mPosition[1], 4);
        // The matrix indices travel in the lowest byte of the x and y floats. These are the last
        // mantissa bits, so the positions are used below without masking them out. The modulo
        // keeps an index inside the matrices the caller supplied.
        const u32 b0 = (bx & 0xFF) % r.mNumBlendMatrices, b1 = (by & 0xFF) % r.mNumBlendMatrices;
        const float w = sv.mWeight / 255.0f;
        // mWeight belongs to the second matrix. A byte of 51 is 0.2, which splits 0.8 to 0.2 when
        // it is above the floor; at or below the floor the first matrix takes all of it.
        const bool blend = w > SolidData::kSkinWeightFloor;
        const float w0 = blend ? 1.0f - w : 1.0f, w1 = blend ? w : 0.0f;
        const float(*m0)[4] = r.mBlendMatrices[b0].Rows();
        const float(*m1)[4] = r.mBlendMatrices[b1].Rows();
        float m[4][4];
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) m[a][b] = w0 * m0[a][b] + w1 * m1[a][b];
        const float nx = sv.mNormal[0] * SolidData::kSkinNormalScale, ny = sv.mNormal[1] * SolidData::kSkinNormalScale,
                    nz = sv.mNormal[2] * SolidData::kSkinNormalScale;
        const f32* pos = sv.mPosition;
        for (int c = 0; c < 3; ++c) {
            // Vectors are rows here, so row 3 holds the translation. Normals leave it out, because
            // a direction must not move with the model.
            tP[half][i][c] = pos[0] * m[0][c] + pos[1] * m[1][c] + pos[2] * m[2][c] + m[3][c];
            tN[half][i][c] = nx * m[0][c] + ny * m[1][c] + nz * m[2][c];
        }
        std::memcpy(tT[half][i], sv.mUV, sizeof sv.mUV);
    }
    GXBegin(GX_TRIANGLESTRIP, GXVtxFmt(format), u16(n));
    for (int i = 0; i < n; ++i) {
        GXPosition3f32(tP[half][i][0], tP[half][i][1], tP[half][i][2]);
        GXNormal3f32(tN[half][i][0], tN[half][i][1], tN[half][i][2]);
        GXTexCoord2s16(tT[half][i][0], tT[half][i][1]);
    }
    GXEnd();
    // The next strip uses the other half. The early returns above do not swap.
    cBfW ^= 1;
}

} // namespace

// Call this after anything else loads GX_PNMTX0 or the vertex arrays; the next mesh then loads its
// own again.
void eInvalidateMeshSetupCache() {
    sLastSolid = nullptr;
    sLastView = nullptr;
    sLastMatrix = nullptr;
}

// Picks lighting and pixel shader from the inputs alone, without touching any render state. The
// order of the tests is the priority: smoke, lit car parts, environment-map views, road specular,
// sky, second texture, and last the PCA colours.
eModelShading eSelectModelShading(const eModelShadingInputs& in) {
    eModelShading s{};
    s.mLighting = MODEL_LIGHTING_NONE;
    s.mPixelShader = PSM_WORLD;
    const u32 rf = in.mRenderFlags;
    u16 sf = in.mStripFlags;
    // A damaged window must not get the layered body shading, even if its strip carries the body
    // flag. Only the local copy changes.
    if (rf & RenderFlag::kDamagedWindow) sf &= u16(~StripFlag::kTexturedCarBody);
    if (sf & StripFlag::kSmokeLit) {
        s.mLighting = MODEL_LIGHTING_SMOKE;
        s.mPixelShader = PSM_SMOKE;
        return s;
    }
    if (in.mLightContext && (sf & StripFlag::kCarLit)) {
        // Skinned strips keep the lighting and pixel shader already in force; -1 tells Render to
        // skip ps_Model.
        if (in.mBlendMatrices) {
            s.mLighting = MODEL_LIGHTING_KEEP;
            s.mPixelShader = -1;
            return s;
        }
        s.mCarEnvMap = true;
        s.mCarbonFibreMap = (rf & RenderFlag::kCarbonFibre) != 0;
        s.mEnvironment = (sf & StripFlag::kEnvMapAllowed) && in.mEnableEnvMap && !(rf & RenderFlag::kNoEnvMap);
        const bool hwAngle = rf & (RenderFlag::kHwViewAngle | RenderFlag::kHwViewAngleUnlessCinematic);
        s.mLighting = MODEL_LIGHTING_CAR_CPU;
        // The view angle comes from the CPU in each branch but the last. These cases have to agree
        // with the light test in epRenderStrips: a strip sent to a CPU shader without having been
        // lit there would read colours nobody computed.
        if (rf & RenderFlag::kCarbonFibre) s.mPixelShader = PSM_CARBON_FIBRE;
        else if (rf & RenderFlag::kDamagedWindow) s.mPixelShader = PSM_CAR_CPU;
        else if (rf & RenderFlag::kAlphaTestedCarPart) s.mPixelShader = PSM_CAR_ALPHA_TEST, s.mAlphaTest = true;
        else if (((sf & StripFlag::kTexturedCarBody) && !hwAngle) || in.mFrontEnd ||
                 (in.mCinematic && (rf & RenderFlag::kHwViewAngleUnlessCinematic)))
            s.mPixelShader = (sf & StripFlag::kTexturedCarBody) ? PSM_CAR_LAYER_CPU : PSM_CAR_CPU;
        else {
            s.mLighting = MODEL_LIGHTING_CAR_HW;
            s.mPixelShader = (sf & StripFlag::kTexturedCarBody) ? PSM_CAR_LAYER_HW : PSM_CAR_HW;
        }
        return s;
    }
    // A range test, so the environment-map view ids have to stay next to each other in the
    // enumeration.
    if (in.mViewId >= EVIEW_ENVMAP0F && in.mViewId <= EVIEW_ENVMAP0D) {
        if (rf & RenderFlag::kShadowCaster) {
            s.mEnvShadowAlpha = in.mViewId == EVIEW_ENVMAP0D ? 0x46 : 0x41;
            s.mPixelShader = PSM_ENVMAP_SHADOW;
        } else if (rf & RenderFlag::kSky) {
            s.mPixelShader = PSM_ENVMAP_SKY;
        } else {
            s.mPixelShader = PSM_ENVMAP;
        }
    } else if (sf & StripFlag::kRoadSpecular) {
        // The two player views get the detail map whether or not the sun is in view; specular is
        // added when it is. Other views draw the road as plain world.
        if (in.mViewId == EVIEW_PLAYER1 || in.mViewId == EVIEW_PLAYER2) {
            s.mDetailMap = true;
            if (in.mSunInView) s.mSpecular = true, s.mPixelShader = PSM_ROAD_SPECULAR;
            else s.mPixelShader = PSM_ROAD;
        } else {
            s.mPixelShader = PSM_WORLD;
        }
    } else if (rf & RenderFlag::kSky) {
        s.mSkyBlend = true;
        s.mPixelShader = in.mTextureClassHash == kShadowedSkyClassHash ? PSM_SKY_SHADOWED : PSM_SKY;
    } else if (in.mSecondTexture) {
        s.mPixelShader = PSM_WORLD_DETAIL;
    } else if ((sf & StripFlag::kPcaColours) && in.mSolidHasPca) {
        s.mPixelShader = PSM_WORLD_PCA;
    }
    return s;
}

void epCalculateDirectionalVDOTNPOWPOS16(u32* colours0, u32* colours1, int arrayLength, const u16* positions,
                                         const int* normals, const u8* displayListVertices, int description,
                                         int vertexCount, eLightMaterialRecord* material, eLightContext* context) {
    // Takes even values from 0 to 30. Bit 0 has no meaning in LayoutFromDescription, and above 30
    // there are no more attribute bits.
    if (description < 0 || (description & 1) || description > 30) return;
    VertexSource src{};
    src.mPositions = reinterpret_cast<const u8*>(positions);
    src.mPositionScale = 1.0f / 2048.0f;
    src.mNormals = reinterpret_cast<const u8*>(normals);
    // These normals are three s8 and a pad byte, unlike the solids' own arrays, which are packed
    // to three.
    src.mNormalStride = 4;
    // The array length also bounds the position and normal indices, so all three arrays need that
    // many elements.
    src.mCount = arrayLength;
    LightEntries(colours0, colours1, arrayLength, src, displayListVertices, LayoutFromDescription(description),
                 vertexCount, material, context);
}

// Appends one group of strips to the bucket for its texture pair, making the bucket on first use.
// The texture's platform data remembers its latest bucket, which saves a search. Nothing is queued
// without a first texture, or when a pool is exhausted.
void eSubmitMesh(eSolidStrip* first, u16 count, View* view, eSolid* solid, u32 flags, TextureInfo** pair,
                 const bMatrix4* matrix, u32 colourFrameOffset, eLightContext* lightContext,
                 eLightMaterialRecord* material, const bMatrix4* blendMatrices, const eDataRenderDynamic* dynamic,
                 int numBlendMatrices) {
    if (!pair || !pair[0] || !eTextureBucketSlotPool || !eMeshRenderSlotPool) return;
    TextureInfo* t0 = pair[0];
    TextureInfoPlatInfo* plat = t0->mPlatInfo.Get();
    eTextureBucket* bucket = plat ? plat->mBucket.Get() : nullptr;
    if (bucket && bucket->mTexture[1] != pair[1]) bucket = nullptr; // the old bucket stays queued
    if (!bucket) {
        bucket = static_cast<eTextureBucket*>(bOMalloc(eTextureBucketSlotPool));
        if (!bucket) return;
        bucket->mNext = nullptr;
        bucket->mTexture[0] = t0;
        bucket->mTexture[1] = pair[1];
        bucket->mHead = bucket->mTail = nullptr;
        const int order = t0->mDrawOrder < 0 ? 0 : t0->mDrawOrder > 7 ? 7 : t0->mDrawOrder;
        // A draw order of 3 goes to list 3, or to list 11 when the texture is late; orders outside
        // 0 to 7 were clamped above. New buckets join at the tail, so textures in one list are
        // drawn in order of first use.
        eTextureBucketList& list = g_TextureBucketList[order + (t0->mLate ? 8 : 0)];
        if (list.mTail) list.mTail->mNext = bucket;
        else list.mHead = bucket;
        list.mTail = bucket;
        // If the link cannot be stored it is cleared, so the next mesh with this texture opens
        // another bucket and does not follow a stale link.
        if (plat && !plat->mBucket.TrySet(bucket)) plat->mBucket.SetRaw(0);
        ++g_NumTextureBuckets;
    }
    eDataRender* r = static_cast<eDataRender*>(bOMalloc(eMeshRenderSlotPool));
    // The bucket may be left empty here; Flush copes with that.
    if (!r) return;
    r->mNext = nullptr;
    r->mFirst = first;
    r->mView = view;
    r->mSolid = solid;
    r->mFlags = flags;
    r->mLightContext = lightContext;
    r->mMaterial = material;
    r->mMatrix = matrix;
    r->mColourFrameOffset = colourFrameOffset;
    r->mBlendMatrices = blendMatrices;
    r->mNumEntries = count;
    r->mNumBlendMatrices = u16(numBlendMatrices < 0 ? 0 : numBlendMatrices > 0xFFFF ? 0xFFFF : numBlendMatrices);
    // Copied by value, because the caller's structure is a local of epRenderStrips and is gone by
    // the time of the flush.
    r->mDynamic = dynamic ? *dynamic : eDataRenderDynamic{nullptr, nullptr, nullptr};
    // Added at the tail, so meshes in a bucket are drawn in the order they were submitted.
    if (bucket->mTail) bucket->mTail->mNext = r;
    else bucket->mHead = r;
    bucket->mTail = r;
}

// Prepares the data that a whole solid shares, then submits its strips in groups. Returns 1 once
// the strips have been passed on and 0 when the solid has nothing to draw.
int epRenderStrips(View* view, eSolid* solid, const bMatrix4* matrix, eLightContext* ctx, u32 flags,
                   const bMatrix4* blend, const ePcaBlendData* pca, int numBlendMatrices) {
    if (!solid || !solid->IsValid()) return 0;
    eSolidPlatInfo* plat = solid->mPlatInfo.Get();
    if (!plat || plat->mNumStrips == 0 || !plat->mStrips) return 0;
    eSolidStrip* strips = plat->mStrips.Get();
    eLightMaterialRecord* def = elGetDefaultLightMaterial();
    const bool frontEnd = FrontEnd();
    const int format = SolidFormat(plat);
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[format];
    u32* baked = const_cast<u32*>(reinterpret_cast<const u32*>(f.mColourSize == 4 ? ArrayBase(plat, plat->mColourOffset) : nullptr));
    // Starts with the baked colours in both slots. Render compares against that pointer to tell
    // whether CPU-lit arrays took their place.
    eDataRenderDynamic dyn{baked, baked, nullptr};
    if (!blend && ctx && (plat->mDrawFlags & StripFlag::kCpuLitMask)) {
        u32* a0 = TakeColourArray(plat->mNumVertices);
        u32* a1 = a0 ? TakeColourArray(plat->mNumVertices) : nullptr;
        // With either array missing, the strips fall back to the baked colours.
        if (a0 && a1) {
            // Clears the done marks that LightEntries tests; leftover bits would make it skip
            // vertices.
            std::memset(a0, 0, (size_t(plat->mNumVertices) + 1) * 4);
            dyn.mColours0 = a0, dyn.mColours1 = a1;
            const VertexSource src = SolidSource(plat);
            const StripLayout layout = SolidLayout(format);
            const bool cinematic = CinematicExists();
            for (int i = 0; i < plat->mNumStrips; ++i) {
                eSolidStrip& s = strips[i];
                if (!(s.mFlags & StripFlag::kCpuLitMask)) continue;
                const bool body = IsCarBodyTexture(StripTexture(solid, s.mTexture0));
                // Written into the solid's own strip, where Render reads it at flush time through
                // mFirst.
                if (body) s.mFlags |= StripFlag::kTexturedCarBody;
                // Limits the CPU work to strips whose shading will use it, and mirrors the choice
                // made in eSelectModelShading; change the two together.
                const bool light = (body && !(flags & (RenderFlag::kHwViewAngle | RenderFlag::kHwViewAngleUnlessCinematic))) ||
                                   (flags & (RenderFlag::kCarbonFibre | RenderFlag::kDamagedWindow | RenderFlag::kAlphaTestedCarPart)) ||
                                   frontEnd || (cinematic && (flags & RenderFlag::kHwViewAngleUnlessCinematic));
                if (!light) continue;
                // Carbon fibre replaces the strip's own material, with the default standing in
                // while the carbon one is not loaded.
                eLightMaterialRecord* m = (flags & RenderFlag::kCarbonFibre)
                                              ? (pCarbonFiberLightMaterial ? pCarbonFiberLightMaterial : def)
                                              : StripMaterial(solid, s.mLightMaterial, def);
                if (const u8* entries = StripEntries(plat, s, layout, s.mNumVertices))
                    LightEntries(a0, a1, plat->mNumVertices, src, entries, layout, s.mNumVertices, m, ctx);
            }
            // The graphics chip reads the arrays from main memory, so the CPU's cached writes have
            // to be flushed before the draw.
            DCFlushRange(a0, (u32(plat->mNumVertices) + 1) * 4);
            DCFlushRange(a1, (u32(plat->mNumVertices) + 1) * 4);
        }
    }
    if (!blend && (!ctx || !(plat->mDrawFlags & StripFlag::kCarLit)) &&
        (view->mID == EVIEW_PLAYER1 || view->mID == EVIEW_PLAYER2) && (plat->mDrawFlags & StripFlag::kRoadSpecular)) {
        bMatrix4 mv;
        eMulMatrix(&mv, matrix, &view->mPlatInfo->mViewMatrix);
        // 48 bytes hold the 3 by 4 matrix that takes the solid through the view into the specular
        // view's texture. It comes from frame memory because Render reads it later. If it cannot
        // be made, mSpecularMatrix stays null and Render does not load one.
        if (auto* m = static_cast<f32(*)[4]>(eFrameMalloc(48))) {
            const View* specular = view->mPlatInfo->mSpecularView;
            if (specular && specular->mPlatInfo->mTextureProjection) {
                bMatrix4 p;
                eMulMatrix(&p, &mv, specular->mPlatInfo->mTextureProjection);
                eConvertToGX34(m, p);
                dyn.mSpecularMatrix = m;
            }
        }
    }
    // Joins runs of neighbouring strips only: keys A A B A give three groups, of 2, 1 and 1.
    // Textures, material and flags are taken from the first strip of a run, so equal keys must
    // mean that these match.
    for (int i = 0; i < plat->mNumStrips;) {
        int j = i + 1;
        while (j < plat->mNumStrips && strips[j].mGroupKey == strips[i].mGroupKey) ++j;
        const eSolidStrip& s = strips[i];
        TextureInfo* pair[2] = {StripTexture(solid, s.mTexture0), StripTexture(solid, s.mTexture1)};
        eLightMaterialRecord* m = StripMaterial(solid, s.mLightMaterial, def);
        // Counted in colours, not bytes. With 100 vertices and frame 3 the offset is 300, which
        // Render turns into 1200 bytes.
        const u32 frame = (s.mFlags & StripFlag::kPcaColours) && pca ? u32(plat->mNumVertices) * pca->mFrame : 0;
        eSubmitMesh(&strips[i], u16(j - i), view, solid, flags, pair, matrix, frame, ctx, m, blend, &dyn,
                    numBlendMatrices);
        i = j;
    }
    return 1;
}

void eViewPlatInterface::Render(View* view, eModel* model, const bMatrix4* matrix, eLightContext* ctx, u32 flags,
                                const bMatrix4* blend, const ePcaBlendData* pca, int numBlendMatrices) {
    if (!view || !model || !matrix) return;
    eSolid* solid = model->GetSolid();
    if (!solid) return;
    if (!(flags & RenderFlag::kNoVisibilityTest)) {
        bVector3 mn, mx;
        solid->GetBoundingBox(&mn, &mx);
        // The box as the draw's matrix places it, not one model-space point.
        if (view->GetVisibleState(&mn, &mx, matrix) == EVISIBLESTATE_NOT_VISIBLE) return;
    }
    // Has to surround the submission: epRenderStrips reads the texture pointers in between, and
    // the buckets keep them after the table is restored.
    model->ApplyReplacementTextureTable(!(flags & RenderFlag::kKeepReplacementTable));
    epRenderStrips(view, solid, matrix, ctx, flags, blend, pca, numBlendMatrices);
    model->RestoreReplacementTextureTable();
}

// Draws one queued group. The order matters: the first texture sets the blending, which the
// shading choice may override, and all state is in place before the vertices are sent.
void eDataRender::Render(TextureInfo** pair) {
    eSolidPlatInfo* plat = mSolid ? mSolid->mPlatInfo.Get() : nullptr;
    if (!plat || !mView || !mMatrix || !pair[0]) return;
    const int format = SolidFormat(plat);
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[format];
    const bool sphere = mLightContext && (plat->mDrawFlags & StripFlag::kCarLit) && !mBlendMatrices;
    if (mSolid != sLastSolid || mView != sLastView || mMatrix != sLastMatrix) {
        // The position matrix depends on view and matrix alone, so a new solid at the same place
        // needs just its arrays.
        if (mView != sLastView || mMatrix != sLastMatrix) {
            bMatrix4 mv;
            eMulMatrix(&mv, mMatrix, &mView->mPlatInfo->mViewMatrix);
            eLoadPosMtxImm(mv, GX_PNMTX0);
            if (sphere) {
                bMatrix4 inv = mv;
                eInvertMatrix(&inv, &mv);
                Mtx t;
                for (int r = 0; r < 3; ++r) {
                    // With row vectors, the rows of the inverse used as GX rows amount to the
                    // inverse transpose, which keeps normals right under uneven scaling. The
                    // translation is zeroed because normals are directions.
                    for (int c = 0; c < 3; ++c) t[r][c] = inv.Rows()[r][c];
                    t[r][3] = 0.0f;
                }
                GXLoadTexMtxImm(t, GX_TEXMTX1, GX_MTX3x4);
                GXLoadTexMtxImm(g_ScreenPositionMatrix, GX_PTTEXMTX0 + 3, GX_MTX3x4);
            }
        }
        // Skinned strips send their vertices directly and need no arrays.
        if (mSolid != sLastSolid && !mBlendMatrices) {
            const u32 n = plat->mNumVertices;
            auto bind = [&](GXAttr attr, u32 offset, u8 stride) {
                // The size is cut at the end of the vertex data. A missing array is passed over,
                // which leaves the earlier binding.
                if (const u8* base = ArrayBase(plat, offset))
                    GXSetArray(attr, base, stride, std::min<u32>(n * stride, plat->mVertexDataSize - offset));
            };
            bind(GX_VA_POS, plat->mPositionOffset, f.mPositionSize);
            if (f.mNormalSize) bind(GX_VA_NRM, plat->mNormalOffset, f.mNormalSize);
            if (f.mTexCoordSize) bind(GX_VA_TEX0, plat->mTexCoordOffset, f.mTexCoordSize);
        }
        sLastSolid = mSolid, sLastView = mView, sLastMatrix = mMatrix;
    }
    if (useBiasedZ) GXSetProjection(mView->mPlatInfo->mBiasedProjection.Rows(), GX_PERSPECTIVE);

    TextureInfo* t0 = pair[0];
    eSetTexture(t0, 0);
    eSetBlendMode(t0);
    // The first strip's flags stand for the whole group.
    const u16 stripFlags = mFirst->mFlags;

    if (mFlags & RenderFlag::kDamagedWindow) {
        LoadTexMtx2x4(windowDamageTileUV, GX_TEXMTX0);
    } else if (mFlags & RenderFlag::kCarbonFibre) {
        LoadTexMtx2x4(carbonFiberTileUV, GX_TEXMTX0);
    } else {
        f32 m[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
        if (t0->mScrollKind == 3) {
            // Kind 3 is a fixed offset in 1/1024 of the texture: an mOffsetS of 512 shifts by
            // -0.5. The other nonzero kinds move with time, where a speed of 1024 is 0.25 of the
            // texture a second.
            m[0][3] = -t0->mOffsetS / 1024.0f;
            m[1][3] = -t0->mOffsetT / 1024.0f;
        } else if (t0->mScrollKind != 0) {
            const float time = Render::GetScrollTime(), step = t0->mScrollTimeStep / 256.0f;
            m[0][3] = Scroll(time, step, t0->mScrollSpeedS / 4096.0f);
            m[1][3] = Scroll(time, step, t0->mScrollSpeedT / 4096.0f);
        }
        LoadTexMtx2x4(m, GX_TEXMTX0);
    }

    // Colours: the CPU-lit arrays for lit strips, else the baked colours of the frame.
    if (f.mColourSize && !mBlendMatrices) {
        const u8* baked = ArrayBase(plat, plat->mColourOffset);
        // Differing from the baked pointer means that epRenderStrips supplied its own arrays;
        // their size includes the one extra colour.
        const bool lit = mLightContext && (stripFlags & StripFlag::kCpuLitMask) && mDynamic.mColours0 &&
                         reinterpret_cast<const u8*>(mDynamic.mColours0) != baked;
        if (lit) {
            GXSetArray(GX_VA_CLR0, mDynamic.mColours0, 4, (u32(plat->mNumVertices) + 1) * 4);
            GXSetArray(GX_VA_CLR1, mDynamic.mColours1, 4, (u32(plat->mNumVertices) + 1) * 4);
        } else if (baked) {
            const u64 skip = u64(mColourFrameOffset) * 4;
            const u64 room = plat->mVertexDataSize - plat->mColourOffset;
            // A frame that starts past the end of the data is not bound. The 64-bit arithmetic
            // keeps a large offset from wrapping round and passing this test.
            if (skip < room) GXSetArray(GX_VA_CLR0, baked + skip, f.mColourSize, u32(room - skip));
            // Colour 1 is the baked colours too, from the first frame's.
            if (f.mColour1) GXSetArray(GX_VA_CLR1, baked, f.mColourSize, u32(room));
        }
    }

    eModelShadingInputs in{};
    in.mStripFlags = stripFlags;
    in.mRenderFlags = mFlags;
    in.mViewId = mView->mID;
    in.mLightContext = mLightContext != nullptr;
    in.mBlendMatrices = mBlendMatrices != nullptr;
    in.mFrontEnd = FrontEnd();
    in.mCinematic = CinematicExists();
    in.mSecondTexture = pair[1] != nullptr;
    in.mSolidHasPca = mSolid->mPca.Raw() != 0;
    const int player = mView->mID == EVIEW_PLAYER2 ? 1 : 0;
    in.mSunInView = roadSpecSunInView[player] != 0;
    in.mEnableEnvMap = EnableEnvMap != 0;
    in.mTextureClassHash = t0->mClassNameHash;
    const eModelShading s = eSelectModelShading(in);
    // A base texture with a valid second image and palette takes map 1 as well, so the extra maps
    // then start at 2.
    const int nextMap = (t0->mPlatInfo && t0->mPlatInfo->mTexture[1].mValid && t0->mPlatInfo->mPalette[1].mValid) ? 2 : 1;
    switch (s.mLighting) {
    case MODEL_LIGHTING_SMOKE: eLight_Smoke_Lighting(mView, mLightContext, mMaterial, mMatrix); break;
    case MODEL_LIGHTING_CAR_CPU: eLight_CarLighting_CPU_VDotN(mView, mLightContext, mMaterial, mMatrix); break;
    case MODEL_LIGHTING_CAR_HW: eLight_CarLighting_HW_VDotN(mView, mLightContext, mMaterial, mMatrix); break;
    case MODEL_LIGHTING_NONE: eLight_NoLighting(false); break;
    case MODEL_LIGHTING_KEEP: break;
    }
    if (s.mCarEnvMap) {
        // In view mode 3 the static map wins if there is one; otherwise the car-select map, and
        // the sphere map last.
        TextureInfo* env = (eGetCurrentViewMode() == 3 && pTextureInfoStaticEnvMap) ? pTextureInfoStaticEnvMap
                           : pTextureInfoCarSelectEnvMap                            ? pTextureInfoCarSelectEnvMap
                                                                                    : SphereMapTexture;
        if (env) eSetTexture(env, 1);
        if (s.mCarbonFibreMap && pCarbonFiberTileTexture) eSetTexture(pCarbonFiberTileTexture, 2);
    }
    if (s.mAlphaTest) eSetAlphaTest(true);
    if (s.mSpecular) {
        if (mDynamic.mSpecularMatrix) GXLoadTexMtxImm(mDynamic.mSpecularMatrix, GX_TEXMTX1, GX_MTX3x4);
        if (SpecularMapTexture[player]) eSetTexture(SpecularMapTexture[player], nextMap);
    }
    if (s.mDetailMap) {
        TextureInfo* detail = pair[1] ? pair[1] : pRoadDetailTexture;
        // Specular takes the first free map and detail the one after it. With a two-image base
        // texture that is 2 and 3; without specular, detail moves down to 2.
        if (detail) eSetTexture(detail, s.mSpecular ? nextMap + 1 : nextMap);
    }
    if (s.mSkyBlend) eSetBlendModeSrcInvSrc();
    if (s.mPixelShader == PSM_WORLD_DETAIL && pair[1]) eSetTexture(pair[1], 1);
    if (s.mPixelShader == PSM_ENVMAP_SHADOW) EnvmapShadowAlphaScale.a = s.mEnvShadowAlpha;
    if (s.mPixelShader >= 0) {
        // Relies on the car shaders from PSM_CAR_LAYER_CPU to PSM_CAR_HW being numbered in
        // sequence. Other shaders get no material.
        const bool materialId = s.mPixelShader >= PSM_CAR_LAYER_CPU && s.mPixelShader <= PSM_CAR_HW;
        ps_Model(s.mPixelShader, materialId ? mMaterial : nullptr, materialId ? s.mEnvironment : 0,
                 s.mPixelShader == PSM_SMOKE ? mLightContext : nullptr);
    }

    if (!mBlendMatrices) {
        vsModelSolid(format);
        for (u16 i = 0; i < mNumEntries; ++i) {
            const eSolidStrip& e = mFirst[i];
            const u8* dl = e.mDisplayList.Get();
            const u8* base = plat->mVertexData.Get();
            // Skips a strip whose display list is not wholly inside the solid's vertex data, and
            // still draws the rest of the group.
            if (!dl || dl < base || u64(dl - base) + e.mDisplayListSize > plat->mVertexDataSize) continue;
            GXCallDisplayList(dl, e.mDisplayListSize);
        }
    } else {
        const int skinFormat = vsModel(4, -1);
        for (u16 i = 0; i < mNumEntries; ++i)
            if (mFirst[i].mFlags & StripFlag::kSkinned) SkinStrip(*this, plat, mFirst[i], skinFormat);
    }
    // Puts back the ordinary projection, which later draws would otherwise inherit with the bias.
    if (useBiasedZ) GXSetProjection(mView->mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
}

// Draws and frees the bucket's nodes but not the bucket itself, which the caller returns to its
// pool.
void eTextureBucket::Flush() {
    TextureInfo* t0 = mTexture[0];
    useBiasedZ = t0 ? t0->mBiasedDepth : 0;
    // Batches of a frame nobody sees go back to their pool undrawn: drawing
    // them feeds nothing but the graphics calls.
    const bool seen = !eNoFrameSeen();
    while (eDataRender* r = mHead) {
        // Unlinked before it is freed, since mNext cannot be read afterwards. The loop leaves
        // mHead null.
        mHead = r->mNext;
        if (seen) r->Render(mTexture);
        bFree(eMeshRenderSlotPool, r);
    }
    mTail = nullptr;
    // The texture may already point to a newer bucket, made when its second texture changed; that
    // link must survive, so it is cleared only if it is this one.
    if (t0 && t0->mPlatInfo && t0->mPlatInfo->mBucket.Get() == this) t0->mPlatInfo->mBucket.SetRaw(0);
}

// Empties every list and returns all buckets to the pool, so pointers to buckets or nodes are dead
// afterwards.
void eFlushTextureBucketList() {
    // Other drawing between flushes loads matrices and arrays of its own.
    eInvalidateMeshSetupCache();
    for (eTextureBucketList& list : g_TextureBucketList) {
        while (eTextureBucket* b = list.mHead) {
            // The list moves on before Flush and bFree, because the bucket's memory goes back to
            // the pool.
            list.mHead = b->mNext;
            b->Flush();
            bFree(eTextureBucketSlotPool, b);
        }
        list.mTail = nullptr;
    }
    // Flush leaves the last bucket's setting behind; a mesh rendered outside a flush would pick it
    // up.
    useBiasedZ = 0;
    g_NumTextureBuckets = 0;
    eInvalidateMeshSetupCache();
}

// The view is ignored: meshes queued for any view are drawn now, each with the view stored in its
// node.
void eFlushBuckets(View*) { eFlushTextureBucketList(); }
