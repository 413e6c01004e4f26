// MD5 against the RFC 1321 test suite; the digest's reset rules; BigNum and
// the modular exponentiation against precomputed values; the signature.
#include "foundation/codec/digital_sig.h"
#include "foundation/codec/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Hex(const unsigned char* raw) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += d[raw[i] >> 4];
        s += d[raw[i] & 15];
    }
    return s;
}

typedef unsigned char Num[64];

// A 512-bit base, a modulus, an exponent and results worked out independently.
const Num kBase = {0xDE, 0x76, 0x7D, 0x79, 0x6A, 0xDA, 0xDC, 0x44, 0x2C, 0x1E, 0x50, 0xA8, 0x4C, 0x1D, 0x75, 0x87, 0x79, 0xE0, 0x99, 0xAA, 0xDB, 0x88, 0x8B, 0x59, 0xE5, 0x74, 0x81, 0x24, 0xFF, 0x39, 0xB3, 0x61, 0xF2, 0xBF, 0xC7, 0x02, 0x7B, 0xA2, 0x22, 0xFF, 0x11, 0xE9, 0xEF, 0x5F, 0xE2, 0xA9, 0x87, 0x7B, 0xDB, 0x04, 0x28, 0x46, 0x8C, 0x6F, 0xB6, 0xA4, 0x58, 0xF8, 0x72, 0xCF, 0x66, 0xDD, 0xD0, 0x75};
const Num kMod = {0x1D, 0xAE, 0xCA, 0xB0, 0x1C, 0xAF, 0x45, 0xDD, 0xB1, 0x16, 0xF9, 0x99, 0xB0, 0xE6, 0x46, 0x3A, 0x06, 0x8B, 0xE5, 0x8E, 0xC7, 0x2C, 0x6D, 0x00, 0xB9, 0x56, 0x4C, 0xA9, 0xE1, 0xB9, 0xCD, 0x9F, 0x41, 0x90, 0x32, 0x25, 0xD6, 0xDB, 0x60, 0xFA, 0x49, 0x6E, 0xA7, 0x70, 0x78, 0xA9, 0x1E, 0x5E, 0xF8, 0x59, 0x8A, 0x29, 0xAB, 0x47, 0xF5, 0x56, 0x67, 0xD8, 0xED, 0xE7, 0x74, 0x0D, 0xD3, 0xB5};
const Num kExp = {0x69, 0x1C, 0x0F, 0x0F, 0x71, 0xCC, 0x82, 0x93, 0x24, 0x32, 0x9E, 0xD1, 0xB3, 0x2F, 0x1B, 0x33, 0xE0, 0x9D, 0x19, 0x13, 0x98, 0x09, 0x76, 0x83, 0x1D, 0xA9, 0xDB, 0xAF, 0x0F, 0x5C, 0xBA, 0xD1, 0xFE, 0x9A, 0x45, 0x56, 0xFF, 0x9A, 0x72, 0xAE, 0x2E, 0xCD, 0x94, 0x67, 0x5E, 0x9A, 0x41, 0xCC, 0x5E, 0xBF, 0xA7, 0xD7, 0x2B, 0x98, 0x5C, 0x16, 0x5B, 0x40, 0xC3, 0x04, 0x73, 0x78, 0x3D, 0xEB};
const Num kPow = {0x58, 0x95, 0xAD, 0xF0, 0xE7, 0x20, 0x11, 0x9F, 0x9F, 0x9A, 0x42, 0x60, 0x38, 0x95, 0x2E, 0x15, 0x21, 0x11, 0x14, 0x69, 0x93, 0xEB, 0xEE, 0x5F, 0x43, 0xC6, 0x72, 0x89, 0xC3, 0xA2, 0x04, 0x41, 0xE8, 0x70, 0x5B, 0x80, 0x50, 0x3C, 0x0A, 0xC0, 0xDE, 0xEA, 0x5C, 0xE7, 0x47, 0x35, 0xAC, 0x94, 0xD9, 0x0F, 0x74, 0x0D, 0xDB, 0x40, 0x2F, 0xDF, 0x23, 0x9C, 0xAC, 0x74, 0x3D, 0x81, 0x4C, 0x73};
// A 300-bit modulus: the base reduced by it, and the base to kExp modulo it.
const Num kMod300 = {0xEF, 0x95, 0x8F, 0x0F, 0xB3, 0xD2, 0xD4, 0xD1, 0x1C, 0xA5, 0x3F, 0xEA, 0x25, 0xCC, 0x7B, 0xA9, 0x03, 0xF8, 0x48, 0x82, 0x7B, 0x84, 0x26, 0x39, 0x4F, 0x55, 0x4A, 0x17, 0xB3, 0xB8, 0x4C, 0xFD, 0x2B, 0xD0, 0xB4, 0xFC, 0xC7, 0x0E};
const Num kBaseMod300 = {0x8E, 0xEA, 0xE7, 0xD5, 0x89, 0xAB, 0x16, 0x9E, 0xE0, 0xD3, 0x52, 0xB2, 0xDD, 0xB4, 0x94, 0xDC, 0xD1, 0x6E, 0x71, 0xB0, 0xDE, 0x73, 0x24, 0xC7, 0xAE, 0xBB, 0xD1, 0xD0, 0x4B, 0xB7, 0xD2, 0x67, 0xBA, 0x7A, 0x53, 0xA6, 0x69, 0x09};
const Num kPow300 = {0x41, 0x2D, 0x26, 0xA2, 0x68, 0xAF, 0xC8, 0x15, 0xC7, 0x63, 0xE7, 0x00, 0xD1, 0xDB, 0x70, 0x8C, 0x93, 0xB4, 0x09, 0xC4, 0xD5, 0x14, 0x30, 0x6F, 0x75, 0xF7, 0x8F, 0x1D, 0x44, 0x65, 0x0B, 0xBE, 0xC1, 0x1E, 0x5A, 0xE9, 0xEC, 0x0C};

} // namespace

TEST(MD5, ReproducesTheRfcTestSuite) {
    struct Case {
        std::string mMessage;
        const char* mDigest;
    };
    const std::string digits = "1234567890";
    std::string eighty;
    for (int i = 0; i < 8; ++i) eighty += digits;
    auto pattern = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((i * 7 + 3) & 0xFF);
        return s;
    };
    const Case cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {eighty, "57edf4a22be3c955ac49da2e2107b67a"},
        // Around the padding boundary: 55 bytes end in one block, 56 need a second.
        {pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b"},
        {pattern(56), "46c9907fc908ee68b1e7b8e71286a518"},
        {pattern(64), "7160b8fb5e9e4023d549c3971fbaeead"},
        {pattern(65), "70bd662e7aefbda85a0f7244167b7897"},
    };
    for (const Case& c : cases) {
        MD5 whole;
        whole.Update(c.mMessage.data(), static_cast<int>(c.mMessage.size()));
        EXPECT_STREQ(whole.GetHex(), c.mDigest) << c.mMessage;
        EXPECT_EQ(Hex(whole.GetRaw()), c.mDigest);
        // Fed in uneven pieces, the digest is the same.
        MD5 pieces;
        for (size_t at = 0; at < c.mMessage.size(); at += 13)
            pieces.Update(c.mMessage.data() + at, static_cast<int>(std::min<size_t>(13, c.mMessage.size() - at)));
        EXPECT_STREQ(pieces.GetHex(), c.mDigest) << c.mMessage;
    }
}

TEST(MD5, ResetRules) {
    MD5 md5;
    EXPECT_EQ(md5.GetRaw(), nullptr); // an empty message has no digest
    md5.Update("abc", -1);            // a zero-terminated string, without its terminator
    EXPECT_STREQ(md5.GetHex(), "900150983cd24fb0d6963f7d28e17f72");
    const unsigned char* first = md5.GetRaw();
    std::string again = Hex(md5.GetRaw());
    EXPECT_EQ(Hex(first), again);
    md5.Update("a", 1); // after a digest: a new message of the new bytes only
    EXPECT_STREQ(md5.GetHex(), "0cc175b9c0f1b6a831c399e269772661");
    md5.Reset();
    EXPECT_EQ(md5.GetRaw(), nullptr);
}

TEST(BigNum, StoresAndComputes) {
    SigNum base(kBase, 64);
    unsigned char back[64];
    base.Store(back, 64);
    EXPECT_EQ(0, std::memcmp(back, kBase, 64));
    EXPECT_EQ(base.GetLimbsUsed(), 32);
    EXPECT_TRUE(base.IsBitSet(1));
    EXPECT_FALSE(base.IsBitSet(1040));
    EXPECT_FALSE(base.IsBitSet(-1));

    struct Case {
        const char* mName;
        const unsigned char* mExponent;
        const unsigned char* mModulus;
        const unsigned char* mExpect;
    };
    const unsigned char one[64] = {1};
    const unsigned char zero[64] = {};
    const Case cases[] = {
        {"full exponent", kExp, kMod, kPow},
        {"full exponent, 300-bit modulus", kExp, kMod300, kPow300},
        {"exponent 1 reduces the base", one, kMod300, kBaseMod300},
        {"exponent 0 gives 1", zero, kMod, one},
    };
    for (const Case& c : cases) {
        SigNum v(kBase, 64), e(c.mExponent, 64), m(c.mModulus, 64);
        v.ExpMod(e, m);
        unsigned char out[64];
        v.Store(out, 64);
        EXPECT_EQ(0, std::memcmp(out, c.mExpect, 64)) << c.mName;
    }
    unsigned char out[64];
    RSA<512>::Transform(kBase, kMod, kExp, out);
    EXPECT_EQ(0, std::memcmp(out, kPow, 64));
    // Division identities: a = q * b + r with r < b.
    SigNum a(kPow, 64), b(kMod300, 64), q, r;
    a.Mul(SigNum(kBase, 64)); // a 1,024-bit dividend
    SigNum::DoDivision(a, b, q, r);
    EXPECT_LT(r.Compare(b), 0);
    q.Mul(b);
    SigNum check;
    check.Set(a);
    check.Sub(r);
    EXPECT_EQ(check.Compare(q), 0);
}

TEST(DigitalSig, ChangesWithAnyByteAndRepeats) {
    DigitalSig::UseDefaultKey();
    unsigned char data[40];
    for (int i = 0; i < 40; ++i) data[i] = static_cast<unsigned char>(i * 13);
    DigitalSig reference, again;
    reference.Calculate(data, 40);
    again.Calculate(data, 40);
    EXPECT_TRUE(reference == again);
    for (int i = 0; i < 40; ++i) {
        for (unsigned char flip : {0x01, 0x80}) {
            data[i] ^= flip;
            DigitalSig changed;
            changed.Calculate(data, 40);
            EXPECT_TRUE(changed != reference) << "byte " << i;
            data[i] ^= flip;
        }
    }
    // Another key gives another signature; the default key restores the first.
    unsigned char modulus[64], exponent[64];
    std::memcpy(modulus, kMod, 64);
    std::memcpy(exponent, kExp, 64);
    ASSERT_TRUE(DigitalSig::SetKey(modulus, exponent));
    DigitalSig other;
    other.Calculate(data, 40);
    EXPECT_TRUE(other != reference);
    unsigned char zero[64] = {};
    EXPECT_FALSE(DigitalSig::SetKey(zero, exponent));
    DigitalSig::UseDefaultKey();
    DigitalSig restored;
    restored.Calculate(data, 40);
    EXPECT_TRUE(restored == reference);
}
