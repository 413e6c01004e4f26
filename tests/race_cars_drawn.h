// What the drawn six-car race's capture test and its replay tests share: the
// run they measure, where the capture is kept and how its pictures are read.
#pragma once
#include "platform/gx/gx_png.h"
#include "platform/os_types.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kltest::cars_drawn {

constexpr u32 kFrames = 1200;
constexpr u32 kShotEvery = 50; // the capture's screenshots
constexpr u32 kShots[] = {300, 600, 900, 1200}; // the pictures a replay draws again, bit for bit
constexpr u32 kWidth = 640, kHeight = 480;

// The frames drawn: each screenshot's and the ten before it, the rest run
// undrawn. A picture drawn after an undrawn stretch differs from a wholly drawn
// run's by a few levels where an effect reads earlier frames, so the headless
// replay draws the same frames as the capture to give its pictures bit for bit.
inline std::string DrawnFrames() {
    std::string ranges;
    for (u32 frame = kShotEvery; frame <= kFrames; frame += kShotEvery)
        ranges += (ranges.empty() ? "" : ",") + std::to_string(frame - 10) + "-" + std::to_string(frame);
    return ranges;
}

// The capture test's run: its log (race.log), screenshots (shots/) and input log (race.jlg).
inline std::string CaptureDir() { return std::string(KL_WORK_DIR) + "/race_cars_drawn_capture"; }

inline std::string ShotName(u32 frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06u.png", frame);
    return name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Picture {
    std::vector<u8> mRgba;
    const u8* At(int x, int y) const { return &mRgba[(size_t(y) * kWidth + x) * 4]; }
};

inline bool ReadPicture(const std::string& path, Picture& out) {
    u32 w = 0, h = 0;
    return GxReadPng(path.c_str(), out.mRgba, w, h) && w == kWidth && h == kHeight;
}

// kerbline with `args`, saving under dir/save, its output into `log`.
inline std::string Kerbline(const std::string& dir, const std::string& args, const std::string& log) {
    return std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir + "/save " + args + " > " + log + " 2>&1";
}

// The closing line a run prints: frames, time, seed and final state.
inline std::string Summary(const std::string& log) {
    std::smatch m;
    const std::regex summary("frames: [0-9]+; (wall|virtual)-clock time: [^\n]*");
    return std::regex_search(log, m, summary) ? m.str() : std::string();
}

} // namespace kltest::cars_drawn
