// The car loader: the car pool inside the track-streaming pool, the requested
// cars with their holds, the packs and skin textures they share by name or
// hash with counts, eviction of cached cars oldest first, and the per-car
// memory budgets.
#include "cars/loading/car_loader.h"

#include "cars/data/car_part_db.h"
#include "cars/loading/car_texture_inventory.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <cstring>
#include <initializer_list>
#include <new>

CarLoader TheCarLoader;
int CarLoaderMemoryPoolNumber = -1;
int LoadedRideInfo::sNextID = 0;

namespace {

constexpr int kStreamingPool = 7;

struct CarMemoryInfo {
    const char* mName; // memory class
    int mCostKB;
};
constexpr CarMemoryInfo CarMemoryInfoTable[] = {
    {"Player", 1000}, {"Racing", 1000}, {"RacingLite", 2000}, {"Cop", 2000}, {"SplitScreen", 2000},
};

SlotPool* sSolidPackPool = nullptr;
SlotPool* sTexturePackPool = nullptr;
SlotPool* sSkinLayerPool = nullptr;
SlotPool* sRideInfoPool = nullptr;

// A slot of the pool, or null when the pool is full (the records never grow
// their pools: a full pool fails the request).
void* TakeSlot(SlotPool* pool) {
    InitCarLoaderPools();
    return pool ? bOMalloc(pool) : nullptr;
}

} // namespace

void InitCarLoaderPools() {
    if (sRideInfoPool) return;
    sSolidPackPool = bNewSlotPool(sizeof(LoadedSolidPack), 18, "CarLoadedSolidPackSlotPool", 0);
    sTexturePackPool = bNewSlotPool(sizeof(LoadedTexturePack), 18, "CarLoadedTexturePackSlotPool", 0);
    sSkinLayerPool = bNewSlotPool(sizeof(LoadedSkinLayer), 450, "CarLoadedSkinLayerSlotPool", 0);
    sRideInfoPool = bNewSlotPool(sizeof(LoadedRideInfo), CarLoader::kMaxRideInfos, "CarLoadedRideInfoSlotPool", 0);
    for (SlotPool* p : {sSolidPackPool, sTexturePackPool, sSkinLayerPool, sRideInfoPool}) p->ClearFlag(SLOTPOOL_EXPANDABLE);
}

void CarLoaderPoolsResetForTests() { sSolidPackPool = sTexturePackPool = sSkinLayerPool = sRideInfoPool = nullptr; }

void* LoadedSolidPack::operator new(size_t) noexcept { return TakeSlot(sSolidPackPool); }
void LoadedSolidPack::operator delete(void* p) { bFree(sSolidPackPool, p); }
void* LoadedTexturePack::operator new(size_t) noexcept { return TakeSlot(sTexturePackPool); }
void LoadedTexturePack::operator delete(void* p) { bFree(sTexturePackPool, p); }
void* LoadedSkinLayer::operator new(size_t) noexcept { return TakeSlot(sSkinLayerPool); }
void LoadedSkinLayer::operator delete(void* p) { bFree(sSkinLayerPool, p); }
void* LoadedRideInfo::operator new(size_t) noexcept { return TakeSlot(sRideInfoPool); }
void LoadedRideInfo::operator delete(void* p) { bFree(sRideInfoPool, p); }

int LoadedSkin::GetTextureHashes(u32* out, int max, bool permanent) const {
    if (mRideInfo == nullptr) return 0;
    UsedCarTextureInfo info;
    GetUsedCarTextureInfo(info, *mRideInfo, mFrontEnd);
    const u32* list = permanent ? info.mPermanentTextures : info.mTemporaryTextures;
    int n = int(permanent ? info.mNumPermanentTextures : info.mNumTemporaryTextures);
    if (n > max) n = max;
    for (int i = 0; i < n; ++i) out[i] = list[i];
    return n;
}

// ---- The pool and the mode ----

void CarLoader::SetMemoryPoolSize(int bytes) {
    if (bytes == mPoolSize) return;
    if (mPoolBuffer) {
        UnloadUnallocatedRideInfos(0);
        if (mNumRideInfos > 0) return; // held cars live in the old pool
        bCloseMemoryPool(CarLoaderMemoryPoolNumber);
        bFree(mPoolBuffer);
        mPoolBuffer = nullptr;
        CarLoaderMemoryPoolNumber = -1;
        SetQueuedFileCarLoaderPool(-1);
    }
    mPoolSize = 0;
    if (bytes <= 0) return;
    mPoolBuffer = bMalloc(bytes, kStreamingPool | bMallocAlignFlags(128));
    CarLoaderMemoryPoolNumber = bGetFreeMemoryPoolNum();
    bInitMemoryPool(CarLoaderMemoryPoolNumber, mPoolBuffer, bytes, "Cars");
    bSetMemoryPoolDebugFill(CarLoaderMemoryPoolNumber, false);
    // Ordinary requests first-fit from the low end, those asking for the other end from the high end.
    bSetMemoryPoolTopDirection(CarLoaderMemoryPoolNumber, true);
    SetQueuedFileCarLoaderPool(CarLoaderMemoryPoolNumber);
    mPoolSize = bytes;
}

void CarLoader::SetLoadingMode(int mode, int reducedBudget) {
    mLoadingMode = mode;
    mFrontEnd = mode == LOADING_MODE_FRONTEND;
    mReducedBudget = reducedBudget;
}

// ---- Requests ----

int CarLoader::Load(const RideInfo* ride) {
    const CarTypeInfo* type = ride ? GetCarTypeInfo(ride->Type()) : nullptr;
    if (type == nullptr) {
        OSReport("car loader: a ride without a car type is not loaded\n");
        return -1;
    }
    // The type name was checked when its chunk loaded: letters, digits and underscores, at most 15.
    char textures[kCarFileNameLength];
    bSNPrintf(textures, int(sizeof textures), "CARS\\%s\\TEXTURES.BIN", type->mCarTypeName);
    if (bFileExists(textures) == 0) {
        OSReport("car loader: %s is missing; car %s is not loaded\n", textures, type->mCarTypeName);
        return -1;
    }
    LoadedRideInfo* r = AllocateRideInfo(*ride, type);
    if (r == nullptr) return -1;
    mRideInfos.Remove(r);
    mRideInfos.AddTail(r);
    return r->mID;
}

LoadedRideInfo* CarLoader::FindRideInfo(int id) const {
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != const_cast<bTList<LoadedRideInfo>&>(mRideInfos).EndOfList();
         r = r->GetNext())
        if (r->mID == id) return r;
    return nullptr;
}

const LoadedRideInfo* CarLoader::FindLoadedRideInfo(int id) const { return FindRideInfo(id); }

void CarLoader::Unload(int id) {
    LoadedRideInfo* r = FindRideInfo(id);
    if (r == nullptr || r->mAllocationCount <= 0) return;
    UnallocateRideInfo(r);
    if (r->mAllocationCount == 0 && r->mLoadState == 0) UnloadRideInfo(r, false);
}

bool CarLoader::IsLoaded(int id) const {
    const LoadedRideInfo* r = FindRideInfo(id);
    return r != nullptr && r->mAllocationCount > 0 && r->IsComplete();
}

void CarLoader::BeginLoading(void (*callback)(void*), void* param) {
    if (mLoadingState == CARLOADER_CALLBACK_PENDING) {
        mLoadingState = CARLOADER_LOADING;
        return;
    }
    if (mLoadingState != CARLOADER_IDLE) return; // a callback given while loading is not stored
    if (callback) {
        mUserCallback = callback;
        mUserParam = param;
    }
    ServiceLoading();
}

// Keeps record slots free, then marks held cars as loading. Their first step
// is the geometry pack, which needs the stream-pack loader: until that is
// wired in, nothing starts, no car completes and the stored callback waits.
void CarLoader::ServiceLoading() {
    const int cached = mNumRideInfos - mNumAllocatedRideInfos;
    const int free = kMaxRideInfos - mNumRideInfos;
    if (cached > 0 && free < 6) {
        const int room = 6 - free < cached ? 6 - free : cached;
        UnloadUnallocatedRideInfos(cached - room);
    }
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext())
        if (r->mAllocationCount > 0 && !r->IsComplete()) r->mLoadState = 1;
}

// ---- Records ----

LoadedRideInfo* CarLoader::AllocateRideInfo(const RideInfo& ride, const CarTypeInfo* type) {
    InitCarLoaderPools();
    while (bIsSlotPoolFull(sRideInfoPool))
        if (!RemoveSomethingFromCarMemoryPool(true, true)) {
            OSReport("car loader: all %d car records are held; car %s is not loaded\n", kMaxRideInfos,
                     type->mCarTypeName);
            return nullptr;
        }
    LoadedRideInfo* r = new LoadedRideInfo;
    if (r == nullptr) return nullptr;
    r->mRideInfo = ride;
    r->mCarTypeInfo = type;
    r->mCar.mCarType = type->mTypeKey;
    r->mCar.mRideInfo = r->mSkin.mRideInfo = &r->mRideInfo;
    r->mCar.mFrontEnd = r->mSkin.mFrontEnd = mFrontEnd;
    r->mID = LoadedRideInfo::sNextID++;
    mRideInfos.AddTail(r);
    ++mNumRideInfos;

    char name[kCarFileNameLength];
    bSNPrintf(name, int(sizeof name), "CARS\\%s\\GEOMETRY.BIN", type->mCarTypeName);
    r->mCar.mSolidPack = AllocateSolidPack(name);
    bSNPrintf(name, int(sizeof name), "CARS\\%s\\TEXTURES.BIN", type->mCarTypeName);
    r->mSkin.mTexturePack = AllocateTexturePack(name, 32768);
    u32 hashes[128];
    r->mSkin.mNumPermanentLayers = r->mSkin.GetTextureHashes(hashes, kMaxSkinLayers, true);
    const bool layers = AllocateSkinLayers(hashes, r->mSkin.mNumPermanentLayers, r->mSkin.mPermanentLayers,
                                           r->mSkin.mNumPermanentLayers);
    if (r->mCar.mSolidPack == nullptr || r->mSkin.mTexturePack == nullptr || !layers) {
        // A record pool is full: the request fails whole.
        OSReport("car loader: no pack or texture record is free; car %s is not loaded\n", type->mCarTypeName);
        UnloadRideInfo(r, false);
        return nullptr;
    }
    if (r->mAllocationCount++ == 0) ++mNumAllocatedRideInfos;
    return r;
}

bool CarLoader::UnallocateRideInfo(LoadedRideInfo* r) {
    if (--r->mAllocationCount != 0) return false;
    --mNumAllocatedRideInfos;
    return true;
}

bool CarLoader::UnloadRideInfo(LoadedRideInfo* r, bool keepIfComplete) {
    if (r->mAllocationCount > 0) return false;
    if (keepIfComplete && r->IsComplete()) return false;
    UnallocateSkinLayers(r->mSkin.mTemporaryLayers, r->mSkin.mNumTemporaryLayers);
    UnallocateSkinLayers(r->mSkin.mPermanentLayers, r->mSkin.mNumPermanentLayers);
    if (LoadedTexturePack* t = r->mSkin.mTexturePack) {
        --t->mRefCount;
        UnloadTexturePack(t);
        r->mSkin.mTexturePack = nullptr;
    }
    if (LoadedSolidPack* s = r->mCar.mSolidPack) {
        --s->mRefCount;
        UnloadSolidPack(s);
        r->mCar.mSolidPack = nullptr;
    }
    mRideInfos.Remove(r);
    delete r;
    --mNumRideInfos;
    ++mNumUnloadsSinceDefragment;
    return true;
}

bool CarLoader::RemoveSomethingFromCarMemoryPool(bool allowDefragment, bool) {
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext())
        if (r->mAllocationCount == 0) return UnloadRideInfo(r, false);
    // Skin temporaries, defragmentation and composited skins come with skin loading.
    (void)allowDefragment;
    return false;
}

void CarLoader::UnloadEverything() {
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext())
        if (r->mAllocationCount > 0) UnallocateRideInfo(r);
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList();) {
        LoadedRideInfo* next = r->GetNext();
        UnloadRideInfo(r, true);
        r = next;
    }
}

void CarLoader::UnloadUnallocatedRideInfos(int keep) {
    while (mNumRideInfos - mNumAllocatedRideInfos >= keep)
        if (!RemoveSomethingFromCarMemoryPool(false, true)) return;
}

LoadedSolidPack* CarLoader::AllocateSolidPack(const char* name) {
    for (LoadedSolidPack* p = mSolidPacks.GetHead(); p != mSolidPacks.EndOfList(); p = p->GetNext())
        if (std::strcmp(p->mName, name) == 0) {
            ++p->mRefCount;
            return p;
        }
    LoadedSolidPack* p = new LoadedSolidPack;
    if (p == nullptr) return nullptr;
    bSNPrintf(p->mName, int(sizeof p->mName), "%s", name);
    p->mRefCount = 1;
    mSolidPacks.AddTail(p);
    return p;
}

LoadedTexturePack* CarLoader::AllocateTexturePack(const char* name, int headerSpace) {
    for (LoadedTexturePack* p = mTexturePacks.GetHead(); p != mTexturePacks.EndOfList(); p = p->GetNext())
        if (std::strcmp(p->mName, name) == 0) {
            ++p->mRefCount;
            return p;
        }
    LoadedTexturePack* p = new LoadedTexturePack;
    if (p == nullptr) return nullptr;
    bSNPrintf(p->mName, int(sizeof p->mName), "%s", name);
    p->mRefCount = 1;
    p->mHeaderSpace = headerSpace;
    if (bFileSize(name) <= 0) p->mLoadState = LOAD_STATE_LOADED; // nothing to load: its textures are not found
    mTexturePacks.AddTail(p);
    return p;
}

bool CarLoader::AllocateSkinLayers(const u32* hashes, int n, LoadedSkinLayer** out, int fillTo) {
    int stored = 0;
    bool complete = true;
    for (int i = 0; i < n; ++i) {
        if (hashes[i] == 0) continue;
        LoadedSkinLayer* layer = nullptr;
        for (LoadedSkinLayer* l = mSkinLayers.GetHead(); l != mSkinLayers.EndOfList() && !layer; l = l->GetNext())
            if (l->mTextureHash == hashes[i]) layer = l;
        if (layer == nullptr) {
            layer = new LoadedSkinLayer;
            if (layer == nullptr) {
                complete = false;
                break;
            }
            layer->mTextureHash = hashes[i];
            mSkinLayers.AddTail(layer);
        }
        ++layer->mRefCount;
        out[stored++] = layer;
    }
    for (int i = stored; i < fillTo; ++i) out[i] = nullptr;
    return complete;
}

// Releases the layers and frees every layer record no car uses any more.
void CarLoader::UnallocateSkinLayers(LoadedSkinLayer** layers, int& n) {
    for (int i = 0; i < n; ++i)
        if (layers[i]) {
            --layers[i]->mRefCount;
            layers[i] = nullptr;
        }
    n = 0;
    for (LoadedSkinLayer* l = mSkinLayers.GetHead(); l != mSkinLayers.EndOfList();) {
        LoadedSkinLayer* next = l->GetNext();
        if (l->mRefCount <= 0) {
            mSkinLayers.Remove(l);
            delete l;
        }
        l = next;
    }
}

void CarLoader::UnloadSolidPack(LoadedSolidPack* pack) {
    if (pack->mRefCount > 0) return;
    mSolidPacks.Remove(pack);
    delete pack;
}

void CarLoader::UnloadTexturePack(LoadedTexturePack* pack) {
    if (pack->mRefCount > 0) return;
    mTexturePacks.Remove(pack);
    delete pack;
}

// ---- Budgets ----

int CarInfo_GetResourcePool() { return TheCarLoader.GetMemoryPoolSize(); }

int CarInfo_GetResourceCost(u32 carType, bool player, bool, bool lite) {
    const CarTypeInfo* info = GetCarTypeInfoFromHash(carType);
    u32 key = info ? info->mResourceCostClass : 0;
    if (player) key = bStringHash("Player");
    else if (lite) key = bStringHash("RacingLite");
    for (const CarMemoryInfo& m : CarMemoryInfoTable)
        if (bStringHash(m.mName) == key) return m.mCostKB * 1024;
    return 0;
}
