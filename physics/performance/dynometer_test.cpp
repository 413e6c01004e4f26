// The dynometer rig's records and report, on a loose rig (no car): the test
// sequence itself runs on the grid (the kerbline dyno run).
#include "physics/performance/dynometer.h"

#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "sim/sim/sim_system.h"

#include <gtest/gtest.h>

#include <vector>

namespace DynometerTests {

namespace {

using Sample = Dynometer::DynoParameters;

// These tests drive a dynometer rig that has no car, feeding it hand-made samples and reading back
// its records and the message it posts. Results subscribes to MDynoResults and keeps each message
// as a row of floats, while the fixture owns the rig. Messages are looked at only after
// EventSys::Flush(0), so a test that counts posts must flush first. The settle test also writes
// the global simulation clock and the global mode tweak, and sets both again before it ends.
struct Results {
    void On(const MDynoResults& m) {
        // The order of these getters fixes the indices the tests use: 0 is top speed and 5 is the
        // 70 to 150 time. A field added in the middle shifts the expected rows.
        mPosted.push_back({m.GetTopRired(), m.GetTime0To60(), m.GetTime0To100(), m.GetDistance60To0(),
                           m.GetTime100To0(), m.GetTime70To150(), m.GetTime60Ft(), m.GetTimeQuarterMile(),
                           m.GetRiredQuarterMile()});
    }
    std::vector<std::vector<float>> mPosted;
};

class DynoRecords : public MessagesTest::MessageSystemTest {
protected:
    // The null owner leaves the rig without input, body or engine. The fixture keeps ownership, so
    // the returned pointer is good only until the next Rig() call or a reset of mRig.
    Dynometer* Rig() {
        mRig = std::make_unique<Dynometer>(BehaviorParams(nullptr, BEHAVIOR_MECHANIC_DYNOMETER, 0, Sim::Param()));
        return mRig.get();
    }
    // The rig goes first because its destructor calls Dump, which may post; the flush then drains
    // that message before the base fixture shuts down.
    void TearDown() override {
        mRig.reset();
        EventSys::Flush(0);
        MessageSystemTest::TearDown();
    }
    std::unique_ptr<Dynometer> mRig;
};

TEST_F(DynoRecords, AccelerationSamplesTakeEachRecordOnceAndTheReportKeepsItsOrder) {
    Results results;
    // The handler keeps a pointer to the local results, so it has to be destroyed before the test
    // returns.
    const Verude::HHANDLER h =
        Verude::Handler::Create<MDynoResults, Results, Results>(&results, &Results::On, Verude::kPortYo, 0);
    Dynometer& d = *Rig();
    EXPECT_FALSE(d.IsInputBlocked()) << "a car without an input player is tested unblocked";
    EXPECT_EQ(d.OnTest(Dynometer::kAcceleration, 0.1f), Dynometer::kSetup) << "no interfaces: back to set-up";
    d.Dump();
    EventSys::Flush(0);
    EXPECT_TRUE(results.mPosted.empty()) << "an empty valid mask posts nothing";

    // mph, s, m: the run passes 60 ft, 60 mph, 70 mph, 100 mph, the quarter mile and 150 mph.
    const Sample run[] = {{10, 1.0f, 20.0f}, {59, 4.0f, 40.0f},  {60, 4.2f, 45.0f},   {75, 6.0f, 80.0f},
                          {100, 9.0f, 150.0f}, {101, 9.1f, 160.0f}, {120, 13.0f, 402.335f}, {150, 20.0f, 700.0f},
                          {151, 20.2f, 720.0f}};
    // Order matters: the first sample at or past a mark takes the record. For 0 to 60 that is 60
    // mph at 4.2 s, and the later 75 mph sample leaves it alone.
    for (const Sample& s : run) d.ComputeAbsolutePerformance(s, Dynometer::kAcceleration);
    EXPECT_EQ(d.GetRecord(Physics::PERFORMANCE_TIME_60_FEET).mValue, 1.0f) << "18.288 m reached at 20 m";
    EXPECT_EQ(d.GetRecord(Physics::PERFORMANCE_TIME_0_TO_60_MPH).mValue, 4.2f) << "exactly at the mark counts";
    EXPECT_EQ(d.GetRecord(Physics::PERFORMANCE_TIME_0_TO_100_MPH).mValue, 9.0f);
    EXPECT_EQ(d.GetRecord(Physics::PERFORMANCE_TIME_QUARTER_MILE).mValue, 13.0f);
    EXPECT_EQ(d.GetRecord(Physics::PERFORMANCE_RIRED_QUARTER_MILE_MPH).mValue, 120.0f);
    // 150 mph at 20 s less the opening 6 s gives 14; the 151 mph sample at 20.2 s comes after the
    // record has closed.
    EXPECT_FLOAT_EQ(d.GetRecord(Physics::PERFORMANCE_TIME_70_TO_150_MPH).mValue, 14.0f) << "opened at 75 mph, 6 s";
    d.ComputeAbsolutePerformance({100, 0.0f, 900.0f}, Dynometer::kTopSpeed);
    d.ComputeAbsolutePerformance({140, 0.0f, 900.0f}, Dynometer::kTopSpeed);
    EXPECT_EQ(d.GetRecord(Physics::PERFORMANCE_TOPSPEED).mValue, 140.0f) << "the last top-speed sample wins";

    // A set statistic puts a bit in the valid mask, so the first Dump has something to post and
    // the second does not.
    d.SetStat(Dynometer::kTopRired, 140.0f);
    d.Dump();
    d.Dump();
    EventSys::Flush(0);
    ASSERT_EQ(results.mPosted.size(), 1u) << "after a post the mask is empty";
    // The two zeros are the braking figures, for which no sample was fed.
    const std::vector<float> expected = {140, 4.2f, 9.0f, 0, 0, 14.0f, 1.0f, 13.0f, 120};
    EXPECT_EQ(results.mPosted[0], expected) << "TopRired, 0-60, 0-100, 60-0 m, 100-0, 70-150, 60 ft, quarter mile";
    // d refers to the rig destroyed here and must not be used below.
    mRig.reset();
    EventSys::Flush(0);
    EXPECT_EQ(results.mPosted.size(), 1u) << "the destructor's Dump adds nothing after a report";
    Verude::Handler::Destroy(h);
}

TEST_F(DynoRecords, BrakingMarksCountAtOrBelowTheirSpeed) {
    Dynometer& d = *Rig();
    using Physics::PERFORMANCE_DISTANCE_60_TO_0_MPH, Physics::PERFORMANCE_TIME_100_TO_0_MPH;
    d.ComputeAbsolutePerformance({100.5f, 0.1f, 5.0f}, Dynometer::kBraking);
    EXPECT_EQ(d.GetRecord(PERFORMANCE_TIME_100_TO_0_MPH).mRired, 0.0f) << "above 100 mph: not yet";
    for (const Sample& s : {Sample{100.0f, 0.5f, 10.0f}, Sample{61.0f, 1.0f, 20.0f}, Sample{60.0f, 1.5f, 30.0f},
                            Sample{50.0f, 2.0f, 35.0f}})
        d.ComputeAbsolutePerformance(s, Dynometer::kBraking);
    EXPECT_EQ(d.GetRecord(PERFORMANCE_TIME_100_TO_0_MPH).mTime, 0.5f) << "exactly at the mark counts";
    EXPECT_EQ(d.GetRecord(PERFORMANCE_TIME_100_TO_0_MPH).mDistance, 10.0f);
    EXPECT_EQ(d.GetRecord(PERFORMANCE_DISTANCE_60_TO_0_MPH).mTime, 1.5f) << "61 mph is not yet 60, 50 is past it";
    EXPECT_EQ(d.GetRecord(PERFORMANCE_DISTANCE_60_TO_0_MPH).mDistance, 30.0f);
}

// The settle test's 3 s run on the simulation clock, a float sum of tick
// steps: begun where the grid run's three sequences begin it, it lasts 181,
// 181, then 180 ticks (an exact clock would give 181 every time), so
// repeated sequences launch a tick apart and their figures differ by what
// one tick makes (the grid run's repeat check allows that much).
TEST_F(DynoRecords, TheSettleLastsOneTickLessWhereTheFloatClockRoundsPastThreeSeconds) {
    Dynometer& d = *Rig();
    struct Case {
        int beginsAtTick;
        int ticks; // settle ticks, the one that ends it included
    };
    const Case cases[] = {{1, 181}, {2128, 181}, {4256, 180}};
    for (const Case& c : cases) {
        Sim::Internal::mTime = 0.0f;
        // The clock is built by repeated addition, not by multiplying, because the accumulated
        // rounding is what the cases check.
        for (int i = 0; i < c.beginsAtTick; ++i) Sim::Internal::mTime += Sim::kTickStep;
        d.OnTestChange(Dynometer::kSetup, Dynometer::kSettle);
        int ticks = 0;
        // The limit of 400 ends the loop should the settle never finish.
        do {
            Sim::Internal::mTime += Sim::kTickStep;
            ++ticks;
        } while (d.Settling() && ticks < 400);
        EXPECT_EQ(ticks, c.ticks) << "settle begun at tick " << c.beginsAtTick << " (" << Sim::GetTime() << " s)";
    }
    // A failed EXPECT does not leave the function, so the global mode and clock are set back
    // either way.
    Tweak_DynoOptimization = 0;
    EXPECT_FALSE(d.Settling()) << "a single-run mode does not settle";
    Tweak_DynoOptimization = 4;
    Sim::Internal::mTime = 0.0f;
}

TEST_F(DynoRecords, ANeverClosedSeventyTo150ReportsFiftySeconds) {
    Results results;
    const Verude::HHANDLER h =
        Verude::Handler::Create<MDynoResults, Results, Results>(&results, &Results::On, Verude::kPortYo, 0);
    Dynometer& d = *Rig();
    // A lone 80 mph sample opens the 70 to 150 record, and nothing reaches 150 to close it.
    d.ComputeAbsolutePerformance({80, 5.0f, 100.0f}, Dynometer::kAcceleration);
    d.SetStat(1, 2.0f);
    d.Dump();
    EventSys::Flush(0);
    ASSERT_EQ(results.mPosted.size(), 1u);
    EXPECT_EQ(results.mPosted[0][0], 0.0f) << "no top-speed test: TOPSPEED 0";
    EXPECT_EQ(results.mPosted[0][5], 50.0f);
    Verude::Handler::Destroy(h);
}

} // namespace

} // namespace DynometerTests
