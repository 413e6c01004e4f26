// The camera-track groups the game plays by name outside cinematics: the
// attribute class `nis_generic_cameras`, one collection per group, whose
// fixed layout holds the group's camera name (the group's key is the
// camera-track hash of that name). The tools write it from this layout.
#pragma once
#include "foundation/base/ptr32.h"

#include <cstdint>

namespace GenericCameras {
inline constexpr uint32_t kClassKey = 0x6E282EDE;     // nis_generic_cameras
inline constexpr uint32_t kFEClassKey = 0x68AC8891;   // feicecameras
inline constexpr int kGenericContext = 13;            // "Generic"
inline constexpr const char kFEPrefix[] = "FEICECAM_";

struct Layout {
    Ptr32<const char> mCameraName;
};
static_assert(sizeof(Layout) == 4);
} // namespace GenericCameras
