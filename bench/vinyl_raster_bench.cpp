// The vinyl rasteriser: one whole rasterisation of a 20-path-set vinyl (fills,
// strokes, shadows, glows and gradients) into 512 x 512, with the number of
// steps it took; and the 256-colour reduction of a 512 x 512 image.
#include "cars/skins/vinyl_rasterizer.h"
#include "tools/cars/vinyl_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace VinylSystem;

// Times two pieces of work on static buffers. For the first, LoadTwentyPathSets describes twenty
// stars, writes them as a chunk into sChunk and has the loader accept them there; the benchmark
// then steps a fresh Rasterizer over that vinyl until it reports the end, drawing into sPixels.
// The second fills sPixels with a colour ramp and reduces it to sIndices and sPalette. Both use
// sPixels, but the second refills it before its timed loop, so it does not depend on what ran
// earlier.
constexpr int kSize = 512;
alignas(16) u8 sChunk[1 << 20]; // static data lies below 4 GB, as the vinyl's pointer slots need
// Each buffer is 1024 x 1024 bits, twice the target's width and height at one bit a cell: 32768
// words or 131072 bytes.
alignas(16) u32 sFill[kSize * 2 * kSize * 2 / 32], sLine[kSize * 2 * kSize * 2 / 32], sStroke[kSize * 2 * kSize * 2 / 32];
alignas(16) float sBlend[kSize * kSize];
u32 sPixels[kSize * kSize];
HistEntry sHist[kHistCells];
unsigned char sIndices[kSize * kSize];
u32 sPalette[256];

// Ten corners alternate between the two radii. Each straight edge is stored as the points at one
// and two thirds and its end, so the path has 1 + 10 * 3 = 31 points and ends where it began.
kltools::VinylPathDesc Star(float cx, float cy, float outer, float inner) {
    kltools::VinylPathDesc p;
    std::vector<std::pair<float, float>> c;
    for (int i = 0; i < 10; ++i) {
        const float a = -1.5707963f + float(i) * 0.62831853f, r = (i & 1) ? inner : outer;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    p.mPoints.push_back(c[0]);
    for (size_t i = 0; i < c.size(); ++i) {
        // The modulus closes the outline: edge 9 runs from corner 9 back to corner 0.
        const auto a = c[i], b = c[(i + 1) % c.size()];
        p.mPoints.push_back({a.first + (b.first - a.first) / 3, a.second + (b.second - a.second) / 3});
        p.mPoints.push_back({a.first + 2 * (b.first - a.first) / 3, a.second + 2 * (b.second - a.second) / 3});
        p.mPoints.push_back(b);
    }
    return p;
}

Vinyl* LoadTwentyPathSets() {
    kltools::VinylDesc v{"BENCH_VINYL", 0, 1.0f, {}};
    for (int i = 0; i < 20; ++i) {
        kltools::VinylPathSetDesc s;
        // Five columns by four rows, with centres from 0.15 to 0.85 across and to 0.84 down, so a
        // radius of 0.12 stays within 0 to 1.
        const float cx = 0.15f + 0.175f * float(i % 5), cy = 0.15f + 0.23f * float(i / 5);
        s.mPaths = {Star(cx, cy, 0.12f, 0.05f)};
        // The largest product, at i = 19, is 0xBED1E4: no byte carries into its neighbour and the
        // alpha stays 0xFF.
        s.mFill = FillEffect{0xFF000000u | u32(i * 0x0A0B0C)};
        switch (i % 5) {
        case 0: s.mStroke = StrokeEffect{0xFF000000u, 0.004f, u32(i % 3)}; break;
        case 1: s.mDropShadow = DropShadowEffect{0x80000000u, 0.01f, 0.01f, 0.01f}; break;
        case 2: s.mInnerGlow = InnerGlowEffect{0xFFFFFFFFu, 1, {}, 0.01f, 2.0f}; break;
        case 3: s.mInnerShadow = InnerShadowEffect{0xC0000000u, 0.005f, 0.005f, 0.01f, 2.0f}; break;
        default: s.mGradient = GradientEffect{45.0f, 0, 0xFFFF0000u, 0xFF0000FFu, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}; break;
        }
        v.mPathSets.push_back(s);
    }
    kltools::ChunkWriter w;
    kltools::WriteVinylChunk(w, v);
    const std::vector<uint8_t> bytes = w.Take();
    // Checked before the copy, since a larger chunk would run past sChunk.
    if (bytes.size() > sizeof sChunk) return nullptr;
    std::memcpy(sChunk, bytes.data(), bytes.size());
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    if (!LoaderVinyl(chunk)) return nullptr;
    // The result points into sChunk, so a second load would overwrite the vinyl handed out by the
    // first.
    return reinterpret_cast<Vinyl*>(chunk->GetFirstChunk()->GetData());
}

void BM_RasterizeTwentyPathSets(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static keeps that to one load.
    static Vinyl* vinyl = LoadTwentyPathSets();
    if (vinyl == nullptr) {
        state.SkipWithError("the bench vinyl was refused");
        return;
    }
    BitMap32 target;
    target.Initialize(kSize, kSize, sPixels, kSize);
    int steps = 0;
    for (auto _ : state) {
        Rasterizer r;
        r.Initialize(kSize, kSize);
        r.SetFillBuffer(sFill, sizeof sFill);
        r.SetLineBuffer(sLine, sizeof sLine);
        r.SetStrokeBuffer(sStroke, sizeof sStroke);
        r.SetBlendBuffer(sBlend, sizeof sBlend);
        r.SetTarget(&target);
        r.SetVinyl(vinyl);
        // Reset for each rasterisation, so the counter reports the last one and not a sum. The
        // call that returns true is not counted.
        steps = 0;
        while (!r.Step(0.0f)) ++steps;
        benchmark::DoNotOptimize(sPixels[kSize * kSize / 2]);
    }
    state.counters["steps"] = steps; // calls that did a step with work; the time column is per rasterisation
}
BENCHMARK(BM_RasterizeTwentyPathSets)->Unit(benchmark::kMillisecond);

void BM_CompressTo8Bit(benchmark::State& state) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            sPixels[y * kSize + x] = MakeColorPlat(255u - u32(y / 4), u32(x / 2), u32(y / 2), u32((x + y) / 4));
    BitMap32 image;
    image.Initialize(kSize, kSize, sPixels, kSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.CompressTo8Bit(sIndices, sPalette, 255, sHist, int(sizeof sHist)));
        benchmark::DoNotOptimize(sIndices[1000]);
    }
}
BENCHMARK(BM_CompressTo8Bit)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
