// The three ways the physics behaviours ask a COM object for an interface.
// Each keeps its own name: a simable is also an IUnknown, and one overload
// set would quietly send a simable through another path than its file chose.
#pragma once
#include "foundation/ucom/ucom.h"
#include "sim/iface/simable.h"

namespace InterfaceLookup {

// Through the holder's QueryInterface; null for a null holder.
template <class I>
I* Find(const UCOM::IUnknown* from) {
    I* out = nullptr;
    if (from != nullptr) from->QueryInterface(&out);
    return out;
}

// Straight from the owner's COM object; null without an owner.
template <class I>
I* OwnerInterface(const ISimable* owner) {
    if (owner == nullptr) return nullptr;
    return static_cast<I*>(owner->GetCOMObject()->_FindInterface(&I::_IIDName));
}

// Straight from the object's table; null for a null object.
template <class I>
I* ObjectInterface(const UCOM::Object* object) {
    return object != nullptr ? static_cast<I*>(object->_FindInterface(&I::_IIDName)) : nullptr;
}

} // namespace InterfaceLookup
