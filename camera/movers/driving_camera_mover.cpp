// The driving camera's frame: reactions, averages, the followed direction,
// car space, the blends, and the view written into the camera.
#include "camera/movers/driving_camera_mover.h"

#include "camera/camera_shakers.h"
#include "camera/camera_space.h"
#include "camera/director/camera_director.h"
#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/sim/sim_system.h"

#include <cmath>

// Each Update turns the anchor's motion into desired values for five cubic blends (field of view,
// up, eye, look point and followed direction), advances them and composes a view matrix for the
// camera. Eye and look are blended in car space, with x forward, y left and z up; MakeSpace builds
// that frame from the blended direction or the car's own rotation and carries them into the world.
// SetPovType selects the attribute collection that supplies the reactions, so SetECar has to come
// before it. mSnapNext makes the blends jump for one Update, and mHoldTime delays the averages,
// shake and gap keeping after a start or reset.
bool Tweak_CameraShakeEnable = true;
bool Tweak_DoMinGap = true;

namespace {

constexpr int kSplitScreenEventId = 3035; // data-access value: non-zero in a split-screen event
constexpr unsigned kTicksPerSecond = 4000;
constexpr float kBlendInDistance = 50.0f; // metres: a camera nearer than this to the car blends in

// A failed read counts as no split screen.
bool SplitScreenEvent() {
    int value = 0;
    return gTheDALManager.GetInt(kSplitScreenEventId, value) && value != 0;
}

// For directions and rates, which must not pick up the frame's position; points go through
// Transform.
bVector3 Rotate(const bMatrix4& m, const bVector3& v) {
    bVector3 out;
    bRotateVector(&out, &m, &v);
    return out;
}

bVector3 Transform(const bMatrix4& m, const bVector3& v) {
    bVector3 out;
    eMulVector(&out, &m, &v);
    return out;
}

float Tan(float degrees) { return std::tan(degrees * 0.017453292f); }

} // namespace

DrivingCameraMover::DrivingCameraMover(int view, CameraAnchor* anchor, u32 carKey, int pov, bool blendIn)
    : CameraMover(view, CM_DRIVE_CUBIC), mAnchor(anchor),
      mCar(Attrib::kDefaultCollectionKey, 0), mCameraAttr(Attrib::kDefaultCollectionKey, 0) {
    mBehaviors[0] = std::make_unique<DCNos>();
    mBehaviors[1] = std::make_unique<DCBraking>();
    mBehaviors[2] = std::make_unique<DCGearChange>();
    mBehaviors[3] = std::make_unique<DCFocusPull>();
    mBehaviors[4] = std::make_unique<DCDrift>();
    mBehaviors[5] = std::make_unique<DCVertigo>();
    mBehaviors[6] = std::make_unique<DCDodgeCars>();
    mBehaviors[7] = std::make_unique<DCLookAhead>();
    mBehaviors[8] = std::make_unique<DCImpact>();
    SetECar(carKey);
    SetPovType(pov);
    mHoldTime = 0.5f;
    // Starts as if the last ground contact was half a second ago. Unsigned subtraction keeps the
    // difference at 2000 ticks even when the timer reads less than that.
    mGroundTime = Now() - 2000u;
    if (mAnchor) {
        // UpdateAverages does not run during the hold time, so the speed that drives the reactions
        // is seeded here.
        mSmoothedRired = mAnchor->mVelMag;
        SetForward();
        bMatrix4 space = MakeSpace(), inverse;
        eInvertTransformationMatrix(&inverse, &space);
        SetEyeLook(inverse);
        // Nothing has set a desired eye yet, so the difference is taken from the car's origin and
        // its length is the camera's distance from the car. This assignment also replaces a snap
        // requested by SetPovType above.
        mSnapNext =
            !(blendIn && CameraSpace::Length(bSub(mEyeCubic.GetVal(), mEyeCubic.GetValDesired())) <= kBlendInDistance);
    }
    ClearCameraExtras();
    Update(0.0f);
}

DrivingCameraMover::~DrivingCameraMover() { ClearCameraExtras(); }

// The camera outlives this mover, so neutral values are put back on destruction and reset;
// otherwise they would carry over to the next user of the camera.
void DrivingCameraMover::ClearCameraExtras() {
    Camera* camera = GetCamera();
    if (!camera) return;
    camera->SetSimTimeMultiplier(1.0f);
    camera->SetFocalDistance(0.0f); // skipped while the cameras are frozen
    camera->SetDepthOfField(0.0f);
}

unsigned DrivingCameraMover::Now() const { return gRenderHooks.mWorldTimer ? gRenderHooks.mWorldTimer() : 0u; }

// An unknown key selects the default collection. Only mCar changes here; mCameraAttr stays as it
// is until SetPovType picks a new one.
void DrivingCameraMover::SetECar(u32 key) {
    const Attrib::Collection* c = Attrib::FindCollection(Attrib::Gen::kECarClass, key);
    mCar = Attrib::Gen::ecar(c ? key : Attrib::kDefaultCollectionKey, 0);
}

void DrivingCameraMover::SetPovType(int pov) {
    if (!mPovForce && pov == mPovType) return;
    mPovType = pov;
    mPovForce = false;
    // Layout() is still the old collection here and the new one at the end, so both leaving and
    // entering a snapping view jump.
    if (Layout().Snap) mSnapNext = true;
    namespace K = Attrib::Gen::ECarKeys;
    const Attrib::RefSpec* ref = nullptr;
    switch (pov) {
    case 0: ref = mCar.Pov(K::POV_BUMPER); break;
    case 1: ref = SplitScreenEvent() ? mCar.Pov(K::POV_BUMPER) : mCar.HoodPov(); break;
    case 2: ref = mCar.Pov(K::POV_OUTSIDE_CLOSE); break;
    case 3: ref = mCar.Pov(K::POV_OUTSIDE_FAR); break;
    case 4: ref = mCar.Pov(K::POV_4); break;
    case 5: ref = mCar.Pov(SplitScreenEvent() ? K::POV_5_SPLIT : K::POV_5); break;
    case 6: ref = mCar.Pov(K::POV_6); break;
    case 7: ref = mCar.Pov(K::POV_7); break;
    case 8: ref = mCar.Pov(K::POV_OUTSIDE_TUNING); break;
    // ref stays null, so an unknown type is recorded as the close view but reads the default
    // collection.
    default: mPovType = POV_OUTSIDE_CLOSE; break;
    }
    const Attrib::Collection* c =
        ref ? Attrib::FindCollection(Attrib::Gen::kCameraClass, ref->GetCollectionKey()) : nullptr;
    mCameraAttr = Attrib::Gen::camera(c ? ref->GetCollectionKey() : Attrib::kDefaultCollectionKey, 0);
    const int mode = ViewMode::GetCurrent();
    // Sampled only here, so a new view mode has no effect until the next call that gets past the
    // early return.
    mReactionColumn = mode == 3 || mode == 5 ? 1 : 0;
    if (Layout().Snap) mSnapNext = true;
}

void DrivingCameraMover::SetLookBack(bool lookBack) { mLookBack = lookBack; }

// The averages and the smoothed speed keep their values; the renewed hold time stops them from
// updating for half a second.
void DrivingCameraMover::ResetState() {
    ClearCameraExtras();
    mFovCubic.Snap();
    mDirectionCubic.Snap();
    mUpCubic.Snap();
    mEyeCubic.Snap();
    mLookCubic.Snap();
    if (Camera* camera = GetCamera()) camera->ClearVelocity();
    mHoldTime = 0.5f;
    for (auto& b : mBehaviors) b->Reset();
}

// Update calls this before it advances the direction blend, so the direction used is the one from
// the previous frame.
float DrivingCameraMover::CalculateReactions(Attrib::Key name) const {
    CameraReactionRecord records[kMaxReactionRecords];
    const unsigned n = mCameraAttr.ReadRecords(name, records, kMaxReactionRecords);
    const ReactionInputs in{mSmoothedRired, mDirectionCubic.GetVal(), mAccelAverage.GetValue(), mReactionColumn};
    return ::CalculateReactions(records, n, in);
}

float DrivingCameraMover::CalculateRiredReaction(Attrib::Key name) const {
    CameraRiredReactionRecord records[kMaxReactionRecords];
    const unsigned n = mCameraAttr.ReadRecords(name, records, kMaxReactionRecords);
    return ::CalculateRiredReaction(records, n, mSmoothedRired);
}

void DrivingCameraMover::UpdateAverages() {
    const bVector3 m = MapCameraAcceleration(mAnchor->mAccel);
    const bVector3 a = mAccelAverage.GetValue();
    const float aLength = CameraSpace::Length(a);
    // A near-zero average gives 0, which avoids the division and lets the first samples in at full
    // weight. For an average of length 1 and a sample of length 36, r is 35 and w is 1 - 15/30 =
    // 0.5.
    const float r = aLength > 0.0001f ? std::fabs(CameraSpace::Length(m) - aLength) / aLength : 0.0f;
    // A sample far from the average enters weakened, beyond 50 times not at all.
    const float w = 1.0f - (bClamp(r, 20.0f, 50.0f) - 20.0f) / 30.0f;
    mAccelAverage.Record(bAdd(bScale(m, w), bScale(a, 1.0f - w)));
    const bVector3 v = mVelocityAverage.GetValue();
    // The velocity shares the acceleration's weight, so a jolt in acceleration also holds back
    // that frame's velocity. The speed below is the length of the averaged vector, so opposite
    // velocities cancel out.
    mVelocityAverage.Record(bAdd(bScale(mAnchor->mVelocity, w), bScale(v, 1.0f - w)));
    mSmoothedRired = CameraSpace::Length(mVelocityAverage.GetValue());
}

// Sets the direction the camera frame follows. Inside views and type 6 take the car's nose at
// once; the others mix the direction of travel with the nose.
void DrivingCameraMover::SetForward() {
    const bVector3 f(mAnchor->mGeomRot.v0.x, mAnchor->mGeomRot.v0.y, mAnchor->mGeomRot.v0.z);
    if (UseAnchorFrame()) {
        mDirectionCubic.SetValDesired(f);
        mDirectionCubic.Snap();
        return;
    }
    bVector3 v = mVelocityAverage.GetValue();
    // The share of the travel direction, from a percentage. It fades out below a speed of 1 and
    // with either impact: a reaction of 100 at speed 0.5 without impacts gives 0.5, and an impact
    // of 1 leaves only the nose.
    const float lock = 0.01f * CalculateRiredReaction(Attrib::Gen::CameraKeys::DIRECTION_LOCK) *
                       bClamp(mSmoothedRired, 0.0f, 1.0f) * bClamp(1.0f - mAnchor->mWorldImpact, 0.0f, 1.0f) *
                       bClamp(1.0f - mAnchor->mObjectImpact, 0.0f, 1.0f);
    bVector3 direction = f;
    if (lock > 0.0f) {
        const float along = bDot(v, f);
        // Only the part along the nose is flipped and the sideways part stays: with the nose at
        // (1, 0, 0), a velocity of (-10, 2, 0) becomes (10, 2, 0).
        if (along < 0.0f) v = bSub(v, bScale(f, 2.0f * along)); // reversing: mirrored forward
        direction = bAdd(bScale(bNormalize(v), lock), bScale(f, 1.0f - lock));
    }
    const float airborne = static_cast<float>(Now() - mGroundTime) / kTicksPerSecond;
    // Flattens the climb or dive of the followed direction, completely after two seconds in the
    // air. One second airborne, a nose z of 0.6 and a damping of 50 give 0.5 * 0.64 * 0.5 = 0.16
    // of it.
    direction.z *= bClamp(1.0f - airborne * 0.5f, 0.0f, 1.0f) * (1.0f - f.z * f.z) *
                   (1.0f - 0.01f * static_cast<float>(Layout().VerticalDamping));
    mDirectionCubic.SetValDesired(direction);
    if (mSnapNext) mDirectionCubic.Snap();
}

bMatrix4 DrivingCameraMover::MakeSpace() const {
    bMatrix4 m;
    if (!UseAnchorFrame()) {
        const bVector3 forward = bNormalize(mDirectionCubic.GetVal());
        // Left is taken from the world's up, so the chase frame stays level when the car rolls.
        // This needs a direction that is not vertical.
        const bVector3 left = bNormalize(bCross(bVector3(0.0f, 0.0f, 1.0f), forward));
        const bVector3 up = bCross(forward, left);
        m.v0 = bVector4(forward.x, forward.y, forward.z, 0.0f);
        m.v1 = bVector4(left.x, left.y, left.z, 0.0f);
        m.v2 = bVector4(up.x, up.y, up.z, 0.0f);
    } else {
        m = mAnchor->mGeomRot;
        // Negating both rows is a half turn about the forward axis; negating only one would mirror
        // the view.
        if (m.v2.z < 0.0f) { // upside down: the inside camera stays upright
            m.v1 = bVector4(-m.v1.x, -m.v1.y, -m.v1.z, 0.0f);
            m.v2 = bVector4(-m.v2.x, -m.v2.y, -m.v2.z, 0.0f);
        }
    }
    m.v3 = bVector4(mAnchor->mGeomPos.x, mAnchor->mGeomPos.y, mAnchor->mGeomPos.z, 1.0f);
    return m;
}

// Loads the camera's present state into the blends as their starting point. Rates are taken
// relative to the car and multiplied by the duration, since the cubics count them per blend, not
// per second.
void DrivingCameraMover::SetEyeLook(const bMatrix4& inverse) {
    Camera* camera = GetCamera();
    if (!camera) return;
    const CameraParams& velocity = camera->GetVelocityKey();
    mFovCubic.SetVal(camera->GetFieldOfView());
    // A shrinking angle is stored wrapped, so it is read as signed: 65436 means -100.
    mFovCubic.SetdVal(static_cast<float>(static_cast<s16>(velocity.mFieldOfView)) * mFovCubic.GetDuration());
    mEyeCubic.SetVal(Transform(inverse, camera->GetPosition()));
    mEyeCubic.SetdVal(Rotate(inverse, bScale(bSub(velocity.mPosition, mAnchor->mVelocity), mEyeCubic.X().GetDuration())));
    mLookCubic.SetVal(Transform(inverse, camera->GetTarget()));
    mLookCubic.SetdVal(Rotate(inverse, bScale(bSub(velocity.mTarget, mAnchor->mVelocity), mLookCubic.X().GetDuration())));
    // The up blend would start from zero, a degenerate up for the view while it blends in.
    mUpCubic.SetVal(bVector3(0.0f, 0.0f, 1.0f));
}

void DrivingCameraMover::Update(float dt) {
    if (!mAnchor) return;
    Camera* camera = GetCamera();
    if (mHoldTime > 0.0f) mHoldTime -= dt;
    if (mAnchor->mTouchingGround) mGroundTime = Now();
    const bool outside = IsOutsidePOV();
    // The pause and drag-staging views move to a clear corner of the car: the
    // director mirrors them sideways (sx) and end for end (sy).
    float sx = 1.0f, sy = 1.0f;
    CameraAI::FlipCamera(EVIEW_ID(GetViewID()), sx, sy);
    if (mHoldTime <= 0.0f) UpdateAverages();

    using namespace Attrib::Gen::CameraKeys;
    unsigned short fov = bDegToAng(CalculateReactions(FOV));
    bVector3 eye(-sy * CalculateReactions(POSITION), -sx * Layout().LateralOffset, CalculateReactions(HEIGHT));
    const float pitchTan = sy * Tan(CalculateReactions(PITCH));
    const float yawTan = sx * sy * Tan(mCameraAttr.LookYaw());
    // Outside, the look point lies level with the car's origin: an eye at x = -8 with a pitch
    // tangent of 0.1 looks 0.8 below its own height. Inside, it lies one unit ahead of the eye.
    bVector3 look = outside ? bVector3(0.0f, eye.y - yawTan * eye.x, eye.z + pitchTan * eye.x)
                            : bVector3(1.0f + eye.x, eye.y - yawTan, eye.z - pitchTan);
    // Full tilt of 45 degrees gives (0, 1, 1), leaning exactly 45; the vector is normalized before
    // it is blended.
    bVector3 up(0.0f, sx * CalculateReactions(TILT) / 45.0f, 1.0f);
    float extra = 0.0f;
    const bVector3 accel = mAccelAverage.GetValue();
    // Every behaviour edits the same values in turn, so a later one sees what the earlier ones
    // left. extra lengthens all five blends.
    for (auto& b : mBehaviors)
        b->Update(dt, outside, mLookBack, &mCameraAttr, mAnchor, &accel, &fov, &up, &eye, &look, &extra);

    const Attrib::Gen::CameraLayout& layout = Layout();
    mFovCubic.SetDuration(layout.FovBlend + extra);
    mUpCubic.SetDuration(layout.UpBlend + extra);
    mEyeCubic.SetDuration(layout.EyeBlend + extra);
    mLookCubic.SetDuration(layout.LookBlend + extra);
    mDirectionCubic.SetDuration(CalculateRiredReaction(DIRECTION_DURATION) + extra);
    mFovCubic.SetValDesired(static_cast<float>(fov));
    mUpCubic.SetValDesired(bNormalize(up));
    mEyeCubic.SetValDesired(eye);
    mLookCubic.SetValDesired(look);
    SetForward();
    if (mSnapNext) {
        mFovCubic.Snap();
        mUpCubic.Snap();
        mEyeCubic.Snap();
        mLookCubic.Snap();
        mDirectionCubic.Snap();
    }
    mFovCubic.Update(dt);
    mUpCubic.Update(dt);
    mEyeCubic.Update(dt);
    mLookCubic.Update(dt);
    mDirectionCubic.Update(dt);

    // Mirrored after blending, so the blends never hold look-back values and the view turns within
    // one frame. Height is kept: an eye at (-6, 0, 2) goes to (6, 0, 2).
    const float m = mLookBack ? -1.0f : 1.0f;
    bVector3 e = mEyeCubic.GetVal(), l = mLookCubic.GetVal();
    e.x *= m, e.y *= m, l.x *= m, l.y *= m;
    const bMatrix4 space = MakeSpace();
    const bVector3 worldEye = Transform(space, e), worldLook = Transform(space, l);
    // Inside views take the frame's own up, so they lean with the car and ignore the tilt and the
    // up blend.
    const bVector3 worldUp = outside ? Rotate(space, bNormalize(mUpCubic.GetVal()))
                                     : bVector3(space.v2.x, space.v2.y, space.v2.z);
    bMatrix4 view;
    eCreateLookAtMatrix(&view, worldEye, worldLook, worldUp);

    // These steps change only the local matrix, so their offsets do not feed back into the blends.
    // Gap keeping runs last and therefore works on the eye as shake and noise left it.
    if (mHoldTime <= 0.0f && Sim::GetState() != Sim::kStatePaused) {
        if (Tweak_CameraShakeEnable) ApplyCameraShake(GetViewID(), &view);
        TerrainVelocityNoise(&view, camera);
        if (Tweak_DoMinGap && outside) {
            const bVector3 velocity = mVelocityAverage.GetValue();
            MinGapTopology(&view, &mAnchor->mGeomPos);
            MinGapCars(&view, &mAnchor->mGeomPos, &velocity);
        }
    }
    if (camera) {
        // Going through int keeps a blend that dips below zero well defined: it wraps, whereas a
        // direct conversion from a negative float would be undefined.
        camera->SetFieldOfView(static_cast<u16>(static_cast<int>(mFovCubic.GetVal())));
        camera->SetCameraMatrix(view, dt);
    }
    // Cleared last because SetForward reads it too.
    mSnapNext = false;
}
