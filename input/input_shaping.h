// The shaping the remote's samples and the action maps share: one definition,
// so that a mapped analog and the rumble's ramps clip the same way (a NaN
// range gives 0, a NaN value passes the clamp untouched).
#pragma once

namespace InputShaping {

inline constexpr float kPi = 3.14159265f;

// (v - a) / (b - a) held to [0, 1]; 0 when the range is empty or not a number.
inline float Ramp(float v, float a, float b) {
    const float d = b - a;
    if (!(d > 0.000001f)) return 0.0f;
    float r = (v - a) / d;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace InputShaping
