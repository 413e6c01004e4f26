/*
 * Packs front-end preset skins and cars into a bundle in memory, loads it, and checks the loaded
 * lists and what a skin does to a ride. Each test calls Load with its own records, optionally with
 * bytes cut from the skin chunk or a preset car chunk of a chosen size. Loading and dropping the
 * bundle is what runs the chunk handlers, so the counts are checked after both.
 */
#include "cars/data/preset_skins.h"

#include "cars/data/ride_info.h"
#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
using CarInfoTestKeys::kSampleType;
// Has to match the number in the TRAFFIC row of the car types chunk below.
constexpr int kTrafficType = 2;

// Builds a skin with one vinyl layer: the first colour names an existing part, the second does
// not. A swatch of 0 means the ride gets no custom body paint.
PresetSkin Skin(const char* name, u16 swatch) {
    PresetSkin s;
    // The struct is later copied byte for byte into a chunk, so the whole of it is cleared first.
    // That also leaves the last byte of the name as its terminator, since strncpy stops one short.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    std::strncpy(s.mName, name, sizeof s.mName - 1);
    s.mPaint = {0x1234, swatch, 0.5f, 0.5f};
    s.mVinyl.mVinylHash = bStringHash("SAMPLE_KIT00_STRIPE");
    s.mVinyl.mTransform.mRotation = 64;
    s.mVinyl.mColours[0] = {bStringHash("SAMPLE_KIT00_RED"), 200, 100, {}};
    s.mVinyl.mColours[1] = {0xDEADu, 9, 9, {}}; // no such hue part
    return s;
}

// The cut shortens the skin payload and must not exceed it, as the unsigned subtraction would
// wrap. presetCars is a size in bytes, not a count of records; at 0 no preset car chunk is
// written.
std::vector<uint8_t> PresetSkinsBundle(const std::vector<PresetSkin>& skins, size_t cut = 0, size_t presetCars = 0) {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", bStringHashUpper("SAMPLE"), 1, 0, 0, 0, false},
                                    {"TRAFFIC", "trafficcar", bStringHashUpper("TRAFFIC"), 2, 1, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_VECTORVINYL, CARSLOTID_VINYL_PAINT}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00");
    p.mCarTypeNameHashes = {bStringHash("SAMPLE"), bStringHash("TRAFFIC")};
    // The type here is an index into mCarTypeNameHashes, 0 for SAMPLE and 1 for TRAFFIC, not the
    // car type number, which is 1 and 2 for the same cars.
    auto part = [&](u8 type, int slot, const char* name) {
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({type, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(GetCarPartFromSlot(CAR_SLOT_ID(slot)), 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(kit00, n)}}});
    };
    part(0, CARSLOTID_VECTORVINYL, "STRIPE");
    part(0, CARSLOTID_VINYL_PAINT, "RED");
    part(1, CARSLOTID_VECTORVINYL, "STRIPE");
    kltools::WritePartPackChunk(w, p);
    std::vector<uint8_t> payload(skins.size() * sizeof(PresetSkin));
    // An empty vector may give a null data pointer, which memcpy must not be passed even for zero
    // bytes.
    if (!skins.empty()) std::memcpy(payload.data(), skins.data(), payload.size());
    payload.resize(payload.size() - cut);
    // The loaders refuse a payload that is not 4-byte aligned, so without alignment a test could
    // fail for a reason other than size.
    w.AlignNextPayload(16);
    w.Chunk(kChunkFEPresetSkins, payload);
    if (presetCars) {
        w.AlignNextPayload(16);
        w.Chunk(kChunkFEPresetCars, std::vector<uint8_t>(presetCars, 0));
    }
    return w.Take();
}

kltools::BuiltVault PresetSkinsCarVault() {
    kltools::CarAttribSpec sample, traffic;
    sample.mCarTypeName = "SAMPLE";
    traffic.mCarTypeName = "TRAFFIC";
    return kltools::BuildCarAttribVault({}, {}, {sample, traffic});
}

} // namespace

class PresetSkinsTest : public AttribTest::Fixture {
protected:
    // Called from the test bodies and not from SetUp, because the bundle's contents differ per
    // test.
    void Load(const std::vector<PresetSkin>& skins, size_t cut = 0, size_t presetCars = 0) {
        mBundle = std::make_unique<LoadedBundle>(PresetSkinsBundle(skins, cut, presetCars), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({PresetSkinsCarVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(PresetSkinsTest, SkinsLoadIntoTheListAndFillRides) {
    // The first name is in lower case on purpose: the lookup by the upper-case hash must still
    // find it, and the stored name must come back unchanged.
    Load({Skin("sample", 0), Skin("TRAFFIC", 0)});
    ASSERT_EQ(GetNumFEPresetSkins(), 2);
    const PresetSkin* skin = FindFEPresetSkin(bStringHashUpper("SAMPLE"));
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->mName, "sample");
    EXPECT_EQ(FindFEPresetSkin(bStringHashUpper("NONE")), nullptr);

    // Swatch 0: no custom body paint, and the vinyl still goes on.
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    EXPECT_EQ(ride.GetNumVinylLayers(), 0); // Init keeps only the skin's paint
    ride.FillWithPreset(skin);
    EXPECT_FALSE(ride.IsCustomPaintValid(0));
    ASSERT_EQ(ride.GetNumVinylLayers(), 1);
    ASSERT_NE(ride.GetVinylPart(0), nullptr);
    EXPECT_EQ(ride.GetVinylPart(0)->GetPartNameHash(), bStringHash("SAMPLE_KIT00_STRIPE"));
    EXPECT_EQ(ride.GetVinylTransform(0).mRotation, 64);
    ASSERT_NE(ride.GetVinylColorHuePart(0, 0), nullptr);
    EXPECT_EQ(ride.GetVinylColorSaturation(0, 0), 200);
    EXPECT_EQ(ride.GetVinylColorBrightness(0, 0), 100);
    EXPECT_EQ(ride.GetVinylColorHuePart(0, 1), nullptr); // not found: empty, zero sliders
    EXPECT_EQ(ride.GetVinylColorSaturation(0, 1), 0);

    // A type of usage class 1 ignores the skin; so does a null skin.
    RideInfo traffic(kTrafficType, 0, 0, 0, nullptr);
    traffic.FillWithPreset(FindFEPresetSkin(bStringHashUpper("TRAFFIC")));
    EXPECT_EQ(traffic.GetNumVinylLayers(), 0);
    ride.FillWithPreset(nullptr);
    EXPECT_EQ(ride.GetNumVinylLayers(), 1);

    // Dropping the bundle runs the unloader, which empties the list. The skin pointer taken above
    // refers to chunk memory and must not be used from here on.
    mBundle.reset();
    EXPECT_EQ(GetNumFEPresetSkins(), 0);
    EXPECT_EQ(FindFEPresetSkin(bStringHashUpper("SAMPLE")), nullptr);
}

TEST_F(PresetSkinsTest, ChunksOfAWrongSizeAreRefused) {
    // Four bytes are missing from the second record only, yet the first is not loaded either: a
    // chunk is taken whole or not at all.
    Load({Skin("SAMPLE", 0), Skin("TRAFFIC", 0)}, 4);
    EXPECT_EQ(GetNumFEPresetSkins(), 0);
    EXPECT_EQ(FindFEPresetSkin(bStringHashUpper("SAMPLE")), nullptr);
}

TEST_F(PresetSkinsTest, PresetCarsLoadByWholeRecords) {
    // 2 * 1984 = 3968 bytes make two records. 1984 + 4 = 1988 leaves a remainder of 4, so that
    // chunk is refused and the count stays 0.
    for (const auto& [bytes, records] : {std::pair<size_t, int>{2 * 1984, 2}, {1984 + 4, 0}}) {
        Load({}, 0, bytes);
        // Starts at a value the call cannot return here, so a count of 0 proves that it was
        // written.
        int count = -1;
        const u8* cars = GetFEPresetCars(count);
        EXPECT_EQ(count, records) << bytes;
        EXPECT_EQ(cars != nullptr, records > 0) << bytes;
        // Unloads before the next round. Load builds the new bundle before its assignment releases
        // the old one, so without this the two would overlap, and the check below would not see an
        // unloaded state.
        mVault.reset();
        mBundle.reset();
        GetFEPresetCars(count);
        EXPECT_EQ(count, 0);
    }
}
