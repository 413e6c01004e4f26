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

    // A cinematic with its own audio and scene, or a cinematic flow for an AI
    // car, keeps the last published values.
    const bool cinematic = SndCtl::CinematicWithAudio() && INIS::Get()->GetAnimScene() != nullptr;
    const bool flow = !SndCtl::CinematicPlaying() && GameFlowSndState[3] != 0 && GetRuntimeKind() == 3;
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

namespace {
const bool sPhysicsProvided = CSTATEMGR_Base::ProvideClass(&SFXCTL_Physics::s_TypeInfo);
} // namespace
