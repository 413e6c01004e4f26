// The car events are known by name and queue with their fields on queue 0.
#include "sim/events/vehicle_events.h"

#include "sim/events/gps_events.h"

#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks that five car and GPS events can be looked up by the hash of their name, then fires one
// of each and expects a flush of queue 0 to run all five.
TEST(VehicleEvents, AreRegisteredAndQueueOnTheGeneralQueue) {
    for (const char* name : {"EEngineBlown", "EPlayerShift", "EPlayerAirborne", "EGPSLost", "EGPSFinished"}) {
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(name));
        ASSERT_NE(d, nullptr) << name;
        EXPECT_STREQ(d->mName, name);
        // The expected 4 bytes are the record's size before any field is added.
        EXPECT_EQ(d->mRecordSize, 4u) << name << ": no fields";
    }
    SimTest::StartEvents();
    const HSIMABLE car = reinterpret_cast<HSIMABLE>(std::uintptr_t(7));
    ASSERT_TRUE(EEngineBlown::Fire(car));
    ASSERT_TRUE(EPlayerShift::Fire(car, 1, true, 2, 3));
    ASSERT_TRUE(EPlayerAirborne::Fire(car));
    ASSERT_TRUE(EGPSLost::Fire(1));
    ASSERT_TRUE(EGPSFinished::Fire());
    // Five fired, five counted: a lower number means an event went to another queue.
    EXPECT_EQ(EventSys::Flush(0), 5);
    EventSys::ClearQueues(-1);
}

} // namespace
