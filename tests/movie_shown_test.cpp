// The boot movies seen: a headless boot on the sample disc writes every fifth
// frame; while the bumper (MAD) and then the attract movie (VP6, its bars
// right to left) play, the shots show their colour bars at the colours the
// display's conversion gives their encoded Y, U and V (within 2), the marked
// band on top, letterboxed on the 4:3 screen, and no subtitle box over the
// bars. Two runs write the same pictures. A race's movie shows its subtitles.
#include "movie/movie_display.h"
#include "platform/gx/gx_png.h"
#include "tools/movie/movie_writer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kltools::SampleBar;

struct Rgb {
    int r, g, b;
};
// The display's conversion of one sample, as its tables give it.
Rgb Converted(const SampleBar& s) {
    static u16 y[256], v[256], u[256];
    static const bool built = (MovieDisplay::BuildTables(y, v, u), true);
    (void)built;
    auto clamp = [](int x) { return std::clamp(x, 0, 255); };
    const int Y = y[s.mY] & 0xFF, ua = u[s.mU] >> 8, ui = u[s.mU] & 0xFF, va = v[s.mV] >> 8, vi = v[s.mV] & 0xFF;
    return {clamp(Y + 2 * (va - 128)), clamp(Y + 2 * (ua + vi - 128)), clamp(Y + 2 * (ui - 128))};
}

std::string Boot(const std::string& name) {
    const std::string dir = std::string(KL_WORK_DIR) + "/movie_shown/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir + "/save --headless" +
                            " --frames 250 --screenshot-every 5 " + dir + "/shots > " + dir + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir + "/shots";
}

TEST(MovieShown, TheBootMoviesBarsShowAtTheirEncodedColoursTopBandOnTop) {
    const std::string shots = Boot("first");
    // 320 x 240 on a 4:3 screen: x from 160, 360 lines from line 60 (rows 1.5 lines each).
    constexpr int kX0 = 160, kY0 = 60, kBarWidth = 64;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shots)) files.push_back(e.path());
    std::sort(files.begin(), files.end()); // frame order
    int moviePictures = 0, attractPictures = 0;
    for (const fs::path& file : files) {
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng(file.c_str(), rgba, w, h)) << file;
        ASSERT_EQ(w, 640u);
        auto at = [&](int x, int y) {
            const size_t i = (size_t(y) * w + size_t(x)) * 4;
            return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
        };
        auto near = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; };
        const Rgb leftmost = at(kX0 + kBarWidth / 2, 240);
        const bool bumper = near(leftmost, Converted(kltools::kSampleBars[0]));
        const bool attract = near(leftmost, Converted(kltools::kSampleBars[4]));
        if (!bumper && !attract) continue; // no movie on this frame
        ++(bumper ? moviePictures : attractPictures);
        EXPECT_TRUE(attract || attractPictures == 0) << file << ": the bumper after the attract movie";
        for (int i = 0; i < 5; ++i) {
            const Rgb want = Converted(kltools::kSampleBars[bumper ? i : 4 - i]);
            // Down the whole bar below the band: no box over it.
            for (int y = kY0 + 30; y < kY0 + 360; y += 6) {
                const Rgb got = at(kX0 + kBarWidth * i + kBarWidth / 2, y);
                ASSERT_TRUE(near(got, want)) << file << " bar " << i << " line " << y << ": " << got.r << "," << got.g << ","
                                             << got.b << " for " << want.r << "," << want.g << "," << want.b;
            }
        }
        const Rgb band = Converted(kltools::kSampleTopBand), got = at(320, kY0 + 8);
        EXPECT_TRUE(near(got, band)) << file << ": the top band reads " << got.r << "," << got.g << "," << got.b;
        EXPECT_EQ(at(320, kY0 - 2).r, 0) << "letterbox above";
        EXPECT_EQ(at(320, kY0 + 362).r, 0) << "letterbox below";
    }
    EXPECT_GE(moviePictures, 20) << "the bumper's 3 s: shots every fifth frame";
    EXPECT_GE(attractPictures, 5) << "the attract movie's 1 s after it";

    const std::string again = Boot("second");
    int compared = 0;
    for (const auto& e : fs::directory_iterator(shots)) {
        std::ifstream a(e.path(), std::ios::binary), b(fs::path(again) / e.path().filename(), std::ios::binary);
        const std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
        ASSERT_FALSE(y.empty()) << e.path().filename();
        EXPECT_TRUE(x == y) << e.path().filename() << " differs between runs";
        ++compared;
    }
    EXPECT_GE(compared, 50); // every fifth of 250 frames, and the shown frames beyond them
}

// The race-day map's ready-made race plays its pre-movie (the bumper) on the
// movie screen, whose package holds the subtitles in front of the picture.
// This build's languages show none, so the run asks for them: the trace names
// each line as it shows and the box's hiding, and the shots show the dark box
// and the white text over the bars while a line is up, then the bars alone.
// Drawn for the movie's shots (1980 to 2120 on the sample disc) and one shot
// either side of them, which shows the movie has not begun and is over.
TEST(MovieShown, ARacesMovieShowsItsSubtitlesOverThePicture) {
    const std::string dir = std::string(KL_WORK_DIR) + "/movie_shown/race_subtitles";
    fs::remove_all(dir);
    fs::create_directories(dir + "/save");
    const std::string log = dir + ".log";
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir + "/save --headless" +
                            " --set IsMemcardEnabled=0 --set SkipCareerIntro=1 --set AIControlPlayerCar=1" +
                            " --set ForceSubtitles=1 --trace-fe --pad-script " + KL_PAD_DIR + "/milestone_race.pad" +
                            " --draw-frames 1960-2130 --frames 2200 --screenshot-every 10 " + dir + "/shots > " + log +
                            " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(log);
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    size_t at = out.find("fe: movie Uq_Bumper\n");
    ASSERT_NE(at, std::string::npos) << "the race's movie plays";
    for (const char* line : {"fe: subtitle \"Kerbline: street racing on the kerb\"\n", "fe: subtitle \"Start your engines\"\n",
                             "fe: subtitle off\n"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << "after the movie's start, in order: " << line;
    }

    // The bumper's picture: 320 x 240 letterboxed as at the boot; the text's
    // line and its box lie across the bars' lower part.
    constexpr int kX0 = 160, kBarWidth = 64, kBoxEdgeX = 170, kLineTop = 360, kLineBottom = 386;
    const Rgb grey = Converted(kltools::kSampleBars[0]);
    auto near = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; };
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir + "/shots")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string seen;                 // per movie shot: 'S' a line up, 'b' the bars alone
    std::vector<u8> firstLine, lastLine; // the line's pixels on the first and last shot with one up
    for (const fs::path& file : files) {
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng(file.c_str(), rgba, w, h)) << file;
        auto px = [&](int x, int y) {
            const size_t i = (size_t(y) * w + size_t(x)) * 4;
            return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
        };
        if (!near(px(kX0 + kBarWidth / 2, 240), grey)) continue; // no movie on this frame
        bool white = false, bars = true;
        std::vector<u8> line;
        for (int y = kLineTop; y < kLineBottom; ++y) {
            for (int x = kX0; x < kX0 + 5 * kBarWidth; ++x) {
                const Rgb c = px(x, y);
                white |= std::min({c.r, c.g, c.b}) > 200;
                line.push_back(u8(c.r));
            }
            for (int i = 0; i < 5; ++i) bars &= near(px(kX0 + kBarWidth * i + kBarWidth / 2, y), Converted(kltools::kSampleBars[i]));
        }
        const Rgb edge = px(kBoxEdgeX, (kLineTop + kLineBottom) / 2);
        if (bars) {
            seen += 'b';
            continue;
        }
        EXPECT_TRUE(white && edge.r + edge.g + edge.b <= 6) << file << ": a line up shows white text in its dark box, edge "
                                                            << edge.r << "," << edge.g << "," << edge.b;
        seen += 'S';
        if (firstLine.empty()) firstLine = line;
        lastLine = line;
    }
    // A line shows from the picture's start (its first shot may come before
    // the first tick) until the hiding record, then none again.
    ASSERT_FALSE(seen.empty()) << "the movie's picture was shot";
    EXPECT_LE(seen.find('S'), 1u) << seen;
    EXPECT_EQ(seen.find('S', seen.find('b')), std::string::npos) << "no line after the box was hidden: " << seen;
    EXPECT_EQ(seen.back(), 'b') << seen;
    EXPECT_NE(firstLine, lastLine) << "the second line took the first one's place";
}

} // namespace
