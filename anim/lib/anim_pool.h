// The anim memory pool and factory: one small block carved by a bump pointer,
// with exact-size free lists for function objects (one per type id) and for
// general blocks (one per 16-byte size class); and the library's start-up.
// The pool checks its end: a request that does not fit gets null.
#pragma once
#include "anim/lib/fn_anim.h"

namespace UqGL4Anim {

class MemoryPoolManager {
public:
    static constexpr unsigned kSizeClasses = 256;
    static constexpr unsigned kBlockHeader = 4;
    static constexpr unsigned kMaxBlockRequest = 4095; // its size class still fits 8 bits

    virtual ~MemoryPoolManager() = default;
    // False when the hooks refuse the block (reported).
    virtual bool InitAux(unsigned size);
    virtual void CleanupAux();
    virtual unsigned GetMemoryPoolUsageAux() const;
    virtual unsigned GetFreePoolSizeAux() const;
    // A caller's area of (size div 16 + 1) x 16 bytes behind a 4-byte header; null
    // when the request reaches 4,096 bytes or the pool has no room left.
    virtual void* NewBlockAux(unsigned size);
    virtual void DeleteBlockAux(void* block);
    virtual void* NewBlockByIdxAux(unsigned short typeId);
    virtual void DeleteBlockByIdxAux(unsigned short typeId, void* block);
    virtual FnAnim* NewFnAnimAux(AnimTypeId::Type type);
    // In-place types give the object their map was prepared with (null when it was not).
    virtual FnAnim* NewFnAnimAux(AnimMemoryMap* map);
    virtual void DeleteFnAnimAux(FnAnim* fn);
    // In-place types get their pool object, found later by the map (nothing is written into the bank).
    // False when a needed object does not fit in the pool.
    virtual bool InitAnimMemoryMapAux(AnimMemoryMap* map);
    virtual void ResetPoolAux();

    static FnAnim* NewFnAnim(AnimTypeId::Type type);
    static bool Startup();
    static void Shutdown();
    static unsigned BlockSizeOfType(unsigned type); // bytes a function object of the type takes

    static MemoryPoolManager* gMemoryManager;

private:
    void* Carve(unsigned bytes, unsigned alignment);
    FnAnim* InPlaceObject(AnimMemoryMap* map) const;

    static u8* gMemoryPool;
    static unsigned gMemoryPoolSize;
    static u8* gMemoryPoolFree;
    static void* gFreeList[AnimTypeId::kCount];
    static void* gSizeFreeList[kSizeClasses];
    // The objects of in-place types, each found by its map.
    static FnAnimMemoryMap** gInPlace;
    static unsigned gInPlaceCount;
    static unsigned gInPlaceCapacity;
};

struct Initializer {
    // The game's pool is 10,240 bytes; the flag is not read. False (reported) when
    // the manager or its pool cannot be had.
    static bool InitInternal(unsigned poolSize, bool);
};

constexpr unsigned kGamePoolSize = 10240;

} // namespace UqGL4Anim
