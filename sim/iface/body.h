// IBody: what the world and the cameras read of anything that has a pose (the
// physics objects, the world props).
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "platform/os_types.h"

namespace Attrib {
class Instance;
}

class IBody : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IBody"; }
    explicit IBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IBody() override {}

    // Rows: right, up, forward, position.
    virtual void GetTransform(UMath::Matrix4& out) const = 0;
    virtual void GetLinearVelocity(UMath::Vector3& velocity) const = 0;  // world, m/s
    virtual void GetAngularVelocity(UMath::Vector3& velocity) const = 0; // world, rad/s
    virtual void GetDimension(UMath::Vector3& halfExtents) const = 0;    // metres
    virtual const Attrib::Instance* GetAttributes() const = 0;           // null without attributes
    virtual u32 GetWorldID() const = 0;
};
