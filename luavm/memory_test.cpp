// Allocation through the hooks: the tags each kind of block carries, the
// block counter, every block given back at close, memory errors from a
// failing hook at any point, and the size limit of one block.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "luavm/lauxlib.h"
#include "luavm/luavm_internal.h"
#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

// Runs the VM against recording hooks and checks what they logged: the tag of each request,
// whether a state came with it, the live byte total and the largest size asked for. The fixture
// installs the hooks before each test and puts the default pair back afterwards; a state copies
// the pair at open, so lua_open has to come after the installation. Tests that need a failing
// allocation set mFailFrom to a request number and put it back to -1 before they go on using the
// state. The recurring check is that mNBlocks equals mLiveBytes while a state is open.
class Memory : public ::testing::Test {
protected:
    void SetUp() override { InstallRecordingHooks(); }
    void TearDown() override { RestoreDefaultHooks(); }
};

// The caller notes the length of the log before an action and passes it as from, which must not
// exceed the current length. The set drops order and repeats: a log of 3, 4, 1, 9, 1 with from = 2
// gives {1, 9}.
std::set<int> TagsSince(size_t from) {
    const std::vector<int>& tags = Hooks().mTags;
    return std::set<int>(tags.begin() + static_cast<ptrdiff_t>(from), tags.end());
}

TEST(MemoryNames, TagNames) {
    // Slot i is the name expected for tag i, so the order of the literals is what gets checked.
    // The extra last slot stands for tag 18, one past LUA_ALLOC_NODE, where the lookup falls back
    // to slot 0.
    const char* kNames[] = {"INVALID",  "CHAR",   "INT",   "STATE",   "GLOBALSTATE", "TABLE",
                            "TOBJECT",  "LOCVAR", "TSTRINGPTR", "GCOBJECTPTR", "INSTRUCTION", "CALLINFO",
                            "CLOSURE",  "UPVAL",  "PROTO", "PROTOPTR", "UDATA",  "NODE",  "INVALID"};
    for (int tag = 0; tag <= 18; ++tag) EXPECT_STREQ(luaM_gettypename(tag), kNames[tag]) << tag;
    EXPECT_STREQ(luaM_gettypename(-1), "INVALID");
}

TEST_F(Memory, EachKindOfBlockCarriesItsTag) {
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    // An exact comparison: a new kind of block requested during open has to be added to this set.
    EXPECT_EQ(std::set<int>(Hooks().mTags.begin(), Hooks().mTags.end()),
              (std::set<int>{LUA_ALLOC_STATE, LUA_ALLOC_GLOBALSTATE, LUA_ALLOC_TOBJECT, LUA_ALLOC_CALLINFO,
                             LUA_ALLOC_GCOBJECTPTR, LUA_ALLOC_CHAR, LUA_ALLOC_TABLE}));
    // The state block is the first request, the shared state the second, both
    // made before a state exists; every later request comes with the state.
    ASSERT_GE(Hooks().mTags.size(), 3u);
    EXPECT_EQ(Hooks().mTags[0], LUA_ALLOC_STATE);
    EXPECT_EQ(Hooks().mTags[1], LUA_ALLOC_GLOBALSTATE);
    EXPECT_FALSE(Hooks().mWithState[0]);
    EXPECT_FALSE(Hooks().mWithState[1]);
    for (size_t i = 2; i < Hooks().mWithState.size(); ++i) EXPECT_TRUE(Hooks().mWithState[i]) << i;

    std::string out;
    BindPrint(L, &out);
    BindTestLibrary(L);
    // Loading this needs nested prototypes, locals and constants, and running it creates a closure
    // over a captured variable. A simpler source could leave one of the loader's arrays empty, and
    // an empty array makes no request, so its tag would be missing below.
    const std::vector<uint8_t> chunk = Compile(
        "local function outer(a)\n"
        "  local hidden = a\n"
        "  return function() return hidden end\n"
        "end\n"
        "keep = outer(1)\n");
    // mAction is a plain function pointer, so the lambdas below cannot capture anything; the chunk
    // is therefore passed to each of them, even to those that ignore it.
    struct Case {
        const char* mName;
        void (*mAction)(lua_State* L, const std::vector<uint8_t>& chunk);
        std::set<int> mTags;
    };
    // The cases share one state and depend on their order: what one leaves on the stack is there
    // for the next.
    const Case kCases[] = {
        {"string", [](lua_State* L, const std::vector<uint8_t>&) { lua_pushstring(L, "a fresh string"); },
         {LUA_ALLOC_CHAR}},
        {"userdata", [](lua_State* L, const std::vector<uint8_t>&) { lua_newuserdata(L, 24); }, {LUA_ALLOC_UDATA}},
        {"c closure", [](lua_State* L, const std::vector<uint8_t>&) { lua_pushcclosure(L, lua_error, 0); },
         {LUA_ALLOC_CLOSURE}},
        {"table with an array part",
         [](lua_State* L, const std::vector<uint8_t>&) {
             lua_newtable(L);
             lua_pushnumber(L, 1);
             lua_rawseti(L, -2, 1);
         },
         {LUA_ALLOC_TABLE, LUA_ALLOC_TOBJECT}},
        {"table with a hash part",
         [](lua_State* L, const std::vector<uint8_t>&) {
             lua_newtable(L);
             // A light userdata key cannot go into the array part, so this entry needs a node
             // block. With key and value pushed, the table sits at -3.
             lua_pushlightuserdata(L, L);
             lua_pushnumber(L, 1);
             lua_rawset(L, -3);
         },
         {LUA_ALLOC_TABLE, LUA_ALLOC_NODE}},
        {"chunk",
         [](lua_State* L, const std::vector<uint8_t>& c) {
             // Leaves the loaded function on top of the stack, where the next case calls it.
             luaL_loadbuffer(L, reinterpret_cast<const char*>(c.data()), c.size(), "=tags");
         },
         {LUA_ALLOC_CHAR, LUA_ALLOC_PROTO, LUA_ALLOC_INT, LUA_ALLOC_LOCVAR, LUA_ALLOC_TSTRINGPTR, LUA_ALLOC_TOBJECT,
          LUA_ALLOC_PROTOPTR, LUA_ALLOC_INSTRUCTION, LUA_ALLOC_CLOSURE}},
        {"closure with an upvalue", [](lua_State* L, const std::vector<uint8_t>&) { lua_call(L, 0, 0); },
         {LUA_ALLOC_CLOSURE, LUA_ALLOC_UPVAL}},
        {"deep calls",
         [](lua_State* L, const std::vector<uint8_t>&) {
             // The addition after each return keeps these from being tail calls, so 201 calls of
             // d, from n = 200 down to 0, are live at once and both the call records and the value
             // stack have to grow.
             const std::vector<uint8_t> deep = Compile("local function d(n) if n > 0 then return 1 + d(n - 1) end return 0 end d(200)");
             luaL_loadbuffer(L, reinterpret_cast<const char*>(deep.data()), deep.size(), "=deep");
             lua_call(L, 0, 0);
         },
         {LUA_ALLOC_CALLINFO, LUA_ALLOC_TOBJECT}},
        {"many strings",
         [](lua_State* L, const std::vector<uint8_t>&) {
             // Equal strings would be interned once; the number makes all 200 different, s0 to
             // s199, so the string table fills until its pointer array is resized.
             for (int i = 0; i < 200; ++i) lua_pushfstring(L, "s%d", i);
             lua_settop(L, 0);
         },
         {LUA_ALLOC_CHAR, LUA_ALLOC_GCOBJECTPTR}},
    };
    for (const Case& c : kCases) {
        size_t from = Hooks().mTags.size();
        c.mAction(L, chunk);
        std::set<int> seen = TagsSince(from);
        for (int tag : c.mTags) EXPECT_TRUE(seen.count(tag)) << c.mName << " lacks " << luaM_gettypename(tag);
        // A single expected tag is exact: pushing a string may request nothing but LUA_ALLOC_CHAR.
        // The longer lists only have to be present, since "deep calls", for one, also loads a
        // chunk and logs the loader's tags.
        if (c.mTags.size() == 1) {
            EXPECT_EQ(seen, c.mTags) << c.mName;
        }
    }
    EXPECT_FALSE(Hooks().mBadTag);
    lua_close(L);
}

// Compares two counts of the same bytes: mNBlocks, which MemRealloc moves by size minus oldsize,
// and the total kept on the hooks' side. They stay equal only if callers pass the true old size of
// a block.
TEST_F(Memory, CounterFollowsEveryBlockAndCloseGivesAllBack) {
    lua_State* L = lua_open();
    std::string out;
    BindPrint(L, &out);
    BindTestLibrary(L);
    EXPECT_EQ(static_cast<int64_t>(G(L)->mNBlocks), Hooks().mLiveBytes);
    RunResult r = RunChunk(L,
                           Compile("local t = {} for i = 1, 300 do t[i] = {i, tostring(i)} t['k' .. i] = t[i] end\n"
                                   "local s = '' for i = 1, 50 do s = s .. i end\n"
                                   "local ok = pcall(function() error({}) end)\n"
                                   "print(ok, t[300][2], s == s)"),
                           &out);
    EXPECT_EQ(r.mOutput, "false\t300\ttrue\n");
    EXPECT_EQ(static_cast<int64_t>(G(L)->mNBlocks), Hooks().mLiveBytes);
    // The count is in whole kilobytes, rounded down: 2500 live bytes give 2.
    EXPECT_EQ(lua_getgccount(L), static_cast<int>(Hooks().mLiveBytes >> 10));
    lua_close(L);
    EXPECT_EQ(Hooks().mLiveBytes, 0);
}

// Takes the early return of MemRealloc. Both numbers are read after the open, which makes requests
// of its own.
TEST_F(Memory, EmptyRequestWithoutBlockTouchesNothing) {
    lua_State* L = lua_open();
    int64_t requests = Hooks().mRequests;
    MemSize blocks = G(L)->mNBlocks;
    EXPECT_EQ(MemRealloc(L, nullptr, 0, 0, LUA_ALLOC_CHAR), nullptr);
    EXPECT_EQ(Hooks().mRequests, requests);
    EXPECT_EQ(G(L)->mNBlocks, blocks);
    lua_close(L);
}

TEST_F(Memory, OpenFailsCleanlyAtEveryRequest) {
    // The loop has no bound of its own: if an open makes N requests, failAt 0 to N - 1 each fail
    // it at a different point, and failAt N lets it succeed and reach the break.
    for (int64_t failAt = 0;; ++failAt) {
        InstallRecordingHooks();
        Hooks().mFailFrom = failAt;
        lua_State* L = lua_open();
        // There is no state to close here, so the failed open itself must have given back what it
        // had obtained.
        if (L == nullptr) {
            EXPECT_EQ(Hooks().mLiveBytes, 0) << "failing from request " << failAt;
            continue;
        }
        Hooks().mFailFrom = -1;
        lua_close(L);
        EXPECT_EQ(Hooks().mLiveBytes, 0);
        EXPECT_GT(failAt, 2);  // the state, the shared state and the stack at least
        break;
    }
}

// Runs a program with the hook failing from the n-th request on; it fails with
// LUA_ERRMEM or completes, and either way the state works afterwards.
TEST_F(Memory, FailingResizeHookRaisesMemoryErrorAnywhere) {
    const std::vector<uint8_t> chunk = Compile(
        "local t = {}\n"
        "for i = 1, 40 do t[i] = {x = i, name = 'n' .. i} end\n"
        "local function mk(v) return function() return v end end\n"
        "local f = mk(t)\n"
        "local s = '' for i = 1, 20 do s = s .. i end\n"
        "result = f()[40].name .. s\n");
    bool completed = false;
    for (int64_t extra = 0; !completed; ++extra) {
        InstallRecordingHooks();
        lua_State* L = lua_open();
        ASSERT_NE(L, nullptr);
        // Counted from the requests already made, so the open is not affected: extra = 0 fails the
        // very next request, extra = 5 lets five more through.
        Hooks().mFailFrom = Hooks().mRequests + extra;
        int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "=oom");
        if (status == 0) status = lua_pcall(L, 0, 0, 0);
        // Switched off before the checks, because running another chunk allocates too.
        Hooks().mFailFrom = -1;
        if (status == 0) {
            completed = true;
            lua_getglobal(L, "result");
            EXPECT_STREQ(lua_tostring(L, -1), "n401234567891011121314151617181920");
        } else {
            ASSERT_EQ(status, LUA_ERRMEM) << "failing from request " << extra << ": " << lua_tostring(L, -1);
            EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
            RunResult r = RunChunk(L, Compile("after = 1 + 1"), nullptr);
            EXPECT_EQ(r.mStatus, 0) << r.mError;
        }
        // Holds after a failure as well, because MemRealloc throws before it touches the counter
        // when the hook returns null.
        EXPECT_EQ(static_cast<int64_t>(G(L)->mNBlocks), Hooks().mLiveBytes);
        lua_close(L);
        EXPECT_EQ(Hooks().mLiveBytes, 0) << "failing from request " << extra;
    }
}

TEST_F(Memory, BlockTooBig) {
    lua_State* L = lua_open();
    struct Case {
        lua_CFunction mRequest;
        int mStatus;
        const char* mMessage;
    };
    const Case kCases[] = {
        {[](lua_State* L) {
             // The smallest refused size, as MemRealloc turns away sizes from kMaxSizeT up;
             // 0xFFFFFFFC in the last case still passes.
             MemAlloc(L, 0xFFFFFFFDu, LUA_ALLOC_UDATA);
             return 0;
         },
         LUA_ERRRUN, "memory allocation error: block too big"},
        {[](lua_State* L) {
             // Cut to the 32 bits the hooks take, this would be 0. The limit is tested on the full
             // value before the cast.
             MemAlloc(L, 0x100000000ull, LUA_ALLOC_UDATA);
             return 0;
         },
         LUA_ERRRUN, "memory allocation error: block too big"},
        {[](lua_State* L) {
             // This size alone is under the limit, but the block also holds the userdata header,
             // and 13 more bytes reach 0xFFFFFFFD.
             lua_newuserdata(L, 0xFFFFFFF0u);
             return 0;
         },
         LUA_ERRRUN, "memory allocation error: block too big"},
        // One below the limit reaches the hook, which cannot supply it.
        {[](lua_State* L) {
             // Fails the next request, so the result does not depend on whether the machine could
             // supply nearly 4 GB.
             Hooks().mFailFrom = Hooks().mRequests;
             MemAlloc(L, 0xFFFFFFFCu, LUA_ALLOC_UDATA);
             return 0;
         },
         LUA_ERRMEM, "not enough memory"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(lua_cpcall(L, c.mRequest, nullptr), c.mStatus) << c.mMessage;
        Hooks().mFailFrom = -1;
        EXPECT_STREQ(lua_tostring(L, -1), c.mMessage);
        lua_settop(L, 0);
    }
    EXPECT_LT(Hooks().mLargestRequest, 0xFFFFFFFDu);  // the refused sizes never reached the hook
    lua_close(L);
    EXPECT_EQ(Hooks().mLiveBytes, 0);
}

}  // namespace
}  // namespace luavm::test
