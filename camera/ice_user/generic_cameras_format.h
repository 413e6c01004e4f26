// The camera-track groups the game plays by name outside cinematics: the
// attribute class `nis_generic_cameras`, one collection per group, whose
// fixed layout holds the group's camera name (the group's key is the
// camera-track hash of that name); and the front end's takes, the class
// `feicecameras`, whose group names are the prefix and the take's name
// upper-cased. The tools write both from these layouts.
#pragma once
#include "foundation/base/ptr32.h"

#include <cstddef>
#include <cstdint>

namespace GenericCameras {
inline constexpr uint32_t kClassKey = 0x6E282EDE;     // nis_generic_cameras
inline constexpr uint32_t kFEClassKey = 0x68AC8891;   // feicecameras
inline constexpr int kGenericContext = 13;            // "Generic"
inline constexpr int kFEContext = 14;                 // "FE"
inline constexpr const char ICEFECameraPrefix[] = "FEICECAM_";
inline constexpr size_t kFEGroupNameBytes = 128; // a group name is hashed whole, before any cut

struct Layout {
    Ptr32<const char> mCameraName;
};
static_assert(sizeof(Layout) == 4);

// A front-end take: its name (also the collection's name), the time the
// garage switches to it (seconds) and the car position it shows.
struct FELayout {
    Ptr32<const char> mName;
    float mSwitchTime;
    uint8_t mCarPosition;
    uint8_t mPad[3];
};
static_assert(sizeof(FELayout) == 12 && offsetof(FELayout, mSwitchTime) == 4 && offsetof(FELayout, mCarPosition) == 8);
// The group name of a front-end take: "FEICECAM_" and the name upper-cased
// into out (bytes, kept terminated; a longer name is cut).
inline void FEGroupName(const char* name, char* out, size_t bytes) {
    if (bytes == 0) return;
    size_t n = 0;
    for (const char* p = ICEFECameraPrefix; *p && n + 1 < bytes; ++p) out[n++] = *p;
    for (const char* p = name; p && *p && n + 1 < bytes; ++p)
        out[n++] = (*p >= 'a' && *p <= 'z') ? char(*p - 'a' + 'A') : *p;
    out[n] = '\0';
}
} // namespace GenericCameras
