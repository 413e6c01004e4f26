// A 3 x 2 grid screen from the writer drawn on a headless GL context: the
// highlighted slot's authored colour moves one slot right when the package
// hears "PAD_RIGHT", and the scroll bar's handle covers the share and the
// place of the rows shown.
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/widgets/array_scroller.h"
#include "fe/ui/widgets/widgets_gl_test_support.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_scroller_packages.h"

#include <cstdio>
#include <cstdlib>

namespace {

using FEGlTest::Channel;
using kltools::FngColour;
using kltools::kFngArrayGridPackage;
using kltools::kFngGrid;

constexpr int kData = 12; // four rows of three

// The grid's screen: its six slots and twelve data, opened on datum 9 (the
// first of the last row), so rows 3 and 4 are shown.
class GridScreen : public ArrayScrollerMenu {
public:
    explicit GridScreen(ScreenConstructorData* data) : ArrayScrollerMenu(data, 3, 2, false, false) {
        for (int n = 1; n <= 6; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "DATA_ROW_%d", n);
            AddSlot(new ArraySlot(FE::Object::FindObject(mPackageName, FEHashUpper(name))));
        }
        for (int i = 0; i < kData; ++i) AddDatum(new ArrayDatum(0, u32(i)));
        SetInitialPosition(9, -1);
        sInstance = this;
    }
    ~GridScreen() override { sInstance = nullptr; }
    static GridScreen* sInstance;
};
GridScreen* GridScreen::sInstance = nullptr;

const char kGridToken = 0; // the grid's create data in the package manager's hooks

class GridPixels : public WidgetGlTest::Fixture {
protected:
    void SetUp() override {
        WidgetGlTest::Fixture::SetUp();
        mHooks = gFEScreenFactory;
        gFEScreenFactory.mFindScreenCreateData = [](u32 hash) -> const void* {
            if (hash == FEHashUpper(kFngArrayGridPackage)) return &kGridToken;
            return FindScreenCreateData(hash);
        };
        gFEScreenFactory.mScreenFactory = [](const void* data, u32 hash, FEPackage* package, int argument) -> FEPackageScreen* {
            if (data != &kGridToken) return ScreenFactory(hash, package, argument);
            ScreenConstructorData d{kFngArrayGridPackage, package, argument};
            return new GridScreen(&d);
        };
        kltools::ChunkWriter w;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngPackageChunk(w, kltools::FngArrayGridDescription(3, 2).c_str(), false, error)) << error;
        LoadOwnChunks(w.Take());
    }
    void TearDown() override {
        gFEScreenFactory = mHooks;
        WidgetGlTest::Fixture::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) cFEng::Get().Service(1.0 / 60.0);
    }
    // The centre pixel of slot n (1-based, row by row).
    static std::pair<int, int> Slot(int n) {
        return {X(kFngGrid.mX0 + kFngGrid.mDx * float((n - 1) % 3)), Y(kFngGrid.mY0 + kFngGrid.mDy * float((n - 1) / 3))};
    }
    static bool Is(const std::vector<u8>& px, std::pair<int, int> at, const FngColour& c) {
        const auto [x, y] = at;
        return std::abs(Channel(px, x, y, 0) - c.mR) < 8 && std::abs(Channel(px, x, y, 1) - c.mG) < 8 &&
               std::abs(Channel(px, x, y, 2) - c.mB) < 8;
    }
    static std::string Rgb(const std::vector<u8>& px, std::pair<int, int> at) {
        return std::to_string(Channel(px, at.first, at.second, 0)) + " " + std::to_string(Channel(px, at.first, at.second, 1)) +
               " " + std::to_string(Channel(px, at.first, at.second, 2));
    }
    FEScreenFactoryHooks mHooks;
};

TEST_F(GridPixels, TheHighlightMovesOneSlotRightOnPadRightAndTheHandleCoversTheRowsShown) {
    KL_NEED_GL();
    cFEng::Get().QueuePackagePush(kFngArrayGridPackage);
    Frames(3);
    ASSERT_NE(GridScreen::sInstance, nullptr);
    EXPECT_EQ(GridScreen::sInstance->GetTopIndex(), 6);
    std::vector<u8> px = Draw();
    // Datum 9 is in slot 4 (row 2, column 1); its neighbours are at rest.
    EXPECT_TRUE(Is(px, Slot(4), kltools::kFngGridHighlight)) << Rgb(px, Slot(4));
    for (int n : {1, 2, 3, 5, 6}) EXPECT_TRUE(Is(px, Slot(n), kltools::kFngGridNormal)) << n << ": " << Rgb(px, Slot(n));

    // The bar: 2 of 4 rows from row 3, so the handle is the backing's lower half.
    const kltools::FngRect& b = kltools::kFngGridScrollBacking;
    const float top = b.mY - b.mH / 2, half = b.mY;
    auto bar = [&](float y) { return std::pair{X(b.mX), Y(y)}; };
    EXPECT_TRUE(Is(px, bar(top + 4), kltools::kFngGridBacking)) << Rgb(px, bar(top + 4));
    EXPECT_TRUE(Is(px, bar(half - 3), kltools::kFngGridBacking)) << Rgb(px, bar(half - 3));
    EXPECT_TRUE(Is(px, bar(half + 3), kltools::kFngGridHandle)) << Rgb(px, bar(half + 3));
    EXPECT_TRUE(Is(px, bar(top + b.mH - 4), kltools::kFngGridHandle)) << Rgb(px, bar(top + b.mH - 4));

    // The pad's right, as the package hears it from the engine.
    cFEng::Get().QueueGameMessage(FEHashUpper("PAD_RIGHT"), kFngArrayGridPackage, 0x1);
    Frames(2);
    EXPECT_EQ(GridScreen::sInstance->GetCurrentIndex(), 10);
    px = Draw();
    EXPECT_TRUE(Is(px, Slot(5), kltools::kFngGridHighlight)) << Rgb(px, Slot(5));
    EXPECT_TRUE(Is(px, Slot(4), kltools::kFngGridNormal)) << Rgb(px, Slot(4));
    EXPECT_TRUE(Is(px, bar(half + 3), kltools::kFngGridHandle)) << "the row is unchanged";
}

} // namespace
