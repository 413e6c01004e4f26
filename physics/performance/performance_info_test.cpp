/*
 * Writes a small attribute pack in memory, loads it and checks the rating code against results
 * that can be worked out by hand. The fixture adds three cars, two player vehicles, ranges for two
 * types, one set of tier boundaries and two weight lists, and then lets Init build its tables from
 * them. The tests follow a figure through the stages of the code: figure to level, level to tier
 * or composite, correction by measured figures, bias, and the blend that meets a request. The last
 * test needs no database, because it reads fixed names and mappings.
 */
#include "physics/performance/performance_info.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace PerformanceInfoTests {

namespace {

namespace Info = Physics::Info;
using kltools::AttribEntrySpec;

// Copies the elements as raw memory, so T must be a plain record whose layout in memory is the
// layout the database holds.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!values.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}

class Ratings : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::VaultWriter w("db");
        // The byte sizes here agree with the element sizes passed to ArrayOf further down; change
        // both together.
        w.AddDatabase(5, {{"float", 4},
                          {"PerformanceRange", 12},
                          {"PerformanceWeight", 12},
                          {"Attrib::RefSpec", 12},
                          {"PerformanceValue", 8},
                          {"UCrc32", 4},
                          {"Attrib::StringKey", 8}});
        kltools::AddVehicleClasses(w);
        // The car's stock and high-end vehicles measured at 20 s and 10 s to
        // 100 mph, with level biases 0.1 and 0.3; a plain car measured nowhere.
        const kltools::VehicleSpec sample = kltools::SampleVehicleSpec();
        auto car = [&](const char* name, float measured, float bias) {
            kltools::VehicleSpec desc = sample;
            desc.mName = name;
            kltools::AttribCollectionSpec c = kltools::VehicleCollectionSpec(desc);
            if (measured > 0.0f) {
                // The second figure is derived so that the two cars differ in type 10 as well: 330
                // - 9 * 20 = 150 for stock_car and 330 - 9 * 10 = 240 for high_car. A car with
                // measured 0 skips both arrays.
                c.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::MeasuredPerformance,
                                                              stringhash32("PerformanceValue"), 8, 2,
                                                              Bytes(std::vector<Info::PerformanceValue>{{0, measured}, {10, 330.0f - 9.0f * measured}})));
                // The bias names type 0 alone, so the levels of type 10 stay unbiased.
                c.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::PerformanceBias,
                                                              stringhash32("PerformanceValue"), 8, 1,
                                                              Bytes(std::vector<Info::PerformanceValue>{{0, bias}})));
            }
            w.AddCollection(c);
        };
        car("stock_car", 20.0f, 0.1f);
        car("high_car", 10.0f, 0.3f);
        car("plain_car", 0.0f, 0.0f);
        // The order in a list matters: the car itself, then its stock and its high-end vehicle for
        // blueprint 0. "measured" is its own stock car, and "plain" has the same car at both ends.
        for (auto [name, list] : {std::pair{"measured", std::vector<const char*>{"stock_car", "stock_car", "high_car"}},
                                  std::pair{"plain", std::vector<const char*>{"plain_car", "plain_car", "plain_car"}}}) {
            kltools::PVehicleSpec pv = kltools::SamplePVehicleSpec();
            pv.mName = name;
            pv.mVehicle = list[0];
            kltools::AttribCollectionSpec c = kltools::PVehicleCollectionSpec(pv);
            std::vector<uint8_t> refs;
            for (const char* v : list) {
                const std::vector<uint8_t> r = AttribTest::RefSpecBytes(Attrib::Gen::kVehicleClass, stringhash32(v));
                refs.insert(refs.end(), r.begin(), r.end());
            }
            // The entry for the vehicle key is replaced in place, so the collection does not end
            // up with two entries under one key.
            for (AttribEntrySpec& e : c.mEntries)
                if (e.mKey == Attrib::Gen::PVehicleKeys::vehicle)
                    e = AttribEntrySpec::ArrayOf(e.mKey, e.mType, 12, 3, refs);
            w.AddCollection(c);
        }
        kltools::AttribClassSpec stats;
        stats.mKey = Info::kPerformanceStatsClass;
        stats.mLayoutSize = 4;
        w.AddClass(stats);
        for (u32 cls : {Info::kPerformanceTiersClass, Info::kMeritFunctionsClass}) {
            kltools::AttribClassSpec c;
            c.mKey = cls;
            w.AddClass(c);
        }
        kltools::AttribCollectionSpec grip;
        grip.mKey = stringhash32("grip_ranges"), grip.mClass = Info::kPerformanceStatsClass;
        grip.mLayout = Bytes(std::vector<u32>{0});
        // Type 0 runs from 10 to 20 and type 10 from 100 to 200. The level test relies on type 5
        // and blueprint 1 having no range.
        const std::vector<Info::PerformanceRangeRecord> ranges = {{0, 10.0f, 20.0f}, {10, 100.0f, 200.0f}};
        grip.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::performanceRanges,
                                                         stringhash32("PerformanceRange"), 12, 2, Bytes(ranges)));
        w.AddCollection(grip);
        kltools::AttribCollectionSpec tiers;
        tiers.mKey = Info::kTierCollections[0], tiers.mClass = Info::kPerformanceTiersClass;
        // Two boundaries divide the levels into three tiers.
        tiers.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::TierBoundaries, stringhash32("float"),
                                                          4, 2, Bytes(std::vector<float>{0.4f, 0.7f})));
        w.AddCollection(tiers);
        kltools::AttribCollectionSpec merit;
        merit.mKey = Info::kMeritCollections[0], merit.mClass = Info::kMeritFunctionsClass;
        // A 1 in the second field makes the composite use 1 minus the level. Both weights are 0
        // here, to exercise a sum that cannot be divided by.
        const std::vector<Info::PerformanceWeight> weights = {{0, 0, {}, 0.0f}, {10, 1, {}, 0.0f}};
        merit.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::PerformanceWeights,
                                                          stringhash32("PerformanceWeight"), 12, 2, Bytes(weights)));
        w.AddCollection(merit);
        // Copying merit keeps its class; the key and the weights are then replaced, giving a
        // second list whose weights sum to 4.
        kltools::AttribCollectionSpec drift = merit;
        drift.mKey = Info::kMeritCollections[1];
        const std::vector<Info::PerformanceWeight> some = {{0, 0, {}, 1.0f}, {10, 1, {}, 3.0f}};
        drift.mEntries[0] = AttribEntrySpec::ArrayOf(Info::PerformanceKeys::PerformanceWeights,
                                                     stringhash32("PerformanceWeight"), 12, 2, Bytes(some));
        w.AddCollection(drift);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // A failed assertion leaves SetUp before Init runs, and the test body is skipped.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        Info::Init();
    }
    void TearDown() override {
        // The pack goes before the base fixture is torn down, in the reverse order of SetUp.
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(Ratings, LevelsFollowTheRangeAndItsDirectionUnclamped) {
    ASSERT_TRUE(Info::IsInitialized());
    // (20 - 12) / (20 - 10) = 0.8. The same rule gives (20 - 25) / 10 = -0.5 for 25, so a figure
    // outside the range yields a level outside 0 to 1.
    EXPECT_FLOAT_EQ(Info::GetPerformanceLevelFromAbsolute(12.0f, 0, 0), 0.8f) << "lower is better";
    EXPECT_FLOAT_EQ(Info::GetPerformanceLevelFromAbsolute(25.0f, 0, 0), -0.5f);
    EXPECT_FLOAT_EQ(Info::GetPerformanceLevelFromAbsolute(150.0f, 10, 0), 0.5f) << "higher is better";
    // No range for the pair: level 0, not a division by zero.
    EXPECT_EQ(Info::GetPerformanceLevelFromAbsolute(12.0f, 0, 1), 0.0f);
    EXPECT_EQ(Info::GetPerformanceLevelFromAbsolute(12.0f, 5, 0), 0.0f);
}

TEST_F(Ratings, TiersWalkTheBlueprintsThresholdsAndThirdsForOtherTypes) {
    struct Case {
        float level;
        u32 type;
        int tier;
    };
    // A level equal to a threshold belongs to the tier above it, as 0.4 and 0.7 show. Type 36 is
    // the own type of blueprint 0; type 10 goes by thirds, where 0.2 is tier 0 and 0.5 is tier 1.
    // Levels beyond either end still land in tier 0 or 2.
    const Case cases[] = {{0.39f, 36, 0}, {0.4f, 36, 1}, {0.69f, 36, 1}, {0.7f, 36, 2}, {5.0f, 36, 2},
                          {0.5f, 10, 1},  {1.2f, 10, 2}, {-1.0f, 10, 0}, {0.2f, 10, 0}};
    for (const Case& c : cases) EXPECT_EQ(Info::TierOfLevel(c.level, c.type, 0), c.tier) << c.level << " " << c.type;
}

TEST_F(Ratings, CompositesWeighTheirLevels) {
    Info::PerformanceLevels levels;
    levels.mLevels[0] = 0.5f;
    levels.mLevels[10] = 0.2f;
    // Type 10 enters as 1 - 0.2 = 0.8 with weight 3, so the result is 2.9 / 4 = 0.725.
    EXPECT_FLOAT_EQ(Info::ComputeComplexPerformance(37, levels), (0.5f + 3.0f * 0.8f) / 4.0f) << "type 10 inverted";
    EXPECT_EQ(Info::ComputeComplexPerformance(36, levels), 0.0f) << "weights summing to 0";
    // Composites are types 36 to 46; the numbers just outside give 0.
    EXPECT_EQ(Info::ComputeComplexPerformance(35, levels), 0.0f);
    EXPECT_EQ(Info::ComputeComplexPerformance(47, levels), 0.0f);
}

TEST_F(Ratings, MeasuredFiguresReplaceTheAnalyticOnesAndBiasFollowsThePlaceBetweenTheEnds) {
    const Attrib::Gen::pvehicle measured(stringhash32("measured"), 0), plain(stringhash32("plain"), 0);
    ASSERT_TRUE(measured.IsValid());
    // The car is its stock vehicle: the stock figure exactly.
    const Info::CorrectedPerformance stock(measured, 0);
    EXPECT_EQ(stock.mStats.mFigures[0], 20.0f);
    EXPECT_EQ(stock.mHighReference.mStats.mFigures[0], 10.0f);
    EXPECT_EQ(stock.mLevels.mLevels[0], 0.0f) << "range {10, 20}, lower is better";
    EXPECT_EQ(stock.mHighReference.mLevels.mLevels[0], 1.0f);
    // Nothing measured: the analytic figures of the car.
    const Info::CorrectedPerformance analytic(plain, 0);
    Info::AbsolutePerformanceStats own;
    own.Fetch(Attrib::Gen::vehicle(plain.vehicle(0), 0));
    // Shows that Fetch filled the record, so the loop below does not merely compare zeros with
    // zeros.
    EXPECT_GT(own.mFigures[34], 0.0f);
    for (u32 t = 0; t < Physics::kNumAbsoluteTypes; ++t) EXPECT_EQ(analytic.mStats.mFigures[t], own.mFigures[t]) << t;
    // Halfway between the reference levels, biases 0.1 and 0.3 lift it by 0.2.
    Info::CorrectedPerformance halfway = stock;
    const float low = stock.mStockReference.mLevels.mLevels[0], high = stock.mHighReference.mLevels.mLevels[0];
    // With equal ends there would be no place between them to derive a bias from.
    ASSERT_NE(low, high);
    halfway.mLevels.mLevels[0] = 0.5f * (low + high);
    const Info::BiasedCorrectedPerformance biased(halfway, measured);
    // Halfway between the ends the bias is 0.1 + 0.5 * (0.3 - 0.1) = 0.2, which takes the level
    // from 0.5 to 0.7. The ends receive their own biases and become 0.1 and 1.3.
    EXPECT_FLOAT_EQ(biased.mLevels.mLevels[0], 0.5f * (low + high) + 0.2f);
    EXPECT_FLOAT_EQ(biased.mStockReference.mLevels.mLevels[0], low + 0.1f);
    EXPECT_FLOAT_EQ(biased.mHighReference.mLevels.mLevels[0], high + 0.3f);
}

TEST_F(Ratings, BlendingToMatchPlacesARequestBetweenTheEnds) {
    const Attrib::Gen::pvehicle measured(stringhash32("measured"), 0), plain(stringhash32("plain"), 0);
    const Info::CorrectedPerformance cp(measured, 0);
    // Top speeds 150 and 240 mph on the range {100, 200}: levels 0.5 and 1.4.
    const float low = cp.mStockReference.mLevels.mLevels[10], high = cp.mHighReference.mLevels.mLevels[10];
    EXPECT_FLOAT_EQ(low, 0.5f);
    EXPECT_FLOAT_EQ(high, 1.4f);
    // The blend is the request's place between the ends: level 0.95 gives (0.95 - 0.5) / (1.4 -
    // 0.5) = 0.5.
    for (auto [level, t] : {std::pair{low, 0.0f}, {high, 1.0f}, {0.5f * (low + high), 0.5f}})
        EXPECT_NEAR(Info::GetPerformanceBlendingToMatch(measured, {10, true, level}, 0), t, 1e-5f) << level;
    // With the flag false the value is a figure and is turned into a level first: 195 on the range
    // 100 to 200 is 0.95, the midpoint again.
    EXPECT_NEAR(Info::GetPerformanceBlendingToMatch(measured, {10, false, 195.0f}, 0), 0.5f, 1e-5f) << "a figure";
    EXPECT_EQ(Info::GetPerformanceBlendingToMatch(plain, {0, true, 0.3f}, 0), 0.0f) << "equal ends";
}

TEST(RatingNames, TypesAreKnownByNumber) {
    EXPECT_STREQ(Physics::GetNameForPerformanceType(47), "UNKNOWN");
    EXPECT_STREQ(Physics::GetNameForPerformanceType(16), "DRAG");
    EXPECT_STREQ(Physics::GetNameForPerformanceType(38), "DRAG");
    EXPECT_STREQ(Physics::GetNameForPerformanceType(46), "STABILITY");
    // Blueprint 3 maps to 40, not to the next number after 38, and a blueprint outside the known
    // ones falls back to 36.
    for (auto [bp, type] : {std::pair{0, 36u}, {1, 37u}, {2, 38u}, {3, 40u}, {7, 36u}})
        EXPECT_EQ(Info::GetPerformanceTypeAssociatedWithBluePrintType(bp), type);
}

} // namespace

} // namespace PerformanceInfoTests
