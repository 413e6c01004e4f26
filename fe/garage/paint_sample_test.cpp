// The sample car's paint as the paint screens read it: the hue bars of the
// body and the rims over their finishes, and a rim colour carried from the
// front spokes to the rear ones.
#include "fe/garage/paint_part.h"

#include "cars/data/ride_info.h"
#include "cars/rendering/car_paint_part.h"
#include "fe/garage/garage_test_support.h"
#include "render/shading/light_material.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/sample_cars.h"

#include <memory>
#include <set>
#include <span>
#include <string>

// The base fixture loads the sample car; this one adds a record of its own and activates the
// manager on it, so the hue lists are those of that car.
class SamplePaintHues : public GarageTest::SampleCarFixture {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only leaves that function. The wrapper makes this
        // one return too, so the manager is not activated for a car that failed to load.
        ASSERT_NO_FATAL_FAILURE(SampleCarFixture::SetUp());
        gCarCustomizeManager.ActivateForRecord(&mRecord, mType, BLUEPRINT_0);
    }
    void TearDown() override {
        // The record is put back to its defaults while the database and its part pool still exist;
        // the base TearDown has to come after.
        mRecord.Default(&CarDB::ActiveDatabase().mPartPool);
        SampleCarFixture::TearDown();
    }
    // Taking the parts off the list moves their ownership to the returned pointers. The cast
    // relies on GetPartsList filling this list with paints and nothing else.
    static std::vector<std::unique_ptr<PaintSelectablePart>> Hues(int slot) {
        bTList<ISelectablePart> list;
        PaintSelectablePart::GetPartsList(slot, list);
        std::vector<std::unique_ptr<PaintSelectablePart>> out;
        while (ISelectablePart* p = list.RemoveHead()) out.emplace_back(static_cast<PaintSelectablePart*>(p));
        return out;
    }
    FECarCustomizationRecord mRecord;
};

TEST_F(SamplePaintHues, EachHueOfTheBarIsItsKitInOrderAndPaintsAColourOfItsOwn) {
    const struct {
        const char* mWhat;
        int mSwatchSlot, mGroupSlot;
        u32 mFinishText;
        std::span<const kltools::SamplePaintHue> mHues;
    } cases[] = {
        {"body", CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_BODY_PAINT_GROUP, kltools::kSamplePaintGroupText,
         kltools::kSampleBodyHues},
        {"rims", CARSLOTID_WHEEL_PAINT_SWATCH, CARSLOTID_WHEEL_PAINT_GROUP, kltools::kSampleRimPaintGroupText,
         kltools::kSampleRimHues},
    };
    for (const auto& c : cases) {
        DBCarPart finish;
        ASSERT_TRUE(PaintSelectablePart::GetGroupPart(finish, c.mFinishText, c.mGroupSlot)) << c.mWhat;
        const auto hues = Hues(c.mSwatchSlot);
        // The equal size also guards the loop, which indexes the expected hues by the position in
        // the bar.
        ASSERT_EQ(hues.size(), c.mHues.size()) << c.mWhat << ": the bar lists every kit of the swatch";
        std::set<u32> colours;
        for (size_t i = 0; i < hues.size(); ++i) {
            const u32 rgb = c.mHues[i].mRgb;
            float h = 0, s = 0, v = 0;
            // The colour is packed with red in the high byte and blue in the low one: 0x336699
            // splits into 0x33, 0x66 and 0x99. The casts cut off the bits above each byte.
            FeCust::RGB2HSV(u8(rgb >> 16), u8(rgb >> 8), u8(rgb), h, s, v);
            EXPECT_FLOAT_EQ(hues[i]->GetHue(), h) << c.mWhat << " hue " << i;
            // The kit number has to equal the position in the bar, which pins the order as well as
            // the content.
            EXPECT_EQ(hues[i]->GetPart()->mKit, i) << c.mWhat << " hue " << i;
            // Both materials the kit names resolve through the finish: the car can be drawn in it.
            CarPaintPart paint;
            // Factors of 1 are full saturation and brightness, so the hues are compared at their
            // plain colour.
            ASSERT_TRUE(paint.SetUpCarPartColor(&finish, hues[i]->GetPart(), 1.0f, 1.0f)) << c.mWhat << " hue " << i;
            // The set drops repeats, so two hues with the same diffuse colour would make it
            // smaller than the bar.
            colours.insert(paint.GetLightMaterial()->GetPlatInfo()->mDiffuseHighRGBA);
        }
        EXPECT_EQ(colours.size(), hues.size()) << c.mWhat << ": no two hues paint alike";
    }
}

TEST_F(SamplePaintHues, ARimColourOnTheFrontSpokesPaintsTheRearOnesAlike) {
    DBCarPart finish;
    ASSERT_TRUE(
        PaintSelectablePart::GetGroupPart(finish, kltools::kSampleRimPaintGroupText, CARSLOTID_WHEEL_PAINT_GROUP));
    const auto hues = Hues(CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH);
    // The size check comes before hues.back(), which must not be called on an empty list.
    ASSERT_EQ(hues.size(), std::size(kltools::kSampleRimHues));
    // The last hue, so a rear part found by name alone (kit 0) would show.
    PaintSelectablePart& front = *hues.back();
    front.SetGroup(CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_GROUP, finish);
    front.SetIndices(3, 2);
    // These slots make the single Install below paint the rear spokes as well.
    front.SetSecondarySlots(CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_REAR_PAINT_GROUP);
    RideInfo ride(mType, 0, 0, 0, nullptr);
    ride.SetStockParts();
    ASSERT_TRUE(front.Install(&ride));
    // Paint slots 1 and 2 are the front and rear spokes, the same numbers the record uses.
    const CarPaintPart* paints[2] = {ride.GetCustomPaintInfo(1), ride.GetCustomPaintInfo(2)};
    for (const CarPaintPart* p : paints) {
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->GetRecord().mSwatch, nullptr);
        EXPECT_EQ(p->GetRecord().mSwatch->mKit, front.GetPart()->mKit);
        ASSERT_NE(p->GetLightMaterial(), nullptr);
    }
    // The kit was compared above; this compares the resolved materials, which also depend on the
    // finish.
    EXPECT_EQ(paints[0]->GetLightMaterial()->GetPlatInfo()->mDiffuseHighRGBA,
              paints[1]->GetLightMaterial()->GetPlatInfo()->mDiffuseHighRGBA)
        << "front and rear spokes wear one colour";
}
