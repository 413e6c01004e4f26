// Installs the script interface proper in the bindery: linking this library
// into the game is what gives its scripts the "Game" table.
#include "script/api/script_api.h"

#include "script/runtime/lua_bindery.h"

namespace ScriptApi {

void Bind(lua_State* L) {
    BindFunction(L, "GetPlayerElement", &GameHooks::Game::GetPlayerElement, "Game");
    BindFunction(L, "PlayerIsLocal", &GameHooks::Game::PlayerIsLocal, "Game");
    for (ILuaBindable* b : ILuaBindable::GetList()) b->BindStaticMethods(L);
}

} // namespace ScriptApi

namespace {
const bool sInstalled = [] {
    LuaBindery::sCustomMethods = &ScriptApi::Bind;
    return true;
}();
} // namespace
