// The race HUD's map and racer list as `kerbline --skip-fe --set
// SkipFERaceID=1_1_1 --set AIControlPlayerCar=1` runs them with five computer
// drivers and the leaderboard option on: the arrow and the five car icons sit
// where the map's transform puts the cars of that frame, and the list shows
// the six racers in ranking order. The drift race's meter slides with the
// car's share of the drift speed cap. The same grip race drawn by kerbline
// shows the map's road where its texture puts it on the map's rectangle.
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/minimap.h"
#include "foundation/base/name_hash.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/gx/gx_png.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "save/player_settings.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "tests/drawn_runs.h"
#include "tests/scenes/race/race_session.h"
#include "tools/fng/fng_hud_packages.h"
#include "tools/track/minimap_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Text(const char* package, u32 hash) {
    std::string out;
    if (const FEString* s = FE::String::FindString(package, hash))
        for (const char16_t* c = s->mString.GetString(); *c; ++c) out += char(*c);
    return out;
}

bool Shown(const FEObject* o) { return o && !(o->mFlags & FE::kFlagHidden); }

// The race named by its id, the AI at the wheel, up to racing.
ISimable* StartRace(const char* id) {
    char err[512];
    EXPECT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    EXPECT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    SkipFENumAICars = 5;
    HUDInGameLeaderboardOn = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", id);
    AIControlPlayerCar = true;
    kltest::ConsoleLines::Start();
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    return kltest::RunUntilRacing();
}

// Where the map puts a car this frame (the map's plane: simulation (x, z) as (z, -x)).
bVector2 MapPoint(const ISimable* car) {
    const UMath::Vector3& p = car->GetPosition();
    bVector2 m(p.z, -p.x);
    Minimap::mInstance->WorldSpaceToMapSpace(m);
    return m;
}

float Apart(const FEObject* icon, const bVector2& at) {
    float x = 0.0f, y = 0.0f;
    FE::Object::GetCenter(icon, x, y);
    return std::hypot(x - at.x, y - at.y);
}

TEST(RaceHudMap, TheArrowAndFiveIconsSitOnTheCarsAndTheListShowsTheSixRacersInRankingOrder) {
    ISimable* car = StartRace("1_1_1");
    ASSERT_NE(car, nullptr) << "the race did not run";
    const IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ASSERT_NE(player, nullptr);

    int checkedFrames = 0, listFrames = 0, movedIcons = 0;
    bVector2 firstArrow(0.0f, 0.0f);
    // The HUD may have made its list a few frames before the frame's rankings:
    // a racer's row is its ranking of this frame or of one of the kLag before it.
    constexpr int kLag = 4;
    int rankings[kLag + 1][6] = {};
    for (int frame = 0; frame < 45 * 60; ++frame) {
        StepFrame(16.0f);
        for (int f = kLag; f > 0; --f)
            for (int k = 0; k < 6; ++k) rankings[f][k] = rankings[f - 1][k];
        if (GRaceStatus* status = GRaceStatus::fObj)
            for (int k = 0; k < 6 && k < status->GetRacerCount(); ++k) rankings[0][k] = status->GetRacerInfo(k)->GetRanking();
        // Every half second once the map's texture is on and the arrow placed.
        const FEngHud* hud = player->GetHud();
        if (frame % 30 != 0 || !hud || !Minimap::mInstance || !Minimap::mMinimapTextureLoaded) continue;
        const char* package = hud->GetPackageName();
        const FEObject* arrow = FE::Object::FindObject(package, Minimap::kPlayerArrow);
        if (checkedFrames == 0 && !Shown(arrow)) continue;
        GRaceStatus* status = GRaceStatus::fObj;
        ASSERT_NE(status, nullptr);
        ASSERT_EQ(status->GetRacerCount(), 6) << "the player and five computer drivers";
        SCOPED_TRACE("frame " + std::to_string(frame));

        // The arrow on the player's car, and each of the five others under one shown icon of its own.
        ASSERT_TRUE(Shown(arrow));
        EXPECT_LE(Apart(arrow, MapPoint(player->GetSimable())), 0.5f);
        bool taken[Minimap::kCarIcons] = {};
        int shownIcons = 0;
        for (int i = 0; i < Minimap::kCarIcons; ++i) shownIcons += Shown(Minimap::mInstance->GetCarIcon(i));
        EXPECT_EQ(shownIcons, 5) << "one icon a computer driver, the rest hidden";
        for (int k = 0; k < status->GetRacerCount(); ++k) {
            const ISimable* other = status->GetRacerInfo(k)->GetSimable();
            if (!other || other == player->GetSimable()) continue;
            const bVector2 at = MapPoint(other);
            int best = -1;
            float bestApart = 1e9f;
            for (int i = 0; i < Minimap::kCarIcons; ++i) {
                const FEObject* icon = Minimap::mInstance->GetCarIcon(i);
                if (!Shown(icon) || taken[i] || Apart(icon, at) >= bestApart) continue;
                best = i;
                bestApart = Apart(icon, at);
            }
            ASSERT_GE(best, 0) << "no icon for racer " << k;
            taken[best] = true;
            EXPECT_LE(bestApart, 0.5f) << "racer " << k;
        }
        if (checkedFrames++ == 0) FE::Object::GetCenter(arrow, firstArrow.x, firstArrow.y);
        else movedIcons += Apart(arrow, firstArrow) > 5.0f;

        // The list: row n holds the racer ranked n, its place "n." beside the name
        // (or, while the rows show their scores, the score in the name's place).
        if (!kltest::ConsoleLines::Heard("race script: go")) continue;
        ++listFrames;
        for (int k = 0; k < status->GetRacerCount(); ++k) {
            const GRacerInfo* r = status->GetRacerInfo(k);
            const int now = r->GetRanking();
            ASSERT_GE(now, 1);
            ASSERT_LE(now, 6);
            auto shows = [&](int row) {
                const std::string shown = Text(package, FE::String::HashString("RACER_POSITION_%d", row));
                const bool score = shown.empty() || shown[0] == '+' || shown[0] == '-';
                return Shown(FE::Object::FindObject(package, FE::String::HashString("RACER_%d", row))) &&
                       Text(package, FE::String::HashString("POSITION_%d", row)) == std::to_string(row) + "." &&
                       (score || shown == r->GetName());
            };
            bool found = false;
            for (int f = 0; f <= kLag && !found; ++f) found = shows(rankings[f][k]);
            EXPECT_TRUE(found) << r->GetName() << " ranked " << now << ": row " << now << " shows \""
                               << Text(package, FE::String::HashString("POSITION_%d", now)) << " "
                               << Text(package, FE::String::HashString("RACER_POSITION_%d", now)) << "\"";
        }
        // Row 7 is the target-time line's; the rows past it stay hidden.
        for (int row = 8; row <= 12; ++row)
            EXPECT_FALSE(Shown(FE::Object::FindObject(package, FE::String::HashString("RACER_%d", row)))) << row;
    }
    EXPECT_GE(checkedFrames, 40) << "the map was up for most of the run";
    EXPECT_GE(listFrames, 20) << "the list was checked through the race";
    EXPECT_GT(movedIcons, 0) << "the arrow travelled with the car";
}

TEST(RaceHudMap, TheDriftRacesMeterSlidesToTwoLessTheCarsShareOfTheDriftCap) {
    ISimable* car = StartRace("1_6_1");
    ASSERT_NE(car, nullptr) << "the race did not run";
    const IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ASSERT_NE(player, nullptr);
    constexpr int kShareOfDriftCap = 2010;
    int checked = 0;
    float lowest = 2.0f, highest = 0.0f;
    // The panel may have drawn a few frames before the frame's car moved: the
    // meter shows the share of this frame or of one of the kLag before it.
    constexpr int kLag = 4;
    float shares[kLag + 1] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    for (int frame = 0; frame < 40 * 60; ++frame) {
        StepFrame(16.0f);
        const FEngHud* hud = player->GetHud();
        if (!hud || !cFEng::Get().FindLoadedPackage(hud->GetPackageName())) continue;
        FEObject* meter = FE::Object::FindObject(hud->GetPackageName(), bStringHash("DRIFT_METER_COLOR"));
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(meter->mType, FE_MultiImage);
        float share = 0.0f;
        if (!gTheDALManager.GetFloat(kShareOfDriftCap, share, player->GetSettingsIndex())) continue;
        for (int f = kLag; f > 0; --f) shares[f] = shares[f - 1];
        shares[0] = share;
        FEVector2 tl, br;
        static_cast<FEMultiImage*>(meter)->GetUVs(0, tl, br);
        // Not slid yet: the panel shows from the countdown's end.
        if (checked == 0 && tl.x == 0.0f && br.x == 1.0f) continue;
        SCOPED_TRACE("frame " + std::to_string(frame));
        float s = share;
        for (int f = 0; f <= kLag; ++f)
            if (std::fabs(br.x - (2.0f - shares[f])) <= 1e-4f) s = shares[f];
        ASSERT_NEAR(br.x, 2.0f - s, 1e-4f) << "the share this frame " << share;
        ASSERT_NEAR(tl.x, 1.0f - s, 1e-4f);
        lowest = std::min(lowest, br.x);
        highest = std::max(highest, br.x);
        ++checked;
    }
    EXPECT_GE(checked, 20 * 60) << "the meter followed the car through the race";
    EXPECT_GT(highest - lowest, 0.2f) << "the car's share of the cap changed on the way";
}

// Road-coloured within 24 of each channel: the map's road over whatever lies under it.
bool Road(const std::vector<u8>& rgba, u32 w, int x, int y) {
    const u8* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
    return std::abs(p[0] - 0x70) <= 24 && std::abs(p[1] - 0x70) <= 24 && std::abs(p[2] - 0x7C) <= 24;
}

TEST(RaceHudMap, TheDrawnGripRaceShowsTheMapsRoadWhereItsTextureLiesOnTheMapsRectangle) {
    std::string error;
    const std::vector<kltools::MinimapDrawing> maps = kltools::SampleTrackMinimaps(&error);
    ASSERT_FALSE(maps.empty()) << error;
    const kltools::MinimapDrawing& map = maps[0];
    const std::string dir = kltest::drawn::SharedRun("grip_race", KL_DRAWN_GRIP_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    const std::string name = dir + "/shots/frame_000600.png";
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    ASSERT_TRUE(GxReadPng(name.c_str(), rgba, w, h)) << name;
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    // The package's 640 x 480 space is centred on the picture.
    const float left = 320.0f + kltools::kHudMinimapCentreX - kltools::kHudMinimapSize * 0.5f;
    const float top = 240.0f + kltools::kHudMinimapCentreY - kltools::kHudMinimapSize * 0.5f;
    const float perTexel = kltools::kHudMinimapSize / float(map.mTexels);
    int road = 0, roadSeen = 0, clear = 0, clearSeen = 0;
    for (int v = 0; v < map.mTexels; ++v)
        for (int u = 0; u < map.mTexels; ++u) {
            const u8* t = &map.mRGBA[(size_t(v) * size_t(map.mTexels) + size_t(u)) * 4];
            const int x = int(left + (float(u) + 0.5f) * perTexel), y = int(top + (float(v) + 0.5f) * perTexel);
            if (t[3] == 255) {
                ++road;
                roadSeen += Road(rgba, w, x, y);
            } else if (t[3] == 0) {
                ++clear;
                clearSeen += Road(rgba, w, x, y);
            }
        }
    ASSERT_GT(road, 50);
    // The car icons and the arrow cover a few of the road's texels.
    EXPECT_GE(roadSeen * 10, road * 9) << roadSeen << " of " << road << " road texels drawn as road";
    EXPECT_LE(clearSeen * 20, clear) << clearSeen << " of " << clear << " clear texels drawn as road";
}

} // namespace
