// The vehicle commands over a catalogue built from a small attribute vault:
// one stock car of cost 20,000, presets of each mode, and career cars the
// tests make and set up, asked through hubs of a fake game.
#include "save/cardb/vehicle_commands.h"
#include "save/cardb/vehicle_stats.h"

#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"
#include "data/dal_vehicle_commands.h"
#include "foundation/base/name_hash.h"
#include "save/cardb/car_catalogue_format.h"
#include "save/cardb/cardb_test_vault.h"
#include "save/cardb/easter_eggs.h"
#include "save/fe_career.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace DALVehicleCommands;
using CarDB::kFilterCareer;

// The writer is given key 0 for these two presets, and the tests then find them by the hash of
// their record name, so the names here must match those in CommandsVault.
const u32 kGripPreset = stringhash32("p_grip");
const u32 kDragPreset = stringhash32("p_drag");
// The fallback table is indexed by mode, 3 being speed. The vault gives one preset this exact key
// so that the hub command has something to find when no speed car exists.
const u32 kSpeedFallback = DALVehicleCommands::kFallbackPreset[3];
// Hub() and Offer() must use the same key, otherwise the command asks for a hub that the fake game
// does not hold.
constexpr u32 kHub = 0x4B000001;

// The mode is the blueprint type's number: 0 grip, 1 drift, 2 drag, 3 speed, the same order as
// RaceMode, where 4 is any. A key of 0 leaves the record to be found by its name's hash; a preset
// that the code looks up by a fixed key has to pass that key.
kltools::PresetRideSpec CommandPreset(const char* name, int mode, u32 key = 0) {
    kltools::PresetRideSpec r;
    r.mName = name;
    r.mKey = key;
    r.mCarType = "samplecar";
    r.mBlueprintType = mode;
    r.mPresetCategory = 0;
    return r;
}

// Every preset and the stock car share the one car type "samplecar", so tests that tell cars apart
// do so by handle, mode or cost and not by vehicle.
kltools::BuiltVault CommandsVault() {
    kltools::VaultWriter v("db");
    CarDBTest::AddSampleCarDatabase(v);
    // Four presets, one of each mode, a count the preset list test relies on. The default preset
    // is the drift one, so a lookup that fell back to it can be told from one that found the grip
    // or drag preset.
    kltools::AddPresetRideRecords(v, {CommandPreset("p_grip", 0), CommandPreset("p_drag", 2), CommandPreset("p_default", 1, CarDB::kDefaultPresetKey),
                                      CommandPreset("p_speed_fallback", 3, kSpeedFallback)});
    kltools::AddCarCatalogueClasses(v);
    kltools::FrontEndCarSpec fe;
    fe.mName = "samplecar_fe";
    fe.mCarEntry = false;
    fe.mCategory = 1;
    fe.mCost = 20000;
    kltools::AddFrontEndCars(v, {fe}, "p_grip");
    kltools::AddStockCarList(v, {"samplecar"});
    return v.Build();
}

// The name hash the tests give a car: its handle's, unless one is asked for.
u32 sNameOverride = 0;
// The exclusive or keeps distinct handles distinct and makes the hash differ from the handle, so a
// command that returned the handle as the name hash would be caught. An override of 0 means none,
// and any other value names every car at once, stock and career alike.
u32 NameOf(const FECarRecord& car) { return sNameOverride != 0 ? sNameOverride : car.mHandle ^ 0x5A5A0000u; }

// Loads the vault, resets the database and finds the stock car before each test. The database, the
// text calls, the easter eggs, the name override and the data manager are global, so whatever a
// test changes in them must be undone in TearDown or it leaks into the next test.
class VehicleCommands : public AttribTest::Fixture {
public:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        // The pack has to be loaded before the database is reset and the stock car looked up. A
        // failed ASSERT here leaves SetUp at once, and gtest then skips the test body but still
        // runs TearDown.
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({CommandsVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        Db().Default();
        const FECarRecord* stock = Db().GetStockCarRecord(stringhash32("samplecar"));
        ASSERT_NE(stock, nullptr);
        // The handle is kept, not the pointer. CarsForAHub resets the database before each of its
        // cases and goes on using mStock, so the stock car must get the same handle after every
        // Default().
        mStock = stock->mHandle;
        gCarTextCalls.mNameHash = NameOf;
        // The manager outlives the fixture and is not shut down in TearDown, so just the first
        // test that finds it not ready starts it.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
    }
    // Runs after a failed test too, so nothing here may depend on how far the body got. The
    // database is reset while the vault is still loaded, and the vault goes before the base
    // fixture, the reverse of SetUp.
    void TearDown() override {
        gCarTextCalls = CarTextCalls{};
        sNameOverride = 0;
        // A failed ASSERT inside the unlock loop would leave the test with the unlock still on, so
        // it is cleared here as well as in the test.
        gEasterEggs.SetUnlockedField(EasterEggsItem(kCodeEntryUnlockItem), false);
        Db().Default();
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    // Static, so that the lambdas in the command tables can reach the database without capturing
    // the fixture.
    static FEPlayerCarDB& Db() { return CarDB::ActiveDatabase(); }
    // A career car of the stock car in a mode, its active blueprint's tier
    // byte and career damage as given.
    u32 Career(int mode, float damage = 0.0f, u8 tierByte = 1) {
        // This goes straight to the database, not through CreateCustomizableCar, so tests can make
        // cars without relying on the command they check.
        FECarRecord* car = Db().CreateNewCustomCar(mStock);
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded with
        // EXPECT and the caller gets handle 0.
        EXPECT_NE(car, nullptr);
        if (car == nullptr) return 0;
        FECarCustomizationRecord* custom = Db().GetCustomizationRec(*car);
        custom->SetMode(mode);
        // The tier is held per blueprint. Only the active one's byte is written, so a test that
        // switches blueprint afterwards no longer sees the given tier.
        custom->mTier[custom->GetActiveBlueprint()] = tierByte;
        // Damage lives in a third record, reached through the car's mCareer handle, and not in the
        // car or its customisation record.
        Db().GetCareerRecordByHandle(car->mCareer)->mDamage = damage;
        return car->mHandle;
    }
    FakeHub& Hub(int style, int difficulty = 4) {
        // The returned reference lets a test add attributes, presets or challenge flags to the hub
        // after it is made. It must not be used once mHubs has been cleared.
        FakeHub& h = mGame.mGame.AddHub(kHub);
        h.mAttribs[kHubStyleAttrib] = style;
        h.mAttribs[DALHub::kAttribDifficulty] = difficulty;
        // The current hub is set to 0, the first one, which is why tests clear mHubs before they
        // ask for another hub.
        mGame.mGame.mCurrent = 0;
        return h;
    }
    // Returns the command itself after it has run, because the cars, their origins and the flags
    // are all members of it.
    GetCarsForHub Offer(RaceMode mode, bool allowCustom = false) {
        GetCarsForHub c(kHub, mode, allowCustom);
        c.Execute();
        return c;
    }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    // Holds the fake game the commands ask for hubs. A test that takes the game source away has to
    // put this one back before it ends.
    ScopedGame mGame;
    u32 mStock = 0;
};

TEST_F(VehicleCommands, ValuesResaleAndTheCodeEntryCar) {
    // The arguments are base, parts and body kits, resold at 40, 20 and 10 per cent. Distinct
    // shares and amounts make a swapped argument change the sum.
    EXPECT_FLOAT_EQ(ResaleOf(20000, 5000, 2000), 9200.0f); // 8,000 + 1,000 + 200
    const u32 car = Career(0);
    EXPECT_EQ(GetCarBaseValue(car, BLUEPRINT_ACTIVE), 20000);
    EXPECT_EQ(GetCarFullValue(car, BLUEPRINT_ACTIVE), 20000);
    // Constructing a command computes nothing. The result keeps its initial value until Execute,
    // the pattern all the commands tested here follow.
    GetResaleValue resale(car, BLUEPRINT_ACTIVE);
    EXPECT_EQ(resale.mValue, 0.0f); // before it runs
    resale.Execute();
    // 40 per cent of the 20,000 base; a new career car adds no parts or kits to it.
    EXPECT_FLOAT_EQ(resale.mValue, 8000.0f);
    GetCarTotalValue total(car, BLUEPRINT_0);
    total.Execute();
    // The total is the full worth and not the resale share, so it equals the base value of an
    // unmodified car.
    EXPECT_FLOAT_EQ(total.mValue, 20000.0f);
    // A catalogue car has no customisation record: it is worth nothing here.
    EXPECT_EQ(GetCarBaseValue(mStock, BLUEPRINT_ACTIVE), 0);

    // The code-entry car loses its base value and its stock price while the unlock is on.
    sNameOverride = kCodeEntryCarName;
    // The first pass, with the unlock off, shows that the name alone changes nothing. The second
    // shows the name and the unlock together bring both the resale value and the stock price to 0.
    for (bool unlocked : {false, true}) {
        gEasterEggs.SetUnlockedField(EasterEggsItem(kCodeEntryUnlockItem), unlocked);
        GetResaleValue r(car, BLUEPRINT_ACTIVE);
        r.Execute();
        EXPECT_FLOAT_EQ(r.mValue, unlocked ? 0.0f : 8000.0f);
        GetStockCars stock;
        stock.Execute();
        // The size is asserted, not expected, because the next line indexes the list and would
        // read past an empty one.
        ASSERT_EQ(stock.mCars.size(), 1u);
        EXPECT_EQ(stock.mCars[0].mCost, unlocked ? 0 : 20000);
    }
    // With the unlock off again, the zero price below can come from the free car's name alone.
    gEasterEggs.SetUnlockedField(EasterEggsItem(kCodeEntryUnlockItem), false);
    sNameOverride = kFreeStockCarName;
    GetStockCars free;
    free.Execute();
    ASSERT_EQ(free.mCars.size(), 1u);
    EXPECT_EQ(free.mCars[0].mCost, 0);
    // A stock car has no mode of its own and is listed as Any.
    EXPECT_EQ(free.mCars[0].mMode, RaceMode::Any);
    EXPECT_EQ(free.mCars[0].mHandle, mStock);
}

TEST_F(VehicleCommands, TwentyThreePurchasedCarsReachTheLimit) {
    // The cars are made directly in the database, so the limit command has to count what is there
    // and not what other commands have created.
    for (int i = 0; i < 22; ++i) Career(0);
    MaximumPurchasedCarsReached at22;
    at22.Execute();
    // The limit counts as reached at 23 cars, not when a further one is refused: 22 gives false,
    // 23 gives true.
    EXPECT_FALSE(at22.mReached);
    EXPECT_EQ(at22.mLimit, 23);
    Career(0);
    MaximumPurchasedCarsReached at23;
    at23.Execute();
    EXPECT_TRUE(at23.mReached);
    // A 24th is not made.
    CreateCustomizableCar more(mStock, RaceMode::Any);
    more.Execute();
    // Handle 0 is how the create command says that no car was made, whether the limit or a missing
    // source stopped it.
    EXPECT_EQ(more.mHandle, 0u);
}

TEST_F(VehicleCommands, ListsCreateAndRemoveCareerCars) {
    // The declarators run from left to right, so grip is made first and drag2 last. The order
    // checks below rely on this, as the lists come back in the order of making.
    const u32 grip = Career(0, 0.5f), drag = Career(2), drag2 = Career(2);
    GetCustomizableCars all(RaceMode::Any);
    all.Execute();
    ASSERT_EQ(all.mCars.size(), 3u);
    EXPECT_EQ(all.mCars[0].mHandle, grip);
    EXPECT_EQ(all.mCars[0].mCost, 20000);
    EXPECT_EQ(all.mCars[0].mDamage, 0.5f);
    // A mode other than Any narrows the list to cars set to that mode, which drops the grip car
    // and leaves the two drag cars.
    GetCustomizableCars drags(RaceMode::Drag);
    drags.Execute();
    ASSERT_EQ(drags.mCars.size(), 2u);
    EXPECT_EQ(drags.mCars[0].mHandle, drag);
    EXPECT_EQ(drags.mCars[1].mHandle, drag2);
    EXPECT_EQ(drags.mCars[1].mMode, RaceMode::Drag);
    // The second argument is a car whose vehicle is matched, not a car to single out. All three
    // cars were made from the same stock car, so asking by one of them lists all three.
    GetCustomizableCars sameVehicle(RaceMode::Any, drag);
    sameVehicle.Execute();
    EXPECT_EQ(sameVehicle.mCars.size(), 3u);

    IsCustomizableCar yes(drag), no(mStock);
    yes.Execute();
    no.Execute();
    EXPECT_TRUE(yes.mCustomizable);
    // The stock record does exist; it is refused for its kind, which is a different path from a
    // handle that finds nothing.
    EXPECT_FALSE(no.mCustomizable);

    GetCareerOrSharedCarInfo info(grip), stockInfo(mStock);
    info.Execute();
    stockInfo.Execute();
    EXPECT_EQ(info.mInfo.mHandle, grip);
    EXPECT_EQ(info.mInfo.mMode, RaceMode::Grip);
    EXPECT_EQ(info.mInfo.mDamage, 0.5f);
    // Shows that the name comes through the installed NameOf call: the expected value is the same
    // exclusive or worked out by hand.
    EXPECT_EQ(info.mInfo.mNameHash, grip ^ 0x5A5A0000u);
    EXPECT_EQ(stockInfo.mInfo.mHandle, 0u); // a stock car is neither career nor shared

    // Mode 4 keeps the mode the drag preset gives the new car; another mode is set.
    CreateCustomizableCar keep(kDragPreset, RaceMode::Any), speed(kDragPreset, RaceMode::Speed);
    // Both cars come from the same drag preset, so any difference in their modes must come from
    // the mode argument.
    keep.Execute();
    speed.Execute();
    ASSERT_NE(keep.mHandle, 0u);
    ASSERT_NE(speed.mHandle, 0u);
    EXPECT_EQ(Db().GetCarRecordByHandle(keep.mHandle)->GetMode(), 2);
    EXPECT_EQ(Db().GetCarRecordByHandle(speed.mHandle)->GetMode(), 3);

    // The vehicle key is the hash of the car type, which every car built on that type shares. It
    // is neither the career car's handle nor its name hash.
    GetPVehicleKey key(grip);
    key.Execute();
    EXPECT_EQ(key.mKey, stringhash32("samplecar"));

    // A career car goes with kind 2, not 4; a stock car with neither.
    RemoveSharedCar notShared(grip);
    // The handle is valid but of the wrong kind, so the command has to leave the record alone and
    // not go by the handle alone.
    notShared.Execute();
    EXPECT_NE(Db().GetCarRecordByHandle(grip), nullptr);
    RemoveCustomizableCar gone(grip), stockStays(mStock);
    gone.Execute();
    // The stock handle goes through the same command that has just removed a career car, and its
    // record has to survive.
    stockStays.Execute();
    EXPECT_EQ(Db().GetCarRecordByHandle(grip), nullptr);
    EXPECT_NE(Db().GetCarRecordByHandle(mStock), nullptr);
    // Overwriting the flags turns the existing career car into a shared one in place, which spares
    // the test from building a shared car. From here on the drag car no longer counts as a career
    // car.
    Db().GetCarRecordByHandle(drag)->mFlags = 0xF0004; // a shared car
    RemoveSharedCar shared(drag);
    shared.Execute();
    EXPECT_EQ(Db().GetCarRecordByHandle(drag), nullptr);
}

TEST_F(VehicleCommands, PresetListAndPresetInfoWithItsFallback) {
    GetPresetCars presets;
    presets.Execute();
    ASSERT_EQ(presets.mCars.size(), 4u);
    // The list's order is not relied on, so the two known presets are picked out by key. A
    // preset's handle is its key, and it costs nothing.
    for (const DALVehicleCommands::CarInfo& c : presets.mCars) {
        EXPECT_EQ(c.mCost, 0);
        if (c.mHandle == kDragPreset) {
            EXPECT_EQ(c.mMode, RaceMode::Drag);
        }
        if (c.mHandle == kGripPreset) {
            EXPECT_EQ(c.mMode, RaceMode::Grip);
        }
    }
    GetPresetCarInfo drag(kDragPreset, RaceMode::Any), asked(kDragPreset, RaceMode::Speed),
        missing(stringhash32("nosuchpreset"), RaceMode::Any);
    // The same preset is asked for with and without a mode: Any returns the preset's own, drag,
    // while a given mode replaces it in the result. A key that finds nothing ends at the default
    // preset, recognisable by its drift mode.
    drag.Execute();
    asked.Execute();
    missing.Execute();
    EXPECT_EQ(drag.mInfo.mHandle, kDragPreset);
    EXPECT_EQ(drag.mInfo.mMode, RaceMode::Drag);
    EXPECT_EQ(asked.mInfo.mMode, RaceMode::Speed);
    EXPECT_EQ(missing.mInfo.mHandle, CarDB::kDefaultPresetKey);
    EXPECT_EQ(missing.mInfo.mMode, RaceMode::Drift);
}

TEST_F(VehicleCommands, CarsForAHub) {
    // One row is a hub, the cars made for it, the question asked and the answer expected. mSetUp
    // receives a hub of style 0 and difficulty 4 and changes only what its case needs.
    struct Case {
        const char* mName;
        std::function<void(VehicleCommands&, FakeHub&)> mSetUp;
        RaceMode mMode;
        bool mAllowCustom;
        // Career handles are not known when the table is written, so small numbers stand for them
        // and are looked up later. A preset is written as its key.
        std::vector<u32> mHandles; // 1, 2, 3: the first, second, third career car made
        // Parallel to mHandles: 1 marks a career car and 2 a preset.
        std::vector<u8> mOrigins;
    };
    // The hub's difficulty attribute counts from 0 while tier bytes count from 1, so in the tier
    // case attribute 1 means tier 2: the car with byte 2 is offered, the one with byte 3 is not,
    // and the grip preset follows it, giving origins 1 and 2.
    const Case cases[] = {
        {"style 6: damage 1.0 is not offered, 0.99 is",
         [](VehicleCommands& t, FakeHub& h) { h.mAttribs[kHubStyleAttrib] = 6; t.Career(0, 1.0f); t.Career(0, 0.99f); },
         RaceMode::Grip, false, {2}, {1}},
        {"style-6 challenge: the mode's preset",
         [](VehicleCommands&, FakeHub& h) {
             h.mAttribs[kHubStyleAttrib] = 6;
             h.mChallenge = true;
             // The attribute table is indexed by mode, so entry 2 must go with the RaceMode::Drag
             // asked for in this case.
             h.mStringKeys[kChallengePresetAttrib[2]] = stringhash32("p_drag");
         },
         RaceMode::Drag, false, {kDragPreset}, {2}},
        {"tier 2 offers tier byte 2, not 3",
         [](VehicleCommands& t, FakeHub& h) { h.mAttribs[DALHub::kAttribDifficulty] = 1; t.Career(0, 0.0f, 2); t.Career(0, 0.0f, 3); },
         RaceMode::Grip, false, {1, kGripPreset}, {1, 2}},
        {"no speed car: exactly the fallback preset",
         [](VehicleCommands& t, FakeHub&) { t.Career(0); },
         RaceMode::Speed, false, {kSpeedFallback}, {2}},
        {"custom challenge with its car allowed: the record's car only",
         [](VehicleCommands& t, FakeHub& h) {
             h.mCustom = h.mRecordChallenge = true;
             // The record's car is a drag preset although the hub is asked for grip, and a grip
             // career car exists too. The expected list holds the record's car alone, so neither
             // the mode nor the career cars play a part here.
             h.mRecordCars[0] = kDragPreset;
             t.Career(0);
         },
         RaceMode::Grip, true, {kDragPreset}, {2}},
        {"custom challenge without it: the mode's presets",
         [](VehicleCommands& t, FakeHub& h) {
             h.mCustom = h.mRecordChallenge = true;
             // The same hub and cars as the case before; only the permission differs. The record's
             // car now drops out, and the career car is still not offered.
             h.mRecordCars[0] = kDragPreset;
             t.Career(0);
         },
         RaceMode::Grip, false, {kGripPreset}, {2}},
        {"mode 4 has no fallback", [](VehicleCommands&, FakeHub& h) { h.mAttribs[kHubStyleAttrib] = 6; h.mChallenge = true; },
         RaceMode::Any, false, {}, {}},
    };
    // A failed ASSERT inside the loop ends the whole test, so later cases are not run; the trace
    // names the case that stopped it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Hubs and cars are cleared before every case. Otherwise the numbers 1 to 3 would count
        // cars left from the case before.
        mGame.mGame.mHubs.clear();
        Db().Default();
        FakeHub& hub = Hub(0);
        c.mSetUp(*this, hub);
        // The set-up lambdas drop the handles Career() returns, so they are gathered from the
        // database in slot order, which after a reset is the order in which the cars were made.
        std::vector<u32> made;
        for (int i = 0; i < CarDB::kNumCarRecords; ++i)
            if (Db().mCars[i].MatchesFilter(kFilterCareer) && !Db().mCars[i].IsFree()) made.push_back(Db().mCars[i].mHandle);
        GetCarsForHub offer = Offer(c.mMode, c.mAllowCustom);
        // The loop below indexes the offer by the expected list, so the sizes must agree first.
        ASSERT_EQ(offer.mCars.size(), c.mHandles.size());
        // Works out the expected flags from the origins: bit 1 when some car is a career car, bit
        // 2 when some car is a preset. Origins 1 and 2 together give 3, and an empty offer gives
        // 0.
        u8 flags = 0;
        for (size_t i = 0; i < c.mHandles.size(); ++i) {
            // Numbers up to 3 pick a career car, so 2 becomes made[1]; preset keys are hashes far
            // above 3. Using at() makes a case that names a car it did not make throw instead of
            // reading past the end.
            const u32 want = c.mHandles[i] <= 3 ? made.at(c.mHandles[i] - 1) : c.mHandles[i];
            EXPECT_EQ(offer.mCars[i].mHandle, want) << i;
            EXPECT_EQ(offer.mOrigins[i], c.mOrigins[i]) << i;
            flags = u8(flags | (c.mOrigins[i] == 1 ? 1 : 2));
        }
        EXPECT_EQ(offer.mOriginFlags, flags);
        // The copy the car select screen keeps holds the same lists.
        const GetCarsForHub copy = offer;
        EXPECT_EQ(copy.mOrigins, offer.mOrigins);
    }

    mGame.mGame.mHubs.clear();
    // The hub has wheelie events in both questions. The command reports them for drag and not for
    // grip, so the flag depends on the mode as well as on the hub.
    Hub(0).mWheelie = true;
    EXPECT_TRUE(Offer(RaceMode::Drag).mHasWheelieEvents);
    EXPECT_FALSE(Offer(RaceMode::Grip).mHasWheelieEvents);
}

// A car handle, hub or record that does not exist leaves every result as built.
TEST_F(VehicleCommands, MissingCarOrHubLeavesEveryResultAsConstructed) {
    // A constexpr, so the lambdas without captures below can use it.
    constexpr u32 kNone = 0xDEAD0001;
    const u32 bare = Career(0);
    // Cuts the link but leaves the car record, so a lookup by handle still succeeds and the
    // commands must handle the second, missing record themselves.
    Db().GetCarRecordByHandle(bare)->mCustomization = CarDB::kNoHandle; // no customisation record
    // The two ways to have no data, no car and a car without customisation, must give the same
    // zeros.
    for (u32 car : {kNone, bare}) {
        SCOPED_TRACE(car);
        EXPECT_EQ(GetCarBaseValue(car, BLUEPRINT_ACTIVE), 0);
        EXPECT_EQ(GetCarPartsValue(car, BLUEPRINT_0), 0);
        EXPECT_EQ(GetCarBodyKitsValue(car, BLUEPRINT_0), 0);
        EXPECT_EQ(GetCarFullValue(car, BLUEPRINT_ACTIVE), 0);
        GetResaleValue resale(car, BLUEPRINT_ACTIVE);
        resale.Execute();
        EXPECT_EQ(resale.mValue, 0.0f);
        GetCarTotalValue total(car, BLUEPRINT_ACTIVE);
        total.Execute();
        EXPECT_EQ(total.mValue, 0.0f);
    }
    // Each row builds a command on missing input, runs it and reports whether its results are
    // still the initial ones. A new command belongs here with its own initial values: a blueprint
    // number starts at 3, one past the last blueprint, while costs, handles and figures start at
    // 0.
    const struct {
        const char* mName;
        std::function<bool()> mAsConstructed;
    } commands[] = {
        {"GetCareerOrSharedCarInfo", [] { GetCareerOrSharedCarInfo c(kNone); c.Execute(); return c.mInfo.mHandle == 0 && c.mInfo.mMode == RaceMode::Any; }},
        {"GetCustomizableCars by a missing car", [] { GetCustomizableCars c(RaceMode::Any, kNone); c.Execute(); return c.mCars.empty(); }},
        {"IsCustomizableCar", [] { IsCustomizableCar c(kNone); c.Execute(); return !c.mCustomizable; }},
        {"CreateCustomizableCar", [] { CreateCustomizableCar c(kNone, RaceMode::Grip); c.Execute(); return c.mHandle == 0; }},
        {"GetPVehicleKey", [] { GetPVehicleKey c(kNone); c.Execute(); return c.mKey == 0; }},
        {"RemoveCustomizableCar", [] { const int n = Db().GetNumCars(0xFFFFFFFF); RemoveCustomizableCar c(kNone); c.Execute(); return Db().GetNumCars(0xFFFFFFFF) == n; }},
        {"RemoveSharedCar", [] { const int n = Db().GetNumCars(0xFFFFFFFF); RemoveSharedCar c(kNone); c.Execute(); return Db().GetNumCars(0xFFFFFFFF) == n; }},
        {"GetCarsForHub of no hub", [] { GetCarsForHub c(kNone, RaceMode::Speed, true); c.Execute(); return c.mCars.empty() && c.mOrigins.empty() && c.mOriginFlags == 0 && !c.mHasWheelieEvents; }},
        {"GetActiveBlueprintNumber", [] { GetActiveBlueprintNumber c(kNone); c.Execute(); return c.mNumber == 3; }},
        {"SetActiveBlueprint", [] { SetActiveBlueprint c(kNone, 0); c.Execute(); return !c.mSuccess; }},
        {"SetBlueprintToStock", [] { SetBlueprintToStock c(kNone, 0); c.Execute(); return !c.mSuccess; }},
        {"ClearBlueprint", [] { ClearBlueprint c(kNone, 0); c.Execute(); return !c.mSuccess; }},
        {"ApplySharedBlueprintToCar", [] { ApplySharedBlueprintToCar c(kNone, kNone, 0); c.Execute(); return !c.mSuccess; }},
        {"GetApplySharedBlueprintCost", [] { GetApplySharedBlueprintCost c(kNone, kNone, 0); c.Execute(); return c.mCost == 0; }},
        {"GetPurchaseBlueprintCost", [] { GetPurchaseBlueprintCost c(kNone); c.Execute(); return c.mCost == 0; }},
        {"GetCarStats", [] { GetCarStats c(kNone); c.Execute(); return c.mHorsepower == 0.0f && c.mTime0to100 == 0.0f; }},
        {"GetTierForCustomizableCar", [] { GetTierForCustomizableCar c(kNone, RaceMode::Grip); c.Execute(); return c.mTier == 0; }},
        {"GetTierForCustomizableCar without a ride", [] { GetTierForCustomizableCar c(nullptr, stringhash32("samplecar"), RaceMode::Grip); c.Execute(); return c.mTier == 0; }},
        {"GetSliderStats by a missing car", [] { GetSliderStats c(kNone, RaceMode::Drag); c.Execute(); return !c.HasRide() && c.mBars[1].mLabel == 0 && c.mBars[1].mFill == 0.0f; }},
        {"GetSliderStats of no record", [] { GetSliderStats c(static_cast<const FECarRecord*>(nullptr), 0); c.Execute(); return !c.HasRide() && c.mBars[0].mLabel == 0; }},
        {"GetSliderStats without a ride", [] { GetSliderStats c(nullptr, stringhash32("samplecar"), RaceMode::Grip); c.Execute(); return c.mBars[2].mLabel == 0 && c.mBars[2].mLevel == 0; }},
        {"GetWindTunnelCarStats without a ride", [] { GetWindTunnelCarStats c(nullptr, stringhash32("samplecar")); c.Execute(); for (float v : c.mValues) if (v != 0.0f) return false; return true; }},
        {"GetPartStats without rides", [] { GetPartStats c(nullptr, nullptr, 0); c.Execute(); return c.mLabel == 0 && c.mText[0] == '\0'; }},
        {"GetPerformanceDetuning", [] { GetPerformanceDetuning c(kNone, 0); c.Execute(); return c.mDetuning == 0; }},
        {"GetBlueprintSummary", [] { GetBlueprintSummary c(kNone, 0); c.Execute(); return !c.IsValid() && c.GetPlayerNumRaces() == 0 && c.GetPhysicsHorsepowerValue() == 0.0f; }},
        {"SetUpCareerCarforTheFirstChallengeHub of no hub", [] {
             // The two start unequal, so they can match at the end only if the reads set them. The
             // career's current car has to be the same before and after the command.
             int before = 0, after = 1;
             gTheDALManager.GetInt(DALCareer::kCar, before, 0);
             SetUpCareerCarforTheFirstChallengeHub c(kNone);
             c.Execute();
             gTheDALManager.GetInt(DALCareer::kCar, after, 0);
             return before == after;
         }},
    };
    // EXPECT lets the loop go on, so one failing command does not hide the others.
    for (const auto& c : commands) EXPECT_TRUE(c.mAsConstructed()) << c.mName;
    // A car without a customisation record has no blueprints to read or write.
    const struct {
        const char* mName;
        std::function<bool(u32)> mAsConstructed;
    } needRecord[] = {
        {"GetBlueprintInfo", [](u32 car) { DALVehicleCommands::GetBlueprintInfo c(car); c.Execute(); return c.mList.empty() && c.ActiveNumber() == 3; }},
        {"GetActiveBlueprintNumber", [](u32 car) { GetActiveBlueprintNumber c(car); c.Execute(); return c.mNumber == 3; }},
        {"SetActiveBlueprint", [](u32 car) { SetActiveBlueprint c(car, 1); c.Execute(); return !c.mSuccess; }},
        {"SetBlueprintToStock", [](u32 car) { SetBlueprintToStock c(car, 1); c.Execute(); return !c.mSuccess; }},
        {"GetSliderStats of its record", [](u32 car) { GetSliderStats c(Db().GetCarRecordByHandle(car), 0); c.Execute(); return !c.HasRide() && c.mBars[0].mLabel == 0; }},
        {"GetPerformanceDetuning", [](u32 car) { GetPerformanceDetuning c(car, 0); c.Execute(); return c.mDetuning == 0; }},
        {"GetBlueprintSummary", [](u32 car) { GetBlueprintSummary c(car, 0); c.Execute(); return !c.IsValid() && c.GetPlayerNumRaces() == 0; }},
    };
    for (const auto& c : needRecord) EXPECT_TRUE(c.mAsConstructed(bare)) << c.mName;
    // Without a game source there is no hub either.
    DALGame::SetSource(nullptr);
    // The hub lookup starts at the game source, so with none set the command must stop before it
    // asks for the hub.
    GetCarsForHub noGame(kHub, RaceMode::Speed, false);
    noGame.Execute();
    EXPECT_TRUE(noGame.mCars.empty());
    // The source is global while the fixture still owns the fake game, so it is put back for
    // whatever runs after this line.
    DALGame::SetSource(&mGame.mGame);
}

} // namespace

namespace {

TEST_F(VehicleCommands, FirstChallengeHubSetUpFillsTheModesSlotsAndTheCareerCar) {
    using FE::Career::FECareer;
    // The career is a singleton. It must be created before sInstance is dereferenced on the next
    // line.
    FECareer::CreateInstance();
    FECareer& career = *FECareer::sInstance;
    // A stale handle in slot 1, a slot the hub's events do not fill. It must be gone afterwards,
    // which shows that the set-up empties the slots and does not just write the ones it needs.
    career.SetCarHandle(0x1234, 0, FECareer::kHubType0, 1); // cleared by the set-up
    const u32 grip = Career(0), drag = Career(2);
    FakeHub& hub = Hub(6);
    // The events' modes: drag, grip, drag again, and -1 for none. Drag appearing twice still fills
    // one slot, and -1 fills nothing.
    hub.mEventModes = {2, 0, 2, -1};
    SetUpCarsForTheFirstChallengeHub setUp(kHub);
    setUp.Execute();
    // Slots 0 to 3 follow the mode numbers, and slot 4 is for a challenge's preset. With grip and
    // drag events slots 0 and 2 get the career cars, while drift, speed and the preset slot stay
    // empty.
    const u32 want[5] = {grip, FECareer::kNoCar, drag, FECareer::kNoCar, FECareer::kNoCar};
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(career.GetCarHandle(0, FECareer::kHubType0, slot), want[slot]) << slot;
    EXPECT_EQ(career.GetBackupCarType(0, FECareer::kHubType0), FECareer::kNoBackupCar);

    // The first event is a drag: the drag slot's car becomes the career's.
    SetUpCareerCarforTheFirstChallengeHub current(kHub);
    current.Execute();
    // The data manager stores the handle as a signed int, so it is cast back to u32 for the
    // comparison.
    int car = 0;
    ASSERT_TRUE(gTheDALManager.GetInt(DALCareer::kCar, car, 0));
    EXPECT_EQ(u32(car), drag);

    // A career challenge adds its preset in slot 4, its mode the backup type:
    // the hub's race-mode attribute counts 1 grip, 2 speed, 3 drag, 4 drift.
    hub.mChallenge = true;
    // This attribute does not use RaceMode's numbers: it starts at 1 and puts speed second, so it
    // has to be translated and cannot just be reduced by one. Here 1 becomes grip, which is 0.
    hub.mAttribs[SetUpCarsForTheFirstChallengeHub::kPresetModeAttrib] = 1;
    hub.mStringKeys[SetUpCarsForTheFirstChallengeHub::kPresetNameAttrib] = kGripPreset;
    hub.mStringKeys[kChallengePresetAttrib[0]] = kGripPreset;
    hub.mStringKeys[kChallengePresetAttrib[2]] = kDragPreset;
    SetUpCarsForTheFirstChallengeHub challenge(kHub);
    challenge.Execute();
    // Slots 0 and 2 held the career cars after the first set-up. In a challenge the presets named
    // for each mode take their place.
    EXPECT_EQ(career.GetCarHandle(0, FECareer::kHubType0, 0), kGripPreset);
    EXPECT_EQ(career.GetCarHandle(0, FECareer::kHubType0, 2), kDragPreset);
    EXPECT_EQ(career.GetCarHandle(0, FECareer::kHubType0, 4), kGripPreset);
    EXPECT_EQ(career.GetBackupCarType(0, FECareer::kHubType0), int(RaceMode::Grip));
    // Covers the remaining modes and a number on each side of the valid range 1 to 4. The invalid
    // ones come last, when slot 4 still holds the preset of the row before, so they also show that
    // the slot is emptied.
    const struct {
        int mAttribute;
        int mBackupType; // none: the preset left out
    } modes[] = {{2, int(RaceMode::Speed)}, {3, int(RaceMode::Drag)}, {4, int(RaceMode::Drift)}, {0, FECareer::kNoBackupCar}, {5, FECareer::kNoBackupCar}};
    for (const auto& m : modes) {
        // Changes the same hub in place, so only the mode attribute differs between the rounds.
        hub.mAttribs[SetUpCarsForTheFirstChallengeHub::kPresetModeAttrib] = m.mAttribute;
        SetUpCarsForTheFirstChallengeHub again(kHub);
        again.Execute();
        EXPECT_EQ(career.GetBackupCarType(0, FECareer::kHubType0), m.mBackupType) << m.mAttribute;
        EXPECT_EQ(career.GetCarHandle(0, FECareer::kHubType0, 4), m.mBackupType == FECareer::kNoBackupCar ? FECareer::kNoCar : kGripPreset)
            << m.mAttribute;
    }
    // The instance outlives the fixture and TearDown does not reset it, so the handles set here
    // are cleared by hand.
    career.Default();
}

// The data layer's game source reaches the commands through the calls this layer installs.
TEST_F(VehicleCommands, TheGameSourceForwardsToTheCommands) {
    // A plain source and not the fixture's fake one, so the answers come through the installed
    // calls. Each check compares with a value the commands are already known to give.
    DALGameSource plain;
    const u32 car = Career(0);
    // Blueprint 1 and not 0, so a call that returned a default of 0 would not pass.
    Db().GetCarRecordByHandle(car)->SetActiveBlueprint(1);
    EXPECT_EQ(plain.ActiveBlueprintNumber(car), 1);
    // A missing car gives 3, the number that stands for no blueprint since the real ones are 0 to
    // 2.
    EXPECT_EQ(plain.ActiveBlueprintNumber(0xDEAD0001), 3);
    EXPECT_EQ(plain.CarTotalValue(car, 1), 20000);
    EXPECT_EQ(plain.CarTotalValue(car, 4), 0); // no blueprint 4
    EXPECT_EQ(plain.PresetCarHandle(kDragPreset), kDragPreset);
    // Unlike GetPresetCarInfo, which ends at the default preset, the lookup by key gives kNoCar
    // when the preset does not exist.
    EXPECT_EQ(plain.PresetCarHandle(stringhash32("nosuchpreset")), CarDB::kNoCar);
    const int before = Db().GetNumCareerCars();
    // The mode passes as a plain int; 4 is Any, which keeps the preset's own.
    EXPECT_TRUE(plain.CreateCustomizableCar(kDragPreset, 4));
    EXPECT_EQ(Db().GetNumCareerCars(), before + 1);
}

} // namespace

namespace {

const u32 kPriceClass = stringhash32("car_price");

// car_kit records with the 20-byte layout that names their price collection,
// and price collections whose arrays hold kit prices.
kltools::BuiltVault KitPriceVault() {
    kltools::VaultWriter v("db");
    // The sizes declared here must match the elements written below: 8 bytes for a price entry and
    // 4 for an int.
    v.AddDatabase(2, {{"Attrib::RefSpec", 12}, {kPriceEntryTypeName, 8}, {"int", 4}});
    kltools::AttribClassSpec kits;
    kits.mKey = kCarKitClass;
    // Taken from the struct whose bytes are copied in as the layout, so the class and its
    // collections cannot differ in size.
    kits.mLayoutSize = sizeof(CarKitPriceLayout);
    kits.mTableSlots = 4;
    v.AddClass(kits);
    kltools::AttribClassSpec prices;
    prices.mKey = kPriceClass;
    prices.mTableSlots = 4;
    prices.mDefinitions = {kltools::DefinitionOf(kPriceArray, stringhash32(kPriceEntryTypeName), 0, 8, Attrib::kDefArray)};
    v.AddClass(prices);
    // Links the kit to its prices by class and collection hash. The link is just a pair of keys,
    // so it can name a collection the vault does not hold, which the base kit below makes use of.
    auto kit = [&](const char* name, s32 type, const char* priceName) {
        kltools::AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = kCarKitClass;
        const CarKitPriceLayout l{kPriceClass, stringhash32(priceName), 0, type, 0, {}};
        // Copies the struct's raw bytes; the second pointer, one past the struct, marks the end of
        // the range.
        c.mLayout.assign(reinterpret_cast<const u8*>(&l), reinterpret_cast<const u8*>(&l + 1));
        v.AddCollection(c);
    };
    // A price's position in the array is the kit number it belongs to, so the order of the values
    // matters.
    auto price = [&](const char* name, std::vector<s32> values) {
        std::vector<u8> bytes;
        for (s32 p : values) {
            const PriceEntry e{p, 0, {}}; // kits count whatever the flag
            bytes.insert(bytes.end(), reinterpret_cast<const u8*>(&e), reinterpret_cast<const u8*>(&e + 1));
        }
        kltools::AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = kPriceClass;
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(kPriceArray, stringhash32(kPriceEntryTypeName), 8,
                                                               u16(values.size()), bytes));
        v.AddCollection(c);
    };
    // Three types with three outcomes: the widebody prices are proper, the sculpt prices have the
    // wrong element type, and no collection is added for the base prices.
    kit("widebody_kits", KIT_TYPE_WIDEBODY, "widebody_prices");
    kit("sculpt_kits", KIT_TYPE_AUTOSCULPT, "sculpt_prices");
    kit("base_kits", KIT_TYPE_BASE, "base_prices");
    // Kit 0 costs 1,500 and kit 1 costs 2,000.
    price("widebody_prices", {1500, 2000});
    // Plain ints are no price entries (each shorter than one): no price.
    kltools::AttribCollectionSpec ints;
    ints.mKey = stringhash32("sculpt_prices");
    ints.mClass = kPriceClass;
    // Two ints take 8 bytes, as many as one price entry. Code that ignored the element type would
    // read 700 as the price of kit 0, so the expected 0 shows that the type or size is checked.
    const s32 plain[2] = {700, 1};
    ints.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(
        kPriceArray, stringhash32("int"), 4, 2,
        std::vector<u8>(reinterpret_cast<const u8*>(plain), reinterpret_cast<const u8*>(plain + 2))));
    v.AddCollection(ints);
    return v.Build();
}

// Builds a career car by hand from blank records, since this vault has no car catalogue. The car
// therefore has no base value, and a resale value here comes from its kits alone.
class KitValues : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({KitPriceVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        FEPlayerCarDB& db = CarDB::ActiveDatabase();
        db.Default();
        FECarRecord* car = db.CreateNewCarRecord();
        FECarCustomizationRecord* custom = db.CreateNewCustomizationRecord();
        ASSERT_TRUE(car != nullptr && custom != nullptr);
        // The flags make it a career car and the handle on the next line ties it to its
        // customisation. Neither record is linked to the other when created.
        car->mFlags = kFilterCareer;
        car->mCustomization = custom->GetHandle();
        mCar = car->mHandle;
        // The tests write kits straight into this record. The pointer is good until the database
        // is reset in TearDown.
        mCustom = custom;
    }
    void TearDown() override {
        CarDB::ActiveDatabase().Default();
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    u32 mCar = 0;
    FECarCustomizationRecord* mCustom = nullptr;
};

TEST_F(KitValues, TheFirstKitOfTheInstalledTypePricesItsIndex) {
    const struct {
        const char* mName;
        int mType;
        u32 mIndex;
        int mValue;
    } cases[] = {
        {"widebody kit 1", KIT_TYPE_WIDEBODY, 1, 2000},
        {"widebody kit 0", KIT_TYPE_WIDEBODY, 0, 1500},
        {"an index past the array", KIT_TYPE_WIDEBODY, 2, 0},
        {"an array of another type", KIT_TYPE_AUTOSCULPT, 0, 0},
        {"a kit whose price collection is missing", KIT_TYPE_BASE, 0, 0},
        {"no kit of the type", KIT_TYPE_STOCK, 0, 0},
    };
    for (const auto& c : cases) {
        // Only blueprint 1 is changed, and each case overwrites the one before. Making it active
        // lets the same kit be asked for both by number and as the active blueprint.
        mCustom->mKitType[1] = c.mType;
        mCustom->mKitNumber[1] = c.mIndex;
        mCustom->SetActiveBlueprint(1);
        EXPECT_EQ(GetCarBodyKitsValue(mCar, BLUEPRINT_ACTIVE), c.mValue) << c.mName;
        EXPECT_EQ(GetCarBodyKitsValue(mCar, BLUEPRINT_1), c.mValue) << c.mName;
        EXPECT_EQ(GetCarBodyKitsValue(mCar, BLUEPRINT_0), 0) << c.mName; // blueprint 0 keeps the stock kit
        GetResaleValue resale(mCar, BLUEPRINT_1);
        resale.Execute();
        // Kits are resold at a tenth of their price: widebody kit 1 at 2,000 gives 200, and the
        // kits without a price give 0.
        EXPECT_FLOAT_EQ(resale.mValue, 0.1f * float(c.mValue)) << c.mName;
    }
}

} // namespace

namespace {

TEST(BlueprintStats, BestValuesKeepTheRecordTheyBeat) {
    FEBlueprintStats s;
    // A zero value means an empty slot, so even a negative number is stored first. Once a record
    // stands the rule is stricter, as the steps below show.
    EXPECT_TRUE(s.SetIfLesser(0, -2.0f)); // an empty slot takes whatever comes first
    EXPECT_EQ(s.GetValue(0), -2.0f);
    FEBlueprintStats t;
    // The steps run in order on one slot, each starting from what the last one left. 0 and -1 are
    // less than the standing 5 and are still refused, so a race without a time cannot wipe a best
    // time; 6 is refused as slower, and 4.5 replaces the 5.
    const struct {
        float mValue;
        bool mStored;
        float mAfter;
    } lesser[] = {{5.0f, true, 5.0f}, {0.0f, false, 5.0f}, {-1.0f, false, 5.0f}, {6.0f, false, 5.0f}, {4.5f, true, 4.5f}};
    for (const auto& c : lesser) {
        EXPECT_EQ(t.SetIfLesser(1, c.mValue), c.mStored) << c.mValue;
        EXPECT_EQ(t.GetValue(1), c.mAfter) << c.mValue;
    }
    EXPECT_TRUE(t.SetIfGreater(2, 3.0f));
    // An equal value does not count as beating the record.
    EXPECT_FALSE(t.SetIfGreater(2, 3.0f));
    // There are four values, 0 to 3. An index past them is refused on writing and reads as 0.
    EXPECT_FALSE(t.SetIfLesser(4, 1.0f)); // no fifth value
    EXPECT_EQ(t.GetValue(4), 0.0f);
}

TEST_F(VehicleCommands, RaceStatisticsLandInTheActiveBlueprintsRecord) {
    const u32 car = Career(2);
    // Blueprint 1 is made active so that figures landing in blueprint 0 by default would show.
    Db().GetCarRecordByHandle(car)->SetActiveBlueprint(1);
    DALVehicleCommands::GetBlueprintInfo info(car), noCar(0xDEAD0001);
    info.Execute();
    noCar.Execute();
    const std::vector<DALBlueprintInfo>& list = info.mList;
    // A car lists all three of its blueprints, used or not, and exactly one of them is marked
    // active.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0].IsActive());
    EXPECT_TRUE(list[1].IsActive());
    EXPECT_EQ(info.ActiveNumber(), 1);
    EXPECT_TRUE(noCar.mList.empty());
    EXPECT_EQ(noCar.ActiveNumber(), 3);

    // One race sets the first flag and the other sets the second, so each of the two counts ends
    // at 1 while the races make 2.
    SetDragStats first(car, 1, true, false, 2.1f, 12.5f, 50.0f, 2.0f);
    first.Execute();
    // Better in one figure and worse in the others: the quarter mile falls from 12.5 to 12.0,
    // while the slower start, the lower trap speed and the missing wheelie must leave the first
    // race's values.
    SetDragStats second(car, 1, false, true, 2.3f, 12.0f, 40.0f, 0.0f);
    second.Execute();
    const FEBlueprintStats& s = Db().GetCustomizationRec(*Db().GetCarRecordByHandle(car))->mStats[1];
    EXPECT_EQ(s.mA, 2);
    EXPECT_EQ(s.mB, 1);
    EXPECT_EQ(s.mC, 1);
    EXPECT_FLOAT_EQ(s.GetValue(0), 2.1f);    // the lesser 60-foot time
    EXPECT_FLOAT_EQ(s.GetValue(1), 12.0f);   // the lesser quarter mile
    EXPECT_FLOAT_EQ(s.GetValue(2), 111.8495f); // 50 m/s in mph
    // Metres are stored as feet: 2 becomes 6.5616.
    EXPECT_FLOAT_EQ(s.GetValue(3), 2.0f * 3.2808f);
    // A blueprint outside 0-2 and a missing car take nothing.
    SetGripStats outside(car, 3, true, false, 1.0f, 2.0f), missing(0xDEAD0001, 0, true, false, 1.0f, 2.0f);
    outside.Execute();
    missing.Execute();
    // Looks at all the blueprints, so a race for blueprint 3 that was moved to another one would
    // be found.
    for (const FEBlueprintStats& b : Db().GetCustomizationRec(*Db().GetCarRecordByHandle(car))->mStats)
        EXPECT_LE(b.mA, 2);
    EXPECT_EQ(Db().GetCustomizationRec(*Db().GetCarRecordByHandle(car))->mStats[0].mA, 0);

    // The summary of that blueprint: its records, a win share, the drag mode's values in their order.
    SetDragStats(car, 1, false, false, 0.0f, 0.0f, 0.0f, 0.0f).Execute();
    // Together with the call above, two races without figures bring the count to 4. The zeros
    // replace no record, and one win in four gives the 25 per cent below.
    SetDragStats(car, 1, false, false, 0.0f, 0.0f, 0.0f, 0.0f).Execute();
    DALVehicleCommands::GetBlueprintSummary summary(car, 1);
    summary.Execute();
    EXPECT_TRUE(summary.IsValid());
    EXPECT_EQ(summary.GetPlayerNumRaces(), 4);
    EXPECT_EQ(summary.GetPlayerNumWins(), 1);
    EXPECT_EQ(summary.GetPlayerNumTotaled(), 1);
    EXPECT_FLOAT_EQ(summary.GetPlayerWinPercentage(), 25.0f);
    EXPECT_FLOAT_EQ(summary.GetPlayerDragFastest60ft(), 2.1f);
    EXPECT_FLOAT_EQ(summary.GetPlayerDragHigestTrapRired(), 111.8495f);
    EXPECT_STREQ(summary.GetPlayerName(), "UNKNOWN PLAYER");
    // Three ways to have nothing to show: no car, a blueprint without races, and a blueprint
    // number past the last. The second still belongs to a real car, so its win share has to cope
    // with a count of 0.
    DALVehicleCommands::GetBlueprintSummary none(0xDEAD0001, 0), empty(car, 0), outside3(car, 3);
    for (DALVehicleCommands::GetBlueprintSummary* s : {&none, &empty, &outside3}) s->Execute();
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(outside3.IsValid());
    EXPECT_EQ(none.GetPlayerNumRaces(), 0);
    EXPECT_FLOAT_EQ(none.GetPhysicsWeight(), 0.0f) << "a missing car computes nothing";
    EXPECT_FLOAT_EQ(empty.GetPlayerWinPercentage(), 0.0f) << "no races";
}

} // namespace

namespace {

// Each mode's command puts its figures in the slots the summary reads, in
// the units the garage shows; a second race keeps only what beats them.
TEST_F(VehicleCommands, EachModesStatisticsLandInTheirOwnSlots) {
    using Run = std::function<void(u32 car, float scale)>;
    // Halving every figure separates the two kinds of record. Values where less is better fall to
    // half, and values where more is better stay as the first race left them.
    const struct {
        const char* mName;
        // The scale multiplies each figure, so one lambda serves for both races.
        Run mRun;
        float mFirst[4];  // after one race with the figures below
        float mSecond[4]; // after a second with the figures halved
    } modes[] = {
        {"grip", [](u32 car, float k) { SetGripStats(car, 0, false, false, 4.0f * k, 9.0f * k).Execute(); },
         {4.0f, 9.0f, 0, 0}, {2.0f, 4.5f, 0, 0}},
        {"drift: drifts in 0, score in 1", [](u32 car, float k) { SetDriftStats(car, 0, false, false, 5000.0f * k, 12.0f * k).Execute(); },
         {12.0f, 5000.0f, 0, 0}, {12.0f, 5000.0f, 0, 0}},
        {"speed: top in 0, average in 1, in mph", [](u32 car, float k) { SetRiredStats(car, 0, false, false, 30.0f * k, 60.0f * k, 8.0f * k, 20.0f * k).Execute(); },
         {60.0f * 2.23699f, 30.0f * 2.23699f, 8.0f, 20.0f}, {60.0f * 2.23699f, 30.0f * 2.23699f, 4.0f, 10.0f}},
        {"drag: trap in mph, wheelie in feet", [](u32 car, float k) { SetDragStats(car, 0, false, false, 2.0f * k, 11.0f * k, 50.0f * k, 3.0f * k).Execute(); },
         {2.0f, 11.0f, 111.8495f, 3.0f * 3.2808f}, {1.0f, 5.5f, 111.8495f, 3.0f * 3.2808f}},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mName);
        // A fresh car for each mode gives empty slots. It is a grip car throughout, so it is the
        // command and not the car's mode that decides which slots are filled.
        const u32 car = Career(0);
        const FEBlueprintStats& s = Db().GetCustomizationRec(*Db().GetCarRecordByHandle(car))->mStats[0];
        m.mRun(car, 1.0f);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.GetValue(i), m.mFirst[i]) << i;
        m.mRun(car, 0.5f);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.GetValue(i), m.mSecond[i]) << i;
        // The race is counted whether or not it beats a record.
        EXPECT_EQ(s.mA, 2);
    }
}

TEST_F(VehicleCommands, BlueprintCommandsAndChangingACarsMode) {
    const u32 car = Career(0);
    FECarCustomizationRecord& custom = *Db().GetCustomizationRec(*Db().GetCarRecordByHandle(car));
    // All three are marked used and blueprint 1 gets a count below, so that the clearing done by
    // the mode change can be seen.
    for (int n = 0; n < 3; ++n) custom.SetBlueprintUsed(n, true);
    custom.SetActiveBlueprint(2);
    custom.mStats[1].mA = 4;

    // The rows run in order on one car. The first makes blueprint 1 active, and the refused ones
    // must leave it so, which is checked after the loop.
    const struct {
        const char* mName;
        std::function<bool()> mRun;
        bool mSuccess;
    } commands[] = {
        {"active 1", [&] { SetActiveBlueprint c(car, 1); c.Execute(); return c.mSuccess; }, true},
        {"active 3 refused", [&] { SetActiveBlueprint c(car, 3); c.Execute(); return c.mSuccess; }, false},
        {"active of a missing car", [] { SetActiveBlueprint c(0xDEAD0001, 0); c.Execute(); return c.mSuccess; }, false},
        {"stock -1 refused", [&] { SetBlueprintToStock c(car, -1); c.Execute(); return c.mSuccess; }, false},
        {"clear 4 refused", [&] { ClearBlueprint c(car, 4); c.Execute(); return c.mSuccess; }, false},
    };
    for (const auto& c : commands) EXPECT_EQ(c.mRun(), c.mSuccess) << c.mName;
    GetActiveBlueprintNumber active(car), none(0xDEAD0001);
    active.Execute();
    none.Execute();
    EXPECT_EQ(active.mNumber, 1);
    EXPECT_EQ(none.mNumber, 3);
    EXPECT_EQ(custom.mStats[1].mA, 4); // the refused commands changed nothing

    ChangeCarMode drag(car, RaceMode::Drag);
    drag.Execute();
    // Read through the reference taken at the start, so the mode change is expected to work on the
    // existing customisation record and not swap in a new one.
    EXPECT_EQ(custom.GetActiveBlueprint(), 0);
    EXPECT_TRUE(custom.IsBlueprintUsed(0));
    EXPECT_FALSE(custom.IsBlueprintUsed(1));
    EXPECT_FALSE(custom.IsBlueprintUsed(2));
    // Changing the mode throws away the blueprints' statistics along with the blueprints: only
    // blueprint 0 is left, active and used.
    EXPECT_EQ(custom.mStats[1].mA, 0);
    EXPECT_EQ(Db().GetCarRecordByHandle(car)->GetMode(), 2);
}

} // namespace

namespace {

TEST_F(KitValues, ASharedBlueprintCostsWhatTheTargetLacksAndAppliesLocked) {
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    FECarRecord* shared = db.CreateNewCarRecord();
    FECarCustomizationRecord* from = db.CreateNewCustomizationRecord();
    ASSERT_TRUE(shared != nullptr && from != nullptr);
    // The same flags that mark a shared car in the removal test. Without them the record is not
    // listed as a shared blueprint.
    shared->mFlags = 0xF0004;
    shared->mCustomization = from->GetHandle();
    // Widebody kit 1 costs 2,000 in this vault, which is where the costs below come from.
    from->mKitType[0] = KIT_TYPE_WIDEBODY;
    from->mKitNumber[0] = 1;

    GetSharedBlueprintCars list(RaceMode::Any);
    list.Execute();
    // The fixture's career car is in the database as well and must not be listed.
    ASSERT_EQ(list.mCars.size(), 1u);
    EXPECT_EQ(list.mCars[0].mHandle, shared->mHandle);

    GetApplySharedBlueprintCost lacking(shared->mHandle, mCar, 1);
    lacking.Execute();
    EXPECT_EQ(lacking.mCost, 2000); // the kit the target lacks
    // Takes no target car, so it prices the whole blueprint whatever a player already owns.
    GetPurchaseBlueprintCost purchase(shared->mHandle);
    purchase.Execute();
    EXPECT_EQ(purchase.mCost, 2000);

    // Each row has one bad argument and two good ones, so every check is shown to refuse by
    // itself.
    const struct {
        const char* mName;
        u32 mShared, mTarget;
        int mBlueprint;
    } refused[] = {{"blueprint 3", shared->mHandle, mCar, 3}, {"no shared car", 0xDEAD0001, mCar, 1},
                   {"no target", shared->mHandle, 0xDEAD0001, 1}};
    for (const auto& r : refused) {
        ApplySharedBlueprintToCar c(r.mShared, r.mTarget, r.mBlueprint);
        c.Execute();
        EXPECT_FALSE(c.mSuccess) << r.mName;
    }
    // The refusals must come before anything is written: the kit has not reached the target's
    // inventory.
    EXPECT_FALSE(mCustom->IsBodykitInInventory(KIT_TYPE_WIDEBODY, 1));

    ApplySharedBlueprintToCar apply(shared->mHandle, mCar, 1);
    apply.Execute();
    EXPECT_TRUE(apply.mSuccess);
    // Applying does three things: it copies the blueprint, locks it, and adds its kit to the
    // target's inventory. The last is what makes the second cost 0.
    EXPECT_TRUE(mCustom->GetBlueprintLocked(1));
    EXPECT_TRUE(mCustom->IsBodykitInInventory(KIT_TYPE_WIDEBODY, 1));
    // Now the kit is owned it adds nothing.
    GetApplySharedBlueprintCost owned(shared->mHandle, mCar, 1);
    owned.Execute();
    EXPECT_EQ(owned.mCost, 0);
}

} // namespace

namespace {

TEST(VehicleStats, BarsWindTunnelColoursAndDisplayHashes) {
    using namespace DALVehicleCommands;
    struct Bar {
        float mValue;
        int mLevel;
        float mFill;
    } bars[] = {{0.5f, 2, 0.005f}, {0.99f, 3, 0.24f}, {1.7f, 3, 0.24f}, {-0.2f, 0, 0.005f}, {0.3f, 1, 0.05f}};
    // The value is held between 0 and 0.99 and cut into quarters: the level is the quarter, the
    // fill what is left over, at least 0.005. So 0.3 is level 1 with 0.05 left, 0.5 is level 2
    // with nothing left and takes the minimum, and 1.7 counts as 0.99, level 3 with 0.24.
    for (const Bar& b : bars) {
        const SliderBar bar = SliderBarOf(b.mValue, 7);
        EXPECT_EQ(bar.mLevel, b.mLevel) << b.mValue;
        EXPECT_NEAR(bar.mFill, b.mFill, 1e-6f) << b.mValue;
        EXPECT_EQ(bar.mLabel, 7u);
    }
    EXPECT_EQ(SliderBarLabel(1, RaceMode::Drag), 0xE6EFE83Cu);
    EXPECT_EQ(SliderBarLabel(1, RaceMode::Any), 0xBDD79F54u) << "any mode counts as grip";
    float first = 0.0f, second = 0.0f;
    WindTunnelTuning(1.5f, first, second);
    EXPECT_FLOAT_EQ(first, 0.9f);
    EXPECT_FLOAT_EQ(second, 0.3f);

    GetLevelColour white(7), level2(2);
    white.Execute();
    level2.Execute();
    EXPECT_EQ(white.mColour.mRed + white.mColour.mGreen + white.mColour.mBlue, 3 * 255);
    EXPECT_EQ(white.mColour.mAlpha, 255);
    EXPECT_EQ(level2.mColour.mGreen, 200);

    GetSlotHashes seat(86), other(200);
    seat.Execute();
    other.Execute();
    EXPECT_EQ(seat.mName, bStringHashUpper("VISUALS_RACING_SEATS"));
    EXPECT_EQ(seat.mText, 0x4565FF91u);
    EXPECT_EQ(other.mName, bStringHashUpper("VISUALS_BODY_KIT"));
    EXPECT_EQ(other.mText, 0xBC9E5F3Fu);

    struct Mode {
        int mMode;
        u32 mIcon, mCustomize, mText;
    } modes[] = {{3, bStringHashUpper("MODE_ICON_RIRED"), bStringHashUpper("MODE_ICON_RIRED_CUSTOMIZE"), 0xA43F4555},
                 {-1, bStringHashUpper("NOCARS_ICONS"), bStringHashUpper("NOCARS_ICONS"), 0x76995CCC},
                 {9, bStringHashUpper("NOCARS_ICONS"), 0, 0x003DF25C}};
    // The two modes outside the range differ: -1 has the no-cars icon for customising too, while 9
    // has no such icon and gives 0.
    for (const Mode& m : modes) {
        GetModeHashes h(m.mMode);
        h.Execute();
        EXPECT_EQ(h.mIcon, m.mIcon) << m.mMode;
        EXPECT_EQ(h.mCustomizeIcon, m.mCustomize) << m.mMode;
        EXPECT_EQ(h.mText, m.mText) << m.mMode;
    }
}

TEST_F(VehicleCommands, DetuningIsTheCeilingOfTheBlueprintsNegativeDelta) {
    const u32 car = Career(0);
    FECarCustomizationRecord* custom = Db().GetCustomizationRec(*Db().GetCarRecordByHandle(car));
    // The result is the delta times -100, rounded up: 0.125 gives -12.5 and so -12, not -13. The
    // float nearest to 0.1 is slightly more than 0.1, so in double precision the last case would
    // round up to 11; the expected 10 needs the product rounded to float first.
    for (const auto& [delta, detuning] : {std::pair{0.25f, -25}, std::pair{0.125f, -12}, std::pair{-0.1f, 10}}) {
        custom->mPerformanceDelta[1] = delta;
        DALVehicleCommands::GetPerformanceDetuning d(car, 1);
        d.Execute();
        EXPECT_EQ(d.mDetuning, detuning) << delta;
    }
    DALVehicleCommands::ResetPerformanceDetuning(car, 1).Execute();
    EXPECT_EQ(custom->mPerformanceDelta[1], 0.0f);
    DALVehicleCommands::GetPerformanceDetuning missing(0xDEAD0001, 1), outside(car, 3);
    // Blueprint 1 would now give -50, so the zeros below show that neither the missing car nor
    // blueprint 3 ends up reading it.
    custom->mPerformanceDelta[1] = 0.5f;
    missing.Execute();
    outside.Execute();
    EXPECT_EQ(missing.mDetuning, 0);
    EXPECT_EQ(outside.mDetuning, 0);
    DALVehicleCommands::GetCarStats none(0xDEAD0001);
    none.Execute();
    EXPECT_EQ(none.mHorsepower, 0.0f) << "a missing car leaves the figures as constructed";
}

} // namespace
