// The data signature and its key setting. The default key pair was generated
// for this system (a 512-bit modulus and exponent); it is never printed.
#include "foundation/codec/digital_sig.h"

#include "foundation/codec/md5.h"

#include <cstring>

namespace {

// Both tables are in the order RSA::Transform reads, least significant byte first, so the first
// entry is the low end of the number.
const unsigned char SIGKEY_MOD[DigitalSig::kKeyBytes] = {
    0x19, 0x1F, 0x1C, 0x69, 0x0B, 0x5D, 0x18, 0x56, 0x45, 0x80, 0x43, 0xF8, 0x42, 0x2E, 0xB9, 0xA1,
    0xFC, 0x89, 0x4B, 0x21, 0x30, 0x35, 0xD6, 0xC7, 0x51, 0xB7, 0xBC, 0x42, 0xCB, 0x5A, 0xCC, 0x0E,
    0x51, 0x01, 0x2C, 0x89, 0x4A, 0xB3, 0xDD, 0x04, 0xEF, 0x24, 0xF9, 0xDE, 0xD7, 0xB5, 0x62, 0x47,
    0xCA, 0xE0, 0x62, 0x75, 0x7B, 0xE5, 0xCF, 0xB0, 0xB2, 0x5D, 0x4A, 0xA3, 0xE4, 0x2E, 0xDE, 0xBF
};
const unsigned char SIGKEY_EXP[DigitalSig::kKeyBytes] = {
    0x6D, 0x91, 0xDD, 0xE9, 0x64, 0xA5, 0x68, 0x89, 0xFF, 0xE7, 0xA1, 0x76, 0xAF, 0xD0, 0x24, 0x62,
    0x3A, 0x54, 0xD1, 0x17, 0x38, 0xA3, 0xAB, 0x23, 0x3E, 0xE4, 0xA7, 0xF7, 0xA3, 0x3F, 0x31, 0xC5,
    0xFE, 0x6B, 0x2F, 0xCF, 0x83, 0xA0, 0x46, 0xE9, 0x29, 0x3D, 0xE9, 0xD8, 0x85, 0x74, 0x00, 0x02,
    0xCE, 0x87, 0xE2, 0x05, 0x3D, 0xDD, 0xD5, 0x7E, 0x38, 0x69, 0xCE, 0xD9, 0xFB, 0x86, 0xF8, 0x02
};

// One working key shared by all DigitalSig objects: a change affects later Calculate calls, while
// values already calculated stay as they are.
unsigned char sModulus[DigitalSig::kKeyBytes];
unsigned char sExponent[DigitalSig::kKeyBytes];
bool sKeySet = false;

// Loads the default pair on first use only, so a key installed earlier through SetKey survives the
// first Calculate.
void EnsureKey() {
    if (sKeySet) return;
    std::memcpy(sModulus, SIGKEY_MOD, sizeof sModulus);
    std::memcpy(sExponent, SIGKEY_EXP, sizeof sExponent);
    sKeySet = true;
}

void Digest(MD5& md5, const unsigned char* data, int n, unsigned char* out) {
    md5.Reset();
    md5.Update(data, n);
    std::memcpy(out, md5.GetRaw(), 16);
}

} // namespace

bool DigitalSig::SetKey(const unsigned char (&modulus)[kKeyBytes], const unsigned char (&exponent)[kKeyBytes]) {
    bool zero = true;
    for (unsigned char b : modulus) zero = zero && b == 0;
    if (zero) return false;
    std::memcpy(sModulus, modulus, sizeof sModulus);
    std::memcpy(sExponent, exponent, sizeof sExponent);
    sKeySet = true;
    return true;
}

void DigitalSig::UseDefaultKey() {
    // With the flag still set, EnsureKey would return early and keep the custom key.
    sKeySet = false;
    EnsureKey();
}

void DigitalSig::Calculate(const unsigned char* data, int n) {
    // Cleared before the input check, so a reused object given no data does not keep its previous
    // signature.
    std::memset(mValue, 0, sizeof mValue);
    if (!data || n < 1) return;
    EnsureKey();
    MD5 md5;
    unsigned char block[kKeyBytes];
    Digest(md5, data, n, block);
    // Each pass hashes the 16 bytes before it: i = 16, 32 and 48 fill bytes 16-63 from the data's
    // digest in bytes 0-15.
    for (int i = 16; i < kKeyBytes; i += 16) Digest(md5, block + i - 16, 16, block + i);
    RSA<512>::Transform(block, sModulus, sExponent, block);
    // Keeps the first 16 of 64 result bytes, the low 128 bits, so checking a signature means
    // recalculating it under the same key and comparing.
    std::memcpy(mValue, block, sizeof mValue);
}

bool DigitalSig::operator==(const DigitalSig& o) const { return std::memcmp(mValue, o.mValue, sizeof mValue) == 0; }
