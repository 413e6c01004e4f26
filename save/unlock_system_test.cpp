// The unlock list: repeated keys, the cap, the unlock-all switch, the award
// rules for paints and unknown names, and the saved list.
#include "save/unlock_system.h"

#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Uq::Memcard::IMemcardSavable;
using Uq::Memcard::MemcardChunk;

TEST(Unlocks, ARepeatedKeyAddsNoEntryButCounts) {
    UnlockSystem u;
    u.UnlockCar(0x1234, true);
    // The second call finds the key listed, so the list stays at one entry, but mNewCars still
    // goes from 1 to 2: it counts awards, not entries.
    u.UnlockCar(0x1234, true);
    EXPECT_EQ(u.GetCount(), 1);
    EXPECT_EQ(u.mNewCars, 2);
    u.Unlock(0);
    EXPECT_EQ(u.GetCount(), 1) << "key 0 is never listed";
    EXPECT_FALSE(u.IsUnlocked(0));
    // The switch is a global shared by the tests, so it must go back to false before the cap is
    // checked below.
    UnlockAllThings = true;
    EXPECT_TRUE(u.IsUnlocked(0));
    UnlockAllThings = false;
    // 0x1234 already holds one place, so these 1005 new keys would make 1006 entries. The list
    // stops at the cap and drops the late keys, not the early ones.
    for (u32 k = 1; k <= 1005; ++k) u.Unlock(0x10000 + k);
    EXPECT_EQ(u.GetCount(), UnlockSystem::kMaxUnlockables);
    EXPECT_FALSE(u.IsUnlocked(0x10000 + 1005));
}

TEST(Unlocks, AwardsFollowTheirNames) {
    UnlockSystem u;
    // The static award calls reach the list through sInstance. It points at a local here, so it is
    // cleared at the end, before the object goes.
    UnlockSystem::sInstance = &u;
    UnlockSystem::AwardUnlockUpgrade("PAINT_GLOSS", 0, 0, 0);
    EXPECT_TRUE(u.IsUnlocked(bStringHash("PAINT_1")));
    UnlockSystem::AwardUnlockUpgrade("paint_metal", 0, 0, 0);
    EXPECT_TRUE(u.IsPaintUnlocked(2));
    UnlockSystem::AwardUnlockUpgrade("rim_paint_candy", 0, 0, 0);
    EXPECT_TRUE(u.IsRimPaintUnlocked(7));
    EXPECT_EQ(u.mNewItems, 3);
    const int before = u.GetCount();
    UnlockSystem::AwardUnlockUpgrade("wings", 0x777, 0, 0);
    UnlockSystem::AwardUnlockUpgrade(nullptr, 0x777, 0, 0);
    EXPECT_EQ(u.GetCount(), before) << "an unknown part unlocks nothing";
    EXPECT_EQ(u.mNewItems, 3);
    // The key is built with the last argument first: 3, 2 gives PUT_ENGINE_2_3.
    UnlockSystem::AwardUnlockUpgrade("engine", 0, 3, 2);
    EXPECT_TRUE(u.IsUnlocked(bStringHash("PUT_ENGINE_2_3")));
    EXPECT_EQ(u.mNewPerfPackages, 1);
    u.UnlockUpgrade(UnlockSystem::kCar, 0x99, 1, 0, true);
    EXPECT_FALSE(u.IsUnlocked(0x99)) << "level 1 cars only in the special edition";
    // At level 21 the vinyl's own key is listed; at level 4 the listed key is the hash of a name
    // made from the level.
    u.UnlockUpgrade(UnlockSystem::kVinyls, 0x55, 21, 0, true);
    EXPECT_TRUE(u.IsUnlocked(0x55));
    u.UnlockUpgrade(UnlockSystem::kVinyls, 0x56, 4, 0, true);
    EXPECT_TRUE(u.IsUnlocked(bStringHash("VINYLS_4")));
    EXPECT_EQ(UnlockSystem::MapPerfPkgToUnlockable(6), 11);
    EXPECT_EQ(UnlockSystem::MapPerfPkgToUnlockable(7), 0);
    UnlockSystem::sInstance = nullptr;
}

struct Block {
    // The 15 spare bytes leave room to move up to a 16-byte boundary: an address ending in 4 moves
    // by 12, and the outer remainder turns a move of 16 into 0.
    Block() : mRaw(new char[kSize + 15]()) {
        mData = mRaw.get() + (16 - reinterpret_cast<std::uintptr_t>(mRaw.get()) % 16) % 16;
    }
    static constexpr unsigned kSize = 64 * 1024;
    std::unique_ptr<char[]> mRaw;
    char* mData;
    MemcardChunk* Chunk() { return reinterpret_cast<MemcardChunk*>(mData); }
    char* End() { return mData + kSize; }
};

TEST(Unlocks, AFullListSavesAndLoadsBack) {
    UnlockSystem a;
    for (u32 k = 1; k <= 1000; ++k) a.Unlock(k * 7);
    a.mNewItems = 4;
    Block b;
    IMemcardSavable::sSaveFailed = false;
    a.SaveToBuffer(b.Chunk(), b.End(), 1);
    ASSERT_FALSE(IMemcardSavable::sSaveFailed);
    UnlockSystem c;
    // 5 is no multiple of 7, so it can be found after the load only if the old list survived.
    c.Unlock(5);
    IMemcardSavable::sAbortLoad = false;
    c.LoadFromBuffer(b.Chunk(), b.End(), 1);
    EXPECT_FALSE(IMemcardSavable::sAbortLoad);
    EXPECT_EQ(c.GetCount(), 1000);
    EXPECT_TRUE(c.IsUnlocked(7000));
    EXPECT_FALSE(c.IsUnlocked(5)) << "a load starts from an empty list";
    EXPECT_EQ(c.mNewItems, 4);
}

} // namespace
