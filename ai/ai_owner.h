// What the AI's files ask of a car's owning simable: its interfaces, looked
// up the one way every AI file does it, so that they share one definition.
#pragma once

#include "foundation/ucom/ucom.h"
#include "sim/iface/simable.h"

// The owner's interface I, or null when there is no owner or it lacks one.
template <class I>
inline I* AIFind(ISimable* owner) {
    return owner != nullptr ? UCOM::QueryInterface<I>(owner) : nullptr;
}
