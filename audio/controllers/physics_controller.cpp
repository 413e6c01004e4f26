// The physics controller: a car's motion condensed into throttle and torque
// percentages, a scaled engine speed, a gear and an accelerating flag,
// published into its car sound state, and the speed, rpm and wheel inputs.
#include "audio/controllers/car_controllers.h"

#include "audio/controllers/car_audio_attributes_format.h"
#include "audio/system/sound_parts.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/chassis/curve.h"
#include "sim/iface/nis.h"

#include <algorithm>
#include <cmath>

const SndBase::TypeInfo SFXCTL_Physics::s_TypeInfo{0x00020000, "SFXCTL_Physics", &SFXCTL::s_TypeInfo,
                                                   &SndCtl::Create<SFXCTL_Physics>};

// The start line's rev messages are listened for; revving comes with the
// cinematic revs, so both do nothing yet.
SFXCTL_Physics::SFXCTL_Physics() {
    mRevHandler = Verude::Handler::Create<MAIEngineRev>(this, &SFXCTL_Physics::MsgRevEngine, Verude::kPortQRev, 0);
    mRevOffHandler = Verude::Handler::Create<MAIEngineRev>(this, &SFXCTL_Physics::MsgRevOff, Verude::kPortRevOff, 0);
}

SFXCTL_Physics::~SFXCTL_Physics() {
    if (mRevHandler) Verude::Handler::Destroy(mRevHandler);
    if (mRevOffHandler) Verude::Handler::Destroy(mRevOffHandler);
}

void SFXCTL_Physics::SetupSFX(CSTATE_Base* state) {
    SFXCTL::SetupSFX(state);
    if (GetCarState()) GetCarState()->SetPhysicsController(this);
}

void SFXCTL_Physics::InitSFX() {
    SFXCTL::InitSFX();
    mHoldTimer = 0.0f;
    mRPMCurve = nullptr;
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    mMaxTorque = car->mMaxTorque;
    mMaxRPM = car->mMaxRPM;
    mMinRPM = car->mMinRPM;
    mRedlineRPM = car->mRedlineRPM;
    mRedlineRatio = mMaxRPM > 0.0f ? 10000.0f * mRedlineRPM / mMaxRPM : 0.0f;
    if (car->mEngineAudio) mRPMCurve = static_cast<const Curve*>(car->mEngineAudio->GetAttributePointer(EngineAudioKeys::kRPMCurve, 0));
}

void SFXCTL_Physics::UpdateParams(float dt) {
    UqXCar* state = GetCarState();
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    mPrevGear = mGear;
    mGear = car->mDriveline.mGear;
    mPrevThrottlePercent = mThrottlePercent;
    // The pedal is recorded, so the percentage (and the torque after it)
    // follows it instead of standing at full.
    mThrottleAverage.Record(100.0f * car->mEngine.mThrottle);
    mThrottleAverage.Recalculate();
    if (mThrottleAverage.GetAverage() > -1.0f && mHoldTimer < 0.0f) {
        mThrottlePercent = smooth(mThrottlePercent, std::clamp(mThrottleAverage.GetAverage(), 0.0f, 100.0f), 50.0f);
    } else {
        mHoldTimer -= dt;
        mThrottlePercent = smooth(mThrottlePercent, 0.0f, 50.0f);
    }
    const float clock = state->GetRunningTime();
    if (mThrottlePercent > 30.0f) {
        if (!mAccelerating) mAccelOnTime = clock;
        mAccelerating = true;
    } else {
        if (mAccelerating) mAccelOffTime = clock;
        mAccelerating = false;
    }
    mTorquePercent = smooth(mTorquePercent, mThrottlePercent, 100.0f);
    float rpm = car->mEngine.mRPM;
    if (GetRuntimeKind() == 2) rpm = std::clamp(ShiftPatternData::Eval(mRPMCurve, rpm), 0.0f, 1.0f);
    mScaledRPM = 1000.0f + 9000.0f * rpm;

    Publish(GetRuntimeKind() == 3);
}

// A cinematic with its own audio and scene, or a cinematic flow for an AI
// car, keeps the last published values.
void SFXCTL_Physics::Publish(bool aiCar) {
    UqXCar* state = GetCarState();
    const bool cinematic = SndCtl::CinematicWithAudio() && INIS::Get()->GetAnimScene() != nullptr;
    const bool flow = !SndCtl::CinematicPlaying() && GameFlowSndState[3] != 0 && aiCar;
    if (cinematic || flow) return;
    state->SetPhysTRQ(mTorquePercent);
    state->SetPhysRPM(mScaledRPM);
    state->SetIsAccelerating(mAccelerating);
    state->SetPhysGear(mGear);
    state->SetPhysThrottle(mThrottlePercent);
}

void SFXCTL_Physics::UpdateMixerOutputs() {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    const float mph = car->mSpeed * SndCtl::kMPH;
    const float spans[] = {30.0f, 60.0f, 100.0f, 140.0f};
    for (int i = 0; i < 4; ++i) SndCtl::SetInput(*this, i, SndCtl::Q15(32767.0f * mph / spans[i]));
    SndCtl::SetInput(*this, 4, SndCtl::Q15(32767.0f * (10000.0f - GetCarState()->GetPhysRPM()) / 9000.0f));
    SndCtl::SetInput(*this, 10, mAccelerating ? 32767 : 0);
    int down = 0;
    for (const Sound::Wheel& w : car->mWheels) down += w.mOnGround != 0;
    SndCtl::SetInput(*this, 5, 32767 * down);
    int target = 0;
    switch (GetCarState()->GetPOVType()) {
    case 1: target = 4000; break;
    case 2: case 3: case 4: case 8: target = 32767; break;
    default: break;
    }
    SndCtl::SetInput(*this, 6, smooth(GetDMIX_InputValue(6), target, 16383));
    SndCtl::SetInput(*this, 8, 0);
    SndCtl::SetInput(*this, 7, 0);
}

// ---- The AI variant --------------------------------------------------------------------------

const SndBase::TypeInfo SFXCTL_AIPhysics::s_TypeInfo{0x00030000, "SFXCTL_AIPhysics", &SFXCTL_Physics::s_TypeInfo,
                                                     &SndCtl::Create<SFXCTL_AIPhysics>};
const float SFXCTL_AIPhysics::kRPMLengths[9] = {40.0f, 40.0f, 40.5f, 21.0f, 12.0f, 6.5f, 3.6f, 2.0f, 1.0f};
const float SFXCTL_AIPhysics::kDownshiftRPMs[9] = {6000.0f, 6000.0f, 5700.0f, 6200.0f, 6650.0f,
                                                   7000.0f, 7300.0f, 7400.0f, 7500.0f};

void SFXCTL_AIPhysics::AttachController(SFXCTL* c) {
    if (c->GetIndex() == 19) mDrivetrain = c;
}

void SFXCTL_AIPhysics::InitSFX() {
    SFXCTL_Physics::InitSFX();
    mDrivingState.Initialize(this);
    mGear = mPrevGear = 2;
}

SFXCTL_AIPhysics::Readings SFXCTL_AIPhysics::Read() const {
    Readings r;
    r.mFrameTime = SndBase::m_fDeltaTime;
    r.mSpeedGain = mDrivingState.GetAverageSpeedGain();
    r.mDrivingState = mDrivingState.GetState();
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return r;
    r.mSpeed = std::sqrt(car->mVelocity.x * car->mVelocity.x + car->mVelocity.y * car->mVelocity.y +
                         car->mVelocity.z * car->mVelocity.z);
    r.mTopSpeedMPH = car->mTopSpeedMPH;
    r.mCarGear = car->mDriveline.mGear;
    r.mTopGear = car->mTopGear;
    r.mClutchIn = car->mDriveline.mClutchPosition >= 1.0f;
    r.mNitrous = car->mEngine.mNOSEngaged != 0;
    return r;
}

void SFXCTL_AIPhysics::UpdateParams(float dt) {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    mDrivingState.Update(dt);
    mAIThrottleAverage.Record(100.0f * car->mEngine.mThrottle);
    mAIThrottleAverage.Recalculate();
    mPrevThrottlePercent = mThrottlePercent;
    const Readings r = Read();
    mRPMStep = GenDeltaRPM(r.mFrameTime);
    UpdateAccel(r);
    mThrottlePercent = mAccelerating ? 100.0f : 0.0f;
    UpdateRPM(r);
    UpdateTorque();
    for (int i = 0; i < 2; ++i) {
        mPrevGear = mGear;
        UpdateGear(r);
    }
    Publish(true);
}

float SFXCTL_AIPhysics::GenDeltaRPM(float frameTime) {
    const int gear = std::clamp(mGear, 0, 8);
    float step = 3.02f * kRPMLengths[gear] * (mAccelerating ? 1.0f : 2.5f);
    if (mGear <= 4) {
        mWobblePhase = u16((mWobblePhase + int(65535.0f * frameTime / 1.5f)) % 65535);
        mWobble = 15.0f * std::sin(float(mWobblePhase) * (6.2831855f / 65536.0f));
        step *= mAccelStrength;
    }
    return step * frameTime / 0.03f;
}

void SFXCTL_AIPhysics::UpdateAccel(const Readings& r) {
    mAccelStrength = std::clamp(std::fabs(r.mSpeedGain) / 0.18f, 0.1f, 1.0f);
    if (r.mClutchIn) mAccelerating = r.mNitrous || r.mDrivingState == SndAIStateManager::kAccelerating;
}

void SFXCTL_AIPhysics::UpdateRPM(const Readings& r) {
    const float mph = r.mSpeed * SndCtl::kMPH;
    if (mAccelerating) {
        // Below walking pace with little gain the car revs on the spot.
        const float target = r.mSpeedGain < 1.0f && mph < 5.0f ? 9000.0f : 10000.0f;
        mScaledRPM = smooth(mScaledRPM, target, mRPMStep);
    } else if (mph < 3.0f) {
        mScaledRPM = smooth(mScaledRPM, 1000.0f, 50.0f);
    } else {
        mScaledRPM = smooth(mScaledRPM, 4000.0f, mRPMStep);
    }
}

void SFXCTL_AIPhysics::UpdateTorque() { mTorquePercent = smooth(mTorquePercent, mAccelerating ? 100.0f : 0.0f, 50.0f); }

int SFXCTL_AIPhysics::SuggestGear(const Readings& r) const {
    const int gear = r.mTopSpeedMPH > 0.0f ? int(8.0f * 1.22f * std::fabs(r.mSpeed) / r.mTopSpeedMPH) : 2;
    return std::max(2, std::min(gear, r.mTopGear));
}

void SFXCTL_AIPhysics::UpdateGear(const Readings& r) {
    if (r.mCarGear == 0) {
        mGear = 2;
        return;
    }
    const int suggested = SuggestGear(r);
    if (std::abs(suggested - mGear) >= 2) mGear = mPrevGear = suggested;
    if (mScaledRPM > 9300.0f) {
        mGear = std::clamp(suggested, 3, 7);
        mPrevGear = mGear - 1;
    } else if (mScaledRPM < kDownshiftRPMs[std::clamp(mGear, 0, 8)] && mGear > 2) {
        mGear = suggested;
        if (mGear == 2 && r.mSpeed * SndCtl::kMPH > 10.0f) mGear = 3;
        mPrevGear = mGear + 1;
    }
}

namespace {
const bool sPhysicsProvided = CSTATEMGR_Base::ProvideClass(&SFXCTL_Physics::s_TypeInfo);
} // namespace
