// Textures: 3,700 lookups by name hash over a loaded pack of as many
// textures; and stream-pack entries loaded per second over the queued files,
// against a raw host read of the same bytes from the same file, with the
// ratio of the two rates reported in one run.
#include "foundation/base/name_hash.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/host_disc_file_system.h"
#include "foundation/syslib/thread.h"
#include "platform/dvd.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "tools/render/texture_pack_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names run from TEX0 to TEX(n-1). Both benchmarks rebuild these strings to get their hashes, so a
// change to the pattern has to be made there too.
kltools::TexturePackDesc ManyTextures(int n, size_t imageBytes) {
    kltools::TexturePackDesc p;
    p.mName = "BENCH";
    p.mFileName = "BENCH.BIN";
    for (int i = 0; i < n; ++i) {
        kltools::TextureDesc t;
        t.mName = "TEX" + std::to_string(i);
        t.mFormat = 4;
        t.mWidth = 4;
        // Eight image bytes go to each row of four texels: 32 bytes give a height of 4, and 8192
        // give 1024. imageBytes should be a multiple of 8, and the 16-bit height limits it to
        // 262,136.
        t.mHeight = int16_t(imageBytes / 8);
        // The fill is the low byte of the index, so texture 256 has the same contents as texture
        // 0; the names alone tell them apart.
        t.mImage.assign(imageBytes, uint8_t(i));
        p.mTextures.push_back(t);
    }
    return p;
}

void BM_TextureLookups(benchmark::State& state) {
    constexpr int kTextures = 3700;
    const std::vector<uint8_t> bundle = kltools::TexturePackBundle(ManyTextures(kTextures, 32));
    void* memory = bMalloc(int(bundle.size()), bMallocAlignFlags(128));
    std::memcpy(memory, bundle.data(), bundle.size());
    LoadChunks(static_cast<bChunk*>(memory), int(bundle.size()), "BENCH.BUN");
    std::vector<u32> hashes;
    // Hashing is done ahead of the loop so that the timing covers the lookups alone.
    for (int i = 0; i < kTextures; ++i) hashes.push_back(bStringHash(("TEX" + std::to_string(i)).c_str()));
    // Shuffled so that the lookups do not follow the order in which the pack was written; the
    // fixed seed repeats the same order on each run of a build.
    std::shuffle(hashes.begin(), hashes.end(), std::mt19937(1));
    for (auto _ : state)
        for (u32 h : hashes) benchmark::DoNotOptimize(GetTextureInfo(h, true, false));
    // One iteration is a pass over all the names, so 1,000 iterations report 3,700,000 items and
    // the rate reads as lookups per second.
    state.SetItemsProcessed(state.iterations() * kTextures);
    UnloadChunks(static_cast<bChunk*>(memory), int(bundle.size()), "BENCH.BUN");
    bFree(memory);
}
BENCHMARK(BM_TextureLookups);

// Completion callback: its argument is the address of the waiting loop's flag. That flag is a
// local of one iteration, so the iteration must not end before this has run.
void Done(void* done) { *static_cast<bool*>(done) = true; }

void BM_StreamEntriesAgainstARawRead(benchmark::State& state) {
    const fs::path disc = fs::temp_directory_path() / ("kl_bench_tex_" + std::to_string(std::random_device()()));
    fs::create_directories(disc);
    // Both benchmarks share one process, so texture and pack state is cleared before the heap
    // beneath it is reset and the services are started again.
    eTexturesResetForTests();
    StreamPacksResetForTests();
    bMemoryResetForTests();
    PlatformArenaInit();
    THREAD_init();
    char err[256];
    if (!kltest::StartHostDiscFileSystem(disc, err, sizeof err)) {
        state.SkipWithError(err);
        return;
    }
    gSharedStringPool.Init(kSharedStringPoolSize);
    InitQueuedFiles();
    InitStreamingPacks();

    constexpr int kEntries = 256;
    const std::vector<uint8_t> file = kltools::TextureStreamPackFile(ManyTextures(kEntries, 8192));
    std::ofstream(disc / "BENCHTEX.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    eLoadStreamingTexturePack("BENCHTEX.BIN", nullptr, nullptr, 0);
    // The pack has to be in before the entry sizes are read below, where the result of
    // GetStreamingEntry is dereferenced without a test.
    eWaitForStreamingTexturePackLoading("BENCHTEX.BIN");
    std::vector<u32> hashes;
    for (int i = 0; i < kEntries; ++i) hashes.push_back(bStringHash(("TEX" + std::to_string(i)).c_str()));
    // Counts the stored sizes of the entries, not the size of the file, so the raw read moves the
    // same payload. The buffer is sized for the whole file.
    double entryBytes = 0;
    for (u32 h : hashes) entryBytes += StreamingTexturePackLoader.GetStreamingEntry(h)->mStoredSize;
    void* raw = bMalloc(int(file.size()), 0);

    double streamSeconds = 0, rawSeconds = 0, entries = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bool done = false;
        eLoadStreamingTexture(hashes.data(), kEntries, Done, &done, 0, -1);
        // Loading is driven from this thread: each turn services the queue, then yields only if
        // the callback has not yet fired, so no needless yield is timed after the last entry.
        while (!done) {
            ServiceQueuedFiles();
            if (!done) THREAD_yield(0);
        }
        auto t1 = std::chrono::steady_clock::now();
        // Unloading falls between t1 and t2, so neither side pays for it. It also makes the next
        // iteration request entries that have been released, not ones still held.
        eUnloadStreamingTexture(hashes.data(), kEntries);
        // The raw read: the same number of bytes from the same file, one plain read.
        auto t2 = std::chrono::steady_clock::now();
        std::ifstream in(disc / "BENCHTEX.BIN", std::ios::binary);
        in.read(static_cast<char*>(raw), std::streamsize(entryBytes));
        benchmark::DoNotOptimize(raw);
        auto t3 = std::chrono::steady_clock::now();
        streamSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t3 - t2).count();
        entries += kEntries;
    }
    state.counters["entries/s"] = entries / streamSeconds;
    state.counters["raw entries/s"] = entries / rawSeconds;
    // The entry count cancels, leaving raw seconds over streaming seconds: 0.01 s raw against 0.04
    // s streamed gives 0.25.
    state.counters["ratio"] = (entries / streamSeconds) / (entries / rawSeconds);
    state.counters["MB per pass"] = entryBytes / 1e6;

    bFree(raw);
    // The pack is unloaded while the queue and file system still run; their resets follow, and the
    // directory is removed once the host disc has stopped.
    eUnloadStreamingTexturePack("BENCHTEX.BIN");
    StreamPacksResetForTests();
    eTexturesResetForTests();
    QueuedFileResetForTests();
    bFileSystemResetForTests();
    gSharedStringPool.Close();
    kltest::StopHostDiscFileSystem();
    fs::remove_all(disc);
}
// Five passes of 256 entries, so the rates are taken over 1,280 entries; the setup runs outside
// the timed loop.
BENCHMARK(BM_StreamEntriesAgainstARawRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
