/*
 * Programs the GX colour channels and lights for two car modes, smoke and unlit geometry. Each
 * entry point returns at once if CurrentHWLightingMode already names its mode; otherwise it
 * records the mode and then sends the state. The car modes share CarKeyLight for channel 0's
 * colour and differ in where that channel's alpha comes from. The cache compares the mode alone,
 * so a changed context, model or sun is sent only after another mode has been set in between.
 */
#include "render/shading/hw_lighting.h"

#include "platform/gx/gx.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/light_context.h"

// Starts at a value that no entry point sets, so the first call of any mode reaches the hardware.
int CurrentHWLightingMode = HWLIGHTING_NONE;
u8 ShaperLight0Color[4] = {0, 0, 0, 0};

namespace {

constexpr GXColor kWhite = {255, 255, 255, 255};
constexpr GXColor kBlack = {0, 0, 0, 0};
constexpr float kVDotNLightZ = 10000.0f; // the view-angle light, view space

// Maps 1.0 to 128, so colours up to about 2 fit a byte: 0.25 gives 32 and 2.0 is held at 255. The
// negated test also turns NaN into 0.
u8 Byte128(float v) {
    const float x = v * 128.0f;
    if (!(x > 0.0f)) return 0;
    return x >= 255.0f ? 255 : u8(x);
}

bVector3 ToView(View* view, const bVector3& p) {
    if (!view || !view->GetPlatInfo()) return p;
    bVector3 out;
    bMulMatrix(&out, &view->GetPlatInfo()->mViewMatrix, &p);
    return out;
}

// Steps 2-5 of both car modes: the key light as GX light 0 and channel 0 lit by it.
bool CarKeyLight(View* view, eLightContext* ctx, const bMatrix4* model) {
    // On false nothing is sent, yet the caller has already recorded its mode.
    if (!ctx || ctx->mDisabled != 0) return false;
    const bMatrix4& d = ctx->mDirections;
    // Column 0 holds light 0's direction. Scaled by 10000 it becomes a point so far off that its
    // rays are nearly parallel across a car.
    bVector3 p(d[0].x * 10000.0f, d[1].x * 10000.0f, d[2].x * 10000.0f);
    if (model) {
        bVector3 w;
        bMulMatrix(&w, model, &p);
        p = w;
    }
    p = ToView(view, p);
    const bVector4& key = ctx->mColours[0];
    const bVector4& amb = ctx->mColours[1];
    const GXColor keyColour = {Byte128(key.x), Byte128(key.y), Byte128(key.z), 255};
    const GXColor ambient = {Byte128(amb.x), Byte128(amb.y), Byte128(amb.z), 255};
    ShaperLight0Color[0] = keyColour.r, ShaperLight0Color[1] = keyColour.g, ShaperLight0Color[2] = keyColour.b;
    GXLightObj light;
    GXInitLightPos(&light, p.x, p.y, p.z);
    GXInitLightColor(&light, keyColour);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetChanAmbColor(GX_COLOR0, ambient);
    GXSetChanMatColor(GX_COLOR0, kWhite);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    return true;
}

} // namespace

void eLight_CarLighting_CPU_VDotN(View* view, eLightContext* context, eLightMaterialRecord*, const bMatrix4* model) {
    if (CurrentHWLightingMode == HWLIGHTING_CAR_CPU_VDOTN) return;
    CurrentHWLightingMode = HWLIGHTING_CAR_CPU_VDOTN;
    if (!CarKeyLight(view, context, model)) return;
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    // Two channels, because colour 1 and alpha 1 carry vertex values of their own.
    GXSetNumChans(2);
}

void eLight_CarLighting_HW_VDotN(View* view, eLightContext* context, eLightMaterialRecord*, const bMatrix4* model) {
    if (CurrentHWLightingMode == HWLIGHTING_CAR_HW_VDOTN) return;
    CurrentHWLightingMode = HWLIGHTING_CAR_HW_VDOTN;
    if (!CarKeyLight(view, context, model)) return;
    GXSetChanAmbColor(GX_ALPHA0, kBlack);
    // Sets the alpha material as well, which the lit alpha channel below reads from the register.
    GXSetChanMatColor(GX_COLOR0A0, kWhite);
    GXLightObj vdotn;
    // Already in view space, so it skips ToView; normals that point at the viewer get the most
    // light.
    GXInitLightPos(&vdotn, 0.0f, 0.0f, kVDotNLightZ);
    GXInitLightColor(&vdotn, kWhite);
    GXLoadLightObjImm(&vdotn, GX_LIGHT4);
    GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT4, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumChans(2);
}

void eLight_Smoke_Lighting(View* view, eLightContext*, eLightMaterialRecord*, const bMatrix4*) {
    if (CurrentHWLightingMode == HWLIGHTING_SMOKE) return;
    CurrentHWLightingMode = HWLIGHTING_SMOKE;
    const bVector3 p = ToView(view, eGetSunPosition());
    GXLightObj sun;
    GXInitLightPos(&sun, p.x, p.y, p.z);
    GXInitLightColor(&sun, GXColor{SunColor[0], SunColor[1], SunColor[2], 255});
    GXLoadLightObjImm(&sun, GX_LIGHT0);
    GXSetChanAmbColor(GX_COLOR0, GXColor{SmokeAmbientColor[0], SmokeAmbientColor[1], SmokeAmbientColor[2], 255});
    GXSetChanMatColor(GX_COLOR0, kWhite);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumChans(1);
}

// With force the state is sent again even if the mode is already recorded, for use when other code
// may have changed the channels.
void eLight_NoLighting(bool force) {
    if (CurrentHWLightingMode == HWLIGHTING_UNLIT && !force) return;
    CurrentHWLightingMode = HWLIGHTING_UNLIT;
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
}
