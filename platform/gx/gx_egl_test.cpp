// The headless context's rasteriser threads: Mesa's software rasteriser draws
// on the caller's thread unless the user's environment names a count, which
// is left as it stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gx/gx_gl.h"

TEST(GxEglHeadless, RasteriserThreadsAreNoneUnlessTheUserSetACount) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const struct {
        const char* set; // null: not in the environment
        const char* expected;
    } cases[] = {{nullptr, "0"}, {"3", "3"}, {"", ""}};
    for (const auto& c : cases) {
        if (c.set) setenv("LP_NUM_THREADS", c.set, 1);
        else unsetenv("LP_NUM_THREADS");
        char error[256] = {};
        // The count is settled whether or not a context opens on this machine.
        std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(error, sizeof(error));
        const char* now = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(now, nullptr) << "set " << (c.set ? c.set : "(none)");
        EXPECT_STREQ(now, c.expected) << "set " << (c.set ? c.set : "(none)");
    }
    if (before) setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
}
