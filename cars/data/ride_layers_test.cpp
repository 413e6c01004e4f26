/*
 * Checks how a ride's stored vinyl and decal layers turn into the ordered list that rasterization
 * asks for, and where that list's colours and checksums come from. Chunk writers build a small
 * bundle in memory, LoadedBundle loads it, and parts are then looked up in CarPartDB by name hash
 * and put into a new RideInfo. The bundle therefore has to be loaded before the first lookup and
 * stays alive for the rest of the test. The list runs from vinyls through the window mask to the
 * decals, so the index of a later entry depends on how many entries come before it.
 */
#include "cars/data/ride_info.h"

#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/shading/light_material.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/light_material_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using kltools::ChunkWriter;

using CarInfoTestKeys::kSample;
using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
// The bundles built here write a single car type, so its index is 0.
constexpr int kType = 0;

// One car type with vinyl, decal, hue, livery and window-mask parts.
std::vector<uint8_t> LayerBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    // The slots the tests look parts up in are given the car's own type as their source. A new
    // test that uses another slot has to add it here.
    for (int s : {CARSLOTID_VECTORVINYL, CARSLOTID_VINYL_PAINT, CARSLOTID_LIVERY}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {kSample};
    // Only the tail of the name is stored. The full name has the car's prefix, so FLAMES is looked
    // up by the hash of SAMPLE_FLAMES.
    auto part = [&](int id, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra) {
        const u16 n = p.mStrings.Add(name);
        std::vector<std::pair<uint32_t, uint32_t>> a = {
            {kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)}, {kSelector, 0}, {kPieces, kltools::TwoPieces(n)}};
        a.insert(a.end(), extra.begin(), extra.end());
        p.mParts.push_back({0, 0, 0, a});
    };
    // Two colour ids, the second 0: this gives one used colour and one that has to be skipped.
    part(CARPARTID_VECTORVINYL, "FLAMES", {{bStringHash("COLOR0ID"), 0x80332211u}, {bStringHash("COLOR1ID"), 0}});
    part(CARPARTID_VECTORVINYL, "MIRRORED", {{bStringHash("MIRROR"), 1}});
    // Has no attributes of its own. It is found by name as the window mask, which adds an entry to
    // the rasterization list after the vinyls.
    part(CARPARTID_VECTORVINYL, "WINDOW", {});
    part(CARPARTID_VINYL_PAINT, "RED", {{bStringHash("RED"), 255}, {bStringHash("GREEN"), 0}, {bStringHash("BLUE"), 0}});
    // A hue part without RED, GREEN and BLUE, for the black fallback of BuildColor.
    part(CARPARTID_VINYL_PAINT, "NOCOLOUR", {});
    part(CARPARTID_LIVERY, "LIVERY", {});
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Loads a new bundle for each test and holds it in the fixture, which outlives the test body, so
// rides local to a test are gone before the bundle is.
class RideLayers : public ::testing::Test {
protected:
    void SetUp() override { mBundle = std::make_unique<LoadedBundle>(LayerBundle(), "GLOBAL\\GLOBALB.BUN"); }
    const DBCarPart* Part(int slot, const char* name) {
        const std::string full = std::string("SAMPLE_") + name;
        const DBCarPart* p = CarPartDB.GetFirstCarPart("test", kType, slot, bStringHash(full.c_str()), -1);
        // EXPECT, not ASSERT, because ASSERT can't be used in a function that returns a value. A
        // missing part is reported by name and null is returned, so the test carries on with it.
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    const DBCarPart* Vinyl(const char* name) { return Part(CARSLOTID_VECTORVINYL, name); }
    std::unique_ptr<LoadedBundle> mBundle;
};

// Mirror flags are bits in a mask apart from the layer records, so insert, delete and move have to
// shift the bits together with the records.
TEST_F(RideLayers, InsertDeleteAndMoveKeepMirrorFlagsWithTheirLayers) {
    RideInfo ride(kType, 0, 0, 0, nullptr);
    // Position 25 is past the 20 layers a ride can hold and is refused, while 7 further down is
    // within that limit and is clamped to the end.
    ride.InsertVinylLayer(25);
    EXPECT_EQ(ride.GetNumVinylLayers(), 0);
    for (int i = 0; i < 3; ++i) ride.InsertVinylLayer(0);
    ride.SetVinylPart(2, Vinyl("FLAMES")); // no MIRROR attribute: clears the flag, so before the flags
    ride.SetVinylMirror(1, true);
    ride.SetVinylMirror(2, true);
    ride.InsertVinylLayer(7); // clamped to the end
    EXPECT_EQ(ride.GetNumVinylLayers(), 4);
    EXPECT_FALSE(ride.GetVinylMirror(3));
    ride.DeleteVinylLayer(3);
    // The old layers 1 and 2 drop to 0 and 1, taking their set flags and the FLAMES part with
    // them.
    ride.DeleteVinylLayer(0);
    EXPECT_EQ(ride.GetNumVinylLayers(), 2);
    EXPECT_TRUE(ride.GetVinylMirror(0));
    EXPECT_TRUE(ride.GetVinylMirror(1));
    EXPECT_FALSE(ride.GetVinylMirror(2)); // beyond the count
    ASSERT_NE(ride.GetVinylPart(1), nullptr);
    EXPECT_EQ(ride.GetVinylPart(1)->GetPartNameHash(), bStringHash("SAMPLE_FLAMES"));

    // Makes the two flags differ, so that the move below shows whether they are swapped along with
    // the parts.
    ride.SetVinylMirror(0, false);
    EXPECT_TRUE(ride.MoveVinylLayer(false, 1));
    EXPECT_TRUE(ride.GetVinylMirror(0));
    EXPECT_FALSE(ride.GetVinylMirror(1));
    EXPECT_NE(ride.GetVinylPart(0), nullptr);
    // The bottom layer can't go down nor the top one up: the move reports false.
    EXPECT_FALSE(ride.MoveVinylLayer(false, 0));
    EXPECT_FALSE(ride.MoveVinylLayer(true, 1));

    // A MIRROR part sets the flag; an inserted layer is empty.
    ride.SetVinylPart(1, Vinyl("MIRRORED"));
    EXPECT_TRUE(ride.GetVinylMirror(1));
    ride.InsertVinylLayer(0);
    EXPECT_EQ(ride.GetVinylPart(0), nullptr);
    EXPECT_FALSE(ride.GetVinylMirror(0));
    EXPECT_EQ(ride.GetVinylTransform(9).mScaleX, 0); // the shared zero transform
}

// The copy is an extra entry to draw but uses the same art as its decal, so the two counts differ:
// 5 rasterization layers, 4 vector art parts.
TEST_F(RideLayers, AMirroredDecalIsTwoRasterizationLayersAndOneVectorArtPart) {
    RideInfo ride(kType, 0, 0, 0, nullptr);
    ride.InsertVinylLayer(0);
    ride.SetVinylPart(0, Vinyl("FLAMES"));
    ride.InsertDecalLayer(0);
    ride.InsertDecalLayer(1);
    ride.SetDecalPart(0, Vinyl("MIRRORED"));
    ride.SetDecalPart(1, Vinyl("FLAMES"));
    ride.SetDecalMirror(0, true);
    VinylSystem::VinylTransformPacked t;
    // Shifts the decal sideways, so that the copy's transform can't pass by being equal to the
    // decal's own.
    t.mTranslationX = 128;
    ride.SetDecalTransform(0, t);

    // vinyl, window mask, decal 0, its mirror copy, decal 1
    EXPECT_EQ(ride.GetNumRasterizationLayers(), 5);
    EXPECT_EQ(ride.GetNumVectorArtParts(), 4);
    // Starts as true so that the first call must write false to it. Decal rasterization indices
    // count from the first decal, not from the start of the list.
    bool copy = true;
    EXPECT_EQ(ride.GetDecalLayerFromDecalRasterizationLayer(0, copy), 0);
    EXPECT_FALSE(copy);
    EXPECT_EQ(ride.GetDecalLayerFromDecalRasterizationLayer(1, copy), 0);
    EXPECT_TRUE(copy);
    EXPECT_EQ(ride.GetDecalLayerFromDecalRasterizationLayer(2, copy), 1);
    EXPECT_FALSE(copy);

    RasterizationLayer window, decal, mirrored;
    ASSERT_TRUE(ride.GetRasterizationLayer(1, window));
    EXPECT_EQ(window.mPartNameHash, bStringHash("SAMPLE_WINDOW"));
    // The mask takes no preview colour, so its contrast colour stays 0.
    EXPECT_EQ(window.mContrastColour, 0u);
    ASSERT_TRUE(ride.GetRasterizationLayer(2, decal));
    ASSERT_TRUE(ride.GetRasterizationLayer(3, mirrored));
    EXPECT_EQ(mirrored.mPartNameHash, bStringHash("SAMPLE_MIRRORED"));
    // The flip is already in the copy's transform. A mirror flag set as well would flip it a
    // second time.
    EXPECT_EQ(mirrored.mMirror, 0);
    // The copy is M x T x M with M: (x, y) -> (1 - x, y).
    for (const bVector2 p : {bVector2(0.0f, 0.0f), bVector2(0.25f, 0.75f), bVector2(1.0f, 0.5f)}) {
        // For example (0.25, 0.75) is flipped to (0.75, 0.75), put through the decal's transform,
        // and its x is flipped back.
        const bVector2 flipped(1.0f - p.x, p.y);
        const bVector2 once = decal.mTransform * flipped;
        const bVector2 want(1.0f - once.x, once.y);
        const bVector2 got = mirrored.mTransform * p;
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
    }
    // Vector art indices skip the mirror copy: vinyl 0, mask 1, decal 0 at 2, decal 1 at 3.
    EXPECT_EQ(ride.GetVectorArtPart(3)->GetPartNameHash(), bStringHash("SAMPLE_FLAMES"));
    EXPECT_EQ(ride.GetVectorArtPart(4), nullptr);
}

// A part in the VECTORVINYL slot replaces the layers, mask and decals with one vinyl, and a livery
// then leaves nothing to rasterize, even with that vinyl still set.
TEST_F(RideLayers, LiveryAndFullCarVinylOverrideTheStoredLayers) {
    RideInfo ride(kType, 0, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i) ride.InsertVinylLayer(i), ride.InsertDecalLayer(i);
    ride.SetPart(CARSLOTID_VECTORVINYL, Vinyl("FLAMES"), false);
    EXPECT_EQ(ride.GetNumRasterizationVinyls(), 1);
    EXPECT_EQ(ride.GetNumRasterizationWindowMasks(), 0);
    EXPECT_EQ(ride.GetNumRasterizationDecals(true), 0);
    EXPECT_EQ(ride.GetNumRasterizationLayers(), 1);
    // With a full car vinyl the checksum is the part's name hash, whatever layers are stored.
    EXPECT_EQ(ride.GetVinylLayersChecksum(3), bStringHash("SAMPLE_FLAMES"));

    ride.SetPart(CARSLOTID_LIVERY, Part(CARSLOTID_LIVERY, "LIVERY"), false);
    ASSERT_TRUE(ride.HasPreRasterizedLivery());
    EXPECT_EQ(ride.GetNumRasterizationLayers(), 0);
    EXPECT_EQ(ride.GetNumVectorArtParts(), 0);
    RasterizationLayer out;
    EXPECT_FALSE(ride.GetRasterizationLayer(0, out));
}

// A source colour comes from the part's colour id and is what gets replaced. The target comes from
// the hue part with the layer's saturation and brightness.
TEST_F(RideLayers, VinylColoursComeFromTheIdsAndHueParts) {
    RideInfo ride(kType, 0, 0, 0, nullptr);
    ride.InsertVinylLayer(0);
    ride.SetVinylPart(0, Vinyl("FLAMES"));
    const DBCarPart* red = Part(CARSLOTID_VINYL_PAINT, "RED");
    ride.SetVinylColorHuePart(0, 0, red);
    ride.SetVinylColorHuePart(0, 1, red); // no COLOR1ID: not used
    ride.SetVinylColorSaturation(0, 0, 255);
    ride.SetVinylColorBrightness(0, 0, 128);
    RasterizationLayer out;
    ASSERT_TRUE(ride.GetRasterizationLayer(0, out));
    ASSERT_EQ(out.mNumColours, 1);
    // The id 0x80332211 holds red 0x11, green 0x22 and blue 0x33 from the low byte up. ColorPlat
    // has red above green above blue, so red and blue change places and alpha 0x80 stays.
    EXPECT_EQ(out.mSourceColours[0], 0x80112233u);
    // Pure red at full saturation and brightness 128 gives red 0x80. The target is opaque and
    // doesn't take the source's alpha.
    EXPECT_EQ(out.mTargetColours[0], 0xFF800000u);
    // No BODY_PAINT part: black base, contrast of black.
    EXPECT_EQ(ride.GetRasterizationBasePaint(), 0xFF000000u);
    EXPECT_EQ(out.mContrastColour, GetOppositeColor(0xFF000000u));

    EXPECT_EQ(BuildColor(Part(CARSLOTID_VINYL_PAINT, "NOCOLOUR"), 200, 200), 0xFF000000u);
    // Without saturation the hue no longer counts: full brightness gives white.
    EXPECT_EQ(BuildColor(red, 0, 255), 0xFFFFFFFFu);
}

// An open layer cuts the list off after itself, but the stored layers stay as they are.
TEST_F(RideLayers, OpenLayersExcludeEachOtherAndLimitTheList) {
    RideInfo ride(kType, 0, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i) ride.InsertVinylLayer(i), ride.InsertDecalLayer(i);
    ride.SetDecalMirror(0, true);
    ride.OpenVinylLayer(1);
    // Ignored while a vinyl is open. The vinyl has to be closed first, and the same holds the
    // other way round at the end of the test.
    ride.OpenDecalLayer(0);
    EXPECT_FALSE(ride.IsDecalLayerOpen());
    EXPECT_EQ(ride.GetNumRasterizationVinyls(), 2);
    EXPECT_EQ(ride.GetNumRasterizationDecals(true), 0);
    EXPECT_EQ(ride.GetOpenRasterizationLayer(), 1);
    // One open vinyl counts as 2 rasterization layers here, so callers can't take one open layer
    // for one entry.
    EXPECT_EQ(ride.GetNumOpenRasterizationLayers(), 2);
    ride.CloseVinylLayer();
    ride.OpenDecalLayer(1);
    ASSERT_TRUE(ride.IsDecalLayerOpen());
    // Passing false leaves out mirror copies: decals 0 and 1 count, the copy of decal 0 doesn't.
    EXPECT_EQ(ride.GetNumRasterizationDecals(false), 2);
    EXPECT_EQ(ride.GetOpenRasterizationLayer(), 3 + 1 + 2); // 3 vinyls, the mask, decal 0 and its copy
    EXPECT_EQ(ride.GetNumOpenRasterizationLayers(), 1);
    EXPECT_EQ(ride.GetNumVinylLayers(), 3);
    ride.OpenVinylLayer(0);
    EXPECT_FALSE(ride.IsVinylLayerOpen());
}

// The records are checksummed as raw bytes, so two rides built separately agree only if padding
// and unused entries are cleared too.
TEST_F(RideLayers, EqualRidesHaveEqualChecksumsAndEveryLayerChangeAltersThem) {
    auto build = [&] {
        RideInfo r(kType, 0, 0, 0, nullptr);
        r.InsertVinylLayer(0);
        r.SetVinylPart(0, Vinyl("FLAMES"));
        r.InsertDecalLayer(0);
        r.SetDecalPart(0, Vinyl("MIRRORED"));
        return r;
    };
    const RideInfo a = build();
    RideInfo b = build();
    EXPECT_EQ(a.GetRasterizationAllLayersChecksum(), b.GetRasterizationAllLayersChecksum());
    const RideInfo copy(a);
    EXPECT_EQ(copy.GetRasterizationAllLayersChecksum(), a.GetRasterizationAllLayersChecksum());
    const u32 base = a.GetRasterizationAllLayersChecksum();
    // Each change touches one piece of layer state. The first sets colour 2, which FLAMES has no
    // id for, so even an unused colour counts.
    const std::function<void(RideInfo&)> changes[] = {
        [](RideInfo& r) { r.SetVinylColorSaturation(0, 2, 1); },
        [](RideInfo& r) { r.SetDecalColorBrightness(0, 9); },
        [](RideInfo& r) { r.SetVinylMirror(0, true); },
        [](RideInfo& r) { r.SetDecalMirror(0, true); },
        [](RideInfo& r) {
            VinylSystem::VinylTransformPacked t;
            t.mRotation = 3;
            r.SetVinylTransform(0, t);
        },
        [](RideInfo& r) { r.InsertDecalLayer(1); },
        [](RideInfo& r) { r.SetLayerSerial(1); },
        [](RideInfo& r) { r.OpenVinylLayer(0); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // Starts from a new ride each time, so one change can't hide that another has no effect.
        RideInfo r = build();
        changes[i](r);
        EXPECT_NE(r.GetRasterizationAllLayersChecksum(), base) << "change " << i;
    }
    b.OpenVinylLayer(0);
    // The arithmetic is unsigned and wraps: with type 0 the first part is 0xFFFFFFFF. With no
    // layer open, as in the next check, the result is 0.
    EXPECT_EQ(b.GetRasterizationLowerLayersChecksum(), u32(kType) - 1u + b.GetVinylLayersChecksum(0));
    EXPECT_EQ(a.GetRasterizationLowerLayersChecksum(), 0u);
}

// The colour a vinyl goes on over is the body's own, wherever it comes from:
// a body painted from a group and a swatch (as the sample car's stock paint
// is) has no BODY_PAINT part, and its custom paint wins over one that is there.
TEST(RideBasePaint, IsTheCustomBodyPaintBeforeTheBodyPaintPart) {
    elInit();
    ChunkWriter w;
    const struct {
        const char* mName;
        float mRgb[3];
    } materials[] = {{"L0", {0.0f, 0.0f, 0.0f}},    {"L1", {0.0f, 0.0f, 0.0f}},   {"PINK", {1.0f, 0.5f, 0.75f}},
                     {"DULL", {0.25f, 0.25f, 0.25f}}, {"NAMED", {0.25f, 0.5f, 1.0f}}};
    for (const auto& m : materials) {
        kltools::LightMaterialDesc d;
        d.mName = m.mName;
        // Red, green and blue go to 0x68, 0x6C and 0x70, one float each.
        for (uint32_t c = 0; c < 3; ++c) d.Set(0x68 + 4 * c, m.mRgb[c]);
        kltools::WriteLightMaterial(w, d);
    }
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY_PAINT, CARSLOTID_BODY_PAINT_GROUP, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_VECTORVINYL})
        lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {kSample};
    auto part = [&](int id, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra) {
        const u16 n = p.mStrings.Add(name);
        std::vector<std::pair<uint32_t, uint32_t>> a = {
            {kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)}, {kSelector, 0}, {kPieces, kltools::TwoPieces(n)}};
        a.insert(a.end(), extra.begin(), extra.end());
        p.mParts.push_back({0, 0, 0, a});
    };
    // At full saturation and value the paint is the swatch's first gloss: pink.
    part(CARPARTID_BODY_PAINT_GROUP, "GROUP",
         {{bStringHash("MAT0"), bStringHash("L0")},
          {bStringHash("MAT1"), bStringHash("L1")},
          {bStringHash("GA"), bStringHash("PINK")},
          {bStringHash("GB"), bStringHash("DULL")}});
    // The swatch leads to a material in two steps: its MATNAMEA gives the key GA, and the group's
    // attribute GA names PINK.
    part(CARPARTID_PAINT_SWATCH, "SWATCH", {{bStringHash("MATNAMEA"), bStringHash("GA")}, {bStringHash("MATNAMEB"), bStringHash("GB")}});
    const std::pair<uint32_t, uint32_t> green[] = {{bStringHash("RED"), 0}, {bStringHash("GREEN"), 200}, {bStringHash("BLUE"), 10}};
    part(CARPARTID_PAINT, "GREEN", {green[0], green[1], green[2]});
    // Has the same colour attributes as GREEN plus a material name, so a different result can only
    // come from the material.
    part(CARPARTID_PAINT, "NAMED", {green[0], green[1], green[2], {0x6BA02C05u, bStringHash("NAMED")}});
    part(CARPARTID_VECTORVINYL, "FLAMES", {});
    kltools::WritePartPackChunk(w, p);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    auto get = [](int slot, const char* name) {
        const std::string full = std::string("SAMPLE_") + name;
        const DBCarPart* part = CarPartDB.GetFirstCarPart("test", kType, slot, bStringHash(full.c_str()), -1);
        EXPECT_NE(part, nullptr) << name;
        return part;
    };

    // Float channels are scaled by 255 and cut off, not rounded: 0.5 gives 0x7F, 0.75 gives 0xBF
    // and 0.25 gives 0x3F. Byte attributes are taken as they are: 200 is 0xC8 and 10 is 0x0A.
    const struct {
        bool mCustom;
        const char* mBodyPaint; // nullptr: none
        VinylSystem::ColorPlat mWant;
    } cases[] = {
        {true, nullptr, 0xFFFF7FBFu},   // the group and swatch alone: the paint blended from them
        {true, "GREEN", 0xFFFF7FBFu},   // the custom paint before a BODY_PAINT part
        {false, "GREEN", 0xFF00C80Au},  // the part's own colour attributes
        {false, "NAMED", 0xFF3F7FFFu},  // the material the part names, before its attributes
        {false, nullptr, 0xFF000000u},  // nothing painted: black
    };
    for (const auto& c : cases) {
        RideInfo ride(kType, 0, 0, 0, nullptr);
        if (c.mCustom) {
            ride.SetPart(CARSLOTID_BODY_PAINT_GROUP, get(CARSLOTID_BODY_PAINT_GROUP, "GROUP"), false);
            ride.SetPart(CARSLOTID_BODY_PAINT_SWATCH, get(CARSLOTID_BODY_PAINT_SWATCH, "SWATCH"), false);
            // Comes after the group and swatch are set, since the paint is blended from them. The
            // check below stops the test if no valid paint came out.
            ride.SetUpCustomPaint(0, 1.0f, 1.0f);
            ASSERT_TRUE(ride.IsCustomPaintValid(0));
        }
        if (c.mBodyPaint) ride.SetPart(CARSLOTID_BODY_PAINT, get(CARSLOTID_BODY_PAINT, c.mBodyPaint), false);
        ride.InsertVinylLayer(0);
        // The base paint needs no vinyl. This layer is here so that its contrast colour can be
        // checked against the same paint.
        ride.SetVinylPart(0, get(CARSLOTID_VECTORVINYL, "FLAMES"));
        RasterizationLayer layer;
        ASSERT_TRUE(ride.GetRasterizationLayer(0, layer));
        EXPECT_EQ(ride.GetRasterizationBasePaint(), c.mWant) << c.mCustom << " " << (c.mBodyPaint ? c.mBodyPaint : "-");
        EXPECT_EQ(layer.mContrastColour, GetOppositeColor(c.mWant));
    }
}

} // namespace
