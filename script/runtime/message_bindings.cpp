// The per-kind script functions of every scriptable message kind, expanded
// from the message catalogue: how each field travels from a script argument
// into a queued message and from a received message into a script table, the
// sorted key table that the global lookup searches, and the registration of
// one "Gameplay" handler per kind.
#include "script/runtime/message_bindings.h"

#include "luavm/lua.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_post_office.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/simable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace Script {
namespace {

namespace F = Verude::Field;

// Car handles and attribute keys: a number, or the wrapper box that a table
// handed out. Anything else gives 0: the value is a key the game looks up,
// and the address of a text would be a key to nothing.
u32 WrappedWordArg(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) return NumberToUnsigned(lua_tonumber(L, idx));
    u32 word = 0;
    ReadBoxBytes(L, idx, kWrapperMetatable, &word, sizeof word);
    return word;
}

u64 WrappedLongArg(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) return NumberToUnsigned(lua_tonumber(L, idx));
    u32 words[2] = {0, 0}; // high word first, as the box holds it
    if (!ReadBoxBytes(L, idx, kWrapperMetatable, words, sizeof words)) return 0;
    return (u64(words[0]) << 32) | words[1];
}

// Argument conversion: the script argument at idx as the field's constructor
// parameter.
template <class T>
struct MessageArg;
template <>
struct MessageArg<F::Int> {
    static int Get(lua_State* L, int idx) { return NumberToInt(lua_tonumber(L, idx)); }
};
template <>
struct MessageArg<F::UInt> {
    static u32 Get(lua_State* L, int idx) { return NumberToUnsigned(lua_tonumber(L, idx)); }
};
template <>
struct MessageArg<F::Float> {
    static float Get(lua_State* L, int idx) { return lua_tonumber(L, idx); }
};
template <>
struct MessageArg<F::Bool> {
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
};
template <>
struct MessageArg<F::Text> {
    // The script's own string (a number is turned into text in place); the
    // post copies it into the queue entry before returning.
    static const char* Get(lua_State* L, int idx) {
        const int type = lua_type(L, idx);
        return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, idx) : nullptr;
    }
};
template <>
struct MessageArg<F::Simable> {
    // Only a box made for a simulation object holds a handle.
    static HSIMABLE Get(lua_State* L, int idx) {
        u32 handle = 0;
        ReadBoxWord(L, idx, kSimableMetatable, &handle);
        return UTL::KeyToHandle<HSIMABLE>(handle);
    }
};
// Required but not read: scripts cannot name these.
template <>
struct MessageArg<F::CollectionKey> {
    static u32 Get(lua_State*, int) { return 0; }
};
template <>
struct MessageArg<F::CarStateRef> {
    static UqX_CarState* Get(lua_State*, int) { return nullptr; }
};
template <>
struct MessageArg<F::SpeechEventRef> {
    static Speech::ScheduledSpeechEvent* Get(lua_State*, int) { return nullptr; }
};
template <>
struct MessageArg<F::Vector3> {
    static const UMath::Vector3& Get(lua_State*, int) { return UMath::Vector3::kZero; }
};
template <>
struct MessageArg<F::CarHandle> {
    static u32 Get(lua_State* L, int idx) { return WrappedWordArg(L, idx); }
};
template <>
struct MessageArg<F::AttribKey32> {
    static u32 Get(lua_State* L, int idx) { return WrappedWordArg(L, idx); }
};
template <>
struct MessageArg<F::AttribKey64> {
    static u64 Get(lua_State* L, int idx) { return WrappedLongArg(L, idx); }
};

// Table values: pushes exactly one value for the field's slot in the record.
template <class T>
struct MessageValue;
template <>
struct MessageValue<F::Int> {
    static void Push(lua_State* L, int v) { lua_pushnumber(L, lua_Number(v)); }
};
template <>
struct MessageValue<F::UInt> {
    static void Push(lua_State* L, u32 v) { lua_pushnumber(L, lua_Number(v)); }
};
template <>
struct MessageValue<F::Float> {
    static void Push(lua_State* L, float v) { lua_pushnumber(L, v); }
};
template <>
struct MessageValue<F::Bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};
template <>
struct MessageValue<F::Text> {
    static void Push(lua_State* L, const Ptr32<const char>& v) { lua_pushstring(L, v.Get()); } // null: nil
};
template <>
struct MessageValue<F::Simable> {
    // Nil once the object is gone, so a script never holds a dead handle it was just given.
    static void Push(lua_State* L, const Verude::HandleKey<HSIMABLE>& v) {
        if (v.mKey == 0 || ISimable::FindInstance(v.Get()) == nullptr) {
            lua_pushnil(L);
            return;
        }
        PushWordBox(L, v.mKey, kSimableMetatable);
    }
};
template <>
struct MessageValue<F::CollectionKey> {
    // The box holds the key, not the instance: every use looks it up again.
    static void Push(lua_State* L, u32 key) {
        if (key == 0 || Sim::CallOr<GRuntimeInstance*>(nullptr, gGameplayCalls.mFindInstance, key) == nullptr) {
            lua_pushnil(L);
            return;
        }
        PushWordBox(L, key, kRuntimeInstanceMetatable);
    }
};
template <class T>
void PushReference(lua_State* L, const Ptr32<T>& v, const char* metatable) {
    if (v.Raw() == 0)
        lua_pushnil(L);
    else
        PushWordBox(L, v.Raw(), metatable);
}
template <>
struct MessageValue<F::CarStateRef> {
    static void Push(lua_State* L, const Ptr32<UqX_CarState>& v) { PushReference(L, v, kCarStateMetatable); }
};
template <>
struct MessageValue<F::SpeechEventRef> {
    static void Push(lua_State* L, const Ptr32<Speech::ScheduledSpeechEvent>& v) {
        PushReference(L, v, kSpeechEventMetatable);
    }
};
template <>
struct MessageValue<F::Vector3> {
    static void Push(lua_State* L, const UMath::Vector3&) { lua_pushnil(L); }
};
void PushWrapper(lua_State* L, const void* bytes, u32 size) {
    std::memcpy(lua_newuserdata(L, size), bytes, size);
    LuaBindery::LoadMetatable(L, kWrapperMetatable);
    lua_setmetatable(L, -2);
}
template <>
struct MessageValue<F::CarHandle> {
    static void Push(lua_State* L, u32 v) {
        if (v == 0)
            lua_pushnil(L);
        else
            PushWrapper(L, &v, sizeof v);
    }
};
template <>
struct MessageValue<F::AttribKey32> {
    static void Push(lua_State* L, u32 v) { MessageValue<F::CarHandle>::Push(L, v); }
};
template <>
struct MessageValue<F::AttribKey64> {
    static void Push(lua_State* L, u64 v) {
        if (v == 0) {
            lua_pushnil(L);
            return;
        }
        const u32 words[2] = {u32(v >> 32), u32(v)};
        PushWrapper(L, words, sizeof words);
    }
};

// Notes where a text field lies in the record, for the copy into the queue.
template <class T, class Slot>
void NoteText(const Verude::Message& message, const Slot& slot, u32* offsets, unsigned& count) {
    if constexpr (std::is_same_v<T, F::Text>) {
        offsets[count++] = u32(reinterpret_cast<const u8*>(&slot) - reinterpret_cast<const u8*>(&message));
    }
}

// Argument 1 as text names the port; any other value gives port 0.
EventSys::Hash32 PortArg(lua_State* L) {
    const int type = lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return EventSys::Hash32(0u);
    return EventSys::Hash32(lua_tostring(L, 1));
}

} // namespace
} // namespace Script

// The per-kind functions. Arguments are converted into locals one statement at
// a time so that argument k + 1 always fills field k, whatever order a
// compiler evaluates constructor arguments in.
#define KL_SB_TYPE(field) Script::F::KL_MESSAGE_FIELD_TYPE field
#define KL_SB_LOCAL(field) KL_MESSAGE_CAT(arg, KL_MESSAGE_FIELD_NAME field)
#define KL_SB_MEMBER(field) KL_MESSAGE_CAT(f, KL_MESSAGE_FIELD_NAME field)
#define KL_SB_STR_(x) #x
#define KL_SB_STR(x) KL_SB_STR_(x)
#define KL_SB_CONVERT(kind, field) const auto KL_SB_LOCAL(field) = Script::MessageArg<KL_SB_TYPE(field)>::Get(L, ++at);
#define KL_SB_PASS(kind, field) , KL_SB_LOCAL(field)
#define KL_SB_NOTE_TEXT(kind, field) Script::NoteText<KL_SB_TYPE(field)>(message, message.KL_SB_MEMBER(field), texts, textCount);
#define KL_SB_TABLE_FIELD(kind, field)                                                             \
    lua_pushstring(L, KL_SB_STR(KL_MESSAGE_FIELD_NAME field));                                     \
    Script::MessageValue<KL_SB_TYPE(field)>::Push(L, message.KL_SB_MEMBER(field));                 \
    lua_settable(L, -3);

#define KL_SB_FUNCTIONS_Scripted(Name, ...)                                                        \
    int Name##_PostMessage_LuaBinding(lua_State* L) {                                              \
        if (lua_gettop(L) != 1 + KL_MESSAGE_FIELD_COUNT(__VA_ARGS__)) return 0;                    \
        [[maybe_unused]] int at = 1;                                                               \
        KL_MESSAGE_FIELDS_EACH(KL_SB_CONVERT, Name, __VA_ARGS__)                                   \
        Name message{KL_MESSAGE_DROP_FIRST(KL_MESSAGE_FIELDS_EACH(KL_SB_PASS, Name, __VA_ARGS__))}; \
        [[maybe_unused]] u32 texts[9];                                                             \
        unsigned textCount = 0;                                                                    \
        KL_MESSAGE_FIELDS_EACH(KL_SB_NOTE_TEXT, Name, __VA_ARGS__)                                 \
        message.EnqueueCopyingTexts(Script::PortArg(L), 0, texts, textCount);                      \
        return 0;                                                                                  \
    }                                                                                              \
    void Name##_BuildMessageTable(lua_State* L, const Verude::Message* received) {                 \
        lua_newtable(L);                                                                           \
        if (received == nullptr) return;                                                           \
        [[maybe_unused]] const Name& message = *static_cast<const Name*>(received);                \
        KL_MESSAGE_FIELDS_EACH(KL_SB_TABLE_FIELD, Name, __VA_ARGS__)                               \
    }                                                                                              \
    void Name##_HandleMessage_LuaBinding(const Name& message) {                                    \
        LuaMessageDeliveryInfo delivery(Name::kKind, &message, &Name##_BuildMessageTable);         \
        if (LuaPostOffice::fObj != nullptr) LuaPostOffice::fObj->RouteMessage(&delivery);          \
    }
#define KL_SB_FUNCTIONS_Unscripted(Name, ...)
#define KL_SB_FUNCTIONS(Name, Scripting, ...)                                                      \
    KL_MESSAGE_CAT(KL_SB_FUNCTIONS_, Scripting)(Name __VA_OPT__(, ) __VA_ARGS__)

KL_MESSAGE_CATALOGUE(KL_SB_FUNCTIONS)

namespace Script {
namespace {

struct BindingRow {
    GMessageKey mKey;
    Verude::HHANDLER (*mRegister)(); // the kind's "Gameplay" handler, id 0
};

#define KL_SB_ROW_Scripted(Name)                                                                   \
    BindingRow{{Name::kKind, &Name##_PostMessage_LuaBinding}, [] {                                 \
                   return Verude::Handler::Create<Name>(&Name##_HandleMessage_LuaBinding, Verude::kPortGameplay, 0); \
               }},
#define KL_SB_ROW_Unscripted(Name)
#define KL_SB_ROW(Name, Scripting, ...) KL_MESSAGE_CAT(KL_SB_ROW_, Scripting)(Name)

constexpr std::array kCatalogueRows{KL_MESSAGE_CATALOGUE(KL_SB_ROW)};
constexpr u32 kRowCount = u32(kCatalogueRows.size());
static_assert(kRowCount == kScriptableMessageCount);

constexpr std::array<BindingRow, kRowCount> SortByKey(std::array<BindingRow, kRowCount> rows) {
    std::sort(rows.begin(), rows.end(), [](const BindingRow& a, const BindingRow& b) { return a.mKey.mKey < b.mKey.mKey; });
    return rows;
}
constexpr std::array<BindingRow, kRowCount> kRows = SortByKey(kCatalogueRows);

constexpr std::array<GMessageKey, kRowCount> KeysOf(const std::array<BindingRow, kRowCount>& rows) {
    std::array<GMessageKey, kRowCount> keys{};
    for (u32 i = 0; i < kRowCount; ++i) keys[i] = rows[i].mKey;
    return keys;
}
constexpr std::array<GMessageKey, kRowCount> lua_bindings = KeysOf(kRows);

constexpr bool StrictlyAscending() {
    for (u32 i = 1; i < kRowCount; ++i)
        if (!(lua_bindings[i - 1].mKey < lua_bindings[i].mKey)) return false;
    return true;
}
static_assert(StrictlyAscending(), "two scriptable kinds share a key");

} // namespace

const GMessageKey* BuiltInMessageKeys() { return lua_bindings.data(); }

} // namespace Script

void BindMessagesToLua(VerudeHandlerVector& handles) {
    Verude::HHANDLER made[Script::kRowCount];
    for (u32 i = 0; i < Script::kRowCount; ++i) made[i] = Script::kRows[i].mRegister();
    handles.reserve(handles.size() + Script::kRowCount);
    handles.insert(handles.end(), made, made + Script::kRowCount);
}
