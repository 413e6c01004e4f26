// The 32-bit name keys and the data CRC. Two key families exist and are never
// mixed: bStringHash (assets, chunks, file names, front-end objects) and
// stringhash32 / UCrc32 (attribute classes, messages, events, factory keys).
// Both appear in data files, so every routine here is bit-exact.
#pragma once
#include <compare>
#include <cstring>

// bStringHash: hash = hash * 33 + byte (bytes unsigned), from 0xFFFFFFFF.
// s must not be null.
constexpr unsigned bStringHash(const char* s, unsigned start) {
    unsigned h = start;
    for (; *s != '\0'; ++s) h = h * 33u + static_cast<unsigned char>(*s);
    return h;
}
constexpr unsigned bStringHash(const char* s) { return bStringHash(s, 0xFFFFFFFFu); }

// As bStringHash with a-z folded to A-Z, but each byte is added as a SIGNED
// value: names with bytes 0x80-0xFF hash differently from bStringHash of the
// upper-cased name. Front-end data relies on exactly this.
constexpr unsigned bStringHashUpper(const char* s) {
    unsigned h = 0xFFFFFFFFu;
    for (; *s != '\0'; ++s) {
        char c = *s;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        h = h * 33u + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
    }
    return h;
}

namespace NameHashDetail {
constexpr unsigned Word(const unsigned char* k) {
    return unsigned(k[0]) | unsigned(k[1]) << 8 | unsigned(k[2]) << 16 | unsigned(k[3]) << 24;
}
constexpr void Mix(unsigned& a, unsigned& b, unsigned& c) {
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}
// Byte access for both char and unsigned char keys, usable in constant expressions.
template <class Ch>
constexpr unsigned char Byte(const Ch* k, unsigned i) { return static_cast<unsigned char>(k[i]); }

template <class Ch>
constexpr unsigned Hash32(const Ch* key, unsigned length, unsigned initval) {
    unsigned a = 0x9E3779B9u, b = 0x9E3779B9u, c = initval;
    unsigned len = length;
    unsigned char block[12] = {};
    while (len >= 12) {
        for (unsigned i = 0; i < 12; ++i) block[i] = Byte(key, i);
        a += Word(block);
        b += Word(block + 4);
        c += Word(block + 8);
        Mix(a, b, c);
        key += 12;
        len -= 12;
    }
    // The last 0-11 bytes; the low byte of c is reserved for the length.
    c += length;
    for (unsigned i = 0; i < 12; ++i) block[i] = 0;
    for (unsigned i = 0; i < len; ++i) block[i < 8 ? i : i + 1] = Byte(key, i);
    a += Word(block);
    b += Word(block + 4);
    c += Word(block + 8);
    Mix(a, b, c);
    return c;
}
} // namespace NameHashDetail

// Bob Jenkins' lookup2 (1996): blocks of 12 bytes read little-endian, so the
// key does not depend on the machine's byte order. The result is the third word.
constexpr unsigned hash32(const unsigned char* key, unsigned length, unsigned initval) {
    return NameHashDetail::Hash32(key, length, initval);
}

// Bob Jenkins' 64-bit lookup8 (24-byte blocks). Kept for completeness.
unsigned long long hash64(const unsigned char* key, unsigned length, unsigned long long level);

// The attribute/message/event key of a name: 0 for null or "".
constexpr unsigned stringhash32(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    unsigned length = 0;
    while (name[length] != '\0') ++length;
    return NameHashDetail::Hash32(name, length, 0xABCDEF00u);
}

namespace EventSys {
class Hash32; // one u32 name key, the same 32 bits as a UCrc32
}

// A stringhash32 key by value; kNull (0) means "no key".
class UCrc32 {
public:
    static const UCrc32 kNull;

    constexpr UCrc32() : mCRC(0) {}
    constexpr UCrc32(const char* name) : mCRC(stringhash32(name)) {}
    constexpr UCrc32(unsigned value) : mCRC(value) {}
    // Reads the key word of an event-system hash (declared elsewhere; a single u32).
    UCrc32(const EventSys::Hash32& h) : mCRC(0) { std::memcpy(&mCRC, static_cast<const void*>(&h), sizeof mCRC); }
    constexpr UCrc32(const UCrc32&) = default;
    constexpr UCrc32& operator=(const UCrc32&) = default;

    constexpr unsigned GetValue() const { return mCRC; }
    constexpr friend bool operator==(UCrc32 a, UCrc32 b) { return a.mCRC == b.mCRC; }
    constexpr friend std::strong_ordering operator<=>(UCrc32 a, UCrc32 b) { return a.mCRC <=> b.mCRC; }

private:
    unsigned mCRC;
};
inline constexpr UCrc32 UCrc32::kNull{0u};
static_assert(sizeof(UCrc32) == 4);

// CRC-32, polynomial 0x04C11DB7, most significant bit first: entry i is the CRC
// of byte i in the top 8 bits.
extern const unsigned (&bCrcTable)[256];

// Feeds the data bytes, then the length itself (low byte first, only as many
// bytes as it has), and returns the complement: the POSIX cksum value when crc
// starts at 0. Callers start from 0xFFFFFFFF.
unsigned bCalculateCrc32(const void* data, int length, unsigned crc);
