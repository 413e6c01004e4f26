// The driving camera's vibration: camera noise whose strength and rate follow
// the car's speed, the road surface, acceleration, the red line, nitrous,
// the drag boost, damage and braking.
#include "camera/movers/driving_camera_mover.h"

#include "camera/movers/mover_curves.h"
#include "foundation/math/bmath.h"
#include "physics/chassis/curve.h"
#include "render/engine/render_hooks.h"
#include "sim/sim/sim_surface.h"

namespace {

constexpr float kMpsToMph = 2.2369363f;

const float kNoiseRiredFrequency[4] = {1.8f, 2.0f, 2.125f, 2.0f};
const float kNoiseRiredAmplitude[4] = {0.03f, 0.075f, 0.8f, 0.4f};
const float kNoiseTerrainFrequency[4] = {3.0f, 5.0f, 7.0f, 5.5f};
const float kNoiseTerrainAmplitude[4] = {0.014f, 0.02f, 0.6f, 0.8f};
const bVector3 kPosNoiseRiredFrequency(3.1f, 3.5f, 3.3f);
const bVector3 kPosNoiseRiredAmplitude(0.1f, 0.1f, 0.1f);
const bVector3 kRotNoiseRiredFrequency(2.11f, 3.13f, 3.7f);
const bVector3 kRotNoiseRiredAmplitude(1.0f, 1.0f, 1.0f);

} // namespace

// Samples the vibration record's curves at the car's speed in mph, adjusts strength a and rate f
// step by step, loads the camera's noise channels and then shakes the matrix. The order matters:
// additions and multipliers come first, then nitrous and braking replace the result. mAnchor must
// be set; a null camera leaves the matrix alone.
void DrivingCameraMover::TerrainVelocityNoise(bMatrix4* matrix, Camera* camera) const {
    if (!camera) return;
    // A missing reference, or one naming a collection that does not exist, falls back to the
    // default collection.
    const Attrib::RefSpec* ref = mCameraAttr.Ref(Attrib::Gen::CameraKeys::VIBRATION);
    const Attrib::Key key = ref && Attrib::FindCollection(Attrib::Gen::kCameraVibrationClass, ref->GetCollectionKey())
                                ? ref->GetCollectionKey()
                                : Attrib::kDefaultCollectionKey;
    const Attrib::Gen::cameravibration vibration(key, 0);
    const Attrib::Gen::CameraVibrationLayout& l = vibration.GetLayout();
    if (!l.Enable) return;

    const float mph = kMpsToMph * mAnchor->mVelMag;
    // Fades the shake in between 5 and 6 mph: 5.4 mph gives 0.4.
    float weight = bClamp(mph - 5.0f, 0.0f, 1.0f);
    // For this view the revs count too. At a standstill 1250 rpm gives 0 + 12.5 - 12 = 0.5, while
    // at full road weight anything up to 1100 rpm brings it back to 0.
    if (mPovType == 5) weight = bClamp(weight + 0.01f * mAnchor->mRPM - 12.0f, 0.0f, 1.0f);
    if (weight > 0.0f) {
        float a = MoverCurves::CurveValue(l.SpeedAmplitude, mph), f = MoverCurves::CurveValue(l.SpeedFrequency, mph);
        // The road surface's factors; none for the null surface.
        float surface[2] = {0.0f, 0.0f};
        if (mAnchor->mSurface != 0) {
            const SimSurface road(static_cast<unsigned long>(mAnchor->mSurface));
            // Index 0 scales the terrain amplitude and index 1 its frequency; an attribute the
            // surface lacks leaves its factor at 0.
            for (unsigned i = 0; i < 2; ++i)
                if (const void* p = road.GetAttributePointer(Attrib::Gen::kSurfaceVibrationKey, i))
                    surface[i] = *static_cast<const float*>(p);
        }
        float ta = MoverCurves::CurveValue(l.TerrainAmplitude, mph) * surface[0];
        const float tf = MoverCurves::CurveValue(l.TerrainFrequency, mph) * surface[1];

        const bVector3 forward(mAnchor->mGeomRot.v0.x, mAnchor->mGeomRot.v0.y, mAnchor->mGeomRot.v0.z);
        // Only acceleration along the car's forward axis counts, full at 20: 10 gives 0.5 and a
        // backward pull gives 0.
        const float g = bClamp(bDot(mAnchor->mAccel, forward), 0.0f, 20.0f) / 20.0f;
        a += g * l.AccelAmplitude;
        // Blends towards the record's rate instead of adding: from 2 towards 4 at g = 0.5 gives 3.
        f += g * (l.AccelFrequency - f);
        if (mAnchor->mNearRedline && l.RevLimitAmplitude > 0.0f) {
            a += l.RevLimitAmplitude;
            f *= l.RevLimitFrequency;
        }
        const float n = bClamp(mAnchor->mDragBoost, 0.0f, 1.0f);
        const float dragAmplitude = mCameraAttr.Float(Attrib::Gen::CameraKeys::DRAG_BOOST_AMPLITUDE);
        const float dragFrequency = mCameraAttr.Float(Attrib::Gen::CameraKeys::DRAG_BOOST_FREQUENCY);
        if (n > 0.0f && dragAmplitude > 0.0f) {
            a += n * dragAmplitude;
            f *= n * dragFrequency;
        }
        // Held to 0..2 because the level minus one indexes DamageMagnitude: level 5 becomes 2 and
        // reads entry 1.
        const int damage = mAnchor->mDamageLevel < 0 ? 0 : (mAnchor->mDamageLevel > 2 ? 2 : mAnchor->mDamageLevel);
        // The curve is read again so that damage scales the plain speed strength, not the boosts
        // already added to a.
        if (damage > 0) a += l.DamageMagnitude[damage - 1] * MoverCurves::CurveValue(l.SpeedAmplitude, mph);
        // Nitrous and then braking overwrite a and f, so braking wins when both are on; the
        // terrain pair is not touched.
        if (mAnchor->mNosEngaged) a = l.NosAmplitude, f = l.NosFrequency;
        if (mAnchor->mBraking || mAnchor->mHandBrake) a = l.BrakingAmplitude, f = l.BrakingFrequency;

        a *= l.AmplitudeScale;
        ta *= l.AmplitudeScale;
        Camera& c = *camera;
        c.SetNoiseFrequency(0, MoverCurves::Scaled(kNoiseRiredFrequency, f));
        c.SetNoiseAmplitude(0, MoverCurves::Scaled(kNoiseRiredAmplitude, a));
        c.SetNoiseFrequency(1, MoverCurves::Scaled(kNoiseTerrainFrequency, tf));
        c.SetNoiseAmplitude(1, MoverCurves::Scaled(kNoiseTerrainAmplitude, ta));
        const float e = MoverCurves::CurveValue(l.NoiseAmplitude, mph) * l.AmplitudeScale;
        const float q = MoverCurves::CurveValue(l.NoiseFrequency, mph);
        // Channel 2: position noise in the first set, rotation noise in the second.
        const bVector3 pf = bScale(kPosNoiseRiredFrequency, q), pa = bScale(kPosNoiseRiredAmplitude, e);
        const bVector3 rf = bScale(kRotNoiseRiredFrequency, q), ra = bScale(kRotNoiseRiredAmplitude, e);
        c.SetPositionNoise(pf, pa);
        c.SetRotationNoise(rf, ra);
    }
    // 4000 ticks advance the noise by 1; without a timer hook its time stays at 0.
    const unsigned ticks = gRenderHooks.mWorldTimer ? gRenderHooks.mWorldTimer() : 0u;
    // Reached at zero weight too, in which case no channel was reloaded above.
    camera->ApplyNoise(matrix, static_cast<float>(ticks) * 0.00025f, weight);
}
