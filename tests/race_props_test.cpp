// A quick race on the sample disc, started as --skip-fe starts it: the
// track's prop animations load with its section, and the turning prop, posed
// through its animator, makes a quarter turn per second of race time.
#include "anim/worldanim/world_anim.h"
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "tests/scenes/race/race_session.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "render/assets/world_model.h"
#include "sim/iface/game_state.h"
#include "sim/sim/sim_system.h"
#include "tools/anim/world_anim_writer.h"
#include "world/props/prop_anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using kltest::Racing;

namespace {

// The prop's heading about the simulation's up axis, in degrees.
bool Heading(float* degrees) {
    Props::AnimHandle* h = Props::AnimHandle::Find(kltools::kSampleTurningPropId);
    UMath::Matrix4 m;
    if (!h || !h->GetAnimator() || !h->GetAnimator()->GetPropPose(&m, nullptr, nullptr)) return false;
    *degrees = std::atan2(m.v0.z, m.v0.x) * 180.0f / 3.14159265f;
    return true;
}

} // namespace

TEST(RaceProps, TheTurningPropMakesAQuarterTurnPerSecondOfRaceTime) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
    SkipFE = 1;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    for (int frame = 0; frame < 5000 && !Racing(); ++frame) {
        StepFrame(16.0f);
        bThreadYield(1);
    }
    ASSERT_TRUE(Racing()) << "the quick race did not run";
    EXPECT_GE(CountWorldAnimTrees(), 3) << "the sample track's prop animations";
    // Drawn with the track's own prop models, loaded before them in its bundle.
    for (const WorldAnim* t : g_WorldAnimTrees.mTrees)
        for (int i = 0; t && i < t->NodeCount(); ++i) {
            ASSERT_NE(t->Model(i), nullptr);
            EXPECT_NE(t->Model(i)->GetModel(), nullptr) << "node " << i << " finds no solid";
        }

    float last = 0.0f;
    ASSERT_TRUE(Heading(&last)) << "the turning prop has no animator";
    StepFrame(16.0f); // the animation steps by the previous frame's time: start on a step
    ASSERT_TRUE(Heading(&last));
    const float start = Sim::GetTime();
    float turned = 0.0f;
    for (int i = 0; i < 180; ++i) {
        StepFrame(16.0f);
        float now = 0.0f;
        ASSERT_TRUE(Heading(&now));
        float step = now - last;
        step -= 360.0f * std::round(step / 360.0f);
        turned += step;
        last = now;
    }
    const float elapsed = Sim::GetTime() - start;
    ASSERT_GT(elapsed, 2.0f);
    std::printf("turning prop: %.2f degrees in %.3f s of race time\n", turned, elapsed);
    // One frame of lag at most (the animation takes the previous frame's time).
    EXPECT_NEAR(std::fabs(turned), 90.0f * elapsed, 90.0f / 30.0f);

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
