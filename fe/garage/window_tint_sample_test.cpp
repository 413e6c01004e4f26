// The sample car's window tints in the tint list and its flow: the list names
// the car's own tints by their English texts, and the one chosen is carted
// at its price; Back carts nothing.
#include "fe/garage/window_tint_flow.h"

#include "data/dal_career.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/selectable_part.h"
#include "fe/garage/window_tint.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/scroll_option.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/sample_cars.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The parent the tint flow reports back to.
class TintParent : public FEStateManager {
public:
    explicit TintParent(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    // Only counts, so a test can tell a flow that exited (1) from one still open (0).
    void HandleChildFlowDone(int) override { ++mDone; }
    int mDone = 0;
};

// Brings up the front end with the sample car's data loaded and a customisation record active for
// it. The tests start the flow under a TintParent, then read the highlighted option and the cart.
// One test also calls TearDown and SetUp by hand between its cases, so the pair must be
// repeatable.
class SampleWindowTints : public FlowsTest::Fixture {
protected:
    void SetUp() override {
        mTintPackage = kltools::FngGarageScreenDescription(FeVisualWindowTint::kPackage);
        // The text is held in a member so the pointer from c_str() stays valid while the fixture
        // lives.
        mExtraPackages = {mTintPackage.c_str()};
        FlowsTest::Fixture::SetUp();
        CarCustomizeManager::ResetForTests();
        CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
        // Any earlier database goes before the allocator is swapped, so its memory is not released
        // through the new one.
        AttribTest::DestroyDatabase();
        mAttribBefore = AttribAlloc::OverrideAllocator(&mAttribAlloc);
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w, true);
        mCarBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        int type = -1;
        for (int i = 0; i < GetNumCarTypes(); ++i)
            if (std::string(GetCarTypeName(i)) == kltools::kSampleCarTypeName) type = i;
        // Catches a name that was not found (-1) and also refuses type 0.
        ASSERT_GT(type, 0);
        mRecord.SetCarType(type);
        gCarCustomizeManager.ActivateForRecord(&mRecord, type, BLUEPRINT_0);
        // Exactly the second tint's price, so the dearer purchase is covered with nothing to
        // spare.
        gTheDALManager.ServeInt(DALCareer::kCash, kltools::kSampleTintPrices[1]);
    }
    void TearDown() override {
        ShoppingCart::ClearAllCarts();
        CarCustomizeManager::ResetForTests();
        // The database and the bundle go before the front end's heap is reset under them.
        mVault.reset();
        mCarBundle.reset();
        AttribTest::DestroyDatabase();
        // Only after the database is destroyed, since its memory came from mAttribAlloc.
        AttribAlloc::OverrideAllocator(mAttribBefore);
        FlowsTest::Fixture::TearDown();
    }
    // Hangs a fresh TintParent under the front end's manager and the tint flow under that, as a
    // customisation screen would. Pump lets the pushed list screen be constructed, so the callers
    // can use sInstance and Highlighted() straight away. Each call replaces mParent, so its count
    // starts at 0.
    FEWindowTintStateManager* StartTints() {
        mParent = new TintParent(&M());
        M().PushChildManager(mParent, FEManager::kStateMainMenu);
        auto* flow = new FEWindowTintStateManager(mParent);
        mParent->PushChildManager(flow, 0);
        Pump();
        return flow;
    }
    // Null when no list is up or when the current option is not a tint, such as a book-end.
    static CarPartTextOption* Highlighted() {
        FeVisualWindowTint* list = FeVisualWindowTint::sInstance;
        return list ? dynamic_cast<CarPartTextOption*>(list->GetScroller().GetCurrentOption()) : nullptr;
    }
    // The carted window tint's name text; 0: none carted.
    static u32 CartedTint() {
        ShoppingCartItem* item = ShoppingCart::sCarts[0].IsPartTypeInCart(CARSLOTID_WINDOW_TINT);
        return item && item->GetPart() ? item->GetPart()->GetHALIDHash() : 0;
    }

    std::string mTintPackage;
    std::unique_ptr<LoadedBundle> mCarBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    AttribTest::CountingAllocator mAttribAlloc;
    IAttribAllocator* mAttribBefore = nullptr;
    FECarCustomizationRecord mRecord;
    TintParent* mParent = nullptr;
};

TEST_F(SampleWindowTints, TheListNamesTheLightAndTheDarkTintInEnglishAndStartsOnTheLight) {
    ASSERT_TRUE(FEWindowTintStateManager::CarHasTints());
    StartTints();
    FeVisualWindowTint* list = FeVisualWindowTint::sInstance;
    ASSERT_NE(list, nullptr);
    std::vector<kltools::LocText> english;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(kltools::SampleLanguages().front().mGlobal, english, error)) << error;
    auto text = [&](u32 hash) {
        for (const kltools::LocText& t : english)
            if (t.mHash == hash) return std::string(t.mText.begin(), t.mText.end());
        return std::string("<none>");
    };
    std::vector<std::string> names;
    for (int i = 0; i < list->GetScroller().CountOptions(); ++i) {
        auto* option = dynamic_cast<CarPartTextOption*>(list->GetScroller().GetOption(i));
        if (option == nullptr) continue; // a book-end
        names.push_back(text(option->mPart->GetHALIDHash()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LIGHT TINT", "DARK TINT"}));
    ASSERT_NE(Highlighted(), nullptr);
    // With no installed tint to match, InitialIndex falls back to 0, the light tint.
    EXPECT_EQ(Highlighted()->mPart->GetHALIDHash(), bStringHash(kltools::kSampleTintNames[0])) << "none is on the car";
}

TEST_F(SampleWindowTints, AcceptCartsTheHighlightedTintWhenTheCashCoversItAndBackCartsNone) {
    const u32 light = bStringHash(kltools::kSampleTintNames[0]), dark = bStringHash(kltools::kSampleTintNames[1]);
    // Each row gives the moves, the cash and the button pressed, then what must follow: mCarted is
    // 0 when the cart must hold no tint, and mLeft is false when the flow must still be open. The
    // second and third rows stand on either side of the price limit: equal cash buys, one less is
    // refused.
    const struct {
        const char* mName;
        int mDowns; // moves down the list (its construction values stand it upright) before the press
        int mCash;
        bool mBack;
        u32 mCarted;
        bool mLeft;
    } cases[] = {
        {"the light tint as the list opens", 0, kltools::kSampleTintPrices[1], false, light, true},
        {"the dark tint, its price all the cash", 1, kltools::kSampleTintPrices[1], false, dark, true},
        {"the dark tint, one short", 1, kltools::kSampleTintPrices[1] - 1, false, 0, false},
        {"back after moving to the dark tint", 1, kltools::kSampleTintPrices[1], true, 0, true},
    };
    for (const auto& c : cases) {
        gTheDALManager.ServeInt(DALCareer::kCash, c.mCash);
        FEWindowTintStateManager* flow = StartTints();
        FeVisualWindowTint* list = FeVisualWindowTint::sInstance;
        ASSERT_NE(list, nullptr) << c.mName;
        // Sent straight to the list screen, so the move does not depend on pad input reaching it.
        for (int i = 0; i < c.mDowns; ++i) list->NotificationMessage(FEHashUpper("PAD_DOWN"), nullptr, 0, 0);
        ASSERT_NE(Highlighted(), nullptr) << c.mName;
        EXPECT_EQ(Highlighted()->mPart->GetHALIDHash(), c.mDowns ? dark : light) << c.mName;
        if (c.mBack) flow->HandlePadBack();
        else flow->HandlePadAccept();
        Pump();
        EXPECT_EQ(CartedTint(), c.mCarted) << c.mName;
        // Exit reports to the parent, so a refused purchase leaves the count at 0.
        EXPECT_EQ(mParent->mDone, c.mLeft ? 1 : 0) << c.mName;
        // A refused Accept returns before the preview stack is cleared, so the stack is checked
        // only for flows that left.
        if (c.mLeft) {
            EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0) << c.mName << ": the preview is dropped";
        }
        // Rebuilds everything so that no cart, preview or open screen carries over to the next
        // row. The last SetUp is matched by the TearDown the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(SampleWindowTints, AnInstalledTintIsTheOneTheListOpensOnNextTime) {
    FEWindowTintStateManager* flow = StartTints();
    ASSERT_NE(FeVisualWindowTint::sInstance, nullptr);
    FeVisualWindowTint::sInstance->NotificationMessage(FEHashUpper("PAD_DOWN"), nullptr, 0, 0);
    flow->HandlePadAccept();
    Pump();
    const u32 dark = bStringHash(kltools::kSampleTintNames[1]);
    ASSERT_EQ(CartedTint(), dark);
    // What checkout does with the carted tint (its figures would build the whole ride).
    ShoppingCartItem* carted = ShoppingCart::sCarts[0].IsPartTypeInCart(CARSLOTID_WINDOW_TINT);
    // Fits the part to the record directly, standing in for the checkout step.
    ASSERT_TRUE(carted->GetPart()->Install(&mRecord, BLUEPRINT_0));
    // Emptied so that the dark tint found below can come only from the car and not from the cart.
    ShoppingCart::sCarts[0].DeleteCartElements();
    EXPECT_EQ(gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_WINDOW_TINT, 0), dark) << "installed on the car";
    // A second flow with a new list; this time InitialIndex finds a match, at index 1.
    StartTints();
    ASSERT_NE(Highlighted(), nullptr);
    EXPECT_EQ(Highlighted()->mPart->GetHALIDHash(), dark);
    // Returns the record to its defaults while the car database and its part pool are still up.
    mRecord.Default(&CarDB::ActiveDatabase().mPartPool);
}

} // namespace
