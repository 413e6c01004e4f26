/*
 * Builds small car databases in memory, loads them, and checks what a RideInfo makes of them:
 * which parts it installs, which LOD ranges, sliders and paints it reports, and how it survives
 * packing and copying. Each database has two halves, a bundle of car info chunks with types, slots
 * and parts, and an attribute vault with kits, paints and sliders. Tests load the bundle first and
 * the vault second, and build their rides after both. The RideInfoTest cases share one tiny
 * hand-made car, while the others use the sample disc writers or a paint-only car. Most checks
 * compare part name hashes, so the kit number inside a name shows which piece was chosen.
 */
#include "cars/data/ride_info.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/preset_skins.h"
#include "cars/data/vehicle_customizations.h"
#include "tools/attrib/preset_ride_writer.h"

#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/light_material_writer.h"
#include "tools/cars/sample_car_render.h"
#include "tools/cars/sample_cars.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

namespace {

using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSample;
using CarInfoTestKeys::kShared;
using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
using CarInfoTestKeys::kMorphs;
// Attribute key that the part lambda below stores its kitNumber argument under.
constexpr u32 kKitNumber = 0x796C0CB0u;
using CarInfoTestKeys::kSampleType;
using CarInfoTestKeys::kSlider;

// Makes the car info half of the test database: SHARED as car type 0 and SAMPLE as car type 1,
// then slot type lists, then one part pack. The tests address cars by these type numbers.
std::vector<uint8_t> RideInfoCarInfoBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", 0xABCD0001u, 1, 0, 0, 0, false}});
    // Slots left out of the loop keep an empty list. The four named there list the car's own type
    // first and the shared type second.
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY, CARSLOTID_BUMPER_FRONT, CARSLOTID_DAMAGE0_FRONT, CARSLOTID_BRAKE_CALIPER_FRONT})
        lists[s] = {CarInfo::kOwnType, kShared};
    kltools::WriteSlotTypesChunk(w, lists, {});

    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00"), kit03 = p.mStrings.Add("KIT03");
    // A part's type field indexes this list, not the car types chunk, and the order here is the
    // reverse: part type 0 means SAMPLE although SAMPLE is car type 1.
    p.mCarTypeNameHashes = {kSample, kShared};
    // A part name is stored as two string table pieces, kit and name, and the car type goes in
    // front at lookup. Type 0 with kit03 and DAMAGE0_FRONT is therefore found as
    // SAMPLE_KIT03_DAMAGE0_FRONT.
    auto part = [&](u8 type, int id, u16 kit, const char* name, int morphs, int kitNumber) {
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({type, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(kit, n)},
                             {kMorphs, u32(morphs)},
                             {kKitNumber, u32(kitNumber)}}});
    };
    part(0, CARPARTID_BODY, kit00, "BODY", 0, 0);
    // The bumper is named KIT00 but has a morph count of 2 and kit number 3. The damage piece
    // exists as both KIT03 and KIT00, so the name of the installed one tells whether the bumper or
    // the body decided.
    part(0, CARPARTID_BUMPER_FRONT, kit00, "BUMPER_FRONT", 2, 3);
    part(0, CARPARTID_DAMAGE0_FRONT, kit03, "DAMAGE0_FRONT", 2, 3);
    part(0, CARPARTID_DAMAGE0_FRONT, kit00, "DAMAGE0_FRONT", 0, 0); // what a plain body would bring
    part(0, CARPARTID_BRAKE, kit00, "BRAKE", 0, 0);
    // A body for the shared type, needed as the part of another car type that BODY must refuse.
    part(1, CARPARTID_BODY, kit00, "BODY", 0, 0);
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Makes the attribute half: one car record for SAMPLE, its part records, one kit and two sliders.
// SHARED gets no car record, which the tests use as the case of a car without attributes.
kltools::BuiltVault RideInfoCarVault() {
    kltools::CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    car.mSlots = {{"BODY", {"sample_body"}}, {"BUMPER_FRONT", {"sample_bumper"}}};
    car.mKits[KIT_TYPE_BASE] = {"base0"};
    // Both sculpt kits are named here, but only base0 gets a kit record below. That gives a kit
    // that is listed and still cannot be built.
    car.mKits[KIT_TYPE_AUTOSCULPT] = {"sculpt0", "sculpt1"};
    // Art numbers run parallel to the sculpt kit list, so sculpt kit 1 has art 5 and there is no
    // entry for index 2.
    car.mAutosculptArt = {2, 5};
    return kltools::BuildCarAttribVault(
        {{"sample_body", "", "BODY", 0, 0, 0, true}, {"sample_bumper", "", "BUMPER_FRONT", 0, 0, 0, true}},
        {{"base0", {{"BODY", "sample_body"}, {"BUMPER_FRONT", "sample_bumper"}, {"NO_SUCH_SLOT", "sample_body"}}}},
        {car}, {kSlider, kSculptSliderKey});
}

} // namespace

// Fixture that keeps the hand-made bundle and vault loaded for the length of one test. Tests
// assert mVault->mVault before they use it, because a vault that failed to load leaves that
// pointer null.
class RideInfoTest : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mBundle = std::make_unique<LoadedBundle>(RideInfoCarInfoBundle(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({RideInfoCarVault()}), "db");
    }
    void TearDown() override {
        // Released in the reverse of the SetUp order, so the vault goes while the bundle is still
        // loaded, and the base fixture goes last.
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    // Returns a copy, so a test may change the part without touching the database. A missing part
    // fails the expectation and yields a default DBCarPart instead of reading through null;
    // ASSERT_NE would not compile here because it returns no value.
    DBCarPart Part(int type, int slot, const char* name) {
        const DBCarPart* p = CarPartDB.GetFirstCarPart("test", type, slot, bStringHash(name), -1);
        EXPECT_NE(p, nullptr) << name;
        return p ? *p : DBCarPart();
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

// Checks that the DAMAGE0_FRONT slot follows other slots. The test never sets it directly; it only
// sets bumpers and bodies and looks at what appears there. The steps build on each other, since
// the same ride keeps its parts from one block to the next.
TEST_F(RideInfoTest, ZeroDamagePiecesFollowTheirOwners) {
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    const DBCarPart bumper = Part(kSampleType, CARSLOTID_BUMPER_FRONT, "SAMPLE_KIT00_BUMPER_FRONT");
    // Installing the bumper must fill DAMAGE0_FRONT as a side effect, and with the KIT03 piece
    // rather than the KIT00 one.
    ride.SetPart(CARSLOTID_BUMPER_FRONT, &bumper, true);
    ASSERT_NE(ride.GetPart(CARSLOTID_DAMAGE0_FRONT), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_DAMAGE0_FRONT)->GetPartNameHash(), bStringHash("SAMPLE_KIT03_DAMAGE0_FRONT"));
    EXPECT_TRUE(ride.IsPartValidForSlot(CARSLOTID_DAMAGE0_FRONT, ride.GetPart(CARSLOTID_DAMAGE0_FRONT)));

    // A new body leaves the bumper's piece: its owner morphs.
    const DBCarPart body = Part(kSampleType, CARSLOTID_BODY, "SAMPLE_KIT00_BODY");
    ride.SetPart(CARSLOTID_BODY, &body, true);
    ASSERT_NE(ride.GetPart(CARSLOTID_BODY), nullptr);
    ASSERT_NE(ride.GetPart(CARSLOTID_DAMAGE0_FRONT), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_DAMAGE0_FRONT)->GetPartNameHash(), bStringHash("SAMPLE_KIT03_DAMAGE0_FRONT"));

    // Without a morphing bumper the body brings the piece; no body, no piece.
    RideInfo plain(kSampleType, 0, 0, 0, nullptr);
    plain.SetPart(CARSLOTID_BODY, &body, true);
    ASSERT_NE(plain.GetPart(CARSLOTID_DAMAGE0_FRONT), nullptr);
    EXPECT_EQ(plain.GetPart(CARSLOTID_DAMAGE0_FRONT)->GetPartNameHash(), bStringHash("SAMPLE_KIT00_DAMAGE0_FRONT"));
    EXPECT_TRUE(plain.IsPartValidForSlot(CARSLOTID_DAMAGE0_FRONT, plain.GetPart(CARSLOTID_DAMAGE0_FRONT)));
    // Validity depends on the ride's other parts, not on the piece alone: the KIT03 piece accepted
    // above for the ride with the bumper is refused here, where only a body is installed.
    EXPECT_FALSE(plain.IsPartValidForSlot(CARSLOTID_DAMAGE0_FRONT, ride.GetPart(CARSLOTID_DAMAGE0_FRONT)));
    // Passing null removes the body, and the piece it had brought must leave with it.
    plain.SetPart(CARSLOTID_BODY, nullptr, true);
    EXPECT_EQ(plain.GetPart(CARSLOTID_DAMAGE0_FRONT), nullptr);
    EXPECT_EQ(plain.GetPart(CARSLOTID_BODY), nullptr);

    // Slot 45 is inert; a body of another car type empties BODY.
    ride.ClearPartsChanged();
    ride.SetPart(45, &body, true);
    EXPECT_EQ(ride.GetPart(45), nullptr);
    EXPECT_FALSE(ride.PartsChanged());
    DBCarPart foreign = Part(0, CARSLOTID_BODY, "SHARED_KIT00_BODY");
    foreign.mCollection = stringhash32("sample_body"); // tagged as every raw search result is
    // BODY's type list includes the shared type, yet the ride does not take this body. The body
    // installed before is not kept either, so the slot ends up empty.
    ride.SetPart(CARSLOTID_BODY, &foreign, true);
    EXPECT_EQ(ride.GetPart(CARSLOTID_BODY), nullptr);

    // Previewing a brake hides the front wheel; another preview hides nothing.
    const DBCarPart brake = Part(kSampleType, CARSLOTID_BRAKE_CALIPER_FRONT, "SAMPLE_KIT00_BRAKE");
    // The enabled flags are brought up to date by UpdatePartsEnabled, so it follows each change of
    // the preview before the flags are read.
    ride.SetPreviewPart(&brake);
    ride.UpdatePartsEnabled();
    EXPECT_FALSE(ride.IsPartEnabled(CARSLOTID_WHEEL_FRONT));
    EXPECT_TRUE(ride.IsPartEnabled(CARSLOTID_WHEEL_REAR));
    ride.SetPreviewPart(&body);
    ride.UpdatePartsEnabled();
    // The second preview replaces the first, and the front wheel must come back rather than stay
    // hidden.
    EXPECT_TRUE(ride.IsPartEnabled(CARSLOTID_WHEEL_FRONT));
}

// Runs through kit art numbers, building a ride from a kit, slider values and copying, all on the
// hand-made SAMPLE car.
TEST_F(RideInfoTest, KitsArtIndicesAndTuning) {
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    // The kind is a plain int so that 7, a kind the vault has no kits for, can be passed through
    // the cast. Sculpt index 1 reads 5 from the art list {2, 5}, index 2 lies past its end and
    // gives -1, and wide body gives -1 because the car lists no such kit.
    const struct {
        int mKind;
        unsigned mIndex;
        int mArt;
    } art[] = {{KIT_TYPE_BASE, 0, 0}, {KIT_TYPE_AUTOSCULPT, 1, 5}, {KIT_TYPE_AUTOSCULPT, 2, -1},
               {KIT_TYPE_WIDEBODY, 0, -1}, {7, 0, -1}};
    for (const auto& c : art) EXPECT_EQ(ride.GetArtIndexForKit(KIT_TYPE(c.mKind), c.mIndex), c.mArt) << c.mKind;
    // Type 0 is SHARED, which has no car record in this vault, so even base kit 0 has no art.
    EXPECT_EQ(RideInfo(0, 0, 0, 0, nullptr).GetArtIndexForKit(KIT_TYPE_BASE, 0), -1);

    // The base kit installs its parts (and the bumper's zero-damage piece).
    ASSERT_TRUE(ride.CreateRideForKit(KIT_TYPE_BASE, 0, false));
    ASSERT_NE(ride.GetPart(CARSLOTID_BODY), nullptr);
    // A part installed through a kit carries the key of the attribute record that the kit entry
    // named.
    EXPECT_EQ(ride.GetPart(CARSLOTID_BODY)->mCollection, stringhash32("sample_body"));
    ASSERT_NE(ride.GetPart(CARSLOTID_BUMPER_FRONT), nullptr);
    ASSERT_NE(ride.GetPart(CARSLOTID_DAMAGE0_FRONT), nullptr);
    EXPECT_EQ(ride.LastKitType(), KIT_TYPE_BASE);
    EXPECT_FALSE(ride.CreateRideForKit(KIT_TYPE_STOCK, 0, false)); // no stock kit listed
    EXPECT_FALSE(ride.CreateRideForKit(KIT_TYPE_AUTOSCULPT, 0, false)); // its car_kit record is missing
    EXPECT_FALSE(RideInfo(0, 0, 0, 0, nullptr).CreateRideForKit(KIT_TYPE_BASE, 0, false));

    // Tuning by slider: a slider the list lacks is ignored, not written over slider 0.
    ride.SetTuning(Attrib::RefSpec(kSlider), 0.25f);
    ride.SetTuning(Attrib::RefSpec(0x999u), 0.75f);
    // Numbers outside the slider list must be dropped as well. Slider 0 is read afterwards and has
    // to hold 0.25, so a stray write of 1.0 or 0.75 would show.
    ride.SetTuning(40, 1.0f);
    ride.SetTuning(-1, 1.0f);
    // Exact comparison works because 0.25 has an exact float form and the value is expected back
    // unchanged.
    EXPECT_EQ(ride.GetTuning(Attrib::RefSpec(kSlider)).mValue, 0.25f);
    EXPECT_EQ(ride.GetTuning(Attrib::RefSpec(0x999u)).mValue, 0.0f);
    EXPECT_EQ(GetArrayIndexForSlider(Attrib::RefSpec(0x999u)), -1);
    // The sculpt-driven slider: set values are ignored, and no sculpted part reads 0.
    ride.SetTuning(1, 0.5f);
    ride.SetTuning(Attrib::RefSpec(kSculptSliderKey), 0.9f);
    EXPECT_EQ(ride.GetTuning(Attrib::RefSpec(kSculptSliderKey)).mValue, 0.0f);

    // Copies are deep.
    RideInfo copy(ride, true);
    ride.SetPart(CARSLOTID_BODY, nullptr, true);
    EXPECT_NE(copy.GetPart(CARSLOTID_BODY), nullptr);
    EXPECT_EQ(copy.GetTuning(Attrib::RefSpec(kSlider)).mValue, 0.25f);
}

// Checks two tables: the main and alternate LOD ranges that Init picks from the usage and the
// debug switches, then the ranges that certain slots get in place of the main one.
TEST_F(RideInfoTest, LodRangesByUseAndSpecialSlots) {
    const struct {
        int mType;
        int mUsage;
        CARPART_LOD mMin, mMax, mAltMin, mAltMax;
        // Rows that stop after the four LODs take these defaults, which mean both switches off and
        // no forced LOD.
        int mForce = 0, mForceLod = -1, mSeeAll = 0; // the debug switches
        u8 mLodMode = 0;
    } ranges[] = {
        {kSampleType, 0, CARPART_LOD_A, CARPART_LOD_A, CARPART_LOD_A, CARPART_LOD_A},
        {kSampleType, 2, CARPART_LOD_A, CARPART_LOD_D, CARPART_LOD_A, CARPART_LOD_D},
        {kSampleType, 3, CARPART_LOD_B, CARPART_LOD_D, CARPART_LOD_B, CARPART_LOD_D},
        {kSampleType, 6, CARPART_LOD_A, CARPART_LOD_A, CARPART_LOD_B, CARPART_LOD_D},
        // Forcing a LOD sets every range of a front-end car; switched on without a LOD it does nothing.
        {kSampleType, 1, CARPART_LOD_C, CARPART_LOD_C, CARPART_LOD_C, CARPART_LOD_C, 1, 2, 1},
        {kSampleType, 0, CARPART_LOD_A, CARPART_LOD_A, CARPART_LOD_A, CARPART_LOD_A, 1, -1},
        {kSampleType, 0, CARPART_LOD_A, CARPART_LOD_D, CARPART_LOD_A, CARPART_LOD_D, 0, 2, 1, 1},
        {kSampleType, 3, CARPART_LOD_B, CARPART_LOD_D, CARPART_LOD_B, CARPART_LOD_D, 1, 2, 1},
    };
    // With usage 1, force on, LOD 2 and see-all on, the force wins and each range is C to C. With
    // force off and see-all on, the range opens to A to D and the LOD mode becomes 1. With usage 3
    // both switches are on, yet the range stays B to D and the mode 0.
    for (const auto& c : ranges) {
        // These are globals that influence Init, so they are set before the ride is initialised.
        CarGuysForceLODS = c.mForce;
        ForceCarLOD = c.mForceLod;
        CarGuysSeeAllLODS = c.mSeeAll;
        RideInfo ride;
        ride.Init(c.mType, c.mUsage, 0, 0, 0, nullptr);
        EXPECT_EQ(ride.mMinLod, c.mMin) << c.mUsage;
        EXPECT_EQ(ride.mMaxLod, c.mMax) << c.mUsage;
        EXPECT_EQ(ride.mMinAltLod, c.mAltMin) << c.mUsage;
        EXPECT_EQ(ride.mMaxAltLod, c.mAltMax) << c.mUsage;
        EXPECT_EQ(ride.mLodMode, c.mLodMode) << c.mUsage;
        // Runs while the switches are still on. It also covers the usage 3 row, where the main
        // range stays B to D, so the driver has to report B to D rather than C.
        if (c.mForce && c.mForceLod != -1) {
            // A forced LOD also overrides the special ranges with the main one.
            CARPART_LOD lo = CARPART_LOD_E, hi = CARPART_LOD_E;
            EXPECT_TRUE(ride.GetSpecialLODRangeForCarSlot(CARSLOTID_DRIVER, &lo, &hi, false, 0, false));
            EXPECT_EQ(lo, ride.mMinLod);
            EXPECT_EQ(hi, ride.mMaxLod);
        }
    }
    // The globals outlive this test, so they are put back before the second table and before other
    // tests run. The loop above uses EXPECT only, so a failing row cannot return before this
    // point.
    CarGuysForceLODS = 0;
    ForceCarLOD = -1;
    CarGuysSeeAllLODS = 0;

    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    // The driver shows the effect of mPreferLow: B to B without it, A to B with it. The interior
    // in mode 1 gets A to B as well, while the left seat in mode 2 gets A to A even with
    // mPreferLow set.
    const struct {
        int mSlot;
        u8 mMode;
        bool mPreferLow;
        bool mSpecial;
        CARPART_LOD mMin, mMax;
    } special[] = {
        {CARSLOTID_SPOILER, 0, false, true, CARPART_LOD_A, CARPART_LOD_A},
        {CARSLOTID_DAMAGE0_REARLEFT, 0, false, true, CARPART_LOD_A, CARPART_LOD_A},
        {CARSLOTID_DRIVER, 0, false, true, CARPART_LOD_B, CARPART_LOD_B},
        {CARSLOTID_DRIVER, 0, true, true, CARPART_LOD_A, CARPART_LOD_B},
        {CARSLOTID_INTERIOR, 1, false, true, CARPART_LOD_A, CARPART_LOD_B},
        {CARSLOTID_SEAT_LEFT, 2, true, true, CARPART_LOD_A, CARPART_LOD_A},
        {CARSLOTID_BODY, 0, false, false, CARPART_LOD_E, CARPART_LOD_E},
    };
    for (const auto& c : special) {
        // The mode is written straight into the ride, so these rows need no global switch.
        ride.mLodMode = c.mMode;
        // E is a marker that no special range in the table uses. The BODY row expects a false
        // return and both values still at E, so a slot without a special range must leave the
        // outputs alone.
        CARPART_LOD lo = CARPART_LOD_E, hi = CARPART_LOD_E;
        EXPECT_EQ(ride.GetSpecialLODRangeForCarSlot(c.mSlot, &lo, &hi, c.mPreferLow, 0, false), c.mSpecial) << c.mSlot;
        EXPECT_EQ(lo, c.mMin) << c.mSlot;
        EXPECT_EQ(hi, c.mMax) << c.mSlot;
    }
}

// The sample disc's cars as it writes them: the stock ride and the wide body.
class SampleDiscCars : public AttribTest::Fixture {};

// Builds the sample car as a stock ride, then checks its parts, blended paint, default materials
// and sliders, and finally turns it into the wide body kit.
TEST_F(SampleDiscCars, StockRideAndWideBody) {
    // Called before the bundle that carries the light materials is loaded.
    elInit();
    ChunkWriter w;
    kltools::WriteSampleCarInfoChunks(w, true);
    kltools::WriteSampleCarLightMaterials(w);
    // The bundle, the vault and the rides are locals declared in this order, so they are destroyed
    // in reverse and the rides go before the data they were built from.
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    AttribTest::LoadedPack vault(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    // Stays -1 when no name matches. The assertion after the loop rejects both that and type 0.
    int type = -1;
    for (int i = 0; i < GetNumCarTypes(); ++i)
        if (std::string(GetCarTypeName(i)) == kltools::kSampleCarTypeName) type = i;
    ASSERT_GT(type, 0);
    RideInfo ride(type, 0, 0, 0, nullptr);
    ride.SetStockParts();
    // One row per slot a stock ride must fill. Both caliper slots take the same brake part, while
    // the front and rear wheels have parts of their own.
    const struct {
        int mSlot;
        const char* mName;
    } stock[] = {{CARSLOTID_BODY, "SAMPLECAR_KIT00_BODY"},
                 {CARSLOTID_BUMPER_FRONT, "SAMPLECAR_KIT00_BUMPER_FRONT"},
                 {CARSLOTID_BUMPER_REAR, "SAMPLECAR_KIT00_BUMPER_REAR"},
                 {CARSLOTID_WHEEL_FRONT, "SAMPLECAR_KIT00_WHEEL"},
                 {CARSLOTID_WHEEL_REAR, "SAMPLECAR_KIT00_WHEEL_REAR"},
                 {CARSLOTID_BRAKE_CALIPER_FRONT, "SAMPLECAR_KIT00_BRAKE"},
                 {CARSLOTID_BRAKE_CALIPER_REAR, "SAMPLECAR_KIT00_BRAKE"},
                 {CARSLOTID_HEADLIGHT_LEFT, "SAMPLECAR_KIT00_HEADLIGHT_LEFT"},
                 {CARSLOTID_HEADLIGHT_RIGHT, "SAMPLECAR_KIT00_HEADLIGHT_RIGHT"},
                 {CARSLOTID_BRAKELIGHT_LEFT, "SAMPLECAR_KIT00_BRAKELIGHT_LEFT"},
                 {CARSLOTID_BRAKELIGHT_RIGHT, "SAMPLECAR_KIT00_BRAKELIGHT_RIGHT"},
                 {CARSLOTID_SEAT_LEFT, "SAMPLECAR_KIT00_SEAT"},
                 {CARSLOTID_BASE, "SAMPLECAR_KIT00_BASE"},
                 // The stock paint's group and swatch.
                 {CARSLOTID_BODY_PAINT_GROUP, "SAMPLECAR_KIT00_PAINT_GROUP"},
                 {CARSLOTID_BODY_PAINT_SWATCH, "SAMPLECAR_KIT00_PAINT_SWATCH"},
                 // The dent pieces, found by name: front and rear with the bumpers, the sides with the body.
                 {CARSLOTID_DAMAGE0_FRONT, "SAMPLECAR_KIT00_DAMAGE0_FRONT"},
                 {CARSLOTID_DAMAGE0_REAR, "SAMPLECAR_KIT00_DAMAGE0_REAR"},
                 {CARSLOTID_DAMAGE0_FRONTLEFT, "SAMPLECAR_KIT00_DAMAGE0_FRONTLEFT"},
                 {CARSLOTID_DAMAGE0_FRONTRIGHT, "SAMPLECAR_KIT00_DAMAGE0_FRONTRIGHT"},
                 {CARSLOTID_DAMAGE0_REARLEFT, "SAMPLECAR_KIT00_DAMAGE0_REARLEFT"},
                 {CARSLOTID_DAMAGE0_REARRIGHT, "SAMPLECAR_KIT00_DAMAGE0_REARRIGHT"}};
    for (const auto& c : stock) {
        ASSERT_NE(ride.GetPart(c.mSlot), nullptr) << c.mName;
        EXPECT_EQ(ride.GetPart(c.mSlot)->GetPartNameHash(), bStringHash(c.mName));
        EXPECT_TRUE(ride.IsPartValidForSlot(c.mSlot, ride.GetPart(c.mSlot))) << c.mName;
    }
    // The loop above proves that each listed slot is filled; equal counts prove that no other slot
    // is.
    int filled = 0;
    for (int s = 0; s < CarInfo::kNumSlots; ++s) filled += ride.GetPart(s) != nullptr;
    EXPECT_EQ(filled, int(std::size(stock)));
    // The stock paint: the swatch's halfway blend of the gloss materials, pulled
    // toward the group's base by saturation 0.8 and toward its dark by value 0.9.
    ASSERT_TRUE(ride.IsCustomPaintValid(0));
    float saturation = 0, value = 0;
    ASSERT_TRUE(ride.GetCustomPaint(0, saturation, value));
    EXPECT_FLOAT_EQ(saturation, 0.8f);
    EXPECT_FLOAT_EQ(value, 0.9f);
    // The installed body has bit 0x1000 in its paint bits, whereas the body found directly in the
    // database further down has none.
    EXPECT_EQ(ride.GetPart(CARSLOTID_BODY)->mPaintBits & 0x1000, 0x1000);
    const auto red = [](const char* name) { return elGetLightMaterial(bStringHash(name), 0)->P(0x68); };
    // Three blends in a row, each starting from its first colour. With gloss 0.6, base 0.2 and
    // dark 0.0, the saturation step gives 0.2 + 0.8 * 0.4 = 0.52 and the value step gives 0.9 *
    // 0.52 = 0.468. Swapping the last two steps would give another colour.
    const float gloss = red(kltools::kSamplePaintGlossA) + 0.5f * (red(kltools::kSamplePaintGlossB) - red(kltools::kSamplePaintGlossA));
    const float tinted = red(kltools::kSamplePaintBase) + 0.8f * (gloss - red(kltools::kSamplePaintBase));
    const float want = red(kltools::kSamplePaintDark) + 0.9f * (tinted - red(kltools::kSamplePaintDark));
    EXPECT_NEAR(ride.GetCustomPaintLightMat(0)->P(0x68), want, 1e-6f);
    EXPECT_EQ(ride.GetNumVinylLayers(), 0); // no "ST_" vinyl for the sample car

    // Without a custom body paint, a plain painted part takes the car's default
    // paint (its name upper-cased), the window tint the windshield.
    RideInfo plain(type, 0, 0, 0, nullptr);
    const DBCarPart* unpainted = CarPartDB.GetFirstCarPart(nullptr, type, CARSLOTID_BODY, 0, -1);
    ASSERT_NE(unpainted, nullptr);
    ASSERT_EQ(unpainted->mPaintBits, 0);
    // The same unpainted body part goes into both slots, so the different materials below can only
    // come from the slot, not from the part.
    plain.SetCarPart(CARSLOTID_HOOD, unpainted);
    plain.SetCarPart(CARSLOTID_WINDOW_FRONT, unpainted);
    ASSERT_TRUE(plain.ProcessLightMaterialForSlot(CARSLOTID_HOOD, 0));
    // Paint slot 7 belongs to the hood and 10 to the front window, which is where the two
    // processed materials are read back.
    EXPECT_EQ(plain.GetMaterialForCustomPaintSlot(7), elGetLightMaterial(bStringHash(kltools::kSamplePaintStock), 0));
    ASSERT_TRUE(plain.ProcessLightMaterialForSlot(CARSLOTID_WINDOW_FRONT, 0));
    EXPECT_EQ(plain.GetMaterialForCustomPaintSlot(10), elGetLightMaterial(bStringHash("WINDSHIELD"), 0));

    // The sample slider list: the sculpt's slider last, a value kept per slider.
    EXPECT_EQ(GetArrayIndexForSlider(Attrib::RefSpec(kSculptSliderKey)), 3);
    const Attrib::RefSpec brakes(stringhash32(kltools::kSampleSliderBrakes));
    EXPECT_EQ(GetArrayIndexForSlider(brakes), 1);
    ride.SetTuning(brakes, 0.25f);
    EXPECT_EQ(ride.GetTuning(brakes).mValue, 0.25f);
    // Only the brakes were set, so handling must still read 0; a value written to the wrong index
    // would show here.
    EXPECT_EQ(ride.GetTuning(Attrib::RefSpec(stringhash32(kltools::kSampleSliderHandling))).mValue, 0.0f);
    EXPECT_EQ(CarPartDB.GetNumCarBodyKits(type, KIT_TYPE_WIDEBODY), 1);
    // The ride still has its stock parts at this point. The kit must replace the body and the
    // front bumper with KIT01 pieces and leave the parts it does not name.
    ASSERT_TRUE(ride.CreateRideForKit(KIT_TYPE_WIDEBODY, 0, false));
    ASSERT_NE(ride.GetPart(CARSLOTID_BODY), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_BODY)->GetPartNameHash(), bStringHash("SAMPLECAR_KIT01_BODY"));
    ASSERT_NE(ride.GetPart(CARSLOTID_BUMPER_FRONT), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_BUMPER_FRONT)->GetPartNameHash(), bStringHash("SAMPLECAR_KIT01_BUMPER_FRONT"));
    EXPECT_NE(ride.GetPart(CARSLOTID_WHEEL_REAR), nullptr); // not in the kit: kept
}

// The ride's sliders over the sample slider list, and the physics record made
// from the ride: always a private copy, entry 0 the blend's low end while no
// part counts as an upgrade, the vault's own record untouched.
TEST_F(SampleDiscCars, TuningSlidersAndPhysicsRecord) {
    ChunkWriter w;
    kltools::WriteSampleCarInfoChunks(w);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    AttribTest::LoadedPack vault(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    RideInfo ride(1, 0, 0, 0, nullptr);
    ride.SetStockParts();
    const u32 brakes = stringhash32(kltools::kSampleSliderBrakes);
    ride.SetTuning(Attrib::RefSpec(brakes), 0.25f);
    Physics::Upgrades::TuningMap sliders;
    ride.GetTuningSliders(sliders);
    // The map covers more than the one slider set above: the sculpt slider is reported too, with
    // the 0 it reads while no sculpted part is installed.
    EXPECT_EQ(sliders.size(), 5u);
    EXPECT_EQ(sliders[brakes].mValue, 0.25f);
    EXPECT_EQ(sliders[kSculptSliderKey].mValue, 0.0f);

    using Attrib::Gen::PVehicleKeys::vehicle;
    const u32 car = stringhash32(kltools::kSampleCarSpecsName);
    {
        Attrib::Gen::pvehicle pv(car, 0);
        ASSERT_NE(pv.GetConstCollection(), nullptr);
        // The key is taken before WriteTo, because that call replaces entry 0 and the old key is
        // needed to check the parent of the new record.
        const u32 stock = pv.vehicle(0).GetCollectionKey();
        // One entry for the car plus four pairs: 1 + 4 * 2 = 9.
        ASSERT_EQ(pv.Num_vehicle(), 9u) << "the car, then a stock and high-end pair per blueprint";
        EXPECT_TRUE(ride.WriteTo(pv, true)) << "no upgrade part installed: the stock values as a dynamic copy";
        EXPECT_TRUE(pv.IsDynamic());
        const Attrib::Gen::vehicle built(pv.vehicle(0), 0);
        EXPECT_TRUE(built.IsDynamic());
        EXPECT_EQ(built.GetParent(), stock);
        EXPECT_EQ(built.GetLayout().MASS, Attrib::Gen::vehicle(stock, 0).GetLayout().MASS);
    }
    {
        Attrib::Gen::pvehicle pv(car, 0);
        // Gives pv a private record under a key of its own, so the list can be cut to three
        // entries without changing the vault's record.
        ASSERT_TRUE(pv.Modify(pv.GenerateUniqueKey("three ends"), 0));
        Attrib::TAttrib<Attrib::RefSpec> ends = pv.GetOrClone<Attrib::RefSpec>(vehicle);
        ASSERT_TRUE(ends.SetLength(3));
        // Low end 1, high end 2.
        const u32 keys[3] = {car, stringhash32("default"), car};
        for (unsigned i = 0; i < 3; ++i) ends.Set(i, Attrib::RefSpec(Attrib::Gen::kVehicleClass, keys[i]));
        ASSERT_EQ(pv.Num_vehicle(), 3u);
        EXPECT_TRUE(ride.WriteTo(pv, true));
        // Entry 0 is the car built from the low end: a dynamic copy of it.
        const Attrib::Gen::vehicle built(pv.vehicle(0), 0);
        EXPECT_TRUE(built.IsDynamic());
        EXPECT_EQ(built.GetParent(), keys[1]);
        // WriteTo replaces entry 0 and leaves the high end as it was.
        EXPECT_EQ(pv.vehicle(2).GetCollectionKey(), keys[2]);
    }
    // Opened again from the vault after both edits. Nine entries here mean that neither the
    // shortened list nor the built record reached the shared data.
    Attrib::Gen::pvehicle fresh(car, 0);
    EXPECT_FALSE(fresh.IsDynamic());
    EXPECT_EQ(fresh.Num_vehicle(), 9u);
}

// A car record's stock paints are applied in order until one cannot be
// built; a paint slot number past the table is skipped, never wrapped onto a
// real slot.
class StockPaints : public AttribTest::Fixture {};

// Uses a car that has nothing but a paint group and a swatch, with four stock paint rows chosen so
// that each ends differently.
TEST_F(StockPaints, AppliedInOrderUntilOneFails) {
    elInit();
    ChunkWriter w;
    for (const char* name : {"L0", "L1", "LA", "LB"}) {
        kltools::LightMaterialDesc d;
        d.mName = name;
        d.Set(0x58, 1.0f);
        kltools::WriteLightMaterial(w, d);
    }
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", 0xABCD0001u, 1, 0, 0, 0, false}});
    // Here each slot accepts the car's own type only.
    kltools::WriteSlotTypesChunk(w, std::vector<std::vector<uint32_t>>(CarInfo::kNumSlots, {CarInfo::kOwnType}), {});
    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00");
    // The order differs from the pack built for RideInfoTest: index 1 is SAMPLE here, which is why
    // the lambda writes part type 1.
    p.mCarTypeNameHashes = {kShared, kSample};
    // Adds a part with the common attributes and then appends the caller's material attributes to
    // it.
    auto part = [&](int id, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra) {
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({1, 0, 0, {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)}, {kSelector, 0}, {kPieces, kltools::TwoPieces(kit00, n)}}});
        p.mParts.back().mAttributes.insert(p.mParts.back().mAttributes.end(), extra.begin(), extra.end());
    };
    const u32 mat0 = bStringHash("MAT0"), mat1 = bStringHash("MAT1"), a = bStringHash("MATNAMEA"), b = bStringHash("MATNAMEB");
    // Every paint slot's group slot takes this group; the swatch names its two gloss attributes.
    part(CARPARTID_BODY_PAINT_GROUP, "GROUP",
         {{mat0, bStringHash("L0")}, {mat1, bStringHash("L1")}, {bStringHash("GA"), bStringHash("LA")}, {bStringHash("GB"), bStringHash("LB")}});
    // The swatch holds no material itself. Its MATNAMEA value is the hash of GA, which is an
    // attribute of the group, and the group's GA value names the material LA; B leads to LB in the
    // same way.
    part(CARPARTID_PAINT_SWATCH, "SWATCH", {{a, bStringHash("GA")}, {b, bStringHash("GB")}});
    kltools::WritePartPackChunk(w, p);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");

    kltools::CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    // The first column is the paint slot. 256 cut to eight bits would be 0, the body's paint slot,
    // which is why slot 0 is checked below.
    car.mStockPaint = {{7, "group", "swatch", 0, 1.0f, 1.0f},     // the hood: applied
                       {256, "group", "swatch", 0, 1.0f, 1.0f},   // past the table: skipped, not body paint
                       {4, "group", "no_such", 0, 1.0f, 1.0f},    // no swatch record: stops here
                       {9, "group", "swatch", 0, 1.0f, 1.0f}};    // never reached
    AttribTest::LoadedPack vault(kltools::WriteVaultPack({kltools::BuildCarAttribVault(
                                     {{"group", "", "GROUP", 0, 0, 0, true}, {"swatch", "", "SWATCH", 0, 0, 0, true}},
                                     {}, {car})}),
                                 "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    ride.SetStockPaint();
    // Row 9 uses the same group and swatch as row 7 and could be built, so its false value shows
    // that processing stopped at the row before it.
    const struct {
        unsigned mPaintSlot;
        bool mCustom;
    } want[] = {{7, true}, {0, false}, {4, false}, {9, false}};
    for (const auto& c : want) EXPECT_EQ(ride.IsCustomPaintValid(u8(c.mPaintSlot)), c.mCustom) << c.mPaintSlot;
    // Applying a stock paint also installs the swatch part in the matching slot, here the hood's.
    EXPECT_NE(ride.GetPart(CARSLOTID_HOOD_PAINT_SWATCH), nullptr);
}

// The sample disc's ready-made cars: the striped preset ride takes the stripe
// vinyl of the front-end preset skin of its name, and keeps it through the
// packed form a car is built and drawn from; the preset with its front bumper
// among its removed parts packs none there and rebuilds the stock one.
TEST_F(SampleDiscCars, PresetRidesAndTheirPresetSkin) {
    ChunkWriter w;
    kltools::WriteSampleCarInfoChunks(w);
    kltools::WriteSampleVinylGlobalChunks(w); // the vinyl indexes the packed form stores
    kltools::WriteSamplePresetChunks(w);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    AttribTest::LoadedPack vault(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    int presetCars = 0;
    ASSERT_NE(GetFEPresetCars(presetCars), nullptr);
    EXPECT_EQ(presetCars, 1);
    // The skin is looked up by the upper-case hash of the preset's name, while the preset ride
    // record just below uses stringhash32 of the same name. The two keys are not interchangeable.
    const PresetSkin* skin = FindFEPresetSkin(bStringHashUpper(kltools::kSampleStripedPresetName));
    ASSERT_NE(skin, nullptr);

    const Attrib::Gen::presetride striped(stringhash32(kltools::kSampleStripedPresetName), 0);
    ASSERT_TRUE(striped.IsValid());
    RideInfo ride;
    ride.FillWithPreset(striped);
    ASSERT_EQ(ride.Type(), 1) << "the car type its CarType record keys";
    // The preset ride goes first because it sets the car type and parts; the skin is laid over
    // that ride and adds the vinyl layer.
    ride.FillWithPreset(skin);
    ASSERT_EQ(ride.GetNumVinylLayers(), 1);
    ASSERT_NE(ride.GetVinylPart(0), nullptr);
    EXPECT_EQ(ride.GetVinylPart(0)->GetPartNameHash(), bStringHash(kltools::kSampleStripeVinylName));
    VehicleCustomizations packed;
    packed.ReadFrom(&ride);
    EXPECT_EQ(packed.GetNumVinyls(), 1);
    // A fresh ride of the same type, so a vinyl found on it can only have come through the packed
    // form.
    RideInfo drawn(ride.Type(), 0, 0, 0, nullptr);
    packed.WriteTo(&drawn);
    ASSERT_EQ(drawn.GetNumVinylLayers(), 1);
    ASSERT_NE(drawn.GetVinylPart(0), nullptr);
    EXPECT_EQ(drawn.GetVinylPart(0)->GetPartNameHash(), bStringHash(kltools::kSampleStripeVinylName));

    const Attrib::Gen::presetride bumper(stringhash32("samplecar_kit_bumper"), 0);
    ASSERT_TRUE(bumper.IsValid());
    VehicleCustomizations removed;
    removed.ReadFrom(bumper);
    // The packed form records the removed slot as kNone, while a ride filled from the same preset
    // has the stock bumper there.
    EXPECT_EQ(removed.GetInstalledPart(CARSLOTID_BUMPER_FRONT), FECarPartRecord::kNone);
    RideInfo rebuilt;
    rebuilt.FillWithPreset(bumper);
    ASSERT_NE(rebuilt.GetPart(CARSLOTID_BUMPER_FRONT), nullptr);
    EXPECT_EQ(rebuilt.GetPart(CARSLOTID_BUMPER_FRONT)->GetPartNameHash(), bStringHash("SAMPLECAR_KIT00_BUMPER_FRONT"));
}
