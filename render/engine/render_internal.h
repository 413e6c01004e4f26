// Inside the renderer's engine: the frame buffers, the pass trace, and the
// draws of the passes whose own code is not built yet (each a named step that
// does nothing but mark the trace).
#pragma once
#include "platform/os_types.h"
#include "render/engine/pass_trace.h"

class View;

// ---- the two XFBs (one allocation) and the one the next display copy writes
void SetFrameBuffers(void* first, void* second);
void* FrameBuffer(int index);
void* CurrentFrameBuffer();
void SetCurrentFrameBuffer(int index);
// x 0, y 12, frame-buffer width, EFB height - 24.
void SetDefaultScissor();
// The next field of a field-rendered frame: the one after the current retrace's.
u32 NextField();

// ---- start-up of the parts not built yet
void eInitModelsTexturesSolids();
void eInitCaptureAndDrawStartup();
void eInitLightFlarePool();

// ---- draws and effects of the passes not built yet
void eRenderSky(View* view);
void eFlushBuckets(View* view);
void RenderClans(View* view);
void RenderWorldModels(View* view, int flags);
void eRenderWorldLightFlares(View* view, int flags);
void eRenderLightFlarePool(View* view);
void RenderVehicleFlares(View* view, int a, int b);
void RenderCars(View* view, int a, int b);
void RenderFrontEndCars(View* view, int a, int b);
void RenderEmitters(View* view, int flags);
void RenderLightStreaks(View* view);
void RenderSprites(View* view);
void RenderFEFlares(View* view, int flags);
void eAntiAliasBlend(View* view, u8 alpha);
void eRenderHorizonFog(View* view);
void eRenderSmoke(View* view);
void eRenderFrontEndOverlay(View* view);
bool EmitterHasGeometryParticles();
// The sun's visible direction (unit, render space), its visibility 0..1 and
// colours (0..1 meant, unclamped), from the sun and sky of this frame.
void eSunState(float direction[3], float& visibility, float sunColour[3], float ambient[3]);
