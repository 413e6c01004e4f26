// The grip race's HUD as `kerbline --skip-fe --set SkipFERaceID=1_1_1` runs
// it, the AI at the wheel: the race loads behind the loading screen, gone by
// the countdown; the player's HUD package is up as an overlay, the
// race script's countdown shows "3", "2", "1" about a second apart under the
// driving camera, the count group shows its quad only while it counts, and
// the go group's quad comes with the HUD's MCountdownDone; the crew prompt's
// boxes show and hide the looping button prompt. The same race run drawn by
// kerbline shows the count quad's colour, then the go quad's.
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/fe_hud.h"
#include "foundation/files/loading_monitor.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/gx/gx_png.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/player.h"
#include "tests/drawn_runs.h"
#include "tests/scenes/race/race_session.h"
#include "tools/fng/fng_hud_packages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kPackage = "HUD_SingleRace.fng";

std::string Text(const FEString* s) {
    std::string out;
    if (s)
        for (const char16_t* c = s->mString.GetString(); *c; ++c) out += char(*c);
    return out;
}

int Alpha(const char* object) { return FE::Object::GetObjectColor(FE::Object::FindObject(kPackage, FEHashUpper(object))).a; }

TEST(RaceHudCountdown, TheHudCountsThreeTwoOneASecondApartAndShowsGoAtTheCountdownsEnd) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    AIControlPlayerCar = true;
    kltest::ConsoleLines::Start();
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the race did not run";

    // The HUD's package, an overlay above the game at priority 102, once its bundle has loaded.
    for (int f = 0; f < 300 && cFEng::Get().GetNoControlPriority(kPackage) < 0; ++f) StepFrame(16.0f);
    EXPECT_EQ(cFEng::Get().GetNoControlPriority(kPackage), 102);
    ASSERT_NE(cFEng::Get().FindLoadedPackage(kPackage), nullptr);
    const FEString* count = FE::String::FindString(kPackage, FEHashUpper("321_GO"));
    ASSERT_NE(count, nullptr);

    struct Step {
        std::string mText;
        int mFrame;
    };
    std::vector<Step> steps;
    int goFrame = -1, countShownAfterGo = 0, goShownBefore = 0, countHiddenInTheCount = 0;
    for (int frame = 0; frame < 40 * 60 && (goFrame < 0 || frame < goFrame + 120); ++frame) {
        StepFrame(16.0f);
        const std::string t = Text(count);
        if (!t.empty() && (steps.empty() || steps.back().mText != t)) steps.push_back({t, frame});
        const bool done = kltest::ConsoleLines::Heard("race script: go");
        if (done && goFrame < 0) goFrame = frame;
        // Drawn while the group and its quad are both shown and the group's colour is opaque.
        const FEObject* group = FE::Object::FindObject(kPackage, FEHashUpper("321_GO_GROUP"));
        const FEObject* quad = FE::Object::FindObject(kPackage, FEHashUpper("321_GO_QUAD"));
        const bool countShown = group && quad && !(group->mFlags & FE::kFlagHidden) &&
                                !(quad->mFlags & FE::kFlagHidden) && Alpha("321_GO_GROUP") == 255;
        if (goFrame < 0 && !steps.empty() && !countShown) ++countHiddenInTheCount;
        if (goFrame >= 0 && frame > goFrame + 1 && countShown) ++countShownAfterGo;
        if (goFrame < 0 && Alpha("GO_GROUP") == 255) ++goShownBefore;
    }
    ASSERT_GE(goFrame, 0) << "no go";
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].mText, "3");
    EXPECT_EQ(steps[1].mText, "2");
    EXPECT_EQ(steps[2].mText, "1");
    for (size_t i = 1; i < steps.size(); ++i) {
        const int apart = steps[i].mFrame - steps[i - 1].mFrame;
        EXPECT_GE(apart, 40) << steps[i].mText;
        EXPECT_LE(apart, 70) << steps[i].mText;
    }
    EXPECT_GE(goFrame - steps[2].mFrame, 40);
    EXPECT_LE(goFrame - steps[2].mFrame, 70);
    EXPECT_EQ(countShownAfterGo, 0) << "the count group hides at go";
    EXPECT_LE(countHiddenInTheCount, 1) << "the count group shows from 3 to the go (the go's frame aside)";
    EXPECT_EQ(goShownBefore, 0) << "the go group waits for the go";
    EXPECT_EQ(Alpha("GO_GROUP"), 255) << "the go group is shown after MCountdownDone";
    EXPECT_FALSE(RaceStarter::IsCountingDown());
    EXPECT_TRUE(kltest::ConsoleLines::Heard("hud: GO"));
}

// The race's region loads behind the plain loading screen (a start without
// the front end chooses no tip): its package is pushed above the HUD, its
// bar shown, while the region's bundles load; it is gone, and no loading
// request is left, once the race script's countdown has begun.
TEST(RaceHudCountdown, TheRegionLoadsBehindTheLoadingScreenWhichIsGoneByTheCountdown) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    AIControlPlayerCar = true;
    kltest::ConsoleLines::Start();
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    constexpr const char* kLoading = "Loading.fng";
    int regionFrames = 0, upInRegion = 0, barInRegion = 0, countdown = -1, down = -1;
    bool upAtCountdown = true;
    for (int frame = 0; frame < 60 * 60 && countdown < 0; ++frame) {
        const bool region = TheGameFlowManager.GetState() == GAMEFLOW_STATE_LOADING_REGION;
        StepFrame(16.0f);
        const bool up = cFEng::Get().IsPackagePushed(kLoading);
        if (region) {
            ++regionFrames;
            if (up && cFEng::Get().GetNoControlPriority(kLoading) == 105) ++upInRegion;
            const FEObject* bar = FE::Object::FindObject(kLoading, FEHashUpper("LOADING_BAR"));
            if (up && cFEng::Get().FindLoadedPackage(kLoading) && bar && !(bar->mFlags & FE::kFlagHidden)) ++barInRegion;
        }
        if (!up && down < 0 && regionFrames > 0) down = frame;
        if (kltest::ConsoleLines::Heard("race script: countdown")) {
            countdown = frame;
            upAtCountdown = up;
        }
    }
    ASSERT_GT(regionFrames, 0) << "the region was loaded over frames";
    EXPECT_EQ(upInRegion, regionFrames) << "up, above the HUD's 102, in every frame of the region's load";
    EXPECT_GT(barInRegion, 0) << "its object tree loaded, the bar shown";
    ASSERT_GE(countdown, 0) << "no countdown";
    EXPECT_FALSE(upAtCountdown);
    EXPECT_GE(down, 0);
    EXPECT_LE(down, countdown);
    StepFrame(16.0f);
    EXPECT_EQ(LoadingMonitor::IsLoading(), 0) << "the countdown leaves no loading request";
    EXPECT_TRUE(kltest::ConsoleLines::Heard("loading screen: Loading.fng up (tip 9)"));
}

// The sample track's two prompt boxes: the crew prompt comes up on the
// player's HUD as the car leaves the box just past the start line, stays
// looping round the first bend, and goes in the box early on the back straight.
TEST(RaceHudCountdown, TheCrewPromptShowsPastTheStartLineAndGoesOnTheBackStraight) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    AIControlPlayerCar = true;
    kltest::ConsoleLines::Start();
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the race did not run";
    int shown = -1, hidden = -1, goFrame = -1;
    for (int frame = 0; frame < 60 * 60 && hidden < 0; ++frame) {
        StepFrame(16.0f);
        if (goFrame < 0 && kltest::ConsoleLines::Heard("race script: go")) goFrame = frame;
        const IPlayer* player = IPlayer::First(PLAYER_LOCAL);
        const FEngHud* hud = player ? player->GetHud() : nullptr;
        const bool up = hud && hud->IsGenericMessageVisible(1, "HUD_PROMPT_CREW");
        if (up && shown < 0) shown = frame;
        if (!up && shown >= 0 && hidden < 0) hidden = frame;
    }
    ASSERT_GE(goFrame, 0) << "no go";
    ASSERT_GT(shown, goFrame) << "the prompt waits for the car to cross the start line";
    EXPECT_TRUE(kltest::ConsoleLines::Heard("hud: PRESS FOR YOUR CREW"));
    ASSERT_GT(hidden, shown) << "the back straight's box takes the prompt down";
    EXPECT_GT(hidden - shown, 15 * 60) << "looping the whole first bend, some 900 m";
    EXPECT_TRUE(kltest::ConsoleLines::Heard("hud: looping message hidden"));
}

// Whether the picture holds at least n pixels within 12 of the colour.
bool Shows(const std::vector<u8>& rgba, unsigned rgb, size_t n) {
    size_t found = 0;
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        found += std::abs(rgba[i] - r) <= 12 && std::abs(rgba[i + 1] - g) <= 12 && std::abs(rgba[i + 2] - b) <= 12;
    return found >= n;
}

// The loading screen's bar, in the box it is drawn in on the 640 x 480 screen.
size_t LoadingBarPixels(const std::vector<u8>& rgba, u32 w, u32 h) {
    size_t n = 0;
    for (u32 y = 400 * h / 480; y < 420 * h / 480; ++y)
        for (u32 x = 180 * w / 640; x < 460 * w / 640; ++x) {
            const u8* p = &rgba[(size_t(y) * w + x) * 4];
            n += p[0] > 200 && p[1] > 110 && p[1] < 170 && p[2] < 60;
        }
    return n;
}

// The same run's first pictures show the loading screen's bar while the
// race loads; none does from the first with the count quad on.
TEST(RaceHudCountdown, TheDrawnRaceLoadsUnderTheLoadingBarAndCountsWithoutIt) {
    const std::string dir = kltest::drawn::SharedRun("grip_race", KL_DRAWN_GRIP_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    int firstBar = -1, lastBar = -1, firstCount = -1;
    for (int frame = 25; frame <= 600; frame += 25) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%06d.png", frame);
        const std::string name = dir + "/shots/" + file;
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng(name.c_str(), rgba, w, h)) << name;
        if (LoadingBarPixels(rgba, w, h) > 1000) {
            if (firstBar < 0) firstBar = frame;
            lastBar = frame;
        }
        if (firstCount < 0 && Shows(rgba, kltools::kHudCountQuadColour, 40 * 40)) firstCount = frame;
    }
    EXPECT_EQ(firstBar, 25) << "the bar from the first picture";
    ASSERT_GT(firstCount, 0) << "no count quad drawn";
    EXPECT_LT(lastBar, firstCount) << "the bar gone before the count";
}

TEST(RaceHudCountdown, TheDrawnRaceShowsTheCountQuadThenTheGoQuad) {
    const std::string dir = kltest::drawn::SharedRun("grip_race", KL_DRAWN_GRIP_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    int firstCount = -1, lastCount = -1, firstGo = -1;
    constexpr size_t kQuadPixels = 40 * 40; // of the count quad's 80 x 80 and the go quad's 120 x 60
    for (int frame = 25; frame <= 600; frame += 25) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%06d.png", frame);
        const std::string name = dir + "/shots/" + file;
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng(name.c_str(), rgba, w, h)) << name;
        if (Shows(rgba, kltools::kHudCountQuadColour, kQuadPixels)) {
            if (firstCount < 0) firstCount = frame;
            lastCount = frame;
        }
        if (firstGo < 0 && Shows(rgba, kltools::kHudGoQuadColour, kQuadPixels)) firstGo = frame;
    }
    ASSERT_GT(firstCount, 0) << "no count quad drawn";
    ASSERT_GT(firstGo, 0) << "no go quad drawn";
    EXPECT_GE(lastCount - firstCount, 100) << "three steps of about a second";
    EXPECT_GT(firstGo, lastCount) << "the go comes after the count";
}

} // namespace
