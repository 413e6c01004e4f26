// Cameras: the camera record (kept with the interfaces, since the renderer,
// HUD and sound read it), the cop camera's hold on the simulation and the
// "CameraAI" simulation subsystem.
#pragma once
#include "sim/iface/camera.h"

// Set while the cop camera idles the simulation (the race activity then holds it).
extern bool TrackCopCameraMover_IdleSim;

// 60 degrees as a 16-bit angle: the field of view at which noise angles are taken as given.
inline constexpr u16 aBaselineFovNoise = 10922;

// The noise functions of the camera record, -1..1.
float NoiseBase(int n);
float NoiseInterpolated(float x);
float Noise(float x);
float Noise2(float x);

namespace CameraAI {
// The simulation subsystem "CameraAI".
void Init();
void Shutdown();
// Keeps a camera director for each player view with a player, then updates them.
void Update(float time);
} // namespace CameraAI
