// Copy and fill at the widest width the alignment allows.
#include "foundation/syslib/mem.h"

#include "platform/os_types.h"

#include <cstdint>
#include <cstring>

namespace {

// Natural-width loads and stores; the addresses are aligned by the callers.
template <class T>
void Move(u8*& d, const u8*& s) {
    // The value passes through a local by memcpy, which avoids the aliasing rules and loads all of
    // it before anything is stored.
    T v;
    std::memcpy(&v, s, sizeof(T));
    std::memcpy(d, &v, sizeof(T));
    d += sizeof(T);
    s += sizeof(T);
}

// The argument's type picks the width: a u8 writes one byte, a u16 two and a u32 four.
template <class T>
void Put(u8*& d, T v) {
    std::memcpy(d, &v, sizeof(T));
    d += sizeof(T);
}

uintptr_t MemAddress(const void* p) { return reinterpret_cast<uintptr_t>(p); }

} // namespace

void MEM_copy(void* destination, const void* source, int size) {
    if (size <= 0 || destination == source) return;
    u8* d = static_cast<u8*>(destination);
    const u8* s = static_cast<const u8*>(source);
    unsigned n = static_cast<unsigned>(size);
    // Only the low bits of the difference count, and they stay right when the subtraction wraps
    // for a destination below the source.
    const uintptr_t distance = MemAddress(d) - MemAddress(s);
    // At an odd distance the two pointers are never both even, so no wider move can be aligned on
    // both sides and the whole copy goes by bytes.
    if (distance & 1) {
        for (; n >= 4; n -= 4) {
            Move<u8>(d, s); Move<u8>(d, s); Move<u8>(d, s); Move<u8>(d, s);
        }
        while (n--) Move<u8>(d, s);
        return;
    }
    // The distance is even here, so both pointers are odd or both even, and one byte aligns the
    // two together.
    if (n && (MemAddress(s) & 1)) {
        Move<u8>(d, s);
        --n;
    }
    // At a distance of 2 mod 4 only one side can be word-aligned at a time, so halfwords are the
    // widest move.
    if (distance & 2) {
        for (; n >= 8; n -= 8) {
            Move<u16>(d, s); Move<u16>(d, s); Move<u16>(d, s); Move<u16>(d, s);
        }
        for (; n >= 2; n -= 2) Move<u16>(d, s);
        if (n) Move<u8>(d, s);
        return;
    }
    if (n >= 2 && (MemAddress(s) & 2)) {
        Move<u16>(d, s);
        n -= 2;
    }
    // A step moves its 16 bytes only after loading them, which keeps a
    // destination below the source safe within the step too.
    for (; n >= 16; n -= 16) {
        u32 w[4];
        std::memcpy(w, s, 16);
        std::memcpy(d, w, 16);
        d += 16;
        s += 16;
    }
    for (; n >= 4; n -= 4) Move<u32>(d, s);
    // At most three bytes are left: a halfword if there are two or more, then the odd byte.
    if (n >= 2) {
        Move<u16>(d, s);
        n -= 2;
    }
    if (n) Move<u8>(d, s);
}

// The first steps align the pointer to 2, 4, 8, 16 and 32 in turn. For 40 bytes from an address 1
// past a multiple of 32 they write 1 + 2 + 4 + 8 + 16 = 31, and the tail writes 8 + 1. A step
// skipped for lack of bytes rules out the wider ones as well, so no write is misaligned.
void MEM_fill(void* destination, unsigned value, int size) {
    if (size <= 0) return;
    u8* d = static_cast<u8*>(destination);
    unsigned n = static_cast<unsigned>(size);
    const u8 b = static_cast<u8>(value);
    const u16 h = static_cast<u16>(value);
    const u32 w = value;
    if (n >= 1 && (MemAddress(d) & 1)) { Put(d, b); n -= 1; }
    if (n >= 2 && (MemAddress(d) & 2)) { Put(d, h); n -= 2; }
    if (n >= 4 && (MemAddress(d) & 4)) { Put(d, w); n -= 4; }
    if (n >= 8 && (MemAddress(d) & 8)) { Put(d, w); Put(d, w); n -= 8; }
    if (n >= 16 && (MemAddress(d) & 16)) { for (int i = 0; i < 4; ++i) Put(d, w); n -= 16; }
    for (; n >= 32; n -= 32) {
        for (int i = 0; i < 8; ++i) Put(d, w);
    }
    // Fewer than 32 bytes remain, so each tail width is needed at most once.
    if (n >= 16) { for (int i = 0; i < 4; ++i) Put(d, w); n -= 16; }
    if (n >= 8) { Put(d, w); Put(d, w); n -= 8; }
    if (n >= 4) { Put(d, w); n -= 4; }
    if (n >= 2) { Put(d, h); n -= 2; }
    if (n >= 1) Put(d, b);
}

void MEM_clear(void* destination, int size) { MEM_fill(destination, 0, size); }
