// Helpers shared by the attribute system's sources: the handler of an entry or
// array, and the handled-value walks behind cleaning, clearing and copying.
#pragma once
#include "sim/attrib/attrib.h"
#include "sim/attrib/type_desc.h"

namespace Attrib::Internal {

inline const ITypeHandler* HandlerOfIndex(unsigned typeIndex) { return IndexedTypeDesc(typeIndex).mHandler; }
inline const ITypeHandler* HandlerOfKey(Key typeKey) { return TypeDescOf(typeKey).mHandler; }

// Applies f(handler, element) to a value or to each element of an array
// (pointer elements: the stored record), when the type has a handler.
template <class F>
void ForEachHandled(const ITypeHandler* handler, bool isArray, void* value, F f) {
    if (handler == nullptr || value == nullptr) return;
    if (!isArray) {
        f(handler, value);
        return;
    }
    Array* a = static_cast<Array*>(value);
    for (unsigned i = 0; i < a->GetCount(); ++i)
        if (void* e = a->GetData(i)) f(handler, e);
}

// The 32-bit address of a block the attribute system stores (stops the
// program for an address above 4 GB: the slot could not hold it).
inline u32 AddressWord(const void* p) {
    Ptr32<const void> slot;
    slot.Set(p);
    return slot.Raw();
}

// Makes byte-copied handled values in a layout block hold their own references.
void AdoptLayout(const Class& cls, void* block);

} // namespace Attrib::Internal
