// MD5 per RFC 1321. The 64 steps of the block transform are expanded at
// compile time from the step tables, so the transform is fully unrolled.
#include "foundation/codec/md5.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr int MessageIndex(int i) {
    switch (i / 16) {
    case 0: return i;
    case 1: return (5 * i + 1) % 16;
    case 2: return (3 * i + 5) % 16;
    default: return (7 * i) % 16;
    }
}

inline uint32_t Rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// Step i updates the word that is "a" in that step; the roles rotate by one each step.
template <int I>
inline void Step(uint32_t (&v)[4], const uint32_t (&x)[16]) {
    uint32_t& a = v[(64 - I) % 4];
    uint32_t b = v[(65 - I) % 4], c = v[(66 - I) % 4], d = v[(67 - I) % 4];
    uint32_t f;
    if constexpr (I < 16) f = (b & c) | (~b & d);
    else if constexpr (I < 32) f = (d & b) | (~d & c);
    else if constexpr (I < 48) f = b ^ c ^ d;
    else f = c ^ (b | ~d);
    a = b + Rotl(a + f + kSine[I] + x[MessageIndex(I)], kShift[I / 16][I % 4]);
}

template <size_t... I>
inline void AllSteps(uint32_t (&v)[4], const uint32_t (&x)[16], std::index_sequence<I...>) {
    (Step<static_cast<int>(I)>(v, x), ...);
}

} // namespace

void MD5::Reset() {
    mByteCount = 0;
    mState[0] = 0x67452301;
    mState[1] = 0xEFCDAB89;
    mState[2] = 0x98BADCFE;
    mState[3] = 0x10325476;
    mFinished = 0;
}

void MD5::_Transform() {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(mBlock[4 * i]) | uint32_t(mBlock[4 * i + 1]) << 8 | uint32_t(mBlock[4 * i + 2]) << 16 |
               uint32_t(mBlock[4 * i + 3]) << 24;
    uint32_t v[4] = {mState[0], mState[1], mState[2], mState[3]};
    AllSteps(v, x, std::make_index_sequence<64>());
    for (int i = 0; i < 4; ++i) mState[i] += v[i];
}

void MD5::Update(void const* data, int n) {
    if (mFinished) Reset();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t count = n < 0 ? std::strlen(static_cast<const char*>(data)) : static_cast<size_t>(n);
    while (count > 0) {
        size_t used = mByteCount % 64;
        size_t take = 64 - used < count ? 64 - used : count;
        std::memcpy(mBlock + used, p, take);
        mByteCount += static_cast<uint32_t>(take);
        p += take;
        count -= take;
        if (mByteCount % 64 == 0) _Transform();
    }
}

void MD5::_Final() {
    uint64_t bits = uint64_t(mByteCount) * 8;
    size_t used = mByteCount % 64;
    mBlock[used++] = 0x80;
    if (used > 56) {
        std::memset(mBlock + used, 0, 64 - used);
        _Transform();
        used = 0;
    }
    std::memset(mBlock + used, 0, 56 - used);
    for (int i = 0; i < 8; ++i) mBlock[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    _Transform();
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        mRaw[i] = static_cast<unsigned char>(mState[i / 4] >> (8 * (i % 4)));
        mHex[2 * i] = kDigits[mRaw[i] >> 4];
        mHex[2 * i + 1] = kDigits[mRaw[i] & 0x0F];
    }
    mHex[32] = '\0';
    mFinished = 1;
}

const unsigned char* MD5::GetRaw() {
    if (!mFinished && mByteCount == 0) return nullptr;
    if (!mFinished) _Final();
    return mRaw;
}

const char* MD5::GetHex() { return GetRaw() ? mHex : nullptr; }
