// The render side of the simulation frame: once a frame the render connections
// pull fresh state from the simulation.
#pragma once

namespace RenderConn {
// Emitters, animation time, the smackable and car render services, dynamic surfaces.
void UpdateServices(float time);
} // namespace RenderConn
