// The car loader as the game flow reaches it: the car pool (carved from the
// track-streaming pool), its loading mode and the memory budgets cars are
// planned with. No car model loads yet, so nothing is ever in flight.
#pragma once
#include "cars/data/car_slots.h"
#include "platform/os_types.h"

class CarLoader {
public:
    enum eLoadingMode : int {
        LOADING_MODE_FRONTEND = 0,
        LOADING_MODE_TEMPORARIES_IN_TRACK_POOL = 1,
        LOADING_MODE_INGAME = 2,
    };

    // A pool of bytes from pool 7 (0: none); the old one goes first.
    void SetMemoryPoolSize(int bytes);
    int GetMemoryPoolSize() const { return mPoolSize; }
    // reducedBudget is recorded only: it changes nothing in how cars load.
    void SetLoadingMode(int mode, int reducedBudget);
    int GetLoadingMode() const { return mLoadingMode; }
    bool IsFrontEnd() const { return mFrontEnd; }
    void UnloadEverything() {}
    bool IsLoadingInProgress() const { return false; }
    void DefragmentPool() {}
    void LoadStreamingHeaders() {}

private:
    void* mPoolBuffer = nullptr; // owned, from pool 7
    int mPoolSize = 0;
    int mLoadingMode = LOADING_MODE_FRONTEND;
    bool mFrontEnd = true; // exactly when the mode is the front end's
    int mReducedBudget = 0;
};

extern CarLoader TheCarLoader;
// The loader's pool number; -1 while there is none. Queued files hear of it
// through SetQueuedFileCarLoaderPool.
extern int CarLoaderMemoryPoolNumber;

// The car pool's size in bytes.
int CarInfo_GetResourcePool();
// The memory budget of one car in bytes, from the memory class of the car
// type with key carType ("Player" for the player's car, else "RacingLite" for
// a lite one); 0 when the class is not in the table. spare has no effect.
int CarInfo_GetResourceCost(u32 carType, bool player, bool spare, bool lite);
