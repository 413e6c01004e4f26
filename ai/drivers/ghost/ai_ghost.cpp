// The ghost car's driver: heading and speed regulation along the goal's plan
// and the blend of the remote values into the driving input.
#include "ai/drivers/ghost/ai_ghost.h"

#include "ai/ai_tuning.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kHeadingErrorScale = 10.0f; // heading error recorded per radian
constexpr float kMaxIntegralTerm = 0.5f;
constexpr float kMaxDerivativeTerm = 10.0f;

template <class I>
I* Find(ISimable* owner) {
    return owner != nullptr ? UCOM::QueryInterface<I>(owner) : nullptr;
}

void Tune(AdaptivePIDControllerBase& pid, float learningRate, const float (&bounds)[3][2]) {
    pid.SetAdaptationSlice(0.1f);
    for (int i = 0; i < 3; ++i) {
        const ePIDTerm term = ePIDTerm(i);
        pid.SetLearningRate(term, learningRate);
        pid.SetThreshold(term, 0.01f);
        pid.SetCoefficientBounds(term, bounds[i][0], bounds[i][1]);
    }
}

} // namespace

AIVehicleGhost::AIVehicleGhost(const BehaviorParams& params)
    : AIVehicle(params, 1.0f, 0.0f, Sim::kTaskOnceAFrame, 1), IAIVehicleGhost(params.mOwner->GetCOMObject()) {
    // Nothing steers round a ghost.
    MakeAIAvoidable(false);
    SetGoal(UCrc32("AIGoalRacer"));
    static constexpr float kHeadingBounds[3][2] = {{0.4f, 1.0f}, {0.1f, 0.4f}, {0.01f, 0.1f}};
    static constexpr float kSpeedBounds[3][2] = {{-0.4f, 0.0f}, {-0.6f, 0.0f}, {-0.01f, 0.0f}};
    Tune(mHeadingController, 0.00001f, kHeadingBounds);
    Tune(mSpeedController, 0.000005f, kSpeedBounds);
}

Behavior* AIVehicleGhost::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleGhost(params) : nullptr;
}

void AIVehicleGhost::SetRemote(RemoteInput input, float value) {
    if (std::isfinite(value)) mRemote[input].mValue = value;
}

void AIVehicleGhost::SetRemoteControlHandBrake(float value) {
    if (std::isfinite(value)) mRemoteHandBrake = value;
}

void AIVehicleGhost::OnTaskSimulate(float dt) {
    ClearDriveFlags();
    if (AIGoal* goal = GetGoal()) goal->Update(dt);
    for (RemoteValue& remote : mRemote) {
        if (remote.mValue == remote.mSeen) continue;
        remote.mSeen = remote.mValue;
        remote.mBlend = kRemoteBlend;
    }
    // A step of no length would put an endless rate into the error histories for good.
    if (!(dt > 0.0f)) return;

    const IRigidBody* body = GetOwner()->GetRigidBody();
    const UMath::Vector3 velocity = body != nullptr ? body->GetLinearVelocity() : UMath::Vector3::kZero;
    const float v = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    const float steer = SteerToHeading(body, velocity, v, dt);
    DriveToRired(v, dt);

    const RemoteValue& remote = mRemote[kRemoteSteering];
    SetControlSteering(std::clamp(steer + remote.mBlend * (remote.mValue - steer), -1.0f, 1.0f));
    ApplyPedals();
}

float AIVehicleGhost::SteerToHeading(const IRigidBody* body, const UMath::Vector3& velocity, float v, float dt) {
    // The heading error is the signed angle from the way the car moves to the way it should drive.
    const float wx = v > 0.0f ? velocity.x / v : 0.0f;
    const float wz = v > 0.0f ? velocity.z / v : 0.0f;
    const UMath::Vector3& d = GetDriveDirection();
    const float a = std::asin(std::clamp(wz * d.x - wx * d.z, -1.0f, 1.0f));
    mHeadingError.Record(kHeadingErrorScale * a, dt, false, false);

    const float p = mHeadingError.GetLastError();
    const float i =
        std::clamp(PidIntegralTerm(mHeadingError, kHeadingIntegralScale), -kMaxIntegralTerm, kMaxIntegralTerm);
    const float rate = std::clamp(mHeadingError.GetDerivative().GetAverage(), -kMaxDerivativeTerm, kMaxDerivativeTerm);
    mHeadingController.SetTerm(PID_P, p);
    mHeadingController.SetTerm(PID_I, i);
    mHeadingController.SetTerm(PID_D, rate);
    // Positive while the error grows, negative while it closes; 0 with no error or no change.
    const float growth = std::fabs(rate) * AdaptivePIDControllerBase::Sign(p * rate);
    const float wanted = AITuning::HeadingErrorModelGraph.GetValue(std::fabs(kDegreesPerRadian * p));
    mHeadingController.Update(wanted, kDegreesPerRadian * growth, dt, wanted);
    if (v < kFixedGainRired) {
        mHeadingController.SetCoefficient(PID_P, AITuning::PidProportionalTable.GetValue(v));
        mHeadingController.SetCoefficient(PID_I, AITuning::PidIntegralTable.GetValue(v));
        mHeadingController.SetCoefficient(PID_D, AITuning::PidDerivativeTable.GetValue(v));
    }

    const IChassis* chassis = Find<IChassis>(GetOwner());
    const float lock = chassis != nullptr ? chassis->GetMaxSteering() : 0.0f; // fraction of a turn
    // No lock to steer with: the wheel stays straight rather than dividing by zero.
    float steer = lock > 0.0f ? mHeadingController.GetOutput() / (kTwoPi * lock) : 0.0f;
    SetTurnAround(false);
    const ITransmission* box = Find<ITransmission>(GetOwner());
    if (box != nullptr && box->GetGear() == G_REVERSE) {
        // Backing up, full lock against the turn asked for; rolling forwards in reverse, straight.
        UMath::Vector3 forward{0.0f, 0.0f, 0.0f};
        if (body != nullptr) body->GetForwardVector(forward);
        const bool backwards = velocity.x * forward.x + velocity.z * forward.z < 0.0f;
        steer = backwards ? (steer >= 0.0f ? -1.0f : 1.0f) : 0.0f;
    }
    return steer;
}

void AIVehicleGhost::DriveToRired(float v, float dt) {
    const float wanted = GetDriveRired();
    const IVehicle* vehicle = GetVehicle();
    const float speed = vehicle != nullptr ? vehicle->GetRired() : 0.0f; // signed, along the car
    mSpeedError.Record(speed - wanted, dt, false, false);
    mSpeedController.Update(std::fabs(wanted), v, AITuning::VelocityErrorModelGraph.GetValue(speed - wanted), dt,
                            RECORD_ALL);
    if (v < kFixedGainRired) {
        mSpeedController.SetCoefficient(PID_P, -1.0f);
        mSpeedController.SetCoefficient(PID_I, 0.0f);
        mSpeedController.SetCoefficient(PID_D, 0.0f);
    }
    mThrottleCommand = std::clamp(mThrottleCommand + mSpeedController.GetOutput(), -1.0f, 1.0f);
    mPreviousDriveRired = wanted;
}

// The command keeps the blended value, so a remote hold carries over to the next tick.
void AIVehicleGhost::ApplyPedals() {
    if (mThrottleCommand > 0.0f) {
        const RemoteValue& gas = mRemote[kRemoteThrottling];
        mThrottleCommand = std::clamp(mThrottleCommand + gas.mBlend * (gas.mValue - mThrottleCommand), 0.0f, 1.0f);
        SetControlGas(mThrottleCommand);
    } else {
        SetControlGas(0.0f);
    }
    if (mThrottleCommand >= 0.0f) {
        SetControlBrake(0.0f);
        return;
    }
    // The remote brake is a pedal (0..1), so it is blended with the pedal the command asks for.
    const RemoteValue& brake = mRemote[kRemoteBraking];
    const float own = -mThrottleCommand;
    const float pedal = std::clamp(own + brake.mBlend * (brake.mValue - own), 0.0f, 1.0f);
    mThrottleCommand = -pedal;
    SetControlBrake(pedal);
}

namespace {
const BehaviorFactory::Prototype sGhost(UCrc32("AIVehicleGhost"), &AIVehicleGhost::Construct);
} // namespace
