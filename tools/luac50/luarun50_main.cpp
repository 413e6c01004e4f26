// luarun50 CHUNK: loads a precompiled Lua 5.0 chunk into a fresh script VM
// whose only binding is `print`, and runs it. Exit status 0, or 1 with the
// error message on stderr when the chunk is refused or raises an error.
#include <cstdio>
#include <string>
#include <vector>

#include "luavm/lauxlib.h"
#include "luavm/lua.h"
#include "tools/common/byte_writer.h"

namespace {

// print(...): the arguments tab-separated on one line; numbers as %.14g of
// their float value. Holds nothing with a destructor: VM errors unwind by longjmp.
int Print(lua_State* L) {
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) std::fputc('\t', stdout);
        switch (lua_type(L, i)) {
        case LUA_TNUMBER:
            std::printf("%.14g", static_cast<double>(lua_tonumber(L, i)));
            break;
        case LUA_TSTRING:
            std::fwrite(lua_tostring(L, i), 1, lua_strlen(L, i), stdout);
            break;
        case LUA_TNIL:
            std::fputs("nil", stdout);
            break;
        case LUA_TBOOLEAN:
            std::fputs(lua_toboolean(L, i) ? "true" : "false", stdout);
            break;
        default:
            std::printf("%s: %p", lua_typename(L, lua_type(L, i)), lua_topointer(L, i));
            break;
        }
    }
    std::fputc('\n', stdout);
    return 0;
}

int Run(const std::vector<uint8_t>& chunk, const std::string& path) {
    lua_State* L = lua_open();
    if (!L) {
        std::fprintf(stderr, "luarun50: cannot create a script state\n");
        return 1;
    }
    lua_register(L, "print", Print);
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), path.c_str());
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    std::fflush(stdout);
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        std::fprintf(stderr, "luarun50: %s\n", message ? message : "(error object is not a string)");
    }
    lua_close(L);
    return status == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: luarun50 CHUNK\n");
        return 1;
    }
    std::vector<uint8_t> chunk;
    if (!kltools::ReadFileBytes(argv[1], chunk)) {
        std::fprintf(stderr, "luarun50: cannot read %s\n", argv[1]);
        return 1;
    }
    return Run(chunk, argv[1]);
}
