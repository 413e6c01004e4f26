// The script heap's allocator: exact unit counts on the free lists, the bump
// region's strict bound and reset margin, and emergency blocks.
#include "script/runtime/script_test_support.h"

namespace ScriptTest {
namespace {

constexpr u32 kPool = LuaRuntimeBase::kDefaultPoolSize;

// A runtime with its pool but no state: the allocator alone.
struct PoolOnly {
    explicit PoolOnly(u32 size = kPool, u32 margin = LuaRuntimeBase::kDefaultResetMargin) : mRuntime(size, margin) {
        mRuntime.InitializeInternalData();
    }
    TestRuntime mRuntime;
};

TEST(ScriptPool, FreeListsServeOnlyTheExactUnitCount) {
    PoolOnly p;
    LuaRuntimeBase& r = p.mRuntime;
    // Empty lists: both sizes bump, 121 bytes rounded up to 16 units.
    void* a = r.Alloc(120);
    EXPECT_EQ(r.GetUsed(), 120u);
    void* b = r.Alloc(121);
    EXPECT_EQ(r.GetUsed(), 248u);
    EXPECT_EQ(static_cast<u8*>(b), r.GetPoolStart() + 120);

    r.Free(a, 120);
    EXPECT_EQ(r.GetSmallFreeList(15), a);
    r.Free(b, 121);
    EXPECT_EQ(r.CountLargeFreeEntries(), 1u);
    EXPECT_EQ(r.Alloc(121), b) << "121 bytes: map entry 16";
    EXPECT_EQ(r.CountLargeFreeEntries(), 0u);
    EXPECT_EQ(r.Alloc(120), a) << "120 bytes: list 15";
    EXPECT_EQ(r.GetSmallFreeList(15), nullptr);
    EXPECT_EQ(r.GetUsed(), 248u);

    void* c = r.Alloc(24);
    r.Free(c, 24);
    EXPECT_EQ(r.Alloc(17), c) << "17 and 24 bytes are both 3 units";
    EXPECT_NE(r.Alloc(25), c);
}

TEST(ScriptPool, LargeBlocksOfManySizesKeepTheirOwnLists) {
    PoolOnly p;
    LuaRuntimeBase& r = p.mRuntime;
    // Sizes 256 units apart share a bucket of the map; each keeps its list.
    const u32 sizes[] = {128, 128 + 256 * 8, 128 + 512 * 8, 200};
    std::vector<void*> blocks;
    for (u32 s : sizes) blocks.push_back(r.Alloc(s));
    void* second128 = r.Alloc(128);
    for (size_t i = 0; i < blocks.size(); ++i) r.Free(blocks[i], sizes[i]);
    r.Free(second128, 128);
    EXPECT_EQ(r.CountLargeFreeEntries(), 4u);
    const u32 used = r.GetUsed();
    EXPECT_EQ(r.Alloc(128 + 512 * 8), blocks[2]);
    EXPECT_EQ(r.Alloc(128), second128) << "the last freed first";
    EXPECT_EQ(r.Alloc(128), blocks[0]);
    EXPECT_EQ(r.Alloc(128 + 256 * 8), blocks[1]);
    EXPECT_EQ(r.Alloc(200), blocks[3]);
    EXPECT_EQ(r.CountLargeFreeEntries(), 0u);
    EXPECT_EQ(r.GetUsed(), used);
}

TEST(ScriptPool, AFullPoolHandsOutEmergencyBlocks) {
    PoolOnly p;
    LuaRuntimeBase& r = p.mRuntime;
    r.SetUsedForTests(kPool - 100);
    void* e = r.Alloc(100);
    EXPECT_FALSE(r.InPool(e)) << "used + size must stay strictly below the pool size";
    EXPECT_EQ(r.CountEmergencyBlocks(), 1u);
    EXPECT_TRUE(r.IsResetWanted());
    std::memset(e, 0x5A, 100);
    void* f = r.Alloc(99);
    EXPECT_TRUE(r.InPool(f));
    EXPECT_EQ(r.GetUsed(), kPool);
    void* g = r.Alloc(8);
    EXPECT_EQ(r.CountEmergencyBlocks(), 2u);
    r.Free(e, 100);
    EXPECT_EQ(r.CountEmergencyBlocks(), 1u);
    EXPECT_EQ(r.GetSmallFreeList(13), nullptr) << "an emergency block never joins a list";
    r.Free(g, 8);
    EXPECT_EQ(r.CountEmergencyBlocks(), 0u);
}

TEST(ScriptPool, ResetIsWantedOnceLessThanTheMarginWouldRemain) {
    struct Case {
        u32 mPool;
        u32 mLeft; // bytes after the bump allocation
        bool mWanted;
    };
    // Used stays a multiple of 8, so 12,287 left needs a pool one byte short.
    const Case cases[] = {{kPool, 12288, false}, {kPool, 12280, true}, {kPool - 1, 12287, true}, {kPool, 20000, false}};
    for (const Case& c : cases) {
        PoolOnly p(c.mPool);
        LuaRuntimeBase& r = p.mRuntime;
        r.SetUsedForTests(c.mPool - c.mLeft - 64);
        r.Alloc(64);
        EXPECT_EQ(r.GetPoolSize() - r.GetUsed(), c.mLeft);
        EXPECT_EQ(r.IsResetWanted(), c.mWanted) << c.mLeft << " bytes left";
    }
}

TEST(ScriptPool, ResizeCopiesAndReleasesTheOldBlock) {
    PoolOnly p;
    LuaRuntimeBase& r = p.mRuntime;
    auto* a = static_cast<u8*>(r.Resize(nullptr, 0, 16));
    for (int i = 0; i < 16; ++i) a[i] = u8(i);
    auto* b = static_cast<u8*>(r.Resize(a, 16, 40));
    EXPECT_NE(a, b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], i);
    EXPECT_EQ(r.GetSmallFreeList(2), a);
    EXPECT_EQ(r.Resize(b, 40, 0), nullptr);
    EXPECT_EQ(r.GetSmallFreeList(5), b);
}

} // namespace
} // namespace ScriptTest
