// The render connections' services: once a simulation frame they pull fresh
// state from the simulation; the cars' connections come through the hooks.
#include "render/engine/render_conn.h"

#include "render/effects/emitter_system.h"
#include "render/engine/render_hooks.h"
#include "sim/iface/render_calls.h"

void RenderConn::UpdateServices(float time) {
    if (gRenderHooks.mDynamicSurfaceUpdate) gRenderHooks.mDynamicSurfaceUpdate(time);
    if (gRenderHooks.mUpdateAnimTime) gRenderHooks.mUpdateAnimTime(time);
    if (gRenderHooks.mFetchCars) gRenderHooks.mFetchCars(time);
    gEmitterSystem.Update(time);
}

void RenderConn::UpdateLoading() {
    if (gRenderHooks.mUpdateCarLoading) gRenderHooks.mUpdateCarLoading();
}
void RenderConn::InitServices() {}
void RenderConn::RestoreServices() {}

namespace {
const bool sRenderConnInstalled = (Sim::gRenderCalls.mUpdateRenderConns = &RenderConn::UpdateServices, true);
}
