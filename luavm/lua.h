// The C interface of the script VM: Lua 5.0 semantics, 32-bit float numbers,
// precompiled chunks only, no collector and no standard libraries.
//
// Errors unwind with longjmp (the system builds without exceptions): a C
// function called by the VM, or code calling the VM unprotected, must not
// hold objects with destructors across a call that can raise an error.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "luavm/lua_alloc.h"

#define LUA_VERSION "Lua 5.0.1 (Kerbline script VM)"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);
// Reads the next piece of a chunk: returns it and its size, or null at the end.
typedef const char* (*lua_Chunkreader)(lua_State* L, void* ud, size_t* size);
// Any native function, carried as a light userdata (lua_pushlightuserfunc).
typedef void (*lua_UserFunc)(void);

typedef float lua_Number;
#define LUA_NUMBER_FMT "%.14g"

// Pseudo-indices.
#define LUA_REGISTRYINDEX (-10000)
#define LUA_GLOBALSINDEX (-10001)
constexpr int lua_upvalueindex(int i) { return LUA_GLOBALSINDEX - i; }

// Option for multiple results in lua_call and lua_pcall.
#define LUA_MULTRET (-1)

// Status codes.
#define LUA_ERRRUN 1
#define LUA_ERRFILE 2
#define LUA_ERRSYNTAX 3
#define LUA_ERRMEM 4
#define LUA_ERRERR 5

// Type codes.
#define LUA_TNONE (-1)
#define LUA_TNIL 0
#define LUA_TBOOLEAN 1
#define LUA_TLIGHTUSERDATA 2
#define LUA_TNUMBER 3
#define LUA_TSTRING 4
#define LUA_TTABLE 5
#define LUA_TFUNCTION 6
#define LUA_TUSERDATA 7
#define LUA_TTHREAD 8

// Slots a C function may use without lua_checkstack.
#define LUA_MINSTACK 20

// State. lua_open returns null when the hooks cannot supply the state.
lua_State* lua_open(void);
void lua_close(lua_State* L);
lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);

// Stack.
int lua_gettop(lua_State* L);
void lua_settop(lua_State* L, int idx);
void lua_pushvalue(lua_State* L, int idx);
void lua_remove(lua_State* L, int idx);
void lua_insert(lua_State* L, int idx);
void lua_replace(lua_State* L, int idx);
int lua_checkstack(lua_State* L, int extra);

// Access (stack to C).
int lua_isnumber(lua_State* L, int idx);
int lua_isstring(lua_State* L, int idx);
int lua_iscfunction(lua_State* L, int idx);
int lua_isuserdata(lua_State* L, int idx);
int lua_type(lua_State* L, int idx);
const char* lua_typename(lua_State* L, int type);

int lua_equal(lua_State* L, int idx1, int idx2);
int lua_rawequal(lua_State* L, int idx1, int idx2);
int lua_lessthan(lua_State* L, int idx1, int idx2);

lua_Number lua_tonumber(lua_State* L, int idx);
int lua_toboolean(lua_State* L, int idx);
const char* lua_tostring(lua_State* L, int idx);
size_t lua_strlen(lua_State* L, int idx);
lua_CFunction lua_tocfunction(lua_State* L, int idx);
void* lua_touserdata(lua_State* L, int idx);
const void* lua_topointer(lua_State* L, int idx);
// Bytes of the full userdata at idx, 4 for a light userdata, 0 otherwise
// (also for an unacceptable index).
size_t lua_userdatalen(lua_State* L, int idx);

// Push (C to stack).
void lua_pushnil(lua_State* L);
void lua_pushnumber(lua_State* L, lua_Number n);
void lua_pushlstring(lua_State* L, const char* s, size_t len);
void lua_pushstring(lua_State* L, const char* s);  // null pushes nil
// Formats %% %s %d %f (a lua_Number) %c; returns the pushed text.
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list args);
const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
void lua_pushboolean(lua_State* L, int b);
void lua_pushlightuserdata(lua_State* L, void* p);
// Pushes a native function pointer as a light userdata; lua_touserdata gives it back.
void lua_pushlightuserfunc(lua_State* L, lua_UserFunc fn);

// Get (VM to stack).
void lua_gettable(lua_State* L, int idx);
void lua_rawget(lua_State* L, int idx);
void lua_rawgeti(lua_State* L, int idx, int n);
void lua_newtable(lua_State* L);
void* lua_newuserdata(lua_State* L, size_t size);
int lua_getmetatable(lua_State* L, int idx);
void lua_getfenv(lua_State* L, int idx);

// Set (stack to VM).
void lua_settable(lua_State* L, int idx);
void lua_rawset(lua_State* L, int idx);
void lua_rawseti(lua_State* L, int idx, int n);
int lua_setmetatable(lua_State* L, int idx);
int lua_setfenv(lua_State* L, int idx);

// Calls and chunks.
void lua_call(lua_State* L, int nargs, int nresults);
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
// Only precompiled chunks load; source text is refused with an error message.
int lua_load(lua_State* L, lua_Chunkreader reader, void* ud, const char* chunkname);

// Collector settings: there is no collector; the threshold is only stored.
int lua_getgcthreshold(lua_State* L);  // kilobytes
int lua_getgccount(lua_State* L);      // kilobytes in use
void lua_setgcthreshold(lua_State* L, int newthreshold);

// Miscellaneous.
const char* lua_version(void);
int lua_error(lua_State* L);
int lua_next(lua_State* L, int idx);
void lua_concat(lua_State* L, int n);

// Loads and runs a chunk in protected mode; a failure goes to the global
// function _ALERT (or stderr) and its status is returned.
int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name);
int lua_dostring(lua_State* L, const char* str);

// Shorthands.
inline void lua_pop(lua_State* L, int n) { lua_settop(L, -(n)-1); }
inline void lua_pushcfunction(lua_State* L, lua_CFunction f) { lua_pushcclosure(L, f, 0); }
inline int lua_isfunction(lua_State* L, int n) { return lua_type(L, n) == LUA_TFUNCTION; }
inline int lua_istable(lua_State* L, int n) { return lua_type(L, n) == LUA_TTABLE; }
inline int lua_islightuserdata(lua_State* L, int n) { return lua_type(L, n) == LUA_TLIGHTUSERDATA; }
inline int lua_isnil(lua_State* L, int n) { return lua_type(L, n) == LUA_TNIL; }
inline int lua_isboolean(lua_State* L, int n) { return lua_type(L, n) == LUA_TBOOLEAN; }
inline int lua_isnone(lua_State* L, int n) { return lua_type(L, n) == LUA_TNONE; }
inline int lua_isnoneornil(lua_State* L, int n) { return lua_type(L, n) <= 0; }
inline void lua_getregistry(lua_State* L) { lua_pushvalue(L, LUA_REGISTRYINDEX); }
inline void lua_getglobal(lua_State* L, const char* s) {
    lua_pushstring(L, s);
    lua_gettable(L, LUA_GLOBALSINDEX);
}
// Pops a value and stores it as the global s.
inline void lua_setglobal(lua_State* L, const char* s) {
    lua_pushstring(L, s);
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
}
inline void lua_register(lua_State* L, const char* n, lua_CFunction f) {
    lua_pushcfunction(L, f);
    lua_setglobal(L, n);
}
#define lua_pushliteral(L, s) lua_pushlstring(L, "" s, sizeof(s) - 1)
