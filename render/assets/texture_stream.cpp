// Texture stream packs: the header interpreted as a texture pack whose
// records arrive one per entry, each entry's record attached and its bytes
// assigned when it arrives, and undone when it leaves or moves.
#include "render/assets/texture_stream.h"

#include "foundation/files/chunk_format.h"
#include "platform/os_report.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/stream_pack_header.h"
#include "render/assets/texture_internal.h"
#include "render/assets/texture_pack.h"

#include <cstdint>


namespace {

// Null when the stream pack has no texture header or the header has no pack. The arrival and
// departure callbacks both start here and do nothing on null, so an entry is never attached
// without a pack to own it.
TexturePack* PackOf(eStreamingPack* pack) {
    TexturePackHeader* h = static_cast<TexturePackHeader*>(pack->mTexturePackHeader);
    return h ? h->mPack.Get() : nullptr;
}

// Both pointers lead into the entry's own loaded bytes, so they hold only while that entry stays
// where it is.
struct EntryRecords {
    TextureInfo* mInfo;
    TextureInfoPlatInfo* mPlat;
    u32 mEnd; // of the texture's bytes, from the entry's start
};

// A palette, when there is one, follows the image, so its end is the end of everything. The result
// counts from the same base as mImageOffset: an image at 0x100 of 0x200 bytes with a palette at
// 0x300 of 0x20 bytes ends at 0x320.
u32 BytesEnd(const TextureInfo* t) {
    return t->mPaletteOffset != TexturePackData::kNoPalette ? t->mPaletteOffset + t->mPaletteSize : t->mImageOffset + t->mImageSize;
}

// The records at the end of an arrived entry, checked before anything of them
// is used: a damaged entry is reported and stays unattached.
bool FindRecords(u8* data, const eStreamingEntry* e, const char* fileName, EntryRecords* out) {
    DataFault fault;
    const u32 size = e->mLoadedSize; // at least the records' size: the header check saw to it
    // The records close the entry: with 1252 bytes loaded they start at 1024, which is also the
    // room left for image and palette.
    const u32 at = size - kTextureStreamRecordsSize;
    TextureInfo* t = reinterpret_cast<TextureInfo*>(data + at);
    TextureInfoPlatInfo* plat = reinterpret_cast<TextureInfoPlatInfo*>(data + at + sizeof(TextureInfo));
    const s8 n = t->mNameLength;
    // Alignment comes first, as the later tests read whole words from the record; until here just
    // the one-byte name length has been read. That length is signed, so the name test rules out
    // values below 1 before using it as an index.
    if (at % 4 != 0) fault.Set(at, "texture record is not 4-byte aligned");
    else if (t->mNameHash != e->mNameHash) fault.Set(at + 12, "texture record hash 0x%08X is not its entry's", t->mNameHash);
    else if (n < 1 || u32(n) > sizeof(t->mName) || t->mName[n - 1] != '\0') fault.Set(at + 88, "texture record name is damaged");
    else if (t->mImageSize == 0) fault.Set(at + 28, "texture record has no image");
    else if (t->mPaletteOffset != TexturePackData::kNoPalette && t->mPaletteOffset < t->mImageOffset)
        fault.Set(at + 24, "texture palette lies before its image");
    else if (u64(t->mImageOffset) + t->mImageSize > u64(t->mImageOffset) + at ||
             (t->mPaletteOffset != TexturePackData::kNoPalette && u64(t->mPaletteOffset) + t->mPaletteSize > u64(t->mImageOffset) + at))
        fault.Set(at + 20, "texture bytes run into the entry's records");
    else CheckTextureTexels(t, *plat, at, &fault);
    if (fault.Failed()) {
        OSReport("%s: stream entry 0x%08X @0x%X: texture refused: %s\n", fileName, e->mNameHash,
                 unsigned(e->mFileOffset + fault.mOffset), fault.mText);
        return false;
    }
    *out = {t, plat, u32(BytesEnd(t))};
    return true;
}

} // namespace

// Nothing is written to info until both the region check and the header container have succeeded,
// so a refused pack leaves no entries behind.
bool TextureLoadingStreamingPackPhase2(eStreamingPackHeaderLoadingInfoPhase2* info) {
    DataFault fault;
    const StreamPackHeaderPlace place{info->mHeaderChunkOffset, info->mRegionSize};
    const eStreamingEntry* table = nullptr;
    u32 count = 0;
    if (!CheckStreamPackHeaderRegion(info->mHeaderChunks, place, info->mFileSize, StreamPackData::kTextureEntryTable,
                                     kTextureStreamRecordsSize, &table, &count, &fault)) {
        OSReport("%s @0x%X: stream pack refused: %s\n", info->mFileName, unsigned(fault.mOffset), fault.mText);
        return false;
    }
    bChunk* container = reinterpret_cast<bChunk*>(info->mHeaderChunks);
    TexturePackHeader* h = LoadTextureHeaderContainer(container, &fault);
    if (!h) {
        // The container's fault offset counts from the header chunks, so their place in the file
        // is added. The region check above reports its offset as it is.
        OSReport("%s @0x%X: stream pack refused: %s\n", info->mFileName, unsigned(info->mHeaderChunkOffset + fault.mOffset),
                 fault.mText);
        return false;
    }
    // The header and the loading info share this one table, which lies within the header chunks;
    // neither has a copy.
    h->mStreamEntries.Set(const_cast<eStreamingEntry*>(table));
    info->mEntries = const_cast<eStreamingEntry*>(table);
    info->mNumEntries = int(count);
    info->mKindData[1] = h;
    return true;
}

// The entry's first byte corresponds to mImageOffset, so the size assigned is the end less that
// offset: an image at 0x4000 with its end at 0x4A20 gives 0xA20 bytes, palette included. The
// record is attached before its bytes are assigned.
void TextureLoadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack) {
    TexturePack* tp = PackOf(pack);
    EntryRecords r;
    if (!tp || !FindRecords(reinterpret_cast<u8*>(data), entry, pack->mFileName, &r)) return;
    tp->AttachTextureInfo(r.mInfo, r.mPlat, nullptr);
    tp->AssignTextureData(reinterpret_cast<u8*>(data), r.mInfo->mImageOffset, r.mEnd - r.mInfo->mImageOffset);
}

void TextureUnloadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack) {
    TexturePack* tp = PackOf(pack);
    if (!tp) return;
    // The records are found from the loaded size again without repeating the checks; a texture
    // that failed them is recognised by its pack pointer below.
    const u32 at = entry->mLoadedSize - kTextureStreamRecordsSize;
    TextureInfo* t = reinterpret_cast<TextureInfo*>(reinterpret_cast<u8*>(data) + at);
    if (t->mPack.Get() != tp) return; // refused on arrival: nothing was attached
    // Replacement tables are put right while the texture is still attached. After that the arrival
    // steps are undone in reverse: first the bytes, then the record.
    eFixupReplacementTexturesAfterUnloading(t);
    tp->UnAssignTextureData(t->mImageOffset, BytesEnd(t) - t->mImageOffset);
    tp->UnattachTextureInfo(t, nullptr);
}

// Clearing the pointer makes a second call harmless and lets PackOf answer null from then on.
void TextureUnloadingStreamingPack(eStreamingPack* pack) {
    if (TexturePackHeader* h = static_cast<TexturePackHeader*>(pack->mTexturePackHeader)) UnloadTextureHeaderContainer(h);
    pack->mTexturePackHeader = nullptr;
}

// The one loader behind all the functions below. It is given the callbacks above, which do the
// texture part of loading a pack header and of entries coming and going.
eStreamPackLoader StreamingTexturePackLoader(128, TextureLoadedStreamingEntryCallback, TextureUnloadedStreamingEntryCallback,
                                             StreamingPackPhase1, TextureLoadingStreamingPackPhase2,
                                             TextureUnloadingStreamingPack);

bool eLoadStreamingTexturePack(const char* fileName, eStreamPackCallback callback, void* param, int memoryPool) {
    return StreamingTexturePackLoader.CreateStreamingPack(fileName, callback, param, memoryPool) != nullptr;
}
void eUnloadStreamingTexturePack(const char* fileName) { StreamingTexturePackLoader.DeleteStreamingPack(fileName); }
void eWaitForStreamingTexturePackLoading(const char* fileName) { StreamingTexturePackLoader.WaitForLoadingToFinish(fileName); }
void eLoadStreamingTexture(const u32* hashes, int count, eStreamPackCallback callback, void* param, int memoryPool,
                           int fallbackMemoryPool) {
    StreamingTexturePackLoader.LoadStreamingEntry(hashes, count, callback, param, memoryPool, fallbackMemoryPool);
}
// Textures are named by hash alone here, whereas the next function takes a file name and empties
// that whole pack.
void eUnloadStreamingTexture(const u32* hashes, int count) { StreamingTexturePackLoader.UnloadStreamingEntry(hashes, count); }
void eUnloadAllStreamingTextures(const char* fileName) { StreamingTexturePackLoader.UnloadAllStreamingEntries(fileName); }
