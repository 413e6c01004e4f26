// Huffman stream encoding: two statistics passes (the second decides each
// run as the packer will), a merge tree limited to 15-bit codes, canonical
// codes, and the packer. The work area comes from the pooled heap per call.
#include "foundation/codec/codec_internal.h"
#include "foundation/codec/huff_codec.h"
#include "foundation/memory/heap.h"

namespace {

constexpr int kMaxRun = 30000;
constexpr int kMaxWrittenLength = 15;
constexpr int kRunBuckets = 256; // runs of 255 bytes or more share the last bucket

struct HuffEncodeContext {
    uint64_t mCount[256];
    uint32_t mRuns[kRunBuckets];
    uint8_t mLength[256];
    uint16_t mCode[256];
    uint64_t mWeight[512]; // merge tree: leaves 0-255, inner nodes from 256
    int16_t mParent[512];
    int16_t mList[256];
    uint16_t mLengthCount[kMaxWrittenLength + 2];
    uint8_t mSymbolList[256];
    int mNumSymbols;
    int mMaxLength;
    unsigned mClue;
};

// Bits most significant first into a bounded buffer; a stream that would not
// fit keeps counting but stores nothing more.
class BitWriter {
public:
    BitWriter(unsigned char* dst, unsigned capacity) : mDst(dst), mCapacity(capacity) {}

    void Write(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            mAccumulator = (mAccumulator << 1) | ((value >> i) & 1u);
            if (++mPending == 8) {
                if (mBytes < mCapacity) mDst[mBytes] = static_cast<unsigned char>(mAccumulator);
                ++mBytes;
                mPending = 0;
                mAccumulator = 0;
            }
        }
    }
    void Number(uint32_t v) {
        int c = NumberPrefix(v);
        Write(0, c);
        Write(1, 1);
        Write(v - ((1u << (c + 2)) - 4), c + 2);
    }
    static int NumberPrefix(uint32_t v) {
        int c = 0;
        while (v >= (1u << (c + 3)) - 4) ++c;
        return c;
    }
    uint64_t Bytes() const { return mBytes; } // bits left over are not written
    bool Fits() const { return mBytes <= mCapacity; }

private:
    unsigned char* mDst;
    uint64_t mCapacity;
    uint64_t mBytes = 0;
    uint32_t mAccumulator = 0;
    int mPending = 0;
};

// Walks the input as runs and plain bytes: a byte equal to the previous one
// starts a run (at most 30,000 bytes); the byte after a run is always plain.
template <class Plain, class Run>
void WalkInput(const unsigned char* src, unsigned n, Plain plain, Run run) {
    int previous = -1;
    unsigned i = 0;
    while (i < n) {
        unsigned b = src[i];
        if (static_cast<int>(b) != previous) {
            plain(b);
            previous = static_cast<int>(b);
            ++i;
            continue;
        }
        unsigned j = 0;
        while (i + j < n && src[i + j] == b && j < kMaxRun) ++j;
        run(b, j);
        i += j;
        if (i < n) {
            plain(src[i]);
            previous = src[i];
            ++i;
        }
    }
}

// Whether a run of j bytes of value a goes out as the clue and a count.
bool RunUsesClue(const HuffEncodeContext& c, unsigned a, unsigned j) {
    if (a == c.mClue) return true; // a's own code is the escape: only the count form decodes
    int prefix = j >= 252 ? 20 : BitWriter::NumberPrefix(j);
    uint64_t clueCost = c.mLength[c.mClue] + 2u * static_cast<unsigned>(prefix) + 3u;
    return clueCost < static_cast<uint64_t>(j) * c.mLength[a];
}

void ChooseClue(HuffEncodeContext& c) {
    int bestStart = -1, bestLength = 0;
    for (int v = 0; v < 256;) {
        if (c.mCount[v]) {
            ++v;
            continue;
        }
        int start = v;
        while (v < 256 && !c.mCount[v]) ++v;
        if (v - start >= bestLength) {
            bestLength = v - start;
            bestStart = start;
        }
    }
    if (bestStart >= 0) {
        c.mClue = static_cast<unsigned>(bestStart);
        return;
    }
    unsigned least = 0;
    for (unsigned v = 1; v < 256; ++v)
        if (c.mCount[v] < c.mCount[least]) least = v;
    c.mClue = least;
}

// Builds code lengths from mCount (the merge of the two lightest entries,
// scanned from the list's end), then limits them to 15 bits.
void MakeTree(HuffEncodeContext& c) {
    int n = 0;
    for (int v = 0; v < 256; ++v) {
        c.mLength[v] = 0;
        if (c.mCount[v]) {
            c.mList[n++] = static_cast<int16_t>(v);
            c.mWeight[v] = c.mCount[v];
        }
    }
    for (int i = 0; i < 512; ++i) c.mParent[i] = -1;
    if (n == 1) {
        // One symbol alone would never make a complete code: a second, unused
        // one completes it so that a decoder can read the stream.
        c.mLength[c.mList[0]] = 1;
        c.mLength[(c.mList[0] + 1) & 0xFF] = 1;
    } else {
        int next = 256;
        int count = n;
        while (count > 1) {
            int lo = -1, hi = -1;
            for (int i = count - 1; i >= 0; --i) {
                uint64_t w = c.mWeight[c.mList[i]];
                if (lo < 0 || w <= c.mWeight[c.mList[lo]]) {
                    hi = lo;
                    lo = i;
                } else if (hi < 0 || w <= c.mWeight[c.mList[hi]]) {
                    hi = i;
                }
            }
            int node = next++;
            c.mWeight[node] = c.mWeight[c.mList[lo]] + c.mWeight[c.mList[hi]];
            c.mParent[c.mList[lo]] = static_cast<int16_t>(node);
            c.mParent[c.mList[hi]] = static_cast<int16_t>(node);
            c.mList[hi] = static_cast<int16_t>(node);
            c.mList[lo] = c.mList[count - 1];
            --count;
        }
        for (int v = 0; v < 256; ++v) {
            if (!c.mCount[v]) continue;
            int depth = 0;
            for (int p = c.mParent[v]; p >= 0; p = c.mParent[p]) ++depth;
            c.mLength[v] = static_cast<uint8_t>(depth);
        }
    }
    for (;;) {
        int longest = 0;
        for (int v = 0; v < 256; ++v)
            if (c.mLength[v] > longest) longest = c.mLength[v];
        if (longest <= kMaxWrittenLength) break;
        int a = -1, b = -1, s = -1;
        for (int v = 255; v >= 0 && a < 0; --v) {
            if (c.mLength[v] != longest) continue;
            if (b < 0) b = v;
            else a = v;
        }
        for (int v = 0; v < 256; ++v) {
            if (c.mLength[v] && c.mLength[v] < kMaxWrittenLength && (s < 0 || c.mLength[v] > c.mLength[s])) s = v;
        }
        uint8_t sibling = static_cast<uint8_t>(c.mLength[s] + 1);
        c.mLength[s] = sibling;
        c.mLength[b] = sibling;
        --c.mLength[a];
    }
}

void MakeCodes(HuffEncodeContext& c) {
    c.mNumSymbols = 0;
    c.mMaxLength = 0;
    for (int i = 0; i <= kMaxWrittenLength + 1; ++i) c.mLengthCount[i] = 0;
    for (int length = 1; length <= kMaxWrittenLength; ++length) {
        for (int v = 0; v < 256; ++v) {
            if (c.mLength[v] != length) continue;
            c.mSymbolList[c.mNumSymbols++] = static_cast<uint8_t>(v);
            ++c.mLengthCount[length];
            c.mMaxLength = length;
        }
    }
    uint32_t counter = 0;
    int index = 0;
    for (int length = 1; length <= c.mMaxLength; ++length) {
        counter <<= 1;
        for (int j = 0; j < c.mLengthCount[length]; ++j) c.mCode[c.mSymbolList[index++]] = static_cast<uint16_t>(counter++);
    }
}

void Pack(HuffEncodeContext& c, BitWriter& w, const unsigned char* src, unsigned n) {
    w.Write(c.mClue, 8);
    for (int length = 1; length <= c.mMaxLength; ++length) w.Number(c.mLengthCount[length]);
    bool listed[256] = {};
    unsigned previous = 255;
    for (int i = 0; i < c.mNumSymbols; ++i) {
        unsigned v = c.mSymbolList[i];
        unsigned k = 0;
        for (unsigned u = (previous + 1) & 0xFF; u != v; u = (u + 1) & 0xFF)
            if (!listed[u]) ++k;
        w.Number(k);
        listed[v] = true;
        previous = v;
    }
    const unsigned clue = c.mClue;
    auto code = [&](unsigned v) { w.Write(c.mCode[v], c.mLength[v]); };
    WalkInput(
        src, n,
        [&](unsigned b) {
            code(b);
            if (b == clue) {
                w.Number(0);
                w.Write(0, 1);
                w.Write(b, 8);
            }
        },
        [&](unsigned a, unsigned j) {
            if (RunUsesClue(c, a, j)) {
                code(clue);
                w.Number(j);
            } else {
                for (unsigned k = 0; k < j; ++k) code(a);
            }
        });
    code(clue);
    w.Number(0);
    w.Write(1, 1);
    w.Write(0, 8);
}

} // namespace

unsigned HuffEncodeBounded(unsigned char* dst, unsigned capacity, const unsigned char* src, unsigned n) {
    auto* c = static_cast<HuffEncodeContext*>(bMalloc(static_cast<int>(sizeof(HuffEncodeContext)), 0));
    if (!c) return 0;
    std::memset(c, 0, sizeof *c);
    // First pass: plain bytes and runs by length.
    WalkInput(
        src, n, [&](unsigned b) { ++c->mCount[b]; },
        [&](unsigned, unsigned j) { ++c->mRuns[j < kRunBuckets - 1 ? j : kRunBuckets - 1]; });
    if (!c->mRuns[kRunBuckets - 1]) c->mRuns[kRunBuckets - 1] = 1;
    ChooseClue(*c);
    c->mCount[c->mClue] = c->mRuns[kRunBuckets - 1];
    MakeTree(*c);
    // Second pass: decide each run with the first tree, as the packer will.
    for (int v = 0; v < 256; ++v) c->mCount[v] = 0;
    WalkInput(
        src, n, [&](unsigned b) { ++c->mCount[b]; },
        [&](unsigned a, unsigned j) {
            if (RunUsesClue(*c, a, j)) ++c->mCount[c->mClue];
            else c->mCount[a] += j;
        });
    ++c->mCount[c->mClue]; // the end code
    MakeTree(*c);
    MakeCodes(*c);

    BitWriter w(dst, capacity);
    if (n > 0xFFFFFFu) {
        w.Write(kHuffType32, 16);
        w.Write(n, 32);
    } else {
        w.Write(kHuffType24, 16);
        w.Write(n, 24);
    }
    Pack(*c, w, src, n);
    bFree(c);
    return w.Fits() ? static_cast<unsigned>(w.Bytes()) : 0;
}

int HUFF_encode(void* dst, void const* src, int n) {
    if (!dst || (!src && n) || n < 0) return 0;
    unsigned capacity = LZGetMaxCompressedSize(static_cast<unsigned>(n)) - sizeof(LZHeader);
    return static_cast<int>(
        HuffEncodeBounded(static_cast<unsigned char*>(dst), capacity, static_cast<const unsigned char*>(src), static_cast<unsigned>(n)));
}
