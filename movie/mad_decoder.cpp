// MAD decoding: the bit reader, the coefficient and delta codes, the 16.16
// inverse transform, block copies from the reference and the write-out.
// The format keeps positions and reference reads in range; damaged data is
// held there too (a block ends at position 63, reads clamp to the picture,
// the reader stops at the payload's end).
#include "movie/mad_decoder.h"

#include "movie/mad_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Module-wide decoder state (one decode at a time).
u32 madshiftreg = 0;
// Valid bits at the top of madshiftreg. Between calls it is at least 16, so a Peek or Discard of
// up to 16 bits needs no check of its own.
int madbitcount = 0;
const u8* maddataptr = nullptr;
const u8* sStart = nullptr;
const u8* sEnd = nullptr;
// Counts bits discarded, not words loaded, so an overrun is judged by what the codes used,
// whatever the register has read ahead.
u64 sConsumed = 0;
bool motionframe = false;
bool initflag = false;
bool sPicturesUnread = false;
MadFault sFault = MadFault::kNone;
u32 sFaultBit = 0;

// Indexed by 9, 8, 8 and 6 peeked bits. Tables 2 and 3 continue codes whose first 9 or 6 bits are
// all zero.
u32 madvlctbl1[512], madvlctbl2[256], madvlctbl3[256], madvlctbl4[64];
s32 madquant[64];
u8 clipbiastbl[512];
int idctprescale[64];
u8 zigzag[64];
s32 idctinput[64], work[64];
s32 luma[16 * 16];
s32 chroma[2][8 * 8];

// Markers share the low byte with code lengths. Real lengths in madvlctbl1 are at most 9, so the
// two can't be confused.
constexpr u32 kTbl2 = 15, kTbl3 = 31, kEscape = 47, kEndOfBlock = 63;

// Length sits in the low byte, run in bits 16 to 21 and level in the top 10, where an arithmetic
// shift right by 22 restores its sign.
u32 Entry(int length, int run, int level) { return u32(length) | u32(run) << 16 | u32(level) << 22; }

void Fill(u32* table, u32 index, int count, u32 entry) {
    for (int i = 0; i < count; ++i) table[index + u32(i)] = entry;
}

void BuildTables() {
    for (int i = 0; i < 512; ++i) {
        // The index is a 9-bit two's complement sample: 490 means -22 and gives 106, while 300
        // means -212 and clamps to 0.
        const int v = i >= 256 ? i - 512 : i;
        clipbiastbl[i] = u8(std::clamp(v, -128, 127) + 128);
    }
    for (int k = 0; k < 64; ++k) {
        // Pass leaves frequency i too large by a(i), in each direction; dividing by both gains
        // cancels that. Index 0 has gain 1 and gives 8192.
        auto a = [](int i) { return i == 0 ? 1.0 : std::sqrt(2.0) * std::cos(i * M_PI / 16.0); };
        idctprescale[k] = int(std::lround(8192.0 / (a(k / 8) * a(k % 8))));
        zigzag[k] = u8(Mad::ZigZag(k));
    }
    // A zero entry has length 0, which VlcDecode takes as "no such code".
    std::memset(madvlctbl1, 0, sizeof madvlctbl1);
    std::memset(madvlctbl2, 0, sizeof madvlctbl2);
    std::memset(madvlctbl3, 0, sizeof madvlctbl3);
    madvlctbl1[0] = kTbl2;
    Fill(madvlctbl1, 1, 7, kTbl3);
    Fill(madvlctbl1, 8, 8, kEscape);
    for (const Mad::CoefficientCode& c : Mad::kCoefficientCodes) {
        const int n = Mad::CodeLength(c.mBits);
        for (int sign = 0; sign < 2; ++sign) {
            const int len = n + 1;
            const u32 w = (Mad::CodeWord(c.mBits) << 16) | (u32(sign) << (31 - n));
            const int level = sign ? -int(c.mLevel) : int(c.mLevel);
            if (w >> 26) {
                // Every index that starts with the code gets its entry. "011" with sign 0 has
                // length 4, so it fills 32 entries from 192; sign 1 fills the 32 from 224.
                Fill(madvlctbl1, w >> 23, 1 << (9 - len), Entry(len, c.mRun, level));
            } else if (len <= 14) {
                Fill(madvlctbl3, (w << 6) >> 24, 1 << (14 - len), Entry(len - 6, c.mRun, level));
            } else {
                Fill(madvlctbl2, (w << 9) >> 24, 1 << (17 - len), Entry(len - 9, c.mRun, level));
            }
        }
    }
    Fill(madvlctbl1, 256, 128, kEndOfBlock);
    // A delta is "0" for zero, or "1" and five bits: 00000 to 01111 give 1 to 16, 10000 to 11111
    // give -16 to -1.
    for (int j = 0; j < 32; ++j) madvlctbl4[j] = Entry(1, 0, 0);
    for (int j = 0; j < 16; ++j) {
        madvlctbl4[32 + j] = Entry(6, 0, j + 1);
        madvlctbl4[48 + j] = Entry(6, 0, j - 16);
    }
}

// Words are little-endian. Bytes past the end read as zero, and a run of zeros soon hits an empty
// entry in VlcDecode, so decoding can't run on.
u32 NextWord() {
    u32 w = 0;
    if (maddataptr < sEnd) w = maddataptr[0];
    if (maddataptr + 1 < sEnd) w |= u32(maddataptr[1]) << 8;
    maddataptr += 2;
    return w;
}

void Fail(MadFault f) {
    // The first fault is kept, with its position.
    if (sFault != MadFault::kNone) return;
    // Whatever went wrong once the reader is past the end, the end is the cause.
    if (sConsumed > u64(sEnd - sStart) * 8) f = MadFault::kPastEnd;
    sFault = f;
    sFaultBit = u32(sConsumed);
}

// n must not exceed 16. The refill goes right below the bits still valid: with 14 left, the new
// word is shifted by 2 and the count becomes 30.
void Discard(int n) {
    madshiftreg <<= n;
    madbitcount -= n;
    sConsumed += u64(n);
    if (madbitcount < 16) {
        madshiftreg |= NextWord() << (16 - madbitcount);
        madbitcount += 16;
    }
}
// n runs from 1 to 16; 0 would shift by the register's full width.
u32 Peek(int n) { return madshiftreg >> (32 - n); }

int DeltaCode() {
    const u32 e = madvlctbl4[Peek(6)];
    Discard(int(e & 0xFF));
    return s32(e) >> 22;
}

// The transform keeps the low 32 bits of every step, as the format's
// decoder does: damaged coefficients wrap instead of overflowing.
using W = u32;
// Multiplies by a 16.16 constant, rounding by half a unit; 46341 is about 0.7071.
W Mul(W x, s32 c) { return W(u64((s64(s32(x)) * c + 32768) >> 16)); }

// One 8-point pass; the same formulas serve columns and rows.
void Pass(const s32* in, s32 out[8]) {
    // Even inputs form e0 to e3, odd ones o0 to o3; outputs i and 7 - i are the sum and difference
    // of one pair.
    W x[8];
    for (int i = 0; i < 8; ++i) x[i] = W(in[i]);
    const W e0a = x[0] + x[4], e1a = x[0] - x[4];
    const W m = Mul(x[2] - x[6], 46341);
    const W p = x[2] + x[6] + m;
    const W e0 = e0a + p, e3 = e0a - p, e1 = e1a + m, e2 = e1a - m;
    const W sum = x[1] + x[7], d = x[1] - x[7], s2 = x[5] + x[3], d2 = x[5] - x[3];
    const W t = Mul(d2 + d, 25080);
    const W q = Mul(d2, 35468) + t;
    const W r = Mul(d, 85627) - t;
    const W sc = Mul(sum - s2, 46341);
    const W o0 = sum + s2 + r, o1 = r + sc, o2 = sc + q, o3 = q;
    const W y[8] = {e0 + o0, e1 + o1, e2 + o2, e3 + o3, e3 - o3, e2 - o2, e1 - o1, e0 - o0};
    for (int i = 0; i < 8; ++i) out[i] = s32(y[i]);
}

void IdctCompute(const s32* in, s32* out, int stride) {
    s32 y[8];
    for (int i = 0; i < 8; ++i) {
        const s32* col = in + 8 * i;
        // With only the first coefficient set, Pass would return it in all eight outputs, so the
        // shortcut gives identical results.
        bool flat = true;
        for (int j = 1; j < 8 && flat; ++j) flat = col[j] == 0;
        if (flat) {
            for (int j = 0; j < 8; ++j) work[8 * j + i] = col[0];
            continue;
        }
        Pass(col, y);
        // Results are stored transposed, so the second pass also reads contiguous groups and
        // yields picture rows.
        for (int j = 0; j < 8; ++j) work[8 * j + i] = y[j];
    }
    for (int i = 0; i < 8; ++i) Pass(work + 8 * i, out + stride * i);
}

void DcBlock(s32 value, s32* out, int stride) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) out[stride * r + c] = value;
}

// One coded block into out (rows `stride` apart).
void VlcDecode(s32* out, int stride) {
    // The first coefficient is a plain signed byte, independent of q: 0xF0 is -16, and a block of
    // it alone is written as 112.
    idctinput[0] = s32(s8(u8(Peek(8)))) * madquant[0];
    Discard(8);
    std::memset(idctinput + 1, 0, sizeof(s32) * 63);
    int p = 1;
    for (;;) {
        u32 e = madvlctbl1[Peek(9)];
        const u32 low = e & 0xFF;
        int run, level;
        if (low == kEndOfBlock) {
            Discard(2);
            break;
        }
        if (low == kEscape) {
            Discard(6);
            const u32 v = Peek(16);
            Discard(16);
            // For v = 0xFFC5 the level is -1 and the run 5.
            level = s32(s16(u16(v))) >> 6;
            run = int(v & 0x3F);
        } else {
            if (low == kTbl2) {
                // The prefix is dropped first because lengths in the second table count only the
                // remaining bits.
                Discard(9);
                e = madvlctbl2[Peek(8)];
            } else if (low == kTbl3) {
                Discard(6);
                e = madvlctbl3[Peek(8)];
            }
            if ((e & 0xFF) == 0) {
                Fail(MadFault::kBadCode);
                break;
            }
            Discard(int(e & 0xFF));
            run = int((e >> 16) & 0x3F);
            level = s32(e) >> 22;
        }
        p += run;
        // Checked before zigzag is indexed. From position 60 a run of 3 still fits; a run of 4
        // does not.
        if (p > 63) {
            Fail(MadFault::kPastBlockEnd);
            break;
        }
        const int k = zigzag[p];
        idctinput[k] = s32(u32(level) * u32(madquant[k]));
        ++p;
    }
    // Tested only after the whole block is read, so the bit position stays right for the next one.
    if (sPicturesUnread) return;
    if (p == 1) DcBlock(idctinput[0], out, stride);
    else IdctCompute(idctinput, out, stride);
}

// An 8x8 copy from the plane at (x, y), each sample moved by 2d; reads outside the plane clamp.
void CopyBlock(const u8* plane, int width, int height, int x, int y, int d, s32* out, int stride) {
    // Blocks are centred on zero and the write-out adds 128 back: sample 100 with d = 3 becomes
    // -22, then 106.
    const s32 bias = 2 * d - 128;
    if (plane == nullptr) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) out[stride * r + c] = (128 + bias) * 65536;
        return;
    }
    const bool inside = x >= 0 && y >= 0 && x + 8 <= width && y + 8 <= height;
    for (int r = 0; r < 8; ++r) {
        const int yy = inside ? y + r : std::clamp(y + r, 0, height - 1);
        const u8* row = plane + size_t(yy) * size_t(width);
        for (int c = 0; c < 8; ++c) {
            const int xx = inside ? x + c : std::clamp(x + c, 0, width - 1);
            out[stride * r + c] = (s32(row[xx]) + bias) * 65536;
        }
    }
}

void WriteOut(const s32* in, int stride, u8* dst, int dstStride, int w, int h) {
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) dst[size_t(r) * size_t(dstStride) + size_t(c)] = clipbiastbl[(in[stride * r + c] >> 16) & 0x1FF];
}

} // namespace

const char* MadFaultText(MadFault f) {
    switch (f) {
    case MadFault::kNone: return "no fault";
    case MadFault::kPastEnd: return "bitstream runs past the chunk's end";
    case MadFault::kBadCode: return "no such coefficient code";
    case MadFault::kPastBlockEnd: return "coefficient past position 63";
    }
    return "?";
}

void MAD_initdecode(const u8* bits, const u8* end, bool predicted, int q) {
    // The tables don't depend on the chunk; the multipliers below do, and are redone on each call.
    if (!initflag) {
        BuildTables();
        initflag = true;
    }
    madquant[0] = 65536;
    // The product can pass 32 bits, hence s64. For k = 4 and q = 1 it gives 26624, or 26/64 in
    // 16.16.
    for (int k = 1; k < 64; ++k)
        madquant[k] = s32((s64(idctprescale[k]) * (s64(q) * Mad::kQuantTable[k] * 8192) + 32768) >> 16);
    sStart = maddataptr = bits;
    sEnd = end < bits ? bits : end;
    sConsumed = 0;
    sFault = MadFault::kNone;
    sFaultBit = 0;
    madshiftreg = NextWord() << 16;
    madshiftreg |= NextWord();
    madbitcount = 32;
    motionframe = predicted;
}

bool MAD_decodemacroblock(const MadPlanes* ref, const MadPlanes& dst, int x, int y) {
    // After a fault each call fails until MAD_initdecode starts a new bitstream.
    if (sFault != MadFault::kNone) return false;
    // Flags in block order Y0, Y1, Y2, Y3, U, V: 1 copied.
    int copied = 0;
    if (motionframe) {
        if (Peek(1)) {
            Discard(1);
            copied = 0x3F;
        } else if (Peek(2) == 0) {
            Discard(2);
        } else {
            // V, U, Y3, Y2, Y1, Y0 from the top: V's flag is bit 5, block 5's.
            copied = int(Peek(8) & 0x3F);
            Discard(8);
        }
    }
    int mx = 0, my = 0;
    // The vector is present only if at least one block is copied, and all copied blocks share it.
    if (copied) {
        mx = DeltaCode();
        my = DeltaCode();
    }
    const int w = dst.mWidth, h = dst.mHeight;
    for (int b = 0; b < Mad::kBlocks; ++b) {
        const bool isLuma = b < 4;
        s32* out = isLuma ? luma + (b >> 1) * 8 * 16 + (b & 1) * 8 : chroma[b - 4];
        const int stride = isLuma ? 16 : 8;
        if (copied & (1 << b)) {
            // Read even when no picture is wanted, since the next block's bits follow it. The
            // chroma vector is halved rounding down: -3 gives -2.
            const int d = DeltaCode();
            if (!sPicturesUnread && isLuma)
                CopyBlock(ref ? ref->mY : nullptr, w, h, x + (b & 1) * 8 + mx, y + (b >> 1) * 8 + my, d, out, stride);
            else if (!sPicturesUnread)
                CopyBlock(ref ? (b == 4 ? ref->mU : ref->mV) : nullptr, w / 2, h / 2, x / 2 + (mx >> 1),
                          y / 2 + (my >> 1), d, out, stride);
        } else {
            VlcDecode(out, stride);
        }
        if (sFault != MadFault::kNone) return false;
    }
    // Zero bits past the end can pass as valid deltas, so the total is checked before anything is
    // written. Ending exactly on the last bit is fine.
    if (sConsumed > u64(sEnd - sStart) * 8) {
        Fail(MadFault::kPastEnd);
        return false;
    }
    if (sPicturesUnread) return true;
    // Planes are touched only here, once all six blocks have decoded, so a damaged macroblock
    // leaves dst unchanged.
    WriteOut(luma, 16, dst.mY + size_t(y) * size_t(w) + size_t(x), w, 16, 16);
    WriteOut(chroma[0], 8, dst.mU + size_t(y / 2) * size_t(w / 2) + size_t(x / 2), w / 2, 8, 8);
    WriteOut(chroma[1], 8, dst.mV + size_t(y / 2) * size_t(w / 2) + size_t(x / 2), w / 2, 8, 8);
    return true;
}

MadFault MAD_fault() { return sFault; }
// MAD_initdecode does not reset this; it holds across chunks.
void MAD_setpicturesunread(bool unread) { sPicturesUnread = unread; }
u32 MAD_faultbyte() { return sFaultBit / 8; }

namespace MadTables {
// Needs the tables built by an earlier MAD_initdecode or IdctPrescale call.
int ClipBias(int value16) { return clipbiastbl[(value16 >> 16) & 0x1FF]; }
s32 Quant(int k) { return madquant[k & 63]; }
int IdctPrescale(int k) {
    if (!initflag) {
        BuildTables();
        initflag = true;
    }
    return idctprescale[k & 63];
}
// Input must already carry the prescale factors. It shares the decoder's work buffer.
void Idct(const s32 in[64], s32 out[64]) { IdctCompute(in, out, 8); }
} // namespace MadTables
