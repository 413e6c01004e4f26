// Scene lights and the light contexts models are drawn with: the shaper light
// rigs, the track sections' light packs found through their bounding-volume
// trees, the dynamic light packs of their owners, and the spherical-harmonic
// irradiance the ambient colour comes from.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "render/shading/dynamic_light.h"
#include "render/shading/light_context.h"
#include "render/shading/light_pack_format.h"

struct bChunk;
class eView;
class View;

// The result of a database query at a point.
struct eLightQuery {
    static constexpr int kMaxLights = 24;
    eLight* mLights[kMaxLights];
    float mWeights[kMaxLights];
    float mAmbient[4]; // R, G, B in 0..255 units, then intensity
    int mNumLights;    // filled entries of mLights
    int mNumDropped;   // point and spot lights found beyond kMaxLights
};

struct eShaperLight {
    s32 mType;        // -1 none; 0 fixed; 1 camera-relative; 2 sun; 3 sun counter-light; 4 from the rig position
    float mAngleA;    // degrees
    float mAngleB;    // degrees
    float mColour[3]; // 0..1; the sun types overwrite it when evaluated
    float mIntensity; // 0 disables the light
};
static_assert(sizeof(eShaperLight) == 28);

struct eShaperLightRig {
    u32 mReserved0;
    eShaperLight mLights[4];
    float mPosition[3]; // type 4 lights point from here
    float mReserved80;
    u32 mReserved84;
};
static_assert(sizeof(eShaperLightRig) == 0x88);

extern eShaperLightRig ShaperLightsGCSpecial, ShaperLightsDefault, ShaperLightsSafehouse, ShaperLightsCarsInGame1,
    ShaperLightsCharacter1, ShaperLightsCharacter2, ShaperLightsCharactersBackup, ShaperLightsScenery,
    ShaperLightsWorldObjects;

// Ten slots of the irradiance function E(n) = s0 + s1 x^2 + s2 y^2 + s3 z^2 +
// s4 xy + s5 xz + s6 yz + s7 x + s8 y + s9 z, each slot R, G, B, A.
class Irradiance {
public:
    static constexpr int kNumSlots = 10;
    bVector4 mSlots[kNumSlots];

    void Clear();
    void UpdateCoeffs(const bVector4& colour, float scale, float x, float y, float z);
    void UpdateByDirectionalLight(const bVector3& direction, const bVector4& colour);
    void Normalize(int normaliseRGB, float rgbLength, int normaliseA, float aLength);
    // The new function at n equals the old one at n' = (sum over j of m[i][j] n_j); rotation part only.
    void Transform(const bMatrix4& m);
    // E(n) per channel; for checks and the probes of tools.
    bVector4 Evaluate(float x, float y, float z) const;
};

extern float sh_update_scale[Irradiance::kNumSlots];
extern int enable_echo;
extern int SphericalNormalizeRGB, SphericalNormalizeA;
extern float SphericalNormalizeRGBScale, SphericalNormalizeAScale, RefAmbMod;
extern int QueryLightHelperIgnoreDistance; // debug: lights are found whatever their distance

// Light pack registries. A loaded pack is its header in the bundle; the list
// holds at most kMaxLightPacks of them (one per lit section that is resident).
constexpr int kMaxLightPacks = 256;
int GetNumLightPacks();
eLightPackHeader* GetLightPack(int index);
extern bTList<eDynamicLightPack> DynamicLightPackList;

// The section record a loaded pack is noted in: the world's visible-section
// manager fills these from above. Both may be empty.
struct LightPackSectionHooks {
    void (*mAttach)(int section, eLightPackHeader* pack) = nullptr; // AllocateUserInfo and its light-pack slot
    void (*mDetach)(int section) = nullptr;                        // clears the slot, UnallocateUserInfo
};
inline constinit LightPackSectionHooks gLightPackSectionHooks;

// Chunk 0x80135000; 1 for that id, 0 otherwise. A refused pack (named, with
// the offset and the fault) is left unregistered.
int LoaderLights(bChunk* chunk);
int UnloaderLights(bChunk* chunk);
// Tests only: forgets every registered pack.
void elResetLightPacksForTests();

int elQueryLightDatabase(eLightQuery* query, const bVector3* position);

void SphericalToCartesian(bVector3* out, float azimuth, float polar, float radius);
void CartesianToSpherical(bVector3* out, float x, float y, float z);
unsigned GetLightID(int n);
unsigned GetLightMask(int n);

void elResetLightContext(eDynamicLightContext* ctx);
void elSetupEnvMap(eDynamicLightContext* ctx, const bMatrix4* model, const bMatrix4* camera, const bVector4* eye);
int elSetupLights(eDynamicLightContext* ctx, eShaperLightRig* rig, const bVector3* position, const bMatrix4* model,
                  const bMatrix4* camera, eView* view);
int elSetupLightContext(eDynamicLightContext* ctx, eShaperLightRig* rig, const bMatrix4* model, const bMatrix4* camera,
                        const bVector4* eye, eView* view, u16 unused = 0);
void elRotateLightContext(eDynamicLightContext* dst, const eDynamicLightContext* src, const bMatrix4* matrix);
int elCloneLightContext(eDynamicLightContext* ctx, const bMatrix4* model, const bMatrix4* camera, const bVector4* eye,
                        eView* view, const eDynamicLightContext* source);
eShaperLightRig* GetShaperLightsCars();
void SetSelectCarLighting(int, float, int);
void AdjustQuickDynamicLight(eShaperLightRig*, const bVector3*);
void elBeginFrame();
