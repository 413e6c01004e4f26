// The headless context's rasteriser threads: as many as the load leaves CPUs
// idle, none on a crowded machine, unless the user's environment names a
// count, which is left as it stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gx/gx_gl.h"

TEST(GxEglHeadless, RasteriserThreadsAreTheCpusTheLoadLeavesIdle) {
    const struct {
        u32 cpus;
        double load;
        u32 expected;
    } cases[] = {
        {1, 0.0, 0},    // one CPU: the caller's thread draws
        {2, 0.5, 0},    // 1.5 idle: one thread would only wait with the caller
        {2, 0.0, 2},
        {15, 9.5, 5},   // 5.5 idle
        {15, 33.0, 0},  // crowded
        {64, 0.0, 8},   // at most eight
        {15, 15.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GxHeadlessRasteriserThreads(c.cpus, c.load), c.expected) << c.cpus << " CPUs, load " << c.load;
}

TEST(GxEglHeadless, RasteriserThreadsFollowTheMachineUnlessTheUserSetACount) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const struct {
        const char* set; // null: not in the environment
        const char* expected;
    } cases[] = {{nullptr, nullptr}, {"3", "3"}, {"", ""}}; // expected null: a count of the machine's
    for (const auto& c : cases) {
        if (c.set) setenv("LP_NUM_THREADS", c.set, 1);
        else unsetenv("LP_NUM_THREADS");
        char error[256] = {};
        // The count is settled whether or not a context opens on this machine.
        std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(error, sizeof(error));
        const char* now = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(now, nullptr) << "set " << (c.set ? c.set : "(none)");
        if (c.expected) {
            EXPECT_STREQ(now, c.expected) << "set " << (c.set ? c.set : "(none)");
        } else {
            char* end = nullptr;
            const unsigned long count = std::strtoul(now, &end, 10);
            EXPECT_TRUE(*now != '\0' && *end == '\0' && count <= 8) << "a count of at most eight, not \"" << now << '"';
        }
    }
    if (before) setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
}
