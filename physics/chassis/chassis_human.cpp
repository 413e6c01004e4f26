// The player chassis' construction, the preparation of its core components
// from the vehicle record, its steering, and the IChassis answers that read
// its wheels, tyres and steering model.
#include "physics/chassis/chassis_human.h"

#include "physics/chassis/chassis_internal.h"
#include "physics/chassis/steering_drift.h"
#include "physics/performance/vehicle_info.h"
#include "sim/attrib/gen_table_data.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/damageable.h"
#include "sim/iface/controller_calls.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_collision.h"

#include <algorithm>
#include <cmath>

namespace {
using ChassisInternal::kTableDataClass;
constexpr Attrib::Key kThrottleSpinTable = 0x9793F3D1u; // table_data collection
constexpr Attrib::Key kThrottleSpinCurve = 0xCCF15C6Fu; // its Curve attribute
constexpr Attrib::Key kVehicleThrottleSpinCurve = 0xEAA9FC5Bu; // THROTTLE_SPIN_CURVE of the vehicle record

using ChassisInternal::kInch;
// Turns spring and sway bar rates from pounds per inch into newtons per metre: a rate of 200
// becomes about 35025.
constexpr float kHumanLbPerIn = 175.1268f;
constexpr float kGroundEffectHeight = 0.00635f; // m

const BehaviorFactory::Prototype sHumanPrototype(UCrc32("ChassisHuman"), &ChassisHuman::Construct);

// The owner's own pvehicle collection; "default" (or the default data area)
// without one.
Attrib::Gen::pvehicle ResolvePVehicle(const ISimable* owner) {
    const Attrib::Instance* record = owner ? owner->GetAttributes() : nullptr;
    // Both the pointer and its collection are tested, because an instance can exist with no
    // collection behind it. Either case falls through to the default record.
    if (record != nullptr && record->GetConstCollection() != nullptr) {
        Attrib::Gen::pvehicle p(record->GetCollection(), 0);
        // The owner's key may not resolve as a pvehicle, so the rebuilt record is tested again
        // before it is used.
        if (p.GetConstCollection() != nullptr) return p;
    }
    return Attrib::Gen::pvehicle(Attrib::StringToKey("default"), 0);
}

using ChassisInternal::BandPair;

} // namespace

// Returns null when the params carry no owner, so a caller must check the result before using it.
Behavior* ChassisHuman::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new ChassisHuman(params) : nullptr;
}

// The order matters. The tyre and patch states get their initial values before CreateTires writes
// the record's values over them, and CreateTires ends by placing the wheel arms, whose z
// PrepareAerodynamics then reads as the axle positions.
ChassisHuman::ChassisHuman(const BehaviorParams& params)
    : Chassis(params), mPVehicleAttributes(ResolvePVehicle(params.mOwner)) {
    FindInterfaces();
    if (GetOwner() != nullptr) {
        Sim::Collision::AddListener(this, GetOwner(), "ChassisHuman");
        // Remembers that the listener was registered, so the destructor removes it only in that
        // case.
        mListening = true;
    }
    ReadSteeringTuning(mAttributes, mTuning);
    // Starts with the racing model. DoSteering checks it against the driver style on each
    // player-steered tick, and VerifySteeringType may put another in its place.
    mSteering = ChassisHumanSetup::CreateSteeringModel(SteeringHuman::kRacing);
    WireSteering();
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Physics::Core::Tire::InitState(mTireStates[i]);
        Physics::Core::Tire::InitResultState(mTireResults[i]);
        Physics::Core::TirePatch::InitState(mPatchStates[i]);
    }
    CreateTires();
    PrepareAerodynamics(Weight());
    PrepareTransmission();
    PrepareSuspension();
    PrepareStabilityManagement();
    mStabilityResult.mActive = false;
    if (const IRigidBody* body = GetRigidBody()) {
        const float quarter = body->GetMass() * 0.25f;
        for (unsigned i = 0; i < kNumberOfWheels; ++i) mWheels[i].SetCompression(GuessCompression(i, quarter));
    }
    // The shared spin curve. If the collection is not found, mThrottleSpinCurve keeps its initial
    // value.
    if (const Attrib::Collection* c = Attrib::FindCollection(kTableDataClass, kThrottleSpinTable))
        Attrib::Instance(c, 0).Get(kThrottleSpinCurve).Get<Curve>(0, mThrottleSpinCurve);
    ChassisHumanSetup::ReadDampingTables(mAttributes, mDamping);
    // The flag holds whether the vehicle record supplied a curve of its own, so mVehicleSpinCurve
    // means something only when it is true.
    mHasVehicleSpinCurve = mAttributes.Get(kVehicleThrottleSpinCurve).Get<Curve>(0, mVehicleSpinCurve);
}

ChassisHuman::~ChassisHuman() {
    if (mListening) Sim::Collision::RemoveListener(this);
}

// Any of these lookups may give null, so code here tests mHumanAI and mDamagePhysics before each
// use. OnBehaviorChange repeats the lookup when the mechanic concerned changes.
void ChassisHuman::FindInterfaces() {
    ISimable* owner = GetOwner();
    mHumanAI = ChassisInternal::Find<IHumanAI>(owner);
    mVehicleAI = ChassisInternal::Find<IVehicleAI>(owner);
    mDamagePhysics = ChassisInternal::Find<IDamagePhysics>(owner);
}

// Hands the steering model raw pointers to the collision body, the vehicle and this object's
// tuning. It has to run again whenever mSteering is replaced or the base may have changed those
// pointers; a null model is skipped.
void ChassisHuman::WireSteering() {
    if (mSteering) mSteering->SetLinks(mCollisionBody, mVehicle, &mTuning);
}

// Mass times the collision body's gravity. It gives 0 when either the rigid body or the collision
// body is absent.
float ChassisHuman::Weight() const {
    const IRigidBody* body = GetRigidBody();
    const float gravity = mCollisionBody ? mCollisionBody->GetGravity() : 0.0f;
    return body ? gravity * body->GetMass() : 0.0f;
}

// Copies the record's per-axle values into the suspension core, scaling lengths by kInch and rates
// by kHumanLbPerIn. Index 0 is the front axle and 1 the rear.
void ChassisHuman::PrepareSuspension() {
    const auto& l = mAttributes.GetLayout();
    Physics::Core::Suspension::State& s = mSuspensionState;
    for (unsigned a = 0; a < 2; ++a) {
        s.mRideHeight[a] = l.RIDE_HEIGHT.At(a) * kInch;
        s.mTravel[a] = l.SUSPENSION_TRAVEL.At(a) * kInch;
        s.mSpringRate[a] = l.SPRING_RATE.At(a) * kHumanLbPerIn;
        s.mProgression[a] = l.SPRING_PROGRESSION.At(a);
        s.mSwayRate[a] = l.SWAY_BAR_RATE.At(a) * kHumanLbPerIn;
        s.mKneeSpeed[a] = l.DAMPER_KNEE_RIRED.At(a) * kInch;
        // Stored as the complement of the record's value: a digression of 0.3 is kept as 0.7.
        s.mDigression[a] = 1.0f - l.DAMPER_DIGRESSION.At(a);
    }
    // The damping pair is the tick's choice, by speed.
    s.mForceLimit = l.DAMPER_FORCE_LIMIT;
    // The body's actual mass takes precedence; the record's MASS serves only when there is no
    // body.
    const IRigidBody* body = GetRigidBody();
    s.mMass = body ? body->GetMass() : l.MASS;
}

void ChassisHuman::PrepareTransmission() {
    const auto& l = mAttributes.GetLayout();
    Physics::Core::Transmission::State& t = mTransmissionState;
    const Attrib::Attribute lock = mAttributes.Get(Attrib::Gen::VehicleKeys::DIFFERENTIAL_LOCK);
    // The record may list fewer than three coefficients. With a length of 2, the third becomes 0
    // instead of being read past the end.
    for (unsigned k = 0; k < 3; ++k) t.mDiffCoefficient[k] = k < lock.GetLength() ? float(lock.Get<float>(k)) : 0.0f;
    t.mSlipCurveShape = l.SLIP_CURVE_SHAPE;
    t.mFrontShare = l.FRONT_DRIVE_FRACTION;
}

// Needs the wheel arms in place, since the axle positions come from them. Damage is applied as the
// coefficients are copied, so mAeroState holds the values as they stood at this call.
void ChassisHuman::PrepareAerodynamics(float weight) {
    const auto& l = mAttributes.GetLayout();
    Physics::Core::Aerodynamics::State& a = mAeroState;
    const IRigidBody* body = GetRigidBody();
    a.mDimension = body ? body->GetDimension() : UMath::Vector3{0.0f, 0.0f, 0.0f};
    a.mDragCoefficient = GetDragCoefficient();
    a.mSideForceCenter = l.SIDE_FORCE_CENTER;
    a.mDownforceCoefficient = GetDownCoefficient();
    a.mHighHeightEdge = l.HIGH_HEIGHT_EDGE;
    a.mLowHeightEdge = l.LOW_HEIGHT_EDGE;
    // Takes the largest ride height less guessed compression over the wheels; i / 2 maps wheels 0
    // and 1 to the front axle, 2 and 3 to the rear. Results of 0.10, 0.10, 0.12 and 0.12 give
    // 0.12.
    float clearance = kInch * l.RIDE_HEIGHT.At(0) - GuessCompression(0, weight);
    for (unsigned i = 1; i < kNumberOfWheels; ++i)
        clearance = std::max(clearance, kInch * l.RIDE_HEIGHT.At(i / 2) - GuessCompression(i, weight));
    a.mStaticClearance = clearance;
    // Used for the coefficients read straight from the record. Drag and main downforce above come
    // from getters that already apply damage, so passing them through here would count it twice.
    const auto damaged = [this](float c) { return mDamagePhysics ? mDamagePhysics->CalcDamagedDownforceCoef(c) : c; };
    a.mLowHeightCoefficient = damaged(l.LOW_HEIGHT_COEFFICIENT);
    a.mLiftCoefficient = damaged(l.LIFT_COEFFICIENT);
    a.mSlipDownforceCoefficient = damaged(l.SLIP_DOWNFORCE_COEFFICIENT);
    a.mRestRideHeight = std::min(kInch * l.RIDE_HEIGHT.Front, kInch * l.RIDE_HEIGHT.Rear);
    a.mGroundEffectHeight = kGroundEffectHeight;
    // One wheel stands for each axle: wheel 0 for the front, wheel 2 for the rear.
    a.mFrontAxleZ = mWheels[0].GetLocalArm().z;
    a.mRearAxleZ = mWheels[2].GetLocalArm().z;
    a.mLiftTimer = 0.0f;
}

void ChassisHuman::PrepareStabilityManagement() {
    Physics::Core::StabilityManagement::State& s = mStabilityState;
    // Puts the level back to 2 on every call, which is why SetAttributes saves the level
    // beforehand and restores it afterwards.
    s.mLevel = 2;
    s.mFrontDrive = mAttributes.GetLayout().FRONT_DRIVE_FRACTION;
    s.mFullLockTime = 0.0f;
}

float ChassisHuman::GetDragCoefficient() const {
    const float c = Chassis::GetDragCoefficient();
    return mDamagePhysics ? mDamagePhysics->CalcDamagedDragCoef(c) : c;
}

float ChassisHuman::GetDownCoefficient() const {
    const float c = Chassis::GetDownCoefficient();
    return mDamagePhysics ? mDamagePhysics->CalcDamagedDownforceCoef(c) : c;
}

// Rebuilds the per-wheel tyre data from the record and clears the last results. It also marks each
// wheel as present with full traction, so calling it again through SetAttributes undoes a recorded
// wheel removal.
void ChassisHuman::CreateTires() {
    const auto& l = mAttributes.GetLayout();
    const IRigidBody* body = GetRigidBody();
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        const unsigned axle = i / 2;
        Physics::Core::Tire::Result& r = mTireResults[i];
        r.mLongForce = r.mLatForce = r.mTorqueRatio = r.mSlip = r.mAntiLock = 0.0f;
        Physics::Core::Tire::State& s = mTireStates[i];
        s.mBrakeInput = s.mHandBrakeInput = s.mMaxTorqueRatio = 0.0f;
        s.mBrakeTorque = 1.3558f * l.BRAKE_TORQUE.At(axle);
        s.mHandBrakeTorque = 1.3558f * l.HANDBRAKE_TORQUE;
        s.mRadius = ChassisHumanSetup::WheelRadius(mAttributes, int(i));
        s.mSlipCurveShape = l.SLIP_CURVE_SHAPE;
        Physics::Info::PrepareTirePatch(mAttributes, mPatchStates[i], int(axle));
        mPatchStates[i].mMass = body ? body->GetMass() : 0.0f;
        mWheelRemoved[i] = false;
        mTraction[i] = 1.0f;
        mDynamicSlipAngle[i] = 0.0f;
    }
    PlaceWheelArms();
}

void ChassisHuman::PlaceWheelArms() {
    // The body's origin is its box's centre, the box's floor riding its ride
    // height over the road, as the car is placed on the ground and as its
    // centre of gravity is measured: the wheels hang from the floor, so a
    // car at rest has its contact patches on the road and its centre of
    // gravity its height above them.
    const IRigidBody* body = GetRigidBody();
    // The dimension holds half extents and the origin is the box's centre, so a half height of 0.6
    // puts the floor at -0.6. Without a body the arms lie at height 0.
    const float floor = body != nullptr ? -body->GetDimension().y : 0.0f;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        UMath::Vector3 arm = ChassisHumanSetup::WheelLocalPosition(mAttributes, int(i));
        arm.y = floor;
        mWheels[i].SetLocalArm(arm);
    }
}

// Puts the wheels on the ground under the body's present pose and clears the state carried between
// ticks. Without a body, the wheels end with zero compression and count as off the ground.
void ChassisHuman::Reset() {
    PlaceWheelArms(); // the body may have been sized since the tyres were made
    const IRigidBody* body = GetRigidBody();
    UMath::Vector3 up{0.0f, 1.0f, 0.0f};
    if (body != nullptr) body->GetUpVector(up);
    int onGround = 0;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Wheel& w = mWheels[i];
        w.Reset();
        float c = 0.0f;
        // A wheel over ground sits at its ride height less how far the ground
        // lies below its point; one found below its reach still touches.
        if (body != nullptr && w.InitPosition(*body, mTireStates[i].mRadius)) {
            const UMath::Vector4& n = w.GetNormal();
            // Cosine of the tilt between the ground normal and the body's up axis. The clamp to 0
            // drops the ride height term for a car lying past its side.
            const float d = std::clamp(n.x * up.x + n.y * up.y + n.z * up.z, 0.0f, 1.0f);
            // On level ground d is 1, so a ride height of 0.15 with n.w at -0.05 gives a
            // compression of 0.10.
            c = d * GetRideHeight(i) + n.w;
            // A small positive value makes the wheel count as touching in the test below, which
            // asks for more than 0.
            if (c < 0.0f) c = 0.01f;
        }
        w.SetCompression(c);
        onGround += c > 0.0f ? 1 : 0;
    }
    mSuspensionResult.mWheelsOnGround = onGround;
    UMath::Vector3 forward{0.0f, 0.0f, 1.0f};
    if (body != nullptr) body->GetForwardVector(forward);
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        mSmoothedHeading[i] = mSuspensionState.mHeading[i] = forward;
        // Matching the previous compression to the present one keeps the first tick from seeing a
        // jump. Otherwise DoSteering could take a wheel that was merely reset onto the ground for
        // a wheelie landing.
        mSuspensionState.mPrevCompression[i] = mWheels[i].GetCompression();
    }
    mTripTimer = 0.0f;
    mStraightening = SlideStraightening{};
    mPrevRired = 0.0f;
    if (mSteering) mSteering->Reset();
    mFrontSteer[0] = mFrontSteer[1] = 0.0f;
    mWheelieSteerBias = 0.0f;
    mWheelieTouchDownTimer = 0.0f;
}

// Runs the base first, then prepares the core components again. It returns early if the pvehicle
// has no collection, names no vehicle or names one that does not resolve, leaving the components
// as they were.
void ChassisHuman::SetAttributes(const Attrib::Gen::pvehicle& attributes) {
    Chassis::SetAttributes(attributes);
    if (attributes.GetConstCollection() == nullptr || attributes.Num_vehicle() == 0) return;
    const Attrib::Gen::vehicle named(attributes.vehicle(0).GetCollectionKey(), 0);
    if (named.GetConstCollection() == nullptr) return;
    const int level = mStabilityState.mLevel;
    ReadSteeringTuning(mAttributes, mTuning);
    // Has to come before PrepareAerodynamics, which reads the wheel arms placed here.
    CreateTires();
    PrepareSuspension();
    PrepareTransmission();
    PrepareAerodynamics(Weight());
    PrepareStabilityManagement();
    mStabilityState.mLevel = level;
    ChassisHumanSetup::ReadDampingTables(mAttributes, mDamping);
}

// Looks up again only the interfaces the changed mechanic provides, so no pointer to a replaced
// behaviour is kept. The steering links are renewed on every change, after the base has handled
// it.
void ChassisHuman::OnBehaviorChange(const UCrc32& mechanic) {
    Chassis::OnBehaviorChange(mechanic);
    if (mechanic == BEHAVIOR_MECHANIC_AI) {
        mHumanAI = ChassisInternal::Find<IHumanAI>(GetOwner());
        mVehicleAI = ChassisInternal::Find<IVehicleAI>(GetOwner());
    } else if (mechanic == BEHAVIOR_MECHANIC_DAMAGEPHYSICS) {
        mDamagePhysics = ChassisInternal::Find<IDamagePhysics>(GetOwner());
    }
    WireSteering();
}

ChassisHuman::SteeringSource ChassisHuman::GetSteeringSource() const {
    SteeringSource source;
    // While an INIS exists the player does not count as steering, so DoSteering takes the AI
    // branch even for a human driver.
    source.mPlayerSteering = mHumanAI != nullptr && mHumanAI->IsPlayerSteering() && !UTL::Singleton<INIS>::Exists();
    const IPlayer* player = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
    if (player != nullptr)
        source.mControllerMask = Sim::CallOr(0u, Sim::gControllerCalls.mControllerTypeMask, player->GetControllerPort());
    return source;
}

// Gets a steering angle in turns from the player's model or from DoAISteering, then lets
// ComputeAckerman split it into the two front wheel headings, whose w holds each wheel's angle.
void ChassisHuman::DoSteering(const State& state, const SteeringSource& source, UMath::Vector4& leftHeading,
                              UMath::Vector4& rightHeading, float dT) {
    const auto& l = mAttributes.GetLayout();
    // Drag style with at least some drive to the rear; a purely front-driven car is left out.
    const bool wheelieCar = state.driverStyle == 1 && l.FRONT_DRIVE_FRACTION != 1.0f;
    // Detects the front coming down: wheel 0 was off the ground at the previous compression and is
    // now pressed by more than 0.013. This works only while mPrevCompression still holds the
    // earlier value, so it must not be refreshed before this point.
    if (wheelieCar && mSuspensionState.mPrevCompression[0] < 1e-6f && mWheels[0].GetCompression() > 0.013f)
        mWheelieTouchDownTimer = 0.2f;
    float angle = 0.0f; // turns
    if (source.mPlayerSteering) {
        // May replace mSteering, so it comes before the model is tested and used below.
        VerifySteeringType(state.driverStyle);
        mWheelieSteerBias = 0.0f;
        if (mWheelieTouchDownTimer > 0.0f && wheelieCar)
            mWheelieSteerBias = mTireStates[0].mLoad < mTireStates[1].mLoad ? -0.3f : 0.3f;
        // Keeps falling below zero when no landing has set it, which does no harm because only
        // values above 0 are acted on.
        mWheelieTouchDownTimer -= dT;
        mSteeringType = ChassisHumanSetup::SteeringTypeFromControllerMask(source.mControllerMask, mSteeringType);
        if (mSteering) {
            HumanSteeringInputs in;
            in.mMode = mSteeringType;
            in.mGear = state.gear;
            in.mRired = state.rired;
            in.mDeltaT = dT;
            in.mSteering = state.steering;
            in.mGas = state.gas;
            in.mBrake = state.brake;
            in.mHandBrake = state.handBrake;
            in.mWheelsOnGround = float(GetNumWheelsOnGround());
            in.mSlipAngle = state.slipAngle;
            // The up axis is y here, so the yaw rate passed to the model is the y component.
            in.mAngularVelocityZ = state.angularVel.y;
            in.mLateralForceFL = mTireResults[0].mLatForce;
            in.mLateralForceFR = mTireResults[1].mLatForce;
            // The tyre results hold slip angles in radians and the model is given degrees: 0.1
            // becomes about 5.73.
            in.mSlipAngleRL = mTireResults[2].mSlipAngle * 57.29578f;
            in.mSlipAngleRR = mTireResults[3].mSlipAngle * 57.29578f;
            in.mSlipAngleFL = mTireResults[0].mSlipAngle * 57.29578f;
            in.mSlipAngleFR = mTireResults[1].mSlipAngle * 57.29578f;
            in.mLocalVelocity = state.localVel;
            in.mWorldVelocity = state.linearVel;
            in.mSteeringOffset = mWheelieSteerBias;
            in.mDriftAssistLevel = mDriftAssistLevel;
            in.mRacelineAssistLevel = mRacelineAssistLevel;
            in.mBrakingAssistLevel = mBrakingAssistLevel;
            in.mForwardVector = UMath::Vector3{state.matrix.v2.x, state.matrix.v2.y, state.matrix.v2.z};
            mSteering->Update(in, dT);
            angle = mSteering->GetOutput();
        }
    } else {
        angle = DoAISteering(state);
    }
    const float toe = BandPair(mAttributes, Attrib::Gen::VehicleKeys::TOE, state.rired).Front;
    ComputeAckerman(angle, state, &leftHeading, &rightHeading, toe);
    // Kept after the tick so GetWheelSteer can report the front wheel angles, in radians.
    mFrontSteer[0] = leftHeading.w;
    mFrontSteer[1] = rightHeading.w;
}

float ChassisHuman::DoAISteering(const State& state) {
    const float factor = state.driverStyle == 1 ? 1.0f : mTuning.mAISteeringRange.At(state.rired);
    const float range = 45.0f * factor;
    if (mSteering) mSteering->SetSteeringRange(range);
    return state.steering * range / 360.0f;
}

void ChassisHuman::VerifySteeringType(int driverStyle) {
    // A true result means the model was replaced, and the new one has no links until it is wired.
    if (ChassisHumanSetup::VerifySteeringType(mSteering, driverStyle)) WireSteering();
}

void ChassisHuman::OnCollision(const Sim::Collision::Info& info) {
    const Sim::Collision::Info::Kind kind = info.Type();
    // Only object and world contacts reach the steering model; other kinds are ignored.
    if (mSteering && (kind == Sim::Collision::Info::kObject || kind == Sim::Collision::Info::kWorld))
        mSteering->OnCollision(info);
}

unsigned ChassisHuman::GetNumWheelsOnGround() const {
    unsigned n = 0;
    for (const Wheel& w : mWheels) n += w.GetCompression() > 0.0f ? 1u : 0u;
    return n;
}

// Raises the wheel's position by one tyre radius along the body's up axis. Without a collision
// body there is no axis to use, so the position comes back unraised.
UMath::Vector3 ChassisHuman::GetWheelCenterPos(unsigned i) const {
    UMath::Vector3 p = mWheels[i].GetPosition();
    if (!mCollisionBody) return p;
    const UMath::Vector3& up = mCollisionBody->GetUpVector();
    const float r = mTireStates[i].mRadius;
    return {p.x + up.x * r, p.y + up.y * r, p.z + up.z * r};
}

void ChassisHuman::ForceCompression(unsigned i, float c) { mWheels[i].SetCompression(c); }

float ChassisHuman::GetWheelSteer(unsigned i) const {
    return ChassisHumanSetup::WheelSteer(int(i), mFrontSteer[0], mFrontSteer[1]);
}

void ChassisHuman::SetClutchKickExtraTireSpin(float x) {
    for (Physics::Core::Tire::State& s : mTireStates) s.mClutchKickSpin = x;
}

bool ChassisHuman::CalculateFFBSteeringState(FFBSteeringState& out) {
    // Without a model this returns false and leaves out untouched.
    return mSteering && mSteering->CalcFFBSteeringState(out);
}

// Picks the Mu0 entry for the speed's band and returns the weaker axle's grip: a front of 1.2 and
// a rear of 1.1 give 1.1. An empty attribute gives 0.
float ChassisHuman::GetStaticGripForRired(float v) const {
    const Attrib::Attribute mu = mAttributes.Get(Attrib::Gen::VehicleKeys::Mu0);
    const unsigned n = mu.GetLength();
    if (n == 0) return 0.0f;
    const Attrib::Gen::AxlePair& p = mu.Get<Attrib::Gen::AxlePair>(unsigned(SteeringRiredBand(v, int(n))));
    return std::min(p.Front, p.Rear);
}

bool ChassisHuman::IsStaticResetCondition() const {
    float compression[kNumberOfWheels];
    for (unsigned i = 0; i < kNumberOfWheels; ++i) compression[i] = mWheels[i].GetCompression();
    float wheelie = 0.0f;
    if (mCollisionBody) {
        const UMath::Vector4& n = mCollisionBody->GetGroundNormal();
        const UMath::Vector3& up = mCollisionBody->GetUpVector();
        // Rounding can push the dot product slightly past 1, where acos would return NaN, hence
        // the clamp. A product of 0.866 gives about 0.52 rad of tilt.
        const float d = std::clamp(n.x * up.x + n.y * up.y + n.z * up.z, -1.0f, 1.0f);
        wheelie = std::acos(d);
    }
    // The speed's sign is dropped, so reversing is judged like driving forwards.
    return ChassisHumanSetup::IsStaticResetCondition(std::fabs(VehicleRired()), compression, wheelie);
}

// Sets the wheels rolling at speed v without slip, as if they had been doing so already. At 30 m/s
// a radius of 0.33 m gives about 90.9 rad/s; a zero radius gives 0 rather than a division by zero.
// State and result are written together so that they agree.
void ChassisHuman::MatchRired(float v) {
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Physics::Core::Tire::State& s = mTireStates[i];
        Physics::Core::Tire::Result& r = mTireResults[i];
        const float w = s.mRadius > 0.0f ? v / s.mRadius : 0.0f;
        s.mAngularVelocity = r.mAngularVelocity = w;
        r.mForwardSpeed = v;
        r.mLateralSpeed = 0.0f;
        s.mBrakeInput = s.mHandBrakeInput = 0.0f;
        r.mSlip = 0.0f;
        mTraction[i] = 1.0f;
    }
}

// True as soon as one tyre's last result shows any anti-lock action.
bool ChassisHuman::IsAntiBrakeLockOn() const {
    for (const Physics::Core::Tire::Result& r : mTireResults)
        if (r.mAntiLock != 0.0f) return true;
    return false;
}
