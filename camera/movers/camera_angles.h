// Degrees to the cameras' 16-bit angles the way the tuning values are turned:
// the integer part of 65,536 x degrees, integer-divided by 360, kept to 16 bits
// (so a negative angle wraps and a fraction of a unit is dropped toward 0).
#pragma once
#include "platform/os_types.h"

inline u16 CameraDegreesToAngle(float degrees) {
    const long long turns = static_cast<long long>(65536.0 * double(degrees));
    return static_cast<u16>(static_cast<unsigned long long>(turns / 360) & 0xFFFFu);
}
