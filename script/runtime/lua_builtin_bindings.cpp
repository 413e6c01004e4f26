// The built-in bindings and their order: Table.Randomize, LuaDebug.ExecuteLine,
// Lua.ResetHeap, Debug.Print, Debug.PrintInstance, Debug.Assert,
// Platform.IsNextGen, Game.SetTimer and Game.KillTimer.
#include "script/runtime/lua_builtin_bindings.h"

#include "foundation/math/bmath.h"
#include "luavm/lauxlib.h"
#include "platform/os_report.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/iface/hook_call.h"

// Shuffles in place and returns no values. A non-table argument is ignored, and with n of 0 or 1
// the inner loop never runs. The work grows with the square of n: 10 entries take 10 rounds of 9
// draws.
int Table_Randomize(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    const int n = luaL_getn(L, 1);
    for (int round = 0; round < n; ++round) {
        for (int j = 1; j < n; ++j) {
            const int k = bRandom(n) + 1;
            if (k == j) continue;
            lua_rawgeti(L, 1, j);
            lua_rawgeti(L, 1, k);
            // lua_rawseti pops the top value, so the order of the two stores makes the exchange:
            // t[j] lies below t[k] on the stack, and the first store takes t[k].
            lua_rawseti(L, 1, j); // t[j] = old t[k]
            lua_rawseti(L, 1, k); // t[k] = old t[j]
        }
    }
    return 0;
}

int DebuggerExecuteLine(lua_State*) { return 0; }
int Debug_ExecuteDebugScript(lua_State*) { return 0; }

// Scripts call this while their own state lives in the heap to be reset, so it only asks the
// runtime for a later reset; without a runtime it does nothing.
void ResetHeap() {
    if (LuaRuntimeBase::mObj != nullptr) LuaRuntimeBase::mObj->ResetHeapWhenSafe();
}

namespace GameHooksCore {
namespace Debug {
// The text is an argument, not the format, so a percent sign in it prints as it stands.
void Debug_Print(const char* text) { OSReport("script: %s\n", text != nullptr ? text : ""); }
void Debug_PrintInstance(GRuntimeInstance*) {}
void Debug_Assert(bool, const char*) {}
} // namespace Debug
namespace Platform {
bool IsNextGen() { return false; }
} // namespace Platform
namespace Game {
void SetTimer(const char* name, float seconds) { Sim::Call(Script::gGameplayCalls.mSetTimer, name, seconds); }
void KillTimer(const char* name) { Sim::Call(Script::gGameplayCalls.mKillTimer, name); }
} // namespace Game
} // namespace GameHooksCore

namespace {

// For functions that read the Lua stack themselves. The key is pushed before the closure, the
// order in which Lua's table stores expect key and value.
void BindPlain(lua_State* L, const char* table, const char* key, lua_CFunction fn) {
    LuaBindery::GetGlobalTable(L, table);
    lua_pushstring(L, key);
    lua_pushcclosure(L, fn, 0);
    LuaBindery::SetInGlobalTable(L, table);
}

} // namespace

void LuaBindery::BindToGameCode(lua_State* L) {
    BindPlain(L, "Table", "Randomize", Table_Randomize);
    BindPlain(L, "LuaDebug", "ExecuteLine", DebuggerExecuteLine);
    BindVoidFunction(L, "ResetHeap", &::ResetHeap, "Lua");
    BindVoidFunction(L, "Print", &GameHooksCore::Debug::Debug_Print, "Debug");
    BindVoidFunction(L, "PrintInstance", &GameHooksCore::Debug::Debug_PrintInstance, "Debug");
    BindVoidFunction(L, "Assert", &GameHooksCore::Debug::Debug_Assert, "Debug");
    BindFunction(L, "IsNextGen", &GameHooksCore::Platform::IsNextGen, "Platform");
    BindVoidFunction(L, "SetTimer", &GameHooksCore::Game::SetTimer, "Game");
    BindVoidFunction(L, "KillTimer", &GameHooksCore::Game::KillTimer, "Game");
    BindCustomMethods(L);
}
