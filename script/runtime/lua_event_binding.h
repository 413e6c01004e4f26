// Firing game events from scripts: the function an "E..." global resolves to.
#pragma once

struct lua_State;

// Upvalue 1 is the event name. Fires the event when it is defined, has a fire
// function, may be fired by scripts and is given exactly its field count;
// anything else is a silent no-op. Returns no values.
int LuaEventBinding(lua_State* L);
