// The debug car browser over a small vault: three vehicles and two preset
// rides, a part put in a slot by hand; its preset and vehicle stepping, what
// a slot keeps when it is left, the vinyl tweaks, and where it may open and
// write.
#include "fe/garage/debug_car_flow.h"

#include "fe/garage/garage_flow_calls.h"
#include "platform/nand/nand.h"
#include "platform/nand/nand_memory.h"
#include "platform/nand/nand_store.h"
#include "save/cardb/cardb_test_vault.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Browser = FEDebugCarStateManager;
constexpr int kDebugSlot = 7;

// Only the name and the vehicle are set. The vehicle is given by name, and
// APresetShowsItsOwnVehicle checks the link through the key the built record holds.
kltools::PresetRideSpec DebugPreset(const char* name, const char* vehicle) {
    kltools::PresetRideSpec r;
    r.mName = name;
    r.mCarType = vehicle;
    return r;
}

// The two vehicles added here join the sample database's own, which makes the three the stepping
// cases rely on: index 2 wraps to 0 going forward, and 0 wraps to 2 going back. The presets name
// dbg_c and samplecar, so the two show different vehicles.
kltools::BuiltVault DebugCarVault() {
    kltools::VaultWriter v("db");
    CarDBTest::AddSampleCarDatabase(v);
    for (const char* name : {"dbg_b", "dbg_c"}) {
        kltools::PVehicleSpec p;
        p.mName = name;
        p.mModel = "SAMPLE";
        v.AddCollection(kltools::PVehicleCollectionSpec(p));
    }
    kltools::AddPresetRideRecords(v, {DebugPreset("p_one", "dbg_c"), DebugPreset("p_two", "samplecar")});
    kltools::AddCarCatalogueClasses(v);
    return v.Build();
}

// Parts differ only in their collection number, which is all SlotHolds compares. The number need
// not exist in the vault.
DBCarPart DebugPart(u32 collection) {
    DBCarPart p;
    p.mValid = 1;
    p.mCollection = collection;
    return p;
}

class DebugCarFlow : public AttribTest::Fixture {
protected:
    // The vault must be loaded before the browser is built, since the vehicle and preset lists
    // come from it. The vinyl tweaks are static and outlive a browser, so they are put back here
    // or one test's values would reach the next.
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({DebugCarVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        Browser::VinylCurrentLayer = -1;
        Browser::VinylLayersChecksum = 0;
        mFlow = std::make_unique<Browser>(nullptr, 0);
        mFlow->HandleScreenConstructed(nullptr);
    }
    // Taken down in reverse: the browser goes before the vault its records live in. Resetting the
    // calls table stops a test that allows the browser from allowing it in later tests.
    void TearDown() override {
        mFlow.reset();
        gFEGarageFlowCalls = FEGarageFlowCalls{};
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    // Zero asks for an empty slot, and both a null part and an invalid one count as empty. Any
    // other number needs a valid part of that collection.
    bool SlotHolds(u32 collection) {
        const DBCarPart* p = mFlow->GetWorkingRide().GetPart(kDebugSlot);
        return collection == 0 ? p == nullptr || !p->IsValid() : p != nullptr && p->IsValid() && p->mCollection == collection;
    }
    // The slot entered with part A on the ride.
    void EnterSlotWithA() {
        // The part goes on the ride before the slot is entered, so that A is what the browser
        // saves for the slot and can bring back later.
        const DBCarPart a = DebugPart(0xA);
        mFlow->GetWorkingRide().SetCarPart(kDebugSlot, &a);
        mFlow->JumpToCarSlot(kDebugSlot);
    }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    std::unique_ptr<Browser> mFlow;
};

// Each case goes from the vehicles into the presets and out again at the same end, which must move
// the car index by one. From car 0, leaving backwards gives 2; from car 2, leaving forwards gives
// 0.
TEST_F(DebugCarFlow, LeavingThePresetsEitherWayStepsOneVehicle) {
    const struct {
        const char* mName;
        bool mForward;
        int mCarFrom, mCarTo;
    } cases[] = {
        {"back from the first preset", false, 0, 2},
        {"back from the first preset, not at the end", false, 2, 1},
        {"forward past the last preset", true, 1, 2},
        {"forward past the last preset wraps", true, 2, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(mFlow->GetPresetIndex(), -1);
        // A new browser stands on car 0, so this many steps land on the wanted index.
        for (int i = 0; i < c.mCarFrom; ++i) mFlow->ScrollNextCar();
        ASSERT_EQ(mFlow->GetCarIndex(), c.mCarFrom) << c.mName;
        if (c.mForward) {
            mFlow->ScrollPrevPresetRide(); // from the vehicles to the last preset
            ASSERT_EQ(mFlow->GetPresetIndex(), 1) << c.mName;
            mFlow->ScrollNextCar();
            EXPECT_EQ(mFlow->GetCarIndex(), c.mCarFrom) << "vehicles do not step while a preset is shown";
            mFlow->ScrollNextPresetRide();
        } else {
            mFlow->ScrollNextPresetRide(); // to the first preset
            ASSERT_EQ(mFlow->GetPresetIndex(), 0) << c.mName;
            mFlow->ScrollPrevPresetRide();
        }
        EXPECT_EQ(mFlow->GetPresetIndex(), -1) << c.mName;
        EXPECT_EQ(mFlow->GetCarIndex(), c.mCarTo) << c.mName;
        // A new browser and vault for the next case. The SetUp after the last case is matched by
        // the TearDown the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(DebugCarFlow, APresetShowsItsOwnVehicle) {
    mFlow->ScrollNextPresetRide();
    ASSERT_EQ(mFlow->GetPresetIndex(), 0);
    // The presets are ordered by key; each names its vehicle.
    const u32 first = std::min(stringhash32("p_one"), stringhash32("p_two"));
    const Attrib::Gen::presetride preset(Attrib::Key(first), 0);
    // The expected vehicle is read from the preset's record, so the check holds whichever of the
    // two names hashes lower.
    EXPECT_EQ(mFlow->GetVehicleKey(), preset.GetLayout().CarType.mCollection);
    EXPECT_EQ(mFlow->GetCarIndex(), 0) << "the car index itself is kept";
}

TEST_F(DebugCarFlow, ASlotLeftWithoutAcceptGetsItsPartBackAndAcceptKeepsTheBrowsedOne) {
    for (const bool accept : {false, true}) {
        EnterSlotWithA();
        DBCarPart b = DebugPart(0xB);
        mFlow->JumpToKit(&b);
        ASSERT_TRUE(SlotHolds(0xB)) << "the browsed part is shown at once";
        // Accept makes the browsed part the saved one, so leaving the slot writes back B; without
        // it the slot returns to A.
        if (accept) mFlow->HandlePadAccept();
        mFlow->ScrollNextCarSlot();
        EXPECT_EQ(mFlow->GetCurrentSlot(), kDebugSlot + 1);
        EXPECT_TRUE(SlotHolds(accept ? 0xB : 0xA)) << accept;
        TearDown();
        SetUp();
    }
}

TEST_F(DebugCarFlow, ButtonFourThenBackLeavesTheSlotEmpty) {
    EnterSlotWithA();
    // The button empties the saved part, not just the shown one. Back then restores nothing, where
    // it would otherwise have put A on the ride again.
    mFlow->HandlePadButton(4);
    EXPECT_FALSE(mFlow->GetSavedPart().IsValid());
    mFlow->HandlePadBack();
    EXPECT_TRUE(SlotHolds(0));
}

TEST_F(DebugCarFlow, NoLayerIsOpenedForLayerMinusOneAndTheChecksumIsStillCompared) {
    mFlow->GetWorkingRide().InsertVinylLayer(0);
    ASSERT_EQ(mFlow->GetCurrentState(), 1);
    Browser::VinylCurrentLayer = -1;
    // The complement differs from the real checksum in every bit, so the tick must notice the
    // change and store the true value for the check below to pass.
    Browser::VinylLayersChecksum = ~mFlow->GetWorkingRide().GetRasterizationAllLayersChecksum();
    mFlow->HandleScreenTick();
    EXPECT_FALSE(mFlow->GetWorkingRide().IsVinylLayerOpen());
    EXPECT_EQ(Browser::VinylLayersChecksum, mFlow->GetWorkingRide().GetRasterizationAllLayersChecksum());
    Browser::VinylCurrentLayer = 0;
    mFlow->HandleScreenTick();
    EXPECT_TRUE(mFlow->GetWorkingRide().IsVinylLayerOpen()) << "a layer inside the count is opened";
}

TEST_F(DebugCarFlow, OnlyADevelopmentBuildOpensItAndItsDumpGoesToTheSaveStore) {
    EXPECT_EQ(Browser::CreateIfAllowed(nullptr), nullptr) << "no build allows it unless told";
    gFEGarageFlowCalls.mDebugCarBrowserAllowed = [] { return true; };
    std::unique_ptr<FEStateManager> allowed(Browser::CreateIfAllowed(nullptr));
    EXPECT_NE(allowed, nullptr);
    // The store is a local object, so it is detached again before the test ends.
    NandMemory store;
    NANDUseStore(&store);
    ASSERT_EQ(NANDInit(), kNandOk);
    EnterSlotWithA();
    EXPECT_TRUE(mFlow->DumpForPreset());
    NANDUseStore(nullptr);
    ASSERT_EQ(store.mFiles.size(), 1u);
    const auto& [name, bytes] = *store.mFiles.begin();
    // Only part of the name is checked, which leaves the store free to put a path in front of it.
    EXPECT_NE(name.find(Browser::kDumpFile), std::string::npos) << name;
    const std::string text(bytes.begin(), bytes.end());
    // The line starts with the slot number, then the part's collection as eight hex digits: slot 7
    // holding 0xA gives "7 0000000A".
    EXPECT_NE(text.find("7 0000000A 0 0"), std::string::npos) << text;
}

} // namespace
