// The chunk-loader registry: modules that own a chunk type declare a static
// bChunkLoader for its id; chunks without one are offered to the fixed
// fallback table, whose slots the owning subsystems fill at start-up.
#pragma once
#include "foundation/files/chunk_format.h"

typedef int (*bChunkLoaderFunction)(bChunk* chunk); // nonzero: handled

class bChunkLoader {
public:
    // Registers at construction; declare as a static object. The newest
    // registration of an id is found first. Bit 31 of the id is dropped.
    bChunkLoader(unsigned id, bChunkLoaderFunction load, bChunkLoaderFunction unload);
    // The id is bStringHash(name) with bit 31 cleared.
    bChunkLoader(const char* name, bChunkLoaderFunction load, bChunkLoaderFunction unload);
    ~bChunkLoader(); // unregisters (lets tests declare loaders with a scope)

    // The first entry of the id's bucket whose id equals id & 0x7FFFFFFF, or null.
    static bChunkLoader* FindLoader(unsigned id);
    static unsigned GetBucket(unsigned id) {
        return ((id & 0x7FFFFFFFu) + ((id >> 12) & 0x7FFFFu) + ((id >> 6) & 0x1FFFFFFu)) & 63u;
    }

    unsigned GetID() const { return mID; }
    bChunkLoaderFunction GetLoadFunction() const { return mLoadFunction; }
    bChunkLoaderFunction GetUnloadFunction() const { return mUnloadFunction; }

    static constexpr int kNumBuckets = 64;
    static bChunkLoader* sLoaderTable[kNumBuckets]; // newest entry first
    static unsigned char sNumLoaders[kNumBuckets];

private:
    void Init(unsigned id, bChunkLoaderFunction load, bChunkLoaderFunction unload);

    bChunkLoader* mNext;
    unsigned mID; // 31 bits
    bChunkLoaderFunction mLoadFunction;
    bChunkLoaderFunction mUnloadFunction;
};

// The fallback table, tried in this order when no registered entry matches.
// Each function checks the chunk's id itself and returns nonzero only for its own.
enum bChunkFallbackSlot {
    kFallbackFEngFont,
    kFallbackEventManager,
    kFallbackVisibleSections,
    kFallbackUqGLAnimations,
    kFallbackUqGLSkeletons,
    kFallbackAnimSceneData,
    kFallbackAnimDirectoryData,
    kFallbackSun,
    kFallbackCarInfo,
    kFallbackLanguage,
    kFallbackLanguageHistogram,
    kFallbackWeatherMan,
    kFallbackFEngPackage,
    kFallbackQuickSpline,
    kFallbackSoundStichs,
    kFallbackFEPresetCars,
    kFallbackFEPresetSkins,
    kFallbackWCollisionPack,
    kFallbackBounds,
    kFallbackTrigger,
    kFallbackColourCube,
    kFallbackStub, // the walker's own LoaderStub, always present
    kNumFallbackSlots
};
static_assert(kNumFallbackSlots == 22);

extern bChunkLoaderFunction LoaderTable[kNumFallbackSlots];   // null: slot not provided by this build
extern bChunkLoaderFunction UnloaderTable[kNumFallbackSlots];

// Fills one fallback slot at static-initialisation time; declare as a static
// object in the module that owns the slot's chunk type. Restores the slot's
// previous functions when destroyed.
class bChunkFallback {
public:
    bChunkFallback(bChunkFallbackSlot slot, bChunkLoaderFunction load, bChunkLoaderFunction unload);
    ~bChunkFallback();

private:
    bChunkFallbackSlot mSlot;
    bChunkLoaderFunction mPreviousLoad;
    bChunkLoaderFunction mPreviousUnload;
};

int bChunkLoaderFunctionNull(bChunk* chunk); // 1 for a pad chunk (id 0), else 0
int LoaderStub(bChunk* chunk);               // 1 for the three accepted-and-ignored ids

// 1 for a pad chunk; else the registered entry's function when one exists;
// else the fallback table in order until one returns nonzero (then 1); 0 when none does.
int CallChunkLoader(bChunk* chunk);
int CallChunkUnloader(bChunk* chunk);
