// 2D improved Perlin noise, and the two switches a development profiler would
// be asked for a report through (this system has no profiler).
#pragma once

namespace Math {

float fade(float t); // t^3 (t (6t - 15) + 10)
float lerp(float t, float a, float b);
float grad(int hash, float x, float y);
float SimplePerlinNoise(float x, float y); // 0 at every integer grid point

// Perlin's reference permutation of 0..255, stored twice so indices up to 511 need no wrap.
extern const int p[512];

} // namespace Math

extern bool PrintAccumulatedProfileOncePaused;
extern bool PrintAccumulatedProfile;
extern bool PrintOneShotProfile;
void ProfilerNotifyPaused();
// Serves the print switches: with no profiler a request is dropped, never acted on.
void TweakerServiceProfiler(bool, bool);
