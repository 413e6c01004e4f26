// The reset snapshot and the reset: where the snapshot is compressed, the
// state after a reset, and resets asked for inside deliveries.
#include "script/runtime/script_test_support.h"

namespace ScriptTest {
namespace {

constexpr u32 kSnapshotPool = LuaRuntimeBase::kDefaultPoolSize;

TEST(ScriptSnapshot, CompressesWhereTheWorstCaseFits) {
    struct Case {
        u32 mUsed;
        bool mRefuse;
        std::vector<u32> mRequests; // temporary buffers asked for
        bool mCompressed;
    };
    const Case cases[] = {
        {30000, false, {}, true},       // 60,024 fits in the 72,400 bytes left
        {40000, false, {80024}, true},  // 80,024 does not fit in 62,400: a temporary buffer
        {40000, true, {80024}, false},  // no buffer to be had: stored as it is
    };
    for (const Case& c : cases) {
        TestRuntime r(kSnapshotPool);
        r.InitializeInternalData();
        r.mRefuseCompressionBuffer = c.mRefuse;
        for (u32 i = 0; i < c.mUsed; ++i) r.GetPoolStart()[i] = u8((i * 7) ^ (i >> 5));
        r.SetUsedForTests(c.mUsed);
        r.TakeResetSnapshot();
        EXPECT_EQ(r.mCompressionRequests, c.mRequests) << c.mUsed;
        EXPECT_EQ(r.IsSnapshotCompressed(), c.mCompressed) << c.mUsed;
        EXPECT_EQ(r.GetSnapshotUsed(), c.mUsed);
        if (!c.mCompressed) {
            EXPECT_EQ(r.GetSnapshotBytes(), c.mUsed);
        }

        // The restored bytes are those of the snapshot, wherever it was made.
        std::memset(r.GetPoolStart(), 0xEE, kSnapshotPool);
        r.SetUsedForTests(kSnapshotPool - 8);
        r.ResetHeap();
        EXPECT_EQ(r.GetUsed(), c.mUsed);
        u32 wrong = 0;
        for (u32 i = 0; i < c.mUsed; ++i) wrong += r.GetPoolStart()[i] != u8((i * 7) ^ (i >> 5));
        EXPECT_EQ(wrong, 0u) << c.mUsed;
    }
}

TEST(ScriptSnapshotDeathTest, ASnapshotOverEmergencyBlocksStops) {
    EXPECT_DEATH(
        {
            TestRuntime r(kSnapshotPool);
            r.InitializeInternalData();
            r.SetUsedForTests(kSnapshotPool - 64);
            r.Alloc(100);
            r.TakeResetSnapshot();
        },
        "bound state takes 102436 bytes, more than the 102400-byte pool");
}

std::vector<std::string> sResetCalls;

class ScriptReset : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        sResetCalls.clear();
        Script::gGameplayCalls.mSaveActivityVars = [] { sResetCalls.push_back("save vars"); };
        Script::gGameplayCalls.mFlushHandlerChunks = [] { sResetCalls.push_back("flush chunks"); };
    }
};

TEST_F(ScriptReset, AResetBringsBackTheStateAsBound) {
    const u32 bound = mRuntime->GetSnapshotUsed();
    EXPECT_EQ(bound, mRuntime->GetUsed());
    ASSERT_EQ(Run("late = {1, 2, 3} for i = 1, 200 do late[i] = {i} end late = nil "
                  "kept = 'changed' Table.Randomize({}) n = 0"),
              "");
    EXPECT_GT(mRuntime->GetUsed(), bound);
    void* e = mRuntime->Alloc(8);
    mRuntime->Free(e, 8);
    mRuntime->SetUsedForTests(kSnapshotPool - 8);
    mRuntime->Alloc(200); // an emergency block
    ASSERT_EQ(mRuntime->CountEmergencyBlocks(), 1u);

    mRuntime->ResetHeap();
    EXPECT_EQ(sResetCalls, (std::vector<std::string>{"save vars", "flush chunks"}));
    EXPECT_EQ(mRuntime->GetUsed(), bound);
    EXPECT_EQ(mRuntime->CountEmergencyBlocks(), 0u);
    EXPECT_EQ(mRuntime->CountLargeFreeEntries(), 0u);
    for (u32 units = 1; units < LuaRuntimeBase::kSmallLists; ++units) EXPECT_EQ(mRuntime->GetSmallFreeList(units), nullptr);
    EXPECT_FALSE(mRuntime->IsResetWanted());
    EXPECT_EQ(RawGlobalType("kept"), LUA_TNIL);
    EXPECT_EQ(RawGlobalType("n"), LUA_TNIL);
    // The bound tables are back and work.
    EXPECT_EQ(Run("local t = {5} Table.Randomize(t) assert_ok = t[1] Debug.Print('after reset')"), "");
    EXPECT_EQ(GlobalNumber("assert_ok"), 5.0f);
}

TEST_F(ScriptReset, AResetAskedForInANestedDeliveryRunsAtTheOutermostEnd) {
    const u32 bound = mRuntime->GetSnapshotUsed();
    {
        LuaMessageDeliveryInfo outer(1, nullptr, nullptr);
        ASSERT_EQ(Run("grown = {}"), "");
        {
            LuaMessageDeliveryInfo inner(2, nullptr, nullptr);
            EXPECT_EQ(mRuntime->GetDeliveryDepth(), 2);
            ASSERT_EQ(Run("Lua.ResetHeap()"), "");
            EXPECT_TRUE(mRuntime->IsResetWanted());
            mRuntime->ResetHeap(); // refused inside a delivery
            EXPECT_EQ(RawGlobalType("grown"), LUA_TTABLE);
        }
        EXPECT_TRUE(sResetCalls.empty()) << "the inner end does not reset";
        EXPECT_GT(mRuntime->GetUsed(), bound);
    }
    EXPECT_EQ(mRuntime->GetDeliveryDepth(), 0);
    EXPECT_EQ(sResetCalls.size(), 2u);
    EXPECT_EQ(mRuntime->GetUsed(), bound);
    EXPECT_EQ(RawGlobalType("grown"), LUA_TNIL);

    // Outside any delivery the reset happens at once (scripts themselves run
    // only inside deliveries: a reset under a running script would pull its
    // state away).
    ASSERT_EQ(Run("grown = {}"), "");
    mRuntime->ResetHeapWhenSafe();
    EXPECT_EQ(sResetCalls.size(), 4u);
    EXPECT_EQ(RawGlobalType("grown"), LUA_TNIL);
}

TEST_F(ScriptReset, TheAllocatorsWishIsMetWhenTheDeliveryEnds) {
    {
        LuaMessageDeliveryInfo d(1, nullptr, nullptr);
        // Grow the state until less than the margin would remain.
        ASSERT_EQ(Run("big = {} for i = 1, 4000 do big[i] = {i} end"), "");
        EXPECT_TRUE(mRuntime->IsResetWanted());
        EXPECT_EQ(RawGlobalType("big"), LUA_TTABLE);
    }
    EXPECT_FALSE(mRuntime->IsResetWanted());
    EXPECT_EQ(RawGlobalType("big"), LUA_TNIL);
}

} // namespace
} // namespace ScriptTest
