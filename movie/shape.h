// SHAPE images: the small in-memory image format every decoded movie frame
// travels in. An image is a chain of blocks (picture, optional colour table,
// comment and extra data), each opening with its type and the distance to the
// next. Allocation goes through two hooks so the movie library can place
// frames where the game wants them.
#pragma once
#include "foundation/memory/allocator.h"
#include "platform/os_types.h"

#include <cstddef>

// The image block's 16-byte header; pixels follow it unless kShapeDataAtOffset is set.
struct SHAPE {
    u32 mTypeAndNext; // type in the top 8 bits, distance to the next block in the low 24 (0: last)
    u16 mWidth;
    u16 mHeight;
    u32 mUnused;
    u32 mFlags;       // mip-level count in bits 12..15; kShapeDataAtOffset
};
static_assert(sizeof(SHAPE) == 16 && offsetof(SHAPE, mWidth) == 4 && offsetof(SHAPE, mFlags) == 12);

constexpr u32 kShapeDataAtOffset = 0x80000; // pixels at the image plus the signed 32-bit value at offset 16
constexpr int kShapeMipShift = 12;
constexpr u8 kShapeTypeMovieVp6 = 0x1C;      // pixels live in the VP6 decoder's buffer
constexpr u8 kShapeTypeMovieMad = 0x6C;      // Y, U and V planes right after the header
constexpr u8 kShapeTypeComment = 0x6F;
constexpr u8 kShapeTypeExtra = 0x69;

inline u8 SHAPE_gettype(const SHAPE* s) { return u8(s->mTypeAndNext >> 24); }
inline void SHAPE_settype(SHAPE* s, u8 type) { s->mTypeAndNext = (s->mTypeAndNext & 0xFFFFFF) | u32(type) << 24; }

// Pixel kinds (4, 8, 15/555/1555/3555, 16/565, 32/8888; 0 means 32) to image types; 0 is invalid.
int SHAPE_type(int kind);
int SHAPE_cluttype(int tableKind); // 15: 0x32, 16: 0x31, 32: 0x33, else 0
int SHAPE_bitsperpixel(int type);  // 0 for types that are no picture
// Bytes of pixel data over all levels; 0 for sizes outside 1..65,536, over 10^9 pixels or an invalid kind.
int SHAPE_imagesize(int width, int height, int kind, int mipLevels);
// Bytes of the whole chain (0 when the image size is 0).
int SHAPE_createsize(int width, int height, int kind, int tableKind, int mipLevels, int commentBytes, int extraBytes);
// Builds the chain in memory of at least SHAPE_createsize bytes; returns it (null for an invalid size).
SHAPE* SHAPE_createat(void* memory, int width, int height, int kind, int tableKind, int mipLevels, int commentBytes,
                      int extraBytes);
// Allocated through SHAPE_memallocalign; null on an invalid size or a failed allocation.
SHAPE* SHAPE_create(int width, int height, int kind, int tableKind, int mipLevels, int memoryClass, int commentBytes,
                    int extraBytes);
void SHAPE_destroy(SHAPE* image); // null is ignored

// The pixel address of an image.
inline u8* INLINESHAPE_data(SHAPE* s) {
    u8* base = reinterpret_cast<u8*>(s);
    if (s->mFlags & kShapeDataAtOffset) {
        s32 offset; // signed: the decoder's buffer may lie below the image
        __builtin_memcpy(&offset, base + 16, 4);
        return base + offset;
    }
    return base + sizeof(SHAPE);
}

// Allocation hooks; MEM_allocalign and MEM_free unless replaced (tests replace them).
using ShapeAllocFn = void* (*)(const char* name, int size, int alignment, int offset, int memoryClass);
using ShapeFreeFn = void (*)(void* p);
extern ShapeAllocFn SHAPE_memallocalign;
extern ShapeFreeFn SHAPE_memfree;

// Base-heap blocks whose address is 16 bytes into a 32-byte aligned block, so
// pixels after a 16-byte header are 32-byte aligned.
void* MEM_allocalign(const char* name, int size, int alignment, int offset, int memoryClass);
void MEM_free(void* p);

// The allocator object for frame images, for the libraries that take an
// IAllocator: plain requests from the heap's low end, as the pooled heap's
// own allocators serve them.
extern bMemoryAllocator gShapeMemoryAllocator;
