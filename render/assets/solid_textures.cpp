// A solid's texture and light-material records: linked by name when the
// solid loads, and re-pointed as texture packs arrive, leave or move, through
// each list's lazily rebuilt record of the packs it uses and the textures
// still standing in with the default.
#include "foundation/files/chunk_walk.h"
#include "render/assets/solid_internal.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"

#include <initializer_list>

namespace {

eSolidRuntime* RuntimeOf(const eSolid* s) { return s->mRuntime.Get(); }
TextureInfo* DefaultTexture() { return GetTextureInfo(0, true, false); }

// A record whose texture was missing holds whichever default stood in then:
// the built-in one, or a pack's that a later pack's default has since
// replaced as the fallback. Any of them waits for the real texture, so a
// model kept across the front end and a race still finds the race's.
bool StandsIn(const eSolidTextureEntry& e, const TextureInfo* fallback) {
    const TextureInfo* t = e.mInfo.Get();
    return t != nullptr && (t == fallback || t->mNameHash != e.mNameHash);
}

template <class F>
void ForEachSolid(eSolidListHeader* h, F&& visit) {
    eSolidIndexEntry* index = h->mIndex.Get();
    if (!index) return;
    for (u32 i = 0; i < h->mNumSolids; ++i)
        if (eSolid* s = static_cast<eSolid*>(index[i].mSolid.Get())) visit(s);
}

template <class F>
void ForEachRecord(eSolid* s, F&& visit) {
    eSolidTextureEntry* t = s->GetTextureTable();
    if (!t) return;
    for (int i = 0; i < s->mNumTextures; ++i) visit(t[i]);
}

// Lists whose fix-up information names the pack (rebuilt first when stale).
template <class F>
void ForEachListUsing(TexturePack* pack, F&& visit) {
    for (bNode* n = SolidListHeaderList.GetNext(); n != &SolidListHeaderList; n = n->GetNext()) {
        eSolidListRuntime* rt = SolidListOf(n);
        if (rt->mHeader->mNumTexturePacks < 0) RebuildSolidTextureFixupInfo(rt->mHeader);
        if (pack && !rt->mPacks.Find(pack)) continue;
        visit(rt);
    }
}

} // namespace

eSolidTextureEntry* eSolid::GetTextureTable() const {
    eSolidRuntime* rt = RuntimeOf(this);
    return rt ? rt->mTextureTable.Get() : nullptr;
}
Ptr32<eSolidTextureEntry>* eSolid::GetTextureTableField() const {
    eSolidRuntime* rt = RuntimeOf(this);
    return rt ? &rt->mTextureTable : nullptr;
}
eSolidLightMaterialEntry* eSolid::GetLightMaterialTable() const {
    eSolidRuntime* rt = RuntimeOf(this);
    return rt ? rt->mLightMaterials.Get() : nullptr;
}
bool eSolid::IsValid() const {
    eSolidRuntime* rt = RuntimeOf(this);
    return rt && rt->mValid;
}

void eSolid::FixTextureTable() {
    ForEachRecord(this, [](eSolidTextureEntry& e) { e.mInfo.Set(GetTextureInfo(e.mNameHash, true, false)); });
}

void eSolid::FixLightMaterialTable() {
    eSolidLightMaterialEntry* m = GetLightMaterialTable();
    if (!m) return;
    for (int i = 0; i < mNumLightMaterials; ++i) m[i].mMaterial.Set(elGetLightMaterial(m[i].mNameHash, 1));
}

void eSolid::ReplaceLightMaterial(u32 nameHash, eLightMaterialRecord* material) {
    eSolidLightMaterialEntry* m = GetLightMaterialTable();
    if (!material || !m) return;
    for (int i = 0; i < mNumLightMaterials; ++i)
        if (m[i].mNameHash == nameHash) m[i].mMaterial.Set(material);
}

void eSolidNotifyLightMaterial(eLightMaterialRecord* material, eLightMaterialRecord* previousDefault, bool loading) {
    eLightMaterialRecord* stale = loading ? previousDefault : material;
    for (bList* list : {&SolidList, &InvalidSolidList})
        for (bNode* n = list->GetNext(); n != list; n = n->GetNext()) {
            eSolid* s = reinterpret_cast<eSolidRuntime*>(n)->mSolid;
            eSolidLightMaterialEntry* m = s->GetLightMaterialTable();
            for (int i = 0; m && i < s->mNumLightMaterials; ++i)
                if (m[i].mMaterial.Get() == stale) m[i].mMaterial.Set(elGetLightMaterial(m[i].mNameHash, 1));
        }
}

void RebuildSolidTextureFixupInfo(eSolidListHeader* h) {
    eSolidListRuntime* rt = h->mRuntime.Get();
    while (rt->mPacks.RemoveHead()) {
    }
    while (rt->mPending.RemoveHead()) {
    }
    h->mNumTexturePacks = h->mNumPendingTextures = 0;
    TextureInfo* fallback = DefaultTexture();
    ForEachSolid(h, [&](eSolid* s) {
        ForEachRecord(s, [&](eSolidTextureEntry& e) {
            TextureInfo* t = e.mInfo.Get();
            if (StandsIn(e, fallback)) {
                for (bPNode* n = rt->mPending.GetHead(); n != rt->mPending.EndOfList(); n = n->GetNext())
                    if (bPList<eSolidTextureEntry>::GetObject(n)->mNameHash == e.mNameHash) return;
                rt->mPending.AddTail(&e);
                ++h->mNumPendingTextures;
            } else if (t && t->mPack && !rt->mPacks.Find(t->mPack.Get())) {
                rt->mPacks.AddTail(t->mPack.Get());
                ++h->mNumTexturePacks;
            }
        });
    });
}

void eSolidNotifyTextureMoving(TexturePack* pack, TextureInfo* texture) {
    ForEachListUsing(pack, [&](eSolidListRuntime* rt) {
        ForEachSolid(rt->mHeader, [&](eSolid* s) {
            ForEachRecord(s, [&](eSolidTextureEntry& e) {
                TextureInfo* t = e.mInfo.Get();
                if (!t || (texture ? t != texture : t->mPack.Get() != pack)) return;
                // What moves is what just gave up its bytes: the whole pack, or
                // one streamed entry while the pack's other textures stay put.
                // The fixer cannot tell: a compaction records the block being
                // moved only after its owner has moved it, and a record already
                // moved may lie in an earlier block's old range.
                if (!texture && pack->GetLoadedTexture(t->mNameHash) == t) return;
                e.mInfo.Set(reinterpret_cast<TextureInfo*>(reinterpret_cast<u8*>(t) + ChunkMovementOffset));
            });
        });
        // The pack's own record may be remade where it lands.
        rt->mHeader->mNumTexturePacks = -1;
    });
}

void eSolidNotifyTextureLoading(TexturePack* pack, TextureInfo* texture, bool loading) {
    const bool moving = ChunkMovementOffset != 0;
    if (loading && moving) return;
    if (!loading && moving) {
        eSolidNotifyTextureMoving(pack, texture);
        return;
    }
    TextureInfo* fallback = DefaultTexture();
    if (loading) {
        ForEachListUsing(nullptr, [&](eSolidListRuntime* rt) {
            eSolidListHeader* h = rt->mHeader;
            int resolved = 0;
            for (bPNode* n = rt->mPending.GetHead(); n != rt->mPending.EndOfList();) {
                bPNode* next = n->GetNext();
                eSolidTextureEntry* e = bPList<eSolidTextureEntry>::GetObject(n);
                if (StandsIn(*e, fallback) && pack->GetLoadedTexture(e->mNameHash)) {
                    rt->mPending.Remove(n);
                    --h->mNumPendingTextures;
                    ++resolved;
                }
                n = next;
            }
            if (resolved == 0) return;
            if (!rt->mPacks.Find(pack)) {
                rt->mPacks.AddTail(pack);
                ++h->mNumTexturePacks;
            }
            ForEachSolid(h, [&](eSolid* s) {
                ForEachRecord(s, [&](eSolidTextureEntry& e) {
                    if (!StandsIn(e, fallback)) return;
                    if (TextureInfo* t = pack->GetLoadedTexture(e.mNameHash)) {
                        e.mInfo.Set(t);
                        t->mUsed = 1;
                    }
                });
            });
        });
        return;
    }
    // A list that met the pack only through its default holds those records
    // as waiting ones, not under the pack; they leave with it all the same.
    auto waitsOnPack = [pack](eSolidListRuntime* rt) {
        for (bPNode* n = rt->mPending.GetHead(); n != rt->mPending.EndOfList(); n = n->GetNext()) {
            const TextureInfo* t = bPList<eSolidTextureEntry>::GetObject(n)->mInfo.Get();
            if (t && t->mPack.Get() == pack) return true;
        }
        return false;
    };
    ForEachListUsing(nullptr, [&](eSolidListRuntime* rt) {
        if (!rt->mPacks.Find(pack) && !waitsOnPack(rt)) return;
        bool changed = false;
        ForEachSolid(rt->mHeader, [&](eSolid* s) {
            ForEachRecord(s, [&](eSolidTextureEntry& e) {
                TextureInfo* t = e.mInfo.Get();
                if (!t || t->mPack.Get() != pack || pack->GetLoadedTexture(e.mNameHash) == t) return;
                e.mInfo.Set(GetTextureInfo(e.mNameHash, true, false));
                changed = true;
            });
        });
        if (changed) RebuildSolidTextureFixupInfo(rt->mHeader);
    });
}
