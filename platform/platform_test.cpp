// The arena mappings, the virtual clock, the panic hook and the restart.
#include "platform/host_disc.h"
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
