// The data CRC table and loop, and the 64-bit name hash.
#include "foundation/base/name_hash.h"

namespace {

// A function cannot return a bare array, so the struct carries the 256 entries out of
// MakeCrcTable.
struct CrcTable {
    unsigned mEntries[256];
};
constexpr CrcTable MakeCrcTable() {
    CrcTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 24;
        // For i = 1 seven shifts bring the bit to the top, and the eighth drops it and leaves
        // 0x04C11DB7, the entry asserted below.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        table.mEntries[i] = crc;
    }
    return table;
}
constexpr CrcTable kCrcTable = MakeCrcTable();
static_assert(kCrcTable.mEntries[0] == 0 && kCrcTable.mEntries[1] == 0x04C11DB7u);

// The mask comes after the xor, so only the low 8 bits of byte count and the index stays within
// 0-255.
inline unsigned CrcStep(unsigned crc, unsigned byte) { return (crc << 8) ^ kCrcTable.mEntries[((crc >> 24) ^ byte) & 0xFFu]; }

// Reads 8 bytes with k[0] lowest, whatever the machine's byte order.
unsigned long long Word64(const unsigned char* k) {
    unsigned long long w = 0;
    for (int i = 7; i >= 0; --i) w = (w << 8) | k[i];
    return w;
}

// Each line uses the words just changed by the lines before it, so reordering any of them changes
// every hash.
void Mix64(unsigned long long& a, unsigned long long& b, unsigned long long& c) {
    a -= b; a -= c; a ^= c >> 43;
    b -= c; b -= a; b ^= a << 9;
    c -= a; c -= b; c ^= b >> 8;
    a -= b; a -= c; a ^= c >> 38;
    b -= c; b -= a; b ^= a << 23;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 35;
    b -= c; b -= a; b ^= a << 49;
    c -= a; c -= b; c ^= b >> 11;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 18;
    c -= a; c -= b; c ^= b >> 22;
}

} // namespace

const unsigned (&bCrcTable)[256] = kCrcTable.mEntries;

unsigned bCalculateCrc32(const void* data, int length, unsigned crc) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i) crc = CrcStep(crc, p[i]);
    // A length of 300 (0x12C) feeds 0x2C, then 0x01; a length of 0 feeds nothing.
    for (int rest = length; rest > 0; rest >>= 8) crc = CrcStep(crc, static_cast<unsigned>(rest) & 0xFFu);
    return ~crc;
}

unsigned long long hash64(const unsigned char* key, unsigned length, unsigned long long level) {
    unsigned long long a = level, b = level, c = 0x9E3779B97F4A7C13ull;
    unsigned len = length;
    while (len >= 24) {
        a += Word64(key);
        b += Word64(key + 8);
        c += Word64(key + 16);
        Mix64(a, b, c);
        key += 24;
        len -= 24;
    }
    // The last 0-23 bytes; the low byte of c is reserved for the length.
    c += length;
    unsigned char block[24] = {};
    // Key byte 16 goes to block[17], and with 23 bytes left the last lands in block[23];
    // block[16], the low byte of c, stays 0.
    for (unsigned i = 0; i < len; ++i) block[i < 16 ? i : i + 1] = key[i];
    a += Word64(block);
    b += Word64(block + 8);
    c += Word64(block + 16);
    Mix64(a, b, c);
    return c;
}
