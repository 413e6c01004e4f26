// The lock-out icon drawn on a headless GL context: HOME while a phase locks
// the menu out flashes the icon read from the menu's palette file in the
// screen's bottom right; before the press and after the flash nothing is drawn.
#include "fe/ui/wii_home_menu.h"

#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "tools/homemenu/home_menu_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws the home menu through a headless GL context and reads pixels back at chosen points around
// the icon. The menu's files are built in memory and served through the hooks in
// gWiiHomeMenuCalls. HOME is reported once under a movie lock-out, then time is stepped by hand,
// with a frame sampled before, during and after the flash.
constexpr u32 kIconFifoSize = 512 * 1024;
alignas(32) u8 gIconFifo[kIconFifoSize];
// The load hook captures nothing, so the file images live at namespace scope where it can reach
// them.
std::string sIconLabels;
std::string sIconLayout;
std::vector<uint8_t> sIconPalette;
std::vector<uint8_t> sIconSounds;

TEST(HomeMenuIconTest, HomeDuringALockoutFlashesTheIconFromItsPaletteFile) {
    // The last argument 0 keeps a value already set in the environment. Both are set before the
    // context is created, so that the GL driver can see them.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) {
        // On CI a missing context is a failure, so the test cannot drop out unnoticed; elsewhere
        // it is skipped.
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
    }
    GxGlExecutor executor(*context);
    ASSERT_TRUE(executor.Init(640, 528, err, sizeof(err))) << err;
    GxSetBackend(&executor);
    GXInit(gIconFifo, kIconFifoSize);
    GXSetViewport(0, 0, 640, 448, 0, 1);
    GXSetScissor(0, 0, 640, 448);

    sIconLabels = kltools::WriteHomeMessages(kltools::SampleHomeMenuLabels());
    sIconPalette = kltools::LockoutIconPalette();
    sIconLayout = kltools::WriteHomeMenuLayout();
    sIconSounds = kltools::WriteHomeMenuSounds({523, 659, 784, 1047});
    WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    c.mFileSize = [](const char*) { return 100; };
    // Any name other than the three compared here gets the palette. The block comes from malloc
    // because the free hook below is std::free.
    c.mLoadFile = [](const char* name, int* size) -> void* {
        const bool labels = std::strcmp(name, WiiHomeMenu::kMessageFile) == 0;
        const bool layout = std::strcmp(name, WiiHomeMenu::LayoutArchive(0)) == 0;
        const bool sounds = std::strcmp(name, WiiHomeMenu::kSoundArchive) == 0;
        const void* bytes = labels   ? static_cast<const void*>(sIconLabels.data())
                            : layout ? static_cast<const void*>(sIconLayout.data())
                            : sounds ? sIconSounds.data()
                                     : sIconPalette.data();
        *size = int(labels   ? sIconLabels.size()
                    : layout ? sIconLayout.size()
                    : sounds ? sIconSounds.size()
                             : sIconPalette.size());
        void* block = std::malloc(size_t(*size));
        std::memcpy(block, bytes, size_t(*size));
        return block;
    };
    c.mFreeFile = &std::free;
    static WiiHomeMenu menu;
    menu.Initialize();
    ASSERT_TRUE(menu.IsInitialized());
    menu.Lockout(WiiHomeMenu::kLockoutMovie);

    std::vector<u8> frame(640 * 448 * 4);
    auto draw = [&] {
        // Green 60 marks the background: a sample whose green is still 60 shows that nothing
        // opaque was drawn there.
        executor.ClearEfb(GXColor{0, 60, 0, 255}, 0xFFFFFF);
        menu.Render();
        GXFlush();
        executor.ReadColor(0, 0, 640, 448, frame.data());
    };
    auto at = [&](int x, int y) { return &frame[size_t(y * 640 + x) * 4]; };
    const int cx = int(WiiHomeMenu::kIconLeft) + 16, cy = int(WiiHomeMenu::kIconTop) + 16;
    draw();
    EXPECT_EQ(at(cx, cy)[1], 60) << "nothing before HOME";

    KPADStatus home{};
    home.mHold = WiiHomeMenu::kHomeButton;
    menu.ReportInput(0, &home);
    // 30 steps make 0.3 s, just past the fade-in.
    for (int i = 0; i < 30; ++i) menu.Update(0.01f); // 0.25 s in, then holding
    EXPECT_FLOAT_EQ(menu.GetIconAlpha(), 1.0f);
    draw();
    EXPECT_GT(at(cx, cy)[0], 200) << "the red bar across the icon's centre";
    EXPECT_LT(at(cx, cy)[1], 60);
    EXPECT_GT(at(cx - 7, cy + 3)[1], 200) << "the white face beside the bar";
    EXPECT_EQ(at(cx - 15, cy - 15)[1], 60) << "the icon's clear corner shows what is below";
    EXPECT_EQ(at(cx - 40, cy)[1], 60) << "only the icon's square is drawn";

    // With the earlier 0.3 s this makes 1.8 s, beyond the flash's 1.5 s in all.
    for (int i = 0; i < 150; ++i) menu.Update(0.01f); // held 1 s, 0.25 s out
    EXPECT_EQ(menu.GetIconPhase(), 0);
    draw();
    EXPECT_EQ(at(cx, cy)[1], 60) << "gone after the flash";
    EXPECT_FLOAT_EQ(menu.GetWallpaperFade(), 0.0f) << "and nothing opened";
    // The hooks and the backend are global, and the executor is a local, so its pointer must not
    // stay registered after the test returns.
    gWiiHomeMenuCalls = WiiHomeMenuCalls{};
    GxSetBackend(nullptr);
}

} // namespace
