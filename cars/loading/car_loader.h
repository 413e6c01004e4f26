// The car loader: the car pool (carved from the track-streaming pool), the
// requested cars and the geometry packs, texture packs and skin textures
// they share by name or hash with counts, the loading mode, and the memory
// budgets cars are planned with. A car loads one asynchronous step at a
// time through the stream-pack loader; room is made in the car pool by
// evicting cached cars first, skin leftovers next and composited skins last.
#pragma once
#include "cars/data/ride_info.h"
#include "cars/loading/car_pool_defrag.h"
#include "foundation/base/list.h"
#include "platform/os_types.h"

struct CarTypeInfo;
class eStreamingPack;

enum CarLoadState : u8 { LOAD_STATE_NONE = 0, LOAD_STATE_LOADING = 1, LOAD_STATE_LOADED = 2, LOAD_STATE_DROPPED = 3 };

inline constexpr int kCarFileNameLength = 64; // "CARS\<type>\TEXTURES.BIN" with a 15-character type fits

// A car type's geometry file, shared by the cars of that type.
struct LoadedSolidPack : bTNode<LoadedSolidPack> {
    char mName[kCarFileNameLength];
    eStreamingPack* mStreamingPack = nullptr; // when used as a stream pack
    void* mResourceFile = nullptr;            // the whole file's bytes when loaded whole (owned)
    s16 mRefCount = 0;
    u8 mLoadState = LOAD_STATE_NONE;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// A car type's texture file, shared by the cars of that type.
struct LoadedTexturePack : bTNode<LoadedTexturePack> {
    char mName[kCarFileNameLength];
    s16 mRefCount = 0;
    u8 mLoadState = LOAD_STATE_NONE; // loaded from the start when the file is missing or empty
    int mHeaderSpace = 32768;        // bytes made free in the car pool before its header loads
    eStreamingPack* mStreamingPack = nullptr;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// One streamed texture used by skins.
struct LoadedSkinLayer : bTNode<LoadedSkinLayer> {
    u32 mTextureHash = 0;
    s16 mRefCount = 0;
    u8 mLoadState = LOAD_STATE_NONE;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// The vector data of one vinyl, shared by the skins that draw it.
struct LoadedVinylLayer : bTNode<LoadedVinylLayer> {
    u32 mVinylHash = 0;
    void* mResourceFile = nullptr; // the vinyl's bytes once its read started (owned, in the car pool)
    s16 mRefCount = 0;
    u8 mLoadState = LOAD_STATE_NONE;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

inline constexpr int kMaxSkinLayers = 113;
inline constexpr int kMaxVinylLayers = 200;
inline constexpr int kMaxModelHashes = 1300;
inline constexpr int kNumSculptRegions = 41;

// What one requested car draws with; the ride is the record's copy.
struct LoadedCar {
    u32 mCarType = 0;             // the car type's key
    RideInfo* mRideInfo = nullptr;
    bool mFrontEnd = false;
    u8 mPermanentState = LOAD_STATE_NONE;
    u8 mTemporaryState = LOAD_STATE_NONE; // also LOAD_STATE_DROPPED once used and unloaded: done
    LoadedSolidPack* mSolidPack = nullptr;
    // The models of the permanent or temporary set, first occurrences in
    // order; with onlyKnown a hash the solid loader has no entry for is 0.
    int GetModelHashes(u32* out, int max, bool permanent, bool onlyKnown) const;
    // 12 per sculpt region (zeros kept, so entry 12 r + i is region r's index i) at lod.
    int GatherAutoSculptPoseHashes(u32* out, int max, int lod) const;
    // Model 0 at lod of every part offered for the body-panel slots of the ride's type.
    static int GatherNormalSmoothHashes(const RideInfo* ride, u32* out, int max, int lod);
    bool IsLoaded() const {
        return mPermanentState == LOAD_STATE_LOADED &&
               (mTemporaryState == LOAD_STATE_LOADED || mTemporaryState == LOAD_STATE_DROPPED);
    }
};

// One requested car's skin; layer arrays hold shared records, null past the last.
struct LoadedSkin {
    RideInfo* mRideInfo = nullptr;
    bool mFrontEnd = false;
    u8 mPermanentState = LOAD_STATE_NONE, mTemporaryState = LOAD_STATE_NONE, mVinylState = LOAD_STATE_NONE;
    u8 mComposited = 0, mRasterized = 0;
    LoadedTexturePack* mTexturePack = nullptr;
    int mNumPermanentLayers = 0;
    LoadedSkinLayer* mPermanentLayers[kMaxSkinLayers] = {};
    int mNumTemporaryLayers = 0;
    LoadedSkinLayer* mTemporaryLayers[kMaxSkinLayers] = {};
    int mNumVinylLayers = 0;
    LoadedVinylLayer* mVinylLayers[kMaxVinylLayers] = {};
    // The car's permanent or temporary texture hashes (the texture inventory); the count.
    int GetTextureHashes(u32* out, int max, bool permanent) const;
    // The part name hash of each vinyl (vector-art) part of the ride in layer
    // order, without empty layers or repeats; the count.
    int GetVinylHashes(u32* out, int max) const;
    bool IsLoaded() const {
        return mPermanentState == LOAD_STATE_LOADED && mTemporaryState == LOAD_STATE_LOADED &&
               mVinylState == LOAD_STATE_LOADED && mComposited && mRasterized;
    }
};

// One requested car.
struct LoadedRideInfo : bTNode<LoadedRideInfo> {
    int mAllocationCount = 0; // client holds; 0 = only cached
    int mLoadState = 0;       // 0 not started, 1 loading, 2 complete
    RideInfo mRideInfo;       // the client's ride as it was when requested
    const CarTypeInfo* mCarTypeInfo = nullptr;
    LoadedCar mCar;
    LoadedSkin mSkin;
    int mID = 0;
    static int sNextID; // from 0, one per record

    bool IsComplete() const { return mCar.IsLoaded() && mSkin.IsLoaded(); }
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

class CarLoader {
public:
    enum eLoadingMode : int {
        LOADING_MODE_FRONTEND = 0,
        LOADING_MODE_TEMPORARIES_IN_TRACK_POOL = 1,
        LOADING_MODE_INGAME = 2,
    };
    enum eLoadingState : int { CARLOADER_IDLE = 0, CARLOADER_LOADING = 1, CARLOADER_CALLBACK_PENDING = 2 };
    static constexpr int kMaxRideInfos = 12;

    // A pool of bytes from pool 7 (0: none). Cached cars go first; while any
    // car is held the old pool stays as it is.
    void SetMemoryPoolSize(int bytes);
    int GetMemoryPoolSize() const { return mPoolSize; }
    // reducedBudget is recorded only: it changes nothing in how cars load.
    void SetLoadingMode(int mode, int reducedBudget);
    int GetLoadingMode() const { return mLoadingMode; }
    bool IsFrontEnd() const { return mFrontEnd; }

    // Requests the car (a copy of the ride is taken, after the skin manager
    // has lent the ride a dummy skin) and returns its id; -1 when it cannot
    // be requested (no car type, no texture file, no record free after
    // evicting cached cars), with a message.
    int Load(RideInfo* ride);
    // Releases one hold; a car left unheld that never started loading goes at once.
    void Unload(int id);
    bool IsLoaded(int id) const;
    void BeginLoading(void (*callback)(void*), void* param);
    bool IsLoadingInProgress() const { return mLoadingState != CARLOADER_IDLE; }
    // Releases one hold on every car and unloads what is neither held nor complete.
    void UnloadEverything();
    // Unloads cached cars, oldest first, while at least keep are cached.
    void UnloadUnallocatedRideInfos(int keep);
    // Compacts the car pool: its blocks slide down through their owners and
    // the pointers of the replacement texture tables and the cars' render
    // states are repaired. Does nothing (false) while no car was unloaded
    // since the last compaction, without a pool, or while a step is outstanding.
    bool DefragmentPool();
    // Moves one block of the car pool to gDefragmentParams.mDestination
    // through its owner (a geometry file loaded whole, a vinyl, a stream
    // pack's entry); false when no owner takes it.
    bool DefragmentAllocation(void* block, int size);
    // Borrow scratch storage for the compaction (as much as its largest
    // block needs, in up to 8 pieces) and return it.
    static void AllocateDefragmentStorage();
    static void FreeDefragmentStorage();
    const DefragmentSummary& GetLastDefragment() const { return mLastDefragment; }
    // Start-up: the shared car texture and geometry pack headers, the plates
    // and the car-headers memory file (dropped again before returning).
    void LoadStreamingHeaders();
    // For other subsystems: waits for an outstanding step, then makes a free block of bytes in the car pool.
    bool MakeSpaceInPool(int bytes);
    int GetLoadingState() const { return mLoadingState; }

    // Completion callbacks of the steps (through the bridges).
    void LoadedSolidPackCallback(LoadedSolidPack* pack);
    void LoadedTexturePackCallback(LoadedTexturePack* pack);
    void LoadedCarCallback(LoadedCar* car);
    void LoadedSkinCallback(LoadedSkin* skin);
    void LoadedVinylCallback(LoadedVinylLayer* layer);
    void VinylRasterizedCallback(LoadedSkin* skin);
    void LoadingDoneCallback();
    void CallUserCallback();

    int GetNumRideInfos() const { return mNumRideInfos; }
    int GetNumAllocatedRideInfos() const { return mNumAllocatedRideInfos; }
    const LoadedRideInfo* FindLoadedRideInfo(int id) const;
    const bTList<LoadedSolidPack>& SolidPacks() const { return mSolidPacks; }
    const bTList<LoadedTexturePack>& TexturePacks() const { return mTexturePacks; }
    const bTList<LoadedSkinLayer>& SkinLayers() const { return mSkinLayers; }
    const bTList<LoadedVinylLayer>& VinylLayers() const { return mVinylLayers; }
    const bTList<LoadedRideInfo>& RideInfos() const { return mRideInfos; }

private:
    LoadedRideInfo* FindRideInfo(int id) const;
    LoadedRideInfo* AllocateRideInfo(const RideInfo& ride, const CarTypeInfo* type);
    LoadedRideInfo* TryAllocateRideInfo(const RideInfo& ride, const CarTypeInfo* type);
    bool UnallocateRideInfo(LoadedRideInfo* r);
    bool UnloadRideInfo(LoadedRideInfo* r, bool keepIfComplete);
    bool RemoveSomethingFromCarMemoryPool(bool allowDefragment, bool allowSkinDrop);
    bool MakeSpaceInCarMemoryPool(int largest, int total, bool packHeaders);
    void WaitUntilIdle();
    void LoadSolidPack(LoadedSolidPack* pack, bool streamed);
    bool LoadTexturePack(LoadedTexturePack* pack);
    bool LoadCar(LoadedCar* car, const CarTypeInfo* type, bool permanent);
    bool LoadSkinTextures(LoadedSkin* skin, bool permanent);
    void MakeListFit(bool solids, const u32* list, int n, int pool, int second, bool trackRoom);
    void PoolsFor(bool permanent, int* pool, int* second, bool* trackRoom) const;
    void PoseAndSmooth(LoadedRideInfo* r);
    void UnloadCar(LoadedCar* car, bool permanent);
    void UnloadSkin(LoadedSkin* skin);
    bool UnloadSkinTemporaries(LoadedSkin* skin, bool force);
    bool UnloadSkinPerms(LoadedSkin* skin);
    bool UnloadSkinLayers(LoadedSkinLayer** layers, int& n, bool permanent);
    void UnloadAllSkinTemporaries();
    bool SculptingKeepsMorphs(const LoadedRideInfo* r) const;
    LoadedSolidPack* AllocateSolidPack(const char* name);
    LoadedTexturePack* AllocateTexturePack(const char* name, int headerSpace);
    bool AllocateSkinLayers(const u32* hashes, int n, LoadedSkinLayer** out, int fillTo);
    bool AllocateVinylLayers(const u32* hashes, int n, LoadedVinylLayer** out);
    bool LoadSkinVinyl(LoadedSkin* skin);
    bool LoadVinyl(LoadedVinylLayer* layer);
    void UnloadSkinVinyls(LoadedSkin* skin);
    bool RasterizeVinyl(LoadedSkin* skin);
    bool EvictOldestCached();
    void UnloadSolidPack(LoadedSolidPack* pack);
    void UnloadTexturePack(LoadedTexturePack* pack);
    void ServiceLoading();

    void (*mUserCallback)(void*) = nullptr;
    void* mUserParam = nullptr;
    int mLoadingMode = LOADING_MODE_FRONTEND;
    bool mFrontEnd = true; // exactly when the mode is the front end's
    int mReducedBudget = 0;
    int mLoadingState = CARLOADER_IDLE;
    int mNumRideInfos = 0;
    int mNumAllocatedRideInfos = 0;
    int mNumUnloadsSinceDefragment = 0;
    DefragmentSummary mLastDefragment;
    bTList<LoadedSolidPack> mSolidPacks;
    bTList<LoadedTexturePack> mTexturePacks;
    bTList<LoadedSkinLayer> mSkinLayers;
    bTList<LoadedVinylLayer> mVinylLayers;
    bTList<LoadedRideInfo> mRideInfos; // oldest first
    void* mPoolBuffer = nullptr;       // owned, from pool 7
    int mPoolSize = 0;
};

// A debug switch: the front end keeps every car's morph targets, as it does
// for a ride the garage marks as being sculpted.
extern int Twk_AutosculptScreen;
// The slot of each body-sculpt region.
extern const int AutoSculptRegionSlotList[kNumSculptRegions];

extern CarLoader TheCarLoader;
// The loader's pool number; -1 while there is none. Queued files hear of it
// through SetQueuedFileCarLoaderPool.
extern int CarLoaderMemoryPoolNumber;

// Creates the loader's record pools (once; later calls do nothing).
void InitCarLoaderPools();
// Forgets the record pools without freeing them: for tests whose heap was reset under them.
void CarLoaderPoolsResetForTests();

// The car pool's size in bytes.
int CarInfo_GetResourcePool();
// The memory budget of one car in bytes, from the memory class of the car
// type with key carType ("Player" for the player's car, else "RacingLite" for
// a lite one); 0 when the class is not in the table. spare has no effect.
int CarInfo_GetResourceCost(u32 carType, bool player, bool spare, bool lite);
// Whether the car's skin is composed: the IsSkinned flag of its ecar
// collection (keyed by the car type's lower-cased name); false when the type,
// the collection or the flag is missing.
bool CarInfo_IsSkinned(int carType);
bool ECar_IsSkinned(u32 ecarKey);
