// The object state store: reuse and moves of keyed blocks, compaction, and
// persistent blocks through a saved buffer, with truncated and oversized ones.
#include "gameplay/career/career_bytes.h"
#include "gameplay/manager/gmanager.h"

#include "foundation/memory/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class ObjectState : public ::testing::Test {
protected:
    // Each test starts with a new manager and an empty store.
    void SetUp() override { mStore->AllocateObjectStateStorage(); }
    std::unique_ptr<GManager> mStore = std::make_unique<GManager>();
};

TEST_F(ObjectState, SameSizeKeepsLargerMovesSmallerReuses) {
    auto* p = static_cast<u8*>(mStore->AllocObjectStateBlock(0x10, 20, true));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p[i], 0) << "persistent blocks start zeroed";
    std::memset(p, 0x5A, 20);
    EXPECT_EQ(mStore->AllocObjectStateBlock(0x10, 20, true), p);
    EXPECT_EQ(p[19], 0x5A);
    EXPECT_EQ(mStore->AllocObjectStateBlock(0x10, 8, true), p); // smaller: the same block
    EXPECT_EQ(p[7], 0x5A);
    // Shrinking to 8 bytes did not lower the top: the block was taken as 8 + 20 rounded up to 32,
    // so q lies 32 bytes past p.
    const unsigned usedBefore = mStore->GetObjectStateUsed();
    auto* q = static_cast<u8*>(mStore->AllocObjectStateBlock(0x10, 40, true));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(q, p + usedBefore); // taken at the top
    // The larger block starts zeroed; the 0x5A bytes are not carried over.
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(mStore->GetObjectStateBlock(0x10), q);
    EXPECT_EQ(mStore->GetNumPersistentBlocks(), 1u);
    EXPECT_EQ(mStore->GetObjectStateBlock(0x99), nullptr);
}

TEST_F(ObjectState, EndingTheSessionCompactsAFullStore) {
    auto* kept = static_cast<u8*>(mStore->AllocObjectStateBlock(0xAAAA, 24, true));
    std::memset(kept, 0x77, 24);
    unsigned n = 0;
    while (mStore->AllocObjectStateBlock(0x1000 + n, 100, false)) ++n;
    // Each block takes 108 bytes rounded up to 112, and the 16384 - 32 bytes beside the kept block
    // have room for 146 of them.
    EXPECT_GT(n, 100u);
    // Compaction finds no garbage here, since every block is still indexed.
    EXPECT_EQ(mStore->AllocObjectStateBlock(0xBBBB, 100, true), nullptr);
    mStore->ClearAllSessionData();
    EXPECT_EQ(mStore->GetNumSessionBlocks(), 0u);
    // Only the persistent block is left: 8 + 24 bytes.
    EXPECT_EQ(mStore->GetObjectStateUsed(), 32u);
    EXPECT_NE(mStore->AllocObjectStateBlock(0xBBBB, 100, true), nullptr);
    auto* moved = static_cast<u8*>(mStore->GetObjectStateBlock(0xAAAA));
    EXPECT_EQ(moved[23], 0x77);
    EXPECT_EQ(mStore->GetObjectStateBlock(0x1000), nullptr);
    // Dropped blocks become garbage until a full store compacts them away.
    for (unsigned i = 0; i < 200; ++i) {
        // Sizes alternate between 200 and 500. Each 500 follows a shrink to 200, so it takes a new
        // 512-byte block, 100 times in all. That is 51200 bytes through a 16384-byte store, which
        // works only if compaction reclaims the old ones.
        ASSERT_NE(mStore->AllocObjectStateBlock(0xC000, 200 + (i % 2) * 300, false), nullptr) << i;
    }
    EXPECT_EQ(static_cast<u8*>(mStore->GetObjectStateBlock(0xAAAA))[0], 0x77);
    // The data alone would fill the store, so the header makes it too large.
    EXPECT_EQ(mStore->AllocObjectStateBlock(0xD000, GManagerBase::kObjectStateCapacity, false), nullptr);
    EXPECT_EQ(mStore->AllocObjectStateBlock(0xD000, 0xFFFFFFFFu, true), nullptr);
}

TEST_F(ObjectState, PersistentBlocksRoundTripThroughASave) {
    const u32 keys[] = {0x300, 0x100, 0x200};
    for (unsigned i = 0; i < 3; ++i) {
        auto* p = static_cast<u8*>(mStore->AllocObjectStateBlock(keys[i], 5 + 10 * i, true));
        for (unsigned b = 0; b < 5 + 10 * i; ++b) p[b] = u8(keys[i] + b);
    }
    mStore->AllocObjectStateBlock(0x400, 16, false); // sessions are not saved
    std::vector<u8> save(256);
    u8* cursor = save.data();
    unsigned count = 0;
    ASSERT_TRUE(mStore->SavePersistentStateBlocks(cursor, save.data(), unsigned(save.size()), count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(cursor - save.data(), 32 + 48 + 16); // 15, 25 and 5 data bytes, key order
    u8* small = save.data();
    // The first block's 32 bytes fit in 40, the next 48 do not. The count is set before any block
    // is written, so it is still 3 for the load below, and the first block is rewritten with the
    // same bytes.
    EXPECT_FALSE(mStore->SavePersistentStateBlocks(small, save.data(), 40, count));
    save.resize(size_t(cursor - save.data())); // exactly the blocks: reads past them trip the sanitizer

    GManager other;
    other.AllocateObjectStateStorage();
    const u8* in = save.data();
    ASSERT_TRUE(other.LoadPersistentStateBlocks(in, save.data() + save.size(), count));
    // Ending exactly at the end shows that the padding is consumed along with the data.
    EXPECT_EQ(in, save.data() + save.size());
    for (unsigned i = 0; i < 3; ++i) {
        auto* p = static_cast<u8*>(other.GetObjectStateBlock(keys[i]));
        ASSERT_NE(p, nullptr);
        for (unsigned b = 0; b < 5 + 10 * i; ++b) EXPECT_EQ(p[b], u8(keys[i] + b));
    }
    EXPECT_EQ(other.GetObjectStateBlock(0x400), nullptr);
}

TEST_F(ObjectState, TruncatedAndOversizedBlocksAreRefused) {
    auto header = [](u32 key, u32 size) {
        std::vector<u8> b(8);
        CareerBytes::PutU32(b.data(), key);
        CareerBytes::PutU32(b.data() + 4, size);
        return b;
    };
    struct Case {
        const char* mWhat;
        std::vector<u8> mBytes;
        bool mAccepted;
        unsigned mConsumed;
    };
    // One whole block: 8 header bytes and 8 data bytes need no padding.
    std::vector<u8> good = header(0x1, 8);
    good.resize(16, 0xEE);
    // Complete in its buffer, 20008 bytes rounded up to 20016, yet larger than the store, so only
    // the allocation refuses it.
    std::vector<u8> tooBigForStore = header(0x2, 20000);
    tooBigForStore.resize(20016, 0);
    std::vector<u8> thenGood = tooBigForStore;
    thenGood.insert(thenGood.end(), good.begin(), good.end());
    // The size 0xFFFFFFF8 plus its 8-byte header would wrap to 0 in 32 bits, so that case passes
    // only with 64-bit sums.
    Case cases[] = {
        {"header cut", {1, 0, 0, 0, 8}, false, 0},
        {"data cut", std::vector<u8>(good.begin(), good.begin() + 12), false, 0},
        {"size past the buffer", header(0x3, 0xFFFFFFF8u), false, 0},
        {"larger than the store: skipped", thenGood, true, unsigned(thenGood.size())},
    };
    for (Case& c : cases) {
        GManager store;
        store.AllocateObjectStateStorage();
        const u8* in = c.mBytes.data();
        const unsigned count = c.mAccepted ? 2 : 1;
        EXPECT_EQ(store.LoadPersistentStateBlocks(in, c.mBytes.data() + c.mBytes.size(), count), c.mAccepted) << c.mWhat;
        // A refused block leaves the cursor at its header, here offset 0.
        EXPECT_EQ(unsigned(in - c.mBytes.data()), c.mConsumed) << c.mWhat;
        if (c.mAccepted) {
            EXPECT_EQ(store.GetObjectStateBlock(0x2), nullptr);
            ASSERT_NE(store.GetObjectStateBlock(0x1), nullptr);
            EXPECT_EQ(static_cast<u8*>(store.GetObjectStateBlock(0x1))[7], 0xEE);
        }
    }
}

} // namespace
