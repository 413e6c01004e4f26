// The hub, tier and race-parameters binders and the methods they bind. A
// method reaches its object from the box in slot 1; a box of another class,
// or none, reaches a function that does nothing and answers 0, false or nil.
#include "script/api/game_mode_binders.h"

#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/race_stats.h"
#include "gameplay/race/race_status.h"
#include "script/api/api_objects.h"
#include "save/fe_career.h"

#include <cstring>

namespace ScriptApi {
namespace {

// A wrapper value's first word: the collection key a script holds. 0 for
// anything but a full userdata of at least 4 bytes.
struct WrapperKey {
    u32 mKey;
};

} // namespace
} // namespace ScriptApi

namespace Script {
// The readers are specialised ahead of the BindObjectMethod calls further down, since C++ wants a
// specialisation declared before its first use. This one serves the Key parameters of
// StartEventFromKey and SetupPlayerCar.
template <>
struct ArgValue<ScriptApi::WrapperKey> {
    static ScriptApi::WrapperKey Get(lua_State* L, int idx) {
        // Starts at 0 so that nil, a number, a table or a userdata that is too short falls through
        // to a defined key.
        ScriptApi::WrapperKey key{0};
        // The length test keeps the copy inside the userdata block: 2 bytes give key 0, while 4 or
        // 12 bytes both give the first four. Light userdata has a type of its own in Lua and fails
        // the first test.
        if (lua_type(L, idx) == LUA_TUSERDATA && lua_userdatalen(L, idx) >= sizeof key.mKey)
            std::memcpy(&key.mKey, lua_touserdata(L, idx), sizeof key.mKey);
        return key;
    }
};
// The pointer readers differ only in class and metatable name. The two must stay paired, because
// the name is what the box is checked against before its word is taken as a pointer of that class.
template <>
struct ArgValue<GKerblineGame*> {
    static GKerblineGame* Get(lua_State* L, int idx) {
        return ScriptApi::BoxObject<GKerblineGame>(L, idx, ScriptApi::kKerblineGameMetatable);
    }
};
template <>
struct ArgValue<GHub*> {
    static GHub* Get(lua_State* L, int idx) { return ScriptApi::BoxObject<GHub>(L, idx, ScriptApi::kHubMetatable); }
};
template <>
struct ArgValue<GTier*> {
    static GTier* Get(lua_State* L, int idx) { return ScriptApi::BoxObject<GTier>(L, idx, ScriptApi::kTierMetatable); }
};
template <>
struct ArgValue<GRaceParameters*> {
    static GRaceParameters* Get(lua_State* L, int idx) {
        return ScriptApi::BoxObject<GRaceParameters>(L, idx, ScriptApi::kRaceParametersMetatable);
    }
};
} // namespace Script

namespace ScriptApi {
namespace {

using Key = WrapperKey;

// ---- "GKerblineGame" ----
unsigned Game_GetTrackRecordCount(GKerblineGame* o, int mode) { return o ? unsigned(o->GetTrackRecordCount(mode)) : 0; }
// Only the object is tested here; mode and tier are passed on as they were read.
void Game_UnlockEliteOrgTier(GKerblineGame* o, int mode, GRuntimeInstance* tier) {
    if (o) o->UnlockEliteOrgTier(mode, tier);
}
void Game_RepairAllLocalPlayers(GKerblineGame* o) {
    if (o) o->RepairAllLocalPlayers();
}
void Game_RepairAllLocalAIs(GKerblineGame* o) {
    if (o) o->RepairAllLocalAIs();
}
void Game_ShowFireworks(GKerblineGame* o) {
    if (o) o->ShowFireworks();
}

// ---- "GHub" ----
void Hub_UpdateCars(GHub* o) {
    if (o) o->UpdateCars();
}
void Hub_StartRace(GHub* o, unsigned heat) {
    if (o) o->StartRace(heat);
}
// An argument that is no wrapper arrives as key 0 and is still handed to the hub, so the hub's own
// lookup decides what key 0 leads to.
void Hub_StartEventFromKey(GHub* o, Key key) {
    if (o) o->StartEventFromKey(key.mKey);
}
void Hub_StartEventFromIndex(GHub* o, unsigned index) {
    if (o) o->StartEventFromIndex(index);
}
void Hub_OnExitHubSelect(GHub* o, bool on) {
    if (o) o->OnExitHubSelect(on);
}
void Hub_StartCurrentEvent(GHub* o) {
    if (o) o->StartCurrentEvent();
}
void Hub_SetupPlayerCar(GHub* o, Key car, int player) {
    if (o) o->SetupPlayerCar(car.mKey, player);
}
// The && keeps Unlock from being called without a hub. A script therefore gets false both for a
// missing hub and for an Unlock that answered false.
bool Hub_Unlock(GHub* o, bool giveRewards) { return o && o->Unlock(giveRewards); }
void Hub_Reset(GHub* o) {
    if (o) o->Reset();
}
bool Hub_IsWon(GHub* o) { return o && o->IsWon(); }
bool Hub_IsDominated(GHub* o) { return o && o->IsDominated(); }
bool Hub_IsCareer(GHub* o) { return o && o->IsCareerHub(); }
// The front end has just sent the player into the hub's world (the map's car
// choice left forward): the hub's race day is to open, unlike a world the
// hub is current in without the front end having chosen it.
bool Hub_IsArriving(GHub* o) {
    // Fetched on each call, so a career created or dropped after binding is noticed. The flag
    // belongs to the career and not to a hub: o is tested only for presence, and a box kept from
    // an earlier hub gets the same answer as the current one.
    const FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    return o && career && career->mHubEntered;
}
unsigned Hub_GetEventCount(GHub* o) { return o ? o->GetEventCount() : 0; }
void Hub_IncrementEventCount(GHub* o) {
    if (o) o->IncrementEventCount();
}
// Works through a static helper and does not use the hub. The parameter keeps the signature in
// line with the other methods, where slot 1 holds the box.
void Hub_UpdatePostEventStats(GHub*) { GStatsHelpers::UpdatePostHubEventStats(); }
void Hub_DoTutorial(GHub* o) {
    if (o) o->DoTutorial();
}
void Hub_SetPracticeMode(GHub* o, bool on) {
    if (o) o->SetPracticeMode(on);
}
// The three intro, delayed and unlock pairs each read and set one career flag of the hub. They
// offer scripts no way to clear a flag.
bool Hub_HasDoneIntroNIS(GHub* o) { return o && o->IsCareerFlagSet(GHub::kDoneIntroNIS); }
bool Hub_HasDoneDelayedNIS(GHub* o) { return o && o->IsCareerFlagSet(GHub::kDoneDelayedNIS); }
bool Hub_HasDoneUnlockNIS(GHub* o) { return o && o->IsCareerFlagSet(GHub::kDoneUnlockNIS); }
void Hub_SetDoneIntroNIS(GHub* o) {
    if (o) o->SetCareerFlag(GHub::kDoneIntroNIS);
}
void Hub_SetDoneDelayedNIS(GHub* o) {
    if (o) o->SetCareerFlag(GHub::kDoneDelayedNIS);
}
void Hub_SetDoneUnlockNIS(GHub* o) {
    if (o) o->SetCareerFlag(GHub::kDoneUnlockNIS);
}
// The hub keeps a signed index, so 3 stays 3 but 0xFFFFFFFF would arrive as -1.
void Hub_SetSelectedEventIndex(GHub* o, unsigned index) {
    if (o) o->SetSelectedEventIndex(int(index));
}

// ---- "GTier" ----
void Tier_Initialize(GTier* o) {
    if (o) o->Initialize();
}
void Tier_Unlock(GTier* o) {
    if (o) o->Unlock();
}
// A count of 0 can mean a tier with nothing counted or no tier at all; scripts that care must test
// GTier for nil first.
unsigned Tier_GetHubDominatedCount(GTier* o) { return o ? unsigned(o->GetHubsDominated()) : 0; }
unsigned Tier_GetHubWonCount(GTier* o) { return o ? unsigned(o->GetHubsWon()) : 0; }
unsigned Tier_GetHubRecordCount(GTier* o) { return o ? unsigned(o->GetHubsRecord()) : 0; }
// Thresholds are only reported. Nothing here compares them with the counts above, so calling an
// increment does not by itself tell a script that a threshold was reached.
unsigned Tier_GetHubWonThreshold(GTier* o) { return o ? o->GetHubWonThreshold() : 0; }
unsigned Tier_GetHubDominatedThreshold(GTier* o) { return o ? o->GetHubDominatedThreshold() : 0; }
unsigned Tier_GetHubRecordThreshold(GTier* o) { return o ? o->GetHubRecordThreshold() : 0; }
void Tier_IncrementHubDominated(GTier* o) {
    if (o) o->IncrementHubDominated();
}
void Tier_IncrementHubWon(GTier* o) {
    if (o) o->IncrementHubWon();
}
void Tier_IncrementHubRecordReached(GTier* o) {
    if (o) o->IncrementHubRecordReached();
}
void Tier_IncrementConsecutiveRacesWon(GTier* o) {
    if (o) o->IncrementConsecutiveRacesWon();
}
void Tier_IncrementConsecutiveRacesLost(GTier* o) {
    if (o) o->IncrementConsecutiveRacesLost();
}

// ---- "GRaceParameters" ----
int RaceParameters_GetKnockoutsPerLap(GRaceParameters* o) { return o ? o->GetKnockoutsPerLap() : 0; }

// Pushes the object as a box of the class, or nil for none. An object the
// 4-byte box cannot hold (one made on the general heap above 4 GB) reads as
// none rather than stopping the program.
template <class C>
int PushCurrent(lua_State* L, C* object, const char* metatable) {
    // Raw() may be read only after TrySet has succeeded, as this slot type does not initialise
    // itself. The null test comes first so that TrySet sees real objects only.
    Ptr32<C> p;
    if (!object || !p.TrySet(object)) {
        // Answers 1 and not 0: nil is a result on the stack, whereas a DoCustomLookup that returns
        // 0 has pushed nothing because the name is not its own.
        lua_pushnil(L);
        return 1;
    }
    // Called for its effect on the state; the value it leaves is popped so that the box ends up as
    // the single new value on the stack.
    LuaBindery::LoadMetatable(L, metatable);
    lua_pop(L, 1);
    Script::PushWordBox(L, p.Raw(), metatable);
    return 1;
}

// Slot 2 holds the name looked up. lua_tostring gives null for a key that is neither string nor
// number, which must not reach strcmp; a number key becomes its digits and matches no class name.
bool IsLookupOf(lua_State* L, const char* name) {
    const char* key = lua_tostring(L, 2);
    return key && std::strcmp(key, name) == 0;
}

// Read anew at each use and may be null, so callers test it before going through it.
GKerblineGame* Root() { return GKerblineGame::mObj; }

} // namespace

// Unlike "GHub", which is answered at each lookup, "KerblineGame" is stored in the globals here.
// It keeps the root found at binding time, so a root made later is seen only by a state bound
// after it.
void LuaHubBinder::BindStaticMethods(lua_State* L) {
    // As the other global objects: a root missing at binding time is held as
    // a box of 0, whose methods do nothing.
    LuaBindery::LoadMetatable(L, kKerblineGameMetatable);
    lua_pop(L, 1);
    Ptr32<GKerblineGame> root;
    root.SetRaw(0); // the slot type leaves itself uninitialised
    if (Root()) root.Set(Root());
    // Name first, then value: lua_settable pops both and leaves the stack as it was found.
    lua_pushstring(L, "KerblineGame");
    Script::PushWordBox(L, root.Raw(), kKerblineGameMetatable);
    lua_settable(L, LUA_GLOBALSINDEX);
    // The strings are the names scripts call. The test that counts bound functions expects 5 for
    // this class, 25 for GHub, 13 for GTier and 1 for GRaceParameters, so adding or removing a
    // line means changing its number there.
    BindObjectMethod(L, kKerblineGameMetatable, "GetTrackRecordCount", &Game_GetTrackRecordCount);
    BindObjectMethod(L, kKerblineGameMetatable, "UnlockEliteOrgTier", &Game_UnlockEliteOrgTier);
    BindObjectMethod(L, kKerblineGameMetatable, "RepairAllLocalPlayers", &Game_RepairAllLocalPlayers);
    BindObjectMethod(L, kKerblineGameMetatable, "RepairAllLocalAIs", &Game_RepairAllLocalAIs);
    BindObjectMethod(L, kKerblineGameMetatable, "ShowFireworks", &Game_ShowFireworks);
    // No hub needs to exist yet. The methods are attached to the class's metatable name, and a hub
    // boxed later by DoCustomLookup finds them through it.
    BindObjectMethod(L, kHubMetatable, "UpdateCars", &Hub_UpdateCars);
    BindObjectMethod(L, kHubMetatable, "StartRace", &Hub_StartRace);
    BindObjectMethod(L, kHubMetatable, "StartEventFromKey", &Hub_StartEventFromKey);
    BindObjectMethod(L, kHubMetatable, "StartEventFromIndex", &Hub_StartEventFromIndex);
    BindObjectMethod(L, kHubMetatable, "OnExitHubSelect", &Hub_OnExitHubSelect);
    BindObjectMethod(L, kHubMetatable, "StartCurrentEvent", &Hub_StartCurrentEvent);
    BindObjectMethod(L, kHubMetatable, "SetupPlayerCar", &Hub_SetupPlayerCar);
    BindObjectMethod(L, kHubMetatable, "Unlock", &Hub_Unlock);
    BindObjectMethod(L, kHubMetatable, "Reset", &Hub_Reset);
    BindObjectMethod(L, kHubMetatable, "IsWon", &Hub_IsWon);
    BindObjectMethod(L, kHubMetatable, "IsDominated", &Hub_IsDominated);
    BindObjectMethod(L, kHubMetatable, "IsCareer", &Hub_IsCareer);
    BindObjectMethod(L, kHubMetatable, "IsArriving", &Hub_IsArriving);
    BindObjectMethod(L, kHubMetatable, "GetEventCount", &Hub_GetEventCount);
    BindObjectMethod(L, kHubMetatable, "IncrementEventCount", &Hub_IncrementEventCount);
    BindObjectMethod(L, kHubMetatable, "UpdatePostEventStats", &Hub_UpdatePostEventStats);
    BindObjectMethod(L, kHubMetatable, "DoTutorial", &Hub_DoTutorial);
    BindObjectMethod(L, kHubMetatable, "SetPracticeMode", &Hub_SetPracticeMode);
    BindObjectMethod(L, kHubMetatable, "HasDoneIntroNIS", &Hub_HasDoneIntroNIS);
    BindObjectMethod(L, kHubMetatable, "HasDoneDelayedNIS", &Hub_HasDoneDelayedNIS);
    BindObjectMethod(L, kHubMetatable, "HasDoneUnlockNIS", &Hub_HasDoneUnlockNIS);
    BindObjectMethod(L, kHubMetatable, "SetDoneIntroNIS", &Hub_SetDoneIntroNIS);
    BindObjectMethod(L, kHubMetatable, "SetDoneDelayedNIS", &Hub_SetDoneDelayedNIS);
    BindObjectMethod(L, kHubMetatable, "SetDoneUnlockNIS", &Hub_SetDoneUnlockNIS);
    BindObjectMethod(L, kHubMetatable, "SetSelectedEventIndex", &Hub_SetSelectedEventIndex);
}

// Any other name gets 0 with nothing pushed. For "GHub" a fresh box is made on each lookup, so a
// script that stores one keeps that hub after the current hub has changed.
int LuaHubBinder::DoCustomLookup(lua_State* L) {
    if (!IsLookupOf(L, "GHub")) return 0;
    return PushCurrent(L, Root() ? Root()->GetCurrentHub() : nullptr, kHubMetatable);
}

void LuaTierBinder::BindStaticMethods(lua_State* L) {
    BindObjectMethod(L, kTierMetatable, "Initialize", &Tier_Initialize);
    BindObjectMethod(L, kTierMetatable, "Unlock", &Tier_Unlock);
    BindObjectMethod(L, kTierMetatable, "GetHubDominatedCount", &Tier_GetHubDominatedCount);
    BindObjectMethod(L, kTierMetatable, "GetHubWonCount", &Tier_GetHubWonCount);
    BindObjectMethod(L, kTierMetatable, "GetHubRecordCount", &Tier_GetHubRecordCount);
    BindObjectMethod(L, kTierMetatable, "GetHubWonThreshold", &Tier_GetHubWonThreshold);
    BindObjectMethod(L, kTierMetatable, "GetHubDominatedThreshold", &Tier_GetHubDominatedThreshold);
    BindObjectMethod(L, kTierMetatable, "GetHubRecordThreshold", &Tier_GetHubRecordThreshold);
    BindObjectMethod(L, kTierMetatable, "IncrementHubDominated", &Tier_IncrementHubDominated);
    BindObjectMethod(L, kTierMetatable, "IncrementHubWon", &Tier_IncrementHubWon);
    BindObjectMethod(L, kTierMetatable, "IncrementHubRecordReached", &Tier_IncrementHubRecordReached);
    BindObjectMethod(L, kTierMetatable, "IncrementConsecutiveRacesWon", &Tier_IncrementConsecutiveRacesWon);
    BindObjectMethod(L, kTierMetatable, "IncrementConsecutiveRacesLost", &Tier_IncrementConsecutiveRacesLost);
}

int LuaTierBinder::DoCustomLookup(lua_State* L) {
    if (!IsLookupOf(L, "GTier")) return 0;
    return PushCurrent(L, Root() ? Root()->GetCurrentTier() : nullptr, kTierMetatable);
}

void LuaRaceParametersBinder::BindStaticMethods(lua_State* L) {
    BindObjectMethod(L, kRaceParametersMetatable, "GetKnockoutsPerLap", &RaceParameters_GetKnockoutsPerLap);
}

int LuaRaceParametersBinder::DoCustomLookup(lua_State* L) {
    if (!IsLookupOf(L, "GRaceParameters")) return 0;
    // Goes through the race status and not the root. No status and a status without a race both
    // end as nil.
    return PushCurrent(L, GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr,
                       kRaceParametersMetatable);
}

namespace {
// The unused root parameter is there to fit the factory's function type. The result is converted
// to the binder's second base, so its address may differ from that of the B object; convert back
// with static_cast, never by reinterpreting the pointer.
template <class B>
ILuaBindable* Make(GKerblineGame*) {
    return new B();
}
// Nothing else names these three constants. Their constructors enter the binders in the factory
// during static initialisation, so dropping one takes its class away from scripts without any
// compile error.
const GameModeBinderFactory::Prototype sHubBinder(GameModeKeys::kLuaHubBinder, &Make<LuaHubBinder>);
const GameModeBinderFactory::Prototype sTierBinder(GameModeKeys::kLuaTierBinder, &Make<LuaTierBinder>);
const GameModeBinderFactory::Prototype sRaceParametersBinder(GameModeKeys::kLuaRaceParametersBinder,
                                                             &Make<LuaRaceParametersBinder>);
} // namespace

} // namespace ScriptApi
