// Allocation hooks of the script VM: every byte the VM uses is requested
// through them, with a tag naming what it is for, so that a runtime can serve
// the whole VM from one fixed pool (and restore that pool from a snapshot).
#pragma once
#include <cstdint>

struct lua_State;

// What a block is for. luaM_gettypename gives the names.
enum LuaAllocType : int {
    LUA_ALLOC_CHAR = 1,          // strings and the text buffer
    LUA_ALLOC_INT = 2,           // line tables of functions
    LUA_ALLOC_STATE = 3,         // the lua_State block
    LUA_ALLOC_GLOBALSTATE = 4,   // the state shared by all of a VM
    LUA_ALLOC_TABLE = 5,         // table headers
    LUA_ALLOC_TOBJECT = 6,       // value arrays: stack, table array parts, constants
    LUA_ALLOC_LOCVAR = 7,        // local variable records of functions
    LUA_ALLOC_TSTRINGPTR = 8,    // upvalue name arrays of functions
    LUA_ALLOC_GCOBJECTPTR = 9,   // the string table's bucket array
    LUA_ALLOC_INSTRUCTION = 10,  // function code
    LUA_ALLOC_CALLINFO = 11,     // call records
    LUA_ALLOC_CLOSURE = 12,      // closures
    LUA_ALLOC_UPVAL = 13,        // upvalues
    LUA_ALLOC_PROTO = 14,        // function prototypes
    LUA_ALLOC_PROTOPTR = 15,     // nested prototype arrays
    LUA_ALLOC_UDATA = 16,        // full userdata
    LUA_ALLOC_NODE = 17,         // table hash parts
};

// Resize hook: returns a block of newsize bytes holding the first
// min(oldsize, newsize) bytes of block (block may be null with oldsize 0),
// or null when it cannot; on success the old block is no longer used by the VM.
// newsize is never 0 and always below 0xFFFFFFFD. L is null while a state is
// being created.
typedef void* (*lua_ResizeHook)(lua_State* L, void* block, uint32_t oldsize, uint32_t newsize, LuaAllocType tag);
// Free hook: block (never null) of oldsize bytes is given back.
typedef void (*lua_FreeHook)(lua_State* L, void* block, uint32_t oldsize, LuaAllocType tag);

// Installs the hooks used by states opened afterwards (a state keeps the pair
// it was opened with). Null for either restores the C library default for both.
void luaM_setallocator(lua_ResizeHook resize, lua_FreeHook release);

// "CHAR" ... "NODE" for tags 1 to 17, "INVALID" for anything else.
const char* luaM_gettypename(int tag);
