// The 16-byte signature of saved data: an MD5 chain stretched to 64 bytes and
// transformed with a 512-bit key. It is an integrity check (the data was
// written by this system and not damaged since), not security: the key ships
// inside the program, so anyone holding the program can sign data.
#pragma once
#include "foundation/codec/bignum.h"

typedef BigNum<1040, unsigned short, unsigned long> SigNum;

template <int KeyBits>
struct RSA {
    static constexpr int kBytes = KeyBits / 8;
    // out = in^exponent mod modulus; numbers of kBytes bytes, least
    // significant byte first. out may be in.
    static void Transform(const unsigned char* in, const unsigned char* modulus, const unsigned char* exponent,
                          unsigned char* out) {
        SigNum value(in, kBytes), m(modulus, kBytes), e(exponent, kBytes);
        value.ExpMod(e, m);
        value.Store(out, kBytes);
    }
};

class DigitalSig {
public:
    static constexpr int kKeyBytes = 64;

    // Fills this signature from n bytes of data (n at least 1; with none the
    // signature is left all zeros).
    void Calculate(const unsigned char* data, int n);
    bool operator==(const DigitalSig& o) const;
    bool operator!=(const DigitalSig& o) const { return !(*this == o); }

    // The key is a setting: saves signed with another key do not verify.
    // Returns false (key unchanged) for a zero modulus.
    static bool SetKey(const unsigned char (&modulus)[kKeyBytes], const unsigned char (&exponent)[kKeyBytes]);
    static void UseDefaultKey();

    unsigned char mValue[16] = {};
};
