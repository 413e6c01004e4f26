// The texture kind of stream packs: the pack header is a texture pack header
// container with the entry table; each entry holds one texture's image (and
// palette) bytes followed by its 124-byte record and 104-byte parameter record.
#pragma once
#include "render/assets/stream_pack.h"

constexpr u32 kTextureStreamRecordsSize = 228; // TextureInfo + TextureInfoPlatInfo at an entry's end

bool TextureLoadingStreamingPackPhase2(eStreamingPackHeaderLoadingInfoPhase2* info);
void TextureLoadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack);
void TextureUnloadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack);
void TextureUnloadingStreamingPack(eStreamingPack* pack);
