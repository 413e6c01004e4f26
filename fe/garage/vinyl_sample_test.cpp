// The sample disc's vinyls as the garage offers them: the sample car's
// vinyl and decal lists, what each lets the player change, the regions a
// vinyl is fitted into and the price of the layer work.
#include "fe/garage/vinyl_part.h"

#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "cars/skins/skin_region_db.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/vinyl_commands.h"
#include "foundation/base/name_hash.h"
#include "save/cardb/car_customization_record.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"
#include "tools/cars/sample_cars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks what the garage offers for the sample car by going through the same calls the
// customisation screens use. SetUp loads a front-end vault that holds the part cameras, then
// activates the shared customisation manager for an empty record of that car. The tests list
// vinyls as selectable parts, price an edit through the manager's command list, and install a
// coloured layer both on a car and in a record. The manager is global, so TearDown resets it while
// the vault is still loaded and only then runs the base fixture's own teardown.
class SampleVinyls : public GarageTest::SampleCarFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleCarFixture::SetUp());
        mExpectNoLeaks = false;
        kltools::VaultWriter v("frontend");
        kltools::AttribClassSpec frontend;
        frontend.mKey = PartCameraKeys::kFrontEndClass;
        v.AddClass(frontend);
        kltools::AddSampleCustomizationPartCameras(v);
        mFrontEnd = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "frontend");
        ASSERT_NE(mFrontEnd->mVault, nullptr) << Attrib::GetVaultLoadFault();
        gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    }
    void TearDown() override {
        CarCustomizeManager::ResetForTests();
        mFrontEnd.reset();
        SampleCarFixture::TearDown();
    }
    void WriteMoreGlobalChunks(kltools::ChunkWriter& w) override { kltools::WriteSampleVinylGlobalChunks(w); }
    // Empties the list while reading it: each part is taken off the head, noted by its ID and
    // deleted here, until RemoveHead returns null. The IDs keep the list's order, so the tests
    // check the order of the offer as well as its contents.
    std::vector<u32> Offered(bool decal) {
        bTList<VinylSelectablePart> list;
        VinylSelectablePart::GetPartsList(0, list, bStringHashUpper("ANY MAKER"),
                                          bStringHashUpper(kltools::kSampleCarTypeName), decal, -1);
        std::vector<u32> out;
        while (VinylSelectablePart* p = list.RemoveHead()) {
            out.push_back(p->GetUniquePartID());
            delete p;
        }
        return out;
    }
    std::unique_ptr<AttribTest::LoadedPack> mFrontEnd;
    FECarCustomizationRecord mRecord;
};

TEST_F(SampleVinyls, TheStripeAndTheSquareAreOfferedAndOnlyTheCircleOfTheDecals) {
    EXPECT_EQ(Offered(false), (std::vector<u32>{bStringHash(kltools::kSampleStripeVinylName), bStringHash("VINYL_SQUARE")}));
    EXPECT_EQ(Offered(true), std::vector<u32>{bStringHash("VINYL_CIRCLE")}) << "the star is for another car";
}

TEST_F(SampleVinyls, TheStripeTakesAColourAndMovesTheSquareIsFixed) {
    bTList<VinylSelectablePart> list;
    VinylSelectablePart::GetPartsList(0, list, 0, bStringHashUpper(kltools::kSampleCarTypeName), false, -1);
    ASSERT_FALSE(list.IsEmpty());
    VinylSelectablePart* stripe = list.GetHead();
    // Past the last part GetNext gives the list's end marker and not null, which is why the check
    // below compares with EndOfList.
    auto* square = static_cast<VinylSelectablePart*>(stripe->GetNext());
    ASSERT_NE(square, list.EndOfList());
    EXPECT_TRUE(stripe->IsVinylColourable());
    EXPECT_TRUE(stripe->IsTransformable());
    EXPECT_FALSE(square->IsVinylEditable());
    // The label is the hash of the upper-cased name, while the part ID that Offered collects is
    // the hash of the name as written.
    EXPECT_EQ(stripe->GetLabelNameHash(), bStringHashUpper(kltools::kSampleStripeVinylName));
    while (VinylSelectablePart* p = list.RemoveHead()) delete p;
}

TEST_F(SampleVinyls, VinylsAreFittedIntoTheCarsThreeRegionsAndALayerCostsOneFifty) {
    EXPECT_EQ(VinylSelectablePart::GetTotalNumRegions(), 3);
    EXPECT_EQ(VinylSelectablePart::GetRegionNameHash(0), bStringHash("REGION_HOOD"));
    // Regions run from 0 to 2, so 3 is the first index outside the range and yields a name hash of
    // 0.
    EXPECT_EQ(VinylSelectablePart::GetRegionNameHash(3), 0u);
    u32 camera = 0;
    ASSERT_TRUE(VinylCustomization::RegionCamera(bStringHash("REGION_DOOR_LEFT"), camera));
    EXPECT_EQ(camera, Attrib::StringToLowerCaseKey("garage_cam_part_side"));
    float hold = 0.0f;
    ASSERT_TRUE(VinylCustomization::HoldTime(hold));
    EXPECT_FLOAT_EQ(hold, 3.0f);
    VinylCommandInvoker& commands = gCarCustomizeManager.GetVinylCommands();
    const DBCarPart* stripe =
        CarPartDB.GetFirstCarPart("test", mType, VinylSelectablePart::kSlot, bStringHash(kltools::kSampleStripeVinylName), -1);
    ASSERT_NE(stripe, nullptr);
    // An edit of layer 1 counts layers 0 and 1 even though nothing is on layer 0, so the price is
    // 2 * 150 = 300.
    VinylSelectablePart onHood(1, stripe);
    commands.Add(new EditLayerCommand(onHood));
    EXPECT_EQ(commands.GetCost(false), 2 * 150);
}


TEST_F(SampleVinyls, ACarBuiltFromTheRecordWearsTheColoursTheStripeShowedOnTheCar) {
    const DBCarPart* stripe =
        CarPartDB.GetFirstCarPart("test", mType, VinylSelectablePart::kSlot, bStringHash(kltools::kSampleStripeVinylName), -1);
    const DBCarPart* hue = CarPartDB.GetFirstCarPart("test", mType, CARSLOTID_BODY_PAINT_SWATCH, 0, -1);
    ASSERT_NE(stripe, nullptr);
    ASSERT_NE(hue, nullptr);
    // The swatch at each corner of the grid and one inside it.
    const struct {
        u8 mSaturation, mBrightness;
    } cases[] = {{0, 0}, {13, 8}, {6, 4}};
    // Each swatch takes two routes: the vinyl installed straight on a car (shown), and the vinyl
    // installed in a record whose blueprint is then written to a second car (built). Both must end
    // with the same colour.
    for (const auto& c : cases) {
        VinylSelectablePart v(0, stripe);
        FeCust::ColourPartData colour;
        colour.mPart = *hue;
        colour.mSaturation = c.mSaturation;
        colour.mBrightness = c.mBrightness;
        v.SetColorData(0, colour);
        RideInfo shown;
        shown.Init(mType, 0, 0, 0, 0, nullptr);
        ASSERT_TRUE(v.Install(&shown));
        FECarCustomizationRecord record;
        // The record is new on each pass, so the one layer counted on the built car can only come
        // from this install.
        record.SetCarType(mType);
        ASSERT_TRUE(v.Install(&record, BLUEPRINT_0));
        RideInfo built;
        built.Init(mType, 0, 0, 0, 0, nullptr);
        record.GetBlueprint(BLUEPRINT_0)->WriteTo(&built);
        // The checks that follow read layer 0, so a missing layer ends the test here.
        ASSERT_EQ(built.GetNumVinylLayers(), 1);
        ASSERT_NE(built.GetVinylColorHuePart(0, 0), nullptr);
        // The two cars are compared with each other; the swatch numbers themselves are checked
        // after the read-back below. The cast to int makes a failure print a number, since a u8
        // would print as a character.
        EXPECT_EQ(built.GetVinylColorSaturation(0, 0), shown.GetVinylColorSaturation(0, 0)) << int(c.mSaturation);
        EXPECT_EQ(built.GetVinylColorBrightness(0, 0), shown.GetVinylColorBrightness(0, 0)) << int(c.mBrightness);
        // Read back off the built car, the layer has the swatch it was given.
        FeCust::ColourPartData back;
        VinylSelectablePart(0, &built, false).GetColorData(0, &back);
        EXPECT_EQ(back.mSaturation, c.mSaturation);
        EXPECT_EQ(back.mBrightness, c.mBrightness);
    }
}

} // namespace
