// The sample disc's reward collections, read by the marker manager: each
// names its award and carries the values its marker takes.
#include "foundation/base/name_hash.h"
#include "gameplay/gameplay_format.h"
#include "save/marker_manager.h"
#include "save/unlock_system.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/gameplay/reward_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each row is awarded for later selection, read back from the manager and compared by kind and
// first value. After the loop, one paint award is applied at once and checked in the unlock system
// instead.
TEST(SampleRewards, EachRewardCollectionGivesItsMarker) {
    AttribTest::DestroyDatabase();
    {
        // The inner scope destroys both packs, the later one first, before the database is torn
        // down below.
        AttribTest::LoadedPack db(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(db.mVault, nullptr) << Attrib::GetVaultLoadFault();
        AttribTest::LoadedPack core(kltools::BuildSampleGameplayPack(), "gpcore");
        ASSERT_NE(core.mVault, nullptr) << Attrib::GetVaultLoadFault();
        using M = FEMarkerManager;
        M markers;
        UnlockSystem unlocks;
        UnlockSystem::sInstance = &unlocks;
        auto reward = [](uint32_t key) { return Attrib::Instance(Attrib::FindCollection(Gameplay::kClassKey, key), 0); };
        const struct {
            uint32_t mKey;
            M::ePossibleMarker mKind;
            uint32_t mFirst;
        } cases[] = {
            {kltools::kRewardRepairKey, M::kFreeRepair, 1},
            {kltools::kRewardTotalRepairKey, M::kFreeTotalRepair, 0},
            {kltools::kRewardFreeCarKey, M::kFreeCar, 0},
            {kltools::kRewardPerformancePartKey, M::kPerformancePart, 0},
            {stringhash32(kltools::kRewardCashNames[0]), M::kCash, uint32_t(kltools::kRewardCashAmounts[0])},
            {stringhash32(kltools::kRewardCashNames[1]), M::kCash, uint32_t(kltools::kRewardCashAmounts[1])},
            {stringhash32(kltools::kRewardPaintName), M::kPaint, bStringHash("paint_gloss")},
        };
        for (const auto& c : cases) {
            // Emptying list 1 on every pass is what lets the count below be exactly 1 and index 0
            // be this row's marker.
            markers.ClearMarkersForLaterSelection(1);
            ASSERT_TRUE(reward(c.mKey).IsValid()) << std::hex << c.mKey;
            // With false the award is kept for later selection, where the two getters below look
            // for it.
            markers.AwardMarker(1, reward(c.mKey), false);
            M::ePossibleMarker kind = M::kNone;
            // Starting at 7 shows that the getter wrote the value: a row expecting 0 would pass
            // untouched if this began at 0.
            uint32_t first = 7, second = 7;
            ASSERT_EQ(markers.GetNumMarkersForLaterSelection(1), 1) << std::hex << c.mKey;
            ASSERT_TRUE(markers.GetMarkerForLaterSelection(1, 0, kind, first, second));
            EXPECT_EQ(kind, c.mKind) << std::hex << c.mKey;
            EXPECT_EQ(first, c.mFirst) << std::hex << c.mKey;
        }
        // At once, the paint award unlocks the gloss paint.
        markers.AwardMarker(0, reward(stringhash32(kltools::kRewardPaintName)), true);
        EXPECT_TRUE(unlocks.IsPaintUnlocked(1));
        // The global points at a local of this scope, so it is cleared before that object dies.
        UnlockSystem::sInstance = nullptr;
    }
    AttribTest::DestroyDatabase();
}

} // namespace
