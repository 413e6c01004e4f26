// One refill of the engine synthesiser's packet with a whole-cycle jump and
// its cross-fade, against the 11 ms the packet lasts: the driver thread's
// work per packet of a retargeted engine. "packet_used" is the share of the
// packet's own time one refill takes.
#include "audio/sfx/synth/quenta_synth.h"
#include "tools/snd/qntx2_writer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void QuentaRefillWithAJump(benchmark::State& state) {
    std::vector<uint8_t> image = kltools::BuildSampleQuentaOn();
    QuentaSynthData data;
    data.BindToData(image.data());
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    QuentaSynthesis q(workspace.data(), int(workspace.size()));
    if (!q.SetSynthData(data)) {
        state.SkipWithError("the data was refused");
        return;
    }
    short buffer[600];
    q.BeginAt(4000.0f);
    int before = q.GetJumps();
    long refills = 0;
    for (auto _ : state) {
        // Held at one rpm, the read runs ahead and every packet past the
        // first jumps back a cycle or more.
        q.UpdateFrequency(4000.0f, 0.0f);
        benchmark::DoNotOptimize(q.Refill(buffer));
        ++refills;
    }
    const double jumps = double(q.GetJumps() - before) / double(refills > 0 ? refills : 1);
    state.counters["jumps_per_refill"] = jumps;
    state.counters["packet_used"] = benchmark::Counter(double(state.iterations()) * double(QuentaSynthesis::kPacketSeconds),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(QuentaRefillWithAJump);

} // namespace

BENCHMARK_MAIN();
