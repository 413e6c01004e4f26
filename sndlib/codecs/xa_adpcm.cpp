// XA ADPCM blocks to floats, with the leftovers of a partly used block kept
// for the next call.
#include "sndlib/codecs/xa_adpcm.h"

#include <cstring>

namespace Snd {

namespace {
struct StepTable {
    float mRows[16][16];
    constexpr StepTable() : mRows() {
        for (int shift = 0; shift < 16; ++shift)
            for (int code = 0; code < 16; ++code)
                mRows[shift][code] = XaStep(shift, code);
    }
};
constexpr StepTable kSteps;

// The s16 cast restores the sign: the bytes FF FE give -2.
float Be16(const u8* p) { return static_cast<float>(static_cast<s16>(static_cast<u16>(p[0] << 8 | p[1]))); }
} // namespace

const float (&xatablef)[16][16] = kSteps.mRows;

// Writes whole blocks, so mCount must be a multiple of kXaBlockSamples. The two floats before
// mWrite are overwritten with the history and must belong to the buffer.
void decodexac(MXAPACKETF& p, const u8* end) {
    float* w = p.mWrite;
    w[-2] = p.mBefore;
    w[-1] = p.mPrevious;
    while (p.mCount > 0) {
        const u8* b = p.mRead;
        bool inside = b && b < end;
        bool raw = inside && *b == kXaRawMarker;
        long need = raw ? kXaRawBytes : kXaCompressedBytes;
        if (!inside || end - b < need) {
            // Fed data that stops inside a block: silence for what is asked.
            int n = p.mCount;
            for (int i = 0; i < n; ++i) *w++ = 0.0f;
            p.mCount = 0;
            p.mPrevious = p.mBefore = 0.0f;
            // Parking the read position at the end makes later calls give silence too.
            p.mRead = end;
            break;
        }
        p.mCount -= kXaBlockSamples;
        if (raw) {
            // A raw block carries the history for the next block in its own header instead of
            // taking it from its samples.
            p.mPrevious = Be16(b + 1);
            p.mBefore = Be16(b + 3);
            for (int i = 0; i < kXaBlockSamples; ++i) *w++ = Be16(b + 5 + 2 * i);
            p.mRead = b + kXaRawBytes;
            continue;
        }
        // Bits 4 and 5 choose the filter and the low four the step row: 0x2C means filter 2, row
        // 12.
        const float* f = xafilterf[(b[0] >> 4) & 3];
        const float* step = xatablef[b[0] & 0xF];
        float c0 = f[0], c1 = f[1];
        for (int i = 0; i < 14; ++i) {
            u8 codes = b[1 + i];
            float s = step[codes >> 4] + c0 * w[-1] + c1 * w[-2];
            *w++ = s;
            // The store has moved w on, so w[-2] is now the sample before s.
            float t = step[codes & 0xF] + c0 * s + c1 * w[-2];
            *w++ = t;
        }
        p.mPrevious = w[-1];
        p.mBefore = w[-2];
        p.mRead = b + kXaCompressedBytes;
    }
    p.mWrite = w;
}

CUqXABLKDecf::CUqXABLKDecf()
    : mLeftover(0), mFramesToGo(0), mFedBytes(0), mLeftoverRead(mScratch + 2), mScratch{}, mPacket{},
      mEnd(nullptr) {}

// Keeps a pointer to the data, which must stay valid until decoded. The predictor history carries
// over from the last feed.
int CUqXABLKDecf::Feed(const void* data, int bytes, int frames) {
    if (!data || mFramesToGo > 0) return -1;
    mFramesToGo = frames < 0 ? 0 : frames;
    mFedBytes = bytes < 0 ? 0 : bytes;
    mPacket.mRead = static_cast<const u8*>(data);
    mEnd = mPacket.mRead + mFedBytes;
    return 0;
}

void CUqXABLKDecf::SetState(const XAFSTATE* s) {
    mPacket.mPrevious = s->mPrevious;
    mPacket.mBefore = s->mBefore;
}

// Serves leftovers, then whole blocks straight into the output, then a last block through
// mScratch. With 28-sample blocks and no leftover, 70 samples are 56 direct and 14 copied, leaving
// 14. Direct decoding needs two writable floats before *out.
int CUqXABLKDecf::Decode(float** out, int n) {
    if (mFramesToGo <= 0 || n <= 0 || !out || !*out) return 0;
    int want = n < mFramesToGo ? n : mFramesToGo;
    float* o = *out;
    int done = 0;
    int copy = mLeftover < want ? mLeftover : want;
    if (copy > 0) {
        std::memcpy(o, mLeftoverRead, sizeof(float) * static_cast<size_t>(copy));
        mLeftoverRead += copy;
        mLeftover -= copy;
        done = copy;
    }
    int rest = want - copy;
    int whole = rest / kXaBlockSamples * kXaBlockSamples;
    if (whole > 0) {
        mPacket.mCount = whole;
        mPacket.mWrite = o + done;
        decodexac(mPacket, mEnd);
        done += whole;
    }
    int tail = rest - whole;
    if (tail > 0) {
        mPacket.mCount = kXaBlockSamples;
        // The offset of 2 leaves room for the history that decodexac writes in front.
        mPacket.mWrite = mScratch + 2;
        decodexac(mPacket, mEnd);
        std::memcpy(o + done, mScratch + 2, sizeof(float) * static_cast<size_t>(tail));
        mLeftoverRead = mScratch + 2 + tail;
        mLeftover = kXaBlockSamples - tail;
        done += tail;
    }
    mFramesToGo -= done;
    // Drops the unused end of the last block, so that the next feed begins with its own data.
    if (mFramesToGo <= 0) mLeftover = 0;
    return done;
}

} // namespace Snd
