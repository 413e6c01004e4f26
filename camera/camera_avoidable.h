// The bodies the driving camera leans away from, in creation order. A body
// joins by holding one of these for as long as the camera is to know it.
#pragma once
#include "foundation/utl/listable.h"

class IRigidBody;

class CameraAvoidable : public UTL::Listable<CameraAvoidable, 160> {
public:
    explicit CameraAvoidable(IRigidBody* body) : mBody(body) {}
    IRigidBody* GetBody() const { return mBody; } // not owned; never null for a listed avoidable

private:
    IRigidBody* mBody;
};

inline const CameraAvoidable::List& TheCameraAvoidables() { return CameraAvoidable::GetList(); }
