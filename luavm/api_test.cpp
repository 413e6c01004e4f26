// The C interface with Lua 5.0 semantics: stack indices, conversions,
// tables and traversal, metatables and the registry helpers, userdata sizes,
// native function pointers as light userdata, calls, errors and table sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "luavm/lauxlib.h"
#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

// Drives the C interface of the script VM from native code and checks what each call leaves on the
// stack. Every test gets its own state from SetUp, so globals and registry entries of one test
// never reach another. Some tests act on L directly and read results back by index or through
// StackText; others let Run execute script text on the same L, where functions registered from C
// are visible. The stack is not reset inside a test, so expected indices depend on all earlier
// pushes unless lua_settop(L, 0) has cleared them.
class Api : public ::testing::Test {
protected:
    void SetUp() override {
        L = lua_open();
        // A fatal failure leaves SetUp at once, so the two bind calls below never get a null
        // state.
        ASSERT_NE(L, nullptr);
        BindPrint(L, &mOut);
        BindTestLibrary(L);
    }
    void TearDown() override { lua_close(L); }

    // Runs on the fixture's own L, so a global set by the script can be read afterwards with
    // lua_getglobal, as TableSizes does.
    RunResult Run(const std::string& source) { return RunChunk(L, Compile(source), &mOut); }

    lua_State* L = nullptr;
    std::string mOut;
};

// The stack as text, bottom first: numbers and strings as themselves.
std::string StackText(lua_State* L) {
    std::string s;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) s += ' ';
        if (lua_isnil(L, i)) {
            s += "nil";
        } else {
            // Converts a copy, because lua_tostring turns a number into a string in place and
            // would change the slot under inspection. Nil is handled apart since it converts to a
            // null pointer, which must not be appended to a std::string.
            lua_pushvalue(L, i);
            s += lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    return s;
}

TEST_F(Api, StackOperations) {
    struct Case {
        const char* mName;
        void (*mOp)(lua_State*);
        const char* mStack;
    };
    // Each operation starts from 1 "2" 3. Settop with -3 makes the third value from the top the
    // new top, so only 1 is left. Insert at 1 moves the 3 below the others, while replace at 1
    // pops it and overwrites the 1. Concat of no values still pushes an empty string, seen as the
    // space that ends the last expected text.
    const Case kCases[] = {
        {"settop_grow", [](lua_State* L) { lua_settop(L, 5); }, "1 2 3 nil nil"},
        {"settop_shrink", [](lua_State* L) { lua_settop(L, -3); }, "1"},
        {"pushvalue_negative", [](lua_State* L) { lua_pushvalue(L, -3); }, "1 2 3 1"},
        {"pushvalue_invalid_gives_nil", [](lua_State* L) { lua_pushvalue(L, 9); }, "1 2 3 nil"},
        {"insert", [](lua_State* L) { lua_insert(L, 1); }, "3 1 2"},
        {"remove", [](lua_State* L) { lua_remove(L, 2); }, "1 3"},
        {"replace", [](lua_State* L) { lua_replace(L, 1); }, "3 2"},
        {"pop", [](lua_State* L) { lua_pop(L, 2); }, "1"},
        {"concat", [](lua_State* L) { lua_concat(L, 3); }, "123"},
        {"concat_none", [](lua_State* L) { lua_concat(L, 0); }, "1 2 3 "},
    };
    for (const Case& c : kCases) {
        lua_settop(L, 0);
        lua_pushnumber(L, 1);
        lua_pushstring(L, "2");
        lua_pushnumber(L, 3);
        c.mOp(L);
        EXPECT_EQ(StackText(L), c.mStack) << c.mName;
    }
}

TEST_F(Api, TypesAndConversions) {
    // The slots from here on: 1 a number, 2 numeric text with spaces, 3 other text, 4 false, 5
    // nil.
    lua_pushnumber(L, 2.5f);
    lua_pushstring(L, " 12 ");
    lua_pushstring(L, "abc");
    lua_pushboolean(L, 0);
    lua_pushnil(L);
    EXPECT_EQ(lua_type(L, 1), LUA_TNUMBER);
    EXPECT_EQ(lua_type(L, 6), LUA_TNONE);  // above the top
    EXPECT_EQ(lua_type(L, -6), LUA_TNONE);  // below the base
    EXPECT_STREQ(lua_typename(L, LUA_TNONE), "no value");
    EXPECT_STREQ(lua_typename(L, LUA_TLIGHTUSERDATA), "userdata");
    EXPECT_TRUE(lua_isnumber(L, 2));
    EXPECT_FALSE(lua_isnumber(L, 3));
    EXPECT_EQ(lua_tonumber(L, 2), 12.0f);
    // Text that is no number also converts to 0, so only lua_isnumber tells "abc" from "0".
    EXPECT_EQ(lua_tonumber(L, 3), 0.0f);
    EXPECT_EQ(lua_toboolean(L, 4), 0);
    EXPECT_EQ(lua_toboolean(L, 5), 0);
    EXPECT_EQ(lua_toboolean(L, 1), 1);
    EXPECT_EQ(lua_tostring(L, 5), nullptr);
    // A number read as text becomes that text on the stack.
    EXPECT_STREQ(lua_tostring(L, 1), "2.5");
    // The slot itself has changed type, so checks that need a number at index 1 must come before
    // the conversion.
    EXPECT_EQ(lua_type(L, 1), LUA_TSTRING);
    EXPECT_EQ(lua_strlen(L, 1), 3u);
    // The explicit length keeps the bytes from the embedded zero on; lua_pushstring would stop
    // after "a".
    lua_pushlstring(L, "a\0b", 3);
    EXPECT_EQ(lua_strlen(L, -1), 3u);
}

TEST_F(Api, NumbersAsText) {
    // Whole numbers take a fast path; every value must read as "%.14g" gives it.
    const float kValues[] = {0.0f,      -0.0f,     1.0f,       -7.0f,         16777216.0f, 123456789012.0f,
                             1e13f,     9.9e13f,   1e14f,      -1e14f,        1e20f,       0.1f,
                             -2.5f,     1.0f / 3,  3.4e38f,    1.0e-38f,      2147483648.0f, -2147483904.0f};
    // The values sit at edges of the formatting: -0.0f must keep its sign, 2147483648.0f is one
    // more than the largest 32-bit int, and from 1e14f on "%.14g" changes to exponent form.
    // 123456789012.0f is stored as the nearest float and reads "123456790528".
    for (float v : kValues) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.14g", static_cast<double>(v));
        lua_pushnumber(L, v);
        EXPECT_STREQ(lua_tostring(L, -1), expected) << v;
        lua_pop(L, 1);
    }
}

TEST_F(Api, UserdataLength) {
    lua_newuserdata(L, 4);
    lua_newuserdata(L, 17);
    lua_newuserdata(L, 0);
    int anything;
    lua_pushlightuserdata(L, &anything);
    lua_pushnumber(L, 1);
    lua_newtable(L);
    // Full userdata report the size asked for, including 0. Light userdata have no block but
    // report 4, and other types report 0.
    const size_t kLengths[] = {4, 17, 0, 4, 0, 0};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(lua_userdatalen(L, i), kLengths[i - 1]) << i;
    // Indices that name no value must give 0 as well: one above the top, one below the base, and
    // an upvalue while no C function is running.
    EXPECT_EQ(lua_userdatalen(L, 7), 0u);
    EXPECT_EQ(lua_userdatalen(L, -7), 0u);
    EXPECT_EQ(lua_userdatalen(L, lua_upvalueindex(1)), 0u);
    // The block is aligned for any value.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, 2)) % 8, 0u);
}

// At namespace scope because NativeTarget is a plain function without an object to write to.
// NamedMetatablesInTheRegistry uses only its address, as something for a box to point at.
int sCalledWith = 0;
void NativeTarget(int v) { sCalledWith = v; }

TEST_F(Api, LightUserFuncCarriesAFunctionPointer) {
    lua_pushlightuserfunc(L, reinterpret_cast<lua_UserFunc>(&NativeTarget));
    EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(lua_userdatalen(L, -1), 4u);
    // As an upvalue of a thunk, the way bound functions are made.
    lua_pushcclosure(
        L,
        [](lua_State* L) {
            // The cast must restore the exact type of NativeTarget, as calling through another
            // function type is undefined. The pointer has to come from the upvalue because a
            // lambda used as a C function cannot capture.
            auto fn = reinterpret_cast<void (*)(int)>(lua_touserdata(L, lua_upvalueindex(1)));
            fn(static_cast<int>(lua_tonumber(L, 1)));
            return 0;
        },
        1);
    lua_setglobal(L, "callnative");
    RunResult r = Run("callnative(77)");
    ASSERT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(sCalledWith, 77);
}

TEST_F(Api, NextWalksArrayAndHashParts) {
    lua_newtable(L);
    for (int i = 1; i <= 5; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i * 10));
        lua_rawseti(L, 1, i);
    }
    lua_pushstring(L, "k");
    lua_pushstring(L, "v");
    lua_rawset(L, 1);
    // A fractional key cannot be an array index, so this entry and "k" have to be found outside
    // the run 1 to 5.
    lua_pushnumber(L, 0.5f);
    lua_pushboolean(L, 1);
    lua_rawset(L, 1);
    int count = 0;
    float sum = 0;
    // A nil key starts the traversal.
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        ++count;
        if (lua_type(L, -1) == LUA_TNUMBER) sum += lua_tonumber(L, -1);
        // Pops the value but leaves the key, which the next lua_next call takes to find its place.
        lua_pop(L, 1);
    }
    // Five array items and two keyed entries make 7. Only 10 + 20 + 30 + 40 + 50 enter the sum,
    // since "v" and true are not numbers.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(sum, 150.0f);
    EXPECT_EQ(lua_gettop(L), 1);
    // A key that is not in the table is an error.
    RunResult r = Run("print(pcall(next, {}, 'absent'))");
    EXPECT_EQ(r.mOutput, "false\tinvalid key to `next'\n");
}

TEST_F(Api, MetatablesOnTablesAndUserdataOnly) {
    lua_newtable(L);  // 1: metatable
    lua_newtable(L);  // 2
    lua_newuserdata(L, 4);  // 3
    lua_pushnumber(L, 1);  // 4
    // The number at index 4 refuses the metatable, yet lua_setmetatable pops it there too. The
    // final check for a top of 4 depends on that.
    for (int i = 2; i <= 4; ++i) {
        lua_pushvalue(L, 1);
        EXPECT_EQ(lua_setmetatable(L, i), i == 4 ? 0 : 1) << i;
    }
    EXPECT_EQ(lua_getmetatable(L, 4), 0);
    ASSERT_EQ(lua_getmetatable(L, 3), 1);
    EXPECT_TRUE(lua_rawequal(L, -1, 1));
    lua_pop(L, 1);
    // Nil takes the metatable away again, and this counts as success.
    lua_pushnil(L);
    EXPECT_EQ(lua_setmetatable(L, 2), 1);
    EXPECT_EQ(lua_getmetatable(L, 2), 0);
    EXPECT_EQ(lua_gettop(L), 4);
}

TEST_F(Api, NamedMetatablesInTheRegistry) {
    // The first call creates the table and the second pushes the same one, so indices 1 and 2 must
    // be equal.
    EXPECT_EQ(luaL_newmetatable(L, "GRuntimeInstance"), 1);
    EXPECT_EQ(luaL_newmetatable(L, "GRuntimeInstance"), 0);
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    // registry[metatable] = name
    lua_pushvalue(L, 1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_STREQ(lua_tostring(L, -1), "GRuntimeInstance");
    lua_settop(L, 0);

    void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *box = &sCalledWith;
    luaL_getmetatable(L, "GRuntimeInstance");
    lua_setmetatable(L, -2);
    lua_newuserdata(L, 4);  // no metatable
    luaL_newmetatable(L, "Other");
    lua_newuserdata(L, 4);
    // Here the metatable was pushed before the userdata. The swap puts it on top, where
    // lua_setmetatable expects it.
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    EXPECT_EQ(luaL_checkudata(L, 1, "GRuntimeInstance"), box);
    EXPECT_EQ(luaL_checkudata(L, 1, "Other"), nullptr);
    EXPECT_EQ(luaL_checkudata(L, 2, "GRuntimeInstance"), nullptr);
    EXPECT_EQ(luaL_checkudata(L, 3, "GRuntimeInstance"), nullptr);
    EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(Api, ArgumentErrors) {
    // A method, as scripts call them on a box: self is not counted.
    lua_register(L, "check", [](lua_State* L) { return luaL_argerror(L, 2, "number expected"); });
    lua_register(L, "checkself", [](lua_State* L) { return luaL_argerror(L, 1, "GRuntimeInstance expected"); });
    RunResult r = Run(
        "local o = {m = check, s = checkself}\n"
        "print(pcall(function() check(1, 2) end))\n"
        "print(pcall(function() o:m(2) end))\n"
        "print(pcall(function() o:s() end))\n"
        "local box = setmetatable({}, {__index = checkself})\n"
        "print(pcall(function() return box.x end))\n");
    ASSERT_EQ(r.mStatus, 0) << r.mError;
    // The message depends on how the function was called. In check(1, 2) argument 2 stays 2; in
    // o:m(2) self is left out, so 2 becomes 1; in o:s() argument 1 becomes 0, which is self. The
    // call through __index has no name and shows `?'.
    EXPECT_EQ(r.mOutput,
              "false\ttest:2: bad argument #2 to `check' (number expected)\n"
              "false\ttest:3: bad argument #1 to `m' (number expected)\n"
              "false\ttest:4: calling `s' on bad self (GRuntimeInstance expected)\n"
              "false\ttest:6: bad argument #1 to `?' (GRuntimeInstance expected)\n");
}

TEST_F(Api, TableSizes) {
    struct Case {
        const char* mTable;
        int mSize;
    };
    const Case kCases[] = {
        {"{}", 0},
        {"{1, 2, 3}", 3},
        {"{1, 2, nil, 4}", 2},  // the items before the first nil
        {"{1, 2, 3, n = 10}", 10},
        {"{1, 2, n = 'x'}", 2},  // n must be a number
        {"{[2] = 1}", 0},
    };
    for (const Case& c : kCases) {
        RunResult r = Run(std::string("subject = ") + c.mTable);
        ASSERT_EQ(r.mStatus, 0) << r.mError;
        lua_getglobal(L, "subject");
        EXPECT_EQ(luaL_getn(L, -1), c.mSize) << c.mTable;
        EXPECT_EQ(lua_gettop(L), 1);
        lua_settop(L, 0);
    }
    lua_newtable(L);
    // The table has no field n, so the 7 is kept outside it, in the registry's table of sizes.
    // Once n is set to 1 below, that field takes precedence over the stored 7.
    luaL_setn(L, 1, 7);
    EXPECT_EQ(luaL_getn(L, 1), 7);
    lua_pushstring(L, "n");
    lua_pushnumber(L, 1);
    lua_rawset(L, 1);
    luaL_setn(L, 1, 3);  // a numeric n takes the size
    lua_pushstring(L, "n");
    lua_rawget(L, 1);
    EXPECT_EQ(lua_tonumber(L, -1), 3.0f);
}

TEST_F(Api, CollectorThresholdIsOnlyStored) {
    lua_setgcthreshold(L, 0x100000);
    EXPECT_EQ(lua_getgcthreshold(L), 0x100000);
    int before = lua_getgccount(L);
    for (int i = 0; i < 200; ++i) lua_newuserdata(L, 100);
    // The count is in kilobytes: 200 blocks of 100 bytes are 20000 bytes, about 19.5 of them, so
    // the rounded-down count grows by at least 19.
    EXPECT_GE(lua_getgccount(L), before + 19);
    EXPECT_EQ(lua_getgcthreshold(L), 0x100000);
}

TEST_F(Api, CallsPadAndCutResults) {
    lua_register(L, "two", [](lua_State* L) {
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        return 2;
    });
    lua_getglobal(L, "two");
    lua_call(L, 0, 4);
    EXPECT_EQ(StackText(L), "1 2 nil nil");
    lua_settop(L, 0);
    lua_getglobal(L, "two");
    // With fewer results wanted than returned, the first ones are kept: 1 stays and 2 is dropped.
    lua_call(L, 0, 1);
    EXPECT_EQ(StackText(L), "1");
    lua_settop(L, 0);
    lua_getglobal(L, "two");
    lua_call(L, 0, LUA_MULTRET);
    EXPECT_EQ(StackText(L), "1 2");
}

TEST_F(Api, ProtectedCallsAndErrorHandlers) {
    lua_register(L, "fail", [](lua_State* L) { return luaL_error(L, "failed with %d", 5); });
    // The handler finds the message at index 1, slides its prefix below it and returns the joined
    // text. It stays at stack index 1, the index given to lua_pcall as its last argument.
    lua_pushcfunction(L, [](lua_State* L) {
        lua_pushstring(L, "handled: ");
        lua_insert(L, 1);
        lua_concat(L, 2);
        return 1;
    });
    lua_getglobal(L, "fail");
    EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRRUN);
    // No position precedes the message, because `fail' was called straight from C and luaL_where
    // finds no calling function at level 1.
    EXPECT_STREQ(lua_tostring(L, -1), "handled: failed with 5");
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);

    // An error object that is not a string travels unchanged.
    lua_register(L, "throwtable", [](lua_State* L) {
        lua_newtable(L);
        lua_pushstring(L, "code");
        lua_pushnumber(L, 9);
        lua_rawset(L, -3);
        return lua_error(L);
    });
    lua_getglobal(L, "throwtable");
    // A last argument of 0 means no handler, so the table arrives as raised, in the place of the
    // called function.
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    ASSERT_TRUE(lua_istable(L, -1));
    lua_pushstring(L, "code");
    lua_rawget(L, -2);
    EXPECT_EQ(lua_tonumber(L, -1), 9.0f);
    lua_settop(L, 0);

    EXPECT_EQ(lua_cpcall(L, [](lua_State* L) { return luaL_error(L, "in cpcall %s", "x"); }, nullptr), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "in cpcall x");
    lua_settop(L, 0);

    // The state is usable after each error.
    RunResult r = Run("print(1 + 1)");
    EXPECT_EQ(r.mOutput, "2\n");
}

TEST_F(Api, ErrorInTheErrorHandler) {
    lua_pushcfunction(L, [](lua_State* L) { return luaL_error(L, "again"); });
    lua_getglobal(L, "undefined");
    // Calling nil raises the first error and the handler raises another. The status is then
    // LUA_ERRERR and the text is the VM's fixed message, not "again".
    EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
    EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
}

TEST_F(Api, GlobalsMetatableAnswersUndefinedNames) {
    // The runtime resolves undefined globals through a metatable of the globals.
    lua_newtable(L);
    lua_pushstring(L, "__index");
    lua_pushcfunction(L, [](lua_State* L) {
        lua_pushstring(L, "resolved ");
        // An __index function receives the table and the key, so the undefined name is argument 2.
        // A global that exists, such as `known', never gets here.
        lua_pushvalue(L, 2);
        lua_concat(L, 2);
        return 1;
    });
    lua_settable(L, -3);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    RunResult r = Run("known = 1 print(known, EFire)");
    ASSERT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(r.mOutput, "1\tresolved EFire\n");
}

TEST_F(Api, ComparisonsThroughTheInterface) {
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    lua_pushstring(L, "1");
    EXPECT_TRUE(lua_lessthan(L, 1, 2));
    EXPECT_FALSE(lua_lessthan(L, 2, 1));
    EXPECT_FALSE(lua_equal(L, 1, 3));  // no coercion in equality
    EXPECT_FALSE(lua_rawequal(L, 1, 9));
    // Both tables share one metatable and so the same __eq, which Lua requires before it calls the
    // metamethod. Its result 1 counts as true; lua_rawequal below ignores it.
    RunResult r = Run("a = setmetatable({}, {__eq = function() return 1 end}) b = setmetatable({}, getmetatable(a))");
    ASSERT_EQ(r.mStatus, 0) << r.mError;
    lua_getglobal(L, "a");
    lua_getglobal(L, "b");
    EXPECT_TRUE(lua_equal(L, -1, -2));
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
}

TEST_F(Api, CClosureUpvalues) {
    lua_pushnumber(L, 5);
    lua_pushstring(L, "five");
    lua_pushcclosure(
        L,
        [](lua_State* L) {
            // Upvalues are numbered in the order they were pushed, so 5 is the first and "five"
            // the second. Returning them swapped shows that each index reaches its own value.
            lua_pushvalue(L, lua_upvalueindex(2));
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_pushvalue(L, lua_upvalueindex(3));  // beyond the upvalues: nil
            return 3;
        },
        2);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_call(L, 0, 3);
    EXPECT_EQ(StackText(L), "five 5 nil");
}

}  // namespace
}  // namespace luavm::test
