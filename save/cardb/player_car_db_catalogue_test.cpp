// The catalogue Default builds from the attribute data: the fallback car,
// then presets, front-end entries and stock cars, at most 250 records in the
// first two phases, and what each entry's attributes make of its record.
#include "save/cardb/player_car_db.h"

#include "cars/data/preset_format.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/car_catalogue_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace CarDB;
using kltools::ChunkWriter;

// The one string feeds both the bundle's skin record and its key, so the two can't drift apart.
// The key uses the upper-case hash, unlike the presets and entries, which the tests look up with
// stringhash32.
constexpr char kSkinName[] = "samplecar_skin";
const u32 kSkinKey = bStringHashUpper(kSkinName);
// The entry that the test vehicles refer to. Records made from presets and from other front-end
// entries are still expected to carry this key, because it comes from the vehicle.
const u32 kOwnFE = stringhash32("samplecar_fe");

// A bundle with one car type and one skin, so kSkinKey is the only skin key that can be found. The
// skin struct is zeroed before its name is set and then copied byte for byte, so the payload has
// the struct's own memory layout.
std::vector<uint8_t> SkinBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", bStringHash("SAMPLE"), 1, 0, 0, 0, false}});
    PresetSkin skin{};
    std::snprintf(skin.mName, sizeof skin.mName, "%s", kSkinName);
    std::vector<uint8_t> payload(sizeof skin);
    std::memcpy(payload.data(), &skin, sizeof skin);
    w.AlignNextPayload(16);
    w.Chunk(kChunkFEPresetSkins, payload);
    return w.Take();
}

// The two switches are independent: frontEnd decides whether the vehicle refers to a front-end
// entry at all, shown whether it may appear. That lets hiddencar and nofecar each miss exactly one
// condition of the stock phase.
kltools::PVehicleSpec Vehicle(const char* name, const char* model, bool frontEnd, bool shown) {
    kltools::PVehicleSpec p;
    p.mName = name;
    p.mModel = model;
    p.mShowInFE = shown;
    if (frontEnd) p.mRefs = {{CarCatalogue::kFrontEndRef, {CarCatalogue::kFrontEndClass, "samplecar_fe"}}};
    return p;
}

// The category decides whether the preset phase takes the preset and which flag it gets: 1 gives
// 0xF0008, 0 and -1 both give 0xF0010, and 2 or 3 makes no record.
kltools::PresetRideSpec Preset(const std::string& name, const char* car, int category) {
    kltools::PresetRideSpec r;
    r.mName = name;
    r.mCarType = car;
    r.mPresetCategory = category;
    return r;
}

// The car records "SAMPLE" (valid here) and "BADCAR" (not), and their cars:
// samplecar and hiddencar (not shown) of SAMPLE, badcar, and nofecar (no
// front-end entry). Further presets and front-end entries come from the caller.
kltools::BuiltVault Vault(const std::vector<kltools::PresetRideSpec>& presets,
                          const std::vector<kltools::FrontEndCarSpec>& entries) {
    // The database record goes in first, with its class count and type list, before the
    // collections that rely on them. A class group or attribute type newly used below has to be
    // accounted for here too.
    kltools::VaultWriter v("db");
    std::vector<kltools::AttribTypeSpec> types = kltools::CarAttribTypes();
    for (const auto& t : kltools::PresetRideTypes()) types.push_back(t);
    types.push_back({"Attrib::StringKey", 8});
    types.push_back({"UCrc32", 4});
    types.push_back({"float", 4});
    v.AddDatabase(kltools::kCarAttribClassCount + 2 + kltools::kPresetRideClassCount + kltools::kCarCatalogueClassCount +
                      kltools::kInfractionsClassCount,
                  types);
    // Special edition is set on this record only, so a test can tell samplecar from badcar by that
    // attribute as well as by validity.
    kltools::CarAttribSpec good;
    good.mCarTypeName = "SAMPLE";
    good.mModelName = "SAMPLE";
    good.mSpecialEdition = true;
    kltools::CarAttribSpec bad;
    bad.mCarTypeName = "BADCAR";
    bad.mModelName = "BADCAR";
    bad.mValidOnPlatform = false;
    kltools::AddCarAttribRecords(v, {}, {}, {good, bad}, {});
    kltools::AddVehicleClasses(v);
    for (const auto& p : {Vehicle("samplecar", "SAMPLE", true, true), Vehicle("hiddencar", "SAMPLE", true, false),
                          Vehicle("badcar", "BADCAR", true, true), Vehicle("nofecar", "SAMPLE", false, true)})
        v.AddCollection(kltools::PVehicleCollectionSpec(p));
    kltools::AddPresetRideRecords(v, presets);
    kltools::AddCarCatalogueClasses(v);
    // The entry behind kOwnFE. With mCarEntry off it makes no record of its own in the front-end
    // phase, which keeps it out of the expected totals, but vehicles still take their cost and
    // category from it.
    kltools::FrontEndCarSpec own;
    own.mName = "samplecar_fe";
    own.mCarEntry = false;
    own.mCategory = 1;
    own.mCost = 45000;
    std::vector<kltools::FrontEndCarSpec> all = {own};
    all.insert(all.end(), entries.begin(), entries.end());
    // The last argument is the preset that the "default" entry names, the one GetDefaultCar is
    // expected to return. It is only a name here: the 250-record test calls its presets p_0, p_1
    // and so on, and has no p_zero.
    kltools::AddFrontEndCars(v, all, "p_zero");
    // The last name has no vehicle collection, so the stock phase must pass over it without making
    // a record, even when all cars are shown.
    kltools::AddStockCarList(v, {"samplecar", "hiddencar", "badcar", "nofecar", "nosuchcar"});
    // Only three infraction types get a fine. The rest have no collection and must count as 0
    // rather than fail.
    kltools::AddInfractionFines(v, {{"speeding", 100}, {"racing", 1000}, {"off_road", 7}});
    return v.Build();
}

// Without a skin argument the entry asks for a plain record. With one, the value must be the
// upper-case hash of a skin name, and the record then takes that hash as its handle.
kltools::FrontEndCarSpec Entry(const char* name, const char* vehicle, int presetCategory,
                               u32 skin = CarCatalogue::kNoPresetCar) {
    kltools::FrontEndCarSpec e;
    e.mName = name;
    e.mVehicle = vehicle;
    e.mPresetCategory = presetCategory;
    e.mPresetCar = skin;
    return e;
}

class Catalogue : public AttribTest::Fixture {
protected:
    // Order matters: the database builds its catalogue while it is constructed, so the skins and
    // the attribute vault must be loaded by then. The method returns void because ASSERT_NE can
    // only be used in such a function.
    void Load(const kltools::BuiltVault& vault) {
        mBundle = std::make_unique<LoadedBundle>(SkinBundle(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({vault}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mDB = std::make_unique<FEPlayerCarDB>();
    }
    // Releases in the reverse of the load order, the base fixture last. The show-all switch is a
    // global, so it is put back here, even after a failed assertion, or later tests would see
    // hiddencar as a stock car.
    void TearDown() override {
        CarDB::ShowAllCarsInFE = false;
        mDB.reset();
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    // The record's place in the table, which shows the order in which the phases ran; -1 for an
    // unknown handle.
    int IndexOf(u32 handle) {
        const FECarRecord* car = mDB->GetCarRecordByHandle(handle);
        return car != nullptr ? int(car - mDB->mCars) : -1;
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    std::unique_ptr<FEPlayerCarDB> mDB;
};

TEST_F(Catalogue, DefaultMakesTheFallbackThenPresetFrontEndAndStockRecords) {
    // Each entry that should be skipped has its own reason: p_two and fe_three have the wrong
    // category, p_bad and fe_bad a car not valid here, p_nofe a vehicle without an entry,
    // fe_noskin a skin that isn't loaded.
    Load(Vault({Preset("p_zero", "samplecar", 0), Preset("p_one", "samplecar", 1), Preset("p_none", "samplecar", -1),
                Preset("p_two", "samplecar", 2), Preset("p_bad", "badcar", 0), Preset("p_nofe", "nofecar", 0),
                Preset(kFallbackPreset, "samplecar", 3)},
               {Entry("fe_plain", "samplecar", 1), Entry("fe_skin", "samplecar", 5, kSkinKey),
                Entry("fe_three", "samplecar", 3), Entry("fe_bad", "badcar", 0),
                Entry("fe_noskin", "samplecar", 0, bStringHashUpper("nosuchskin"))}));
    // The fallback preset skips the preset phase (category 3) yet is the fallback car.
    ASSERT_EQ(IndexOf(kFallbackHandle), 0);
    EXPECT_EQ(mDB->mCars[0].mFlags, kFallbackFlags);

    struct Expected {
        const char* what;
        u32 handle; // 0: the front-end phase's plain record, found by its FE key below
        u32 flags;
        u8 skinned;
    };
    const Expected presets[] = {{"p_zero", stringhash32("p_zero"), 0xF0010, 0},
                                {"p_one", stringhash32("p_one"), 0xF0008, 0},
                                {"p_none", stringhash32("p_none"), 0xF0010, 0}};
    int lastPreset = 0;
    for (const Expected& e : presets) {
        SCOPED_TRACE(e.what);
        const FECarRecord* car = mDB->GetCarRecordByHandle(e.handle);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->mFlags, e.flags);
        EXPECT_EQ(car->mPresetKey, e.handle);
        EXPECT_EQ(car->mVehicleKey, stringhash32("samplecar"));
        EXPECT_EQ(car->mFEKey, kOwnFE);
        // Ends as the highest index of the three presets; every record of the later phases must
        // lie above it.
        lastPreset = std::max(lastPreset, IndexOf(e.handle));
    }
    for (const char* skipped : {"p_two", "p_bad", "p_nofe"})
        EXPECT_EQ(mDB->GetCarRecordByHandle(stringhash32(skipped)), nullptr) << skipped;

    // Front-end entries: the plain one takes its vehicle's front-end entry's
    // category bit and stock bit, then its own preset category; the skinned one
    // keeps those for a category other than 0 and 1.
    const FECarRecord* skinned = mDB->GetCarRecordByHandle(kSkinKey);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->mSkinned, 1);
    // fe_skin has category 5, so neither 0x8 nor 0x10 is set and the bits from the vehicle's entry
    // remain. fe_plain has category 1 and ends as 0xF0008.
    EXPECT_EQ(skinned->mFlags, 0xF0001u);
    EXPECT_EQ(skinned->mFEKey, kOwnFE);
    EXPECT_GT(IndexOf(kSkinKey), lastPreset);
    const FECarRecord* plain = nullptr;
    const FECarRecord* stock = nullptr;
    int plains = 0, stocks = 0;
    // Plain and stock records have no handle known beforehand, so they are found by their flags.
    // Slot 0 is left out because it holds the fallback car.
    for (int i = 1; i < kNumCarRecords; ++i) {
        const FECarRecord& car = mDB->mCars[i];
        if (car.IsFree() || car.mPresetKey != 0 || car.mSkinned) continue;
        if (car.mFlags == 0xF0008u) plain = &car, ++plains;
        if (car.mFlags == 0x20001u) stock = &car, ++stocks;
    }
    // These stop the test unless exactly one of each was found, so the pointers used below can't
    // be null.
    ASSERT_EQ(plains, 1);
    ASSERT_EQ(stocks, 1); // of samplecar: hiddencar is not shown, badcar not valid, nofecar has no entry
    // A plain record has no preset or skin key to serve as handle, so its handle is its own index
    // in the table.
    EXPECT_EQ(plain->mHandle, u32(plain - mDB->mCars));
    EXPECT_GT(int(plain - mDB->mCars), lastPreset);
    EXPECT_EQ(stock->mVehicleKey, stringhash32("samplecar"));
    EXPECT_GT(int(stock - mDB->mCars), std::max(int(plain - mDB->mCars), IndexOf(kSkinKey)));
    // The all-ones filter counts 7 records: the fallback, 3 presets, 2 front-end cars and 1 stock
    // car. A record wrongly made for a skipped entry would show up here.
    EXPECT_EQ(mDB->GetNumCars(0xFFFFFFFF), 1 + 3 + 2 + 1);
    EXPECT_EQ(mDB->mDefaulting, 0);

    // The debug switch shows every valid stock car with an entry.
    CarDB::ShowAllCarsInFE = true;
    // The switch is read while the catalogue is built, so setting it has no effect until Default
    // runs again. The rebuild reuses the same table, so the record pointers taken above no longer
    // describe the same cars.
    mDB->Default();
    EXPECT_NE(mDB->GetStockCarRecord(stringhash32("hiddencar")), nullptr);
    EXPECT_EQ(mDB->GetStockCarRecord(stringhash32("badcar")), nullptr);
    // One more than before, for hiddencar. The switch lifts only the shown condition: badcar and
    // nofecar still get no record.
    EXPECT_EQ(mDB->GetNumCars(0xFFFFFFFF), 1 + 3 + 2 + 2);
}

TEST_F(Catalogue, ModelNamesMatchExactlyAndTheDefaultCarIsTheFrontEndsPreset) {
    Load(Vault({Preset("p_zero", "samplecar", 0)}, {}));
    // "sample" would catch a comparison that ignores case, "SAMPLEX" one that only compares a
    // prefix. Null is accepted and answers false.
    const std::pair<const char*, bool> cases[] = {
        {"SAMPLE", true}, {"BADCAR", false}, {"sample", false}, {"SAMPLEX", false}, {"", false}, {nullptr, false}};
    for (const auto& [model, valid] : cases)
        EXPECT_EQ(FEPlayerCarDB::IsCarValidForThisPlatform(model), valid) << (model ? model : "(null)");
    EXPECT_EQ(FEPlayerCarDB::GetDefaultCar(), stringhash32("p_zero"));
}

TEST_F(Catalogue, PresetAndFrontEndPhasesMakeAtMost250RecordsAndTheStockPhaseStillRuns) {
    // The limit is shared: 249 presets leave room for one of the three front-end entries, 247 for
    // all three, and 251 lose one preset and leave no room for entries. The fallback car is not
    // part of the 250.
    const struct {
        int presets;
        int expectedPresets;
        int expectedFrontEnd;
    } cases[] = {{251, 250, 0}, {249, 249, 1}, {247, 247, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presets);
        std::vector<kltools::PresetRideSpec> presets;
        for (int i = 0; i < c.presets; ++i) presets.push_back(Preset("p_" + std::to_string(i), "samplecar", 0));
        Load(Vault(presets, {Entry("fe_a", "samplecar", 0), Entry("fe_skin", "samplecar", 0, kSkinKey),
                             Entry("fe_b", "samplecar", 0)}));
        int made = 0, frontEnd = 0;
        for (const FECarRecord& car : mDB->mCars) {
            if (car.IsFree()) continue;
            // Presets are told by their key. Front-end records, plain or skinned, have all four
            // bits of 0xF0000, while stock cars have only 0x20000; the fallback has all four too
            // and is excluded by its handle.
            if (car.mPresetKey != 0) ++made;
            else if ((car.mFlags & 0xF0000) == 0xF0000 && car.mHandle != kFallbackHandle) ++frontEnd;
        }
        EXPECT_EQ(made, c.expectedPresets);
        EXPECT_EQ(frontEnd, c.expectedFrontEnd);
        EXPECT_NE(mDB->GetStockCarRecord(stringhash32("samplecar")), nullptr);
        // Load creates each new object before the old one is replaced, so without these resets two
        // bundles or vaults would be loaded at once. The database goes first because it was built
        // from the other two.
        mDB.reset();
        mVault.reset();
        mBundle.reset();
    }
}

// The maker is the front-end entry's parent collection, named by its own
// attribute; an entry of the car entries' parent or of none has no maker.
TEST_F(Catalogue, TheManufacturerIsTheNameOfTheFrontEndEntrysParent) {
    // Two entries share a maker, which checks that both resolve to one parent collection.
    kltools::FrontEndCarSpec made = Entry("madecar_fe", "", 0);
    made.mManufacturer = "ARDEN";
    kltools::FrontEndCarSpec alsoMade = Entry("othercar_fe", "", 0);
    alsoMade.mManufacturer = "ARDEN";
    Load(Vault({Preset("p_zero", "samplecar", 0)}, {made, alsoMade, Entry("carentry_fe", "", 0)}));
    const struct {
        const char* entry;
        const char* maker;
    } cases[] = {{"madecar_fe", "ARDEN"},
                 {"othercar_fe", "ARDEN"},
                 {"carentry_fe", ""}, // the car entries' parent names no maker
                 {"samplecar_fe", ""}, // no parent
                 {"ARDEN", ""},        // the maker itself has none
                 {"nosuchfe", ""}};
    for (const auto& c : cases) EXPECT_STREQ(FECarRecord::GetManufacturerName(stringhash32(c.entry)), c.maker) << c.entry;
    // The member form needs no record from the database: it looks up the maker through mFEKey
    // alone.
    FECarRecord car;
    car.mHandle = 1;
    car.mFEKey = stringhash32("madecar_fe");
    EXPECT_STREQ(car.GetManufacturerName(), "ARDEN");
}

// The entry spells its own name, the maker's collection and a missing entry
// none: a car's text label is built from it and never from a null.
TEST_F(Catalogue, AFrontEndEntrySpellsItsOwnNameAndAMakerOrAMissingEntryNone) {
    // ARDEN exists as a collection yet spells no entry name, so finding a collection for the key
    // is not enough.
    kltools::FrontEndCarSpec made = Entry("madecar_fe", "", 0);
    made.mManufacturer = "ARDEN";
    Load(Vault({Preset("p_zero", "samplecar", 0)}, {made, Entry("carentry_fe", "", 0)}));
    const struct {
        const char* entry;
        const char* name;
    } cases[] = {{"madecar_fe", "madecar_fe"}, {"carentry_fe", "carentry_fe"}, {"ARDEN", ""}, {"nosuchfe", ""}};
    for (const auto& c : cases) EXPECT_STREQ(FECarRecord::GetEntryName(stringhash32(c.entry)), c.name) << c.entry;
}

TEST_F(Catalogue, CostSpecialEditionAndFinesComeFromTheAttributeData) {
    Load(Vault({Preset("p_zero", "samplecar", 0)}, {}));
    FECarRecord car;
    car.mHandle = 1;
    // Cost follows the front-end key and special edition the vehicle key: badcar with kOwnFE still
    // costs 45000 but is not special. Unknown keys give 0 and false.
    const struct {
        const char* vehicle;
        u32 feKey;
        int cost;
        bool special;
    } cars[] = {{"samplecar", kOwnFE, 45000, true},
                {"badcar", kOwnFE, 45000, false},
                {"nosuchcar", stringhash32("nosuchfe"), 0, false}};
    for (const auto& c : cars) {
        car.mVehicleKey = stringhash32(c.vehicle);
        car.mFEKey = c.feKey;
        EXPECT_EQ(car.GetCost(), c.cost) << c.vehicle;
        EXPECT_EQ(car.IsSpecialEditionCar(), c.special) << c.vehicle;
    }

    // Counts by bit position: speeding, racing, ..., resisting_arrest (no
    // collection here), off_road.
    const struct {
        // The fine is the sum of count times rate: one speeding and three racing make 100 + 3000 =
        // 3100. In the last case five of type 6 add nothing, three off_road add 21 and one racing
        // 1000, giving 1021.
        std::vector<std::pair<int, u16>> counts;
        int fine;
    } fines[] = {{{}, 0},
                 {{{0, 2}}, 200},
                 {{{0, 1}, {1, 3}}, 3100},
                 {{{6, 5}}, 0},
                 {{{6, 5}, {7, 3}, {1, 1}}, 1021}};
    for (const auto& f : fines) {
        FEInfractionsData data;
        for (const auto& [type, n] : f.counts) data.mCounts[type] = n;
        EXPECT_EQ(data.GetFineValue(), f.fine);
    }
    // The sum over the owned cars' career records.
    FECarRecord* stock = nullptr;
    // Looks for a catalogue car without preset or skin to serve as the template; if several match,
    // the last one is taken.
    for (FECarRecord& c : mDB->mCars)
        if (!c.IsFree() && c.MatchesFilter(0xF0001) && c.mSkinned == 0 && c.mPresetKey == 0) stock = &c;
    ASSERT_NE(stock, nullptr);
    // The owned car comes with its own career record, reached through mCareer; the sums below run
    // over such records, not over the catalogue.
    FECarRecord* owned = mDB->CreateNewCustomCar(stock->mHandle);
    ASSERT_NE(owned, nullptr);
    // Two racing infractions at 1000 each, in the second set only: Fines(false) reads that set and
    // gives 2000, Fines(true) reads the untouched first set and gives 0.
    mDB->GetCareerRecordByHandle(owned->mCareer)->mInfractions2.mCounts[1] = 2;
    EXPECT_EQ(mDB->ForAllCustomizeRecordsSum(FEPlayerCarDB::Fines(false)), 2000);
    EXPECT_EQ(mDB->ForAllCustomizeRecordsSum(FEPlayerCarDB::Fines(true)), 0);
}

} // namespace
