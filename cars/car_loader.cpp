// The car loader's pool inside the track-streaming pool, its loading mode and
// the per-car memory budgets.
#include "cars/car_loader.h"

#include "cars/data/car_part_db.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"

CarLoader TheCarLoader;
int CarLoaderMemoryPoolNumber = -1;

namespace {

constexpr int kStreamingPool = 7;

struct CarMemoryInfo {
    const char* mName; // memory class
    int mCostKB;
};
constexpr CarMemoryInfo CarMemoryInfoTable[] = {
    {"Player", 1000}, {"Racing", 1000}, {"RacingLite", 2000}, {"Cop", 2000}, {"SplitScreen", 2000},
};

} // namespace

void CarLoader::SetMemoryPoolSize(int bytes) {
    // A repeated size keeps the pool and the blocks in it; any other size, larger or smaller,
    // rebuilds it from nothing.
    if (bytes == mPoolSize) return;
    if (mPoolBuffer) {
        // The pool closes before its buffer goes back to pool 7, and the number is withdrawn here
        // and from the queued files so that neither keeps naming a closed pool.
        bCloseMemoryPool(CarLoaderMemoryPoolNumber);
        bFree(mPoolBuffer);
        mPoolBuffer = nullptr;
        CarLoaderMemoryPoolNumber = -1;
        SetQueuedFileCarLoaderPool(-1);
    }
    // Zeroed before the early return, so a request of 0 or less ends with no pool and a reported
    // size of 0.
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

int CarInfo_GetResourcePool() { return TheCarLoader.GetMemoryPoolSize(); }

int CarInfo_GetResourceCost(u32 carType, bool player, bool, bool lite) {
    const CarTypeInfo* info = GetCarTypeInfoFromHash(carType);
    u32 key = info ? info->mResourceCostClass : 0;
    // The player's class wins over lite, and both replace the type's own class, so even an unknown
    // type gets a budget: with lite alone it costs 2000 x 1024 = 2048000 bytes.
    if (player) key = bStringHash("Player");
    else if (lite) key = bStringHash("RacingLite");
    for (const CarMemoryInfo& m : CarMemoryInfoTable)
        if (bStringHash(m.mName) == key) return m.mCostKB * 1024;
    return 0;
}
