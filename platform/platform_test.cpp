// The arena mappings, the virtual clock, the panic hook, the host libraries' messages and the restart.
#include "platform/host_disc.h"
#include "platform/host_lock.h"
#include "platform/host_messages.h"
#include "platform/os_arena.h"
#include "platform/os_power.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(PlatformArena, MapsBothArenasBelow4GB) {
    PlatformArenaConfig cfg;
    cfg.mMem1Size = 1 << 20;
    cfg.mMem2Size = 2 << 20;
    ASSERT_TRUE(PlatformArenaInit(cfg));
    auto lo1 = reinterpret_cast<uintptr_t>(OSGetArenaLo());
    auto hi2 = reinterpret_cast<uintptr_t>(OSGetMEM2ArenaHi());
    EXPECT_EQ(lo1, cfg.mMem1Base);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetArenaHi()) - lo1, cfg.mMem1Size);
    EXPECT_LE(hi2, 0xFFFFFFFFu);
    // The memory is usable at both ends.
    static_cast<unsigned char*>(OSGetArenaLo())[0] = 1;
    static_cast<unsigned char*>(OSGetMEM2ArenaHi())[-1] = 2;
    // Remapping with new sizes works (tests shrink the arenas).
    cfg.mMem1Size = 4 << 20;
    ASSERT_TRUE(PlatformArenaInit(cfg));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OSGetArenaHi()) - lo1, cfg.mMem1Size);
    EXPECT_EQ(static_cast<unsigned char*>(OSGetArenaLo())[0], 0);
}

TEST(PlatformArena, OsHeapAllocatesAlignedBlocks) {
    PlatformArenaConfig cfg;
    cfg.mMem1Size = 1 << 20;
    ASSERT_TRUE(PlatformArenaInit(cfg));
    void* lo = OSInitAlloc(OSGetArenaLo(), OSGetArenaHi(), 1);
    OSHeapHandle h = OSCreateHeap(lo, OSGetArenaHi());
    ASSERT_EQ(h, 0);
    u32 before = OSCheckHeap(h);
    void* a = OSAllocFromHeap(h, 100);
    void* b = OSAllocFromHeap(h, 1000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
    EXPECT_EQ(OSAllocFromHeap(h, 2u << 20), nullptr);
    EXPECT_LT(OSCheckHeap(h), before);
}

namespace {
OSTime sSeen = 0;
void Listen(OSTime now, void*) { sSeen = now; }
} // namespace

TEST(PlatformClock, VirtualClockMovesOnlyWhenAdvanced) {
    PlatformClockUseVirtual(true, 1000);
    EXPECT_EQ(OSGetTime(), 1000);
    PlatformClockAddListener(Listen, nullptr);
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(OSGetTime(), 1000 + static_cast<OSTime>(OS_TIMER_CLOCK));
    EXPECT_EQ(sSeen, OSGetTime());
    PlatformClockRemoveListener(Listen, nullptr);
    // The tick is the low 32 bits of the time base.
    PlatformClockUseVirtual(true, (OSTime(1) << 32) + 5);
    EXPECT_EQ(OSGetTick(), 5u);
    PlatformClockUseVirtual(false);
    OSTime a = OSGetTime();
    EXPECT_GE(OSGetTime(), a);
}

TEST(PlatformReportDeathTest, PanicStopsWithItsMessageAndTheStopStatus) {
    EXPECT_EXIT(OSPanic("here.cpp", 12, "heap %s exhausted", "Main Pool"),
                ::testing::ExitedWithCode(kPlatformStopExitStatus), "here.cpp:12: heap Main Pool exhausted");
    // For a debugger the stop can abort instead.
    EXPECT_EXIT(
        {
            PlatformStopAborts(true);
            OSPanic("here.cpp", 13, "stop");
        },
        ::testing::KilledBySignal(SIGABRT), "here.cpp:13: stop");
}

TEST(PlatformReport, StopsNameSourceFilesRelativeToTheTree) {
    const std::string here = std::string(KL_TEST_SOURCE_ROOT) + "/main/flow/region_loading.cpp";
    const struct {
        const char* mFile;
        const char* mName;
    } kCases[] = {
        {here.c_str(), "main/flow/region_loading.cpp"},          // the tree's absolute path
        {"../../main/flow/region_loading.cpp", "main/flow/region_loading.cpp"}, // from a build directory
        {"./platform/dvd.cpp", "platform/dvd.cpp"},
        {"platform/dvd.cpp", "platform/dvd.cpp"},
        {"/usr/include/c++/12/bits/vector.tcc", "/usr/include/c++/12/bits/vector.tcc"}, // outside the tree: as it is
        {nullptr, "?"},
    };
    for (const auto& c : kCases) EXPECT_STREQ(PlatformSourceName(c.mFile), c.mName) << (c.mFile ? c.mFile : "null");
    EXPECT_STREQ(PlatformSourceName(__FILE__), "platform/platform_test.cpp");
}

namespace {
std::string sHostReport;
void KeepHostReport(const char* text) { sHostReport += text; }
} // namespace

// What a library writes to stderr inside a quiet scope never reaches the
// console; traced, it is reported line by line once the scope closes.
TEST(PlatformHostMessages, AreKeptOffTheConsoleUnlessTraced) {
    for (bool trace : {false, true}) {
        sHostReport.clear();
        PlatformReportSink old = PlatformSetReportSink(&KeepHostReport);
        PlatformTraceHostMessages(trace);
        ::testing::internal::CaptureStderr();
        {
            PlatformQuietHostMessages quiet;
            {
                PlatformQuietHostMessages nested;
                fputs("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n", stderr);
            }
            const char raw[] = "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n";
            ASSERT_EQ(write(2, raw, sizeof raw - 1), ssize_t(sizeof raw - 1)); // below stdio, as C libraries write
            EXPECT_EQ(sHostReport, "") << "nothing is reported before the outer scope closes";
        }
        fputs("after\n", stderr);
        const std::string console = ::testing::internal::GetCapturedStderr();
        PlatformTraceHostMessages(false);
        PlatformSetReportSink(old);
        EXPECT_EQ(console, "after\n") << trace;
        EXPECT_EQ(sHostReport, trace ? "host: ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
                                       "host: error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
                                     : "");
    }
}

// A stop inside a quiet scope still shows its message.
TEST(PlatformHostMessagesDeathTest, AStopInsideAQuietScopeIsShown) {
    EXPECT_EXIT(
        {
            PlatformQuietHostMessages quiet;
            OSPanic("here.cpp", 14, "disc gone");
        },
        ::testing::ExitedWithCode(kPlatformStopExitStatus), "PANIC here.cpp:14: disc gone");
}

// One holder at a time, named to the one refused; given up, the lock can be
// taken again, and a lock file left behind by a run that ended blocks nothing.
TEST(PlatformLock, ADirectoryIsHeldByOneHolderAtATime) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kl_lock_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    char error[256] = "";
    const int held = PlatformLockDirectory(dir.c_str(), error, sizeof error);
    ASSERT_GE(held, 0) << error;
    EXPECT_EQ(fs::status(dir / kPlatformLockFileName).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // flock locks belong to the open file: a second open in this process is refused as another process is.
    EXPECT_EQ(PlatformLockDirectory(dir.c_str(), error, sizeof error), -1);
    EXPECT_EQ(std::string(error), "save: " + dir.string() + " is in use by another run (process " +
                                      std::to_string(getpid()) + ")");
    PlatformUnlockDirectory(held);
    const int again = PlatformLockDirectory(dir.c_str(), error, sizeof error);
    EXPECT_GE(again, 0) << error;
    PlatformUnlockDirectory(again);
    EXPECT_EQ(PlatformLockDirectory((dir / "missing").c_str(), error, sizeof error), -1);
    EXPECT_NE(std::string(error).find("missing: cannot make its lock file .kerbline.lock"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(PlatformDisc, RootMustBeAReadableDirectory) {
    char err[256];
    EXPECT_FALSE(PlatformDiscSetRoot("/nonexistent/disc", err, sizeof(err)));
    EXPECT_NE(strstr(err, "/nonexistent/disc"), nullptr);
    EXPECT_TRUE(PlatformDiscSetRoot("/", err, sizeof(err)));
    EXPECT_STREQ(PlatformDiscGetRoot(), "/");
}

// A restart runs the program again with the arguments it was given: here this
// test binary, asked only to write its (empty) test list, which shows the exec.
TEST(PlatformLeave, RestartRunsTheProgramAgainWithItsArguments) {
    const std::string listing = (std::filesystem::temp_directory_path() / ("kl_restart_" + std::to_string(getpid()) + ".json")).string();
    std::filesystem::remove(listing);
    const std::string output = "--gtest_output=json:" + listing;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static std::string a0 = "platform_test", a1 = "--gtest_filter=NoTestHasThisName", a2 = output;
        static char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        PlatformSetRestartArguments(3, argv);
        OSRestart(0);
        _exit(3); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(listing)) << "the program ran again";
    std::filesystem::remove(listing);
}
