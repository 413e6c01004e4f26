// The simple chassis: each tick the state, then sleep or the full pass of
// steering, drive torques, one ground query and a closed-form tyre per wheel.
#include "physics/chassis/chassis_simple.h"

#include "messages/message_kinds.h"
#include "physics/car_dev_settings.h"
#include "physics/chassis/chassis_internal.h"
#include "physics/performance/vehicle_info.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <algorithm>
#include <cmath>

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

// Newton metres in one foot-pound; UpdateLoaded turns the record's brake torques into SI units
// with it.
constexpr float kFtLb = 1.3558f;
// Compared with the driver class in the state; this class gets no rear grip boost in
// OnTaskSimulate.
constexpr int kDriverClassHuman = 6;
// This class has its cornering drag set by the catch-up value in DoWheelForces, where the others
// use a fixed 0.5.
constexpr int kDriverClassRacer = 3;

// A namespace-scope object, so the name is tied to Construct during static initialisation and not
// by a call from the chassis code.
const BehaviorFactory::Prototype sSimplePrototype(UCrc32("ChassisSimple"), &ChassisSimple::Construct);

// An attribute with no entries reads as 0, and the callers multiply by the result. Without
// AI_STEERING_RANGE the front wheels get a steering angle of 0, and without YAW_RIRED the wheels'
// torque about the car's up axis is removed.
float FirstFloat(const Attrib::Gen::vehicle& v, Attrib::Key key) {
    const Attrib::Attribute a = v.Get(key);
    return a.GetLength() > 0 ? float(a.Get<float>(0)) : 0.0f;
}

// The surface factors the tyre scales by; a surface without them grips
// fully and rolls freely.
struct SurfaceFactors {
    float mGrip = 1.0f;
    float mLateralGrip = 1.0f;
    float mRollingResistance = 0.0f;
};
// With the tweak off, the default factors of 1, 1 and 0 apply whatever the wheel stands on.
SurfaceFactors FactorsOf(const SimSurface& s) {
    if (!Tweak_SimulateSurfaceTypes) return {};
    return {s.GripFactor(), s.LateralGripFactor(), s.RollingResistance()};
}


} // namespace

// ---------------------------------------------------------------- tyre

ChassisSimple::Tire::Tire(float radius, int index, const Attrib::Gen::vehicle* attributes)
    : Wheel(Wheel::kDynamicSurface), mRadius(std::max(radius, 0.1f)), mIndex(index), mAttributes(attributes),
      mAxle(index / 2) {}

// Clears what is summed up afresh in a tick. It has to run before DoDriveForces, which adds to the
// torque, multiplies the traction scale and may allow spin. Brakes, load, angular velocity and
// smoothed torque are left alone, because the tyre update reads them as the state carried over
// from the last tick.
void ChassisSimple::Tire::BeginFrame(float maxSlip, float gripScale, float tractionScale) {
    mMaxSlip = maxSlip;
    mGripScale = gripScale;
    mTractionScale = tractionScale;
    mDriveTorque = mLateralForce = mLongitudinalForce = 0.0f;
    SetForce(Vector3{0.0f, 0.0f, 0.0f});
    mSpinAllowed = false;
}

// The zero load also matters to the next UpdateLoaded: it takes the wheel as just landed and
// matches its spin to the road speed.
void ChassisSimple::Tire::Clear() {
    mLoad = mBrake = mHandBrake = mAngularVelocity = 0.0f;
    mLateralForce = mLongitudinalForce = mDriveTorque = mSlip = mSkid = mLastForwardRired = 0.0f;
    mSmoothedTorque = mAngularAcceleration = mSlipAngle = 0.0f;
    mTractionScale = mTraction = 1.0f;
    mMaxSlip = 0.5f;
    mLocked = mSpinAllowed = false;
}

// With no road under the wheel, only the drive torque changes its spin: 100 N m over an inertia of
// 10 for 0.1 s adds 1 rad/s. The foot brake has no effect here, while the hand brake stops a rear
// wheel at once. The load is zeroed so that the next UpdateLoaded can tell that the wheel was in
// the air.
void ChassisSimple::Tire::UpdateFree(float dT) {
    mTraction = mLoad = mSlip = mSlipAngle = 0.0f;
    mLocked = mAxle == 1 && mHandBrake > 0.0f;
    if (mLocked) {
        mAngularVelocity = 0.0f;
    } else {
        mAngularVelocity += mDriveTorque / kWheelMomentOfInertia * dT;
    }
    mLateralForce = mLongitudinalForce = mSmoothedTorque = mAngularAcceleration = 0.0f;
}

// Works in three stages: the torques and slip of this tick, then the raw forces of one of three
// cases (locked and sliding, spinning past the cap, rolling), then the friction limit and the new
// wheel spin. The speeds are in m/s along and across the wheel, and the load is in N. The order
// matters, since the slip is taken from the spin the last tick left behind.
float ChassisSimple::Tire::UpdateLoaded(float lateralRired, float forwardRired, float bodyRired, float load, float dT,
                                        float corneringDrag) {
    const float mu = FirstPair(*mAttributes, Attrib::Gen::VehicleKeys::Mu0).At(unsigned(mAxle));
    const auto& l = mAttributes->GetLayout();
    const float ts = mTractionScale;
    const float r = mRadius;
    // A wheel that carried nothing last tick lands already rolling at road speed, so touching down
    // makes no false slip. The lock tested here is still last tick's, as it is renewed further
    // down.
    if (mLoad <= 0.0f && !mLocked) mAngularVelocity = forwardRired / r;
    const float accel = dT > 0.0f ? (forwardRired - mLastForwardRired) / dT : 0.0f;
    mLastForwardRired = forwardRired;
    mSkid = lateralRired;
    mLoad = std::max(load, 0.0f);
    mTraction = 1.0f;
    mLocked = mAxle == 1 && mHandBrake > 0.0f;

    const float braking = mBrake + mHandBrake;
    if (braking > 0.0f) {
        // Below 1 m/s the brake torque is proportional to the speed, so it fades to zero at a
        // standstill and does not flip its sign from tick to tick. Full brake with a load of 3000
        // N at 0.5 m/s and radius 0.3 m gives -5000 N m.
        if (std::fabs(forwardRired) < 1.0f) {
            mDriveTorque += -braking * mLoad * forwardRired / r;
        } else {
            const float t = 10.0f * kFtLb * (mBrake * l.BRAKE_TORQUE.At(unsigned(mAxle)) + mHandBrake * l.HANDBRAKE_TORQUE);
            // Brake torque works against the wheel's spin, and it joins the drive torque so that
            // both go through the same force and limit steps.
            mDriveTorque += mAngularVelocity > 0.0f ? -t : t;
        }
    }
    // In turns, from -0.25 to 0.25. Taking the forward speed without its sign keeps a reversing
    // car in the same range: 10 m/s sideways at 10 m/s backwards is 0.125, as it is forwards.
    mSlipAngle = std::atan2(lateralRired, std::fabs(forwardRired)) / kTwoPi;
    // A wheel that is neither locked nor allowed to spin counts as rolling, with no slip at all;
    // its force then comes straight from the torque.
    mSlip = (mLocked || mSpinAllowed) ? mAngularVelocity * r - forwardRired : 0.0f;

    bool limited = false;
    float f = 1.0f;
    // Past the allowed slip, f is the part of the slip that is tolerated: a slip of 2 m/s against
    // a maximum of 0.5 gives 0.25. The same factor lowers the reported traction and later weights
    // the spin update.
    if (mSpinAllowed && std::fabs(mSlip) > mMaxSlip) {
        f = mMaxSlip / std::fabs(mSlip);
        limited = true;
        mTraction *= f;
    }
    const float v = std::sqrt(lateralRired * lateralRired + mSlip * mSlip);
    // The side force grows linearly up to 0.0333334 turns (12 degrees) and is flat beyond that. At
    // 6 degrees it is half the peak, 0.77 x load with both scales at 1. Its sign opposes the
    // sideways motion, and mu comes in only with the friction limit below.
    float lateral = -Sign(mSlipAngle) * 1.54f * mGripScale * ts * mLoad *
                    std::clamp(std::fabs(mSlipAngle) / 0.0333334f, 0.0f, 1.0f);
    float longitudinal;
    // The threshold of 1 m/s also keeps the divisions by v away from zero. A slower locked wheel
    // falls through to the torque-driven case.
    if (mLocked && v > 1.0f) {
        // Sliding: the friction opposes the whole skid.
        longitudinal = mu * ts * mSlip * mLoad / (1.5f * v);
        lateral = 1.5f * mu * ts * -lateralRired * mLoad / v;
    } else if (limited) {
        // Spinning grip rises with the car's speed: 0.85 up to 13.41 m/s, 0.925 at 17.88 and 1
        // from about 22.35 upwards.
        const float g = 0.85f + 0.15f * std::clamp((bodyRired - 13.4109f) / 8.9406f, 0.0f, 1.0f);
        longitudinal = g * ts * mu * mLoad * mSlip / v;
        const float drive = mDriveTorque / r;
        // When the grip force points the same way as the drive, the tyre pushes no harder than the
        // torque at the wheel can supply.
        if (longitudinal * drive > 0.0f && std::fabs(longitudinal) > std::fabs(drive)) longitudinal = drive;
    } else {
        longitudinal = mDriveTorque / r;
    }
    // Adds a term for the difference between the wheel's own acceleration and the road's. The
    // angular acceleration is last tick's, as the new one is worked out only after the forces.
    if (mSpinAllowed && !limited && !mLocked && dT > 0.0f)
        longitudinal += 10.0f * (mAngularAcceleration * r - accel) / r;

    // The friction limit on the combined force. The foot brake widens it, to 3.5 times at full
    // brake; the hand brake does not.
    const float limit = (1.0f + 2.5f * mBrake) * ts * mu * mLoad;
    const float sq = lateral * lateral + longitudinal * longitudinal;
    // Both forces shrink by one factor, so their direction is kept. With 3000 N across, 4000 N
    // along and a limit of 2500 N, the length is 5000 and q is 0.5, leaving 1500 and 2000.
    // Lowering f as well makes a wheel that may spin take the slipping branch below even when its
    // slip was under the cap.
    if (sq > limit * limit && sq > 1e-6f) {
        const float q = limit / std::sqrt(sq);
        lateral *= q;
        longitudinal *= q;
        mTraction *= q;
        f *= q * q;
    }
    if (std::fabs(forwardRired) > 1.0f) {
        longitudinal -= corneringDrag * lateral * std::sin(kTwoPi * mSlipAngle);
    } else {
        // At walking pace a tiny sideways drift already gives a large slip angle, and so a large
        // force. Scaling by the sideways speed lets it die out: at 0.2 m/s one fifth is left, at
        // rest nothing.
        lateral *= std::min(std::fabs(lateralRired), 1.0f);
    }
    const SurfaceFactors surface = FactorsOf(GetSurface());
    // Applied after the friction limit, so the surface factors scale the final forces and do not
    // change the traction value that is reported.
    if (braking <= 0.0f && mAxle == 1) {
        longitudinal *= surface.mGrip;
        lateral *= surface.mLateralGrip;
    }

    // The slip above was still taken from the old spin, so a wheel that was rolling shows its full
    // skid one tick after it locks.
    if (mLocked) {
        mAngularAcceleration = 0.0f;
        mAngularVelocity = 0.0f;
    } else if (mSpinAllowed && f < 1.0f && dT > 0.0f) {
        // Averages this tick's net torque with the value from last tick, which damps jumps in the
        // spin when the force changes suddenly.
        mSmoothedTorque = 0.5f * (mDriveTorque - longitudinal * r + mSmoothedTorque);
        const float a1 = (mSmoothedTorque - 1.5f * mAngularVelocity * surface.mRollingResistance) / 10.0f -
                         f * mSlip / (r * dT);
        // f blends two accelerations. Near 1 the wheel follows the road's acceleration, near 0 it
        // follows its own torque and the pull of the slip. dT must be above zero here, because a1
        // divides by it.
        mAngularAcceleration = a1 + f * (accel / r - a1);
        mAngularVelocity += mAngularAcceleration * dT;
    } else {
        // A gripping wheel has no spin of its own: it is set to the road speed each tick, so
        // nothing can drift apart.
        mAngularVelocity = forwardRired / r;
    }
    mLateralForce = lateral;
    mLongitudinalForce = longitudinal;
    return lateral;
}

// ---------------------------------------------------------------- chassis

Behavior* ChassisSimple::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new ChassisSimple(params) : nullptr;
}

// The listener is noted in mListening so that the destructor removes only what was added. The
// wheels are made last, from the attributes and the rigid body.
ChassisSimple::ChassisSimple(const BehaviorParams& params) : Chassis(params) {
    mCheater = ChassisInternal::Find<ICheater>(GetOwner());
    if (GetOwner() != nullptr) {
        Sim::Collision::AddListener(this, GetOwner(), "ChassisSimple");
        mListening = true;
    }
    CreateTires();
}

ChassisSimple::~ChassisSimple() {
    for (Tire*& t : mTires) {
        delete t;
        t = nullptr;
    }
    if (mListening) Sim::Collision::RemoveListener(this);
}

// Wheels 0 and 1 are the front left and right, 2 and 3 the rear ones; the axle tests and the sway
// bars rely on this order. Old wheels are deleted first, so pointers and references to them end
// here. Each new tyre keeps a pointer to mAttributes, which has to outlive it.
void ChassisSimple::CreateTires() {
    const auto& l = mAttributes.GetLayout();
    const IRigidBody* body = GetRigidBody();
    const float h = body ? body->GetDimension().y : 0.0f;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        delete mTires[i];
        const bool front = i < 2;
        mTires[i] = new Tire(0.5f * Physics::Info::WheelDiameter(mAttributes, front), int(i), &mAttributes);
        const unsigned axle = front ? 0 : 1;
        // Half the track, less half the tyre width, which is given in thousandths of the track's
        // unit. A track of 1.5 and a tyre of 200 put the wheel 0.65 from the middle.
        const float x = 0.5f * (l.TRACK_WIDTH.At(axle) - 0.001f * l.TYRE_WIDTH.At(axle));
        const float z = front ? l.FRONT_AXLE_POSITION : l.FRONT_AXLE_POSITION - l.WHEELBASE;
        mTires[i]->SetLocalArm(Vector3{(i % 2 == 0) ? -x : x, -h, z});
    }
}

void ChassisSimple::OnBehaviorChange(const UCrc32& mechanic) {
    Chassis::OnBehaviorChange(mechanic);
    // The cached pointer belongs to the AI behaviour, so it is looked up again when that behaviour
    // changes and is not kept past its owner.
    if (mechanic == BEHAVIOR_MECHANIC_AI) mCheater = ChassisInternal::Find<ICheater>(GetOwner());
}

// Sets each wheel on the ground as it lies now and counts those that touch. Without a body no
// wheel counts as grounded. The rest time is cleared too, so a reset car has to stand still for
// the full time before it sleeps.
void ChassisSimple::Reset() {
    const IRigidBody* body = GetRigidBody();
    int onGround = 0;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Tire& t = *mTires[i];
        t.Reset();
        t.Clear();
        if (body != nullptr && t.InitPosition(*body, t.mRadius)) {
            // The car is taken as level here. With the ground 0.05 m below the wheel point, w is
            // -0.05 and the compression is the ride height less 0.05. It is not held to the
            // travel; the next tick does that.
            float c = GetRideHeight(i) + t.GetNormal().w;
            if (c <= 1e-6f) c = 0.0f;
            t.SetCompression(c);
            onGround += c > 0.0f ? 1 : 0;
        }
    }
    mWheelsOnGround = onGround;
    mWallSteer = mAirTime = mRestTime = 0.0f;
    mAsleep = false;
}

// Makes the wheels roll at v at once: 20 m/s on a radius of 0.3 m is 66.7 rad/s. Storing v as the
// last forward speed as well stops the next tick from seeing a jump from the old speed as
// acceleration.
void ChassisSimple::MatchRired(float v) {
    for (Tire* t : mTires) {
        t->mAngularVelocity = v / t->mRadius;
        t->mLastForwardRired = v;
        t->mTraction = 1.0f;
        t->mLocked = false;
        t->mSlip = t->mAngularAcceleration = t->mSmoothedTorque = t->mBrake = t->mHandBrake = 0.0f;
    }
}

void ChassisSimple::OnTaskSimulate(float dT) {
    IRigidBody* body = GetRigidBody();
    if (mInput == nullptr || mCollisionBody == nullptr || body == nullptr || !mCollisionBody->IsModeling()) return;
    // Uses last tick's wheel count, since this tick's is not known until DoWheelForces has run.
    const float heightOffset = mWheelsOnGround >= 2 ? 2.0f : (mWheelsOnGround == 0 ? -10.0f : 0.0f);
    State state{};
    ComputeState(dT, state);
    SetCOG(state, 0.0f, heightOffset, 0.0f, 0.0f);
    // Enough time at rest is not sufficient; the at-rest test must pass again in this very tick.
    // When it fails, the full pass below runs without delay and can clear the rest time.
    mAsleep = mRestTime > kSleepTime && DoSleep(state) == 1;
    if (mAsleep) {
        // The body stays awake on its wheels and keeps taking its gravity:
        // unheld, a sleeping car would sink through its springs and, a few
        // ticks later, wake itself by the speed it fell at. So the springs'
        // rest load goes on carrying its weight while it sleeps.
        body->Resolve(Vector3{0.0f, -state.mass * mCollisionBody->GetGravity(), 0.0f}, Vector3{0.0f, 0.0f, 0.0f});
        // The rest time stays as it is, so the car goes on sleeping for as long as the test
        // passes.
        return;
    }

    const float maxSlip = ComputeMaxSlip(state);
    const float grip = ComputeLateralGripScale(state);
    const float traction = ComputeTractionScale(state);
    for (Tire* t : mTires) t->BeginFrame(maxSlip, grip, traction);

    // A sliding car gets some rear grip back, the more the faster it goes.
    const float yaw = state.angularVel.y * 0.25f / kTwoPi;
    const float slip = mVehicle ? mVehicle->GetSlipAngle() : 0.0f;
    // Both factors run from 0 to 1 and the boost reaches 0.15 at most. Half the angle range at 10
    // m/s gives 0.5 x 0.5 x 0.15 = 0.0375.
    const float a = std::clamp(std::fabs(slip - yaw) / 0.0972223f, 0.0f, 1.0f);
    const float b = std::clamp(state.rired / 20.0f, 0.0f, 1.0f);
    const float boost = state.driverClass == kDriverClassHuman ? 0.0f : a * b * 0.15f;
    // Replaces the rear scale that BeginFrame set, so it must follow that call. DoDriveForces then
    // multiplies the new value.
    mTires[2]->mTractionScale = mTires[3]->mTractionScale = 1.0f + boost;

    DoAerodynamics(state, mTires[0]->GetLocalArm().z, mTires[2]->GetLocalArm().z, 10.0f, 1.0f);
    // Must come before DoWheelForces, whose tyre updates turn the torque gathered here into force.
    DoDriveForces(state);
    DoWheelForces(state);
    for (Tire* t : mTires) t->UpdateTime(dT);
    // A wall contact steers for one tick only. Clearing the mark after DoSteering has used it lets
    // the next contact set a new one.
    mWallSteer = 0.0f;
    for (Tire* t : mTires) t->EndFrame(dT);
    if (GetNumWheelsOnGround() != 0) {
        mAirTime = 0.0f;
    } else {
        mAirTime += dT;
    }
    DoAerobatics(state);
    if (DoSleep(state) == 1) {
        // Takes the leftover motion out of the wheels while the car is at rest, so it starts
        // cleanly from zero when it moves again.
        for (Tire* t : mTires) t->mAngularVelocity = t->mSlip = t->mLastForwardRired = t->mSlipAngle = 0.0f;
        mRestTime += dT;
    } else {
        mRestTime = 0.0f;
    }
}

void ChassisSimple::DoAerobatics(State& state) {
    if ((state.flags & State::kDestroyed) == 0) DoJumpStabilizer();
}

void ChassisSimple::DoSteering(State& state, Vector3& rightHeading, Vector3& leftHeading) {
    // More lock when braking or off the throttle.
    const float x = std::max({state.handBrake, state.brake, 1.0f - state.gas});
    // Full throttle without brakes gives 45 degrees, a released throttle or a full brake 60. At
    // 0.6 throttle x is 0.4 and the lock is 51.
    mMaxSteering = 45.0f + 15.0f * x;
    const float angle = state.steering * mMaxSteering * FirstFloat(mAttributes, Attrib::Gen::VehicleKeys::AI_STEERING_RANGE);
    UMath::Vector4 left, right;
    // Degrees become turns here. Each result holds the wheel's heading in x, y and z and its angle
    // in w.
    ComputeAckerman(angle / 360.0f, state, &left, &right, 0.0f);
    rightHeading = Vector3{right.x, right.y, right.z};
    leftHeading = Vector3{left.x, left.y, left.z};
    mSteerAngles[0] = left.w;
    mSteerAngles[1] = right.w;
    DoWallSteer(state);
}

void ChassisSimple::DoWallSteer(State& state) {
    if (mWallSteer == 0.0f || GetNumWheelsOnGround() <= 2 || state.gas <= 0.0f) return;
    const float k = 0.125f * state.steering * state.gas;
    // Acts only when the driver steers to the side that the mark's sign stands for; steering the
    // other way gets no help.
    if (mWallSteer * k < 0.0f) return;
    IRigidBody* body = GetRigidBody();
    if (body == nullptr) return;
    // The yaw is given about the car's own up axis and then turned into world space. With a mark
    // of -0.4, steering of -0.5 and full gas it is -0.025 rad/s.
    Vector3 add{0.0f, k * std::fabs(mWallSteer), 0.0f};
    body->ConvertLocalToWorld(add, false);
    body->SetAngularVelocity(VAdd(body->GetAngularVelocity(), add));
}

void ChassisSimple::OnCollision(const Sim::Collision::Info& info) {
    MNotifyCollision(int(info.Type()), info.mObjA, info.mObjB).Send(Verude::kPortGameplay);
    // Each collision has been reported by now, and the rest looks only for a wall: world geometry
    // with a nearly upright face. A mark that is already set is kept, so the first contact of a
    // tick wins.
    if (info.Type() != Sim::Collision::Info::kWorld || std::fabs(info.mNormal.y) >= 0.1f || mWallSteer != 0.0f ||
        mCollisionBody == nullptr)
        return;
    // The contact's relative velocity: its closing and sliding parts together.
    const Vector3 rel = VAdd(info.mClosingVelocity, info.mSlidingVelocity);
    if (UMath::fpu::Length(rel) >= 7.5f) return;
    const Vector3& f = mCollisionBody->GetForwardVector();
    const Vector3& r = mCollisionBody->GetRightVector();
    const Vector3& n = info.mNormal;
    // A normal that points along the car's forward direction belongs to something behind it.
    if (UMath::fpu::Dot(n, f) > 0.0f) return;
    // Only the front quarter of the car marks the side the wall is on.
    const Vector3 arm = VSub(info.mPosition, mCollisionBody->GetPosition());
    if (UMath::fpu::Dot(arm, f) <= 0.75f * mCollisionBody->GetDimension().z) return;
    const float side = UMath::fpu::Dot(n, r);
    // A wall nearly parallel to the car gives a value close to 0, one nearly head-on a value close
    // to 1 in size. The sign tells the side: a normal with -0.6 along the right vector, so a wall
    // on the right, gives -0.4.
    mWallSteer = side > 0.0f ? 1.0f - side : -1.0f - side;
}

void ChassisSimple::DoDriveForces(State& state) {
    if (mTransmission == nullptr) return;
    const float torque = mTransmission->GetDriveTorque();
    if (std::fabs(torque) <= 1e-6f) return;
    const bool staging = (state.flags & State::kStaging) != 0;
    // Outside staging, the wheels may spin only with more than half throttle and a gear value of
    // at most 3.
    const bool spin = staging || (state.gear <= 3 && state.gas > 0.5f);
    float k = state.nosBoost * state.driveScale;
    if (staging) k *= 0.25f;
    const float frontFraction = mAttributes.GetLayout().FRONT_DRIVE_FRACTION;
    // Torque per axle, halved per wheel below: 400 N m with a front fraction of 0 puts 200 on each
    // rear wheel.
    const float share[2] = {torque * frontFraction, torque * (1.0f - frontFraction)};
    for (Tire* t : mTires) {
        const float s = share[t->mAxle];
        // Compression and lock are still last tick's here, as the ground is queried later in
        // DoWheelForces. A wheel in the air gets no torque from this tick.
        if (s == 0.0f || t->GetCompression() <= 0.0f) continue;
        if (!t->mLocked) t->mDriveTorque += 0.5f * s;
        t->mSpinAllowed = spin;
        t->mTractionScale *= k;
    }
}

// Goes through the wheels twice. The first pass finds the ground, the spring and damper load and
// the tyre forces for each wheel; the second sums them into one force and torque for the body. The
// lift out of the ground and the landing damping come after that, and the new wheel count is
// stored last.
void ChassisSimple::DoWheelForces(State& state) {
    using namespace UMath::fpu;
    IRigidBody* body = GetRigidBody();
    const float dT = state.time;
    Vector3 heading[kNumberOfWheels];
    // The parameters are right first, then left, while wheel 0 is the left one; hence the order of
    // the arguments.
    DoSteering(state, heading[1], heading[0]);
    heading[2] = heading[3] = Row(state.matrix, 2);
    const Vector3 up = Row(state.matrix, 1);
    for (Tire* t : mTires) t->mBrake = state.brake;
    mTires[2]->mHandBrake = mTires[3]->mHandBrake = state.handBrake;

    float corneringDrag = 0.5f;
    // A catch-up value of 1 gives 0.5, the same as for other drivers; at 0 the drag falls to 0.23.
    if (state.driverClass == kDriverClassRacer)
        corneringDrag = 0.23f + 0.27f * (mCheater ? mCheater->GetCatchupCheat() : 0.0f);

    const auto& l = mAttributes.GetLayout();
    const Attrib::Gen::AxlePair compressionDamping =
        FirstPair(mAttributes, Attrib::Gen::VehicleKeys::DAMPING_COMPRESSION);
    const Attrib::Gen::AxlePair reboundDamping = FirstPair(mAttributes, Attrib::Gen::VehicleKeys::DAMPING_REBOUND);
    float k[2], p[2], sway[2], travel[2], ride[2], knee[2], e[2], cd[2], rd[2];
    for (unsigned a = 0; a < 2; ++a) {
        k[a] = l.SPRING_RATE.At(a) * kLbPerIn;
        p[a] = l.SPRING_PROGRESSION.At(a);
        sway[a] = l.SWAY_BAR_RATE.At(a) * kLbPerIn;
        travel[a] = l.SUSPENSION_TRAVEL.At(a) * kInch;
        ride[a] = l.RIDE_HEIGHT.At(a) * kInch;
        knee[a] = l.DAMPER_KNEE_RIRED.At(a) * kInch;
        e[a] = 1.0f - l.DAMPER_DIGRESSION.At(a);
        cd[a] = compressionDamping.At(a) * kLbPerIn;
        rd[a] = reboundDamping.At(a) * kLbPerIn;
    }
    // Taken before the loop, which overwrites the compressions wheel by wheel. The bar adds load
    // to the more compressed wheel of an axle and takes the same amount from the other.
    const float d0 = mTires[0]->GetCompression() - mTires[1]->GetCompression();
    const float d1 = mTires[2]->GetCompression() - mTires[3]->GetCompression();
    const float swayLoad[kNumberOfWheels] = {sway[0] * d0, -sway[0] * d0, sway[1] * d1, -sway[1] * d1};
    const float damperLimit = 9.81f * l.DAMPER_FORCE_LIMIT * state.mass;

    float bottom = 0.0f;
    int count = 0;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Tire& t = *mTires[i];
        const unsigned a = i / 2;
        t.UpdatePosition(state.angularVel, state.linearVel, state.matrix, state.worldCog, dT, t.mRadius, true,
                         state.collider, 2.0f * state.dimension.y);
        const Vector3 normal{t.GetNormal().x, t.GetNormal().y, t.GetNormal().z};
        Vector3 lateral;
        UnitCross(normal, heading[i], lateral);
        const float u = std::clamp(Dot(normal, up), 0.0f, 1.0f);
        // The ride height counts only as far as the car's up axis agrees with the ground normal,
        // so a tilted car gets less compression.
        float x = t.GetNormal().w + u * ride[a];
        if (t.GetCompression() <= 0.0f) bottom = std::max(bottom, x - travel[a]);
        x = std::max(x, 0.0f);
        // Compression beyond the travel is not turned into spring force. The largest excess is
        // kept in bottom and lifts the body after the loop.
        if (x > travel[a]) {
            bottom = std::max(bottom, x - travel[a]);
            x = travel[a];
        }
        if (x > 1e-6f && u > kRollStopsThreshold) {
            ++count;
            float v = dT > 0.0f ? (x - t.GetCompression()) / dT : 0.0f;
            // Above the knee the damper speed grows by a power below 1. With a knee of 0.1 m/s and
            // an exponent of 0.5, a speed of 0.4 counts as 0.2.
            if (knee[a] > 1e-6f && e[a] < 1.0f && std::fabs(v) > knee[a])
                v = Sign(v) * knee[a] * std::pow(std::fabs(v) / knee[a], e[a]);
            // The spring stiffens as it is pressed: 0.1 m at 40000 N/m with a progression of 2
            // gives 4800 N where a plain spring gives 4000.
            const float spring = x * k[a] * (1.0f + x * p[a]);
            float damper = v * (v > 0.0f ? cd[a] : rd[a]);
            if (damper > damperLimit) damper = 0.0f; // a damper that would throw the car is left out this tick
            // The road can push a wheel but not pull it, so a strong rebound or sway share ends at
            // zero load.
            const float load = std::max(0.0f, spring + damper + swayLoad[i]);
            const float lateralRired = Dot(t.GetVelocity(), lateral);
            float lateralForce =
                t.UpdateLoaded(lateralRired, state.localVel.z, state.localVel.z, load, dT, corneringDrag);
            // The force that would stop a quarter of the car's mass sideways within this tick.
            // More than that would reverse the slide and make the car shake. For 1300 kg at 0.1
            // m/s and 60 ticks a second it is 1950 N.
            const float cap = dT > 0.0f ? std::fabs(0.25f * state.mass * lateralRired / dT) : 0.0f;
            lateralForce = std::clamp(lateralForce, -cap, cap);
            t.mLateralForce = lateralForce;
            Vector3 along;
            UnitCross(lateral, normal, along);
            t.SetForce(
                VAdd(VAdd(VScale(lateral, lateralForce), VScale(along, t.mLongitudinalForce)), VScale(up, load)));
        } else {
            t.SetForce(Vector3{0.0f, 0.0f, 0.0f});
            t.UpdateFree(dT);
        }
        t.SetAirTime(x == 0.0f ? t.GetAirTime() + dT : 0.0f);
        // Written last, because the damper speed above needs the compression of the tick before.
        t.SetCompression(x);
    }

    if (count > 0 && body != nullptr) {
        Vector3 force{0.0f, 0.0f, 0.0f}, torque{0.0f, 0.0f, 0.0f};
        const Vector3 position = Row(state.matrix, 3);
        for (unsigned i = 0; i < kNumberOfWheels; ++i) {
            Tire& t = *mTires[i];
            Vector3 arm = t.GetLocalArm();
            // The wheel hangs below its mounting point by whatever part of the ride height is not
            // compressed.
            arm.y -= ride[i / 2] - t.GetCompression();
            Vector3 world;
            RotateTranslate(arm, state.matrix, world);
            t.SetWorldPosition(world);
            Vector3 turn;
            Cross(VSub(VSub(world, state.worldCog), position), t.GetForce(), turn);
            torque = VAdd(torque, turn);
            force = VAdd(force, t.GetForce());
        }
        const float yawScale = FirstFloat(mAttributes, Attrib::Gen::VehicleKeys::YAW_RIRED);
        // Scales only the part of the torque about the car's up axis: 1000 N m with a scale of 0.8
        // becomes 800, and pitch and roll stay as they are.
        torque = VAdd(torque, VScale(up, Dot(up, torque) * (yawScale - 1.0f)));
        body->Resolve(force, torque);
    }
    if (bottom > 0.0f && body != nullptr) {
        // The wheels move up with the body, so their positions still match it for callers who ask
        // before the next ground query.
        for (Tire* t : mTires) {
            Vector3 w = t->GetPosition();
            w.y += bottom;
            t->SetWorldPosition(w);
        }
        body->ModifyYPos(bottom);
    }
    // Landing takes half the spin about the car's up axis once.
    if (count > 0 && mWheelsOnGround == 0 && body != nullptr) {
        Vector3 w = body->GetAngularVelocity();
        body->ConvertWorldToLocal(w, false);
        w.y *= 0.5f;
        body->ConvertLocalToWorld(w, false);
        body->SetAngularVelocity(w);
    }
    mWheelsOnGround = count;
}

// ---------------------------------------------------------------- IChassis

UMath::Vector3 ChassisSimple::GetWheelCenterPos(unsigned i) const {
    const Vector3& p = mTires[i]->GetPosition();
    if (mCollisionBody == nullptr) return p;
    // The stored position is the point on the ground side of the wheel; the centre lies one radius
    // further along the car's up vector.
    return VAdd(p, VScale(mCollisionBody->GetUpVector(), mTires[i]->mRadius));
}

float ChassisSimple::GetWheelSlipRatio(unsigned i) const {
    const Tire& t = *mTires[i];
    const float v = t.mLastForwardRired;
    // The sign makes the ratio positive for a wheel that outruns the road in either direction: 12
    // against 10 m/s gives 0.2, and so does -12 against -10.
    const float s = v > 0.0f ? 1.0f : -1.0f;
    return s * (t.mAngularVelocity * t.mRadius - v) / std::max(std::fabs(v), 1e-6f);
}
