/*
 * Tests custom paints at two levels on one small bundle: a CarPaintPart alone, and a RideInfo that
 * paints its body through its paint slots. Each material in the bundle has its own number at
 * parameter 0x58, so the number read back from a blend tells which materials went into it and how
 * strongly. The fixture loads the bundle, finds parts by slot and name, and can run a single
 * set-up and return its number. The ride test then follows a paint through the parts, the material
 * lookup and two copies.
 */
#include "cars/rendering/car_paint_part.h"

#include "cars/data/ride_info.h"
#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/shading/light_material.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/light_material_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

namespace {

using kltools::ChunkWriter;

using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;

// Four materials whose first linear parameter tells them apart.
std::vector<uint8_t> PaintPartBundle() {
    ChunkWriter w;
    const struct {
        const char* mName;
        // LA and LB average to 40, a number no single material has, so an even blend cannot be
        // mistaken for one of its sources.
        float mLimit;
    } materials[] = {{"PAINT_L0", 10.0f}, {"PAINT_L1", 20.0f}, {"PAINT_LA", 30.0f}, {"PAINT_LB", 50.0f},
                     {"METPAINTSILVER", 60.0f}};
    for (const auto& m : materials) {
        kltools::LightMaterialDesc d;
        d.mName = m.mName;
        d.Set(0x58, m.mLimit);
        kltools::WriteLightMaterial(w, d);
    }
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    lists[CARSLOTID_BODY_PAINT_GROUP] = lists[CARSLOTID_BODY_PAINT_SWATCH] = {CarInfo::kOwnType};
    lists[CARSLOTID_BODY] = lists[CARSLOTID_HOOD] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("SAMPLE")};
    // Adds a part with the three attributes that all parts here carry, followed by its own extra
    // ones.
    auto part = [&](int id, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra) {
        const u16 n = p.mStrings.Add(name);
        std::vector<std::pair<uint32_t, uint32_t>> a = {
            {kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)}, {kSelector, 0}, {kPieces, kltools::TwoPieces(n)}};
        a.insert(a.end(), extra.begin(), extra.end());
        p.mParts.push_back({0, 0, 0, a});
    };
    // The swatches reach LA and LB in two steps: MATNAMEA holds the hash of GLOSS_A, and the
    // group's GLOSS_A holds the hash of PAINT_LA. MAT0 and MAT1 are read from the group directly.
    part(CARPARTID_BODY_PAINT_GROUP, "GROUP",
         {{bStringHash("MAT0"), bStringHash("PAINT_L0")},
          {bStringHash("MAT1"), bStringHash("PAINT_L1")},
          {bStringHash("GLOSS_A"), bStringHash("PAINT_LA")},
          {bStringHash("GLOSS_B"), bStringHash("PAINT_LB")}});
    const u32 a = bStringHash("MATNAMEA"), b = bStringHash("MATNAMEB");
    // Attribute values are 32-bit words, so the blend of 0.5 is stored as the bits of the float.
    part(CARPARTID_PAINT_SWATCH, "HALF",
         {{a, bStringHash("GLOSS_A")}, {b, bStringHash("GLOSS_B")}, {bStringHash("BLEND"), std::bit_cast<u32>(0.5f)}});
    // With no BLEND attribute the blend reads as 0, which leaves pure LA.
    part(CARPARTID_PAINT_SWATCH, "NOBLEND", {{a, bStringHash("GLOSS_A")}, {b, bStringHash("GLOSS_B")}});
    // The group has no GLOSS_C, so the material hash reads as 0 and no material is found for it.
    part(CARPARTID_PAINT_SWATCH, "UNKNOWN", {{a, bStringHash("GLOSS_C")}, {b, bStringHash("GLOSS_B")}});
    part(CARPARTID_BODY, "BODY", {});
    part(CARPARTID_HOOD, "HOOD", {});
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

class CarPaintParts : public ::testing::Test {
protected:
    void SetUp() override {
        elInit();
        mBundle = std::make_unique<LoadedBundle>(PaintPartBundle(), "GLOBAL\\GLOBALB.BUN");
    }
    // Looks a part up by its full name, such as SAMPLE_GROUP. A miss fails the test but still
    // returns the null.
    DBCarPart* Part(int slot, const char* name) {
        const std::string full = std::string("SAMPLE_") + name;
        DBCarPart* p = CarPartDB.GetFirstCarPart("test", 0, slot, bStringHash(full.c_str()), -1);
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    // Runs one set-up and returns parameter 0x58 of the blend, or -1 on failure, which no row's
    // blend can give. The number is read out before the return, because the material is deleted
    // with the local paint.
    float Made(const char* swatch, float saturation, float value) {
        CarPaintPart paint;
        if (!paint.SetUpCarPartColor(Part(CARSLOTID_BODY_PAINT_GROUP, "GROUP"), Part(CARSLOTID_BODY_PAINT_SWATCH, swatch),
                                     saturation, value))
            return -1.0f;
        return paint.GetLightMaterial()->P(0x58);
    }
    std::unique_ptr<LoadedBundle> mBundle;
};

TEST_F(CarPaintParts, SlidersBlendFromTheGroupsMaterialsTowardTheSwatch) {
    // Value is applied last, so at value 0 the result is L1 whatever the saturation. At saturation
    // 0 the swatch drops out and L0 takes its place.
    const struct {
        const char* mSwatch;
        float mSaturation, mValue, mWant;
    } cases[] = {
        {"HALF", 1.0f, 1.0f, 40.0f},    // the swatch's own blend of LA and LB
        {"NOBLEND", 1.0f, 1.0f, 30.0f}, // LA unchanged
        {"HALF", 0.0f, 1.0f, 10.0f},    // L0
        {"HALF", -0.5f, 1.0f, 10.0f},   // clamped to 0
        {"HALF", 1.7f, 1.0f, 40.0f},    // clamped to 1
        {"HALF", 1.0f, 0.0f, 20.0f},    // L1
        {"HALF", 0.5f, 0.5f, 0.5f * 20.0f + 0.5f * (0.5f * 10.0f + 0.5f * 40.0f)},
        {"UNKNOWN", 1.0f, 1.0f, -1.0f}, // MATNAMEA names an attribute the group lacks
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Made(c.mSwatch, c.mSaturation, c.mValue), c.mWant) << c.mSwatch << " " << c.mSaturation;
}

TEST_F(CarPaintParts, FailedSetUpsLeaveNoMaterialAndNullOutPointersAreSkipped) {
    CarPaintPart paint;
    DBCarPart* group = Part(CARSLOTID_BODY_PAINT_GROUP, "GROUP");
    DBCarPart* half = Part(CARSLOTID_BODY_PAINT_SWATCH, "HALF");
    // The two sliders differ, so the read-back below would show them swapped.
    ASSERT_TRUE(paint.SetUpCarPartColor(group, half, 0.25f, 0.75f));
    EXPECT_TRUE(paint.IsValid());
    // A named material is never the paint's own.
    EXPECT_NE(static_cast<eLightMaterialRecord*>(paint.GetLightMaterial()), elGetLightMaterial(bStringHash("PAINT_LA"), 0));
    EXPECT_EQ(paint.GetLightMaterial()->mNameHash, 0u);

    // A null part clears only the valid flag.
    EXPECT_FALSE(paint.SetUpCarPartColor(group, nullptr, 1.0f, 1.0f));
    EXPECT_FALSE(paint.IsValid());
    EXPECT_NE(paint.GetLightMaterial(), nullptr);
    paint.GetCarPartColor(static_cast<DBCarPart**>(nullptr), nullptr, nullptr, nullptr);
    // The values read back are those of the first set-up, because the call with the null swatch
    // returned before it touched the record.
    float s = 0, v = 0;
    DBCarPart* g = nullptr;
    paint.GetCarPartColor(&g, nullptr, &s, &v);
    EXPECT_EQ(g, group);
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.75f);

    // Here both parts exist, so the old material is dropped before the missing one is noticed. The
    // Clear that follows shows that clearing an empty paint does no harm.
    EXPECT_FALSE(paint.SetUpCarPartColor(group, Part(CARSLOTID_BODY_PAINT_SWATCH, "UNKNOWN"), 1.0f, 1.0f));
    EXPECT_EQ(paint.GetLightMaterial(), nullptr);
    paint.Clear();
    EXPECT_EQ(paint.GetLightMaterial(), nullptr);
}

TEST_F(CarPaintParts, ARidesCustomPaintPaintsItsPartsAndSurvivesACopy) {
    EXPECT_EQ(RideInfo::GetPaintableSlotID(19), -1);
    EXPECT_EQ(RideInfo::GetNumPaintEntriesForPartSlot(CARSLOTID_SKIRT_LEFT), 1);
    EXPECT_EQ(RideInfo::GetNumPaintEntriesForPartSlot(CARSLOTID_ENGINE), 1);
    // The spoiler has a paint slot for each of its two entries, 9 and 13.
    EXPECT_EQ(RideInfo::FindPaintSlotForPartSlot(CARSLOTID_SPOILER, 0), 9u);
    EXPECT_EQ(RideInfo::FindPaintSlotForPartSlot(CARSLOTID_SPOILER, 1), 13u);
    EXPECT_EQ(RideInfo::CarPaintGroupSlotFromPaintSlot(12), CARSLOTID_BODY_PAINT_GROUP);

    RideInfo ride(0, 0, 0, 0, nullptr);
    ride.SetPart(CARSLOTID_BODY, Part(CARSLOTID_BODY, "BODY"), false);
    ride.SetPart(CARSLOTID_HOOD, Part(CARSLOTID_HOOD, "HOOD"), false);
    // Without the two paint parts nothing is painted; the stock rule gives the default silver.
    ride.SetUpCustomPaint(0, 0.5f, 0.5f);
    EXPECT_FALSE(ride.IsCustomPaintValid(0));
    ASSERT_TRUE(ride.ProcessLightMaterialForSlot(CARSLOTID_BODY, 0));
    // The default is the loaded material itself, not a blend, so the pointers can be compared.
    EXPECT_EQ(ride.GetMaterialForCustomPaintSlot(0), elGetLightMaterial(bStringHash("METPAINTSILVER"), 0));

    ride.SetPart(CARSLOTID_BODY_PAINT_GROUP, Part(CARSLOTID_BODY_PAINT_GROUP, "GROUP"), false);
    ride.SetPart(CARSLOTID_BODY_PAINT_SWATCH, Part(CARSLOTID_BODY_PAINT_SWATCH, "HALF"), false);
    ride.SetUpCustomPaint(0, 1.0f, 1.0f);
    ASSERT_TRUE(ride.IsCustomPaintValid(0));
    // Painting slot 0 shows up as bit 0x1000 in the paint bits of the body part.
    EXPECT_EQ(ride.GetPart(CARSLOTID_BODY)->mPaintBits & 0x1000, 0x1000);
    EXPECT_EQ(ride.GetPart(CARSLOTID_HOOD)->mPaintBits & 0x1000, 0); // the hood has its own paint slot
    ASSERT_TRUE(ride.ProcessLightMaterialForSlot(CARSLOTID_BODY, 0));
    // Full sliders leave the swatch's own blend: (30 + 50) / 2 = 40.
    EXPECT_FLOAT_EQ(ride.GetMaterialForCustomPaintSlot(0)->P(0x58), 40.0f);
    float s = 0, v = 0;
    EXPECT_TRUE(ride.GetCustomPaint(0, s, v));
    EXPECT_FLOAT_EQ(s, 1.0f);

    // The copy's paint is its own material over its own handles.
    const RideInfo copy(ride);
    ASSERT_TRUE(copy.IsCustomPaintValid(0));
    // Each CarPaintPart deletes its material, so two rides sharing one pointer would delete it
    // twice.
    EXPECT_NE(copy.GetCustomPaintLightMat(0), ride.GetCustomPaintLightMat(0));
    const DBCarPart* group = nullptr;
    copy.GetCustomPaintInfo(0)->GetCarPartColor(&group, nullptr, nullptr, nullptr);
    EXPECT_EQ(group, copy.GetPart(CARSLOTID_BODY_PAINT_GROUP));
    // With false as the second argument the copy comes without the custom paint.
    const RideInfo plain(ride, false);
    EXPECT_FALSE(plain.IsCustomPaintValid(0));

    // The count starts at 9, a value neither call should leave, so the 1 and the 3 below must have
    // been written by the calls. Four hashes leave room for both.
    unsigned hashes[4], count = 9, flags = 0;
    const eLightMaterialRecord* m = nullptr;
    ASSERT_TRUE(ride.FindCustomLightMatAndStringHashForPartSlot(CARSLOTID_BODY, &m, hashes, count, flags, 0));
    EXPECT_EQ(m, ride.GetMaterialForCustomPaintSlot(0));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(hashes[0], bStringHash("CARSKIN"));
    ride.GetMaterialReplaceStringHashForCustomPaintSlot(1, hashes, count);
    EXPECT_EQ(count, 3u);
}

} // namespace
