// The hand-over of a cinematic's seated characters to a car's render
// connection: the car renderer draws the animated driver and passenger in the
// car and hands each its car matrix every frame; and where a car is drawn, for
// the race start's flag girl. The renderer installs the
// calls; animation makes the requests. An entry left empty is skipped (no
// connection: the character stays unseated).
#pragma once
#include "foundation/math/bvector.h"
#include "sim/iface/hook_call.h"

class IVehicle;

// A character that sits in a car.
class IAnimatedDriver {
public:
    virtual ~IAnimatedDriver() = default;
    virtual void SetCarMatrix(const bMatrix4& carMatrix) = 0; // render space, each frame the car is drawn
};

namespace Sim {

struct AnimatedDriverCalls {
    // The state of the car's render connection (VehicleRenderConn::Find by its
    // simulable's world id); -1 without one. Characters are seated only above 1.
    int (*mRenderConnState)(IVehicle* car) = nullptr;
    IAnimatedDriver* (*mGetAnimatedDriver)(IVehicle* car) = nullptr;
    IAnimatedDriver* (*mGetAnimatedPassenger)(IVehicle* car) = nullptr;
    // VehicleRenderConn::SetAnimatedDriver: sets both seats, null for an empty one.
    void (*mSetAnimatedDriver)(IVehicle* car, IAnimatedDriver* driver, IAnimatedDriver* passenger) = nullptr;
    // Where the car is drawn (the translation of its render connection's matrix)
    // and the bounding box of its body model (car slot 8), render space. False without a connection.
    bool (*mGetCarRenderBox)(IVehicle* car, bVector3& position, bVector3& boxMin, bVector3& boxMax) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AnimatedDriverCalls gAnimatedDriverCalls;

} // namespace Sim
