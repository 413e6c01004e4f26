// The wrong-way warning in the grip race as `kerbline --skip-fe --set
// SkipFERaceID=1_1_1 --pad-script uturn.pad` drives it: after the go the
// script spins the player's car round, holds it facing back down the road,
// then turns it the way the race goes. "WRONGWAY_CONTROLLER" runs SHOW 2 s
// after the car's wrong-way state turns on, DIM 3 s later and HIDE 1 s after
// the car faces the route again, its quad shown only between SHOW and HIDE;
// and every HUD slot but 6 holds its element.
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "platform/pad/pad_script.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle_ai.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kWrongWayPackage = "HUD_SingleRace.fng";
constexpr unsigned kTicksPerSecond = 4000, kFrameTicks = 4000 / 60 + 1;

const char* ScriptOf(const FEObject* o) {
    for (const char* s : {"HIDE", "SHOW", "DIM"})
        if (FE::Object::IsScriptSet(o, FEHashUpper(s))) return s;
    return "-";
}

TEST(RaceWrongWay, TheWarningShowsTwoSecondsIntoTheWrongWayDimsThreeLaterAndHidesASecondAfterTurningBack) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    AIControlPlayerCar = false;
    PadScript script;
    std::string error;
    ASSERT_TRUE(LoadPadScript(KL_UTURN_PAD, script, error)) << error;
    PlatformPadUseScript(script);
    const bool trace = std::getenv("KL_WRONG_WAY_TRACE") != nullptr;

    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = kltest::RunUntilRacing();
    ASSERT_NE(car, nullptr) << "the race did not run";
    const IHumanAI* human = UCOM::QueryInterface<IHumanAI>(car);
    ASSERT_NE(human, nullptr);
    const IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ASSERT_NE(player, nullptr);

    // Every slot but 6 holds the element its number names.
    const char* const kSlots[FEngHud::kNumSlots] = {
        "HUD_Tach", "HUD_RaceOver", "HUD_LeaderBoard", "HUD_LeaderBoard4Up", "HUD_SplitTime", "HUD_WrongWay", nullptr,
        "HUD_SectorDisplay", "HUD_Countdown", "HUD_NOS", "HUD_BoostGauge", "HUD_Minimap", "HUD_GenericMsg", "HUD_TimeEx",
        "HUD_RaceInfo", "HUD_DriftScore", "HUD_WiiWheel", "HUD_Fade2Black", "HUD_GPlayDebug", "HUD_PositionIndicator",
        "HUD_DragStats", "HUD_TurnIndicator", "HUD_Staging", "HUD_LapTime"};
    for (int f = 0; f < 300 && !(player->GetHud() && player->GetHud()->WasInitialized()); ++f) StepFrame(16.0f);
    const FEngHud* hud = player->GetHud();
    ASSERT_TRUE(hud && hud->WasInitialized());
    for (int slot = 0; slot < FEngHud::kNumSlots; ++slot) {
        const HudElement* e = hud->GetElement(slot);
        if (!kSlots[slot]) {
            EXPECT_EQ(e, nullptr) << slot;
            continue;
        }
        ASSERT_NE(e, nullptr) << slot;
        EXPECT_STREQ(e->GetDebugName(), kSlots[slot]) << slot;
    }

    const FEObject* group = FE::Object::FindObject(kWrongWayPackage, FEHashUpper("WRONGWAY_CONTROLLER"));
    const FEObject* quad = FE::Object::FindObject(kWrongWayPackage, FEHashUpper("WRONGWAY_QUAD"));
    ASSERT_TRUE(group && quad);
    // The world clock of each change: the car's state (the last turn of each way
    // before the warning acts) and the group's scripts.
    unsigned wrongOn = 0, rightOn = 0, shown = 0, dimmed = 0, hidden = 0;
    int shows = 0, dims = 0, hides = 0, quadShownOutside = 0, quadHiddenInside = 0;
    bool wasWrong = false;
    std::string last = ScriptOf(group);
    EXPECT_EQ(last, "HIDE");
    for (int frame = 0; frame < 60 * 60 && !(hidden && frame > 0 && gHudCalls.mWorldTimer() > hidden + kTicksPerSecond);
         ++frame) {
        StepFrame(16.0f);
        const unsigned now = gHudCalls.mWorldTimer();
        const bool wrong = human->IsFacingWrongWay();
        if (wrong != wasWrong) (wrong ? wrongOn : rightOn) = now;
        wasWrong = wrong;
        const std::string script = ScriptOf(group);
        if (script != last) {
            if (script == "SHOW") shown = now, ++shows;
            if (script == "DIM") dimmed = now, ++dims;
            if (script == "HIDE") hidden = now, ++hides;
            last = script;
        }
        // The quad is drawn while its group is opaque enough to see and neither is hidden.
        const bool drawn = !(group->mFlags & FE::kFlagHidden) && !(quad->mFlags & FE::kFlagHidden) &&
                           FE::Object::GetObjectColor(group).a > 0;
        const bool up = script == "SHOW" || script == "DIM";
        quadShownOutside += drawn && !up;
        quadHiddenInside += !drawn && up && script == "SHOW" && now > shown + kFrameTicks;
        if (trace) {
            const UMath::Vector3 p = car->GetRigidBody()->GetPosition();
            std::printf("frame %d pad %d clock %u wrong %d script %s alpha %d pos %.1f %.1f rired %.1f\n", frame, PlatformPadFrameNumber(), now, wrong,
                        script.c_str(), FE::Object::GetObjectColor(group).a, double(p.x), double(p.z),
                        double(car->GetRigidBody()->GetRired()));
        }
    }
    ASSERT_EQ(shows, 1) << "the warning shows once";
    ASSERT_EQ(dims, 1) << "and dims once";
    ASSERT_EQ(hides, 1) << "and hides once";
    auto near = [](unsigned at, unsigned from, float seconds) {
        const float d = float(at - from) / float(kTicksPerSecond) - seconds;
        return d >= 0.0f && d <= float(kFrameTicks) / float(kTicksPerSecond);
    };
    EXPECT_TRUE(near(shown, wrongOn, 2.0f)) << "SHOW " << shown << " after the wrong way from " << wrongOn;
    EXPECT_TRUE(near(dimmed, shown, 3.0f)) << "DIM " << dimmed << " after SHOW " << shown;
    EXPECT_GT(rightOn, dimmed) << "the car turns back after the warning dimmed";
    EXPECT_TRUE(near(hidden, rightOn, 1.0f)) << "HIDE " << hidden << " after facing the route from " << rightOn;
    EXPECT_EQ(quadShownOutside, 0) << "the quad shows only while the warning is up";
    EXPECT_EQ(quadHiddenInside, 0) << "and all the while it is shown";
}

} // namespace
