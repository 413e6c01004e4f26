// The sound library's small services: its random generator, fixed-point and
// series maths, big-endian field reads, copies and the two intrusive lists.
#pragma once
#include "platform/os_types.h"

// Random: a 192-bit additive generator over six words; seeding adds the seed to
// each built-in word.
extern u32 SNDIrandseed[6];
extern const u32 SNDIrandseedorig[6];
void SNDI_randomseed(unsigned seed);
u32 iSNDrandom();
int randrange(int n); // n clamped to 0..65,536; a value in [-n, n), 0 for n = 0

float SNDI_sin(float x); // Taylor series to the x^13 term after reducing x below 2 pi
float SNDI_cos(float x); // to the x^12 term
int iSNDsin(int a);      // 1024 steps a turn, amplitude 65,536 (the table peaks at 65,535)
float SNDI_rootof1plusx(float x); // sqrt(1 + x), eight binomial terms
int SNDI_cheapsqrt(int n);        // the k with k(k + 1) just reaching n
int SNDI_findprime(int a, int b); // smallest prime not below max(3, a * b / 1000)
int SNDI_findmult16(int a, int b);
int SNDI_ftoiround(float x); // half away from zero
int SNDI_ftoifast(float x);
int SNDI_clipint32(int v, int min, int max);
int SNDI_getb(const void* p, int len); // big-endian signed value of 1 to 4 bytes
int SNDI_pantoazimuth(int pan);        // 0..127 to 0xC000..0x3FFF through 0 at 64

namespace Snd::Util {
void MemCpy(void* dst, const void* src, unsigned long len); // overlapping copies are fine
// Grows *buf (from the library heap) to hold `needed` elements; 0, or -6 when the heap is full.
int ReallocBuf(void** buf, int* capacity, int needed, int elementsize);
} // namespace Snd::Util

namespace ENDIAN {
template <class T, class U>
void PutU(bool bigendian, T& dst, const U& src);
template <>
inline void PutU<short, short>(bool bigendian, short& dst, const short& src) {
    u8* d = reinterpret_cast<u8*>(&dst);
    const u8* s = reinterpret_cast<const u8*>(&src);
    u8 first = s[0], second = s[1];
    d[0] = bigendian ? first : second;
    d[1] = bigendian ? second : first;
}
} // namespace ENDIAN

// A doubly linked list with head, tail and count (stream requests).
struct SNDLINKNODE {
    SNDLINKNODE* mNext;
    SNDLINKNODE* mPrev;
};
struct SNDLINKLIST {
    SNDLINKNODE* mHead;
    SNDLINKNODE* mTail;
    int mCount;
};
void SNDLINKI_init(SNDLINKLIST* l);
void SNDLINKI_push(SNDLINKLIST* l, SNDLINKNODE* n); // at the head
void SNDLINKI_pushtail(SNDLINKLIST* l, SNDLINKNODE* n);
SNDLINKNODE* SNDLINKI_pop(SNDLINKLIST* l);          // from the head; null when empty
void SNDLINKI_remove(SNDLINKLIST* l, SNDLINKNODE* n);

// A stack-ordered list whose nodes hold the address of the link that points
// at them, so any node unlinks itself without a search.
struct CListDNode {
    CListDNode* mNext = nullptr;
    CListDNode** mPrevNext = nullptr; // null while not in a list
};
struct CListDStack {
    CListDNode* mHead = nullptr;
    void Push(CListDNode* n);
    static void Remove(CListDNode* n); // a node in no list changes nothing
};
