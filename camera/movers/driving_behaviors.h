// The driving camera's behaviours: small effects that bend its eye, look
// point, up vector and field of view for moments of the drive, each tuned by
// an attribute class its camera collection refers to.
#pragma once
#include "camera/movers/camera_format.h"
#include "foundation/math/bvector.h"
#include "sim/attrib/gen_accessor.h"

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
