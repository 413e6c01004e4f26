// The career save's words are big-endian whatever the host. The saved
// gameplay record uses the same helpers, and reads through Cursor: every
// count it reads is checked against the bytes left before it is used.
#pragma once
#include "platform/os_types.h"

#include <cstring>

namespace CareerBytes {
inline void PutU32(u8* p, u32 v) {
    p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v);
}
inline u32 GetU32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }
inline void PutU16(u8* p, u16 v) { p[0] = u8(v >> 8), p[1] = u8(v); }
inline u16 GetU16(const u8* p) { return u16(p[0] << 8 | p[1]); }
// Floats travel as their bit pattern: a save restores them bit for bit.
inline void PutF32(u8* p, float v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    PutU32(p, bits);
}
inline float GetF32(const u8* p) {
    const u32 bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
constexpr u64 AlignUp16(u64 n) { return (n + 15) & ~u64(15); }

// A bounds-checked cursor over save bytes. Take hands out the next bytes only
// when all of them lie before the end; otherwise it gives null and the cursor
// fails for good, so a reader checks Failed once per section. Alignment counts
// from the start of the bytes (the save layer's buffers start 16-aligned).
class Cursor {
public:
    Cursor(const u8* base, unsigned size, unsigned offset = 0)
        : mBase(base), mSize(size), mOffset(offset), mFailed(offset > size) {}

    const u8* Take(u64 bytes) {
        if (mFailed || bytes > u64(mSize - mOffset)) return Fail();
        const u8* p = mBase + mOffset;
        mOffset += unsigned(bytes);
        return p;
    }
    // Up to the next multiple of 16; past the end fails.
    void Align16() {
        const u64 next = AlignUp16(mOffset);
        if (next > mSize) Fail();
        else mOffset = unsigned(next);
    }
    u32 TakeU32() {
        const u8* p = Take(4);
        return p ? GetU32(p) : 0;
    }

    unsigned Offset() const { return mOffset; }
    unsigned Left() const { return mFailed ? 0 : mSize - mOffset; }
    bool Failed() const { return mFailed; }

private:
    const u8* Fail() {
        mFailed = true;
        return nullptr;
    }

    const u8* mBase;
    unsigned mSize;
    unsigned mOffset;
    bool mFailed;
};
} // namespace CareerBytes
