// The car loader's pool inside the streaming pool.
#include "cars/car_loader.h"

#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"

CarLoader TheCarLoader;
int CarLoaderMemoryPoolNumber = -1;

namespace {
constexpr int kStreamingPool = 7;
}

void CarLoader::SetMemoryPoolSize(int size) {
    if (size == mPoolSize) return;
    if (mPoolBlock) {
        bCloseMemoryPool(CarLoaderMemoryPoolNumber);
        bFree(mPoolBlock);
        mPoolBlock = nullptr;
        CarLoaderMemoryPoolNumber = -1;
        SetQueuedFileCarLoaderPool(-1);
    }
    mPoolSize = 0;
    if (size <= 0) return;
    mPoolBlock = bMalloc(size, kStreamingPool | bMallocAlignFlags(128));
    CarLoaderMemoryPoolNumber = bGetFreeMemoryPoolNum();
    bInitMemoryPool(CarLoaderMemoryPoolNumber, mPoolBlock, size, "CarLoaderMemoryPool");
    SetQueuedFileCarLoaderPool(CarLoaderMemoryPoolNumber);
    mPoolSize = size;
}

void CarLoader::SetLoadingMode(int mode, bool) { mMode = mode; }

