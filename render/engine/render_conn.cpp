// The render connections' services: once a simulation frame they pull fresh
// state from the simulation. No render connection exists yet.
#include "render/engine/render_conn.h"

#include "render/effects/emitter_system.h"
#include "render/engine/render_hooks.h"
#include "sim/iface/render_calls.h"

void RenderConn::UpdateServices(float time) {
    if (gRenderHooks.mDynamicSurfaceUpdate) gRenderHooks.mDynamicSurfaceUpdate(time);
    if (gRenderHooks.mUpdateAnimTime) gRenderHooks.mUpdateAnimTime(time);
    gEmitterSystem.Update(time);
}

void RenderConn::UpdateLoading() {}
void RenderConn::InitServices() {}
void RenderConn::RestoreServices() {}

namespace {
const bool sInstalled = (Sim::gRenderCalls.mUpdateRenderConns = &RenderConn::UpdateServices, true);
}
