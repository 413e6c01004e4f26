// Texture pack bundles: checked whole before anything is attached, records
// used in place, data matched to its header by key in whichever order they
// arrive. A refused pack is reported with the bundle's name and the offset of
// the fault and skipped; the game draws the default texture in its place.
#include "render/assets/texture_pack.h"
#include "render/assets/solid.h"
#include "render/assets/texture_anim.h"
#include "render/assets/texture_internal.h"

#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "render/assets/texture_plat.h"
#include "render/engine/display.h"
#include "render/engine/render_target.h"
#include "platform/gx/gx_texture_codec.h"
#include "platform/os_report.h"

#include <cstring>
#include <new>


// The order is the search order: new packs go in at the head, and GetTextureInfo moves the pack
// that answered to the head.
bTList<TexturePack> TexturePackList;
// The attached texture with the default's hash, or null, in which case GetTextureInfo falls back
// on the built-in one.
TextureInfo* DefaultTextureInfo = nullptr;

namespace {

SlotPool* TexturePackSlotPool = nullptr;

// A 0 counter proves that no pack holds a texture with these low hash bits. A
// counter that reached 255 stays there: wrapping to 0 would hide textures that
// are loaded, while staying high only costs a search.
struct {
    // Counts attached textures exactly, even while a bucket is stuck at 255.
    int mCount = 0;
    u8 mBuckets[8192] = {};
} TextureLoadedTable;

// The low 13 bits pick the bucket, so hashes 0x2005 and 0x0005 both count in bucket 5. A nonzero
// counter therefore only means that a search is worth making.
void BucketUp(u32 hash) {
    u8& b = TextureLoadedTable.mBuckets[hash & 8191];
    if (b != 255) ++b;
    ++TextureLoadedTable.mCount;
}
void BucketDown(u32 hash) {
    u8& b = TextureLoadedTable.mBuckets[hash & 8191];
    // At 255 the true count is no longer known, so the bucket stays put rather than reach 0 too
    // early.
    if (b != 0 && b != 255) --b;
    --TextureLoadedTable.mCount;
}

// Data containers whose header has not arrived yet.
struct WaitingData {
    TextureDataHeader* mHeader;
    bChunk* mDataChunk;
};
WaitingData sWaiting[TexturePack::kMaxPacks];
int sNumWaiting = 0;

// The built-in default: black 8 x 8 RGB565, made on first demand.
alignas(32) u8 sDefaultImage[128];
TextureInfo sBuiltInDefault;
TextureInfoPlatInfo sBuiltInDefaultPlat;
bool sBuiltInDefaultMade = false;

// Fills the static record once and returns the same one from then on. It belongs to no pack, so
// its mPack stays null, and its 8 x 8 texels of 2 bytes each account for the 128 image bytes.
TextureInfo* BuiltInDefault() {
    if (!sBuiltInDefaultMade) {
        std::memset(&sBuiltInDefault, 0, sizeof(sBuiltInDefault));
        std::memset(&sBuiltInDefaultPlat, 0, sizeof(sBuiltInDefaultPlat));
        sBuiltInDefaultPlat.mFormat = 4;
        sBuiltInDefault.mPlatInfo.Set(&sBuiltInDefaultPlat);
        sBuiltInDefault.mNameHash = bStringHash("DEFAULTTEXTURE");
        sBuiltInDefault.mPaletteOffset = TexturePackData::kNoPalette;
        sBuiltInDefault.mImageSize = sBuiltInDefault.mFlushSize = sizeof(sDefaultImage);
        sBuiltInDefault.mWidth = sBuiltInDefault.mHeight = 8;
        sBuiltInDefault.mNumMipMapLevels = 1;
        sBuiltInDefault.mImageData.Set(sDefaultImage);
        // 14 characters and the terminator, counted the way stored records count their names.
        sBuiltInDefault.mNameLength = 15;
        bSafeStrCpy(sBuiltInDefault.mName, "DEFAULTTEXTURE", sizeof(sBuiltInDefault.mName));
        sBuiltInDefaultMade = true;
    }
    return &sBuiltInDefault;
}


// Copies the bytes instead of casting, so the address needs no alignment.
u32 Read32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// The children of a container, each checked to lie within it.
struct Child {
    const bChunk* mChunk;
    u32 mOffset; // of its header, from the pack chunk's start
};

// Visits the children in file order and stops with false at the first bad one, or when the visitor
// returns false after setting the fault itself. With the container at 16, its first child is at
// 24; if that child holds 20 bytes, the next is at 24 + 8 + 20 = 52. An empty container succeeds
// without a visit.
bool ForEachChild(const bChunk* container, u32 containerOffset, DataFault* fault, auto&& visit) {
    const u8* p = container->GetData();
    const u8* end = p + container->GetSize();
    while (p < end) {
        const u32 at = containerOffset + 8 + u32(p - container->GetData());
        // Tested before the cast below, so that a header cut short is never read, and so that the
        // subtraction of 8 cannot wrap.
        if (end - p < 8) return fault->Set(at, "chunk header runs past its container");
        const bChunk* c = reinterpret_cast<const bChunk*>(p);
        if (c->GetSize() > u32(end - p) - 8) return fault->Set(at, "chunk 0x%08X runs past its container", c->GetID());
        if (!visit(Child{c, at})) return false;
        p += 8 + c->GetSize();
    }
    return true;
}

// What a header container's check found, as pointers into the chunk itself. Optional children that
// were absent stay null with a count of 0.
struct HeaderParts {
    TexturePackHeader* mHeader = nullptr;
    TextureIndexEntry* mIndex = nullptr;
    u32 mNumIndex = 0;
    u8* mRecords = nullptr;
    TextureInfoPlatInfo* mPlatInfo = nullptr;
    u32 mNumPlatInfo = 0;
    bChunk* mAnimations = nullptr;
};

bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// The graphics processor reads as many bytes as the texture's size and
// format take, whatever its record says it has: a record that claims more
// texels than bytes, or a palette smaller than its format's, is refused.
bool CheckTexels(const TextureInfo* t, const TextureInfoPlatInfo& plat, u32 at, DataFault* fault) {
    // A record without image bytes is let through unchecked, since AssignTextureData gives it no
    // image address.
    if (t->mImageSize == 0) return true;
    const u32 format = plat.GetTexFormat();
    if (t->mWidth < 1 || t->mHeight < 1 || t->mWidth > 1024 || t->mHeight > 1024)
        return fault->Set(at + 40, "texture \"%.35s\" is %dx%d texels", t->mName, t->mWidth, t->mHeight);
    // A level count of 0, 1 or less still means the one base image.
    const u32 levels = t->mNumMipMapLevels > 1 ? u32(t->mNumMipMapLevels) : 1u;
    const u32 need = GxTexMipChainSize(format, u32(t->mWidth), u32(t->mHeight), levels);
    if (need == 0) return fault->Set(at + 12, "texture \"%.35s\" has unknown format %u", t->mName, format);
    if (need > t->mImageSize)
        return fault->Set(at + 28, "texture \"%.35s\" needs %u image bytes, has %u", t->mName, need, t->mImageSize);
    // Format 8 needs 32 palette bytes, other indexed formats 512, and a record with the
    // two-palette mark 1024 whatever its format. An indexed texture of format 8 with only 16
    // palette bytes is therefore refused.
    u32 palette = 0;
    if (t->mPaletteKind == TexturePackData::kTwoPaletteMark) palette = 1024;
    else if (GxTexIsIndexed(format)) palette = format == 8 ? 32 : 512;
    // A palette that is needed but has no offset fails even if the record states a large enough
    // size; the message then gives its size as 0.
    if (palette > t->mPaletteSize || (palette != 0 && t->mPaletteOffset == TexturePackData::kNoPalette))
        return fault->Set(at + 32, "texture \"%.35s\" needs %u palette bytes, has %u", t->mName, palette,
                          t->mPaletteOffset == TexturePackData::kNoPalette ? 0u : t->mPaletteSize);
    return true;
}

// Works in two passes. The children are gathered first, because the texture records can only be
// judged against the index and the parameter records, and those may stand before or after them.
// Nothing in the chunk is changed, and parts, which may be null, is written only when everything
// has passed.
bool CheckHeaderContainer(const bChunk* hc, u32 hcOffset, DataFault* fault, HeaderParts* parts) {
    HeaderParts found;
    const bChunk* records = nullptr;
    u32 recordsAt = 0;
    bool ok = ForEachChild(hc, hcOffset, fault, [&](Child c) {
        const u32 size = c.mChunk->GetSize();
        u8* data = const_cast<u8*>(c.mChunk->GetData());
        const u32 at = c.mOffset + 8;
        switch (c.mChunk->GetID()) {
        case TexturePackData::kChunkHeader:
            if (size < sizeof(TexturePackHeader)) return fault->Set(at, "pack header shorter than %u bytes", unsigned(sizeof(TexturePackHeader)));
            if (!Aligned4(data)) return fault->Set(at, "pack header is not 4-byte aligned");
            found.mHeader = reinterpret_cast<TexturePackHeader*>(data);
            return true;
        case TexturePackData::kChunkIndex:
            if (size % sizeof(TextureIndexEntry) != 0) return fault->Set(at, "texture index size %u is not a multiple of 8", size);
            if (!Aligned4(data)) return fault->Set(at, "texture index is not 4-byte aligned");
            found.mIndex = reinterpret_cast<TextureIndexEntry*>(data);
            found.mNumIndex = size / sizeof(TextureIndexEntry);
            // GetTextureIndexEntry searches by halves and would miss entries in an unsorted index.
            // Equal neighbours pass.
            for (u32 i = 1; i < found.mNumIndex; ++i)
                if (found.mIndex[i].mNameHash < found.mIndex[i - 1].mNameHash)
                    return fault->Set(at + 8 * i, "texture index is not sorted by hash");
            return true;
        case TexturePackData::kChunkStreamEntries:
            if (size % 24 != 0) return fault->Set(at, "stream entry table size %u is not a multiple of 24", size);
            return true;
        case TexturePackData::kChunkTextures:
            records = c.mChunk;
            recordsAt = at;
            return true;
        case TexturePackData::kChunkPlatInfo:
            if (size % sizeof(TextureInfoPlatInfo) != 0)
                return fault->Set(at, "parameter records size %u is not a multiple of 104", size);
            if (!Aligned4(data)) return fault->Set(at, "parameter records are not 4-byte aligned");
            found.mPlatInfo = reinterpret_cast<TextureInfoPlatInfo*>(data);
            found.mNumPlatInfo = size / sizeof(TextureInfoPlatInfo);
            return true;
        case TexturePackData::kChunkAnimations:
            found.mAnimations = const_cast<bChunk*>(c.mChunk);
            return true;
        default:
            return true;
        }
    });
    if (!ok) return false;
    if (!found.mHeader) return fault->Set(hcOffset, "header container has no pack header");
    // Parameter record i belongs to texture record i, so the counts have to agree. Having none at
    // all is allowed.
    if (found.mNumPlatInfo != 0 && found.mNumPlatInfo != found.mNumIndex)
        return fault->Set(hcOffset, "%u parameter records for %u textures", found.mNumPlatInfo, found.mNumIndex);
    if (records) {
        // Walked exactly as attaching walks them: one per index entry, each
        // whole, named, aligned and listed in the index.
        u8* data = const_cast<u8*>(records->GetData());
        const u32 size = records->GetSize();
        u32 pos = 0;
        for (u32 i = 0; i < found.mNumIndex; ++i) {
            const u32 at = recordsAt + pos;
            // pos moves on only by a length already found to fit, so size - pos never wraps.
            if (size - pos < TextureInfo::kStoredFixedSize) return fault->Set(at, "texture record %u runs past its chunk", i);
            if (!Aligned4(data + pos)) return fault->Set(at, "texture record %u is not 4-byte aligned", i);
            // The length is a signed byte, so a stored 0x80 reads as -128 and fails the lower
            // bound, as 0 does.
            const s8 n = s8(data[pos + 88]);
            if (n < 1 || u32(n) > sizeof(TextureInfo::mName)) return fault->Set(at + 88, "texture record %u name length %d out of range", i, n);
            if (TextureInfo::StoredSize(u32(n)) > size - pos) return fault->Set(at, "texture record %u name runs past its chunk", i);
            // The length includes the terminator: for n = 5 it must be the fifth byte of the name.
            // Later code prints and copies the name as a C string.
            if (data[pos + TextureInfo::kStoredFixedSize + u32(n) - 1] != '\0')
                return fault->Set(at + 89, "texture record %u name is not terminated", i);
            const u32 hash = Read32(data + pos + 12);
            bool listed = false;
            // Attaching files the record under its index entry. A record without one could not be
            // found by hash, nor reached when data is assigned, as that walks the index.
            for (u32 k = 0; k < found.mNumIndex && !listed; ++k) listed = found.mIndex[k].mNameHash == hash;
            if (!listed) return fault->Set(at + 12, "texture record %u hash 0x%08X is not in the index", i, hash);
            if (found.mPlatInfo) {
                const TextureInfo* t = reinterpret_cast<const TextureInfo*>(data + pos);
                if (!CheckTexels(t, found.mPlatInfo[i], at, fault)) return false;
            }
            pos += TextureInfo::StoredSize(u32(n));
        }
        found.mRecords = data;
    } else if (found.mNumIndex != 0 && found.mNumPlatInfo != 0) {
        // Parameter records have nothing to describe without textures. An index alone is accepted,
        // and its entries stay empty.
        return fault->Set(hcOffset, "parameter records without texture records");
    }
    if (parts) *parts = found;
    return true;
}

struct DataParts {
    TextureDataHeader* mHeader = nullptr;
    bChunk* mDataChunk = nullptr;
};

// Goes by position, not by chunk ID: the first child is the data header and the third holds the
// data. The second only has to be present, and any after the third are merely checked to fit.
bool CheckDataContainer(const bChunk* dc, u32 dcOffset, DataFault* fault, DataParts* parts) {
    DataParts found;
    int n = 0;
    bool ok = ForEachChild(dc, dcOffset, fault, [&](Child c) {
        if (n == 0) {
            if (c.mChunk->GetSize() < sizeof(TextureDataHeader))
                return fault->Set(c.mOffset + 8, "data header shorter than %u bytes", unsigned(sizeof(TextureDataHeader)));
            if (!Aligned4(c.mChunk->GetData())) return fault->Set(c.mOffset + 8, "data header is not 4-byte aligned");
            found.mHeader = reinterpret_cast<TextureDataHeader*>(const_cast<u8*>(c.mChunk->GetData()));
        } else if (n == 2) {
            found.mDataChunk = const_cast<bChunk*>(c.mChunk);
            const uintptr_t start = reinterpret_cast<uintptr_t>(c.mChunk->GetData());
            const uintptr_t rounded = (start + TexturePackData::kDataAlignment - 1) & ~uintptr_t(TexturePackData::kDataAlignment - 1);
            // The data begins at the next aligned address. If the padding alone exceeded the
            // chunk, the size that DataStart computes would wrap.
            if (rounded - start > c.mChunk->GetSize())
                return fault->Set(c.mOffset + 8, "data chunk shorter than its alignment");
        }
        ++n;
        return true;
    });
    if (!ok) return false;
    if (n < 3) return fault->Set(dcOffset, "data container has %d children, 3 needed", n);
    if (parts) *parts = found;
    return true;
}

// Repeats the rounding of CheckDataContainer and relies on its having passed. Were the alignment
// 32, a chunk whose data starts at 0x1004 would begin at 0x1020 and lose 28 bytes of its size.
u8* DataStart(bChunk* dataChunk, u32* size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(dataChunk->GetData());
    const uintptr_t rounded = (start + TexturePackData::kDataAlignment - 1) & ~uintptr_t(TexturePackData::kDataAlignment - 1);
    *size = dataChunk->GetSize() - u32(rounded - start);
    return reinterpret_cast<u8*>(rounded);
}

// The fault's offset counts from the chunk given here, so this must be the same chunk the check
// started from; adding the two gives the place in the bundle.
void Refuse(const bChunk* at, const DataFault& fault) {
    OSReport("%s @0x%X: texture pack refused: %s\n", bChunkLoadingBundleName(),
             unsigned(bChunkLoadingBundleOffset(at) + fault.mOffset), fault.mText);
}

void RecordData(const DataParts& d) {
    if (d.mHeader->mSwapped == 0) d.mHeader->mSwapped = 1; // little-endian host: nothing to swap
    // The same header recorded twice keeps its one entry, so it cannot be claimed by two packs.
    for (int i = 0; i < sNumWaiting; ++i)
        if (sWaiting[i].mHeader == d.mHeader) return;
    if (sNumWaiting == TexturePack::kMaxPacks) {
        OSReport("%s: more than %d texture data containers waiting; one dropped\n", bChunkLoadingBundleName(),
                 TexturePack::kMaxPacks);
        return;
    }
    sWaiting[sNumWaiting++] = {d.mHeader, d.mDataChunk};
}

void ForgetData(const TextureDataHeader* header) {
    for (int i = 0; i < sNumWaiting; ++i)
        if (sWaiting[i].mHeader == header) {
            // The last entry fills the gap, so the order of waiting data is not kept. When the
            // entry is itself the last, it is only copied onto itself.
            sWaiting[i] = sWaiting[--sNumWaiting];
            return;
        }
}

// Compares header addresses and does not read the header's mPack field, because a header that got
// no pack never had that field written.
TexturePack* FindLivePack(const TexturePackHeader* header) {
    for (TexturePack* p = TexturePackList.GetHead(); p != TexturePackList.EndOfList(); p = p->GetNext())
        if (p->GetHeader() == header) return p;
    return nullptr;
}

// Makes the pack and ties it to the header. The parts must come from a passed
// CheckHeaderContainer, as nothing is tested again here. No texture has data yet when this
// returns; that takes AssignTextureData.
TexturePackHeader* LoadHeaderContainer(const HeaderParts& parts) {
    TexturePackHeader* h = parts.mHeader;
    char name[28], fileName[64];
    bSafeStrCpy(name, h->mName, sizeof(name)); // the fields need not be terminated
    bSafeStrCpy(fileName, h->mFileName, sizeof(fileName));
    TexturePack* pack = new TexturePack(h, int(parts.mNumIndex), name[0] ? name : "<null>",
                                        fileName[0] ? fileName : "<null>");
    if (!pack) {
        OSReport("%s: texture pack \"%s\" skipped: all %d packs in use\n", bChunkLoadingBundleName(), name,
                 TexturePack::kMaxPacks);
        return nullptr;
    }
    h->mSwapped = 1;
    h->mPack.Set(pack);
    // Must precede attaching, which looks up each record's entry through the header's index.
    h->mIndex.Set(parts.mIndex);
    // The index's texture slots are runtime state: whatever the file holds
    // there must not pass for an attached texture.
    for (u32 i = 0; i < parts.mNumIndex; ++i) parts.mIndex[i].mInfo.SetRaw(0);
    if (parts.mRecords) pack->AttachTextureTable(parts.mRecords, parts.mPlatInfo, int(parts.mNumIndex));
    // Only lists the animations. Their frames are bound later, by InitTextureAnimations, when the
    // textures have data.
    if (parts.mAnimations) LoadTextureAnimationChunks(parts.mAnimations, pack);
    return h;
}

} // namespace

void eInitTextures() {
    // Later calls return here, so each allocation of a pack can call this without a check of its
    // own.
    if (TexturePackSlotPool) return;
    TexturePackSlotPool = bNewSlotPool(int(sizeof(TexturePack)), TexturePack::kMaxPacks, "TexturePackSlotPool", 0);
    // A test fixture's heap reset takes the pool's memory: the next pack makes a new pool.
    bMemoryAddResetHookForTests(eTexturesResetForTests);
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null. That
// is how LoadHeaderContainer learns that all the slots are taken.
void* TexturePack::operator new(size_t size) noexcept {
    eInitTextures();
    if (size > size_t(TexturePackSlotPool->GetSlotSize()) || TexturePackSlotPool->IsFull()) return nullptr;
    return bOMalloc(TexturePackSlotPool);
}
void TexturePack::operator delete(void* p) {
    if (p) bFree(TexturePackSlotPool, p);
}

TexturePack::TexturePack(TexturePackHeader* header, int numTextures, const char* name, const char* fileName)
    : mNameHash(bStringHash(name)), mHeader(header), mNumTextures(numTextures) {
    bSafeStrCpy(mName, name, sizeof(mName));
    bSafeStrCpy(mFileName, fileName, sizeof(mFileName));
    // At the head, the newest pack is searched first and wins when two packs hold the same hash.
    TexturePackList.AddHead(this);
}

TexturePack::~TexturePack() {
    TexturePackList.Remove(this);
    // Handles left bound (their texture's data was never unassigned) are not
    // deleted: they belong to their holders. They wait for the texture again.
    while (!mHandles.IsEmpty()) {
        // Each round takes the head off the list, which is what ends the loop.
        eTexture* h = bNodeAs<eTexture>(mHandles.GetHead());
        h->Unlink();
        h->mInfo = nullptr;
        eTexture::UnloadedTextureList.AddTail(h);
    }
}

// A linked handle is on exactly one list: this one while its texture is not loaded,
// UserCreatedTextureList when the texture has no pack, or else the list of the texture's pack.
bList eTexture::UnloadedTextureList;
bList eTexture::UserCreatedTextureList;

eTexture& eTexture::operator=(TextureInfo* info) {
    SetNameHash(info ? info->mNameHash : 0, info);
    return *this;
}

void eTexture::Resolve(TextureInfo* hint) {
    Unlink();
    mInfo = hint ? hint : ::GetTextureInfo(mNameHash, false, false);
    if (!mInfo) UnloadedTextureList.AddTail(this);
    else if (!mInfo->mPack) UserCreatedTextureList.AddTail(this);
    else mInfo->mPack->mHandles.AddTail(this);
}

void eTexture::SetNameHash(u32 hash, TextureInfo* hint) {
    // An unchanged hash keeps the present binding, and the hint is then ignored. Hash 0 goes on
    // only if the handle is still linked, to take it off its list.
    if (hash == mNameHash && (hash != 0 || !IsLinked())) return;
    Unlink();
    mNameHash = hash;
    mInfo = nullptr;
    if (hash != 0) Resolve(hint);
}

// Gives waiting handles the texture they name. With info only handles of that hash are considered;
// without it each one is looked up in the pack.
void eTexture::NotifyTexturePackLoading(TexturePack* pack, TextureInfo* info) {
    for (bNode* n = UnloadedTextureList.GetHead(); n != UnloadedTextureList.EndOfList();) {
        eTexture* h = bNodeAs<eTexture>(n);
        // Moves on first, since Resolve takes the handle off this list.
        n = n->GetNext();
        TextureInfo* t = info ? (info->mNameHash == h->mNameHash ? info : nullptr) : pack->GetLoadedTexture(h->mNameHash);
        if (t && t->mImageData) h->Resolve(t);
    }
}

// Only the handles listed when the walk starts: a handle whose texture the
// pack still answers for (its data going, its header staying) resolves back
// onto the pack's list, at its tail, and the walk would never end.
void eTexture::NotifyTexturePackUnloading(TexturePack* pack, TextureInfo* info) {
    const bNode* last = pack->mHandles.GetTail();
    if (last == pack->mHandles.EndOfList()) return;
    for (bNode* n = pack->mHandles.GetHead(); n != pack->mHandles.EndOfList();) {
        eTexture* h = bNodeAs<eTexture>(n);
        const bool final = n == last;
        n = n->GetNext();
        // Looks through all packs again, so another pack that has the same texture loaded takes
        // the handle over; otherwise the handle goes to the waiting list.
        if (!info || h->mInfo == info) h->Resolve(nullptr);
        if (final) break;
    }
}

void eNotifyTextureLoading(TexturePack* pack, TextureInfo* info, bool loading) {
    if (loading) eTexture::NotifyTexturePackLoading(pack, info);
    else eTexture::NotifyTexturePackUnloading(pack, info);
    eSolidNotifyTextureLoading(pack, info, loading);
}

// Halves the sorted index. With five entries it tries entry 2 first, then entry 0 or 3. An empty
// pack starts with hi = -1 and returns null at once. Where a hash occurs twice, either entry may
// be the one found.
TextureIndexEntry* TexturePack::GetTextureIndexEntry(u32 hash) const {
    TextureIndexEntry* index = mHeader->mIndex.Get();
    int lo = 0, hi = mNumTextures - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const u32 h = index[mid].mNameHash;
        if (h == hash) return &index[mid];
        if (h < hash) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

// Finds an attached texture whether or not its data is there; GetLoadedTexture adds that
// condition.
TextureInfo* TexturePack::GetTexture(u32 hash) const {
    TextureIndexEntry* e = GetTextureIndexEntry(hash);
    return e ? e->mInfo.Get() : nullptr;
}

TextureInfo* TexturePack::GetLoadedTexture(u32 hash) const {
    // The table covers all packs together, so a 0 here rules the texture out without a search,
    // while any other value proves nothing about this pack.
    if (TextureLoadedTable.mBuckets[hash & 8191] == 0) return nullptr;
    TextureInfo* t = GetTexture(hash);
    // A texture that states a palette size counts as loaded only when both its image and its
    // palette have addresses.
    if (!t || !t->mImageData || (t->mPaletteSize != 0 && !t->mPaletteData)) return nullptr;
    return t;
}

void TexturePack::AttachTextureTable(u8* records, TextureInfoPlatInfo* platInfo, int count) {
    for (int i = 0; i < count; ++i) {
        TextureInfo* t = reinterpret_cast<TextureInfo*>(records);
        AttachTextureInfo(t, platInfo ? &platInfo[i] : nullptr, nullptr);
        // Records vary in length with their names, so each one's name length gives the way to the
        // next. The check on loading made sure that this walk stays inside the chunk.
        records += TextureInfo::StoredSize(u32(t->mNameLength));
    }
}

void TexturePack::UnattachTextureTable(u8* records, int count) {
    for (int i = 0; i < count; ++i) {
        TextureInfo* t = reinterpret_cast<TextureInfo*>(records);
        UnattachTextureInfo(t, nullptr);
        records += TextureInfo::StoredSize(u32(t->mNameLength));
    }
}

// Files the record under its index entry and makes it look unloaded, whatever addresses the file
// held. The entry may be passed in to save the search.
void TexturePack::AttachTextureInfo(TextureInfo* info, TextureInfoPlatInfo* platInfo, TextureIndexEntry* entry) {
    if (!entry) entry = GetTextureIndexEntry(info->mNameHash);
    if (entry) {
        entry->mInfo.Set(info);
        BucketUp(info->mNameHash);
    }
    info->mPack.Set(this);
    info->mImageData.SetRaw(0);
    info->mPaletteData.SetRaw(0);
    if (platInfo) {
        info->mPlatInfo.Set(platInfo);
        platInfo->mBucket.SetRaw(0); // a runtime word: whatever the file holds there is no bucket
    } else {
        info->mPlatInfo.SetRaw(0);
    }
    // The most recently attached texture with this hash becomes the default.
    if (info->mNameHash == TexturePackData::kDefaultTextureHash) DefaultTextureInfo = info;
    eDirtyTextures = 1;
}

void TexturePack::UnattachTextureInfo(TextureInfo* info, TextureIndexEntry* entry) {
    if (!entry) entry = GetTextureIndexEntry(info->mNameHash);
    // Only a record that its entry still points to is counted down, so detaching one that another
    // record has replaced leaves the other findable.
    if (entry && entry->mInfo.Get() == info) {
        entry->mInfo.SetRaw(0);
        BucketDown(info->mNameHash);
    }
    if (DefaultTextureInfo == info) DefaultTextureInfo = nullptr;
    info->mPack.SetRaw(0);
    eDirtyTextures = 1;
}

// Gives addresses to every attached texture whose bytes lie in the range and returns how many were
// set up. With dataOffset 0x1000 and dataSize 0x800, an image at 0x1200 of 0x400 bytes ends at
// 0x1600, inside the limit of 0x1800, and gets data + 0x200. The caller keeps the bytes in place
// until UnAssignTextureData.
int TexturePack::AssignTextureData(u8* data, u32 dataOffset, u32 dataSize) {
    // Summed in 64 bits, because an offset plus a size near the 32-bit limit would wrap to a small
    // end and pass the tests below.
    const u64 end = u64(dataOffset) + dataSize;
    int setUp = 0;
    TextureInfo* last = nullptr;
    TextureIndexEntry* index = mHeader->mIndex.Get();
    for (int i = 0; i < mNumTextures; ++i) {
        TextureInfo* t = index[i].mInfo.Get();
        if (!t) continue;
        bool touched = false;
        // A texture's bytes are handed out only when all of them lie in the
        // range: a record pointing past the data would have the graphics
        // processor read beyond it.
        if (t->mImageSize != 0 && t->mImageOffset >= dataOffset && t->mImageOffset < end) {
            if (u64(t->mImageOffset) + t->mImageSize <= end) {
                t->mImageData.Set(data + (t->mImageOffset - dataOffset));
                touched = true;
            } else {
                OSReport("%s: texture \"%.35s\" image runs past its pack's data; left unloaded\n", mFileName, t->mName);
            }
        }
        if (t->mPaletteSize != 0 && t->mPaletteOffset != TexturePackData::kNoPalette && t->mPaletteOffset >= dataOffset &&
            t->mPaletteOffset < end) {
            if (u64(t->mPaletteOffset) + t->mPaletteSize <= end) {
                t->mPaletteData.Set(data + (t->mPaletteOffset - dataOffset));
                touched = true;
            } else {
                OSReport("%s: texture \"%.35s\" palette runs past its pack's data; left unloaded\n", mFileName, t->mName);
            }
        }
        // A palette that arrives after its image also leads here, and the texture is set up again
        // with both.
        if (touched && t->mImageData) {
            TextureInfoPlatInterface::Init(t);
            ++setUp;
            last = t;
            // A default that gave way with its bytes (streamed out) stands in again.
            if (t->mNameHash == TexturePackData::kDefaultTextureHash && !DefaultTextureInfo) DefaultTextureInfo = t;
        }
    }
    // Sent after all addresses are set, because the handles look for textures with data. One
    // texture is named by itself; for none or several, null stands for the whole pack.
    eNotifyTextureLoading(this, setUp == 1 ? last : nullptr, true);
    eDirtyTextures = 1;
    return setUp;
}

// Takes away the addresses of images and palettes that start in the range, but leaves the textures
// attached, so their data can be assigned again later.
void TexturePack::UnAssignTextureData(u32 dataOffset, u32 dataSize) {
    const u64 end = u64(dataOffset) + dataSize;
    TextureIndexEntry* index = mHeader->mIndex.Get();
    for (int i = 0; i < mNumTextures; ++i) {
        TextureInfo* t = index[i].mInfo.Get();
        if (!t) continue;
        if (t->mImageOffset >= dataOffset && t->mImageOffset < end) t->mImageData.SetRaw(0);
        if (t->mPaletteOffset != TexturePackData::kNoPalette && t->mPaletteOffset >= dataOffset && t->mPaletteOffset < end)
            t->mPaletteData.SetRaw(0);
        // The default gives way before the notice below: the solids re-point
        // the textures leaving to the default, and one that is itself leaving
        // would be left in their tables once the pack's memory goes.
        if (t == DefaultTextureInfo && !t->mImageData) DefaultTextureInfo = nullptr;
    }
    // Follows the clearing, so that handles looking their texture up again no longer find the one
    // that is leaving.
    eNotifyTextureLoading(this, nullptr, false);
    eDirtyTextures = 1;
}

namespace {

// The pack chunk's two containers, each checked on its own: a header that is
// refused leaves good data waiting for a later header, as a lone data
// container would.
struct PackParts {
    bool mHeaderOk = false, mDataOk = false;
    HeaderParts mHeader;
    DataParts mData;
};

// Returns false only when the pack's own children are malformed or doubled. Whether each container
// passed is told by the two flags, so a true result does not mean that either is usable. The
// unloader passes report as false, which keeps a refusal from being printed twice.
bool SplitPack(const bChunk* pack, PackParts* parts, bool report) {
    DataFault fault;
    const bChunk *hc = nullptr, *dc = nullptr;
    u32 hcAt = 0, dcAt = 0;
    bool ok = ForEachChild(pack, 0, &fault, [&](Child c) {
        if (c.mChunk->GetID() == TexturePackData::kChunkHeaderContainer) {
            if (hc) return fault.Set(c.mOffset, "second header container");
            hc = c.mChunk, hcAt = c.mOffset;
        } else if (c.mChunk->GetID() == TexturePackData::kChunkDataContainer) {
            if (dc) return fault.Set(c.mOffset, "second data container");
            dc = c.mChunk, dcAt = c.mOffset;
        }
        return true;
    });
    if (!ok) {
        if (report) Refuse(pack, fault);
        return false;
    }
    if (dc) {
        parts->mDataOk = CheckDataContainer(dc, dcAt, &fault, &parts->mData);
        if (!parts->mDataOk && report) Refuse(pack, fault);
    }
    if (hc) {
        parts->mHeaderOk = CheckHeaderContainer(hc, hcAt, &fault, &parts->mHeader);
        if (!parts->mHeaderOk && report) Refuse(pack, fault);
    }
    return true;
}

} // namespace

// Returns 1 when the chunk is dealt with, refused ones included, and 0 for an ID it does not
// handle.
int LoaderTexturePack(bChunk* chunk) {
    const u32 id = chunk->GetID();
    if (id == TexturePackData::kChunkDataContainer) {
        DataFault fault;
        DataParts d;
        if (!CheckDataContainer(chunk, 0, &fault, &d)) Refuse(chunk, fault);
        else RecordData(d);
        return 1;
    }
    if (id == TexturePackData::kChunkUnused) return 1; // its content is unknown; taking it keeps the walk going
    if (id != TexturePackData::kChunkPack) return 0;
    PackParts parts;
    if (!SplitPack(chunk, &parts, true)) return 1;
    // The pack's own data goes through the waiting list too, so the search below treats it just
    // like data that came earlier in a chunk of its own.
    if (parts.mDataOk) RecordData(parts.mData);
    if (!parts.mHeaderOk) return 1;
    TexturePackHeader* h = LoadHeaderContainer(parts.mHeader);
    if (!h) return 1;
    for (int i = 0; i < sNumWaiting; ++i) {
        // The first waiting data with the header's key is taken; if there is none, the pack stays
        // attached without data.
        if (sWaiting[i].mHeader->mDataKey != h->mDataKey) continue;
        u32 size;
        u8* start = DataStart(sWaiting[i].mDataChunk, &size);
        TexturePack* pack = h->mPack.Get();
        // Comes before InitTextureAnimations, which finds frames through GetLoadedTexture and
        // saves the addresses set here.
        pack->AssignTextureData(start, 0, size);
        pack->SetDataSize(size);
        InitTextureAnimations(pack);
        // The last entry moves into this place without being looked at, which is fine because the
        // loop ends here.
        sWaiting[i] = sWaiting[--sNumWaiting];
        break;
    }
    return 1;
}

// Runs the same checks again to find the parts that were loaded, then undoes the load in reverse.
// The addresses go while the textures are still attached, so that handles and solids can let go of
// them, and the records are detached while the pack and its index can still be searched.
int UnloaderTexturePack(bChunk* chunk) {
    const u32 id = chunk->GetID();
    if (id == TexturePackData::kChunkDataContainer) {
        DataFault fault;
        DataParts d;
        if (CheckDataContainer(chunk, 0, &fault, &d)) ForgetData(d.mHeader);
        return 1;
    }
    if (id == TexturePackData::kChunkUnused) return 1;
    if (id != TexturePackData::kChunkPack) return 0;
    PackParts parts;
    if (!SplitPack(chunk, &parts, false)) return 1; // refused at load: nothing was made
    if (parts.mDataOk) ForgetData(parts.mData.mHeader); // unclaimed data leaves with its bundle
    if (!parts.mHeaderOk) return 1;
    TexturePack* pack = FindLivePack(parts.mHeader.mHeader);
    if (!pack) return 1;
    if (parts.mHeader.mAnimations) UnloadTextureAnimationChunks(parts.mHeader.mAnimations);
    pack->UnAssignTextureData(0, pack->GetDataSize());
    if (parts.mHeader.mRecords) pack->UnattachTextureTable(parts.mHeader.mRecords, int(parts.mHeader.mNumIndex));
    delete pack;
    // The header outlives the pack in the bundle's memory; a second unload through
    // UnloadTextureHeaderContainer then finds null and returns.
    parts.mHeader.mHeader->mPack.SetRaw(0);
    return 1;
}

int CountWaitingTextureData() { return sNumWaiting; }

// Searches the packs, then the render targets, then eGetOtherGlimmorTexture, and last of all the
// default if it is allowed. With defaultAllowed the result is never null. Hash 0 names no texture
// and goes straight to that last step. includeUnloaded also accepts pack textures that have no
// data.
TextureInfo* GetTextureInfo(u32 nameHash, bool defaultAllowed, bool includeUnloaded) {
    if (nameHash != 0) {
        for (TexturePack* p = TexturePackList.GetHead(); p != TexturePackList.EndOfList(); p = p->GetNext()) {
            // Ends the search of all packs, not just of this one, since the table counts for all
            // of them.
            if (TextureLoadedTable.mBuckets[nameHash & 8191] == 0) break;
            TextureInfo* t = includeUnloaded ? p->GetTexture(nameHash) : p->GetLoadedTexture(nameHash);
            if (t) {
                // The pack moves to the head so that the next lookups find it sooner. Changing the
                // list inside the walk does no harm because the function returns right after.
                TexturePackList.Remove(p);
                TexturePackList.AddHead(p);
                t->mUsed = 1;
                return t;
            }
        }
    }
    if (nameHash != 0) {
        for (int i = 0; i < kNumRenderTargets; ++i) {
            TextureInfo* t = RenderTargets[i].mTexture;
            if (t && t->mNameHash == nameHash) return t;
        }
        if (TextureInfo* t = eGetOtherGlimmorTexture(nameHash)) return t;
    }
    if (!defaultAllowed) return nullptr;
    return DefaultTextureInfo ? DefaultTextureInfo : BuiltInDefault();
}

// A run-time texture: its record and parameter record in one heap block
// (the record's pointer slot needs both below 4 GB).
TextureInfo* eCreateTextureInfo() {
    // mInfo has to stay the first member: eDestroyTextureInfo frees the block by the record's
    // address.
    struct Made {
        TextureInfo mInfo;
        TextureInfoPlatInfo mPlat;
    };
    Made* m = static_cast<Made*>(bMalloc(int(sizeof(Made)), 0x40));
    // Leaves mPack null, which is how eTexture::Resolve tells a run-time texture from one in a
    // pack.
    std::memset(m, 0, sizeof(Made));
    m->mInfo.mPlatInfo.Set(&m->mPlat);
    m->mInfo.mPaletteOffset = TexturePackData::kNoPalette;
    return &m->mInfo;
}

// Only for records from eCreateTextureInfo. Those of a pack lie inside a bundle's chunk and are no
// heap blocks of their own.
void eDestroyTextureInfo(TextureInfo* info) {
    if (info) bFree(info);
}

// The name is not copied: it lies in the texture's record and lasts only as long as that does.
// Textures without data are found too.
const char* eGetTextureName(u32 nameHash) {
    TextureInfo* t = GetTextureInfo(nameHash, false, true);
    return t ? t->mName : nullptr;
}

namespace {
// Three chunk IDs share one pair of functions, which tell them apart by the chunk's ID.
bChunkLoader sPackLoader(TexturePackData::kChunkPack, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader sDataLoader(TexturePackData::kChunkDataContainer, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader sUnusedLoader(TexturePackData::kChunkUnused, LoaderTexturePack, UnloaderTexturePack);
// Takes the chunk and does nothing with it, for loading and unloading alike.
int TexturePageLoader(bChunk*) { return 1; }
bChunkLoader sPageLoader(TexturePackData::kChunkTexturePage, TexturePageLoader, TexturePageLoader);
} // namespace

// Applies the loader's checks without making a pack or changing the chunk. Unlike the loader, it
// stops at the first fault in either container, and it accepts a pack with neither.
bool CheckTexturePackChunk(const bChunk* pack, DataFault* fault) {
    if (pack->GetID() != TexturePackData::kChunkPack) return fault->Set(0, "not a texture pack chunk");
    int headers = 0, datas = 0;
    return ForEachChild(pack, 0, fault, [&](Child c) {
        if (c.mChunk->GetID() == TexturePackData::kChunkHeaderContainer) {
            if (++headers > 1) return fault->Set(c.mOffset, "second header container");
            return CheckHeaderContainer(c.mChunk, c.mOffset, fault, nullptr);
        }
        if (c.mChunk->GetID() == TexturePackData::kChunkDataContainer) {
            if (++datas > 1) return fault->Set(c.mOffset, "second data container");
            return CheckDataContainer(c.mChunk, c.mOffset, fault, nullptr);
        }
        return true;
    });
}

// Makes a pack from a header container alone and looks at no waiting data; assigning the data is
// left to the caller. Fault offsets count from the container, which is why the check starts at 0.
TexturePackHeader* LoadTextureHeaderContainer(bChunk* container, DataFault* fault) {
    if (container->GetID() != TexturePackData::kChunkHeaderContainer)
        return SetDataFault(fault, 0, "header chunk 0x%08X is no texture pack header", container->GetID()), nullptr;
    HeaderParts parts;
    if (!CheckHeaderContainer(container, 0, fault, &parts)) return nullptr;
    TexturePackHeader* h = LoadHeaderContainer(parts);
    if (!h) fault->Set(0, "all %d texture packs in use", TexturePack::kMaxPacks);
    return h;
}

// Works from the header alone, without the chunk's other parts. Animations are therefore found by
// their pack and textures by the index, whose empty entries are skipped. A header whose pack is
// already gone is left as it is.
void UnloadTextureHeaderContainer(TexturePackHeader* header) {
    TexturePack* pack = header->mPack.Get();
    if (!pack) return;
    UnloadTextureAnimationsOfPack(pack);
    // A size of 0 means that no data range was recorded for the pack, so there is none to take
    // back.
    if (pack->GetDataSize() != 0) pack->UnAssignTextureData(0, pack->GetDataSize());
    TextureIndexEntry* index = header->mIndex.Get();
    for (int i = 0; i < pack->GetNumTextures(); ++i)
        if (TextureInfo* t = index[i].mInfo.Get()) pack->UnattachTextureInfo(t, &index[i]);
    delete pack;
    header->mPack.SetRaw(0);
}

bool CheckTextureTexels(const TextureInfo* t, const TextureInfoPlatInfo& plat, u32 at, DataFault* fault) {
    return CheckTexels(t, plat, at, fault);
}

void eTexturesResetForTests() {
    // With the pointer null, eInitTextures makes a new pool for the next pack.
    TexturePackSlotPool = nullptr; // its memory goes with the heap reset
    DefaultTextureInfo = nullptr;
}
