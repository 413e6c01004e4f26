// The whole VM lives in the memory the hooks hand out: served from one fixed
// pool, a byte copy of the pool taken after binding restores the state exactly
// as it was, however much the scripts changed and grew it in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "luavm/lauxlib.h"
#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

// A bump pool with exact-size free lists, the shape of the game's script heap.
struct FixedPool {
    static constexpr uint32_t kSize = 1u << 20;
    static constexpr uint32_t kLists = 64;  // blocks up to 63 units of 8 bytes are reused
    uint8_t* mBase = nullptr;
    uint32_t mUsed = 0;
    void* mFree[kLists] = {};
    bool mOverflow = false;

    void* Alloc(uint32_t size) {
        uint32_t units = (size + 7) / 8;
        if (units < kLists && mFree[units]) {
            void* b = mFree[units];
            mFree[units] = *static_cast<void**>(b);
            return b;
        }
        if (mUsed + size >= kSize) {
            mOverflow = true;
            return nullptr;
        }
        void* b = mBase + mUsed;
        mUsed = (mUsed + size + 7) & ~7u;
        return b;
    }
    void Free(void* block, uint32_t size) {
        uint32_t units = (size + 7) / 8;
        if (units == 0 || units >= kLists) return;  // large blocks are not reused here
        *static_cast<void**>(block) = mFree[units];
        mFree[units] = block;
    }
};

FixedPool sPool;

void* PoolResize(lua_State*, void* block, uint32_t oldsize, uint32_t newsize, LuaAllocType) {
    void* b = sPool.Alloc(newsize);
    if (b == nullptr) return nullptr;
    if (block) {
        std::memcpy(b, block, oldsize < newsize ? oldsize : newsize);
        sPool.Free(block, oldsize);
    }
    return b;
}

void PoolFree(lua_State*, void* block, uint32_t oldsize, LuaAllocType) { sPool.Free(block, oldsize); }

struct Snapshot {
    std::vector<uint8_t> mBytes;
    uint32_t mUsed;
};

Snapshot Take() { return Snapshot{std::vector<uint8_t>(sPool.mBase, sPool.mBase + sPool.mUsed), sPool.mUsed}; }

// As the runtime resets: free lists emptied, the bytes copied back.
void Restore(const Snapshot& s) {
    std::memset(sPool.mFree, 0, sizeof sPool.mFree);
    std::memcpy(sPool.mBase, s.mBytes.data(), s.mUsed);
    sPool.mUsed = s.mUsed;
}

int Double(lua_State* L) {
    lua_pushnumber(L, 2 * luaL_checknumber(L, 1));
    return 1;
}

class Snapshotting : public ::testing::Test {
protected:
    void SetUp() override {
        sPool = FixedPool{};
        sPool.mBase = static_cast<uint8_t*>(std::aligned_alloc(16, FixedPool::kSize));
        std::memset(sPool.mBase, 0, FixedPool::kSize);
        luaM_setallocator(PoolResize, PoolFree);
    }
    void TearDown() override {
        luaM_setallocator(nullptr, nullptr);
        std::free(sPool.mBase);
    }
    bool InPool(const void* p) const { return p >= sPool.mBase && p < sPool.mBase + FixedPool::kSize; }
};

TEST_F(Snapshotting, RestoredPoolRunsAsAtSnapshotTime) {
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    EXPECT_TRUE(InPool(L));
    std::string out;
    // Bound state: native functions, a metatable on the globals, globals set by a chunk.
    BindPrint(L, &out);
    BindTestLibrary(L);
    lua_register(L, "double", Double);
    luaL_newmetatable(L, "GRuntimeInstance");
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, "__index");
    lua_pushcfunction(L, [](lua_State* L) {
        lua_pushstring(L, "late ");
        lua_pushvalue(L, 2);
        lua_concat(L, 2);
        return 1;
    });
    lua_settable(L, -3);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    lua_setgcthreshold(L, 0x100000);
    RunResult bound = RunChunk(L, Compile("x = 1 config = {a = 1, list = {1, 2, 3}} state = {n = 0} "
                                          "function counter() state.n = state.n + 1 return state.n end"),
                               &out);
    ASSERT_EQ(bound.mStatus, 0) << bound.mError;
    ASSERT_EQ(lua_gettop(L), 0);
    const Snapshot snap = Take();

    const std::vector<uint8_t> grow = Compile(
        "x = 2 config.a = 99 config.list[4] = 4 y = {}\n"
        "for i = 1, 2000 do y[i] = {i, 'text ' .. i} end\n"
        "function counter() return 'replaced' end\n");
    const std::vector<uint8_t> check = Compile(
        "print(x, config.a, config.list[4], y, double(21), counter(), undefinedName)\n");
    for (int cycle = 0; cycle < 3; ++cycle) {
        RunResult g = RunChunk(L, grow, &out);
        ASSERT_EQ(g.mStatus, 0) << g.mError;
        ASSERT_GT(sPool.mUsed, snap.mUsed + 50000) << "the state grew";
        out.clear();
        RunResult changed = RunChunk(L, check, &out);
        EXPECT_EQ(changed.mOutput.substr(0, 8), "2\t99\t4\tt");

        Restore(snap);
        out.clear();
        RunResult r = RunChunk(L, check, &out);
        ASSERT_EQ(r.mStatus, 0) << r.mError;
        EXPECT_EQ(r.mOutput, "1\t1\tnil\tlate y\t42\t1\tlate undefinedName\n") << "cycle " << cycle;
        EXPECT_EQ(lua_getgcthreshold(L), 0x100000);
        Restore(snap);
    }
    EXPECT_FALSE(sPool.mOverflow);
    lua_close(L);
}

}  // namespace
}  // namespace luavm::test
