// The render side of the simulation frame: once a frame the render connections
// pull fresh state from the simulation.
#pragma once

namespace RenderConn {
// Dynamic surfaces, smackables, animation time, emitters, car render services.
void UpdateServices(float time);
void UpdateLoading(); // advances the loading of vehicle render connections
void InitServices();  // when a world or the front-end region loads
void RestoreServices(); // when a track or the front end unloads
} // namespace RenderConn
