/*
 * Each fixture test builds a small vault pack in memory, loads it, runs one upgrade stage on it
 * and compares the result with values worked out by hand. Load writes a stock and a high-end
 * vehicle, two parts and two sliders. A part leads through its physics collection to a shared
 * upgrade set, and a slider leads through a tuning target to a vehicle attribute. Load has to run
 * before a test looks up a collection, because the keys resolve against the pack held in mPack.
 * The last test needs no pack and checks plain arithmetic.
 */
#include "physics/performance/upgrades.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace UpgradesTests {

namespace {

namespace Up = Refactor::Physics::Upgrades;
using Attrib::Gen::AxlePair;
using Attrib::Gen::vehicle;
using kltools::AttribEntrySpec;

// The first three are array attributes written as separate entries, while MASS sits at a fixed
// offset in the vehicle layout. Between them the tests cover both kinds of storage.
constexpr u32 kFloats = stringhash32("TEST_FLOATS");
constexpr u32 kInts = stringhash32("TEST_INTS");
constexpr u32 kPairs = stringhash32("TEST_PAIRS");
constexpr u32 kMassKey = stringhash32("MASS");
constexpr u32 kStock = stringhash32("stock"), kHigh = stringhash32("high");
constexpr u32 kPartA = stringhash32("part_a"), kPartB = stringhash32("part_b");
constexpr u32 kPhysicsA = stringhash32("physics_a"), kPhysicsB = stringhash32("physics_b");
constexpr u32 kSet = stringhash32("floats_set");
constexpr u32 kVehicle = Attrib::Gen::kVehicleClass;
constexpr u32 kTargetClass = stringhash32("physics_tuning");
constexpr u32 kSliderFloats = stringhash32("slider_floats"), kSliderInts = stringhash32("slider_ints");

// Takes the raw memory image of the values, so T must be trivially copyable. The empty check
// matters because data() of an empty vector may be null, which memcpy does not accept even for
// zero bytes.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}

Attrib::Definition ArrayDef(u32 key, u32 type, u16 size) {
    Attrib::Definition d{};
    d.mKey = key, d.mType = type, d.mSize = size, d.mFlags = Attrib::kDefArray;
    return d;
}

// The element count comes from the byte count: 12 bytes at size 4 make 3 elements. The size must
// therefore match the element type, and the count must fit in 16 bits.
AttribEntrySpec Array(u32 key, u32 type, const std::vector<uint8_t>& bytes, uint16_t size) {
    return AttribEntrySpec::ArrayOf(key, type, size, uint16_t(bytes.size() / size), bytes);
}

Up::PhysicsUpgrade UpgradeOf(u32 attribute, float power) {
    Up::PhysicsUpgrade u{};
    u.mTargetClass = kVehicle, u.mTargetAttribute = attribute, u.mMember = -1, u.mPower = power;
    return u;
}

// Tests fill this by position: floats, ints, pairs, mass. An empty float or pair list leaves that
// attribute out of the record, while an empty int list still writes an entry of length 0.
struct VehicleData {
    std::vector<float> mFloats;
    std::vector<s32> mInts;
    std::vector<AxlePair> mPairs;
    float mMass = 0.0f;
};

class Upgrades : public AttribTest::Fixture {
protected:
    // The pack is released before the base fixture tears down. Left to the destructor, it would go
    // only after that teardown had finished.
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }

    // Stock and high-end vehicles, two parts whose physics give power p each
    // to the floats, and the first part's value modifier.
    void Load(const VehicleData& stock, const VehicleData& high, float power = 0.7f,
              Up::PhysicsValueModifier modifier = {}) {
        kltools::VaultWriter w("db");
        // The sizes here have to agree with the element sizes given to the entries below, for
        // example 12 for a reference and 20 for an upgrade.
        w.AddDatabase(5, {{"float", 4},
                          {"int", 4},
                          {"AxlePair", 8},
                          {"Attrib::RefSpec", 12},
                          {"UpgradeDescription", 16},
                          {"PhysicsUpgrade", 20},
                          {"PhysicsValueModifier", 32},
                          {"PhysicsTuningDescription", 16}});
        kltools::AttribClassSpec car;
        car.mKey = kVehicle;
        car.mLayoutSize = sizeof(Attrib::Gen::VehicleLayout);
        car.mDefinitions = {ArrayDef(kFloats, Up::kFloatType, 4), ArrayDef(kInts, Up::kIntType, 4),
                            ArrayDef(kPairs, Up::kAxlePairType, 8),
                            AttribTest::Def(kMassKey, Up::kFloatType, u16(offsetof(Attrib::Gen::VehicleLayout, MASS)),
                                            4, Attrib::kDefInLayout)};
        w.AddClass(car);
        kltools::AttribClassSpec target;
        target.mKey = kTargetClass;
        target.mLayoutSize = sizeof(Up::TuningTargetLayout);
        w.AddClass(target);
        // These classes get a key but neither definitions nor a layout; their collections carry
        // the type and size in each entry.
        for (u32 cls : {Up::kCarPartClass, Up::kPartPhysicsClass, Up::kPhysicsUpgradeSetClass, Up::kTuningSliderClass}) {
            kltools::AttribClassSpec c;
            c.mKey = cls;
            w.AddClass(c);
        }
        auto addVehicle = [&](u32 key, const VehicleData& d) {
            kltools::AttribCollectionSpec c;
            c.mKey = key, c.mClass = kVehicle;
            c.mLayout.resize(sizeof(Attrib::Gen::VehicleLayout));
            std::memcpy(c.mLayout.data() + offsetof(Attrib::Gen::VehicleLayout, MASS), &d.mMass, 4);
            if (!d.mFloats.empty()) c.mEntries.push_back(Array(kFloats, Up::kFloatType, Bytes(d.mFloats), 4));
            // Written even when empty, so that the attribute exists with zero elements. The slider
            // test relies on this for its target of length 0.
            c.mEntries.push_back(AttribEntrySpec::ArrayOf(kInts, Up::kIntType, 4, uint16_t(d.mInts.size()), Bytes(d.mInts)));
            if (!d.mPairs.empty()) c.mEntries.push_back(Array(kPairs, Up::kAxlePairType, Bytes(d.mPairs), 8));
            w.AddCollection(c);
        };
        addVehicle(kStock, stock);
        addVehicle(kHigh, high);
        for (auto [part, physics] : {std::pair{kPartA, kPhysicsA}, std::pair{kPartB, kPhysicsB}}) {
            kltools::AttribCollectionSpec c;
            c.mKey = part, c.mClass = Up::kCarPartClass;
            // One physics reference per part, so kit number 0 is the only one that finds anything.
            c.mEntries.push_back(Array(Up::Keys::physics, Up::kRefSpecType,
                                       AttribTest::RefSpecBytes(Up::kPartPhysicsClass, physics), 12));
            w.AddCollection(c);
            kltools::AttribCollectionSpec p;
            p.mKey = physics, p.mClass = Up::kPartPhysicsClass;
            // Both physics collections name the same set, so fitting both parts adds two powers to
            // one map entry instead of making two entries.
            const Up::UpgradeDescription desc{{Up::kPhysicsUpgradeSetClass, kSet, 0}, 1.0f};
            p.mEntries.push_back(Array(Up::Keys::UpgradeDescriptions, stringhash32("UpgradeDescription"),
                                       Bytes(std::vector{desc}), 16));
            // Only the first part can carry a modifier, and one whose target class is 0 is left
            // out of the pack.
            if (physics == kPhysicsA && modifier.mTargetClass != 0)
                p.mEntries.push_back(Array(Up::Keys::ValueModifiers, stringhash32("PhysicsValueModifier"),
                                           Bytes(std::vector{modifier}), 32));
            w.AddCollection(p);
        }
        kltools::AttribCollectionSpec set;
        set.mKey = kSet, set.mClass = Up::kPhysicsUpgradeSetClass;
        set.mEntries.push_back(Array(Up::Keys::PhysicsUpgrades, stringhash32("PhysicsUpgrade"),
                                     Bytes(std::vector{UpgradeOf(kFloats, power)}), 20));
        w.AddCollection(set);
        // One slider per attribute, 80 % at -1 and 120 % at +1.
        for (auto [slider, attribute] : {std::pair{kSliderFloats, kFloats}, std::pair{kSliderInts, kInts}}) {
            kltools::AttribCollectionSpec t;
            // The target's key is the slider's key plus one. The reference in the slider's tuning
            // description below must be formed the same way, or the slider leads nowhere.
            t.mKey = slider + 1, t.mClass = kTargetClass;
            const Up::TuningTargetLayout layout{0, 80.0f, 0, {}, 120.0f, kVehicle, attribute};
            t.mLayout = Bytes(std::vector{layout});
            w.AddCollection(t);
            kltools::AttribCollectionSpec c;
            c.mKey = slider, c.mClass = Up::kTuningSliderClass;
            const Up::PhysicsTuningDescription d{{kTargetClass, slider + 1, 0}, 1, {}};
            c.mEntries.push_back(Array(Up::Keys::tunings, stringhash32("PhysicsTuningDescription"),
                                       Bytes(std::vector{d}), 16));
            w.AddCollection(c);
        }
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // ASSERT_NE leaves the function with a plain return, so Load has to stay void.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }

    static std::vector<float> Floats(const vehicle& v) {
        std::vector<float> out;
        const Attrib::Attribute a = v.Get(kFloats);
        for (unsigned i = 0; i < a.GetLength(); ++i) out.push_back(a.Get<float>(i));
        return out;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(Upgrades, NoPartGivesTheStockValuesAsADynamicCopy) {
    Load({{1, 2, 3}, {5}, {{1, 2}}, 1000}, {{10, 20, 30}, {8}, {{3, 4}}, 900});
    const vehicle stock(kStock, 0), high(kHigh, 0);
    Up::UpgradeMap none;
    Up::GetUpgradeMapFromUpgradeParts(Up::UpgradePartsMap{}, none.mPowers, 0.0f);
    EXPECT_TRUE(none.mPowers.empty());
    const vehicle built(Up::Upgrade(stock, high, none), 0);
    ASSERT_TRUE(built.IsValid());
    EXPECT_TRUE(built.IsDynamic());
    EXPECT_NE(built.GetCollection(), kStock);
    EXPECT_EQ(Floats(built), (std::vector<float>{1, 2, 3}));
    // The copy owns its values: nothing is read through the vault's record.
    EXPECT_EQ(built.Get(kFloats).GetCollection(), built.GetConstCollection());
    // MASS has no power in the map, so it keeps the stock 1000 and takes nothing from the high
    // end's 900.
    EXPECT_EQ(built.GetLayout().MASS, 1000.0f);
}

TEST_F(Upgrades, PowerBlendsEachMappedAttributeAndItsLength) {
    Load({{1, 2, 3, 4}, {5}, {}, 0}, {{10, 20}, {8}, {}, 0});
    const vehicle stock(kStock, 0), high(kHigh, 0);
    struct Case {
        float t;
        std::vector<float> floats;
        s32 integer;
    };
    // At 0.5 the floats go 1 to 10 = 5.5 and 2 to 20 = 11, and the integer 5 to 8 gives 6.5, cut
    // to 6. At 1 the length is the high end's, so the stock's third and fourth elements are gone.
    const Case cases[] = {
        {0.0f, {1, 2, 3, 4}, 5},
        {1.0f, {10, 20}, 8},
        // 4 and 2 elements at 0.5 give 3: two blended, the third the stock's.
        {0.5f, {5.5f, 11, 3}, 6},
    };
    for (const Case& c : cases) {
        Up::UpgradeMap map;
        // The blend amount is the mapped value; the power inside the key is 0 in each case and has
        // no part in the result.
        map.mPowers[UpgradeOf(kFloats, 0)] = c.t;
        map.mPowers[UpgradeOf(kInts, 0)] = c.t;
        const vehicle built(Up::Upgrade(stock, high, map), 0);
        EXPECT_EQ(Floats(built), c.floats) << c.t;
        EXPECT_EQ(built.Get(kInts).Get<s32>(0), c.integer) << c.t << ": integers truncate toward zero";
    }
}

TEST_F(Upgrades, BlendOfInstancesAtTheEndsIsThatInstanceAndTakesTheLongerTail) {
    Load({{10, 20}, {}, {{1, 1}}, 0}, {{30, 40, 50, 60}, {}, {{3, 5}}, 0});
    const Attrib::Instance low(Attrib::FindCollection(kVehicle, kStock)), high(Attrib::FindCollection(kVehicle, kHigh));
    EXPECT_EQ(Up::Blend(low, high, 0.0f).GetConstCollection(), low.GetConstCollection());
    EXPECT_EQ(Up::Blend(low, high, 1.0f).GetConstCollection(), high.GetConstCollection());
    // The temporary instance lives until the end of this declaration, so mid is attached to the
    // blended collection before the temporary goes.
    const vehicle mid(Up::Blend(low, high, 0.5f).GetConstCollection(), 0);
    EXPECT_TRUE(mid.IsDynamic());
    // 2 low and 4 high at 0.5: three elements, the third from the high end.
    EXPECT_EQ(Floats(mid), (std::vector<float>{20, 30, 50}));
    // Front runs from 1 to 3 and Rear from 1 to 5. The different high ends show that each member
    // is blended with its own counterpart.
    const AxlePair p = mid.Get(kPairs).Get<AxlePair>(0);
    EXPECT_EQ(p.Front, 2.0f);
    EXPECT_EQ(p.Rear, 3.0f);
}

TEST_F(Upgrades, PartPowersSumClampAndLeanTowardTheHighEndOnTheDragBlueprint) {
    Load({{0}, {}, {}, 0}, {{1}, {}, {}, 0}, 0.7f);
    Up::UpgradePowerMap map;
    Up::GetUpgradeMapFromUpgradeParts({{kPartA, 0}, {kPartB, 0}}, map, 0.0f);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second, 1.0f) << "0.7 + 0.7 clamps to 1";
    // A kit number beyond the part's physics list is skipped.
    Up::GetUpgradeMapFromUpgradeParts({{kPartA, 1}}, map, 0.0f);
    EXPECT_TRUE(map.empty());

    // The first pack is released by hand because Load constructs the new one before the assignment
    // would drop the old, and both use the same keys.
    mPack.reset();
    Load({{0}, {}, {}, 0}, {{1}, {}, {}, 0}, 0.25f);
    Up::GetUpgradeMapFromUpgradeParts({{kPartA, 0}, {kPartB, 0}}, map, Up::BlueprintBias(2));
    ASSERT_EQ(map.size(), 1u);
    // The powers sum to 0.25 + 0.25 = 0.5. Raising that to 0.46 gives about 0.727, nearer the high
    // end; with the bias of blueprint 0 the sum stays 0.5.
    EXPECT_FLOAT_EQ(map.begin()->second, std::pow(0.5f, 0.46f));
    Up::GetUpgradeMapFromUpgradeParts({{kPartA, 0}, {kPartB, 0}}, map, Up::BlueprintBias(0));
    EXPECT_EQ(map.begin()->second, 0.5f);
}

TEST_F(Upgrades, AMultiplyByZeroModifierZeroesElementZero) {
    Up::PhysicsValueModifier m{};
    // Operation 2 multiplies. A value of 0 has to count as a real factor and not as an absent one:
    // 4 becomes 0, while element 1 keeps its 5.
    m.mTargetClass = kVehicle, m.mTargetAttribute = kFloats, m.mOperation = 2, m.mValue = 0.0f;
    Load({{4, 5}, {}, {}, 0}, {{4, 5}, {}, {}, 0}, 0.0f, m);
    vehicle car(kStock, 0);
    // Takes the physics key, not the part key. The car is passed by reference and changes from the
    // vault's record to a dynamic copy in place.
    Up::ModifyValues(car, kPhysicsA);
    EXPECT_TRUE(car.IsDynamic());
    EXPECT_EQ(Floats(car), (std::vector<float>{0, 5}));
    EXPECT_EQ(Floats(vehicle(kStock, 0)), (std::vector<float>{4, 5})) << "the vault's record is untouched";
}

TEST_F(Upgrades, SlidersScaleWhatTheyNameAndAnEmptyTargetStaysEmpty) {
    Load({{10, 20}, {}, {}, 0}, {{10, 20}, {}, {}, 0});
    // Only the first element spells out its type; the braced ones after it convert to the same
    // pair.
    for (auto [position, expect] : {std::pair{1.0f, 12.0f}, {-1.0f, 8.0f}, {0.0f, 10.0f}}) {
        const vehicle tuned(Up::Tune(vehicle(kStock, 0), Up::SliderValues{{kSliderFloats, position}, {kSliderInts, 1.0f}}), 0);
        ASSERT_TRUE(tuned.IsDynamic());
        ASSERT_EQ(Floats(tuned).size(), 2u);
        EXPECT_FLOAT_EQ(Floats(tuned)[0], expect) << position;
        EXPECT_FLOAT_EQ(Floats(tuned)[1], 2.0f * expect) << position;
        EXPECT_EQ(tuned.Get(kInts).GetLength(), 0u) << "a target of length 0 is not tuned";
    }
    // Tuning a dynamic car writes into it: twice is twice.
    vehicle car(kStock, 0);
    // The first call copies the stock record and takes 10 to 12. The second receives a dynamic
    // car, so it keeps the same collection and takes 12 to 14.4.
    car = vehicle(Up::Tune(car, Up::SliderValues{{kSliderFloats, 1.0f}}), 0);
    const vehicle again(Up::Tune(car, Up::SliderValues{{kSliderFloats, 1.0f}}), 0);
    EXPECT_EQ(again.GetCollection(), car.GetCollection());
    ASSERT_EQ(Floats(again).size(), 2u);
    EXPECT_FLOAT_EQ(Floats(again)[0], 14.4f);
}

TEST(UpgradeFigures, TuningFactorsAndSmoothClamp) {
    struct Case {
        float position, factor;
    };
    // Position 0.5 lies halfway between 100 % and 120 %, hence 1.1. Position 3 is out of range and
    // gives the same factor as 1.
    for (const Case& c : {Case{1.0f, 1.2f}, Case{-1.0f, 0.8f}, Case{0.0f, 1.0f}, Case{0.5f, 1.1f}, Case{3.0f, 1.2f}})
        EXPECT_FLOAT_EQ(Up::TuningFactor(c.position, 80.0f, 120.0f), c.factor) << c.position;
    EXPECT_EQ(Refactor::SmoothClamp(0.0f), 0.0f);
    // At 1 the exponent is 1 + 1 + 1 = 3, and 1 - e^-3 is about 0.9502.
    EXPECT_NEAR(Refactor::SmoothClamp(1.0f), 0.950f, 0.0005f);
    int low = 0, high = 0;
    // Types 0 to 3 each have their own pair of entries, and the unknown type 9 falls back to the
    // pair of type 0.
    for (auto [bp, l, h] : {std::tuple{0, 1, 2}, {1, 3, 4}, {2, 5, 6}, {3, 7, 8}, {9, 1, 2}}) {
        Up::GetBlendingExtrema(bp, low, high);
        EXPECT_EQ(low, l);
        EXPECT_EQ(high, h);
    }
}

} // namespace

} // namespace UpgradesTests
