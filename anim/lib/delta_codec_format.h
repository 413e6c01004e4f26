// The memory maps of the quantised delta codecs (types 17-21) as they lie in a
// loaded bank: fields big-endian as stored, pointer slots relocated words
// (32-bit addresses in platform order), offsets from the start of the map.
// Shared by the codecs, their map check and the tools/ writers.
#pragma once
#include "platform/os_types.h"

namespace UqGL4Anim::DeltaFormat {

// DeltaQ (17), DeltaQFast (18): N, animated A, constant S, key times, bone indices, shift.
constexpr unsigned kQKeyCount = 4;
constexpr unsigned kQAnimated = 6;
constexpr unsigned kQConstant = 7;
constexpr unsigned kQKeyTimes = 8;  // pointer
constexpr unsigned kQBones = 12;    // pointer to A bone index bytes
constexpr unsigned kQShift = 16;
constexpr unsigned kQMinRanges = 18;
constexpr unsigned kQMinRangeSize = 12;     // six u16
constexpr unsigned kQFastMinRangeSize = 16; // eight u16
constexpr unsigned kQPhysicalSize = 6;
constexpr unsigned kQDeltaSize = 3;

// DeltaSingleQ (19).
constexpr unsigned kSKeyCount = 4;
constexpr unsigned kSAnimated = 6;
constexpr unsigned kSShift = 7;
constexpr unsigned kSKeyTimes = 8; // pointer
constexpr unsigned kSBones = 12;   // pointer
constexpr unsigned kSMinRanges = 16;
constexpr unsigned kSMinRangeSize = 14; // seven u16
constexpr unsigned kSPhysicalSize = 2;
constexpr unsigned kSDeltaSize = 1;

// DeltaF3 (20), DeltaF1 (21).
constexpr unsigned kFOutputs = 4;  // pointer to A u16 output indices
constexpr unsigned kFKeyTimes = 8; // pointer
constexpr unsigned kFKeyCount = 12;
constexpr unsigned kFAnimated = 14;
constexpr unsigned kFShift = 16;
constexpr unsigned kFConstant = 17;
constexpr unsigned kFMinRanges = 20;
constexpr unsigned FMinRangeSize(unsigned components) { return components * 12; } // base, range floats; d, e u16
constexpr unsigned FPhysicalSize(unsigned components) { return components * 2; }
constexpr unsigned FDeltaSize(unsigned components) { return components; }

constexpr unsigned kShiftMask = 0x3F;
// A bin of 2^shift keys; the map check keeps shifts that the 16-bit key count can fill.
constexpr unsigned kMaxShift = 16;

// K; a stored shift beyond the largest the check accepts is held there.
constexpr unsigned BinKeys(u8 stored) {
    unsigned shift = stored & kShiftMask;
    return 1u << (shift > kMaxShift ? kMaxShift : shift);
}

constexpr unsigned RoundEven(unsigned n) { return (n + 1) & ~1u; }

// Stored size of a full bin, and of the last bin when it holds `keys` keys.
constexpr unsigned BinSize(unsigned animated, unsigned physical, unsigned delta, unsigned keys) {
    return RoundEven(animated * physical + animated * delta * (keys ? keys - 1 : 0));
}
// DeltaQ and DeltaQFast leave their last bin unrounded.
constexpr unsigned LastQBinSize(unsigned animated, unsigned keys) { return animated * (3 * keys + 3); }
static_assert(BinSize(3, kQPhysicalSize, kQDeltaSize, 4) == 3 * (3 * 4 + 3) + 1);

inline u16 BE16(const u8* p) { return u16(p[0] << 8 | p[1]); }
inline u32 BE32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
inline float BEFloat(const u8* p) {
    u32 bits = BE32(p);
    float f;
    __builtin_memcpy(&f, &bits, 4);
    return f;
}
// A relocated pointer slot; null stays null.
inline const u8* Slot(const u8* p) {
    u32 v;
    __builtin_memcpy(&v, p, 4);
    return reinterpret_cast<const u8*>(static_cast<uintptr_t>(v));
}

} // namespace UqGL4Anim::DeltaFormat
