// The sample grip race run by its own script from start to results, as
// `kerbline --skip-fe --set SkipFERaceID=1_1_1` starts it: the script counts
// down 3, 2, 1, go on a gameplay timer, starts the race, counts a lap each
// time the player's car enters the start-finish line, finishes after the
// race's two laps and enters the post-race flow, whose results screen keeps
// the standings. The car is driven round the circuit by a test-side driver
// working the player's pad (no AI drives a car yet).
#include "fe/ingame/results_screen.h"
#include "foundation/base/bmutex.h"
#include "foundation/joylog/joylog.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/car_dev_settings.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"
#include "platform/pad/kpad.h"
#include "platform/pad/pad_host.h"
#include "render/engine/display.h"
#include "sim/iface/game_state.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"
#include "tools/track/dev_track.h"
#include "world/collision/collision_mgr.h"
#include "world/track/track_streamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kltest::Centreline;
using kltest::PlayerCar;
using kltest::Racing;
using Pad = kltest::RacePad;

namespace {

// The race script's lines, kept on their way to the console.
std::vector<std::string> sScriptLines;
std::string sPartial;
PlatformReportSink sConsole = nullptr;
void KeepScriptLines(const char* text) {
    sPartial += text;
    for (size_t end; (end = sPartial.find('\n')) != std::string::npos; sPartial.erase(0, end + 1)) {
        const std::string line = sPartial.substr(0, end);
        if (line.compare(0, 5, "hud: ") == 0) sScriptLines.push_back(line);
        else if (line.compare(0, 29, "race status: the finish line ") == 0) sScriptLines.push_back(line);
        else if (line.find("race script: ") != std::string::npos || line.find("results screen: ") != std::string::npos)
            sScriptLines.push_back(line.substr(line.find(line.find("race script: ") != std::string::npos ? "race script: "
                                                                                                      : "results screen: ")));
    }
    if (sConsole != nullptr) sConsole(text);
    else std::fputs(text, stdout);
}

bool Heard(const char* line) { return std::find(sScriptLines.begin(), sScriptLines.end(), line) != sScriptLines.end(); }

// Pedals towards a speed, steering towards a point ahead on the centreline.
void Drive(const Centreline& line, float target, const IRigidBody* body, Pad* pad) {
    const UMath::Vector3 p = body->GetPosition();
    UMath::Vector3 f;
    body->GetForwardVector(f);
    const float v = body->GetRired();
    float tx, tz;
    line.PointAt(line.Project(p.x, p.z) + 8.0f + 0.8f * v, &tx, &tz);
    const float dx = tx - p.x, dz = tz - p.z;
    const float error = std::atan2(f.z * dx - f.x * dz, f.x * dx + f.z * dz);
    pad->Set(v < target, v > target + 2.0f, 2.0f * error);
}

// "race script: lap 1 in 97.5 s" -> 97.5; -1 when the line is not a lap's.
float LapTime(const std::string& line, int lap) {
    const std::string head = "race script: lap " + std::to_string(lap) + " in ";
    if (line.compare(0, head.size(), head) != 0) return -1.0f;
    return std::strtof(line.c_str() + head.size(), nullptr);
}

} // namespace

TEST(RaceFlowRun, TheGripRaceCountsDownLapsTwiceFinishesAndKeepsItsResults) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
    // Nothing here reads the pictures: the renderer builds only what the game
    // reads of a frame, as in a run with no display.
    eSetNoFrameSeen(true);
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    SkipFEAntiLockBrakesLevel = 1;
    AIControlPlayerCar = false;
    // KL_RACE_FLOW_AI_CARS=N (0..5) puts N AI racers on the grid behind the player.
    const char* aiCars = std::getenv("KL_RACE_FLOW_AI_CARS");
    const int ai = aiCars != nullptr ? std::clamp(std::atoi(aiCars), 0, 5) : 0;
    SkipFENumAICars = ai;
    sConsole = PlatformSetReportSink(&KeepScriptLines);
    PlatformPadUseScript(Pad::Start("race_flow"));
    // KL_RACE_FLOW_CAPTURE=FILE records the run's input log, which `kerbline
    // --skip-fe --set SkipFERaceID=1_1_1 --replay FILE` drives the same race from.
    const char* capture = std::getenv("KL_RACE_FLOW_CAPTURE");
    const std::string saved = capture != nullptr ? std::string(capture) + ".saved" : std::string();
    if (capture != nullptr) { ASSERT_TRUE(Joylog::StartCapturing(capture, saved.c_str())) << capture; }
    Pad pad;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = kltest::RunUntilRacing();
    ASSERT_TRUE(Racing()) << "the race did not run";
    ASSERT_NE(car, nullptr);
    const IRigidBody* body = car->GetRigidBody();
    ASSERT_NE(body, nullptr);

    // Standing on the brake through the countdown.
    pad.Set(false, true, 0.0f);
    int frames = 0;
    for (; frames < 20 * 60 && !Heard("race script: go"); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(Heard("race script: go")) << "no go after 20 s";
    EXPECT_GT(frames, 2 * 60) << "the countdown ran faster than its three seconds";
    // From the go every racer races (state 8), so the AI's collision handling runs.
    for (int f = 0; f < 60 && !Heard("race script: racing, 2 lap(s)"); ++f) StepFrame(16.0f);
    ASSERT_TRUE(Heard("race script: racing, 2 lap(s)"));
    ASSERT_NE(GRaceStatus::fObj, nullptr);
    for (int i = 0; i < GRaceStatus::fObj->GetRacerCount(); ++i)
        EXPECT_EQ(GRaceStatus::fObj->GetRacerInfo(i)->GetState(), GRacerInfo::kStateRacing) << "racer " << i;

    Centreline line;
    std::string error;
    ASSERT_TRUE(line.Load(&error)) << error;
    // From the script's racing state on every racer races (state 8), which
    // the AI's collision handling and stuck watch ask for.
    bool racing = false;
    for (frames = 0; frames < 420 * 60 && !Heard("race script: post-race"); ++frames) {
        Drive(line, 18.0f, body, &pad);
        StepFrame(16.0f);
        if (racing || !Heard("race script: racing, 2 lap(s)")) continue;
        racing = true;
        for (int i = 0; GRaceStatus::fObj && i < GRaceStatus::fObj->GetRacerCount(); ++i)
            EXPECT_EQ(GRaceStatus::fObj->GetRacerInfo(i)->GetState(), GRacerInfo::kStateRacing) << "racer " << i;
    }
    EXPECT_TRUE(racing) << "the script never raced";
    std::printf("race: %d frames from the go\n", frames);
    for (const std::string& l : sScriptLines) std::printf("  %s\n", l.c_str());

    // The script's lines in their order.
    // The HUD counts 3, 2, 1 (its lines below); the script enters its countdown and hears the go.
    const std::vector<std::string> heads = {"race script: event 1_1_1 enters initial", "race script: countdown",
                                            "race script: go", "race script: racing, 2 lap(s)",
                                            "race script: lap 1 in ", "race script: finished in ",
                                            "results screen: screen 3 with " + std::to_string(1 + ai) + " racer(s)",
                                            "race script: post-race"};
    size_t at = 0;
    for (const std::string& head : heads) {
        while (at < sScriptLines.size() && sScriptLines[at].compare(0, head.size(), head) != 0) ++at;
        ASSERT_LT(at, sScriptLines.size()) << "no \"" << head << "\" in its place";
    }
    // The start-finish line waits out the first tenth of a lap, from the
    // field's first tick on the grid (before the go), and is on again by lap 1's end.
    at = 0;
    for (const char* head : {"race status: the finish line a16541a3 is off", "race status: the finish line a16541a3 is on",
                             "race script: lap 1 in "}) {
        while (at < sScriptLines.size() && sScriptLines[at].compare(0, std::strlen(head), head) != 0) ++at;
        ASSERT_LT(at, sScriptLines.size()) << "no \"" << head << "\" in its place";
    }
    // The same countdown and laps shown on the player's HUD.
    at = 0;
    for (const char* hud : {"hud: 3", "hud: 2", "hud: 1", "hud: GO", "hud: LAP 1", "hud: LAP 2"}) {
        while (at < sScriptLines.size() && sScriptLines[at] != hud) ++at;
        ASSERT_LT(at, sScriptLines.size()) << "no \"" << hud << "\" in its place";
    }
    float laps[2] = {-1.0f, -1.0f};
    int lapLines = 0;
    for (const std::string& l : sScriptLines)
        for (int lap = 1; lap <= 2; ++lap)
            if (const float t = LapTime(l, lap); t >= 0.0f) laps[lap - 1] = t, ++lapLines;
    EXPECT_EQ(lapLines, 2) << "a lap told twice or a third lap";
    // At 18 m/s a lap of about 2,000 m takes near two minutes (the AI
    // racers standing on the grid can hold the first lap up).
    for (int lap = ai == 0 ? 0 : 1; lap < 2; ++lap) {
        EXPECT_GT(laps[lap], 80.0f);
        EXPECT_LT(laps[lap], 200.0f);
    }

    // The results screen kept the player's record as the race ended.
    ASSERT_TRUE(ResultsScreen::IsShown());
    EXPECT_EQ(ResultsScreen::GetScreen(), 3);
    ASSERT_EQ(ResultsScreen::GetRowCount(), 1 + ai);
    const ResultsScreen::Row* row = nullptr;
    for (int i = 0; i < ResultsScreen::GetRowCount(); ++i)
        if (std::strcmp(ResultsScreen::GetRow(i)->mName, "Player") == 0) row = ResultsScreen::GetRow(i);
    ASSERT_NE(row, nullptr);
    // Every AI racer's laps count: a racer done with its laps before the
    // player finished then, in less time; one still driving when the player
    // finished was given a result no better than the player's. Either way a
    // finish with a time and a rank, and the ranks follow the times.
    int finishedFirst = 0;
    for (const std::string& l : sScriptLines)
        if (l.compare(0, 19, "race script: racer ") == 0 && l.find(" finished") != std::string::npos) ++finishedFirst;
    int ahead = 0;
    for (int i = 0; i < ResultsScreen::GetRowCount(); ++i) {
        const ResultsScreen::Row* r = ResultsScreen::GetRow(i);
        std::printf("results row %d: %s rank %d reason 0x%x race %.2f s\n", i, r->mName, r->mRank, r->mFinishReason,
                    r->mRaceTime);
        if (r == row) continue;
        // A wrecked racer is out, ranked behind the racers that finished
        // (counted with the rolled racers below).
        if (r->mFinishReason == GRacerFinish::kTotalled) {
            EXPECT_GT(r->mRank, row->mRank) << r->mName;
            continue;
        }
        EXPECT_EQ(r->mFinishReason, GRacerFinish::kCourseCompleted) << r->mName;
        EXPECT_GT(r->mRank, 0) << r->mName;
        EXPECT_EQ(r->mRank < row->mRank, r->mRaceTime < row->mRaceTime) << r->mName;
        if (r->mRaceTime < row->mRaceTime) ++ahead;
        for (int j = 0; j < ResultsScreen::GetRowCount(); ++j) {
            const ResultsScreen::Row* o = ResultsScreen::GetRow(j);
            if (o->mFinishReason == GRacerFinish::kCourseCompleted && o->mRank > r->mRank) {
                EXPECT_GE(o->mRaceTime, r->mRaceTime) << o->mName << " ranks after " << r->mName;
            }
        }
    }
    EXPECT_EQ(ahead, finishedFirst) << "the racers ahead of the player are the ones that finished before it";
    // With their goals from the script the AI racers leave the grid and reach
    // the checkpoints. Every body lies on the road where the road is loaded
    // round it, none in it: its origin lies 0.4 m over the road even on its
    // underside, 0.65 m on its roof, and 0.4 m under it when the body sank.
    // A racer the pack's contacts roll onto its roof stays there, as nothing
    // rights a car outside a multiplayer event, and rolling over wrecks the
    // car, so the damage meter totals its racer: it is reported, and one such
    // loss is allowed, no more.
    const WCollisionMgr ground(0, 3);
    int rolled = 0;
    for (int i = 1; i <= ai && GRaceStatus::fObj; ++i) {
        const GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(i);
        ASSERT_NE(r, nullptr);
        const ISimable* racer = r->GetSimable();
        UMath::Vector3 up{0.0f, 1.0f, 0.0f};
        if (racer != nullptr && racer->GetRigidBody() != nullptr) {
            const IRigidBody& body = *racer->GetRigidBody();
            body.GetUpVector(up);
            const UMath::Vector3& at = body.GetPosition();
            float road = 0.0f;
            if (ground.GetWorldHeightAtPointRigorous(UMath::Vector3{at.x, at.y + 1.5f, at.z}, road, nullptr)) {
                EXPECT_GT(at.y - road, 0.3f) << r->GetName() << " lies in the road";
            }
        }
        if ((r->GetFlags() & GRacerInfo::kFlag_Totalled) != 0) {
            std::printf("AI racer %s was totalled at checkpoint %d\n", r->GetName(), r->GetCheckpointIndex());
            ++rolled;
            continue;
        }
        if (up.y < 0.0f && r->GetCheckpointIndex() < 1) {
            std::printf("AI racer %s lies on its roof, short of its first checkpoint\n", r->GetName());
            ++rolled;
            continue;
        }
        // A racer done with its laps starts its count again at the line.
        if (!r->IsFinished()) {
            EXPECT_GE(r->GetCheckpointIndex(), 1) << r->GetName() << " never reached its first checkpoint";
        }
    }
    EXPECT_LE(rolled, 1) << "more than one AI racer was rolled onto its roof or totalled";
    if (ai == 0) { EXPECT_EQ(row->mRank, 1); }
    EXPECT_EQ(row->mFinishReason, GRacerFinish::kCourseCompleted);
    EXPECT_NEAR(row->mRaceTime, laps[0] + laps[1], 0.1f);
    EXPECT_FLOAT_EQ(row->mBestLap, std::min(laps[0], laps[1]));
    const GRacerInfo* record = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(0) : nullptr;
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsFinished());

    if (capture != nullptr) {
        Joylog::HoldCapture(true);
        EXPECT_TRUE(Joylog::Save());
        Joylog::StopCapturing();
    }
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
