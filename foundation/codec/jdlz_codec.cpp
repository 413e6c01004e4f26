// JDLZ: a byte-oriented LZ77 with a command-flag stream (literal or match)
// and a match-kind-flag stream (near or far), interleaved with the items.
#include "foundation/codec/codec_internal.h"

#include <memory>

namespace {

// The match finder: the last 2,064 positions in hash chains (13-bit hash of
// the next three bytes). Entry p % 2064 holds position p; links are entry indices.
class JLZHashPool {
public:
    static constexpr int kEntries = kJdlzFarMaxDistance;
    static constexpr int kHeads = 8192;

    JLZHashPool() : mEntries(new Entry[kEntries]), mHeads(new int32_t[kHeads]) {
        for (int i = 0; i < kEntries; ++i) mEntries[i] = Entry{-1, -1, -1, 0};
        for (int i = 0; i < kHeads; ++i) mHeads[i] = -1;
    }

    static unsigned Hash(const unsigned char* p) {
        return ((unsigned(p[2]) << 8 ^ unsigned(p[1]) << 4 ^ unsigned(p[0])) * 40543u) & (kHeads - 1);
    }

    void Update(const unsigned char* data, int32_t position) {
        int32_t slot = position % kEntries;
        Entry& e = mEntries[slot];
        if (e.mPosition >= 0) Unlink(slot);
        unsigned h = Hash(data + position);
        e.mPosition = position;
        e.mHash = h;
        e.mNewer = -1;
        e.mOlder = mHeads[h];
        if (e.mOlder >= 0) mEntries[e.mOlder].mNewer = slot;
        mHeads[h] = slot;
    }

    int32_t Head(unsigned hash) const { return mHeads[hash]; }
    int32_t PositionOf(int32_t slot) const { return mEntries[slot].mPosition; }
    int32_t Older(int32_t slot) const { return mEntries[slot].mOlder; }

private:
    struct Entry {
        int32_t mPosition; // -1: empty
        int32_t mNewer;
        int32_t mOlder;
        unsigned mHash;
    };

    void Unlink(int32_t slot) {
        Entry& e = mEntries[slot];
        if (e.mNewer >= 0) mEntries[e.mNewer].mOlder = e.mOlder;
        else mHeads[e.mHash] = e.mOlder;
        if (e.mOlder >= 0) mEntries[e.mOlder].mNewer = e.mNewer;
    }

    std::unique_ptr<Entry[]> mEntries;
    std::unique_ptr<int32_t[]> mHeads;
};

// One flag stream of the coder: eight flags per byte, the byte reserved in
// the output before the items it describes.
struct FlagWriter {
    unsigned mAccumulator = 0xFF00;
    size_t mReserved;

    // Returns true when the byte completed and a new one must be reserved.
    bool Shift(unsigned flag, unsigned char* block) {
        mAccumulator = ((mAccumulator >> 1) & ~0x80u) | (flag << 7);
        if (mAccumulator >= 0x100) return false;
        block[mReserved] = static_cast<unsigned char>(mAccumulator);
        mAccumulator = 0xFF00;
        return true;
    }
    void Finish(unsigned char* block) {
        while (mAccumulator & 0xFF00) mAccumulator >>= 1;
        block[mReserved] = static_cast<unsigned char>(mAccumulator);
    }
};

} // namespace

int JLZCompress(unsigned char* src, int n, unsigned char* dst) {
    if ((!src && n) || !dst || n < 0) return 0;
    JLZHashPool pool;
    LZDetail::WriteHeader(dst, kLZIdJdlz, kLZVersionJdlz, static_cast<uint32_t>(n), 0);
    FlagWriter command, kind;
    command.mReserved = 16;
    kind.mReserved = 17;
    size_t out = 18;
    auto afterItem = [&](int commandFlag, int kindFlag) {
        if (command.Shift(commandFlag, dst)) command.mReserved = out++;
        if (kindFlag >= 0 && kind.Shift(kindFlag, dst)) kind.mReserved = out++;
    };
    int pos = 0;
    while (n - pos >= 3) {
        int max = n - pos < kJdlzNearMaxLength ? n - pos : kJdlzNearMaxLength;
        int bestLength = 2, bestDistance = 0;
        for (int32_t slot = pool.Head(JLZHashPool::Hash(src + pos)); slot >= 0 && bestLength < kJdlzNearMaxLength;
             slot = pool.Older(slot)) {
            int candidate = pool.PositionOf(slot);
            int length = 0;
            while (length < max && src[candidate + length] == src[pos + length]) ++length;
            int distance = pos - candidate;
            if (length > bestLength &&
                (length <= kJdlzFarMaxLength || distance < kJdlzNearMaxDistance || bestLength <= kJdlzFarMaxLength)) {
                bestLength = length;
                bestDistance = distance;
            }
        }
        if (bestLength <= 2) {
            pool.Update(src, pos);
            dst[out++] = src[pos++];
            afterItem(0, -1);
            continue;
        }
        int d = bestDistance - 1;
        int kindFlag;
        if (d < kJdlzNearMaxDistance) {
            unsigned code = static_cast<unsigned>(bestLength - 3);
            dst[out++] = static_cast<unsigned char>((code >> 8) << 4 | d);
            dst[out++] = static_cast<unsigned char>(code & 0xFF);
            kindFlag = 1;
        } else {
            if (bestLength > kJdlzFarMaxLength) bestLength = kJdlzFarMaxLength;
            unsigned far = static_cast<unsigned>(d - kJdlzNearMaxDistance);
            dst[out++] = static_cast<unsigned char>((bestLength - 3) | (far >> 8) << 5);
            dst[out++] = static_cast<unsigned char>(far & 0xFF);
            kindFlag = 0;
        }
        afterItem(1, kindFlag);
        // The last two positions have no three bytes to hash: they can start no match anyway.
        for (int i = 0; i < bestLength; ++i, ++pos)
            if (n - pos >= 3) pool.Update(src, pos);
    }
    while (pos < n) {
        dst[out++] = src[pos++];
        afterItem(0, -1);
    }
    command.Finish(dst);
    kind.Finish(dst);
    uint32_t size = static_cast<uint32_t>(out);
    std::memcpy(dst + offsetof(LZHeader, mCompressedSize), &size, 4);
    return static_cast<int>(out);
}

LZStatus LZDetail::JdlzDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize) {
    LZHeader h = ReadHeader(block);
    if (h.mVersion != kLZVersionJdlz) return Fault(4, "JDLZ block of a version other than 2");
    if (h.mCompressedSize > blockSize) return Fault(12, "compressed size runs past the end of the block");
    if (h.mCompressedSize < 18) return Fault(12, "compressed size shorter than the JDLZ flag bytes");
    if (h.mUncompressedSize > dstSize) return Fault(8, "uncompressed size exceeds the destination");
    const unsigned char* in = block;
    const size_t end = h.mCompressedSize;
    const unsigned size = h.mUncompressedSize;
    unsigned command = in[16], kind = in[17];
    int commandLeft = 8, kindLeft = 8;
    size_t pos = 18;
    unsigned out = 0;
    // A flag byte that falls due past the end is only a fault if a flag of it is used.
    auto refill = [&](unsigned& flags, int& left) {
        if (pos < end) {
            flags = in[pos++];
            left = 8;
        } else {
            left = -1;
        }
    };
    while (out < size) {
        if (commandLeft < 0) return Fault(pos, "command flags run past the end of the block");
        unsigned isMatch = command & 1;
        command >>= 1;
        --commandLeft;
        if (!isMatch) {
            if (pos >= end) return Fault(pos, "literal runs past the end of the block");
            dst[out++] = in[pos++];
        } else {
            if (end - pos < 2) return Fault(pos, "match runs past the end of the block");
            if (kindLeft < 0) return Fault(pos, "match-kind flags run past the end of the block");
            unsigned b0 = in[pos], b1 = in[pos + 1];
            unsigned near = kind & 1;
            kind >>= 1;
            --kindLeft;
            unsigned distance, length;
            if (near) {
                distance = (b0 & 0x0F) + 1;
                length = ((b0 >> 4) << 8 | b1) + 3;
            } else {
                distance = ((b0 >> 5) << 8 | b1) + 17;
                length = (b0 & 0x1F) + 3;
            }
            if (distance > out) return Fault(pos, "match reaches back before the start of the output");
            if (length > size - out) return Fault(pos, "match runs past the uncompressed size");
            pos += 2;
            unsigned char* to = dst + out;
            const unsigned char* from = to - distance;
            if (distance >= length) {
                std::memcpy(to, from, length);
            } else {
                for (unsigned i = 0; i < length; ++i) to[i] = from[i];
            }
            out += length;
        }
        if (commandLeft == 0) refill(command, commandLeft);
        if (kindLeft == 0) refill(kind, kindLeft);
    }
    return Done(size);
}

int JLZDecompress(unsigned char* block, unsigned char* dst) {
    if (!block || !dst) return 0;
    LZHeader h = LZDetail::ReadHeader(block);
    if (h.mID != kLZIdJdlz || h.mVersion != kLZVersionJdlz) return 0;
    LZStatus s = LZDetail::JdlzDecode(block, h.mCompressedSize, dst, h.mUncompressedSize);
    return s.Ok() ? static_cast<int>(s.mSize) : 0;
}
