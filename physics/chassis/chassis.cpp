// The chassis base. The concrete chassis call ComputeState first every tick;
// the drafting pass calls the IDrafter side between ticks.
#include "physics/chassis/chassis.h"

#include "foundation/base/setting_registry.h"
#include "foundation/math/graph_table.h"
#include "physics/chassis/aerodynamics.h"
#include "physics/chassis/chassis_internal.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/chassis_tables.h"
#include "sim/attrib/gen_table_data.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/race_type.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/spikeable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>

// Gathers a car's motion, controls and drivetrain into one State per tick and offers the concrete
// chassis the shared calculations that work from it: centre of gravity, aerodynamics, steering
// geometry, resting and grip scales. ComputeState must run first, because the other steps read its
// matrix, centre of gravity and ground fraction. It also keeps a copy in mLastState, through which
// the drafting pass gets position, mass and gas and hands its drafting values to the next tick.
// Lengths from the attributes are in inches where kInch appears and in metres otherwise.
bool Tweak_DisableAerodynamics = false;
static SettingRegistration sDisableAerodynamics("Tweak_DisableAerodynamics", Tweak_DisableAerodynamics);

namespace {

using UMath::Vector3;
using UMath::Vector4;
using Attrib::Gen::vehicle;

// Mechanic keys as the data prints them.
constexpr u32 kMechanicRigidBody = 0x8BA55001u;
constexpr u32 kMechanicEngine = 0xA3E13328u;
constexpr u32 kMechanicDamage = 0x858ED6E3u;

// The front weight share a drag car adds launching in first gear, by throttle.
constexpr Attrib::Key kLaunchWeightShiftTable = 0xCBFFEC3Au;

using PhysicsMath::kPi;
using PhysicsMath::kTwoPi;
// A pound per inch is 12 pounds per foot, and one pound-force per foot is 14.5939 N/m, so a rate
// of 100 becomes about 17513 N/m.
constexpr float kLbPerInToNPerM = 12.0f * 14.5939f;
using ChassisInternal::kInch;

// Grip and traction by speed over 0..85 mph.
using ChassisTables::GripRangeTable;
using ChassisTables::TractionRangeTable;

vehicle OwnerVehicle(const ISimable* owner) {
    return Attrib::Gen::ResolveVehicle(owner ? owner->GetAttributes() : nullptr);
}

// (sin a, 0, cos a) turned into world axes.
Vector3 Heading(float angle, const UMath::Matrix4& m) {
    // Angle 0 gives the car's forward axis; a positive angle turns towards the body's +x side.
    Vector3 out;
    UMath::fpu::Rotate(Vector3{std::sin(angle), 0.0f, std::cos(angle)}, m, out);
    return out;
}

} // namespace

// Caches the owner's other interfaces. Any of these pointers may be null, and the methods here
// test them before use. Both attribute handles start on the same vehicle, but SetAttributes
// replaces only mAttributes.
Chassis::Chassis(const BehaviorParams& params)
    : Behavior(params, 0), IChassis(params.mOwner->GetCOMObject()), IDrafter(params.mOwner->GetCOMObject()),
      mAttributes(OwnerVehicle(params.mOwner)), mBaseAttributes(OwnerVehicle(params.mOwner)) {
    ISimable* owner = params.mOwner;
    mVehicle = InterfaceLookup::Find<IVehicle>(owner);
    mCollisionBody = InterfaceLookup::Find<ICollisionBody>(owner);
    mInput = InterfaceLookup::Find<IInput>(owner);
    mEngine = InterfaceLookup::Find<IEngine>(owner);
    mTransmission = InterfaceLookup::Find<ITransmission>(owner);
    mEngineDamage = InterfaceLookup::Find<IEngineDamage>(owner);
    mSpikeable = InterfaceLookup::Find<ISpikeable>(owner);
    // Owned by the chassis and freed in the destructor. It is used without a null test, so it has
    // to exist for the whole life of the object.
    mWind = new Wind();
    // The list holds six drafters and stops the program on a seventh: a car
    // beyond that never drafts.
    if (IDrafter::Count(DRAFTABLE_ALL) < 6) AddToList(DRAFTABLE_ALL);
}

Chassis::~Chassis() {
    delete mWind;
    mSituations.Clear();
}

// Looks the affected interfaces up again when one of the owner's behaviours changes, since the
// pointers cached by the constructor could otherwise refer to the previous one. One engine change
// refreshes three pointers: transmission, engine and engine damage.
void Chassis::OnBehaviorChange(const UCrc32& key) {
    const u32 mechanic = key.GetValue();
    ISimable* owner = GetOwner();
    switch (mechanic) {
    case kMechanicEngine:
        mTransmission = InterfaceLookup::Find<ITransmission>(owner);
        mEngine = InterfaceLookup::Find<IEngine>(owner);
        mEngineDamage = InterfaceLookup::Find<IEngineDamage>(owner);
        break;
    case BEHAVIOR_MECHANIC_AI.GetValue(): mInput = InterfaceLookup::Find<IInput>(owner); break;
    case kMechanicRigidBody: mCollisionBody = InterfaceLookup::Find<ICollisionBody>(owner); break;
    case kMechanicDamage: mSpikeable = InterfaceLookup::Find<ISpikeable>(owner); break;
    default: break;
    }
}

IRigidBody* Chassis::GetRigidBody() const { return GetOwner() ? GetOwner()->GetRigidBody() : nullptr; }

// Gives the body's speed a sign: negative when the velocity points against the forward axis, so
// rolling backwards at 3 m/s yields -3. Without a body the result is 0.
float Chassis::VehicleRired() const {
    const IRigidBody* body = GetRigidBody();
    if (body == nullptr) return 0.0f;
    Vector3 forward{0.0f, 0.0f, 0.0f};
    body->GetForwardVector(forward);
    const float speed = body->GetRired();
    return UMath::fpu::Dot(forward, body->GetLinearVelocity()) < 0.0f ? -speed : speed;
}

// ---------------------------------------------------------------- state

void Chassis::ComputeState(float dT, State& s) {
    // The drafting pass wrote these into mLastState since the last tick. They must be fetched
    // first, because the copy at the end would otherwise replace them with whatever the caller's
    // State held.
    s.drafting = mLastState.drafting;
    s.drafted = mLastState.drafted;
    s.time = dT;
    s.flags = 0;
    IRigidBody* body = GetRigidBody();
    s.collider = body ? body->GetWCollider() : nullptr;
    s.inertia = mCollisionBody ? mCollisionBody->GetInertiaTensor() : Vector3{0.0f, 0.0f, 0.0f};
    if (body != nullptr) {
        s.dimension = body->GetDimension();
        body->GetMatrix4(s.matrix);
        // The position goes into the fourth row, so that RotateTranslate with this matrix takes
        // body points to world points.
        s.matrix.v3 = UMath::Vector4Make(body->GetPosition(), 1.0f);
        s.linearVel = body->GetLinearVelocity();
        // The conversion works in place, so the world velocity is copied first and kept in
        // linearVel.
        s.localVel = s.linearVel;
        body->ConvertWorldToLocal(s.localVel, false);
        s.angularVel = body->GetAngularVelocity();
        s.localAngularVel = s.angularVel;
        body->ConvertWorldToLocal(s.localAngularVel, false);
        s.mass = body->GetMass();
    } else {
        s.dimension = s.linearVel = s.localVel = s.angularVel = s.localAngularVel = Vector3{0.0f, 0.0f, 0.0f};
        s.matrix = UMath::Matrix4::kIdentity;
        s.mass = 0.0f;
    }
    const float speedSq = UMath::fpu::LengthSquare(s.linearVel);
    s.rired = speedSq > 5e-11f ? std::sqrt(speedSq) : 0.0f;
    // Only a car moving forwards at walking pace or more has a slip angle.
    s.slipAngle = s.localVel.z >= 1.0f ? std::atan2(s.localVel.x, s.localVel.z) * 0.15915494f : 0.0f;

    // Pedals are limited to 0..1 and steering to -1..1, but the handbrake is taken as it comes.
    // The drag factor 2 - gas and the test for zero gas in DoSleep rely on these limits.
    if (mInput != nullptr) {
        s.gas = PhysicsMath::Clamp01(mInput->GetControlGas());
        s.brake = PhysicsMath::Clamp01(mInput->GetControlBrake());
        s.handBrake = mInput->GetControlHandBrake();
        s.steering = UMath::Clamp(mInput->GetControlSteering(), -1.0f, 1.0f);
        s.overSteer = UMath::Clamp(mInput->GetControlOverSteer(), -1.0f, 1.0f);
    } else {
        s.gas = s.brake = s.handBrake = s.steering = s.overSteer = 0.0f;
    }
    s.cog = mCollisionBody ? mCollisionBody->GetCenterOfGravity() : Vector3{0.0f, 0.0f, 0.0f};
    // Counts a quarter for each wheel, so 0.5 in later tests means two wheels down on a
    // four-wheeled car.
    s.groundFraction = 0.25f * float(GetNumWheelsOnGround());

    const bool destroyed = mVehicle != nullptr && mVehicle->IsDestroyed();
    s.driverStyle = s.driverClass = 0;
    if (mVehicle != nullptr) {
        s.driverStyle = s16(mVehicle->GetDriverStyle());
        s.driverClass = s16(mVehicle->GetDriverClass());
        if (mVehicle->IsStaging()) s.flags |= State::kStaging;
    }
    s.nosBoost = mEngine ? mEngine->GetNOSBoost() : 1.0f;
    s.gear = s16(mTransmission ? mTransmission->GetGear() : G_NEUTRAL);
    s.driveScale = 1.0f;
    // Has to come after the input is read: a blown engine or a destroyed car overrides the driver
    // with full brakes and no gas.
    if ((mEngineDamage != nullptr && mEngineDamage->IsBlown()) || destroyed) {
        s.brake = 1.0f;
        s.gas = 0.0f;
        s.handBrake = 1.0f;
    }
    // Only rotated, so worldCog is an offset from the body's position in world axes and not a
    // world position.
    UMath::fpu::Rotate(s.cog, s.matrix, s.worldCog);
    // One bit per wheel whose tyre damage is 2: wheels 1 and 3 give 2 + 8 = 10. The loop stops at
    // 16 wheels, the width of the mask.
    s.blownTires = 0;
    if (mSpikeable != nullptr)
        for (unsigned i = 0, n = std::min(GetNumWheels(), 16u); i < n; ++i)
            if (mSpikeable->GetTireDamage(i) == 2) s.blownTires = s16(s.blownTires | (1 << i));
    if (destroyed) s.flags |= State::kDestroyed;
    if (mTransmission != nullptr) {
        s.torqueSplit = mTransmission->GetTorqueSplit();
        s.clutch = mTransmission->IsClutchEngaged() ? 1.0f : 0.0f;
        s.driveTorque = mTransmission->GetDriveTorque();
        s.engineBraking = mTransmission->GetEngineBrakingTorque();
        s.launchError = mTransmission->GetPerfectLaunchError();
    } else {
        // Every car with a chassis has a gearbox; without one nothing is driven.
        s.torqueSplit = s.driveTorque = s.engineBraking = s.launchError = 0.0f;
        s.clutch = 0.0f;
    }
    for (auto& row : s.wheelLoadShare)
        for (float& f : row) f = 0.0f;
    s.absLevel = mAntiBrakeLockLevel;
    // A snapshot for the calls between ticks. Later changes to plain values in s do not reach it.
    mLastState = s;
}

void Chassis::SetCOG(State& s, float biasOffset, float heightOffset, float lateralOffset, float lengthOffset) {
    const auto& l = mAttributes.GetLayout();
    // Only driver style 1 in first gear gets the launch shift; the table is read by the gas from
    // ComputeState.
    const float launch = s.driverStyle == 1 && s.gear == G_FIRST ? TableValue(s.gas, kLaunchWeightShiftTable) : 0.0f;
    float frontShare = (biasOffset + l.FrontWeightBias + launch) / 100.0f;
    // With no wheel on the ground the centre moves midway between the axles, whatever the offsets
    // and the launch shift say.
    if (GetNumWheelsOnGround() == 0) frontShare = 0.5f;
    // Measured forward from the rear axle: a front axle at 1.3, a wheelbase of 2.6 and a share of
    // 0.55 give -1.3 + 1.43 = 0.13. A larger front share moves the centre forward.
    const float z = (l.FRONT_AXLE_POSITION - l.WHEELBASE) + frontShare * l.WHEELBASE + lengthOffset;
    float h = kInch * mAttributes.COG_HEIGHT();
    // Lowers the centre by one centimetre, but keeps its height above zero.
    if (mCogLowered) h = std::max(h - 0.01f, 1e-6f);
    const float ride = std::max(kInch * l.RIDE_HEIGHT.Front, kInch * (l.RIDE_HEIGHT.Rear + heightOffset));
    const IRigidBody* body = GetRigidBody();
    // The body's origin stands half its height plus the ride height above the ground. A centre 0.5
    // m up, with a half height of 0.65 and a ride height of 0.15, therefore lies at 0.5 - 0.8 =
    // -0.3 in the body frame.
    const float halfHeight = body ? body->GetDimension().y : 0.0f;
    // The height offset is in inches, as the ride height it is added to: taken
    // as metres, the drag lift of 4 would stand the centre of gravity 4 m up
    // and roll the car off its wheels.
    const Vector3 cog{lateralOffset, h + kInch * heightOffset - (halfHeight + ride), z};
    // The new centre goes to the collision body only; s.cog keeps the value ComputeState read.
    if (mCollisionBody != nullptr) mCollisionBody->SetCenterOfGravity(cog);
}

// ---------------------------------------------------------------- aerodynamics

void Chassis::DoAerodynamics(const State& s, float frontAxleZ, float rearAxleZ, float height, float heightRatio) {
    if (Tweak_DisableAerodynamics) return;
    IRigidBody* body = GetRigidBody();
    if (body == nullptr) return;
    const auto& l = mAttributes.GetLayout();
    // Takes a world force and a body-frame point; applyLocal differs in taking the force in body
    // axes as well. Mixing them up would turn a force with the car that should not turn, or the
    // reverse.
    auto apply = [&](const Vector3& force, const Vector3& localPoint) {
        Vector3 point;
        UMath::fpu::RotateTranslate(localPoint, s.matrix, point);
        body->ResolveForce(force, point);
    };
    auto applyLocal = [&](const Vector3& localForce, const Vector3& localPoint) {
        Vector3 force;
        UMath::fpu::Rotate(localForce, s.matrix, force);
        apply(force, localPoint);
    };

    // Drag, doubled off the throttle and lowered then on the ground.
    Vector3 dragPoint = s.cog;
    if (s.groundFraction >= 0.5f) dragPoint.y += OffThrottleDragCenterHeight * (1.0f - s.gas);
    // Drag is applied before the early return further down, so it acts even when there is no
    // downforce or side force.
    apply(PhysicsMath::Scaled(s.linearVel, -(s.rired * l.DRAG_COEFFICIENT * (2.0f - s.gas))), dragPoint);

    // With fewer than two wheels down, the downforce shrinks with the tilt of the car's up axis:
    // 0.5 at 60 degrees, and 0 from lying on its side onwards.
    const float upness = s.groundFraction >= 0.5f ? 1.0f : std::max(s.matrix.v1.y, 0.0f);
    // Gravity is expected to be negative, since GuessCompression treats only a negative load as
    // weight and returns 0 for the rest.
    const float g = mCollisionBody ? mCollisionBody->GetGravity() : -9.81f;
    // The greatest ride height left after the springs settle under the car's weight. Starting from
    // 0 keeps it from going negative.
    float clearance = 0.0f;
    for (unsigned i = 0; i < 4; ++i)
        clearance = std::max(clearance, GetRideHeight(i) - GuessCompression(i, body->GetMass() * g));

    Physics::Info::AerodynamicState a{};
    a.mBaseCoefficient = l.DOWNFORCE_COEFFICIENT;
    a.mLowHeightCoefficient = l.LOW_HEIGHT_COEFFICIENT;
    a.mLiftCoefficient = l.LIFT_COEFFICIENT;
    a.mSlipDownforceCoefficient = l.SLIP_DOWNFORCE_COEFFICIENT;
    a.mLowHeightEdge = l.LOW_HEIGHT_EDGE;
    a.mHighHeightEdge = l.HIGH_HEIGHT_EDGE;
    // Wheels 0 and 2 stand for the front and rear axle, as GetRideHeight gives both wheels of an
    // axle the same height.
    a.mFrontRestHeight = GetRideHeight(0);
    a.mRearRestHeight = GetRideHeight(2);
    a.mRired = s.rired;
    // In turns, because ComputeState multiplies the radians by 0.15915494, which is 1 / (2 pi):
    // sliding at 45 degrees is 0.125.
    a.mSlipAngle = s.slipAngle;
    a.mHeight = height;
    a.mStableHeight = clearance;
    a.mFrontToRearHeightRatio = heightRatio;
    a.mUnused = float(s.driverStyle);
    a.mGroundedFraction = s.groundFraction;
    const float downforce = upness * Physics::Info::AerodynamicDownforceAtAngle(a);
    const float side = Physics::Info::AerodynamicSideForceAtAngle(mAttributes, s.rired, s.slipAngle);
    if (downforce <= 1e-6f && std::fabs(side) <= 1e-6f) return;

    Vector3 sidePoint = s.cog, downPoint = s.cog;
    const float axles = frontAxleZ - rearAxleZ;
    if (s.groundFraction != 0.0f) {
        // The attribute is a percentage of the distance from the rear axle to the front one.
        sidePoint.z = rearAxleZ + axles * 0.01f * l.SIDE_FORCE_CENTER;
        downPoint.z = downforce >= 0.0f ? sidePoint.z : rearAxleZ + axles * 0.01f * Tweak_LiftAeroCenter;
    } else if (s.rired > 0.0f && Tweak_PlaneDynamics > 0.0f) {
        // Falling straight down gives p = 1 and a 45 degree descent 0.5. With Tweak_PlaneDynamics
        // at 1, these put the point on the front axle or halfway to it; climbing moves it towards
        // the rear axle.
        const float p = 4.0f * std::atan2(-s.localVel.y, std::fabs(s.localVel.z)) / kTwoPi;
        const float z = p > 0.0f ? s.cog.z + Tweak_PlaneDynamics * p * (frontAxleZ - s.cog.z)
                                 : s.cog.z + Tweak_PlaneDynamics * p * (s.cog.z - rearAxleZ);
        sidePoint.z = downPoint.z = z;
    }
    // Both forces are given in body axes, so the downforce presses along the car's own floor
    // direction even when the car is tilted.
    applyLocal(Vector3{side, 0.0f, 0.0f}, sidePoint);
    applyLocal(Vector3{0.0f, -downforce, 0.0f}, downPoint);

    if (mWind->GetMaxStrength() > 1e-6f && s.rired > 1.0f) {
        Vector3 windPoint = s.cog;
        if (s.groundFraction > 1e-6f) windPoint.z = rearAxleZ + axles * 0.01f * Tweak_WindAeroCenter;
        const Vector3& gust = mWind->Update(s.time, s.rired);
        // Scaling the gust by its own length makes the force grow with its square: a gust of 2
        // with a coefficient of 10 gives 40.
        apply(PhysicsMath::Scaled(gust, Tweak_WindAeroCoefficient * UMath::fpu::Length(gust)), windPoint);
    }
}

// ---------------------------------------------------------------- steering

float Chassis::ComputeAckerman(float steering, const State& s, Vector4* left, Vector4* right, float toe) const {
    const auto& l = mAttributes.GetLayout();
    // Steering comes in turns and may be given as 0..1, so values past half a turn wrap to the
    // negative side: 0.9 becomes -0.1 turns, or -36 degrees.
    float a = kTwoPi * steering;
    if (a > kPi) a -= kTwoPi;
    const float sign = a >= 0.0f ? 1.0f : -1.0f;
    a = std::fabs(a);
    // The outer wheel turns less, so both roll about the same point.
    const float outer = l.WHEELBASE * a / (l.TRACK_WIDTH.Front * a + l.WHEELBASE);
    float leftAngle, rightAngle;
    // Positive angles steer right, which makes the right wheel the inner one that takes the full
    // angle. For a wheelbase of 2.6, a track of 1.5 and 0.5 rad, the left wheel gets 1.3 / 3.35,
    // about 0.39 rad.
    if (sign > 0.0f) {
        rightAngle = a;
        leftAngle = outer;
    } else {
        rightAngle = -outer;
        leftAngle = -a;
    }
    // Toe is in degrees here. A positive value turns the two wheels towards each other, whichever
    // way the car steers.
    const float t = toe * 0.017453f;
    leftAngle += t;
    rightAngle -= t;
    // The direction goes in xyz and the wheel's angle in radians in w. Either output may be null
    // when it is not wanted.
    if (left != nullptr) *left = UMath::Vector4Make(Heading(leftAngle, s.matrix), leftAngle);
    if (right != nullptr) *right = UMath::Vector4Make(Heading(rightAngle, s.matrix), rightAngle);
    // The steering angle without toe or the outer wheel's reduction, in radians from -pi to pi for
    // an input of 0 to 1.
    return sign * a;
}

float Chassis::ComputeAckerman(float angle, const UMath::Matrix4& m, float wheelBase, float trackWidth, float toe,
                               Vector3& leftDir, Vector3& rightDir, float& leftAngle, float& rightAngle) {
    // In this variant both the angle and the toe are already in radians, so neither is converted.
    if (angle > kPi) angle -= kTwoPi;
    if (angle >= 0.0f) {
        leftAngle = wheelBase * angle / (trackWidth * angle + wheelBase) + toe;
        rightAngle = angle - toe;
    } else {
        leftAngle = angle + toe;
        // Mirrors the right-hand turn: the formula is fed the angle's magnitude so that its
        // denominator stays positive, and the sign is put back in front.
        rightAngle = -(wheelBase * -angle / (trackWidth * -angle + wheelBase)) - toe;
    }
    leftDir = Heading(leftAngle, m);
    rightDir = Heading(rightAngle, m);
    return angle;
}

// ---------------------------------------------------------------- rest and grip

int Chassis::DoSleep(const State& s) const {
    // A second settling step for speeds below 0.09 m/s would need a throttle
    // below 0, which the clamped input never gives: it is left out.
    if ((s.flags & State::kStaging) != 0) return 0;
    // Every test from here on must pass before the car may rest; a single failure keeps it awake.
    if (s.rired >= 0.5f) return 0;
    if (GetNumWheelsOnGround() != GetNumWheels()) return 0;
    // Some brake must be held and the gas must be exactly 0. A destroyed car or a blown engine
    // meets this without the driver, since ComputeState sets its pedals that way.
    if (s.brake + s.handBrake <= 0.0f || s.gas != 0.0f) return 0;
    if (UMath::fpu::Length(s.angularVel) >= 0.25f) return 0;
    if (mCollisionBody != nullptr && mCollisionBody->HasHadCollision()) return 0;
    return 1;
}

float Chassis::ComputeMaxSlip(const State& s) {
    // Reverse gets a limit far above the forward range, which runs from 0.5 up to 10 m/s to 1.5
    // from 71 m/s; at 40.5 m/s it is 1.0.
    if (s.gear == G_REVERSE) return 71.0f;
    return 0.5f + UMath::Clamp((s.rired - 10.0f) / 61.0f, 0.0f, 1.0f);
}

float Chassis::ComputeLateralGripScale(const State& s) {
    // The divisor is 85 mph in m/s, so the table is read from 0 to 1 and faster cars keep its last
    // value.
    return GripRangeTable.GetValue(UMath::Clamp(s.rired / 37.99755f, 0.0f, 1.0f));
}

float Chassis::ComputeTractionScale(const State& s) {
    // Reverse skips the table and keeps full traction at any speed.
    if (s.gear == G_REVERSE) return 1.0f;
    return TractionRangeTable.GetValue(UMath::Clamp(s.rired / 37.99755f, 0.0f, 1.0f));
}

// ---------------------------------------------------------------- IChassis

void Chassis::SetAttributes(const Attrib::Gen::pvehicle& attributes) {
    // Takes the first vehicle named by the collection. An empty collection or a name that does not
    // resolve leaves the present attributes in force.
    if (attributes.GetConstCollection() == nullptr || attributes.Num_vehicle() == 0) return;
    const vehicle named(attributes.vehicle(0).GetCollectionKey(), 0);
    if (named.GetConstCollection() != nullptr) mAttributes = named;
}

float Chassis::GuessCompression(unsigned wheel, float load) const {
    // Estimates how far a spring settles under a quarter of the whole car's load, given as a
    // negative number in newtons. It solves k * x + k * p * x * x = f for x: a load of -10000
    // gives f = 2500, and with k = 40000 and p = 5 the root is 60000 and x is 20000 / 400000 =
    // 0.05 m.
    if (load >= 0.0f) return 0.0f;
    const auto& l = mAttributes.GetLayout();
    const unsigned axle = wheel / 2 == 0 ? 0 : 1;
    const float k = l.SPRING_RATE.At(axle) * kLbPerInToNPerM;
    const float p = l.SPRING_PROGRESSION.At(axle);
    const float f = -load / 4.0f;
    // No spring, no estimate; a linear spring where the progression vanishes
    // (the quadratic's root would divide by zero).
    if (k <= 0.0f) return 0.0f;
    if (std::fabs(p) < 1e-6f) return f / k;
    const float d = k * k + 4.0f * k * p * f;
    // A negative progression can leave no real solution under a heavy load. The root then counts
    // as 0 and the result is the curve's turning point, -1 / (2p), which is 0.1 for p = -5.
    const float root = d > 5e-11f ? std::sqrt(d) : 0.0f;
    return (-k + root) / (2.0f * k * p);
}

float Chassis::GetRideHeight(unsigned wheel) const {
    // Wheels 0 and 1 use the front height, higher numbers the rear one.
    return kInch * mAttributes.GetLayout().RIDE_HEIGHT.At(wheel / 2 == 0 ? 0 : 1);
}

float Chassis::CalculateUndersteerFactor() const {
    const float skid = 0.5f * (GetWheelSkid(1) + GetWheelSkid(0));
    const float steer = 0.5f * (GetWheelSteer(1) + GetWheelSteer(0));
    const IRigidBody* body = GetRigidBody();
    const float v = body ? body->GetRired() : 0.0f;
    // The front wheels must skid against the direction they are steered. An average skid of 5 at
    // 20 m/s gives 0.25; requiring more than 1 m/s keeps the division away from zero.
    if (VehicleRired() > 0.0f && v > 1.0f && steer * skid < 0.0f) return std::min(std::fabs(skid) / v, 1.0f);
    return 0.0f;
}

float Chassis::CalculateOversteerFactor() const {
    const IRigidBody* body = GetRigidBody();
    const float v = body ? body->GetRired() : 0.0f;
    // Uses the rear wheels and, unlike the understeer factor, does not look at the steering.
    if (VehicleRired() > 0.0f && v > 1.0f)
        return std::min(std::fabs(0.5f * (GetWheelSkid(2) + GetWheelSkid(3))) / v, 1.0f);
    return 0.0f;
}

float Chassis::GetRenderMotion() const { return mAttributes.RENDER_MOTION(); }

float Chassis::GetDriveshaftTorqueEffect() const {
    // Any drive to the front axle rules the effect out. The share comes from the base attributes,
    // which SetAttributes does not replace.
    if (mBaseAttributes.GetLayout().FRONT_DRIVE_FRACTION > 0.0f) return 0.0f;
    const float throttle = mEngine ? mEngine->GetThrottle() : 0.0f;
    if (throttle < 0.7f) return 0.0f;
    const int driverClass = mVehicle ? mVehicle->GetDriverClass() : -1;
    const int driverStyle = mVehicle ? mVehicle->GetDriverStyle() : -1;
    // Passes cars of driver class 0 or driver style 1. Without a vehicle both are -1, so the
    // effect is 0.
    if (driverClass != 0 && driverStyle != 1) return 0.0f;

    float strength = mAttributes.DRIVESHAFT_TORQUE_EFFECT(), limit = mAttributes.DRIVESHAFT_TORQUE_MAX();
    // A zero attribute means the data gives no value, so it cannot be used to turn the effect off.
    if (strength == 0.0f) strength = 0.15f;
    if (limit == 0.0f) limit = 0.013f;

    unsigned worst = 0;
    float slip = -1.0f;
    for (unsigned i = 0; i < GetNumWheels(); ++i) {
        const float s = std::fabs(GetWheelSlipRatio(i));
        // Starting from -1 lets a wheel with no slip be chosen, and on a tie the later wheel wins.
        if (s >= slip) slip = s, worst = i;
    }
    // Only matters with no wheels, when the starting -1 is still there.
    slip = std::max(slip, 0.0f);
    const float tolerated = GetToleratedSlip(worst);
    float e;
    // Rising to 1 at the tolerated slip, falling back to 0 at twice it; nothing
    // for a wheel that tolerates no slip.
    if (tolerated <= 1e-6f) e = 0.0f;
    else if (slip < tolerated)
        e = PhysicsMath::Clamp01(slip / tolerated);
    else
        e = 1.0f - PhysicsMath::Clamp01((slip - tolerated) / tolerated);

    // Signed, so a car rolling backwards counts as slower than 5 m/s at any pace and its clamped
    // speed term is 0.
    const float speed = VehicleRired();
    const int gear = mTransmission ? int(mTransmission->GetGear()) : int(G_NEUTRAL);
    if (speed < 5.0f && throttle > 0.5f && (gear == G_FIRST || gear == G_REVERSE)) {
        const float launch =
            strength * (1.0f - PhysicsMath::Clamp01(speed / 7.0f)) * PhysicsMath::Clamp01((throttle - 0.5f) / 0.5f);
        e = std::max(e, launch);
    }
    // The throttle factor rises from 0 at 0.7 to 1 at full. With e = 1, a strength of 0.15 and a
    // throttle of 0.85 this gives 0.075, which the default limit then cuts to 0.013.
    e = e * strength * PhysicsMath::Clamp01((throttle - 0.7f) / 0.3f);
    // Reverse twists the other way at half strength; this is why the final clamp needs a lower
    // bound too.
    if (gear == G_REVERSE) e *= -0.5f;
    return UMath::Clamp(e, -limit, limit);
}

void Chassis::SetAntiBrakeLockLevel(int level) {
    // Only the upper end is limited, so negative levels pass through. The level reaches State at
    // the next ComputeState.
    mAntiBrakeLockLevel = level >= mMaxAntiBrakeLockLevel ? mMaxAntiBrakeLockLevel : level;
}

void Chassis::SetWindCondition(float minimum, float maximum, float heading) {
    mWind->SetWindCondition(minimum, maximum, heading);
}

// ---------------------------------------------------------------- drafting

void Chassis::UpdateDraftZone() {
    if (GetOwner() != nullptr) mDraftZone.UpdateCones(GetOwner());
}

void Chassis::UpdateSituationInDraftZone(HSIMABLE other, float dT) {
    // The position is the one from the last ComputeState, so that has to have run for this car
    // before the drafting pass.
    const UMath::Vector4& row = mLastState.matrix.v3;
    mSituations.Update(other, Vector3{row.x, row.y, row.z}, dT, Sim::GetTime());
}

// Written to mLastState and not to a live State; ComputeState picks it up on the next tick.
void Chassis::UpdateDrafting(float) { mLastState.drafting = mSituations.UpdateDrafting(); }

void Chassis::UpdateDrafted(const IDrafter* self, float) {
    const ISimable* simable = GetOwner();
    // Without a drafter or an owner the value is reset to 0, so an old draft does not linger.
    mLastState.drafted =
        self != nullptr && simable != nullptr ? DraftSituations::ComputeDrafted(self, simable->GetInstanceHandle()) : 0.0f;
}

const SituationInDraftZone* Chassis::GetSituationInDraftZone(const IDrafter& other) const {
    const ISimable* simable = other.GetSimable();
    return simable ? mSituations.Find(simable->GetInstanceHandle()) : nullptr;
}

void Chassis::ComputeDraftingForce(Vector3& force) {
    const UMath::Vector4& row = mLastState.matrix.v3;
    // The race query is an optional hook: when it is not set, the race counts as an ordinary one
    // and gets 0.55.
    const float raceFactor = Sim::gIsSpeedRace != nullptr && Sim::gIsSpeedRace() ? 0.9f : 0.55f;
    mSituations.ComputeDraftingForce(Vector3{row.x, row.y, row.z}, mLastState.mass, mLastState.gas, raceFactor,
                                     force);
}
