// The car body and damage events: a punctured tyre is a gameplay moment of a
// player's car only, a joint that comes apart is heard by the object and stops
// a traffic car, a reset switches the game breaker off.
#include "physics/vehicle/vehicle_events.h"

#include "sim/events/catalogue_test_support.h"
#include "sim/iface/player_test_support.h"

#include <gtest/gtest.h>

namespace VehicleEventsTests {

namespace {

using namespace CatalogueTest;

class CarBodyEvents : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Sim::gMessageCalls.mGamePlayMoment = [](const char* port, const UMath::Vector4& p, HSIMABLE) {
            Log(std::string("MGamePlayMoment ") + port + " " + Vec(UMath::Vector3{p.x, p.y, p.z}) + " w " + Num(p.w));
        };
    }
};

TEST_F(CarBodyEvents, APuncturedTyreIsAMomentOfAPlayersCarOnly) {
    Car car;
    PlayerTest::LocalPlayer player(&car);
    struct Case {
        const char* what;
        bool player;
        unsigned wheel;
        std::vector<std::string> calls;
    } cases[] = {
        {"the player's car", true, 2, {"MGamePlayMoment TireBlo (1,0.5,2) w 1"}},
        {"an AI car", false, 2, {}},
        {"a wheel the car does not have", true, 9, {}},
    };
    for (const Case& c : cases) {
        car.mPlayer = c.player ? &player : nullptr;
        gLog.clear();
        ASSERT_TRUE(ETirePunctured::Queue(car.Handle(), c.wheel));
        EventSys::Flush(0);
        EXPECT_EQ(gLog, c.calls) << c.what;
    }
}

TEST_F(CarBodyEvents, ADetachedJointIsHeardAndStopsATrafficCar) {
    Car car(0x42);
    ASSERT_TRUE(EJointDetached::Queue(car.Handle()));
    EventSys::Flush(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"stimulus " + std::to_string(0xE16B3A09u), "MSetTrafficRired 66"}));
}

} // namespace

} // namespace VehicleEventsTests
