// The AI driving-state triggers and their state machine.
#include "audio/controllers/ai_driving_state.h"

#include "audio/controllers/car_controllers.h"
#include "audio/system/car_audio_state.h"

#include <cmath>

void SndAITrigger::Load(const Tuning& tuning) {
    mLevel = tuning.mLevel;
    mInstant = tuning.mInstant;
    mStartDelay = tuning.mStartDelay;
    mEndDelay = tuning.mEndDelay;
    mDirection = tuning.mDirection;
    // Comes last because Initialize arms the start timer from mStartDelay.
    Initialize(tuning.mSamples);
}

void SndAITrigger::Initialize(int samples) {
    mAverage.Init(samples);
    mAverage.Reset(0.0f);
    mStartTimer = mStartDelay;
}

void SndAITrigger::BeginTrigger() {
    mTriggered = true;
    mEndTimer = mEndDelay;
}

void SndAITrigger::EndTrigger() {
    mTriggered = false;
    mStartTimer = mStartDelay;
}

// While off, the average must stay beyond the level for the whole start delay, and one update back
// at the level starts the wait afresh. While on, the end delay works the same way in reverse.
void SndAITrigger::Update(float value, float dt) {
    mAverage.Record(value);
    mAverage.Recalculate();
    mLastAverage = mAverage.GetAverage();
    // Multiplying both sides by the direction lets one comparison serve both senses: throttle 50
    // against level 80 with direction -1 is -50 > -80, which counts as beyond.
    const float v = mDirection * mLastAverage;
    if (!mTriggered) {
        if (v > mDirection * mInstant) {
            BeginTrigger();
        } else if (v > mDirection * mLevel) {
            mStartTimer -= dt;
            // Strictly below zero: a 0.5 s delay in steps of 0.125 s reaches 0 on the fourth
            // update and begins on the fifth.
            if (mStartTimer < 0.0f) BeginTrigger();
        } else {
            mStartTimer = mStartDelay;
        }
        return;
    }
    if (v > mDirection * mLevel) {
        mEndTimer = mEndDelay;
        return;
    }
    mEndTimer -= dt;
    if (mEndTimer < 0.0f) EndTrigger();
}

// ---- The state machine ----------------------------------------------------------------------

const SndAITrigger::Tuning SndAIStateManager::kSteeringMonitor{15, 1.0f, 3.0f, 0.5f, 0.5f, 1.0f};
const SndAITrigger::Tuning SndAIStateManager::kAccelMonitor{3, 0.0f, 1.0f, 0.4f, 0.5f, 1.0f};
const SndAITrigger::Tuning SndAIStateManager::kDeccelMonitor{3, -0.1f, -1.0f, 0.1f, 0.5f, -1.0f};
const SndAITrigger::Tuning SndAIStateManager::kThrottleMonitor{2, 80.0f, 30.0f, 0.2f, 0.5f, -1.0f};
// Indexed by state, so it must keep the enum's order. UpdateState applies it only when leaving
// states 3 to 6.
const float SndAIStateManager::kMinStateSustainTime[kNumStates] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f};

void SndAIStateManager::Initialize(SFXCTL_AIPhysics* owner) {
    mOwner = owner;
    // The mirror of the steering monitor: level -1, instant -3, direction -1, so -2 degrees
    // compares as 2 > 1.
    SndAITrigger::Tuning negative = kSteeringMonitor;
    negative.mLevel = -negative.mLevel;
    negative.mInstant = -negative.mInstant;
    negative.mDirection = -negative.mDirection;
    mTriggers[kSteerPositive].Load(kSteeringMonitor);
    mTriggers[kSteerNegative].Load(negative);
    mTriggers[kAccel].Load(kAccelMonitor);
    mTriggers[kDecel].Load(kDeccelMonitor);
    mTriggers[kThrottle].Load(kThrottleMonitor);
}

float SndAIStateManager::SteeringDegrees(int steering) {
    // The cast wraps negative angles into the upper half: -16384 becomes 49152, about 270 degrees,
    // which the next line turns into -90.
    const float degrees = float(u16(steering)) * 360.0f / 65535.0f;
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

void SndAIStateManager::Update(float dt) {
    const UqX_CarState* car = mOwner ? SndCtl::CarOf(*mOwner) : nullptr;
    if (!car) return;
    // The change is taken between the lengths of the two velocities, so turning at a steady speed
    // counts as none. It is per update, not divided by dt, and the accel and decel levels are in
    // that unit.
    const float now = std::sqrt(car->mVelocity.x * car->mVelocity.x + car->mVelocity.y * car->mVelocity.y +
                                car->mVelocity.z * car->mVelocity.z);
    const float before = std::sqrt(car->mPrevVelocity.x * car->mPrevVelocity.x +
                                   car->mPrevVelocity.y * car->mPrevVelocity.y +
                                   car->mPrevVelocity.z * car->mPrevVelocity.z);
    Feed({SteeringDegrees(car->mSteeringAngle), now - before, mOwner->mThrottlePercent, car->mSpeed * SndCtl::kMPH},
         dt);
}

void SndAIStateManager::Feed(const Signals& signals, float dt) {
    mTriggers[kSteerPositive].Update(signals.mSteeringDegrees, dt);
    mTriggers[kSteerNegative].Update(signals.mSteeringDegrees, dt);
    mTriggers[kAccel].Update(signals.mSpeedChange, dt);
    mTriggers[kDecel].Update(signals.mSpeedChange, dt);
    mTriggers[kThrottle].Update(signals.mThrottle, dt);
    mSpeedMPH = signals.mSpeedMPH;
    // Runs after all the triggers so that the state is chosen from this update's signals.
    UpdateState(dt);
}

// Several entries may be true at once: a braking turn implies decelerating. The order of the tests
// in UpdateState decides between them.
void SndAIStateManager::GeneratePotentialStates(bool* potentials) const {
    const bool decel = mTriggers[kDecel].IsTriggered();
    potentials[kInitial] = false;
    potentials[kUnused] = false; // what it stood for never arises
    potentials[kStanding] = mSpeedMPH < 5.0f;
    potentials[kAccelerating] = mTriggers[kAccel].IsTriggered();
    potentials[kDecelerating] = decel;
    potentials[kBrakingRight] = decel && mTriggers[kSteerPositive].IsTriggered();
    potentials[kBrakingLeft] = decel && mTriggers[kSteerNegative].IsTriggered();
}

void SndAIStateManager::UpdateState(float) {
    mChanged = false;
    bool p[kNumStates];
    GeneratePotentialStates(p);
    const bool sustained = SndBase::m_fRunningTime - mSwitchTime >= kMinStateSustainTime[mState];
    switch (mState) {
    case kInitial: SwitchState(p[kUnused] ? kUnused : kAccelerating); break;
    case kUnused:
        if (!p[kUnused]) SwitchState(kAccelerating);
        break;
    case kStanding:
        // Standing has no sustain check, so the car leaves it as soon as the acceleration trigger
        // is on.
        if (p[kAccelerating]) SwitchState(kAccelerating);
        break;
    case kAccelerating:
        if (!sustained) break;
        // The braking turns are tested before plain deceleration, which is also true during them
        // and would otherwise hide them.
        if (p[kBrakingRight]) SwitchState(kBrakingRight);
        else if (p[kBrakingLeft]) SwitchState(kBrakingLeft);
        else if (p[kDecelerating]) SwitchState(kDecelerating);
        else if (p[kStanding]) SwitchState(kStanding);
        break;
    // There is no way from here to standing: a car that stops goes on decelerating until it speeds
    // up or brakes into a turn.
    case kDecelerating:
        if (!sustained) break;
        if (p[kBrakingRight]) SwitchState(kBrakingRight);
        else if (p[kBrakingLeft]) SwitchState(kBrakingLeft);
        else if (p[kAccelerating] && !p[kDecelerating]) SwitchState(kAccelerating);
        break;
    case kBrakingRight:
    case kBrakingLeft:
        if (!sustained) break;
        // Left and right never swap directly; the way between them leads through decelerating or
        // accelerating. With neither trigger on, the state holds.
        if (p[kAccelerating] && !p[kDecelerating]) SwitchState(kAccelerating);
        else if (p[kDecelerating]) SwitchState(kDecelerating);
        break;
    default: break;
    }
}

void SndAIStateManager::SwitchState(int state) {
    mSwitchTime = SndBase::m_fRunningTime;
    mPrevState = mState;
    mState = state;
    // Stays set until the next UpdateState clears it, so a reader must look once per update.
    mChanged = true;
}
