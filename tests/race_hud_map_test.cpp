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

// Within tolerance of a colour in each channel.
bool Near(const std::vector<u8>& rgba, u32 w, int x, int y, unsigned rgb, int tolerance) {
    const u8* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
    return std::abs(p[0] - int(rgb >> 16)) <= tolerance && std::abs(p[1] - int((rgb >> 8) & 0xFF)) <= tolerance &&
           std::abs(p[2] - int(rgb & 0xFF)) <= tolerance;
}

// A light, nearly grey pixel: the map's road edge over the scene (the
// scene round the map's corner has none).
bool Light(const std::vector<u8>& rgba, u32 w, int x, int y) {
    const u8* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
    const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return lo >= 150 && hi - lo <= 32;
}

// Where the HUD package's space lies in a picture: found from the position
// quad's rectangle (the HUD is drawn a little inside the picture's edges).
struct PackageOnPicture {
    float mScaleX = 0.0f, mScaleY = 0.0f, mX0 = 0.0f, mY0 = 0.0f;
    bool Find(const std::vector<u8>& rgba, u32 w, u32 h) {
        int x0 = int(w), y0 = int(h), x1 = -1, y1 = -1;
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x)
                if (Near(rgba, w, int(x), int(y), kltools::kHudPositionQuadColour, 4)) {
                    x0 = std::min(x0, int(x));
                    x1 = std::max(x1, int(x));
                    y0 = std::min(y0, int(y));
                    y1 = std::max(y1, int(y));
                }
        if (x1 < x0 || y1 < y0) return false;
        mScaleX = float(x1 + 1 - x0) / kltools::kHudPositionQuadW;
        mScaleY = float(y1 + 1 - y0) / kltools::kHudPositionQuadH;
        mX0 = float(x0) - (kltools::kHudPositionQuadX - kltools::kHudPositionQuadW * 0.5f) * mScaleX;
        mY0 = float(y0) - (kltools::kHudPositionQuadY - kltools::kHudPositionQuadH * 0.5f) * mScaleY;
        return true;
    }
    int X(float x) const { return int(mX0 + x * mScaleX); }
    int Y(float y) const { return int(mY0 + y * mScaleY); }
};

// The drawn map's road where its texture puts it on the map's rectangle. The
// picture's vertical scale is known only roughly from the position quad (44
// units high; the picture's lines are not square), so the best fit of the texture's road over a small range of
// vertical scales and shifts is taken: the road's light edge must show
// nearly everywhere, within a few pixels of the rectangle, and much better
// than moved by two texels (a map drawn shifted, shrunk or missing fails).
TEST(RaceHudMap, TheDrawnGripRaceShowsTheMapsRoadWhereItsTextureLiesOnTheMapsRectangle) {
    std::string error;
    const std::vector<kltools::MinimapDrawing> maps = kltools::SampleTrackMinimaps(&error);
    ASSERT_FALSE(maps.empty()) << error;
    const kltools::MinimapDrawing& map = maps[0];
    const std::string dir = kltest::drawn::SharedRun("grip_race", KL_DRAWN_GRIP_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    const float left = kltools::kHudMinimapCentreX - kltools::kHudMinimapSize * 0.5f;
    const float top = kltools::kHudMinimapCentreY - kltools::kHudMinimapSize * 0.5f;
    const float perTexel = kltools::kHudMinimapSize / float(map.mTexels);
    // The package points of the road's light edge texels (nearly opaque: light over any scene).
    std::vector<std::pair<float, float>> road;
    for (int v = 0; v < map.mTexels; ++v)
        for (int u = 0; u < map.mTexels; ++u)
            if (map.mRGBA[(size_t(v) * size_t(map.mTexels) + size_t(u)) * 4 + 3] == 200)
                road.emplace_back(left + (float(u) + 0.5f) * perTexel, top + (float(v) + 0.5f) * perTexel);
    ASSERT_GT(road.size(), 50u);
    for (const char* shot : {"frame_000500.png", "frame_000600.png"}) {
        SCOPED_TRACE(shot);
        const std::string name = dir + "/shots/" + shot;
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng(name.c_str(), rgba, w, h)) << name;
        PackageOnPicture at;
        ASSERT_TRUE(at.Find(rgba, w, h)) << "no position quad";
        auto matches = [&](float scaleY, float shiftX, float shiftY) {
            int n = 0;
            for (const auto& [x, y] : road) {
                const int px = int(at.mX0 + x * at.mScaleX + shiftX);
                const int py = int(at.mY0 + (y - kltools::kHudPositionQuadY) * scaleY +
                                   kltools::kHudPositionQuadY * at.mScaleY + shiftY);
                n += px >= 0 && py >= 0 && px < int(w) && py < int(h) && Light(rgba, w, px, py);
            }
            return n;
        };
        int best = -1;
        float bestScale = 0.0f, bestX = 0.0f, bestY = 0.0f;
        for (float k = 0.94f; k <= 1.121f; k += 0.01f)
            for (float dx = -3.0f; dx <= 3.0f; dx += 1.0f)
                for (float dy = -10.0f; dy <= 10.0f; dy += 1.0f)
                    if (const int n = matches(at.mScaleY * k, dx, dy); n > best) {
                        best = n;
                        bestScale = at.mScaleY * k;
                        bestX = dx;
                        bestY = dy;
                    }
        const int road2 = int(road.size());
        // The arrow and the car icons on the grid cover some of the edge's texels.
        EXPECT_GE(best * 10, road2 * 8) << best << " of " << road2 << " edge texels drawn light";
        const float off = 2.0f * perTexel;
        const int moved = matches(bestScale, bestX + off * at.mScaleX, bestY + off * bestScale);
        EXPECT_LE(moved * 3, best) << moved << " edge texels drawn two texels off, " << best << " in place";
        EXPECT_LE(std::fabs(bestY), 6.0f) << "the map's place";
        std::printf("map fit: %d of %d edge texels, vertical scale %.3f (the position quad's %.3f), shifted %.0f, %.0f px; "
                    "two texels off %d\n", best, road2, double(bestScale), double(at.mScaleY), double(bestX),
                    double(bestY), moved);
    }
}

} // namespace
