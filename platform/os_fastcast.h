// The processor's quantisation registers GQR0..GQR7, kept in software: the
// game's compressed vectors and matrices are fixed-point values whose scale
// and type a register names, and loaders turn them into floats with the
// helpers here, as the paired-single quantised loads did.
// A register: store type in bits 0-2 and store scale in bits 8-13, load type
// in bits 16-18 and load scale in bits 24-29; a value loads as value / 2^scale
// (the scale is a signed 6-bit number).
#pragma once
#include "platform/os_types.h"

enum OSGQRType : u32 { OS_GQR_F32 = 0, OS_GQR_U8 = 4, OS_GQR_U16 = 5, OS_GQR_S8 = 6, OS_GQR_S16 = 7 };

constexpr u32 OSMakeGQR(u32 type, u32 scale) {
    const u32 half = ((scale & 0x3F) << 8) | (type & 7);
    return (half << 16) | half;
}

// GQR2..GQR5: unsigned 8-bit, unsigned 16-bit, signed 8-bit, signed 16-bit, scale 0.
void OSInitFastCast();
u32 OSGetGQR(u32 index); // 0 for an index above 7
void OSSetGQR(u32 index, u32 value);

// The float a load of one value through register `index` gives. Values are
// read in platform order (little-endian host); an F32 register reads a float.
f32 PSQDequantize(const void* value, u32 index);
// Fills out[0..count) from count values packed one after another as the register's type.
void PSQDequantizeN(const void* values, u32 count, u32 index, f32* out);
inline f32 PSQDequantizeS16(s16 v, u32 index) { return PSQDequantize(&v, index); }
inline f32 PSQDequantizeU8(u8 v, u32 index) { return PSQDequantize(&v, index); }
inline f32 PSQDequantizeS8(s8 v, u32 index) { return PSQDequantize(&v, index); }
