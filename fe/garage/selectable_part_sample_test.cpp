// Selectable parts over the sample car's part database: kits, paint flags,
// wheel pairs and the part lists.
#include "fe/garage/selectable_part.h"

#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/paint_part.h"
#include "fe/garage/sculpt_part.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/car_info_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/cars/sample_cars.h"

#include <memory>
#include <string>

namespace {

// A standard part whose pairing a test can spoil.
class PairedPart : public StandardSelectablePart {
public:
    using StandardSelectablePart::StandardSelectablePart;
    // Only the rear wheel's record key is replaced, so the part still counts as paired and the
    // failure comes when the rear is looked up in the database.
    void SpoilSecondary() { mSecondaryPart.mCollection = 0xDEADBEEFu; }
};

} // namespace

// Fixture for the tests on the sample car: a ride fitted with its stock parts, which the tests
// install onto and read back, and an empty customisation record for the checkout side. Tests that
// list parts also activate the customise manager for this record and car.
class SampleCarParts : public GarageTest::SampleCarFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleCarFixture::SetUp());
        mRide = std::make_unique<RideInfo>(mType, 0, 0, 0, nullptr);
        mRide->SetStockParts();
    }
    void TearDown() override {
        // The record, the manager and the ride are cleared before the base fixture's TearDown,
        // because they were set up on the car data that it provides.
        mRecord.Default(&CarDB::ActiveDatabase().mPartPool);
        CarCustomizeManager::ResetForTests();
        mRide.reset();
        SampleCarFixture::TearDown();
    }
    // Returns whatever the ride carries in the slot at that moment, so after an Install it gives
    // the newly fitted part and not the stock one. An empty slot fails the test and yields an
    // invalid part.
    DBCarPart Stock(int slot) {
        const DBCarPart* p = mRide->GetPart(slot);
        EXPECT_NE(p, nullptr) << slot;
        return p ? *p : DBCarPart();
    }
    // For a kit, mPaintBits holds the kit type and mKit the number within that type. The record
    // key stays at its default, so a test that reads price or tier has to set mCollection itself.
    static DBCarPart Kit(int type, u16 number) {
        DBCarPart kit;
        kit.mValid = 1;
        kit.mPaintBits = u16(type);
        kit.mKit = number;
        return kit;
    }
    // Marks every paintable slot's part with its own flags; returns them.
    std::vector<int> MarkPaint(RideInfo& ride) {
        // A slot that has no part keeps -1, which tells ExpectPaint to pass over it.
        std::vector<int> marks(GarageKeys::kNumPaintableSlots, -1);
        for (int n = 0; n < GarageKeys::kNumPaintableSlots; ++n) {
            const int slot = RideInfo::GetPaintableSlotID(unsigned(n));
            const DBCarPart* p = ride.GetPart(slot);
            if (p == nullptr) continue;
            DBCarPart marked(*p);
            // The slot's index goes in from bit 4 upwards, so flags that end up on the wrong slot
            // show: index 2 gives 0x1020, index 3 gives 0x1030.
            marked.mPaintBits = u16(0x1000u | (n << 4));
            ride.SetCarPart(slot, &marked);
            marks[size_t(n)] = marked.mPaintBits;
        }
        return marks;
    }
    void ExpectPaint(RideInfo& ride, const std::vector<int>& marks, const char* what) {
        // Counts the slots really compared. Slots that were empty at marking or are empty now are
        // skipped, so without the count a kit change that stripped the ride would pass; at least
        // three must remain.
        int kept = 0;
        for (int n = 0; n < GarageKeys::kNumPaintableSlots; ++n) {
            const DBCarPart* p = ride.GetPart(RideInfo::GetPaintableSlotID(unsigned(n)));
            if (p == nullptr || marks[size_t(n)] < 0) continue;
            EXPECT_EQ(p->mPaintBits, marks[size_t(n)]) << what << " paintable slot " << n;
            ++kept;
        }
        EXPECT_GT(kept, 2) << what;
    }
    std::unique_ptr<RideInfo> mRide;
    // Shared by the whole test and reset in TearDown; a test that makes a further record has to
    // reset that one itself.
    FECarCustomizationRecord mRecord;
};

TEST_F(SampleCarParts, AKitChangeKeepsThePaintAndASculptKitStartsFromTheStockKit) {
    // The wide body fits its own bumpers (kit 1); the car keeps its paint.
    mRide->CreateRideForKit(KIT_TYPE_STOCK, 0, true);
    // Read before any kit is installed, since Stock follows the ride and would later give the wide
    // body's bumper.
    const u16 stockBumper = Stock(CARSLOTID_BUMPER_FRONT).mKit;
    // Starting without the skirt gives the check after the sculptable kit its meaning: a skirt
    // found then must have come from that kit.
    EXPECT_EQ(mRide->GetPart(CARSLOTID_SKIRT_LEFT), nullptr) << "the stock kit leaves the skirt off";
    std::vector<int> marks = MarkPaint(*mRide);
    // The kit is a temporary that ends with this declaration; the cast makes its address available
    // to the constructor, and the test leans on the part owning its own DBCarPart.
    StandardSelectablePart wide(&static_cast<const DBCarPart&>(Kit(KIT_TYPE_WIDEBODY, 0)), CARSLOTID_BODY);
    EXPECT_TRUE(wide.Install(mRide.get()));
    const u16 wideBumper = Stock(CARSLOTID_BUMPER_FRONT).mKit;
    EXPECT_NE(wideBumper, stockBumper);
    // The whole flag word must survive a kit change, index bits included. That is more than a
    // single part takes over, where bit 12 alone carries.
    ExpectPaint(*mRide, marks, "wide body");
    // The sculptable kit wears the stock kit's art (its bumpers are kit 0's
    // again) and fits the left skirt besides.
    marks = MarkPaint(*mRide);
    const DBCarPart sculptKit = Kit(KIT_TYPE_AUTOSCULPT, 0);
    StandardSelectablePart sculpt(&sculptKit, CARSLOTID_BODY);
    EXPECT_TRUE(sculpt.Install(mRide.get()));
    EXPECT_EQ(Stock(CARSLOTID_BUMPER_FRONT).mKit, stockBumper);
    // Checks two things at once: Stock fails if the skirt is still missing, and the value shows
    // that it comes from kit 0.
    EXPECT_EQ(Stock(CARSLOTID_SKIRT_LEFT).mKit, 0);
    ExpectPaint(*mRide, marks, "sculpt kit");
}

// The body-kit list of the sample car: the stock kit, the sculptable kit and
// the wide body, each sculptable; the sculpt screen frames each region's
// zones with its camera and shows the wind tunnel over the front bumper alone.
TEST_F(SampleCarParts, TheBodyKitsAreTheStockTheSculptableAndTheWideBodyEachWithItsZoneCameras) {
    // The list below is asked for with car type -1, which stands for the car being customised, so
    // the manager must be active for the sample car first.
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    // Camera keys are made with stringhash32, but the display names in the table with bStringHash.
    // The two hashes are not interchangeable, so a new row needs the right one for each column.
    const u32 front = stringhash32(kltools::kSampleFrontZones), rear = stringhash32(kltools::kSampleRearZones),
              side = stringhash32(kltools::kSampleSideZones);
    // Rows stand in the order the list must have. A name of 0 means the name is not checked; a
    // camera of 0 is a real expectation, that the region has no camera, as for the wide body's
    // second and third regions.
    const struct {
        int mType;
        u32 mName;
        int mPrice, mRegions;
        u32 mCameras[3];
    } cases[] = {
        {KIT_TYPE_STOCK, 0, 0, 3, {front, rear, side}},
        {KIT_TYPE_AUTOSCULPT, bStringHash(kltools::kSampleSculptKitName), kltools::kSampleSculptKitPrice, 3,
         {front, rear, side}},
        {KIT_TYPE_WIDEBODY, 0, 4500, 1, {front, 0, 0}},
    };
    bTList<ISelectablePart> list;
    // These are the same arguments that give the other slots plain and carbon rows below, yet each
    // kit is expected just once.
    AutosculptSelectablePart::GetPartsList(CARSLOTID_BODY, list, 0, -1, true, GarageKeys::kNoSlot);
    ISelectablePart* p = list.GetHead();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mType);
        // The list is walked in step with the table: this stops a short list before its end marker
        // is cast and read, and the check after the loop catches entries too many.
        ASSERT_NE(p, list.EndOfList());
        auto* kit = static_cast<AutosculptSelectablePart*>(p);
        EXPECT_EQ(kit->GetKitType(), c.mType);
        EXPECT_EQ(kit->GetKitNum(), 0);
        EXPECT_TRUE(kit->IsReallyAutosculptable());
        EXPECT_EQ(kit->GetNumRegionsForThisPart(), c.mRegions);
        if (c.mName) {
            EXPECT_EQ(kit->GetHALIDHash(), c.mName);
        }
        EXPECT_EQ(kit->GetPrice(), c.mPrice);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(kit->GetCameraKey(r, 0), c.mCameras[r]) << "region " << r;
            // Zone 0 and the last zone must share the region's camera, and an index one past the
            // last must give 0 rather than another region's key.
            EXPECT_EQ(kit->GetCameraKey(r, AutoSculpt::kNumZones - 1), c.mCameras[r]) << "region " << r;
            EXPECT_EQ(kit->GetCameraKey(r, AutoSculpt::kNumZones), 0u) << "past the zones, region " << r;
        }
        EXPECT_TRUE(kit->IsWindTunnelable(0));
        EXPECT_FALSE(kit->IsWindTunnelable(1)) << "the rear bumper";
        EXPECT_FALSE(kit->IsWindTunnelable(2)) << "the skirt";
        p = p->GetNext();
    }
    EXPECT_EQ(p, list.EndOfList());
    while (!list.IsEmpty()) delete list.RemoveHead();
}

// The sculptable parts' lists as the garage asks for them with carbon fibre:
// each variant plain then in carbon, by its own names, but the first roof
// scoop plain only; the hood and the scoops are framed from the front, and
// the front bumpers and the hood take the wind tunnel.
TEST_F(SampleCarParts, TheSculptablePartsListEachVariantPlainThenInCarbonByItsNames) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    using kltools::kSampleFrontBumperNames, kltools::kSampleRearBumperNames, kltools::kSampleRoofScoopNames;
    const u32 front = stringhash32(kltools::kSampleFrontZones);
    // An expected camera of 0 means the slot has none, as for the bumpers and the skirt; the hood
    // and the roof scoop share the front one.
    const struct {
        int mSlot;
        std::vector<std::pair<const char*, bool>> mRows; // name, carbon
        bool mWindTunnel;
        u32 mCamera;
    } cases[] = {
        {CARSLOTID_BUMPER_FRONT,
         {{kSampleFrontBumperNames[0][0], false}, {kSampleFrontBumperNames[0][1], true},
          {kSampleFrontBumperNames[1][0], false}, {kSampleFrontBumperNames[1][1], true}},
         true, 0},
        {CARSLOTID_BUMPER_REAR,
         {{kSampleRearBumperNames[0][0], false}, {kSampleRearBumperNames[0][1], true},
          {kSampleRearBumperNames[1][0], false}, {kSampleRearBumperNames[1][1], true}},
         false, 0},
        {CARSLOTID_SKIRT_LEFT, {{kltools::kSampleSkirtNames[0], false}, {kltools::kSampleSkirtNames[1], true}}, false, 0},
        {CARSLOTID_HOOD, {{kltools::kSampleHoodNames[0], false}, {kltools::kSampleHoodNames[1], true}}, true, front},
        {CARSLOTID_ROOFSCOOP,
         {{kSampleRoofScoopNames[0][0], false}, {kSampleRoofScoopNames[1][0], false}, {kSampleRoofScoopNames[1][1], true}},
         false, front},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSlot);
        bTList<ISelectablePart> list;
        AutosculptSelectablePart::GetPartsList(c.mSlot, list, 0, -1, true, GarageKeys::kNoSlot);
        // Rows are gathered and compared as a whole, so a wrong order, a missing carbon row and an
        // extra one each fail, and the message shows the complete list.
        std::vector<std::pair<u32, bool>> rows, wanted;
        for (const auto& [name, carbon] : c.mRows) wanted.push_back({bStringHash(name), carbon});
        for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext()) {
            auto* part = static_cast<AutosculptSelectablePart*>(p);
            rows.push_back({part->GetHALIDHash(), part->IsCarbon()});
            EXPECT_TRUE(part->IsReallyAutosculptable());
            EXPECT_EQ(part->IsWindTunnelable(0), c.mWindTunnel);
            EXPECT_EQ(part->GetCameraKey(0, 0), c.mCamera);
        }
        EXPECT_EQ(rows, wanted);
        while (!list.IsEmpty()) delete list.RemoveHead();
    }
}

// Fitting a single part gives new | (old & 0x1000). With old 0x3000 and new 0x4000, bit 12 is
// taken over and bit 13 dropped, giving 0x5000; with old 0x2000, bit 12 is clear and the new flags
// stay 0x0001.
TEST_F(SampleCarParts, ANewPartTakesOverOnlyTheFirstPaintSubPartFlag) {
    const struct {
        const char* mWhat;
        u16 mOld, mNew, mFitted;
    } cases[] = {
        {"old painted", 0x1000u, 0x0001u, 0x1001u},
        {"old painted, new other bits", 0x3000u, 0x4000u, 0x5000u}, // only bit 12 carries
        {"old plain", 0x2000u, 0x0001u, 0x0001u},
    };
    for (const auto& c : cases) {
        DBCarPart old = Stock(CARSLOTID_BUMPER_REAR);
        old.mPaintBits = c.mOld;
        // The old part has to be on the ride before the install, because the flag is taken from
        // the part being replaced.
        mRide->SetCarPart(CARSLOTID_BUMPER_REAR, &old);
        // Copying the old part leaves the flags as the one difference between the two, so nothing
        // else can account for the result.
        DBCarPart fresh = old;
        fresh.mPaintBits = c.mNew;
        StandardSelectablePart part(&fresh, CARSLOTID_BUMPER_REAR);
        EXPECT_TRUE(part.Install(mRide.get())) << c.mWhat;
        EXPECT_EQ(Stock(CARSLOTID_BUMPER_REAR).mPaintBits, c.mFitted) << c.mWhat;
    }
}

TEST_F(SampleCarParts, AFrontWheelPairedWithItsRearWritesBothAndFailsWhenTheRearCannotBeWritten) {
    mRecord.SetCarType(mType);
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_1);
    const DBCarPart front = Stock(CARSLOTID_WHEEL_FRONT);
    PairedPart wheel(&front, CARSLOTID_WHEEL_FRONT);
    // Pairing comes before Install, which then handles both wheels. It is asserted because every
    // later check relies on the rear wheel it looks up.
    ASSERT_TRUE(wheel.SetSecondarySlot(CARSLOTID_WHEEL_REAR));
    // The stock front wheel must find the stock rear wheel as its partner, being the same variant.
    EXPECT_EQ(wheel.GetSecondaryPart().mCollection, Stock(CARSLOTID_WHEEL_REAR).mCollection);
    EXPECT_TRUE(wheel.Install(&mRecord, BLUEPRINT_1));
    const VehicleCustomizations* bp = mRecord.GetBlueprint(BLUEPRINT_1);
    DBCarPart out;
    // Reads the rear slot although the part's own slot is the front one, so it proves that the
    // secondary part was written as well.
    ASSERT_TRUE(bp->GetInstalledPart(CARSLOTID_WHEEL_REAR, mType, out));
    EXPECT_EQ(out.mCollection, wheel.GetSecondaryPart().mCollection);
    EXPECT_TRUE(wheel.GetIsInstalled(&mRecord, BLUEPRINT_1));
    EXPECT_TRUE(wheel.GetIsInInventory(&mRecord));
    // Both go onto a ride too.
    auto ride = std::make_unique<RideInfo>(mType, 0, 0, 0, nullptr);
    // This ride did not get SetStockParts, so the rear wheel found below is not left over from a
    // stock fitting.
    EXPECT_TRUE(wheel.Install(ride.get()));
    ASSERT_NE(ride->GetPart(CARSLOTID_WHEEL_REAR), nullptr);
    EXPECT_EQ(ride->GetPart(CARSLOTID_WHEEL_REAR)->mCollection, wheel.GetSecondaryPart().mCollection);

    // A rear the database does not know: the front is still written, the install fails.
    FECarCustomizationRecord fresh;
    // A new record is used because mRecord already holds both wheels from the successful install
    // and would hide what this one writes.
    fresh.SetCarType(mType);
    wheel.SpoilSecondary();
    // A false result does not mean that nothing was written: the front goes in first and is not
    // taken back when the rear fails. A package behaves differently and writes all its parts or
    // none.
    EXPECT_FALSE(wheel.Install(&fresh, BLUEPRINT_0));
    EXPECT_TRUE(fresh.GetBlueprint(BLUEPRINT_0)->GetInstalledPart(CARSLOTID_WHEEL_FRONT, mType, out));
    EXPECT_EQ(out.mCollection, front.mCollection);
    // TearDown resets mRecord alone, so this local record is put back to its default here, with
    // the same part pool.
    fresh.Default(&CarDB::ActiveDatabase().mPartPool);
}

TEST_F(SampleCarParts, APartListHoldsEveryVariantInDatabaseOrder) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    // For a part from a list, mKit is the variant number, so one base part with variants 0 and 1
    // gives two entries.
    const struct {
        int mSlot;
        std::vector<u16> mVariants;
    } cases[] = {
        {CARSLOTID_BUMPER_FRONT, {0, 1}}, // one base part with two variants
        {CARSLOTID_WHEEL_FRONT, {0}},
        {CARSLOTID_SPOILER, {}},          // nothing for the slot
    };
    for (const auto& c : cases) {
        bTList<ISelectablePart> list;
        StandardSelectablePart::GetPartsList(c.mSlot, list, 0, -1);
        std::vector<u16> variants;
        for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext()) {
            EXPECT_EQ(p->GetSlotId(), c.mSlot);
            variants.push_back(p->GetPart()->mKit);
        }
        EXPECT_EQ(variants, c.mVariants) << c.mSlot;
    }
    // A car type without a name lists nothing.
    bTList<ISelectablePart> none;
    StandardSelectablePart::GetPartsList(CARSLOTID_BUMPER_FRONT, none, 0, 0);
    EXPECT_TRUE(none.IsEmpty());
}

// The sample car's garage data: what a part costs and its tier, as the
// car's value reads the same elements (stock parts and kits are free, others
// for sale at their price, the cart's total their sum).
TEST_F(SampleCarParts, ThePartsAreForSaleByTierAndTheStockOnesAreFree) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    // Tier and stock state go together: GetIsStock is true exactly when the tier is 0. The brake
    // has a price in its data, but as a stock part it must report 0.
    const struct {
        const char* mWhat;
        int mSlot;
        u16 mVariant;
        int mPrice, mTier;
    } cases[] = {
        {"front bumper, first", CARSLOTID_BUMPER_FRONT, 0, 600, 1},
        {"front bumper, second a tier up", CARSLOTID_BUMPER_FRONT, 1, 900, 2},
        {"rear bumper, second", CARSLOTID_BUMPER_REAR, 1, 800, 2},
        {"wheel", CARSLOTID_WHEEL_FRONT, 0, 1200, 1},
        {"stock brake: priced, but free", CARSLOTID_BRAKE_CALIPER_FRONT, 0, 0, 0},
    };
    // The cart is static and outlives the test, so it is emptied at the end; items left behind
    // would add to another test's total.
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    int total = 0;
    for (const auto& c : cases) {
        bTList<ISelectablePart> list;
        StandardSelectablePart::GetPartsList(c.mSlot, list, 0, -1);
        ISelectablePart* found = nullptr;
        for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext())
            if (p->GetPart()->mKit == c.mVariant) found = p;
        // Stops the case when the variant is not listed, since the checks below go through the
        // pointer.
        ASSERT_NE(found, nullptr) << c.mWhat;
        EXPECT_EQ(found->GetTier(), c.mTier) << c.mWhat;
        EXPECT_EQ(found->GetIsStock(), c.mTier == 0) << c.mWhat;
        EXPECT_EQ(found->GetPrice(), c.mPrice) << c.mWhat;
        EXPECT_TRUE(found->IsValidForMode(0) && found->IsValidForMode(3)) << c.mWhat;
        // The cart gets a copy because a part is itself a list node and can sit in one list at a
        // time; the one found still belongs to the slot's list.
        cart.AddPartToCart(found->CopyPart(), false);
        total += c.mPrice;
    }
    // The sum is 600 + 900 + 800 + 1200 + 0 = 3500. Both front bumpers count, although they share
    // a slot and therefore a CartComparisonValue.
    EXPECT_EQ(cart.GetCartTotal(0), total);
    // The wide body is for sale a tier up; the stock kit is stock.
    DBCarPart wide = Kit(KIT_TYPE_WIDEBODY, 0), stock = Kit(KIT_TYPE_STOCK, 0);
    // Kit fills in type and number only; tier and price come from the record, so its key has to be
    // set before the parts are built from these kits.
    wide.mCollection = stringhash32(kltools::kSampleCarWideBodyKit);
    stock.mCollection = stringhash32(kltools::kSampleCarKit0);
    StandardSelectablePart wideKit(&wide, CARSLOTID_BODY), stockKit(&stock, CARSLOTID_BODY);
    EXPECT_EQ(wideKit.GetTier(), 2);
    EXPECT_EQ(wideKit.GetPrice(), 4500);
    EXPECT_TRUE(stockKit.GetIsStock());
    cart.DeleteCartElements();
}

// Builds a small car database of its own: one car with three spoilers, the middle one with
// streamed geometry. The art and the geometry record exist and no streaming pack is loaded, so a
// spoiler missing from the list can be put down to streaming.
class StreamedVariants : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        CarCustomizeManager::ResetForTests();
        kltools::ChunkWriter w;
        kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                        {"STREAMCAR", "streamcar", 0xABCD0001u, 1, 0, 0, 0, false}});
        // Only the spoiler slot names a type to search, the car's own; the other slots stay empty.
        std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
        lists[CARSLOTID_SPOILER] = {CarInfo::kOwnType};
        kltools::WriteSlotTypesChunk(w, lists, {});
        // The art both spoilers' records name: kit 0 of each (the plain one has kit 1 too).
        kltools::CarPartPackSpec pack;
        pack.mCarTypeNameHashes = {bStringHash("STREAMCAR")};
        const u16 letters = pack.mStrings.Add("ABCDE");
        // Two kits are written so that the plain spoiler has art for both its variants, 0 and 1.
        // The part name and the LOD base name use the same two string pieces, the kit and SPOILER.
        for (const char* kit : {"KIT00", "KIT01"}) {
            const u16 k = pack.mStrings.Add(kit), n = pack.mStrings.Add("SPOILER");
            pack.mParts.push_back({0, 0, 0,
                                   {{bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(CARPARTID_SPOILER, 0, 0)},
                                    {bStringHash("PART_NAME_SELECTOR"), 0},
                                    {bStringHash("PART_NAME_OFFSETS"), kltools::TwoPieces(k, n)},
                                    {bStringHash("LOD_NAME_PREFIX_SELECTOR"), 0},
                                    {bStringHash("LOD_CHARACTERS_OFFSET"), letters},
                                    {bStringHash("LOD_BASE_NAME"), kltools::TwoPieces(k, n)},
                                    {bStringHash("MAX_LOD"), 2}}});
        }
        kltools::WritePartPackChunk(w, pack);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        kltools::CarAttribSpec car;
        car.mCarTypeName = "STREAMCAR";
        // This order is the database order that the test expects back, with the streamed spoiler
        // in the middle so that the walk has to go on past it.
        car.mSlots = {{"SPOILER", {"plain_spoiler", "streamed_spoiler", "plain_spoiler_two"}}};
        std::vector<kltools::CarPartAttribSpec> parts(3);
        // The last two numbers are the first and last variant: 0 to 1 gives two entries here, 0 to
        // 0 gives one for the streamed spoiler, and 3 to 3 gives the single variant 3 for the
        // last.
        parts[0] = {"plain_spoiler", "", "SPOILER", 0, 0, 1, true};
        parts[1] = {"streamed_spoiler", "", "SPOILER", 0, 0, 0, true};
        parts[1].mStreamedGeometry = "streamed_spoiler_geometry";
        parts[2] = {"plain_spoiler_two", "", "SPOILER", 0, 3, 3, false}; // no art: no pack record needed
        kltools::VaultWriter v("db");
        // One class more than the car records need, which leaves room for the streamed geometry
        // class added below.
        v.AddDatabase(kltools::kCarAttribClassCount + 1, kltools::CarAttribTypes());
        kltools::AddCarAttribRecords(v, parts, {}, {car}, {});
        kltools::AttribClassSpec geometry;
        geometry.mKey = GarageKeys::kStreamedGeometryClass;
        v.AddClass(geometry);
        kltools::AttribCollectionSpec g;
        // The key is the hash of the name given in mStreamedGeometry, so the spoiler's reference
        // leads to a record that exists.
        g.mKey = stringhash32("streamed_spoiler_geometry");
        g.mClass = geometry.mKey;
        v.AddCollection(g);
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The type index is looked up by name instead of assumed. If the name is absent mType
        // stays -1, which the part list would take as the car being customised, so the assertion
        // below stops the test first.
        for (int i = 0; i < GetNumCarTypes(); ++i)
            if (std::string(GetCarTypeName(i)) == "STREAMCAR") mType = i;
        ASSERT_GT(mType, 0);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the manager first, then the vault, then the
        // bundle, and the base fixture last.
        CarCustomizeManager::ResetForTests();
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    int mType = -1;
};

TEST_F(StreamedVariants, AStreamedVariantTheStreamingPackDoesNotHoldIsNeverListed) {
    bTList<ISelectablePart> list;
    // The car type is passed explicitly, as this fixture never activates the manager for a car.
    StandardSelectablePart::GetPartsList(CARSLOTID_SPOILER, list, 0, mType);
    std::vector<std::pair<u32, u16>> listed; // record, variant
    for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext())
        listed.push_back({p->GetPart()->mCollection, p->GetPart()->mKit});
    const u32 plain = stringhash32("plain_spoiler"), two = stringhash32("plain_spoiler_two");
    // The last spoiler directly follows the plain one: leaving out a streamed variant must skip
    // that entry without ending the walk over the slot.
    EXPECT_EQ(listed, (std::vector<std::pair<u32, u16>>{{plain, 0}, {plain, 1}, {two, 3}}));
    // The streamed one has its art in the database: only the pack is missing.
    DBCarPart art;
    // Asking for the same part directly succeeds and gives a model name, so the omission above is
    // the list's decision and not a failed lookup.
    EXPECT_TRUE(CarPartDB.GetCarPart(art, "test", mType, stringhash32("streamed_spoiler"), 0, CARSLOTID_SPOILER));
    EXPECT_TRUE(art.IsValid());
    EXPECT_NE(art.GetModelNameHash(0, 0, 0), 0u);
}

namespace {

// A package of the test's parts at a price.
class PricedPackage : public PackageSelectablePart {
public:
    PricedPackage() : PackageSelectablePart(0x51), mData(GarageTest::Data(700, 2)) {}
    // Returns the test's own data, so the price of 700 does not depend on any package record in
    // the database.
    const FEPartData* GetFEPartData() override { return &mData; }
    FEPartData mData;
};

} // namespace

TEST_F(SampleCarParts, APackageInstallsOnlyWhenEveryPartCanBeWrittenAndThenCostsNothing) {
    mRecord.SetCarType(mType);
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    bTList<ISelectablePart> bumpers;
    StandardSelectablePart::GetPartsList(CARSLOTID_BUMPER_FRONT, bumpers, 0, -1);
    // The second variant is needed here; the assertion keeps the next line from reading past a
    // list that has just one.
    ASSERT_NE(bumpers.GetNode(1), nullptr);
    const DBCarPart bumper = *bumpers.GetNode(1)->GetPart(); // the variant that is not stock
    const DBCarPart wheel = Stock(CARSLOTID_WHEEL_FRONT);
    // Still a wheel in every other field; only its record key cannot be found, so that alone can
    // make the install fail.
    DBCarPart unknown = wheel;
    unknown.mCollection = 0xDEADBEEFu;

    // A part the database does not know: nothing of the package is written.
    PricedPackage half;
    // The good bumper stands before the unknown wheel on purpose: an install that wrote parts as
    // it went would leave the bumper behind and fail the checks below.
    half.SetCarParts({{bumper, CARSLOTID_BUMPER_FRONT}, {unknown, CARSLOTID_WHEEL_FRONT}});
    EXPECT_FALSE(half.Install(&mRecord, BLUEPRINT_0));
    DBCarPart out;
    // The slot may well answer with some installed part, so the check is that it is not this
    // bumper. That is why the bumper must not be the stock one.
    EXPECT_FALSE(mRecord.GetBlueprint(BLUEPRINT_0)->GetInstalledPart(CARSLOTID_BUMPER_FRONT, mType, out) &&
                 out == bumper);
    EXPECT_FALSE(mRecord.IsPartInInventory(&bumper));
    EXPECT_EQ(half.GetPrice(), 700);

    PricedPackage whole;
    whole.SetCarParts({{bumper, CARSLOTID_BUMPER_FRONT}, {wheel, CARSLOTID_WHEEL_FRONT}});
    EXPECT_FALSE(whole.GetIsInstalled(&mRecord, BLUEPRINT_0));
    // Taken before the install as the other half of the check below: the same package costs 700
    // until its parts are owned and 0 afterwards.
    EXPECT_EQ(whole.GetPrice(), 700);
    EXPECT_TRUE(whole.Install(&mRecord, BLUEPRINT_0));
    EXPECT_TRUE(whole.GetIsInstalled(&mRecord, BLUEPRINT_0));
    EXPECT_TRUE(whole.GetIsInInventory(&mRecord));
    EXPECT_EQ(whole.GetPrice(), 0) << "an owned package costs nothing";
    EXPECT_TRUE(whole.IsPartInPackage(const_cast<DBCarPart&>(bumper)));
    EXPECT_TRUE(whole.IsSlotInPackage(CARSLOTID_WHEEL_FRONT));
    EXPECT_FALSE(whole.IsSlotInPackage(CARSLOTID_SPOILER));
    // A copy carries the parts it was given.
    std::unique_ptr<ISelectablePart> copy(whole.CopyPart());
    EXPECT_TRUE(copy->IsSlotInPackage(CARSLOTID_BUMPER_FRONT));
    auto ride = std::make_unique<RideInfo>(mType, 0, 0, 0, nullptr);
    EXPECT_TRUE(whole.Install(ride.get()));
    ASSERT_NE(ride->GetPart(CARSLOTID_BUMPER_FRONT), nullptr);
    // The variant is compared as well, since a bumper in the slot alone would not show that it is
    // the package's.
    EXPECT_EQ(ride->GetPart(CARSLOTID_BUMPER_FRONT)->mKit, bumper.mKit);
}

TEST_F(SampleCarParts, TheSampleCarHasAHueAFinishAndAPackageOfEachType) {
    gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    bTList<ISelectablePart> hues;
    PaintSelectablePart::GetPartsList(CARSLOTID_BODY_PAINT_SWATCH, hues);
    ASSERT_FALSE(hues.IsEmpty());
    auto* hue = static_cast<PaintSelectablePart*>(hues.GetHead());
    float h = 0, s = 0, v = 0;
    // The swatch colour is packed as 0xRRGGBB and is split into its three bytes. The expected hue
    // then comes from the same kind of conversion, on the 0-1 scale.
    FeCust::RGB2HSV(kltools::kSampleSwatchRgb >> 16, (kltools::kSampleSwatchRgb >> 8) & 0xFF,
                    kltools::kSampleSwatchRgb & 0xFF, h, s, v);
    EXPECT_FLOAT_EQ(hue->GetHue(), h);
    // This guards the sample data itself: a grey has no meaningful hue, and comparing hues would
    // then show little.
    EXPECT_GT(s, 0.5f) << "a hue of its own, not a grey";
    DBCarPart finish;
    ASSERT_TRUE(PaintSelectablePart::GetGroupPart(finish, kltools::kSamplePaintGroupText, CARSLOTID_BODY_PAINT_GROUP));
    EXPECT_EQ(finish.mCollection, stringhash32("samplecar_paint_group"));
    // A finish text that matches nothing and a text of 0 must both report failure, so callers have
    // to test the result before using the part.
    EXPECT_FALSE(PaintSelectablePart::GetGroupPart(finish, 0x6F64DE4Fu, CARSLOTID_BODY_PAINT_GROUP)) << "no such finish";
    EXPECT_FALSE(PaintSelectablePart::GetGroupPart(finish, 0, CARSLOTID_BODY_PAINT_GROUP));

    // Each row gives the slots in the order the package must hold them; the type with name 0 must
    // have an empty list.
    const struct {
        int mType;
        u32 mName; // 0: none listed
        std::vector<int> mSlots;
    } cases[] = {{0, kltools::kSamplePowerPackageText, {CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR}},
                 {1, kltools::kSampleHandlingPackageText, {CARSLOTID_WHEEL_FRONT}},
                 {2, 0, {}}};
    for (const auto& c : cases) {
        bTList<ISelectablePart> packages;
        PackageSelectablePart::GetPartsList(packages, c.mType);
        if (c.mName == 0) {
            EXPECT_TRUE(packages.IsEmpty()) << c.mType;
            continue;
        }
        ASSERT_FALSE(packages.IsEmpty()) << c.mType;
        EXPECT_EQ(packages.GetHead()->GetNext(), packages.EndOfList()) << "one package of type " << c.mType;
        auto* package = static_cast<PackageSelectablePart*>(packages.GetHead());
        EXPECT_EQ(package->GetType(), c.mType);
        EXPECT_EQ(package->GetHALIDHash(), c.mName);
        EXPECT_GT(package->GetPrice(), 0);
        std::vector<int> slots;
        for (const auto& p : package->GetCarParts()) {
            slots.push_back(p.mSlot);
            // The power package names variant 1 of both bumpers and the handling package variant 0
            // of the wheel, so a package that ignored its variant and took the first would fail on
            // type 0.
            EXPECT_EQ(p.mPart.mKit, c.mType == 0 ? 1 : 0) << "the variant the package names, type " << c.mType;
        }
        EXPECT_EQ(slots, c.mSlots) << c.mType;
    }
    // Offered for the sample car alone: another named car type lists none.
    int second = -1;
    // The search starts at 1, passing over type 0, and stops at the first named type that is not
    // the sample car.
    for (int i = 1; i < GetNumCarTypes() && second < 0; ++i)
        if (i != mType && GetCarTypeName(i) != nullptr && GetCarTypeName(i)[0] != '\0') second = i;
    ASSERT_GT(second, 0);
    // The package list takes no car type and goes by the car being customised, so the manager has
    // to be switched to the other car before listing.
    gCarCustomizeManager.ActivateForRecord(&mRecord, second, BLUEPRINT_0);
    bTList<ISelectablePart> none;
    PackageSelectablePart::GetPartsList(none, 0);
    EXPECT_TRUE(none.IsEmpty());
}
