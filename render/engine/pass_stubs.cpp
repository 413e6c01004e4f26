// Entry points of the parts of the renderer that are not built yet: start-up
// of models, textures and captures, and the draws and effects of the
// passes. Each does nothing, so a pass runs its order with nothing drawn.
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"
#include "render/engine/display.h"
#include "render/engine/render_internal.h"

// High in the sky ahead along x, fully visible, white with a grey ambient.
eSunStandIn eSun = {{0.6f, 0.0f, 0.8f}, 1.0f, {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}};

bVector3 eGetSunPosition() {
    return bVector3(eSun.mDirection[0] * 10000.0f, eSun.mDirection[1] * 10000.0f, eSun.mDirection[2] * 10000.0f);
}

void eSunState(float direction[3], float& visibility, float sunColour[3], float ambient[3]) {
    for (int c = 0; c < 3; ++c) {
        direction[c] = eSun.mDirection[c];
        sunColour[c] = eSun.mColour[c];
        ambient[c] = eSun.mAmbient[c];
    }
    visibility = eSun.mVisibility;
}

void eInitModelsTexturesSolids() {
    eInitModels();
    eInitTextures();
    eInitSolids(); // opens the stream packs
    elInit();
}
void eInitCaptureAndDrawStartup() {}

void eRenderSky(View*) {}
void eCapture(const char*, int) {}
void RenderClans(View*) {}
void RenderBestLine(View*) {}
void eRenderWorldLightFlares(View*, int) {}
void eRenderLightFlarePool(View*) {}
void RenderVehicleFlares(View*, int, int) {}
void RenderCars(View*, int, int) {}
void RenderFrontEndCars(View*, int, int) {}
void RenderEmitters(View*, int) {}
void RenderLightStreaks(View*) {}
void RenderSprites(View*) {}
void RenderFEFlares(View*, int) {}
void eMotionBlurEffect(View*) {}
void eRenderBloomQuads(View*) {}
void eAntiAliasBlend(View*, u8) {}
void eRenderHorizonFog(View*) {}
void eRenderSun(View*) {}
void eRenderSmoke(View*) {}
void eFEBlurEffect(View*) {}
void eRenderFrontEndOverlay(View*) {}
void eFadeToColor() {}
void eDisplayLetterBoxes() {}
bool EmitterHasGeometryParticles() { return false; }

void ClearXenonEmitters() {}
void EmitterSystem::Init() {}
void MaybePrintUnusedTextures() {}
