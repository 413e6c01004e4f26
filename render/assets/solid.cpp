// Loading and unloading solid lists in place: list headers joined to the
// list of loaded lists, each solid's children attached, its tables linked by
// name, registered in its list's index and the loaded table, and its handles
// connected, handed over or kept through a move.
#include "render/assets/solid.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/assets/solid_internal.h"
#include "render/assets/stream_pack.h"
#include "render/assets/stream_pack_header.h"
#include "render/engine/display.h"
#include "render/shading/light_material.h"

#include <cstring>
#include <new>


eSolidLoadedTable SolidLoadedTable;
// Handles wait here without a solid until a load brings one of their name; NotifySolidLoader tries
// them again.
bTList<eModel> UnattachedModelList;
// Holds handles only between the unload at the old place and the load at the new one, while a
// chunk is being moved.
bTList<eModel> MovedModelList;

// The order changes at run time: eFindSolid brings the list of its last hit to the front.
bList SolidListHeaderList;
bList SolidList, InvalidSolidList;

namespace {

// A move is an unload at the old address followed by a load at the new one, both with this offset
// set. The code below must then keep links and handles instead of making them afresh.
bool Moving() { return ChunkMovementOffset != 0; }

// The lists are threaded through mLink, so this cast holds only while mLink is the first member of
// eSolidListRuntime.
eSolidListRuntime* ListOf(bNode* n) { return reinterpret_cast<eSolidListRuntime*>(n); }

// Counts loaded solids by the low bits of their name hash. The count stops at 255, so after 300
// arrivals and 300 departures a bucket still reads 255: lookups then search for nothing, but no
// loaded solid is ever missed.
void SolidBucketUp(u32 hash) {
    ++SolidLoadedTable.mNumLoaded;
    u8& b = SolidLoadedTable.mBuckets[hash & (eSolidLoadedTable::kBuckets - 1)];
    if (b != 0xFF) ++b;
}
// A saturated counter no longer knows how many it stands for: it stays.
void SolidBucketDown(u32 hash) {
    --SolidLoadedTable.mNumLoaded;
    u8& b = SolidLoadedTable.mBuckets[hash & (eSolidLoadedTable::kBuckets - 1)];
    if (b != 0 && b != 0xFF) --b;
}

// Compares addresses only and reads nothing from h, so it can be asked about a header whose load
// was refused and whose fields still hold what the file put there.
bool IsLoadedHeader(const eSolidListHeader* h) {
    for (bNode* n = SolidListHeaderList.GetNext(); n != &SolidListHeaderList; n = n->GetNext())
        if (ListOf(n)->mHeader == h) return true;
    return false;
}

// The children of a container that loaded (its chunk structure passed its check then).
template <class F>
void ForEachLoadedChild(bChunk* container, F&& visit) {
    u8* p = container->GetData();
    u8* end = p + container->GetSize();
    while (end - p >= 8) {
        bChunk* c = reinterpret_cast<bChunk*>(p);
        // The loop condition leaves at least the 8 header bytes, so the subtraction cannot wrap.
        // With 24 bytes left a child may hold up to 16; a larger one ends the walk.
        if (c->GetSize() > u32(end - p) - 8) return;
        visit(c);
        p += 8 + c->GetSize();
    }
}

eSolid* HeaderRecordOf(bChunk* solidContainer) {
    eSolid* s = nullptr;
    ForEachLoadedChild(solidContainer, [&](bChunk* c) {
        if (c->GetID() != SolidData::kChunkSolidHeader || s) return;
        // The record starts at the first 16-byte boundary in the data: data at 0x1008 puts it at
        // 0x1010. The first header child whose record still fits after this padding is the one
        // returned, and null means there was none.
        const uintptr_t a = (reinterpret_cast<uintptr_t>(c->GetData()) + 15) & ~uintptr_t(15);
        if (a + sizeof(eSolidRecord) <= reinterpret_cast<uintptr_t>(c->GetData()) + c->GetSize()) s = reinterpret_cast<eSolid*>(a);
    });
    return s;
}

eSolidListHeader* HeaderRecordOfContainer(bChunk* hc) {
    bChunk* first = hc->GetFirstChunk();
    // The size test comes first so that the first child's ID is read only when the container has
    // room for it.
    if (hc->GetSize() < 8 + sizeof(eSolidListHeader) || first->GetID() != SolidData::kChunkListHeader) return nullptr;
    return reinterpret_cast<eSolidListHeader*>(first->GetData());
}

// The header record (checked already) joins the loaded lists.
eSolidListHeader* InternalLoaderSolidHeaderChunks(bChunk* hc) {
    eSolidListHeader* h = HeaderRecordOfContainer(hc);
    if (!h) return nullptr;
    // Little-endian host: the fields are in platform order and nothing is swapped.
    eSolidListRuntime* rt = static_cast<eSolidListRuntime*>(bMalloc(int(sizeof(eSolidListRuntime)), 0));
    new (rt) eSolidListRuntime;
    rt->mHeader = h;
    h->mRuntime.Set(rt);
    rt->mLink.AddBefore(&SolidListHeaderList); // at the tail
    // A bundle list need not have stream entries, so the field is cleared before the walk, which
    // sets it only if the chunk is there.
    h->mStreamEntries.SetRaw(0);
    ForEachLoadedChild(hc, [&](bChunk* c) {
        if (c->GetID() == SolidData::kChunkIndex) h->mIndex.Set(reinterpret_cast<eSolidIndexEntry*>(c->GetData()));
        else if (c->GetID() == SolidData::kChunkStreamEntries) h->mStreamEntries.Set(reinterpret_cast<eStreamingEntry*>(c->GetData()));
    });
    // The solid addresses are runtime state: whatever the file holds must not pass for a loaded solid.
    if (eSolidIndexEntry* index = h->mIndex.Get())
        for (u32 i = 0; i < h->mNumSolids; ++i) index[i].mSolid.SetRaw(0);
    h->mSwapped = 1;
    h->mNumTexturePacks = -1;
    h->mNumPendingTextures = 0;
    return h;
}

// The header record itself lies in the chunk and is not freed here. The runtime was made with
// bMalloc and placement new, so it needs the explicit destructor and bFree, and it must leave the
// list first or the list would run through freed memory.
void InternalUnloaderSolidHeaderChunks(eSolidListHeader* h) {
    eSolidListRuntime* rt = h->mRuntime.Get();
    rt->mLink.Remove();
    rt->~eSolidListRuntime(); // frees the nodes of both texture lists
    bFree(rt);
    h->mRuntime.SetRaw(0);
    h->mNumTexturePacks = 0;
    h->mNumPendingTextures = 0;
}

// Another loaded solid of the same name: both are marked.
bool SetESolidDuplicateFlag(eSolid* s) {
    // In a move the solid comes back with the flags of its first load, so there is nothing to find
    // out.
    if (Moving() || (s->mFlags & SolidData::kFlagNoDuplicateCheck)) return false;
    eSolid* other = eFindSolid(s->mNameHash);
    if (!other || other == s) return false;
    s->mFlags |= SolidData::kFlagDuplicate;
    other->mFlags |= SolidData::kFlagDuplicate;
    return true;
}

void AttachChildren(const SolidParts& p) {
    eSolid* s = p.mSolid;
    s->mMarkers.Set(p.mMarkers);
    s->mNumMarkers = s8(p.mNumMarkers);
    s->mSmoothing.Set(p.mSmoothing);
    if (eSmoothingHeader* sm = p.mSmoothing) {
        sm->mKeys.Set(p.mSmoothingKeys);
        sm->mVertices.Set(p.mSmoothVertices);
        sm->mNumKeys = s16(p.mNumSmoothingKeys);
        sm->mNumVertices = s16(p.mNumSmoothVertices);
    }
    s->mMorphTargets.Set(p.mMorphTargets);
    if (eMorphTarget* m = p.mMorphTargets)
        for (int i = 0; i < SolidData::kNumMorphTargets; ++i) m[i].mSolid.SetRaw(0), m[i].mWeight = 0.0f;
    s->mSelection.Set(p.mSelection);
    if (eSolidSelectionHeader* sel = p.mSelection) {
        sel->mSets.Set(p.mSelectionSets);
        for (int b = 0; b < p.mNumSelectionBlocks; ++b) {
            u16* block = p.mSelectionBlocks[b];
            p.mSelectionSets[block[2]].mBlock.Set(block); // the index was checked against the set count
        }
    }
    s->mPca.Set(p.mPca);
    if (eSolidPcaHeader* pca = p.mPca) {
        pca->mBlockA.Set(p.mPcaA);
        pca->mBlockB.Set(p.mPcaB);
    }
    // Word 0 is the count, and the words after it are offsets that turn into pointers in place.
    // This may happen only once, so mSwapped guards it: offset 0x40 with its base at 0x1000
    // becomes 0x1040 on the first load, and a later move by -0x200 shifts that to 0xE40.
    if (u32* t = p.mAddressTable) {
        Ptr32<u8>* slots = reinterpret_cast<Ptr32<u8>*>(t + 1);
        for (u32 i = 0; i < t[0]; ++i) {
            if (s->mSwapped == 0) slots[i].Set(p.mAddressBase + t[1 + i]);
            else if (Moving()) slots[i].Set(slots[i].Get() + ChunkMovementOffset);
        }
        s->mAddressTable.Set(t);
    }
}

void FixPlatInfo(const SolidParts& p) {
    eSolidPlatInfo* plat = p.mPlatInfo;
    p.mSolid->mPlatInfo.Set(plat);
    plat->mStrips.Set(p.mStrips);
    plat->mVertexData.Set(p.mVertexData);
    plat->mMorphSource.Set(p.mMorphSource);
    plat->mMorphed.Set(p.mMorphed);
    plat->mMorphIndex.Set(p.mMorphIndex);
    // A strip's display list is stored as an offset into the vertex data and becomes a pointer
    // here. UnFixPlatInfo turns it back.
    for (u32 i = 0; i < plat->mNumStrips; ++i)
        p.mStrips[i].mDisplayList.Set(p.mVertexData + p.mStrips[i].mDisplayList.Raw());
}

// Restores the offsets so that the next load, perhaps at another address, can add its own base.
// Without this FixPlatInfo would add a base to a pointer.
void UnFixPlatInfo(eSolid* s) {
    eSolidPlatInfo* plat = s->mPlatInfo.Get();
    if (!plat) return;
    eSolidStrip* strips = plat->mStrips.Get();
    for (u32 i = 0; i < plat->mNumStrips; ++i)
        strips[i].mDisplayList.SetRaw(u32(strips[i].mDisplayList.Get() - plat->mVertexData.Get()));
    s->mPlatInfo.SetRaw(0);
}

// One checked solid container joins its list.
void InternalLoaderSolidChunks(const SolidParts& p, eSolidListHeader* header) {
    eSolid* s = p.mSolid;
    // AttachChildren sets the address table only when the solid has one, so a value left in the
    // record must be cleared beforehand.
    s->mMorphTargets.SetRaw(0);
    s->mAddressTable.SetRaw(0);
    eSolidRuntime* rt = static_cast<eSolidRuntime*>(bMalloc(int(sizeof(eSolidRuntime)), 0));
    new (rt) eSolidRuntime;
    // This back pointer is how the unloader and NotifySolidLoader tell a live runtime from a stale
    // one.
    rt->mSolid = s;
    rt->mHeader = header;
    rt->mTextureTable.Set(p.mTextures);
    rt->mLightMaterials.Set(p.mLightMaterials);
    rt->mValid = true; // the host's platform data, once checked, is never refused
    s->mRuntime.Set(rt);
    s->mLink1 = 0;
    s->mModelLinks[0] = s->mModelLinks[1] = 0;
    AttachChildren(p);
    s->mPlatInfo.SetRaw(0);
    if (p.mPlatform) {
        // Comes before the solid enters its index, so the search by name can find only another
        // solid that was there earlier.
        SetESolidDuplicateFlag(s);
        FixPlatInfo(p);
    }
    // Must follow AttachChildren, which reads a zero here as a first load with its address table
    // still in offsets.
    s->mSwapped = 1;
    if (header) header->mNumTexturePacks = -1;
    if (!Moving()) s->FixTextureTable();
    s->FixLightMaterialTable();
    eSolidIndexEntry* e = header ? GetSolidIndexEntry(header, s->mNameHash) : nullptr;
    if (rt->mValid) {
        // Searches by name go through the index, so a solid without a header is counted and listed
        // but cannot be found by eFindSolid.
        if (e) e->mSolid.Set(s);
        rt->mLink.AddBefore(&SolidList);
        SolidBucketUp(s->mNameHash);
    } else {
        if (e) e->mSolid.SetRaw(0);
        rt->mLink.AddBefore(&InvalidSolidList);
    }
    eDirtySolids = 1;
}

void InternalUnloaderSolidChunks(eSolid* s, eSolidListHeader* header) {
    eSolidRuntime* rt = s->mRuntime.Get();
    // A solid that never loaded, or was unloaded already, has no runtime that points back to it
    // and is left alone.
    if (!rt || rt->mSolid != s) return;
    s->DeInitMorph();
    UnFixPlatInfo(s);
    if (header) {
        eSolidIndexEntry* e = GetSolidIndexEntry(header, s->mNameHash);
        // The entry may name another solid with the same hash, and that one must stay findable.
        if (e && e->mSolid.Get() == s) e->mSolid.SetRaw(0);
        header->mNumTexturePacks = -1;
    }
    if (rt->mValid) SolidBucketDown(s->mNameHash);
    // The index entry is cleared by now, so when the handles look for a duplicate they cannot be
    // given the solid that is leaving. The runtime must still exist, since it holds the list of
    // handles.
    NotifySolidUnloader(s);
    rt->mLink.Remove();
    rt->~eSolidRuntime();
    bFree(rt);
    s->mRuntime.SetRaw(0);
    eDirtySolids = 1;
}

void RefuseSolidList(const char* file, unsigned offset, const DataFault& fault) {
    OSReport("%s @0x%X: solid list refused: %s\n", file, offset + unsigned(fault.mOffset), fault.mText);
}

bChunkLoader sSolidListLoader(SolidData::kChunkSolidList, LoaderSolidList, UnloaderSolidList);

} // namespace

// Handles -------------------------------------------------------------------------

void NotifySolidLoader() {
    if (Moving()) {
        // Each handle already points to the new address. It rejoins the solid if one has loaded
        // there; otherwise its pointer is cleared and it waits with the unattached ones.
        while (eModel* m = MovedModelList.RemoveHead()) {
            eSolidRuntime* rt = m->mSolid->mRuntime.Get();
            m->mNext = m->mPrev = m;
            if (rt && rt->mSolid == m->mSolid) rt->mModels.AddTail(m);
            else m->mSolid = nullptr, UnattachedModelList.AddTail(m);
        }
        // A move brings no new names, so the waiting handles need not be tried.
        return;
    }
    for (eModel* m = UnattachedModelList.GetHead(); m != UnattachedModelList.EndOfList();) {
        // The next handle is taken first because ReconnectSolid may put this one into another
        // list.
        eModel* next = m->GetNext();
        m->ReconnectSolid();
        m = next;
    }
}

void NotifySolidUnloader(eSolid* s) {
    eSolidRuntime* rt = s->mRuntime.Get();
    if (Moving()) {
        // The handles keep their order and already name the solid's new place.
        while (eModel* m = rt->mModels.RemoveHead()) {
            // The offset is in bytes, hence the step through u8 pointers.
            m->mSolid = reinterpret_cast<eSolid*>(reinterpret_cast<u8*>(m->mSolid) + ChunkMovementOffset);
            MovedModelList.AddTail(m);
        }
        return;
    }
    if (rt->mModels.IsEmpty()) return;
    // Only a flagged solid can have a twin to take over its handles, which spares the others the
    // search.
    eSolid* other = (s->mFlags & SolidData::kFlagDuplicate) ? eFindSolid(s->mNameHash) : nullptr;
    if (other == s) other = nullptr;
    while (eModel* m = rt->mModels.RemoveHead()) {
        m->mNext = m->mPrev = m;
        m->mSolid = nullptr;
        m->ConnectSolid(other);
    }
}

// Finding -------------------------------------------------------------------------

eSolidIndexEntry* GetSolidIndexEntry(eSolidListHeader* header, u32 hash) {
    // A binary search, so the index must be sorted by ascending hash. An entry is returned even
    // while its solid is not loaded; an empty index starts with hi at -1 and gives null.
    eSolidIndexEntry* index = header->mIndex.Get();
    if (!index) return nullptr;
    int lo = 0, hi = int(header->mNumSolids) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const u32 h = index[mid].mNameHash;
        if (h == hash) return &index[mid];
        if (h < hash) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

eSolid* eFindSolid(u32 hash, eSolidListHeader* header) {
    eSolidIndexEntry* e = GetSolidIndexEntry(header, hash);
    return e ? static_cast<eSolid*>(e->mSolid.Get()) : nullptr;
}

eSolid* eFindSolid(u32 hash) {
    // An empty bucket proves that no loaded solid has this hash, which saves a search through
    // every list.
    if (SolidLoadedTable.mBuckets[hash & (eSolidLoadedTable::kBuckets - 1)] == 0) return nullptr;
    for (bNode* n = SolidListHeaderList.GetNext(); n != &SolidListHeaderList; n = n->GetNext()) {
        if (eSolid* s = eFindSolid(hash, ListOf(n)->mHeader)) {
            // Moving the node during the walk is harmless only because the function returns at
            // once. A caller that walks this list itself must not search by name inside its loop.
            // Of two solids with the same name, the one whose list is nearer the front is found.
            n->Remove();
            n->AddAfter(&SolidListHeaderList);
            return s;
        }
    }
    return nullptr;
}

const char* eGetSolidName(u32 hash) {
    eSolid* s = eFindSolid(hash);
    return s ? s->GetName() : nullptr;
}

int eCountLoadedSolidLists() {
    int n = 0;
    for (bNode* p = SolidListHeaderList.GetNext(); p != &SolidListHeaderList; p = p->GetNext()) ++n;
    return n;
}

void eInitSolids() {
    // Run this before any solid loads: with the buckets zeroed, eFindSolid would report solids
    // already loaded as missing.
    std::memset(&SolidLoadedTable, 0, sizeof(SolidLoadedTable));
    InitStreamingPacks();
}

// Bundles -------------------------------------------------------------------------

int LoaderSolidList(bChunk* chunk) {
    if (chunk->GetID() != SolidData::kChunkSolidList) return 0;
    DataFault fault;
    // The whole list is checked before the first pointer is set, so a refusal leaves nothing to
    // undo. It still returns 1, because the chunk was recognised and dealt with.
    if (!CheckSolidListChunk(chunk, &fault)) {
        RefuseSolidList(bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk), fault);
        return 1;
    }
    eSolidListHeader* header = nullptr;
    ForEachLoadedChild(chunk, [&](bChunk* c) {
        if (c->GetID() == SolidData::kChunkListHeaderContainer) {
            // A second header in the same chunk closes the list before it, whose handles are
            // connected first.
            if (header) NotifySolidLoader();
            header = InternalLoaderSolidHeaderChunks(c);
        } else if (c->GetID() == SolidData::kChunkSolid) {
            SolidParts parts;
            CheckSolidParts(c, 0, header, &fault, &parts); // passed above
            InternalLoaderSolidChunks(parts, header);
        }
    });
    if (header) NotifySolidLoader();
    return 1;
}

int UnloaderSolidList(bChunk* chunk) {
    if (chunk->GetID() != SolidData::kChunkSolidList) return 0;
    eSolidListHeader* header = nullptr;
    ForEachLoadedChild(chunk, [&](bChunk* c) {
        if (c->GetID() == SolidData::kChunkListHeaderContainer) {
            header = HeaderRecordOfContainer(c);
            // A list refused at its load made nothing to undo.
            if (header && !IsLoadedHeader(header)) header = nullptr;
            // The list leaves the search before its solids do, so a departing solid cannot hand
            // its handles to a sibling about to go as well. The header record stays readable in
            // the chunk, and the solids below still use its index.
            if (header) InternalUnloaderSolidHeaderChunks(header);
        } else if (c->GetID() == SolidData::kChunkSolid && header) {
            if (eSolid* s = HeaderRecordOf(c)) InternalUnloaderSolidChunks(s, header);
        }
    });
    return 1;
}

// Stream packs --------------------------------------------------------------------

bool SolidLoadingStreamingPackPhase2(eStreamingPackHeaderLoadingInfoPhase2* info) {
    DataFault fault;
    const StreamPackHeaderPlace place{info->mHeaderChunkOffset, info->mRegionSize};
    const eStreamingEntry* table = nullptr;
    u32 count = 0;
    bChunk* container = reinterpret_cast<bChunk*>(info->mHeaderChunks);
    eSolidListHeader* h = nullptr;
    if (CheckStreamPackHeaderRegion(info->mHeaderChunks, place, info->mFileSize, StreamPackData::kSolidEntryTable, 8,
                                    &table, &count, &fault)) {
        // Offsets are reported relative to the file. The container check was given 0 and counts
        // from the chunk, so the last branch adds the chunk's offset. The resource sum is taken in
        // 64 bits because 0xFFFFFF00 + 0x200 would wrap to 0x100 in 32 and pass.
        if (container->GetID() != SolidData::kChunkListHeaderContainer)
            fault.Set(info->mHeaderChunkOffset, "header chunk 0x%08X is no solid list header", container->GetID());
        else if (CheckSolidListHeaderContainer(container, 0, &fault, &h) && h->mNumSolids != count)
            fault.Set(info->mHeaderChunkOffset + 8, "list of %u solids has %u stream entries", h->mNumSolids, count);
        else if (h && h->mResourceSize != 0 && u64(h->mResourceOffset) + h->mResourceSize > info->mFileSize)
            fault.Set(info->mHeaderChunkOffset + 8 + 104, "resource region runs past the file");
        else if (fault.Failed())
            fault.mOffset += info->mHeaderChunkOffset;
    }
    if (fault.Failed()) {
        OSReport("%s @0x%X: stream pack refused: %s\n", info->mFileName, unsigned(fault.mOffset), fault.mText);
        return false;
    }
    // Only the header joins here; the index starts with no solids, and each one is entered when
    // its stream entry arrives.
    InternalLoaderSolidHeaderChunks(container);
    info->mEntries = const_cast<eStreamingEntry*>(table);
    info->mNumEntries = int(count);
    info->mKindData[0] = h;
    if (h->mResourceSize != 0) {
        info->mResourceOffset = h->mResourceOffset;
        info->mResourceSize = h->mResourceSize;
    }
    return true;
}

void SolidLoadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack) {
    eSolidListHeader* header = static_cast<eSolidListHeader*>(pack->mSolidListHeader);
    if (!header) return;
    DataFault fault;
    SolidParts parts;
    // Each check relies on the one before it: the container must fit the loaded size before its
    // parts are read. The name must match because the unload callback looks the solid up by the
    // entry's hash and would never release one filed under another.
    if (CheckSolidContainer(data, entry->mLoadedSize, header, &fault) && CheckSolidParts(data, 0, header, &fault, &parts) &&
        parts.mSolid->mNameHash != entry->mNameHash)
        fault.Set(0, "solid 0x%08X is not its entry's", parts.mSolid->mNameHash);
    if (fault.Failed()) {
        OSReport("%s: stream entry 0x%08X @0x%X: solid refused: %s\n", pack->mFileName, entry->mNameHash,
                 unsigned(entry->mFileOffset + fault.mOffset), fault.mText);
        return;
    }
    InternalLoaderSolidChunks(parts, header);
    // Streamed solids arrive singly, so waiting handles are tried after each one and not once per
    // list.
    NotifySolidLoader();
}

void SolidUnloadedStreamingEntryCallback(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack) {
    eSolidListHeader* header = static_cast<eSolidListHeader*>(pack->mSolidListHeader);
    if (!header || data->GetID() != SolidData::kChunkSolid || data->GetSize() > entry->mLoadedSize - 8) return;
    eSolid* s = HeaderRecordOf(data);
    // Refused on arrival: the index never held it, and nothing was made.
    if (!s || eFindSolid(entry->mNameHash, header) != s) return;
    InternalUnloaderSolidChunks(s, header);
}

void SolidUnloadingStreamingPack(eStreamingPack* pack) {
    eSolidListHeader* header = static_cast<eSolidListHeader*>(pack->mSolidListHeader);
    // Solids still loaded must be released through their entry callback before this, since that
    // callback returns at once when the pack has no header.
    if (header && IsLoadedHeader(header)) InternalUnloaderSolidHeaderChunks(header);
    pack->mSolidListHeader = nullptr;
}
