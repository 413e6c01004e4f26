// The drawn six-car race's capture (made by race_cars_drawn_test, which ctest
// runs first) replayed headless and in a window: each is the captured run to
// its end, and the headless replay, drawing the frames the capture drew, draws
// the captured run's pictures bit for bit. The two replays run side by side.
#include "tests/race_cars_drawn.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace kltest::cars_drawn;

class RaceCarsDrawnReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        mCapture = CaptureDir();
        mCaptured = Summary(ReadFile(mCapture + "/race.log"));
        ASSERT_TRUE(std::filesystem::exists(mCapture + "/race.jlg") && !mCaptured.empty())
            << "no finished capture in " << mCapture << " (race_cars_drawn_test makes it)";
        // Each test its own directory: they run side by side.
        mDir = std::string(KL_WORK_DIR) + "/race_cars_drawn_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
    }
    std::string mCapture, mCaptured, mDir;
};

TEST_F(RaceCarsDrawnReplay, HeadlessDrawsTheCapturedPicturesBitForBit) {
    const std::string log = mDir + "/replay.log";
    const std::string replay =
        Kerbline(mDir, "--headless --draw-frames " + DrawnFrames() + " --replay " + mCapture + "/race.jlg --screenshot-every 300 " +
                           mDir + "/shots",
                 log);
    ASSERT_EQ(std::system(replay.c_str()), 0) << replay;
    const std::string replayed = ReadFile(log);
    EXPECT_NE(replayed.find("replay: ran to its end after " + std::to_string(kFrames) + " frames"), std::string::npos)
        << replayed;
    EXPECT_EQ(Summary(replayed), mCaptured);
    for (u32 frame : kShots) {
        Picture captured, again;
        ASSERT_TRUE(ReadPicture(mCapture + "/shots/" + ShotName(frame), captured)) << ShotName(frame);
        ASSERT_TRUE(ReadPicture(mDir + "/shots/" + ShotName(frame), again)) << ShotName(frame);
        EXPECT_TRUE(again.mRgba == captured.mRgba) << ShotName(frame) << " differs in the replay";
    }
}

// In a window (a virtual X server): paced by the field rate, yet the same run.
// It draws the frames the capture drew; the window shows each drawn picture
// again at the retraces between.
TEST_F(RaceCarsDrawnReplay, InAWindowIsTheSameRun) {
#ifndef KL_XVFB_RUN
    GTEST_SKIP() << "no virtual X server here";
#else
    const std::string log = mDir + "/window.log";
    const std::string window = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 ") + KL_XVFB_RUN +
                               " -a -s '-screen 0 800x600x24' " + KL_KERBLINE + " --save " + mDir + "/save --draw-frames " + DrawnFrames() + " --replay " +
                               mCapture + "/race.jlg > " + log + " 2>&1";
    ASSERT_EQ(std::system(window.c_str()), 0) << window;
    const std::string windowed = ReadFile(log);
    EXPECT_NE(windowed.find("display: window"), std::string::npos) << windowed;
    EXPECT_NE(windowed.find("replay: ran to its end after " + std::to_string(kFrames) + " frames"), std::string::npos)
        << windowed;
    EXPECT_EQ(Summary(windowed), mCaptured);
#endif
}

} // namespace
