// The car loader: the car pool inside the track-streaming pool, the requested
// cars with their holds, the packs and skin textures they share by name or
// hash with counts, the one-step-at-a-time loading service, making room in
// the car pool, and the per-car memory budgets.
#include "cars/loading/car_loader.h"

#include "cars/car_hooks.h"
#include "cars/data/car_part_db.h"
#include "cars/loading/car_build_hooks.h"
#include "cars/skins/vinyl_offset_table.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/syslib/thread.h"
#include "sim/attrib/attrib.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/stream_pack.h"
#include "cars/loading/car_texture_inventory.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/bfile.h"
#include "foundation/files/memory_file_format.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <cstring>
#include <initializer_list>
#include <new>

// Loads cars in steps, one outstanding at a time. Load makes a record that holds its packs,
// textures and vinyls by count, and BeginLoading starts ServiceLoading, which walks the held
// records and issues the first missing step. A bridge brings the completion back, marks the piece
// loaded and walks again, until nothing is missing and the stored user callback is called. Unload
// drops the hold but leaves a car whose loading has begun in the list as cached, for eviction when
// memory or records run short. The loading mode chooses the memory pool each load goes to.
CarLoader TheCarLoader;
// -1 means there is no car pool: loads then take pool 0 in its place, and MakeSpaceInCarMemoryPool
// answers false without evicting.
int CarLoaderMemoryPoolNumber = -1;
// Counts up for as long as the program runs and is shared by all loaders, so the id of an evicted
// car does not come to mean a later one.
int LoadedRideInfo::sNextID = 0;
// Non-zero keeps the sculpting models of front-end cars loaded, just as a ride that is being
// sculpted does; see SculptingKeepsMorphs.
int Twk_AutosculptScreen = 0;

// The position in this list is the region number, and the pose list is laid out in the same order,
// so entries cannot be moved or removed freely. The left and right door slots stand here twice, at
// 6 and 7 and again at 23 and 24. Model loading drops the repeated hashes, but the pose list keeps
// both places.
const int AutoSculptRegionSlotList[kNumSculptRegions] = {
    CARSLOTID_BUMPER_FRONT,      CARSLOTID_BUMPER_REAR,        CARSLOTID_SKIRT_LEFT,         CARSLOTID_SKIRT_RIGHT,
    CARSLOTID_WHEEL_FRONT,       CARSLOTID_WHEEL_REAR,         CARSLOTID_DOOR_LEFT,          CARSLOTID_DOOR_RIGHT,
    CARSLOTID_DOOR_REAR_LEFT,    CARSLOTID_DOOR_REAR_RIGHT,    CARSLOTID_FENDER_FRONT_LEFT,  CARSLOTID_FENDER_FRONT_RIGHT,
    CARSLOTID_HOOD,              CARSLOTID_SPOILER,            CARSLOTID_ROOFSCOOP,          CARSLOTID_ROOF,
    CARSLOTID_EXHAUST,           CARSLOTID_WINDOW_FRONT,       CARSLOTID_WINDOW_REAR,        CARSLOTID_WINDOW_FRONT_LEFT,
    CARSLOTID_WINDOW_FRONT_RIGHT, CARSLOTID_WINDOW_REAR_LEFT,  CARSLOTID_WINDOW_REAR_RIGHT,  CARSLOTID_DOOR_LEFT,
    CARSLOTID_DOOR_RIGHT,        CARSLOTID_INTERIOR,           CARSLOTID_BODY_DOORLINE,      CARSLOTID_DAMAGE0_FRONT,
    CARSLOTID_DAMAGE0_REAR,      CARSLOTID_WINDTUNNEL_TYPE1,   CARSLOTID_WINDTUNNEL_TYPE2,   CARSLOTID_WINDTUNNEL_TYPE3,
    CARSLOTID_WINDTUNNEL_TYPE4,  CARSLOTID_WINDTUNNEL_TYPE5,   CARSLOTID_WINDTUNNEL_TYPE6,   CARSLOTID_WINDTUNNEL_TYPE7,
    CARSLOTID_WINDTUNNEL_TYPE8,  CARSLOTID_WINDTUNNEL_TYPE9,   CARSLOTID_WINDTUNNEL_TYPE10,  CARSLOTID_BUMPER_REAR_EXTRA,
    CARSLOTID_BUMPER_FRONT_EXTRA,
};

namespace {

// The number of the track-streaming pool. The car pool's own buffer is cut from it, and temporary
// models and textures may be loaded straight into it.
constexpr int kStreamingPool = 7;
constexpr int kCarAlign = bMallocAlignFlags(128);
// 256 KB: MakeListFit asks the track streamer for one step of this size, then two, then three,
// until the list fits or the request is refused.
constexpr int kTrackRoomStep = 262144;

// The loader whose step is outstanding: the bridges forward to it (the
// program has one, tests make their own).
CarLoader* sStepLoader = &TheCarLoader;

// The stream loaders and the file queue take plain function pointers with one parameter, so the
// bridges find the loader through sStepLoader. ServiceLoading sets it before any step starts, and
// it has to stay the same until that step completes.
void LoadedSolidPackCallbackBridge(void* p) { sStepLoader->LoadedSolidPackCallback(static_cast<LoadedSolidPack*>(p)); }
void LoadedTexturePackCallbackBridge(void* p) {
    sStepLoader->LoadedTexturePackCallback(static_cast<LoadedTexturePack*>(p));
}
void LoadedCarCallbackBridge(void* p) { sStepLoader->LoadedCarCallback(static_cast<LoadedCar*>(p)); }
void LoadedSkinCallbackBridge(void* p) { sStepLoader->LoadedSkinCallback(static_cast<LoadedSkin*>(p)); }
// The parameter is the loader itself here, so this one does not depend on sStepLoader, which
// another loader may have taken over before the delayed call runs.
void CallUserCallbackBridge(void* p) { static_cast<CarLoader*>(p)->CallUserCallback(); }
void VinylRasterizedCallbackBridge(void* p) { sStepLoader->VinylRasterizedCallback(static_cast<LoadedSkin*>(p)); }

// The block the offset table names must hold one vinyl chunk that fits in it.
bool HoldsAVinylChunk(const LoadedVinylLayer* layer) {
    u32 offset = 0, size = 0;
    // The size test comes first because the subtraction below is unsigned and would wrap for a
    // block shorter than the 8-byte header. With a block of 108 bytes the chunk may claim at most
    // 100 bytes of data.
    if (!gVinylOffsetTable.GetOffsetAndSize(layer->mVinylHash, &offset, &size) || size < 8) return false;
    u32 header[2];
    std::memcpy(header, layer->mResourceFile, sizeof header);
    return header[0] == kVinylChunkId && header[1] <= size - 8;
}

void LoadedVinylCallbackBridge(void* p, int status, void*) {
    LoadedVinylLayer* layer = static_cast<LoadedVinylLayer*>(p);
    if (status != 0 || !HoldsAVinylChunk(layer)) {
        // What arrived is not the vinyl: it is drawn without its data.
        OSReport("car loader: %s %s for vinyl 0x%08x; it is drawn without it\n", kVinylFileName,
                 status != 0 ? "could not be read" : "holds no vinyl chunk where its table says", layer->mVinylHash);
        // A null file is how LoadedVinylCallback knows there is nothing to hand to the chunk
        // loader. The step still has to be completed, or the loader would stay in its loading
        // state.
        bFree(layer->mResourceFile);
        layer->mResourceFile = nullptr;
    }
    sStepLoader->LoadedVinylCallback(layer);
}
void WholeFileRead(void* p, int status, void*) {
    LoadedSolidPack* pack = static_cast<LoadedSolidPack*>(p);
    // A failed read is reported but completes the step like a good one, so one bad file does not
    // stop the cars behind it.
    if (status != 0) OSReport("car loader: %s could not be read; its models are not found\n", pack->mName);
    sStepLoader->LoadedSolidPackCallback(pack);
}

// A delayed resource callback: at the next resource service, never inside this one.
void SetDelayed(void (*fn)(void*), void* param) {
    // Without the hook the function runs before SetDelayed returns. A caller must therefore have
    // finished its own state changes before it calls this.
    if (gStreamPackHooks.mSetDelayedResourceCallback) gStreamPackHooks.mSetDelayedResourceCallback(fn, param);
    else fn(param);
}

// False without the hook, which ends the growing requests in MakeListFit at the first try.
bool TrackMakeSpace(int bytes) { return gCarHooks.mTrackMakeSpaceInPool && gCarHooks.mTrackMakeSpaceInPool(bytes); }

// Keeps the first occurrence of each hash, in order: a 4,096-bit filter
// answers most of them without searching.
int RemoveDuplicates(u32* list, int n) {
    // The filter is indexed by the low 12 bits of the hash. 0x1005 and 0x2005 both fall on byte 0,
    // bit 5, so the second one finds the bit set, is searched for among the kept hashes, is not
    // found and stays. A clear bit proves that the hash is new.
    u8 seen[512] = {};
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const u32 h = list[i];
        u8& byte = seen[(h >> 3) & 511];
        const u8 bit = u8(1u << (h & 7));
        bool repeat = false;
        if (byte & bit)
            for (int k = 0; k < kept && !repeat; ++k) repeat = list[k] == h;
        byte |= bit;
        // Compacting in place works because kept never passes i: no entry is overwritten before it
        // has been read.
        if (!repeat) list[kept++] = h;
    }
    return kept;
}

// A list on the heap for one call, freed on every way out of the scope. The hash gatherers fill
// mList directly and their result is then stored in mCount.
struct HashList {
    u32* mList;
    int mCount = 0;
    int mMax;
    explicit HashList(int max) : mList(static_cast<u32*>(bMalloc(max * int(sizeof(u32)), 0))), mMax(max) {}
    ~HashList() { bFree(mList); }
    // Hashes past the capacity are dropped without a report.
    void Add(u32 h) {
        if (mCount < mMax) mList[mCount++] = h;
    }
};

// The front end has its own LOD range on the ride, apart from the one used in a race. Both ends
// are inclusive, as the loops over the result run up to and including hi.
void LodRange(const RideInfo* ride, bool frontEnd, int* lo, int* hi) {
    *lo = frontEnd ? ride->mMinAltLod : ride->mMinLod;
    *hi = frontEnd ? ride->mMaxAltLod : ride->mMaxLod;
}

// A slot with a special range replaces both ends outright, and the result is not intersected with
// what the caller had. From 0 to 4 and a special range of 1 to 2, the slot uses 1 to 2; without
// one, the caller's values stay as they are.
void NarrowForSlot(const RideInfo* ride, int slot, bool frontEnd, int* lo, int* hi) {
    CARPART_LOD a, b;
    if (ride->GetSpecialLODRangeForCarSlot(slot, &a, &b, false, 0, frontEnd)) {
        *lo = a;
        *hi = b;
    }
}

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
SlotPool* sVinylLayerPool = nullptr;
SlotPool* sRideInfoPool = nullptr;

// A slot of the pool, or null when the pool is full (the records never grow
// their pools: a full pool fails the request).
void* TakeSlot(SlotPool* pool) {
    InitCarLoaderPools();
    return pool ? bOMalloc(pool) : nullptr;
}

} // namespace

// The first call creates the pools and later calls return at once, since sRideInfoPool is set
// last. Clearing the expandable flag makes the counts given here hard limits, and a full pool is
// then what drives eviction in AllocateRideInfo.
void InitCarLoaderPools() {
    if (sRideInfoPool) return;
    sSolidPackPool = bNewSlotPool(sizeof(LoadedSolidPack), 18, "CarLoadedSolidPackSlotPool", 0);
    sTexturePackPool = bNewSlotPool(sizeof(LoadedTexturePack), 18, "CarLoadedTexturePackSlotPool", 0);
    sSkinLayerPool = bNewSlotPool(sizeof(LoadedSkinLayer), 450, "CarLoadedSkinLayerSlotPool", 0);
    sVinylLayerPool = bNewSlotPool(sizeof(LoadedVinylLayer), 480, "LoadedVinylLayersSlotPool", 0);
    sRideInfoPool = bNewSlotPool(sizeof(LoadedRideInfo), CarLoader::kMaxRideInfos, "CarLoadedRideInfoSlotPool", 0);
    for (SlotPool* p : {sSolidPackPool, sTexturePackPool, sSkinLayerPool, sVinylLayerPool, sRideInfoPool})
        p->ClearFlag(SLOTPOOL_EXPANDABLE);
}

// Only forgets the pointers and frees nothing, so that the next InitCarLoaderPools makes new
// pools. Records still alive at this point would later be given back to the wrong pool.
void CarLoaderPoolsResetForTests() {
    sSolidPackPool = sTexturePackPool = sSkinLayerPool = sVinylLayerPool = sRideInfoPool = nullptr;
}

// Being noexcept matters for all these operators: the new expression then tests the result, skips
// the constructor for a full pool and yields null, which the allocating methods check.
void* LoadedSolidPack::operator new(size_t) noexcept { return TakeSlot(sSolidPackPool); }
void LoadedSolidPack::operator delete(void* p) { bFree(sSolidPackPool, p); }
void* LoadedTexturePack::operator new(size_t) noexcept { return TakeSlot(sTexturePackPool); }
void LoadedTexturePack::operator delete(void* p) { bFree(sTexturePackPool, p); }
void* LoadedSkinLayer::operator new(size_t) noexcept { return TakeSlot(sSkinLayerPool); }
void LoadedSkinLayer::operator delete(void* p) { bFree(sSkinLayerPool, p); }
void* LoadedVinylLayer::operator new(size_t) noexcept { return TakeSlot(sVinylLayerPool); }
void LoadedVinylLayer::operator delete(void* p) { bFree(sVinylLayerPool, p); }
void* LoadedRideInfo::operator new(size_t) noexcept { return TakeSlot(sRideInfoPool); }
void LoadedRideInfo::operator delete(void* p) { bFree(sRideInfoPool, p); }

// Works the list out anew from the ride on each call, so a ride changed in between gives other
// hashes. Hashes beyond max are cut off, and zeros are passed on for AllocateSkinLayers to skip.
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

// Gathers the distinct vinyls of the ride in the order of their parts. A vinyl used on several
// parts appears once, so that it is read and counted once for each skin.
int LoadedSkin::GetVinylHashes(u32* out, int max) const {
    if (mRideInfo == nullptr) return 0;
    int n = 0;
    const int parts = mRideInfo->GetNumVectorArtParts();
    for (int i = 0; i < parts && n < max; ++i) {
        const DBCarPart* part = mRideInfo->GetVectorArtPart(i);
        if (part == nullptr) continue;
        const u32 h = part->GetPartNameHash();
        // A zero hash is treated as a repeat, which keeps it out of the list. Parts whose names
        // repeat do not use up room either, because n only grows for new hashes.
        bool repeat = h == 0;
        for (int k = 0; k < n && !repeat; ++k) repeat = out[k] == h;
        if (!repeat) out[n++] = h;
    }
    return n;
}

// ---- The pool and the mode ----

void CarLoader::SetMemoryPoolSize(int bytes) {
    if (bytes == mPoolSize) return;
    if (mPoolBuffer) {
        // The cached cars must go before the pool is closed, as their data lies in it. If a held
        // car remains, the old pool and its size stay, so a later call with the same size tries
        // again.
        UnloadUnallocatedRideInfos(0);
        if (mNumRideInfos > 0) return; // held cars live in the old pool
        bCloseMemoryPool(CarLoaderMemoryPoolNumber);
        bFree(mPoolBuffer);
        mPoolBuffer = nullptr;
        CarLoaderMemoryPoolNumber = -1;
        SetQueuedFileCarLoaderPool(-1);
    }
    mPoolSize = 0;
    // Zero or less therefore means to close the pool and go without one.
    if (bytes <= 0) return;
    // The track streamer is asked to give up room first, because the buffer comes out of its pool.
    // The answer is not looked at here.
    TrackMakeSpace(bytes);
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
    // Records copy this flag when they are made, so a car allocated before a change of mode keeps
    // the LOD ranges and texture lists it started with.
    mFrontEnd = mode == LOADING_MODE_FRONTEND;
    mReducedBudget = reducedBudget;
}

// ---- Requests ----

int CarLoader::Load(RideInfo* ride) {
    // Only makes the record; reading starts with BeginLoading. Each successful call gives a record
    // with an id of its own, even for a ride of the same type, and the two then share their packs
    // and textures. The result is -1 when nothing was kept.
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
    // The ride names its lent skin before the loader copies it.
    const u32 dummy = gCarBuildHooks.mAllocateDummySkin ? gCarBuildHooks.mAllocateDummySkin(ride) : 0;
    ride->SetCompositeSkinNameHash(dummy);
    LoadedRideInfo* r = AllocateRideInfo(*ride, type);
    if (r == nullptr) {
        // The skin was lent before the record existed, so a failed allocation has to give it back
        // here. The ride's hash is cleared too, or it would go on naming a skin that is no longer
        // its own.
        if (gCarBuildHooks.mDeAllocateDummySkin) gCarBuildHooks.mDeAllocateDummySkin(ride);
        ride->SetCompositeSkinNameHash(0);
        return -1;
    }
    // Places the record at the tail. The list runs from oldest to newest, and both the loading
    // walk and the eviction of cached cars rely on that order.
    mRideInfos.Remove(r);
    mRideInfos.AddTail(r);
    return r->mID;
}

// Returns null for an id that was never given out or whose record has gone. A record whose hold
// has been dropped is still found, so callers check mAllocationCount themselves.
LoadedRideInfo* CarLoader::FindRideInfo(int id) const {
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != const_cast<bTList<LoadedRideInfo>&>(mRideInfos).EndOfList();
         r = r->GetNext())
        if (r->mID == id) return r;
    return nullptr;
}

const LoadedRideInfo* CarLoader::FindLoadedRideInfo(int id) const { return FindRideInfo(id); }

void CarLoader::Unload(int id) {
    LoadedRideInfo* r = FindRideInfo(id);
    // An unknown id or a second Unload for the same hold is ignored, which keeps the counts from
    // going below zero.
    if (r == nullptr || r->mAllocationCount <= 0) return;
    UnallocateRideInfo(r);
    if (gCarBuildHooks.mDeAllocateDummySkin) gCarBuildHooks.mDeAllocateDummySkin(&r->mRideInfo);
    // A car whose loading never began has nothing worth caching and goes at once. One that has
    // begun stays in the list with its counts on packs and textures, so another car of the type
    // can find them loaded, until eviction needs the room.
    if (r->mAllocationCount == 0 && r->mLoadState == 0) UnloadRideInfo(r, false);
}

bool CarLoader::IsLoaded(int id) const {
    const LoadedRideInfo* r = FindRideInfo(id);
    // A cached car answers false even when its data is complete, because eviction could take it at
    // any time.
    return r != nullptr && r->mAllocationCount > 0 && r->IsComplete();
}

void CarLoader::BeginLoading(void (*callback)(void*), void* param) {
    // The call to the user is already scheduled and cannot be withdrawn. Going back to the loading
    // state makes CallUserCallback walk the cars again, and the callback stored earlier waits
    // until that walk finds nothing to do.
    if (mLoadingState == CARLOADER_CALLBACK_PENDING) {
        mLoadingState = CARLOADER_LOADING; // the pending call runs the service instead of the user
        return;
    }
    if (mLoadingState != CARLOADER_IDLE) return; // a callback given while loading is not stored
    if (callback) {
        mUserCallback = callback;
        mUserParam = param;
    }
    ServiceLoading();
}

void CarLoader::LoadingDoneCallback() {
    // The state must be idle before the walk, since the walk both sets the loading state for the
    // next step and tests for idle before it schedules the user callback.
    mLoadingState = CARLOADER_IDLE;
    ServiceLoading();
}

void CarLoader::CallUserCallback() {
    // BeginLoading was called between scheduling and now, so there may be new cars to load first.
    if (mLoadingState == CARLOADER_LOADING) {
        LoadingDoneCallback();
        return;
    }
    // The state and the stored callback are cleared before the call, so the user's function may
    // call BeginLoading with a new callback without having it wiped afterwards.
    mLoadingState = CARLOADER_IDLE;
    void (*callback)(void*) = mUserCallback;
    void* param = mUserParam;
    mUserCallback = nullptr;
    mUserParam = nullptr;
    if (callback) callback(param);
}

bool CarLoader::SculptingKeepsMorphs(const LoadedRideInfo* r) const {
    return mLoadingMode == LOADING_MODE_FRONTEND && (r->mRideInfo.IsBeingSculpted() || Twk_AutosculptScreen != 0);
}

// Walks the held cars oldest first and starts the first missing step of the
// first car that has one; a completion runs the walk again.
void CarLoader::ServiceLoading() {
    // Cached cars are thinned out before the walk, so that new requests find record slots free.
    // This is a good moment for it, as no step is outstanding.
    const int cached = mNumRideInfos - mNumAllocatedRideInfos;
    const int free = kMaxRideInfos - mNumRideInfos;
    if (cached > 0 && free < 6) {
        const int room = 6 - free < cached ? 6 - free : cached;
        UnloadUnallocatedRideInfos(cached - room);
    }
    // The file reads issued by the steps take this default priority. Each way out of the loop is a
    // break, not a return, so that the old value is restored below.
    const int oldPriority = QueuedFileDefaultPriority;
    QueuedFileDefaultPriority = 4;
    sStepLoader = this;
    bool started = false;
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList() && !started; r = r->GetNext()) {
        // Cached cars and finished ones are passed over. A car in state 1 is looked at again from
        // its first step on each walk, and the states of its pieces tell which steps are already
        // done.
        if (r->mAllocationCount <= 0 || r->mLoadState == 2) continue;
        r->mLoadState = 1;
        LoadedCar& car = r->mCar;
        LoadedSkin& skin = r->mSkin;
        const u32 usage = r->mCarTypeInfo->mUsageType;
        if (car.mSolidPack->mLoadState == LOAD_STATE_NONE) {
            // Usage type 2 has its geometry read as one whole file; other types open the pack's
            // headers here and stream single models later. A pack that fails is marked loaded, so
            // the walk goes straight on to the next step.
            LoadSolidPack(car.mSolidPack, usage != 2);
            started = mLoadingState == CARLOADER_LOADING;
            if (started) break;
        }
        // The sculpting models come before the permanent ones. In the front end they are not
        // fetched once the permanent models have been asked for, unless the morphs are being kept
        // for sculpting.
        const bool keepMorphs = SculptingKeepsMorphs(r);
        if (car.mTemporaryState == LOAD_STATE_NONE &&
            !(mLoadingMode == LOADING_MODE_FRONTEND && car.mPermanentState != LOAD_STATE_NONE && !keepMorphs)) {
            if ((started = LoadCar(&car, r->mCarTypeInfo, false))) break;
        }
        if (car.mPermanentState == LOAD_STATE_NONE) {
            if ((started = LoadCar(&car, r->mCarTypeInfo, true))) break;
        }
        if (car.mTemporaryState == LOAD_STATE_LOADED) {
            // By now both model sets are in, which posing needs. While the morphs are kept the
            // state stays loaded, so a later walk that comes past this unfinished car poses it
            // again.
            if (usage != 1 && usage != 2) PoseAndSmooth(r);
            if (!keepMorphs) UnloadCar(&car, false);
        }
        if (skin.mPermanentState == LOAD_STATE_NONE) {
            // The texture pack has to be opened before its textures can be asked for by hash. An
            // empty or refused pack is already marked loaded and does not hold up the step.
            if (skin.mTexturePack->mLoadState == LOAD_STATE_NONE) {
                if ((started = LoadTexturePack(skin.mTexturePack))) break;
            }
            if ((started = LoadSkinTextures(&skin, true))) break;
        }
        if (skin.mVinylState == LOAD_STATE_NONE) {
            if ((started = LoadSkinVinyl(&skin))) break;
        }
        if (skin.mTemporaryState == LOAD_STATE_NONE) {
            u32 hashes[128];
            // The temporary sources are given records only now, not when the car is requested, so
            // waiting cars do not use up the layer pool.
            skin.mNumTemporaryLayers = skin.GetTextureHashes(hashes, kMaxSkinLayers, false);
            if (!AllocateSkinLayers(hashes, skin.mNumTemporaryLayers, skin.mTemporaryLayers, skin.mNumTemporaryLayers))
                OSReport("car loader: no skin texture record is free; car %s loads without some sources\n",
                         r->mCarTypeInfo->mCarTypeName);
            // The count is taken again because AllocateSkinLayers leaves out zero hashes and may
            // stop early. From the hashes A, 0, B it stores A, B, null, and the count becomes 2
            // instead of 3.
            skin.mNumTemporaryLayers = 0;
            while (skin.mNumTemporaryLayers < kMaxSkinLayers && skin.mTemporaryLayers[skin.mNumTemporaryLayers])
                ++skin.mNumTemporaryLayers;
            if ((started = LoadSkinTextures(&skin, false))) break;
        }
        if (!skin.mComposited) {
            // Runs once for each car, after the permanent textures, the vinyls and the temporary
            // sources. The flag set next also lets UnloadSkinTemporaries release those sources.
            if (gCarBuildHooks.mCompositeSkin) gCarBuildHooks.mCompositeSkin(&r->mRideInfo);
            skin.mComposited = 1;
        }
        if (!skin.mRasterized) {
            if ((started = RasterizeVinyl(&skin))) break;
        }
        // In a race the sources of a finished skin are of no further use.
        if (mLoadingMode != LOADING_MODE_FRONTEND) {
            UnloadSkinTemporaries(&skin, false);
            UnloadSkinVinyls(&skin);
        }
        // Finished: later walks skip the record, and the loop goes on to the next car because no
        // step was started for this one.
        r->mLoadState = 2;
    }
    QueuedFileDefaultPriority = oldPriority;
    if (!started && mLoadingState == CARLOADER_IDLE && mUserCallback) {
        // Set before the call is scheduled: without a resource service SetDelayed calls back at
        // once, and a state written afterwards would overwrite what the callback had done.
        mLoadingState = CARLOADER_CALLBACK_PENDING;
        SetDelayed(CallUserCallbackBridge, this);
    }
}

// ---- Loading steps ----

void CarLoader::PoolsFor(bool permanent, int* pool, int* second, bool* trackRoom) const {
    // Fills in the main pool, an alternative pool or -1 for none, and whether the track streamer
    // may be asked for room. Permanent data is kept to the car pool in the three named modes,
    // while temporaries may spill into or go wholly to the streaming pool.
    const int car = CarLoaderMemoryPoolNumber >= 0 ? CarLoaderMemoryPoolNumber : 0;
    *second = -1;
    *trackRoom = false;
    switch (mLoadingMode) {
    case LOADING_MODE_FRONTEND:
    case LOADING_MODE_INGAME:
        *pool = car;
        // Temporaries live only until the skin or the pose is made, so they may borrow from the
        // track when the car pool is full.
        if (!permanent) {
            *second = kStreamingPool;
            *trackRoom = true;
        }
        break;
    case LOADING_MODE_TEMPORARIES_IN_TRACK_POOL:
        *pool = permanent ? car : kStreamingPool;
        *trackRoom = !permanent;
        break;
    // Any other mode loads into pool 0 and asks the track for nothing.
    default: *pool = 0; break;
    }
}

void CarLoader::MakeListFit(bool solids, const u32* list, int n, int pool, int second, bool trackRoom) {
    eStreamPackLoader& loader = solids ? StreamingSolidPackLoader : StreamingTexturePackLoader;
    // A result of zero means that the list fits. Each failure gives up one more thing and tests
    // again, until nothing is left to remove. Skins of held cars are not dropped for this, as the
    // second argument is false.
    while (loader.TestLoadStreamingEntry(list, n, pool, second) != 0)
        if (!RemoveSomethingFromCarMemoryPool(true, false)) break;
    if (!trackRoom) return;
    // The request grows with each round: 262,144 bytes, then 524,288, then 786,432. The callers
    // issue their load afterwards whether or not the list came to fit.
    for (int k = 1; loader.TestLoadStreamingEntry(list, n, pool, second) != 0; ++k)
        if (!TrackMakeSpace(k * kTrackRoomStep)) break;
}

// Returns nothing, so the caller learns from mLoadingState whether a callback is still to come: a
// pack that is missing or refused leaves it idle and is already marked loaded.
void CarLoader::LoadSolidPack(LoadedSolidPack* pack, bool streamed) {
    if (streamed) {
        // Room for the pack's headers only. The models themselves come later, in LoadCar, each
        // time with a fitting test of their own.
        MakeSpaceInCarMemoryPool(49152, 0, true);
        pack->mLoadState = LOAD_STATE_LOADING;
        mLoadingState = CARLOADER_LOADING;
        const int pool = CarLoaderMemoryPoolNumber >= 0 ? CarLoaderMemoryPoolNumber : 0;
        const bool opening = eLoadStreamingSolidPack(pack->mName, LoadedSolidPackCallbackBridge, pack, pool);
        pack->mStreamingPack = StreamingSolidPackLoader.GetLoadedStreamingPack(pack->mName);
        if (!opening || pack->mStreamingPack == nullptr) {
            // Refused at once: no callback comes, and its models are simply not found.
            OSReport("car loader: %s is not a geometry pack; its models are not found\n", pack->mName);
            pack->mStreamingPack = nullptr;
            pack->mLoadState = LOAD_STATE_LOADED;
            mLoadingState = CARLOADER_IDLE;
        }
        return;
    }
    // Loaded whole: the models live in the file itself.
    const int size = bFileSize(pack->mName);
    if (size <= 0) {
        OSReport("car loader: %s is missing or empty; its models are not found\n", pack->mName);
        // Marked loaded with no file, so the step is not tried again on each walk. The loading
        // state is left alone because no read was queued.
        pack->mLoadState = LOAD_STATE_LOADED;
        return;
    }
    // When the car pool cannot make the room, the file goes to pool 0 instead of failing.
    const bool room = CarLoaderMemoryPoolNumber >= 0 && MakeSpaceInCarMemoryPool(size, 0, false);
    pack->mResourceFile = bMalloc(size, (room ? CarLoaderMemoryPoolNumber : 0) | kCarAlign);
    pack->mLoadState = LOAD_STATE_LOADING;
    mLoadingState = CARLOADER_LOADING;
    AddQueuedFile(pack->mResourceFile, pack->mName, 0, size, WholeFileRead, pack, nullptr);
}

void CarLoader::LoadedSolidPackCallback(LoadedSolidPack* pack) {
    if (eStreamPackLoader::GetCallbackFailures() < 0 && pack->mStreamingPack == nullptr && pack->mResourceFile == nullptr)
        OSReport("car loader: %s was refused; its models are not found\n", pack->mName);
    // A pack read whole has no entry with the stream loader, so only the others are looked up. The
    // result may be null for a pack that was refused while opening.
    if (pack->mResourceFile == nullptr) pack->mStreamingPack = StreamingSolidPackLoader.GetLoadedStreamingPack(pack->mName);
    pack->mLoadState = LOAD_STATE_LOADED;
    LoadingDoneCallback();
}

bool CarLoader::LoadTexturePack(LoadedTexturePack* pack) {
    // Both states are set before the open call, so a completion that arrives early finds the step
    // already marked.
    MakeSpaceInCarMemoryPool(pack->mHeaderSpace, 0, true);
    pack->mLoadState = LOAD_STATE_LOADING;
    mLoadingState = CARLOADER_LOADING;
    const int pool = CarLoaderMemoryPoolNumber >= 0 ? CarLoaderMemoryPoolNumber : 0;
    const bool opening = eLoadStreamingTexturePack(pack->mName, LoadedTexturePackCallbackBridge, pack, pool);
    pack->mStreamingPack = StreamingTexturePackLoader.GetLoadedStreamingPack(pack->mName);
    if (!opening || pack->mStreamingPack == nullptr) {
        // Refused at once, so no callback would ever come: count it loaded.
        OSReport("car loader: %s is not a texture pack; its textures are not found\n", pack->mName);
        pack->mStreamingPack = nullptr;
        pack->mLoadState = LOAD_STATE_LOADED;
        mLoadingState = CARLOADER_IDLE;
        return false;
    }
    return true;
}

void CarLoader::LoadedTexturePackCallback(LoadedTexturePack* pack) {
    pack->mStreamingPack = StreamingTexturePackLoader.GetLoadedStreamingPack(pack->mName);
    if (pack->mStreamingPack == nullptr)
        OSReport("car loader: %s was refused; its textures are not found\n", pack->mName);
    pack->mLoadState = LOAD_STATE_LOADED;
    LoadingDoneCallback();
}

bool CarLoader::LoadCar(LoadedCar* car, const CarTypeInfo* type, bool permanent) {
    // The reference picks which of the two model sets this step is about, and all writes to state
    // below land in the car's own record.
    u8& state = permanent ? car->mPermanentState : car->mTemporaryState;
    if (type->mUsageType == 2) {
        state = LOAD_STATE_LOADED; // in the geometry file, loaded whole
        return false;
    }
    HashList list(kMaxModelHashes);
    // The heap list is freed when this method returns, while the load may still be running.
    list.mCount = car->GetModelHashes(list.mList, list.mMax, permanent, false);
    int pool, second;
    bool trackRoom;
    PoolsFor(permanent, &pool, &second, &trackRoom);
    MakeListFit(true, list.mList, list.mCount, pool, second, trackRoom);
    state = LOAD_STATE_LOADING;
    mLoadingState = CARLOADER_LOADING;
    eLoadStreamingSolid(list.mList, list.mCount, LoadedCarCallbackBridge, car, pool, second);
    return true;
}

void CarLoader::LoadedCarCallback(LoadedCar* car) {
    // The callback brings only the car and not the set. With one step outstanding at a time, the
    // state that reads loading tells which set has just arrived.
    if (car->mPermanentState == LOAD_STATE_LOADING) car->mPermanentState = LOAD_STATE_LOADED;
    if (car->mTemporaryState == LOAD_STATE_LOADING) car->mTemporaryState = LOAD_STATE_LOADED;
    LoadingDoneCallback();
}

bool CarLoader::LoadSkinTextures(LoadedSkin* skin, bool permanent) {
    LoadedSkinLayer** layers = permanent ? skin->mPermanentLayers : skin->mTemporaryLayers;
    const int n = permanent ? skin->mNumPermanentLayers : skin->mNumTemporaryLayers;
    u8& state = permanent ? skin->mPermanentState : skin->mTemporaryState;
    u32 list[kMaxSkinLayers];
    int count = 0;
    // Layers are shared between skins by hash. Those another skin has loaded are left out, and
    // marking each one as loading here keeps it from being asked for twice.
    for (int i = 0; i < n; ++i)
        if (layers[i] && layers[i]->mLoadState == LOAD_STATE_NONE) {
            layers[i]->mLoadState = LOAD_STATE_LOADING;
            list[count++] = layers[i]->mTextureHash;
        }
    if (count == 0) {
        // Nothing is missing, as with a second car of the same type. The set counts as loaded
        // without a callback, and false lets the walk go on.
        state = LOAD_STATE_LOADED;
        return false;
    }
    state = LOAD_STATE_LOADING;
    int pool, second;
    bool trackRoom;
    PoolsFor(permanent, &pool, &second, &trackRoom);
    MakeListFit(false, list, count, pool, second, trackRoom);
    mLoadingState = CARLOADER_LOADING;
    eLoadStreamingTexture(list, count, LoadedSkinCallbackBridge, skin, pool, second);
    return true;
}

void CarLoader::LoadedSkinCallback(LoadedSkin* skin) {
    // Set 0 is the permanent textures and set 1 the temporary ones. Only the set that was loading
    // is touched, and within it only the layers this step asked for.
    for (int set = 0; set < 2; ++set) {
        u8& state = set == 0 ? skin->mPermanentState : skin->mTemporaryState;
        if (state != LOAD_STATE_LOADING) continue;
        state = LOAD_STATE_LOADED;
        LoadedSkinLayer** layers = set == 0 ? skin->mPermanentLayers : skin->mTemporaryLayers;
        const int n = set == 0 ? skin->mNumPermanentLayers : skin->mNumTemporaryLayers;
        for (int i = 0; i < n; ++i)
            if (layers[i] && layers[i]->mLoadState == LOAD_STATE_LOADING) layers[i]->mLoadState = LOAD_STATE_LOADED;
    }
    LoadingDoneCallback();
}

// The sculpt binds and poses each LOD's shapes, and normals are smoothed
// across panels, through the build hooks; the lists they take are gathered here.
void CarLoader::PoseAndSmooth(LoadedRideInfo* r) {
    // The pose is applied before the smoothing at each LOD, since the normals depend on where the
    // panels end up. With a lowest front-end LOD of 2 this works through 3 and then 2.
    int lo, hi;
    LodRange(&r->mRideInfo, mFrontEnd, &lo, &hi);
    HashList list(kMaxModelHashes);
    if (mFrontEnd) {
        // The front end poses the ride's lowest front-end LOD and the one above it.
        lo = r->mRideInfo.mMinAltLod;
        hi = lo + 1;
    }
    for (int lod = hi; lod >= lo; --lod) {
        list.mCount = r->mCar.GatherAutoSculptPoseHashes(list.mList, list.mMax, lod);
        if (gCarBuildHooks.mPose) gCarBuildHooks.mPose(&r->mRideInfo, list.mList, list.mCount);
        list.mCount = LoadedCar::GatherNormalSmoothHashes(&r->mRideInfo, list.mList, list.mMax, lod);
        if (gCarBuildHooks.mSmoothNormals) gCarBuildHooks.mSmoothNormals(list.mList, list.mCount);
    }
}

// The skin's vinyls one read at a time; true when a read started.
bool CarLoader::LoadSkinVinyl(LoadedSkin* skin) {
    // mVinylState stays at none while a read is out, so the next walk comes back here and finds
    // the next layer. A layer that needs no read returns false from LoadVinyl and the loop simply
    // goes on.
    for (int i = 0; i < skin->mNumVinylLayers; ++i) {
        LoadedVinylLayer* layer = skin->mVinylLayers[i];
        if (layer == nullptr || layer->mLoadState != LOAD_STATE_NONE) continue;
        layer->mLoadState = LOAD_STATE_LOADING;
        if (LoadVinyl(layer)) return true;
    }
    // Reached when no layer is left to start, or at once for a skin without vinyls.
    skin->mVinylState = LOAD_STATE_LOADED;
    return false;
}

bool CarLoader::LoadVinyl(LoadedVinylLayer* layer) {
    u32 offset = 0, size = 0;
    // An unknown or empty vinyl counts as loaded with a null file, which the rest of the code
    // treats as nothing to draw from.
    if (layer->mVinylHash == 0 || !gVinylOffsetTable.GetOffsetAndSize(layer->mVinylHash, &offset, &size) || size == 0) {
        layer->mLoadState = LOAD_STATE_LOADED; // drawn without data
        return false;
    }
    // The table's rows must lie inside the file the disc has.
    const int fileSize = bFileSize(kVinylFileName);
    // The size is compared with what remains after the offset, because offset plus size could wrap
    // around in 32 bits. In a file of 1,000 bytes, 200 bytes at 900 are refused: only 100 remain.
    // The offset test before it keeps the subtraction from going below zero.
    if (fileSize <= 0 || size > 0x7FFFFFFFu || offset > u32(fileSize) || size > u32(fileSize) - offset) {
        OSReport("car loader: %s holds no %u bytes at %u for vinyl 0x%08x; it is drawn without it\n", kVinylFileName,
                 size, offset, layer->mVinylHash);
        layer->mLoadState = LOAD_STATE_LOADED;
        return false;
    }
    // As with whole geometry files, pool 0 takes the vinyl when the car pool cannot be cleared far
    // enough.
    const bool room = CarLoaderMemoryPoolNumber >= 0 && MakeSpaceInCarMemoryPool(int(size), 0, false);
    layer->mResourceFile = bMalloc(int(size), (room ? CarLoaderMemoryPoolNumber : 0) | kCarAlign);
    if (layer->mResourceFile == nullptr) {
        OSReport("car loader: no room for vinyl 0x%08x; it is drawn without it\n", layer->mVinylHash);
        layer->mLoadState = LOAD_STATE_LOADED;
        return false;
    }
    layer->mLoadState = LOAD_STATE_LOADING;
    mLoadingState = CARLOADER_LOADING;
    AddQueuedFile(layer->mResourceFile, kVinylFileName, int(offset), int(size), LoadedVinylCallbackBridge, layer, nullptr);
    return true;
}

void CarLoader::LoadedVinylCallback(LoadedVinylLayer* layer) {
    layer->mLoadState = LOAD_STATE_LOADED;
    // The vinyl reaches the vinyl manager through its chunk loader, as a
    // loaded chunk file would; a refused chunk leaves the layer drawn without it.
    if (layer->mResourceFile != nullptr && !CallChunkLoader(static_cast<bChunk*>(layer->mResourceFile))) {
        OSReport("car loader: the vinyl 0x%08x in %s is refused; it is drawn without it\n", layer->mVinylHash,
                 kVinylFileName);
        // Freed and set to null, so that UnloadSkinVinyls calls the chunk unloader only for vinyls
        // the chunk loader has accepted.
        bFree(layer->mResourceFile);
        layer->mResourceFile = nullptr;
    }
    LoadingDoneCallback();
}

// Rasterisation runs one slice per resource service, never within the
// current one, so that no frame stalls on it; true when it was scheduled.
bool CarLoader::RasterizeVinyl(LoadedSkin* skin) {
    if (skin->mRasterized) return false;
    // Prepares the skin once, before the first slice on either path below. The slices themselves
    // take no argument, so they work on what was set up here.
    if (gCarBuildHooks.mInitializeSkin) gCarBuildHooks.mInitializeSkin(skin->mRideInfo);
    if (gStreamPackHooks.mSetDelayedResourceCallback == nullptr) {
        // No resource service to spread it over: all slices now.
        for (int i = 0; i < 1 << 20; ++i) {
            const int result = gCarBuildHooks.mDoSkinTask ? gCarBuildHooks.mDoSkinTask() : 2;
            if (result == 0 || result == 2) break;
        }
        // Set even if the slice limit of 1,048,576 was reached, so that a task which never reports
        // its end cannot hold the loader for good.
        skin->mRasterized = 1;
        return false;
    }
    // Rasterising counts as a step like a file read: while slices remain, BeginLoading starts
    // nothing and WaitUntilIdle keeps waiting.
    mLoadingState = CARLOADER_LOADING;
    gStreamPackHooks.mSetDelayedResourceCallback(VinylRasterizedCallbackBridge, skin);
    return true;
}

void CarLoader::VinylRasterizedCallback(LoadedSkin* skin) {
    const int result = gCarBuildHooks.mDoSkinTask ? gCarBuildHooks.mDoSkinTask() : 2;
    if (result != 0 && result != 2) {
        // Schedules itself again for the next slice. The loading state is left as it is, and the
        // walk goes on only after the last slice.
        gStreamPackHooks.mSetDelayedResourceCallback(VinylRasterizedCallbackBridge, skin);
        return;
    }
    skin->mRasterized = 1;
    LoadingDoneCallback();
}

// ---- Hash lists ----

int LoadedCar::GetModelHashes(u32* out, int max, bool permanent, bool onlyKnown) const {
    int n = 0;
    // Zero hashes are skipped and the list stops at max. A hash that fails the onlyKnown test is
    // written as 0 instead of left out, and the duplicate pass at the end leaves one zero: A,
    // unknown, B, unknown becomes A, 0, B.
    auto add = [&](u32 h) {
        if (h == 0 || n >= max) return;
        if (onlyKnown && StreamingSolidPackLoader.GetStreamingEntry(h) == nullptr) h = 0;
        out[n++] = h;
    };
    const RideInfo* ride = mRideInfo;
    int lo0, hi0;
    LodRange(ride, mFrontEnd, &lo0, &hi0);
    if (permanent) {
        // The permanent set takes model 0 of each fitted part over its LOD range, while the
        // temporary set below takes models 1 to 11 of the sculpted regions. Loading and unloading
        // both build their lists here, so the two must follow the same rules.
        for (int slot = 0; slot <= 112; ++slot) {
            const DBCarPart* part = ride->GetPart(slot);
            if (part == nullptr) continue;
            int lo = lo0, hi = hi0;
            NarrowForSlot(ride, slot, mFrontEnd, &lo, &hi);
            for (int lod = lo; lod <= hi; ++lod) add(part->GetModelNameHash(0, lod, 0));
        }
        // Damage parts take all 12 models, over the LOD range used in a race even when the car is
        // shown in the front end. Parts that are not valid for their slot are passed over.
        auto damage = [&](int first, int last) {
            for (int slot = first; slot <= last; ++slot) {
                const DBCarPart* part = ride->GetPart(slot);
                if (part == nullptr || !ride->IsPartValidForSlot(slot, part)) continue;
                int lo, hi;
                LodRange(ride, false, &lo, &hi);
                NarrowForSlot(ride, slot, false, &lo, &hi);
                for (int lod = lo; lod <= hi; ++lod)
                    for (int i = 0; i < 12; ++i) add(part->GetModelNameHash(0, lod, i));
            }
        };
        damage(CARSLOTID_DAMAGE0_FRONT, CARSLOTID_DAMAGE0_REARRIGHT);
        damage(CARSLOTID_DAMAGE_BODY, CARSLOTID_DAMAGE_WINDOW_REAR_RIGHT);
    } else {
        for (int slot : AutoSculptRegionSlotList) {
            const DBCarPart* part = ride->GetPart(slot);
            if (part == nullptr) continue;
            int lo = lo0, hi = hi0;
            NarrowForSlot(ride, slot, mFrontEnd, &lo, &hi);
            for (int lod = lo; lod <= hi; ++lod)
                for (int i = 1; i < 12; ++i) add(part->GetModelNameHash(0, lod, i));
        }
    }
    // Needed because slots can name the same model, and the region list itself names two door
    // slots twice.
    return RemoveDuplicates(out, n);
}

// Each region takes exactly 12 places, with zeros for a missing part, so that a place tells its
// region and shape: shape 3 of region 4 is entry 4 * 12 + 3 = 51. Skipping empty entries or
// removing repeats would shift all that follows.
int LoadedCar::GatherAutoSculptPoseHashes(u32* out, int max, int lod) const {
    int n = 0;
    for (int slot : AutoSculptRegionSlotList) {
        const DBCarPart* part = mRideInfo->GetPart(slot);
        // For a slot with a special LOD range its low end stands in for the LOD asked for, and hi
        // is not used.
        int lo = lod, hi = lod;
        NarrowForSlot(mRideInfo, slot, mFrontEnd, &lo, &hi);
        for (int i = 0; i < 12 && n < max; ++i) out[n++] = part ? part->GetModelNameHash(0, lo, i) : 0;
    }
    return n;
}

// Goes through the part database and not the fitted parts: each part that could sit in these slots
// on this car type is listed, as long as it has a model at this LOD and is valid for the slot.
// Repeats are kept.
int LoadedCar::GatherNormalSmoothHashes(const RideInfo* ride, u32* out, int max, int lod) {
    static const int kSlots[] = {
        CARSLOTID_BADGING_BUMPER_SET_FRONT, CARSLOTID_BADGING_BUMPER_SET_REAR, CARSLOTID_BASE,
        CARSLOTID_BODY,                     CARSLOTID_BRAKELIGHT_LEFT,         CARSLOTID_BRAKELIGHT_RIGHT,
        CARSLOTID_BUMPER_FRONT,             CARSLOTID_BUMPER_FRONT_EXTRA,      CARSLOTID_BUMPER_REAR,
        CARSLOTID_BUMPER_REAR_EXTRA,        CARSLOTID_DOOR_LEFT,               CARSLOTID_DOOR_RIGHT,
        CARSLOTID_FENDER_FRONT_LEFT,        CARSLOTID_FENDER_FRONT_RIGHT,      CARSLOTID_HEADLIGHT_LEFT,
        CARSLOTID_HEADLIGHT_RIGHT,          CARSLOTID_ROOF,                    CARSLOTID_ROOFSCOOP,
        CARSLOTID_SIDE_MIRROR_LEFT,         CARSLOTID_SIDE_MIRROR_RIGHT,       CARSLOTID_SKIRT_LEFT,
        CARSLOTID_SKIRT_RIGHT,              CARSLOTID_SPOILER,                 CARSLOTID_TRUNK,
    };
    int n = 0;
    for (int slot : kSlots)
        for (DBCarPart* p = CarPartDB.GetFirstCarPart(nullptr, ride->Type(), slot, 0, -1); p && n < max;
             p = CarPartDB.GetNextCarPart(nullptr, p, ride->Type(), slot, 0, -1)) {
            const u32 h = p->GetModelNameHash(0, lod, 0);
            if (h != 0 && ride->IsPartValidForSlot(slot, p)) out[n++] = h;
        }
    return n;
}

// ---- Records ----

LoadedRideInfo* CarLoader::AllocateRideInfo(const RideInfo& ride, const CarTypeInfo* type) {
    // The pools must exist before the test below, and before the first new expression reads its
    // pool pointer.
    InitCarLoaderPools();
    // Removing something may only compact memory or drop textures, which frees no record, so the
    // loop tests the pool again after each round.
    while (bIsSlotPoolFull(sRideInfoPool)) {
        WaitUntilIdle(); // nothing is evicted under a step in flight
        if (!RemoveSomethingFromCarMemoryPool(true, true)) {
            OSReport("car loader: all %d car records are held; car %s is not loaded\n", kMaxRideInfos,
                     type->mCarTypeName);
            return nullptr;
        }
    }
    for (;;) {
        if (LoadedRideInfo* r = TryAllocateRideInfo(ride, type)) return r;
        // A pack, texture or vinyl record pool is full: cached cars give
        // theirs back first; with none left the request fails whole.
        WaitUntilIdle();
        if (!EvictOldestCached()) {
            OSReport("car loader: no pack, texture or vinyl record is free; car %s is not loaded\n",
                     type->mCarTypeName);
            return nullptr;
        }
    }
}

// The record with its packs and layers, or null (nothing kept) when a record pool is full.
LoadedRideInfo* CarLoader::TryAllocateRideInfo(const RideInfo& ride, const CarTypeInfo* type) {
    LoadedRideInfo* r = new LoadedRideInfo;
    if (r == nullptr) return nullptr;
    r->mRideInfo = ride;
    r->mCarTypeInfo = type;
    r->mCar.mCarType = type->mTypeKey;
    // The car and the skin point at the record's own copy, so the caller's ride may change or go
    // away afterwards. For the same reason the record must not be copied or moved.
    r->mCar.mRideInfo = r->mSkin.mRideInfo = &r->mRideInfo;
    r->mCar.mFrontEnd = r->mSkin.mFrontEnd = mFrontEnd;
    // The record joins the list and the count before its parts are allocated, because
    // UnloadRideInfo takes it out of both if one of them fails.
    mRideInfos.AddTail(r);
    ++mNumRideInfos;

    char name[kCarFileNameLength];
    bSNPrintf(name, int(sizeof name), "CARS\\%s\\GEOMETRY.BIN", type->mCarTypeName);
    r->mCar.mSolidPack = AllocateSolidPack(name);
    bSNPrintf(name, int(sizeof name), "CARS\\%s\\TEXTURES.BIN", type->mCarTypeName);
    r->mSkin.mTexturePack = AllocateTexturePack(name, 32768);
    u32 hashes[128];
    r->mSkin.mNumPermanentLayers = r->mSkin.GetTextureHashes(hashes, kMaxSkinLayers, true);
    bool layers = AllocateSkinLayers(hashes, r->mSkin.mNumPermanentLayers, r->mSkin.mPermanentLayers,
                                     r->mSkin.mNumPermanentLayers);
    u32 vinyls[kMaxVinylLayers];
    r->mSkin.mNumVinylLayers = r->mSkin.GetVinylHashes(vinyls, kMaxVinylLayers);
    // The call stands before the && so that it runs even when the skin layers have already failed.
    layers = AllocateVinylLayers(vinyls, r->mSkin.mNumVinylLayers, r->mSkin.mVinylLayers) && layers;
    if (r->mCar.mSolidPack == nullptr || r->mSkin.mTexturePack == nullptr || !layers) {
        // Undone whole; the failed attempt counts as no unload and takes no id.
        UnloadRideInfo(r, false);
        --mNumUnloadsSinceDefragment;
        return nullptr;
    }
    r->mID = LoadedRideInfo::sNextID++;
    // The record starts with one hold, which Unload gives back. Only the change from none to one
    // counts the car as held.
    if (r->mAllocationCount++ == 0) ++mNumAllocatedRideInfos;
    return r;
}

bool CarLoader::UnallocateRideInfo(LoadedRideInfo* r) {
    // True only when the last hold has gone. The record itself stays, and now counts as cached.
    if (--r->mAllocationCount != 0) return false;
    --mNumAllocatedRideInfos;
    return true;
}

bool CarLoader::UnloadRideInfo(LoadedRideInfo* r, bool keepIfComplete) {
    if (r->mAllocationCount > 0) return false;
    // Even a record that is kept gives up the sources of its finished skin.
    if (r->mSkin.IsLoaded()) UnloadSkinTemporaries(&r->mSkin, false);
    if (keepIfComplete && r->IsComplete()) return false;
    // The temporary models are unloaded before the permanent ones, as the permanent pass also
    // releases the geometry pack that both passes look at.
    UnloadSkin(&r->mSkin);
    UnloadCar(&r->mCar, false);
    UnloadCar(&r->mCar, true);
    mRideInfos.Remove(r);
    delete r;
    --mNumRideInfos;
    ++mNumUnloadsSinceDefragment;
    return true;
}

void CarLoader::UnloadCar(LoadedCar* car, bool permanent) {
    u8& state = permanent ? car->mPermanentState : car->mTemporaryState;
    // Models that came with a whole file were not streamed singly, so they go when the file is
    // freed with the pack.
    const bool whole = car->mSolidPack && car->mSolidPack->mResourceFile;
    if (state == LOAD_STATE_LOADED && !whole) {
        HashList list(kMaxModelHashes);
        list.mCount = car->GetModelHashes(list.mList, list.mMax, permanent, true);
        eUnloadStreamingSolid(list.mList, list.mCount);
    }
    // Dropped differs from none, so the walk does not take the posed models for missing and load
    // them a second time.
    if (!permanent && state == LOAD_STATE_LOADED) state = LOAD_STATE_DROPPED;
    if (permanent && car->mSolidPack) {
        --car->mSolidPack->mRefCount;
        UnloadSolidPack(car->mSolidPack);
        car->mSolidPack = nullptr;
    }
}

void CarLoader::UnloadSkin(LoadedSkin* skin) {
    UnloadSkinTemporaries(skin, true);
    UnloadSkinPerms(skin);
    if (LoadedTexturePack* t = skin->mTexturePack) {
        --t->mRefCount;
        UnloadTexturePack(t);
        skin->mTexturePack = nullptr;
    }
    UnloadSkinVinyls(skin);
}

// Releases the vinyl layers; those no skin uses any more go with their data.
void CarLoader::UnloadSkinVinyls(LoadedSkin* skin) {
    // Drops the skin's counts first and then sweeps the whole list, which also picks up layers
    // left without a user earlier.
    for (int i = 0; i < skin->mNumVinylLayers; ++i)
        if (skin->mVinylLayers[i]) {
            --skin->mVinylLayers[i]->mRefCount;
            skin->mVinylLayers[i] = nullptr;
        }
    skin->mNumVinylLayers = 0;
    for (LoadedVinylLayer* l = mVinylLayers.GetHead(); l != mVinylLayers.EndOfList();) {
        // Taken before the record may be deleted, since the links live in the record itself.
        LoadedVinylLayer* next = l->GetNext();
        // A layer whose read is in flight stays until it lands (only eviction
        // between steps gets here, so that is never the case).
        if (l->mRefCount <= 0 && l->mLoadState != LOAD_STATE_LOADING) {
            if (l->mResourceFile) {
                CallChunkUnloader(static_cast<bChunk*>(l->mResourceFile));
                bFree(l->mResourceFile);
            }
            mVinylLayers.Remove(l);
            delete l;
        }
        l = next;
    }
}

// Releases the layers; those no car uses any more leave the stream-pack
// loader (when they were loaded) and their records go.
bool CarLoader::UnloadSkinLayers(LoadedSkinLayer** layers, int& n, bool permanent) {
    for (int i = 0; i < n; ++i)
        if (layers[i]) {
            --layers[i]->mRefCount;
            layers[i] = nullptr;
        }
    n = 0;
    // As large as the skin layer pool, so even a sweep that frees all the records fits. The hashes
    // are copied here because the records are gone by the time the unload call is made.
    u32 list[450];
    int count = 0;
    for (LoadedSkinLayer* l = mSkinLayers.GetHead(); l != mSkinLayers.EndOfList();) {
        LoadedSkinLayer* next = l->GetNext();
        if (l->mRefCount <= 0) {
            if (l->mLoadState == LOAD_STATE_LOADED && count < 450) list[count++] = l->mTextureHash;
            mSkinLayers.Remove(l);
            delete l;
        }
        l = next;
    }
    if (count > 0) {
        eUnloadStreamingTexture(list, count);
        // The flag only chooses which hook is told. The sweep itself covers unused layers of both
        // kinds.
        void (*notify)(const u32*, int) = permanent ? gCarBuildHooks.mNotifyPermanentTexturesUnloaded
                                                    : gCarBuildHooks.mNotifyTemporaryTexturesUnloaded;
        if (notify) notify(list, count);
    }
    return count > 0;
}

bool CarLoader::UnloadSkinTemporaries(LoadedSkin* skin, bool force) {
    // Without force the sources stay until the skin has been composed from them. A record being
    // removed uses force, as its skin will not be needed any more.
    if (!force && !(skin->mTemporaryState == LOAD_STATE_LOADED && skin->mComposited)) return false;
    return UnloadSkinLayers(skin->mTemporaryLayers, skin->mNumTemporaryLayers, false);
}

bool CarLoader::UnloadSkinPerms(LoadedSkin* skin) {
    return UnloadSkinLayers(skin->mPermanentLayers, skin->mNumPermanentLayers, true);
}

void CarLoader::UnloadAllSkinTemporaries() {
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext()) {
        // Finished skins release their sources and vinyls. A cached car that stopped before
        // composition is forced, since no walk will take it up again; held cars still under way
        // are left alone.
        if (r->mSkin.IsLoaded()) {
            UnloadSkinTemporaries(&r->mSkin, false);
            UnloadSkinVinyls(&r->mSkin);
        } else if (r->mAllocationCount == 0 && r->mSkin.mTemporaryState == LOAD_STATE_LOADED)
            UnloadSkinTemporaries(&r->mSkin, true);
    }
}

bool CarLoader::EvictOldestCached() {
    // The first record without a hold is the oldest cached one, because new records join at the
    // tail.
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext())
        if (r->mAllocationCount == 0) return UnloadRideInfo(r, false);
    return false;
}

bool CarLoader::RemoveSomethingFromCarMemoryPool(bool allowDefragment, bool allowSkinDrop) {
    // Gives up the cheapest thing first: a cached car, then leftover sources together with a
    // compaction, and last the permanent textures of a car. True means that something changed and
    // the caller should test for room again.
    if (EvictOldestCached()) return true;
    if (!allowDefragment) return false;
    UnloadAllSkinTemporaries();
    if (DefragmentPool()) return true;
    if (!allowSkinDrop) return false;
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext())
        if (r->mSkin.mPermanentState == LOAD_STATE_LOADED && UnloadSkinPerms(&r->mSkin)) {
            // The state stays loaded: these textures are not brought back while the record lives.
            eFixupReplacementTextureTables();
            if (gStreamPackHooks.mRefreshAllRenderInfo) gStreamPackHooks.mRefreshAllRenderInfo(int(r->mCar.mCarType));
            return true;
        }
    return false;
}

bool CarLoader::MakeSpaceInCarMemoryPool(int largest, int total, bool packHeaders) {
    if (CarLoaderMemoryPoolNumber < 0) return false;
    // A total of 0 asks for one block only. Both tests are needed: with 60,000 bytes free in two
    // halves, a request for 49,152 passes the total but has no single block large enough.
    if (total == 0) total = largest;
    const int pool = CarLoaderMemoryPoolNumber;
    auto shortOfRoom = [&] {
        return bCountFreeMemory(pool) < total || bLargestMalloc(pool | kCarAlign) < largest;
    };
    while (shortOfRoom())
        if (!RemoveSomethingFromCarMemoryPool(true, true)) break;
    if (shortOfRoom()) return false;
    if (packHeaders) {
        // A header loaded from the high end lands below the packs' headers;
        // a gap left between them is room the compaction can close.
        const u8* lowest = nullptr;
        auto consider = [&](const eStreamingPack* p) {
            if (p == nullptr || p->mHeaderChunks == nullptr || !bIsInMemoryPool(pool, p->mHeaderChunks)) return;
            if (lowest == nullptr || p->mHeaderChunks < lowest) lowest = p->mHeaderChunks;
        };
        for (LoadedSolidPack* p = mSolidPacks.GetHead(); p != mSolidPacks.EndOfList(); p = p->GetNext())
            consider(p->mStreamingPack);
        for (LoadedTexturePack* p = mTexturePacks.GetHead(); p != mTexturePacks.EndOfList(); p = p->GetNext())
            consider(p->mStreamingPack);
        if (lowest) {
            // A trial allocation shows where the next header would land, and is freed at once
            // because only its address matters. If it would end 512 bytes below the lowest header,
            // the gap is over 128 and the pool is compacted.
            u8* probe = static_cast<u8*>(bMalloc(largest, pool | kCarAlign | BMALLOC_LOW_END));
            if (probe) {
                const u8* end = probe + largest;
                bFree(probe);
                if (end < lowest && lowest - end > 128) DefragmentPool();
            }
        }
    }
    return true;
}

bool CarLoader::MakeSpaceInPool(int bytes) {
    // Eviction and compaction could otherwise free or move memory that a running read is still
    // filling.
    WaitUntilIdle();
    return MakeSpaceInCarMemoryPool(bytes, 0, false);
}

// Services resource loading until no step is outstanding (bounded: a step
// that never completes is reported rather than waited on for ever).
void CarLoader::WaitUntilIdle() {
    for (int i = 0; mLoadingState == CARLOADER_LOADING; ++i) {
        if (i == 20000) {
            OSReport("car loader: a loading step did not complete; giving up waiting\n");
            return;
        }
        // Each completion may start the next step from within this call, so the wait ends when the
        // walk has nothing more to start. The limit of 20,000 rounds covers the whole wait and not
        // a single step.
        if (gStreamPackHooks.mServiceResourceLoading) gStreamPackHooks.mServiceResourceLoading();
        else ServiceQueuedFiles();
        if (mLoadingState == CARLOADER_LOADING) THREAD_yield(1);
    }
}

void CarLoader::UnloadEverything() {
    // The holds go before the wait, so that the walk which follows the step in flight finds no
    // held car and starts nothing new.
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList(); r = r->GetNext())
        if (r->mAllocationCount > 0) UnallocateRideInfo(r);
    WaitUntilIdle();
    for (LoadedRideInfo* r = mRideInfos.GetHead(); r != mRideInfos.EndOfList();) {
        LoadedRideInfo* next = r->GetNext();
        // Complete records are kept as cached cars and the unfinished ones go.
        UnloadRideInfo(r, true);
        r = next;
    }
}

void CarLoader::UnloadUnallocatedRideInfos(int keep) {
    // With keep at 0 the condition is always true, and the loop ends when no cached car is left to
    // evict. Compaction is not allowed here, so each round removes one record.
    while (mNumRideInfos - mNumAllocatedRideInfos >= keep)
        if (!RemoveSomethingFromCarMemoryPool(false, true)) return;
}

LoadedSolidPack* CarLoader::AllocateSolidPack(const char* name) {
    // Packs are shared by file name: a second car of the same type adds to the count and uses the
    // pack in whatever state it has reached.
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
    if (bFileSize(name) <= 0) {
        OSReport("car loader: %s is empty; its textures are not found\n", name);
        // Marked loaded from the start, so the walk does not try to open an empty file.
        p->mLoadState = LOAD_STATE_LOADED;
    }
    mTexturePacks.AddTail(p);
    return p;
}

bool CarLoader::AllocateSkinLayers(const u32* hashes, int n, LoadedSkinLayer** out, int fillTo) {
    int stored = 0;
    bool complete = true;
    for (int i = 0; i < n; ++i) {
        // Zeros are skipped and the stored layers close up at the front of out. A hash given twice
        // is counted twice and stored twice, which balances on release, as each stored pointer
        // gives back one count.
        if (hashes[i] == 0) continue;
        LoadedSkinLayer* layer = nullptr;
        for (LoadedSkinLayer* l = mSkinLayers.GetHead(); l != mSkinLayers.EndOfList() && !layer; l = l->GetNext())
            if (l->mTextureHash == hashes[i]) layer = l;
        if (layer == nullptr) {
            layer = new LoadedSkinLayer;
            if (layer == nullptr) {
                complete = false;
                // The layers stored so far keep their counts and stay in out, so the caller can
                // still release them in the usual way.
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

bool CarLoader::AllocateVinylLayers(const u32* hashes, int n, LoadedVinylLayer** out) {
    int stored = 0;
    for (int i = 0; i < n; ++i) {
        if (hashes[i] == 0) continue;
        LoadedVinylLayer* layer = nullptr;
        for (LoadedVinylLayer* l = mVinylLayers.GetHead(); l != mVinylLayers.EndOfList() && !layer; l = l->GetNext())
            if (l->mVinylHash == hashes[i]) layer = l;
        if (layer == nullptr) {
            // New records join the list in state none, which is what makes LoadSkinVinyl read them
            // later.
            layer = new LoadedVinylLayer;
            if (layer == nullptr) return false;
            layer->mVinylHash = hashes[i];
            mVinylLayers.AddTail(layer);
        }
        ++layer->mRefCount;
        out[stored++] = layer;
    }
    return true;
}

void CarLoader::UnloadSolidPack(LoadedSolidPack* pack) {
    if (pack->mRefCount > 0) return;
    // A pack was either read whole, and its buffer is freed, or it was streamed, and the stream
    // loader closes it by name. One that was refused has neither, and only its record goes.
    if (pack->mLoadState == LOAD_STATE_LOADED) {
        if (pack->mResourceFile) bFree(pack->mResourceFile);
        else if (pack->mStreamingPack) eUnloadStreamingSolidPack(pack->mName);
    }
    mSolidPacks.Remove(pack);
    delete pack;
}

void CarLoader::UnloadTexturePack(LoadedTexturePack* pack) {
    if (pack->mRefCount > 0) return;
    if (pack->mLoadState == LOAD_STATE_LOADED && pack->mStreamingPack) eUnloadStreamingTexturePack(pack->mName);
    mTexturePacks.Remove(pack);
    delete pack;
}

// ---- Budgets ----

int CarInfo_GetResourcePool() { return TheCarLoader.GetMemoryPoolSize(); }

int CarInfo_GetResourceCost(u32 carType, bool player, bool, bool lite) {
    const CarTypeInfo* info = GetCarTypeInfoFromHash(carType);
    // The type's class is compared with the hashes of the table's names. Player outranks lite, and
    // both outrank the car's own class: the player's car costs 1000 * 1024 = 1,024,000 bytes. A
    // class outside the table costs 0.
    u32 key = info ? info->mResourceCostClass : 0;
    if (player) key = bStringHash("Player");
    else if (lite) key = bStringHash("RacingLite");
    for (const CarMemoryInfo& m : CarMemoryInfoTable)
        if (bStringHash(m.mName) == key) return m.mCostKB * 1024;
    return 0;
}

namespace {
constexpr u32 kECarClass = stringhash32("ecar");
constexpr u32 kIsSkinned = 0xD9102C65u; // "IsSkinned"
} // namespace

bool ECar_IsSkinned(u32 ecarKey) {
    const Attrib::Collection* collection = Attrib::FindCollection(kECarClass, ecarKey);
    // A car without a collection, or without the attribute, counts as not skinned.
    if (collection == nullptr) return false;
    const Attrib::Instance ecar(collection, 0);
    const void* flag = ecar.GetAttributePointer(kIsSkinned, 0);
    return flag != nullptr && *static_cast<const bool*>(flag);
}

bool CarInfo_IsSkinned(int carType) {
    const char* name = GetCarTypeName(carType);
    return name != nullptr && ECar_IsSkinned(Attrib::StringToLowerCaseKey(name));
}

// ---- Start-up headers ----

namespace {

const char* const CarStreamingTextureHeaderNames[] = {
    "CARS\\TEXTURES.BIN",         "CARS\\SPOILER\\TEXTURES.BIN", "CARS\\EXHAUST\\TEXTURES.BIN",
    "CARS\\SEAT\\TEXTURES.BIN",   "CARS\\GROUP01\\TEXTURES.BIN", "CARS\\GROUP02\\TEXTURES.BIN",
    "CARS\\GROUP03\\TEXTURES.BIN", "CARS\\GROUP04\\TEXTURES.BIN", "CARS\\GROUP05\\TEXTURES.BIN",
    "CARS\\GROUP06\\TEXTURES.BIN", "CARS\\GROUP07\\TEXTURES.BIN", "CARS\\GROUP08\\TEXTURES.BIN",
    "CARS\\BRAKE\\TEXTURES.BIN",  "CARS\\BRAKEROTOR\\TEXTURES.BIN", "CARS\\VINYLS\\LIVERYTEXTURES.BIN",
};
// These names serve twice: they are the packs opened at start-up, and the only files the header
// memory file may stand in for.
const char* const CarStreamingSolidHeaderNames[] = {
    "CARS\\GROUP01\\GEOMETRY.BIN", "CARS\\GROUP02\\GEOMETRY.BIN", "CARS\\GROUP03\\GEOMETRY.BIN",
    "CARS\\GROUP04\\GEOMETRY.BIN", "CARS\\GROUP05\\GEOMETRY.BIN", "CARS\\GROUP06\\GEOMETRY.BIN",
    "CARS\\GROUP07\\GEOMETRY.BIN", "CARS\\GROUP08\\GEOMETRY.BIN", "CARS\\BRAKE\\GEOMETRY.BIN",
    "CARS\\BRAKEROTOR\\GEOMETRY.BIN", "CARS\\SPOILER\\GEOMETRY.BIN", "CARS\\ROOFSCOOP\\GEOMETRY.BIN",
    "CARS\\EXHAUST\\GEOMETRY.BIN", "CARS\\SEAT\\GEOMETRY.BIN",
};
const char* const kCarHeadersMemoryFile = "Global\\CarHeadersMemoryFile.bin";
// The licence plates, loaded whole once and kept.
const char* const CarResourceFileNames[] = {"CARS\\PLATES\\GEOMETRY.BIN", "CARS\\PLATES\\TEXTURES.BIN"};

// The result is 1 for a good read and -1 for a failed one, so the waiting code can tell both from
// the 0 it started with.
void MemoryFileRead(void* p, int status, void*) { *static_cast<int*>(p) = status == 0 ? 1 : -1; }

// A shared pack the disc lacks, or an empty one, is left out (its parts are
// then not found), with a word naming it.
bool SharedPackPresent(const char* name) {
    const int size = bFileSize(name);
    if (size > 0) return true;
    OSReport("car loader: %s is %s; it is left out and its parts are not found\n", name, size < 0 ? "missing" : "empty");
    return false;
}

// The memory file may stand in only for the shared geometry packs' leading
// bytes, and only for the files as the disc has them: an entry for any other
// file, or of another size than the disc's file, would serve bytes the disc
// does not hold. False, with a message naming the fault, for such an image.
bool ServesOnlyTheSharedGeometryHeaders(const void* image, int size) {
    if (size < int(sizeof(MemoryFileHeader))) return true; // AddMemoryFile refuses it with its own message
    MemoryFileHeader header;
    // Copied out, as are the entries below, so that reading does not depend on how the image is
    // aligned. The earlier size test guarantees that the header is there.
    std::memcpy(&header, image, sizeof header);
    if (header.mNumEntries > u32(size - int(sizeof header)) / sizeof(MemoryFileEntry)) return true; // likewise
    if (header.mNumEntries == 0 && size > int(sizeof header)) {
        OSReport("car loader: %s lists no file in its %d bytes\n", kCarHeadersMemoryFile, size);
        return false;
    }
    for (u32 i = 0; i < header.mNumEntries; ++i) {
        MemoryFileEntry e;
        std::memcpy(&e, static_cast<const u8*>(image) + sizeof header + i * sizeof e, sizeof e);
        const char* file = nullptr;
        for (const char* name : CarStreamingSolidHeaderNames)
            if (bFileGetFilenameHash(name) == e.mNameHash) file = name;
        if (file == nullptr) {
            OSReport("car loader: %s entry %u (hash 0x%08x) is not a shared geometry pack\n", kCarHeadersMemoryFile, i,
                     e.mNameHash);
            return false;
        }
        if (e.mFileSize != u32(bFileSize(file))) {
            OSReport("car loader: %s entry %u says %s has %u bytes; the disc's has %d\n", kCarHeadersMemoryFile, i, file,
                     e.mFileSize, bFileSize(file));
            return false;
        }
    }
    return true;
}

} // namespace

void CarLoader::LoadStreamingHeaders() {
    // Missing shared packs are skipped: their parts are simply not found.
    for (const char* name : CarStreamingTextureHeaderNames)
        if (SharedPackPresent(name)) eLoadStreamingTexturePack(name, nullptr, nullptr, 0);
    for (const char* name : CarResourceFileNames)
        if (SharedPackPresent(name) && !(gCarHooks.mLoadResidentFile && gCarHooks.mLoadResidentFile(name)))
            OSReport("car loader: %s is not loaded\n", name);
    // The memory file serves the geometry headers' first reads; it is used
    // for these opens only and dropped before returning.
    void* image = nullptr;
    const int size = bFileSize(kCarHeadersMemoryFile);
    if (size <= 0)
        OSReport("car loader: %s is %s; the headers are read from the disc\n", kCarHeadersMemoryFile,
                 size < 0 ? "missing" : "empty");
    if (size > 0) {
        image = bMalloc(size, BMALLOC_LOW_END | bMallocAlignFlags(64));
        // The read writes to this local, so the method must not go on before the queue has
        // drained.
        int done = 0;
        AddQueuedFile(image, kCarHeadersMemoryFile, 0, size, MemoryFileRead, &done, nullptr);
        BlockWhileQueuedFileBusy();
        if (done != 1 || !ServesOnlyTheSharedGeometryHeaders(image, size) ||
            !AddMemoryFile(image, size, kCarHeadersMemoryFile)) {
            OSReport("car loader: %s is not used; the headers are read from the disc\n", kCarHeadersMemoryFile);
            bFree(image);
            image = nullptr;
        }
    }
    for (const char* name : CarStreamingSolidHeaderNames)
        if (SharedPackPresent(name)) eLoadStreamingSolidPack(name, nullptr, nullptr, 0);
    // The opens are only started above. Both waits must end before the memory file is removed and
    // its image freed, because the geometry headers may still be read from it.
    eWaitForStreamingSolidPackLoading(nullptr);
    eWaitForStreamingTexturePackLoading(nullptr);
    if (image) {
        RemoveMemoryFile(image);
        bFree(image);
    }
}
