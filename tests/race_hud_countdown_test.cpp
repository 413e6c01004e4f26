// The grip race's HUD as `kerbline --skip-fe --set SkipFERaceID=1_1_1` runs
// it, the AI at the wheel: the race loads behind the loading screen, gone by
// the countdown; the player's HUD package is up as an overlay, the
// race script's countdown shows "3", "2", "1" about a second apart under the
// driving camera, the count group shows its quad only while it counts, and
// the go group's quad comes with the HUD's MCountdownDone; the crew prompt's
// boxes show and hide the looping button prompt; over the whole race the
// intro's flashers go with the intro and the race information, lap and
// position follow the player to the finish. The same race run drawn by
// kerbline shows the count quad's colour, then the go quad's, and from the
// go the race information's and the position's quads.
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/nis_flasher.h"
#include "foundation/files/loading_monitor.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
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

#include <algorithm>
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
    int goFrame = -1, countShownAfterGo = 0, goShownBefore = 0, countHiddenInTheCount = 0, goAlphaSoonAfter = -1;
    for (int frame = 0; frame < 40 * 60 && (goFrame < 0 || frame < goFrame + 200); ++frame) {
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
        if (goFrame >= 0 && frame == goFrame + 110) goAlphaSoonAfter = Alpha("GO_GROUP");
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
    EXPECT_EQ(goAlphaSoonAfter, 255) << "the go group is shown after MCountdownDone";
    EXPECT_EQ(Alpha("GO_GROUP"), 0) << "and gone a few seconds into the race";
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

bool Shown(const char* object) {
    const FEObject* o = FE::Object::FindObject(kPackage, FEHashUpper(object));
    return o != nullptr && !(o->mFlags & FE::kFlagHidden);
}

// The whole race, the AI at the wheel: the intro's flashers come and go with
// the cinematic (their package, a screen with control, would keep the HUD
// hidden); from the go to the finish the race information and its quad stay
// up, the lap text follows the player's lap (1, then 2 of 2) and the position
// the player's ranking; after lap 1 the lap's flasher holds the lap time the
// race recorded.
TEST(RaceHudCountdown, TheRaceInformationFollowsThePlayersLapAndRankingFromTheGoToTheFinish) {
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

    int flasherFrames = 0, goFrame = -1, finishFrame = -1, infoDown = 0, lapWrong = 0, positionWrong = 0;
    int flasherAfterIntro = 0;
    std::vector<std::string> lapTexts;
    std::string lapTime, lapsText;
    for (int frame = 0; frame < 240 * 60 && finishFrame < 0; ++frame) {
        StepFrame(16.0f);
        const bool flashers =
            cFEng::Get().IsPackagePushed(FENISFlasher::kPackageName) || FENISFlasher::mPackageIsLoading;
        flasherFrames += flashers;
        if (kltest::ConsoleLines::Heard("race script: countdown") && flashers) ++flasherAfterIntro;
        if (goFrame < 0 && kltest::ConsoleLines::Heard("race script: go")) goFrame = frame;
        if (goFrame < 0 || frame < goFrame + 2) continue; // the HUD shows the race mask a frame after the go
        const IPlayer* player = IPlayer::First(PLAYER_LOCAL);
        ASSERT_NE(player, nullptr);
        const GRacerInfo* racer = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(player->GetSimable()) : nullptr;
        // The finish hands over to the post-race flow, which takes the HUD.
        if (racer == nullptr || racer->IsFinished() || kltest::ConsoleLines::Heard("race script: finished in")) {
            finishFrame = frame;
            break;
        }
        const FEngHud* hud = player->GetHud();
        ASSERT_NE(hud, nullptr);
        // Found again each frame: the package may be loaded again meanwhile.
        const FEString* lap = FE::String::FindString(kPackage, FEHashUpper("PRIMARY_PROGRESS_LEFT_STRING"));
        const FEString* laps = FE::String::FindString(kPackage, FEHashUpper("PRIMARY_PROGRESS_RIGHT_STRING"));
        const FEString* position = FE::String::FindString(kPackage, FEHashUpper("CURRENT_POSITION"));
        ASSERT_NE(lap, nullptr) << "frame " << frame << ", lap " << racer->GetLapsCompleted();
        ASSERT_NE(laps, nullptr);
        ASSERT_NE(position, nullptr);
        if (!Shown("RACEINFORMATIONGROUP") || !Shown("RACEINFO_QUAD") || Alpha("RACEINFORMATIONGROUP") != 255)
            ++infoDown;
        // The texts follow one HUD update late.
        const std::string lapNow = Text(lap);
        lapsText = Text(laps);
        if (lapTexts.empty() || lapTexts.back() != lapNow) lapTexts.push_back(lapNow);
        const int own = std::min(racer->GetLapsCompleted() + 1, 2);
        if (lapNow != std::to_string(own) && lapNow != std::to_string(own - 1)) {
            if (lapWrong++ == 0) ADD_FAILURE() << "lap text " << lapNow << " on lap " << own;
        }
        if (Text(position) != std::to_string(racer->GetRanking()) && positionWrong++ == 0)
            ADD_FAILURE() << "position text " << Text(position) << " at ranking " << racer->GetRanking();
        if (racer->GetLapsCompleted() >= 1 && lapTime.empty()) {
            const float t = racer->GetLastLapTime();
            char text[32];
            std::snprintf(text, sizeof text, "LAP TIME %d:%02d,", int(t) / 60, int(t) % 60);
            lapTime = text;
        }
    }
    EXPECT_GT(flasherFrames, 0) << "the intro raised no flashers";
    EXPECT_EQ(flasherAfterIntro, 0) << "the flasher package outlived the intro";
    ASSERT_GE(goFrame, 0) << "no go";
    ASSERT_GE(finishFrame, 0) << "the player did not finish";
    EXPECT_EQ(infoDown, 0) << "the race information or its quad went from the screen before the finish";
    EXPECT_EQ(lapWrong, 0);
    EXPECT_EQ(positionWrong, 0);
    ASSERT_GE(lapTexts.size(), 2u);
    EXPECT_EQ(lapTexts[lapTexts.size() - 2], "1");
    EXPECT_EQ(lapTexts.back(), "2");
    EXPECT_NE(lapsText.find('2'), std::string::npos) << lapsText;
    // The lap's flasher as the HUD took it (the crew prompt of the start
    // line's box, a looping message of a higher priority, takes the panel
    // from it soon after).
    ASSERT_FALSE(lapTime.empty()) << "no lap completed";
    bool lapFlashed = false;
    for (const std::string& line : kltest::ConsoleLines::Lines())
        lapFlashed = lapFlashed || line.rfind(lapTime, 0) == 0;
    EXPECT_TRUE(lapFlashed) << "no flasher of the recorded lap, " << lapTime;

    // At the finish the HUD gives the verdict with the player's time, and the
    // post-race flow waits 3 s for it to be read.
    const GRacerInfo* finished = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(IPlayer::First(PLAYER_LOCAL)->GetSimable()) : nullptr;
    ASSERT_NE(finished, nullptr);
    const char* verdict = finished->GetRanking() == 1 ? "YOU WIN" : "YOU LOST";
    int verdictFrame = -1, postRaceFrame = -1;
    for (int frame = finishFrame; frame < finishFrame + 600 && postRaceFrame < 0; ++frame) {
        StepFrame(16.0f);
        if (verdictFrame < 0 && kltest::ConsoleLines::Heard(verdict)) verdictFrame = frame;
        if (kltest::ConsoleLines::Heard("race script: post-race")) postRaceFrame = frame;
    }
    ASSERT_GE(verdictFrame, 0) << "no \"" << verdict << "\" at the finish";
    ASSERT_GE(postRaceFrame, 0) << "no post-race flow after the finish";
    EXPECT_LT(verdictFrame, finishFrame + 30) << "the verdict came late";
    // 3 s of 16 ms frames, less a frame either way for the timer's phase.
    EXPECT_GE(postRaceFrame - finishFrame, 185) << "the post-race flow cut the verdict short";
    // The time is the verdict's second line, as the race recorded it.
    const float t = finished->GetRaceTime();
    char time[32];
    std::snprintf(time, sizeof time, "TIME %d:%02d,", int(t) / 60, int(t) % 60);
    const std::vector<std::string>& lines = kltest::ConsoleLines::Lines();
    bool timed = false;
    const std::string joined = std::string(verdict) + "\n" + time;
    for (size_t i = 0; i < lines.size(); ++i)
        timed = timed || lines[i].find(joined) != std::string::npos ||
                (i + 1 < lines.size() && lines[i].find(verdict) != std::string::npos && lines[i + 1].rfind(time, 0) == 0);
    EXPECT_TRUE(timed) << "the verdict does not give the race time, " << time;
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

// The same drawn run: from the go on, every shot shows the race
// information's quad (top left) and the position's quad (top right).
TEST(RaceHudCountdown, TheDrawnRaceShowsTheRaceInformationAndThePositionFromTheGo) {
    const std::string dir = kltest::drawn::SharedRun("grip_race", KL_DRAWN_GRIP_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    int firstGo = -1, shotsAfterGo = 0;
    for (int frame = 25; frame <= 600; frame += 25) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%06d.png", frame);
        const std::string name = dir + "/shots/" + file;
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng(name.c_str(), rgba, w, h)) << name;
        if (firstGo < 0 && Shows(rgba, kltools::kHudGoQuadColour, 40 * 40)) firstGo = frame;
        if (firstGo < 0) continue;
        ++shotsAfterGo;
        // Most of the 150 x 110 and 100 x 44 quads, what their texts leave.
        EXPECT_TRUE(Shows(rgba, kltools::kHudRaceInfoQuadColour, 100 * 70)) << file << ": no race information";
        EXPECT_TRUE(Shows(rgba, kltools::kHudPositionQuadColour, 60 * 30)) << file << ": no position";
    }
    ASSERT_GT(firstGo, 0) << "no go quad drawn";
    EXPECT_GE(shotsAfterGo, 4);
}

} // namespace
