// Inside render/assets only: the texture pack loader's steps that the texture
// stream kind shares with bundles.
#pragma once
#include "foundation/base/data_fault.h"
#include "render/assets/texture_pack_format.h"

struct bChunk;

// Checks a header container (0xB3310000) and makes its pack; null, with the
// fault (offsets from the container's start), when it is refused or no pack
// record is free.
TexturePackHeader* LoadTextureHeaderContainer(bChunk* container, DataFault* fault);
// Detaches every texture of the header's pack and destroys it.
void UnloadTextureHeaderContainer(TexturePackHeader* header);
// A record's size, format and palette against the bytes its texels need.
bool CheckTextureTexels(const TextureInfo* t, const TextureInfoPlatInfo& plat, u32 at, DataFault* fault);
