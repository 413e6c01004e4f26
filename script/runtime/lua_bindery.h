// The bindery: how the game reaches scripts. Native functions become
// closures of a per-signature thunk over the function's address; member
// functions live in named metatables; game objects travel as 4-byte boxes.
// The thunks convert every argument and result by its native type.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "luavm/lua.h"
#include "platform/os_types.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/simable.h"

#include <cstring>
#include <type_traits>
#include <utility>

class GRuntimeInstance;
class GRacerInfo;

// An object that adds bindings of its own and answers undefined global names
// (hubs, tiers, race parameters). At most 20 live at once, asked in the order
// they were made.
class ILuaBindable : public UCOM::IUnknown, public UTL::Listable<ILuaBindable, 20> {
public:
    static const char* _IIDName() { return "ILuaBindable"; }
    explicit ILuaBindable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ILuaBindable() override {}
    virtual void BindStaticMethods(lua_State* L) = 0;
    // The number of values pushed for the name at stack slot 2; 0 when it is not this object's.
    virtual int DoCustomLookup(lua_State* L) = 0;
};

class LuaBindery {
public:
    static LuaBindery* fObj;
    static void Init();
    static void Shutdown();

    // Leaves the metatable registered as `name` on the stack, made now (with
    // "__index" set to itself, so boxes find their methods) when it was absent.
    static void LoadMetatable(lua_State* L, const char* name);
    // Sets the registered metatable `name` on the value at the stack top.
    static void AttachMetatable(lua_State* L, const char* name);
    // With a name: pushes that global table, made when absent. Null pushes nothing.
    static void GetGlobalTable(lua_State* L, const char* name);
    // Stores the key and value on the stack top into the table below them
    // (popping it), or as a global with a null name.
    static void SetInGlobalTable(lua_State* L, const char* name);

    // The built-in bindings, then BindCustomMethods.
    static void BindToGameCode(lua_State* L);
    // The script interface proper, installed by the script API; without one,
    // every registered bindable binds its static methods.
    static void BindCustomMethods(lua_State* L);
    static void (*sCustomMethods)(lua_State* L);
    // The first registered bindable that answers the name; 0 when none does.
    static int DoCustomLookup(lua_State* L);
};

namespace Script {

inline constexpr const char kRuntimeInstanceMetatable[] = "GRuntimeInstance";
inline constexpr const char kRacerInfoMetatable[] = "GRacerInfo";
inline constexpr const char kSimableMetatable[] = "ISimable";

// Boxes are 4-byte userdata. A runtime instance box holds its collection key
// (looked up again in the instance map at each use), an "ISimable" box the
// object's handle, any other box the object's 32-bit address.
void PushWordBox(lua_State* L, u32 word, const char* metatable);
// The box's word, when the value at idx is a userdata of at least 4 bytes
// whose metatable is the one registered as `metatable`; else false.
bool ReadBoxWord(lua_State* L, int idx, const char* metatable, u32* word);
// The first `size` bytes of a userdata at idx of at least that size whose
// metatable is the one registered as `metatable`; else false, `out` untouched.
bool ReadBoxBytes(lua_State* L, int idx, const char* metatable, void* out, u32 size);

// The metatable name of an object class handed to scripts; specialised per class.
template <class T>
struct BoxName;
template <>
struct BoxName<GRacerInfo> {
    static constexpr const char* kName = kRacerInfoMetatable;
};

// Numbers to integers: truncation towards zero, held in the target's range
// (NaN gives 0), since a script can pass any number.
int NumberToInt(lua_Number n);
unsigned NumberToUnsigned(lua_Number n);

// Argument conversion: the value at stack slot idx as the native type.
template <class T>
struct ArgValue;
template <>
struct ArgValue<bool> {
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
};
template <>
struct ArgValue<int> {
    static int Get(lua_State* L, int idx) { return NumberToInt(lua_tonumber(L, idx)); }
};
template <>
struct ArgValue<unsigned> {
    static unsigned Get(lua_State* L, int idx) { return NumberToUnsigned(lua_tonumber(L, idx)); }
};
template <>
struct ArgValue<float> {
    static float Get(lua_State* L, int idx) { return lua_tonumber(L, idx); }
};
template <>
struct ArgValue<const char*> {
    // Valid while the value stays on the stack.
    static const char* Get(lua_State* L, int idx) { return lua_tostring(L, idx); }
};
template <>
struct ArgValue<GRuntimeInstance*> {
    static GRuntimeInstance* Get(lua_State* L, int idx) {
        u32 key;
        if (!ReadBoxWord(L, idx, kRuntimeInstanceMetatable, &key)) return nullptr;
        return Sim::CallOr<GRuntimeInstance*>(nullptr, gGameplayCalls.mFindInstance, key);
    }
};
template <>
struct ArgValue<ISimable*> {
    static ISimable* Get(lua_State* L, int idx) {
        u32 handle;
        if (!ReadBoxWord(L, idx, kSimableMetatable, &handle)) return nullptr;
        return ISimable::FindInstance(UTL::KeyToHandle<HSIMABLE>(handle));
    }
};

// The object a method is called on, from its box in slot 1 (null when the
// slot holds no box of the method's metatable, or its object is gone).
template <class C>
struct MethodObject {
    static C* Get(lua_State* L, const char* metatable) {
        u32 address;
        if (!ReadBoxWord(L, 1, metatable, &address)) return nullptr;
        Ptr32<C> p;
        p.SetRaw(address);
        return p.Get();
    }
};
template <>
struct MethodObject<ISimable> {
    static ISimable* Get(lua_State* L, const char*) { return ArgValue<ISimable*>::Get(L, 1); }
};
template <>
struct MethodObject<GRuntimeInstance> {
    static GRuntimeInstance* Get(lua_State* L, const char*) { return ArgValue<GRuntimeInstance*>::Get(L, 1); }
};

// Result conversion: pushes one value, returns 1.
template <class T>
struct ReturnValue {
    // A game object: a new box with the metatable of its class; null gives nil.
    static int Translate(lua_State* L, T value) {
        static_assert(std::is_pointer_v<T>, "results are numbers, booleans, texts or game objects");
        if (value == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        Ptr32<std::remove_pointer_t<T>> p;
        p.Set(value);
        PushWordBox(L, p.Raw(), BoxName<std::remove_cv_t<std::remove_pointer_t<T>>>::kName);
        return 1;
    }
};
template <>
struct ReturnValue<bool> {
    static int Translate(lua_State* L, bool v) {
        lua_pushboolean(L, v);
        return 1;
    }
};
template <>
struct ReturnValue<int> {
    static int Translate(lua_State* L, int v) {
        lua_pushnumber(L, lua_Number(v));
        return 1;
    }
};
template <>
struct ReturnValue<unsigned> {
    static int Translate(lua_State* L, unsigned v) {
        lua_pushnumber(L, lua_Number(v));
        return 1;
    }
};
template <>
struct ReturnValue<float> {
    static int Translate(lua_State* L, float v) {
        lua_pushnumber(L, v);
        return 1;
    }
};
template <>
struct ReturnValue<const char*> {
    static int Translate(lua_State* L, const char* v) {
        lua_pushstring(L, v); // null pushes nil
        return 1;
    }
};
template <>
struct ReturnValue<GRuntimeInstance*> {
    static int Translate(lua_State* L, GRuntimeInstance* v);
};
template <>
struct ReturnValue<ISimable*> {
    static int Translate(lua_State* L, ISimable* v);
};

template <class F>
F UpvalueFunction(lua_State* L) {
    return reinterpret_cast<F>(lua_touserdata(L, lua_upvalueindex(1)));
}

// A bound member function's upvalue block: the member-function pointer and
// the metatable its objects carry (a constant text outside the script heap).
template <class M>
struct MethodBlock {
    M mMethod;
    const char* mMetatable;
};

} // namespace Script

// Thunks: script-callable natives, one per signature. Argument k of the
// native function comes from stack slot k; missing ones read as nil.
template <class R, class... A>
struct Binder {
    typedef R (*Function)(A...);
    static int Thunk(lua_State* L) { return Call(L, std::index_sequence_for<A...>{}); }

private:
    template <std::size_t... I>
    static int Call(lua_State* L, std::index_sequence<I...>) {
        Function fn = Script::UpvalueFunction<Function>(L);
        return Script::ReturnValue<R>::Translate(L, fn(Script::ArgValue<A>::Get(L, int(I) + 1)...));
    }
};

template <class... A>
struct VoidBinder {
    typedef void (*Function)(A...);
    static int Thunk(lua_State* L) {
        Call(L, std::index_sequence_for<A...>{});
        return 0;
    }

private:
    template <std::size_t... I>
    static void Call(lua_State* L, std::index_sequence<I...>) {
        Function fn = Script::UpvalueFunction<Function>(L);
        fn(Script::ArgValue<A>::Get(L, int(I) + 1)...);
    }
};

// Methods: the object is slot 1, the method's arguments slots 2 onwards. A
// call without an object does not reach the method and returns nothing.
template <class R, class C, class... A>
struct MethodBinder {
    typedef R (C::*Method)(A...);
    static int ThunkMethod(lua_State* L) { return Call(L, std::index_sequence_for<A...>{}); }

private:
    template <std::size_t... I>
    static int Call(lua_State* L, std::index_sequence<I...>) {
        Script::MethodBlock<Method> block;
        std::memcpy(&block, lua_touserdata(L, lua_upvalueindex(1)), sizeof block);
        C* object = Script::MethodObject<C>::Get(L, block.mMetatable);
        if (object == nullptr) return 0;
        return Script::ReturnValue<R>::Translate(L, (object->*block.mMethod)(Script::ArgValue<A>::Get(L, int(I) + 2)...));
    }
};

template <class C, class... A>
struct VoidMethodBinder {
    typedef void (C::*Method)(A...);
    static int ThunkMethod(lua_State* L) {
        Call(L, std::index_sequence_for<A...>{});
        return 0;
    }

private:
    template <std::size_t... I>
    static void Call(lua_State* L, std::index_sequence<I...>) {
        Script::MethodBlock<Method> block;
        std::memcpy(&block, lua_touserdata(L, lua_upvalueindex(1)), sizeof block);
        C* object = Script::MethodObject<C>::Get(L, block.mMetatable);
        if (object == nullptr) return;
        (object->*block.mMethod)(Script::ArgValue<A>::Get(L, int(I) + 2)...);
    }
};

namespace Script {
// A closure of `thunk` over the function's address, stored as table.key (a
// plain global with a null table).
void BindThunk(lua_State* L, const char* key, lua_UserFunc function, lua_CFunction thunk, const char* table);
// A closure of `thunk` over a copy of `block` (size bytes), stored in the metatable under `name`.
void BindMethodThunk(lua_State* L, const char* metatable, const char* name, const void* block, size_t size,
                     lua_CFunction thunk);
} // namespace Script

template <class R, class... A>
void BindFunction(lua_State* L, const char* key, R (*fn)(A...), const char* table) {
    Script::BindThunk(L, key, reinterpret_cast<lua_UserFunc>(fn), &Binder<R, A...>::Thunk, table);
}

template <class... A>
void BindVoidFunction(lua_State* L, const char* key, void (*fn)(A...), const char* table) {
    Script::BindThunk(L, key, reinterpret_cast<lua_UserFunc>(fn), &VoidBinder<A...>::Thunk, table);
}

// The metatable name must be a constant text: the method's block keeps it.
template <class R, class C, class... A>
void BindMethod(lua_State* L, const char* metatable, const char* name, R (C::*method)(A...)) {
    const Script::MethodBlock<R (C::*)(A...)> block{method, metatable};
    Script::BindMethodThunk(L, metatable, name, &block, sizeof block, &MethodBinder<R, C, A...>::ThunkMethod);
}

template <class C, class... A>
void BindVoidMethod(lua_State* L, const char* metatable, const char* name, void (C::*method)(A...)) {
    const Script::MethodBlock<void (C::*)(A...)> block{method, metatable};
    Script::BindMethodThunk(L, metatable, name, &block, sizeof block, &VoidMethodBinder<C, A...>::ThunkMethod);
}

// A global holding a box of the instance, with the metatable of its methods.
template <class C>
void BindSingleton(lua_State* L, const char* global, C* instance, const char* metatable) {
    Ptr32<C> p;
    p.Set(instance);
    lua_pushstring(L, global);
    Script::PushWordBox(L, p.Raw(), metatable);
    lua_settable(L, LUA_GLOBALSINDEX);
}
