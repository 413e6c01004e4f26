// Racing-line planning: one car's optimiser pass over 15 gates of its 78-gate
// ring in a bend and the speed solve over the whole ring, per car per tick,
// with its share of the 16.7 ms tick; and the five-band LU solve of the
// optimiser's systems against a dense solve of the same systems.
#include "ai/driveline/optimize_gates.h"
#include "ai/driveline/rired_solve.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kTickSeconds = 1.0 / 60.0;

// 78 gates 3 m apart: a straight, then a 40 m radius bend to the right.
driveline::gate_ring Bend() {
    driveline::gate_ring ring;
    for (int k = 0; k < 78; ++k) {
        driveline::road_gate g{};
        if (k < 20) {
            g.pos = {0.0f, 3.0f * float(k)};
            g.dir = {1.0f, 0.0f};
        } else {
            const float a = 3.0f * float(k - 20) / 40.0f;
            g.pos = {40.0f - 40.0f * std::cos(a), 60.0f + 40.0f * std::sin(a)};
            g.dir = {std::cos(a), -std::sin(a)};
        }
        g.left = g.road_left = g.line_a = -6.0f;
        g.right = g.road_right = g.line_b = 6.0f;
        g.weight = 1.0f;
        g.rired_limit = FLT_MAX;
        ring.push_back(g);
    }
    return ring;
}

zqf_acceleration_model Model() {
    ai_handling_stats s;
    s.setup(1300.0f, 2.0f, 0.3f, 400.0f, 5500.0f, 0.5f, 1.0f);
    return zqf_acceleration_model(s, 1.0f, 1.0f, 1.0f);
}

void BM_RacingLinePlanPerCar(benchmark::State& state) {
    const driveline::gate_ring start = Bend();
    const zqf_acceleration_model model = Model();
    driveline::gate_ring ring = start;
    AIHeapRef heap;  // held, as every AI car holds it, so each pass does not make the heap anew
    const driveline::vec2 s{0.0f, -3.0f}, h{0.0f, 1.0f};
    int pass = 0;
    for (auto _ : state) {
        if (++pass == 200) ring = start, pass = 0;  // the line converges; start over now and then
        driveline::zqf_optimize_gates(ring, 15, s, h, 1.0f);
        driveline::solve_rired(ring, s, h, 20.0f, 0.0f, false, model);
        benchmark::DoNotOptimize(ring.slots[0].rired);
    }
    // Shown as time / (iterations x tick / 100): the per-car share of a tick, in per cent.
    state.counters["tick_share_pct"] = benchmark::Counter(double(state.iterations()) * kTickSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RacingLinePlanPerCar);

// Seeded diagonally dominant five-band systems of n rows.
struct Systems {
    std::vector<std::vector<float>> dense;  // n x n each
    std::vector<std::vector<float>> rhs;
};
Systems MakeSystems(int n, int count) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Systems s;
    for (int c = 0; c < count; ++c) {
        std::vector<float> a(static_cast<size_t>(n * n), 0.0f), b(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            float off = 0.0f;
            for (int j = i - 2; j <= i + 2; ++j) {
                if (j < 0 || j >= n || j == i) continue;
                a[size_t(i * n + j)] = u(rng);
                off += std::fabs(a[size_t(i * n + j)]);
            }
            a[size_t(i * n + i)] = off + 1.0f;
            b[size_t(i)] = u(rng);
        }
        s.dense.push_back(a);
        s.rhs.push_back(b);
    }
    return s;
}

void BM_BandSolve(benchmark::State& state) {
    const int n = int(state.range(0));
    const Systems sys = MakeSystems(n, 16);
    AIHeapRef heap;
    size_t k = 0;
    std::vector<float> b;
    for (auto _ : state) {
        const std::vector<float>& a = sys.dense[k];
        driveline::math::band_matrix m(heap->heap, n, 5, 2), l(heap->heap, n, 2, 1);
        for (int i = 0; i < n; ++i)
            for (int j = std::max(0, i - 2); j <= std::min(n - 1, i + 2); ++j) m(i, j) = a[size_t(i * n + j)];
        b = sys.rhs[k];
        driveline::math::band_decompose(m, l);
        driveline::math::band_backsub(m, l, b.data());
        benchmark::DoNotOptimize(b.data());
        k = (k + 1) % sys.dense.size();
    }
}
BENCHMARK(BM_BandSolve)->Arg(15)->Arg(78);

void BM_DenseSolve(benchmark::State& state) {
    const int n = int(state.range(0));
    const Systems sys = MakeSystems(n, 16);
    size_t k = 0;
    std::vector<float> a, b;
    for (auto _ : state) {
        a = sys.dense[k];
        b = sys.rhs[k];
        for (int i = 0; i < n; ++i)
            for (int r = i + 1; r < n; ++r) {
                const float f = a[size_t(r * n + i)] / a[size_t(i * n + i)];
                for (int c = i; c < n; ++c) a[size_t(r * n + c)] -= f * a[size_t(i * n + c)];
                b[size_t(r)] -= f * b[size_t(i)];
            }
        for (int i = n - 1; i >= 0; --i) {
            for (int c = i + 1; c < n; ++c) b[size_t(i)] -= a[size_t(i * n + c)] * b[size_t(c)];
            b[size_t(i)] /= a[size_t(i * n + i)];
        }
        benchmark::DoNotOptimize(b.data());
        k = (k + 1) % sys.dense.size();
    }
}
BENCHMARK(BM_DenseSolve)->Arg(15)->Arg(78);

} // namespace

BENCHMARK_MAIN();
