// The check of a codec map before any codec reads it: the header, every array
// and pointer inside the bank's bytes, the bins for the key count, and every
// output inside the caller's buffer.
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/delta_codecs.h"

#include <cstdint>

namespace UqGL4Anim {

using namespace DeltaFormat;

namespace {

// Compares the sizes and indices stated in a delta codec map with the bounds of its bank and the
// size of the caller's float buffer. CheckDeltaCodecMap proves the fixed header is inside before
// it reads counts from it, repeats the layout arithmetic the decoders use, and then reads the
// index arrays whose bytes it has just covered. A layout change in the decoders has to be made
// here as well. Checker carries the map, the bank's bounds and the fault record; the first failure
// ends the check.
struct Checker {
    const u8* mMap;
    const u8* mBegin;
    const u8* mEnd;
    DataFault& mFault;

    u64 Off(const u8* p) const { return u64(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(mBegin)); }
    // Compares the size with the room left after p, so no end address is formed that could wrap.
    // Zero bytes at the very end of the bank pass.
    bool Inside(const u8* p, u64 bytes) const {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        return a >= reinterpret_cast<uintptr_t>(mBegin) && a <= reinterpret_cast<uintptr_t>(mEnd) &&
               bytes <= u64(reinterpret_cast<uintptr_t>(mEnd) - a);
    }
    bool Need(const u8* p, u64 bytes, const char* what) {
        if (Inside(p, bytes)) return true;
        return mFault.Set(Off(mMap), "anim map @0x%llx: %s (%llu bytes) outside its bank", static_cast<unsigned long long>(Off(mMap)),
                          what, static_cast<unsigned long long>(bytes));
    }
    bool Bad(const char* what, unsigned value) {
        return mFault.Set(Off(mMap), "anim map @0x%llx: %s %u", static_cast<unsigned long long>(Off(mMap)), what, value);
    }
    // The table stores keys - 1 times, none for key 0, so a single key needs zero bytes. Zero keys
    // must be refused first, or that subtraction would wrap. A null table is accepted.
    bool Common(unsigned keys, u8 shift, const u8* keyTimes) {
        if (keys == 0) return Bad("key count", keys);
        if ((shift & kShiftMask) > kMaxShift) return Bad("bin shift", shift & kShiftMask);
        return !keyTimes || Need(keyTimes, 2u * (keys - 1), "key-time table");
    }
};

} // namespace

bool CheckDeltaCodecMap(const AnimMemoryMap* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault) {
    const u8* m = map ? map->Bytes() : nullptr;
    Checker c{m, begin, end, fault};
    // A null map returns false with nothing written to the fault.
    if (!m || !c.Need(m, 4, "map head")) return false;
    const unsigned type = map->GetType();
    if (type == AnimTypeId::DeltaQ || type == AnimTypeId::DeltaQFast) {
        if (!c.Need(m, kQMinRanges, "header")) return false;
        const unsigned keys = BE16(m + kQKeyCount), animated = m[kQAnimated], constant = m[kQConstant];
        // BinKeys holds the shift at kMaxShift, so k is usable here before Common refuses a larger
        // one.
        const unsigned k = BinKeys(m[kQShift]);
        if (!c.Common(keys, m[kQShift], Slot(m + kQKeyTimes))) return false;
        const u8* bones = Slot(m + kQBones);
        if (animated && !c.Need(bones, animated, "bone indices")) return false;
        const unsigned minRange = type == AnimTypeId::DeltaQ ? kQMinRangeSize : kQFastMinRangeSize;
        const u64 rest = keys % k;
        const u64 bins = u64(keys / k) * BinSize(animated, kQPhysicalSize, kQDeltaSize, k) + (rest ? LastQBinSize(animated, unsigned(rest)) : 0);
        const u64 constAt = kQMinRanges + u64(minRange) * animated + bins;
        // Values start at an even offset from the map's start. For DeltaQ with 3 animated bones,
        // 10 keys, k = 4 and 2 constant bones: bins take 2 * 46 + 27 = 119, constAt is 18 + 36 +
        // 119 = 173, valuesAt is 176 and the map must reach 188.
        const u64 valuesAt = (constAt + constant + 1) & ~u64(1);
        if (!c.Need(m, valuesAt + u64(kQPhysicalSize) * constant, "bins and constant bones")) return false;
        // The index bytes were covered above, so they can be read now. Bone 5 needs a buffer of at
        // least 5 * 12 + 8 = 68 floats.
        for (unsigned i = 0; i < animated; ++i)
            if (bones[i] * 12u + 8 > outputFloats) return c.Bad("animated bone", bones[i]);
        for (unsigned j = 0; j < constant; ++j)
            if (m[constAt + j] * 12u + 8 > outputFloats) return c.Bad("constant bone", m[constAt + j]);
        return true;
    }
    if (type == AnimTypeId::DeltaSingleQ) {
        if (!c.Need(m, kSMinRanges, "header")) return false;
        const unsigned keys = BE16(m + kSKeyCount), animated = m[kSAnimated];
        const unsigned k = BinKeys(m[kSShift]);
        if (!c.Common(keys, m[kSShift], Slot(m + kSKeyTimes))) return false;
        const u8* bones = Slot(m + kSBones);
        if (animated && !c.Need(bones, animated, "bone indices")) return false;
        const u64 rest = keys % k;
        const u64 bins = u64(keys / k) * BinSize(animated, kSPhysicalSize, kSDeltaSize, k) +
                         (rest ? u64(animated) * (kSPhysicalSize + (rest - 1) * kSDeltaSize) : 0);
        if (!c.Need(m, kSMinRanges + u64(kSMinRangeSize) * animated + bins, "bins")) return false;
        for (unsigned i = 0; i < animated; ++i) {
            if (bones[i] * 12u + 8 > outputFloats) return c.Bad("animated bone", bones[i]);
            // The decoder uses this number as an index into a quaternion: 3 would land on w and
            // anything larger outside the array.
            const unsigned axis = BE16(m + kSMinRanges + i * kSMinRangeSize + 12);
            if (axis > 2) return c.Bad("rotation axis", axis);
        }
        return true;
    }
    if (type == AnimTypeId::DeltaF3 || type == AnimTypeId::DeltaF1) {
        const unsigned comps = type == AnimTypeId::DeltaF3 ? 3 : 1;
        if (!c.Need(m, kFMinRanges, "header")) return false;
        const unsigned keys = BE16(m + kFKeyCount), animated = BE16(m + kFAnimated), constant = m[kFConstant];
        const unsigned k = BinKeys(m[kFShift]);
        if (!c.Common(keys, m[kFShift], Slot(m + kFKeyTimes))) return false;
        const u8* outputs = Slot(m + kFOutputs);
        if (animated && !c.Need(outputs, 2u * animated, "output indices")) return false;
        // The short last bin is rounded to an even size here, unlike in the rotation codecs.
        const u64 rest = keys % k;
        const u64 bins = u64(keys / k) * BinSize(animated, FPhysicalSize(comps), FDeltaSize(comps), k) +
                         (rest ? BinSize(animated, FPhysicalSize(comps), FDeltaSize(comps), unsigned(rest)) : 0);
        const u64 constAt = kFMinRanges + u64(FMinRangeSize(comps)) * animated + bins;
        // Float values start at a multiple of four from the map's start: with constAt 40 and one
        // constant channel, (40 + 2 + 3) & ~3 = 44.
        const u64 valuesAt = (constAt + 2u * constant + 3) & ~u64(3);
        if (!c.Need(m, valuesAt + u64(4) * comps * constant, "bins and constant channels")) return false;
        for (unsigned i = 0; i < animated; ++i)
            if (BE16(outputs + 2 * i) + comps > outputFloats) return c.Bad("output index", BE16(outputs + 2 * i));
        for (unsigned j = 0; j < constant; ++j)
            if (BE16(m + constAt + 2 * j) + comps > outputFloats) return c.Bad("constant output index", BE16(m + constAt + 2 * j));
        return true;
    }
    return c.Bad("not a delta codec: type", type);
}

} // namespace UqGL4Anim
