// Memory copy, fill and compare of the base library, and small pointer helpers.
#pragma once

// Forward copy; overlap only with the destination below the source.
void bMemCpy(void* dst, const void* src, unsigned n);
// Any overlap: with d = dst - src and 0 < d < n the range is moved from its end
// in chunks of d bytes, each chunk's source no longer needed once copied.
void bOverlappedMemCpy(void* dst, const void* src, unsigned n);
void bMemSet(void* p, int c, unsigned n); // n bytes of the low byte of c
// 0 for n = 0; else the difference of the first differing bytes as unsigned values.
int bMemCmp(const void* a, const void* b, unsigned n);
bool bIsValidPointer(const void* p, int alignment); // 1 accepts every pointer; 0 or less none
void* bGetInstructionPtr();                          // the code address of the call

// Index of the first entry equal to value, -1 if none.
int bGetTablePos(const short* table, int count, short value);

// A bit table over caller-owned bytes; the bit count is a multiple of 8.
struct bBitTable {
    int mNumBits;
    unsigned char* mBits;

    // Bit position (n AND 0x7FFFFFFF) modulo the bit count; a table of 0 bits holds nothing.
    void Set(int n);
    bool IsSet(int n) const;
};
