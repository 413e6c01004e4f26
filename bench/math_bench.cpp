// Throughput of the maths library: 4x4 matrix products, vector transforms and
// spline evaluation.
#include "foundation/math/bvector.h"
#include "foundation/math/quick_spline.h"
#include "foundation/math/umath.h"
#include "foundation/math/uspline.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Row r is (seed + r, seed / 2 - r, 1 / (seed + r + 1), 0), with 1 as the last element of row 3.
// Seed 1 gives (1, 0.5, 0.5, 0) for row 0 and (4, -2.5, 0.2, 1) for row 3. Seeds -1 to -4 in whole
// numbers would divide by zero.
bMatrix4 MakeMatrix(float seed) {
    bMatrix4 m;
    for (int r = 0; r < 4; ++r) m[r] = bVector4(seed + r, seed * 0.5f - r, 1.0f / (seed + r + 1), r == 3 ? 1.0f : 0.0f);
    return m;
}

void BM_bMulMatrix(benchmark::State& state) {
    bMatrix4 a = MakeMatrix(1.0f), b = MakeMatrix(2.0f), out;
    for (auto _ : state) {
        bMulMatrix(&out, &a, &b);
        benchmark::DoNotOptimize(out);
        // Together with the line above, makes the compiler treat the result as read, so it cannot
        // drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_bMulMatrix);

void BM_UMathMult(benchmark::State& state) {
    UMath::Matrix4 a, b, out;
    std::memcpy(&a, &UMath::Matrix4::kIdentity, sizeof(a));
    UMath::fpu::SetYRot(b, 0.1f);
    // Set after the rotation call so that the call cannot overwrite it.
    b.v3 = UMath::Vector4{1, 2, 3, 1};
    for (auto _ : state) {
        UMath::fpu::Mult(a, b, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UMathMult);

void BM_bTransformPoints(benchmark::State& state) {
    const bMatrix4 m = MakeMatrix(1.5f);
    bVector3 points[256];
    for (int i = 0; i < 256; ++i) points[i] = bVector3(i * 0.1f, i * -0.2f, 3.0f);
    for (auto _ : state) {
        // Source and destination are the same point, so the product must cope with aliased
        // arguments, and each iteration starts from the previous one's results.
        for (bVector3& p : points) bMulMatrix(&p, &m, &p);
        benchmark::DoNotOptimize(points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_bTransformPoints);

void BM_UMathRotateTranslateArray(benchmark::State& state) {
    UMath::Matrix4 m;
    UMath::fpu::SetYRot(m, 0.3f);
    UMath::Vector4 in[256], out[256];
    for (int i = 0; i < 256; ++i) in[i] = UMath::Vector4{i * 0.1f, 1.0f, i * 0.3f, 1.0f};
    for (auto _ : state) {
        // Input and output are separate arrays, so every iteration repeats identical work.
        UMath::fpu::RotateTranslate(in, m, out, 256);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_UMathRotateTranslateArray);

void BM_USplineEvaluate(benchmark::State& state) {
    USpline s;
    s.BuildSplineEx(UMath::Vector3{0, 0, 0}, UMath::Vector3{1, 0, 2}, UMath::Vector3{4, 1, 4}, UMath::Vector3{3, 0, 5});
    float t = 0.0f;
    for (auto _ : state) {
        UMath::Vector4 p;
        s.EvaluateSpline(t, p);
        benchmark::DoNotOptimize(p);
        // Sweeps the parameter from 0 in steps of 0.001 and restarts at 0 once it has reached 1;
        // rounding can carry the last value past 1 by less than a step.
        t = t < 1.0f ? t + 0.001f : 0.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_USplineEvaluate);

void BM_USplineCurvature(benchmark::State& state) {
    USpline s;
    // The same control points as in BM_USplineEvaluate, so the two timings are for one curve.
    s.BuildSplineEx(UMath::Vector3{0, 0, 0}, UMath::Vector3{1, 0, 2}, UMath::Vector3{4, 1, 4}, UMath::Vector3{3, 0, 5});
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.EvaluateCurvatureXZ(t));
        t = t < 1.0f ? t + 0.001f : 0.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_USplineCurvature);

// The record and its points sit in static storage, as a loaded chunk would sit in the arenas.
alignas(16) bVector4 sPoints[67];
QuickSpline sSpline;

void BM_QuickSplineGetPoint(benchmark::State& state) {
    // Clears what an earlier call of this benchmark left in the static record, so it must come
    // before the fields are filled.
    std::memset(&sSpline, 0, sizeof(sSpline));
    sSpline.mEndMode = QuickSpline::kLoop;
    sSpline.mParamEnd = 64.0f;
    sSpline.mNumPoints = 64;
    // 64 + 3 is the 67 entries of sPoints; the array and this count have to change together.
    sSpline.mNumStoredMinus3 = 64;
    for (int i = 0; i < 67; ++i) sPoints[i] = bVector4(i * 1.0f, (i % 7) * 0.5f, (i % 5) * 2.0f, i * 0.1f);
    sSpline.MemoryImageLoad(sPoints);
    float t = 0.0f;
    for (auto _ : state) {
        bVector4 p;
        sSpline.GetPoint(&p, t, 0);
        benchmark::DoNotOptimize(p);
        // The parameter is not wrapped here: after 173 steps it is about 64.01, past mParamEnd, so
        // later calls also exercise the kLoop end mode.
        t += 0.37f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuickSplineGetPoint);

} // namespace

BENCHMARK_MAIN();
