// The console side of a texture that others edit in place: image and palette
// locking for skin composition. Palettes are RGB5A3 in platform order; a
// locked palette is 256 colours of alpha 24-31, blue 16-23, green 8-15, red 0-7.
#pragma once
#include "render/assets/texture_pack_format.h"

namespace TextureInfoPlatInterface {
// Clears the set-up, flushes the bytes and chooses the texture's objects.
void Init(TextureInfo* info);
void SetPlatInfo(TextureInfo* info, TextureInfoPlatInfo* record);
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

// Chooses the palette and texture objects of a texture (false without a record).
bool SetImage(TextureInfoPlatInfo* record, const TextureInfo* info, bool unfiltered);
bool HasClut(const TextureInfoPlatInfo* record);
// Selects a texture into a texture map; false when it already is there.
bool eSetTexture(TextureInfo* info, int map);
const u8* eGetTexMapSwapCode();
void eResetChannelSwaps();
void eClearCachedTextureState();
