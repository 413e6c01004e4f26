// The save's words are big-endian whatever the host. Its reader walks a saved
// block with a sticky failure: past the end every read gives 0 and the first
// fault (its offset from the block's start and what ran short) stays.
#pragma once
#include "foundation/base/data_fault.h"
#include "platform/os_types.h"

#include <cstdarg>
#include <cstring>

namespace CareerBytes {
inline void PutU32(u8* p, u32 v) {
    p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v);
}
inline u32 GetU32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }
inline void PutU16(u8* p, u16 v) { p[0] = u8(v >> 8), p[1] = u8(v); }
inline u16 GetU16(const u8* p) { return u16(u16(p[0]) << 8 | p[1]); }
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
// Offsets are rounded from a block's own start, so a block reads the same
// wherever the save record places it.
constexpr u64 AlignUp16(u64 n) { return (n + 15) & ~u64(15); }

// The one bounds-checked reader of save bytes: a career block, the saved
// gameplay record, the race records and the movie queue. Every length it is
// asked for is checked against the bytes left before anything is handed out;
// the first fault stays and every later read gives 0 or null, so a caller
// checks Failed once per section.
class Reader {
public:
    Reader(const u8* data, unsigned size) : mData(data), mSize(data ? size : 0) {}

    unsigned Offset() const { return mAt; }
    unsigned Left() const { return mSize - mAt; }
    bool Failed() const { return mFault.Failed(); }
    const DataFault& Fault() const { return mFault; }

    // True when n bytes are left; else the fault names what needed them. A
    // length is 64-bit so that a count times a record size cannot wrap.
    bool Need(u64 n, const char* what) {
        if (Failed()) return false;
        if (n <= Left()) return true;
        return mFault.Set(mAt, "%s (%llu bytes) runs past the end of the %u-byte block", what, (unsigned long long)n, mSize);
    }
    u8 U8(const char* what) { return Need(1, what) ? mData[mAt++] : 0; }
    u16 U16(const char* what) {
        if (!Need(2, what)) return 0;
        const u16 v = GetU16(mData + mAt);
        mAt += 2;
        return v;
    }
    u32 U32(const char* what) {
        if (!Need(4, what)) return 0;
        const u32 v = GetU32(mData + mAt);
        mAt += 4;
        return v;
    }
    // The next n bytes in place; null (and failed) when fewer are left.
    const u8* Bytes(u64 n, const char* what) {
        if (!Need(n, what)) return nullptr;
        const u8* p = mData + mAt;
        mAt += unsigned(n);
        return p;
    }
    // False (and failed) when fewer than n bytes are left.
    bool Skip(u64 n, const char* what) {
        if (!Need(n, what)) return false;
        mAt += unsigned(n);
        return true;
    }
    // Padding to the next 16-byte boundary; a block may end at its last
    // field, so padding past the end is not a fault.
    void Align16() {
        if (!Failed()) mAt = AlignUp16(mAt) < mSize ? unsigned(AlignUp16(mAt)) : mSize;
    }
    // A fault found by the caller (a wrong marker, a count too large).
    bool Fail(unsigned offset, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        if (Failed()) return false;
        va_list args;
        va_start(args, format);
        mFault.SetV(offset, format, args);
        va_end(args);
        return false;
    }

private:
    const u8* mData;
    unsigned mSize;
    unsigned mAt = 0;
    DataFault mFault;
};

// Writes big-endian words from a block's start; the caller sizes the buffer
// first, so writing never checks.
class Writer {
public:
    explicit Writer(u8* data) : mData(data) {}
    unsigned Offset() const { return mAt; }
    void U8(u8 v) { mData[mAt++] = v; }
    void U16(u16 v) {
        PutU16(mData + mAt, v);
        mAt += 2;
    }
    void U32(u32 v) {
        PutU32(mData + mAt, v);
        mAt += 4;
    }
    void Bytes(const void* p, unsigned n) {
        std::memcpy(mData + mAt, p, n);
        mAt += n;
    }
    // Padding bytes are written 0, so a block's bytes depend on its contents only.
    void Align16() {
        while (mAt & 15u) mData[mAt++] = 0;
    }
    void Zeros(unsigned n) {
        std::memset(mData + mAt, 0, n);
        mAt += n;
    }
    u8* At() const { return mData + mAt; }

private:
    u8* mData;
    unsigned mAt = 0;
};
} // namespace CareerBytes
