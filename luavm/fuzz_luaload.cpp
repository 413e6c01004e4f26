// Fuzz target of the chunk loader: any bytes are either loaded (and verified)
// or refused with a message, without reading outside them.
#include <cstddef>
#include <cstdint>

#include "luavm/lauxlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = lua_open();
    if (L == nullptr) return 0;
    luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz");
    lua_close(L);
    return 0;
}
