// Track streaming: sections loaded and activated per second while a position
// drives round the development circuit, against a raw host read of the same
// number of bytes from the same stream file; the ratio of the two rates is
// reported in one run.
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/queued_file.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/host_disc_file_system.h"
#include "foundation/syslib/thread.h"
#include "platform/dvd.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_streamer_writer.h"
#include "world/track/track_streamer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The two vectors run in parallel: velocity i belongs to position i. The benchmark sizes its loop
// by mPositions and indexes both, so an entry must be added to both or to neither.
struct Route {
    std::vector<bVector3> mPositions, mVelocities; // render space
};

Route CircuitRoute() {
    std::ifstream in(kltools::DevelopmentCircuitPath());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<kltools::CircuitPoint> points;
    std::string error;
    kltools::ParseCircuit(text.str(), &points, &error);
    Route r;
    const size_t n = points.size();
    // Each edge gives four samples, at t = 0, 0.25, 0.5 and 0.75. t = 1 is left out because it is
    // the next edge's t = 0, and the modulo joins the last point to the first, so n points make a
    // closed lap of 4n samples.
    for (size_t i = 0; i < n; ++i)
        for (float t = 0; t < 1.0f; t += 0.25f) {
            const kltools::CircuitPoint& a = points[i];
            const kltools::CircuitPoint& b = points[(i + 1) % n];
            bVector3 p, v;
            // Points are interpolated in simulation space, with the edge's starting height raised
            // by 1, and only then converted. An edge from x = 0 to x = 40 gives x = 10 at t =
            // 0.25.
            CoordSys::SimToRender(p, bVector3(a.mX + t * (b.mX - a.mX), a.mHeight + 1, a.mZ + t * (b.mZ - a.mZ)));
            // The velocity is the whole edge times 0.6, not a unit direction, so it stays the same
            // along an edge and grows with its length: 40 along x gives 24. Climb is left out.
            CoordSys::SimToRender(v, bVector3((b.mX - a.mX) * 0.6f, 0, (b.mZ - a.mZ) * 0.6f));
            r.mPositions.push_back(p);
            r.mVelocities.push_back(v);
        }
    return r;
}

void BM_StreamTheCircuitAgainstARawRead(benchmark::State& state) {
    // The random suffix gives each run a directory of its own, which the last line of the
    // benchmark removes.
    const fs::path disc = fs::temp_directory_path() / ("kl_bench_stream_" + std::to_string(std::random_device()()));
    fs::create_directories(disc / "TRACKS");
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

    kltools::ChunkWriter w;
    kltools::BuiltTrack built;
    std::string error;
    // This call fills `built`, from which the stream region is derived, so it has to come first.
    // The region's chunks then go into the same writer, and Take yields one bundle holding both.
    kltools::AppendDevelopmentTrack(w, &built, &error);
    const kltools::StreamRegionSpec desc = kltools::DevelopmentStreamRegion(built);
    const kltools::StreamRegion region = kltools::BuildStreamRegion(desc);
    kltools::WriteStreamRegionChunks(w, desc, region);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before InitRegion names it or the raw read opens it.
    std::ofstream(disc / "TRACKS" / "STREAMB.BUN", std::ios::binary)
        .write(reinterpret_cast<const char*>(region.mStreamFile.data()), std::streamsize(region.mStreamFile.size()));
    const std::vector<uint8_t> bundle = w.Take();
    // This block has to outlive the streaming run: UnloadChunks gets the same pointer and size at
    // the end, and only then is it freed.
    void* memory = bMalloc(int(bundle.size()), bMallocAlignFlags(16));
    std::memcpy(memory, bundle.data(), bundle.size());
    LoadChunks(static_cast<bChunk*>(memory), int(bundle.size()), "TRACKS\\B.BUN");
    TheTrackStreamer.InitMemoryPool(1 << 20);
    TheTrackStreamer.InitRegion("TRACKS\\STREAMB.BUN", false);
    const Route route = CircuitRoute();
    // As large as the stream file, which is also the cap on one raw read, so no read can overrun
    // it. It is allocated here to keep the allocation out of both timings.
    void* raw = bMalloc(int(region.mStreamFile.size()), 0);

    double streamSeconds = 0, rawSeconds = 0, sections = 0, bytes = 0;
    for (auto _ : state) {
        const int before = TheTrackStreamer.GetNumSectionsLoaded();
        int activated = 0;
        double loadedBytes = 0;
        auto t0 = std::chrono::steady_clock::now();
        // One lap in lockstep: give the position, let the streamer react, then wait for its loads.
        // The wait settles the activated count before the next sample moves the position on.
        for (size_t i = 0; i < route.mPositions.size(); ++i) {
            TheTrackStreamer.PredictStreamingPosition(0, &route.mPositions[i], &route.mVelocities[i], &route.mVelocities[i], false);
            const int was = TheTrackStreamer.GetNumSectionsActivated();
            TheTrackStreamer.ServiceGameState();
            TheTrackStreamer.WaitForCurrentLoadingToComplete();
            // Only a net rise within the step counts. Going from 5 to 8 adds 3, while going from 8
            // to 6 adds 0 instead of taking away from earlier steps.
            activated += std::max(0, TheTrackStreamer.GetNumSectionsActivated() - was);
        }
        // Sums the compressed size over the region's whole section list, whatever is loaded now.
        // It serves only to get an average: 10 sections of 500,000 bytes in total give 50,000
        // each, so 30 activations ask for a raw read of 1,500,000 bytes.
        for (int k = 0; k < TheTrackStreamer.GetNumSections(); ++k) loadedBytes += TheTrackStreamer.GetSection(k)->mCompressedSize;
        auto t1 = std::chrono::steady_clock::now();
        // The raw read: as many bytes from the same stream file on the host, in
        // one plain read per pass over the file: no queue, no policy, no chunks.
        const double perSection = loadedBytes / TheTrackStreamer.GetNumSections();
        double left = perSection * activated;
        // Below one byte the cast would make `chunk` zero and `left` would stop shrinking, so this
        // bound is also what ends the loop.
        while (left >= 1.0) { // a fraction of a byte is no read
            // Each pass reopens the file and reads from its start. With a file of 600,000 bytes,
            // 1,500,000 bytes are read as 600,000, 600,000 and 300,000.
            const std::streamsize chunk = std::streamsize(std::min<double>(left, double(region.mStreamFile.size())));
            std::ifstream file(disc / "TRACKS" / "STREAMB.BUN", std::ios::binary);
            file.read(static_cast<char*>(raw), chunk);
            benchmark::DoNotOptimize(raw);
            left -= double(chunk);
        }
        auto t2 = std::chrono::steady_clock::now();
        streamSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
        sections += activated;
        bytes += perSection * activated;
        (void)before;
    }
    state.counters["sections/s"] = sections / streamSeconds;
    state.counters["raw sections/s"] = sections / rawSeconds;
    // The section count cancels out, leaving raw time over streaming time. 300 sections in 2 s
    // against 0.5 s give 150 and 600 per second, a ratio of 0.25; 1 would mean streaming costs no
    // more than the plain read.
    state.counters["ratio"] = (sections / streamSeconds) / (sections / rawSeconds);
    state.counters["MB streamed"] = bytes / 1e6;

    bFree(raw);
    // The streamer is reset while the bundle's chunks are still loaded. The chunks are then
    // unloaded before their memory is freed, and the directory goes last, after the disc file
    // system has stopped.
    TheTrackStreamer.ResetForTests();
    UnloadChunks(static_cast<bChunk*>(memory), int(bundle.size()), "TRACKS\\B.BUN");
    bFree(memory);
    QueuedFileResetForTests();
    bFileSystemResetForTests();
    gSharedStringPool.Close();
    kltest::StopHostDiscFileSystem();
    fs::remove_all(disc);
}
// Three laps, with the counters taken over their sum. The streamer is not reset between laps, so
// the second and third start with whatever the lap before left loaded.
BENCHMARK(BM_StreamTheCircuitAgainstARawRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
