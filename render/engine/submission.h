// Model submission: a model drawn in a view is not sent at once; its strips
// are queued as mesh renders in texture buckets (16 lists by the texture's
// draw order), and the display frame flushes the lists at fixed points, so
// every strip of one texture is drawn together. Flushing chooses each mesh
// render's lighting and pixel set-up, binds the solid's arrays and calls its
// display lists; car-lit strips take per-vertex colours computed here, and
// skinned strips are blended on the CPU.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/gx/gx.h"
#include "platform/os_types.h"
#include "render/assets/solid_format.h"

class SlotPool;
class View;
class eModel;
struct eSolid;
struct eSolidStrip;
struct TextureInfo;
struct eLightContext;
struct eLightMaterialRecord;

// Render flags of a model draw that the submission interprets.
namespace RenderFlag {
constexpr u32 kNoEnvMap = 0x00000001;
constexpr u32 kNoVisibilityTest = 0x00000004;
constexpr u32 kHwViewAngle = 0x00000400;
constexpr u32 kHwViewAngleUnlessCinematic = 0x00000800;
constexpr u32 kSky = 0x00020000;
constexpr u32 kDamagedWindow = 0x00400000;
constexpr u32 kShadowCaster = 0x01000000;
constexpr u32 kCarbonFibre = 0x04000000;
constexpr u32 kAlphaTestedCarPart = 0x08000000;
constexpr u32 kKeepReplacementTable = 0x80000000;
} // namespace RenderFlag

// Strip flags: StripFlag in render/assets/solid_format.h, beside the strip record.

// The texture hashes that mark a strip as a textured car body.
constexpr u32 kCarBodyClassHashes[3] = {0xC509D75C, 0x754F4DE0, 0xA3E08D9A};
constexpr u32 kCarBodyNameHash = 0x68BBEFF8;
constexpr u32 kShadowedSkyClassHash = 0x89BBF85A;

struct ePcaBlendData {
    u16 mFrame; // the colour frame of strips with per-frame vertex colours
};

struct eDataRenderDynamic {
    u32* mColours0; // CPU-lit colour arrays (RGBA8), or the solid's baked colours
    u32* mColours1;
    f32 (*mSpecularMatrix)[4]; // 3 x 4 road-specular texture matrix, or null
};

struct eDataRender {
    eDataRender* mNext;
    eSolidStrip* mFirst;
    View* mView;
    eSolid* mSolid;
    u32 mFlags;
    eLightContext* mLightContext;
    eLightMaterialRecord* mMaterial;
    const bMatrix4* mMatrix;
    u32 mColourFrameOffset; // in vertices
    const bMatrix4* mBlendMatrices;
    u16 mNumEntries;
    u16 mNumBlendMatrices;
    eDataRenderDynamic mDynamic;

    void Render(TextureInfo** texturePair);
};

struct eTextureBucket {
    eTextureBucket* mNext;
    TextureInfo* mTexture[2];
    eDataRender* mHead;
    eDataRender* mTail;

    void Flush();
};

struct eTextureBucketList {
    eTextureBucket* mHead;
    eTextureBucket* mTail;
};
constexpr int kNumTextureBucketLists = 16;
extern eTextureBucketList g_TextureBucketList[kNumTextureBucketLists];
extern int g_NumTextureBuckets;
extern SlotPool* eTextureBucketSlotPool; // "eTextureBucketSlotPool", 512 buckets
extern SlotPool* eMeshRenderSlotPool;    // "eMeshRender", 2048 mesh renders
extern u8 useBiasedZ;
// Textures the car environment mapping and road specular read; null while absent.
extern TextureInfo* pTextureInfoStaticEnvMap;
extern TextureInfo* pTextureInfoCarSelectEnvMap;
extern TextureInfo* SphereMapTexture;
extern TextureInfo* SpecularMapTexture[2];
extern Mtx g_ScreenPositionMatrix;
extern const f32 windowDamageTileUV[2][4];
extern const f32 carbonFiberTileUV[2][4];

namespace eViewPlatInterface {
// Queues a model in the view. Nothing without the model's solid or a matrix;
// unless flags has 0x4, nothing when the solid's box, placed by the matrix,
// is outside the view. numBlendMatrices bounds the bone indices of skinned strips.
void Render(View* view, eModel* model, const bMatrix4* matrix, eLightContext* lightContext, u32 flags,
            const bMatrix4* blendMatrices = nullptr, const ePcaBlendData* pca = nullptr, int numBlendMatrices = 0);
} // namespace eViewPlatInterface

int epRenderStrips(View* view, eSolid* solid, const bMatrix4* matrix, eLightContext* lightContext, u32 flags,
                   const bMatrix4* blendMatrices, const ePcaBlendData* pca, int numBlendMatrices = 0);
void eSubmitMesh(eSolidStrip* first, u16 count, View* view, eSolid* solid, u32 flags, TextureInfo** texturePair,
                 const bMatrix4* matrix, u32 colourFrameOffset, eLightContext* lightContext,
                 eLightMaterialRecord* material, const bMatrix4* blendMatrices, const eDataRenderDynamic* dynamic,
                 int numBlendMatrices = 0);
void eFlushTextureBucketList();
// Forgets the last solid, view and matrix drawn: called at every flush and by
// any drawing that loads position matrix 0 or the vertex arrays itself.
void eInvalidateMeshSetupCache();

// The lighting and model pixel set-up of one mesh render, from its strip and
// render flags, view, light context and textures (first match wins).
enum eModelLighting : u8 { MODEL_LIGHTING_KEEP, MODEL_LIGHTING_SMOKE, MODEL_LIGHTING_CAR_CPU, MODEL_LIGHTING_CAR_HW, MODEL_LIGHTING_NONE };
struct eModelShadingInputs {
    u16 mStripFlags;
    u32 mRenderFlags;
    int mViewId;
    bool mLightContext;
    bool mBlendMatrices;
    bool mFrontEnd;
    bool mCinematic;
    bool mSecondTexture;
    bool mSolidHasPca;
    bool mSunInView;         // roadSpecSunInView of the view's player
    bool mEnableEnvMap;
    u32 mTextureClassHash;   // the first texture's second hash word
};
struct eModelShading {
    eModelLighting mLighting;
    int mPixelShader;        // ps_Model id, -1: keep the current set-up
    bool mEnvironment;       // the environment flag handed to ps_Model
    bool mAlphaTest;         // alpha test switched on
    bool mCarbonFibreMap;    // map 2 = the carbon-fibre tile
    bool mCarEnvMap;         // map 1 = the car environment map
    bool mSkyBlend;          // source alpha / inverse source alpha
    u8 mEnvShadowAlpha;      // EnvmapShadowAlphaScale's alpha for id 4, else 0
    bool mSpecular;          // road specular: the specular matrix and capture
    bool mDetailMap;         // the second texture, or the road detail, on the next map after
};
eModelShading eSelectModelShading(const eModelShadingInputs& in);

// Per-vertex CPU lighting of one strip (the index description tells which
// display-list indices are 8- or 16-bit). Indices at or past arrayLength are skipped.
void epCalculateDirectionalVDOTNPOWPOS16(u32* colours0, u32* colours1, int arrayLength, const u16* positions,
                                         const int* normals, const u8* displayListVertices, int description,
                                         int vertexCount, eLightMaterialRecord* material, eLightContext* context);

// Skinning buffers: two halves of 48 vertices, cBfW the half written next.
constexpr int kMaxSkinVertices = 48;
extern int cBfW;
