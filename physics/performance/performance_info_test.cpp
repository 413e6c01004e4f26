#include "physics/performance/performance_info.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

namespace Info = Physics::Info;
using kltools::AttribEntrySpec;

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}

class Ratings : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::VaultWriter w("db");
        w.AddDatabase(3, {{"float", 4}, {"PerformanceRange", 12}, {"PerformanceWeight", 12}});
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
        const std::vector<Info::PerformanceRangeRecord> ranges = {{0, 10.0f, 20.0f}, {10, 100.0f, 200.0f}};
        grip.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::performanceRanges,
                                                         stringhash32("PerformanceRange"), 12, 2, Bytes(ranges)));
        w.AddCollection(grip);
        kltools::AttribCollectionSpec tiers;
        tiers.mKey = Info::kTierCollections[0], tiers.mClass = Info::kPerformanceTiersClass;
        tiers.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::TierBoundaries, stringhash32("float"),
                                                          4, 2, Bytes(std::vector<float>{0.4f, 0.7f})));
        w.AddCollection(tiers);
        kltools::AttribCollectionSpec merit;
        merit.mKey = Info::kMeritCollections[0], merit.mClass = Info::kMeritFunctionsClass;
        const std::vector<Info::PerformanceWeight> weights = {{0, 0, {}, 0.0f}, {10, 1, {}, 0.0f}};
        merit.mEntries.push_back(AttribEntrySpec::ArrayOf(Info::PerformanceKeys::PerformanceWeights,
                                                          stringhash32("PerformanceWeight"), 12, 2, Bytes(weights)));
        w.AddCollection(merit);
        kltools::AttribCollectionSpec drift = merit;
        drift.mKey = Info::kMeritCollections[1];
        const std::vector<Info::PerformanceWeight> some = {{0, 0, {}, 1.0f}, {10, 1, {}, 3.0f}};
        drift.mEntries[0] = AttribEntrySpec::ArrayOf(Info::PerformanceKeys::PerformanceWeights,
                                                     stringhash32("PerformanceWeight"), 12, 2, Bytes(some));
        w.AddCollection(drift);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        Info::Init();
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(Ratings, LevelsFollowTheRangeAndItsDirectionUnclamped) {
    ASSERT_TRUE(Info::IsInitialized());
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
    const Case cases[] = {{0.39f, 36, 0}, {0.4f, 36, 1}, {0.69f, 36, 1}, {0.7f, 36, 2}, {5.0f, 36, 2},
                          {0.5f, 10, 1},  {1.2f, 10, 2}, {-1.0f, 10, 0}, {0.2f, 10, 0}};
    for (const Case& c : cases) EXPECT_EQ(Info::TierOfLevel(c.level, c.type, 0), c.tier) << c.level << " " << c.type;
}

TEST_F(Ratings, CompositesWeighTheirLevels) {
    Info::PerformanceLevels levels;
    levels.mLevels[0] = 0.5f;
    levels.mLevels[10] = 0.2f;
    EXPECT_FLOAT_EQ(Info::ComputeComplexPerformance(37, levels), (0.5f + 3.0f * 0.8f) / 4.0f) << "type 10 inverted";
    EXPECT_EQ(Info::ComputeComplexPerformance(36, levels), 0.0f) << "weights summing to 0";
    EXPECT_EQ(Info::ComputeComplexPerformance(35, levels), 0.0f);
    EXPECT_EQ(Info::ComputeComplexPerformance(47, levels), 0.0f);
}

TEST(RatingNames, TypesAreKnownByNumber) {
    EXPECT_STREQ(Physics::GetNameForPerformanceType(47), "UNKNOWN");
    EXPECT_STREQ(Physics::GetNameForPerformanceType(16), "DRAG");
    EXPECT_STREQ(Physics::GetNameForPerformanceType(38), "DRAG");
    EXPECT_STREQ(Physics::GetNameForPerformanceType(46), "STABILITY");
    for (auto [bp, type] : {std::pair{0, 36u}, {1, 37u}, {2, 38u}, {3, 40u}, {7, 36u}})
        EXPECT_EQ(Info::GetPerformanceTypeAssociatedWithBluePrintType(bp), type);
}

} // namespace
