// The global objects and the method tables of the classes scripts hold: the
// race status, its racer records, the event, the career, the game movie
// player and the simables. Methods are plain functions whose first argument
// is the object from the box in slot 1, so a colon call reaches them; a box
// whose object is null reaches a function that does nothing.
#pragma once
#include "script/runtime/lua_bindery.h"

#include <type_traits>

class GRaceStatus;
class GEvent;
class GCareer;
// The game movie player is not built yet: its global holds no object.
class GMoviePlayer;

namespace ScriptApi {

inline constexpr const char kRaceStatusMetatable[] = "GRaceStatus";
inline constexpr const char kEventMetatable[] = "GEvent";
inline constexpr const char kCareerMetatable[] = "GCareer";
inline constexpr const char kMoviePlayerMetatable[] = "GMoviePlayer";

// The object whose address a box of the class's metatable holds; null for
// anything else.
template <class C>
C* BoxObject(lua_State* L, int idx, const char* metatable) {
    u32 address;
    if (!Script::ReadBoxWord(L, idx, metatable, &address)) return nullptr;
    Ptr32<C> p;
    p.SetRaw(address);
    return p.Get();
}

// A function stored in the class's metatable under `name`, its first
// argument the object the colon call is made on.
template <class R, class... A>
void BindObjectMethod(lua_State* L, const char* metatable, const char* name, R (*fn)(A...)) {
    LuaBindery::LoadMetatable(L, metatable);
    lua_pushstring(L, name);
    lua_pushlightuserfunc(L, reinterpret_cast<lua_UserFunc>(fn));
    if constexpr (std::is_void_v<R>)
        lua_pushcclosure(L, &VoidBinder<A...>::Thunk, 1);
    else
        lua_pushcclosure(L, &Binder<R, A...>::Thunk, 1);
    lua_settable(L, -3);
    lua_pop(L, 1);
}

// In binding order: "RaceStatus" with the race status's and the racer
// records' methods; "GEvent" with its methods; "Career"; the simables'
// method; "GMoviePlayer" with its methods.
void BindRaceStatus(lua_State* L);
void BindEvent(lua_State* L);
void BindCareer(lua_State* L);
void BindSimable(lua_State* L);
void BindMoviePlayer(lua_State* L);

} // namespace ScriptApi

namespace Script {
template <>
struct ArgValue<GRaceStatus*> {
    static GRaceStatus* Get(lua_State* L, int idx) {
        return ScriptApi::BoxObject<GRaceStatus>(L, idx, ScriptApi::kRaceStatusMetatable);
    }
};
template <>
struct ArgValue<GRacerInfo*> {
    static GRacerInfo* Get(lua_State* L, int idx) {
        return ScriptApi::BoxObject<GRacerInfo>(L, idx, kRacerInfoMetatable);
    }
};
template <>
struct ArgValue<GEvent*> {
    static GEvent* Get(lua_State* L, int idx) {
        return ScriptApi::BoxObject<GEvent>(L, idx, ScriptApi::kEventMetatable);
    }
};
template <>
struct ArgValue<GMoviePlayer*> {
    static GMoviePlayer* Get(lua_State* L, int idx) {
        return ScriptApi::BoxObject<GMoviePlayer>(L, idx, ScriptApi::kMoviePlayerMetatable);
    }
};
} // namespace Script
