#include "fe/garage/car_customize.h"

#include "cars/data/ride_info.h"
#include "fe/garage/garage_test_support.h"

#include <memory>
#include <string>
#include <vector>

using GarageTest::Data;
using GarageTest::DataPart;
using GarageTest::Handle;

namespace {

// A part that counts its own destruction.
class CountedPart : public DataPart {
public:
    // The counter belongs to the test and is declared before the parts that point at it, so it is
    // still alive when a local part is destroyed at the end of the test.
    CountedPart(int* destroyed, int slot = CARSLOTID_HOOD, s32 price = 100)
        : DataPart(Handle(7, 0), slot, Data(price, 1)), mDestroyed(destroyed) {}
    // Runs through the virtual base destructor, so a deletion made by a stack or a cart through
    // ISelectablePart* is counted too.
    ~CountedPart() override {
        if (mDestroyed) ++*mDestroyed;
    }
    int* mDestroyed;
};

// Holds install marks in the order they happen. The checkout test also uses its length as a
// performance figure.
std::vector<std::string> sGarageLog;
int sGarageRebuilds = 0;

} // namespace

// Gives each test an empty log and a zero rebuild count on top of what the shared fixture
// prepares.
class CustomizeState : public GarageTest::Fixture {
protected:
    void SetUp() override {
        GarageTest::Fixture::SetUp();
        // The log and the count are file-level and outlive a test, so marks from the previous one
        // would otherwise break the exact comparisons. The cash total is not cleared here; the
        // checkout test resets it itself.
        sGarageLog.clear();
        sGarageRebuilds = 0;
    }
    // Makes a heap part that writes its name to the log when installed at checkout. The caller
    // must pass it to a stack or cart, which then owns it. The slot doubles as the handle's index,
    // so parts for different slots get different handles.
    DataPart* Logged(const char* name, int slot, s32 price, u8 tier = 1) {
        auto* p = new DataPart(Handle(7, u16(slot)), slot, Data(price, tier));
        p->mLog = &sGarageLog;
        p->mName = name;
        return p;
    }
};

TEST_F(CustomizeState, PreviewingTheSameObjectKeepsItAnotherReplacesTheTop) {
    int destroyed = 0;
    auto* first = new CountedPart(&destroyed);
    EXPECT_TRUE(gCarCustomizeManager.ReplaceTopPart(first, 0));
    // Replacing the top with itself must not delete it first, or the stack would be left holding a
    // dangling pointer. The count stays 0 and the size stays 1.
    EXPECT_TRUE(gCarCustomizeManager.ReplaceTopPart(first, 0));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(gCarCustomizeManager.GetTopPart(0), first);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
    auto* second = new CountedPart(&destroyed);
    gCarCustomizeManager.ReplaceTopPart(second, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(gCarCustomizeManager.GetTopPart(0), second);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
    // Previewing a listed part hands over a copy: the listed one stays the caller's.
    CountedPart listed(&destroyed);
    // This part lives on the test's stack frame. If the manager kept it instead of a copy, it
    // would be deleted once by the manager and again at the end of the scope.
    listed.Preview(true);
    EXPECT_NE(gCarCustomizeManager.GetTopPart(0), &listed);
    EXPECT_EQ(destroyed, 2) << "the copy replaced the second";
}

TEST_F(CustomizeState, ReplacingLeavesOneItemOfTheKindLastWithoutReplaceBothAreCharged) {
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    cart.AddPartToCart(Logged("old hood", CARSLOTID_HOOD, 100), false);
    cart.AddPartToCart(Logged("spoiler", CARSLOTID_SPOILER, 20), false);
    // With replace, the old hood (100) is removed and the new one (300) is appended, so the
    // spoiler moves to index 0 and the total is 20 + 300 = 320.
    cart.AddPartToCart(Logged("new hood", CARSLOTID_HOOD, 300), true);
    ASSERT_EQ(cart.GetNumItems(), 2);
    EXPECT_EQ(static_cast<DataPart*>(cart.GetItem(1)->GetPart())->mName, "new hood");
    EXPECT_EQ(cart.GetCartTotal(0), 320);
    // Without replace nothing is removed: two hoods stay in the cart and both count, 320 + 5 =
    // 325.
    cart.AddPartToCart(Logged("third hood", CARSLOTID_HOOD, 5), false);
    EXPECT_EQ(cart.GetNumItems(), 3);
    EXPECT_EQ(cart.GetCartTotal(0), 325);
    // A null part is ignored, even with replace, so no empty item enters the cart.
    cart.AddPartToCart(nullptr, true);
    EXPECT_EQ(cart.GetNumItems(), 3);
    // The previewed part moves from the stack into the cart.
    gCarCustomizeManager.PushPart(Logged("roof", CARSLOTID_ROOF, 1), 0);
    // Ownership passes from player 0's stack to the cart. No roof was carted before, so the item
    // count grows from 3 to 4.
    cart.AddCurrentPartToCart();
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    EXPECT_EQ(cart.GetNumItems(), 4);
}

TEST_F(CustomizeState, RemovingAnItemTheCartDoesNotHoldDestroysNothing) {
    int destroyed = 0;
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    cart.AddPartToCart(new CountedPart(&destroyed), false);
    // Its part has the same slot and price as the carted one, so removal has to match the item
    // itself and not the kind of part.
    ShoppingCartItem stranger(new CountedPart(&destroyed));
    EXPECT_FALSE(cart.RemoveFromCart(&stranger));
    EXPECT_FALSE(cart.RemoveFromCart(nullptr));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(cart.GetNumItems(), 1);
    EXPECT_TRUE(cart.RemoveFromCart(cart.GetItem(0)));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(cart.GetNumItems(), 0);
}

// A new preview restarts the countdown instead of adding a second one. After 2000 of the 2400
// ticks the second preview sets it back to 2400, so the single rebuild comes 4400 ticks after the
// first preview and not at 2400.
TEST_F(CustomizeState, TwoDelayedPreviewsRebuildOnceTheDelayAfterTheSecond) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    CarCustomizeManager::sCalls.mSceneExists = [] { return true; };
    CarCustomizeManager::sCalls.mShowRide = [](RideInfo*) { ++sGarageRebuilds; };
    DataPart part(Handle(7, 0), CARSLOTID_HOOD, Data(10, 1));
    part.Preview(true);
    for (int t = 0; t < 2000; t += 100) { // 0.5 s of frames
        sNow += 100;
        gCarCustomizeManager.UpdateGarageRideInfo(false);
    }
    part.Preview(true); // at 0.5 s
    const int second = sNow;
    // The upper bound of 8000 ticks ends the loop if no rebuild ever comes, so the test fails
    // instead of hanging.
    while (sGarageRebuilds == 0 && sNow < second + 8000) {
        sNow += 100;
        gCarCustomizeManager.UpdateGarageRideInfo(false);
    }
    EXPECT_EQ(sGarageRebuilds, 1);
    EXPECT_EQ(sNow - second, CarCustomizeManager::kPartLoadDelayTicks);
    // 100 frames of 100 ticks make 10000 ticks, more than four full delays, enough for a countdown
    // that restarted itself to show.
    for (int i = 0; i < 100; ++i) {
        sNow += 100;
        gCarCustomizeManager.UpdateGarageRideInfo(false);
    }
    EXPECT_EQ(sGarageRebuilds, 1) << "the delay stops once spent";
    // An immediate preview rebuilds at once; without the scene nothing starts.
    part.Preview(false);
    EXPECT_EQ(sGarageRebuilds, 2);
    CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
    part.Preview(true);
    EXPECT_EQ(gCarCustomizeManager.GetPartLoadDelay(), 0);
}

TEST_F(CustomizeState, DeactivatingEmptiesPlayerZerosStackAndEveryCartOnly) {
    // Uses BLUEPRINT_1 so that the return to BLUEPRINT_0 after deactivation is visible.
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_1);
    for (int player = 0; player < CarCustomizeManager::kNumPlayers; ++player) {
        gCarCustomizeManager.PushPart(Logged("p", CARSLOTID_HOOD, 1), player);
        gCarCustomizeManager.PushPart(Logged("q", CARSLOTID_HOOD, 1), player);
        ShoppingCart::sCarts[player].AddPartToCart(Logged("c", CARSLOTID_HOOD, 1), false);
    }
    gCarCustomizeManager.DeActivate();
    EXPECT_FALSE(CarCustomizeManager::IsCustomizeManagerActive());
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    // Players 1 to 3 keep both previews, because deactivation clears previews for player 0 alone,
    // while carts are emptied for all four.
    for (int player = 1; player < CarCustomizeManager::kNumPlayers; ++player)
        EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(player), 2) << player;
    for (int player = 0; player < CarCustomizeManager::kNumPlayers; ++player)
        EXPECT_EQ(ShoppingCart::sCarts[player].GetNumItems(), 0) << player;
    EXPECT_EQ(gCarCustomizeManager.GetBlueprint(), BLUEPRINT_0);
}

TEST_F(CustomizeState, StackOperationsOwnWhatTheyHold) {
    int destroyed = 0;
    // Null parts and empty stacks are answered with false or null, and the stack is left as it
    // was.
    EXPECT_FALSE(gCarCustomizeManager.PushPart(nullptr, 0));
    EXPECT_EQ(gCarCustomizeManager.PopTopPart(0), nullptr);
    EXPECT_FALSE(gCarCustomizeManager.PushClonePart(0));
    gCarCustomizeManager.PushPart(new CountedPart(&destroyed), 2);
    EXPECT_TRUE(gCarCustomizeManager.PushClonePart(2));
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(2), 2);
    // The clone on top now belongs to the test, so the unique_ptr has to delete it; the original
    // stays on the stack.
    std::unique_ptr<ISelectablePart> taken(gCarCustomizeManager.PopTopPart(2));
    EXPECT_EQ(destroyed, 0) << "popped to the caller, not destroyed";
    // Unlike PopTopPart, this destroys the part it removes, which here is the original.
    gCarCustomizeManager.PopPart(2);
    EXPECT_EQ(destroyed, 1);
    // Both entries are already gone, so clearing an empty stack still reports success.
    EXPECT_TRUE(gCarCustomizeManager.ClearPreviewPartStack(2));
    // Nothing previewed, carted or installed: not marked unpaintable.
    EXPECT_FALSE(gCarCustomizeManager.IsPreviewPartPaintable(CARSLOTID_HOOD));
    EXPECT_FALSE(gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_HOOD));
}

namespace {
// A vinyl edit that leaves its mark in the log.
struct LoggedCommand : VinylCommandInvoker::Command {
    // The two overloads leave different marks, so the log tells an edit of the shown car from an
    // edit of the saved record.
    void Execute(RideInfo*) override { sGarageLog.push_back("vinyl on ride"); }
    void Execute(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override { sGarageLog.push_back("vinyl"); }
};
// Sum of the cash changes passed to the hook; a charge arrives as a negative amount.
int sGarageCash = 0;
} // namespace

TEST_F(CustomizeState, CheckoutChargesOnlyInTheCareerInstallsInOrderAndStoresThePerformanceChange) {
    CarCustomizeManager::sCalls.mIncrementCash = [](int amount) { sGarageCash += amount; };
    // The first figure grows by one per part fitted.
    CarCustomizeManager::sCalls.mPerformance = [](RideInfo&, u32, int) { return float(sGarageLog.size()); };
    // The stored delta is the figure after checkout minus the one before: the log grows from 0 to
    // 4 entries with three parts and one vinyl edit, giving 4.0.
    const struct {
        const char* mWhat;
        bool mCareer;
        bool mParts;
        int mCash;
        float mDelta;
    } cases[] = {
        {"career", true, true, -(300 + 20), 4.0f}, // three parts and the vinyl edit
        {"quick race", false, true, 0, 4.0f},
        {"nothing bought", true, false, 0, 0.0f},
    };
    for (const auto& c : cases) {
        sGarageCash = 0;
        sGarageLog.clear();
        // A leftover value that checkout must overwrite, even with an empty cart, where the result
        // is 0.0.
        mRecord.mPerformanceDelta[BLUEPRINT_2] = 99.0f;
        gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_2);
        // The unary plus turns each lambda into a function pointer; without it the two branches
        // would have unrelated closure types. The hook says yes to one mode: 0 in the career
        // cases, 4 in the quick race.
        CarCustomizeManager::sCalls.mIsGameMode = c.mCareer ? +[](int mode) { return mode == 0; }
                                                            : +[](int mode) { return mode == 4; };
        ShoppingCart& cart = ShoppingCart::sCarts[0];
        if (c.mParts) {
            cart.AddPartToCart(Logged("spoiler", CARSLOTID_SPOILER, 20), false);
            cart.AddPartToCart(Logged("hood", CARSLOTID_HOOD, 300), false);
            // Tier 0 makes the price of 900 drop out of the charge, leaving 300 + 20, yet the part
            // is still installed in its turn.
            cart.AddPartToCart(Logged("stock wheel", CARSLOTID_WHEEL_FRONT, 900, 0), false); // owned: free
            gCarCustomizeManager.GetVinylCommands().Add(new LoggedCommand);
        }
        cart.Checkout();
        EXPECT_EQ(sGarageCash, c.mCash) << c.mWhat;
        if (c.mParts) {
            // Parts are installed in the order they were added, and the vinyl commands run after
            // the last of them. The mark is "vinyl", so the command edited the record.
            EXPECT_EQ(sGarageLog, (std::vector<std::string>{"spoiler", "hood", "stock wheel", "vinyl"})) << c.mWhat;
        }
        EXPECT_EQ(cart.GetNumItems(), 0) << c.mWhat;
        EXPECT_TRUE(gCarCustomizeManager.GetVinylCommands().IsEmpty()) << c.mWhat;
        EXPECT_FLOAT_EQ(mRecord.mPerformanceDelta[BLUEPRINT_2], c.mDelta) << c.mWhat;
        gCarCustomizeManager.DeActivate();
    }
    // Inactive: the cart stays and nothing is charged.
    sGarageCash = 0;
    // The last case left the career hook in place, so the missing charge comes from the manager
    // being inactive and not from the game mode.
    ShoppingCart::sCarts[0].AddPartToCart(Logged("hood", CARSLOTID_HOOD, 300), false);
    ShoppingCart::sCarts[0].Checkout();
    EXPECT_EQ(ShoppingCart::sCarts[0].GetNumItems(), 1);
    EXPECT_EQ(sGarageCash, 0);
}

TEST_F(CustomizeState, TheShownCarIsTheRecordThenTheCartThenTheVinylsThenThePreview) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    // Each layer fits its own hood; the last one fitted is what shows.
    struct Fitting : DataPart {
        Fitting(const char* name, u16 index) : DataPart(Handle(7, index), CARSLOTID_HOOD, Data(1, 1)) { mName = name; }
        using DataPart::Install;
        // Overriding one Install overload hides the others, which is why the using declaration
        // brings the base ones back. This one logs fittings on the shown car.
        bool Install(RideInfo*) override {
            sGarageLog.push_back(mName);
            return true;
        }
    };
    ShoppingCart::sCarts[0].AddPartToCart(new Fitting("cart", 1), false);
    gCarCustomizeManager.GetVinylCommands().Add(new LoggedCommand);
    gCarCustomizeManager.PushPart(new Fitting("preview", 2), 0);
    auto ride = std::make_unique<RideInfo>();
    gCarCustomizeManager.CreatePreviewRideInfo(ride.get());
    EXPECT_EQ(sGarageLog, (std::vector<std::string>{"cart", "vinyl on ride", "preview"}));
    // A null ride is ignored: no part or command runs, so the log keeps its three entries.
    gCarCustomizeManager.CreatePreviewRideInfo(nullptr);
    EXPECT_EQ(sGarageLog.size(), 3u);
}

TEST_F(CustomizeState, ThePartSeenInASlotIsThePreviewThenTheCartThenTheRecord) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    // Uses one value for both the plain and the carbon name, so the expected hash does not depend
    // on the flags. Flag 1 makes the part count as carbon.
    auto named = [](u32 name, int slot, u16 flags = 0) {
        FEPartData d = Data(10, 1, name);
        d.mCarbonNameHash = name;
        return new DataPart(Handle(7, 1, flags), slot, d);
    };
    // Nothing carted or previewed and nothing installed: no name at all.
    EXPECT_EQ(gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_HOOD, 0), 0u);
    ShoppingCart::sCarts[0].AddPartToCart(named(0xC0u, CARSLOTID_HOOD, 1), false);
    EXPECT_EQ(gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_HOOD, 0), 0xC0u);
    EXPECT_TRUE(gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_HOOD));
    gCarCustomizeManager.PushPart(named(0xD0u, CARSLOTID_HOOD), 0);
    EXPECT_EQ(gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_HOOD, 0), 0xD0u);
    // The previewed hood has no carbon flag and hides the carbon one in the cart, so the answer
    // comes from the preview alone.
    EXPECT_FALSE(gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_HOOD));
    // A preview of another slot does not hide the cart's; other players see their own.
    gCarCustomizeManager.PushPart(named(0xE0u, CARSLOTID_SPOILER), 0);
    // Only the top of the stack is looked at. The hood 0xD0 still lies beneath the spoiler, but
    // the answer falls through to the cart's 0xC0.
    EXPECT_EQ(gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_HOOD, 0), 0xC0u);
    EXPECT_EQ(gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_HOOD, 1), 0u);
}

TEST_F(CustomizeState, APaintGroupIsThePreviewOfItsKindElseAPreviewOfTheCartsItem) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    CarCustomizeManager::sCalls.mSceneExists = [] { return true; };
    CarCustomizeManager::sCalls.mShowRide = [](RideInfo*) { ++sGarageRebuilds; };
    // A group is a kind of its own: the part answers the group's key.
    struct Group : DataPart {
        explicit Group(u32 key) : DataPart(Handle(9, 0), CARSLOTID_BODY_PAINT_SWATCH, Data(10, 1)), mKey(key) {}
        Group(Group& o) : DataPart(o), mKey(o.mKey) {}
        // This key is what the cart and the manager compare to decide whether two parts are of the
        // same kind.
        u32 CartComparisonValue() override { return mKey; }
        // The copy has to be a Group again, or it would lose mKey and the previewed copy would no
        // longer be found as the body paint group.
        ISelectablePart* CopyPart() override { return new Group(*this); }
        u32 mKey;
    };
    EXPECT_EQ(gCarCustomizeManager.GetGroupSelectablePart(CarCustomizeManager::kBodyPaintGroup), nullptr);
    auto* carted = new Group(CarCustomizeManager::kBodyPaintGroup);
    ShoppingCart::sCarts[0].AddPartToCart(carted, false);
    // This query changes state: with no matching preview it puts a copy of the cart's item on
    // player 0's stack and returns that copy.
    ISelectablePart* shown = gCarCustomizeManager.GetGroupSelectablePart(CarCustomizeManager::kBodyPaintGroup);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, carted) << "a copy is previewed; the cart keeps its own";
    EXPECT_EQ(gCarCustomizeManager.GetTopPart(0), shown);
    EXPECT_EQ(gCarCustomizeManager.GetGroupSelectablePart(CarCustomizeManager::kBodyPaintGroup), shown)
        << "the preview of the kind is answered as it is";
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
    // Neither the top preview nor the cart has a part of the rim kind, so nothing is made and the
    // answer is null.
    EXPECT_EQ(gCarCustomizeManager.GetGroupSelectablePart(CarCustomizeManager::kRimPaintGroup), nullptr);
}

TEST_F(CustomizeState, LayerQueriesReadTheCarAsItWouldBeShown) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    // A carted vinyl and a previewed decal, each fitted as one layer.
    struct Layer : DataPart {
        Layer(bool decal) : DataPart(Handle(9, 0), CARSLOTID_VECTORVINYL, Data(10, 1)), mDecal(decal) {}
        using DataPart::Install;
        // Inserts the layer before setting its part, so that index 0 refers to the new layer.
        bool Install(RideInfo* ride) override {
            if (mDecal) {
                ride->InsertDecalLayer(0);
                ride->SetDecalPart(0, GetPart());
            } else {
                ride->InsertVinylLayer(0);
                ride->SetVinylPart(0, GetPart());
            }
            return true;
        }
        // Vinyl and decal share a slot here, so separate values keep them different kinds.
        u32 CartComparisonValue() override { return mDecal ? 1u : 2u; }
        bool mDecal;
    };
    ShoppingCart::sCarts[0].AddPartToCart(new Layer(false), false);
    gCarCustomizeManager.PushPart(new Layer(true), 0);
    // The vinyl is counted from the cart and the decal from the preview, though neither has been
    // saved to the record.
    EXPECT_EQ(gCarCustomizeManager.GetNumVinylLayers(false), 1);
    EXPECT_EQ(gCarCustomizeManager.GetNumVinylLayers(true), 1);
    // A layer without its text attributes names nothing; a layer that is not there is unnamed.
    EXPECT_EQ(gCarCustomizeManager.GetVinylLayerNameHash(0, false), 0u);
    EXPECT_EQ(gCarCustomizeManager.GetVinylLayerGroupHash(0, true), 0u);
    // One layer exists, so 3 is past the end, and -1 below is before the start; both give the
    // unnamed key instead of 0.
    EXPECT_EQ(gCarCustomizeManager.GetVinylLayerNameHash(3, false), GarageKeys::kUnnamedPart);
    EXPECT_EQ(gCarCustomizeManager.GetVinylLayerGroupHash(-1, true), GarageKeys::kUnnamedPart);
}

TEST_F(CustomizeState, SculptValuesComeFromTheRecordAndHighlightsNeedTheScene) {
    EXPECT_FLOAT_EQ(gCarCustomizeManager.GetInstalledRegionSculptValue(3, 1), -1.0f) << "no record";
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_2);
    // The value is written for BLUEPRINT_2, the active one, because the query takes no blueprint
    // and reads the manager's own.
    ASSERT_TRUE(mRecord.SetSculptZoneAmount(BLUEPRINT_2, 3, 1, 0.4f));
    EXPECT_FLOAT_EQ(gCarCustomizeManager.GetInstalledRegionSculptValue(3, 1), 0.4f);
    // Without the scene both calls must leave the global highlight flags at 0; the same calls set
    // them to 1 once the scene exists.
    CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
    gCarCustomizeManager.EnableAutosculptHighlighting(true);
    gCarCustomizeManager.EnableAllHoodHighlights(true);
    EXPECT_EQ(AutoSculpt::mHighlightEnabled, 0);
    EXPECT_EQ(AutoSculpt::mHighlightRenderAllEnabled, 0);
    CarCustomizeManager::sCalls.mSceneExists = [] { return true; };
    gCarCustomizeManager.EnableAutosculptHighlighting(true);
    gCarCustomizeManager.EnableAllHoodHighlights(true);
    EXPECT_EQ(AutoSculpt::mHighlightEnabled, 1);
    EXPECT_EQ(AutoSculpt::mHighlightRenderAllEnabled, 1);
}
