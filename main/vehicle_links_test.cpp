// A cinematic's own car over the sample disc's car data: the ride the game
// gives it is made only from a preset ride or a front-end preset skin; a car
// with neither is its record's own, built with no ride.
#include "anim/nis_activity.h"
#include "cars/data/preset_skins.h"
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/sample_cars.h"
#include "tools/chunks/chunk_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The packed form of a ride: what a car is built and drawn from.
std::vector<u8> Packed(const RideInfo& ride) {
    auto packed = std::make_unique<VehicleCustomizations>();
    // Packed() results are compared byte by byte, so any byte ReadFrom leaves unwritten, padding
    // included, must start at the same value in both. Without the clearing, two equal rides could
    // differ in leftover heap bytes.
    std::memset(static_cast<void*>(packed.get()), 0, sizeof *packed);
    packed->ReadFrom(&ride);
    const u8* b = reinterpret_cast<const u8*>(packed.get());
    return std::vector<u8>(b, b + sizeof *packed);
}

// Loads the sample car info, vinyl and preset chunks as one bundle, then the sample attribute
// pack, and holds both for the length of a test.
class SceneCarRides : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w);
        kltools::WriteSampleVinylGlobalChunks(w);
        kltools::WriteSamplePresetChunks(w);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // The reverse of SetUp: the vault goes first, then the bundle, and the base fixture last.
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(SceneCarRides, AScenesCarIsGivenARideOnlyByItsPresetRideOrItsSkin) {
    ASSERT_NE(gNISRuntimeHooks.mSceneCarRide, nullptr) << "the game makes the rides";
    ASSERT_NE(gNISRuntimeHooks.mReleaseRide, nullptr);
    // The three keys come from three different hash functions, so they are not interchangeable: a
    // name hashed with the wrong one would not be found.
    const u32 car = Attrib::StringToKey(kltools::kSampleCarName);
    const u32 preset = stringhash32(kltools::kSampleShowroomPresetName);
    const u32 skin = bStringHashUpper(kltools::kSampleStripedPresetName);
    ASSERT_NE(FindFEPresetSkin(skin), nullptr);
    RideInfo fromPreset;
    fromPreset.FillWithPreset(Attrib::Gen::presetride(preset, 0));
    // The expected skin ride takes its car type from the preset's ride and gets stock parts before
    // the skin is laid over them. The order matters, as stock parts set afterwards could replace
    // what the skin chose.
    RideInfo fromSkin(fromPreset.Type(), 0, 0, 0, nullptr);
    fromSkin.SetStockParts();
    fromSkin.FillWithPreset(FindFEPresetSkin(skin));
    // A 0 in mPreset or mSkin means none is given. With both given, the skin's ride is expected,
    // not the preset's. The last row has a valid preset and skin, yet expects null because its
    // vehicle key names no car.
    const struct {
        const char* mName;
        u32 mVehicle, mPreset, mSkin;
        const RideInfo* mWant; // null: no ride
    } cases[] = {
        {"its record's own", car, 0, 0, nullptr},
        {"a preset ride", car, preset, 0, &fromPreset},
        {"a skin", car, 0, skin, &fromSkin},
        {"a preset ride under a skin", car, preset, skin, &fromSkin},
        {"a skin the front end lacks", car, 0, 0x12345678u, nullptr},
        {"no car type", Attrib::StringToKey("nosuchcar"), preset, skin, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        const RideInfo* ride = gNISRuntimeHooks.mSceneCarRide(c.mVehicle, c.mPreset, c.mSkin);
        // Both must be null or both non-null. A mismatch ends the test here, since the lines below
        // dereference both pointers.
        ASSERT_EQ(ride != nullptr, c.mWant != nullptr);
        if (ride == nullptr) continue;
        EXPECT_EQ(ride->Type(), c.mWant->Type());
        EXPECT_EQ(Packed(*ride), Packed(*c.mWant));
        gNISRuntimeHooks.mReleaseRide(ride);
    }
}

} // namespace
