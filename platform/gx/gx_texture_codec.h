// The console's tiled texture layouts, decoded to and encoded from plain
// RGBA8 (bytes r, g, b, a; rows top first). One codec for the executor and
// the tools that write textures. 16-bit words are in platform order.
//
// Tiles: 4-bit formats (I4, C4, CMPR) 8x8 texels, 8-bit (I8, IA4, A8, R8,
// C8, Z8) 8x4, 16-bit (IA8, RGB565, RGB5A3, C14X2, Z16) 4x4, 32-bit (RGBA8,
// Z24X8) 4x4 in two 32-byte halves (A,R pairs then G,B pairs; Z24X8: X,Z-high
// then Z-middle,Z-low). Tiles run left to right, then down; each is 32 bytes
// (64 for the 32-bit formats), texels inside row by row. An image whose size
// is not a whole number of tiles is padded to one.
//
// Decoded meanings: I4/I8, and A8/R8 (copies read back as intensity), give
// the value in all four channels; IA4 is alpha in the high nibble, IA8 alpha
// in the high byte; Z8/Z16/Z24X8 give the depth value as r:g:b (high to low,
// alpha 255), the form a z texture is read in.
#pragma once
#include "platform/os_types.h"

// Bytes one level of width x height takes; 0 for a format not in the codec.
u32 GxTexImageSize(u32 format, u32 width, u32 height);
// Bytes of levels 0..levels-1, each level half the previous (at least 1).
u32 GxTexMipChainSize(u32 format, u32 width, u32 height, u32 levels);
bool GxTexIsIndexed(u32 format);
// A 64-bit hash of a texture's bytes: the executor's cache decodes an
// invalidated texture again only when it moved. Fast before good: it is taken
// for every texture a frame uses.
u64 GxHashTextureBytes(const void* data, u32 size);

// Decodes one level. Indexed formats read palette (paletteEntries 16-bit
// entries of paletteFormat, a GXTlutFmt); an index past the palette gives
// transparent black. Returns false when src is shorter than the level or the
// format is unknown (rgba is then left as it was).
bool GxDecodeTexture(u32 format, u32 width, u32 height, const void* src, u32 srcSize, const u16* palette,
                     u32 paletteEntries, u32 paletteFormat, u8* rgba);

// Encodes one level from RGBA8 (every non-indexed format but the depth
// formats); returns the bytes written, 0 when dst is too small or the format
// is not encodable. CMPR takes the darkest and brightest texel of each block
// as its end points (3-colour blocks where a texel is transparent).
u32 GxEncodeTexture(u32 format, u32 width, u32 height, const u8* rgba, void* dst, u32 dstSize);
// Encodes palette indices (one u16 a texel) for C4, C8 and C14X2, or raw
// values for Z8, Z16 and Z24X8 (one u32 a texel).
u32 GxEncodeIndexed(u32 format, u32 width, u32 height, const u16* indices, void* dst, u32 dstSize);
u32 GxEncodeDepth(u32 format, u32 width, u32 height, const u32* depth, void* dst, u32 dstSize);
