/*
 * Checks how a garage part works out its shown name, price, unlock state, offered modes, tier and
 * equality, mostly through tables of cases run in a loop. The first fixture hands each part its
 * data directly, so no vault is involved, and sets up ownership through a customization record.
 * The second writes a small vault pack in SetUp, loads it, and lets parts find their data by
 * handle. Table loops use EXPECT for the results, so one failing row does not hide the rows after
 * it, and the streamed text names the row.
 */
#include "fe/garage/selectable_part.h"

#include "fe/garage/garage_test_support.h"
#include "save/unlock_system.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/vault_writer.h"

#include <memory>

using GarageTest::Data;
using GarageTest::DataPart;
using GarageTest::Handle;

class SelectablePart : public GarageTest::Fixture {};

TEST_F(SelectablePart, NameFallsBackForEmptyNamesAndCarbonTakesTheCarbonName) {
    const struct {
        u32 mName, mCarbonName;
        bool mCarbon;
        u32 mShown;
    } cases[] = {
        {0u, 0x55u, false, GarageKeys::kUnnamedPart},
        {0xFFFFFFFFu, 0x55u, false, GarageKeys::kUnnamedPart},
        {0x44u, 0x55u, false, 0x44u},
        {0x44u, 0x55u, true, 0x55u},
        {0x44u, 0u, true, GarageKeys::kUnnamedPart}, // a carbon variant without its own name
    };
    for (const auto& c : cases) {
        FEPartData d = Data(100, 1, c.mName);
        // Set in each case, plain ones too, so the third row shows that a carbon name of 0x55 is
        // ignored until SetCarbon(true) picks it.
        d.mCarbonNameHash = c.mCarbonName;
        DataPart part(Handle(7, 0), CARSLOTID_HOOD, d);
        ASSERT_TRUE(part.SetCarbon(c.mCarbon));
        EXPECT_EQ(part.IsCarbon(), c.mCarbon);
        EXPECT_EQ(part.GetHALIDHash(), c.mShown) << std::hex << c.mName << " carbon " << c.mCarbon;
    }
    // Without a handle there is no data at all: the fallback, nothing to set carbon on.
    StandardSelectablePart none(nullptr, CARSLOTID_HOOD);
    EXPECT_EQ(none.GetHALIDHash(), GarageKeys::kUnnamedPart);
    EXPECT_FALSE(none.SetCarbon(true));
    EXPECT_EQ(none.GetFEPartData(), nullptr);
    EXPECT_EQ(none.GetPrice(), 0);
    EXPECT_TRUE(none.GetIsStock()) << "a part without data costs nothing and counts as stock";
}

// A part reads as free by three different routes: the kit is in the inventory, it is installed in
// a blueprint, or its tier is 0. The data price is 900 in every row, so a 0 can only come from one
// of those rules.
TEST_F(SelectablePart, AnOwnedKitCostsNothingAndTheCartTotalAgrees) {
    // Body kits: the handle's flags hold the kit type, its index the kit number.
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    // Kit 2 becomes owned through the inventory and kit 4 through being installed in blueprint 0.
    // Kit 3 is left out of both, so its two rows differ in tier alone.
    ASSERT_TRUE(mRecord.AddBodykitToInventory(KIT_TYPE_WIDEBODY, 2));
    ASSERT_TRUE(mRecord.SetBodykitInstalled(BLUEPRINT_0, KIT_TYPE_AUTOSCULPT, 4));
    const struct {
        const char* mWhat;
        u16 mKitType, mKit;
        u8 mTier;
        int mPrice;
    } cases[] = {
        {"owned", KIT_TYPE_WIDEBODY, 2, 2, 0},
        {"installed", KIT_TYPE_AUTOSCULPT, 4, 2, 0},
        {"stock", KIT_TYPE_WIDEBODY, 3, 0, 0},
        {"for sale", KIT_TYPE_WIDEBODY, 3, 2, 900},
    };
    int expectedTotal = 0;
    for (const auto& c : cases) {
        auto* part = new DataPart(Handle(9, c.mKit, c.mKitType), CARSLOTID_BODY, Data(900, c.mTier));
        EXPECT_EQ(part->GetPrice(), c.mPrice) << c.mWhat;
        expectedTotal += c.mPrice;
        // Each kit is its own cart kind here, so all four stay in the cart.
        ShoppingCart::sCarts[0].AddPartToCart(part, false);
    }
    EXPECT_EQ(ShoppingCart::sCarts[0].GetCartTotal(0), expectedTotal);
    // Pins the table itself, 0 + 0 + 0 + 900, so the comparison with the cart cannot pass merely
    // because both sides are 0.
    EXPECT_EQ(expectedTotal, 900);
}

// Tier 4 is the one tier here that needs a reason to open: kit 0 stays locked, while kit 1 opens
// because it is in the inventory, and kit 0 opens once UnlockAllThings is set.
TEST_F(SelectablePart, TiersOneToThreeAreUnlockedTierFourOnlyWhenOwnedOrUnlockAll) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    ASSERT_TRUE(mRecord.AddBodykitToInventory(KIT_TYPE_WIDEBODY, 1));
    const struct {
        u8 mTier;
        u16 mKit; // kit 1 is owned
        bool mUnlockAll, mUnlocked;
    } cases[] = {
        {1, 0, false, true}, {3, 0, false, true}, {4, 0, false, false},
        {4, 1, false, true}, {4, 0, true, true},
    };
    for (const auto& c : cases) {
        // A global, so it is written on each pass; a value left from the row before would decide
        // the next result.
        UnlockAllThings = c.mUnlockAll;
        DataPart part(Handle(9, c.mKit, KIT_TYPE_WIDEBODY), CARSLOTID_BODY, Data(10, c.mTier));
        EXPECT_EQ(part.GetIsUnlocked(), c.mUnlocked) << "tier " << int(c.mTier) << " kit " << c.mKit;
    }
    // Put back for the tests that run after this one. The loop holds no ASSERT that could return
    // before this line.
    UnlockAllThings = false;
}

TEST_F(SelectablePart, ModesOutsideZeroToThreeAreNeverOffered) {
    FEPartData d = Data(10, 1);
    // Mode 1 is off while its neighbours are on, so the table separates a refusal read from the
    // data (mode 1) from a refusal because the number is out of range (-1, 4, 165).
    d.mOfferedMode0 = 1, d.mOfferedMode1 = 0, d.mOfferedMode2 = 1, d.mOfferedMode3 = 1;
    DataPart part(Handle(7, 0), CARSLOTID_SPOILER, d);
    const struct {
        int mMode;
        bool mOffered;
    } cases[] = {{-1, false}, {0, true}, {1, false}, {2, true}, {3, true}, {4, false}, {165, false}};
    for (const auto& c : cases) EXPECT_EQ(part.IsValidForMode(c.mMode), c.mOffered) << c.mMode;
}

// Each row after the first changes one property of the base part, so a failure points at the
// property concerned. Price is left out of equality: 99 against 10 still compares equal.
TEST_F(SelectablePart, EqualityNeedsTheSameVariantSlotNameAndTier) {
    DataPart base(Handle(7, 1), CARSLOTID_SPOILER, Data(10, 1, 0x99u));
    const struct {
        const char* mWhat;
        DBCarPart mHandle;
        int mSlot;
        FEPartData mData;
        bool mEqual;
    } cases[] = {
        {"same", Handle(7, 1), CARSLOTID_SPOILER, Data(10, 1, 0x99u), true},
        {"other variant", Handle(7, 2), CARSLOTID_SPOILER, Data(10, 1, 0x99u), false},
        {"other slot", Handle(7, 1), CARSLOTID_HOOD, Data(10, 1, 0x99u), false},
        {"other name", Handle(7, 1), CARSLOTID_SPOILER, Data(10, 1, 0x98u), false},
        {"other tier", Handle(7, 1), CARSLOTID_SPOILER, Data(10, 2, 0x99u), false},
        {"other price", Handle(7, 1), CARSLOTID_SPOILER, Data(99, 1, 0x99u), true},
    };
    for (const auto& c : cases) {
        DataPart other(c.mHandle, c.mSlot, c.mData);
        EXPECT_EQ(base.IsEqualTo(&other), c.mEqual) << c.mWhat;
    }
    EXPECT_FALSE(base.IsEqualTo(nullptr));
    StandardSelectablePart none(nullptr, CARSLOTID_SPOILER);
    // Comparing the part with itself shows that the missing handle decides the result, ahead of
    // any identity of pointers.
    EXPECT_FALSE(none.IsEqualTo(&none)) << "without a handle nothing is equal";
}

TEST_F(SelectablePart, CopiesOwnTheirHandleAndKeepTheSecondarySlot) {
    // The third argument is the handle's flags. The copy reports carbon below although SetCarbon
    // is not called here, so the variant travels inside the handle.
    DataPart part(Handle(7, 3, 1), CARSLOTID_WHEEL_FRONT, Data(10, 1));
    part.mNameTextOverride = 0x77u;
    std::unique_ptr<ISelectablePart> copy(part.CopyPart());
    // Different addresses but equal contents: the copy has a handle of its own and does not share
    // the source's.
    ASSERT_NE(copy->GetPart(), part.GetPart());
    EXPECT_EQ(*copy->GetPart(), *part.GetPart());
    EXPECT_EQ(copy->mNameTextOverride, 0x77u);
    EXPECT_EQ(copy->CartComparisonValue(), u32(CARSLOTID_WHEEL_FRONT));
    EXPECT_TRUE(copy->IsCarbon());
    EXPECT_EQ(StandardSelectablePart(nullptr, CARSLOTID_HOOD).mNameTextOverride, GarageKeys::kNoText);
    // Only the wheel slots pair.
    EXPECT_FALSE(part.SetSecondarySlot(CARSLOTID_BUMPER_REAR));
    // A refused slot must leave the part unpaired, not half changed.
    EXPECT_EQ(part.GetSecondarySlot(), GarageKeys::kNoSlot);
}

namespace {

FEPartData HoodData(u32 name, s32 price, u8 tier) {
    FEPartData d = Data(price, tier, name);
    // Mode 0 is offered on purpose: a part with real data then differs from one reading zeros, for
    // which IsValidForMode(0) is false.
    d.mOfferedMode0 = 1;
    d.mBrandNameHash = 0xB0u;
    return d;
}

} // namespace

// Gives each test a freshly loaded pack with three kinds of record: one with full part data, one
// with prices alone, and one with neither. The customize manager is reset before and after, so no
// ownership state leaks between tests.
class SelectablePartData : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        CarCustomizeManager::ResetForTests();
        std::vector<kltools::CarPartAttribSpec> parts(3);
        parts[0].mKey = "hood_fe";
        // Two elements, so handle index 0 reads 500 at tier 2, index 1 reads 700 at tier 3, and
        // index 2 lies past the end.
        parts[0].mFEPartData = {HoodData(0x10u, 500, 2), HoodData(0x11u, 700, 3)};
        parts[1].mKey = "hood_priced";
        // Pairs of price and count. The first, {40, 1}, comes out as price 40 at tier 1; the
        // second, {60, 0}, comes out as price 0 at tier 0, so its 60 does not show.
        parts[1].mPrices = {{40, 1}, {60, 0}};
        parts[2].mKey = "hood_bare";
        mVault = std::make_unique<AttribTest::LoadedPack>(
            kltools::WriteVaultPack({kltools::BuildCarAttribVault(parts, {}, {})}), "db");
        // A fatal failure in SetUp keeps the test body from running, so the cases below can rely
        // on a loaded vault.
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // The pack goes before the base fixture is torn down, the reverse of the order in SetUp.
        mVault.reset();
        CarCustomizeManager::ResetForTests();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

// Separates data that reads as zeros from no data at all: an index past the array still yields a
// non-null record, while hood_bare and an unknown key yield null. Both end in the fallback name
// and a price of 0.
TEST_F(SelectablePartData, PartDataIsReadPerVariantAndMissingElementsReadAsZeros) {
    const struct {
        const char* mWhat;
        const char* mRecord;
        u16 mIndex;
        bool mHasData;
        s32 mPrice;
        int mTier;
        u32 mName;
        bool mMode0;
    } cases[] = {
        {"first variant", "hood_fe", 0, true, 500, 2, 0x10u, true},
        {"second variant", "hood_fe", 1, true, 700, 3, 0x11u, true},
        {"beyond the array", "hood_fe", 2, true, 0, 0, GarageKeys::kUnnamedPart, false},
        {"price only, counted: for sale, not stock", "hood_priced", 0, true, 40, 1, GarageKeys::kUnnamedPart, false},
        {"price only, not counted", "hood_priced", 1, true, 0, 0, GarageKeys::kUnnamedPart, false},
        {"no data reference", "hood_bare", 0, false, 0, 0, GarageKeys::kUnnamedPart, false},
        {"no record", "no_such_hood", 0, false, 0, 0, GarageKeys::kUnnamedPart, false},
    };
    for (const auto& c : cases) {
        // The handle finds its record by the hash of the key's text, so these names must match the
        // mKey strings written in SetUp. It is declared before the part, which receives its
        // address, and so outlives it.
        const DBCarPart handle = Handle(stringhash32(c.mRecord), c.mIndex);
        StandardSelectablePart part(&handle, CARSLOTID_HOOD);
        EXPECT_EQ(part.GetFEPartData() != nullptr, c.mHasData) << c.mWhat;
        // Priced parts are for sale: the tier is taken apart from ownership (tier 0 is stock and free).
        EXPECT_EQ(part.GetTier(), c.mTier) << c.mWhat;
        EXPECT_EQ(part.GetHALIDHash(), c.mName) << c.mWhat;
        EXPECT_EQ(part.IsValidForMode(0), c.mMode0) << c.mWhat;
        const FEPartData* d = part.GetFEPartData();
        EXPECT_EQ(d ? d->mPrice : 0, c.mPrice) << c.mWhat;
        EXPECT_EQ(part.GetPrice(), c.mTier == 0 ? 0 : c.mPrice) << c.mWhat;
    }
}
