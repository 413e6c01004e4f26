// The streamer's memory policy: unwanted sections go before wanted ones are
// jettisoned, the jettison order, hole filling (refused past a fixed user
// block, data kept when it moves), deferred make-space requests and user
// memory that falls back to the main pool.
#include "world/track/track_streamer_test_support.h"

#include "foundation/files/queued_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kltest;
using namespace kltools;

namespace {

// Tests either walk a position along a row of sections with LoadRow and Visit, or drive the global
// streamer directly. Section sizes are chosen against the fixture's 512 KB pool.
class StreamerMemory : public StreamerFixture {
protected:
    // n sections side by side, each seeing only itself, of the given sizes.
    void LoadRow(const std::vector<int>& sizes, std::vector<int> extra = {}) {
        mVisible = {};
        StreamRegionSpec desc;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const int n = 101 + int(i);
            const float x = 20.0f * float(i);
            // Section i starts at x = 20i and is 10 m wide, so Visit aims at its centre, 20i + 5:
            // 102 spans 20 to 30 and is visited at 25.
            mVisible.mBoundaries.push_back({n, Rect(x, 0, x + 10, 10)});
            mVisible.mDrivable.push_back({n, {n}});
            desc.mSections.push_back({n, sizes[i], false, 0, {x + 5, 5}});
        }
        // Extras get no boundary, so no position can ever lie in one.
        for (int n : extra) desc.mSections.push_back({n, 1024, false, 0, {0, 0}});
        LoadRegion(&mVisible, desc);
    }
    static void Visit(int i) {
        Place(0, 20.0f * float(i) + 5, 5);
        TheTrackStreamer.HandleZoneSwitching();
        Wait();
    }
    VisibleSectionsSpec mVisible;
};

// Two sections take 400 of the 512 KB, so 102 would fit beside 101; the test still expects 101 to
// be gone once the position has left it.
TEST_F(StreamerMemory, AnUnwantedLoadedSectionIsFreedBeforeAWantedOneIsJettisoned) {
    // The pool holds two of the three sections at once.
    LoadRow({200 * 1024, 200 * 1024, 200 * 1024});
    Visit(0);
    ASSERT_EQ(State(101), SECTION_ACTIVATED);
    Visit(1);
    EXPECT_EQ(State(101), SECTION_UNLOADED);
    EXPECT_EQ(State(102), SECTION_ACTIVATED);
    EXPECT_EQ(TheTrackStreamer.GetNumJettisoned(), 0);
    EXPECT_EQ(TheTrackStreamer.GetNumSectionsOutOfMemory(), 0);
}

TEST_F(StreamerMemory, JettisonTakesTheHighestScoreFirstAndNeverAZSection) {
    LoadRow({1024}, {2300, 2400, 2500, 2505, 2595, 2600, 205});
    // 205 is B5 and would rank with 101, but as a keep section it drops into the score-1 group.
    TheTrackStreamer.SetKeepSection(0, 205);
    // Equal scores are settled by place in this list, so reordering it changes the expected
    // result.
    short wanted[] = {2600, 2500, 2300, 2400, 2595, 205, 2505, 101};
    TheTrackStreamer.AddCurrentStreamingSections(wanted, 8, 0);
    std::vector<int> order;
    // Each jettison shortens the current list, which ends the loop; the assertion stops it from
    // spinning on one section if a jettison is refused.
    while (TrackStreamingSection* s = TheTrackStreamer.ChooseSectionToJettison()) {
        order.push_back(s->mSectionNumber);
        ASSERT_TRUE(TheTrackStreamer.JettisonSection(s));
    }
    // A-J first (100 and up), then Y5 (2), then the score-1 group in list order; Z0 stays.
    EXPECT_EQ(order, (std::vector<int>{101, 2505, 2500, 2300, 2400, 2595, 205}));
    EXPECT_EQ(TheTrackStreamer.GetNumCurrentSections(), 1);
    EXPECT_EQ(TheTrackStreamer.GetCurrentSection(0)->mSectionNumber, 2600);
    TheTrackStreamer.UnJettisonSections();
    EXPECT_EQ(TheTrackStreamer.GetNumCurrentSections(), 8);
    EXPECT_EQ(Section(101)->mWantedMask, 1);
}

TEST_F(StreamerMemory, AFixedUserBlockBetweenFreeAreasStopsHoleFilling) {
    LoadRow({1024});
    TSMemoryPool& pool = *TheTrackStreamer.GetMemoryPool();
    // Rounded down to 128, a third is 174720 bytes. Freeing low leaves holes of 174720 and 348544
    // bytes around the 1024-byte block. The 520192 bytes asked for below are less than their sum,
    // 523264, but more than either hole, so only moving the block can satisfy the request.
    const int third = kPoolSize / 3 / 128 * 128;
    void* low = TheTrackStreamer.AllocateUserMemory(third, "low", 0);
    void* fixed = TheTrackStreamer.AllocateUserMemory(1024, "fixed", 0);
    TheTrackStreamer.FreeUserMemory(low);
    ASSERT_TRUE(TheTrackStreamer.IsUserMemory(fixed));
    ASSERT_NE(pool.GetNextFreeNode(false, pool.FindNodeContaining(u32(uintptr_t(fixed)))), nullptr);
    ASSERT_NE(pool.GetNextFreeNode(true, pool.FindNodeContaining(u32(uintptr_t(fixed)))), nullptr);
    const int largest = pool.GetLargestFreeBlock();
    EXPECT_FALSE(TheTrackStreamer.DoHoleFilling(kPoolSize - 4096));
    EXPECT_EQ(pool.GetLargestFreeBlock(), largest);
    EXPECT_EQ(TheTrackStreamer.GetNumHoleMoves(), 0);
    const char* name = nullptr;
    bool loading = true;
    EXPECT_EQ(TheTrackStreamer.CountUserAllocations(&name, &loading), 1024);
    ASSERT_NE(name, nullptr);
    EXPECT_NE(std::string(name).find("fixed"), std::string::npos);
    EXPECT_FALSE(loading);

    // Once movable, the block moves through its own function and the pool closes up.
    static int sMoves = 0;
    // The mover is passed as a plain function, so the lambda cannot capture and its counter has to
    // be static. memmove allows for a block that slides by less than its own size and overlaps
    // itself.
    TheTrackStreamer.SetUserMemoryIsDefragmentable(fixed, [](void* to, void* from, int size) {
        std::memmove(to, from, size_t(size));
        ++sMoves;
    });
    TheTrackStreamer.SetUserMemoryIsLoaded(fixed);
    EXPECT_TRUE(TheTrackStreamer.DoHoleFilling(kPoolSize - 4096));
    EXPECT_EQ(sMoves, 1);
    // Total free equal to the largest block means that a single hole is left.
    EXPECT_EQ(pool.GetAmountFree(), pool.GetLargestFreeBlock());
}

TEST_F(StreamerMemory, HoleFillingMovesLoadedSectionsWithTheirData) {
    // 101 above 102 at the top of the pool; when 101 goes, 103 is too large for
    // its hole and lands below 102: free space above and below.
    LoadRow({64 * 1024, 96 * 1024, 80 * 1024});
    Place(0, 5, 5);
    Place(1, 25, 5);
    TheTrackStreamer.HandleZoneSwitching();
    Wait();
    // Position 1 stays in 102 and keeps it wanted, so only 101 is given up.
    Place(0, 45, 5);
    TheTrackStreamer.HandleZoneSwitching();
    Wait();
    ASSERT_EQ(State(101), SECTION_UNLOADED);
    ASSERT_EQ(State(102), SECTION_ACTIVATED);
    ASSERT_EQ(State(103), SECTION_ACTIVATED);
    TSMemoryPool& pool = *TheTrackStreamer.GetMemoryPool();
    const int before = pool.GetLargestFreeBlock();
    // Total free is 512 - 96 - 80 = 336 KB, split into 64 KB above 102 and 272 KB below 103.
    // Without this split the request below would prove nothing.
    ASSERT_LT(before, pool.GetAmountFree());
    EXPECT_TRUE(TheTrackStreamer.MakeSpaceInPool(pool.GetAmountFree(), false, TrackStreamer::DEFRAG_AS_NEEDED));
    EXPECT_EQ(pool.GetLargestFreeBlock(), pool.GetAmountFree());
    EXPECT_GT(TheTrackStreamer.GetNumHoleMoves(), 0);
    for (int n : {102, 103}) {
        u32 tag;
        // The address is read from the section again because the move changed it. The 8 bytes
        // skipped are the chunk header; the section's number follows.
        std::memcpy(&tag, Section(n)->mMemory.Get() + 8, 4);
        EXPECT_EQ(tag, u32(n)) << n;
        EXPECT_EQ(State(n), SECTION_ACTIVATED);
    }
}

TEST_F(StreamerMemory, AMakeSpaceRequestWhileLoadingWaitsForTheLoadAndTheCallerHearsAtTheNextService) {
    // Captureless lambdas can reach these only as statics, and statics outlive one run of the
    // test, hence the clearing.
    static std::vector<std::string> sCalls;
    static std::vector<std::pair<void (*)(void*), void*>> sDelayed;
    sCalls.clear();
    sDelayed.clear();
    // The hook only records the callback, so the test decides when the next service happens.
    gTrackStreamerHooks.SetDelayedResourceCallback = [](void (*fn)(void*), void* param) { sDelayed.push_back({fn, param}); };
    LoadRow({64 * 1024, 64 * 1024});
    Place(0, 5, 5);
    TheTrackStreamer.HandleZoneSwitching();
    ASSERT_TRUE(TheTrackStreamer.IsLoadingInProgress());
    TheTrackStreamer.MakeSpaceInPool(64 * 1024, [](void*) { sCalls.push_back("caller"); }, nullptr, TrackStreamer::DEFRAG_AS_NEEDED);
    EXPECT_TRUE(sCalls.empty());
    EXPECT_TRUE(TheTrackStreamer.IsLoadingInProgress());
    Wait();
    // The load has ended, but the caller's function has only been handed to the hook and has not
    // run.
    EXPECT_TRUE(sCalls.empty());
    ASSERT_EQ(sDelayed.size(), 1u);
    sDelayed[0].first(sDelayed[0].second); // the next resource service
    EXPECT_EQ(sCalls, (std::vector<std::string>{"caller"}));
    gTrackStreamerHooks.SetDelayedResourceCallback = nullptr;

    // With nothing loading the request is served at once.
    TheTrackStreamer.MakeSpaceInPool(1024, [](void*) { sCalls.push_back("at once"); }, nullptr, TrackStreamer::DEFRAG_AS_NEEDED);
    EXPECT_EQ(sCalls.back(), "at once");
}

TEST_F(StreamerMemory, UserMemoryLargerThanTheLargestFreeBlockComesFromTheMainPool) {
    LoadRow({1024});
    const int largest = TheTrackStreamer.GetMemoryPool()->GetLargestFreeBlock();
    // One byte more than the largest free block cannot fit anywhere in the streaming pool.
    void* big = TheTrackStreamer.AllocateUserMemory(largest + 1, "big", 0);
    void* small = TheTrackStreamer.AllocateUserMemory(4096, "small", 0);
    void* aligned = TheTrackStreamer.AllocateUserMemory(4096, "aligned", 32);
    EXPECT_FALSE(TheTrackStreamer.IsUserMemory(big));
    EXPECT_TRUE(TheTrackStreamer.IsUserMemory(small));
    // An offset of 32 puts the byte 32 past the returned address on a 128-byte boundary, not the
    // address itself.
    EXPECT_EQ((reinterpret_cast<uintptr_t>(aligned) + 32) % 128, 0u);
    // User memory is deducted from the reported size: 4096 for small, 4096 + 128 for aligned and
    // nothing for big, which lies outside the pool.
    EXPECT_EQ(TheTrackStreamer.GetMemoryPoolSize(), kPoolSize - 4096 - 4096 - 128);
    for (void* p : {big, small, aligned}) TheTrackStreamer.FreeUserMemory(p);
    EXPECT_EQ(TheTrackStreamer.GetMemoryPoolSize(), kPoolSize);
}

} // namespace
