// Event queue throughput: small events queued and flushed, and a full frame of
// the simulation's shape (8 ticks of 18 task events, then five updates).
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"

#include <benchmark/benchmark.h>

#include <new>

namespace {

// Measures how fast events pass through the queues, with each event's work done in its destructor.
// Fire builds an event in queue storage, a flush ends it, and the destructor then adds to sWork or
// fires further events. Queue 1 carries ticks and tasks while queue 0 takes the small events and
// the updates, so a frame has to flush queue 1 first.
int sWork;

// Google Benchmark can call one benchmark function several times, and both benchmarks come through
// here, so the flag keeps Start to one call per process.
void StartQueues() {
    static bool started = false;
    if (started) return;
    started = true;
    EventSys::Start(EventSys::DefaultParameters());
}

template <class E, class... Args>
void Fire(int queue, Args... args) {
    // When Allocate gives null, nothing is built and the event is dropped without a report.
    if (void* at = EventSys::Event::Allocate(sizeof(E), queue)) new (at) E(args...);
}

class ESmall : public EventSys::Event {
public:
    explicit ESmall(int v) : Event(sizeof(ESmall)), mValue(v) {}
    ~ESmall() override { sWork += mValue; }
    const char* GetEventName() const override { return "ESmall"; }
    int mValue;
};
static_assert(sizeof(ESmall) == 16);

void BM_SmallEventsQueuedAndFlushed(benchmark::State& state) {
    StartQueues();
    const int perFlush = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < perFlush; ++i) Fire<ESmall>(0, i);
        benchmark::DoNotOptimize(EventSys::Flush(0));
    }
    state.SetItemsProcessed(state.iterations() * perFlush);
}
BENCHMARK(BM_SmallEventsQueuedAndFlushed)->Arg(64)->Arg(1000);

struct Frame {
    int mTick, mTicks;
    float mSimTime, mWallTime, mLastFrameTime;
};
class EUpdate : public EventSys::Event {
public:
    explicit EUpdate(float t) : Event(sizeof(EUpdate)), mTime(t) {}
    ~EUpdate() override { ++sWork; }
    const char* GetEventName() const override { return "EUpdate"; }
    float mTime;
};
class ETask : public EventSys::Event {
public:
    ETask(int slot, float step, float frameTime) : Event(sizeof(ETask)), mSlot(slot), mStep(step), mFrameTime(frameTime) {}
    ~ETask() override { sWork += mSlot; }
    const char* GetEventName() const override { return "ETask"; }
    int mSlot;
    float mStep, mFrameTime;
};
class EFrameEnd : public EventSys::Event {
public:
    explicit EFrameEnd(Frame f) : Event(sizeof(EFrameEnd)), mFrame(f) {}
    ~EFrameEnd() override {
        // This runs during the flush of queue 1 but fires into queue 0, so the updates wait for
        // the flush after it.
        for (int i = 0; i < 5; ++i) Fire<EUpdate>(0, mFrame.mSimTime);
    }
    const char* GetEventName() const override { return "EFrameEnd"; }
    Frame mFrame;
};
class ETick : public EventSys::Event {
public:
    explicit ETick(Frame f) : Event(sizeof(ETick)), mFrame(f) {}
    ~ETick() override {
        for (int slot = 0; slot < 18; ++slot) Fire<ETask>(1, slot, 1.0f / 60, 0.0f);
        // The successor gets its own copy because this event is ending. The test follows the
        // increment: with mTicks at 8, the tick holding 7 makes 8 and fires the frame end, so
        // eight ticks run.
        Frame next = mFrame;
        ++next.mTick;
        next.mSimTime += 1.0f / 60;
        if (next.mTick < next.mTicks)
            Fire<ETick>(1, next);
        else
            Fire<EFrameEnd>(1, next);
    }
    const char* GetEventName() const override { return "ETick"; }
    Frame mFrame;
};
// The frame events take 32 bytes of the queue each and the updates 16, as on the console.
static_assert(EventSys::AlignedEventSize(sizeof(ETick)) == 32 && EventSys::AlignedEventSize(sizeof(ETask)) == 32 &&
              EventSys::AlignedEventSize(sizeof(EFrameEnd)) == 32 && EventSys::AlignedEventSize(sizeof(EUpdate)) == 16);

void BM_EightTickFrame(benchmark::State& state) {
    StartQueues();
    for (auto _ : state) {
        Fire<ETick>(1, Frame{0, 8, 0.0f, 0.0f, 0.0f});
        // Only the first tick is queued beforehand; the rest are fired by destructors during this
        // call, which has to run them too.
        benchmark::DoNotOptimize(EventSys::Flush(1));
        EventSys::Flush(0);
    }
    // 8 ticks, 8 * 18 = 144 tasks, 1 frame end and 5 updates make 158 events a frame.
    state.SetItemsProcessed(state.iterations() * (8 + 8 * 18 + 1 + 5));
}
BENCHMARK(BM_EightTickFrame);

} // namespace

BENCHMARK_MAIN();
