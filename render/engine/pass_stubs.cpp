// Entry points of the passes that reach other parts of the renderer: start-up
// of models, textures and captures, the frame's sun, and the draws and
// effects of the passes (those not built yet do nothing, so a pass runs its
// order with nothing drawn).
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"
#include "render/shading/sun_and_sky.h"
#include "render/effects/emitter_system.h"
#include "render/effects/sprite_sparks.h"
#include "render/effects/rain.h"
#include "render/engine/capture.h"
#include "render/engine/horizon_fog.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "render/engine/render_internal.h"

bVector3 eGetSunPosition() {
    const bVector4* p = SunAndSky::Get().GetSunPosition();
    return bVector3(p->x, p->y, p->z);
}

// The frame's sun: where the sun and sky put it this frame (its visible
// direction, which the specular sky and the bloom look for), the sprite's
// measured visibility, and the collection's sun and ambient colours.
void eSunState(float direction[3], float& visibility, float sunColour[3], float ambient[3]) {
    const SunAndSky& sky = SunAndSky::Get();
    const bVector4 &d = *sky.GetVisibleSunDirection(), &s = *sky.GetSunColour(), &a = *sky.GetAmbientColour();
    const float dv[3] = {d.x, d.y, d.z}, sv[3] = {s.x, s.y, s.z}, av[3] = {a.x, a.y, a.z};
    for (int c = 0; c < 3; ++c) {
        direction[c] = dv[c];
        sunColour[c] = sv[c];
        ambient[c] = av[c];
    }
    visibility = SunVisibility;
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
