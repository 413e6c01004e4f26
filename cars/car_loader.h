// The car loader as the game flow reaches it: its memory pool (carved from the
// streaming pool), its loading mode and unloading. No car model loads yet, so
// nothing is ever in flight.
#pragma once
#include "cars/data/car_slots.h"

class CarLoader {
public:
    // A pool of size bytes from pool 7 (0: none); the old one goes first.
    void SetMemoryPoolSize(int size);
    int GetMemoryPoolSize() const { return mPoolSize; }
    void SetLoadingMode(int mode, bool splitScreen);
    int GetLoadingMode() const { return mMode; }
    void UnloadEverything() {}
    bool IsLoadingInProgress() const { return false; }
    void DefragmentPool() {}
    void LoadStreamingHeaders() {}

private:
    void* mPoolBlock = nullptr; // owned, from pool 7
    int mPoolSize = 0;
    int mMode = 0;
};

extern CarLoader TheCarLoader;
// The loader's pool number; -1 while there is none. Queued files hear of it
// through SetQueuedFileCarLoaderPool.
extern int CarLoaderMemoryPoolNumber;

