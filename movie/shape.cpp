// SHAPE image sizes, chains and their allocation.
#include "movie/shape.h"

#include "foundation/memory/heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Sizes and builds images as chains of blocks inside one allocation. SHAPE_createsize and
// SHAPE_createat walk the same layout separately, so a change to a block's size or alignment has
// to be made in both, or the builder writes past its memory. SHAPE_create joins them with the
// allocation hook and SHAPE_destroy returns the memory through the free hook, so the two hooks
// have to be replaced as a pair.
ShapeAllocFn SHAPE_memallocalign = MEM_allocalign;
ShapeFreeFn SHAPE_memfree = MEM_free;
constinit bMemoryAllocator gShapeMemoryAllocator("shape_mem", 0, false);

namespace {

constexpr int kMaxSide = 65536;
constexpr long long kMaxPixels = 1000000000LL;

int RoundUp32(int v) { return (v + 31) & ~31; }

// Keeps the type byte and replaces the low 24 bits. The word goes through memcpy because a block
// can start off a 4-byte boundary: a 5-byte comment puts the extra block 13 bytes after it.
void SetNext(u8* block, int distance) {
    u32 word;
    std::memcpy(&word, block, 4);
    word = (word & 0xFF000000u) | (u32(distance) & 0xFFFFFF);
    std::memcpy(block, &word, 4);
}

void SetType(u8* block, int type) {
    u32 word;
    std::memcpy(&word, block, 4);
    word = (word & 0xFFFFFF) | u32(type) << 24;
    std::memcpy(block, &word, 4);
}

// Only 4- and 8-bit pixels index a table, so a table kind given with deeper pixels is ignored, not
// refused.
bool HasTable(int kind, int tableKind) {
    const int bits = SHAPE_bitsperpixel(SHAPE_type(kind));
    return bits > 0 && bits <= 8 && SHAPE_cluttype(tableKind) != 0;
}
int TableEntries(int kind) { return SHAPE_bitsperpixel(SHAPE_type(kind)) == 4 ? 16 : 256; }
int TableBits(int tableKind) { return tableKind == 32 ? 32 : 16; }

} // namespace

int SHAPE_type(int kind) {
    switch (kind) {
    case 4: return 0x18;
    case 8: return 0x19;
    case 15: case 555: case 1555: case 3555: return 0x15;
    case 16: case 565: return 0x14;
    case 0: case 32: case 8888: return 0x16;
    default: return 0;
    }
}

int SHAPE_cluttype(int tableKind) {
    switch (tableKind) {
    case 15: return 0x32;
    case 16: return 0x31;
    case 32: return 0x33;
    default: return 0;
    }
}

int SHAPE_bitsperpixel(int type) {
    switch (type) {
    case 0x18: return 4;
    case 0x19: return 8;
    case 0x14: case 0x15: return 16;
    case 0x16: return 32;
    default: return 0;
    }
}

// Rows round up to whole bytes, and each level after the first starts on a multiple of 32. A 5x3
// image of kind 4 with two mip levels takes 3 rows of 3 bytes, 9; then 32 + 1 = 33 with the 2x1
// level and 64 + 1 = 65 with the 1x1 level. A negative level count gives 0.
int SHAPE_imagesize(int width, int height, int kind, int mipLevels) {
    const int bits = SHAPE_bitsperpixel(SHAPE_type(kind));
    if (bits == 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return 0;
    if (static_cast<long long>(width) * height > kMaxPixels) return 0;
    long long total = 0;
    for (int l = 0; l <= mipLevels; ++l) {
        const int lw = std::max(width >> l, 1), lh = std::max(height >> l, 1);
        if (total) total = (total + 31) & ~31LL;
        total += static_cast<long long>(lh) * ((static_cast<long long>(lw) * bits + 7) / 8);
        // Stops at 1x1 however many levels were asked for, which also bounds the shifts: a side of
        // 65,536 reaches 1 at level 16.
        if (lw == 1 && lh == 1) break;
    }
    return total > 0x7FFFFFFF ? 0 : static_cast<int>(total);
}

int SHAPE_createsize(int width, int height, int kind, int tableKind, int mipLevels, int commentBytes, int extraBytes) {
    const int image = SHAPE_imagesize(width, height, kind, mipLevels);
    if (image == 0) return 0;
    int size = 16 + image;
    // For 64x64 of kind 8 with table kind 32, 16 + 4,096 = 4,112 rounds up to 4,128; 1,024 bytes
    // of entries and a 16-byte header make 5,168.
    if (HasTable(kind, tableKind)) size = RoundUp32(size) + TableEntries(kind) * TableBits(tableKind) / 8 + 16;
    if (commentBytes > 0) size += commentBytes + 8;
    if (extraBytes > 0) size += extraBytes + 16;
    return size;
}

SHAPE* SHAPE_createat(void* memory, int width, int height, int kind, int tableKind, int mipLevels, int commentBytes,
                      int extraBytes) {
    const int image = SHAPE_imagesize(width, height, kind, mipLevels);
    if (image == 0 || memory == nullptr) return nullptr;
    u8* base = static_cast<u8*>(memory);
    // Clears the link as well, so the picture is the last block until another is attached. The
    // pixels are not initialised.
    std::memset(base, 0, 16);
    SHAPE* s = static_cast<SHAPE*>(memory);
    SetType(base, SHAPE_type(kind));
    s->mWidth = u16(width);   // 65,536 wraps to 0, as the 16-bit field holds it
    s->mHeight = u16(height);
    s->mFlags = u32(std::clamp(mipLevels, 0, 15)) << kShapeMipShift;
    u8* last = base;
    int at = 16 + image;
    if (HasTable(kind, tableKind)) {
        at = RoundUp32(at);
        u8* clut = base + at;
        std::memset(clut, 0, 16);
        SetType(clut, SHAPE_cluttype(tableKind));
        const int entries = TableEntries(kind);
        const u16 w = u16(entries), h = 1;
        std::memcpy(clut + 4, &w, 2);
        std::memcpy(clut + 6, &h, 2);
        u8* e = clut + 16;
        if (TableBits(tableKind) == 32) {
            for (int i = 0; i < entries; ++i) {
                e[4 * i] = 255;
                e[4 * i + 1] = e[4 * i + 2] = e[4 * i + 3] = u8(i);
            }
        } else {
            std::memset(e, 0xFF, size_t(entries) * 2);
        }
        // The distance runs from the block before, not from the picture, so the next block links
        // correctly whether or not there is a table.
        SetNext(last, int(clut - last));
        last = clut;
        at += 16 + entries * TableBits(tableKind) / 8;
    }
    if (commentBytes > 0) {
        u8* c = base + at;
        std::memset(c, 0, size_t(commentBytes) + 8);
        SetType(c, kShapeTypeComment);
        const u32 n = u32(commentBytes);
        std::memcpy(c + 4, &n, 4);
        SetNext(last, int(c - last));
        last = c;
        at += commentBytes + 8;
    }
    if (extraBytes > 0) {
        u8* x = base + at;
        std::memset(x, 0, size_t(extraBytes) + 16);
        SetType(x, kShapeTypeExtra);
        const u16 sixteen = 16;
        std::memcpy(x + 6, &sixteen, 2);
        SetNext(last, int(x - last));
    }
    return s;
}

SHAPE* SHAPE_create(int width, int height, int kind, int tableKind, int mipLevels, int memoryClass, int commentBytes,
                    int extraBytes) {
    const int size = SHAPE_createsize(width, height, kind, tableKind, mipLevels, commentBytes, extraBytes);
    if (size == 0) return nullptr;
    char name[48];
    std::snprintf(name, sizeof name, "SHP%dx%dx%d", width, height, kind);
    void* memory = SHAPE_memallocalign(name, size, 0, 16, memoryClass);
    if (memory == nullptr) return nullptr;
    return SHAPE_createat(memory, width, height, kind, tableKind, mipLevels, commentBytes, extraBytes);
}

// The chain is one allocation, so one free releases all its blocks. The type is cleared first,
// while the memory is still owned.
void SHAPE_destroy(SHAPE* image) {
    if (image == nullptr) return;
    SHAPE_settype(image, 0);
    SHAPE_memfree(image);
}

// Ignores the alignment, offset and class asked for. The address handed out is 16 bytes into the
// heap block, so it has to go back through MEM_free, which steps back before calling bFree.
void* MEM_allocalign(const char* name, int size, int, int, int) {
    u8* block = static_cast<u8*>(bMallocNamed(size + 16, name, 0, bMallocAlignFlags(32)));
    return block ? block + 16 : nullptr;
}

void MEM_free(void* p) {
    if (p) bFree(static_cast<u8*>(p) - 16);
}
