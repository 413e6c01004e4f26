// Loaded texture packs: the packs found by name hash, the records attached in
// place, the pack's data assigned to its textures, and the default texture
// that stands in for a missing one.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/base/list.h"
#include "foundation/files/chunk_format.h"
#include "render/assets/texture_pack_format.h"

// A texture handle: follows its texture by name hash as packs come and go.
// It sits on one list at most: its texture's pack's, the list of textures
// made at run time, or the list of handles whose texture is not loaded.
class eTexture : public bTNode<eTexture> {
public:
    eTexture() : mNameHash(0), mInfo(nullptr) {}
    explicit eTexture(TextureInfo* info) : eTexture() { *this = info; }
    ~eTexture() { Unlink(); }
    eTexture(const eTexture&) = delete;
    eTexture& operator=(const eTexture&) = delete;
    eTexture& operator=(TextureInfo* info);
    void SetNameHash(u32 hash, TextureInfo* hint);
    u32 GetNameHash() const { return mNameHash; }
    TextureInfo* GetTextureInfo() const { return mInfo; }
    bool IsLinked() const { return mNext != this; }

    // Handles waiting for textures the pack now holds take them (only the
    // given texture's, when one is given); handles of leaving textures look again.
    static void NotifyTexturePackLoading(TexturePack* pack, TextureInfo* info);
    static void NotifyTexturePackUnloading(TexturePack* pack, TextureInfo* info);
    static bList UnloadedTextureList;
    static bList UserCreatedTextureList;

private:
    friend class TexturePack;
    void Unlink() {
        Remove();
        mNext = mPrev = this;
    }
    void Resolve(TextureInfo* hint);
    u32 mNameHash;
    TextureInfo* mInfo;
};

class TexturePack : public bTNode<TexturePack> {
public:
    static constexpr int kMaxPacks = 128;

    TexturePack(TexturePackHeader* header, int numTextures, const char* name, const char* fileName);
    ~TexturePack();
    static void* operator new(size_t size) noexcept; // from "TexturePackSlotPool"; null when it is full
    static void operator delete(void* p);

    TextureIndexEntry* GetTextureIndexEntry(u32 hash) const; // binary search
    TextureInfo* GetTexture(u32 hash) const;                  // attached, loaded or not
    TextureInfo* GetLoadedTexture(u32 hash) const;            // attached and its bytes assigned

    void AttachTextureTable(u8* records, TextureInfoPlatInfo* platInfo, int count);
    void UnattachTextureTable(u8* records, int count);
    void AttachTextureInfo(TextureInfo* info, TextureInfoPlatInfo* platInfo, TextureIndexEntry* entry);
    void UnattachTextureInfo(TextureInfo* info, TextureIndexEntry* entry);
    // Gives every attached texture whose bytes lie in [dataOffset, dataOffset + dataSize)
    // of the pack's data its address, data standing for dataOffset. Returns the
    // number of textures set up.
    int AssignTextureData(u8* data, u32 dataOffset, u32 dataSize);
    void UnAssignTextureData(u32 dataOffset, u32 dataSize);

    const char* GetName() const { return mName; }
    const char* GetFileName() const { return mFileName; }
    u32 GetNameHash() const { return mNameHash; }
    TexturePackHeader* GetHeader() const { return mHeader; }
    int GetNumTextures() const { return mNumTextures; }
    u32 GetDataSize() const { return mDataSize; }
    void SetDataSize(u32 size) { mDataSize = size; }

private:
    char mName[28];
    char mFileName[64];
    u32 mNameHash;
    TexturePackHeader* mHeader;
    int mNumTextures;
    u32 mDataSize = 0;

public:
    bList mHandles; // eTexture handles bound to this pack's textures
};

// Handles (then, once solids exist, the solids) learn of textures arriving or leaving.
void eNotifyTextureLoading(TexturePack* pack, TextureInfo* info, bool loading);

extern bTList<TexturePack> TexturePackList; // most recently successful lookup first
extern TextureInfo* DefaultTextureInfo;

void eInitTextures();
TextureInfo* GetTextureInfo(u32 nameHash, bool defaultAllowed, bool includeUnloaded);
const char* eGetTextureName(u32 nameHash);
// A texture made at run time, with its parameter record, cleared (no palette,
// no pack); eDestroyTextureInfo frees both.
TextureInfo* eCreateTextureInfo();
void eDestroyTextureInfo(TextureInfo* info);

// Checks a texture pack chunk (0xB3300000) before anything is attached: the
// header container's records against their chunks, the index order and every
// record's name, and the data container's children. Offsets in the fault are
// from the pack chunk's start.
bool CheckTexturePackChunk(const bChunk* pack, DataFault* fault);

int LoaderTexturePack(bChunk* chunk);
int UnloaderTexturePack(bChunk* chunk);
// Data containers loaded but not yet claimed by a header (for tests).
int CountWaitingTextureData();
// Tests only, with no pack loaded: forgets the pack pool before the heap is reset.
void eTexturesResetForTests();
