#include "render/assets/replacement_textures.h"

#include "render/assets/defrag_fixer.h"
#include "render/assets/texture_pack.h"

#include <cstring>

namespace {
// Not owned: each table belongs to the car or pack that made it and leaves on
// its own destruction. At exit the list lets go of the tables still in it
// (a bTList would delete them) and leaves each linked to itself, so a table
// destroyed after the list unlinks from nothing.
struct ReplacementTableList : bTList<eReplacementTextures> {
    ~ReplacementTableList() {
        while (!IsEmpty()) {
            eReplacementTextures* t = RemoveHead();
            t->mNext = t->mPrev = t;
        }
    }
};
ReplacementTableList ReplacementTextureTables;
bool sApplied = false; // the one substitute table is in use
} // namespace

eSolidTextureEntry eReplacementTextures::msReplacementTable[kSubstituteRecords];

eReplacementTextures::eReplacementTextures(Entry* entries, int count) : mEntries(entries), mNumEntries(count) {
    std::memset(static_cast<void*>(entries), 0, sizeof(Entry) * size_t(count));
    ReplacementTextureTables.AddTail(this);
}

eReplacementTextures::~eReplacementTextures() { ReplacementTextureTables.Remove(this); }

void eReplacementTextures::SetNewNameHash(int i, u32 hash) {
    if (mEntries[i].mNewNameHash == hash) return;
    mEntries[i].mNewNameHash = hash;
    mEntries[i].mInfo = nullptr;
}

void eReplacementTextures::Update() {
    for (int i = 0; i < mNumEntries; ++i)
        if (!mEntries[i].mInfo) mEntries[i].mInfo = GetTextureInfo(mEntries[i].mNewNameHash, true, false);
}

bool eReplacementTextures::Apply(Ptr32<eSolidTextureEntry>* tableField, int count) {
    if (sApplied || mSavedTable || count < 0 || count > kSubstituteRecords) return false;
    eSolidTextureEntry* table = tableField->Get();
    // A solid without textures has nothing to replace; applying it would hold
    // the one substitute table with nothing to restore, and no table would
    // apply again.
    if (table == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        const u32 h = table[i].mNameHash;
        TextureInfo* t = table[i].mInfo.Get();
        for (int e = 0; e < mNumEntries; ++e)
            if (mEntries[e].mNewNameHash != 0 && mEntries[e].mOldNameHash == h) {
                t = mEntries[e].mInfo;
                break;
            }
        msReplacementTable[i].mNameHash = h;
        msReplacementTable[i].mInfo.Set(t);
    }
    mSavedTable = table;
    tableField->Set(msReplacementTable);
    sApplied = true;
    return true;
}

void eReplacementTextures::Restore(Ptr32<eSolidTextureEntry>* tableField) {
    if (!mSavedTable) return;
    tableField->Set(mSavedTable);
    mSavedTable = nullptr;
    sApplied = false;
}

void eReplacementTextures::Fix(const DefragFixer& fixer) {
    for (int i = 0; i < mNumEntries; ++i)
        if (mEntries[i].mInfo) mEntries[i].mInfo = fixer.Fix(mEntries[i].mInfo);
}

void eReplacementTextures::InvalidateTexture(const TextureInfo* info) {
    for (int i = 0; i < mNumEntries; ++i)
        if (mEntries[i].mInfo == info) mEntries[i].mInfo = nullptr;
}

void eFixupReplacementTextureTables() {
    for (eReplacementTextures* t = ReplacementTextureTables.GetHead(); t != ReplacementTextureTables.EndOfList(); t = t->GetNext())
        t->Fix(gDefragFixer);
}

void eFixupReplacementTexturesAfterUnloading(const TextureInfo* info) {
    for (eReplacementTextures* t = ReplacementTextureTables.GetHead(); t != ReplacementTextureTables.EndOfList(); t = t->GetNext())
        t->InvalidateTexture(info);
}
