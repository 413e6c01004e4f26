// The camera-track mover's frame: time scale at frame begin; at frame end the
// lag direction, the eye and look placed in their spaces, hard cuts, lens,
// shake, constraints, the handlers, then the matrix to the camera.
#include "camera/ice/ice_camera_mover.h"

#include "camera/ice/ice_context.h"
#include "camera/ice/ice_manager.h"
#include "sim/iface/ice_scene.h"

#include <cmath>

namespace {

using ICE::Matrix4;
using ICE::Vector3;

// Built through a lambda because ICE::Identity fills a matrix by pointer, while the constant
// itself has to stay const.
const Matrix4 kIdentity = [] {
    Matrix4 m;
    ICE::Identity(&m);
    return m;
}();
const Vector3 kZero;

// Returns a reference, so the fallback must outlive its use; the callers here pass the file's
// constants, which live for the whole program.
template <class T>
const T& Or(const T* p, const T& fallback) {
    return p ? *p : fallback;
}

Vector3 Row(const Matrix4& m, int r) { return Vector3(m.v[r].x, m.v[r].y, m.v[r].z); }
// Rows 0, 1 and 2 of a frame hold forward, left and up with w 0; row 3 holds the position and
// needs w 1, so callers pass it explicitly there.
void SetRow(Matrix4* m, int r, const Vector3& v, float w = 0.0f) { m->v[r] = ICE::Vector4(v.x, v.y, v.z, w); }

Matrix4 FromScene(const ICEScene& s) {
    const bMatrix4& o = s.GetOrientation();
    const bVector4& p = s.GetPosition();
    Matrix4 m;
    for (int r = 0; r < 3; ++r) m.v[r] = ICE::Vector4(o[r].x, o[r].y, o[r].z, 0.0f);
    m.v[3] = ICE::Vector4(p.x, p.y, p.z, 1.0f);
    return m;
}

// Degrees as a 16-bit angle: the integer part of 65,536 × degrees / 360.
unsigned short DegreesToAngle(float deg) {
    // The cast goes through int because converting a negative float straight to an unsigned type
    // is undefined. 90 degrees gives 16,384, -90 gives -16,384 and wraps to 49,152, and 360 wraps
    // to 0.
    return static_cast<unsigned short>(static_cast<int>(65536.0f * deg / 360.0f));
}

} // namespace

// The shake takes must exist before RegisterShakeData binds records to them. The bungee state
// starts on the anchor, so the first bungee frame has no distance to catch up from the origin.
ICECameraMover::ICECameraMover(int, ICECameraAnchor* anchor, ICETake* take, ICECamera* camera)
    : mAnchor(anchor), mTake(take), mCamera(camera) {
    for (ICETake*& t : mShakeTakes) t = new ICETake;
    RegisterShakeData();
    if (mCamera) mCamera->Reset();
    for (ICE::Cubic3D* s : {&mAccelSmoother, &mForwardSmoother})
        s->x = s->y = s->z = ICE::Cubic1D(0, 1.0f);
    mBungeePosition = AnchorPosition();
    mBungeeForward = Row(AnchorOrientation(), 0);
}

// The mover owns the shake takes, the anchor and the camera, but not mTake, which it leaves alone.
// The time multiplier goes back to 1 before the camera is deleted, so a take's slow motion does
// not outlast the mover. The manager's registration is cleared only if it still points here, which
// keeps another mover's registration intact.
ICECameraMover::~ICECameraMover() {
    for (ICETake*& t : mShakeTakes) {
        t->SetDataPointers(nullptr, false);
        delete t;
        t = nullptr;
    }
    if (ICEChannelManager* channels = TheICEManager.GetChannelManager()) channels->Init();
    if (mCamera) {
        mCamera->SetSimTimeMultiplier(1.0f);
        mCamera->Reset();
        delete mCamera;
    }
    delete mAnchor;
    if (TheICEManager.GetCameraMover() == this) TheICEManager.Register(static_cast<ICECameraMover*>(nullptr));
}

// A missing anchor and an anchor that returns a null pointer are treated alike: identity here,
// kZero in the three getters below.
Matrix4 ICECameraMover::AnchorOrientation() const {
    return mAnchor ? Or(mAnchor->GetOrientation(), kIdentity) : kIdentity;
}
Vector3 ICECameraMover::AnchorPosition() const { return mAnchor ? Or(mAnchor->GetPosition(), kZero) : kZero; }
Vector3 ICECameraMover::AnchorVelocity() const { return mAnchor ? Or(mAnchor->GetVelocity(), kZero) : kZero; }
Vector3 ICECameraMover::AnchorAcceleration() const {
    return mAnchor ? Or(mAnchor->GetAcceleration(), kZero) : kZero;
}

// Binds the first take of group i to slot i, so the order of the groups decides which shake a
// SHAKE_TYPE value selects in UpdateShake. Slot 0 is bound too, although type 0 takes the noise
// path there. A group without a take leaves its slot as it was.
void ICECameraMover::RegisterShakeData() {
    ICEContext* shake = TheICEContextManager.GetContextByID(ICEContextManager::kShakeContext);
    if (!shake) return;
    // More groups than shake takes: the extra ones are not bound.
    for (int i = 0; i < kNumShakeTakes; ++i) {
        ICEGroup* g = shake->GetCameraGroupByIndex(i);
        if (!g) break;
        if (ICETakeData* record = g->GetTake(0)) mShakeTakes[i]->SetDataPointers(record, false);
    }
}

// Drops the pointers into the records but keeps the ICETake objects, so RegisterShakeData can bind
// them again later.
void ICECameraMover::UnbindShakeData() {
    for (ICETake* t : mShakeTakes) t->SetDataPointers(nullptr, false);
}

void ICECameraMover::OnTakeChange() {
    // -1 matches no real interval, so the next UpdateFrameEnd sees the take's current interval as
    // new and honours a hard cut at its start.
    mLastMainInterval = -1;
    mTimeScale = 1.0f;
    mLockToRender = false;
    if (ICEChannelManager* channels = TheICEManager.GetChannelManager()) channels->OnTakeChange();
}

// While this holds, both frame methods return at once, so the camera keeps the matrix, lens and
// time multiplier it was last given.
bool ICECameraMover::Idle() const {
    if (!mTake) return true;
    ICEScene* scene = TheICEManager.GetActiveScene();
    return scene && scene->IsQueueing();
}

void ICECameraMover::UpdateFrameBegin(float dt) {
    if (Idle()) return;
    // The take stores a percentage: 50 gives 0.5. The lower bound keeps time moving, as 0 becomes
    // 0.01. UpdateFrameEnd scales its own dt by this value, so this method has to run first in a
    // frame.
    mTimeScale = ICE::Clamp(mTake->GetValueFloat(ICE::TIME_SCALE) * 0.01f, 0.01f, 1.0f);
    if (mCamera) mCamera->SetSimTimeMultiplier(mTimeScale);
    if (ICEChannelManager* channels = TheICEManager.GetChannelManager()) channels->UpdateFrameBegin(mTake, dt);
}

void ICECameraMover::UpdateFrameEnd(float dt) {
    if (Idle()) return;
    Matrix4 m;
    ICE::Identity(&m);

    // Below 8 m/s the lag follows the car's nose, above 21 m/s its travel;
    // reversing reflects the velocity so the lag still points ahead.
    Vector3 v = AnchorVelocity();
    Vector3 f = Row(AnchorOrientation(), 0);
    float vf = ICE::Dot(&v, &f);
    // Only the part along the nose is mirrored; sideways motion stays. With v = -10f, vf is -10
    // and adding 20f gives +10f.
    if (vf < 0.0f) ICE::ScaleAdd(&v, &v, &f, -2.0f * vf);
    // At 14.5 m/s the weight is 6.5 / 13 = 0.5, an even mix of nose and travel.
    float w = ICE::Clamp((ICE::Length(&v) - 8.0f) / 13.0f, 0.0f, 1.0f);
    Vector3 target;
    ICE::Normalize(&target, &v);
    ICE::Scale(&target, &target, w);
    ICE::ScaleAdd(&target, &target, &f, 1.0f - w);
    // The mix is not unit length; TransformToWorld normalizes the smoothed value when it reads it.
    // The smoother is stepped on every active frame, even without lag, and before the matrix is
    // built, because the lag frame depends on it.
    mForwardSmoother.SetValDesired(target.x, target.y, target.z);
    mForwardSmoother.Update(dt * mTimeScale);

    UpdateTransformationMatrix(&m, dt);

    const ICEChannel& main = mTake->GetChannel(ICE::CHANNEL_MAIN);
    int current = main.mCurrent == ICEChannel::kNone ? -1 : main.mCurrent;
    if (current != mLastMainInterval) {
        mLastMainInterval = current;
        // This frame's matrix is already built, so the bungee state set here is first used by the
        // next placement.
        if (main.IsHardCut(main.mCurrent, 0)) {
            if (ICEWorldManager* world = TheICEManager.GetWorldManager()) world->ResetEffects();
            mBungeePosition = AnchorPosition();
            mBungeeForward = f;
        }
    }

    float lens = ICE::Clamp(mTake->GetValueFloat(ICE::LENS_LENGTH), 10.0f, 500.0f);
    // Set before UpdateShake, whose noise path reads the field of view back from the camera.
    if (!mPaused && mCamera) mCamera->SetFieldOfView(ICE::ConvertLensLengthToFovAngle(lens));

    UpdateShake(&m, dt);

    // Runs after the shake, so the resolvers receive the matrix with the shake's offset already in
    // it.
    if (ICEWorldManager* world = TheICEManager.GetWorldManager()) {
        Vector3 pos = AnchorPosition(), vel = AnchorVelocity();
        if (mTake->GetValueInt(ICE::AVOID_STATIC_OBJECTS) != 0) world->ResolveAgainstStaticObjects(&m, &pos);
        if (mTake->GetValueInt(ICE::AVOID_DYNAMIC_OBJECTS) != 0) world->ResolveAgainstDynamicObjects(&m, &pos, &vel);
    }

    if (ICEChannelManager* channels = TheICEManager.GetChannelManager()) channels->UpdateFrameEnd(mTake, dt);

    if (mPaused) {
        // Skipped camera time is saved and handed over in one step on the first unpaused frame.
        // Three paused frames of 0.02 s at scale 0.5 hold 0.03 s, and the next such frame passes
        // 0.04 s. The smoothers and handlers above keep running during the pause.
        mHeldTime += dt * mTimeScale;
        return;
    }
    if (mCamera) mCamera->SetCameraMatrix(m, dt * mTimeScale + mHeldTime);
    mHeldTime = 0.0f;
}

void ICECameraMover::UpdateTransformationMatrix(Matrix4* m, float dt) {
    const ICETake& take = *mTake;
    Vector3 eye(take.GetValueFloat(ICE::EYE_X), take.GetValueFloat(ICE::EYE_Y), take.GetValueFloat(ICE::EYE_Z));
    Vector3 look(take.GetValueFloat(ICE::LOOK_X), take.GetValueFloat(ICE::LOOK_Y), take.GetValueFloat(ICE::LOOK_Z));
    int spaceEye = take.GetValueInt(ICE::SPACE_EYE), spaceLook = take.GetValueInt(ICE::SPACE_LOOK);
    // Must be settled before the TransformToWorld calls, which pass it to the avatar getters; it
    // also selects the up vector below.
    mLockToRender = spaceEye == kPlayer && take.GetValueInt(ICE::PLAYER_SPACE_LOCK_TO_RENDER_OBJECT) != 0;
    bool noRoll = take.GetValueInt(ICE::PLAYER_SPACE_NOROLL) != 0;
    bool lag = take.GetValueInt(ICE::PLAYER_SPACE_LAG) != 0;
    bool bungee = take.GetValueInt(ICE::PLAYER_SPACE_BUNGEE) != 0;
    float t = take.GetParameter();

    TransformToWorld(&eye, spaceEye, take.GetValueInt(ICE::AVATAR_EYE), noRoll, lag, bungee, t);
    // The fixup is a height in world space, so it can be added only once the point has left the
    // scene's frame.
    if (spaceEye == kScene) eye.z += TheICEManager.GetAnimElevationFixup(&eye);
    TransformToWorld(&look, spaceLook, take.GetValueInt(ICE::AVATAR_LOOK), noRoll, lag, bungee, t);
    if (spaceLook == kScene) look.z += TheICEManager.GetAnimElevationFixup(&look);

    if (lag) {
        Vector3 a = AnchorAcceleration();
        mAccelSmoother.SetValDesired(a.x, a.y, a.z);
        mAccelSmoother.Update(dt * mTimeScale);
        Vector3 offset;
        mAccelSmoother.GetVal(&offset);
        ICE::Scale(&offset, &offset, &ICE::IceAccelLagScale);
        ICE::Clamp(&offset, &ICE::IceAccelLagMin, &ICE::IceAccelLagMax);
        // Eye and look move by the same offset, so the lag shifts the camera without turning its
        // view.
        ICE::Sub(&eye, &eye, &offset);
        ICE::Sub(&look, &look, &offset);
    }

    // DUTCH counts whole turns: 0.25 becomes 16,384, a quarter turn.
    unsigned short roll = static_cast<unsigned short>(static_cast<int>(take.GetValueFloat(ICE::DUTCH) * 65536.0f));
    Vector3 forward, left, up(0.0f, 0.0f, 1.0f), d;
    ICE::Sub(&d, &look, &eye);
    ICE::Normalize(&forward, &d);
    // With the lock the horizon tilts with the anchor; otherwise world z is up. Either is only a
    // starting guess: for forward (1, 0, 0) and up (0, 0, 1), left becomes (0, 1, 0), and up is
    // then recomputed to be square to both.
    if (mLockToRender) up = Row(AnchorOrientation(), 2);
    ICE::Cross(&left, &up, &forward);
    ICE::Normalize(&left, &left);
    ICE::Cross(&up, &forward, &left);
    SetRow(m, 0, forward);
    SetRow(m, 1, left);
    SetRow(m, 2, up);
    // Rolled before the eye is written to row 3, so the roll turns the axes and cannot move the
    // eye.
    ICE::RotateX(m, m, roll);
    SetRow(m, 3, eye, 1.0f);

    if (!mPaused && mCamera) mCamera->SetTargetDistance(ICE::DistBetween(&eye, &look));
}

// Converts the point in place. Avatar numbers start at 1, so 3 asks for index 2, and 0 means the
// anchor. In player space an avatar takes precedence over lag; noRoll and then bungee modify
// whichever frame was chosen.
void ICECameraMover::TransformToWorld(Vector3* point, int space, int avatar, bool noRoll, bool lag, bool bungee,
                                      float t) {
    ICESceneManager* scenes = TheICEManager.GetSceneManager();
    switch (space) {
    case kPlayer: {
        Matrix4 frame;
        if (avatar > 0 && scenes) {
            frame = Or(scenes->GetAvatarOrientation(avatar - 1, mLockToRender), kIdentity);
            SetRow(&frame, 3, Or(scenes->GetAvatarPosition(avatar - 1, mLockToRender), kZero), 1.0f);
        } else if (lag) {
            Vector3 fwd, left, up, s;
            mForwardSmoother.GetVal(&s);
            ICE::Normalize(&fwd, &s);
            Vector3 anchorUp = Row(AnchorOrientation(), 2);
            ICE::Cross(&left, &anchorUp, &fwd);
            ICE::Cross(&up, &fwd, &left);
            SetRow(&frame, 0, fwd);
            SetRow(&frame, 1, left);
            SetRow(&frame, 2, up);
            SetRow(&frame, 3, AnchorPosition(), 1.0f);
        } else {
            frame = AnchorOrientation();
            SetRow(&frame, 3, AnchorPosition(), 1.0f);
        }
        if (noRoll) {
            Vector3 fwd = Row(frame, 0), left, up, z(0.0f, 0.0f, 1.0f);
            // Flattening forward removes pitch as well as roll: (0.6, 0, 0.8) becomes (1, 0, 0),
            // with up rebuilt as (0, 0, 1).
            fwd.z = 0.0f;
            ICE::Normalize(&fwd, &fwd);
            ICE::Cross(&left, &z, &fwd);
            ICE::Cross(&up, &fwd, &left);
            SetRow(&frame, 0, fwd);
            SetRow(&frame, 1, left);
            SetRow(&frame, 2, up);
        }
        if (bungee) {
            // The share of the gap closed per call grows with the take's parameter, from 0.1 at
            // the start to 1 at the end, where the frame is fully caught up. At t = 0.5 a 2 m gap
            // closes by 1.1 m. The step ignores dt and changes stored state, so every bungee
            // placement, eye or look, advances it.
            float k = 0.9f * t + 0.1f;
            Vector3 pos = Row(frame, 3), fwd = Row(frame, 0), d;
            ICE::Sub(&d, &pos, &mBungeePosition);
            ICE::ScaleAdd(&mBungeePosition, &mBungeePosition, &d, k);
            ICE::Sub(&d, &fwd, &mBungeeForward);
            ICE::ScaleAdd(&mBungeeForward, &mBungeeForward, &d, k);
            ICE::Normalize(&mBungeeForward, &mBungeeForward);
            Vector3 up = Row(frame, 2), left, up2;
            ICE::Cross(&left, &up, &mBungeeForward);
            ICE::Cross(&up2, &mBungeeForward, &left);
            SetRow(&frame, 0, mBungeeForward);
            SetRow(&frame, 1, left);
            SetRow(&frame, 2, up2);
            SetRow(&frame, 3, mBungeePosition, 1.0f);
        }
        ICE::MulMatrix(point, &frame, point);
        break;
    }
    case kHybrid: {
        // Only the position is added: the offset keeps world axes, and lag, noRoll and bungee have
        // no effect in this space.
        Vector3 base = avatar > 0 && scenes ? Or(scenes->GetAvatarPosition(avatar - 1, mLockToRender), kZero) : AnchorPosition();
        ICE::Add(point, point, &base);
        break;
    }
    case kScene:
        if (ICEScene* scene = TheICEManager.GetActiveScene()) {
            Matrix4 frame = FromScene(*scene);
            ICE::MulMatrix(point, &frame, point);
        }
        break;
    default: // world space and unknown spaces: as authored
        break;
    }
}

void ICECameraMover::UpdateShake(Matrix4* m, float) {
    int type = mTake->GetValueInt(ICE::SHAKE_TYPE);
    float a = mTake->GetValueFloat(ICE::SHAKE_AMPLITUDE);
    float f = mTake->GetValueFloat(ICE::SHAKE_FREQUENCY);
    float time = mTake->GetParameter() * (mTake->GetData() ? mTake->GetData()->mLength : 0.0f);
    // Types past the shake takes name no shake.
    if (type < 0 || type >= kNumShakeTakes) return;
    Matrix4 r;
    if (type != 0) {
        const ICETake& s = *mShakeTakes[type];
        int v = s.GetChannel(ICE::CHANNEL_SHAKE_DATA).mValues;
        // Recorded shakes play at 30 samples a second at frequency 1 and loop: 2.5 s gives 75,
        // which wraps to 15 in a 60-sample shake.
        unsigned short sample = static_cast<unsigned short>(ICE::SignedMod(static_cast<int>(f * 30.0f * time), v));
        Vector3 q3(s.GetValueFloat(ICE::SHAKE_QUAT_Z, sample), s.GetValueFloat(ICE::SHAKE_QUAT_X, sample),
                   -s.GetValueFloat(ICE::SHAKE_QUAT_Y, sample));
        ICE::Scale(&q3, &q3, a);
        // Amplitude scales only the vector part, so w is derived again to keep unit length: (0, 0,
        // 0.6) gives 0.64 and w = 0.8. At amplitude 2 the sum exceeds 1, and the clamp keeps the
        // square root off a negative number.
        float qq = 1.0f - ICE::Dot(&q3, &q3);
        ICE::Quat q(q3.x, q3.y, q3.z, ICE::Sqrt(qq > 0.0f ? qq : 0.0f));
        ICE::QuatToMatrix(&r, &q);
        Vector3 p(-s.GetValueFloat(ICE::SHAKE_POS_Z, sample), -s.GetValueFloat(ICE::SHAKE_POS_X, sample),
                  s.GetValueFloat(ICE::SHAKE_POS_Y, sample));
        ICE::Scale(&p, &p, a);
        SetRow(&r, 3, p, 1.0f);
    } else {
        static constexpr float kPhase[4] = {0.618f, 0.382f, 1.618f, 1.382f};
        static constexpr float kScale[4] = {0.3f, 0.2f, 6.0f, 4.0f};
        float n[4];
        // Each channel reads the noise at its own rate, so the four do not move in step. The first
        // two are shifts along left and up, the last two are angles in degrees.
        for (int i = 0; i < 4; ++i) n[i] = ICE::Noise(kPhase[i] * (time * f)) * kScale[i] * a;
        unsigned short fov = mCamera ? mCamera->GetFieldOfView() : ICE::ConvertLensLengthToFovAngle(24.0f);
        ICE::Identity(&r);
        ICE::RotateZ(&r, &r, ICE::FovRelativeAngle(fov, DegreesToAngle(n[2])));
        ICE::RotateY(&r, &r, ICE::FovRelativeAngle(fov, DegreesToAngle(n[3])));
        SetRow(&r, 3, Vector3(0.0f, n[0], n[1]), 1.0f);
    }
    ICE::MulMatrix(m, m, &r);
}
