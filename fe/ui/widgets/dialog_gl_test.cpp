// The sample disc's dialog drawn on a headless GL context through the engine,
// as the front end's render draws it: a three-line OK/Cancel message sizes the
// panel to the package's SET_3 rectangle and the first button is highlighted.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_gl_test_support.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/screen_factory.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "tools/fng/fng_disc_packages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using FEGlTest::Channel;
using kltools::FngRect;

class DialogPixels : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        gl = FEGlTest::Context();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        InstallScreenFactory();
        // The sample disc's global bundle, as start-up loads it.
        std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/GLOBAL/GLOBALB.LZC", std::ios::binary);
        ASSERT_TRUE(in) << "the sample disc is built";
        std::vector<u8> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(block.size(), sizeof(LZHeader));
        LZHeader header;
        std::memcpy(&header, block.data(), sizeof header);
        mSize = int(header.mUncompressedSize);
        mBundle = static_cast<u8*>(bMalloc(mSize, bMallocAlignFlags(128)));
        ASSERT_TRUE(LZDecompressChecked(block.data(), unsigned(block.size()), mBundle, unsigned(mSize)).Ok());
        // Only the front end's chunks (its textures, font and packages): this binary
        // links no loader of the others.
        for (int at = 0; at + 8 <= mSize;) {
            u32 id, size;
            std::memcpy(&id, mBundle + at, 4);
            std::memcpy(&size, mBundle + at + 4, 4);
            if (size > u32(mSize - at - 8)) break;
            if (id == ChunkIds::kTexturePack || id == ChunkIds::kFEngFont || id == ChunkIds::kFEngPackage)
                mLoaded.push_back({at, int(size) + 8});
            at += int(size) + 8;
        }
        for (const auto& [at, size] : mLoaded) LoadChunks(reinterpret_cast<bChunk*>(mBundle + at), size, "GLOBAL\\GLOBALB.LZC");
        cFEngRender::mInstance->Clear();
    }
    void TearDown() override {
        FEDialogScreen::DeleteConfig();
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        FEPackageManager::Shutdown();
        FERenderObject::Shutdown();
        if (mBundle) {
            for (const auto& [at, size] : mLoaded)
                UnloadChunks(reinterpret_cast<bChunk*>(mBundle + at), size, "GLOBAL\\GLOBALB.LZC");
            bFree(mBundle);
        }
        FECoreTest::TearDown();
    }
    std::vector<u8> Draw() {
        gl->mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        FEGlTest::FrontEndProjection();
        cFEngRender::mInstance->Clear();
        cFEng::Get().GetEngine()->Render();
        return FEGlTest::Read(gl);
    }
    // Screen pixel of a point of the package's space.
    static int X(float x) { return int(320.0f + x); }
    static int Y(float y) { return int(240.0f + y); }
    FEGlTest::Gl* gl = nullptr;
    u8* mBundle = nullptr;
    int mSize = 0;
    std::vector<std::pair<int, int>> mLoaded; // offset and size of each chunk loaded
};

TEST_F(DialogPixels, AThreeLineOkCancelDialogDrawsItsPanelAtTheSet3SizeWithTheFirstButtonHighlighted) {
    if (!gl->mExecutor) {
        if (std::getenv("CI")) FAIL() << "no headless GL context";
        GTEST_SKIP() << "SKIPPED: no headless GL context";
    }
    FEDialogScreen::ShowOkCancel("Quit the race?^Your progress^will be lost.");
    for (int frame = 0; frame < 4; ++frame) cFEng::Get().Service(1.0 / 60.0);
    ASSERT_NE(FEDialogScreen::GetInstance(), nullptr);
    const std::vector<u8> px = Draw();

    // The panel (blue: r 40, g 60, b 120) fills SET_3's rectangle, taller than SET_2's.
    const FngRect& p3 = kltools::kFngDialogPanel[2];
    const FngRect& p2 = kltools::kFngDialogPanel[1];
    auto isPanel = [&](int x, int y) {
        return std::abs(Channel(px, x, y, 0) - 40) < 8 && std::abs(Channel(px, x, y, 1) - 60) < 8 &&
               std::abs(Channel(px, x, y, 2) - 120) < 8;
    };
    const int top3 = Y(p3.mY - p3.mH / 2), bottom3 = Y(p3.mY + p3.mH / 2) - 1;
    const int left3 = X(p3.mX - p3.mW / 2), right3 = X(p3.mX + p3.mW / 2) - 1;
    EXPECT_TRUE(isPanel(320, top3 + 2)) << "inside SET_3's top edge";
    EXPECT_TRUE(isPanel(320, bottom3 - 2)) << "inside SET_3's bottom edge";
    EXPECT_GT(bottom3 - 2, Y(p2.mY + p2.mH / 2)) << "a probe SET_2 would not reach";
    EXPECT_TRUE(isPanel(left3 + 2, 200));
    EXPECT_TRUE(isPanel(right3 - 2, 200));
    for (auto [x, y] : {std::pair{320, top3 - 3}, {320, bottom3 + 3}, {left3 - 3, 200}, {right3 + 3, 200}})
        EXPECT_FALSE(isPanel(x, y)) << "outside at " << x << ", " << y;

    // The first button's back in full (r 0, g 160, b 255); the second's dimmed by its grey group.
    const FngRect& b1 = kltools::kFngDialogSmallButtons[0];
    const FngRect& b2 = kltools::kFngDialogSmallButtons[1];
    const int x1 = X(b1.mX - b1.mW / 2 + 4), y1 = Y(b1.mY - b1.mH / 2 + 3); // a corner, clear of the label
    const int x2 = X(b2.mX - b2.mW / 2 + 4), y2 = Y(b2.mY - b2.mH / 2 + 3);
    EXPECT_NEAR(Channel(px, x1, y1, 1), 160, 6);
    EXPECT_NEAR(Channel(px, x1, y1, 2), 255, 6);
    EXPECT_NEAR(Channel(px, x2, y2, 1), 75, 6);
    EXPECT_NEAR(Channel(px, x2, y2, 2), 120, 6);
}

} // namespace
