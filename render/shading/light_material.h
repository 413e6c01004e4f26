// Light materials: named shading parameters used in place in their chunks,
// with platform data derived from them (colour ramps, packed colours, power
// coefficients); the default material; blending two materials.
#pragma once
#include "render/shading/light_material_format.h"

struct eLightMaterialPlatInfo {
    float mDiffuseLow[4], mDiffuseDelta[4];
    float mSpecularLow[3], mSpecularDelta[3];
    float mEnvmapLow[3], mEnvmapDelta[3];
    float mDiffusePowerFactor, mDiffusePowerOffset;
    float mDiffuseLimit, mDiffuseLimitInv;
    float mSpecularPowerFactor, mSpecularPowerOffset;
    float mEnvmapPowerFactor, mEnvmapPowerOffset;
    float mEnvmapLimit, mEnvmapLimitInv;
    u32 mDiffuseLowRGBA, mDiffuseHighRGBA, mSpecularLowRGBA, mSpecularHighRGBA, mEnvmapLowRGBA, mEnvmapHighRGBA;
    u8 mDiffuseEnvmapRamp[256][2]; // (diffuse, environment map) by view-angle term
    u8 mSpecularRamp[256];
    u32 mWords[2];
};

// A light material. Loaded ones are the chunk's payload itself.
class eLightMaterial : public eLightMaterialRecord {
public:
    static constexpr int kMaxMaterials = 390; // platform-data slots
    eLightMaterial();                          // run time: hash 0, version 3, platform data at once
    ~eLightMaterial();
    void BuildData();
    eLightMaterialPlatInfo* GetPlatInfo() const { return mPlatInfo.Get(); }
};

namespace eLightMaterialPlatInterface {
bool CreatePlatInfo(eLightMaterialRecord* m); // false when all slots are taken
void DeletePlatInfo(eLightMaterialRecord* m);
void UpdatePlatInfo(eLightMaterialRecord* m);
} // namespace eLightMaterialPlatInterface

void elInit();
eLightMaterialRecord* elGetLightMaterial(u32 nameHash, int useDefault);
eLightMaterialRecord* elGetDefaultLightMaterial();
void eRebuildLightMaterials(bool);
void elInterpolateLightMaterial(eLightMaterialRecord* out, const eLightMaterialRecord* a, const eLightMaterialRecord* b,
                                float t);
float GetSpecularScale();
u32 PlatConvertColor(u32 colour);
// The fast power: x^p from the bit pattern of x, with factor p and offset b(1.0) x (1 - p).
float elFastPower(float x, float factor, float offset);

int LoaderLightMaterial(struct bChunk* chunk);
int UnloaderLightMaterial(struct bChunk* chunk);

// Tests only: forgets the pool and the list before the heap is reset.
void elResetForTests();
