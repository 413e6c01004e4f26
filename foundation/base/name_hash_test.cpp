// Name hashes and the data CRC against printed values, the POSIX cksum and
// reference implementations written here in a different shape (byte-wise
// switch for lookup2, bit-wise CRC without a table).
#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Works in 64 bits and reduces explicitly, where bStringHash relies on unsigned wrap-around. h
// stays below 2^32, so h * 33 + c cannot overflow 64 bits.
uint32_t RefStringHash(const std::string& s) {
    uint64_t h = 0xFFFFFFFFu;
    for (unsigned char c : s) h = (h * 33 + c) % (uint64_t(1) << 32);
    return uint32_t(h);
}

// The mix as three rounds of (subtract two, xor a shift of the third).
void RefMix(uint32_t& a, uint32_t& b, uint32_t& c) {
    // One row per round; the columns are the shifts used for a (right), b (left) and c (right).
    static const int kShifts[3][3] = {{13, 8, 13}, {12, 16, 5}, {3, 10, 15}};
    for (const auto& s : kShifts) {
        // Both subtractions happen before the xor, as in the three separate statements of Mix. The
        // line for b must see the new a, and the line for c the new a and b.
        a = (a - b - c) ^ (c >> s[0]);
        b = (b - c - a) ^ (a << s[1]);
        c = (c - a - b) ^ (b >> s[2]);
    }
}

// Adds the tail bytes straight into the words instead of filling a padded block, so a mistake in
// Hash32's block layout would show up as a difference.
uint32_t RefLookup2(const std::string& s, uint32_t init) {
    const unsigned char* k = reinterpret_cast<const unsigned char*>(s.data());
    uint32_t len = uint32_t(s.size());
    uint32_t a = 0x9E3779B9u, b = a, c = init;
    while (len >= 12) {
        a += k[0] + (uint32_t(k[1]) << 8) + (uint32_t(k[2]) << 16) + (uint32_t(k[3]) << 24);
        b += k[4] + (uint32_t(k[5]) << 8) + (uint32_t(k[6]) << 16) + (uint32_t(k[7]) << 24);
        c += k[8] + (uint32_t(k[9]) << 8) + (uint32_t(k[10]) << 16) + (uint32_t(k[11]) << 24);
        RefMix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The whole length is added, not the rest left in len: a 30-byte name adds 30 although only 6
    // bytes remain.
    c += uint32_t(s.size());
    // Control enters at the number of bytes left and falls through to case 1, so each remaining
    // byte is added once. Cases 9 to 11 shift by 8, 16 and 24, which keeps the low byte of c for
    // the length.
    switch (len) {
    case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 16; [[fallthrough]];
    case 9: c += uint32_t(k[8]) << 8; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
    }
    // Runs even when no bytes remain, so a key of exactly 12 bytes is mixed twice.
    RefMix(a, b, c);
    return c;
}

// The byte enters at the top and eight shifts follow. Started from crc 0, this yields the table
// entry for that byte.
uint32_t RefCrcByte(uint32_t crc, uint8_t byte) {
    crc ^= uint32_t(byte) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    return crc;
}

// Does not add the length itself; the caller appends the length bytes to fed.
uint32_t RefCrc(const std::vector<uint8_t>& fed, uint32_t crc) {
    for (uint8_t b : fed) crc = RefCrcByte(crc, b);
    return ~crc;
}

// The key the event system prints for one of its names; lookup2 must reproduce it.
constexpr unsigned kMNotifyLapFinishedKey = 0x3E6F1C02u;
// A wrong key stops the build here, before any test runs; the same comparison in PrintedValues
// covers the call made in a test.
static_assert(stringhash32("MNotifyLapFinished") == kMNotifyLapFinishedKey, "keys are usable at compile time");

} // namespace

TEST(NameHash, PrintedValues) {
    // From 0xFFFFFFFF (-1) the steps are -33 + 97 = 64, 64 * 33 + 98 = 2210 and 2210 * 33 + 99 =
    // 73029, which is 0x11D45.
    EXPECT_EQ(bStringHash("abc"), 0x00011D45u);
    EXPECT_EQ(bStringHashUpper("abc"), 0x000090E5u);
    EXPECT_EQ(bStringHash("ABC"), 0x000090E5u);
    EXPECT_EQ(bStringHash(""), 0xFFFFFFFFu);
    EXPECT_EQ(bStringHashUpper(""), 0xFFFFFFFFu);
    EXPECT_EQ(stringhash32("MNotifyLapFinished"), kMNotifyLapFinishedKey);
}

TEST(NameHash, StringHashContinuesFromAStartValue) {
    // The hash value is the whole state, so a name can be hashed in pieces, each started from the
    // result of the one before.
    EXPECT_EQ(bStringHash("def", bStringHash("abc")), bStringHash("abcdef"));
    EXPECT_EQ(bStringHash("", 1234u), 1234u);
}

TEST(NameHash, UpperAddsHighBytesAsSignedValues) {
    // 0xE9 adds 233 in bStringHash but -23 in bStringHashUpper: 256 times the
    // byte's weight, 33 to the power of the bytes after it.
    struct Case { const char* name; unsigned weight; } cases[] = {
        {"\xE9", 1}, {"AB\xE9" "CD", 33 * 33}, {"\xE9XYZ", 33 * 33 * 33},
    };
    // In the second case two bytes follow 0xE9, so the hashes differ by 256 * 1089 = 278784. Its
    // literal is split because the hex escape would otherwise take in the C and D. Unsigned
    // subtraction keeps the difference exact even when the hashes have wrapped.
    for (const Case& c : cases) {
        EXPECT_EQ(bStringHash(c.name) - bStringHashUpper(c.name), 256u * c.weight) << c.name;
    }
    // Lower-case letters fold, other ASCII is unchanged.
    EXPECT_EQ(bStringHashUpper("globals\\cars_1.bin"), bStringHash("GLOBALS\\CARS_1.BIN"));
}

// stringhash32 returns 0 before any mixing; hash32 over zero bytes would still run its final mix.
TEST(NameHash, NullAndEmptyNamesHaveNoKey) {
    EXPECT_EQ(stringhash32(nullptr), 0u);
    EXPECT_EQ(stringhash32(""), 0u);
    EXPECT_EQ(UCrc32(static_cast<const char*>(nullptr)), UCrc32::kNull);
    EXPECT_EQ(UCrc32(""), UCrc32::kNull);
    EXPECT_EQ(UCrc32::kNull.GetValue(), 0u);
}

TEST(NameHash, TwelveByteNameIsOneBlockThenALengthOnlyMix) {
    const char* name = "PLAYERCAR_01"; // exactly 12 bytes
    const unsigned char* k = reinterpret_cast<const unsigned char*>(name);
    uint32_t a = 0x9E3779B9u, b = a, c = 0xABCDEF00u;
    // The bytes shifted by 24 are cast first, since a byte of 0x80 or more would reach the sign
    // bit of an int.
    a += k[0] | k[1] << 8 | k[2] << 16 | uint32_t(k[3]) << 24;
    b += k[4] | k[5] << 8 | k[6] << 16 | uint32_t(k[7]) << 24;
    c += k[8] | k[9] << 8 | k[10] << 16 | uint32_t(k[11]) << 24;
    RefMix(a, b, c);
    // The tail block is all zero here, so the length is the only thing added before the second
    // mix.
    c += 12;
    RefMix(a, b, c);
    EXPECT_EQ(stringhash32(name), c);
}

TEST(NameHash, AgreesWithReferencesOverRandomNames) {
    // The fixed seed gives the same names in every run, so a failing n can be repeated.
    std::mt19937 rng(20050611);
    for (int n = 0; n < 400; ++n) {
        // Lengths run from 0 to 40, which covers zero to three whole blocks and every tail size
        // from 0 to 11.
        std::string s(n % 41, ' ');
        for (char& ch : s) ch = static_cast<char>(1 + rng() % 255); // any byte but the terminator
        SCOPED_TRACE(n);
        EXPECT_EQ(bStringHash(s.c_str()), RefStringHash(s));
        uint32_t init = n % 2 ? 0xABCDEF00u : uint32_t(rng());
        EXPECT_EQ(hash32(reinterpret_cast<const unsigned char*>(s.data()), unsigned(s.size()), init),
                  RefLookup2(s, init));
        // The empty name is left out because stringhash32 gives 0 for it while RefLookup2 still
        // mixes.
        if (!s.empty()) {
            EXPECT_EQ(stringhash32(s.c_str()), RefLookup2(s, 0xABCDEF00u));
        }
    }
}

TEST(NameHash, UCrc32OrdersAsUnsigned) {
    // Compared as signed ints, 0x80000000 would be negative and come first.
    EXPECT_LT(UCrc32(1u), UCrc32(0x80000000u));
    EXPECT_EQ(UCrc32("QuickGame"), UCrc32(stringhash32("QuickGame")));
    EXPECT_NE(UCrc32("QuickGame"), UCrc32("quickgame"));
}

TEST(Crc32, TableIsTheMsbFirstPolynomial) {
    for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(bCrcTable[i], RefCrcByte(0, uint8_t(i))) << i;
}

TEST(Crc32, MatchesPosixCksumFromZero) {
    EXPECT_EQ(bCalculateCrc32("123456789", 9, 0), 930766865u);
    // With neither data nor length bytes to feed, the result is just the complement of the start
    // value 0.
    EXPECT_EQ(bCalculateCrc32("", 0, 0), 0xFFFFFFFFu);
}

TEST(Crc32, FeedsTheLengthAfterTheData) {
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so skipped or
    // swapped bytes change the CRC.
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    struct Case { int length; std::vector<uint8_t> lengthBytes; } cases[] = {
        {0, {}},          // a length of 0 feeds nothing
        {12, {12}},       // 12 data bytes and the length byte: 13 in all
        {255, {255}},
        {256, {0, 1}},    // low byte first, as many bytes as the length has
        {300, {44, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> fed(data.begin(), data.begin() + c.length);
        fed.insert(fed.end(), c.lengthBytes.begin(), c.lengthBytes.end());
        EXPECT_EQ(bCalculateCrc32(data.data(), c.length, 0xFFFFFFFFu), RefCrc(fed, 0xFFFFFFFFu)) << c.length;
    }
}
