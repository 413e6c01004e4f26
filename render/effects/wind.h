// The wind the scenery sways in: the wind angle advanced each displayed race
// frame and the sway rotation of one scenery instance, about the wind
// direction of the view's rain record (the world's x axis without one).
#pragma once
#include "foundation/math/bvector.h"

class View;

extern float windAng; // degrees, 0 to 360, starting over
extern float wspeed;  // degrees per second
extern float swayMax; // degrees

// Rain::UpdateWind: advances windAng by dt (0.001 s when dt is exactly 0); above 360 it starts again at 0.
void UpdateWind(float dt);
// The sway rotation of the instance matrix model: phase in degrees, the multipliers 0 for their defaults (3 and 5).
void CreateWindRotMatrix(View* view, bMatrix4* out, int phase, const bMatrix4* model, unsigned char swayMultiplier,
                         unsigned char riredMultiplier);
