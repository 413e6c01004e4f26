// Attribute access from scripts over the gameplay class.
#include "gameplay/objects/lua_attributes.h"

#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/runtime_instance.h"
#include "luavm/lauxlib.h"
#include "luavm/lua.h"
#include "script/runtime/lua_bindery.h"
#include "sim/attrib/database.h"
#include "sim/attrib/type_desc.h"

#include <cstring>

// Turns script reads such as box.Name into lookups in the attribute database. BindAccessors
// installs metamethods for two kinds of userdata, a 4-byte instance box and an 8-byte array view.
// The index metamethods resolve the stored collection key through GManagerBase, hash the name and
// let the fObj singleton choose a push function by the attribute's type key. The constructor fills
// that type table, so Init has to run once the attribute database exists; otherwise plain
// attribute reads give nil.
LuaAttributes* LuaAttributes::fObj = nullptr;

namespace {

constexpr const char kInstanceMeta[] = "GRuntimeInstance";
constexpr const char kArrayMeta[] = "LuaAttribArrayInfo";

template <class T>
void PushNumber(const LuaAttribAccessInfo& i) {
    // Numbers reach Lua through float, so large integers are rounded: a u32 of 16777217 reads as
    // 16777216.
    lua_pushnumber(i.mState, float(T(i.mAttribute->Get<T>(i.mElement))));
}
void PushChar(const LuaAttribAccessInfo& i) {
    const char c = i.mAttribute->Get<char>(i.mElement);
    // The explicit length is needed because a lone char has no terminator; a zero byte still gives
    // a string of length 1.
    lua_pushlstring(i.mState, &c, 1);
}
void PushBool(const LuaAttribAccessInfo& i) { lua_pushboolean(i.mState, i.mAttribute->Get<u8>(i.mElement) != 0); }
void PushText(const LuaAttribAccessInfo& i) { lua_pushstring(i.mState, i.mAttribute->Get<const char*>(i.mElement).Get()); }
// A key without text (past the end included) reads as the empty string.
void PushStringKey(const LuaAttribAccessInfo& i) {
    lua_pushstring(i.mState, i.mAttribute->Get<Attrib::StringKey>(i.mElement).GetString());
}
void PushRefSpec(const LuaAttribAccessInfo& i) {
    // The connection made for (attribute, element), whatever key the element holds.
    LuaAttributes::PushInstance(i.mState, i.mInstance->GetConnectedInstance(i.mAttributeKey, i.mElement));
}

struct Row {
    const char* mName;
    LuaAttributes::Accessor mPush;
};
// Matched against the database's type names by exact strcmp, first hit wins. A type whose name is
// absent here reads as nil in scripts.
const Row kRows[] = {
    {"Uq::Reflection::Float", &PushNumber<float>},   {"Uq::Reflection::Double", &PushNumber<double>},
    {"Uq::Reflection::Int64", &PushNumber<s64>},     {"Uq::Reflection::Int32", &PushNumber<s32>},
    {"Uq::Reflection::Int16", &PushNumber<s16>},     {"Uq::Reflection::Int8", &PushNumber<s8>},
    {"Uq::Reflection::UInt64", &PushNumber<u64>},    {"Uq::Reflection::UInt32", &PushNumber<u32>},
    {"Uq::Reflection::UInt16", &PushNumber<u16>},    {"Uq::Reflection::UInt8", &PushNumber<u8>},
    {"Uq::Reflection::Char", &PushChar},             {"Uq::Reflection::Bool", &PushBool},
    {"Uq::Reflection::Text", &PushText},             {"GCollectionKey", &PushRefSpec},
    {"Attrib::RefSpec", &PushRefSpec},               {"Attrib::StringKey", &PushStringKey},
    // The names this project's attribute databases give the same types.
    {"float", &PushNumber<float>},                   {"int", &PushNumber<s32>},
    {"bool", &PushBool},                             {"char*", &PushText},
    {"u8", &PushNumber<u8>},                         {"s16", &PushNumber<s16>},
};

// Serves both kinds of box, because each starts with the collection key. The result can be null,
// for instance without a manager, so callers test it.
const GRuntimeInstance* BoxInstance(lua_State* L, int slot, const char* meta) {
    void* box = luaL_checkudata(L, slot, meta);
    if (!box) {
        // luaL_argerror raises a Lua error and does not come back, so no key is read from a null
        // box. The message is chosen by comparing addresses, which means callers must pass the
        // constant itself and not an equal string.
        luaL_argerror(L, slot, meta == kInstanceMeta ? "GRuntimeInstance expected" : "LuaAttribArrayInfo expected");
        return nullptr;
    }
    u32 key;
    std::memcpy(&key, box, 4);
    return GManagerBase::mObj ? GManagerBase::mObj->FindInstance(key) : nullptr;
}

// Checks nothing itself: the slot must already have passed BoxInstance with kArrayMeta, because an
// instance box has only 4 bytes and this reads bytes 4 to 7.
u32 ViewKey(lua_State* L, int slot) {
    u32 key;
    std::memcpy(&key, static_cast<u8*>(lua_touserdata(L, slot)) + 4, 4);
    return key;
}

int InstanceIndex(lua_State* L) {
    const GRuntimeInstance* instance = BoxInstance(L, 1, kInstanceMeta);
    // lua_tostring converts numbers as well, so box[5] looks up the name "5"; a table or boolean
    // key gives null and reads as nil.
    const char* name = lua_tostring(L, 2);
    if (!instance || !name || !LuaAttributes::fObj) {
        lua_pushnil(L);
        return 1;
    }
    const u32 key = stringhash32(name);
    const Attrib::Attribute a = instance->Get(key);
    if (a.IsValid()) {
        // The access info points at the local attribute, so an accessor must not keep it after the
        // call. Passing false lets an array attribute come back as a view.
        LuaAttributes::fObj->PushAttributeValue({L, instance, &a, key, 0, 0}, false);
    } else {
        // Reached only when no attribute has the name, so an attribute hides a connection of the
        // same name.
        LuaAttributes::PushInstance(L, instance->GetConnectedInstance(key, 0));
    }
    return 1;
}

// Lua passes the box, the name and the new value in slots 1, 2 and 3, hence the 3 as value slot.
// An unknown name raises no error.
int InstanceNewIndex(lua_State* L) {
    const GRuntimeInstance* instance = BoxInstance(L, 1, kInstanceMeta);
    const char* name = lua_tostring(L, 2);
    if (instance && name && LuaAttributes::fObj) {
        const u32 key = stringhash32(name);
        const Attrib::Attribute a = instance->Get(key);
        LuaAttributes::fObj->SetAttributeValue({L, instance, &a, key, 0, 3});
    }
    return 0;
}

// Each read pushes a new userdata, so without __eq two boxes of one instance would compare
// unequal.
int InstanceEq(lua_State* L) {
    const GRuntimeInstance* a = BoxInstance(L, 1, kInstanceMeta);
    const GRuntimeInstance* b = BoxInstance(L, 2, kInstanceMeta);
    lua_pushboolean(L, LuaAttributes::IsSameInstance(a, b));
    return 1;
}

// A number reads an element and "Count" reads the length. Any other key returns no values, which
// Lua hands to the script as nil.
int ArrayIndex(lua_State* L) {
    const GRuntimeInstance* instance = BoxInstance(L, 1, kArrayMeta);
    if (!instance || !LuaAttributes::fObj) return 0;
    const u32 key = ViewKey(L, 1);
    const Attrib::Attribute a = instance->Get(key);
    // Numeric strings count as indices, so view["2"] and view[2] read the same element.
    if (lua_type(L, 2) == LUA_TNUMBER || (lua_type(L, 2) == LUA_TSTRING && lua_isnumber(L, 2))) {
        const float n = lua_tonumber(L, 2);
        // Below 1 (and anything not a number at all) reads nil; huge indices read past the end.
        if (!(n >= 1.0f)) {
            lua_pushnil(L);
            return 1;
        }
        // Script indices start at 1 and fractions are dropped: 1 gives element 0 and 2.7 gives
        // element 1. The clamp comes first because converting a float of 2^32 or more to u32 is
        // undefined.
        const u32 element = n >= 4294967296.0f ? 0xFFFFFFFFu : u32(n) - 1;
        // Passing true asks for the element itself; with false an array would answer with yet
        // another view.
        LuaAttributes::fObj->PushAttributeValue({L, instance, &a, key, element, 0}, true);
        return 1;
    }
    const char* name = lua_tostring(L, 2);
    if (name && std::strcmp(name, "Count") == 0) {
        lua_pushnumber(L, float(a.GetLength()));
        return 1;
    }
    return 0;
}

// Without a __newindex, Lua raises an error when a script assigns into a userdata; this one lets
// the script carry on.
int ArrayNewIndex(lua_State*) { return 0; }

// Views are equal when both the instance and the attribute key match, so two arrays of one
// instance stay distinct.
int ArrayEq(lua_State* L) {
    const GRuntimeInstance* a = BoxInstance(L, 1, kArrayMeta);
    const GRuntimeInstance* b = BoxInstance(L, 2, kArrayMeta);
    lua_pushboolean(L, LuaAttributes::IsSameInstance(a, b) && ViewKey(L, 1) == ViewKey(L, 2));
    return 1;
}

void SetMeta(lua_State* L, const char* meta, lua_CFunction index, lua_CFunction newIndex, lua_CFunction eq) {
    LuaBindery::LoadMetatable(L, meta);
    luaL_getmetatable(L, meta);
    for (auto [name, f] : {std::pair{"__index", index}, std::pair{"__newindex", newIndex}, std::pair{"__eq", eq}}) {
        lua_pushstring(L, name);
        lua_pushcclosure(L, f, 0);
        // Index -3 is the metatable, under the name and the function. lua_rawset pops those two,
        // so the stack is level after each pass and the last pop removes the metatable.
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace

// A second call keeps the existing object and does not rebuild its type table.
void LuaAttributes::Init() {
    if (!fObj) fObj = new LuaAttributes();
}

void LuaAttributes::Shutdown() {
    delete fObj;
    fObj = nullptr;
}

void LuaAttributes::BindAccessors(lua_State* L) {
    SetMeta(L, kInstanceMeta, &InstanceIndex, &InstanceNewIndex, &InstanceEq);
    SetMeta(L, kArrayMeta, &ArrayIndex, &ArrayNewIndex, &ArrayEq);
}

// Does the string comparisons once per type, so that a script read needs only a map lookup by type
// key.
void LuaAttributes::BuildAttributeTypeTable() {
    const Attrib::Database* db = Attrib::Database::Get();
    if (!db) return;
    for (unsigned i = 0; i < db->GetNumIndexedTypes(); ++i) {
        const Attrib::TypeDesc& t = db->GetIndexedTypeDesc(i);
        LuaAttribAccessors& e = mTypeToAccessors[t.mKey];
        // Clearing first means a rebuild keeps no old accessor. An unmatched type still gets an
        // entry, with a null mPush that PushAttributeValue turns into nil.
        e = LuaAttribAccessors{};
        for (const Row& r : kRows)
            if (t.mName && std::strcmp(t.mName, r.mName) == 0) {
                e.mPush = r.mPush;
                break;
            }
    }
}

// The first read of an array, with element false, pushes a view; indexing that view comes back
// here with element true and reaches the accessor.
void LuaAttributes::PushAttributeValue(const LuaAttribAccessInfo& info, bool element) {
    lua_State* L = info.mState;
    if (!info.mAttribute->IsValid()) {
        lua_pushnil(L);
        return;
    }
    const Attrib::Database* db = Attrib::Database::Get();
    // Whether an attribute is an array is recorded in the class definition. Without a database,
    // class or definition the attribute is read as a single value.
    const Attrib::Class* cls = db ? db->GetClass(Gameplay::kClassKey) : nullptr;
    const Attrib::Definition* def = cls ? cls->GetDefinition(info.mAttributeKey) : nullptr;
    if (def && def->IsArray() && !element) {
        u32* view = static_cast<u32*>(lua_newuserdata(L, 8));
        // The order of the two words is fixed by the readers: BoxInstance takes the first as
        // collection key, ViewKey the second as attribute key.
        view[0] = info.mInstance->GetCollection();
        view[1] = info.mAttributeKey;
        LuaBindery::AttachMetatable(L, kArrayMeta);
        return;
    }
    auto it = mTypeToAccessors.find(info.mAttribute->GetType());
    if (it == mTypeToAccessors.end() || !it->second.mPush) {
        lua_pushnil(L);
        return;
    }
    it->second.mPush(info);
}

// BuildAttributeTypeTable leaves each mSet null, so with that table an assignment ends here
// without effect.
void LuaAttributes::SetAttributeValue(const LuaAttribAccessInfo& info) {
    if (!info.mAttribute->IsValid()) return;
    auto it = mTypeToAccessors.find(info.mAttribute->GetType());
    if (it != mTypeToAccessors.end() && it->second.mSet) it->second.mSet(info);
}

// A dynamic instance counts as the same as its parent, in either order. Two dynamic instances of
// one parent both match the parent but not each other, so this cannot serve for grouping.
bool LuaAttributes::IsSameInstance(const GRuntimeInstance* a, const GRuntimeInstance* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->IsDynamic() && a->GetParent() == b->GetCollection()) return true;
    if (b->IsDynamic() && b->GetParent() == a->GetCollection()) return true;
    return false;
}

void LuaAttributes::PushInstance(lua_State* L, const GRuntimeInstance* instance) {
    if (!instance) {
        lua_pushnil(L);
        return;
    }
    // A script may keep the box longer than the instance lives; a stored key can then simply fail
    // to resolve, where a stored pointer would dangle.
    const u32 key = instance->GetCollection();
    std::memcpy(lua_newuserdata(L, 4), &key, 4);
    LuaBindery::AttachMetatable(L, kInstanceMeta);
}
