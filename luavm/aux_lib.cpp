// Auxiliary functions on top of the C interface: named metatables kept in the
// registry, argument checks with their messages, table sizes and loading a
// chunk from memory.
#include <cstring>

#include "luavm/lauxlib.h"
#include "luavm/luavm_internal.h"

namespace {

// Gives C functions their helpers for metatables, argument checks, errors, table sizes and
// loading, built mostly on the public stack calls. The registry is the shared state:
// luaL_newmetatable stores name and table both ways for luaL_checkudata, and luaL_setn leaves
// sizes there for luaL_getn. Failed checks go through luaL_argerror to luaL_error, which adds the
// position and raises. Functions that use an index after pushing first fix it with AbsIndex: with
// three values -1 becomes 3, while pseudo-indices pass unchanged.
int AbsIndex(lua_State* L, int i) { return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1; }

// Does not return, as luaL_typerror ends in lua_error. Callers rely on this and use their value
// without another test.
[[noreturn]] void TagError(lua_State* L, int narg, int tag) {
    luaL_typerror(L, narg, lua_typename(L, tag));
    __builtin_unreachable();
}

// The number on the top (truncated), or -1 when it is none; pops topop values.
int CheckInt(lua_State* L, int topop) {
    int n = -1;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        lua_Number v = lua_tonumber(L, -1);
        // The range test comes first because casting an out-of-range float to int is undefined;
        // NaN fails it too and gives -1. 2.9 gives 2.
        if (v > -2147483648.0f && v < 2147483648.0f) n = static_cast<int>(v);
    }
    lua_pop(L, topop);
    return n;
}

// Pushes the table of sizes set by luaL_setn (weak keys), or nil when no
// size was ever set; with create, makes it when absent.
void GetSizes(lua_State* L, bool create) {
    lua_pushliteral(L, "LUA_SIZES");
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Without create the nil stays on the stack, so the caller has one value to pop in either
    // case.
    if (!lua_isnil(L, -1) || !create) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);  // its own metatable
    // Weak keys let a table be collected although it has a size here; a normal entry would keep it
    // alive.
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_pushliteral(L, "LUA_SIZES");
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

struct BufferReader {
    const char* mData;
    size_t mSize;
};

// Hands over the whole block in one piece and clears mSize, so the next call returns null, which
// ends the input. An empty buffer ends at the first call.
const char* ReadBuffer(lua_State*, void* ud, size_t* size) {
    BufferReader* r = static_cast<BufferReader*>(ud);
    if (r->mSize == 0) return nullptr;
    *size = r->mSize;
    r->mSize = 0;
    return r->mData;
}

}  // namespace

// The list ends at an entry with a null name. Without libname the target table must already lie
// just below the nup upvalues; either way it stays on the stack and the upvalues are popped.
void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup) {
    if (libname) {
        lua_pushstring(L, libname);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushstring(L, libname);
            lua_pushvalue(L, -2);
            lua_settable(L, LUA_GLOBALSINDEX);
        }
        lua_insert(L, -(nup + 1));  // the table goes below the upvalues
    }
    for (; l->name; ++l) {
        lua_pushstring(L, l->name);
        // The same index copies each upvalue in turn, because every push moves the stack by one.
        // With two upvalues under the name, -3 is first u1, then u2.
        for (int i = 0; i < nup; ++i) lua_pushvalue(L, -(nup + 1));
        lua_pushcclosure(L, l->func, nup);
        lua_settable(L, -(nup + 3));
    }
    lua_pop(L, nup);
}

int luaL_newmetatable(lua_State* L, const char* tname) {
    lua_pushstring(L, tname);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return 0;  // already registered: that one stays on the stack
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, tname);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[name] = metatable
    // lua_rawset pops what it stores, so this copy serves as the key and the table itself stays
    // for the caller.
    lua_pushvalue(L, -1);
    lua_pushstring(L, tname);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[metatable] = name
    return 1;
}

// Pushes nil for a name never registered, and lua_setmetatable accepts that nil without complaint.
void luaL_getmetatable(lua_State* L, const char* tname) {
    lua_pushstring(L, tname);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Reports a mismatch by returning null instead of raising, so the caller has to test the result.
void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
    if (!lua_getmetatable(L, ud)) return nullptr;
    lua_rawget(L, LUA_REGISTRYINDEX);  // registry[metatable]
    const char* tn = lua_tostring(L, -1);
    bool match = tn && std::strcmp(tn, tname) == 0;
    // Popped before ud is read again, so that a relative index means the same slot as on entry.
    lua_pop(L, 1);
    return match ? lua_touserdata(L, ud) : nullptr;
}

int luaL_getmetafield(lua_State* L, int obj, const char* e) {
    if (!lua_getmetatable(L, obj)) return 0;
    lua_pushstring(L, e);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        // Drops the nil and the metatable: a result of 0 leaves nothing on the stack, 1 leaves
        // just the field.
        lua_pop(L, 2);
        return 0;
    }
    lua_remove(L, -2);
    return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* e) {
    // The index is used again after the field is pushed, when -1 would mean the field.
    obj = AbsIndex(L, obj);
    if (!luaL_getmetafield(L, obj, e)) return 0;
    lua_pushvalue(L, obj);
    lua_call(L, 1, 1);
    return 1;
}

int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
    const char* name = nullptr;
    const char* kind = luavm::CalledFunctionName(L, L->mCi, &name);
    if (kind && std::strcmp(kind, "method") == 0) {
        --narg;  // self is not counted
        if (narg == 0) return luaL_error(L, "calling `%s' on bad self (%s)", name, extramsg);
    }
    if (name == nullptr) name = "?";
    return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, name, extramsg);
}

int luaL_typerror(lua_State* L, int narg, const char* tname) {
    // The message stays on the stack, which keeps its text alive while luaL_argerror formats the
    // final one.
    const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, lua_typename(L, lua_type(L, narg)));
    return luaL_argerror(L, narg, msg);
}

void luaL_checktype(lua_State* L, int narg, int t) {
    if (lua_type(L, narg) != t) TagError(L, narg, t);
}

// An explicit nil passes; only an absent argument fails.
void luaL_checkany(lua_State* L, int narg) {
    if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
    const char* s = lua_tostring(L, narg);
    if (s == nullptr) TagError(L, narg, LUA_TSTRING);
    // Read after lua_tostring, which may just have turned a number into a string in place.
    if (len) *len = lua_strlen(L, narg);
    return s;
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
    if (lua_isnoneornil(L, narg)) {
        if (len) *len = def ? std::strlen(def) : 0;
        return def;
    }
    return luaL_checklstring(L, narg, len);
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
    lua_Number d = lua_tonumber(L, narg);
    // 0 is both a valid number and the result of a failed conversion, so only then is the type
    // asked.
    if (d == 0 && !lua_isnumber(L, narg)) TagError(L, narg, LUA_TNUMBER);
    return d;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) {
    if (lua_isnoneornil(L, narg)) return def;
    return luaL_checknumber(L, narg);
}

void luaL_checkstack(lua_State* L, int sz, const char* msg) {
    if (!lua_checkstack(L, sz)) luaL_error(L, "stack overflow (%s)", msg);
}

void luaL_where(lua_State* L, int level) {
    luavm::CallInfo* ci = L->mCi - level;
    if (level >= 0 && ci > L->mBaseCi) {
        luavm::PushWhere(L, ci);
        return;
    }
    // Pushes a string here too, because luaL_error always joins two values.
    lua_pushliteral(L, "");
}

int luaL_error(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    luaL_where(L, 1);
    lua_pushvfstring(L, fmt, args);
    // Must come before lua_error, which jumps away and never returns here.
    va_end(args);
    lua_concat(L, 2);
    return lua_error(L);
}

int luaL_getn(lua_State* L, int t) {
    t = AbsIndex(L, t);
    lua_pushliteral(L, "n");  // t.n first
    lua_rawget(L, t);
    int n = CheckInt(L, 1);
    // A field n that is negative or no number is passed over: {1, 2, n = 'x'} goes on to the count
    // and gives 2.
    if (n >= 0) return n;
    GetSizes(L, false);  // then a size set with luaL_setn
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, t);
        lua_rawget(L, -2);
        n = CheckInt(L, 2);
        if (n >= 0) return n;
    } else {
        lua_pop(L, 1);
    }
    for (n = 1;; ++n) {  // else the items before the first nil
        lua_rawgeti(L, t, n);
        if (lua_isnil(L, -1)) break;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return n - 1;
}

void luaL_setn(lua_State* L, int t, int n) {
    t = AbsIndex(L, t);
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    // luaL_getn looks at n first, so a size stored elsewhere would be hidden by it.
    if (CheckInt(L, 1) >= 0) {  // a numeric field n takes it
        lua_pushliteral(L, "n");
        lua_pushnumber(L, static_cast<lua_Number>(n));
        lua_rawset(L, t);
        return;
    }
    GetSizes(L, true);
    lua_pushvalue(L, t);
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// The reader lives on this frame and points into buff without copying, which suffices because
// lua_load reads only during the call.
int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name) {
    BufferReader r{buff, sz};
    return lua_load(L, ReadBuffer, &r, name ? name : "?");
}
