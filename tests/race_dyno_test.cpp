// The dynometer on the quick race's grid, started by Tweak_RunDyno as a
// developer starts it: the player's car runs the rig's tests in their order
// with its pad held off, reports once per sequence, and gives the player back
// its controls and transmission setting when the rig goes. Then the world's
// debug services on the same race: a hot position saved, jumped to and
// refused, and the player's car swapped for the next selectable type in place.
#include "ai/ai_input.h"
#include "ai/ai_vehicle.h"
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "tests/scenes/race/race_session.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/car_dev_settings.h"
#include "physics/performance/dynometer.h"
#include "physics/physics_object.h"
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "save/player_settings.h"
#include "sim/iface/engine.h"
#include "sim/iface/game_state.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"
#include "world/debug_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kltest::PlayerCar;
using kltest::Racing;

namespace {

constexpr float kMphPerMs = 2.23699f;

Dynometer* RigOf(ISimable* car) {
    auto* object = dynamic_cast<PhysicsObject*>(car);
    return object != nullptr ? dynamic_cast<Dynometer*>(object->FindBehavior(BEHAVIOR_MECHANIC_DYNOMETER)) : nullptr;
}

bool PadBlocked(ISimable* car) {
    const IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(car);
    return input != nullptr && input->IsBlocked();
}

struct Reports {
    void On(const MDynoResults& m) {
        mPosted.push_back({m.GetTopRired(), m.GetTime0To60(), m.GetTime0To100(), m.GetDistance60To0(),
                           m.GetTime100To0(), m.GetTime70To150(), m.GetTime60Ft(), m.GetTimeQuarterMile(),
                           m.GetRiredQuarterMile()});
    }
    std::vector<std::vector<float>> mPosted;
};

std::string Text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(RaceDyno, RunsItsTestsInOrderReportsOnceAndGivesThePlayerBack) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    // In the build tree the test runs in: a fixed /tmp path is shared by every checkout on the host.
    const std::filesystem::path save = std::filesystem::current_path() / "race_dyno_save";
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    ASSERT_TRUE(PlatformHostFilesSetRoot(save.c_str(), err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
    SkipFE = 1;
    AIControlPlayerCar = false; // the pad drives the player's car: the rig must hold it off
    PlatformPadUseNone();
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = nullptr;
    for (int frame = 0; frame < 5000 && !(car != nullptr && Racing()); ++frame) {
        StepFrame(16.0f);
        bThreadYield(1);
        if (car == nullptr) car = PlayerCar();
    }
    ASSERT_TRUE(Racing()) << "the quick race did not run";
    ASSERT_NE(car, nullptr);
    IPlayer* player = car->GetPlayer();
    ASSERT_NE(player, nullptr);
    PlayerSettings* settings = player->GetSettings();
    ASSERT_NE(settings, nullptr);
    IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car);
    IInput* input = UCOM::QueryInterface<IInput>(car);
    IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
    ASSERT_TRUE(engine && gearbox && input && vehicle);
    for (int i = 0; i < 60; ++i) StepFrame(16.0f);
    // The player drives a manual box: the rig drives an automatic one and
    // must give the manual back.
    settings->SetTransmission(1);

    Reports reports;
    const Verude::HHANDLER h =
        Verude::Handler::Create<MDynoResults, Reports, Reports>(&reports, &Reports::On, Verude::kPortYo, 0);

    // The full sequence (mode 4): every test in its order, one report, then it starts over.
    Tweak_DynoOptimization = 4;
    Tweak_RunDyno = true;
    std::vector<int> order;
    int launchFrame = -1, frame = 0, blockedFrames = 0, rigFrames = 0;
    float launchRpm = 0.0f, rpmBeforeLaunch = 0.0f, lastNeutralRpm = 0.0f, completedAt = 0.0f;
    bool neutralAtThreeQuarters = true, quarterAtCompletion = false;
    Dynometer* rig = nullptr;
    int prevTest = -1;
    float lastTick = -1.0f;
    for (; frame < 200 * 60 && reports.mPosted.empty(); ++frame) {
        const int gearBefore = int(gearbox->GetGear());
        const float rpmBefore = engine->GetRPM();
        StepFrame(16.0f);
        rig = RigOf(car);
        if (rig == nullptr) continue;
        ++rigFrames;
        blockedFrames += PadBlocked(car) ? 1 : 0;
        const int test = int(rig->GetTest());
        if (order.empty() || order.back() != test) {
            if (test == Dynometer::kTopSpeed) {
                completedAt = vehicle->GetRired() * kMphPerMs;
                quarterAtCompletion = rig->GetStat(Dynometer::kQuarterTime) > 0.0f;
            }
            order.push_back(test);
        }
        // A frame may run no simulation tick: only ticks are the rig's.
        if (Sim::GetTime() == lastTick) continue;
        lastTick = Sim::GetTime();
        // The tick that enters the test only shifts to neutral; the pedals come from the next.
        const bool entered = prevTest != test;
        prevTest = test;
        if (test != Dynometer::kAcceleration || launchFrame >= 0 || entered) continue;
        if (gearbox->GetGear() == G_NEUTRAL) {
            if (input->GetControlGas() != 0.75f)
                std::printf("frame %d: gas %.3f in neutral before the launch\n", frame, input->GetControlGas());
            neutralAtThreeQuarters = neutralAtThreeQuarters && input->GetControlGas() == 0.75f;
            lastNeutralRpm = engine->GetRPM();
        } else if (gearBefore == G_NEUTRAL && gearbox->GetGear() == G_FIRST) {
            launchFrame = frame;
            launchRpm = rig->GetLaunchRpm();
            rpmBeforeLaunch = rpmBefore;
        }
    }
    // Let the report reach its port and the rig start over.
    for (int i = 0; i < 5; ++i) {
        StepFrame(16.0f);
        if ((rig = RigOf(car)) != nullptr && (order.back() != int(rig->GetTest()))) order.push_back(int(rig->GetTest()));
    }
    std::printf("dyno: sequence over %d frames, launch at frame %d from %.0f rpm (peak torque at %.0f rpm), "
                "acceleration ended at %.1f mph\n",
                frame, launchFrame, rpmBeforeLaunch, launchRpm, completedAt);
    ASSERT_EQ(reports.mPosted.size(), 1u) << "the sequence did not report once";
    const std::vector<int> expected = {Dynometer::kSettle, Dynometer::kAcceleration, Dynometer::kTopSpeed,
                                       Dynometer::kBraking, Dynometer::kDone, Dynometer::kSetup};
    ASSERT_GE(order.size(), expected.size());
    // The rig's first tick may already have left set-up.
    const size_t from = order.front() == Dynometer::kSetup ? 1 : 0;
    EXPECT_EQ(std::vector<int>(order.begin() + long(from), order.begin() + long(from + expected.size())), expected);
    EXPECT_EQ(blockedFrames, rigFrames) << "the pad reached the car during the rig's run";
    EXPECT_GT(launchRpm, 0.0f);
    EXPECT_TRUE(neutralAtThreeQuarters) << "the engine is run up free in neutral at 75 % throttle";
    EXPECT_GE(launchFrame, 0) << "no launch";
    // The launch comes at the first tick at peak-torque rpm: the neutral engine was below it just before.
    EXPECT_LT(rpmBeforeLaunch, launchRpm);
    EXPECT_LT(lastNeutralRpm, launchRpm);
    EXPECT_GT(completedAt, 100.0f) << "the run ends past 100 mph";
    EXPECT_TRUE(quarterAtCompletion) << "and past the quarter mile";
    const std::vector<float>& r = reports.mPosted[0];
    std::printf("dyno report: top %.1f mph, 0-60 %.2f s, 0-100 %.2f s, 60-0 %.1f m, 100-0 %.2f s, 70-150 %.2f s, "
                "60 ft %.2f s, quarter %.2f s at %.1f mph\n",
                r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
    EXPECT_GT(r[0], 100.0f) << "top speed";
    EXPECT_GT(r[1], 0.0f);
    EXPECT_GT(r[2], r[1]) << "0-100 after 0-60";
    EXPECT_GT(r[3], 0.0f) << "60-0 metres";
    EXPECT_GT(r[4], 0.0f) << "100-0 seconds";
    EXPECT_GT(r[7], r[6]) << "the quarter mile after 60 ft";
    EXPECT_GT(r[8], 60.0f) << "quarter-mile speed";
    EXPECT_TRUE(Tweak_RunDyno) << "the full sequence repeats";

    // The grip mode (0): to 100 mph, no top-speed test, then the rig switches itself off.
    Tweak_DynoOptimization = 0;
    bool sawTopSpeed = false;
    for (int i = 0; i < 120 * 60 && RigOf(car) != nullptr; ++i) {
        StepFrame(16.0f);
        if (Dynometer* d = RigOf(car); d != nullptr && d->GetTest() == Dynometer::kTopSpeed)
            sawTopSpeed = sawTopSpeed || d->GetStat(Dynometer::kTopRired) != 0.0f;
    }
    for (int i = 0; i < 5; ++i) StepFrame(16.0f);
    ASSERT_EQ(reports.mPosted.size(), 2u) << "the grip mode did not report";
    EXPECT_EQ(reports.mPosted[1][0], 0.0f) << "no top-speed test: reported 0";
    EXPECT_FALSE(sawTopSpeed);
    EXPECT_GT(reports.mPosted[1][2], 0.0f) << "0-100 mph measured";
    EXPECT_FALSE(Tweak_RunDyno) << "a single-run mode switches the rig off";
    EXPECT_EQ(Tweak_DynoOptimization, 4);
    EXPECT_EQ(RigOf(car), nullptr);
    EXPECT_FALSE(PadBlocked(car)) << "the pad drives the car again";
    EXPECT_EQ(settings->GetTransmission(), 1);

    // The drag mode (2): to the quarter mile, no top-speed test either, then off.
    Tweak_DynoOptimization = 2;
    Tweak_RunDyno = true;
    for (int i = 0; i < 120 * 60 && Tweak_RunDyno; ++i) StepFrame(16.0f);
    for (int i = 0; i < 5; ++i) StepFrame(16.0f);
    ASSERT_EQ(reports.mPosted.size(), 3u) << "the drag mode did not report";
    EXPECT_EQ(reports.mPosted[2][0], 0.0f) << "no top-speed test: reported 0";
    EXPECT_GT(reports.mPosted[2][7], 0.0f) << "the quarter mile measured";
    EXPECT_EQ(RigOf(car), nullptr);
    EXPECT_EQ(settings->GetTransmission(), 1);

    // Switched off mid-run, while the rig holds the automatic box: the manual comes back.
    Tweak_RunDyno = true;
    bool automatic = false;
    for (int i = 0; i < 60 * 60 && !automatic; ++i) {
        StepFrame(16.0f);
        const Dynometer* d = RigOf(car);
        automatic = d != nullptr && d->GetTest() == Dynometer::kAcceleration && gearbox->GetGear() >= G_FIRST &&
                    settings->GetTransmission() == 0;
    }
    ASSERT_TRUE(automatic) << "the rig did not launch the car again";
    Tweak_RunDyno = false;
    for (int i = 0; i < 3; ++i) StepFrame(16.0f);
    EXPECT_EQ(RigOf(car), nullptr);
    EXPECT_EQ(settings->GetTransmission(), 1) << "the player's setting before the rig";
    Verude::Handler::Destroy(h);
    for (int i = 0; i < 120; ++i) StepFrame(16.0f);

    // Hot positions: slot 1 saved where the car stands; a jump to slot 4 of
    // one only clears the request; a jump to slot 1 brings the moved car back.
    std::string file;
    ASSERT_TRUE(DebugWorld::HotPositionFile(file));
    const UMath::Vector3 saved = vehicle->GetPosition();
    SaveHotPosition = 1;
    StepFrame(16.0f);
    EXPECT_EQ(SaveHotPosition, 0);
    const std::string text = Text(save / file);
    EXPECT_NE(text.find("HOTPOSITION:"), std::string::npos) << file;
    UMath::Vector3 forward;
    car->GetRigidBody()->GetForwardVector(forward);
    const UMath::Vector3 moved{saved.x + 20.0f * forward.x, saved.y, saved.z + 20.0f * forward.z};
    vehicle->SetVehicleOnGround(moved, forward, true);
    StepFrame(16.0f);
    const UMath::Vector3 before = vehicle->GetPosition();
    JumpToHotPosition = 4;
    StepFrame(16.0f);
    EXPECT_EQ(JumpToHotPosition, 0);
    EXPECT_LT(std::hypot(vehicle->GetPosition().x - before.x, vehicle->GetPosition().z - before.z), 0.5f)
        << "a slot beyond the file moved the car";
    JumpToHotPosition = 1;
    StepFrame(16.0f);
    EXPECT_LT(std::hypot(vehicle->GetPosition().x - saved.x, vehicle->GetPosition().z - saved.z), 0.5f)
        << "the jump did not bring the car back";
    for (int i = 0; i < 60; ++i) StepFrame(16.0f);

    // The next selectable car type takes the player's place.
    const UMath::Vector3 at = vehicle->GetPosition();
    const Attrib::Key oldType = car->GetAttributes()->GetCollection();
    ChangePlayerVehicle = 1;
    for (int i = 0; i < 3; ++i) StepFrame(16.0f);
    ISimable* swapped = PlayerCar();
    ASSERT_NE(swapped, nullptr);
    ASSERT_NE(swapped->GetAttributes(), nullptr);
    const DebugVehicleSelection& selection = *DebugVehicleSelection::mThis;
    // The player's car is its type's run-time copy, which is not listed itself.
    ASSERT_EQ(selection.GetList().size(), 2u) << "the sample car and the traffic saloon";
    EXPECT_NE(swapped->GetAttributes()->GetCollection(), oldType) << "the player drives the same car";
    EXPECT_EQ(swapped->GetAttributes()->GetCollection(), selection.GetList()[size_t(selection.GetIndex())]);
    EXPECT_EQ(swapped->GetPlayer(), player);
    const IVehicle* now = UCOM::QueryInterface<IVehicle>(swapped);
    ASSERT_NE(now, nullptr);
    EXPECT_LT(std::hypot(now->GetPosition().x - at.x, now->GetPosition().z - at.z), 1.0f) << "not in place";
    for (int i = 0; i < 60; ++i) StepFrame(16.0f);

    UnloadRegionsForExit();
    SYSTEM_runexits();
    std::filesystem::remove_all(save);
}
