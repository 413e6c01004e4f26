// ICollisionBody: the collision side of a rigid body, registered in its
// owner's interface list. So far the one operation the simulation core asks.
#pragma once
#include "foundation/ucom/ucom.h"

class ICollisionBody : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ICollisionBody"; }
    explicit ICollisionBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICollisionBody() override {}

    // Whether the body is at rest.
    virtual bool IsSleeping() const = 0;
};
