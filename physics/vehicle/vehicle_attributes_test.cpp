// The car's two attribute classes read through their accessors: the sample
// car as the disc writer builds it, the vehicle reference from one to the
// other, absent collections and attributes reading zeros, and a vehicle class
// too small for its layout refused at load.
#include "physics/behavior.h"
#include "physics/vehicle/vehicle_format.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VehicleAttributesTests {

namespace {

using Attrib::Gen::pvehicle;
using Attrib::Gen::vehicle;

class VehicleAttributes : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// The keys the data is written under are the printed ones.
TEST(VehicleKeys, NamesHashToTheirPrintedKeys) {
    const struct {
        const char* mName;
        u32 mKey;
    } cases[] = {{"pvehicle", Attrib::Gen::kPVehicleClass},
                 {"vehicle", Attrib::Gen::kVehicleClass},
                 {"default", Attrib::Gen::kDefaultVehicleCollection},
                 {"CLASS", Attrib::Gen::PVehicleKeys::CLASS},
                 {"BEHAVIOR_ORDER", Attrib::Gen::PVehicleKeys::BEHAVIOR_ORDER},
                 {"BEHAVIOR_MECHANIC_ENGINE", 0xA3E13328u},
                 {"BEHAVIOR_MECHANIC_RIGIDBODY", 0x8BA55001u},
                 {"GEAR_RATIO", Attrib::Gen::VehicleKeys::GEAR_RATIO},
                 {"GEAR_EFFICIENCY", Attrib::Gen::VehicleKeys::GEAR_EFFICIENCY}};
    for (const auto& c : cases) EXPECT_EQ(stringhash32(c.mName), c.mKey) << c.mName;
}

TEST_F(VehicleAttributes, TheSampleCarReadsBackThroughItsVehicleReference) {
    const pvehicle car(stringhash32(kltools::kSampleCarName), 0);
    ASSERT_NE(car.GetConstCollection(), nullptr);
    EXPECT_EQ(car.CLASS(), UCrc32("CAR"));
    ASSERT_EQ(car.Num_BEHAVIOR_ORDER(), 7u);
    EXPECT_EQ(car.BEHAVIOR_ORDER(0).GetHash(), 0xC3FA0CC4u); // INPUT
    EXPECT_STREQ(car.BEHAVIOR_ORDER(5).GetString(), "BEHAVIOR_MECHANIC_RIGIDBODY");
    EXPECT_EQ(car.MechanicSignature(0xA3E13328u), UCrc32("Engine"));
    EXPECT_EQ(car.MechanicSignature(0x8BA55001u), UCrc32("RBVehicle"));
    EXPECT_EQ(car.MechanicSignature(0xFB0B5BE9u), UCrc32("SoundRacer")); // AUDIO: the cars are heard
    EXPECT_EQ(car.MechanicSignature(BEHAVIOR_MECHANIC_DRAW.GetValue()), UCrc32("DrawRaceCar"));
    EXPECT_STREQ(car.EventSequencer().GetString(), kltools::kSampleCarDamageEngine); // its damage zones break its lamps
    EXPECT_EQ(car.Trailer().GetCollectionKey(), 0u);

    ASSERT_EQ(car.Num_vehicle(), 9u); // the car, then a stock and high-end pair per blueprint
    const vehicle machine(car.vehicle(0), 0);
    ASSERT_NE(machine.GetConstCollection(), nullptr);
    const Attrib::Gen::VehicleLayout& l = machine.GetLayout();
    EXPECT_EQ(l.MASS, 1300.0f);
    EXPECT_EQ(l.WHEELBASE, 2.6f);
    EXPECT_EQ(l.TYRE_WIDTH.At(0), 225.0f);
    EXPECT_EQ(l.TYRE_ASPECT_RATIO.At(1), 45.0f);
    EXPECT_EQ(l.RIM_DIAMETER.At(1), 17.0f);
    EXPECT_EQ(l.BRAKE_TORQUE.At(0), 1100.0f); // front of the pair
    EXPECT_EQ(l.BRAKE_TORQUE.At(1), 700.0f);
    EXPECT_EQ(l.SIDE_FORCE_CENTER, 45.0f);    // the block's last field
    EXPECT_NEAR(l.TORQUE_CURVE.GetValue(3000.0f), 160.0f, 1e-3f); // on a key, through the fixed-up arrays
    EXPECT_EQ(l.MAX_RPM, 7500.0f);
    ASSERT_EQ(machine.Num_GEAR_RATIO(), 8u);
    EXPECT_EQ(machine.GEAR_RATIO(2), 2.6f);
    EXPECT_EQ(machine.GEAR_RATIO(8), 0.0f); // past the end: the default area
    EXPECT_EQ(machine.Num_GEAR_EFFICIENCY(), 8u);
    ASSERT_EQ(machine.Num_TOE(), 2u); // an axle-pair array
    EXPECT_EQ(machine.TOE(0).Front, 0.1f);
    EXPECT_EQ(machine.TOE(1).Rear, 0.2f);
    EXPECT_EQ(machine.TOE(2).Front, 0.0f);            // past the end: the default area
    EXPECT_EQ(machine.DRIVESHAFT_TORQUE_MAX(), 0.0f); // an absent keyed value
}

TEST_F(VehicleAttributes, MissingCollectionsReadZeros) {
    const pvehicle none(stringhash32("nosuchcar"), 0);
    EXPECT_EQ(none.GetConstCollection(), nullptr);
    EXPECT_EQ(none.CLASS(), UCrc32::kNull);
    EXPECT_EQ(none.Num_vehicle(), 0u);
    EXPECT_EQ(none.MechanicSignature(0xA3E13328u), UCrc32::kNull);
    const vehicle machine(none.vehicle(0), 0);
    EXPECT_EQ(machine.GetConstCollection(), nullptr);
    EXPECT_EQ(machine.GetLayout().MASS, 0.0f);
    EXPECT_EQ(machine.GetLayout().SIDE_FORCE_CENTER, 0.0f);
    // The fallback a car naming no vehicle collection drives on exists.
    EXPECT_NE(vehicle(Attrib::Gen::kDefaultVehicleCollection, 0).GetConstCollection(), nullptr);
}

// A shorter block would let the chassis read past it.
TEST_F(VehicleAttributes, AVehicleClassSmallerThanTheLayoutIsRefused) {
    EXPECT_EQ(Attrib::Gen::LayoutRequirement::For(Attrib::Gen::kVehicleClass), 652u);
    kltools::VaultWriter w("db");
    w.AddDatabase(2, {{"float", 4}, {"Attrib::RefSpec", 12}});
    kltools::AttribClassSpec c;
    c.mKey = Attrib::Gen::kVehicleClass;
    c.mLayoutSize = 648;
    c.mTableSlots = 1;
    w.AddClass(c);
    kltools::AttribCollectionSpec one;
    one.mKey = stringhash32("short");
    one.mClass = c.mKey;
    one.mLayout.resize(648);
    w.AddCollection(one);
    mPack.reset();
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({w.Build()}), "db");
    EXPECT_EQ(pack.mVault, nullptr);
    EXPECT_NE(std::string(Attrib::GetVaultLoadFault()).find("smaller than its accessor's 652"), std::string::npos)
        << Attrib::GetVaultLoadFault();
}

} // namespace

} // namespace VehicleAttributesTests
