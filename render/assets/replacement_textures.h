// Replacement-texture tables: per model handle, pairs meaning "draw texture B
// wherever the model names texture A", applied over a solid's texture table
// just for one handle's drawing and restored right after.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "render/assets/solid_format.h"

struct TextureInfo;
class DefragFixer;

class eReplacementTextures : public bTNode<eReplacementTextures> {
public:
    struct Entry {
        u32 mOldNameHash;
        u32 mNewNameHash; // 0: not in use
        TextureInfo* mInfo;
    };
    struct EntryHandle {
        eReplacementTextures* mTable;
        int mIndex;
        u32 GetOldNameHash() const { return mTable->GetOldNameHash(mIndex); }
        void SetOldNameHash(u32 h) { mTable->SetOldNameHash(mIndex, h); }
        u32 GetNewNameHash() const { return mTable->GetNewNameHash(mIndex); }
        void SetNewNameHash(u32 h) { mTable->SetNewNameHash(mIndex, h); }
    };
    static constexpr int kSubstituteRecords = 128; // a solid has at most 127 textures

    // The owner supplies the entries (count of them), which are cleared.
    eReplacementTextures(Entry* entries, int count);
    ~eReplacementTextures();
    eReplacementTextures(const eReplacementTextures&) = delete;
    eReplacementTextures& operator=(const eReplacementTextures&) = delete;

    int GetNumEntries() const { return mNumEntries; }
    u32 GetOldNameHash(int i) const { return mEntries[i].mOldNameHash; }
    void SetOldNameHash(int i, u32 hash) { mEntries[i].mOldNameHash = hash; }
    u32 GetNewNameHash(int i) const { return mEntries[i].mNewNameHash; }
    void SetNewNameHash(int i, u32 hash); // a change forgets the entry's texture
    TextureInfo* GetTexture(int i) const { return mEntries[i].mInfo; }
    EntryHandle operator[](int i) { return {this, i}; }

    void Update(); // entries without a texture look theirs up, the default standing in
    // Points the solid's texture-table field at the substitute table; false
    // when another table is applied or the count does not fit.
    bool Apply(Ptr32<eSolidTextureEntry>* tableField, int count);
    void Restore(Ptr32<eSolidTextureEntry>* tableField);
    void Fix(const DefragFixer& fixer);
    void InvalidateTexture(const TextureInfo* info);

    static eSolidTextureEntry msReplacementTable[kSubstituteRecords];

private:
    Entry* mEntries;
    int mNumEntries;
    eSolidTextureEntry* mSavedTable = nullptr; // the solid's own table while applied
};

// An owner-side table with its entries embedded.
template <int N>
class eReplacementTextureTable : public eReplacementTextures {
public:
    eReplacementTextureTable() : eReplacementTextures(mStorage, N) {}

private:
    Entry mStorage[N];
};

void eFixupReplacementTextureTables();                            // after texture data moved
void eFixupReplacementTexturesAfterUnloading(const TextureInfo* info); // a streamed texture left
