// The car loader: one car loaded from a cold car pool (geometry pack header,
// morph targets, models, texture pack header, skin textures, one step at a
// time over the queued files), against a raw host read of the bytes its
// files hold, with the ratio of the two times reported in one run.
#include "cars/data/car_part_db.h"
#include "cars/loading/car_loader.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/files/loaded_bundle_test_support.h"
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
#include "tools/cars/sample_cars.h"
#include "tools/render/solid_writer.h"
#include "tools/render/stream_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Parent directories are made first because std::ofstream does not create them. The temporary
// stream is destroyed at the end of its statement, which flushes and closes the file before anyone
// opens it for reading.
void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Everything up to the loop is untimed setup: a scratch disc directory, the memory and file
// systems, a made-up car and its two files. Each pass then times the loader and the raw read with
// its own clock pair and adds them up, so the counters hold the result. The time the library
// itself prints also covers the unloading and the raw read.
void BM_CarFromAColdPoolAgainstARawRead(benchmark::State& state) {
    // The random suffix keeps two runs at the same time out of each other's directory, which is
    // removed whole at the end.
    const fs::path disc = fs::temp_directory_path() / ("kl_bench_car_" + std::to_string(std::random_device()()));
    fs::create_directories(disc);
    eTexturesResetForTests();
    StreamPacksResetForTests();
    bMemoryResetForTests();
    CarLoaderPoolsResetForTests();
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
    {
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w);
        LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
        // The type is looked up by name, so the order of the car types in the bundle does not
        // matter.
        int type = -1;
        for (int i = 0; i < GetNumCarTypes(); ++i)
            if (std::string(GetCarTypeName(i)) == "SAMPLECAR") type = i;
        RideInfo ride(type, 0, 0, 0, nullptr);
        // Fits the first part the database returns for each slot. A slot with no part is left as
        // the RideInfo constructor set it.
        for (int slot = 0; slot < CarInfo::kNumSlots; ++slot)
            if (DBCarPart* p = CarPartDB.GetFirstCarPart(nullptr, type, slot, 0, -1)) ride.SetCarPart(slot, p);
        // Files holding every model and skin texture the ride names, 8 KiB each.
        LoadedCar probe;
        // The probe is never loaded. It only answers which model hashes this ride asks for, so the
        // files written below match the ride.
        probe.mRideInfo = &ride;
        std::vector<u32> hashes(kMaxModelHashes);
        // The two calls share one buffer: the second writes behind the first's results and is
        // given only the room left. If the first returns 30, the second starts at index 30 with
        // kMaxModelHashes - 30 entries.
        int n = probe.GetModelHashes(hashes.data(), kMaxModelHashes, true, false);
        n += probe.GetModelHashes(hashes.data() + n, kMaxModelHashes - n, false, false);
        // Solids of about 8 KiB of vertex data each, one per distinct hash.
        std::sort(hashes.begin(), hashes.begin() + n);
        // std::unique drops only neighbouring duplicates, hence the sort before it. Only the first
        // n entries count; {7, 3, 7} sorts to {3, 7, 7} and leaves n = 2.
        n = int(std::unique(hashes.begin(), hashes.begin() + n) - hashes.begin());
        kltools::SolidListDesc geometry;
        for (int i = 0; i < n; ++i) {
            kltools::SolidDesc s;
            s.mName = "MODEL_" + std::to_string(i);
            // The hash comes from the ride and not from the made-up name, which is only a label.
            s.mNameHash = hashes[size_t(i)];
            s.mVertices.resize(340);
            geometry.mSolids.push_back(s);
        }
        const std::vector<uint8_t> geometryFile = kltools::SolidStreamPackFile(geometry);
        Write(disc / "CARS" / "SAMPLECAR" / "GEOMETRY.BIN", geometryFile);
        LoadedSkin skin;
        skin.mRideInfo = &ride;
        // Must have room for kMaxSkinLayers hashes, the limit passed to GetTextureHashes.
        u32 tex[128];
        const int t = skin.GetTextureHashes(tex, kMaxSkinLayers, true);
        kltools::TexturePackDesc textures;
        textures.mName = "SAMPLECAR";
        textures.mFileName = "CARS\\SAMPLECAR\\TEXTURES.BIN";
        for (int i = 0; i < t; ++i) {
            kltools::TextureDesc d;
            d.mName = "T" + std::to_string(i);
            d.mNameHash = tex[i];
            d.mWidth = d.mHeight = 64; // RGB565: 8 KiB
            // 64 * 64 texels at 2 bytes each make 8192. The fill byte is the texture's index, so
            // neighbouring textures differ in content.
            d.mImage = std::vector<uint8_t>(8192, uint8_t(i));
            textures.mTextures.push_back(d);
        }
        const std::vector<uint8_t> texturesFile = kltools::TextureStreamPackFile(textures);
        Write(disc / "CARS" / "SAMPLECAR" / "TEXTURES.BIN", texturesFile);
        const double fileBytes = double(geometryFile.size() + texturesFile.size());

        constexpr int kStreamingBytes = 16 << 20;
        void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
        bInitMemoryPool(7, streaming, kStreamingBytes, "bench streaming");
        CarLoader& loader = TheCarLoader;
        loader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
        // Room for both files back to back, taken once so that no allocation falls into the raw
        // read's time.
        void* raw = bMalloc(int(fileBytes), 0);
        double loadSeconds = 0, rawSeconds = 0;
        int cars = 0;
        for (auto _ : state) {
            // Sizing the pool here and back to 0 after the unload makes each pass start without
            // the previous car. Both calls lie outside the t0 to t1 span.
            loader.SetMemoryPoolSize(8 << 20); // a cold pool each time
            auto t0 = std::chrono::steady_clock::now();
            const int id = loader.Load(&ride);
            loader.BeginLoading(nullptr, nullptr);
            while (!loader.IsLoaded(id)) {
                ServiceQueuedFiles();
                // Checked again after the service call, so that a load finished by that call is
                // not charged for one more yield.
                if (!loader.IsLoaded(id)) THREAD_yield(0);
            }
            auto t1 = std::chrono::steady_clock::now();
            // The car is given up before the pool shrinks to 0, and after t1, so unloading is not
            // part of the load time.
            loader.Unload(id);
            loader.UnloadUnallocatedRideInfos(0);
            loader.SetMemoryPoolSize(0);
            auto t2 = std::chrono::steady_clock::now();
            // Opening the streams counts towards the raw time. The loader has just read the same
            // files, so the host may answer from its file cache.
            std::ifstream g(disc / "CARS" / "SAMPLECAR" / "GEOMETRY.BIN", std::ios::binary);
            g.read(static_cast<char*>(raw), std::streamsize(geometryFile.size()));
            std::ifstream x(disc / "CARS" / "SAMPLECAR" / "TEXTURES.BIN", std::ios::binary);
            x.read(static_cast<char*>(raw) + geometryFile.size(), std::streamsize(texturesFile.size()));
            benchmark::DoNotOptimize(raw);
            auto t3 = std::chrono::steady_clock::now();
            loadSeconds += std::chrono::duration<double>(t1 - t0).count();
            rawSeconds += std::chrono::duration<double>(t3 - t2).count();
            ++cars;
        }
        state.counters["ms per car"] = 1000.0 * loadSeconds / cars;
        state.counters["raw ms"] = 1000.0 * rawSeconds / cars;
        // A ratio of the summed times, not a mean of the ratios per car: 0.5 s of loading against
        // 0.25 s of raw reads gives 2.
        state.counters["ratio"] = loadSeconds / rawSeconds;
        state.counters["KB per car"] = fileBytes / 1024;
        state.counters["models"] = n;
        bFree(raw);
        // The pool is closed before the block it lives in is freed.
        bCloseMemoryPool(7);
        bFree(streaming);
    }
    StreamPacksResetForTests();
    eTexturesResetForTests();
    CarLoaderPoolsResetForTests();
    QueuedFileResetForTests();
    bFileSystemResetForTests();
    gSharedStringPool.Close();
    kltest::StopHostDiscFileSystem();
    fs::remove_all(disc);
}
// The fixed count makes every run load 20 cars, so the averages divide by 20.
BENCHMARK(BM_CarFromAColdPoolAgainstARawRead)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
