/*
 * Tests the packed customisation record against a small made-up car whose part bundle and
 * attribute vault are built in memory. The two layout tests need no game data: they check default
 * bytes, index packing, range limits and layer shifting on a bare record. The fixture tests load
 * the car, then send a customised ride through ReadFrom, the stored bytes and WriteTo, comparing
 * parts, values and finally raw bytes. The last two corrupt chosen bytes by offset to see that a
 * damaged record is refused, both directly and through the save record that wraps it.
 */
#include "cars/data/vehicle_customizations.h"

#include "cars/data/ride_info.h"
#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "save/customization_record.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSample;
using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
using CarInfoTestKeys::kSampleType;
using CarInfoTestKeys::kSlider;

// Part database half of the sample car. The names and slots here must agree with the vault below,
// since a ride needs both: the database supplies the part, the vault the collection it belongs to.
std::vector<uint8_t> CustomizationsCarInfoBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", 0xABCD0001u, 1, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    // Slots outside these three keep an empty type list; the listed ones look for parts under the
    // car's own type.
    for (int s : {CARSLOTID_BODY, CARSLOTID_SPOILER, CARSLOTID_HOOD}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00");
    p.mCarTypeNameHashes = {kSample};
    // Each part's name is stored as two string pieces, KIT00 and the given name, under the SAMPLE
    // car type. That is why the lookups further down hash full names such as
    // SAMPLE_KIT00_SPOILER_B.
    auto part = [&](int id, const char* name) {
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({0, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(kit00, n)}}});
    };
    part(CARPARTID_BODY, "BODY");
    part(CARPARTID_SPOILER, "SPOILER");
    // Shares the part id of the line before, so the spoiler slot has two candidates that only the
    // name tells apart.
    part(CARPARTID_SPOILER, "SPOILER_B");
    part(CARPARTID_HOOD, "HOOD");
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Attribute half of the sample car. Order inside a slot entry matters: spoiler_b comes second, so
// it packs as part 1. The base kit brings the body and spoiler_a but no hood, which gives the
// tests one override that replaces a kit part and one that fills an empty slot.
kltools::BuiltVault CustomizationsCarVault() {
    kltools::CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    car.mSlots = {{"BODY", {"sample_body"}}, {"SPOILER", {"spoiler_a", "spoiler_b"}}, {"HOOD", {"sample_hood"}}};
    car.mKits[KIT_TYPE_BASE] = {"base0"};
    return kltools::BuildCarAttribVault({{"sample_body", "", "BODY", 0, 0, 0, true},
                                         {"spoiler_a", "", "SPOILER", 0, 0, 0, true},
                                         {"spoiler_b", "", "SPOILER_B", 0, 0, 0, true},
                                         {"sample_hood", "", "HOOD", 0, 0, 0, true}},
                                        {{"base0", {{"BODY", "sample_body"}, {"SPOILER", "spoiler_a"}}}}, {car},
                                        {kSlider});
}

} // namespace

// Keeps the sample car's bundle and vault loaded for the length of one test; the part lookups go
// through the global CarPartDB and find nothing of this car without them.
class VehicleCustomizationsTest : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mBundle = std::make_unique<LoadedBundle>(CustomizationsCarInfoBundle(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({CustomizationsCarVault()}), "db");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a vault that
        // did not load.
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // Released in the reverse of the loading order, and before the base fixture takes down
        // what it set up.
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    // Looks a part up by its full name and returns a copy with the collection filled in by hand,
    // so the part can be matched to its entry in the vault. A missing part fails the test but
    // still returns a default part, so callers never dereference null.
    DBCarPart Part(int slot, const char* name, u32 collection) {
        const DBCarPart* p = CarPartDB.GetFirstCarPart("test", kSampleType, slot, bStringHash(name), -1);
        EXPECT_NE(p, nullptr) << name;
        DBCarPart out = p ? *p : DBCarPart();
        out.mCollection = collection;
        return out;
    }
    // The stock car with the second spoiler and a hood over its kit.
    RideInfo Customised() {
        RideInfo ride(kSampleType, 0, 0, 0, nullptr);
        // Stock parts go in first, so that the two SetPart calls are overrides on top of the base
        // kit.
        ride.SetStockParts();
        const DBCarPart spoiler = Part(CARSLOTID_SPOILER, "SAMPLE_KIT00_SPOILER_B", stringhash32("spoiler_b"));
        ride.SetPart(CARSLOTID_SPOILER, &spoiler, true);
        const DBCarPart hood = Part(CARSLOTID_HOOD, "SAMPLE_KIT00_HOOD", stringhash32("sample_hood"));
        ride.SetPart(CARSLOTID_HOOD, &hood, true);
        return ride;
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

// Pins the default bytes and the bit layout of the part index, since both are part of the saved
// form.
TEST(VehicleCustomizationsLayout, DefaultsAndPackedIndexes) {
    const VehicleCustomizations c;
    const u8* b = c.Bytes();
    for (int s = 0; s < 165; ++s) EXPECT_EQ(c.GetInstalledPart(s), 0xFFFF);
    // Bytes 516 to 1035 are the 20 vinyl layers of 26 bytes, 1044 to 1323 the 20 decal layers of
    // 14. All 0xFF reads as index -1, no part, in each layer.
    for (int i = 516; i < 1036; ++i) ASSERT_EQ(b[i], 0xFF) << i;
    for (int i = 1044; i < 1324; ++i) ASSERT_EQ(b[i], 0xFF) << i;
    float height;
    std::memcpy(&height, b + 512, 4);
    EXPECT_EQ(height, 0.5f);
    // Reads only the low byte of the 32-bit kit kind, which relies on little-endian storage.
    EXPECT_EQ(b[504], 1); // stock kit
    EXPECT_EQ(c.GetLiveryID(), -1);
    EXPECT_EQ(c.GetNumVinyls(), 0);

    // Entry 3, part 2, kit 1 gives 3 << 8 | 2 << 4 | 1 = 0x0321. The third row is 0xFFFE, one
    // below the value that means none. The refused rows each put one field just past its width: 16
    // needs five bits, 256 needs nine.
    const struct {
        unsigned mEntry, mPart, mKit;
        bool mPacks;
        u16 mPacked;
    } cases[] = {{0, 0, 0, true, 0x0000}, {3, 2, 1, true, 0x0321}, {255, 15, 14, true, 0xFFFE},
                 {1, 16, 0, false, 0}, {1, 0, 16, false, 0}, {256, 0, 0, false, 0}};
    for (const auto& k : cases) {
        // A marker no accepted case yields, so a refused call that still wrote its output would
        // show.
        u16 packed = 0xABCD;
        EXPECT_EQ(FECarPartRecord::CompressIndexValues(packed, k.mEntry, k.mPart, k.mKit), k.mPacks) << k.mEntry;
        if (!k.mPacks) {
            EXPECT_EQ(packed, 0xABCD); // refused: untouched
            continue;
        }
        EXPECT_EQ(packed, k.mPacked);
        unsigned e, p, kit;
        FECarPartRecord::DecompressIndexValues(packed, e, p, kit);
        EXPECT_EQ(e, k.mEntry);
        EXPECT_EQ(p, k.mPart);
        EXPECT_EQ(kit, k.mKit);
    }
}

TEST(VehicleCustomizationsLayout, SculptTuningAndLayerLimits) {
    VehicleCustomizations c;
    EXPECT_FALSE(c.SetSculptZoneAmount(3, 2, 1.5f));
    EXPECT_EQ(c.GetSculptZoneAmount(3, 2), 0.0f);
    EXPECT_EQ(c.GetSculptZoneAmount(41, 0), -1.0f);
    EXPECT_EQ(c.GetSculptZoneAmount(0, 11), -1.0f);
    // Region 40 and zone 10 are the last valid pair. 0.377 x 100 is 37.7 and is stored as 37: the
    // amount is cut, not rounded.
    EXPECT_TRUE(c.SetSculptZoneAmount(40, 10, 0.377f));
    EXPECT_EQ(c.mSculpt[40][10], 37);
    // NaN compares false with everything, so a check written only as "below 0 or above 1" would
    // let it through.
    EXPECT_FALSE(c.SetSculptZoneAmount(1, 1, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(c.SetTuningValue(32u, 1.0f));
    EXPECT_EQ(c.GetTuningValue(32u), 0.0f);

    // Inserting past the count lands at the count; a 21st layer is refused.
    VinylSystem::VinylTransformPacked t;
    // Translation and mirror bit mark one layer, so its moves can be followed. Mirrors live in a
    // separate bit mask, not in the layer, and have to be shifted along with the layers on insert
    // and delete.
    t.mTranslationX = 7;
    ASSERT_TRUE(c.InsertVinylLayer(0, nullptr));
    ASSERT_TRUE(c.InsertVinylLayer(0, nullptr));
    c.SetVinylTransform(0, &t);
    c.SetVinylMirror(0, true);
    // With two layers present, index 9 lands at index 2: the marked layer stays at 0 and the new
    // one has its mirror bit clear.
    ASSERT_TRUE(c.InsertVinylLayer(9, nullptr));
    EXPECT_EQ(c.GetNumVinyls(), 3);
    VinylSystem::VinylTransformPacked got;
    ASSERT_TRUE(c.GetVinylTransform(0, got));
    EXPECT_EQ(got.mTranslationX, 7);
    EXPECT_TRUE(c.GetVinylMirror(0));
    EXPECT_FALSE(c.GetVinylMirror(2));
    while (c.GetNumVinyls() < 20) ASSERT_TRUE(c.InsertVinylLayer(0, nullptr));
    EXPECT_FALSE(c.InsertVinylLayer(5, nullptr));
    EXPECT_EQ(c.GetNumVinyls(), 20);
    // The loop made 17 inserts at index 0, from 3 layers to 20, so the marked layer went from 0 to
    // 17. Deleting layer 0 brings it back to 16 and must leave bit 17 clear.
    EXPECT_TRUE(c.GetVinylMirror(17)); // moved up with its layer
    EXPECT_FALSE(c.SetDecalColor(kSampleType, 0, 1, nullptr, 0, 0)); // decals: colour 0 only
    EXPECT_TRUE(c.DeleteVinylLayer(0));
    EXPECT_TRUE(c.GetVinylMirror(16));
    EXPECT_FALSE(c.GetVinylMirror(17));
}

TEST_F(VehicleCustomizationsTest, PackingLeavesKitPartsAndEmptySlotsUnset) {
    const RideInfo ride = Customised();
    ASSERT_NE(ride.GetPart(CARSLOTID_BODY), nullptr);
    VehicleCustomizations c;
    c.ReadFrom(&ride);
    EXPECT_EQ(c.GetCarType(), kSampleType);
    for (int s = 0; s < 165; ++s) {
        if (s == CARSLOTID_SPOILER || s == CARSLOTID_HOOD) continue;
        EXPECT_EQ(c.GetInstalledPart(s), 0xFFFF) << s; // empty, or the base kit's body
    }
    // Entry of the slot in the car's list, the part's place in it, kit 0.
    const int spoilerEntry = CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_SPOILER);
    const int hoodEntry = CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_HOOD);
    ASSERT_GE(spoilerEntry, 0);
    ASSERT_GE(hoodEntry, 0);
    // The second part of the spoiler entry in kit 0 has low byte 1 << 4 = 0x10; an entry of 1,
    // say, would give 0x0110. The hood is the first part of its entry, so its low byte is 0.
    EXPECT_EQ(c.GetInstalledPart(CARSLOTID_SPOILER), u16((spoilerEntry << 8) | 0x10));
    EXPECT_EQ(c.GetInstalledPart(CARSLOTID_HOOD), u16(hoodEntry << 8));

    // A slot whose override cannot be rebuilt stores "none" and reports it,
    // so no stale part returns.
    EXPECT_FALSE(c.SetInstalledPart(kSampleType, 1u, 16u, 0u, CARSLOTID_SPOILER));
    EXPECT_EQ(c.GetInstalledPart(CARSLOTID_SPOILER), 0xFFFF);
    EXPECT_FALSE(c.SetInstalledPart(kSampleType, 1u, 5u, 0u, CARSLOTID_SPOILER)); // no such part in the entry
    EXPECT_FALSE(c.SetInstalledPart(kSampleType, 0u, 0u, 0u, 165));
    EXPECT_FALSE(c.SetInstalledPart(kSampleType, CARSLOTID_SPOILER, nullptr));

    // Packing over a record that held an override in a kit slot clears it.
    VehicleCustomizations old;
    // 0x0000 is a real index, entry 0, part 0, kit 0, and not an empty slot; only 0xFFFF means
    // none.
    old.SetInstalledPart(CARSLOTID_BODY, u16(0x0000));
    RideInfo stock(kSampleType, 0, 0, 0, nullptr);
    stock.SetStockParts();
    old.ReadFrom(&stock);
    EXPECT_EQ(old.GetInstalledPart(CARSLOTID_BODY), 0xFFFF);
}

TEST_F(VehicleCustomizationsTest, RebuildsRidesAndRepacksByteIdentically) {
    // A default record rebuilds the stock car; livery -1 empties LIVERY.
    const VehicleCustomizations def;
    // WriteTo needs the car type set beforehand, so the rides here are constructed with it.
    RideInfo fromDefault(kSampleType, 0, 0, 0, nullptr);
    fromDefault.SetTuning(0, 0.9f);
    def.WriteTo(&fromDefault);
    ASSERT_NE(fromDefault.GetPart(CARSLOTID_BODY), nullptr);
    EXPECT_EQ(fromDefault.GetPart(CARSLOTID_BODY)->mCollection, stringhash32("sample_body"));
    ASSERT_NE(fromDefault.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_EQ(fromDefault.GetPart(CARSLOTID_SPOILER)->mCollection, stringhash32("spoiler_a"));
    EXPECT_EQ(fromDefault.GetPart(CARSLOTID_HOOD), nullptr);
    EXPECT_EQ(fromDefault.GetPart(CARSLOTID_LIVERY), nullptr);
    EXPECT_EQ(fromDefault.GetNumVinylLayers(), 0);
    EXPECT_EQ(fromDefault.GetTuning(Attrib::RefSpec(kSlider)).mValue, 0.0f);
    EXPECT_EQ(fromDefault.RideHeight(), 0.5f);

    // The float values are exact in binary, and the sculpt amount 0.5 is stored as 50 and comes
    // back as 0.5, so the checks can use plain equality. An amount like 0.377 would not survive
    // the trip.
    RideInfo ride = Customised();
    ride.SetRideHeight(0.25f);
    ride.SetTuning(Attrib::RefSpec(kSlider), 0.625f);
    ride.GetAutoSculpt().SetSculptZoneAmount(4, 9, 0.5f);
    ride.InsertVinylLayer(0);
    VinylSystem::VinylTransformPacked t;
    t.mRotation = 33;
    ride.SetVinylTransform(0, t);
    ride.SetVinylMirror(0, true);
    VehicleCustomizations first;
    first.ReadFrom(&ride);
    EXPECT_EQ(first.GetSculptZoneAmount(4, 9), 0.5f);
    EXPECT_EQ(first.GetTuningValue(Attrib::RefSpec(kSlider)), 0.625f);
    EXPECT_EQ(first.GetNumVinyls(), 1);

    RideInfo rebuilt(kSampleType, 0, 0, 0, nullptr);
    first.WriteTo(&rebuilt);
    ASSERT_NE(rebuilt.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_EQ(rebuilt.GetPart(CARSLOTID_SPOILER)->mCollection, stringhash32("spoiler_b"));
    ASSERT_NE(rebuilt.GetPart(CARSLOTID_HOOD), nullptr);
    EXPECT_EQ(rebuilt.RideHeight(), 0.25f);
    EXPECT_EQ(rebuilt.GetAutoSculpt().GetSculptZoneAmount(4, 9), 0.5f);
    EXPECT_EQ(rebuilt.GetTuning(Attrib::RefSpec(kSlider)).mValue, 0.625f);
    ASSERT_EQ(rebuilt.GetNumVinylLayers(), 1);
    EXPECT_EQ(rebuilt.GetVinylTransform(0).mRotation, 33);
    EXPECT_TRUE(rebuilt.GetVinylMirror(0));

    VehicleCustomizations second;
    second.ReadFrom(&rebuilt);
    // Compares the whole 1,920 bytes, padding included, so the pad bytes must also come out the
    // same in every record.
    EXPECT_EQ(std::memcmp(first.Bytes(), second.Bytes(), sizeof(VehicleCustomizations)), 0);
}

TEST_F(VehicleCustomizationsTest, SavedRecordsAreCheckedBeforeUse) {
    RideInfo ride = Customised();
    VehicleCustomizations good;
    good.ReadFrom(&ride);
    VehicleCustomizations read;
    char fault[128];
    ASSERT_TRUE(VehicleCustomizations::FromSaved(good.Bytes(), sizeof good, read, fault, int(sizeof fault))) << fault;
    EXPECT_EQ(std::memcmp(read.Bytes(), good.Bytes(), sizeof good), 0);
    EXPECT_FALSE(VehicleCustomizations::FromSaved(good.Bytes(), 1919, read, fault, int(sizeof fault)));
    EXPECT_NE(std::string(fault).find("1920"), std::string::npos) << fault;

    // Each row damages one field of a good record. The fault text gives the byte offset in hex:
    // 1788 + 4 * 31 = 1912 = 0x778, the last tuning value. The words 0x7F800000, 0x7FC00000 and
    // 0xFF800000 are float infinity, NaN and minus infinity. 344 + 12 * 2 + 4 = 372 = 0x174 is the
    // saturation of the third paint.
    const struct {
        int mOffset;
        u32 mWord; // written at the offset (bytes for the sculpt case)
        const char* mFault;
    } cases[] = {
        {1040, 21, "@0x410: vinyl layer count"},
        {1328, 0x80000000u, "@0x530: decal layer count"},
        {504, 4, "@0x1F8: kit kind"},
        {1916, 77, "@0x77C: car type"},
        {1332, 5000, "@0x534: livery id"},
        {512, 0x7F800000u, "@0x200: ride height"},
        {1788 + 4 * 31, 0x7FC00000u, "@0x778: tuning value"},
        {344 + 12 * 2 + 4, 0xFF800000u, "@0x174: paint value"},
    };
    for (const auto& k : cases) {
        u8 bytes[1920];
        // Starts again from the good bytes, so only one fault is present and the first one
        // reported is the one under test.
        std::memcpy(bytes, good.Bytes(), sizeof bytes);
        std::memcpy(bytes + k.mOffset, &k.mWord, 4);
        EXPECT_FALSE(VehicleCustomizations::FromSaved(bytes, sizeof bytes, read, fault, int(sizeof fault))) << k.mFault;
        EXPECT_NE(std::string(fault).find(k.mFault), std::string::npos) << fault;
        EXPECT_EQ(read.GetInstalledPart(CARSLOTID_SPOILER), 0xFFFF); // left at the defaults
        // Even unchecked, the rebuild stays in range.
        VehicleCustomizations raw;
        // Copies the bytes in without FromSaved, so WriteTo meets the bad values itself. A stored
        // count of 21, for instance, is read by GetNumVinyls as 20.
        std::memcpy(static_cast<void*>(&raw), bytes, sizeof bytes);
        RideInfo out(kSampleType, 0, 0, 0, nullptr);
        raw.WriteTo(&out);
        EXPECT_LE(out.GetNumVinylLayers(), 20);
        EXPECT_TRUE(std::isfinite(out.RideHeight()));
        EXPECT_TRUE(std::isfinite(out.GetTuning(Attrib::RefSpec(kSlider)).mValue));
    }
    u8 bytes[1920];
    std::memcpy(bytes, good.Bytes(), sizeof bytes);
    // Region 40, zone 3: 1336 + 440 + 3 = 1779 = 0x6F3. A single byte is set, one above the limit
    // of 100, where the table's four-byte write would also change the next three zones.
    bytes[1336 + 11 * 40 + 3] = 101;
    EXPECT_FALSE(VehicleCustomizations::FromSaved(bytes, sizeof bytes, read, fault, int(sizeof fault)));
    EXPECT_NE(std::string(fault).find("@0x6F3: sculpt amount"), std::string::npos) << fault;
}

// Goes through the save record's own wrapper, which holds the 1,920 bytes and keeps the fast vinyl
// flag apart from them.
TEST_F(VehicleCustomizationsTest, SavedRecordBuildsTheRideWithItsFastVinylValue) {
    const RideInfo ride = Customised();
    VehicleCustomizations packed;
    packed.ReadFrom(&ride);
    FECustomizationRecord record;
    std::memcpy(record.Customizations(), packed.Bytes(), FECustomizationRecord::kCustomizationsSize);
    record.SetFastVinyl(true);
    RideInfo out(kSampleType, 0, 0, 0, nullptr);
    ASSERT_TRUE(record.WriteRecordIntoRide(&out));
    EXPECT_NE(out.GetFastVinyl(), 0);
    ASSERT_NE(out.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_EQ(out.GetPart(CARSLOTID_SPOILER)->mCollection, stringhash32("spoiler_b"));
    // Reuses the same ride, so the flag has to be cleared on it and not just left unset.
    record.SetFastVinyl(false);
    ASSERT_TRUE(record.WriteRecordIntoRide(&out));
    EXPECT_EQ(out.GetFastVinyl(), 0);

    // A record that fails its checks leaves the ride as it was.
    record.Customizations()[1040] = 200; // vinyl count
    // The damaged byte is the low one of the vinyl count, making it 200 against a limit of 20.
    // This ride never had stock parts set, so any spoiler found on it would come from a rebuild
    // that went ahead.
    RideInfo untouched(kSampleType, 0, 0, 0, nullptr);
    EXPECT_FALSE(record.WriteRecordIntoRide(&untouched));
    EXPECT_EQ(untouched.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_FALSE(record.WriteRecordIntoRide(nullptr));
}
