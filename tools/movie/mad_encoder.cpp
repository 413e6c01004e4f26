// MAD encoding against the runtime's own tables and transform: coefficients
// are projections on the decoder's basis images, and every frame is decoded
// by the runtime decoder to become the next reference.
#include "tools/movie/mad_encoder.h"

#include "movie/mad_decoder.h"
#include "movie/mad_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kltools {

namespace {

// The decoder's output for a unit coefficient at each position (samples per unit).
struct Basis {
    // Indexed by coefficient k, then by row-major sample i. mNorm[k] is the sum of squares of
    // image k, the divisor that turns a dot product with that image into a coefficient.
    double mImage[64][64];
    double mNorm[64];
    Basis() {
        for (int k = 0; k < 64; ++k) {
            // The transform works on integers, so a large unit of 1 << 20 keeps rounding small;
            // dividing the output by the same unit gives samples per unit coefficient.
            int32_t in[64] = {}, out[64];
            in[k] = 1 << 20;
            MadTables::Idct(in, out);
            mNorm[k] = 0;
            for (int i = 0; i < 64; ++i) {
                mImage[k][i] = double(out[i]) / double(1 << 20);
                mNorm[k] += mImage[k][i] * mImage[k][i];
            }
        }
    }
};
// Built on the first call and kept, so the 64 transforms run once per process.
const Basis& TheBasis() {
    static const Basis b;
    return b;
}

// Matches the exact pair of zero run and level magnitude; the caller passes an absolute level and
// writes the sign itself. Null means the table has no code for the pair and the escape form is
// needed.
const Mad::CoefficientCode* CodeFor(int run, int level) {
    for (const Mad::CoefficientCode& c : Mad::kCoefficientCodes)
        if (c.mRun == run && c.mLevel == level) return &c;
    return nullptr;
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The result points into p's own vectors, so p must outlive it and must not be resized or replaced
// while it is in use.
MadPlanes PlanesOf(MadPicture& p) {
    return {p.mY.data(), p.mU.data(), p.mV.data(), p.mWidth, p.mHeight};
}

// The best brightness offset of a copy and its summed error. The reference
// block is read once, its edge-clamped rows and columns worked out once: the
// motion search calls this 150 times a macroblock, and reading each pixel
// through the clamps twice was two thirds of writing the sample disc's movies.
int CopyError(const std::vector<uint8_t>& cur, const std::vector<uint8_t>& ref, int w, int h, int bx, int by, int rx,
              int ry, int& delta) {
    // A motion vector can reach outside the picture, where the nearest edge sample repeats: rx =
    // -2 reads columns 0, 0, 0, 1, 2, 3, 4, 5. The current block gets no such clamp and must lie
    // wholly inside.
    int rows[8], cols[8];
    for (int i = 0; i < 8; ++i) {
        rows[i] = std::clamp(ry + i, 0, h - 1);
        cols[i] = std::clamp(rx + i, 0, w - 1);
    }
    int curBlock[64], refBlock[64];
    int sum = 0;
    for (int r = 0; r < 8; ++r) {
        const uint8_t* curRow = &cur[size_t(by + r) * size_t(w) + size_t(bx)];
        const uint8_t* refRow = &ref[size_t(rows[r]) * size_t(w)];
        for (int c = 0; c < 8; ++c) {
            curBlock[r * 8 + c] = curRow[c];
            refBlock[r * 8 + c] = refRow[cols[c]];
            sum += curBlock[r * 8 + c] - refBlock[r * 8 + c];
        }
    }
    // The offset is applied in steps of 2 over 64 samples, hence 128. A sum of 640 is a mean
    // difference of 10, giving delta 5. The limits are the range MadEncodeDelta can write.
    delta = std::clamp(int(std::lround(double(sum) / 128.0)), -16, 16);
    int err = 0;
    for (int i = 0; i < 64; ++i) err += std::abs(curBlock[i] - std::clamp(refBlock[i] + 2 * delta, 0, 255));
    return err;
}

} // namespace

MadPicture MadPicture::Flat(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
    MadPicture p;
    p.mWidth = width;
    p.mHeight = height;
    p.mY.assign(size_t(width) * size_t(height), y);
    p.mU.assign(size_t(width / 2) * size_t(height / 2), u);
    p.mV.assign(size_t(width / 2) * size_t(height / 2), v);
    return p;
}

// Takes the low count bits of the value, highest first, and stores one list entry per bit.
void MadBitWriter::Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) mBits.push_back(uint8_t((bits >> i) & 1));
}
void MadBitWriter::PutCode(const char* bits) {
    for (const char* p = bits; *p; ++p) mBits.push_back(uint8_t(*p == '1'));
}
std::vector<uint8_t> MadBitWriter::Finish() {
    std::vector<uint8_t> out;
    // Two words of slack: the reader holds 32 bits ahead.
    const size_t words = (mBits.size() + 15) / 16 + 2;
    for (size_t w = 0; w < words; ++w) {
        uint32_t v = 0;
        for (size_t b = 0; b < 16; ++b) {
            const size_t i = w * 16 + b;
            // Bits past the end read as zero. With 20 bits written, the second word has 4 real
            // bits at its top and 12 zeros below, and two zero words follow.
            v = v << 1 | (i < mBits.size() ? mBits[i] : 0u);
        }
        PutLe16(out, v);
    }
    return out;
}

// Zero costs one bit; other values take six: a 1, a sign bit and four bits of value. So 1 is
// 100000, 16 is 101111, -16 is 110000 and -1 is 111111. A value of 17 would come out as the code
// for -16, so callers must stay in range.
void MadEncodeDelta(MadBitWriter& w, int value) {
    if (value == 0) w.Put(0, 1);
    else if (value > 0) w.Put(0x20 | uint32_t(value - 1), 6);
    else w.Put(0x30 | uint32_t(value + 16), 6);
}

// The quantisers come from MadTables, which has no scale argument here, so both frame methods call
// MAD_initdecode with mQ before coding a block.
void MadEncodeBlock(MadBitWriter& w, const uint8_t* samples, int stride) {
    const Basis& b = TheBasis();
    double residual[64];
    double mean = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) mean += residual[8 * r + c] = double(samples[r * stride + c]) - 128.0;
    mean /= 64.0;
    // The DC is the rounded mean around 128, written as a signed byte: a block of samples all 200
    // stores 72.
    const int dc = std::clamp(int(std::lround(mean)), -128, 127);
    w.Put(uint32_t(uint8_t(int8_t(dc))), 8);
    int levels[64] = {};
    for (int k = 1; k < 64; ++k) {
        double dot = 0;
        for (int i = 0; i < 64; ++i) dot += (residual[i] - dc) * b.mImage[k][i];
        // Projection on the basis image: the dot product over the image's squared length gives the
        // amount of that image in the residual.
        const double x = dot / b.mNorm[k];
        const double quant = double(MadTables::Quant(k)) / 65536.0;
        // A zero quantiser yields level 0 instead of a division by zero. The limits are what the
        // escape's 10-bit signed level can hold.
        levels[k] = quant > 0 ? std::clamp(int(std::lround(x / quant)), -512, 511) : 0;
    }
    int run = 0;
    // Walks the levels in zigzag order, counting zeros before each nonzero one. Zeros after the
    // last nonzero level are never written; the end-of-block code stands for them, so a flat block
    // is just its DC and that code.
    for (int p = 1; p < 64; ++p) {
        const int level = levels[Mad::ZigZag(p)];
        if (level == 0) {
            ++run;
            continue;
        }
        if (const Mad::CoefficientCode* c = CodeFor(run, std::abs(level))) {
            w.PutCode(c->mBits);
            w.Put(level < 0 ? 1 : 0, 1);
        } else {
            w.PutCode(Mad::kEscapeBits);
            // Level as 10-bit two's complement above a 6-bit run: level -3 after 5 zeros is
            // 0xFF45.
            w.Put((uint32_t(level) & 0x3FF) << 6 | uint32_t(run), 16);
        }
        run = 0;
    }
    w.PutCode(Mad::kEndOfBlockBits);
}

std::vector<uint8_t> MovieChunk(uint32_t id, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    PutLe32(out, id);
    // The size counts the 8-byte head too, so a 100-byte payload stores 108.
    PutLe32(out, uint32_t(payload.size() + 8));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

MadEncoder::MadEncoder(int width, int height, double fps, int q)
    : mWidth(width), mHeight(height), mQ(q), mDuration(int32_t(std::lround(1000.0 / fps * Mad::kDurationUnit))) {
    // Mid grey stands in as the reference until a first frame is kept.
    mReference = MadPicture::Flat(width, height, 128, 128, 128);
}

std::vector<uint8_t> MadEncoder::Chunk(uint32_t id, const std::vector<uint8_t>& bits, const MadPicture&, bool predicted,
                                       bool keep) {
    std::vector<uint8_t> payload;
    // The fields up to the bits take 16 bytes; decoding below starts at kPayloadHead, so the two
    // must agree.
    PutLe32(payload, 0);
    PutLe32(payload, uint32_t(mDuration));
    PutLe16(payload, uint32_t(mWidth));
    PutLe16(payload, uint32_t(mHeight));
    payload.push_back(0);
    payload.push_back(uint8_t(int8_t(mQ)));
    PutLe16(payload, 0);
    payload.insert(payload.end(), bits.begin(), bits.end());
    // Decode it as the player will, for the next reference.
    MadPicture out = MadPicture::Flat(mWidth, mHeight, 0, 0, 0);
    MadPlanes ref = PlanesOf(mReference);
    MAD_initdecode(payload.data() + Mad::kPayloadHead, payload.data() + payload.size(), predicted, mQ);
    // The macroblock order here must match the loops that wrote the bits, since the stream carries
    // no positions.
    for (int y = 0; y < mHeight; y += 16)
        for (int x = 0; x < mWidth; x += 16) MAD_decodemacroblock(&ref, PlanesOf(out), x, y);
    // Replaced only after the whole picture is decoded, because ref points into the old one. A
    // frame that is not kept leaves the reference untouched.
    if (keep) mReference = std::move(out);
    return MovieChunk(id, payload);
}

std::vector<uint8_t> MadEncoder::KeyFrame(const MadPicture& p) {
    uint8_t dummy[4] = {};
    // An empty range: this call is made for its setup with mQ, not to read any bits.
    MAD_initdecode(dummy, dummy, false, mQ);
    MadBitWriter w;
    for (int y = 0; y < mHeight; y += 16)
        for (int x = 0; x < mWidth; x += 16) {
            // Luma blocks go top left, top right, bottom left, bottom right, then one U and one V
            // block at half the position.
            for (int b = 0; b < 4; ++b)
                MadEncodeBlock(w, p.mY.data() + size_t(y + (b >> 1) * 8) * size_t(mWidth) + size_t(x + (b & 1) * 8), mWidth);
            MadEncodeBlock(w, p.mU.data() + size_t(y / 2) * size_t(mWidth / 2) + size_t(x / 2), mWidth / 2);
            MadEncodeBlock(w, p.mV.data() + size_t(y / 2) * size_t(mWidth / 2) + size_t(x / 2), mWidth / 2);
        }
    return Chunk(Mad::kKeyId, w.Finish(), p, false, true);
}

std::vector<uint8_t> MadEncoder::PredictedFrame(const MadPicture& p, bool reference) {
    uint8_t dummy[4] = {};
    MAD_initdecode(dummy, dummy, true, mQ);
    const MadPicture& ref = mReference;
    const int cw = mWidth / 2, ch = mHeight / 2;
    MadBitWriter w;
    for (int y = 0; y < mHeight; y += 16)
        for (int x = 0; x < mWidth; x += 16) {
            // The vector with the least copy error over the macroblock's six blocks.
            int bestErr = -1, bx = 0, by = 0;
            int bestErrs[6] = {}, bestDeltas[6] = {};
            // Tries every whole-sample vector from -2 to 2 each way. Only a strictly smaller total
            // replaces the best, so on a tie the earliest vector stays.
            for (int my = -2; my <= 2; ++my)
                for (int mx = -2; mx <= 2; ++mx) {
                    int errs[6], deltas[6], total = 0;
                    for (int b = 0; b < 4; ++b) {
                        const int ox = x + (b & 1) * 8, oy = y + (b >> 1) * 8;
                        errs[b] = CopyError(p.mY, ref.mY, mWidth, mHeight, ox, oy, ox + mx, oy + my, deltas[b]);
                    }
                    // The shift rounds down, so a luma step of -1 moves chroma by -1 while a step
                    // of 1 moves it by 0.
                    errs[4] = CopyError(p.mU, ref.mU, cw, ch, x / 2, y / 2, x / 2 + (mx >> 1), y / 2 + (my >> 1), deltas[4]);
                    errs[5] = CopyError(p.mV, ref.mV, cw, ch, x / 2, y / 2, x / 2 + (mx >> 1), y / 2 + (my >> 1), deltas[5]);
                    for (int e : errs) total += e;
                    if (bestErr < 0 || total < bestErr) {
                        bestErr = total, bx = mx, by = my;
                        std::memcpy(bestErrs, errs, sizeof errs);
                        std::memcpy(bestDeltas, deltas, sizeof deltas);
                    }
                }
            int copied = 0;
            // Each block is judged alone, though all share one vector. The default threshold of 64
            // allows an average error of 1 per sample.
            for (int b = 0; b < 6; ++b)
                if (bestErrs[b] <= mCopyThreshold) copied |= 1 << b;
            // The head is 1 when all six blocks are copied, 00 when none is, and otherwise 01 with
            // a six-bit mask: copying blocks 0 and 2 gives 01000101.
            if (copied == 0x3F) w.Put(1, 1);
            else if (copied == 0) w.Put(0, 2);
            else w.Put(0x40 | uint32_t(copied), 8);
            // With no copied block there is no vector in the stream.
            if (copied) {
                MadEncodeDelta(w, bx);
                MadEncodeDelta(w, by);
            }
            for (int b = 0; b < 6; ++b) {
                if (copied & (1 << b)) {
                    MadEncodeDelta(w, bestDeltas[b]);
                } else if (b < 4) {
                    MadEncodeBlock(w, p.mY.data() + size_t(y + (b >> 1) * 8) * size_t(mWidth) + size_t(x + (b & 1) * 8), mWidth);
                } else {
                    MadEncodeBlock(w, (b == 4 ? p.mU : p.mV).data() + size_t(y / 2) * size_t(cw) + size_t(x / 2), cw);
                }
            }
        }
    // The same flag picks the chunk id and whether the decoded picture becomes the next reference,
    // so the two cannot disagree.
    return Chunk(reference ? Mad::kRefId : Mad::kDisposableId, w.Finish(), p, true, reference);
}

} // namespace kltools
