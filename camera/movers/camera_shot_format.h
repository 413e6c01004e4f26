// The attribute classes of the director's shots: "cameraracestart", where the
// grid camera stands and looks, relative to the race-start position and
// turned by its heading; "cameratrackcarshake", the trackside jump camera's
// hand-held sway. Read in place; the disc writer builds them from the same
// definitions.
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

inline constexpr u32 kCameraTrackCarShakeClass = stringhash32("cameratrackcarshake");
namespace CameraKeys {
// Two floats each, one per noise channel: factors of the jump camera's noise tables.
inline constexpr u32 SHAKE_FREQUENCY = stringhash32("Frequency");
inline constexpr u32 SHAKE_AMPLITUDE = stringhash32("Amplitude");
} // namespace CameraKeys

// Two curves by the shot's time read in place (44 bytes each), then the switch.
struct CameraTrackCarShakeLayout {
    u8 HeightCurve[0x2C]; // 0x00 the look point's lift, metres
    u8 SideCurve[0x2C];   // 0x2C the look point's sideways sway, metres
    u8 _unread58[0x24];
    bool Enable;          // 0x7C
    u8 _pad7D[3];
};
static_assert(sizeof(CameraTrackCarShakeLayout) == 0x80 && offsetof(CameraTrackCarShakeLayout, SideCurve) == 0x2C &&
              offsetof(CameraTrackCarShakeLayout, Enable) == 0x7C);

class cameratrackcarshake : public Accessor<kCameraTrackCarShakeClass, CameraTrackCarShakeLayout> {
public:
    using Accessor::Accessor;
    // Element i of a float array; 0 when absent.
    float Float(Key key, unsigned index) const {
        float v = 0.0f;
        return Read(key, v, index) ? v : 0.0f;
    }
};

} // namespace Attrib::Gen
