// The attribute class of the race-start shot, "cameraracestart": where the
// grid camera stands and looks, relative to the race-start position and
// turned by its heading. Read in place; the disc writer builds it from the
// same definitions.
#pragma once
#include "camera/movers/camera_format.h"
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr u32 kCameraRaceStartClass = stringhash32("cameraracestart");

struct CameraRaceStartLayout {
    u8 _unread00[4];
    float Roll;   // 0x04 degrees
    float Along;  // 0x08 metres along the heading
    float Pitch;  // 0x0C degrees down from the eye to the look point
    float Across; // 0x10 metres across the heading
    float Height; // 0x14 metres
    float Fov;    // 0x18 degrees
};
static_assert(sizeof(CameraRaceStartLayout) == 0x1C && offsetof(CameraRaceStartLayout, Roll) == 0x04 &&
              offsetof(CameraRaceStartLayout, Along) == 0x08 && offsetof(CameraRaceStartLayout, Pitch) == 0x0C &&
              offsetof(CameraRaceStartLayout, Across) == 0x10 && offsetof(CameraRaceStartLayout, Height) == 0x14 &&
              offsetof(CameraRaceStartLayout, Fov) == 0x18);

class cameraracestart : public Accessor<kCameraRaceStartClass, CameraRaceStartLayout> {
public:
    using Accessor::Accessor;
    // The look point's turn off the target, degrees (the camera class's key); 0 when absent.
    float Yaw() const {
        float degrees = 0.0f;
        return Read(CameraKeys::LOOK_YAW, degrees) ? degrees : 0.0f;
    }
};

} // namespace Attrib::Gen
