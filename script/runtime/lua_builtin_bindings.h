// The bindings the bindery installs itself, before the script interface
// proper: table shuffling, the heap reset, debug output, the platform query
// and the gameplay timers.
#pragma once

struct lua_State;
class GRuntimeInstance;

// Table.Randomize(t): n rounds of exchanges over t[1..n], n = luaL_getn(t).
int Table_Randomize(lua_State* L);
// LuaDebug.ExecuteLine and Debug.ExecuteDebugScript: take anything, do nothing.
int DebuggerExecuteLine(lua_State* L);
int Debug_ExecuteDebugScript(lua_State* L);
// Lua.ResetHeap: a reset at the end of the outermost delivery.
void ResetHeap();

namespace GameHooksCore {
namespace Debug {
// Writes "script: TEXT" to the console, a development aid.
void Debug_Print(const char* text);
void Debug_PrintInstance(GRuntimeInstance* instance);
void Debug_Assert(bool condition, const char* text);
} // namespace Debug
namespace Platform {
bool IsNextGen(); // always false
} // namespace Platform
namespace Game {
void SetTimer(const char* name, float seconds);
void KillTimer(const char* name);
} // namespace Game
} // namespace GameHooksCore
