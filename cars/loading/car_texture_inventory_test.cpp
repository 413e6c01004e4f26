/*
 * Checks the texture inventory of a car against hashes of names written out in full. A small
 * bundle with three car types and three parts is built in memory and loaded by the fixture, and
 * the tests put its parts on rides, vary the front-end flag and the game flow state, and compare
 * the resulting lists. The last test needs no bundle and drives the table function alone.
 */
#include "cars/loading/car_texture_inventory.h"

#include "cars/car_hooks.h"
#include "cars/data/ride_info.h"
#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSampleType;
// Index of the PATROL record in the car types chunk below; the two must stay in step.
constexpr int kCopType = 2;
const u32 kRim = bStringHash("RIM5");

std::vector<uint8_t> InventoryCarInfoBundle() {
    ChunkWriter w;
    // The model names matter here: the inventory searches them for upper-case "COP", which
    // "patrolCOPcar" contains and "samplecar" does not.
    kltools::WriteCarTypesChunk(w, {{"OTHER", "othercar", 0xABCD0000u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", 0xABCD0001u, 1, 0, 0, 0, true},
                                    {"PATROL", "patrolCOPcar", 0xABCD0002u, 2, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_WHEEL_REAR, CARSLOTID_HEADLIGHT_LEFT, CARSLOTID_VECTORVINYL}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});

    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00");
    p.mCarTypeNameHashes = {bStringHash("SAMPLE")};
    auto part = [&](int slot, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra) {
        // The attributes shared by all the parts. The name is stored in two pieces, so "KIT00" and
        // "HEADLIGHT" are found later as SAMPLE_KIT00_HEADLIGHT, with the type's name in front.
        std::vector<std::pair<uint32_t, uint32_t>> a = {
            {bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(GetCarPartFromSlot(CAR_SLOT_ID(slot)), 0, 0)},
            {bStringHash("PART_NAME_SELECTOR"), 0},
            {bStringHash("PART_NAME_OFFSETS"), kltools::TwoPieces(kit00, p.mStrings.Add(name))}};
        a.insert(a.end(), extra.begin(), extra.end());
        p.mParts.push_back({0, 0, 0, a});
    };
    // The only part with a texture base name, so its wheel hash comes from "RIM5" and not from the
    // model name.
    part(CARSLOTID_WHEEL_REAR, "WHEEL_REAR", {{kTextureNameAttribute, kRim}});
    part(CARSLOTID_HEADLIGHT_LEFT, "HEADLIGHT", {}); // no texture base name of its own
    part(CARSLOTID_VECTORVINYL, "VINYL", {});
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Hashes the whole text at once, while the inventory continues a base name's hash with each
// suffix; equal results also show that the two ways agree.
u32 H(const std::string& s) { return bStringHash(s.c_str()); }

// Copies just the counted entries, so the zeros behind them never take part in a comparison.
std::vector<u32> Permanent(const UsedCarTextureInfo& info) {
    return {info.mPermanentTextures, info.mPermanentTextures + info.mNumPermanentTextures};
}

bool Lists(const UsedCarTextureInfo& info, u32 hash) {
    const std::vector<u32> p = Permanent(info);
    return std::find(p.begin(), p.end(), hash) != p.end();
}

} // namespace

// Loads the car bundle for each test and answers the game flow query from sState. The bundle is
// loaded after the base fixture is set up and released before it is torn down, and the hook is
// cleared so that it does not outlast the test.
class CarTextureInventory : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mBundle = std::make_unique<LoadedBundle>(InventoryCarInfoBundle(), "GLOBAL\\GLOBALB.BUN");
        gCarHooks.mGameFlowState = [] { return sState; };
        sState = 3;
    }
    void TearDown() override {
        gCarHooks.mGameFlowState = nullptr;
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    // Returns a copy of the part, or a default DBCarPart when the lookup finds none; callers
    // assert IsValid before putting it on a ride.
    DBCarPart Part(int type, int slot, const char* name) {
        DBCarPart* p = CarPartDB.GetFirstCarPart("test", type, slot, bStringHash(name), -1);
        return p ? *p : DBCarPart();
    }
    // Static because the hook's lambda captures nothing; a test can change it between calls
    // without installing the hook again.
    static inline int sState = 3;
    std::unique_ptr<LoadedBundle> mBundle;
};

// A rear wheel without a front one, a headlight without a texture base name
// and no skin: the whole permanent list in its order, each name once.
TEST_F(CarTextureInventory, PermanentListOfAStockCar) {
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    const DBCarPart wheel = Part(kSampleType, CARSLOTID_WHEEL_REAR, "SAMPLE_KIT00_WHEEL_REAR");
    const DBCarPart light = Part(kSampleType, CARSLOTID_HEADLIGHT_LEFT, "SAMPLE_KIT00_HEADLIGHT");
    ASSERT_TRUE(wheel.IsValid() && light.IsValid());
    ride.SetCarPart(CARSLOTID_WHEEL_REAR, &wheel);
    ride.SetCarPart(CARSLOTID_HEADLIGHT_LEFT, &light);
    UsedCarTextureInfo info;
    GetUsedCarTextureInfo(info, ride, false);

    // The empty front wheel slot gives hash 0, which the table skips, so a single wheel entry
    // follows the skin.
    std::vector<u32> expected = {H("samplecar_SKIN1"), H("RIM5_WHEEL"), H("samplecar_SKIN2"), H("samplecar_SKIN3"),
                                 H("samplecar_SKIN4")};
    // Two routes lead to the _KIT00_ names: the headlight part lacks the attribute, and the
    // brakelight slot has no part at all.
    for (const char* light : {"samplecar_KIT00_HEADLIGHT", "samplecar_KIT00_BRAKELIGHT"}) {
        for (const char* s : {"_OFF", "_ON", "_DAMAGE0", "_GLASS_OFF", "_GLASS_ON", "_GLASS_DAMAGE0"})
            expected.push_back(H(std::string(light) + s));
    }
    // No interior names between _MISC_N and _DRIVER: this is not the front end and the model is no
    // COP one.
    for (const char* s : {"_MISC", "_MISC_N", "_DRIVER", "_ENGINE", "_ENGINE_N", "_BADGING", "_BADGING_N",
                          "_BADGING_EU", "_SIDELIGHT", "_DOOR_HANDLE", "_LOGO"})
        expected.push_back(H(std::string("samplecar") + s));
    // Listed because state 3 is not the racing state.
    expected.push_back(H("AUDIO_SKIN"));
    expected.push_back(H("samplecar_SHADOWIG"));
    expected.push_back(H("samplecar_NEON"));
    // The inventory adds the base _WHEEL hash twice, for front and rear, and the second is dropped
    // as a repeat.
    for (const char* s : {"_WHEEL", "_RIM", "_RIM_BLUR", "_WHEEL_N", "_TREAD", "_TREAD_N"})
        expected.push_back(H(std::string("samplecar") + s));
    EXPECT_EQ(Permanent(info), expected);
    // No skin to compose; the rear rim's texture and mask are needed while it is tinted.
    ASSERT_EQ(info.mNumTemporaryTextures, 2u);
    // Also in the permanent list: repeats are dropped within that list, not between the two.
    EXPECT_EQ(info.mTemporaryTextures[0], H("RIM5_WHEEL"));
    EXPECT_EQ(info.mTemporaryTextures[1], H("RIM5_WHEEL_INNER_MASK"));

    // An empty slot must give 0 and not the hash of "_WHEEL" continued from 0, which would be
    // added to the list as a texture.
    EXPECT_EQ(info.mWheelHashes[0], 0u);
    EXPECT_EQ(info.mWheelHashes[1], H("RIM5_WHEEL"));
    EXPECT_EQ(info.mSkinWheelHashes[1], H("RIM5_WHEEL"));
    EXPECT_EQ(info.mBaseWheelHashes[0], H("samplecar_WHEEL"));
    EXPECT_EQ(info.mBaseWheelHashes[1], H("samplecar_WHEEL"));
    EXPECT_EQ(info.mSkinHash, H("samplecar_SKIN1"));
    EXPECT_EQ(info.mSkinHashCopies[1], H("samplecar_SKIN1"));
    EXPECT_EQ(info.mHeadlightOnHashes[1], H("samplecar_KIT00_HEADLIGHT_ON"));
    EXPECT_EQ(info.mBrakelightGlassOffHashes[2], H("samplecar_KIT00_BRAKELIGHT_GLASS_OFF"));
    EXPECT_EQ(info.mBadgingHash, H("samplecar_BADGING"));
    EXPECT_EQ(info.mSpoilerSkinHash, H("SPOILER_SKIN1"));
    EXPECT_EQ(info.mRoofSkinHash, H("ROOF_SKIN"));

    // A ride without a car type lists nothing.
    RideInfo none;
    // info still holds the stock car's results, so the zeros below show that it is cleared before
    // the early return for a missing type.
    GetUsedCarTextureInfo(info, none, true);
    EXPECT_EQ(info.mNumPermanentTextures, 0u);
    EXPECT_EQ(info.mSkinHash, 0u);
}

// A composed skin is first in the list and is the car's skin.
TEST_F(CarTextureInventory, ComposedSkinComesFirst) {
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    ride.SetCompositeSkinNameHash(0x5151u);
    UsedCarTextureInfo info;
    GetUsedCarTextureInfo(info, ride, false);
    // The composite hash is already set, yet the ride reports no skin of its own until the vinyl
    // part is on it.
    EXPECT_EQ(info.mSkinHash, H("samplecar_SKIN1")) << "nothing composed onto the skin: the stock skin";

    const DBCarPart vinyl = Part(kSampleType, CARSLOTID_VECTORVINYL, "SAMPLE_KIT00_VINYL");
    ASSERT_TRUE(vinyl.IsValid());
    ride.SetCarPart(CARSLOTID_VECTORVINYL, &vinyl);
    GetUsedCarTextureInfo(info, ride, false);
    EXPECT_EQ(info.mSkinHash, 0x5151u);
    EXPECT_EQ(info.mSkinHashCopies[0], 0x5151u);
    ASSERT_GT(info.mNumPermanentTextures, 0u);
    EXPECT_EQ(info.mPermanentTextures[0], 0x5151u);
    // The stock skin enters the list only as the fallback for the ride's skin, so a composed skin
    // replaces it instead of joining it.
    EXPECT_FALSE(Lists(info, H("samplecar_SKIN1")));
}

// Interiors: always in the front end, in a race only for COP models; the
// audio skin is left out while racing; the shadow follows the front-end flag.
TEST_F(CarTextureInventory, InteriorsAudioSkinAndShadowByPlace) {
    const struct {
        int mType;
        bool mFrontEnd;
        int mState;
        bool mInterior, mAudio;
        const char* mModel;
        const char* mShadow;
    } cases[] = {
        {kSampleType, false, kCarGameFlowRacing, false, false, "samplecar", "IG"},
        {kSampleType, true, 3, true, true, "samplecar", "FE"},
        {kSampleType, true, kCarGameFlowRacing, true, false, "samplecar", "FE"},
        {kCopType, false, kCarGameFlowRacing, true, false, "patrolCOPcar", "IG"},
        {kCopType, false, 3, true, true, "patrolCOPcar", "IG"},
    };
    for (const auto& c : cases) {
        // Set before the inventory is built, since the state is asked for during that call.
        sState = c.mState;
        RideInfo ride(c.mType, 0, 0, 0, nullptr);
        UsedCarTextureInfo info;
        GetUsedCarTextureInfo(info, ride, c.mFrontEnd);
        const std::string m = c.mModel;
        EXPECT_EQ(Lists(info, H(m + "_INTERIOR")), c.mInterior) << m << " " << c.mFrontEnd << " " << c.mState;
        EXPECT_EQ(Lists(info, H(m + "_INTERIOR_N")), c.mInterior) << m;
        EXPECT_EQ(Lists(info, H("AUDIO_SKIN")), c.mAudio) << m << " " << c.mState;
        EXPECT_TRUE(Lists(info, H(m + "_SHADOW" + c.mShadow))) << m;
    }
}

// Zeros and repeats are skipped; the table stops at its capacity.
TEST(UsedCarTextureTable, SkipsZerosRepeatsAndStopsAtCapacity) {
    // Eight spare entries behind the capacity, so that a write past it would show up in the table
    // and not land outside it.
    u32 table[kMaxUsedCarTextures + 8] = {};
    int count = 0;
    count += UsedCarTextureAddToTable(table, count, kMaxUsedCarTextures, 0);
    EXPECT_EQ(count, 0);
    // Runs from 1 to 120 with a capacity of 113: the first 113 hashes are stored, and the last
    // seven are refused because the count has reached the limit.
    for (u32 h = 1; h <= kMaxUsedCarTextures + 7; ++h) {
        count += UsedCarTextureAddToTable(table, count, kMaxUsedCarTextures, h);
        count += UsedCarTextureAddToTable(table, count, kMaxUsedCarTextures, h); // a repeat
    }
    EXPECT_EQ(count, kMaxUsedCarTextures);
    // Hashes start at 1 and each is stored once, so entry i holds i + 1 and the last one, entry
    // 112, holds 113.
    EXPECT_EQ(table[kMaxUsedCarTextures - 1], u32(kMaxUsedCarTextures));
    EXPECT_EQ(table[kMaxUsedCarTextures], 0u) << "nothing written past the capacity";
}
