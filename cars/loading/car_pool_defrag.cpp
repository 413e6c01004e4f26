// Compacting the car pool: the walk over its blocks in address order with
// fillers and probes, the move through scratch storage, the scratch storage
// borrowed from other pools, and the car loader's owners of each block.
#include "cars/loading/car_pool_defrag.h"

#include "cars/loading/car_loader.h"
#include "cars/skins/skin_composition.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_cache.h"
#include "platform/os_report.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/stream_pack.h"
#include "render/engine/display.h"

#include <cstdint>
#include <cstring>

DefragmentParams gDefragmentParams = {-1, 0, 0, {}, {}, 0, nullptr, nullptr};

namespace {

constexpr int kBlockAlign = bMallocAlignFlags(128);

// Pools that may lend scratch storage, by name.
const char* const kLendingPools[] = {"Main Pool", "Track Streaming", "Audio Memory Pool", "Speech Cache Memory Pool",
                                     "FEngMemoryPool"};

// The previous block a stream-pack loader took was the texture loader's:
// blocks of one kind tend to follow each other.
bool last_result_was_textures = false;

void ClearParams() { gDefragmentParams = {-1, 0, 0, {}, {}, 0, nullptr, nullptr}; }

// Where an ordinary block of size bytes would land (allocated and freed at
// once); null when the pool's largest free block cannot hold it.
u8* Probe(int pool, int size) {
    if (bLargestMalloc(pool | kBlockAlign) < size) return nullptr;
    void* p = bMalloc(size, pool | kBlockAlign);
    bFree(p);
    return static_cast<u8*>(p);
}

} // namespace

void CarLoader::AllocateDefragmentStorage() {
    DefragmentParams& d = gDefragmentParams;
    while (d.mStorageTotal < d.mLargestAllocation && d.mNumStorage < DefragmentParams::kMaxStorage) {
        int best = -1, bestFree = 0;
        for (const char* name : kLendingPools) {
            const int pool = bGetMemoryPoolNum(name);
            // A pool another thread allocates from would be short of the
            // borrowed bytes while that thread runs: never borrowed from.
            if (pool < 0 || pool == d.mPool || bIsMemoryPoolSharedWithThreads(pool)) continue;
            const int free = bLargestMalloc(pool);
            if (free > bestFree) best = pool, bestFree = free;
        }
        if (best < 0) return;
        const int missing = d.mLargestAllocation - d.mStorageTotal;
        const int size = bestFree < missing ? bestFree : missing;
        void* piece = bMalloc(size, best);
        if (piece == nullptr) return; // a pool of its own allocator may still refuse
        d.mStorage[d.mNumStorage] = piece;
        d.mStorageSize[d.mNumStorage++] = size;
        d.mStorageTotal += size;
    }
}

void CarLoader::FreeDefragmentStorage() {
    DefragmentParams& d = gDefragmentParams;
    for (int i = 0; i < d.mNumStorage; ++i) bFree(d.mStorage[i]);
    d.mNumStorage = 0;
    d.mStorageTotal = 0;
}

void* MoveDefragmentAllocation(void* destination, const void* source, int size) {
    const DefragmentParams& d = gDefragmentParams;
    if (size > d.mLargestAllocation) return const_cast<void*>(source);
    const intptr_t distance = static_cast<const u8*>(source) - static_cast<u8*>(destination);
    const bool overlapping = distance < intptr_t(size) + kDefragmentOverlapSlack;
    if (overlapping) {
        const u8* from = static_cast<const u8*>(source);
        int left = size;
        for (int i = 0; i < d.mNumStorage && left > 0; ++i) {
            const int n = left < d.mStorageSize[i] ? left : d.mStorageSize[i];
            ScratchPadMemCpy(d.mStorage[i], from, unsigned(n));
            from += n;
            left -= n;
        }
        bFree(const_cast<void*>(source));
    }
    void* moved = bMalloc(size, d.mPool | kBlockAlign);
    if (moved != destination) {
        bMemoryPrintAllocationsByAddress(d.mPool, 0, 0x7FFFFFFF);
        OSPanic(__FILE__, __LINE__, "car pool compaction: a block of %d bytes meant for %p landed at %p", size,
                destination, moved);
    }
    if (overlapping) {
        u8* to = static_cast<u8*>(moved);
        int left = size;
        for (int i = 0; i < d.mNumStorage && left > 0; ++i) {
            const int n = left < d.mStorageSize[i] ? left : d.mStorageSize[i];
            ScratchPadMemCpy(to, d.mStorage[i], unsigned(n));
            to += n;
            left -= n;
        }
    } else {
        ScratchPadMemCpy(moved, source, unsigned(size));
        bFree(const_cast<void*>(source));
    }
    DCStoreRange(moved, u32(size));
    return moved;
}

void DefragmentPoolBlocks(int pool, DefragmentOwnerFunction owner, void* param, DefragmentSummary* summary) {
    DefragmentSummary local;
    DefragmentSummary& s = summary ? *summary : local;
    s = DefragmentSummary{};
    static void* blocks[kMaxDefragmentBlocks];
    const int numBlocks = bMemoryGetAllocations(pool, blocks, kMaxDefragmentBlocks);
    s.mNumBlocks = numBlocks;

    ClearParams();
    DefragmentParams& d = gDefragmentParams;
    d.mPool = pool;
    for (int i = 0; i < numBlocks; ++i)
        if (bGetMallocSize(blocks[i]) > d.mLargestAllocation) d.mLargestAllocation = bGetMallocSize(blocks[i]);
    CarLoader::AllocateDefragmentStorage();
    eWaitUntilRenderingDone(); // drawing reads textures and models in the pool
    gDefragFixer.Init();

    // A pool with no room at all has no hole: every block stays.
    d.mFirstHole = Probe(pool, 128);
    u8* const firstHole = d.mFirstHole ? d.mFirstHole : reinterpret_cast<u8*>(UINTPTR_MAX);

    // The holes below the first one are too small for anything: plugged,
    // so that the lowest free place is where the next block belongs.
    void* fillers[kMaxDefragmentFillers];
    int numFillers = 0;
    bool blocked = false;
    if (d.mFirstHole) {
        for (;;) {
            if (numFillers == kMaxDefragmentFillers) {
                // The rest stay open: a block heading for the lowest free
                // place could land in one too small for it, so every block
                // goes only where it fits whole.
                blocked = true;
                break;
            }
            void* f = bMalloc(1, pool | kBlockAlign);
            if (static_cast<u8*>(f) >= d.mFirstHole - 128) {
                bFree(f);
                break;
            }
            fillers[numFillers++] = f;
        }
    }
    s.mNumFillers = numFillers;

    // Once a range cannot be recorded, nothing moves any more: a later range
    // would be merged over a block whose pointers must stay as they are.
    bool fixerFull = false;
    for (int i = 0; i < numBlocks; ++i) {
        u8* block = static_cast<u8*>(blocks[i]);
        const int size = bGetMallocSize(block);
        intptr_t offset = 0;
        if (block > firstHole && !fixerFull) {
            u8* destination = nullptr;
            if (size > d.mStorageTotal) blocked = true;
            else destination = Probe(pool, blocked ? size : 1);
            if (destination == nullptr || destination > block) {
                blocked = true;
            } else if (destination != block && gDefragFixer.CanAdd(destination - block)) {
                d.mDestination = destination;
                ChunkMovementOffset = int(destination - block);
                if (owner(block, size, param)) {
                    offset = destination - block;
                    ++s.mNumMoved;
                } else {
                    blocked = true;
                }
                ChunkMovementOffset = 0;
            }
        }
        // Blocks that stayed are recorded too (offset 0), so that no range
        // of a moved neighbour is ever merged across them.
        if (!fixerFull && !gDefragFixer.Add(block, u32(size), offset)) fixerFull = true;
    }

    for (int i = 0; i < numFillers; ++i) bFree(fillers[i]);
    CarLoader::FreeDefragmentStorage();
    ClearParams();
}

// ---- The car loader's owners ----

namespace {

// A block with chunks loaded from it: the chunks leave the old place and
// arrive at the new one, with ChunkMovementOffset telling their loaders it is a move.
void* MoveChunkFile(void* block, int size) {
    CallChunkUnloader(static_cast<bChunk*>(block));
    void* moved = MoveDefragmentAllocation(gDefragmentParams.mDestination, block, size);
    CallChunkLoader(static_cast<bChunk*>(moved));
    return moved;
}

void* StreamPackMove(void* destination, const void* source, int size) {
    return MoveDefragmentAllocation(destination, source, size);
}

bool OwnerBridge(void* block, int size, void* loader) {
    return static_cast<CarLoader*>(loader)->DefragmentAllocation(block, size);
}

} // namespace

bool CarLoader::DefragmentAllocation(void* block, int size) {
    // A geometry file loaded whole: only its record points into its bytes.
    for (LoadedSolidPack* p = mSolidPacks.GetHead(); p != mSolidPacks.EndOfList(); p = p->GetNext())
        if (p->mResourceFile == block) {
            p->mResourceFile = MoveDefragmentAllocation(gDefragmentParams.mDestination, block, size);
            return true;
        }
    // A vinyl: its one chunk is the vinyl manager's while loaded.
    for (LoadedVinylLayer* l = mVinylLayers.GetHead(); l != mVinylLayers.EndOfList(); l = l->GetNext())
        if (l->mResourceFile == block) {
            l->mResourceFile = MoveChunkFile(block, size);
            return true;
        }
    u8* const to = gDefragmentParams.mDestination;
    if (last_result_was_textures && StreamingTexturePackLoader.DefragmentAllocation(to, block, size, StreamPackMove))
        return true;
    if (StreamingSolidPackLoader.DefragmentAllocation(to, block, size, StreamPackMove)) {
        last_result_was_textures = false;
        return true;
    }
    if (StreamingTexturePackLoader.DefragmentAllocation(to, block, size, StreamPackMove)) {
        last_result_was_textures = true;
        return true;
    }
    return false;
}

bool CarLoader::DefragmentPool() {
    if (mNumUnloadsSinceDefragment == 0 || CarLoaderMemoryPoolNumber < 0) return false;
    // A read in flight lands in a block of the pool: nothing may move under it.
    if (mLoadingState == CARLOADER_LOADING) return false;
    gCarSkinManager.TaskReset(); // its work may point into blocks about to move
    DefragmentPoolBlocks(CarLoaderMemoryPoolNumber, OwnerBridge, this, &mLastDefragment);
    eFixupReplacementTextureTables();
    if (gStreamPackHooks.mRefreshAllRenderInfo) gStreamPackHooks.mRefreshAllRenderInfo(0);
    gDefragFixer.Init();
    mNumUnloadsSinceDefragment = 0;
    return true;
}
