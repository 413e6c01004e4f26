// The skin region database's loader and lookups. The image is accepted only
// when its blocks add up to the payload exactly and every range and index
// stays inside its table, so the lookups never leave the image.
#include "cars/skins/skin_region_db.h"

#include "cars/skins/vinyl_data.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/endian.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

// Turns one chunk payload into tables that are read in place, then answers queries by skin,
// layout, livery and region key. The chunk loader hands the payload to LoadMemoryImage, which sets
// the table pointers after the checks pass, and EndianSwap then converts the records. Lookups go
// downwards: a skin entry gives the ranges of its layouts and liveries, a layout gives a range of
// regions, and a livery gives a range of placements whose region keys are resolved through the
// livery's own layout. Returned entries point into the payload, so they last until the chunk is
// unloaded or another image is loaded.
VinylSystem::SkinRegionDatabase TheSkinRegionDatabase;

namespace VinylSystem {

const Quad SkinRegionDatabase::m_sBaseRegionQuad(bVector2(0.5f, 0.5f), 1.0f, 1.0f, 0.0f);

namespace {

// Formats the reason and reports it with a position; the emptying itself was done by the Reset at
// the start of LoadMemoryImage. The position must lie inside the image, because outside a bundle
// the offset is its distance from the base.
void RefuseRegionDb(const void* base, const void* at, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void RefuseRegionDb(const void* base, const void* at, const char* fmt, ...) {
    char text[160];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(text, int(sizeof text), fmt, args);
    va_end(args);
    const char* bundle = bChunkLoadingBundleName();
    const bool inBundle = bundle != nullptr && bundle[0] != '\0';
    // Outside a bundle load the offset counts from the image's start.
    const unsigned offset = inBundle ? bChunkLoadingBundleOffset(at)
                                     : unsigned(static_cast<const u8*>(at) - static_cast<const u8*>(base));
    OSReport("%s @0x%X: skin region database: %s; database emptied\n", inBundle ? bundle : "skin region image", offset,
             text);
}

// Checks a half-open range. With a count of 5, [5, 5) passes as an empty range at the end, while
// [3, 2) and [2, 6) fail. Once this holds, end - first can't wrap below zero, which the count and
// index tests in the lookups rely on.
bool RangeOk(u32 first, u32 end, u32 count) { return first <= end && end <= count; }

} // namespace

// Assigning a fresh object clears the cache flags along with the tables; a cached entry left
// behind would still point into the previous image. The payload isn't freed, as the database
// doesn't own it.
void SkinRegionDatabase::Reset() { *this = SkinRegionDatabase(); }

bool SkinRegionDatabase::LoadMemoryImage(void* data, u32 size) {
    // Emptying first means that every refusal below can simply return: the members are not touched
    // again until all checks have passed.
    Reset();
    const u8* base = static_cast<const u8*>(data);
    // The records are 32-bit words used where they lie, so the payload must start on a 4-byte
    // boundary.
    if (size < sizeof(SkinRegionHeader) || (reinterpret_cast<uintptr_t>(data) & 3) != 0) {
        RefuseRegionDb(base, base, "image of %u bytes is shorter than its header or not 4-byte aligned", size);
        return false;
    }
    SkinRegionHeader h;
    std::memcpy(&h, data, sizeof h); // a swapped copy: the file's header stays as stored
    bPlatEndianSwap(&h);
    if (h.mMagic != kSkinRegionMagic) {
        RefuseRegionDb(base, base, "magic 0x%08X is not 0x%08X", h.mMagic, kSkinRegionMagic);
        return false;
    }
    // Summed in 64 bits so that huge counts can't wrap round to a matching size: 0x40000000
    // placements need 2^32 bytes for their index words alone, which would be 0 in 32 bits. The + 4
    // is the index word that goes with each region and each placement.
    const u64 need = sizeof h + u64(h.mNumSkins) * sizeof(SkinTableEntry) + u64(h.mNumLayouts) * sizeof(LayoutTableEntry) +
                     u64(h.mNumRegions) * (sizeof(RegionTableEntry) + 4) + u64(h.mNumLiveries) * sizeof(LiveryTableEntry) +
                     u64(h.mNumPlacements) * (sizeof(PlacementTableEntry) + 4);
    if (need != size) {
        RefuseRegionDb(base, base, "blocks need %llu bytes, the image holds %u", static_cast<unsigned long long>(need), size);
        return false;
    }
    u8* at = static_cast<u8*>(data) + sizeof h;
    // Hands out consecutive blocks, so the order of the calls below is the order of the blocks in
    // the image. The exact size test above is what keeps the last block inside the payload.
    auto take = [&](u32 count, u32 recordSize) {
        u8* p = at;
        at += u64(count) * recordSize;
        return p;
    };
    SkinTableEntry* skins = reinterpret_cast<SkinTableEntry*>(take(h.mNumSkins, sizeof(SkinTableEntry)));
    LayoutTableEntry* layouts = reinterpret_cast<LayoutTableEntry*>(take(h.mNumLayouts, sizeof(LayoutTableEntry)));
    RegionTableEntry* regions = reinterpret_cast<RegionTableEntry*>(take(h.mNumRegions, sizeof(RegionTableEntry)));
    u32* regionIndices = reinterpret_cast<u32*>(take(h.mNumRegions, 4));
    LiveryTableEntry* liveries = reinterpret_cast<LiveryTableEntry*>(take(h.mNumLiveries, sizeof(LiveryTableEntry)));
    PlacementTableEntry* placements = reinterpret_cast<PlacementTableEntry*>(take(h.mNumPlacements, sizeof(PlacementTableEntry)));
    u32* placementIndices = reinterpret_cast<u32*>(take(h.mNumPlacements, 4));

    // Ranges and indexes, so that no lookup leaves its table.
    for (u32 i = 0; i < h.mNumSkins; ++i) {
        const SkinTableEntry& s = skins[i];
        if (!RangeOk(s.mFirstLayout, s.mLayoutEnd, h.mNumLayouts) || !RangeOk(s.mFirstLivery, s.mLiveryEnd, h.mNumLiveries)) {
            RefuseRegionDb(base, &s, "skin %u has layouts [%u, %u) of %u or liveries [%u, %u) of %u", i, s.mFirstLayout,
                   s.mLayoutEnd, h.mNumLayouts, s.mFirstLivery, s.mLiveryEnd, h.mNumLiveries);
            return false;
        }
    }
    for (u32 i = 0; i < h.mNumLayouts; ++i) {
        if (!RangeOk(layouts[i].mFirstRegion, layouts[i].mRegionEnd, h.mNumRegions)) {
            RefuseRegionDb(base, &layouts[i], "layout %u has regions [%u, %u) of %u", i, layouts[i].mFirstRegion,
                   layouts[i].mRegionEnd, h.mNumRegions);
            return false;
        }
    }
    for (u32 i = 0; i < h.mNumLiveries; ++i) {
        if (!RangeOk(liveries[i].mFirstPlacement, liveries[i].mPlacementEnd, h.mNumPlacements)) {
            RefuseRegionDb(base, &liveries[i], "livery %u has placements [%u, %u) of %u", i, liveries[i].mFirstPlacement,
                   liveries[i].mPlacementEnd, h.mNumPlacements);
            return false;
        }
    }
    // A region index counts from the start of the whole region table, not from its layout's first
    // region, so it is tested against the total.
    for (u32 i = 0; i < h.mNumRegions; ++i) {
        if (regionIndices[i] >= h.mNumRegions) {
            RefuseRegionDb(base, &regionIndices[i], "region index %u is %u, beyond %u regions", i, regionIndices[i], h.mNumRegions);
            return false;
        }
    }
    for (u32 i = 0; i < h.mNumPlacements; ++i) {
        if (placementIndices[i] >= h.mNumPlacements) {
            RefuseRegionDb(base, &placementIndices[i], "placement index %u is %u, beyond %u placements", i, placementIndices[i],
                   h.mNumPlacements);
            return false;
        }
    }
    // From here the image is accepted. The stored address also lets the unloader recognise which
    // chunk the database is using.
    mImage = data;
    mSkins = skins, mNumSkins = h.mNumSkins;
    mLayouts = layouts, mNumLayouts = h.mNumLayouts;
    mRegions = regions, mNumRegions = h.mNumRegions;
    mRegionIndices = regionIndices;
    mLiveries = liveries, mNumLiveries = h.mNumLiveries;
    mPlacements = placements, mNumPlacements = h.mNumPlacements;
    mPlacementIndices = placementIndices;
    return true;
}

void SkinRegionDatabase::EndianSwap() {
    // Every field of every record is a 32-bit word; on this host the file order is the platform's.
    u32* words = mSkins != nullptr ? reinterpret_cast<u32*>(mSkins) : nullptr;
    if (words == nullptr) return;
    // Treats the blocks from the skins onwards as one run of words, which works because they are
    // packed without gaps and the order of the blocks doesn't matter. The header is left out. A
    // second call undoes the first.
    const u32 n = (mNumSkins * sizeof(SkinTableEntry) + mNumLayouts * sizeof(LayoutTableEntry) +
                   mNumRegions * (sizeof(RegionTableEntry) + 4) + mNumLiveries * sizeof(LiveryTableEntry) +
                   mNumPlacements * (sizeof(PlacementTableEntry) + 4)) / 4;
    for (u32 i = 0; i < n; ++i) bPlatEndianSwap(&words[i]);
}

// Remembers the last answer, including a null one, so repeated queries for an absent skin don't
// search again. A separate flag marks the cache as filled because any key, 0 included, may be
// asked for.
const SkinTableEntry* SkinRegionDatabase::GetSkinEntry(u32 skin) {
    if (mSkinCached && mCachedSkin == skin) return mCachedSkinEntry;
    mSkinCached = true;
    mCachedSkin = skin;
    mCachedSkinEntry = FindInSortedTable(mSkins, 0, int(mNumSkins), skin);
    return mCachedSkinEntry;
}

const LayoutTableEntry* SkinRegionDatabase::GetLayoutEntry(u32 skin, u32 layout) {
    if (mLayoutCached && mCachedLayoutSkin == skin && mCachedLayout == layout) return mCachedLayoutEntry;
    const SkinTableEntry* s = GetSkinEntry(skin);
    mLayoutCached = true;
    mCachedLayoutSkin = skin, mCachedLayout = layout;
    // Searches just this skin's slice of the table, so the same layout key may occur under several
    // skins. The search relies on each slice being sorted by key.
    mCachedLayoutEntry = s ? FindInSortedTable(mLayouts, int(s->mFirstLayout), int(s->mLayoutEnd), layout) : nullptr;
    return mCachedLayoutEntry;
}

const LiveryTableEntry* SkinRegionDatabase::GetLiveryEntry(u32 skin, u32 livery) {
    if (mLiveryCached && mCachedLiverySkin == skin && mCachedLivery == livery) return mCachedLiveryEntry;
    const SkinTableEntry* s = GetSkinEntry(skin);
    mLiveryCached = true;
    mCachedLiverySkin = skin, mCachedLivery = livery;
    mCachedLiveryEntry = s ? FindInSortedTable(mLiveries, int(s->mFirstLivery), int(s->mLiveryEnd), livery) : nullptr;
    return mCachedLiveryEntry;
}

const RegionTableEntry* SkinRegionDatabase::GetRegionEntry(u32 skin, u32 layout, u32 region) {
    const LayoutTableEntry* l = GetLayoutEntry(skin, layout);
    return l ? FindInSortedTable(mRegions, int(l->mFirstRegion), int(l->mRegionEnd), region) : nullptr;
}

bool SkinRegionDatabase::GetSkinScale(u32 skin, bVector2& out) {
    const SkinTableEntry* s = GetSkinEntry(skin);
    // An absent skin still gets a usable scale of 1 by 1; the result tells the two cases apart.
    out = s ? bVector2(s->mScaleX, s->mScaleY) : bVector2(1.0f, 1.0f);
    return s != nullptr;
}

int SkinRegionDatabase::GetNumRegions(u32 skin, u32 layout) {
    const LayoutTableEntry* l = GetLayoutEntry(skin, layout);
    return l ? int(l->mRegionEnd - l->mFirstRegion) : 0;
}

namespace {
Quad QuadOf(const RegionTableEntry& r) { return Quad(bVector2(r.mCentreX, r.mCentreY), r.mSizeX, r.mSizeY, r.mRotation); }
} // namespace

bool SkinRegionDatabase::GetRegion(u32 skin, u32 layout, int index, u32& regionKey, Quad& out) {
    const LayoutTableEntry* l = GetLayoutEntry(skin, layout);
    if (l == nullptr || index < 0 || u32(index) >= l->mRegionEnd - l->mFirstRegion) return false;
    // The index goes through the index table, so regions are listed in that table's order while
    // the region table stays sorted for key searches. With a first region of 10, index 2 reads
    // slot 12, and if that holds 11 the answer is region 11.
    const RegionTableEntry& r = mRegions[mRegionIndices[l->mFirstRegion + u32(index)]];
    regionKey = r.mRegionKey;
    out = QuadOf(r);
    return true;
}

bool SkinRegionDatabase::GetLiveryVinyl(u32 skin, u32 livery, u32& vinylHash) {
    const LiveryTableEntry* l = GetLiveryEntry(skin, livery);
    if (l == nullptr) return false;
    // This may be 0 with a true result: the livery exists but has no base vinyl.
    vinylHash = l->mBaseVinyl;
    return true;
}

int SkinRegionDatabase::GetNumPlacements(u32 skin, u32 livery) {
    const LiveryTableEntry* l = GetLiveryEntry(skin, livery);
    if (l == nullptr) return 0;
    // A base vinyl counts as one extra placement ahead of the listed ones: with one, the range [4,
    // 7) gives 4, without one 3. GetPlacement numbers them the same way, so the two must change
    // together.
    return (l->mBaseVinyl != 0 ? 1 : 0) + int(l->mPlacementEnd - l->mFirstPlacement);
}

bool SkinRegionDatabase::GetPlacement(u32 skin, u32 livery, int index, u32& regionKey, u32& vinylHash, Quad& out) {
    const LiveryTableEntry* l = GetLiveryEntry(skin, livery);
    if (l == nullptr || index < 0) return false;
    // The base vinyl takes index 0 and covers the whole skin, with region key 0. The others move
    // up by one: with the range [4, 7), index 3 becomes 2 and reads slot 6, and index 4 becomes 3
    // and is refused.
    if (l->mBaseVinyl != 0) {
        if (index == 0) {
            regionKey = 0;
            vinylHash = l->mBaseVinyl;
            out = m_sBaseRegionQuad;
            return true;
        }
        --index;
    }
    if (u32(index) >= l->mPlacementEnd - l->mFirstPlacement) return false;
    const PlacementTableEntry& p = mPlacements[mPlacementIndices[l->mFirstPlacement + u32(index)]];
    const u32 layoutKey = l->mLayoutKey; // l may be the livery cache's entry; the region lookup leaves it alone
    const RegionTableEntry* r = GetRegionEntry(skin, layoutKey, p.mRegionKey);
    // GetNumPlacements counts this placement too, so a false result below that count doesn't mean
    // the list has ended. The outputs are written after this test and keep their old values on
    // failure.
    if (r == nullptr) return false;
    regionKey = p.mRegionKey;
    vinylHash = p.mVinylHash;
    out = QuadOf(*r);
    return true;
}

} // namespace VinylSystem

int SkinRegionDatabaseLoader(bChunk* chunk) {
    if (chunk->GetID() != VinylSystem::kChunkSkinRegionDatabase) return 0;
    // The swap runs once per accepted image, before any lookup can fill the caches. A refused
    // chunk still returns 1, since the id was recognised.
    if (TheSkinRegionDatabase.LoadMemoryImage(chunk->GetData(), chunk->GetSize())) TheSkinRegionDatabase.EndianSwap();
    return 1;
}

int SkinRegionDatabaseUnloader(bChunk* chunk) {
    if (chunk->GetID() != VinylSystem::kChunkSkinRegionDatabase) return 0;
    // Another image may have replaced this chunk's, or this one may have been refused; in both
    // cases the current database must stay.
    if (TheSkinRegionDatabase.Image() == chunk->GetData()) {
        // Puts the payload back into its stored order. This has to come before Reset, which clears
        // the table pointer and counts that the swap needs.
        TheSkinRegionDatabase.EndianSwap();
        TheSkinRegionDatabase.Reset();
    }
    return 1;
}

namespace {
bChunkLoader sLoaderSkinRegionDatabase(VinylSystem::kChunkSkinRegionDatabase, &SkinRegionDatabaseLoader,
                                       &SkinRegionDatabaseUnloader);
} // namespace
