// Objects whose consent the controller-unplugged message needs: the front
// end shows it only while every listed object (at most 20) allows it.
#pragma once
#include "foundation/utl/listable.h"

class IUnplugErrorAllowable : public UTL::Listable<IUnplugErrorAllowable, 20> {
public:
    virtual bool IsUnplugMessageAllowed() = 0;

protected:
    ~IUnplugErrorAllowable() = default; // listed for the owner's lifetime, never deleted through this
};

// True when every listed object allows the message (true with none listed).
inline bool IsUnplugErrorAllowedByAll() {
    for (IUnplugErrorAllowable* a : IUnplugErrorAllowable::GetList())
        if (!a->IsUnplugMessageAllowed()) return false;
    return true;
}
