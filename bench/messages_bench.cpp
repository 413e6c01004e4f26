// Message throughput: messages sent at once to a port with 1, 8 and 64
// handlers, and messages queued and delivered by a flush of queue 0.
#include "messages/handler.h"
#include "messages/message_system.h"
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct MBenchTick : Verude::Message {
    static constexpr u32 kKind = 0x7E57C0DE;
    explicit MBenchTick(int value) : Message(kKind, sizeof(MBenchTick)), mValue(value) {}
    int mValue;
};

struct Counter {
    void OnTick(const MBenchTick& m) { mSum += m.mValue; }
    long mSum = 0;
};

constexpr EventSys::Hash32 kPort{0x20D60DBFu}; // "Gameplay"

void Start() {
    static bool started = false;
    if (started) return;
    started = true;
    EventSys::InitParameters p = EventSys::DefaultParameters();
    p.mStartMessages = true;
    EventSys::Start(p);
}

// Handlers on one pair, removed again when the benchmark ends.
struct Listeners {
    explicit Listeners(int count) : mCounters(count) {
        for (Counter& c : mCounters)
            mHandles.push_back(
                Verude::Handler::Create<MBenchTick, Counter, Counter>(&c, &Counter::OnTick, kPort, 0));
    }
    ~Listeners() {
        for (Verude::HHANDLER h : mHandles) Verude::Handler::Destroy(h);
    }
    std::vector<Counter> mCounters;
    std::vector<Verude::HHANDLER> mHandles;
};

void BM_SendToHandlers(benchmark::State& state) {
    Start();
    Listeners listeners(static_cast<int>(state.range(0)));
    MBenchTick tick(1);
    for (auto _ : state) tick.Send(kPort);
    benchmark::DoNotOptimize(listeners.mCounters[0].mSum);
    state.SetItemsProcessed(state.iterations());
    state.counters["handler calls/s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendToHandlers)->Arg(1)->Arg(8)->Arg(64);

// 256 messages queued (48 bytes each in the queue), then one flush.
void BM_EnqueueAndFlush(benchmark::State& state) {
    Start();
    Listeners listeners(static_cast<int>(state.range(0)));
    constexpr int kPerFlush = 256;
    for (auto _ : state) {
        for (int i = 0; i < kPerFlush; ++i) MBenchTick(i).Enqueue(kPort, 0);
        benchmark::DoNotOptimize(EventSys::Flush(0));
    }
    state.SetItemsProcessed(state.iterations() * kPerFlush);
}
BENCHMARK(BM_EnqueueAndFlush)->Arg(1)->Arg(8);

// A message on a port where nobody listens to it: the lookup alone.
void BM_SendUnheard(benchmark::State& state) {
    Start();
    Listeners listeners(1);
    MBenchTick tick(1);
    const EventSys::Hash32 quiet("Frontend");
    for (auto _ : state) tick.Send(quiet);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendUnheard);

} // namespace

BENCHMARK_MAIN();
