// The quantisation registers and the dequantisation they describe.
#include "platform/os_fastcast.h"

#include <cmath>
#include <cstring>

namespace {
// All zero means type 0, so until OSInitFastCast or OSSetGQR writes a register, a load through it
// reads a plain float.
u32 sGQR[8] = {};

// Gives PSQDequantizeN its stride. It must agree with the byte counts PSQDequantize reads per
// type, including the 4-byte default that F32 and the codes 1 to 3 share.
u32 TypeSize(u32 type) {
    switch (type) {
    case OS_GQR_U8:
    case OS_GQR_S8: return 1;
    case OS_GQR_U16:
    case OS_GQR_S16: return 2;
    default: return 4;
    }
}
} // namespace

void OSInitFastCast() {
    sGQR[2] = OSMakeGQR(OS_GQR_U8, 0);
    sGQR[3] = OSMakeGQR(OS_GQR_U16, 0);
    sGQR[4] = OSMakeGQR(OS_GQR_S8, 0);
    sGQR[5] = OSMakeGQR(OS_GQR_S16, 0);
}

u32 OSGetGQR(u32 index) { return index < 8 ? sGQR[index] : 0; }
void OSSetGQR(u32 index, u32 value) {
    if (index < 8) sGQR[index] = value;
}

f32 PSQDequantize(const void* value, u32 index) {
    const u32 r = OSGetGQR(index);
    const u32 type = (r >> 16) & 7;
    // The 6-bit scale field is signed: 32..63 are -32..-1.
    int scale = static_cast<int>((r >> 24) & 0x3F);
    // A field of 62 becomes -2, so the value is multiplied by 4.
    if (scale >= 32) scale -= 64;
    f32 v;
    switch (type) {
    case OS_GQR_U8: v = *static_cast<const u8*>(value); break;
    case OS_GQR_S8: v = *static_cast<const s8*>(value); break;
    case OS_GQR_U16: {
        u16 x;
        // Copied bytewise because packed values need not sit on a 2-byte boundary.
        std::memcpy(&x, value, 2);
        v = x;
        break;
    }
    case OS_GQR_S16: {
        s16 x;
        std::memcpy(&x, value, 2);
        v = x;
        break;
    }
    default: {
        std::memcpy(&v, value, 4);
        return v; // floats load unscaled
    }
    }
    // For example, an S16 of 384 under scale 8 loads as 384 / 256 = 1.5.
    return std::ldexp(v, -scale);
}

void PSQDequantizeN(const void* values, u32 count, u32 index, f32* out) {
    const u32 size = TypeSize((OSGetGQR(index) >> 16) & 7);
    const u8* p = static_cast<const u8*>(values);
    for (u32 i = 0; i < count; ++i) out[i] = PSQDequantize(p + i * size, index);
}
