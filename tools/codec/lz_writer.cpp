// The compressed-block writers.
#include "tools/codec/lz_writer.h"

#include "foundation/codec/compressed_block.h"

#include <cstring>

namespace kltools {

namespace {

// Wraps the runtime's compressors for byte vectors, encodes COMP blocks itself, and lays
// compressed pieces out for decoding in place. The COMP encoder writes a header with a zero size,
// appends flag words and items, then patches the size once the block is complete. The in-place
// builder compresses each piece on its own and gives up when a piece's destination would overlap
// the blocks laid out so far.
Bytes Run(int (*compress)(unsigned char*, int, unsigned char*), const Bytes& data) {
    // The compressors take a non-const source pointer, so they get a copy and the caller's data
    // stays const.
    Bytes src = data;
    Bytes out(LZGetMaxCompressedSize(static_cast<unsigned>(data.size())));
    int n = compress(src.data(), static_cast<int>(src.size()), out.data());
    // A result of zero or less becomes an empty vector, which is how callers see that no block was
    // made.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

void Header(Bytes& out, uint32_t id, uint8_t version, uint16_t flags, uint32_t uncompressed, uint32_t compressed) {
    LZHeader h{id, version, sizeof(LZHeader), flags, uncompressed, compressed};
    out.resize(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
}

// The size passed in covers the header as well, matching what CompStoredBlock records.
void PatchCompressedSize(Bytes& block, uint32_t size) { std::memcpy(block.data() + offsetof(LZHeader, mCompressedSize), &size, 4); }

} // namespace

Bytes LZCompressBytes(const Bytes& data) {
    Bytes src = data;
    Bytes out(LZGetMaxCompressedSize(static_cast<unsigned>(data.size())));
    out.resize(LZCompress(src.data(), static_cast<unsigned>(src.size()), out.data()));
    return out;
}

Bytes JdlzBlock(const Bytes& data) { return Run(JLZCompress, data); }
Bytes HuffBlock(const Bytes& data) { return Run(HUFFCompress, data); }
Bytes RawBlock(const Bytes& data) { return Run(RAWCompress, data); }

Bytes CompStoredBlock(const Bytes& data) {
    Bytes out;
    Header(out, kLZIdComp, kLZVersionComp, kLZCompFlagStored, static_cast<uint32_t>(data.size()),
           static_cast<uint32_t>(data.size() + sizeof(LZHeader)));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes CompBlock(const Bytes& data) {
    Bytes out;
    Header(out, kLZIdComp, kLZVersionComp, 0, static_cast<uint32_t>(data.size()), 0);
    size_t flagAt = 0;
    // Starting at 16, a full word, makes the first flag reserve a word. Empty data therefore
    // produces a header and no flag word.
    int flagsUsed = 16;
    unsigned flags = 0;
    // Adds one flag, lowest bit first, and must run before its item's bytes are pushed, because a
    // new word is reserved at the current end of the block. Flags 0, 1 give the word 2. A full
    // word is written back only when the next one opens or at the end. Offset 0 lies in the
    // header, so it can mean that no word exists yet.
    auto flag = [&](unsigned f) {
        if (flagsUsed == 16) {
            if (flagAt) {
                out[flagAt] = static_cast<uint8_t>(flags);
                out[flagAt + 1] = static_cast<uint8_t>(flags >> 8);
            }
            flagAt = out.size();
            out.push_back(0);
            out.push_back(0);
            flags = 0;
            flagsUsed = 0;
        }
        flags |= f << flagsUsed++;
    };
    // Candidates come from chains of earlier positions with the same first three bytes.
    std::vector<int32_t> head(1 << 16, -1), previous(data.size(), -1);
    // Reads three bytes, so callers check that they exist. Different triples can share a value: 0,
    // 1, 0 and 0, 0, 16 both give 16, so the search still compares the bytes.
    auto hash = [&](size_t at) { return (unsigned(data[at]) << 8 ^ unsigned(data[at + 1]) << 4 ^ data[at + 2]) & 0xFFFF; };
    auto insert = [&](size_t at) {
        if (at + 3 > data.size()) return;
        unsigned h = hash(at);
        previous[at] = head[h];
        head[h] = static_cast<int32_t>(at);
    };
    size_t pos = 0;
    while (pos < data.size()) {
        size_t bestLength = 0, bestDistance = 0;
        size_t maxLength = data.size() - pos < 18 ? data.size() - pos : 18;
        if (maxLength >= 3) {
            int steps = 0;
            // The chain runs from the newest position to the oldest, so the first one too far back
            // ends the search. The limit of 64 steps bounds the time spent on repetitive data.
            for (int32_t cand = head[hash(pos)]; cand >= 0 && pos - static_cast<size_t>(cand) <= 4095 && steps < 64;
                 cand = previous[static_cast<size_t>(cand)], ++steps) {
                size_t distance = pos - static_cast<size_t>(cand);
                size_t length = 0;
                while (length < maxLength && data[pos - distance + length] == data[pos + length]) ++length;
                // Being strict, this keeps the nearest of equally long matches. A match may be
                // longer than its distance: in a run of one byte, distance 1 can give length 18,
                // with the source running into the bytes being produced.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
        }
        if (bestLength >= 3) {
            flag(1);
            // Twelve bits of distance and four of length fill two bytes. Distance 300 with length
            // 10 gives 0x17, 0x2C; the limits 4095 and 18 just fit.
            out.push_back(static_cast<uint8_t>((bestDistance >> 8) << 4 | (bestLength - 3)));
            out.push_back(static_cast<uint8_t>(bestDistance & 0xFF));
            // Every covered position is inserted, so later matches can start inside this one.
            // Insertion follows the search, so a position never finds itself.
            for (size_t i = 0; i < bestLength; ++i) insert(pos++);
        } else {
            flag(0);
            out.push_back(data[pos]);
            insert(pos++);
        }
    }
    // The last word has not been written back yet; its unused bits stay zero.
    if (flagAt) {
        out[flagAt] = static_cast<uint8_t>(flags);
        out[flagAt + 1] = static_cast<uint8_t>(flags >> 8);
    }
    PatchCompressedSize(out, static_cast<uint32_t>(out.size()));
    return out;
}

Bytes BuildInPlaceArea(const Bytes& data, size_t pieceSize) {
    // A piece size of zero would keep the loop below from advancing.
    if (data.empty() || pieceSize == 0) return Bytes();
    // Pieces 1..k are decoded first, in reverse, from their own places; piece
    // 0 is decoded last (from a copy) to offset 0. Blocks are laid out in the
    // order 1..k, 0 so that piece 0 ends the walk.
    std::vector<Bytes> blocks;
    std::vector<size_t> destinations;
    for (size_t at = 0; at < data.size(); at += pieceSize) {
        size_t n = data.size() - at < pieceSize ? data.size() - at : pieceSize;
        blocks.push_back(LZCompressBytes(Bytes(data.begin() + at, data.begin() + at + n)));
        destinations.push_back(at);
    }
    std::vector<size_t> order;
    for (size_t i = 1; i < blocks.size(); ++i) order.push_back(i);
    order.push_back(0);
    Bytes area;
    for (size_t i : order) {
        CIPHeader h{};
        size_t extent = sizeof(CIPHeader) + blocks[i].size();
        extent = (extent + 3) & ~size_t(3);
        h.mWord0 = static_cast<uint32_t>(i == 0 ? (data.size() < pieceSize ? data.size() : pieceSize) : 0);
        h.mAreaSize = static_cast<uint32_t>(extent);
        h.mNextOffset = static_cast<uint32_t>(extent);
        h.mDestination = static_cast<uint32_t>(destinations[i]);
        size_t at = area.size();
        // A block decoded from its place must not land on itself or on earlier blocks.
        if (i != 0 && destinations[i] < at + extent) return Bytes();
        area.resize(at + extent);
        std::memcpy(area.data() + at, &h, sizeof h);
        std::memcpy(area.data() + at + sizeof h, blocks[i].data(), blocks[i].size());
    }
    // Well-compressed blocks take less room than the data, and the area must also hold the decoded
    // result.
    if (area.size() < data.size()) area.resize(data.size());
    return area;
}

} // namespace kltools
