// Random generator, maths routines, copies and lists of the sound library.
#include "sndlib/system/snd_util.h"
#include "sndlib/system/snd_mem.h"

#include <cmath>
#include <cstring>

// Draws pseudo-random numbers, evaluates sines, roots and primes, decodes big-endian fields, grows
// buffers and links nodes into lists. SNDIrandseed is the state the calls share: seeding rewrites
// it from the constant words and each draw advances it, with no lock taken here. randrange builds
// on iSNDrandom, the prime search on SNDI_cheapsqrt, and iSNDsin on a quarter wave filled during
// static initialisation. The lists allocate nothing, so a node must stay alive while it is linked.
const u32 SNDIrandseedorig[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};
u32 SNDIrandseed[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};

// The additions wrap at 32 bits. A seed of 0 restores the built-in words, and equal seeds repeat
// the same sequence.
void SNDI_randomseed(unsigned seed) {
    for (int i = 0; i < 6; ++i) SNDIrandseed[i] = SNDIrandseedorig[i] + seed;
}

u32 iSNDrandom() {
    u32* w = SNDIrandseed;
    // w4 += w5, w3 += w4, ..., w0 += w1, each carrying into the next.
    u32 carry = 0;
    for (int i = 4; i >= 0; --i) {
        u64 sum = static_cast<u64>(w[i]) + w[i + 1] + carry;
        w[i] = static_cast<u32>(sum);
        carry = static_cast<u32>(sum >> 32);
    }
    u32 result = w[0];
    // The six words then count up by one as a single number, word 5 lowest, stopping at the first
    // word that does not wrap to 0. Without this an all-zero state would stay zero for good.
    for (int i = 5; i >= 0; --i) {
        if (++w[i] != 0) break;
    }
    return result;
}

int randrange(int n) {
    if (n < 0) n = 0;
    if (n > 65536) n = 65536;
    // The low 15 bits become -16,384..16,383 before scaling. For n = 10 the extremes are -163,840
    // >> 14 = -10 and 163,830 >> 14 = 9. With n = 0 a draw is still consumed.
    s64 r = static_cast<s64>(static_cast<int>(iSNDrandom() & 0x7FFF) - 0x4000) * n;
    return static_cast<int>(r >> 14); // arithmetic: rounds toward -infinity, so the top stays below n
}

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

// Negative angles pass through unreduced, so the series see them at full size.
float Reduce(float x) {
    while (x > kTwoPi) x -= kTwoPi;
    return x;
}

// The first quarter of the table sine: 65,536 * sin, the last entry held at 65,535.
struct SinTable {
    // Entry 256 exists for the mirrored quarters, which read 256 - i with i = 0.
    u16 mValues[257];
    SinTable() {
        for (int i = 0; i <= 256; ++i) {
            double v = std::floor(65536.0 * std::sin(i * 3.14159265358979323846 / 512.0) + 0.5);
            mValues[i] = static_cast<u16>(v > 65535.0 ? 65535.0 : v);
        }
    }
};
const SinTable sndsintbl;
} // namespace

float SNDI_cos(float x) {
    x = Reduce(x);
    float x2 = x * x, term = 1.0f, sum = 1.0f;
    for (int k = 1; k <= 6; ++k) {
        term *= -x2 / static_cast<float>((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

float SNDI_sin(float x) {
    x = Reduce(x);
    float x2 = x * x, term = x, sum = x;
    for (int k = 1; k <= 6; ++k) {
        term *= -x2 / static_cast<float>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// Odd quarters read the table backwards and the upper two negate it: a = 256 gives 65,535, a = 768
// gives -65,535. The masks also wrap negative steps, so -1 reads as step 1023.
int iSNDsin(int a) {
    int i = a & 0xFF;
    int quarter = (a >> 8) & 3;
    if (quarter & 1) i = 256 - i;
    int v = sndsintbl.mValues[i];
    return quarter & 2 ? -v : v;
}

// The coefficients run 1, 1/2, -1/8, 1/16 and so on. The series converges only for x in -1..1.
float SNDI_rootof1plusx(float x) {
    // Binomial series of (1 + x)^(1/2): coefficient c(k) = c(k-1) * (1/2 - (k-1)) / k.
    float sum = 1.0f, coef = 1.0f, power = 1.0f;
    for (int k = 1; k < 8; ++k) {
        coef *= (0.5f - static_cast<float>(k - 1)) / static_cast<float>(k);
        power *= x;
        sum += coef * power;
    }
    return sum;
}

// This is the square root rounded to nearest: 6 gives 2, 7 gives 3. The 64-bit product matters
// near the top of int, where 46,341 * 46,342 no longer fits 32 bits.
int SNDI_cheapsqrt(int n) {
    int k = 0;
    while (static_cast<s64>(k) * (k + 1) < n) ++k;
    return k;
}

// The rounded root is never below the true root's whole part, so trial division misses no factor.
// With a = b = 100 the search starts at 10, rejects it on 2 and returns 11.
int SNDI_findprime(int a, int b) {
    s64 start = static_cast<s64>(a) * b / 1000;
    int p = start < 3 ? 3 : static_cast<int>(start);
    for (;; ++p) {
        int root = SNDI_cheapsqrt(p);
        bool prime = true;
        for (int d = 2; d <= root && d < p; ++d) {
            if (p % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return p;
    }
}

// The division drops any remainder of b, and the result is at least 48 because the prime is at
// least 3.
int SNDI_findmult16(int a, int b) { return 16 * SNDI_findprime(a, b / 16); }

int SNDI_ftoiround(float x) { return static_cast<int>(x >= 0.0f ? x + 0.5f : x - 0.5f); }
int SNDI_ftoifast(float x) { return SNDI_ftoiround(x); }

int SNDI_clipint32(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }

int SNDI_getb(const void* p, int len) {
    const u8* b = static_cast<const u8*>(p);
    if (len < 1 || len > 4) return 0;
    u32 v = 0;
    for (int i = 0; i < len; ++i) v = (v << 8) | b[i];
    // Moving the top byte to bit 31 lets the right shift copy its sign: FF FE becomes 0xFFFE0000,
    // then -2.
    int shift = 32 - 8 * len;
    return static_cast<int>(v << shift) >> shift; // sign from the top byte
}

void Snd::Util::MemCpy(void* dst, const void* src, unsigned long len) {
    if (dst == src || len == 0) return;
    std::memmove(dst, src, len);
}

// Capacity doubles until it fits, so 16 elements asked to hold 100 become 128. It never shrinks.
int Snd::Util::ReallocBuf(void** buf, int* capacity, int needed, int elementsize) {
    if (*capacity >= needed) return 0;
    int cap = *capacity;
    if (cap <= 0) cap = needed;
    while (cap < needed) cap *= 2;
    void* fresh = SNDMEMI_allocz(cap * elementsize);
    // The old buffer and capacity are still untouched here, so a failed growth loses nothing.
    if (!fresh) return -6;
    if (*buf && *capacity > 0) std::memcpy(fresh, *buf, static_cast<size_t>(*capacity) * elementsize);
    if (*buf) SNDMEMI_free(*buf);
    *buf = fresh;
    *capacity = cap;
    return 0;
}

void SNDLINKI_init(SNDLINKLIST* l) { *l = {nullptr, nullptr, 0}; }

void SNDLINKI_push(SNDLINKLIST* l, SNDLINKNODE* n) {
    n->mPrev = nullptr;
    n->mNext = l->mHead;
    if (l->mHead) l->mHead->mPrev = n;
    else l->mTail = n;
    l->mHead = n;
    ++l->mCount;
}

void SNDLINKI_pushtail(SNDLINKLIST* l, SNDLINKNODE* n) {
    n->mNext = nullptr;
    n->mPrev = l->mTail;
    if (l->mTail) l->mTail->mNext = n;
    else l->mHead = n;
    l->mTail = n;
    ++l->mCount;
}

SNDLINKNODE* SNDLINKI_pop(SNDLINKLIST* l) {
    SNDLINKNODE* n = l->mHead;
    if (n) SNDLINKI_remove(l, n);
    return n;
}

// The node must be on this list: a null mPrev is read as "n is the head" and a null mNext as "n is
// the tail".
void SNDLINKI_remove(SNDLINKLIST* l, SNDLINKNODE* n) {
    if (n->mPrev) n->mPrev->mNext = n->mNext;
    else l->mHead = n->mNext;
    if (n->mNext) n->mNext->mPrev = n->mPrev;
    else l->mTail = n->mPrev;
    n->mNext = n->mPrev = nullptr;
    --l->mCount;
}

void CListDStack::Push(CListDNode* n) {
    n->mNext = mHead;
    // The node keeps the address of mHead, so the stack object must not move while it holds nodes.
    n->mPrevNext = &mHead;
    if (mHead) mHead->mPrevNext = &n->mNext;
    mHead = n;
}

void CListDStack::Remove(CListDNode* n) {
    if (!n->mPrevNext) return;
    *n->mPrevNext = n->mNext;
    if (n->mNext) n->mNext->mPrevNext = n->mPrevNext;
    n->mNext = nullptr;
    n->mPrevNext = nullptr;
}
