// The player chassis' tick: driver input and powertrain become brake,
// drivetrain, steering, wheel, suspension, tyre and aerodynamic forces on
// the rigid body, in a fixed order so a replay gives the same forces.
#include "physics/car_dev_settings.h"
#include "physics/chassis/chassis_human.h"
#include "physics/chassis/chassis_internal.h"
#include "physics/chassis/chassis_human_setup.h"
#include "physics/chassis/steering.h"
#include "physics/performance/vehicle_info.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_surface.h"
#include "world/collision/collision_mgr.h"
#include "foundation/math/noise.h"

#include <algorithm>
#include <cmath>

// Turns driver input, powertrain output and contact with the road into forces and torques on one
// rigid body per tick. OnTaskSimulate fills a local State at the start and takes it through each
// stage; the other methods are steps it calls with that State, or that hold the car in its staging
// pose. The tyre results link the ticks: stability, brakes and the drivetrain split are worked out
// before the tyres run, so they use the results of the tick before. Drag races, drifting and
// staging change single stages rather than take a path of their own.
bool Tweak_SimulateSurfaceTypes = true;
bool Tweak_WantDraftingEffect = true;
// Compared with the slip angle in radians, so it is passed at about 17 degrees, or 0.048 of a
// turn.
float EBrake180Yaw = 0.3f;   // rad
float EBrake180Rired = 80.0f; // mph

namespace {
using UMath::Vector3;

using PhysicsMath::kMph;
using PhysicsMath::kTwoPi;
constexpr float kTickDegToRad = 0.017453f;
using ChassisInternal::kRadToDeg;

// Race types: the drag races, and among them the wheelie races, [first, end).
constexpr int kDragRaceFirst = 16, kDragRaceEnd = 23;
// Both ranges are half-open, so race type 22 is a drag race but not a wheelie race.
constexpr int kWheelieRaceFirst = 19, kWheelieRaceEnd = 22;

// The drift surfaces that count towards a drifting car's band (collection keys).
constexpr Attrib::Key kBandSurfaces[] = {0x19DB2F1Eu, 0x6D30229Bu, 0x35187254u, 0x5121E703u, 0x6CA26F9Bu, 0x7CBF9DDDu,
                                         0x3830BABBu, 0x33DAEB6Eu, 0xA23AD1ECu, 0xA0885033u, 0x6AD7F00Fu, 0x64ED295Du};
bool IsBandSurface(Attrib::Key key) {
    for (Attrib::Key k : kBandSurfaces)
        if (k == key) return true;
    return false;
}

// Slide straightening's settings, floats of the vehicle record.
constexpr Attrib::Key kStraightenArmAngle = 0x6233A5D6u;     // degrees
constexpr Attrib::Key kStraightenTriggerAngle = 0x2E5D5D6Bu; // degrees
constexpr Attrib::Key kStraightenDuration = 0x5793C2B8u;     // s
constexpr Attrib::Key kStraightenTorque = 0x366AA9B8u;       // scale
constexpr Attrib::Key kFishtailStrength = 0xD065A04Fu;       // FISHTAIL_STRENGTH

float VDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: up (0,1,0) crossed with forward (0,0,1) gives right
// (1,0,0). The wheel laterals and the matrices rebuilt below rely on this.
Vector3 VCross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
using ChassisInternal::VScale;
using ChassisInternal::VAdd;
using ChassisInternal::VSub;
float VLength(const Vector3& a) { return std::sqrt(VDot(a, a)); }
// A vector too short to have a direction comes back as zero instead of being divided by its
// length. Callers test for that zero length to catch parallel or missing directions.
Vector3 VUnit(const Vector3& a) {
    const float l = VLength(a);
    return l > 1e-9f ? VScale(a, 1.0f / l) : Vector3{0.0f, 0.0f, 0.0f};
}
using PhysicsMath::Xyz;
using ChassisInternal::BandPair;

// A keyed float, or the fallback when the record has none.
float KeyedFloat(const Attrib::Gen::vehicle& v, Attrib::Key key, float fallback, float rired = 0.0f) {
    const Attrib::Attribute a = v.Get(key);
    const unsigned n = a.GetLength();
    if (n == 0) return fallback;
    // A single value holds for every rired; a longer array is indexed by the band rired falls in.
    // Callers that leave rired out get the band for 0.
    return a.Get<float>(n == 1 ? 0u : unsigned(SteeringRiredBand(rired, int(n))));
}

} // namespace

// The order of the stages is part of the result. Suspension needs the headings from steering,
// tyres need the loads from suspension, and the force sum needs both; a stage moved earlier would
// silently work with last tick's values.
void ChassisHuman::OnTaskSimulate(float dT) {
    using namespace Physics::Core;
    IRigidBody* body = GetRigidBody();
    if (mCollisionBody == nullptr || body == nullptr || !mCollisionBody->IsModeling()) return;
    // The acceleration below divides by dT. Leaving here also keeps mPrevRired and mWasDragStaging
    // as the last simulated tick set them.
    if (dT <= 0.0f) return;
    const auto& l = mAttributes.GetLayout();

    State state{};
    ComputeState(dT, state);
    if (mWind != nullptr) mWind->Update(dT, state.rired);
    const bool isDrag = Sim::IsCurrentRaceInGroup(kDragRaceFirst, kDragRaceEnd);
    const bool wheelieRace = Sim::IsCurrentRaceInGroup(kWheelieRaceFirst, kWheelieRaceEnd);

    // The matrix rows are right (v0), up (v1), forward (v2) and position (v3). These copies are
    // taken before any force is applied and are not refreshed during the tick.
    const Vector3 up = Xyz(state.matrix.v1);
    const Vector3 forward = Xyz(state.matrix.v2);
    const Vector3 position = Xyz(state.matrix.v3);

    // Reversing, with a dead band so it does not flicker at a standstill.
    const float forwardRired = VDot(state.linearVel, forward);
    // From -1 to 1 the old answer stands: after -1.2 sets it, -0.5 and 0.8 keep it, and 1.1 clears
    // it.
    if (forwardRired < -1.0f) mReversing = true;
    else if (forwardRired > 1.0f) mReversing = false;
    const float forwardMph = forwardRired * kMph;

    // The drag car's centre of gravity rises so the launch can lift the nose.
    const unsigned groundBefore = GetNumWheelsOnGround();
    // In a wheelie race this holds only while reversing, so a car driving forwards may keep its
    // nose up. The same flag decides at the end of the tick whether LimitPitch runs.
    const bool lifted = Tweak_RunDyno || (state.driverStyle == 1 && groundBefore > 0 && (!wheelieRace || mReversing));
    SetCOG(state, 0.0f, lifted ? 4.0f : 0.0f, 0.0f, 0.0f);
    // Read back after SetCOG so that the new centre is used. worldCog is only rotated, not
    // translated: it is an offset from the body's position, which the lever arms further down must
    // subtract as well.
    state.cog = mCollisionBody->GetCenterOfGravity();
    UMath::fpu::Rotate(state.cog, state.matrix, state.worldCog);

    const bool staging = mVehicle != nullptr && mVehicle->IsStaging();
    const bool dragStaging = mVehicle != nullptr && mVehicle->IsDragStaging();
    // A front fraction strictly between 0 and 1 means both axles are driven. While such a car
    // stages, its front wheels are treated as not turning and the front share is passed as 0, so
    // 0.4 becomes 0.
    const bool awdStaging = staging && l.FRONT_DRIVE_FRACTION > 0.0f && l.FRONT_DRIVE_FRACTION < 1.0f;

    // Steered back towards the road from well off its line, the car grips harder.
    ChassisHumanSetup::RoadOffsetGripInputs grip;
    grip.mSteeringType = mSteeringType;
    grip.mDriverClass = state.driverClass;
    grip.mHasVehicleAI = mVehicleAI != nullptr;
    grip.mSteeringOutput = mSteering ? mSteering->GetOutput() : 0.0f;
    grip.mRoadOffset = mVehicleAI != nullptr ? mVehicleAI->GetRoadOffset() : 0.0f;
    grip.mRired = state.rired;
    // These slip angles are last tick's, since Tire::Compute has not run yet.
    grip.mRearSlipAngle[0] = mTireResults[2].mSlipAngle;
    grip.mRearSlipAngle[1] = mTireResults[3].mSlipAngle;
    grip.mWheelsOnGround = groundBefore;
    mRoadOffsetGrip = ChassisHumanSetup::RoadOffsetGrip(grip);
    // Scales the friction of all four tyres alike; 1 leaves it unchanged.
    const float roadOffsetGrip = mRoadOffsetGrip ? ChassisHumanSetup::RoadOffsetGripScale(grip.mRoadOffset) : 1.0f;

    // Stability management sees this tick's motion against the last.
    StabilityManagement::State stability = mStabilityState;
    stability.mSpeed = state.rired;
    stability.mAcceleration = (state.rired - mPrevRired) / dT;
    stability.mDT = dT;
    // state.slipAngle is in turns: 0.125 is 45 degrees, or 0.785 rad. Other steps multiply it by
    // 360 to get degrees.
    stability.mSlipAngle = kTwoPi * state.slipAngle;
    stability.mYawRate = state.angularVel.y;
    stability.mSteering = state.steering;
    stability.mFrontDrive = l.FRONT_DRIVE_FRACTION;
    stability.mFullLockTime = mStabilityResult.mFullLockTime;
    StabilityManagement::Compute(stability, mStabilityResult);
    // The full-lock time has to run on from tick to tick. The last result goes in and the new one
    // is copied to the member by hand, because stability is only a local copy.
    mStabilityState.mFullLockTime = mStabilityResult.mFullLockTime;

    float brakeInput[kNumberOfWheels];
    float handBrakeInput[kNumberOfWheels];
    BrakeInputs(state, forwardMph, mStabilityResult.mBrake, brakeInput, handBrakeInput);

    // The drivetrain's split over the wheels, from last tick's tyre results.
    Transmission::State& ts = mTransmissionState;
    ts.mBodyForward = forward;
    ts.mBodyUp = up;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        const Tire::Result& r = mTireResults[i];
        ts.mAngularVelocity[i] = awdStaging && i < 2 ? 0.0f : r.mAngularVelocity;
        // Compression above zero is the test for contact throughout the tick. Here it is still
        // last tick's, as SetCompression comes after the suspension.
        ts.mOnGround[i] = mWheels[i].GetCompression() > 0.0f;
        ts.mSlip[i] = r.mSlip;
        ts.mForwardSpeed[i] = r.mForwardSpeed;
        ts.mLateralSpeed[i] = r.mLateralSpeed;
        ts.mSlipRatio[i] = r.mSlipRatio;
        ts.mIdealTorque[i] = r.mMaxTorque;
        ts.mStabilitySplit[i] = mStabilityResult.mDriveSplit[i];
    }
    ts.mDriveTorque = state.driveTorque;
    ts.mEngineBrakingTorque = state.engineBraking;
    ts.mSpinAssist = state.driverStyle == 1 && l.FRONT_DRIVE_FRACTION > 0.0f;
    ts.mFrontShare = awdStaging ? 0.0f : l.FRONT_DRIVE_FRACTION;
    Transmission::Result drive{};
    Transmission::Compute(ts, drive);

    DoSteering(state, GetSteeringSource(), mFrontHeading[0], mFrontHeading[1], dT);

    // Wheels follow the body; some must stay put to keep a standing car still.
    const float bodyHeight = 2.0f * state.dimension.y;
    const bool animating = mVehicle != nullptr && mVehicle->IsAnimating();
    const bool parked = std::fabs(state.linearVel.x) < 0.4f && std::fabs(state.linearVel.z) < 0.4f;
    const bool crawling = std::fabs(state.linearVel.x) < 0.3f && std::fabs(state.linearVel.z) < 0.3f;
    // A still body takes either an animating car off the gas and hard on a brake, or a driver of
    // class 6 outside an animation. Speed is tested on world x and z separately, so 0.39 on both,
    // 0.55 in all, still counts as parked.
    const bool stillBody = (animating && state.gas < 0.05f && (state.brake > 0.8f || state.handBrake > 0.8f) && parked) ||
                           (!animating && state.driverClass == 6 && crawling);
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        UMath::Vector3& smooth = mSmoothedHeading[i];
        // Closes 8% of the gap to the heading each tick, whatever dT is: after 10 ticks about 57%
        // is closed. It runs before mHeading is rewritten, so it follows last tick's heading. The
        // result need not be of unit length, which is why it is normalised where it is used.
        smooth = VAdd(smooth, VScale(VSub(mSuspensionState.mHeading[i], smooth), 0.08f));
        // In drag staging the front wheels are always held; the rear ones only in first gear.
        const bool still = (dragStaging && (i < 2 || state.gear == G_FIRST)) || stillBody;
        const Vector3 zero{0.0f, 0.0f, 0.0f};
        mWheels[i].UpdatePosition(still ? zero : state.angularVel, still ? zero : state.linearVel, state.matrix,
                                  state.worldCog, dT, mTireStates[i].mRadius, true, state.collider, bodyHeight);
    }

    // Suspension.
    Suspension::State& ss = mSuspensionState;
    ss.mBodyUp = up;
    ss.mBodyForward = forward;
    const Attrib::Gen::AxlePair& compression = mDamping.Compression(state.rired);
    const Attrib::Gen::AxlePair& rebound = mDamping.Rebound(state.rired);
    ss.mCompressionDamping[0] = compression.Front;
    ss.mCompressionDamping[1] = compression.Rear;
    ss.mReboundDamping[0] = rebound.Front;
    ss.mReboundDamping[1] = rebound.Rear;
    const float rearToe = BandPair(mAttributes, Attrib::Gen::VehicleKeys::TOE, state.rired).Rear * kTickDegToRad;
    // Positive toe turns the rear wheels towards each other: at 1 degree the left one points to
    // (0.0175, 0, 0.9998) in body space and the right one mirrors it.
    const Vector3 rearLocal[2] = {{std::sin(rearToe), 0.0f, std::cos(rearToe)},
                                  {-std::sin(rearToe), 0.0f, std::cos(rearToe)}};
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Vector3 heading;
        if (i < 2) {
            heading = Xyz(mFrontHeading[i]);
        } else {
            UMath::fpu::Rotate(rearLocal[i - 2], state.matrix, heading);
        }
        const UMath::Vector4& n = mWheels[i].GetNormal();
        ss.mGroundNormal[i] = Xyz(n);
        ss.mHeading[i] = heading;
        ss.mGroundTerm[i] = n.w;
        if (mRideHeightOverride) {
            const float d = std::clamp(VDot(Xyz(n), up), 0.0f, 1.0f);
            // mPrevCompression is still the value stored a tick ago, since it is rewritten at the
            // end of this loop. On level ground d is 1, so a compression of 0.05 with a ride
            // height of 0.3 gives a ground term of -0.25.
            ss.mGroundTerm[i] = ss.mPrevCompression[i] - d * ss.mRideHeight[i / 2];
        }
        // A rough surface wobbles the road's height under the wheel; the noise
        // runs over the ground plane (x and z here, y being up).
        if (Tweak_SimulateSurfaceTypes) {
            const SimSurface& surface = mWheels[i].GetSurface();
            const float amplitude = surface.BumpAmplitude();
            if (amplitude > 1e-6f) {
                const float f = surface.BumpFrequency();
                const UMath::Vector3& at = mWheels[i].GetPosition();
                // Sampled by place and not by time, so a wheel meets the same bump at the same
                // spot and a replay does too. It is added last, on top of the override when that
                // is set.
                ss.mGroundTerm[i] += amplitude * Math::SimplePerlinNoise(f * at.x, f * at.z);
            }
        }
        // Being square to the ground normal, this lies in the road's plane and points to the
        // wheel's right.
        ss.mLateral[i] = VUnit(VCross(Xyz(n), heading));
        // Must be taken before SetCompression below replaces the wheel's value.
        ss.mPrevCompression[i] = mWheels[i].GetCompression();
    }
    ss.mDT = dT;
    // Outside drag races the override serves one tick. In a drag race it stays set, and
    // SnapDragCarToGround runs later in the tick.
    if (!isDrag) mRideHeightOverride = false;
    ss.mMass = state.mass;
    const Vector3 groundNormal = Xyz(mCollisionBody->GetGroundNormal());
    // The length of the cross product is the sine of the ground's tilt. At 10 degrees it is 0.174,
    // so the hold below allows a rired under 0.085 and a gas of up to 0.035.
    const float slope = VLength(VCross(groundNormal, Vector3{0.0f, 1.0f, 0.0f}));
    // Off the gas means at most 0.2 x the slope: a strict "below" could
    // never hold a car on level ground, where the slope is 0.
    ss.mHold = state.rired < 0.2f * slope + 0.05f && groundBefore == 4 && state.brake + state.handBrake > 0.0f &&
               state.gas <= 0.2f * slope && VLength(state.angularVel) < 0.25f;
    Suspension::Compute(ss, mSuspensionResult);
    Suspension::Result& sr = mSuspensionResult;
    // From here on the contact tests see this tick's compression, while groundBefore keeps the
    // earlier count. The landing step needs both.
    for (unsigned i = 0; i < kNumberOfWheels; ++i) mWheels[i].SetCompression(sr.mCompression[i]);

    // A wheelie on the rear pair: equal loads, so the car does not yaw on a
    // tiny difference.
    ChassisHumanSetup::EqualiseWheelieLoads(state.driverStyle, wheelieRace, sr.mWheelsOnGround, sr.mTireLoad);

    // Camber, with the caster's gain on the steered wheels (degrees).
    const float caster = l.CASTER * kTickDegToRad;
    const Attrib::Gen::AxlePair camberL = BandPair(mAttributes, Attrib::Gen::VehicleKeys::CAMBER_LEFT, state.rired);
    const Attrib::Gen::AxlePair camberR = BandPair(mAttributes, Attrib::Gen::VehicleKeys::CAMBER_RIGHT, state.rired);
    // The angle falls away from 90 degrees as the wheel is steered, so steering straight adds
    // nothing. With a caster of 10 degrees and 30 degrees of steer, the product of sines is
    // 0.0868, the angle 85.02 and the gain -4.98.
    const float gainL = kRadToDeg * std::acos(std::sin(caster) * std::sin(mFrontSteer[0])) - 90.0f;
    const float gainR = kRadToDeg * std::acos(std::sin(caster) * std::sin(mFrontSteer[1])) - 90.0f;
    // The record gives each side as a mirror image, so the right side's camber is negated to bring
    // all four wheels to one sign. The caster gain already has that sign on both sides and is
    // added as it is.
    const float camber[kNumberOfWheels] = {camberL.Front + gainL, -camberR.Front + gainR, camberL.Rear,
                                           -camberR.Rear};

    // Tyres.
    const bool styleCurve = mVehicle != nullptr && mVehicle->GetDriverStyle() == 2 && mSteeringType >= 1 &&
                            mSteeringType <= 3;
    // A record without its own spin curve leaves the spin uncapped.
    float spinCap = 10.0f;
    // The style's curve wins even where the vehicle has a curve of its own. Both are read at the
    // current gas.
    if (styleCurve) spinCap = mThrottleSpinCurve.GetValue(state.gas);
    else if (mHasVehicleSpinCurve) spinCap = mVehicleSpinCurve.GetValue(state.gas);
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        const unsigned axle = i / 2;
        Tire::State& t = mTireStates[i];
        Tire::Result& r = mTireResults[i];
        const Vector3 n = ss.mGroundNormal[i];
        t.mGroundNormal = n;
        t.mHeading = ss.mHeading[i];
        t.mLateral = ss.mLateral[i];
        // The angle between the normal and the vertical, signed by the heading: positive uphill,
        // negative downhill. An n.y of 0.985 gives about 0.17 rad. The clamp matters because
        // rounding can take n.y just past 1, where acos has no value. A drifting car is treated as
        // if on the level.
        t.mSlope = state.driverStyle == 2 ? 0.0f : std::copysign(std::acos(std::clamp(n.y, -1.0f, 1.0f)), t.mHeading.y);
        t.mAngularVelocity = awdStaging && i < 2 ? 0.0f : r.mAngularVelocity;
        t.mDT = dT;
        t.mAntiLockLevel = mAntiBrakeLockLevel;
        t.mGas = state.gas;
        t.mBrake = state.brake;
        t.mMass = state.mass;
        t.mSpeed = state.rired;
        t.mBodySlipAngle = kTwoPi * state.slipAngle;
        t.mClutchEngaged = state.clutch > 0.0f;
        t.mDriverStyle = state.driverStyle;
        t.mGear = state.gear;
        const Attrib::Gen::AxlePair mu = BandPair(mAttributes, Attrib::Gen::VehicleKeys::Mu0, state.rired);
        t.mGrip = (axle == 0 ? mu.Front : mu.Rear) * roadOffsetGrip;
        t.mThrottleSpinCap = spinCap;
        t.mCamber = camber[i] * kTickDegToRad;
        // In drag staging each tyre carries a fixed 15% of the weight, about 2207 N for 1500 kg,
        // whatever the suspension says. Otherwise a negative load is cut to 0, as a tyre cannot
        // pull on the road.
        t.mLoad = dragStaging ? 0.15f * 9.81f * state.mass : std::max(0.0f, sr.mTireLoad[i]);
        t.mSurfaceGrip = 1.0f;
        t.mSurfaceRoll = 0.0f;
        if (Tweak_SimulateSurfaceTypes) {
            const SimSurface& surface = mWheels[i].GetSurface();
            t.mSurfaceGrip = surface.GripFactor();
            t.mSurfaceRoll = surface.RollingResistance() / 100.0f;
        }
        t.mVelocity = mWheels[i].GetVelocity();
        if (staging && VLength(t.mVelocity) < 0.1f) t.mVelocity = Vector3{0.0f, 0.0f, 0.0f};
        // r holds last tick's result until Tire::Compute overwrites it, so what carries over, such
        // as this and the angular velocity, must be copied into t first.
        t.mCarried = r.mCarried;
        // A launchError below zero is passed on with its sign turned: -0.2 gives 0.2. At zero or
        // above, the heat from the staging burnout is used instead.
        t.mLaunch = -state.launchError > 1e-6f ? -state.launchError : mLaunchHeat;
        t.mBrakeTorque = 1.3558f * l.BRAKE_TORQUE.At(axle);
        if (state.brake > Tweak_BrakeControlBrakeInputLinearMax && mAntiBrakeLockLevel == 0) {
            // Hard braking without anti-lock pushes the wheel towards locking: five times the
            // torque against four fifths of the grip. Both values are set afresh above on each
            // tick, so the factors do not build up.
            t.mBrakeTorque *= 5.0f;
            t.mGrip *= 0.8f;
        }
        t.mBrakeInput = brakeInput[i];
        t.mHandBrakeInput = handBrakeInput[i];
        t.mDriveTorque = drive.mDriveTorque[i];
        t.mEngineBrakingTorque = drive.mEngineBrakingTorque[i];
        t.mAnimating = animating;
        // Compute gets the old patch and a separate copy to write to, so the stored patch changes
        // only after the call.
        TirePatch::State patch = mPatchStates[i];
        Tire::Compute(t, mPatchStates[i], r, &patch);
        mPatchStates[i] = patch;
        // Only the forces are cleared, after the call, so the other results for a wheel in the
        // air, its spin among them, are still kept for the next tick.
        if (mWheels[i].GetCompression() <= 0.0f) r.mLongForce = r.mLatForce = 0.0f;
    }

    // A drifting car counts its wheels on the drift band's surfaces and times
    // each wheel's air.
    mWheelsOnBand = 0;
    if (state.driverStyle == 2) {
        for (Wheel& w : mWheels) {
            // Grows by dT while the wheel is off the ground and drops to 0 on contact.
            w.SetAirTime(w.GetCompression() <= 0.0f ? w.GetAirTime() + dT : 0.0f);
            if (IsBandSurface(w.GetSurface().GetCollection())) ++mWheelsOnBand;
        }
    }

    // Ground forces at the contact points.
    Vector3 forceSum{0.0f, 0.0f, 0.0f};
    Vector3 torqueSum{0.0f, 0.0f, 0.0f};
    bool contributed = false;
    float chanceSum = 0.0f;
    unsigned counted = 0;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        Wheel& w = mWheels[i];
        const Tire::Result& r = mTireResults[i];
        // A slip ratio of 0.3 either way leaves 0.7; at 1 or more nothing is left.
        mTraction[i] = std::max(0.0f, 1.0f - std::fabs(r.mSlipRatio));
        const Vector3 v = VAdd(VScale(ss.mHeading[i], r.mForwardSpeed), VScale(ss.mLateral[i], r.mLateralSpeed));
        const float speed = VLength(v);
        float a = std::acos(std::clamp(VDot(VUnit(v), VUnit(mSmoothedHeading[i])), -1.0f, 1.0f));
        const float k = std::min(speed, 1.0f);
        // Below a speed of 1 the direction of travel is unreliable, so the angle fades to 0, or to
        // pi when the wheel rolls backwards. At speed 0.5, 0.4 rad becomes 0.2, and 2.5 rad
        // becomes 2.82.
        a = a > 1.5707964f ? std::copysign(3.1415927f - (3.1415927f - std::fabs(a)) * k, a) : a * k;
        mDynamicSlipAngle[i] = a;

        Vector3 force{0.0f, 0.0f, 0.0f};
        if (!mWheelRemoved[i]) {
            // Forward along the road surface. The heading itself may tilt out of the ground plane,
            // and drive or brake force must not.
            const Vector3 along = VUnit(VCross(ss.mLateral[i], ss.mGroundNormal[i]));
            if (ss.mHold) {
                // A held car gets upright support only. With no tyre force and no tilt to the
                // push, nothing here moves it sideways on a slope.
                force = Vector3{0.0f, sr.mForce[i], 0.0f};
                UMath::Vector3 lin = body->GetLinearVelocity();
                UMath::Vector3 ang = body->GetAngularVelocity();
                // This damping runs once for each wheel still fitted. With four wheels and a dT of
                // 1/60, a tick leaves (59/60)^4, about 93.5%, of the yaw rate and of the linear
                // velocity.
                ang.y *= 1.0f - dT;
                body->SetAngularVelocity(ang);
                body->SetLinearVelocity(VScale(lin, 1.0f - dT));
            } else {
                force = VAdd(VAdd(VScale(ss.mLateral[i], r.mLatForce), VScale(along, r.mLongForce)),
                            VScale(up, sr.mForce[i]));
            }
        }
        w.SetForce(force);
        // A wheel in the air has its force stored on it but stays out of the sums, the lever arms
        // and the rollover average.
        if (w.GetCompression() <= 0.0f) continue;
        contributed = true;
        chanceSum += w.GetSurface().RolloverChance();
        ++counted;
        const float radius = mTireStates[i].mRadius;
        const float camberRad = camber[i] * kTickDegToRad;
        // Camber and caster move the contact point away from straight below the hub. A radius of
        // 0.35 with 2 degrees of camber shifts it 0.0122 sideways and, from camber alone, 0.0002
        // up.
        const Vector3 offset{radius * std::sin(camberRad), radius * ((1.0f - std::cos(caster)) + (1.0f - std::cos(camberRad))),
                             0.0f};
        const Vector3 local = VAdd(VAdd(w.GetLocalArm(), Vector3{0.0f, w.GetCompression() - ss.mRideHeight[i / 2], 0.0f}),
                                  offset);
        Vector3 point;
        UMath::fpu::RotateTranslate(local, state.matrix, point);
        // The lever arm runs from the centre of gravity, so both the body's position and the
        // rotated offset come off the contact point.
        torqueSum = VAdd(torqueSum, VCross(VSub(VSub(point, state.worldCog), position), force));
        forceSum = VAdd(forceSum, force);
    }

    // The surfaces under the wheels set how readily a slide trips the car over.
    mRolloverChance = 0.0f;
    // Averaged over the touching wheels only: chances of 30, 30, 0 and 0 give 15. RolloverTrip
    // reads it next, so it has to be set first.
    if (Tweak_SimulateSurfaceTypes && !Tweak_RunDyno && counted > 0) mRolloverChance = chanceSum / float(counted);
    RolloverTrip(state, dT);

    if (contributed) {
        // Added before the yaw is scaled, so the straightening torque goes through the same scale
        // as the tyres'.
        if (mHumanAI != nullptr && mHumanAI->IsPlayerSteering()) StraightenSlide(state, dT, torqueSum);
        const float yaw = VDot(torqueSum, up);
        const float yawScale = KeyedFloat(mAttributes, Attrib::Gen::VehicleKeys::YAW_RIRED, 1.0f, state.rired);
        // Adds just the difference, which changes the turn about the body's up axis and leaves
        // pitch and roll alone. A yaw of 1000 at a scale of 0.8 in a drag race should end at 1280,
        // so 280 is added.
        torqueSum = VAdd(torqueSum, VScale(up, yaw * yawScale * (isDrag ? 1.6f : 1.0f) - yaw));
        body->Resolve(forceSum, torqueSum);
    }

    // A suspension past its travel lifts the body out of the ground.
    if (sr.mBottoming > 0.0f) body->ModifyYPos(sr.mBottoming);

    // Landing: damp the spin the air gave.
    if (groundBefore == 0 && GetNumWheelsOnGround() > 0) {
        Vector3 local = body->GetAngularVelocity();
        body->ConvertWorldToLocal(local, false);
        // Done in body axes so that yaw and roll are halved and pitch is kept. It happens only on
        // the tick of touching down, since groundBefore is above 0 on the next.
        local.y *= 0.5f;
        local.z *= 0.5f;
        body->ConvertLocalToWorld(local, false);
        body->SetAngularVelocity(local);
    }

    // Held on the brakes with every wheel still: stop dead.
    bool wheelsStill = true;
    for (const Tire::Result& r : mTireResults) wheelsStill = wheelsStill && std::fabs(r.mAngularVelocity) < 0.1f;
    if (state.brake > 0.8f && state.gas < 0.05f && VLength(body->GetLinearVelocity()) < 0.35f && wheelsStill) {
        body->SetLinearVelocity(Vector3{0.0f, 0.0f, 0.0f});
        // The result is cleared along with the state because the next tick reads each wheel's spin
        // from the result.
        for (unsigned i = 0; i < kNumberOfWheels; ++i) mTireResults[i].mAngularVelocity = mTireStates[i].mAngularVelocity = 0.0f;
    }

    if (mRideHeightOverride && isDrag) SnapDragCarToGround(state);

    // The staging burnout heats the tyres for the launch. A new staging
    // starts a fresh burnout from the pose the car stands in; a rear-drive
    // car's tail swings about its front axle as the burnout yaws.
    if (dragStaging) {
        // True only on the first staging tick. Capturing the pose again later would take a swung
        // car as the new starting point.
        if (!mWasDragStaging) {
            mBurnout = ChassisHumanSetup::Burnout{};
            CaptureStagingPose();
        }
        if (mEngine != nullptr) {
            const UMath::Vector3 window = Physics::Info::GetCurrentBoostWindow(mAttributes, mLaunchHeat);
            ChassisHumanSetup::StepBurnout(mBurnout, mLaunchHeat, mEngine->GetRPM(), mEngine->GetMinRPM(),
                                           mEngine->GetRedline(), window, state.gas, dT);
        }
        if (l.FRONT_DRIVE_FRACTION == 0.0f) PlaceStagingPose();
    } else if (mWasDragStaging) {
        ReleaseStagingPose();
    }
    // Updated after both branches, which rely on the old value to see staging begin and end.
    mWasDragStaging = dragStaging;

    DoChassisAerodynamics(state, dT);

    // Drafting pulls only in ordinary races.
    if (Tweak_WantDraftingEffect && !isDrag && state.driverStyle != 2 && state.drafting > 0.0f) {
        Vector3 pull{0.0f, 0.0f, 0.0f};
        ComputeDraftingForce(pull);
        body->Resolve(pull, Vector3{0.0f, 0.0f, 0.0f});
    }

    if (lifted) LimitPitch(state);

    if (mSteering) {
        const bool dynamic = state.gear != G_NEUTRAL && SteeringSettings::Tweak_UseNewDynamicSteerRange && GetSteeringSource().mPlayerSteering;
        // The dynamic range's output model is not built; its setting is off.
        if (!dynamic) mSteering->SetSteeringRange(45.0f);
    }

    for (Wheel& w : mWheels) w.UpdateTime(dT);
    DoSleep(state);
    Chassis::OnTaskSimulate(dT);

    if (mVehicleAI != nullptr)
        mVehicleAI->DriftHelp(mAttributes, mSteering != nullptr && mSteering->GetDriftState() != 0, mPrevRired, dT);

    ChassisHumanSetup::FishTailInputs fish;
    // A record without this key gives 0, which skips the step and leaves mFishTail unadvanced.
    fish.mStrength = KeyedFloat(mAttributes, kFishtailStrength, 0.0f);
    if (fish.mStrength != 0.0f) {
        fish.mRearSlipRatio = 0.5f * (mTireResults[2].mSlipRatio + mTireResults[3].mSlipRatio);
        fish.mRearSlipAngle = 0.5f * kRadToDeg * (mTireResults[2].mSlipAngle + mTireResults[3].mSlipAngle);
        fish.mGas = state.gas;
        fish.mSteering = state.steering;
        fish.mWheelsOnGround = int(GetNumWheelsOnGround());
        fish.mFrontDriveFraction = l.FRONT_DRIVE_FRACTION;
        const float kick = mFishTail.Update(fish, dT);
        if (kick != 0.0f) body->ResolveTorque(VScale(up, kick));
    }
    // Written last: DriftHelp above and the next tick's acceleration both need the value from the
    // tick before.
    mPrevRired = state.rired;
}

// For each wheel a launch against the brakes comes first, then a positive stability brake, then
// the pedal. A launch therefore overrides stability on the driven wheels. The hand brake acts on
// the rear pair alone.
void ChassisHuman::BrakeInputs(const State& state, float forwardMph, const float stabilityBrake[4], float brake[4],
                               float handBrake[4]) const {
    const float split = state.torqueSplit;
    for (unsigned i = 0; i < kNumberOfWheels; ++i) {
        const float axle = i < 2 ? 0.0f : 1.0f;
        // torqueSplit is the front's share: at 0 only the rear axle (1) differs from it and is
        // driven, at 1 only the front, and at 0.4 both.
        const bool driven = std::fabs(axle - split) > 1e-6f;
        // The brake then grows with speed instead of following the pedal: 0 at rest, 0.25 at 5 mph
        // and just under 0.5 near 10 mph, where the pedal takes over again.
        if (state.gas > 0.8f && state.brake > 0.5f && std::fabs(forwardMph) < 10.0f && driven) {
            // A launch against the held brakes: the driven wheels may spin.
            brake[i] = std::fabs(forwardMph) / 20.0f;
        } else {
            brake[i] = stabilityBrake[i] > 0.0f ? stabilityBrake[i] : state.brake;
        }
        handBrake[i] = 0.0f;
        if (i >= 2) {
            handBrake[i] = state.handBrake;
            // The extra 0.5 is not capped here, so a hand brake of 0.8 gives 1.3 in a slide past
            // the yaw limit.
            if (state.handBrake > 0.2f && kTwoPi * state.slipAngle > EBrake180Yaw && forwardMph < EBrake180Rired)
                handBrake[i] += 0.5f;
        }
    }
}

void ChassisHuman::SnapDragCarToGround(const State& state) {
    IRigidBody* body = GetRigidBody();
    const Vector3 position = body->GetPosition();
    const Vector3 up = Xyz(state.matrix.v1);
    const Vector3 forward = Xyz(state.matrix.v2);
    const float halfBase = 0.5f * mAttributes.GetLayout().WHEELBASE;
    const Vector3 rear = VSub(position, VScale(forward, halfBase));
    float height = 0.0f;
    // With no ground found under the rear axle the body is left where it is.
    if (!WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(rear, height, nullptr)) return;
    // The rear axle's ride height less the front's compression, as the car is placed on the ground.
    const float lift = state.dimension.y + GetRideHeight(2) - mWheels[0].GetCompression();
    // Built up from the rear axle's ground point, so a raised nose lifts the middle of the car: a
    // forward.y of 0.1 over a half base of 1.4 adds 0.14. Only the height of this point is used; x
    // and z stay as they were.
    const Vector3 q = VAdd(VAdd(Vector3{rear.x, height, rear.z}, VScale(up, lift)), VScale(forward, halfBase));
    body->SetPosition(Vector3{position.x, q.y, position.z});
}

namespace {
// v turned by angle (radians) about the unit axis n.
Vector3 Turned(const Vector3& v, const Vector3& n, float angle) {
    // Rodrigues' rotation, which holds only for a unit axis. Turning forward (0,0,1) by 90 degrees
    // about up (0,1,0) gives right (1,0,0).
    const float c = std::cos(angle), s = std::sin(angle);
    return VAdd(VAdd(VScale(v, c), VScale(VCross(n, v), s)), VScale(n, VDot(n, v) * (1.0f - c)));
}
// The ground 1 m under a point 1 m above it; the point itself off the world.
Vector3 GroundPoint(const WCollisionMgr& world, const Vector3& p) {
    float h = 0.0f;
    const Vector3 above{p.x, p.y + 1.0f, p.z};
    return world.GetWorldHeightAtPointRigorous(above, h, nullptr) ? Vector3{p.x, h, p.z} : p;
}
} // namespace

void ChassisHuman::CaptureStagingPose() {
    IRigidBody* body = GetRigidBody();
    body->GetMatrix4(mStagingMatrix);
    const Vector3 at = body->GetPosition();
    mStagingMatrix.v3 = UMath::Vector4{at.x, at.y, at.z, 1.0f};
    // The midpoint between the front wheel centres, about which PlaceStagingPose swings the car.
    mStagingPivot = VScale(VAdd(GetWheelCenterPos(0), GetWheelCenterPos(1)), 0.5f);
    // The road's two ground directions come from where the AI would drive
    // to; a car without that turns about its own up axis.
    Vector3 position, direction, side;
    if (mVehicleAI != nullptr && mVehicleAI->GetDriveToPose(position, direction, side)) {
        const WCollisionMgr world(0, 3);
        const Vector3 o = GroundPoint(world, position);
        // direction is an offset from position, while side is already a point. Both ends are
        // dropped to the ground first, so the two vectors follow the road's slope.
        mStagingDir[0] = VUnit(VSub(GroundPoint(world, VAdd(position, direction)), o));
        mStagingDir[1] = VUnit(VSub(GroundPoint(world, side), o));
    } else {
        // Forward crossed with right gives up, so this pair yields the body's own up as the
        // turning axis.
        mStagingDir[0] = Xyz(mStagingMatrix.v2);
        mStagingDir[1] = Xyz(mStagingMatrix.v0);
    }
    mStagingPoseValid = true;
}

void ChassisHuman::PlaceStagingPose() {
    if (!mStagingPoseValid) return;
    Vector3 axis = VUnit(VCross(mStagingDir[0], mStagingDir[1]));
    if (VDot(axis, Xyz(mStagingMatrix.v1)) < 0.0f) axis = VScale(axis, -1.0f); // a positive yaw turns as the body's
    if (VLength(axis) == 0.0f) return; // directions that span no plane
    const float yaw = mBurnout.mYaw * kTickDegToRad;
    // Each tick starts again from the captured pose and the total yaw, so rounding does not add up
    // over a long burnout.
    UMath::Matrix4 m = mStagingMatrix;
    const Vector3 right = Turned(Xyz(m.v0), axis, yaw), up = Turned(Xyz(m.v1), axis, yaw),
                  forward = Turned(Xyz(m.v2), axis, yaw);
    m.v0 = {right.x, right.y, right.z, 0.0f};
    m.v1 = {up.x, up.y, up.z, 0.0f};
    m.v2 = {forward.x, forward.y, forward.z, 0.0f};
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
    // The body's centre swings round the pivot as well. With the pivot 1.4 ahead, a yaw of 10
    // degrees moves the centre 0.243 to the left and 0.021 forward.
    const Vector3 position = VAdd(mStagingPivot, Turned(VSub(Xyz(mStagingMatrix.v3), mStagingPivot), axis, yaw));
    IRigidBody* body = GetRigidBody();
    body->SetOrientation(m);
    body->SetPosition(position);
    body->SetAngularVelocity(Vector3{0.0f, 0.0f, 0.0f});
}

void ChassisHuman::ReleaseStagingPose() {
    if (!mStagingPoseValid) return;
    // Cleared before the road is looked up, so the pose ends even when no heading is found and the
    // car keeps its present orientation.
    mStagingPoseValid = false;
    // Off the line along the road the AI has been following, the body's up kept.
    Vector3 heading;
    if (mVehicleAI == nullptr || !mVehicleAI->GetRouteTrailHeading(heading)) return;
    IRigidBody* body = GetRigidBody();
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    const Vector3 up = Xyz(m.v1);
    // The cross product drops any part of the heading that lies along up. A heading parallel to up
    // leaves nothing, and the next test returns.
    const Vector3 right = VUnit(VCross(up, heading));
    if (VLength(right) == 0.0f) return;
    const Vector3 forward = VCross(right, up);
    m.v0 = {right.x, right.y, right.z, 0.0f};
    m.v2 = {forward.x, forward.y, forward.z, 0.0f};
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
    body->SetOrientation(m);
}

void ChassisHuman::LimitPitch(const State& state) {
    IRigidBody* body = GetRigidBody();
    const Vector3 position = body->GetPosition();
    const Vector3 forward = Xyz(state.matrix.v2);
    const Vector3 ahead = VAdd(position, forward), behind = VSub(position, forward);
    float ha = 0.0f, hb = 0.0f;
    const WCollisionMgr world(0, 3);
    // The ground line needs both points; with either one off the world the pitch is not limited.
    if (!world.GetWorldHeightAtPointRigorous(ahead, ha, nullptr) || !world.GetWorldHeightAtPointRigorous(behind, hb, nullptr))
        return;
    const Vector3 line = VUnit(VSub(Vector3{ahead.x, ha, ahead.z}, Vector3{behind.x, hb, behind.z}));
    const float limit = (mReversing ? 4.5f : 10.0f) * kTickDegToRad;
    // The angle from acos has no sign, so it covers nose up and nose down alike. The sign is
    // recovered below from the ground line's normal.
    if (std::acos(std::clamp(VDot(line, forward), -1.0f, 1.0f)) <= limit) return;
    // The forward axis is laid at the limit on the side of the ground line the
    // nose is on: a nose pitched down past it stays down.
    const Vector3 normal = VUnit(VCross(VCross(line, Vector3{0.0f, 1.0f, 0.0f}), line));
    const float side = VDot(forward, normal) >= 0.0f ? 1.0f : -1.0f;
    // The line and its normal are square and of unit length, so adding tan(limit) of the normal
    // gives exactly the limit angle: 0.176 for 10 degrees.
    const Vector3 f = VUnit(VAdd(line, VScale(normal, side * std::tan(limit))));
    // Taken from the old up axis, so the car's roll is carried over while the pitch changes.
    const Vector3 right = VUnit(VCross(Xyz(state.matrix.v1), f));
    const Vector3 u = VCross(f, right);
    UMath::Matrix4 m = state.matrix;
    m.v0 = {right.x, right.y, right.z, 0.0f};
    m.v1 = {u.x, u.y, u.z, 0.0f};
    m.v2 = {f.x, f.y, f.z, 0.0f};
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
    body->SetOrientation(m);
}

void ChassisHuman::RolloverTrip(const State& state, float dT) {
    const Vector3 n = Xyz(mCollisionBody->GetGroundNormal());
    const Vector3 tangential = VSub(state.linearVel, VScale(n, VDot(state.linearVel, n)));
    // 0.138889 of a turn is 50 degrees. Speed along the normal was taken out above, so a fall or a
    // bounce does not count as sliding.
    if (VLength(tangential) < 3.0f || std::fabs(state.slipAngle) <= 0.138889f) {
        mTripTimer = 0.0f;
        return;
    }
    mTripTimer += dT;
    if (mTripTimer < 0.1f) return;
    // Half as likely in drag, never in a drift.
    const float chance = state.driverStyle == 2 ? 0.0f : mRolloverChance * (state.driverStyle == 1 ? 0.5f : 1.0f);
    // Turns a chance per second into one per draw, at about ten draws a second. A chance of 50
    // gives 0.069, and ten such draws trip the car about 51% of the time. Near 100 the logarithm
    // would run to infinity, hence the separate case.
    const float p = chance >= 99.9999f ? 1.0f : -std::log(1.0f - chance / 100.0f) / 10.0f;
    float roll = 1.0f;
    if (mTripTimer < 1.0f) {
        SimRandom* random = Sim::GetRandom();
        // Without a generator the roll is 1, so only a p of 1 can trip the car by chance.
        roll = random != nullptr ? float(random->Generate()) / 65535.0f : 1.0f;
    }
    const bool trip = (p > 0.0f && roll <= p) || (mTripTimer >= 1.0f && state.driverStyle != 2) || mForceRollover;
    if (!trip) {
        // A failed draw starts the wait again, so the next one comes after another 0.1 s of
        // sliding.
        mTripTimer = 0.0f;
        return;
    }
    const Vector3 rightAxis = Xyz(state.matrix.v0);
    const float side = VDot(state.linearVel, rightAxis) > 0.0f ? 1.0f : -1.0f;
    // The centre goes out to the side the car is sliding towards, and up, so that it tips over its
    // leading wheels.
    mCollisionBody->SetCenterOfGravity(Vector3{side * state.dimension.x, state.dimension.y, 0.0f});
    // At 1 the next tick trips without a draw, unless the car is drifting, so the centre is moved
    // out again each tick until the speed or the angle falls below the limits.
    mTripTimer = 1.0f;
}

// A slide must pass the arm angle and then come back to the trigger angle before any torque is
// added. With 30 and 10 degrees, a slide of 35 arms it, and falling to 10 with little rear slip
// starts the timer. Once that runs out, a new slide has to arm it again. A record without an arm
// angle never arms.
void ChassisHuman::StraightenSlide(const State& state, float dT, UMath::Vector3& torque) {
    // One state per chassis, so one car's slide never arms another's.
    SlideStraightening& s = mStraightening;
    const float angle = std::fabs(360.0f * state.slipAngle);
    const float rearSlip = 0.5f * (std::fabs(mTireResults[2].mSlipRatio) + std::fabs(mTireResults[3].mSlipRatio));
    const float arm = KeyedFloat(mAttributes, kStraightenArmAngle, 0.0f);
    const float trigger = KeyedFloat(mAttributes, kStraightenTriggerAngle, 0.0f);
    if (s.mTimer > 0.0f) {
        s.mTimer -= dT;
    } else if (arm > 0.0f && angle > arm) {
        s.mArmed = true;
    } else if (s.mStarted) {
        s.mArmed = s.mStarted = false;
    }
    if (angle <= trigger && rearSlip <= 0.18f && s.mArmed && !s.mStarted) {
        s.mTimer = KeyedFloat(mAttributes, kStraightenDuration, 0.0f);
        s.mStarted = true;
    }
    if (s.mTimer > 0.0f) {
        const float f = std::clamp(std::fabs(state.rired) / 50.0f, 0.0f, 1.0f);
        // Blends from 5 million at rest to 350 million at a rired of 50 and above; at 25 it is
        // 177.5 million, before the record's scale.
        const float k = KeyedFloat(mAttributes, kStraightenTorque, 0.0f) * (5000000.0f * (1.0f - f) + 350000000.0f * f);
        torque.y += dT * k * (0.001f * state.steering + state.slipAngle);
    }
}

void ChassisHuman::DoChassisAerodynamics(const State& state, float dT) {
    using namespace Physics::Core;
    IRigidBody* body = GetRigidBody();
    Aerodynamics::State& a = mAeroState;
    a.mBodyMatrix = state.matrix;
    a.mLinearVelocity = state.linearVel;
    a.mAngularVelocity = state.angularVel;
    a.mLocalVelocity = state.localVel;
    a.mCenterOfGravity = state.cog;
    const bool windy = mWind != nullptr && mWind->GetMaxStrength() != 1e-6f && state.rired > 1.0f;
    a.mWind = windy ? mWind->GetVelocity() : Vector3{0.0f, 0.0f, 0.0f};
    a.mDimension = state.dimension;
    a.mDragCoefficient = GetDragCoefficient();
    a.mDownforceCoefficient = GetDownCoefficient();
    a.mDrafting = state.drafting;
    a.mDrafted = state.drafted;
    a.mExtensionRatio = mSuspensionResult.mExtensionRatio;
    a.mExtension = mSuspensionResult.mExtension;
    a.mGas = state.gas;
    a.mSpeed = state.rired;
    a.mSlipAngle = state.slipAngle;
    a.mWheelsOnGround = 0.25f * float(GetNumWheelsOnGround());
    a.mDT = dT;
    a.mDriverStyle = float(state.driverStyle);
    Aerodynamics::Result r{};
    Aerodynamics::Compute(a, r);
    // Fed back by hand so that the timer runs on into the next tick. This comes before the tweak's
    // return, so it advances even with aerodynamics switched off.
    a.mLiftTimer = r.mLiftTimer;
    if (Tweak_DisableAerodynamics) return;
    // Each force acts at its own point, so it can also turn the body; the airborne torque is
    // applied alone.
    body->ResolveForce(r.mDragForce, r.mDragPoint);
    body->ResolveForce(r.mWindForce, r.mWindPoint);
    body->ResolveForce(r.mVerticalForce, r.mVerticalPoint);
    body->ResolveForce(r.mSideForce, r.mSidePoint);
    body->ResolveTorque(r.mAirborneTorque);
}
