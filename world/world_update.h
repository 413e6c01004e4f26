// The world's side of the simulation frame: its connections pull fresh data
// from the simulation once a frame, and the animated props are posed; a
// reference reads the world's copy of one body by its world id.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

namespace WorldConn {
// The world's copy of one simulated body (a car the cameras follow), found by
// its world id each time it is read, so a body whose connection closed is
// simply not there any more.
class Reference {
public:
    explicit Reference(u32 worldID = 0) : mWorldID(worldID) {}
    void Set(u32 worldID) { mWorldID = worldID; }
    u32 GetWorldID() const { return mWorldID; }
    // The body's last pose in render space (rows forward, left, up, position);
    // null while the world has no connection for the id (or the id is 0).
    const bMatrix4* GetMatrix() const;
    // The body's velocity (render space, m/s) and its acceleration (not kept:
    // zero), as of the last GetMatrix that answered.
    const bVector3& GetVelocity() const { return mVelocity; }
    const bVector3& GetAcceleration() const { return mAcceleration; }

private:
    u32 mWorldID;
    mutable bMatrix4 mMatrix;
    mutable bVector3 mVelocity{0.0f, 0.0f, 0.0f};
    bVector3 mAcceleration{0.0f, 0.0f, 0.0f};
};

// Fetches fresh data from every world body connection and world effect connection.
void UpdateServices(float time);
} // namespace WorldConn
