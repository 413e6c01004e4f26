// MAD decoding of 640 x 480 frames on one core, reported as a multiple of
// real time at 25 fps: a key frame of detailed blocks, then predicted frames
// of a picture sliding under the macroblocks (copies with motion, some coded).
// And the frame display: whole frames of a 640 x 480 movie, MAD or VP6 (our
// key frames through libavcodec), decoded and drawn on the headless GL
// context (Mesa's software renderer), with the heap's allocations over 300
// movie frames (none: tables, maps and frames are made once per movie).
#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap.h"
#include "movie/movie_display.h"
#include "movie/rcmp.h"
#include "platform/gx/gx_gl.h"
#include "platform/os_arena.h"
#include "movie/vp6_codec.h"
#include "tools/movie/mad_encoder.h"
#include "tools/movie/vp6_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using namespace kltools;

constexpr int kWidth = 640, kHeight = 480, kFrames = 25;

MadPicture Picture(int t) {
    MadPicture p = MadPicture::Flat(kWidth, kHeight, 0, 128, 128);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.mY[size_t(y * kWidth + x)] = uint8_t(128 + 60 * std::sin((x + t) * 0.07) * std::cos(y * 0.05) + ((x ^ y) & 15));
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) p.mU[size_t(y * kWidth / 2 + x)] = uint8_t(110 + ((x + t / 2) & 31));
    return p;
}

const std::vector<std::vector<uint8_t>>& Chunks() {
    static const std::vector<std::vector<uint8_t>> chunks = [] {
        std::vector<std::vector<uint8_t>> c;
        MadEncoder enc(kWidth, kHeight, 25.0);
        for (int i = 0; i < kFrames; ++i) c.push_back(i == 0 ? enc.KeyFrame(Picture(i)) : enc.PredictedFrame(Picture(i), true));
        return c;
    }();
    return chunks;
}

// The same pictures as VP6 key frames, after the movie's header chunk.
const std::vector<uint8_t>& Vp6Head() {
    static const std::vector<uint8_t> head = MovieChunk(RCMP::kVp6HeaderId, Vp6HeaderPayload(kWidth, kHeight, 25, 1));
    return head;
}
const std::vector<std::vector<uint8_t>>& Vp6Chunks() {
    static const std::vector<std::vector<uint8_t>> chunks = [] {
        std::vector<std::vector<uint8_t>> c;
        const Vp6KeyFrameWriter writer(kWidth, kHeight);
        for (int i = 0; i < kFrames; ++i) c.push_back(MovieChunk(RCMP::kVp6KeyId, writer.KeyFrame(Picture(i))));
        return c;
    }();
    return chunks;
}

struct Source {
    size_t mNext = 0;
    RCMP::CHUNK mSlot[2];
    int mIndex = 0;
    static RCMP::CHUNK* Get(void* s) {
        auto* self = static_cast<Source*>(s);
        const auto& all = Chunks();
        if (self->mNext >= all.size()) return nullptr;
        self->mIndex ^= 1;
        RCMP::CHUNK& c = self->mSlot[self->mIndex];
        c.mData = all[self->mNext].data();
        c.mSize = uint32_t(all[self->mNext++].size());
        return &c;
    }
    static void Release(void*, RCMP::CHUNK*) {}
};

void* Alloc(const char*, unsigned size, unsigned, unsigned offset, int) {
    static std::vector<void*> keep; // a few frames per run: kept to the end
    uint8_t* b = static_cast<uint8_t*>(std::aligned_alloc(32, (size + offset + 63) & ~31u));
    keep.push_back(b);
    return b + (32 - offset % 32) % 32;
}
void Free(void*) {}

void BM_MadDecode640x480(benchmark::State& state) {
    RCMP::rcmp_sys.alloc = Alloc;
    RCMP::rcmp_sys.free = Free;
    Chunks();
    int64_t frames = 0;
    for (auto _ : state) {
        Source source;
        RCMP::CODEC_IDATA data;
        data.mSource = &source;
        data.mGetChunk = Source::Get;
        data.mReleaseChunk = Source::Release;
        RCMP::DECODER decoder(data);
        RCMP::CHUNK* first = decoder.GetChunk();
        decoder.ChooseCodec(RCMP::MAD_CODEC_create(), first);
        for (unsigned n = 0;; ++n) {
            RCMP::FRAME* f = decoder.GetFrame(n);
            if (!f) break;
            benchmark::DoNotOptimize(f->mImage);
            decoder.ReleaseFrame(f);
            ++frames;
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["x_25fps"] = benchmark::Counter(double(frames) / 25.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MadDecode640x480)->Unit(benchmark::kMillisecond);

// Movie memory from the pooled heap, as the player's hooks give it.
void* HeapAlloc(const char* name, unsigned size, unsigned alignment, unsigned offset, int) {
    return bMallocNamed(int(size + offset), name, 0,
                        bMallocAlignFlags(int(alignment ? alignment : 32)) | bMallocAlignOffsetFlags(int(offset)));
}
void HeapFree(void* p) { bFree(p); }

alignas(32) u8 gFifo[512 * 1024];

// The head chunk (if any) once, then the 25 chunks over and over: each round starts at its key frame.
struct LoopingSource {
    const std::vector<std::vector<uint8_t>>* mChunks = nullptr;
    const std::vector<uint8_t>* mHead = nullptr;
    size_t mNext = 0;
    RCMP::CHUNK mSlot[2];
    int mIndex = 0;
    static RCMP::CHUNK* Get(void* s) {
        auto* self = static_cast<LoopingSource*>(s);
        const auto& all = *self->mChunks;
        self->mIndex ^= 1;
        RCMP::CHUNK& c = self->mSlot[self->mIndex];
        const std::vector<uint8_t>* head = std::exchange(self->mHead, nullptr);
        const auto& chunk = head ? *head : all[self->mNext++ % all.size()];
        c.mData = chunk.data();
        c.mSize = uint32_t(chunk.size());
        return &c;
    }
    static void Release(void*, RCMP::CHUNK*) {}
};

void MovieFrameDraw(benchmark::State& state, bool vp6) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    static bool arena = PlatformArenaInit();
    (void)arena;
    char error[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(error, sizeof(error));
    if (!context) return state.SkipWithError(error);
    GxGlExecutor executor(*context);
    if (!executor.Init(640, 528, error, sizeof(error))) return state.SkipWithError(error);
    GxSetBackend(&executor);
    GXInit(gFifo, sizeof(gFifo));
    GXSetViewport(0, 0, 640, 480, 0, 1);
    gMovieScreen.mWidescreen = [] { return true; };
    RCMP::rcmp_sys.alloc = HeapAlloc;
    RCMP::rcmp_sys.free = HeapFree;
    LoopingSource source;
    source.mChunks = vp6 ? &Vp6Chunks() : &Chunks();
    source.mHead = vp6 ? &Vp6Head() : nullptr;
    RCMP::CODEC_IDATA data;
    data.mSource = &source;
    data.mGetChunk = LoopingSource::Get;
    data.mReleaseChunk = LoopingSource::Release;
    auto decoder = std::make_unique<RCMP::DECODER>(data);
    decoder->ChooseCodec(vp6 ? RCMP::VP6_CODEC_create() : RCMP::MAD_CODEC_create(), decoder->GetChunk());
    unsigned n = 0;
    RCMP::FRAME* frame = nullptr;
    // One movie frame: the next picture, handed to the display and drawn to the end.
    auto movieFrame = [&] {
        if (frame) decoder->ReleaseFrame(frame);
        frame = decoder->GetFrame(n++);
        PlatSetFirstMovieFrame(nullptr, frame->mImage, false);
        FillInTextureInfo(frame->mImage);
        REVDrawMovie();
        GXDrawDone();
    };
    for (int i = 0; i < 24; ++i) movieFrame(); // the display and the frame pool made
    const AllocationCounters before = TakeAllocationCounters();
    for (int i = 0; i < 300; ++i) movieFrame();
    const bool took = TookMemory(before, TakeAllocationCounters());
    int64_t frames = 0;
    for (auto _ : state) {
        movieFrame();
        ++frames;
    }
    if (frame) decoder->ReleaseFrame(frame);
    PlatFinishMovie();
    decoder.reset();
    GxSetBackend(nullptr);
    RCMP::rcmp_sys = RCMP::RCMP_SYSTEM{};
    state.counters["heap_allocs_300_frames"] = took ? 1 : 0;
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (took) state.SkipWithError("the heap grew over 300 movie frames");
}
void BM_MovieFrameDraw640x480(benchmark::State& state) { MovieFrameDraw(state, false); }
BENCHMARK(BM_MovieFrameDraw640x480)->Unit(benchmark::kMillisecond);
void BM_Vp6MovieFrameDraw640x480(benchmark::State& state) { MovieFrameDraw(state, true); }
BENCHMARK(BM_Vp6MovieFrameDraw640x480)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
