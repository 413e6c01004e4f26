// Drawn headless runs that more than one test reads, each checking something
// else in the same pictures: a run is made once, by the ctest fixture that
// tests/drawn_run.cmake runs before its readers, or, when a test binary runs
// on its own, by the first test that finds it missing or older than kerbline
// and the sample disc. The runs' arguments are set once, in tests/CMakeLists.txt.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace kltest::drawn {

// Made after a run has ended well: a run that failed or was cut short leaves none.
constexpr const char* kDoneName = "done";

inline bool IsFresh(const std::filesystem::path& done) {
    std::error_code ec;
    const auto made = std::filesystem::last_write_time(done, ec);
    if (ec) return false;
    for (const char* input : {KL_KERBLINE, KL_SAMPLE_DISC "/SAMPLE.TXT"}) {
        const auto built = std::filesystem::last_write_time(input, ec);
        if (ec || built > made) return false;
    }
    return true;
}

// The folder of the shared run `name` (its pictures in shots/, its output in
// run.log), made with kerbline `args` if it is not there yet.
inline std::string SharedRun(const std::string& name, const std::string& args) {
    const std::string dir = std::string(KL_DRAWN_RUNS_DIR) + "/" + name;
    if (IsFresh(dir + "/" + kDoneName)) return dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir + "/save " + args +
                            " " + dir + "/shots > " + dir + "/run.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    if (!testing::Test::HasFailure()) std::ofstream(dir + "/" + kDoneName) << "made by a test\n";
    return dir;
}

} // namespace kltest::drawn
