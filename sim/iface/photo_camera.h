// The free orbit camera photo mode steers around a car: the cameras'
// select-car mover, as the front end drives it. The cameras make one on a
// view through the call below; the garage keeps its own.
#pragma once
#include "foundation/math/bvector.h"

class ICameraMover;

class IPhotoModeCamera {
public:
    enum eFocus : int { kFocusIn = 0, kFocusOut = 1 };
    enum eTilt : int { kTiltUp = 0, kTiltDown = 1 };
    enum eDutch : int { kDutchLeft = 0, kDutchRight = 1 };

    virtual ~IPhotoModeCamera() = default;
    // The mover on its view; null when it has none.
    virtual ICameraMover* GetMover() = 0;
    virtual void SetVRotateRired(float speed, bool takeControl) = 0;
    virtual void SetHRotateRired(float speed, bool takeControl) = 0;
    virtual void MoveFocus(float speed, eFocus direction) = 0;
    virtual void Tilt(float speed, eTilt direction) = 0;
    virtual void Dutch(float speed, eDutch direction) = 0;
    virtual void SetCarPosition(const bVector3& position) = 0;
    // angles: (pitch, heading, distance), degrees and metres.
    virtual void SetCurrentOrientation(const bVector3& angles, float dutch, float fieldOfView, const bVector3& focus) = 0;
    // The garage's framing: a glide to the orientation over duration seconds
    // with that damping and number of oscillations, and the remote's zoom.
    virtual void SetDesiredOrientation(const bVector3& angles, float dutch, float fieldOfView, const bVector3& focus,
                                       float duration, float damping, int oscillations) {
        (void)angles, (void)dutch, (void)fieldOfView, (void)focus, (void)duration, (void)damping, (void)oscillations;
    }
    virtual void SetZoomRired(float speed, bool takeControl) { (void)speed, (void)takeControl; }
    // The eye's heading around the car in degrees, 0..360; 0 for a camera that keeps no orbit.
    virtual float GetOrbitAngle() const { return 0.0f; }
};

namespace Sim {
struct PhotoModeCameraCalls {
    // A new select-car mover on the view, owned by the caller; empty: none.
    IPhotoModeCamera* (*mCreateSelectCarMover)(int view) = nullptr;
};
inline constinit PhotoModeCameraCalls gPhotoModeCameraCalls;
} // namespace Sim
