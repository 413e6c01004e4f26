// The speech codec's frame decoder, its bit reader and code words, the
// synthesis filter and the per-frame trailer with its raw patches. Every
// read stays inside the fed bytes (beyond them the reader sees zeros).
#include "sndlib/codecs/sprel.h"

#include <cstring>

namespace Snd {

namespace {
// Rows 1 to 31 hold the negative values and row 64 - i the same value with the sign turned: row 1
// is -0.996776 and row 63 is 0.996776. Rows 0 and 32 are not written and stay 0.
struct CoeffTable {
    float mRows[64] = {};
    constexpr CoeffTable() {
        const float kLow[31] = {-0.996776f, -0.990327f, -0.983879f, -0.977431f, -0.970982f, -0.964534f, -0.958085f,
                                -0.951637f, -0.930754f, -0.904960f, -0.879167f, -0.853373f, -0.827579f, -0.801786f,
                                -0.775992f, -0.750198f, -0.724405f, -0.698611f, -0.670635f, -0.619048f, -0.567460f,
                                -0.515873f, -0.464286f, -0.412698f, -0.361111f, -0.309524f, -0.257937f, -0.206349f,
                                -0.154762f, -0.103175f, -0.051587f};
        for (int i = 1; i <= 31; ++i) {
            mRows[i] = kLow[i - 1];
            mRows[64 - i] = -kLow[i - 1];
        }
    }
};
constexpr CoeffTable kCoeffs;
} // namespace

const float coeff_table[64] = {
#define C(i) kCoeffs.mRows[i]
    C(0),  C(1),  C(2),  C(3),  C(4),  C(5),  C(6),  C(7),  C(8),  C(9),  C(10), C(11), C(12), C(13), C(14), C(15),
    C(16), C(17), C(18), C(19), C(20), C(21), C(22), C(23), C(24), C(25), C(26), C(27), C(28), C(29), C(30), C(31),
    C(32), C(33), C(34), C(35), C(36), C(37), C(38), C(39), C(40), C(41), C(42), C(43), C(44), C(45), C(46), C(47),
    C(48), C(49), C(50), C(51), C(52), C(53), C(54), C(55), C(56), C(57), C(58), C(59), C(60), C(61), C(62), C(63),
#undef C
};

CSprelBLKDecf::CSprelBLKDecf() = default;

// Loads the first byte, so that at least 8 bits are ready before any GetBits. The data is not
// copied and must outlive the decoding.
void CSprelBLKDecf::StartReader(const u8* data, int bytes, int at) {
    mData = data;
    mSize = bytes < 0 ? 0 : bytes;
    mBits = ByteAt(at);
    mCount = 8;
    mPos = at + 1;
}

// Takes n bits, at most 8, from the low end. From the byte 0xB5 two calls for 4 bits give 5 and
// then 11.
u32 CSprelBLKDecf::GetBits(int n) {
    u32 v = mBits & ((1u << n) - 1u);
    mBits >>= n;
    mCount -= n;
    // Refilling below 8 leaves 8 to 15 bits, so the last byte loaded is always wholly unread.
    // Trailer relies on this to find where a frame ended.
    while (mCount < 8) {
        mBits |= static_cast<u32>(ByteAt(mPos)) << mCount;
        // mPos stops one past mSize, so reading on beyond the data cannot push it further.
        if (mPos <= mSize) ++mPos;
        mCount += 8;
    }
    return v;
}

void CSprelBLKDecf::ReadHeader() {
    mReduced = static_cast<int>(GetBits(1));
    // The four bits give a threshold of 17 to 32.
    mThreshold = 32 - static_cast<int>(GetBits(4));
    float base = 8.0f * static_cast<float>(GetBits(4) + 1);
    float ratio = 0.001f * static_cast<float>(GetBits(6)) + 1.04f;
    // A geometric series: with both fields 0 the gains begin 8, 8.32, 8.6528.
    for (int i = 0; i < 64; ++i) {
        mGains[i] = base;
        base *= ratio;
    }
    std::memset(mRc, 0, sizeof(mRc));
    std::memset(mMemory, 0, sizeof(mMemory));
    std::memset(mArray, 0, sizeof(float) * kSprelHistory);
}

// Starts a new block and drops samples still waiting from the last one. Unless a header is read,
// gains, filter memory and history carry over.
int CSprelBLKDecf::Feed(const void* data, int bytes, int frames) {
    if (!data || mFramesToGo > 0) return -1;
    mFramesToGo = frames < 0 ? 0 : frames;
    mFedBytes = bytes;
    mWaiting = 0;
    const u8* d = static_cast<const u8*>(data);
    int at = 0;
    if (mVersion == 1) {
        // In version 1 a byte precedes each frame and tells whether a raw patch follows that
        // frame.
        mPatchPending = bytes > 0 && d[0] == kSprelPatchMarker;
        at = 1;
    }
    StartReader(d, bytes, at);
    if (mHeader) ReadHeader();
    return 0;
}

// The context picks one of two code sets: it is 1 after a magnitude of 2 or more and 0 after
// smaller values and zero runs. In context 0 the bits 1 1 0 1 give +2; in context 1 the shorter 1
// 0 1 does.
int CSprelBLKDecf::ReadValue(int& ctx, float* x, int stride, int room) {
    auto bit = [this] { return GetBits(1); };
    int n;
    if (ctx == 0) {
        if (!bit()) {
            x[0] = bit() ? -1.0f : 0.0f;
            return 1;
        }
        if (!bit()) {
            x[0] = 1.0f;
            return 1;
        }
        for (n = 2; n < 8 && bit(); ++n) {
        }
        if (n == 8) goto zero_run;
        if (n == 7) goto large;
        x[0] = bit() ? static_cast<float>(n) : -static_cast<float>(n);
        ctx = 1;
        return 1;
    }
    if (!bit()) {
        ctx = 0;
        if (!bit()) {
            x[0] = 0.0f;
            return 1;
        }
        x[0] = bit() ? 1.0f : -1.0f;
        return 1;
    }
    for (n = 1; n < 7 && bit(); ++n) {
    }
    if (n == 7) goto zero_run;
    if (n == 6) goto large;
    x[0] = bit() ? static_cast<float>(n + 1) : -static_cast<float>(n + 1);
    ctx = 1;
    return 1;
large : {
    int k = 0;
    while (k < 64 && bit()) ++k; // past the fed bytes the reader gives 0s, so this ends
    float v = static_cast<float>(7 + k);
    x[0] = bit() ? v : -v;
    ctx = 1;
    return 1;
}
zero_run : {
    // A run covers 7 to 70 positions and is cut to the room left, so it cannot write past the
    // subframe.
    int r = 7 + static_cast<int>(GetBits(6));
    if (r > room) r = room;
    for (int i = 0; i < r; ++i) x[i * stride] = 0.0f;
    ctx = 0;
    return r;
}
}

void CSprelBLKDecf::ReadSamples(bool multipulse, float* x, int stride, int first) {
    int ctx = 0;
    for (int i = first; i < kSprelSubframe;) {
        // Positions left at this stride: from 100 with stride 2 there are 4, namely 100, 102, 104
        // and 106.
        int room = (kSprelSubframe - 1 - i) / stride + 1;
        if (multipulse) {
            i += ReadValue(ctx, x + i, stride, room) * stride;
        } else {
            float v = 0.0f;
            // Without multipulse the bit 0 gives 0, the bits 1 0 give -2 and 1 1 give +2.
            if (GetBits(1)) v = GetBits(1) ? 2.0f : -2.0f;
            x[i] = v;
            i += stride;
        }
    }
}

// Turns the reflection coefficients into 12 direct-form predictor weights, then filters 12 *
// blocks samples of the frame in place. mMemory holds the last 12 outputs, newest first, and links
// one call to the next.
void CSprelBLKDecf::Filter(int start, int blocks) {
    float V[12], E[12], P[12];
    V[0] = 1.0f;
    for (int i = 1; i < 12; ++i) V[i] = mRc[i - 1];
    // Runs the lattice for its impulse response E and solves for the weights P whose recursion
    // gives the same response.
    for (int i = 0; i < 12; ++i) {
        float a = -mRc[11] * V[11];
        for (int k = 10; k >= 0; --k) {
            a = a - mRc[k] * V[k];
            V[k + 1] = V[k] + a * mRc[k];
        }
        V[0] = a;
        E[i] = a;
        for (int j = 0; j < i; ++j) a = a - P[j] * E[i - 1 - j];
        P[i] = a;
    }
    float* y = mArray + kSprelHistory + start;
    for (int s = 0; s < 12 * blocks; ++s) {
        float v = y[s];
        for (int j = 0; j < 12; ++j) v += P[j] * mMemory[j];
        std::memmove(mMemory + 1, mMemory, 11 * sizeof(float));
        mMemory[0] = v;
        y[s] = v;
    }
}

void CSprelBLKDecf::DecodeFrame() {
    float step[12];
    int first = 0;
    for (int i = 0; i < 12; ++i) {
        int index = static_cast<int>(GetBits(i < 4 ? 6 : 5));
        if (i == 0) first = index;
        // The last eight coefficients have 5 bits, and the shift by 16 places them on the middle
        // rows 16 to 47.
        float v = coeff_table[i < 4 ? index : index + 16];
        step[i] = 0.25f * (v - mRc[i]);
    }
    bool multipulse = first < mThreshold;
    float* frame = mArray + kSprelHistory;
    for (int k = 0; k < 4; ++k) {
        int lag = static_cast<int>(GetBits(8));
        float pitchGain = static_cast<float>(GetBits(4)) / 15.0f;
        float fixedGain = mGains[GetBits(6)];
        int phase = 0, zero = 1;
        if (mReduced) {
            phase = static_cast<int>(GetBits(1));
            zero = static_cast<int>(GetBits(1));
        }
        float x[kSprelSubframe] = {};
        if (!mReduced) {
            ReadSamples(multipulse, x, 1, 0);
        } else {
            ReadSamples(multipulse, x, 2, phase);
            if (!zero) {
                auto at = [&x](int i) { return i >= 0 && i < kSprelSubframe ? x[i] : 0.0f; };
                // Fills the skipped positions from coded neighbours at odd distances; those
                // outside the subframe count as 0.
                for (int i = 1 - phase; i < kSprelSubframe; i += 2)
                    x[i] = 0.59738594f * (at(i - 1) + at(i + 1)) - 0.11459156f * (at(i - 3) + at(i + 3)) +
                           0.018032679f * (at(i - 5) + at(i + 5));
                fixedGain *= 0.5f;
            }
        }
        // A lag reaching before the history is clamped to its start.
        int source = (k + 2) * kSprelSubframe - lag;
        if (source < 0) source = 0;
        for (int i = 0; i < kSprelSubframe; ++i)
            frame[kSprelSubframe * k + i] = x[i] * fixedGain + mArray[source + i] * pitchGain;
    }
    // Has to run before Filter, which overwrites the frame: the pitch predictor needs the
    // unfiltered excitation as its history.
    std::memmove(mArray, frame + kSprelFrame - kSprelHistory, sizeof(float) * kSprelHistory);
    // Moves the coefficients in quarter steps: from 0 to 0.8 they are 0.2, 0.4 and 0.6 for 12
    // samples each, then 0.8 for the other 396.
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 12; ++i) mRc[i] += step[i];
        if (pass < 3) Filter(12 * pass, 1);
        else Filter(36, 33);
    }
}

// Applies a pending patch, reads the next frame's marker and restarts the reader on the byte after
// it, so version 1 frames begin on whole bytes. A patch changes the output only, not the history
// or filter memory.
void CSprelBLKDecf::Trailer() {
    long b = mPos - 1; // the first byte the frame did not use
    if (mPatchPending) {
        int offset = static_cast<s16>(ByteAt(b) << 8 | ByteAt(b + 1));
        int count = static_cast<s16>(ByteAt(b + 2) << 8 | ByteAt(b + 3));
        if (count < 0) count = 0;
        long samples = b + 4;
        // A patch reaching outside the frame is clamped to it.
        float* frame = mArray + kSprelHistory;
        for (int i = 0; i < count; ++i) {
            int to = offset + i;
            if (to >= 0 && to < kSprelFrame)
                frame[to] = static_cast<float>(static_cast<s16>(ByteAt(samples + 2 * i) << 8 | ByteAt(samples + 2 * i + 1)));
        }
        b = samples + 2L * count;
        mPatchPending = 0;
    }
    if (b > mSize) b = mSize;
    mPatchPending = ByteAt(b) == kSprelPatchMarker;
    StartReader(mData, static_cast<int>(mSize), static_cast<int>(b + 1));
}

// Hands out waiting samples before decoding again, as a new frame overwrites them. A first request
// for 500 of 864 takes one frame and 68 samples of the next, leaving 364.
int CSprelBLKDecf::Decode(float** out, int n) {
    if (mFramesToGo <= 0 || n <= 0 || !out || !*out) return 0;
    int m = n < mFramesToGo ? n : mFramesToGo;
    float* o = *out;
    int owed = m;
    while (owed > 0) {
        int k = owed < mWaiting ? owed : mWaiting;
        if (k > 0) {
            std::memcpy(o, mArray + kSprelHistory + (kSprelFrame - mWaiting), sizeof(float) * static_cast<size_t>(k));
            o += k;
            owed -= k;
            mWaiting -= k;
        }
        if (owed > 0) {
            DecodeFrame();
            mWaiting = kSprelFrame;
            if (mVersion == 1) Trailer();
        }
    }
    mFramesToGo -= m;
    return m;
}

void CSprelBLKDecf::GetState(SPRELFSTATE* s) const {
    s->mBits = mBits;
    s->mWaiting = mWaiting;
    s->mHeader = mHeader;
}

void CSprelBLKDecf::SetState(const SPRELFSTATE* s, int) {
    mBits = s->mBits;
    // The clamp keeps the copy in Decode, which starts at kSprelFrame - mWaiting, inside the
    // frame.
    mWaiting = s->mWaiting < 0 ? 0 : (s->mWaiting > kSprelFrame ? kSprelFrame : s->mWaiting);
    mHeader = s->mHeader;
}

} // namespace Snd
