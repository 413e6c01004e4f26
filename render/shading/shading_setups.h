// The pixel and vertex set-ups of everything the renderer draws: TEV
// configurations for screen passes, front-end quads, effects and the
// eighteen model variants, vertex descriptors for screen geometry and for
// the layouts stored in solids, the immediate-mode strip builder and the
// platform side of billboard particles. Every set-up is cached on a small
// key so that repeating it sends nothing.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/gx/gx.h"
#include "platform/os_types.h"

struct TextureInfo;
struct eLightContext;
struct eLightMaterialRecord;
class View;

// Shader modes as the pixel cache records them.
enum ePixelShaderMode : int {
    PS_GOURAUD = 1,
    PS_VERTEX_ONLY = 3,
    PS_MODULATE = 5,
    PS_ANTI_ALIAS = 7,
    PS_MOTION_BLUR = 8,
    PS_DEPTH_INTENSITY = 10,
    PS_DEPTH_TEXTURE = 11,
    PS_INTENSITY_CLIP = 14,
    PS_HORIZON_FOG = 17,
    PS_SMOKE_BLENDING = 18,
    PS_COLOR_CURVE = 19,
    PS_FE_MULTI_TEXTURE = 20,
    PS_MODEL = 24,
    PS_NONE = 25,
};

enum eModelPixelShaderId : int {
    PSM_WORLD = 0,
    PSM_WORLD_DETAIL = 1,
    PSM_ENVMAP = 2,
    PSM_ENVMAP_SKY = 3,
    PSM_ENVMAP_SHADOW = 4,
    PSM_WORLD_PCA = 5,
    PSM_ROAD_SPECULAR = 6,
    PSM_ROAD = 7,
    PSM_CAR_LAYER_CPU = 8,
    PSM_CARBON_FIBRE = 9,
    PSM_CAR_ALPHA_TEST = 10,
    PSM_CAR_CPU = 11,
    PSM_CAR_LAYER_HW = 12,
    PSM_CAR_HW = 13,
    PSM_SKY = 14,
    PSM_PARTICLE = 15,
    PSM_SMOKE = 16,
    PSM_SKY_SHADOWED = 17,
    PSM_COUNT = 18,
};

// ---- pixel set-up cache
extern int prevPShader;
extern u64 prevTexSwaps;
extern int ForceFERenderStates;
extern int preModelShaderId;
extern eLightMaterialRecord* preLightMeterial;
extern eLightContext* preLightContext;

// Constants and frame colours the set-ups read (R, G, B, A). The world
// darkening, lighting maximum, specular and ambient colours are the display
// frame's (display.h), with alpha 255.
extern const GXColor KColorOne, smokeBlendingThresh, smokeBlendingFac, EnvmapSkyColorScale;
extern GXColor SkyColorScale, WorldLightingMinColor, EnvmapShadowAlphaScale, KShadowRGBA;

void psReset(int option);
void psEnterState(int mode);
bool psCheckCachedState(int mode);
inline void psDoneStateSetup() {}
void psSetTevOrderAndSwap(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID channel, int rasSwap);

// Each returns -1 when cached and skipped, else 0.
int psGouraud();
int psVertexOnly();
int psModulate();
int psAntiAlias();
int psMotionBlur();
int psDepthIntensityTexture();
int psDepthTexture();
int psIntensityClip();
int psHorizonFog();
int psSmokeBlending();
int psFEMultiTexture();
int ps_ColorCurve(u32 k0); // 0xRRGGBBAA
int ps_Model(int id, eLightMaterialRecord* material, int environmentEnabled, eLightContext* context);
// Times the TEV was actually configured since start-up (tests and the benchmark read it).
u32 psBuildCount();

// ---- vertex set-ups
extern int prevVShader; // 0 screen, 1 model, 2 screen multi-texture, 4 reset
void vsReset(int);
void vsResetTexGen(int, int coord);
int vsScreen(int option);
int vsScreenMultiTexture(int);
int vsModel(int vertexFormat, int description);
// Solids of this build index every attribute their format has with one u16
// (the index description of such a strip); their vertex format is the solid's.
int vsModelSolid(int vertexFormat);
// The GX vertex format a solid's vertex format code maps to.
int vsModelFormat(int vertexFormat);
void vsVtxAttrFmt(int);

// ---- strip builder
constexpr int kMaxStripVertices = 64;
struct eSTRIPVertex {
    f32 mPos[3];
    u32 mColour; // GX order, 0xRRGGBBAA
    f32 mU, mV;
};
struct eSTRIP {
    int mNumVertices;
    eSTRIPVertex mVertices[kMaxStripVertices];
};
extern eSTRIP* eStrip;
extern int e_current_strip_vert, e_current_strip_col, e_current_strip_uv;
void eInitStrip();
void eBeginStrip(TextureInfo* texture, int, const bMatrix4* matrix);
void eAddVertex(const bVector3& v);
void eAddColour(u32 abgr); // alpha, blue, green, red from the most significant byte
void eAddUV(float u, float v);
int eEndStrip(View* view);
inline void exBeginStrip(TextureInfo* texture, const bMatrix4* matrix) { eBeginStrip(texture, 0, matrix); }
inline void exAddVertex(const bVector3& v) { eAddVertex(v); }
inline void exAddColour(u32 c) { eAddColour(c); }
inline void exAddUV(float u, float v) { eAddUV(u, v); }
inline int exEndStrip(View* view) { return eEndStrip(view); }

// ---- billboard particles
struct ePlatParticle {
    bVector3 mPosition;
    u16 mRotation; // 65536 per turn
    u32 mTexCorner0, mTexCorner1; // u in the upper, v in the lower 16 bits; 65535 = 1.0
};
void PlatStartParticleRender(View* view, TextureInfo* texture, u32 flags);
void PlatAddParticle(const ePlatParticle* particle, const bVector3*, const bVector3*, u32, bVector4*, bVector4*,
                     float halfSize, u32 colour);
inline void PlatEndParticleRender() {}
void PlatGetViewVectors(View* view, bVector3* right, bVector3* up, bVector3* forward);
// The four view-space corners a particle is drawn with (the drawing and its tests share them).
void PlatParticleCorners(const bVector3& centre, u16 rotation, float halfSize, bVector3 out[4]);

// GX start-up and the start of every display frame: forgets every set-up and
// render-state cache, loads the attribute formats and swap tables, and turns
// indirect texturing off.
void eResetShadingState();
