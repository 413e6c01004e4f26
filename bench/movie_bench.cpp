// MAD decoding of 640 x 480 frames on one core, reported as a multiple of
// real time at 25 fps: a key frame of detailed blocks, then predicted frames
// of a picture sliding under the macroblocks (copies with motion, some coded).
#include "movie/rcmp.h"
#include "tools/movie/mad_encoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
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

} // namespace

BENCHMARK_MAIN();
