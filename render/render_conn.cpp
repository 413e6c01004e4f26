// The views table and the render update. No render connection exists yet.
#include "render/render_conn.h"

#include "render/view.h"
#include "sim/iface/render_calls.h"

// Not constinit: GCC 12 leaves an array of self-linked list heads zero under
// constinit, so the table is built by its constructors before main.
View View::sViews[View::kNumViews];

void RenderConn::UpdateServices(float) {}

namespace {
const bool sInstalled = (Sim::gRenderCalls.mUpdateRenderConns = &RenderConn::UpdateServices, true);
}
