// Auxiliary functions of the script VM's C interface (Lua 5.0 semantics):
// named metatables in the registry, argument checks and errors, table sizes.
#pragma once
#include <cstddef>

#include "luavm/lua.h"

struct luaL_reg {
    const char* name;
    lua_CFunction func;
};

// With libname, the functions go into the table of that global (made when
// absent); without, into the table below the nup upvalues on the stack.
// Each function gets copies of the nup upvalues, which are popped.
void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup);

// registry[tname] = new table and registry[table] = tname; returns 1. When
// tname is already registered returns 0. Either way the metatable is pushed.
int luaL_newmetatable(lua_State* L, const char* tname);
void luaL_getmetatable(lua_State* L, const char* tname);
// The block of the userdata at ud when its metatable is registered as tname, else null.
void* luaL_checkudata(lua_State* L, int ud, const char* tname);

int luaL_getmetafield(lua_State* L, int obj, const char* e);
int luaL_callmeta(lua_State* L, int obj, const char* e);
int luaL_typerror(lua_State* L, int narg, const char* tname);
int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
lua_Number luaL_checknumber(lua_State* L, int numArg);
lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);

void luaL_checkstack(lua_State* L, int sz, const char* msg);
void luaL_checktype(lua_State* L, int narg, int t);
void luaL_checkany(lua_State* L, int narg);

// Pushes "chunk:line: " of the function at that call level (1: the caller
// of the running C function), or "" when it has no line.
void luaL_where(lua_State* L, int lvl);
int luaL_error(lua_State* L, const char* fmt, ...);

// The size of the table at t: its field "n" when that is a number, else a
// size set with luaL_setn, else the count of items 1, 2, ... before the first nil.
int luaL_getn(lua_State* L, int t);
void luaL_setn(lua_State* L, int t, int n);

int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);

inline const char* luaL_checkstring(lua_State* L, int n) { return luaL_checklstring(L, n, nullptr); }
inline const char* luaL_optstring(lua_State* L, int n, const char* d) { return luaL_optlstring(L, n, d, nullptr); }
inline int luaL_checkint(lua_State* L, int n) { return static_cast<int>(luaL_checknumber(L, n)); }
inline void luaL_argcheck(lua_State* L, bool cond, int numarg, const char* extramsg) {
    if (!cond) luaL_argerror(L, numarg, extramsg);
}
