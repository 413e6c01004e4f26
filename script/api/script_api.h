// The script interface proper, as the bindery installs it: the "Game" table's
// rows, then every registered bindable's static methods (which the bindery
// binds by itself while no interface is installed).
#pragma once

class ISimable;
struct lua_State;

namespace ScriptApi {
// Binds the interface into a fresh state (LuaBindery::sCustomMethods).
void Bind(lua_State* L);
} // namespace ScriptApi

namespace GameHooks {
namespace Game {
// 0: the first local player's car; any other value: the last local player's;
// null when there is no local player.
ISimable* GetPlayerElement(int which);
// True when the car is the car of one of the local players.
bool PlayerIsLocal(ISimable* simable);
} // namespace Game
} // namespace GameHooks
