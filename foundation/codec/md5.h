// The MD5 message digest (RFC 1321): 16 raw bytes and 32 lower-case hex
// characters. Messages are limited to 4 GiB - 1 bytes (a 32-bit byte count).
#pragma once
#include <cstdint>

class MD5 {
public:
    MD5() { Reset(); }
    virtual ~MD5() {}

    void Reset();
    // Appends n bytes; a negative n hashes data as a zero-terminated string
    // (without its terminator). Updating after a digest was read starts a new message.
    void Update(void const* data, int n);
    // Null when no byte was hashed since the reset; otherwise the digest, valid
    // until the next update or reset.
    const unsigned char* GetRaw();
    const char* GetHex(); // 32 lower-case hex digits, or null as GetRaw

private:
    void _Transform();
    void _Final();

    uint32_t mByteCount;
    uint32_t mState[4];
    unsigned char mBlock[64];
    unsigned char mFinished;
    unsigned char mRaw[16];
    char mHex[33];
};
