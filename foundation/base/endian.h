// In-place byte-order swaps. The bEndianSwapN calls always reverse bytes; the
// bPlatEndianSwap calls turn little-endian file data into platform order,
// which on this host already is little-endian, so they change nothing.
#pragma once
#include <cstring>

inline void bEndianSwap16(void* p) {
    unsigned char* b = static_cast<unsigned char*>(p);
    unsigned char t = b[0];
    b[0] = b[1];
    b[1] = t;
}

inline void bEndianSwap32(void* p) {
    unsigned int v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline void bEndianSwap64(void* p) {
    unsigned long long v;
    std::memcpy(&v, p, 8);
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// Scalars, vectors, matrices and keys alike: file data is already in platform order here.
template <class T>
inline void bPlatEndianSwap(T*) {}
template <class T>
inline void bPlatEndianSwap(T&) {}
