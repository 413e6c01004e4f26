// The pooled heap and FastMem against the host's malloc/free on the same mix of
// small blocks. Each benchmark times its allocator and the host's on identical
// work and reports the ratio (below 1: faster than malloc). The counters also
// show that no allocation reaches the OS allocator or the backing allocator per call.
#include "foundation/memory/allocator.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "platform/os_arena.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kBlocks = 512;

struct Workload {
    std::vector<unsigned> sizes; // 8 to 256 bytes, small ones most often
    std::vector<int> freeOrder;  // a shuffled order of release
};

const Workload& TheWorkload() {
    static const Workload w = [] {
        Workload w;
        std::mt19937 rng(1234);
        const unsigned table[] = {8, 12, 16, 16, 24, 32, 32, 40, 48, 64, 64, 96, 128, 160, 256};
        for (int i = 0; i < kBlocks; ++i) {
            w.sizes.push_back(table[rng() % (sizeof(table) / sizeof(table[0]))]);
            w.freeOrder.push_back(i);
        }
        std::shuffle(w.freeOrder.begin(), w.freeOrder.end(), rng);
        return w;
    }();
    return w;
}

void SetUpHeapOnce() {
    static bool done = [] {
        PlatformArenaConfig config;
        config.mMem1Base = 0x50000000; // clear of the randomised brk heap
        config.mMem2Base = 0x60000000;
        PlatformArenaInit(config);
        bMemoryInit();
        return true;
    }();
    (void)done;
}

template <class Alloc, class Free>
double RunOnce(void** slots, Alloc alloc, Free free) {
    const Workload& w = TheWorkload();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) slots[i] = alloc(w.sizes[i]);
    for (int i : w.freeOrder) free(slots[i], w.sizes[i]);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunMalloc(void** slots) {
    return RunOnce(
        slots, [](unsigned n) { return std::malloc(n); }, [](void* p, unsigned) { std::free(p); });
}

template <class Alloc, class Free>
void Compare(benchmark::State& state, Alloc alloc, Free free) {
    void* slots[kBlocks];
    double mine = 0, host = 0;
    for (auto _ : state) {
        double t = RunOnce(slots, alloc, free);
        state.SetIterationTime(t);
        mine += t;
        host += RunMalloc(slots);
        benchmark::DoNotOptimize(slots);
    }
    state.counters["ratio_vs_malloc"] = host > 0 ? mine / host : 0;
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_bMalloc(benchmark::State& state) {
    SetUpHeapOnce();
    const bool fill = state.range(0) != 0;
    const bool oldFill = bSetMemoryPoolDebugFill(0, fill);
    const int flags = state.range(1) ? BMALLOC_LOW_END : 0;
    const u32 osFreeBefore = OSCheckHeap(0);
    Compare(
        state, [flags](unsigned n) { return bMalloc(static_cast<int>(n), flags); }, [](void* p, unsigned) { bFree(p); });
    state.counters["os_heap_calls"] = static_cast<double>(osFreeBefore - OSCheckHeap(0));
    bSetMemoryPoolDebugFill(0, oldFill);
}
BENCHMARK(BM_bMalloc)->ArgNames({"fill", "low"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->UseManualTime();

// Counts what reaches the backing allocator.
class CountingBacking : public Uq::Allocator::IAllocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair& hints) override {
        ++mCalls;
        return gMemoryAllocator->Alloc(size, hints);
    }
    void Free(void* p, unsigned long size) override { gMemoryAllocator->Free(p, size); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int mCalls = 0;
};

void BM_FastMem(benchmark::State& state) {
    SetUpHeapOnce();
    static CountingBacking backing;
    static FastMem fm(&backing, 0xE1000, "bench", 0x2000, 0);
    const int callsBefore = backing.mCalls;
    Compare(
        state, [](unsigned n) { return fm.Alloc(n, nullptr); }, [](void* p, unsigned n) { fm.Free(p, n, nullptr); });
    state.counters["backing_calls"] = backing.mCalls - callsBefore;
}
BENCHMARK(BM_FastMem)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
