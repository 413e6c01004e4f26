// Debugging aids of the script runtime: the stack dump of the panic function
// and a table printer. Their text goes to the console; no caller reads it.
#include "foundation/base/bprintf.h"
#include "luavm/lauxlib.h"
#include "platform/os_report.h"
#include "script/runtime/lua_runtime.h"

namespace {

constexpr int kValueChars = 8; // each value is cut to this many characters

// The value at idx as the dump shows it, cut to kValueChars.
void ValueText(lua_State* L, int idx, char (&out)[kValueChars + 1]) {
    char text[64];
    switch (lua_type(L, idx)) {
    case LUA_TNIL: bSNPrintf(text, sizeof text, "%s", "nil"); break;
    case LUA_TBOOLEAN: bSNPrintf(text, sizeof text, "%s", lua_toboolean(L, idx) ? "true" : "false"); break;
    case LUA_TNUMBER: bSNPrintf(text, sizeof text, "%.2f", double(lua_tonumber(L, idx))); break;
    case LUA_TSTRING: bSNPrintf(text, sizeof text, "%s", lua_tostring(L, idx)); break;
    default:
        bSNPrintf(text, sizeof text, "%08X", unsigned(reinterpret_cast<uintptr_t>(lua_topointer(L, idx))));
        break;
    }
    bSNPrintf(out, sizeof out, "%s", text);
}

// The name a userdata's metatable is registered under, or null.
const char* MetatableName(lua_State* L, int idx) {
    if (!lua_getmetatable(L, idx)) return nullptr;
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1); // the name stays alive: the registry holds it
    return name;
}

void PrintTable(lua_State* L, const char* label, int depth) {
    // Nested tables of a variable tree; deeper ones are not followed.
    constexpr int kMaxDepth = 16;
    OSReport("%*s%s{\n", depth * 2, "", label);
    if (depth < kMaxDepth) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            char key[kValueChars + 1];
            lua_pushvalue(L, -2); // a copy, so ValueText cannot turn the key itself into text
            ValueText(L, -1, key);
            lua_pop(L, 1);
            if (lua_istable(L, -1)) {
                OSReport("%*s%s =\n", depth * 2 + 2, "", key);
                PrintTable(L, "", depth + 1);
            } else {
                char value[kValueChars + 1];
                ValueText(L, -1, value);
                const char* meta = lua_type(L, -1) == LUA_TUSERDATA ? MetatableName(L, -1) : nullptr;
                OSReport("%*s%s = %s%s%s\n", depth * 2 + 2, "", key, value, meta ? " " : "", meta ? meta : "");
            }
            lua_pop(L, 1);
        }
    }
    OSReport("%*s}\n", depth * 2, "");
}

} // namespace

const char* GetLuaTypeName(int type) {
    static constexpr const char* kNames[] = {"NIL", "BOOL", "LUD", "NUMBER", "STRING", "TABLE", "FUNC", "UD", "THREAD"};
    if (type < 0 || type > LUA_TTHREAD) return "(?)";
    return kNames[type];
}

void DumpStack(lua_State* L) {
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
        char value[kValueChars + 1];
        lua_pushvalue(L, i);
        ValueText(L, -1, value);
        lua_pop(L, 1);
        OSReport("%d/-%d %s %s\n", i, top - i + 1, GetLuaTypeName(lua_type(L, i)), value);
    }
}

void DebugPrintTable(lua_State* L, const char* label) {
    if (!lua_istable(L, -1)) return;
    PrintTable(L, label ? label : "", 0);
}
