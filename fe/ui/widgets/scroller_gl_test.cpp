// Scroller screens from the writer drawn on a headless GL context: a 3 x 2
// grid's highlighted slot's authored colour moves one slot right when the
// package hears "PAD_RIGHT", and its scroll bar's handle covers the share and
// the place of the rows shown; a vertical list's next option sits centred in
// the highlight colour within 0.8 s of a "PAD_DOWN".
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/ui/widgets/array_scroller.h"
#include "fe/ui/widgets/vector_scroller_menu.h"
#include "foundation/base/name_hash.h"
#include "input/input_calls.h"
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

// A vertical list of four white icons, five shown, the current one in the highlight colour.
class ListScreen : public VectorScrollerMenu {
public:
    explicit ListScreen(ScreenConstructorData* data)
        : VectorScrollerMenu(data, kScrollType2, VectorScroller::kVertical, 5.0f, 4) {
        mScroller.SetVisibleItemsCount(5);
        for (int i = 0; i < 4; ++i) AddOption(new IconOption(bStringHash("FE_WHITE"), 0, u32(i), true));
        FinishAddingOptions();
        sInstance = this;
    }
    ~ListScreen() override { sInstance = nullptr; }
    static ListScreen* sInstance;
};
ListScreen* ListScreen::sInstance = nullptr;

// The test's package and its screen, in the package manager's hooks.
const char* sTestPackage = nullptr;
MenuScreen* (*sMakeScreen)(ScreenConstructorData*) = nullptr;
const char kScreenToken = 0;
int sClock = 4000; // the wall clock, 1/4000 s

class ScrollerPixels : public WidgetGlTest::Fixture {
protected:
    void SetUp() override {
        WidgetGlTest::Fixture::SetUp();
        mHooks = gFEScreenFactory;
        gFEScreenFactory.mFindScreenCreateData = [](u32 hash) -> const void* {
            if (sTestPackage && hash == FEHashUpper(sTestPackage)) return &kScreenToken;
            return FindScreenCreateData(hash);
        };
        gFEScreenFactory.mScreenFactory = [](const void* data, u32 hash, FEPackage* package, int argument) -> FEPackageScreen* {
            if (data != &kScreenToken) return ScreenFactory(hash, package, argument);
            ScreenConstructorData d{sTestPackage, package, argument};
            return sMakeScreen(&d);
        };
        Input::gCalls.mRealTime = [] { return sClock; };
        gFEngSystems.mFrameElapsed = [] { return 0.02; };
    }
    void TearDown() override {
        gFEScreenFactory = mHooks;
        Input::gCalls.mRealTime = nullptr;
        gFEngSystems = cFEngSystems{};
        WidgetGlTest::Fixture::TearDown();
        sTestPackage = nullptr;
    }
    void Load(const char* package, const std::string& description, MenuScreen* (*make)(ScreenConstructorData*)) {
        sTestPackage = package;
        sMakeScreen = make;
        kltools::ChunkWriter w;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngPackageChunk(w, description.c_str(), false, error)) << error;
        LoadOwnChunks(w.Take());
        cFEng::Get().QueuePackagePush(package);
    }
    // Frames of 1/50 s: the engine, then the screens' tick.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            sClock += 80;
            cFEng::Get().Service(0.02);
            if (FEPackageManager::mInstance) FEPackageManager::mInstance->Tick();
        }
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

TEST_F(ScrollerPixels, TheGridsHighlightMovesOneSlotRightOnPadRightAndTheHandleCoversTheRowsShown) {
    KL_NEED_GL();
    Load(kFngArrayGridPackage, kltools::FngArrayGridDescription(3, 2),
         [](ScreenConstructorData* d) -> MenuScreen* { return new GridScreen(d); });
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

TEST_F(ScrollerPixels, AfterPadDownTheListsNextOptionSitsCentredInTheHighlightColourWithin08Seconds) {
    KL_NEED_GL();
    Load(kltools::kFngVectorListPackage, kltools::FngVectorListDescription(4, false),
         [](ScreenConstructorData* d) -> MenuScreen* { return new ListScreen(d); });
    Frames(50); // one second: settled on option 0
    ASSERT_NE(ListScreen::sInstance, nullptr);
    // Five options' room from the region's top: 5 x 50 + 4 x 5 = 270, centred 135 below the top.
    const kltools::FngRect& r = kltools::kFngVectorRegion;
    const float centre = r.mY - r.mH / 2 + 135.0f, step = kltools::kFngVectorOption + 5.0f;
    const auto at = [&](float y) { return std::pair{X(r.mX), Y(y)}; };
    std::vector<u8> px = Draw();
    const FngColour white = {255, 255, 255};
    EXPECT_TRUE(Is(px, at(centre), kltools::kFngVectorHighlight)) << Rgb(px, at(centre));
    EXPECT_TRUE(Is(px, at(centre + step), white)) << Rgb(px, at(centre + step));

    cFEng::Get().QueueGameMessage(FEHashUpper("PAD_DOWN"), kltools::kFngVectorListPackage, 0x1);
    Frames(40); // 0.8 s
    EXPECT_EQ(ListScreen::sInstance->GetScroller().GetCurrentIndex(), 1);
    px = Draw();
    EXPECT_TRUE(Is(px, at(centre), kltools::kFngVectorHighlight)) << "option 1 centred: " << Rgb(px, at(centre));
    EXPECT_TRUE(Is(px, at(centre - step), white)) << "option 0 above: " << Rgb(px, at(centre - step));
    EXPECT_TRUE(Is(px, at(centre + step), white)) << "option 2 below: " << Rgb(px, at(centre + step));
}

} // namespace
