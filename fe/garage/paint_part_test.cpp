// Paints, groups and packages on handles of the test's own (no part
// database): the colour arithmetic, what a paint writes into a record, the
// ids, how a group gathers and installs its parts and how packages list.
#include "fe/garage/paint_part.h"

#include "cars/data/car_slots.h"
#include "fe/garage/garage_test_support.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/database.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/vault_writer.h"

#include <memory>
#include <string>
#include <vector>

using GarageTest::Data;
using GarageTest::DataPart;
using GarageTest::Handle;

// Each test builds its paints through Paint, so no database has to be loaded before a colour can
// be checked.
class PaintPart : public GarageTest::Fixture {
protected:
    // The hue number becomes the handle's collection key, which the copy test reads back as 0x300.
    // A finish of 0 skips SetGroup, which gives a paint without a finish. The group slot set here
    // is the body's even when the swatch slot is another one.
    static PaintSelectablePart Paint(int slot, u8 s, u8 v, u32 hue = 0x300, u32 finish = 0x400) {
        const DBCarPart handle = Handle(hue, 2);
        PaintSelectablePart p(&handle, slot);
        p.SetIndices(s, v);
        if (finish != 0) p.SetGroup(CARSLOTID_BODY_PAINT_GROUP, Handle(finish, 0));
        return p;
    }
};

// Both axes run backwards: step 0 is the full amount and the last step is none. Saturation has
// steps 0 to 13 and brightness 0 to 8, so the factors are 1 - s/13 and 1 - v/8.
TEST_F(PaintPart, GridStepsConvertToTheRenderersRangeAndToFactors) {
    const struct {
        u8 mS, mV, mOutS, mOutV;
        float mSatFactor, mBrightFactor;
    } cases[] = {
        {13, 8, 0, 0, 0.0f, 0.0f}, // the last column and row: none at all
        {0, 0, 255, 255, 1.0f, 1.0f},
        {6, 4, 138, 128, 1.0f - 6.0f / 13.0f, 0.5f},
    };
    for (const auto& c : cases) {
        // The outputs start at 1, a value no row expects, so a conversion that left them untouched
        // would fail.
        u8 s = 1, v = 1;
        FeCust::ColourPartData::ConvertFromFEToRendering(c.mS, c.mV, s, v);
        EXPECT_EQ(s, c.mOutS) << int(c.mS);
        EXPECT_EQ(v, c.mOutV) << int(c.mV);
        PaintSelectablePart p = Paint(CARSLOTID_BODY_PAINT_SWATCH, c.mS, c.mV);
        EXPECT_FLOAT_EQ(p.SaturationFactor(), c.mSatFactor) << int(c.mS);
        EXPECT_FLOAT_EQ(p.BrightnessFactor(), c.mBrightFactor) << int(c.mV);
    }
    // The way back is checked at both ends of the range, and 9 is again a value that neither end
    // gives.
    u8 s = 9, v = 9;
    FeCust::ColourPartData::ConvertFromRenderingToFE(255, 255, s, v);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, 0);
    FeCust::ColourPartData::ConvertFromRenderingToFE(0, 0, s, v);
    EXPECT_EQ(s, 13);
    EXPECT_EQ(v, 8);
}

// Install reports true exactly when the slot maps to a paint slot. For the other slots it must
// both report false and leave the record's paints alone.
TEST_F(PaintPart, APaintIsWrittenOnlyForASwatchSlotWithAPaintSlot) {
    const struct {
        int mSlot;
        int mPaintSlot; // -1: nothing written
    } cases[] = {
        {CARSLOTID_BODY_PAINT_SWATCH, 0},
        {CARSLOTID_WINDOW_TINT_SWATCH, 10},
        {CARSLOTID_ROOF_SCOOP_PAINT_SWATCH, -1},
        {CARSLOTID_WHEEL_PAINT_SWATCH, -1},
        {CARSLOTID_BODY_PAINT_GROUP, -1}, // a group slot is no swatch slot
    };
    for (const auto& c : cases) {
        FECarCustomizationRecord record;
        // Steps 5 and 3 differ from each other and from 0, so a swapped pair or a missing write
        // shows.
        PaintSelectablePart p = Paint(c.mSlot, 5, 3);
        EXPECT_EQ(PaintSelectablePart::MapCarSlotToPaintSlot(c.mSlot), c.mPaintSlot) << c.mSlot;
        EXPECT_EQ(p.Install(&record, BLUEPRINT_1), c.mPaintSlot >= 0) << c.mSlot;
        // Paint slots 0 to 10 are all read back, not just the target. For the window tint, slot 10
        // must hold 5 and 3 while slots 0 to 9 still read 0 and 0.
        for (int paint = 0; paint <= 10; ++paint) {
            u8 s = 0, v = 0;
            record.GetPaintSV(BLUEPRINT_1, paint, s, v);
            const bool written = paint == c.mPaintSlot;
            EXPECT_EQ(s, written ? 5 : 0) << c.mSlot << " paint slot " << paint;
            EXPECT_EQ(v, written ? 3 : 0) << c.mSlot << " paint slot " << paint;
        }
    }
    PaintSelectablePart p = Paint(CARSLOTID_BODY_PAINT_SWATCH, 5, 3);
    // The casts say which Install is meant. Both the record and the ride form have to refuse null
    // by returning false.
    EXPECT_FALSE(p.Install(static_cast<FECarCustomizationRecord*>(nullptr), BLUEPRINT_0));
    EXPECT_FALSE(p.Install(static_cast<RideInfo*>(nullptr)));
    EXPECT_EQ(p.GetPrice(), 0) << "paint costs nothing";
}

// Secondary slots let a single Install write two paint slots: the front spoke swatch goes to paint
// slot 1 and the rear one to 2, with the same steps 7 and 2 in both.
TEST_F(PaintPart, AFrontRimPaintWithRearSecondariesWritesBothRimPaintSlotsAlike) {
    FECarCustomizationRecord record;
    PaintSelectablePart rim = Paint(CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH, 7, 2);
    rim.SetSecondarySlots(CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_REAR_PAINT_GROUP);
    ASSERT_TRUE(rim.Install(&record, BLUEPRINT_0));
    for (int paint : {1, 2}) {
        u8 s = 0, v = 0;
        record.GetPaintSV(BLUEPRINT_0, paint, s, v);
        EXPECT_EQ(s, 7) << paint;
        EXPECT_EQ(v, 2) << paint;
    }
    // Paint slot 0 is the body's. A sum of 0 proves both steps are 0, since unsigned bytes are
    // added as int and cannot cancel out.
    u8 s = 0, v = 0;
    record.GetPaintSV(BLUEPRINT_0, 0, s, v);
    EXPECT_EQ(s + v, 0) << "the body keeps its paint";
    // A secondary swatch slot without a paint slot writes only the first.
    FECarCustomizationRecord other;
    // The body swatch maps to paint slot 0 and the scoop swatch to none, so Install still succeeds
    // on the strength of the first. The loop below starts at 1 because slot 0 does hold the new
    // paint.
    PaintSelectablePart scoop = Paint(CARSLOTID_BODY_PAINT_SWATCH, 7, 2);
    scoop.SetSecondarySlots(CARSLOTID_ROOF_SCOOP_PAINT_SWATCH, CARSLOTID_ROOF_SCOOP_PAINT_GROUP);
    ASSERT_TRUE(scoop.Install(&other, BLUEPRINT_0));
    for (int paint = 1; paint <= 10; ++paint) {
        other.GetPaintSV(BLUEPRINT_0, paint, s, v);
        EXPECT_EQ(s + v, 0) << paint;
    }
}

// Each case changes one input of the base paint, so a failure names the input that was left out of
// the id. An id of 0 stands for a paint that lacks its hue or its finish.
TEST_F(PaintPart, UniqueIdsTellHueFinishAndSwatchApartAndNeedAFinish) {
    const u32 base = Paint(CARSLOTID_BODY_PAINT_SWATCH, 3, 2).GetUniquePartID();
    EXPECT_NE(base, 0u);
    EXPECT_NE(Paint(CARSLOTID_BODY_PAINT_SWATCH, 3, 3).GetUniquePartID(), base) << "brightness alone";
    EXPECT_NE(Paint(CARSLOTID_BODY_PAINT_SWATCH, 4, 2).GetUniquePartID(), base) << "saturation alone";
    EXPECT_NE(Paint(CARSLOTID_BODY_PAINT_SWATCH, 3, 2, 0x301).GetUniquePartID(), base) << "hue alone";
    EXPECT_NE(Paint(CARSLOTID_BODY_PAINT_SWATCH, 3, 2, 0x300, 0x401).GetUniquePartID(), base) << "finish alone";
    // The same colour on the hood and on the body shares an id. Code that has to tell areas apart
    // must therefore compare the slot as well.
    EXPECT_EQ(Paint(CARSLOTID_HOOD_PAINT_SWATCH, 3, 2).GetUniquePartID(), base) << "the slot is no part of it";
    EXPECT_EQ(Paint(CARSLOTID_BODY_PAINT_SWATCH, 3, 2, 0x300, 0).GetUniquePartID(), 0u) << "no finish";
    // The finish is set here on purpose, so the missing hue is the only thing that can bring the
    // id to 0.
    PaintSelectablePart none(nullptr, CARSLOTID_BODY_PAINT_SWATCH);
    none.SetGroup(CARSLOTID_BODY_PAINT_GROUP, Handle(0x400, 0));
    EXPECT_EQ(none.GetUniquePartID(), 0u) << "no hue";
}

TEST_F(PaintPart, ACopyKeepsTheColourAndTheColourRecordCarriesIt) {
    PaintSelectablePart p = Paint(CARSLOTID_HOOD_PAINT_SWATCH, 9, 6);
    p.SetSecondarySlots(CARSLOTID_SIDE_MIRROR_PAINT_SWATCH, CARSLOTID_SIDE_MIRROR_PAINT_GROUP);
    // CopyPart hands over a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<ISelectablePart> copy(p.CopyPart());
    FeCust::ColourPartData colour;
    ASSERT_TRUE(copy->GetColourPartData(&colour));
    EXPECT_EQ(colour.mSaturation, 9);
    EXPECT_EQ(colour.mBrightness, 6);
    // The hue travels in mPart and the finish in mSecondaryPart; 0x300 and 0x400 are the defaults
    // of Paint.
    EXPECT_EQ(colour.mPart.mCollection, 0x300u);
    EXPECT_EQ(colour.mSecondaryPart.mCollection, 0x400u);
    EXPECT_EQ(copy->GetUniquePartID(), p.GetUniquePartID());
    // The cart compares by swatch slot, the opposite of the id: two colours for the hood count as
    // the same kind, while one colour on two areas does not.
    EXPECT_EQ(copy->CartComparisonValue(), u32(CARSLOTID_HOOD_PAINT_SWATCH)) << "one paint per swatch slot";
    // The secondary slots are read through the concrete type. Losing them in a copy would leave
    // the mirrors unpainted, because groups work on copies.
    auto* paint = static_cast<PaintSelectablePart*>(copy.get());
    EXPECT_EQ(paint->GetSecondarySlot(), CARSLOTID_SIDE_MIRROR_PAINT_SWATCH);
    EXPECT_EQ(paint->GetSecondaryGroupSlot(), CARSLOTID_SIDE_MIRROR_PAINT_GROUP);
    EXPECT_FALSE(copy->GetColourPartData(nullptr));
}

namespace {

// A part that logs its install and may refuse it.
class LoggedPart : public DataPart {
public:
    // The log belongs to the test and is only pointed at, so it has to outlive the part and the
    // group that uses it.
    LoggedPart(int slot, std::vector<std::string>* log, const char* name, bool ok)
        : DataPart(Handle(0x50, 0), slot, Data(0, 1)), mOk(ok) {
        mLog = log;
        mName = name;
    }
    // The answer must travel with the copy, because a group installs its own copies and not the
    // parts handed to AddPart.
    LoggedPart(LoggedPart& o) : DataPart(o), mOk(o.mOk) {}
    // The copy has to be a LoggedPart too, or the group would never reach the Install below.
    ISelectablePart* CopyPart() override { return new LoggedPart(*this); }
    // The base call comes before the answer, so a part that refuses still appears in the log. That
    // is why the expected logs end with the refusing part.
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER bp) override {
        DataPart::Install(record, bp);
        return mOk;
    }
    bool mOk;
};

} // namespace

// AddPart returns true when it replaced a part of the same kind and false when it appended one.
// The paint screen relies on that answer to decide how a colour can be taken back.
TEST_F(PaintPart, AGroupKeepsOnePartPerKindTheNewestLast) {
    GroupSelectablePart group(CarCustomizeManager::kBodyPaintGroup);
    PaintSelectablePart body = Paint(CARSLOTID_BODY_PAINT_SWATCH, 1, 1);
    PaintSelectablePart body2 = Paint(CARSLOTID_BODY_PAINT_SWATCH, 2, 2);
    PaintSelectablePart hood = Paint(CARSLOTID_HOOD_PAINT_SWATCH, 3, 3);
    EXPECT_FALSE(group.AddPart(&body)) << "a first part is appended";
    EXPECT_FALSE(group.AddPart(&hood)) << "another slot is appended";
    // The group goes from body, hood to hood, body2: the old body paint is dropped and the new one
    // goes to the end instead of taking over the old place.
    EXPECT_TRUE(group.AddPart(&body2)) << "the same slot replaces";
    ASSERT_EQ(group.GetNumParts(), 2);
    EXPECT_EQ(group.GetPartAt(0)->GetSlotId(), CARSLOTID_HOOD_PAINT_SWATCH);
    // The two body paints have different steps and so different ids, which proves that the newer
    // one was kept.
    EXPECT_EQ(group.GetPartAt(1)->GetUniquePartID(), body2.GetUniquePartID()) << "the newest last";
    EXPECT_NE(group.GetPartAt(1), &body2) << "the group holds copies";
    EXPECT_EQ(group.GetPart(CARSLOTID_HOOD_PAINT_SWATCH), group.GetPartAt(0));
    EXPECT_EQ(group.GetPart(CARSLOTID_SKIRT_PAINT_SWATCH), nullptr);
    // A copy is a group of copies; it costs nothing and answers its key.
    std::unique_ptr<ISelectablePart> copy(group.CopyPart());
    auto* copied = static_cast<GroupSelectablePart*>(copy.get());
    ASSERT_EQ(copied->GetNumParts(), 2);
    // The copied group must have parts of its own, so that changing or deleting one group leaves
    // the other alone.
    EXPECT_NE(copied->GetPartAt(0), group.GetPartAt(0));
    EXPECT_EQ(copy->GetPrice(), 0);
    EXPECT_EQ(copy->CartComparisonValue(), CarCustomizeManager::kBodyPaintGroup);
    EXPECT_EQ(copy->GetUniquePartID(), CarCustomizeManager::kBodyPaintGroup);
    // Popping hands the last part over; an empty group hands nothing.
    std::unique_ptr<ISelectablePart> last(group.PopPart());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetSlotId(), CARSLOTID_BODY_PAINT_SWATCH);
    // This removes the hood paint, the last one left, so the next call meets an empty group and
    // must return null.
    delete group.PopPart();
    EXPECT_EQ(group.PopPart(), nullptr);
}

// Parts install in the order added, and the first refusal ends the run and becomes the group's
// result. Parts installed before it stay installed: in the second case a is not undone when b
// refuses.
TEST_F(PaintPart, AGroupStopsInstallingAtThePartThatFails) {
    const struct {
        bool mOk[3];
        bool mResult;
        // The names expected in the log, the refusing part included.
        std::vector<std::string> mInstalled;
    } cases[] = {
        {{true, true, true}, true, {"a", "b", "c"}},
        {{true, false, true}, false, {"a", "b"}},
        {{false, true, true}, false, {"a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        GroupSelectablePart group(1);
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            // The slots 100, 101 and 102 must differ, or AddPart would replace the earlier part
            // instead of appending. The part itself may die with each pass since the group keeps a
            // copy.
            LoggedPart p(100 + i, &log, names[i], c.mOk[i]);
            group.AddPart(&p);
        }
        EXPECT_EQ(group.Install(&mRecord, BLUEPRINT_0), c.mResult);
        EXPECT_EQ(log, c.mInstalled);
    }
    GroupSelectablePart empty(1);
    EXPECT_TRUE(empty.Install(&mRecord, BLUEPRINT_0)) << "nothing to fail";
}

namespace {

// A package whose front-end data the test gives.
class TierPackage : public PackageSelectablePart {
public:
    // The key serves as the package's id, while tier and price come from mData, so a package can
    // be placed by tier with no collection behind it.
    TierPackage(u32 key, u8 tier, s32 price = 500) : PackageSelectablePart(key), mData(Data(price, tier)) {}
    // The pointer goes to a member, so it is valid only as long as the package lives.
    const FEPartData* GetFEPartData() override { return &mData; }
    FEPartData mData;
};

} // namespace

TEST_F(PaintPart, PackagesListInAscendingTierEqualTiersInTheOrderMet) {
    const struct {
        u32 mKey;
        // Tiers 1 and 2 occur twice, which makes the order of ties visible.
        u8 mTier;
    } met[] = {{1, 2}, {2, 1}, {3, 3}, {4, 1}, {5, 2}, {6, 0}};
    bTList<ISelectablePart> list;
    // Keys in the list after each insert: 1; 2 1; 2 1 3; 2 4 1 3; 2 4 1 5 3; 6 2 4 1 5 3. A
    // newcomer goes behind those of its own tier and before the first higher one.
    for (const auto& m : met) PackageSelectablePart::InsertByTier(list, new TierPackage(m.mKey, m.mTier));
    std::vector<u32> order;
    // The list ends at EndOfList and not at a null pointer, so the loop has to compare with that.
    for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext())
        order.push_back(p->GetUniquePartID());
    EXPECT_EQ(order, (std::vector<u32>{6, 2, 4, 1, 5, 3}));
}

TEST_F(PaintPart, APackageWithoutPartsForTheCarCountsInstalledOwnedAndFree) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    // The price of 900 is deliberately not 0, so the 0 expected below can only come from the
    // package counting as owned.
    TierPackage empty(0x77, 2, 900);
    empty.SetCarParts({});
    // With no parts in the package there is none the record could lack, so both questions are
    // answered with yes.
    EXPECT_TRUE(empty.GetIsInstalled(&mRecord, BLUEPRINT_0));
    EXPECT_TRUE(empty.GetIsInInventory(&mRecord));
    EXPECT_EQ(empty.GetPrice(), 0) << "owned, as an empty package is";
    // A missing record is refused even though there is nothing to look up; having no parts must
    // not hide the null.
    EXPECT_FALSE(empty.GetIsInstalled(nullptr, BLUEPRINT_0));
    EXPECT_FALSE(empty.GetIsInInventory(nullptr));
    EXPECT_FALSE(empty.Install(static_cast<FECarCustomizationRecord*>(nullptr), BLUEPRINT_0));
    EXPECT_TRUE(empty.Install(&mRecord, BLUEPRINT_0));
    // A package whose collection does not open has the type of none, and one cart kind per type.
    PackageSelectablePart missing(0x12345);
    EXPECT_EQ(missing.GetType(), PackageSelectablePart::kNoType);
    EXPECT_EQ(missing.GetFEPartData(), nullptr);
    EXPECT_EQ(missing.GetHALIDHash(), GarageKeys::kUnnamedPart);
    // The cart value is the type times 103, the same rule that gives 103 for the type 1 package of
    // the vault test. The cast comes first so that the product is taken in u32.
    EXPECT_EQ(missing.CartComparisonValue(), u32(PackageSelectablePart::kNoType) * 103u);
    // Equality is finer than the cart's comparison: all three packages have the same type, but
    // only those with the same key are equal.
    PackageSelectablePart same(0x12345), other(0x12346);
    EXPECT_TRUE(missing.IsEqualTo(&same));
    EXPECT_FALSE(missing.IsEqualTo(&other)) << "the same type, another package";
    EXPECT_FALSE(missing.IsEqualTo(nullptr));
}

// Packages read from a vault of their own: a car collection for each of two
// car types and packages of both types at mixed tiers.
class PackageVault : public AttribTest::Fixture {
protected:
    // The vault is written in memory and then loaded: first the car class with its two
    // collections, then the package records built from kListed.
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        // The manager outlives a single test, so whatever an earlier test left in it is cleared
        // before the vault is loaded.
        CarCustomizeManager::ResetForTests();
        kltools::VaultWriter v("db");
        v.AddDatabase(4, kltools::CarAttribTypes());
        kltools::AttribClassSpec car;
        car.mKey = CarAttrib::kCarClass;
        car.mTableSlots = 4;
        v.AddClass(car);
        // The cars are named in lower case here and in upper case in kListed and in the queries,
        // so the listing has to match them whatever the case.
        for (const char* name : {"testcar", "othercar"}) {
            kltools::AttribCollectionSpec c;
            c.mKey = Attrib::StringToLowerCaseKey(name);
            c.mClass = car.mKey;
            v.AddCollection(c);
        }
        std::vector<kltools::PackageSpec> packages;
        for (const Listed& l : kListed) {
            // The name given here comes back from GetHALIDHash, which is how the tests recognise a
            // package. The price is 100 times the tier, 200 for p_a.
            FEPartData d = Data(100 * l.mTier, u8(l.mTier), l.mName);
            packages.push_back({l.mKey, l.mType, {}, l.mCars, d});
        }
        kltools::AddPackageRecords(v, packages);
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        // A fatal failure in SetUp keeps the test body from running, and the message carries the
        // loader's own reason.
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    // The order is the reverse of SetUp: the manager is reset while the vault is still loaded,
    // then the vault goes, then the base fixture.
    void TearDown() override {
        CarCustomizeManager::ResetForTests();
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    struct Listed {
        const char* mKey;
        int mType, mTier;
        u32 mName;
        std::vector<std::string> mCars;
    };
    // The rows are picked for their edge cases: p_a and p_c tie at tier 2, p_b and p_f at tier 1,
    // p_b is offered for both cars, p_e has another type, and p_h names no car. At tier 0, p_h
    // would head a list if it slipped in.
    static inline const std::vector<Listed> kListed = {
        {"p_a", 0, 2, 0xA, {"TESTCAR"}},           {"p_b", 0, 1, 0xB, {"OTHERCAR", "TESTCAR"}},
        {"p_c", 0, 2, 0xC, {"TESTCAR"}},           {"p_d", 0, 3, 0xD, {"OTHERCAR"}},
        {"p_e", 1, 1, 0xE, {"TESTCAR"}},           {"p_f", 0, 1, 0xF, {"TESTCAR"}},
        {"p_g", 0, 2, 0x10, {"OTHERCAR"}},         {"p_h", 0, 0, 0x11, {}},
    };
    // The names of the packages listed for a car, in list order.
    static std::vector<u32> Names(int type, const char* vehicle) {
        bTList<ISelectablePart> list;
        PackageSelectablePart::GetPartsListFor(list, type, vehicle);
        std::vector<u32> names;
        for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext()) names.push_back(p->GetHALIDHash());
        return names;
    }
    // The listed order of some packages as the class walks its collections.
    static std::vector<u32> InClassOrder(std::vector<u32> names) {
        // The walk order of the class need not be the order of kListed, so the expected order of
        // ties is taken from the class itself.
        const Attrib::Class* cls = Attrib::Database::Get()->GetClass(PackageFormat::kClass);
        std::vector<u32> ordered;
        // Key 0 marks the end of the walk.
        for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
            PackageSelectablePart p(k);
            // Names that belong to no package drop out of the result, so a package missing from
            // the vault makes the expected list shorter.
            for (u32 n : names)
                if (p.GetHALIDHash() == n) ordered.push_back(n);
        }
        return ordered;
    }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(PackageVault, ACarsPackagesOfATypeListByTierEqualTiersInTheClassesOrder) {
    // For TESTCAR the type 0 packages are 0xB and 0xF at tier 1 and 0xA and 0xC at tier 2. Only
    // the order inside a pair depends on the class; tier 1 comes before tier 2 regardless.
    const std::vector<u32> tier2 = InClassOrder({0xA, 0xC}), tier1 = InClassOrder({0xB, 0xF});
    std::vector<u32> expected = tier1;
    expected.insert(expected.end(), tier2.begin(), tier2.end());
    EXPECT_EQ(Names(0, "TESTCAR"), expected) << "tier 1 first; neither the other car's nor the handling one";
    // The tiers here are 1, 2 and 3 without a tie, so the order can be written out. Package 0xD
    // stands before 0x10 in kListed but lists after it.
    EXPECT_EQ(Names(0, "OTHERCAR"), (std::vector<u32>{0xB, 0x10, 0xD}))
        << "a package offered for several cars lists for each";
    EXPECT_EQ(Names(1, "TESTCAR"), (std::vector<u32>{0xE}));
    // A car no package names and a null name both give an empty list.
    EXPECT_TRUE(Names(0, "NOCAR").empty());
    EXPECT_TRUE(Names(0, nullptr).empty());
    // Unlike TierPackage, this one reads its type, tier and front-end data from the loaded vault
    // through its key.
    PackageSelectablePart handling(stringhash32("p_e"));
    EXPECT_EQ(handling.GetType(), 1);
    EXPECT_EQ(handling.GetTier(), 1);
    EXPECT_EQ(handling.CartComparisonValue(), 103u) << "one package per type in the cart";
    EXPECT_NE(handling.GetFEPartData(), nullptr);
}
