// The movers' reads of a tuning curve and scaling of a four-float tuning
// row, shared by the driving and the track-car movers' shakes.
#pragma once

#include "foundation/math/bvector.h"
#include "physics/chassis/curve.h"
#include "platform/os_types.h"

namespace MoverCurves {

// bytes: a curve as the camera record holds it.
inline float CurveValue(const u8* bytes, float x) { return reinterpret_cast<const Curve*>(bytes)->GetValue(x); }

inline bVector4 Scaled(const float (&v)[4], float s) { return bVector4(v[0] * s, v[1] * s, v[2] * s, v[3] * s); }

} // namespace MoverCurves
