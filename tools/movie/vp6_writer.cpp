// The VP6 key frame as we write it: a raw header, a first bool-coded part
// holding the header's coded fields and the model updates (none), and a
// second part, at the offset the header gives, holding each block's tokens.
#include "tools/movie/vp6_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kltools {

namespace {

// Quantiser index 57: its DC step (32) through the transform makes one DC
// unit one sample, so a block's DC is its mean less the transform's 128.
constexpr int kQuantiser = 57;
constexpr int kVersion = 6;          // VP6.0, the simple profile
constexpr bool kBottomRowFirst = true; // macroblock rows are coded from the picture's bottom

// A DC token's first probabilities by how many of the left and above
// blocks had a non-zero DC: the key frame's defaults (128) mixed through
// the format's linear combination (scale / 256, then offset) per node.
constexpr int kDcMix[3][5][2] = {
    {{122, 133}, {0, 1}, {78, 171}, {139, 117}, {168, 79}},
    {{133, 51}, {0, 1}, {169, 71}, {214, 44}, {210, 38}},
    {{142, -16}, {0, 1}, {221, -30}, {246, -3}, {203, 17}},
};
int DcProbability(int context, int node) {
    return std::clamp(((128 * kDcMix[context][node][0] + 128) >> 8) + kDcMix[context][node][1], 1, 255);
}

// Tokens past four: the category's base and its extra bits' probabilities, most significant first.
struct Category {
    int mBase, mBits;
    std::array<int, 11> mProbabilities;
};
constexpr Category kCategories[6] = {
    {5, 1, {159}},
    {7, 2, {165, 145}},
    {11, 3, {173, 148, 140}},
    {19, 4, {176, 155, 140, 135}},
    {35, 5, {180, 157, 141, 134, 130}},
    {67, 11, {254, 254, 243, 230, 196, 177, 153, 140, 133, 130, 129}},
};
// The category tree's decisions, each at one half (the key frame's default value probabilities).
constexpr int kCategoryPath[6][3] = {{0, 0, -1}, {0, 1, -1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};

void PutDcToken(Vp6BoolWriter& w, int value, int context) {
    const int a = std::abs(value);
    w.Put(a != 0, DcProbability(context, 0));
    if (a != 0) {
        w.Put(a > 1, DcProbability(context, 2));
        if (a > 1) {
            w.Put(a > 4, DcProbability(context, 3));
            if (a <= 4) {
                w.Put(a > 2, DcProbability(context, 4));
                if (a > 2) w.Put(a == 4, 128);
            } else {
                int c = 0;
                while (c < 5 && a >= kCategories[c + 1].mBase) ++c;
                for (int bit : kCategoryPath[c])
                    if (bit >= 0) w.Put(bit != 0, 128);
                const int extra = a - kCategories[c].mBase;
                for (int i = 0; i < kCategories[c].mBits; ++i)
                    w.Put((extra >> (kCategories[c].mBits - 1 - i)) & 1, kCategories[c].mProbabilities[size_t(i)]);
            }
        }
        w.Put(value < 0, 128);
    }
    // The first AC position: not a value, and the block's end.
    w.Put(false, 128);
    w.Put(false, 128);
}

// One plane's neighbours for the DC prediction and the token contexts.
struct Neighbour {
    bool mCoded = false;
    int mDc = 0;
    bool mNonZero = false;
};

struct PlaneState {
    std::vector<Neighbour> mAbove; // one per block column
    std::array<Neighbour, 2> mLeft; // one per block row of a macroblock
    int mLastDc = 0;                // the prediction when neither neighbour is coded: 0 for Y, 128 for U and V
};

int BlockMean(const std::vector<uint8_t>& plane, int stride, int rows, int x, int y) {
    int sum = 0;
    for (int r = 0; r < 8; ++r) {
        const int row = kBottomRowFirst ? rows - 1 - (y + r) : y + r;
        for (int c = 0; c < 8; ++c) sum += plane[size_t(row) * size_t(stride) + size_t(x + c)];
    }
    return (sum + 32) / 64;
}

void PutBlock(Vp6BoolWriter& w, PlaneState& s, int column, int row, int mean) {
    Neighbour& above = s.mAbove[size_t(column)];
    Neighbour& left = s.mLeft[size_t(row)];
    int prediction = s.mLastDc;
    if (above.mCoded && left.mCoded) prediction = (above.mDc + left.mDc) / 2;
    else if (above.mCoded) prediction = above.mDc;
    else if (left.mCoded) prediction = left.mDc;
    const int dc = mean - 128;
    const int residual = dc - prediction;
    PutDcToken(w, residual, int(above.mNonZero) + int(left.mNonZero));
    above = left = {true, dc, residual != 0};
    s.mLastDc = dc;
}

} // namespace

void Vp6BoolWriter::Put(bool bit, int probability) {
    const uint32_t split = 1 + (((mRange - 1) * uint32_t(probability)) >> 8);
    if (bit) {
        mBottom += split;
        mRange -= split;
    } else {
        mRange = split;
    }
    while (mRange < 128) {
        mRange <<= 1;
        if (mBottom & (1u << 31)) {
            size_t i = mOut.size();
            while (i > 0 && mOut[i - 1] == 0xFF) mOut[--i] = 0;
            if (i > 0) ++mOut[i - 1];
        }
        mBottom <<= 1;
        if (--mBitCount == 0) {
            mOut.push_back(uint8_t(mBottom >> 24));
            mBottom &= (1u << 24) - 1;
            mBitCount = 8;
        }
    }
}

void Vp6BoolWriter::PutLiteral(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) Put((value >> i) & 1, 128);
}

std::vector<uint8_t> Vp6BoolWriter::Finish() {
    // Enough zero decisions to push every pending bit out, then whole zero bytes.
    for (int i = 0; i < 32; ++i) Put(false, 128);
    std::vector<uint8_t> out = std::move(mOut);
    out.push_back(uint8_t(mBottom >> 24));
    out.insert(out.end(), 3, 0);
    mOut.clear();
    mRange = 255;
    mBottom = 0;
    mBitCount = 24;
    return out;
}

Vp6KeyFrameWriter::Vp6KeyFrameWriter(int width, int height) : mWidth(width), mHeight(height) {}

std::vector<uint8_t> Vp6KeyFrameWriter::KeyFrame(const MadPicture& p) const {
    const int mbCols = mWidth / 16, mbRows = mHeight / 16;
    // First part: the scaling mode (none) and the Huffman flag (the bool
    // coder), then every model update flag "keep". A run of zero decisions
    // is all-zero bytes whatever the probabilities, so the update tables'
    // probabilities need not be known here: zero bytes enough for them all.
    Vp6BoolWriter first;
    first.PutLiteral(0, 2);
    first.Put(false, 128);
    std::vector<uint8_t> modes = first.Finish();
    modes.resize(256, 0);

    Vp6BoolWriter tokens;
    std::array<PlaneState, 3> planes;
    planes[0].mAbove.resize(size_t(mbCols) * 2);
    planes[1].mLastDc = planes[2].mLastDc = 128;
    planes[1].mAbove.resize(size_t(mbCols));
    planes[2].mAbove.resize(size_t(mbCols));
    for (int my = 0; my < mbRows; ++my) {
        for (PlaneState& s : planes) s.mLeft = {};
        for (int mx = 0; mx < mbCols; ++mx) {
            for (int b = 0; b < 4; ++b) {
                const int bx = mx * 2 + (b & 1), by = my * 2 + (b >> 1);
                PutBlock(tokens, planes[0], bx, b >> 1, BlockMean(p.mY, mWidth, mHeight, bx * 8, by * 8));
            }
            PutBlock(tokens, planes[1], mx, 0, BlockMean(p.mU, mWidth / 2, mHeight / 2, mx * 8, my * 8));
            PutBlock(tokens, planes[2], mx, 0, BlockMean(p.mV, mWidth / 2, mHeight / 2, mx * 8, my * 8));
        }
    }
    const std::vector<uint8_t> coefficients = tokens.Finish();

    std::vector<uint8_t> out;
    out.push_back(uint8_t(kQuantiser << 1));      // key frame, quantiser, one token part
    out.push_back(uint8_t(kVersion << 3));         // version, simple profile, not interlaced
    const size_t second = 8 + modes.size();        // the token part's offset from the frame's start
    out.push_back(uint8_t(second >> 8));
    out.push_back(uint8_t(second));
    out.push_back(uint8_t(mbRows));
    out.push_back(uint8_t(mbCols));
    out.push_back(uint8_t(mbRows));
    out.push_back(uint8_t(mbCols));
    out.insert(out.end(), modes.begin(), modes.end());
    out.insert(out.end(), coefficients.begin(), coefficients.end());
    return out;
}

std::vector<uint8_t> Vp6HeaderPayload(int width, int height, uint32_t rateNumerator, uint32_t rateDenominator) {
    std::vector<uint8_t> out = {'v', 'p', '6', '0'};
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    le(uint32_t(width), 2);
    le(uint32_t(height), 2);
    out.insert(out.end(), 8, uint8_t(0)); // the eight bytes the decoder leaves unread
    le(rateNumerator, 4);
    le(rateDenominator, 4);
    return out;
}

} // namespace kltools
