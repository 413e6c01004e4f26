// The script-visible message kinds: the key table that turns an "M..." global
// into the kind's posting function, and the registration of one "Gameplay"
// handler per kind that hands arriving messages to the post office. The
// generated per-kind functions fill both.
#pragma once
#include "platform/os_types.h"
#include "script/runtime/lua_post_office.h"

typedef int (*lua_CFunction)(lua_State* L);

// One script-visible kind: its key (stringhash32 of the class name) and the
// function a script calls to post it.
struct GMessageKey {
    u32 mKey;
    lua_CFunction mPostFunction;
};

// The row of that key in the key table, found by bisection; null when absent.
const GMessageKey* FindMessageKey(u32 key);
// Registers the handler of every script-visible kind on "Gameplay" and appends
// its handle.
void BindMessagesToLua(VerudeHandlerVector& handles);

namespace Script {
// The table FindMessageKey searches: rows sorted by ascending key. Null puts
// back the built-in table. Tests install small tables of their own.
void SetMessageKeyTable(const GMessageKey* rows, u32 count);

// The number of scriptable kinds, and the built-in key table (that many rows,
// ascending keys, one per scriptable kind of the message catalogue).
inline constexpr u32 kScriptableMessageCount = 150;
const GMessageKey* BuiltInMessageKeys();
// FindMessageKey's search over any sorted table: a lower bound by halving,
// then one test for equality. Counts the ordering comparisons into
// *comparisons when that is not null.
const GMessageKey* SearchMessageKeys(const GMessageKey* rows, u32 count, u32 key, u32* comparisons);
} // namespace Script
