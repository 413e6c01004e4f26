// The player chassis' construction and the IChassis answers that read its
// wheels, tyres and steering model.
#include "physics/chassis/chassis_human.h"

#include "physics/chassis/steering_drift.h"
#include "physics/performance/vehicle_info.h"
#include "sim/attrib/gen_table_data.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_collision.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr Attrib::Key kTableDataClass = 0xE1800567u;
constexpr Attrib::Key kThrottleSpinTable = 0x9793F3D1u; // table_data collection
constexpr Attrib::Key kThrottleSpinCurve = 0xCCF15C6Fu; // its Curve attribute
} // namespace

ChassisHuman::ChassisHuman(const BehaviorParams& params) : Chassis(params) {
    ReadSteeringTuning(mAttributes, mTuning);
    mSteering = ChassisHumanSetup::CreateSteeringModel(SteeringHuman::kRacing);
    WireSteering();
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Physics::Core::Tire::InitState(mTireStates[i]);
        Physics::Core::Tire::InitResultState(mTireResults[i]);
        Physics::Core::TirePatch::InitState(mPatchStates[i]);
    }
    CreateTires();
    if (const IRigidBody* body = GetRigidBody()) {
        const float quarter = body->GetMass() * 0.25f;
        for (unsigned i = 0; i < kNumberOfWheels; ++i) mWheels[i].SetCompression(GuessCompression(i, quarter));
    }
    if (const Attrib::Collection* c = Attrib::FindCollection(kTableDataClass, kThrottleSpinTable))
        Attrib::Instance(c, 0).Get(kThrottleSpinCurve).Get<Curve>(0, mThrottleSpinCurve);
    ChassisHumanSetup::ReadDampingTables(mAttributes, mDamping);
}

ChassisHuman::~ChassisHuman() = default;

void ChassisHuman::WireSteering() {
    if (mSteering) mSteering->SetLinks(mCollisionBody, mVehicle, &mTuning);
}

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
        mWheels[i].SetLocalArm(ChassisHumanSetup::WheelLocalPosition(mAttributes, int(i)));
    }
}

void ChassisHuman::Reset() {
    // Placing the wheels on the ground comes with the per-tick simulation; the
    // set-up state returns to its start.
    for (Wheel& w : mWheels) w.Reset();
    if (mSteering) mSteering->Reset();
    mFrontSteer[0] = mFrontSteer[1] = 0.0f;
}

void ChassisHuman::SetAttributes(const Attrib::Gen::pvehicle& attributes) {
    Chassis::SetAttributes(attributes);
    ReadSteeringTuning(mAttributes, mTuning);
    CreateTires();
    ChassisHumanSetup::ReadDampingTables(mAttributes, mDamping);
}

void ChassisHuman::VerifySteeringType(int driverStyle) {
    if (ChassisHumanSetup::VerifySteeringType(mSteering, driverStyle)) WireSteering();
}

void ChassisHuman::OnCollision(const Sim::Collision::Info& info) {
    const Sim::Collision::Info::Kind kind = info.Type();
    if (mSteering && (kind == Sim::Collision::Info::kObject || kind == Sim::Collision::Info::kWorld))
        mSteering->OnCollision(info);
}

unsigned ChassisHuman::GetNumWheelsOnGround() const {
    unsigned n = 0;
    for (const Wheel& w : mWheels) n += w.GetCompression() > 0.0f ? 1u : 0u;
    return n;
}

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
    return mSteering && mSteering->CalcFFBSteeringState(out);
}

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
        const float d = std::clamp(n.x * up.x + n.y * up.y + n.z * up.z, -1.0f, 1.0f);
        wheelie = std::acos(d);
    }
    return ChassisHumanSetup::IsStaticResetCondition(std::fabs(VehicleRired()), compression, wheelie);
}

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

bool ChassisHuman::IsAntiBrakeLockOn() const {
    for (const Physics::Core::Tire::Result& r : mTireResults)
        if (r.mAntiLock != 0.0f) return true;
    return false;
}
