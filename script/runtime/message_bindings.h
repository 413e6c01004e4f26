// The script side of every scriptable message kind, expanded from the message
// catalogue: per kind M the post function a script calls by M's class name,
// the builder of the table a script receives, and the "Gameplay" handler that
// hands arriving messages to the post office.
#pragma once
#include "messages/message_catalogue.h"
#include "messages/message_kinds.h"
#include "script/runtime/message_keys.h"

struct lua_State;

#define KL_SCRIPT_BINDING_DECLS_Scripted(Name)                                                     \
    int Name##_PostMessage_LuaBinding(lua_State* L);                                               \
    void Name##_BuildMessageTable(lua_State* L, const Verude::Message* message);                   \
    void Name##_HandleMessage_LuaBinding(const Name& message);
#define KL_SCRIPT_BINDING_DECLS_Unscripted(Name)
#define KL_SCRIPT_BINDING_DECLS(Name, Scripting, ...) KL_MESSAGE_CAT(KL_SCRIPT_BINDING_DECLS_, Scripting)(Name)

KL_MESSAGE_CATALOGUE(KL_SCRIPT_BINDING_DECLS)

#undef KL_SCRIPT_BINDING_DECLS
#undef KL_SCRIPT_BINDING_DECLS_Unscripted
#undef KL_SCRIPT_BINDING_DECLS_Scripted

namespace Script {

// Metatables of the values that message tables hand out beyond the bindery's.
inline constexpr const char kWrapperMetatable[] = "GWrapper<T>";
inline constexpr const char kSpeechEventMetatable[] = "Speech::ScheduledSpeechEvent";
inline constexpr const char kCarStateMetatable[] = "UqX_CarState";

} // namespace Script
