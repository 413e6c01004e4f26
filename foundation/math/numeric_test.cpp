// Graphs, tables, running averages, PID error and noise: the sequences of
// their definitions and the empty or degenerate cases that must read nothing.
#include "foundation/math/average.h"
#include "foundation/math/graph_table.h"
#include "foundation/math/noise.h"
#include "foundation/math/pid_error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the numeric helpers on inputs small enough to work out by hand. Each test builds its own
// graphs, tables or averages, feeds them samples in a set order, and compares the outcome with the
// arithmetic. The averages are also driven past their capacity and down to capacity 0. Two tests
// touch shared data instead: the noise test reads the permutation table in Math, and the profiler
// test changes global switches whose earlier steps its later checks depend on.
TEST(Graph, ClampsAndInterpolates) {
    bVector2 points[] = {{0, 0}, {1, 10}};
    const Graph g(points, 2);
    struct Case {
        float x, y;
    } cases[] = {{-1, 0}, {0, 0}, {0.25f, 2.5f}, {1, 10}, {5, 10}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(g.GetValue(c.x), c.y) << c.x;

    // 1.0000001f is the next float after 1, so the middle segment is one float step wide and a
    // division by its width would be ill-conditioned. The expected 3 is (2 + 4) / 2.
    bVector2 narrow[] = {{0, 0}, {1, 2}, {1.0000001f, 4}, {2, 4}};
    EXPECT_FLOAT_EQ(Graph(narrow, 4).GetValue(1.0f), 3.0f); // the narrow segment gives its mean

    // A single point has no segment to interpolate, so its y holds on both sides.
    bVector2 one[] = {{5, 7}};
    EXPECT_EQ(Graph(one, 1).GetValue(-100), 7.0f);
    EXPECT_EQ(Graph(one, 1).GetValue(100), 7.0f);
}

// Without points there is nothing to read: 0.
TEST(Graph, NoPointsGivesZero) {
    EXPECT_EQ(Graph(nullptr, 0).GetValue(1.0f), 0.0f);
    // The array holds a real point here, which shows that the count decides, not the pointer.
    bVector2 points[] = {{0, 3}};
    EXPECT_EQ(Graph(points, 0).GetValue(1.0f), 0.0f);
}

TEST(Table, UniformSamples) {
    float values[] = {10, 20, 40};
    // Three entries over 0 to 2 lie 1 apart: x = 0.5 gives 10 + 0.5 * (20 - 10) = 15 and x = 1.5
    // gives 20 + 0.5 * (40 - 20) = 30. Outside the range the end entries hold.
    const Table t(values, 3, 0.0f, 2.0f);
    struct Case {
        float x, y;
    } cases[] = {{0.5f, 15}, {2, 40}, {-0.1f, 10}, {1.5f, 30}, {9, 40}, {0, 10}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(t.GetValue(c.x), c.y) << c.x;
}

// No entries (the last value would be before the array) and equal ends (no
// finite index multiplier) both give 0.
TEST(Table, DegenerateTablesGiveZero) {
    float values[] = {10, 20};
    EXPECT_EQ(Table(values, 0, 0.0f, 1.0f).GetValue(0.5f), 0.0f);
    EXPECT_EQ(Table(values, 2, 1.0f, 1.0f).GetValue(1.0f), 0.0f);
    // Equal ends give 0 even with a single entry, while the same entry with distinct ends, on the
    // next line, is returned as it is.
    EXPECT_EQ(Table(values, 1, 1.0f, 1.0f).GetValue(1.0f), 0.0f);
    EXPECT_EQ(Table(values, 1, 0.0f, 1.0f).GetValue(0.5f), 10.0f);
}

TEST(Blend, TablesAndGraphs) {
    float a = 10, b = 20, out = 0;
    // The factor weights the first input, not the second: 0.25 keeps a quarter of a, giving 17.5.
    // A factor of 1 therefore yields a alone.
    tTable<float>::Blend(&out, &a, &b, 0.25f);
    EXPECT_FLOAT_EQ(out, 10 * 0.25f + 20 * 0.75f);
    tGraph<float>::Blend(&out, &a, &b, 1.0f);
    EXPECT_FLOAT_EQ(out, 10.0f);
}

TEST(Average, RecordWrapsAndKeepsTheRunningSum) {
    Average avg(3);
    // The fourth sample overwrites the oldest slot, leaving 4, 2, 3 with sum 9.
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) avg.Record(x);
    EXPECT_FLOAT_EQ(avg.GetAverage(), 3.0f); // samples 4, 2, 3
    EXPECT_EQ(avg.GetCount(), 3);
    EXPECT_EQ(avg.GetLastRecordedValue(), 4.0f);
    // Recalculate must agree with the sum that Record kept up step by step.
    avg.Recalculate();
    EXPECT_FLOAT_EQ(avg.GetSum(), 9.0f);

    Average exact(3);
    for (float x : {1.0f, 2.0f, 3.0f}) exact.Record(x);
    // After exactly three samples the write position is back at 0, so the last value has to come
    // from the end of the array, not from position - 1.
    EXPECT_EQ(exact.GetPosition(), 0); // wrapped
    EXPECT_EQ(exact.GetLastRecordedValue(), 3.0f);

    Average flushed(4);
    // Flush counts as four samples of 2; the 5 then replaces one of them: (5 + 2 + 2 + 2) / 4 =
    // 2.75.
    flushed.Flush(2.0f);
    flushed.Record(5.0f);
    EXPECT_FLOAT_EQ(flushed.GetAverage(), 2.75f);

    Average reset(4);
    reset.Record(8.0f);
    // The sum becomes capacity times the given value, 4 * 1, although the count drops to 0.
    reset.Reset(1.0f);
    EXPECT_EQ(reset.GetCount(), 0);
    EXPECT_EQ(reset.GetLastRecordedValue(), 0.0f);
    EXPECT_FLOAT_EQ(reset.GetAverage(), 8.0f); // Reset keeps the old average
    EXPECT_FLOAT_EQ(reset.GetSum(), 4.0f);
}

TEST(Average, LargeCapacitiesUseTheSmallBlockAllocator) {
    Average big(40);
    EXPECT_EQ(big.GetCapacity(), 40);
    for (int i = 0; i < 100; ++i) big.Record(static_cast<float>(i));
    // Only the last 40 samples, 60 to 99, remain, and the mean of an even run is the mean of its
    // ends, 79.5.
    EXPECT_FLOAT_EQ(big.GetAverage(), (60 + 99) / 2.0f);
    Average* heap = new Average(6);
    heap->Record(3.0f);
    EXPECT_EQ(heap->GetLastRecordedValue(), 3.0f);
    delete heap;
}

// Capacity 0 has nowhere to keep a sample; a capacity beyond 8 bits is held
// to 255 and its array sized from that.
TEST(Average, CapacityZeroAndClamp) {
    Average none(0);
    none.Record(5.0f);
    EXPECT_EQ(none.GetAverage(), 0.0f);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetLastRecordedValue(), 0.0f);
    // Recalculating with no samples must give 0, not a division by the zero count.
    none.Recalculate();
    EXPECT_EQ(none.GetAverage(), 0.0f);

    Average huge(1000);
    EXPECT_EQ(huge.GetCapacity(), 255);
    // 300 samples pass the end of the 255 slots, so the count has to stay at the capacity.
    for (int i = 0; i < 300; ++i) huge.Record(1.0f);
    EXPECT_EQ(huge.GetCount(), 255);
    EXPECT_FLOAT_EQ(huge.GetAverage(), 1.0f);
}

TEST(AverageWindow, DropsSamplesOlderThanTheWindow) {
    // A window of 1 at a rate of 10 gives 10 slots. Record takes the value first and the time
    // second.
    AverageWindow w(1.0f, 10.0f);
    EXPECT_EQ(w.GetCapacity(), 10);
    for (int t = 1; t <= 5; ++t) w.Record(static_cast<float>(t), static_cast<float>(t));
    // At time 5 the sample from time 4 is exactly one window old and still counts.
    EXPECT_EQ(w.GetCount(), 2); // times 4 and 5
    EXPECT_FLOAT_EQ(w.GetAverage(), 4.5f);
    w.Record(7.0f, 10.0f);
    EXPECT_EQ(w.GetCount(), 1);
    EXPECT_FLOAT_EQ(w.GetAverage(), 7.0f);
    w.Reset(3.0f);
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_EQ(w.GetAverage(), 0.0f);
    // The sum is 10 slots times 3, but the average is 0, unlike Average::Reset, which leaves the
    // old average standing.
    EXPECT_FLOAT_EQ(w.GetSum(), 30.0f);
}

TEST(AverageWindow, CapacityClampAndDegenerateWindows) {
    AverageWindow wide(100.0f, 60.0f); // 6,000 slots do not fit the 8-bit capacity
    EXPECT_EQ(wide.GetCapacity(), 255);
    // The 600 samples span 10 units of time, well inside the window of 100, so they are dropped by
    // overwriting and not by age.
    for (int i = 0; i < 600; ++i) wide.Record(1.0f, 1.0f + i / 60.0f);
    EXPECT_FLOAT_EQ(wide.GetAverage(), 1.0f);

    AverageWindow none(0.0f, 10.0f);
    EXPECT_EQ(none.GetCapacity(), 0);
    none.Record(4.0f, 1.0f);
    EXPECT_EQ(none.GetAverage(), 0.0f);

    // A negative window cannot be stopped by the slot just written; the walk
    // still ends after one lap.
    AverageWindow negative(-1.0f, -10.0f);
    // The two negative factors multiply to a positive capacity, so there are slots to walk.
    EXPECT_EQ(negative.GetCapacity(), 10);
    negative.Record(4.0f, 1.0f);
    negative.Record(6.0f, 2.0f);
    EXPECT_EQ(negative.GetCount(), 0);

    AverageWindow* heap = new AverageWindow(1.0f, 30.0f);
    heap->Record(2.0f, 1.0f);
    delete static_cast<Average*>(heap); // returned with its own size
}

TEST(PidError, RecordsTheThreeSamples) {
    PidError pid(4, 4, 4);
    // From a previous error of 0 the derivative is (2 - 0) / 0.5 = 4.
    pid.Record(2.0f, 0.5f, false, false);
    EXPECT_EQ(pid.GetLastError(), 2.0f);
    EXPECT_EQ(pid.GetPreviousError(), 0.0f);
    EXPECT_FLOAT_EQ(pid.GetDeltaTime().GetLastRecordedValue(), 0.5f);
    EXPECT_FLOAT_EQ(pid.GetIntegral().GetLastRecordedValue(), 0.5f * (0 + 0.5f * 2)); // trapezoid
    EXPECT_FLOAT_EQ(pid.GetDerivative().GetLastRecordedValue(), 4.0f);

    // The flags do not skip the sample: a 0 is recorded in its place, so the integral's count
    // still reaches 2.
    pid.Record(3.0f, 0.25f, true, true);
    EXPECT_EQ(pid.GetPreviousError(), 2.0f);
    EXPECT_FLOAT_EQ(pid.GetDeltaTime().GetLastRecordedValue(), 0.25f);
    EXPECT_EQ(pid.GetIntegral().GetLastRecordedValue(), 0.0f);
    EXPECT_EQ(pid.GetDerivative().GetLastRecordedValue(), 0.0f);
    EXPECT_EQ(pid.GetIntegral().GetCount(), 2);

    pid.Reset(1.5f);
    EXPECT_EQ(pid.GetPreviousError(), 1.5f);
    EXPECT_EQ(pid.GetLastError(), 0.0f);
    EXPECT_EQ(pid.GetIntegral().GetCount(), 0);
    EXPECT_EQ(pid.GetDerivative().GetCount(), 0);
    // Reset clears the integral and derivative averages but leaves both time steps in place.
    EXPECT_EQ(pid.GetDeltaTime().GetCount(), 2);
}

TEST(Noise, ZeroAtGridPointsAndContinuous) {
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        // The range checks are ASSERTs because the value indexes seen next. Together the checks
        // prove the first 256 entries a permutation, which the second 256 repeat.
        ASSERT_GE(Math::p[i], 0);
        ASSERT_LT(Math::p[i], 256);
        EXPECT_FALSE(seen[Math::p[i]]) << i;
        seen[Math::p[i]] = true;
        EXPECT_EQ(Math::p[i + 256], Math::p[i]);
    }
    // The steps of 7 cover negative coordinates and run past 255, so wrapping of the cell index is
    // tested as well.
    for (int x = -3; x <= 300; x += 7)
        for (int y = -5; y <= 5; ++y)
            EXPECT_EQ(Math::SimplePerlinNoise(static_cast<float>(x), static_cast<float>(y)), 0.0f) << x << "," << y;
    // Across a cell border the value changes by no more than the gradient bound allows.
    for (float y : {0.3f, 1.7f, -2.2f}) {
        const float below = Math::SimplePerlinNoise(2.0f - 1e-4f, y);
        const float above = Math::SimplePerlinNoise(2.0f + 1e-4f, y);
        // The two points are 0.0002 apart, so the tolerance allows a slope of about 5; a jump at
        // the border would exceed it.
        EXPECT_NEAR(below, above, 1e-3f) << y;
    }
    float maxAbs = 0;
    for (float x = 0.05f; x < 4; x += 0.1f) maxAbs = std::fmax(maxAbs, std::fabs(Math::SimplePerlinNoise(x, 0.5f)));
    // A function that returned 0 everywhere would pass the checks above, so some value between
    // grid points must differ from 0.
    EXPECT_GT(maxAbs, 0.0f);
    EXPECT_LE(maxAbs, 1.0f);
    EXPECT_EQ(Math::grad(0, 2, 3), 2.0f);
    EXPECT_EQ(Math::grad(9, 2, 3), -3.0f);
    EXPECT_EQ(Math::fade(0.5f), 0.5f);
}

TEST(Profiler, SwitchesDoNothingButClear) {
    PrintAccumulatedProfileOncePaused = true;
    // The pause notice consumes the request flag, and accumulated printing is on afterwards, which
    // gives the next call something to clear.
    ProfilerNotifyPaused();
    EXPECT_FALSE(PrintAccumulatedProfileOncePaused);
    EXPECT_TRUE(PrintAccumulatedProfile);
    TweakerServiceProfiler(false, false);
    EXPECT_FALSE(PrintAccumulatedProfile);
    EXPECT_FALSE(PrintOneShotProfile);
}

} // namespace
