// Host files by path: appends, offset reads, sizes and emptying, on real
// files and in the memory mode; paths inside the disc are refused.
#include "platform/host_disc.h"
#include "platform/host_io.h"
#include "platform/os_report.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string sReport;
void Capture(const char* text) { sReport += text; }

// The same sequence of calls on either back end.
void AppendReadTruncate(const std::string& path) {
    EXPECT_EQ(PlatformHostIOSize(path.c_str()), -1);
    ASSERT_TRUE(PlatformHostIOAppend(path.c_str(), "abc", 3));
    ASSERT_TRUE(PlatformHostIOAppend(path.c_str(), "defg", 4));
    EXPECT_EQ(PlatformHostIOSize(path.c_str()), 7);
    char buf[8] = {};
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 2, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 5, buf, 8), 2); // short at the end
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 7, buf, 8), 0);
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 100, buf, 8), 0);
    ASSERT_TRUE(PlatformHostIOTruncate(path.c_str()));
    EXPECT_EQ(PlatformHostIOSize(path.c_str()), 0);
}

} // namespace

TEST(PlatformHostIO, FilesOnTheHost) {
    fs::path dir = fs::temp_directory_path() / ("kl_hostio_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    AppendReadTruncate((dir / "log.jlg").string());
    fs::remove_all(dir);
}

TEST(PlatformHostIO, FilesInMemory) {
    PlatformHostIOUseMemory(true);
    AppendReadTruncate("CaptureJoylog.jlg");
    PlatformHostIOUseMemory(false);
}

TEST(PlatformHostIO, RefusesPathsInsideTheDisc) {
    fs::path dir = fs::temp_directory_path() / ("kl_hostio_disc_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "disc");
    char err[256];
    ASSERT_TRUE(PlatformDiscSetRoot((dir / "disc").c_str(), err, sizeof(err))) << err;
    PlatformReportSink old = PlatformSetReportSink(Capture);
    sReport.clear();
    std::string inside = (dir / "disc" / "x.jlg").string();
    EXPECT_FALSE(PlatformHostIOAppend(inside.c_str(), "a", 1));
    EXPECT_FALSE(PlatformHostIOTruncate(inside.c_str()));
    EXPECT_NE(sReport.find("read-only disc"), std::string::npos) << sReport;
    EXPECT_FALSE(fs::exists(inside));
    // Beside the disc is fine.
    EXPECT_TRUE(PlatformHostIOAppend((dir / "x.jlg").c_str(), "a", 1));
    PlatformSetReportSink(old);
    fs::remove_all(dir);
}
