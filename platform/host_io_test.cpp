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

// Runs the path-based file calls against real temporary directories and against the memory mode.
// One helper holds the append, read and truncate sequence, so both back ends must give the same
// answers. The disc refusal and failed rename tests swap in a report sink that collects text in
// this string, then put the old sink back. Memory mode, the sink and the disc root belong to the
// whole process, so a change to them can reach later tests.
std::string sHostIoReport;
void CaptureHostIoReport(const char* text) { sHostIoReport += text; }

// The same sequence of calls on either back end.
void AppendReadTruncate(const std::string& path) {
    // The file must not exist yet, so callers pass a fresh path.
    EXPECT_EQ(PlatformHostIOSize(path.c_str()), -1);
    ASSERT_TRUE(PlatformHostIOAppend(path.c_str(), "abc", 3));
    ASSERT_TRUE(PlatformHostIOAppend(path.c_str(), "defg", 4));
    EXPECT_EQ(PlatformHostIOSize(path.c_str()), 7);
    char buf[8] = {};
    // The two appends make "abcdefg"; four bytes from offset 2 are "cdef".
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 2, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 5, buf, 8), 2); // short at the end
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 7, buf, 8), 0);
    // Far past the end is still 0, not -1, which is kept for files that cannot be read.
    EXPECT_EQ(PlatformHostIORead(path.c_str(), 100, buf, 8), 0);
    ASSERT_TRUE(PlatformHostIOTruncate(path.c_str()));
    EXPECT_EQ(PlatformHostIOSize(path.c_str()), 0);
}

} // namespace

TEST(PlatformHostIO, FilesOnTheHost) {
    // The process id keeps test runs going on at the same time apart, and the removal clears what
    // an earlier run with the same id left.
    fs::path dir = fs::temp_directory_path() / ("kl_hostio_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    AppendReadTruncate((dir / "log.jlg").string());
    fs::remove_all(dir);
}

TEST(PlatformHostIO, FilesInMemory) {
    PlatformHostIOUseMemory(true);
    AppendReadTruncate("CaptureJoylog.jlg");
    // Reached even when an ASSERT in the helper fails, because that returns from the helper alone.
    PlatformHostIOUseMemory(false);
}

TEST(PlatformHostIO, RefusesPathsInsideTheDisc) {
    fs::path dir = fs::temp_directory_path() / ("kl_hostio_disc_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "disc");
    char err[256];
    // The directory has to exist first, since setting the root checks it. The root stays set after
    // this test; the other tests use directories outside it.
    ASSERT_TRUE(PlatformDiscSetRoot((dir / "disc").c_str(), err, sizeof(err))) << err;
    PlatformReportSink old = PlatformSetReportSink(CaptureHostIoReport);
    sHostIoReport.clear();
    std::string inside = (dir / "disc" / "x.jlg").string();
    EXPECT_FALSE(PlatformHostIOAppend(inside.c_str(), "a", 1));
    EXPECT_FALSE(PlatformHostIOTruncate(inside.c_str()));
    EXPECT_NE(sHostIoReport.find("read-only disc"), std::string::npos) << sHostIoReport;
    // The refusal comes before the open that would create the file, so nothing may appear on the
    // disc.
    EXPECT_FALSE(fs::exists(inside));
    // Beside the disc is fine.
    EXPECT_TRUE(PlatformHostIOAppend((dir / "x.jlg").c_str(), "a", 1));
    PlatformSetReportSink(old);
    fs::remove_all(dir);
}

// Two paths are one file when a link, a symlink or a "./" reaches it; a
// rename replaces the target whole.
TEST(PlatformHostIO, IdentityFollowsLinksAndRenameReplaces) {
    fs::path dir = fs::temp_directory_path() / ("kl_hostio_id_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const std::string log = (dir / "log.jlg").string();
    ASSERT_TRUE(PlatformHostIOAppend(log.c_str(), "abc", 3));
    fs::create_hard_link(log, dir / "hard.jlg");
    fs::create_symlink(log, dir / "soft.jlg");
    // Same bytes as the log but a file of its own: identity must not depend on contents.
    ASSERT_TRUE(PlatformHostIOAppend((dir / "other.jlg").c_str(), "abc", 3));
    PlatformHostIOFileId id, other;
    ASSERT_TRUE(PlatformHostIOIdentify(log.c_str(), &id));
    // The last path goes through "sub" and back, so that directory has to exist for it to resolve.
    for (const fs::path& same : {dir / "hard.jlg", dir / "soft.jlg", dir / "sub" / ".." / "log.jlg"}) {
        ASSERT_TRUE(PlatformHostIOIdentify(same.c_str(), &other)) << same;
        EXPECT_EQ(other, id) << same;
    }
    ASSERT_TRUE(PlatformHostIOIdentify((dir / "other.jlg").c_str(), &other));
    EXPECT_NE(other, id);
    EXPECT_FALSE(PlatformHostIOIdentify((dir / "missing.jlg").c_str(), &other));

    ASSERT_TRUE(PlatformHostIOAppend((dir / "log.jlg.new").c_str(), "defg", 4));
    ASSERT_TRUE(PlatformHostIORename((dir / "log.jlg.new").c_str(), log.c_str()));
    // The target now has the 4 bytes of "defg" instead of the 3 of "abc", and the source name is
    // gone.
    EXPECT_EQ(PlatformHostIOSize(log.c_str()), 4);
    EXPECT_EQ(PlatformHostIOSize((dir / "log.jlg.new").c_str()), -1);
    EXPECT_EQ(PlatformHostIOSize((dir / "hard.jlg").c_str()), 3); // the old file lives on under its other name
    PlatformReportSink old = PlatformSetReportSink(CaptureHostIoReport);
    sHostIoReport.clear();
    // The source was moved away by the first rename, so this one must fail and name the missing
    // file in its report.
    EXPECT_FALSE(PlatformHostIORename((dir / "log.jlg.new").c_str(), log.c_str()));
    EXPECT_NE(sHostIoReport.find("log.jlg.new"), std::string::npos) << sHostIoReport;
    PlatformSetReportSink(old);
    fs::remove_all(dir);
}
