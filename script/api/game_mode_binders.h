// The game-mode root's three bindable objects: the hub binder (the global
// "KerblineGame" with its methods, and the methods of "GHub"), the tier binder
// ("GTier") and the race-parameters binder ("GRaceParameters"). Each binds
// its methods into every new script state and answers its class's global
// name at each lookup with the object current then, so a script reading
// "GHub" always gets the current hub. The root makes them through
// GameModeBinderFactory, so they exist whenever this library is linked in.
#pragma once
#include "foundation/ucom/ucom.h"
#include "script/runtime/lua_bindery.h"

namespace ScriptApi {

inline constexpr const char kKerblineGameMetatable[] = "GKerblineGame";
inline constexpr const char kHubMetatable[] = "GHub";
inline constexpr const char kTierMetatable[] = "GTier";
inline constexpr const char kRaceParametersMetatable[] = "GRaceParameters";

class LuaHubBinder : public UCOM::Object, public ILuaBindable {
public:
    LuaHubBinder() : UCOM::Object(1), ILuaBindable(this) {}
    void BindStaticMethods(lua_State* L) override;
    int DoCustomLookup(lua_State* L) override;
};

class LuaTierBinder : public UCOM::Object, public ILuaBindable {
public:
    LuaTierBinder() : UCOM::Object(1), ILuaBindable(this) {}
    void BindStaticMethods(lua_State* L) override;
    int DoCustomLookup(lua_State* L) override;
};

class LuaRaceParametersBinder : public UCOM::Object, public ILuaBindable {
public:
    LuaRaceParametersBinder() : UCOM::Object(1), ILuaBindable(this) {}
    void BindStaticMethods(lua_State* L) override;
    int DoCustomLookup(lua_State* L) override;
};

} // namespace ScriptApi
