// An error raised outside every protected call: the panic function runs and
// the program ends with exit status 1.
#include <gtest/gtest.h>

#include <cstdio>

#include "luavm/lauxlib.h"
#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

int Panic(lua_State* L) {
    std::fprintf(stderr, "panic: %s\n", lua_tostring(L, -1));
    return 0;
}

TEST(PanicDeathTest, ErrorOutsideProtectedCallExitsWithStatus1) {
    EXPECT_EXIT(
        {
            lua_State* L = lua_open();
            lua_atpanic(L, Panic);
            lua_pushstring(L, "raised unprotected");
            lua_error(L);
        },
        ::testing::ExitedWithCode(1), "panic: raised unprotected");
}

TEST(PanicDeathTest, UnprotectedScriptErrorExitsWithStatus1) {
    // As a handler function is called: loaded protected, then called unprotected.
    // The chunk names its own source ("=test"), which the message shows.
    std::vector<uint8_t> chunk = Compile("function handler(a) return a.field end");
    EXPECT_EXIT(
        {
            lua_State* L = lua_open();
            lua_atpanic(L, Panic);
            luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "=Handler");
            lua_call(L, 0, 0);
            lua_getglobal(L, "handler");
            lua_pushnil(L);
            lua_call(L, 1, 0);
        },
        ::testing::ExitedWithCode(1), "panic: test:1: attempt to index local `a' \\(a nil value\\)");
}

TEST(PanicDeathTest, WithoutPanicFunctionStillExitsWithStatus1) {
    EXPECT_EXIT(
        {
            lua_State* L = lua_open();
            lua_pushnil(L);
            lua_call(L, 0, 0);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace luavm::test
