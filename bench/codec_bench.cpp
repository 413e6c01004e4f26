// Decode throughput of JDLZ and HUFF blocks against zlib's inflate on the same
// corpus (the ratio is reported as a counter), and the walk of a 16 MB chunk
// bundle against a memcpy of it.
#include "foundation/codec/compressed_block.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/codec/lz_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// 2 MB of game-like data: text, runs, small numbers and some noise.
const kltools::Bytes& Corpus() {
    // Built once, on the first call, and then shared. The fixed seed gives each benchmark of a
    // build the same bytes, so their speeds and ratios can be compared.
    static kltools::Bytes corpus = [] {
        std::mt19937 rng(2024);
        const std::string words[] = {"race ", "drift ", "grip ", "kerb ", "line ", "night ", "speed ", "drag\n"};
        kltools::Bytes b;
        while (b.size() < (2u << 20)) {
            // The four kinds are equally likely but differ in length: about 215 bytes of words, 16
            // to 215 of a run, 256 of small numbers and 64 of noise. Noise, which hardly
            // compresses, is thus about a tenth of the corpus.
            switch (rng() % 4) {
            case 0:
                for (int i = 0; i < 40; ++i) {
                    const std::string& w = words[rng() % 8];
                    b.insert(b.end(), w.begin(), w.end());
                }
                break;
            case 1: b.insert(b.end(), 16 + rng() % 200, static_cast<uint8_t>(rng() % 3)); break;
            case 2:
                for (int i = 0; i < 256; ++i) b.push_back(static_cast<uint8_t>(rng() % 16));
                break;
            default:
                for (int i = 0; i < 64; ++i) b.push_back(static_cast<uint8_t>(rng()));
            }
        }
        // The last piece can overshoot by up to 255 bytes; this cuts the corpus to exactly 2 MiB.
        b.resize(2u << 20);
        return b;
    }();
    return corpus;
}

// The block must decode to the corpus, because the output buffer has exactly that size and the
// returned length is checked against it.
void DecodeBlock(benchmark::State& state, const kltools::Bytes& block) {
    const kltools::Bytes& corpus = Corpus();
    kltools::Bytes out(corpus.size());
    kltools::Bytes in = block;
    for (auto _ : state) {
        int n = LZDecompress(in.data(), out.data());
        benchmark::DoNotOptimize(n);
        if (n != static_cast<int>(corpus.size())) state.SkipWithError("decode failed");
    }
    // Throughput counts decoded bytes, not packed ones, so codecs that pack differently still
    // compare. The ratio is packed size over plain size: 0.4 means 2 bytes stored for 5.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus.size()));
    state.counters["ratio"] = static_cast<double>(block.size()) / static_cast<double>(corpus.size());
}

void BM_JdlzDecode(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the slow packing then happens once, outside the timed loop.
    static kltools::Bytes block = kltools::JdlzBlock(Corpus());
    DecodeBlock(state, block);
}
BENCHMARK(BM_JdlzDecode)->Unit(benchmark::kMillisecond);

void BM_HuffDecode(benchmark::State& state) {
    static kltools::Bytes block = kltools::HuffBlock(Corpus());
    DecodeBlock(state, block);
}
BENCHMARK(BM_HuffDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const kltools::Bytes& corpus = Corpus();
    static kltools::Bytes packed = [&] {
        // On the way in n is the buffer's capacity, the worst case from compressBound; compress2
        // replaces it with the real packed length, to which the buffer is then cut.
        uLongf n = compressBound(corpus.size());
        kltools::Bytes p(n);
        compress2(p.data(), &n, corpus.data(), corpus.size(), 6);
        p.resize(n);
        return p;
    }();
    kltools::Bytes out(corpus.size());
    for (auto _ : state) {
        // Set afresh in each pass, since uncompress reads it as the room available and overwrites
        // it with the length produced.
        uLongf n = out.size();
        int rc = uncompress(out.data(), &n, packed.data(), packed.size());
        if (rc != Z_OK || n != corpus.size()) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus.size()));
    state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(corpus.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

constexpr uint32_t kBenchChunk = 0x00066601;
constexpr uint32_t kBenchBox = 0x80066602;
// Serves as both functions of each loader below. It does no work, so the measured time is that of
// the walk and its calls.
int Accept(bChunk*) { return 1; }
bChunkLoader sBenchChunk(kBenchChunk, Accept, Accept);
bChunkLoader sBenchBox(kBenchBox, Accept, Accept);

// 16 MB: containers of 16 chunks of 4 KB each, little-endian as on disc.
const kltools::Bytes& Bundle() {
    static kltools::Bytes bundle = [] {
        kltools::ChunkWriter w;
        // 8 bytes less than 4 KB, leaving room for the chunk's header.
        kltools::Bytes payload(4096 - 8, 0x5A);
        // A box adds a little over 64 KiB and the bound stops 68 KiB short, so the last box still
        // ends below 16 MiB.
        while (w.Size() < (16u << 20) - 17 * 4096) {
            w.Begin(kBenchBox);
            for (int i = 0; i < 16; ++i) w.Chunk(kBenchChunk, payload);
            w.End();
        }
        return w.Take();
    }();
    return bundle;
}

void BM_ChunkWalk16MB(benchmark::State& state) {
    // A copy of its own, because the chunk functions take a pointer to writable data and Bundle()
    // is shared with the memcpy benchmark.
    kltools::Bytes bundle = Bundle();
    bChunk* chunks = reinterpret_cast<bChunk*>(bundle.data());
    int size = static_cast<int>(bundle.size());
    for (auto _ : state) {
        LoadChunks(chunks, size, "bench.bun");
        UnloadChunks(chunks, size, "bench.bun");
    }
    // Each pass goes through the bundle for the load and again for the unload, but its size is
    // counted once.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ChunkWalk16MB)->Unit(benchmark::kMillisecond);

// Order detection and range checks of a big-endian bundle (read only).
void BM_ChunkDetectSwapped16MB(benchmark::State& state) {
    static kltools::Bytes big = [] {
        kltools::ChunkWriter w(kltools::Endian::Big);
        kltools::Bytes payload(4096 - 8, 0x5A);
        while (w.Size() < (16u << 20) - 17 * 4096) {
            w.Begin(kBenchBox);
            for (int i = 0; i < 16; ++i) w.Chunk(kBenchChunk, payload);
            w.End();
        }
        return w.Take();
    }();
    for (auto _ : state) {
        bChunkOrder order = bChunkDetectOrder(big.data(), static_cast<uint32_t>(big.size()), nullptr);
        // Any other answer ends the benchmark with an error, so a time is reported only for the
        // swapped case.
        if (order != bChunkOrder::Swapped) state.SkipWithError("not detected as swapped");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(big.size()));
}
BENCHMARK(BM_ChunkDetectSwapped16MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy16MB(benchmark::State& state) {
    const kltools::Bytes& bundle = Bundle();
    kltools::Bytes copy(bundle.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bundle.data(), bundle.size());
        // Makes the compiler assume that memory is read here, so it does not drop the copy as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bundle.size()));
}
BENCHMARK(BM_Memcpy16MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
