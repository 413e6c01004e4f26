// Entry points of the parts of the renderer that are not built yet: start-up
// of models, textures and captures, and the draws and effects of the
// passes. Each does nothing, so a pass runs its order with nothing drawn.
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"
#include "render/effects/emitter_system.h"
#include "render/effects/sprite_sparks.h"
#include "render/effects/rain.h"
#include "render/engine/capture.h"
#include "render/engine/horizon_fog.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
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
void eInitCaptureAndDrawStartup() { eExStartup(); }

void RenderVehicleFlares(View* view, int reflection, int filter) {
    if (gRenderHooks.mRenderVehicleFlares) gRenderHooks.mRenderVehicleFlares(view, reflection, filter);
}
void RenderCars(View* view, int reflection, int options) {
    if (gRenderHooks.mRenderCars) gRenderHooks.mRenderCars(view, reflection, unsigned(options));
}
void RenderFrontEndCars(View* view, int reflection, int flags) {
    if (gRenderHooks.mRenderFrontEndCars) gRenderHooks.mRenderFrontEndCars(view, reflection, unsigned(flags));
}
// The particle pass and whether the smoke pass has model particles to draw.
void RenderEmitters(View* view, int) { gEmitterSystem.Render(view, EMITTER_PASS_NORMAL); }
bool EmitterHasGeometryParticles() { return gEmitterSystem.GetNumParticles(EmitterSystem::GEOMETRY) > 0; }
void RenderLightStreaks(View*) {}
void RenderSprites(View* view) { NGSpriteManager.RenderAll(view); }
void RenderFEFlares(View*, int) {}
void eAntiAliasBlend(View*, u8) {}
void eRenderHorizonFog(View* view) {
    FogInfo.CalculateFogInfo(view, 0);
    RenderHorizonFog();
}
// The front-end overlay over the scene: the garage car's sculpt highlight.
void eRenderFrontEndOverlay(View* view) {
    if (gRenderHooks.mRenderFrontEndCarHighlights) gRenderHooks.mRenderFrontEndCarHighlights(view, 0);
}

void MaybePrintUnusedTextures() {}
