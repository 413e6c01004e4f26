// The skin region database: per car type, where on the skin texture its
// regions lie and which vinyls each livery places in them. One memory image,
// used in place, with one-entry caches for the repeated queries of one car.
#pragma once
#include "cars/skins/vinyl_format.h"
#include "cars/skins/vinyl_transform.h"

struct bChunk;

namespace VinylSystem {

class SkinRegionDatabase {
public:
    // The quad of the whole skin.
    static const Quad m_sBaseRegionQuad;

    void Reset(); // empty, caches cleared
    // False (and the database empty) for a wrong magic, a size that is not the
    // blocks' sum or a range or index outside its table; the fault is reported.
    bool LoadMemoryImage(void* data, u32 size);
    void EndianSwap();

    const SkinTableEntry* GetSkinEntry(u32 skin);
    const LayoutTableEntry* GetLayoutEntry(u32 skin, u32 layout);
    const LiveryTableEntry* GetLiveryEntry(u32 skin, u32 livery);
    const RegionTableEntry* GetRegionEntry(u32 skin, u32 layout, u32 region);
    bool GetSkinScale(u32 skin, bVector2& out);
    int GetNumRegions(u32 skin, u32 layout);
    // False for an absent layout or an index outside [0, GetNumRegions).
    bool GetRegion(u32 skin, u32 layout, int index, u32& regionKey, Quad& out);
    bool GetLiveryVinyl(u32 skin, u32 livery, u32& vinylHash);
    int GetNumPlacements(u32 skin, u32 livery);
    // False for an absent livery, an index outside [0, GetNumPlacements) or a
    // region absent from the livery's layout.
    bool GetPlacement(u32 skin, u32 livery, int index, u32& regionKey, u32& vinylHash, Quad& out);

    const void* Image() const { return mImage; }

private:
    const void* mImage = nullptr; // the loaded chunk's payload, null when empty
    SkinTableEntry* mSkins = nullptr;
    u32 mNumSkins = 0;
    LayoutTableEntry* mLayouts = nullptr;
    u32 mNumLayouts = 0;
    RegionTableEntry* mRegions = nullptr;
    u32 mNumRegions = 0;
    u32* mRegionIndices = nullptr;
    LiveryTableEntry* mLiveries = nullptr;
    u32 mNumLiveries = 0;
    PlacementTableEntry* mPlacements = nullptr;
    u32 mNumPlacements = 0;
    u32* mPlacementIndices = nullptr;

    bool mSkinCached = false;
    u32 mCachedSkin = 0;
    const SkinTableEntry* mCachedSkinEntry = nullptr;
    bool mLayoutCached = false;
    u32 mCachedLayoutSkin = 0, mCachedLayout = 0;
    const LayoutTableEntry* mCachedLayoutEntry = nullptr;
    bool mLiveryCached = false;
    u32 mCachedLiverySkin = 0, mCachedLivery = 0;
    const LiveryTableEntry* mCachedLiveryEntry = nullptr;
};

} // namespace VinylSystem

extern VinylSystem::SkinRegionDatabase TheSkinRegionDatabase;

int SkinRegionDatabaseLoader(bChunk* chunk);   // 1 for id 0x3CE12
int SkinRegionDatabaseUnloader(bChunk* chunk);
