// Checks the animation library's files share inside this folder: whether a
// span lies in a loaded image, and whether a bone mask lets a bone through.
#pragma once

#include "anim/lib/fn_anim.h"
#include "platform/os_types.h"

#include <cstdint>

namespace UqGL4Anim {

// Bytes [p, p + bytes) lie in [begin, end]: an offset read from an image is
// checked before it is followed.
inline bool Inside(const u8* p, u64 bytes, const u8* begin, const u8* end) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return p && a >= reinterpret_cast<uintptr_t>(begin) && a <= reinterpret_cast<uintptr_t>(end) &&
           bytes <= u64(reinterpret_cast<uintptr_t>(end) - a);
}

// No mask lets every bone through.
inline bool Selected(const BoneMask* mask, int bone) { return !mask || mask->GetBone(unsigned(bone)); }

} // namespace UqGL4Anim
