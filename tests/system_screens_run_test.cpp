// The console's system screens in headless runs on the sample disc, driven by
// pad scripts. The boot notice shows before the race and ends on the
// script's button, long before its 20 s; into the front end, the front end's
// notice follows it and leaves on an accept after its first second. In the race, HOME shows the dimmed
// wallpaper and the three buttons with their labels (pixel probes of the
// screenshots), A on resume goes back to the race and the run goes on to its
// last frame; a second run moves down to quit and chooses it, and the run
// ends there, early, with exit status 0. A capture through a visit replays
// bit-exactly: the menu's remote input passes through the input log. Heard
// through --audio-out, the menu's tones sound at the frames of the script
// that start them: down's while the menu is up, and resume's on the A.
#include "platform/gx/gx_png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HomeRun {
    int mStatus = -1;
    std::string mLog;
    std::vector<std::string> mShots; // in frame order
};

// A headless run of 520 frames with a screenshot every 5, straight into the
// race unless the run's mode says otherwise.
HomeRun RunWithScript(const std::string& name, const char* script, const char* settings = "",
                      const char* mode = "--skip-fe --frames 520 --screenshot-every 5") {
    const std::string dir = std::string(KL_WORK_DIR) + "/home_menu_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --headless " + settings + " --pad-script " + script + " " + mode + " " + dir + "/shots > " + dir + "/run.log 2>&1";
    HomeRun run;
    run.mStatus = std::system(cmd.c_str());
    std::ifstream log(dir + "/run.log");
    std::stringstream text;
    text << log.rdbuf();
    run.mLog = text.str();
    for (const auto& e : std::filesystem::directory_iterator(dir + "/shots")) run.mShots.push_back(e.path().string());
    std::sort(run.mShots.begin(), run.mShots.end());
    return run;
}

struct Shot {
    std::vector<u8> mRgba;
    u32 mWidth = 0, mHeight = 0;
    const u8* At(u32 x, u32 y) const { return &mRgba[(size_t(y) * mWidth + x) * 4]; }
    int Luma(u32 x, u32 y) const { return (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3; }
};

// The menu as drawn on the 640 x 480 screenshot: the three light buttons in
// the middle, the dimmed blue wallpaper between and around them, shaded
// towards the edges by its mask, and the selected button's blue frame.
constexpr u32 kButtonX = 170, kButtonY[3] = {162, 265, 368}, kFrameX = 158; // left of the labels
bool ShowsTheMenu(const Shot& s) {
    for (u32 y : kButtonY)
        if (s.Luma(kButtonX, y) < 220) return false;
    for (auto [x, y] : {std::pair<u32, u32>{320, 214}, {40, 60}, {600, 440}})
        if (s.Luma(x, y) > 90 || s.At(x, y)[2] <= s.At(x, y)[0]) return false; // dim, and bluer than red
    return true;
}
int SelectedButton(const Shot& s) {
    for (int b = 0; b < 3; ++b)
        if (s.At(kFrameX, kButtonY[b])[2] > 200 && s.At(kFrameX, kButtonY[b])[0] < 100) return b;
    return -1;
}

// The label file's text on a button: dark glyph pixels across its middle.
int LabelPixels(const Shot& s, int button) {
    int dark = 0;
    for (u32 y = kButtonY[button] - 10; y < kButtonY[button] + 10; ++y)
        for (u32 x = 200; x < 440; ++x) dark += s.Luma(x, y) < 100;
    return dark;
}

// The brightest of a row across the wallpaper (its stripes repeat within it).
int RowMax(const Shot& s, u32 y) {
    int most = 0;
    for (u32 x = 20; x < 620; ++x) most = std::max(most, s.Luma(x, y));
    return most;
}

// A --draw-frames list for the pictures every `every` frames from `first` to
// `last`: each drawn from three frames before it (a stretch's first frame is
// copied out black), the frames between run undrawn.
std::string PicturesEvery(int every, int first, int last) {
    std::string list;
    for (int f = first; f <= last; f += every) list += (list.empty() ? "" : ",") + std::to_string(f - 3) + "-" + std::to_string(f);
    return list;
}

int LastFrame(const std::string& log) {
    std::smatch m;
    return std::regex_search(log, m, std::regex("frames: ([0-9]+);")) ? std::stoi(m[1]) : -1;
}

// A run's WAV file (--audio-out) as mono samples, both channels summed.
std::vector<double> ReadHomeWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> mono;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
        mono.push_back((double(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)) +
                        double(int16_t(uint8_t(bytes[i + 2]) | uint8_t(bytes[i + 3]) << 8))) / 65536.0);
    return mono;
}

// The level in dBFS of the tone at hz over a window (Goertzel).
double HomeToneLevel(const std::vector<double>& s, size_t from, size_t length, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / 32000.0);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + length; ++i) {
        const double v = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    return 20.0 * std::log10(2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(length) + 1e-12);
}

// The starts (seconds into the sound) of the 10 ms windows in which the tone
// at hz is heard: above -30 dBFS and well above the bands 100 Hz beside it
// (the race's sound lies below -30 dBFS in each).
std::vector<double> HomeToneWindows(const std::vector<double>& s, double hz) {
    constexpr size_t kWindow = 320;
    std::vector<double> heard;
    for (size_t w = 0; w + kWindow <= s.size(); w += kWindow) {
        const double tone = HomeToneLevel(s, w, kWindow, hz);
        const double beside = std::max(HomeToneLevel(s, w, kWindow, hz - 100.0), HomeToneLevel(s, w, kWindow, hz + 100.0));
        if (tone > -30.0 && tone > beside + 12.0) heard.push_back(double(w) / 32000.0);
    }
    return heard;
}

// The sample disc's button tones (tools/mkdisc/disc_home_menu.cpp): a move, then resume, quit and reset chosen.
constexpr double kMoveToneHz = 523.0, kResumeToneHz = 659.0;

// The menu's runs drawn only from 10 frames before the HOME of frame 400 to
// their end (the modal run's frames are shown frames too, some 35 of them):
// the shots before it show the race, which nothing reads.
constexpr const char* kHomeRunMode = "--skip-fe --draw-frames 390-600 --frames 520 --screenshot-every 5";

// The stretch of the sound (seconds) rendered through the menu's modal run,
// from the engine trace (--trace-engines): the main loop stands still
// through it, so the audio frames its frames count jump across it.
std::pair<double, double> ModalRunSeconds(const std::string& log) {
    std::pair<double, double> run{0.0, 0.0};
    unsigned long long previous = 0, widest = 0;
    for (size_t at = 0; (at = log.find("engines: frame ", at)) != std::string::npos; ++at) {
        long frame = 0;
        unsigned long long audio = 0;
        if (std::sscanf(log.c_str() + at, "engines: frame %ld audio %llu", &frame, &audio) != 2) continue;
        if (previous && audio - previous > widest) {
            widest = audio - previous;
            run = {double(previous) * 96.0 / 32000.0, double(audio) * 96.0 / 32000.0};
        }
        previous = audio;
    }
    return run;
}

TEST(HomeMenuRun, HomeShowsTheDimmedWallpaperAndThreeButtonsAndResumeReturnsToTheRace) {
    const std::string wav = std::string(KL_WORK_DIR) + "/home_menu_resume.wav";
    const std::string audio = "--trace-engines --audio-out " + wav;
    const HomeRun run = RunWithScript("resume", KL_HOME_RESUME_PAD, audio.c_str(), kHomeRunMode);
    ASSERT_EQ(run.mStatus, 0) << run.mLog;
    EXPECT_EQ(LastFrame(run.mLog), 520) << "the race runs on to its last frame";
    size_t first = run.mShots.size(), last = 0;
    for (size_t i = 0; i < run.mShots.size(); ++i) {
        Shot s;
        ASSERT_TRUE(GxReadPng(run.mShots[i].c_str(), s.mRgba, s.mWidth, s.mHeight)) << run.mShots[i];
        ASSERT_EQ(s.mWidth, 640u);
        if (!ShowsTheMenu(s)) continue;
        EXPECT_EQ(SelectedButton(s), 0) << run.mShots[i] << ": resume is selected";
        for (int b = 0; b < 3; ++b) EXPECT_GT(LabelPixels(s, b), 30) << run.mShots[i] << ": button " << b << "'s label";
        // The wallpaper's mask shades its outer eighth: darker near the top
        // than between the title and the first button.
        EXPECT_LT(RowMax(s, 22) * 4, RowMax(s, 110) * 3) << run.mShots[i] << ": the mask over the wallpaper's edge";
        first = std::min(first, i);
        last = i;
    }
    ASSERT_LT(first, run.mShots.size()) << "no screenshot shows the menu";
    EXPECT_GE(last - first + 1, 4u) << "the menu stays up until A, over several screenshots";
    Shot after;
    ASSERT_TRUE(GxReadPng(run.mShots.back().c_str(), after.mRgba, after.mWidth, after.mHeight));
    EXPECT_FALSE(ShowsTheMenu(after));
    EXPECT_GT(after.Luma(40, 60), 120) << "the race's sky again where the wallpaper was";
    // Resume's tone starts on the A, the modal run's last frame, and sounds
    // for its 50 ms as the wallpaper fades out; nothing moved, so no move tone.
    const std::vector<double> sound = ReadHomeWav(wav);
    const auto [from, to] = ModalRunSeconds(run.mLog);
    ASSERT_GT(to - from, 0.3) << "the modal run's sound, some 40 frames of it";
    const std::vector<double> resume = HomeToneWindows(sound, kResumeToneHz);
    ASSERT_FALSE(resume.empty()) << "resume's tone is heard";
    // The modal run's end is read at the next main-loop frame's end, a 60th of a second on.
    EXPECT_GE(resume.front(), to - 0.04) << "from the modal run's end at " << to << " s";
    EXPECT_LE(resume.front(), to) << "from the modal run's end at " << to << " s";
    EXPECT_LE(resume.back(), to + 0.06) << "for the tone's 50 ms";
    const std::vector<double> move = HomeToneWindows(sound, kMoveToneHz);
    EXPECT_TRUE(move.empty()) << "a move tone at " << move.front() << " s";
}

TEST(HomeMenuRun, ChoosingQuitEndsTheRunThereWithStatusZero) {
    const std::string wav = std::string(KL_WORK_DIR) + "/home_menu_quit.wav";
    const std::string audio = "--trace-engines --audio-out " + wav;
    const HomeRun run = RunWithScript("quit", KL_HOME_QUIT_PAD, audio.c_str(), kHomeRunMode);
    EXPECT_EQ(run.mStatus, 0) << run.mLog;
    const int frames = LastFrame(run.mLog);
    EXPECT_GT(frames, 400) << "after the HOME of frame 400";
    EXPECT_LT(frames, 520) << "before the run's last frame";
    bool quitSelected = false;
    for (const std::string& path : run.mShots) {
        Shot s;
        ASSERT_TRUE(GxReadPng(path.c_str(), s.mRgba, s.mWidth, s.mHeight)) << path;
        quitSelected = quitSelected || (ShowsTheMenu(s) && SelectedButton(s) == 1);
    }
    EXPECT_TRUE(quitSelected) << "a screenshot shows the menu with quit selected";
    // The move tone on the DOWN of frame 430, a modal frame: heard while the menu is up.
    const auto [from, to] = ModalRunSeconds(run.mLog);
    ASSERT_GT(to - from, 0.3) << "the modal run's sound, some 40 frames of it";
    const std::vector<double> move = HomeToneWindows(ReadHomeWav(wav), kMoveToneHz);
    ASSERT_FALSE(move.empty()) << "the move tone is heard";
    EXPECT_GE(move.front(), from) << "in the modal run, " << from << " to " << to << " s";
    EXPECT_LE(move.back() + 0.01, to);
    EXPECT_LE(move.back() - move.front(), 0.06) << "one tone of 50 ms";
}

std::string ReadLog(const std::string& path) {
    std::ifstream log(path);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

TEST(HomeMenuRun, ACaptureThroughAHomeMenuVisitReplaysBitExactly) {
    const std::string dir = std::string(KL_WORK_DIR) + "/home_menu_replay";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    const std::string run = std::string(KL_KERBLINE) + " --save " + dir + "/save --no-display ";
    const std::string capture = run + "--skip-fe --pad-script " + KL_HOME_RESUME_PAD + " --frames 520 --capture " + dir +
                                "/visit.jlg > " + dir + "/capture.log 2>&1";
    ASSERT_EQ(std::system(capture.c_str()), 0) << ReadLog(dir + "/capture.log");
    const std::string replay = run + "--replay " + dir + "/visit.jlg > " + dir + "/replay.log 2>&1";
    ASSERT_EQ(std::system(replay.c_str()), 0) << ReadLog(dir + "/replay.log");
    const std::string captured = ReadLog(dir + "/capture.log"), replayed = ReadLog(dir + "/replay.log");
    std::smatch a, b;
    const std::regex state("frames: 520;[^\n]*state: 0x[0-9a-f]+");
    ASSERT_TRUE(std::regex_search(captured, a, state)) << captured;
    ASSERT_TRUE(std::regex_search(replayed, b, state)) << replayed;
    EXPECT_EQ(a.str(), b.str()) << "the same frames, clock and simulation state";
    EXPECT_NE(replayed.find("replay: ran to its end after 520 frames"), std::string::npos) << replayed;
}

// The notice: white text in the middle of a black screen.
bool ShowsTheNotice(const Shot& s) {
    for (auto [x, y] : {std::pair<u32, u32>{4, 4}, {635, 20}, {4, 470}, {635, 470}})
        if (s.Luma(x, y) != 0) return false;
    int lit = 0;
    for (u32 y = 100; y < 380; ++y)
        for (u32 x = 0; x < 640; x += 2) lit += s.Luma(x, y) > 200;
    return lit > 2000;
}

TEST(BootNoticeRun, TheNoticeShowsBeforeTheRaceAndEndsOnTheScriptsButton) {
    // Drawn through the notice and a little past the latest end checked
    // (200), so that the shots keep their places 5 frames apart, and for the
    // last shots, of the race: the notice's retraces and the race's loading
    // make the 520 frames some 697 shown.
    const HomeRun run = RunWithScript("boot_notice", KL_BOOT_NOTICE_PAD, "--set ShowStrapNotice=1",
                                      "--skip-fe --draw-frames 1-210,680-800 --frames 520 --screenshot-every 5");
    ASSERT_EQ(run.mStatus, 0) << run.mLog;
    int first = -1, last = -1;
    for (size_t i = 0; i < run.mShots.size(); ++i) {
        Shot s;
        ASSERT_TRUE(GxReadPng(run.mShots[i].c_str(), s.mRgba, s.mWidth, s.mHeight)) << run.mShots[i];
        if (!ShowsTheNotice(s)) continue;
        if (first < 0) first = int(i);
        last = int(i);
    }
    ASSERT_GE(first, 0) << "no screenshot shows the notice";
    // Screenshots are 5 frames apart: 60 dark retraces first, and the A of
    // frame 160 ends it (by itself it would stay 20 s, 1200 frames).
    EXPECT_GE((first + 1) * 5, 60);
    EXPECT_GE((last + 1) * 5, 140) << "held until the button";
    EXPECT_LE((last + 1) * 5, 200) << "ended by the button";
    Shot after;
    ASSERT_TRUE(GxReadPng(run.mShots.back().c_str(), after.mRgba, after.mWidth, after.mHeight));
    EXPECT_GT(after.Luma(40, 60), 120) << "the race's sky at the end";
}

// The front end's notice: the text across the middle over black and the
// logo in the bottom right corner (its yellow stripes on red).
bool ShowsTheFrontEndsNotice(const Shot& s) {
    int lit = 0, logo = 0;
    for (u32 y = 100; y < 380; ++y)
        for (u32 x = 40; x < 600; x += 2) lit += s.Luma(x, y) > 200;
    for (u32 y = 400; y < 432; ++y)
        for (u32 x = 515; x < 580; ++x) logo += s.At(x, y)[0] > 200 && s.At(x, y)[1] > 150 && s.At(x, y)[2] < 80;
    return lit > 1000 && logo > 100 && s.Luma(320, 40) < 10 && s.Luma(320, 440) < 10;
}
bool ShowsTheSplash(const Shot& s) {
    const u8* c = s.At(100, 100);
    return c[0] == 20 && c[1] == 30 && c[2] == 70;
}
// The splash's press-start prompt: its orange bar below the middle.
bool ShowsThePrompt(const Shot& s) {
    const u8* c = s.At(320, 390);
    return std::abs(c[0] - 230) <= 8 && std::abs(c[1] - 140) <= 8 && std::abs(c[2] - 30) <= 8;
}

// Into the front end with both notices on: the boot notice, ended by the
// script's button, then the front end's notice over black, which an A in its
// first second leaves up and a later one ends; the boot flow pops it and goes
// on to the splash, whose prompt shows 4 s (200 fields) on. Screenshots
// every 10 frames: the A of frame 300 ends the notice.
TEST(BootNoticeRun, TheFrontEndsNoticeFollowsTheBootNoticeAndLeavesOnALaterAccept) {
    const std::string mode = "--frames 600 --trace-fe --draw-frames " + PicturesEvery(10, 10, 780) + " --screenshot-every 10";
    const HomeRun run = RunWithScript("fe_notice", KL_FE_NOTICE_PAD, "--set ShowStrapNotice=1", mode.c_str());
    ASSERT_EQ(run.mStatus, 0) << run.mLog;
    EXPECT_TRUE(std::regex_search(run.mLog, std::regex("fe: push FeStrapScreen_Rev.fng 18\nfe: pop 1\n(.*\n)*fe: push Splash.fng 17\n")))
        << run.mLog;
    int bootNotice = -1, feFirst = -1, feLast = -1, splash = -1, prompt = -1;
    for (const std::string& path : run.mShots) {
        Shot s;
        ASSERT_TRUE(GxReadPng(path.c_str(), s.mRgba, s.mWidth, s.mHeight)) << path;
        const int frame = std::stoi(path.substr(path.size() - 10, 6));
        if (ShowsTheNotice(s)) bootNotice = frame;
        if (ShowsTheFrontEndsNotice(s)) {
            if (feFirst < 0) feFirst = frame;
            feLast = frame;
        }
        if (splash < 0 && ShowsTheSplash(s)) splash = frame;
        if (prompt < 0 && splash > 0 && ShowsThePrompt(s)) prompt = frame;
    }
    ASSERT_GT(bootNotice, 0) << "no screenshot shows the boot notice";
    ASSERT_GT(feFirst, 0) << "no screenshot shows the front end's notice";
    EXPECT_GT(feFirst, bootNotice) << "the front end's notice after the boot notice";
    EXPECT_LE(feFirst, 230) << "up before the first A";
    EXPECT_GE(feLast, 290) << "the A of frame 230, in its first second, leaves it up";
    EXPECT_LT(feLast, 320) << "the A of frame 300 ends it";
    EXPECT_GT(splash, feLast) << "the splash follows";
    ASSERT_GT(prompt, 0) << "no screenshot shows the splash's prompt";
    EXPECT_GE(prompt - splash, 180) << "the prompt 4 s after the splash came up (3.6 s at least, shots 10 frames apart)";
    EXPECT_LE(prompt - splash, 230);
}

// Captures through the notices replay bit-exactly: the button that ends the
// boot notice passes through the input log, and the setting comes from it
// before the notice starts. Into the race, and into the front end with its
// own notice too.
TEST(BootNoticeRun, ACaptureThroughTheNoticesReplaysBitExactly) {
    struct Case {
        const char* mName;
        const char* mRun;
        const char* mFrames;
    };
    const Case cases[] = {{"race", "--skip-fe --pad-script " KL_BOOT_NOTICE_PAD, "300"},
                          {"front_end", "--pad-script " KL_FE_NOTICE_PAD, "600"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const std::string dir = std::string(KL_WORK_DIR) + "/notice_replay_" + c.mName;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/save");
        std::filesystem::create_directories(dir + "/save_replay");
        const std::string capture = std::string(KL_KERBLINE) + " --save " + dir + "/save --no-display --set ShowStrapNotice=1 " +
                                    c.mRun + " --frames " + c.mFrames + " --capture " + dir + "/run.jlg > " + dir +
                                    "/capture.log 2>&1";
        ASSERT_EQ(std::system(capture.c_str()), 0) << ReadLog(dir + "/capture.log");
        const std::string replay = std::string(KL_KERBLINE) + " --save " + dir + "/save_replay --no-display --replay " + dir +
                                   "/run.jlg > " + dir + "/replay.log 2>&1";
        ASSERT_EQ(std::system(replay.c_str()), 0) << ReadLog(dir + "/replay.log");
        const std::string captured = ReadLog(dir + "/capture.log"), replayed = ReadLog(dir + "/replay.log");
        std::smatch a, b;
        const std::regex state(std::string("frames: ") + c.mFrames + ";[^\n]*state: 0x[0-9a-f]+");
        ASSERT_TRUE(std::regex_search(captured, a, state)) << captured;
        ASSERT_TRUE(std::regex_search(replayed, b, state)) << replayed;
        EXPECT_EQ(a.str(), b.str()) << "the same frames, clock and simulation state";
        EXPECT_NE(replayed.find(std::string("replay: ran to its end after ") + c.mFrames + " frames"), std::string::npos)
            << replayed;
    }
}

bool Near(const u8* c, int r, int g, int b) {
    return std::abs(c[0] - r) <= 8 && std::abs(c[1] - g) <= 8 && std::abs(c[2] - b) <= 8;
}
// The main menu's four rows (centres at x 270, y 130 + 36 n), the first highlighted.
bool ShowsTheMenusFourRows(const Shot& s) {
    if (!Near(s.At(270, 130), 230, 140, 30)) return false;
    for (u32 n = 1; n < 4; ++n)
        if (!Near(s.At(270, 130 + 36 * n), 70, 70, 80)) return false;
    return true;
}

// The front end's walk with both notices on, from an empty save into the new
// career's opening race (fe_notices_walk.pad): the boot notice, the front
// end's notice, the splash and its prompt, the main menu's four rows
// (screenshots of the stretches drawn), then the career's new career: the
// front end unloads and the opening race loads and runs. Its capture replays
// in step.
TEST(BootNoticeRun, TheWalkShowsBothNoticesTheSplashAndTheMenuThenTheOpeningRaceRuns) {
    const std::string dir = std::string(KL_WORK_DIR) + "/home_menu_walk";
    const std::string mode = "--frames 3400 --trace-fe --draw-frames " + PicturesEvery(10, 110, 330) + "," +
                             PicturesEvery(10, 440, 750) + ",2800-2860 --capture " + dir + "/run.jlg --screenshot-every 10";
    const HomeRun run = RunWithScript("walk", KL_FE_NOTICES_WALK_PAD, "--set ShowStrapNotice=1", mode.c_str());
    ASSERT_EQ(run.mStatus, 0) << run.mLog;
    size_t at = 0;
    for (const char* line : {"fe: push FeStrapScreen_Rev.fng 18\n", "fe: push Splash.fng 17\n", "fe: push FeMainMenu.fng 2\n",
                             "fe: FEMainStateManager state 4\n", "game flow: UnloadingFrontEnd\n",
                             "game flow: FinishedGameLoading\n", "script: race script: go\n"}) {
        at = run.mLog.find(line, at);
        ASSERT_NE(at, std::string::npos) << "no " << line << "in order in\n" << run.mLog;
    }
    int bootNotice = -1, feNotice = -1, splash = -1, prompt = -1, menu = -1;
    for (const std::string& path : run.mShots) {
        Shot s;
        ASSERT_TRUE(GxReadPng(path.c_str(), s.mRgba, s.mWidth, s.mHeight)) << path;
        const int frame = std::stoi(path.substr(path.size() - 10, 6));
        if (bootNotice < 0 && ShowsTheNotice(s)) bootNotice = frame;
        if (feNotice < 0 && ShowsTheFrontEndsNotice(s)) feNotice = frame;
        if (splash < 0 && ShowsTheSplash(s)) splash = frame;
        if (prompt < 0 && splash > 0 && ShowsThePrompt(s)) prompt = frame;
        if (menu < 0 && ShowsTheMenusFourRows(s)) menu = frame;
    }
    EXPECT_GT(bootNotice, 0) << "the boot notice";
    EXPECT_GT(feNotice, bootNotice) << "the front end's notice after it";
    EXPECT_GT(splash, feNotice) << "the splash";
    EXPECT_GE(prompt - splash, 180) << "its prompt 4 s on";
    EXPECT_GT(menu, prompt) << "the main menu's four rows, the first highlighted";
    const std::string replay = std::string(KL_KERBLINE) + " --save " + dir + "/save_replay --no-display --replay " + dir +
                               "/run.jlg > " + dir + "/replay.log 2>&1";
    std::filesystem::create_directories(dir + "/save_replay");
    ASSERT_EQ(std::system(replay.c_str()), 0) << ReadLog(dir + "/replay.log");
    std::smatch a, b;
    const std::regex state("frames: 3400;[^\\n]*state: 0x[0-9a-f]+");
    const std::string replayed = ReadLog(dir + "/replay.log");
    ASSERT_TRUE(std::regex_search(run.mLog, a, state)) << run.mLog;
    ASSERT_TRUE(std::regex_search(replayed, b, state)) << replayed;
    EXPECT_EQ(a.str(), b.str()) << "the walk's capture replays in step";
}

} // namespace
