// The front-end engine's frame: Update and Render of a package of 500
// animated images in 50 groups, with a pad held so input runs too, as wall
// time per frame; the per-package depth sort (1,024 entries) against
// std::stable_sort of the same entries, as a ratio; and the engine heap's
// allocations over the frames and the sorts (none).
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fengine.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "platform/os_arena.h"
#include "tools/fng/fng_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A host that answers everything and draws nothing.
class SilentHost : public FEGameInterface {
public:
    // Hands out the bytes of mFile itself and reports them as not owned by the caller, so the
    // vector must stay alive and unresized while the engine may read them.
    u8* GetPackageData(const char*, u8*& buffer, bool& owned) override {
        buffer = nullptr;
        owned = false;
        return mFile.data();
    }
    bool LoadResources(FEPackage*, u32, FEResourceRequest*) override { return true; }
    void UnloadResources(FEPackage*, u32, FEResourceRequest*) override {}
    void PackageWasLoaded(FEPackage*) override {}
    bool PackageWillUnload(FEPackage*) override { return true; }
    void NotificationMessage(u32, FEObject*, u32, u32) override { ++mNotified; }
    void NotifySoundMessage(u32, FEObject*, u32, u32) override {}
    void BeginPackageRendering(FEPackage*) override {}
    void EndPackageRendering(FEPackage*) override {}
    void GenerateRenderContext(u16, FEObject*) override {}
    bool GetContextTransform(u16, FEMatrix4&) override { return false; }
    void RenderObject(FEObject*) override { ++mDrawn; }
    void GetViewTransformation(FEMatrix4* matrix) override { matrix->Identify(); }
    // The answer is the same on every call, so pad 0 stays held through warm-up and timed frames
    // alike.
    u32 GetJoyPadMask(u8 pad) override { return pad == 0 ? 0x2 : 0; } // down held
    void GetMouseInfo(FEMouseInfo&) override {}

    std::vector<u8> mFile;
    u64 mDrawn = 0;
    u64 mNotified = 0;
};

// Guids run on from 1 through groups and images together: group 0 is 1 and its images 2 to 11,
// group 1 is 12, and so on to 550. Each image names its group's guid on the PA line, so the
// group's number is kept in a constant before guid moves on.
std::string Description() {
    std::string text = "package \"Bench\" \"Bench.fng\"\ntypes auto\n";
    char line[256];
    u32 guid = 1;
    for (int g = 0; g < 50; ++g) {
        const u32 group = guid++;
        std::snprintf(line, sizeof line, "object Group \"G%d\"\n  OP %u hash:\"G%d\" 0 0xFFFF\n  field Position %d.0 0.0 1.0\n",
                      g, group, g, g * 10);
        text += line;
        for (int i = 0; i < 10; ++i) {
            // One image's text takes a little over 200 of the 256 bytes in line. snprintf would
            // cut a longer one short without an error here, so the buffer must grow with the text.
            std::snprintf(line, sizeof line,
                          "object Image \"I%d_%d\"\n  OP %u hash:\"I%d_%d\" 0x10000000 0xFFFF\n  PA %u\n"
                          "  field Color 255 255 255 255\n"
                          "script \"Init\"\n  Sh hash:\"Init\" 100 0 1\n  Sc hash:\"Init\"\n"
                          "track Position 1 100\n  Kd 0 0.0 %d.0 %d.0 100 10.0 %d.0 %d.0\n",
                          g, i, guid++, g, i, group, i, i + 1, i + 5, i + 1);
            text += line;
        }
    }
    text += "package-responses\n  Mi hash:\"PAD_DOWN\"\n  MC 1\n  Ri 2\n  Ru hash:\"PAD_DOWN\"\n";
    return text;
}

// Adds up the positive counters and leaves out negative ones, so 5, -1 and 2 give 7. Callers take
// a reading before and after the work and use the difference.
int PoolAllocations() {
    int n = 0;
    for (int v : TakeAllocationCounters().mPoolAllocations) n += v > 0 ? v : 0;
    return n;
}

// Owns the host and the engine for one benchmark call. The set-up order matters: arena, memory
// pool, engine, host interface, package file, and only then the push that loads it. A failed load
// leaves package null, which the caller must check.
struct Engine {
    Engine() {
        // The static makes the arena start once per process, however many times an Engine is
        // built.
        static bool arena = PlatformArenaInit();
        (void)arena;
        InitFEngMemoryPool();
        engine = new FEngine();
        engine->mGameInterface = &host;
        engine->SetNumJoyPads(1);
        std::string error;
        // The writer needs the engine's type library, so the file can't be made before the engine
        // exists.
        if (!kltools::WriteFngFromText(Description(), engine->mTypeLib, host.mFile, error))
            std::fprintf(stderr, "bench package: %s\n", error.c_str());
        package = engine->PushPackage("Bench", 0, 1, false);
        if (package) {
            package->mInputEnabled = 1;
            package->InitializePackage();
        }
    }
    // The destructor body runs before the members are destroyed, so the host and its file are
    // still alive while the engine shuts down.
    ~Engine() { delete engine; }
    SilentHost host;
    FEngine* engine = nullptr;
    FEPackage* package = nullptr;
};

void BM_FEngineUpdateAndRender500Objects(benchmark::State& state) {
    Engine e;
    if (!e.package) {
        state.SkipWithError("the bench package did not load");
        return;
    }
    auto frame = [&] {
        e.engine->Update(20);
        e.engine->Render();
    };
    for (int i = 0; i < 60; ++i) frame(); // the pools reach their size
    // Read after the warm-up, so allocations made while the pools grow don't count.
    const int before = PoolAllocations();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_per_frame"] = 1e6 * seconds / double(state.iterations());
    // mDrawn has counted since the first warm-up frame, so those 60 join the divisor: after 40
    // timed frames the total is divided by 100.
    state.counters["drawn_per_frame"] = double(e.host.mDrawn) / double(state.iterations() + 60);
    state.counters["engine_heap_allocs"] = double(PoolAllocations() - before);
}
BENCHMARK(BM_FEngineUpdateAndRender500Objects);

void BM_FEngineDepthSortAgainstStableSort(benchmark::State& state) {
    // Static storage keeps the 1,024-entry sorter off the stack. It also outlives each call, which
    // is why every iteration starts with Reset.
    static FEObjectSorter<1024> sorter;
    std::vector<FEObjectListEntry> entries(1024);
    // The fixed seed gives the same depths on every run, so results can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(0.01f, 2000.0f);
    // The object pointers are made-up tags, 16, 32 and on to 16384, distinct and not null. They
    // point at no object, so nothing in the sort may follow them.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = FEObjectListEntry{reinterpret_cast<FEObject*>(uintptr_t(16 * (i + 1))), depth(random)};
    std::vector<FEObjectListEntry> copy(entries.size());
    double radix = 0.0, stable = 0.0;
    const int before = PoolAllocations();
    for (auto _ : state) {
        sorter.Reset();
        // The sorter is refilled before the clock starts; otherwise later iterations would sort
        // entries already in order.
        for (const FEObjectListEntry& entry : entries) sorter.AddObject(entry.mObject, entry.mDepth);
        auto t0 = std::chrono::steady_clock::now();
        sorter.SortObjects();
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sorter.Entries[0]);
        // Restores the unsorted order outside both timed spans. The sizes match, so the vector
        // reuses its storage.
        copy = entries;
        auto t2 = std::chrono::steady_clock::now();
        std::stable_sort(copy.begin(), copy.end(),
                         [](const FEObjectListEntry& a, const FEObjectListEntry& b) { return a.mDepth < b.mDepth; });
        auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(copy[0]);
        radix += std::chrono::duration<double>(t1 - t0).count();
        stable += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["radix_us"] = 1e6 * radix / double(state.iterations());
    state.counters["stable_sort_us"] = 1e6 * stable / double(state.iterations());
    // Below 1 the engine's sorter is the faster: 10 us against 40 us gives 0.25.
    state.counters["radix_over_stable_sort"] = radix / stable;
    // A total over all iterations, not a mean, so even one allocation shows.
    state.counters["engine_heap_allocs"] = double(PoolAllocations() - before);
}
BENCHMARK(BM_FEngineDepthSortAgainstStableSort);

} // namespace

BENCHMARK_MAIN();
