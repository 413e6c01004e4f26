// The quick race on the sample disc as `kerbline --skip-fe --set
// AIControlPlayerCar=1` runs it, the AI at the wheel of the player's car:
// every race frame draws the six environment faces and folds them into the
// sphere map before the world pass, and the speed smear draws once view 1's
// camera moves faster than 15 m/s, never while it is slower.
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "render/engine/capture.h"
#include "render/engine/pass_trace.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "sim/iface/camera.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

int Find(const char* step, int from = 0) {
    for (int i = from; i < eTraceCount(); ++i)
        if (std::strcmp(eTraceSteps()[i].mStep, step) == 0) return i;
    return -1;
}

} // namespace

TEST(RaceEffects, FacesFoldBeforeTheWorldAndTheSmearStartsAbove15) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the quick race did not run";
    // Past the countdown: the car then drives off.
    for (int i = 0; i < 60 || (RaceStarter::IsCountingDown() && i < 60 + RaceStarter::kCountdownFrames + 60); ++i)
        StepFrame(16.0f);
    int raceFrames = 0, smeared = 0, slowFrames = 0, fastFrames = 0;
    float top = 0.0f;
    for (int i = 0; i < 3000 && smeared < 30; ++i) {
        const Camera* camera = View::sViews[EVIEW_PLAYER1].mCamera;
        eTraceEnable(true);
        StepFrame(16.0f);
        const int world = Find("world");
        if (world < 0 || !camera) continue;
        ++raceFrames;
        // All six faces, each before the world pass.
        int faces = 0;
        for (int at = 0; (at = Find("environment map face", at)) >= 0 && at < world; ++at) ++faces;
        EXPECT_EQ(faces, 6) << "race frame " << raceFrames;
        const int blur = Find("motion blur");
        ASSERT_GT(blur, world);
        const bVector3& v = camera->GetVelocity();
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (speed > top) top = speed;
        const int drawn = eTraceSteps()[blur].mValue;
        if (speed <= 15.0f) {
            ++slowFrames;
            EXPECT_EQ(drawn, 0) << "a smear at " << speed << " m/s";
        } else if (speed > 15.5f) {
            ++fastFrames;
            EXPECT_EQ(drawn, 1) << "no smear at " << speed << " m/s";
        }
        smeared += drawn;
    }
    eTraceEnable(false);
    EXPECT_GT(slowFrames, 0);
    const IVehicle* car = IVehicle::First(VEHICLE_PLAYERS);
    EXPECT_GT(fastFrames, 0) << "the camera reached " << top << " m/s over " << raceFrames << " frames; the car's speedometer "
                             << (car ? car->GetSpeedometer() : -1.0f);
    EXPECT_GE(smeared, 30);
    // The folded sphere is what car shading samples outside split screen.
    ASSERT_NE(SphereMapTexture, nullptr);
    EXPECT_EQ(SphereMapTexture, SphereMap.sphereTexture);
    EXPECT_EQ(pTextureInfoStaticEnvMap, nullptr);
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
