// Copy, fill and compare at the widths the alignment allows.
#include "foundation/base/mem_ops.h"

#include <cstdint>
#include <cstring>

namespace {
// Byte-level helpers that pick their copy width or direction from the addresses, plus a table
// search and a bit table. bOverlappedMemCpy builds on bMemCpy, calling it only for ranges that a
// forward copy handles.
uintptr_t OpsAddress(const void* p) { return reinterpret_cast<uintptr_t>(p); }
} // namespace

void bMemCpy(void* dst, const void* src, unsigned n) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    // Each step loads its bytes before storing them, so a destination below the source is safe.
    if (((OpsAddress(d) | OpsAddress(s)) & 7) == 0) {
        for (; n >= 16; n -= 16, d += 16, s += 16) {
            unsigned long long w[2];
            std::memcpy(w, s, 16);
            std::memcpy(d, w, 16);
        }
    }
    // After the 16-byte loop at most one pass is left here; pointers aligned only to 4 do their
    // bulk copying in this loop.
    if (((OpsAddress(d) | OpsAddress(s)) & 3) == 0) {
        for (; n >= 8; n -= 8, d += 8, s += 8) {
            unsigned int w[2];
            std::memcpy(w, s, 8);
            std::memcpy(d, w, 8);
        }
    }
    for (; n; --n) *d++ = *s++;
}

void bOverlappedMemCpy(void* dst, const void* src, unsigned n) {
    // Unsigned on purpose: a destination below the source wraps to a huge distance and takes the
    // forward copy.
    const uintptr_t d = OpsAddress(dst) - OpsAddress(src);
    if (d == 0 || d >= n) {
        bMemCpy(dst, src, n);
        return;
    }
    unsigned char* to = static_cast<unsigned char*>(dst);
    const unsigned char* from = static_cast<const unsigned char*>(src);
    const unsigned chunk = static_cast<unsigned>(d);
    unsigned left = n;
    while (left >= chunk) {
        // Copies from the end in chunks as long as the distance, so no chunk overlaps its own
        // source. With n = 10 and distance 4, bytes 6-9 go first, then 2-5, then 0-1.
        left -= chunk;
        bMemCpy(to + left, from + left, chunk);
    }
    if (left) bMemCpy(to, from, left);
}

void bMemSet(void* p, int c, unsigned n) { std::memset(p, c & 0xFF, n); }

int bMemCmp(const void* a, const void* b, unsigned n) {
    if (n == 0) return 0;
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    // Stops at n - 1 at the latest, leaving the last byte to the subtraction.
    unsigned i = 0;
    while (i + 1 < n && x[i] == y[i]) ++i;
    return static_cast<int>(x[i]) - static_cast<int>(y[i]);
}

bool bIsValidPointer(const void* p, int alignment) {
    if (alignment <= 0) return false;
    return OpsAddress(p) % static_cast<unsigned>(alignment) == 0;
}

// Inlined, it would yield the return address of its caller instead of an address within it.
__attribute__((noinline)) void* bGetInstructionPtr() { return __builtin_return_address(0); }

int bGetTablePos(const short* table, int count, short value) {
    for (int i = 0; i < count; ++i) {
        if (table[i] == value) return i;
    }
    return -1;
}

void bBitTable::Set(int n) {
    if (mNumBits <= 0) return;
    // Clearing the sign bit keeps the remainder non-negative for a negative n.
    int m = (n & 0x7FFFFFFF) % mNumBits;
    mBits[m / 8] |= static_cast<unsigned char>(1u << (n & 7));
}

bool bBitTable::IsSet(int n) const {
    if (mNumBits <= 0) return false;
    int m = (n & 0x7FFFFFFF) % mNumBits;
    return (mBits[m / 8] & (1u << (n & 7))) != 0;
}
