// The spline chassis: the scene's targets move the car over the ground; the
// wheels only turn the body, and the tyres imitate what a driven car's would do.
#include "physics/chassis/chassis_spline.h"

#include "foundation/math/bmath.h"
#include "physics/chassis/chassis_internal.h"
#include "physics/performance/vehicle_info.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/input.h"
#include "sim/iface/nis_event_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>
#include <cmath>

// Only whether this is above zero matters here: OnTaskSimulate passes the base aerodynamics the
// same constants whatever the factor's size.
float gNIS_AeroDynamics = 1.0f;

namespace {
using ChassisInternal::FirstPair;
using ChassisInternal::kInch;
using ChassisInternal::kLbPerIn;
using ChassisInternal::kRollStopsThreshold;
using ChassisInternal::kTwoPi;
using ChassisInternal::Sign;
using ChassisInternal::VAdd;
using ChassisInternal::VScale;
using ChassisInternal::VSub;
using PhysicsMath::Row;
using UMath::Vector3;

using PhysicsMath::kPi;

const BehaviorFactory::Prototype sSplinePrototype(UCrc32("ChassisSpline"), &ChassisSpline::Construct);
// A cinematic's aerodynamic factor comes through its event.
const bool sAeroInstalled = (Sim::gNISEventCalls.mSetAeroDynamics = [](float factor) { gNIS_AeroDynamics = factor; }, true);



// The heading of a placement about the vertical, radians.
float HeadingOf(const UMath::Matrix4& m) { return std::atan2(m.v2.z, -m.v2.x); }

// The angle that raises one end by |height| over half the lever, in half
// turns, signed as height.
float Amplitude(float height, float lever) {
    // The angle is taken from the height's magnitude and the sign put back afterwards. A height of
    // 0.5 over a lever of 2 is atan(0.5 / 1), about 26.6 degrees, or 0.148 half turns.
    const float a = float(bATan(0.5f * lever, std::fabs(height))) / 32768.0f;
    return height < 0.0f ? -a : a;
}

} // namespace

// ---------------------------------------------------------------- tyre

void ChassisSpline::Tire::BeginFrame() {
    // Force and load are cleared before the wheels are worked out because UpdateFree leaves mLoad
    // alone; without this, a wheel that leaves the ground would keep reporting its last load.
    SetForce(Vector3{0.0f, 0.0f, 0.0f});
    mLoad = 0.0f;
}

// The forward and lateral speeds keep their values from the last contact, so the first loaded tick
// after a flight measures its acceleration from those.
void ChassisSpline::Tire::UpdateFree(float) {
    mSlip = mSlipAngle = 0.0f;
    if (mLocked) mAngularVelocity = 0.0f; // an unlocked wheel keeps spinning
}

// The spin is derived from the ground speed, not integrated, so slip follows directly: zero when
// rolling, mBurnout when spinning, minus the forward speed when locked. At 20 m/s with a burnout
// of 5 and a radius of 0.5 the wheel turns at 50 rad/s and slips by 5; locked, it slips by -20.
// The constructor keeps the radius at 0.1 or more, so the division holds.
void ChassisSpline::Tire::UpdateLoaded(float lateralRired, float forwardRired, float load, float) {
    mLoad = load;
    mForwardRired = forwardRired;
    mLateralRired = lateralRired;
    mSlipAngle = std::atan2(lateralRired, std::fabs(forwardRired)) / kTwoPi;
    mAngularVelocity = mLocked ? 0.0f : (forwardRired + mBurnout) / mRadius;
    mSlip = mAngularVelocity * mRadius - forwardRired;
}

// ---------------------------------------------------------------- chassis

Behavior* ChassisSpline::Construct(const BehaviorParams& params) {
    // The constructor dereferences the owner in its initialiser list, so a missing owner has to be
    // turned away here.
    return params.mOwner != nullptr ? new ChassisSpline(params) : nullptr;
}

// Wheel order is fixed here and relied on throughout: 0 and 1 are the front axle, 2 and 3 the
// rear, and even indices sit at negative x. DoWheelForces gets the axle as i / 2 and pairs 0 with
// 1 and 2 with 3 for the sway bars.
ChassisSpline::ChassisSpline(const BehaviorParams& params)
    : Chassis(params), INISCarControl(params.mOwner->GetCOMObject()) {
    const auto& l = mAttributes.GetLayout();
    const IRigidBody* body = GetRigidBody();
    const float h = body ? body->GetDimension().y : 0.0f;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        const bool front = i < 2;
        // The chassis owns the tyres through raw pointers; the destructor deletes them.
        mTires[i] = new Tire(0.5f * Physics::Info::WheelDiameter(mAttributes, front));
        const unsigned axle = front ? 0 : 1;
        // Tyre width is scaled from millimetres and taken off the track, so the arm ends half a
        // tyre width inside half the track: a track of 1.6 and a width of 245 give 0.6775.
        const float x = 0.5f * (l.TRACK_WIDTH.At(axle) - 0.001f * l.TYRE_WIDTH.At(axle));
        const float z = front ? l.FRONT_AXLE_POSITION : l.FRONT_AXLE_POSITION - l.WHEELBASE;
        mTires[i]->SetLocalArm(Vector3{(i % 2 == 0) ? -x : x, -h, z});
    }
}

ChassisSpline::~ChassisSpline() {
    for (Tire*& t : mTires) {
        delete t;
        t = nullptr;
    }
}

void ChassisSpline::OnBehaviorChange(const UCrc32& mechanic) { Chassis::OnBehaviorChange(mechanic); }

// Rebuilds contact and compression from the body's present placement, so the first tick does not
// see a false compression speed. Without a body, or where InitPosition fails, the wheel is not
// counted as grounded.
void ChassisSpline::Reset() {
    const IRigidBody* body = GetRigidBody();
    Vector3 up{0.0f, 1.0f, 0.0f};
    if (body != nullptr) body->GetUpVector(up);
    int onGround = 0;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Tire& t = *mTires[i];
        t.Reset();
        if (body != nullptr && t.InitPosition(*body, t.mRadius)) {
            const UMath::Vector4& n = t.GetNormal();
            const float u = std::min(n.x * up.x + n.y * up.y + n.z * up.z, 1.0f);
            // The ride height, shortened by the body's lean from the ground normal, plus the
            // normal's w gives the compression. Upright, a ride height of 0.35 and a w of -0.30
            // leave 0.05; a w of -0.50 would be negative and becomes 0, which means airborne.
            t.SetCompression(std::max(0.0f, std::max(u, 0.0f) * GetRideHeight(i) + n.w));
            onGround += t.GetCompression() > 0.0f ? 1 : 0;
        }
    }
    mWheelsOnGround = onGround;
    mAirTime = 0.0f;
}

// Storing v as the previous forward speed matters as much as the spin: DoWheelForces takes
// acceleration from the change in mForwardRired. The lock cleared here lasts only until
// OnTaskSimulate copies the brake flags again.
void ChassisSpline::MatchRired(float v) {
    for (Tire* t : mTires) {
        t->mAngularVelocity = v / t->mRadius;
        t->mForwardRired = v;
        t->mSlip = t->mSlipAngle = t->mLateralRired = 0.0f;
        t->mLocked = false;
    }
}

void ChassisSpline::OnTaskSimulate(float dT) {
    // Leaving here also skips the base class's step, and the air time stays as it was.
    if (mInput == nullptr || mCollisionBody == nullptr || GetRigidBody() == nullptr) return;
    State state{};
    // The state has to be filled first: the centre of gravity, the wheel forces and the
    // aerodynamics all read it.
    ComputeState(dT, state);
    SetCOG(state, 0.0f, 0.0f, 0.0f, 0.0f);
    const float frontDrive = mAttributes.GetLayout().FRONT_DRIVE_FRACTION;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Tire& t = *mTires[i];
        t.BeginFrame();
        t.mLocked = i >= 2 ? mRearLock : mFrontLock;
        // A burnout reaches driven wheels only: a front fraction of 0 spins the rear pair, 1 the
        // front pair, and anything between spins all four.
        if (i < 2 ? frontDrive != 0.0f : frontDrive != 1.0f) t.mBurnout = mBurnout;
    }
    // The controls are overwritten every tick to agree with the scripted wheel state. Both axles
    // locked reads as the foot brake and the rear alone as the handbrake; the front alone sets
    // neither, though its tyres are still locked.
    mInput->SetControlGas(mBurnout != 0.0f ? 1.0f : 0.5f);
    if (mFrontLock && mRearLock) {
        mInput->SetControlBrake(1.0f);
        mInput->SetControlHandBrake(0.0f);
    } else if (mRearLock) {
        mInput->SetControlHandBrake(1.0f);
        mInput->SetControlBrake(0.0f);
    } else {
        mInput->SetControlBrake(0.0f);
        mInput->SetControlHandBrake(0.0f);
    }
    DoWheelForces(state);
    for (Tire* t : mTires) t->UpdateTime(dT);
    for (Tire* t : mTires) t->EndFrame(dT);
    // DoWheelForces has just refreshed this count, so the test has to follow it.
    if (GetNumWheelsOnGround() != 0) {
        mAirTime = 0.0f;
    } else {
        mAirTime += dT;
    }
    if (gNIS_AeroDynamics > 0.0f)
        DoAerodynamics(state, mTires[0]->GetLocalArm().z, mTires[2]->GetLocalArm().z, 10.0f, 1.0f);
    Chassis::OnTaskSimulate(dT);
}

// Works out one angle in turns and gives both front wheels the same heading, with no difference
// between the inner and outer wheel. Local velocity must already be in the state.
void ChassisSpline::DoSteering(State& state, Vector3& rightHeading, Vector3& leftHeading) {
    // The wheels point where the car travels, less so the faster it goes.
    float a = 0.0f;
    const Vector3& v = state.localVel;
    if (state.rired > 1.0f) {
        // The absolute forward speed keeps the angle within a quarter turn, and the sign flip
        // below lines the wheels up with the path when reversing. Below the speed gate the angle
        // stays 0, as the direction of a nearly still car means little.
        a = std::atan2(v.x, std::fabs(v.z)) / kTwoPi;
        if (v.z < 0.0f) a = -a;
    }
    // At 25 m/s this leaves 0.6 of the angle and at 50 m/s 0.2. With 20 forward and 2 sideways,
    // 0.0159 turns becomes about 0.0108.
    a *= 1.0f - 0.8f * std::fabs(v.z / 50.0f);
    // A blend of 0 follows the path and 1 follows the script. The clamp applies to the mix, so
    // neither source can pass mMaxSteering, 0.125 turns or 45 degrees.
    mSteerAngle = std::clamp((1.0f - mSteeringBlend) * a + mSteeringBlend * mScriptedSteering, -mMaxSteering,
                             mMaxSteering);
    const float r = kTwoPi * mSteerAngle;
    Vector3 h;
    UMath::fpu::Rotate(Vector3{std::sin(r), 0.0f, std::cos(r)}, state.matrix, h);
    rightHeading = leftHeading = h;
}

// Runs each wheel's suspension, sums the torque and lift, then applies them to the body once after
// the loop. It needs the locks and burnouts already set on the tyres, and last tick's compressions
// and speeds still stored in them.
void ChassisSpline::DoWheelForces(State& state) {
    using namespace UMath::fpu;
    IRigidBody* body = GetRigidBody();
    const float dT = state.time;
    Vector3 heading[kNumberOfWheels];
    DoSteering(state, heading[1], heading[0]);
    heading[2] = heading[3] = Row(state.matrix, 2);
    const Vector3 up = Row(state.matrix, 1);

    const auto& l = mAttributes.GetLayout();
    const Attrib::Gen::AxlePair cdPair = FirstPair(mAttributes, Attrib::Gen::VehicleKeys::DAMPING_COMPRESSION);
    const Attrib::Gen::AxlePair rdPair = FirstPair(mAttributes, Attrib::Gen::VehicleKeys::DAMPING_REBOUND);
    const Attrib::Gen::AxlePair mu = FirstPair(mAttributes, Attrib::Gen::VehicleKeys::Mu0);
    float k[2], p[2], sway[2], travel[2], ride[2], knee[2], e[2], cd[2], rd[2];
    for (unsigned a = 0; a < 2; ++a) {
        cd[a] = cdPair.At(a) * kLbPerIn;
        rd[a] = rdPair.At(a) * kLbPerIn;
        k[a] = l.SPRING_RATE.At(a) * kLbPerIn;
        sway[a] = l.SWAY_BAR_RATE.At(a) * kLbPerIn;
        travel[a] = l.SUSPENSION_TRAVEL.At(a) * kInch;
        knee[a] = l.DAMPER_KNEE_RIRED.At(a) * kInch;
        e[a] = 1.0f - l.DAMPER_DIGRESSION.At(a);
        ride[a] = l.RIDE_HEIGHT.At(a) * kInch;
        p[a] = l.SPRING_PROGRESSION.At(a);
    }
    // Both differences are taken before the loop, since SetCompression overwrites the values wheel
    // by wheel. The bar moves load across an axle without adding any: with compressions of 0.06
    // and 0.04 and a rate of 10000, one side gains 200 and the other loses 200.
    const float d0 = mTires[0]->GetCompression() - mTires[1]->GetCompression();
    const float d1 = mTires[2]->GetCompression() - mTires[3]->GetCompression();
    const float swayLoad[kNumberOfWheels] = {sway[0] * d0, -sway[0] * d0, sway[1] * d1, -sway[1] * d1};
    const float damperLimit = 9.81f * l.DAMPER_FORCE_LIMIT * state.mass;
    Vector3 c;
    RotateTranslate(state.cog, state.matrix, c);
    Vector3 force{0.0f, 0.0f, 0.0f}, torque{0.0f, 0.0f, 0.0f};
    float bottom = 0.0f;
    int count = 0;

    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Tire& t = *mTires[i];
        const unsigned a = i / 2;
        // Refreshes the contact, so the normal and velocity read below belong to this tick.
        t.UpdatePosition(state.angularVel, state.linearVel, state.matrix, state.worldCog, dT, t.mRadius, true,
                         state.collider, 2.0f * state.dimension.y);
        const Vector3 n{t.GetNormal().x, t.GetNormal().y, t.GetNormal().z};
        const Vector3& h = heading[i];
        Vector3 lateral;
        UnitCross(n, h, lateral);
        const float u = std::clamp(Dot(n, up), 0.0f, 1.0f);
        float x = t.GetNormal().w + u * ride[a];
        if (t.GetCompression() == 0.0f) bottom = std::max(bottom, x - travel[a]);
        x = std::max(x, 0.0f);
        // Compression past the travel is not fed to the spring; it becomes a lift of the whole
        // body after the loop. With a travel of 0.20, an x of 0.27 is held at 0.20 and asks for
        // 0.07, and the largest request among the wheels wins.
        if (x > travel[a]) {
            bottom = std::max(bottom, x - travel[a]);
            x = travel[a];
        }
        if (x > 0.0f && u > kRollStopsThreshold) {
            ++count;
            // Positive while the spring is being compressed. A zero time step counts as no
            // movement instead of dividing by zero.
            float v = dT > 0.0f ? (x - t.GetCompression()) / dT : 0.0f;
            // Past the knee the damper speed grows by a power below one. With a knee of 0.1, an
            // exponent of 0.5 and a speed of 0.4, the result is 0.1 * sqrt(4) = 0.2. The knee test
            // also guards the division.
            if (knee[a] > 1e-6f && e[a] < 1.0f && std::fabs(v) > knee[a])
                v = Sign(v) * knee[a] * std::pow(std::fabs(v) / knee[a], e[a]);
            // The rate rises with compression: 0.1 at a rate of 40000 and a progression of 2 gives
            // 4000 * 1.2 = 4800.
            const float spring = x * k[a] * (1.0f + x * p[a]);
            float damper = v * (v > 0.0f ? cd[a] : rd[a]);
            if (damper > damperLimit) damper = 0.0f;
            // The ground can push but not pull, so a strong rebound or sway term ends at zero
            // load.
            const float load = std::max(0.0f, spring + damper + swayLoad[i]);
            // Only the grip and the load the tyre reports are reduced by the slope; the force
            // holding up the body uses the full load.
            const float effective = SlopeFactor(h, n) * load;
            const float sl = Dot(t.GetVelocity(), lateral), sf = Dot(t.GetVelocity(), h);
            // These read the speeds stored last tick, so they must come before UpdateLoaded
            // replaces them.
            const float al = dT > 0.0f ? (sl - t.mLateralRired) / dT : 0.0f;
            const float af = dT > 0.0f ? (sf - t.mForwardRired) / dT : 0.0f;
            t.UpdateLoaded(sl, sf, effective, dT);
            // Imitates the tyre force behind the speed change the targets imposed, with each wheel
            // carrying a quarter of the mass.
            Vector3 f = VScale(VSub(VScale(h, af), VScale(lateral, al)), 0.25f * state.mass);
            const float lengthSq = LengthSquare(f);
            const float length = lengthSq > 5e-11f ? std::sqrt(lengthSq) : 0.0f;
            const float limit = mu.At(a) * effective;
            // Grip caps the length and keeps the direction: a force of 5000 against a limit of
            // 4000 is scaled by 0.8.
            if (length > limit) f = length > 0.0f ? VScale(f, limit / length) : Vector3{0.0f, 0.0f, 0.0f};
            const Vector3 normalForce = VScale(up, load);
            // The contact point still rides on last tick's compression.
            Vector3 arm = t.GetLocalArm();
            arm.y -= ride[a] - t.GetCompression();
            Vector3 contact;
            RotateTranslate(arm, state.matrix, contact);
            t.SetWorldPosition(contact);
            Vector3 turn;
            Cross(VSub(contact, c), VAdd(f, normalForce), turn);
            torque = VAdd(torque, turn);
            // The imitated tyre force enters the torque alone, which makes the body squat, dive
            // and lean; adding it here would push the car as well.
            force = VAdd(force, normalForce);
        } else {
            t.SetForce(Vector3{0.0f, 0.0f, 0.0f});
            t.UpdateFree(dT);
        }
        // Air time follows compression, not the grounded count: a wheel that is compressed but
        // tilted past the threshold carries no load, yet its air time stays at 0.
        t.SetAirTime(x == 0.0f ? t.GetAirTime() + dT : 0.0f);
        t.SetCompression(x);
    }
    // The wheels only pitch, roll and hold up the body: the horizontal
    // motion and the yaw are the targets'.
    if (count > 0 && body != nullptr) {
        // The components are dropped in the body's own axes, hence the conversion there and back
        // before Resolve.
        body->ConvertWorldToLocal(torque, false);
        body->ConvertWorldToLocal(force, false);
        torque.y = 0.0f;
        force.x = force.z = 0.0f;
        body->ConvertLocalToWorld(torque, false);
        body->ConvertLocalToWorld(force, false);
        body->Resolve(force, torque);
    }
    // The wheel positions rise with the body, so queries later in the tick do not find them below
    // it.
    if (bottom > 0.0f && body != nullptr) {
        for (Tire* t : mTires) {
            Vector3 w = t->GetPosition();
            w.y += bottom;
            t->SetWorldPosition(w);
        }
        body->ModifyYPos(bottom);
    }
    mWheelsOnGround = count;
}

float ChassisSpline::SlopeFactor(const Vector3& heading, const Vector3& normal) {
    Vector3 hn, d;
    UMath::fpu::Cross(heading, normal, hn);
    UMath::fpu::Cross(hn, heading, d);
    return std::max(4.0f * UMath::fpu::Dot(d, normal) - 3.0f, 0.3f);
}

// ---------------------------------------------------------------- scene control

void ChassisSpline::SetConstraintAngle(float degrees) { mConstraintAngle = std::clamp(degrees, 0.0f, 80.0f); }

// Both values stay in force until the next call or RestoreState.
void ChassisSpline::SetSteering(float turns, float blend) {
    mScriptedSteering = std::clamp(turns, -mMaxSteering, mMaxSteering);
    mSteeringBlend = std::clamp(blend, 0.0f, 1.0f);
}

// Mode 1 copies the target whole, height and tilt included. A reset or mode 2 puts the car on the
// ground at the target and starts afresh. Otherwise the speeds come from the step between the
// previous target and this one, so calls must arrive in path order with the time between them.
bool ChassisSpline::SetNISPosition(const UMath::Matrix4& target, bool reset, float dT) {
    using namespace UMath::fpu;
    // Effects advance before the mode is looked at, so they also run under full animation.
    NISCarTweaks(dT);
    IRigidBody* body = GetRigidBody();
    if (body == nullptr) return false;
    const Vector3 position = Row(target, 3);
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    if (mAnimationMode == 1) {
        if (mVehicle) mVehicle->SetRired(0.0f);
        body->SetLinearVelocity(zero);
        body->SetAngularVelocity(zero);
        body->SetPosition(position);
        body->SetOrientation(target);
        return true;
    }
    // Mode 2 is a one-time request, used up here by returning to 0. Storing the target makes the
    // next call measure its step from this placement, so the jump does not turn into speed.
    // RestoreState wipes burnout, locks and steering, so a scene has to set them after the reset;
    // the result only tells whether the ground placement worked.
    if (reset || mAnimationMode == 2) {
        mAnimationMode = 0;
        const bool ok = mVehicle != nullptr && mVehicle->SetVehicleOnGround(position, Row(target, 2), true);
        if (mVehicle) mVehicle->SetRired(0.0f);
        mTarget = target;
        body->SetLinearVelocity(zero);
        body->SetAngularVelocity(zero);
        RestoreState();
        return ok;
    }

    Vector3 v = zero;
    float yawRate = 0.0f;
    // With almost no time elapsed the speeds stay zero, but the target is still stored below.
    if (dT > 1e-6f) {
        v = VScale(VSub(position, Row(mTarget, 3)), 1.0f / dT);
        // Going from 3.1 to -3.1 gives -6.2, which unwraps to about +0.083: the short way round,
        // not nearly a full turn back.
        float turn = HeadingOf(target) - HeadingOf(mTarget);
        if (turn > kPi) {
            turn -= kTwoPi;
        } else if (turn < -kPi) {
            turn += kTwoPi;
        }
        yawRate = turn / dT;
    }
    mTarget = target;
    const Vector3 now = body->GetPosition();
    // Height, vertical speed and the pitch and roll rates are carried over from the body, because
    // the suspension produces them.
    body->SetPosition(Vector3{position.x, now.y, position.z});
    body->SetLinearVelocity(Vector3{v.x, body->GetLinearVelocity().y, v.z});
    const Vector3 w = body->GetAngularVelocity();
    body->SetAngularVelocity(Vector3{w.x, yawRate, w.z});

    // The body tilts away from the target's tilt by at most half the
    // constraint angle on each axis.
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    Vector3 q;
    // The cross product of the two up vectors holds the sine of the tilt about each axis. The
    // clamps below keep rounding from pushing asin out of its domain.
    Cross(Row(m, 1), Row(target, 1), q);
    const float pitch = std::asin(std::clamp(q.x, -1.0f, 1.0f)) / kTwoPi;
    const float roll = std::asin(std::clamp(q.z, -1.0f, 1.0f)) / kTwoPi;
    // The default 60 degrees allows 30 either way, 0.0833 turns.
    const float limit = 0.5f * mConstraintAngle / 360.0f;
    UMath::Matrix4 out;
    const float clampedRoll = std::clamp(roll, -limit, limit);
    if (roll != clampedRoll) {
        // Only the excess is rotated away: a roll of 40 degrees against a limit of 30 turns the
        // body by 10.
        MultZRot(m, roll - clampedRoll, out);
        m = out;
    }
    const float clampedPitch = std::clamp(pitch, -limit, limit);
    if (pitch != clampedPitch) {
        MultXRot(m, pitch - clampedPitch, out);
        m = out;
    }
    // The target's heading, the body's own pitch and roll.
    UMath::Matrix4 inverse = m, r;
    // The inverse is taken after the tilt is limited, so the yaw is measured from the matrix it
    // will be applied to.
    OrthoInverse(inverse);
    Mult(inverse, target, r);
    const float yaw = std::atan2(r.v2.x, r.v2.z) / kTwoPi;
    UMath::Matrix4 turn;
    SetYRot(turn, yaw);
    Mult(turn, m, out);
    body->SetOrientation(out);
    return true;
}

// Brings the scripted controls back to their defaults. Running pitch, roll and shake effects and
// the animation mode are left as they are.
void ChassisSpline::RestoreState() {
    if (mInput) mInput->ClearInput();
    mBurnout = 0.0f;
    mFrontLock = mRearLock = false;
    mConstraintAngle = 60.0f;
    mScriptedSteering = 0.0f;
    mSteeringBlend = 0.0f;
    INISCarEngine* engine = ChassisInternal::Find<INISCarEngine>(GetOwner());
    if (engine != nullptr) engine->SetRevLevel(0.0f);
}

// Starting an effect replaces one still running, from zero elapsed time. A duration of 0 leaves it
// idle.
void ChassisSpline::StartEffect(Effect& e, float height, float lever, float duration) {
    e.mDuration = duration;
    e.mElapsed = e.mValue = 0.0f;
    e.mAmplitude = Amplitude(height, lever);
}

void ChassisSpline::SetAnimPitch(float height, float duration) {
    const IRigidBody* body = GetRigidBody();
    // Pitch is levered over the body's length and roll over its width, so the same height gives a
    // smaller angle in pitch on a long car.
    StartEffect(mPitch, height, body ? body->GetDimension().z : 0.0f, duration);
}

void ChassisSpline::SetAnimRoll(float height, float duration) {
    const IRigidBody* body = GetRigidBody();
    StartEffect(mRoll, height, body ? body->GetDimension().x : 0.0f, duration);
}

void ChassisSpline::SetAnimShake(float height, float period, float fadeTime, float duration) {
    const IRigidBody* body = GetRigidBody();
    mShakeDuration = duration;
    mShakePeriod = period;
    mShakeFadeTime = fadeTime;
    mShakeElapsed = mShakeValue = 0.0f;
    mShakeAmplitude = Amplitude(height, body ? body->GetDimension().x : 0.0f);
}

void ChassisSpline::RunEffect(Effect& e, float dT) {
    // A duration of zero is the idle mark; the end of the effect sets it again below.
    if (e.mDuration == 0.0f) return;
    e.mElapsed += dT;
    // Half the amplitude at the peak cancels the half turns from Amplitude, so the value reads in
    // whole turns: 0.148 peaks at 0.074, which is 26.6 degrees.
    if (e.mElapsed < e.mDuration) {
        // A triangle whose peak, at half the duration, is half the amplitude.
        e.mValue = e.mElapsed <= 0.5f * e.mDuration ? e.mAmplitude * e.mElapsed / e.mDuration
                                                    : e.mAmplitude * (1.0f - e.mElapsed / e.mDuration);
    } else {
        e.mValue = 0.0f;
        e.mDuration = 0.0f;
    }
}

void ChassisSpline::NISCarTweaks(float dT) {
    RunEffect(mPitch, dT);
    RunEffect(mRoll, dT);
    // The period test also protects the divisions below.
    if (mShakeDuration == 0.0f || mShakePeriod == 0.0f) return;
    mShakeElapsed += dT;
    if (mShakeElapsed < mShakeDuration) {
        // The envelope steps once per whole period. With a duration of 2, a period of 0.5 and a
        // fade of 1, n is 4 and f is 2, and the four periods get 0, 0.5, 1 and 0.5. Adding 0.99
        // rounds a partial fade period up.
        const int k = int(mShakeElapsed / mShakePeriod);
        const int n = int(mShakeDuration / mShakePeriod);
        const int f = int(mShakeFadeTime / mShakePeriod + 0.99f);
        const float phase = mShakeElapsed - float(k) * mShakePeriod;
        float envelope = 1.0f;
        if (f > 0) {
            if (k < f) {
                envelope = float(k) / float(f);
            } else if (k > n - f) {
                envelope = float(n - k) / float(f);
            }
        }
        // One period maps to the 65536 steps of a 16-bit angle; a quarter period gives 16384. Each
        // period therefore begins at the cosine's peak.
        const int angle = int(65536.0f * 360.0f * phase / mShakePeriod) / 360;
        mShakeValue = envelope * mShakeAmplitude * bCos(static_cast<unsigned short>(angle));
    } else {
        // The zero duration marks the shake as finished, so later ticks return early.
        mShakeValue = mShakeAmplitude = mShakeFadeTime = mShakeDuration = 0.0f;
    }
}

// ---------------------------------------------------------------- IChassis

void ChassisSpline::GetWheelBase(float* width, float* length) const {
    const IRigidBody* body = GetRigidBody();
    // These are the body's dimensions, not the track and axle spacing that placed the wheels.
    const Vector3 d = body ? body->GetDimension() : Vector3{0.0f, 0.0f, 0.0f};
    if (width != nullptr) *width = d.x;
    if (length != nullptr) *length = d.z;
}

UMath::Vector3 ChassisSpline::GetWheelCenterPos(unsigned i) const {
    // The stored position is the contact point, so the centre lies one radius along the body's up
    // vector. Without a collision body the contact point itself is returned.
    const Vector3& p = mTires[i]->GetPosition();
    if (mCollisionBody == nullptr) return p;
    return VAdd(p, VScale(mCollisionBody->GetUpVector(), mTires[i]->mRadius));
}

float ChassisSpline::GetWheelSlipRatio(unsigned i) const {
    const Tire& t = *mTires[i];
    const float v = t.mForwardRired;
    // The sign makes the ratio positive when the wheel outruns the ground in the direction of
    // travel: 25 over 20 m/s gives 0.25, and a locked wheel gives -1 either way. The small floor
    // only prevents a division by zero at rest.
    const float s = v > 0.0f ? 1.0f : -1.0f;
    return s * (t.mAngularVelocity * t.mRadius - v) / std::max(std::fabs(v), 1e-6f);
}
