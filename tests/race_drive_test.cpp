// The quick race on the sample disc, started as --skip-fe starts it: the
// player's car, driven by a scripted pedal, pulls away from the grid along
// the first straight to 100 km/h, shifting up on its way, and stops again on
// the brakes.
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/car_dev_settings.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/game_state.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/collision_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool Racing() {
    QuickGame* game = static_cast<QuickGame*>(UTL::Singleton<IGameState>::Get());
    return game != nullptr && game->GetLoadingStep() > QuickGame::kLastLoadingStep &&
           TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

ISimable* PlayerCar() {
    for (IVehicle* v : IVehicle::GetList(VEHICLE_PLAYERS))
        if (ISimable* s = v->GetSimable()) return s;
    return nullptr;
}

float Dot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

TEST(RaceDrive, FullGasPullsAwayAlongTheFirstStraightOnFourWheelsAndTheBrakesStopIt) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    SkipFE = 1;
    // The player drives with anti-lock brakes, as `kerbline --skip-fe --set
    // SkipFEAntiLockBrakesLevel=1` starts it: locked wheels slide on four
    // fifths of the grip and could not stop the car within 50 m.
    SkipFEAntiLockBrakesLevel = 1;
    AIControlPlayerCar = false;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = nullptr;
    for (int frame = 0; frame < 5000 && !(car != nullptr && Racing()); ++frame) {
        MainLoop(16 << 16);
        bThreadYield(1);
        if (car == nullptr) car = PlayerCar();
    }
    ASSERT_TRUE(Racing()) << "the quick race did not run";
    ASSERT_NE(car, nullptr) << "no player car";
    const IRigidBody* body = car->GetRigidBody();
    IInput* input = UCOM::QueryInterface<IInput>(car);
    IChassis* chassis = UCOM::QueryInterface<IChassis>(car);
    ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car);
    IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(chassis, nullptr);
    ASSERT_NE(gearbox, nullptr);

    // Settle on the springs first: standing, the car rests on its wheels.
    for (int i = 0; i < 120; ++i) MainLoop(16 << 16);
    const UMath::Vector3 start = body->GetPosition();
    UMath::Vector3 heading;
    body->GetForwardVector(heading);
    EXPECT_EQ(chassis->GetNumWheelsOnGround(), 4u);
    EXPECT_LT(body->GetRired(), 0.2f) << "the standing car creeps";

    // Full gas along the first straight: 100 km/h within 5 to 12 s, the
    // automatic box shifting up at its shift points on the way.
    constexpr float kTarget = 100.0f / 3.6f;
    input->SetControlGas(1.0f);
    input->SetControlBrake(0.0f);
    float reachedAt = -1.0f;
    unsigned leastWheels = 4;
    int gear = int(gearbox->GetGear());
    int upshifts = 0;
    float worstShiftRpm = 1e9f; // the lowest engine speed an upshift left from
    float lastRpm = engine->GetRPM();
    for (int frame = 1; frame <= 12 * 60 && reachedAt < 0.0f; ++frame) {
        MainLoop(16 << 16);
        leastWheels = std::min(leastWheels, chassis->GetNumWheelsOnGround());
        const int now = int(gearbox->GetGear());
        if (now > gear) {
            ++upshifts;
            worstShiftRpm = std::min(worstShiftRpm, lastRpm / gearbox->GetShiftPoint(GearID(gear), GearID(now)));
        }
        gear = now;
        lastRpm = engine->GetRPM();
        if (body->GetRired() >= kTarget) reachedAt = float(frame) / 60.0f;
    }
    const UMath::Vector3 fast = body->GetPosition();
    const UMath::Vector3 run{fast.x - start.x, fast.y - start.y, fast.z - start.z};
    std::printf("full gas: %.1f km/h after %.2f s, %.1f m along the grid's heading, gear %d after %d upshifts, "
                "fewest wheels down %u\n",
                body->GetRired() * 3.6f, reachedAt, Dot(run, heading), gear, upshifts, leastWheels);
    EXPECT_GE(reachedAt, 5.0f) << "faster than the car can be";
    EXPECT_LE(reachedAt, 12.0f) << "100 km/h not reached";
    EXPECT_GE(upshifts, 1) << "the automatic box did not shift up";
    // Each upshift left from close to its shift point (the smoothed engine
    // speed lags the shaft by a little).
    EXPECT_GT(worstShiftRpm, 0.95f);
    EXPECT_EQ(leastWheels, 4u) << "a wheel left the road";
    EXPECT_GT(Dot(run, heading), 0.9f * std::hypot(run.x, run.z)) << "the car did not keep to the straight";

    // Full brake from 100 km/h: a dead stop within 50 m, on its four wheels,
    // and the stopped car stays put.
    input->SetControlGas(0.0f);
    input->SetControlBrake(1.0f);
    const UMath::Vector3 braking = body->GetPosition();
    int frames = 0;
    while (body->GetRired() > 0.05f && frames < 10 * 60) {
        MainLoop(16 << 16);
        ++frames;
        leastWheels = std::min(leastWheels, chassis->GetNumWheelsOnGround());
    }
    const UMath::Vector3 stopped = body->GetPosition();
    const float distance = std::hypot(stopped.x - braking.x, stopped.z - braking.z);
    std::printf("braking: stopped in %.2f s over %.1f m\n", frames / 60.0f, distance);
    EXPECT_LE(body->GetRired(), 0.05f) << "the brakes did not stop the car";
    EXPECT_LT(distance, 50.0f);
    EXPECT_EQ(leastWheels, 4u);
    for (int i = 0; i < 120; ++i) MainLoop(16 << 16);
    const UMath::Vector3 held = body->GetPosition();
    EXPECT_LT(std::hypot(held.x - stopped.x, held.z - stopped.z), 0.01f) << "the braked car creeps";

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
