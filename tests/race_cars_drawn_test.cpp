// The headless race with five AI cars and the AI driving the player's car,
// every 50th shown frame written (each drawn from ten frames before it); four of them are read back, chosen by how
// far the player's car has come (never by frame: how many frames the loading
// takes is not the race's concern). Each picture has the sky in its top rows
// and the road below; wherever a car lies in view (worked out from the car
// positions and view 1's matrices the run logs for that picture, never from
// the GPU) the sample car's paint and glass cover a patch of pixels; the player's car
// stays near the lower centre while the scenery under it changes. The run's
// capture is kept for the replays (race_cars_drawn_replay_test.cpp), which run
// once it is made, side by side.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/race_cars_drawn.h"
#include "tests/sample_car_colours.h"

#include <gtest/gtest.h>

namespace {

using namespace kltest::cars_drawn;

constexpr float kCheckedDistance = 40.0f; // metres from view 1's camera

// Where the pictures are taken: the first shot by which the player's car has
// come this far from its grid place (metres, summed between shots). Leaving
// the grid, the end of the start straight, the bend's entry and its middle.
// Farther on, the chase camera closes on the bend's grandstand, which fills
// the whole view for a second or so (until it is no longer drawn).
constexpr float kStations[] = {30.0f, 200.0f, 380.0f, 490.0f};

// The sample car's stock paint as the car rig lights it; a nearby light's glare adds to it, green the least.
bool IsBodyColour(const u8* p) { return kltest::IsStockPaintColour(p); }
// The sky dome's texels: blue well above red and at least green, never dark.
bool IsSkyColour(const u8* p) { return p[2] > 180 && p[2] > p[0] + 40 && p[2] >= p[1]; }
bool IsClearColour(const u8* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
// The cabin's glass as the car rig lights it: a dark blue.
bool IsGlassColour(const u8* p) { return p[2] < 110 && p[2] > p[0] + 6 && p[2] > p[1] + 6; }
// A braking car seen from behind under its tail lights' flare: a deep red,
// green the least and blue a little above it (no kerb, road or sky colour).
bool IsTailLightGlowColour(const u8* p) { return p[0] >= 80 && p[0] > p[1] * 3 && p[2] > p[1] && p[0] > p[2] * 2; }
bool IsCarColour(const u8* p) { return IsBodyColour(p) || IsGlassColour(p) || IsTailLightGlowColour(p); }
// What a surface without its texture shows.
bool IsUntexturedColour(const u8* p) { return p[0] > 220 && p[2] > 220 && p[1] < 40; }

// What the run logged for one picture.
struct Notes {
    int mViewport[4] = {};
    float mView[4][4] = {}, mProjection[4][4] = {};
    int mRows = 0; // view and projection rows read
    struct Car {
        bool mPlayer;
        float mSim[3];
    };
    std::vector<Car> mCars;

    // The car's screen point and its distance from the camera, as the GPU
    // places a point: camera space by the view matrix's rows, then the
    // perspective terms of the projection and the viewport. False behind the camera.
    bool Project(const Car& car, float& sx, float& sy, float& distance) const {
        // Simulation space is Y-up; render space Z-up: render (x, y, z) = sim (z, -x, y).
        const float p[3] = {car.mSim[2], -car.mSim[0], car.mSim[1]};
        float v[3];
        for (int c = 0; c < 3; ++c) v[c] = p[0] * mView[0][c] + p[1] * mView[1][c] + p[2] * mView[2][c] + mView[3][c];
        distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (v[2] > -1.0f) return false;
        const float w = 1.0f / -v[2];
        const float hw = mViewport[2] / 2.0f, hh = mViewport[3] / 2.0f;
        sx = mViewport[0] + hw + hw * (v[0] * mProjection[0][0] + v[2] * mProjection[0][2]) * w;
        sy = mViewport[1] + hh - hh * (v[1] * mProjection[1][1] + v[2] * mProjection[1][2]) * w;
        return true;
    }

    // (x, y) lies within 4 m (a car's half diagonal and a margin) of some car's
    // place on screen, at that car's distance.
    bool NearACar(float x, float y) const {
        for (const Car& car : mCars) {
            float sx = 0.0f, sy = 0.0f, distance = 0.0f;
            if (!Project(car, sx, sy, distance)) continue;
            const float reach = 4.0f * mViewport[2] / 2.0f * mProjection[0][0] / distance;
            if ((x - sx) * (x - sx) + (y - sy) * (y - sy) <= reach * reach) return true;
        }
        return false;
    }
};

std::map<u32, Notes> ReadNotes(const std::string& log) {
    std::map<u32, Notes> notes;
    const std::regex viewport(R"(screenshot (\d+): view 1 viewport (-?\d+) (-?\d+) (\d+) (\d+))");
    const std::regex row(R"(screenshot (\d+): view 1 (view|projection) row (\d) (\S+) (\S+) (\S+) (\S+))");
    const std::regex car(R"(screenshot (\d+): car [0-9a-f]+( \(player\))? at (\S+) (\S+) (\S+))");
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, viewport)) {
            Notes& n = notes[std::stoul(m[1])];
            for (int i = 0; i < 4; ++i) n.mViewport[i] = std::stoi(m[2 + i]);
        } else if (std::regex_search(line, m, row)) {
            Notes& n = notes[std::stoul(m[1])];
            float(*into)[4] = m[2] == "view" ? n.mView : n.mProjection;
            const int r = std::stoi(m[3]);
            for (int c = 0; c < 4; ++c) into[r][c] = std::stof(m[4 + c]);
            ++n.mRows;
        } else if (std::regex_search(line, m, car)) {
            notes[std::stoul(m[1])].mCars.push_back({m[2].matched, {std::stof(m[3]), std::stof(m[4]), std::stof(m[5])}});
        }
    }
    return notes;
}

// Pixels of a colour within `radius` of (x, y).
int PixelsAround(const Picture& pic, float x, float y, int radius, bool (*colour)(const u8*)) {
    int n = 0;
    for (int py = int(y) - radius; py <= int(y) + radius; ++py)
        for (int px = int(x) - radius; px <= int(x) + radius; ++px)
            if (px >= 0 && py >= 0 && px < int(kWidth) && py < int(kHeight) && colour(pic.At(px, py))) ++n;
    return n;
}

// Every car in view within 40 m: the car's paint and glass cover a patch around its
// screen point. (Farther on, a crest of the road may hide a car whole.) chase: the player's car is the driving camera's, near the
// lower centre. Counts the player's cars and the AI cars found in view.
void CheckCarsInView(const Picture& pic, const Notes& n, const std::string& name, bool chase, int& players,
                     int& aiCarsSeen) {
    for (const Notes::Car& car : n.mCars) {
        float sx = 0.0f, sy = 0.0f, distance = 0.0f;
        if (!n.Project(car, sx, sy, distance)) {
            EXPECT_FALSE(chase && car.mPlayer) << name << ": the player's car is behind the camera";
            continue;
        }
        if (sx < 0.0f || sy < 0.0f || sx >= kWidth || sy >= kHeight || distance > kCheckedDistance) {
            EXPECT_FALSE(chase && car.mPlayer) << name << ": the player's car projects to " << sx << ", " << sy;
            continue;
        }
        // A car is about 4.5 m long: its half length on screen, and a patch of a fraction of that.
        const float halfLength = 2.25f * n.mViewport[2] / 2.0f * n.mProjection[0][0] / distance;
        const int radius = std::max(3, int(halfLength * 0.6f));
        // The car's own colours: its paint and the cabin's glass.
        const int covered = PixelsAround(pic, sx, sy, radius, IsCarColour);
        const int want = std::max(4, radius * radius / 2);
        EXPECT_GE(covered, want) << name << ": the " << (car.mPlayer ? "player's" : "AI") << " car " << distance
                                 << " m away at " << sx << ", " << sy << " (radius " << radius << ")";
        if (!car.mPlayer) {
            ++aiCarsSeen;
            continue;
        }
        ++players;
        // The cabin's glass above the body: the car is a car, not a painted box.
        EXPECT_GE(PixelsAround(pic, sx, sy, radius * 2, IsGlassColour), want / 8)
            << name << ": no glass on the player's car";
        if (!chase) continue;
        // Near the lower centre: the chase camera looks down on it from behind.
        EXPECT_GT(sx, kWidth * 0.35f) << name;
        EXPECT_LT(sx, kWidth * 0.65f) << name;
        EXPECT_GT(sy, kHeight * 0.5f) << name;
        EXPECT_LT(sy, kHeight * 0.9f) << name;
    }
}

class RaceCarsDrawn : public ::testing::Test {
  protected:
    void SetUp() override {
        mDir = CaptureDir();
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
    }
    std::string mDir;
};

TEST_F(RaceCarsDrawn, EveryCarInViewIsDrawnWhereItStands) {
    const std::string log = mDir + "/race.log";
    const std::string cmd = Kerbline(mDir,
                                     "--headless --draw-frames " + DrawnFrames() +
                                         " --trace-screenshots --skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --frames " +
                                         std::to_string(kFrames) + " --screenshot-every " +
                                         std::to_string(kShotEvery) + " " + mDir + "/shots --capture " +
                                         mDir + "/race.jlg",
                                     log);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string text = ReadFile(log);
    const std::map<u32, Notes> notes = ReadNotes(text);

    // The shots by the player car's way along the circuit.
    std::vector<u32> shots;
    {
        float covered = 0.0f;
        const Notes::Car* last = nullptr;
        size_t station = 0;
        for (u32 frame = kShotEvery; frame <= kFrames && station < std::size(kStations); frame += kShotEvery) {
            const auto found = notes.find(frame);
            ASSERT_NE(found, notes.end()) << "the run logged nothing for " << ShotName(frame);
            const Notes::Car* player = nullptr;
            for (const Notes::Car& car : found->second.mCars)
                if (car.mPlayer) player = &car;
            ASSERT_NE(player, nullptr) << ShotName(frame) << ": no player's car";
            if (last != nullptr) covered += std::hypot(player->mSim[0] - last->mSim[0], player->mSim[2] - last->mSim[2]);
            last = player;
            if (covered >= kStations[station]) {
                std::printf("%s: the player's car %.1f m from the grid\n", ShotName(frame).c_str(), covered);
                shots.push_back(frame);
                ++station;
            }
        }
        ASSERT_EQ(shots.size(), std::size(kStations)) << "the player's car came only " << covered << " m";
    }

    std::vector<Picture> pictures;
    double mostSky = 0.0; // the largest share of sky in what the cars leave of a shot's top rows
    int aiCarsSeen = 0; // the player's car leads: the AI cars behind it are seldom in view
    for (u32 frame : shots) {
        const std::string name = ShotName(frame);
        Picture pic;
        ASSERT_TRUE(ReadPicture(mDir + "/shots/" + name, pic)) << name;
        const auto found = notes.find(frame);
        ASSERT_NE(found, notes.end()) << "the run logged nothing for " << name;
        const Notes& n = found->second;
        ASSERT_EQ(n.mRows, 8) << name;
        ASSERT_EQ(n.mViewport[2], int(kWidth)) << name;
        ASSERT_EQ(n.mCars.size(), 6u) << name;

        // Sky in the top rows, road, kerb and verge below (none of them the
        // clear colour). A car close to the camera may rise into the top rows
        // and hide some sky: what it leaves is sky. Body colour up there is
        // only ever a car standing near that point, never one drawn in the sky.
        size_t sky = 0, open = 0, openDrawn = 0, lowerDrawn = 0, strayBody = 0, untextured = 0;
        constexpr u32 kSkyRows = 40;
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x) {
                const u8* p = pic.At(x, y);
                const bool body = IsBodyColour(p);
                if (y < kSkyRows && !body) ++open;
                if (y < kSkyRows && !body && !IsClearColour(p)) ++openDrawn;
                if (y < kSkyRows && IsSkyColour(p)) ++sky;
                if (y < kHeight / 8 && body && !n.NearACar(float(x), float(y))) ++strayBody;
                if (y >= kHeight / 2 && !IsClearColour(p)) ++lowerDrawn;
                untextured += IsUntexturedColour(p);
            }
        // Every surface finds its texture: a missing one would show its flat magenta.
        EXPECT_LT(untextured, size_t(kWidth) * kHeight / 200) << name << ": untextured surfaces";
        EXPECT_GT(open, size_t(kWidth) * kSkyRows / 4) << name << ": cars hide nearly all the sky";
        // What the cars leave of the top rows is drawn: the sky, or the
        // scenery in front of it. Scenery hides some of the sky wherever the
        // car is: the sample track's tall block on the outside of the bend the
        // field reaches at 20 s fills two thirds of a level view's top rows,
        // and the chase camera rolls with a car tipped in a contact, when the
        // top rows hold the ground too. So each shot shows some sky there, and
        // one at least (on the start straight) mostly sky. World up (render z)
        // on screen: the view's third row.
        const float roll = std::atan2(-n.mView[2][0], n.mView[2][1]) * 57.29578f;
        EXPECT_GT(openDrawn, open * 9 / 10) << name << ": the top rows are not drawn";
        EXPECT_GT(sky, open / 4) << name << ": little sky in the top rows, the view rolled " << roll << " degrees";
        mostSky = std::max(mostSky, double(sky) / double(open));
        EXPECT_GT(lowerDrawn, size_t(kWidth) * kHeight / 2 * 9 / 10) << name;
        EXPECT_EQ(strayBody, 0u) << name << ": body colour in the sky away from every car";
        int players = 0;
        CheckCarsInView(pic, n, name, true, players, aiCarsSeen);
        EXPECT_EQ(players, 1) << name;
        pictures.push_back(std::move(pic));
    }
    EXPECT_GT(mostSky, 0.75) << "no shot's top rows were mostly sky";
    RecordProperty("ai_cars_in_view", aiCarsSeen);
    // The car drives round the circuit: the road and verge in the lower half are not the same from shot to shot.
    for (size_t i = 1; i < pictures.size(); ++i) {
        size_t changed = 0, compared = 0;
        for (u32 y = kHeight / 2; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x) {
                const u8 *a = pictures[i - 1].At(x, y), *b = pictures[i].At(x, y);
                if (IsBodyColour(a) || IsBodyColour(b)) continue;
                ++compared;
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) ++changed;
            }
        EXPECT_GT(changed, compared / 5) << ShotName(shots[i]) << " against the shot before";
    }
}

} // namespace
