// The bindery's table and metatable operations, the boxes, and the
// conversions the thunks share.
#include "script/runtime/lua_bindery.h"

#include "luavm/lauxlib.h"

#include <cmath>

LuaBindery* LuaBindery::fObj = nullptr;
void (*LuaBindery::sCustomMethods)(lua_State* L) = nullptr;

void LuaBindery::Init() {
    if (fObj == nullptr) fObj = new LuaBindery();
}

void LuaBindery::Shutdown() {
    delete fObj;
    fObj = nullptr;
}

void LuaBindery::LoadMetatable(lua_State* L, const char* name) {
    // luaL_newmetatable pushes a table either way, so the early return still hands the caller the
    // registered one, its methods untouched.
    if (!luaL_newmetatable(L, name)) return;
    lua_pushstring(L, "__index");
    lua_pushvalue(L, -2);
    lua_settable(L, -3);
}

void LuaBindery::AttachMetatable(lua_State* L, const char* name) {
    // An unregistered name pushes nil here, and the value then ends up with no metatable.
    luaL_getmetatable(L, name);
    lua_setmetatable(L, -2);
}

void LuaBindery::GetGlobalTable(lua_State* L, const char* name) {
    if (name == nullptr) return;
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    // Any value but nil is handed back as it is, a table or not.
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, name);
    // The copy goes into the globals; the original stays on the stack for the caller.
    lua_pushvalue(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
}

// Closes what GetGlobalTable opened, so both need the same name: with one the stack reads table,
// key, value, with null just key, value.
void LuaBindery::SetInGlobalTable(lua_State* L, const char* name) {
    if (name == nullptr) {
        lua_settable(L, LUA_GLOBALSINDEX);
        return;
    }
    lua_settable(L, -3);
    lua_pop(L, 1);
}

void LuaBindery::BindCustomMethods(lua_State* L) {
    if (sCustomMethods != nullptr) {
        sCustomMethods(L);
        return;
    }
    for (ILuaBindable* b : ILuaBindable::GetList()) b->BindStaticMethods(L);
}

int LuaBindery::DoCustomLookup(lua_State* L) {
    for (ILuaBindable* b : ILuaBindable::GetList()) {
        const int n = b->DoCustomLookup(L);
        if (n != 0) return n;
    }
    return 0;
}

namespace Script {

void BindThunk(lua_State* L, const char* key, lua_UserFunc function, lua_CFunction thunk, const char* table) {
    // The table has to lie below the key and closure, the order SetInGlobalTable expects.
    LuaBindery::GetGlobalTable(L, table);
    lua_pushstring(L, key);
    lua_pushlightuserfunc(L, function);
    lua_pushcclosure(L, thunk, 1);
    LuaBindery::SetInGlobalTable(L, table);
}

void BindMethodThunk(lua_State* L, const char* metatable, const char* name, const void* block, size_t size,
                     lua_CFunction thunk) {
    LuaBindery::LoadMetatable(L, metatable);
    lua_pushstring(L, name);
    // Copied into userdata that the closure keeps as upvalue 1, because BindMethod passes a block
    // on its own stack frame.
    std::memcpy(lua_newuserdata(L, size), block, size);
    lua_pushcclosure(L, thunk, 1);
    lua_settable(L, -3);
    lua_pop(L, 1);
}

void PushWordBox(lua_State* L, u32 word, const char* metatable) {
    std::memcpy(lua_newuserdata(L, sizeof word), &word, sizeof word);
    // Made when absent: a metatable first used after the snapshot is gone again after a reset.
    LuaBindery::LoadMetatable(L, metatable);
    lua_setmetatable(L, -2);
}

bool ReadBoxWord(lua_State* L, int idx, const char* metatable, u32* word) {
    return ReadBoxBytes(L, idx, metatable, word, sizeof *word);
}

bool ReadBoxBytes(lua_State* L, int idx, const char* metatable, void* out, u32 size) {
    // The length is checked before anything is read; longer userdata passes, and only its first
    // bytes are taken.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_userdatalen(L, idx) < size) return false;
    if (!lua_getmetatable(L, idx)) return false;
    luaL_getmetatable(L, metatable);
    // Compares identity, not content. An unregistered name gives nil, which never equals the
    // metatable of the value.
    const bool expected = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!expected) return false;
    std::memcpy(out, lua_touserdata(L, idx), size);
    return true;
}

// Converting a float outside the range of int is undefined in C++, so the limits are settled
// before the cast: 5e9 gives 0x7FFFFFFF, -5.9 gives -5.
int NumberToInt(lua_Number n) {
    if (std::isnan(n)) return 0;
    if (n <= -2147483648.0f) return int(0x80000000u);
    // Tested against 2 to the 31st because a float cannot hold 2147483647 exactly.
    if (n >= 2147483648.0f) return 0x7FFFFFFF;
    return int(n);
}

unsigned NumberToUnsigned(lua_Number n) {
    if (!(n > 0.0f)) return 0; // negative and NaN
    if (n >= 4294967296.0f) return 0xFFFFFFFFu;
    return unsigned(n);
}

} // namespace Script

int Script::ReturnValue<GRuntimeInstance*>::Translate(lua_State* L, GRuntimeInstance* v) {
    if (v == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    PushWordBox(L, Sim::CallOr<u32>(0, gGameplayCalls.mInstanceKey, v), kRuntimeInstanceMetatable);
    return 1;
}

int Script::ReturnValue<ISimable*>::Translate(lua_State* L, ISimable* v) {
    if (v == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // A handle, not an address, so a box that outlives its object can be looked up and found gone.
    PushWordBox(L, UTL::HandleToKey(v->GetInstanceHandle()), kSimableMetatable);
    return 1;
}
