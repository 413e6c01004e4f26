// The wrong-way warning in the grip race as `kerbline --skip-fe --set
// SkipFERaceID=1_1_1 --pad-script uturn.pad` drives it: after the go the
// script spins the player's car round, holds it facing back down the road,
// then turns it the way the race goes. "WRONGWAY_CONTROLLER" runs SHOW 2 s
// after the car's wrong-way state turns on, DIM 3 s later and HIDE 1 s after
// the car faces the route again, its quad shown only between SHOW and HIDE;
// and every HUD slot but 6 holds its element. The same run drawn by kerbline
// shows the warning's quad solid in the pictures from SHOW to DIM, seen through
// once dimmed, and in none before SHOW or after HIDE.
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
#include "platform/gx/gx_png.h"
#include "tests/drawn_runs.h"
#include "tests/scenes/race/race_session.h"
#include "tools/fng/fng_hud_packages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
    // In whole ticks: the HUD's elements run on every other tick, so the
    // warning learns of a turn up to two ticks after it and acts on a wait up
    // to two ticks after it is over; it acts before a frame's tick and this
    // loop reads the clock after it, a frame later still; and a float sum of
    // exactly one frame need not compare equal to it.
    auto near = [](unsigned at, unsigned from, float seconds) {
        const long d = long(at) - long(from) - long(seconds * float(kTicksPerSecond));
        return d >= 0 && d <= long(5 * kFrameTicks);
    };
    EXPECT_TRUE(near(shown, wrongOn, 2.0f)) << "SHOW " << shown << " after the wrong way from " << wrongOn;
    EXPECT_TRUE(near(dimmed, shown, 3.0f)) << "DIM " << dimmed << " after SHOW " << shown;
    EXPECT_GT(rightOn, dimmed) << "the car turns back after the warning dimmed";
    EXPECT_TRUE(near(hidden, rightOn, 1.0f)) << "HIDE " << hidden << " after facing the route from " << rightOn;
    EXPECT_EQ(quadShownOutside, 0) << "the quad shows only while the warning is up";
    EXPECT_EQ(quadHiddenInside, 0) << "and all the while it is shown";
}

// Whether the picture holds at least n pixels within 12 of the colour.
bool ShowsColour(const std::vector<u8>& rgba, unsigned rgb, size_t n) {
    size_t found = 0;
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        found += std::abs(rgba[i] - r) <= 12 && std::abs(rgba[i + 1] - g) <= 12 && std::abs(rgba[i + 2] - b) <= 12;
    return found >= n;
}

TEST(RaceWrongWay, TheDrawnRunShowsTheWarningsQuadFromShowToDimAndNeverOutsideIt) {
    const std::string dir = kltest::drawn::SharedRun("uturn", KL_DRAWN_UTURN_ARGS);
    ASSERT_FALSE(HasFailure());
    // The run's console in order: the warning's scripts between the pictures' notes.
    std::ifstream log(dir + "/run.log");
    ASSERT_TRUE(log.good());
    enum Phase { kBefore, kShown, kDimmed, kHidden } phase = kBefore;
    struct Shot {
        unsigned mNumber;
        Phase mPhase;
        bool mFirstOfPhase;
    };
    std::vector<Shot> shots;
    bool fresh = false;
    for (std::string line; std::getline(log, line);) {
        unsigned n = 0;
        if (line.find(": view 1 viewport ") != std::string::npos && std::sscanf(line.c_str(), "screenshot %u:", &n) == 1) {
            shots.push_back({n, phase, fresh});
            fresh = false;
        }
        const struct {
            const char* mLine;
            Phase mPhase;
        } events[] = {{"hud: wrong way SHOW", kShown}, {"hud: wrong way DIM", kDimmed}, {"hud: wrong way HIDE", kHidden}};
        for (const auto& e : events)
            if (line.rfind(e.mLine, 0) == 0) {
                EXPECT_EQ(int(e.mPhase), int(phase) + 1) << line;
                phase = e.mPhase;
                fresh = true;
            }
    }
    ASSERT_EQ(phase, kHidden) << "the run saw the warning shown, dimmed and hidden";
    constexpr size_t kQuadPixels = 80 * 18; // of the quad's 160 x 36
    int inShown = 0, shownWithQuad = 0, outsideWithQuad = 0, inDimmed = 0, dimmedSolid = 0;
    for (const Shot& s : shots) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%06u.png", s.mNumber);
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng((dir + "/shots/" + file).c_str(), rgba, w, h)) << file;
        const bool quad = ShowsColour(rgba, kltools::kHudWrongWayQuadColour, kQuadPixels);
        if (s.mFirstOfPhase) continue; // the picture of the change's own frame may be either
        if (s.mPhase == kShown) {
            ++inShown;
            shownWithQuad += quad;
        } else if (s.mPhase == kDimmed) {
            // Dimmed, the quad is blended with the road behind it, never its own solid colour.
            ++inDimmed;
            dimmedSolid += quad;
        } else if (s.mPhase == kBefore || s.mPhase == kHidden) {
            outsideWithQuad += quad;
        }
    }
    EXPECT_GE(inShown, 10) << "three seconds of pictures while shown";
    EXPECT_EQ(shownWithQuad, inShown) << "the quad is in every picture while the warning is shown";
    EXPECT_EQ(outsideWithQuad, 0) << "and in none before it shows or after it hides";
    EXPECT_GE(inDimmed, 1) << "pictures while dimmed";
    EXPECT_EQ(dimmedSolid, 0) << "a dimmed warning is seen through";
}

} // namespace
