// One compaction of a fragmented car pool of the front end's size (13,250 KB):
// blocks of car-data sizes (4 KB to 256 KB) filling it, every third one freed,
// the rest moved down through scratch storage by an owner that follows them.
// The layout is rebuilt outside the timing before each pass.
#include "cars/loading/car_pool_defrag.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_arena.h"
#include "render/assets/defrag_fixer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kPoolBytes = 13250 * 1024;
constexpr int kAlign = bMallocAlignFlags(128);

struct BenchOwner {
    std::vector<void*> mBlocks;
    static bool Move(void* block, int size, void* param) {
        BenchOwner* self = static_cast<BenchOwner*>(param);
        for (void*& b : self->mBlocks)
            if (b == block) {
                b = MoveDefragmentAllocation(gDefragmentParams.mDestination, block, size);
                return true;
            }
        return false;
    }
};

// Deterministic sizes from 4 KB to 256 KB until the pool is nearly full; every third block freed.
void Fragment(int pool, BenchOwner* owner) {
    for (void* b : owner->mBlocks) bFree(b);
    owner->mBlocks.clear();
    std::vector<void*> all;
    unsigned seed = 12345;
    for (;;) {
        seed = seed * 1103515245u + 12345u;
        const int size = 4096 + int((seed >> 8) % (252u * 1024u));
        if (bLargestMalloc(pool | kAlign) < size) break;
        void* p = bMalloc(size, pool | kAlign);
        std::memset(p, int(all.size() & 0xFF), 64);
        all.push_back(p);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 3 == 1) bFree(all[i]);
        else owner->mBlocks.push_back(all[i]);
    }
}

void BM_CompactAFragmentedCarPool(benchmark::State& state) {
    bMemoryResetForTests();
    PlatformArenaInit();
    void* memory = bMalloc(kPoolBytes, kAlign);
    const int pool = bGetFreeMemoryPoolNum();
    bInitMemoryPool(pool, memory, kPoolBytes, "Cars");
    bSetMemoryPoolTopDirection(pool, true);
    bSetMemoryPoolDebugFill(pool, false);
    BenchOwner owner;
    DefragmentSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        Fragment(pool, &owner);
        state.ResumeTiming();
        DefragmentPoolBlocks(pool, BenchOwner::Move, &owner, &summary);
        gDefragFixer.Init();
    }
    state.counters["blocks"] = double(summary.mNumBlocks);
    state.counters["moved"] = double(summary.mNumMoved);
    for (void* b : owner.mBlocks) bFree(b);
    bCloseMemoryPool(pool);
    bFree(memory);
}
BENCHMARK(BM_CompactAFragmentedCarPool)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
