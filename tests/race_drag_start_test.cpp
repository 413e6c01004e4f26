// The sample drag race as `kerbline --skip-fe --set SkipFERaceID=1_7_1
// --set SkipFENumAICars=5 --set AIControlPlayerCar=1` runs it: from the
// intro's hand-back to the go every staged car, the five computer drivers'
// as the player's, holds its spot through the staging burnout, so the start's
// false-start test finds none of them over its 0.35 m. A false start in the
// results is then only ever a racer still short of the line when the player
// finished, whose made-up result the drag extrapolation's chance ended so.
#include "foundation/syslib/timer.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "main/main_step.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using kltest::ConsoleLines;

constexpr int kRacers = 6;
constexpr float kFalseStartDistance = 0.35f; // metres a racer may have driven at the go
// A held car rocks on its tyres in the burnout; rolling towards the line it
// would soon pass this.
constexpr float kHeldForward = 0.05f;

struct Staged {
    bool handedBack = false;
    UMath::Vector3 spot{}, forward{};
    float mostForward = 0.0f;
    float drivenAtGo = -1.0f;
};

} // namespace

TEST(RaceDragStart, TheStagedFieldHoldsItsSpotsUntilTheGoAndOnlyMadeUpResultsFalseStart) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    ConsoleLines::Start();
    SkipFE = 1;
    SkipFENumAICars = kRacers - 1;
    AIControlPlayerCar = true;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_7_1");
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the drag race did not run";
    GRaceStatus* status = GRaceStatus::fObj;
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->GetRacerCount(), kRacers);

    // Through the intro and the staging to the go, each car watched from the
    // frame the cinematic hands it back staged.
    Staged staged[kRacers];
    int frames = 0;
    for (; frames < 3000 && !(status->GetRaceTimeElapsed() > 0.0f); ++frames) {
        for (int i = 0; i < kRacers; ++i) {
            const GRacerInfo* racer = status->GetRacerInfo(i);
            ISimable* car = racer->GetSimable();
            const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
            const IRigidBody* body = car != nullptr ? car->GetRigidBody() : nullptr;
            if (vehicle == nullptr || body == nullptr) continue;
            Staged& s = staged[i];
            if (!s.handedBack && !vehicle->IsAnimating() && vehicle->IsStaging()) {
                s.handedBack = true;
                s.spot = body->GetPosition();
                body->GetForwardVector(s.forward);
            }
            if (s.handedBack) {
                const UMath::Vector3& at = body->GetPosition();
                const float ahead = (at.x - s.spot.x) * s.forward.x + (at.z - s.spot.z) * s.forward.z;
                if (ahead > s.mostForward) s.mostForward = ahead;
                s.drivenAtGo = racer->GetDistDriven();
            }
        }
        StepFrame(16.0f);
    }
    ASSERT_GT(status->GetRaceTimeElapsed(), 0.0f) << "no go in " << frames << " frames";
    for (int i = 0; i < kRacers; ++i) {
        const GRacerInfo* racer = status->GetRacerInfo(i);
        SCOPED_TRACE(racer->GetName());
        EXPECT_TRUE(staged[i].handedBack) << "never staged out of the intro";
        EXPECT_LT(staged[i].mostForward, kHeldForward) << "the staged car rolls towards the line";
        EXPECT_LE(staged[i].drivenAtGo, kFalseStartDistance) << "driven before the go";
        EXPECT_FALSE(racer->IsFinished()) << "out at the go with reason " << std::hex << racer->GetFinishReason();
    }

    // To the player's finish, where the racers still underway are made up.
    const GRacerInfo* player = nullptr;
    for (int i = 0; i < kRacers; ++i)
        if (status->GetRacerInfo(i)->GetIsLocalPlayer()) player = status->GetRacerInfo(i);
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < 3000 && !player->IsFinished(); ++i) StepFrame(16.0f);
    // The made-up results come in the frames after.
    for (int i = 0; i < 120; ++i) StepFrame(16.0f);
    ASSERT_TRUE(player->IsFinished()) << "the player's car did not finish";
    for (int i = 0; i < kRacers; ++i) {
        const GRacerInfo* racer = status->GetRacerInfo(i);
        SCOPED_TRACE(racer->GetName());
        EXPECT_TRUE(racer->IsFinished());
        if (racer->GetFinishReason() != GRacerFinish::kFalseStart) continue;
        EXPECT_TRUE(ConsoleLines::Heard(std::string("race result: \"") + racer->GetName() + "\" made up at "))
            << "a false start given to a racer that was not made up";
    }
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
