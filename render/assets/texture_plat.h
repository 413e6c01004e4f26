// The console side of a texture that others edit in place: image and palette
// locking for skin composition. Palettes are RGB5A3 in platform order; a
// locked palette is 256 colours of alpha 24-31, blue 16-23, green 8-15, red 0-7.
#pragma once
#include "render/assets/texture_pack_format.h"

namespace TextureInfoPlatInterface {
u32 Convert16To32(u16 rgb5a3);
u16 Convert32To16(u32 abgr);
u8* LockImage(TextureInfo* info);
void UnlockImage(TextureInfo* info);
// A new array of 256 colours, or null without a palette. Only the entries
// the palette holds (its size / 2, at most 256) are read and written back;
// the others lock as 0.
u32* LockPalette(TextureInfo* info);
void UnlockPalette(TextureInfo* info, u32* colours);
} // namespace TextureInfoPlatInterface
