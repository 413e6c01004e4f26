// The car database over the sample disc's data: its start-up catalogue and
// the rides built from its records.
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "save/cardb/vehicle_stats.h"

#include "cars/data/preset_ride_format.h"
#include "cars/data/preset_skins.h"
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "data/dal_manager.h"
#include "data/dal_game_source.h"
#include "data/dal_hub_commands.h"
#include "data/dal_test_game.h"
#include "data/dal_text_calls.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/marker_manager.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/sample_cars.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace CarDB;

// The packed form of a ride: what a car is built and drawn from.
std::vector<u8> Packed(RideInfo& ride) {
    auto packed = std::make_unique<VehicleCustomizations>();
    std::memset(static_cast<void*>(packed.get()), 0, sizeof *packed);
    packed->ReadFrom(&ride);
    const u8* b = reinterpret_cast<const u8*>(packed.get());
    return std::vector<u8>(b, b + sizeof *packed);
}

// The sample disc's car data and attribute pack, loaded as the start-up does.
class SampleDiscCarDB : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w);
        kltools::WriteSampleVinylGlobalChunks(w);
        kltools::WriteSamplePresetChunks(w);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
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

TEST_F(SampleDiscCarDB, StartUpCatalogueHoldsTheSampleCarAndItsPresetsAndBuildsTheirRides) {
    auto db = std::make_unique<FEPlayerCarDB>();

    // The stock record: the sample car's own front-end entry, category 0, a stock car.
    const u32 sample = stringhash32(kltools::kSampleCarName);
    int stocks = 0;
    for (const FECarRecord& car : db->mCars)
        if (!car.IsFree() && car.mVehicleKey == sample && car.mFlags == 0x10001u && car.mSkinned == 0) {
            ++stocks;
            EXPECT_EQ(car.mFEKey, sample);
            EXPECT_EQ(car.GetType(), 1);
        }
    EXPECT_EQ(stocks, 1);
    EXPECT_EQ(FEPlayerCarDB::GetDefaultCar(), stringhash32("samplecar_grip"));

    for (const kltools::PresetRideSpec& ridePlan : kltools::SamplePresetRides()) {
        SCOPED_TRACE(ridePlan.mName);
        const u32 key = ridePlan.mKey != 0 ? ridePlan.mKey : stringhash32(ridePlan.mName.c_str());
        const FECarRecord* car = db->GetPresetCarRecord(key);
        // A ride of the hidden category is for a start without the front end: not in the catalogue.
        if (ridePlan.mPresetCategory == kltools::kPresetCategoryHidden) {
            EXPECT_EQ(car, nullptr);
            continue;
        }
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->mHandle, key);
        EXPECT_EQ(car->mFlags, 0xF0010u);
        const Attrib::Gen::presetride preset(key, 0);
        RideInfo expected;
        expected.FillWithPreset(preset);
        RideInfo built;
        db->BuildRideForPlayer(key, 0, &built, BLUEPRINT_ACTIVE);
        EXPECT_EQ(built.Type(), expected.Type());
        EXPECT_EQ(Packed(built), Packed(expected));
    }

    // The front-end entry showing the car as its striped skin.
    const u32 skin = bStringHashUpper(kltools::kSampleStripedPresetName);
    const FECarRecord* skinned = db->GetCarRecordByHandle(skin);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->mSkinned, 1);
    EXPECT_EQ(skinned->mVehicleKey, sample);
    RideInfo expected(1, 0, 0, 0, nullptr);
    expected.SetStockParts();
    expected.FillWithPreset(FindFEPresetSkin(skin));
    RideInfo built;
    db->BuildRideForPlayer(skin, 0, &built, BLUEPRINT_ACTIVE);
    EXPECT_EQ(Packed(built), Packed(expected));
    db.reset();
}

// A career begun on the map without its introduction gets its first cars
// from the disc's starter presets, as the hub commands make them: a career
// car of each race mode, made from that mode's starter (the sample car) and
// set to its mode, in the hub car slot of the mode.
TEST_F(SampleDiscCarDB, TheStarterPresetsGiveACareerBegunOnTheMapACarOfEachRaceMode) {
    using DALHubCommands::CreateHubCars;
    // The catalogue answers the starter keys, as in the game.
    struct StarterGame : FakeGame {
        uint32_t PresetCarHandle(uint32_t key) override { return DALGameSource::PresetCarHandle(key); }
    };
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    db.Default();
    StarterGame game;
    game.mStarterCarsWanted = true;
    DALGameSource* before = DALGame::GetSource();
    DALGame::SetSource(&game);
    CreateHubCars::ResetForTests();
    CreateHubCars().Execute();
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const u32 handle = game.mSlots[0][mode];
        ASSERT_NE(handle, 0xFFFFFFFFu) << "no car in the mode's slot";
        EXPECT_NE(handle, CreateHubCars::kStarterPresets[mode]) << "the preset itself, not a career car";
        const FECarRecord* car = db.GetCarRecordByHandle(handle);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->mVehicleKey, stringhash32(kltools::kSampleCarName)) << "the starter's car";
        const FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(custom->GetMode(), int(DALVehicleCommands::GetBlueprintType(mode)));
    }
    CreateHubCars::ResetForTests();
    DALGame::SetSource(before);
    db.Default();
}

// A new career car rates its blueprints as built: blueprint 0 as the
// performance code rates the car it builds, blueprint 2 taking blueprint 1's.
TEST_F(SampleDiscCarDB, NewCareerCarsRateTheirBlueprints) {
    Physics::Info::Init();
    auto db = std::make_unique<FEPlayerCarDB>();
    for (const char* preset : {"samplecar_speed", "samplecar_drift"}) {
        SCOPED_TRACE(preset);
        const FECarRecord* templ = db->GetPresetCarRecord(stringhash32(preset));
        ASSERT_NE(templ, nullptr);
        FECarRecord* car = db->CreateNewCustomCar(templ->mHandle);
        ASSERT_NE(car, nullptr);
        const FECarCustomizationRecord* custom = db->GetCustomizationRec(*car);
        ASSERT_NE(custom, nullptr);
        RideInfo ride(custom->GetCarType(), 0, 0, 0, nullptr);
        custom->WriteRecordIntoRide(0, &ride);
        Attrib::Gen::pvehicle vehicle(Attrib::Key(car->mVehicleKey), 0);
        ASSERT_TRUE(ride.WriteTo(vehicle, true));
        const int mode = custom->GetMode();
        const int tier = Physics::Info::GetTier(
            vehicle, Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(mode), mode);
        EXPECT_EQ(custom->GetBlueprintTier(0), tier + 1);
        EXPECT_EQ(custom->GetBlueprintTier(2), custom->GetBlueprintTier(1));
        EXPECT_GE(custom->GetBlueprintTier(1), 1);
        EXPECT_LE(custom->GetBlueprintTier(1), 4);
    }
    db.reset();
}

// A career car of the sample stock car is worth its front-end cost, the
// flagged prices of the parts fitted in a blueprint (a stock blueprint keeps
// no parts of its own) and its kit's price: the front bumper's 600 at kit 0,
// the front wheels' 1,200 and the seat's 350 count, the
// brakes' 800 has a clear flag and does not. The stock kit is priced 3,000,
// the wide body 4,500. It resells for 0.4, 0.2 and 0.1 of them.
TEST_F(SampleDiscCarDB, ACareerCarsValueAndResaleFollowTheSampleDiscsPrices) {
    using namespace DALVehicleCommands;
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    db.Default();
    const u32 sample = stringhash32(kltools::kSampleCarName);
    const FECarRecord* stock = nullptr;
    for (const FECarRecord& car : db.mCars)
        if (!car.IsFree() && car.mVehicleKey == sample && car.mFlags == 0x10001u && car.mSkinned == 0) stock = &car;
    ASSERT_NE(stock, nullptr);
    FECarRecord* car = db.CreateNewCustomCar(stock->mHandle);
    ASSERT_NE(car, nullptr);
    FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
    ASSERT_NE(custom, nullptr);
    const u32 handle = car->mHandle;
    const int base = car->GetCost();
    EXPECT_GT(base, 0);
    EXPECT_EQ(GetCarBaseValue(handle, BLUEPRINT_0), base);
    EXPECT_EQ(GetCarPartsValue(handle, BLUEPRINT_0), 0);
    EXPECT_EQ(GetCarBodyKitsValue(handle, BLUEPRINT_0), 3000);
    GetResaleValue stockResale(handle, BLUEPRINT_ACTIVE);
    stockResale.Execute();
    EXPECT_FLOAT_EQ(stockResale.mValue, 0.4f * float(base) + 300.0f);

    // Blueprint 1 fits the sample parts of four slots and the wide body.
    const int type = custom->GetCarType();
    VehicleCustomizations* bp1 = custom->GetBlueprint(1);
    ASSERT_NE(bp1, nullptr);
    for (int slot : {CARSLOTID_WHEEL_FRONT, CARSLOTID_BRAKE_CALIPER_FRONT, CARSLOTID_SEAT_LEFT, CARSLOTID_BUMPER_FRONT}) {
        const DBCarPart* part = CarPartDB.GetFirstCarPart("prices", type, slot, 0, -1);
        ASSERT_NE(part, nullptr) << slot;
        ASSERT_TRUE(bp1->SetInstalledPart(type, slot, part)) << slot;
    }
    custom->mKitType[1] = KIT_TYPE_WIDEBODY;
    custom->mKitNumber[1] = 0;
    custom->SetActiveBlueprint(1);
    EXPECT_EQ(GetCarPartsValue(handle, BLUEPRINT_1), 1200 + 350 + 600);
    EXPECT_EQ(GetCarPartsValue(handle, BLUEPRINT_ACTIVE), 1200 + 350 + 600);
    EXPECT_EQ(GetCarBodyKitsValue(handle, BLUEPRINT_1), 4500);
    EXPECT_EQ(GetCarFullValue(handle, BLUEPRINT_ACTIVE), base + 2150 + 4500);
    GetResaleValue resale(handle, BLUEPRINT_ACTIVE);
    resale.Execute();
    EXPECT_FLOAT_EQ(resale.mValue, 0.4f * float(base) + 430.0f + 450.0f);
    GetCarTotalValue total(handle, BLUEPRINT_1);
    total.Execute();
    EXPECT_FLOAT_EQ(total.mValue, float(base + 6650));

    // A wide body past its kit's one price has none.
    custom->mKitNumber[1] = 1;
    EXPECT_EQ(GetCarBodyKitsValue(handle, BLUEPRINT_1), 0);
    db.Default();
}

// What the garage would offer in a slot, as a table: each part wraps one of
// the sample car's real parts, so a reward's part really joins the record.
struct OfferedPart {
    u32 mHash;
    int mTier;
    unsigned mModes;      // bit n: offered for mode n
    bool mOwned;          // in the record's inventory already
    unsigned mInstalledIn; // bit n: installed in blueprint n
};
std::vector<OfferedPart> sOffered;
const DBCarPart* sOfferedPart = nullptr;
int sOfferedAlive = 0;

class TableMarkerPart final : public DALVehicleCommands::IMarkerPart {
public:
    explicit TableMarkerPart(const OfferedPart& p) : mPart(p) { ++sOfferedAlive; }
    ~TableMarkerPart() override { --sOfferedAlive; }
    u32 GetHALIDHash() override { return mPart.mHash; }
    int GetTier() override { return mPart.mTier; }
    bool IsValidForMode(int mode) override { return mode >= 0 && mode < 4 && (mPart.mModes >> mode & 1u) != 0; }
    bool GetIsInInventory(FECarCustomizationRecord*) override { return mPart.mOwned; }
    bool GetIsInstalled(FECarCustomizationRecord*, BLUEPRINT_NUMBER b) override {
        return (mPart.mInstalledIn >> b & 1u) != 0;
    }
    const DBCarPart* GetPart() override { return sOfferedPart; }

private:
    OfferedPart mPart;
};

void ListOffered(int, int, void* context, void (*visit)(void*, DALVehicleCommands::IMarkerPart&)) {
    for (const OfferedPart& p : sOffered) {
        TableMarkerPart part(p);
        visit(context, part);
    }
}

// A performance-part reward offers a slot's parts above stock up to the
// reward's tier that the car neither owns, nor carries in a used blueprint,
// nor may not use in its mode; the part the player then takes joins the
// car's inventory through the marker manager.
TEST_F(SampleDiscCarDB, ARewardOffersOnlyUnownedPartsOfItsTiersAndTheChosenOneJoinsTheInventory) {
    using namespace DALVehicleCommands;
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    db.Default();
    const u32 sample = stringhash32(kltools::kSampleCarName);
    const FECarRecord* stock = nullptr;
    for (const FECarRecord& car : db.mCars)
        if (!car.IsFree() && car.mVehicleKey == sample && car.mFlags == 0x10001u && car.mSkinned == 0) stock = &car;
    ASSERT_NE(stock, nullptr);
    FECarRecord* car = db.CreateNewCustomCar(stock->mHandle);
    ASSERT_NE(car, nullptr);
    FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
    ASSERT_NE(custom, nullptr);
    const u32 handle = car->mHandle;
    const int slot = CARSLOTID_WHEEL_FRONT;
    sOfferedPart = CarPartDB.GetFirstCarPart("markers", custom->GetCarType(), slot, 0, -1);
    ASSERT_NE(sOfferedPart, nullptr);
    custom->SetMode(1);
    custom->SetBlueprintUsed(1, true);
    custom->SetBlueprintUsed(2, false);
    constexpr unsigned kAnyMode = 0xF;
    sOffered = {
        {0x100, 0, kAnyMode, false, 0},  // stock: never a reward
        {0x101, 2, kAnyMode, false, 0},  // offered
        {0x102, 3, kAnyMode, false, 0},  // offered: the reward's own tier
        {0x103, 4, kAnyMode, false, 0},  // above the reward's tier
        {0x104, 1, kAnyMode, true, 0},   // owned
        {0x105, 1, 0x1, false, 0},       // grip only, the car is a drift car
        {0x106, 1, kAnyMode, false, 0x2}, // on blueprint 1, which is used
        {0x107, 1, kAnyMode, false, 0x4}, // on blueprint 2, which is not
    };
    gMarkerPartCalls.mForEachSlotPart = ListOffered;
    struct Uninstall {
        ~Uninstall() {
            gMarkerPartCalls.mForEachSlotPart = nullptr;
            sOffered.clear();
            sOfferedPart = nullptr;
        }
    } uninstall;
    const std::vector<std::pair<u32, int>> kOffered = {{0x101, 2}, {0x102, 3}, {0x107, 1}};

    GetMarkerPartList list(handle, slot, 3);
    list.Execute();
    std::vector<std::pair<u32, int>> listed;
    for (const CarPartMarkerInfo& p : list.mParts) {
        listed.push_back({p.mPartIdHash, p.mTier});
        EXPECT_FALSE(p.mFlag);
    }
    EXPECT_EQ(listed, kOffered);
    EXPECT_EQ(sOfferedAlive, 0);

    // The reward commands' call gives the same parts, cut to what they hold.
    ASSERT_NE(gDALVehicleCalls.mMarkerPartList, nullptr);
    u32 hashes[2] = {};
    int tiers[2] = {};
    EXPECT_EQ(gDALVehicleCalls.mMarkerPartList(handle, slot, 3, hashes, tiers, 2), 2);
    EXPECT_EQ(std::make_pair(hashes[1], tiers[1]), kOffered[1]);

    // Nothing to list or give: a missing car, a slot outside the car, no lister;
    // the list is emptied all the same.
    const struct {
        const char* mName;
        u32 mCar;
        int mSlot;
        bool mLister;
    } nothing[] = {
        {"missing car", 0xDEAD0001u, slot, true},
        {"slot below 0", handle, -1, true},
        {"slot past the last", handle, VehicleCustomizations::kNumSlots, true},
        {"no garage", handle, slot, false},
    };
    for (const auto& c : nothing) {
        SCOPED_TRACE(c.mName);
        gMarkerPartCalls.mForEachSlotPart = c.mLister ? ListOffered : nullptr;
        GetMarkerPartList none(c.mCar, c.mSlot, 4);
        none.mParts.push_back({1, 1, true});
        none.Execute();
        EXPECT_TRUE(none.mParts.empty());
        AddMarkerPartToInventory give(0x101, c.mCar, c.mSlot, 2);
        give.Execute();
        EXPECT_FALSE(custom->IsPartInInventory(sOfferedPart));
    }
    gMarkerPartCalls.mForEachSlotPart = ListOffered;

    // The part chosen from the basket: its id with another tier gives nothing,
    // with the stored tier it joins the inventory.
    FEMarkerManager markers;
    markers.SetPackageMarkerInfo(1, handle, {3, u32(slot), 0x101});
    markers.AddPlayerMarker(FEMarkerManager::kPerformancePart, 0x101, handle, 1);
    EXPECT_FALSE(custom->IsPartInInventory(sOfferedPart)) << "no part 0x101 of tier 3";
    markers.SetPackageMarkerInfo(1, handle, {2, u32(slot), 0x101});
    markers.AddPlayerMarker(FEMarkerManager::kPerformancePart, 0x101, handle, 1);
    EXPECT_TRUE(custom->IsPartInInventory(sOfferedPart));
    EXPECT_EQ(markers.GetNumPlayerMarkers(), 0) << "the part is the award: no marker is kept";
    EXPECT_EQ(sOfferedAlive, 0);

    db.Default();
}

// A car's tier for its mode is the one its active blueprint was rated at
// when the car was made, and a preset car is rated by its preset, the same
// ride as a career car made from it; a missing car has no tier. The ratings
// of a car's vehicle are levels, grip standing for any mode outside 1 to 3.
TEST_F(SampleDiscCarDB, TiersAndRatingsOfTheSampleCars) {
    using namespace DALVehicleCommands;
    Physics::Info::Init();
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    db.Default();
    for (const char* preset : {"samplecar_speed", "samplecar_drift", "samplecar_grip"}) {
        SCOPED_TRACE(preset);
        const u32 key = stringhash32(preset);
        FECarRecord* car = db.CreateNewCustomCar(key);
        ASSERT_NE(car, nullptr);
        const FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
        ASSERT_NE(custom, nullptr);
        const RaceMode mode = GetBlueprintType(custom->GetMode());
        GetTierForCustomizableCar tier(car->mHandle, mode);
        tier.Execute();
        EXPECT_EQ(tier.mTier, custom->GetBlueprintTier(custom->GetActiveBlueprint()));
        EXPECT_GE(tier.mTier, 1);
        EXPECT_LE(tier.mTier, 4);
        GetTierForCustomizableCar presetTier(key, mode);
        presetTier.Execute();
        EXPECT_EQ(presetTier.mTier, tier.mTier);
    }
    GetTierForCustomizableCar missing(0x12345678u, RaceMode::Grip);
    missing.Execute();
    EXPECT_EQ(missing.mTier, 0);

    const Attrib::Gen::pvehicle vehicle(Attrib::Key(stringhash32(kltools::kSampleCarName)), 0);
    ASSERT_TRUE(vehicle.IsValid());
    float rating[5];
    for (int m = 0; m < 5; ++m) {
        GetVehiclePerformance r(vehicle, RaceMode(m));
        r.Execute();
        rating[m] = r.mRating;
        EXPECT_GE(rating[m], 0.0f) << m;
        EXPECT_LE(rating[m], 1.0f) << m;
    }
    EXPECT_GT(rating[0], 0.0f);
    EXPECT_EQ(rating[4], rating[0]);
    const Attrib::Gen::pvehicle none(Attrib::Key(0x12345678u), 0);
    GetVehiclePerformance unrated(none, RaceMode::Grip);
    unrated.Execute();
    EXPECT_EQ(unrated.mRating, 0.0f);
    db.Default();
}

// The garage's bars of a stock career car sit at the stock level of each
// bar's performance type (no part moves them), the same whether they are
// asked by the car record's blueprint, by the car's handle or by the
// caller's ride; the second bar follows the mode. The wind tunnel reads the
// car's own figures, and a ride the car does not change shows no change.
TEST_F(SampleDiscCarDB, StockBarsWindTunnelAndPartChangesOfASampleCareerCar) {
    using namespace DALVehicleCommands;
    Physics::Info::Init();
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    db.Default();
    for (const char* preset : {"samplecar_grip", "samplecar_drift"}) {
        SCOPED_TRACE(preset);
        FECarRecord* car = db.CreateNewCustomCar(stringhash32(preset));
        ASSERT_NE(car, nullptr);
        const FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
        ASSERT_NE(custom, nullptr);
        const RaceMode mode = GetBlueprintType(custom->GetMode());
        RideInfo ride(custom->GetCarType(), 0, 0, 0, nullptr);
        ASSERT_TRUE(custom->WriteRecordIntoRide(0, &ride));
        Attrib::Gen::pvehicle vehicle(Attrib::Key(car->mVehicleKey), 0);
        ASSERT_TRUE(ride.WriteTo(vehicle, true));
        const Physics::Info::CorrectedPerformance perf(vehicle, int(mode));

        GetSliderStats byRecord(car, 0), byHandle(car->mHandle, mode), byRide(&ride, car->mVehicleKey, mode);
        for (GetSliderStats* s : {&byRecord, &byHandle, &byRide}) {
            ASSERT_TRUE(s->HasRide());
            s->Execute();
        }
        for (int bar = 0; bar < 3; ++bar) {
            SCOPED_TRACE(bar);
            const u32 type = SliderBarType(bar, mode);
            const SliderBar want = SliderBarOf(perf.mStockReference.mLevels.mLevels[type], SliderBarLabel(bar, mode));
            for (const GetSliderStats* s : {&byRecord, &byHandle, &byRide}) {
                EXPECT_EQ(s->mBars[bar].mLevel, want.mLevel);
                EXPECT_NEAR(s->mBars[bar].mFill, want.mFill, 1e-5f);
                EXPECT_EQ(s->mBars[bar].mLabel, want.mLabel);
                EXPECT_GE(s->mBars[bar].mFill, 0.005f);
                EXPECT_LT(s->mBars[bar].mFill, 0.25f);
            }
        }
        EXPECT_EQ(byRecord.mBars[1].mLabel, mode == RaceMode::Drift ? 0xD4D2A8B9u : 0xBDD79F54u);

        GetTierForCustomizableCar tierByRide(&ride, car->mVehicleKey, mode), tierByHandle(car->mHandle, mode);
        tierByRide.Execute();
        tierByHandle.Execute();
        EXPECT_EQ(tierByRide.mTier, tierByHandle.mTier);

        GetWindTunnelCarStats tunnel(&ride, car->mVehicleKey);
        tunnel.Execute();
        const Physics::Info::CorrectedPerformance grip(vehicle, 0);
        const float* f = grip.mStats.mFigures;
        EXPECT_GT(tunnel.mValues[6], 0.0f) << "top speed";
        EXPECT_FLOAT_EQ(tunnel.mValues[6], f[10]);
        EXPECT_FLOAT_EQ(tunnel.mValues[5], f[10] * 1.60934f);
        EXPECT_FLOAT_EQ(tunnel.mValues[7], f[30]);
        EXPECT_FLOAT_EQ(tunnel.mValues[8], f[5]);
        EXPECT_FLOAT_EQ(tunnel.mValues[4], 0.305f * f[59] + 0.75f);
        EXPECT_EQ(tunnel.mValues[2], 0.0f);
        EXPECT_EQ(tunnel.mValues[3], 0.0f);

        GetPartStats same(&ride, &ride, Physics::PERFORMANCE_GRIP);
        same.Execute();
        EXPECT_STREQ(same.mText, "0.00");
        EXPECT_EQ(same.mLabel, 0x07FFA195u);
    }
    db.Default();
}

// A part's change prints in the type's localised format, handed the change
// as an argument of its own, with the label of the player's units; a type
// without a format, or a format the language files lack, prints two decimals.
TEST_F(SampleDiscCarDB, APartsChangePrintsInItsTypesFormatAndUnits) {
    using namespace DALVehicleCommands;
    static std::string sFormatSeen;
    const DALTextCalls saved = gDALTextCalls;
    gDALTextCalls.mLocalized = [](unsigned hash) -> const char* { return hash == 0xDEDF6E62u ? "{0:f} s" : nullptr; };
    gDALTextCalls.mFormat = [](char* out, int size, const char* format, const DALFormatArg* args, int count) {
        sFormatSeen = format;
        std::snprintf(out, size_t(size), "[%d %s %.1f]", count, args[0].mKind == DALFormatArg::kDecimal ? "dec" : "?",
                      args[0].mDecimal);
    };
    RideInfo ride(1, 0, 0, 0, nullptr);
    ride.SetStockParts();
    const struct {
        int mUnits;
        u32 mType;
        u32 mLabel;
        const char* mText;
    } cases[] = {
        {1, 0, 0xD8E70911, "[1 dec 0.0]"},  // metric label, the language's format
        {0, 0, 0xCAE81DCD, "[1 dec 0.0]"},  // imperial label
        {1, 30, 0xDB1BC1F5, "0.00"},        // horsepower has no format
        {1, 6, 0x9206F7EE, "0.00"},         // a format the language files lack
        {1, 20, 0, "0.00"},                 // a type without a label keeps none
    };
    if (!gTheDALManager.IsReady()) gTheDALManager.Init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mType);
        gTheDALManager.ServeInt(GetPartStats::kUnitsOption, c.mUnits);
        sFormatSeen.clear();
        GetPartStats stats(&ride, &ride, c.mType);
        stats.Execute();
        EXPECT_EQ(stats.mLabel, c.mLabel);
        EXPECT_STREQ(stats.mText, c.mText);
        if (c.mText[0] == '[') {
            EXPECT_EQ(sFormatSeen, "{0:f} s");
        }
    }
    gTheDALManager.Unserve(GetPartStats::kUnitsOption);
    GetPartStats none(nullptr, &ride, 0);
    none.Execute();
    EXPECT_STREQ(none.mText, "");
    EXPECT_EQ(none.mLabel, 0u);
    gDALTextCalls = saved;
}

} // namespace
