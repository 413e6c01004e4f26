// Attribute access from scripts: a "GRuntimeInstance" box read by name gives
// the attribute of that name converted by its type, a view for an array, or
// the instance connected under the name. Assignments are accepted and
// ignored. Boxes hold collection keys, found again at every use.
#pragma once
#include "platform/os_types.h"

#include <map>

struct lua_State;
class GRuntimeInstance;
namespace Attrib {
class Attribute;
}

struct LuaAttribAccessInfo {
    lua_State* mState;
    const GRuntimeInstance* mInstance;
    const Attrib::Attribute* mAttribute;
    u32 mAttributeKey;
    u32 mElement;
    int mValueSlot; // assignments only
};

class LuaAttributes {
public:
    typedef void (*Accessor)(const LuaAttribAccessInfo& info);
    struct LuaAttribAccessors {
        Accessor mPush = nullptr;
        Accessor mSet = nullptr;
    };

    static LuaAttributes* fObj;
    static void Init();
    static void Shutdown();
    static void BindAccessors(lua_State* L);

    LuaAttributes() { BuildAttributeTypeTable(); }
    void BuildAttributeTypeTable();
    // Pushes exactly one value.
    void PushAttributeValue(const LuaAttribAccessInfo& info, bool element);
    void SetAttributeValue(const LuaAttribAccessInfo& info);
    static bool IsSameInstance(const GRuntimeInstance* a, const GRuntimeInstance* b);
    // Pushes a new box of the instance, nil for none.
    static void PushInstance(lua_State* L, const GRuntimeInstance* instance);

private:
    std::map<u32, LuaAttribAccessors> mTypeToAccessors;
};
