// The chunk record every asset bundle is made of: a 32-bit id, a 32-bit
// payload size and the payload. Shared by the walker, the loaders and the
// tools/ bundle writer; header-only so that build-time generators can use it.
#pragma once
#include <cstddef>
#include <cstdint>

// Bundles on disc are little-endian; the walker swaps headers of a bundle that
// chains only when read the other way (see EndianSwapChunksIfNeeded). Packed:
// a chunk follows an odd-sized one at any address, so a header is read safely
// at any alignment.
struct __attribute__((packed)) bChunk {
    uint32_t mID;   // bit 31 set: container, the payload is again a sequence of chunks
    uint32_t mSize; // payload bytes, not counting this 8-byte header

    uint32_t GetID() const { return mID; }
    uint32_t GetSize() const { return mSize; }
    bool IsContainer() const { return (mID & kContainerBit) != 0; }
    // Payload address; for a container, the first child.
    unsigned char* GetData() { return reinterpret_cast<unsigned char*>(this) + sizeof(bChunk); }
    const unsigned char* GetData() const { return reinterpret_cast<const unsigned char*>(this) + sizeof(bChunk); }
    bChunk* GetFirstChunk() { return reinterpret_cast<bChunk*>(GetData()); }
    // The chunk that follows this one (no gaps between chunks).
    bChunk* GetNext() { return reinterpret_cast<bChunk*>(GetData() + mSize); }
    const bChunk* GetNext() const { return reinterpret_cast<const bChunk*>(GetData() + mSize); }
    bChunk* GetLastChunk() { return GetNext(); } // end of a container's children

    static constexpr uint32_t kContainerBit = 0x80000000u;
};
static_assert(sizeof(bChunk) == 8 && offsetof(bChunk, mSize) == 4 && alignof(bChunk) == 1);

namespace ChunkIds {
constexpr uint32_t kPad = 0; // payload ignored by loading and unloading
// Accepted and ignored by the walker's own stub loader.
constexpr uint32_t kStubA = 0x00034026;
constexpr uint32_t kStubB = 0x00034A07;
constexpr uint32_t kStubC = 0x00034B00;
// Chunks that moving keeps in ranges of their own.
constexpr uint32_t kSolidList = 0x80134000;
constexpr uint32_t kTexturePack = 0xB3300000;
constexpr uint32_t kTexturePackData = 0xB0300100;
// Front-end engine chunks.
constexpr uint32_t kFEngFont = 0x00030201;
constexpr uint32_t kFEngPackage = 0x00030203;
constexpr uint32_t kFEngPackageB = 0x00030210;
constexpr uint32_t kLanguage = 0x00039000;
constexpr uint32_t kLanguageHistogram = 0x00039001;
} // namespace ChunkIds

// Containers hold containers at most this deep (the top level is depth 1);
// a bundle that nests deeper is treated as corrupt.
constexpr int kChunkMaxNesting = 10;

// Byte-order reversal of a 32-bit word, usable by the walker and the writer.
constexpr uint32_t bChunkSwap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
static_assert(bChunkSwap32(0x11223344u) == 0x44332211u);
