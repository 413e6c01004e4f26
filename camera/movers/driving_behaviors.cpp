// The nitrous and braking behaviours of the driving camera.
#include "camera/movers/driving_behaviors.h"

#include "camera/movers/driving_camera_mover.h"
#include "foundation/math/bmath.h"

namespace {

// The behaviour's class bound to the collection the camera refers to, else its default.
template <class Gen>
Gen Bind(const Attrib::Gen::camera* camera, Attrib::Key refKey) {
    const Attrib::RefSpec* ref = camera ? camera->Ref(refKey) : nullptr;
    const Attrib::Key key = ref ? ref->GetCollectionKey() : Attrib::kDefaultCollectionKey;
    if (!Attrib::FindCollection(Gen::ClassKey(), key)) return Gen(Attrib::kDefaultCollectionKey, 0);
    return Gen(key, 0);
}

} // namespace

void DCNos::Update(float dt, bool, bool, const Attrib::Gen::camera* camera, const CameraAnchor* anchor, const bVector3*,
                   unsigned short* fov, bVector3*, bVector3* eye, bVector3*, float*) {
    const Attrib::Gen::cameranos nos = Bind<Attrib::Gen::cameranos>(camera, Attrib::Gen::CameraKeys::NOS);
    const Attrib::Gen::CameraNosLayout& l = nos.GetLayout();
    if (!l.Enable) return;
    const bool engaged = anchor->mNosEngaged && anchor->mVelMag > l.MinSpeed * kBehaviorMphToMps;
    if (engaged && !mActive) {
        mTimer = l.RampIn;
        mActive = true;
    } else if (!engaged && mActive) {
        mTimer = l.RampOut; // from full weight, whatever the ramp-in had reached
        mActive = false;
    }
    float t;
    if (mTimer > 0.0f) {
        t = mActive ? 1.0f - mTimer / l.RampIn : mTimer / l.RampOut;
        mTimer -= dt;
    } else {
        t = mActive ? 1.0f : 0.0f;
    }
    if (!(t > 0.0f)) return;
    *fov = static_cast<unsigned short>(*fov + bDegToAng(t * l.FovAdd));
    eye->x -= t * l.PullBack;
}

void DCBraking::Update(float, bool, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                       const bVector3* accelAverage, unsigned short*, bVector3*, bVector3* eye, bVector3* look, float*) {
    const Attrib::Gen::camerabraking braking = Bind<Attrib::Gen::camerabraking>(camera, Attrib::Gen::CameraKeys::BRAKING);
    const Attrib::Gen::CameraBrakingLayout& l = braking.GetLayout();
    if (!l.Enable) return;
    if (!mActive && !lookBack && anchor->mBraking && anchor->mWorldImpact < 0.01f && anchor->mDriftBlend < 0.2f &&
        anchor->mVelMag > l.MinSpeed * kBehaviorMphToMps && accelAverage->x + 0.01f * l.Threshold < 0.0f)
        mActive = true;
    if (!mActive) return;
    eye->z += l.EyeRise;
    look->z -= l.LookDrop;
    if (!anchor->mBraking || anchor->mVelMag <= 0.1f || anchor->mWorldImpact >= 0.01f) mActive = false;
}
