// The driving camera's behaviours: small effects that bend its eye, look
// point, up vector and field of view for moments of the drive, each tuned by
// an attribute class its camera collection refers to.
#pragma once
#include "camera/movers/camera_format.h"
#include "foundation/math/bvector.h"
#include "sim/attrib/gen_accessor.h"
#include "world/roads/road_nav.h"

struct CameraAnchor;

namespace Attrib::Gen {
class camera;
class cameranos : public Accessor<kCameraNosClass, CameraNosLayout> {
public:
    using Accessor::Accessor;
};
class camerabraking : public Accessor<kCameraBrakingClass, CameraBrakingLayout> {
public:
    using Accessor::Accessor;
};
class cameragearchange : public Accessor<kCameraGearChangeClass, CameraGearChangeLayout> {
public:
    using Accessor::Accessor;
};
class cameraimpact : public Accessor<kCameraImpactClass, CameraImpactLayout> {
public:
    using Accessor::Accessor;
};
class cameravibration : public Accessor<kCameraVibrationClass, CameraVibrationLayout> {
public:
    using Accessor::Accessor;
};
class cameradodge : public Accessor<kCameraDodgeClass, CameraDodgeLayout> {
public:
    using Accessor::Accessor;
};
class cameradriftrace : public Accessor<kCameraDriftClass, CameraDriftLayout> {
public:
    using Accessor::Accessor;
};
class cameracorner : public Accessor<kCameraCornerClass, NoLayout> {
public:
    using Accessor::Accessor;
    // A float attribute (element index of an array); 0 when absent.
    float Float(Key key, unsigned index = 0) const {
        float v = 0.0f;
        return Read(key, v, index) ? v : 0.0f;
    }
};
} // namespace Attrib::Gen

inline constexpr float kBehaviorMphToMps = 0.44703f;

class DCBehavior {
public:
    virtual ~DCBehavior() {}
    virtual void Reset() {}
    // eye and look in car space, fov a 16-bit angle, extraDuration seconds added to the blends.
    virtual void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera,
                        const CameraAnchor* anchor, const bVector3* accelAverage, unsigned short* fov, bVector3* up,
                        bVector3* eye, bVector3* look, float* extraDuration) = 0;
};

class DCNos : public DCBehavior {
public:
    void Reset() override { mTimer = 0.0f, mActive = false; }
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
    float GetTimer() const { return mTimer; }
    bool IsActive() const { return mActive; }

private:
    float mTimer = 0.0f;
    bool mActive = false;
};

class DCBraking : public DCBehavior {
public:
    void Reset() override { mActive = false; }
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
    bool IsActive() const { return mActive; }

private:
    bool mActive = false;
};

// Pushes the eye along a curve for a moment after a gear change above 10 m/s.
class DCGearChange : public DCBehavior {
public:
    void Reset() override { mTimer = 0.0f; }
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
    float GetTimer() const { return mTimer; }

private:
    float mTimer = 0.0f;
};

// Jolts the eye along a curve after a hard hit, sideways (x) and vertically
// (z), then slows the blends for a moment.
class DCImpact : public DCBehavior {
public:
    void Reset() override { *this = DCImpact(); }
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
    float GetHorizontalTimer() const { return mHorizontalTimer; }
    float GetHorizontalStrength() const { return mHorizontalStrength; }
    float GetCooldown() const { return mCooldown; }

private:
    float mHorizontalStrength = 0.0f, mVerticalStrength = 0.0f;
    float mHorizontalTimer = 0.0f, mVerticalTimer = 0.0f;
    float mCooldown = 0.0f; // seconds
    bool mActive = false;
};

// Leans the up vector towards the avoidables close ahead; its class's "default" only.
class DCDodgeCars : public DCBehavior {
public:
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
};

// Swings a chase view to look down the road ahead while the car drifts,
// keeping its distance; its class's "default" only.
class DCDrift : public DCBehavior {
public:
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
};

// Turns the look point towards the road ahead in corners, by a yaw that
// follows the corner's angle with a limited rate. Its navigator stays on the
// road ahead of the car from frame to frame.
class DCLookAhead : public DCBehavior {
public:
    DCLookAhead();
    void Reset() override;
    void Update(float dt, bool outside, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                const bVector3* accelAverage, unsigned short* fov, bVector3* up, bVector3* eye, bVector3* look,
                float* extraDuration) override;
    // Render space, as the anchor.
    void ResetNav(const bVector3& position, const bVector3& forward);
    void GetNavPosition(bVector3* out) const;
    void GetNavDirection(bVector3* out) const;
    void UpdateDebug() {}
    float GetYaw() const { return mYaw; } // radians
    bool IsNavValid() const { return mNav.fValid; }

private:
    WRoadNav mNav;
    float mYaw = 0.0f;
    bVector3 mLastPosition{0.0f, 0.0f, 0.0f};
};

// Registered in their place in the list; neither changes anything.
class DCFocusPull : public DCBehavior {
public:
    void Update(float, bool, bool, const Attrib::Gen::camera*, const CameraAnchor*, const bVector3*, unsigned short*,
                bVector3*, bVector3*, bVector3*, float*) override {}
};
class DCVertigo : public DCBehavior {
public:
    void Reset() override { mA = mB = 0.0f; }
    void Update(float, bool, bool, const Attrib::Gen::camera*, const CameraAnchor*, const bVector3*, unsigned short*,
                bVector3*, bVector3*, bVector3*, float*) override {}

private:
    float mA = 0.0f, mB = 0.0f;
};
