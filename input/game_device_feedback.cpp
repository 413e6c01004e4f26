// The remote's rumble: feedback reports become a vibration (strength as an
// on/off duty cycle over 200 ms) or a pulse (a regular beat), and the motor is
// switched in the device's poll.
#include "input/game_device.h"
#include "input/input_shaping.h"

#include "foundation/math/umath.h"
#include "sim/sim/sim_surface.h"

#include <cmath>

namespace {

using InputShaping::Clamp;
using InputShaping::kPi;
using InputShaping::Ramp;

constexpr float kVibrationPeriod = 200.0f; // ms
constexpr float kQuarterTurn = 0.785385f;  // the drift angle from which the fold-over ramp starts
constexpr float kDriftFull = 0.959915f;
constexpr u32 kShockThresholdKey = 0xE289A6B0u; // float attributes of the surface collection
constexpr u32 kShockScaleKey = 0x2D1022A0u;

// v starts at 0, so a lookup that leaves it untouched reads as 0.
float SurfaceFloat(const SimSurface& surface, u32 key) {
    float v = 0.0f;
    surface.Get(key).Get(0u, v);
    return v;
}

} // namespace

void GameDevice::Motor(bool on) { WPADControlMotor(mPort, on ? WPAD_MOTOR_RUMBLE : WPAD_MOTOR_STOP); }

// A running pulse rejects every vibration, forced or not. The clamp gives an on-time of 10 to 200
// ms per period: 0.5 means 100 ms on and 100 ms off.
void GameDevice::StartVibration(float intensity, float duration, bool force) {
    if ((mVibrationTimeLeft > 0.0f && !force) || mPulsing) return;
    const float on = kVibrationPeriod * Clamp(intensity, 0.05f, 1.0f);
    // Equal strength is refused too, so repeating the same request cannot extend a running
    // vibration. A stronger one replaces the remaining time as well, even with a shorter one.
    if (mVibrationTimeLeft > 0.0f && !(on > mVibrationOn)) return; // a weaker request changes nothing
    mVibrationOn = on;
    mVibrationOff = kVibrationPeriod - on;
    mVibrationTimeLeft = Clamp(duration, 200.0f, 5000.0f);
}

void GameDevice::StartPulsing(float, float duration, bool force, float period) {
    if (mPulsing && !force) return;
    // A forced request on a running pulse can only lengthen it. The current beat plays out, since
    // mPulseTimer is left alone, and the new period applies from the next switch.
    if (mPulsing) {
        mPulseTimeLeft = duration > mPulseTimeLeft ? duration : mPulseTimeLeft;
        mPulseOnTime = mPulseOffTime = period;
        return;
    }
    mPulsing = 1;
    mPulseTimeLeft = duration;
    mPulseOn = 1;
    mPulseTimer = period;
    mPulseOnTime = mPulseOffTime = period;
    // Only the flag changes here; the command itself goes out in the next ScheduleMotor.
    mMotorOn = 1;
}

// Pulse state is left alone: a pulse in progress switches the motor on again in a later
// ScheduleMotor and ends when its own time is up.
void GameDevice::StopVibration() {
    if (!mConnected) return;
    mVibrationTimeLeft = 0.0f;
    if (mMotorOn) {
        Motor(false);
        mMotorOn = 0;
    }
}

void GameDevice::PauseEffects() {
    mEffectsEnabled = 0;
    StopVibration();
}

void GameDevice::ResetEffects() {
    // Needed for a disconnected remote, where StopVibration returns before clearing the time.
    mVibrationTimeLeft = 0.0f;
    StopVibration();
}

void GameDevice::ReportCollision(const Sim::Collision::Info&, bool, const UMath::Vector3& impulse) {
    if (!FeedbackAllowed()) return;
    const float x = Ramp(impulse.x * impulse.x + impulse.y * impulse.y + impulse.z * impulse.z, 0.0f, 500.0f);
    // A ramp result of 0.5 asks for 510 ms; 0.1 asks for 110 ms, which StartVibration raises to
    // 200.
    if (x > 0.0f) StartVibration(x, 1000.0f * x + 10.0f, true);
}

void GameDevice::UpdateShockDigression(int, float shock, const SimSurface& surface) {
    if (!FeedbackAllowed() || !(shock > SurfaceFloat(surface, kShockThresholdKey))) return;
    const float v = Clamp(shock * SurfaceFloat(surface, kShockScaleKey), 0.0f, 1.0f);
    if (!(v > 0.0f)) return;
    // v = 1 gives a 100 ms beat for 200 ms, v = 0.5 a 75 ms beat for 150 ms: one on phase and one
    // off phase.
    const float period = 50.0f * v + 50.0f;
    StartPulsing(0.0f, 2.0f * period, true, period);
}

void GameDevice::UpdateTireSlip(const SimSurface&, float slip, float threshold) {
    if (!FeedbackAllowed()) return;
    const float v = slip < -0.75f ? 1.0f : (slip > threshold ? Ramp(slip, threshold, 2.0f) : 0.0f);
    if (v > 0.8f) StartVibration(0.1f, 10.0f, true);
}

void GameDevice::UpdateDrifSkid(const SimSurface&, float angle, float b, float c) {
    if (!FeedbackAllowed()) return;
    // Both directions of a drift fold past a quarter turn the same way.
    float a = std::fabs(angle);
    if (a > kPi / 2.0f) a = kPi - a;
    float v;
    if (a < c) v = 0.7f * Ramp(a, b, c);
    else if (a < kQuarterTurn) v = 0.1f + 0.7f * (1.0f - Ramp(a, c, c + b));
    else v = Ramp(a, kQuarterTurn, kDriftFull);
    // Two bands pulse and the range from 0.1 to 0.4 stays still. With b = 0.2 and c = 0.5, an
    // angle of 0.45 gives v of about 0.58 and a beat of about 63 ms, while 0.3 gives about 0.23
    // and nothing.
    if ((v > 0.0f && v < 0.1f) || v > 0.4f) {
        const float period = 40.0f * v + 40.0f;
        StartPulsing(0.0f, 2.0f * period, true, period);
    }
}

void GameDevice::UpdateNOS(bool on, float) {
    if (!FeedbackAllowed() || !on) return;
    // Repeated reports top the time up to 190 ms without restarting the beat, so the pulse
    // outlives the last report only briefly.
    StartPulsing(0.0f, 190.0f, true, 85.0f);
}

// A pulse takes the whole call, so the timers of a vibration that was already running stand still
// until it ends.
void GameDevice::ScheduleMotor(float dt) {
    if (mPulsing) {
        if (mPulseTimeLeft <= 0.0f) {
            Motor(false);
            mPulseOn = mPulsing = mMotorOn = 0;
            mPulseTimer = 0.0f;
            return;
        }
        bool on;
        if (mPulseOn && mPulseTimer > 0.0f) {
            on = true;
        } else if (mPulseOn) {
            on = false;
            mPulseOn = 0;
            mPulseTimer = mPulseOffTime;
        } else if (mPulseTimer <= 0.0f) {
            on = true;
            mPulseOn = 1;
            mPulseTimer = mPulseOnTime;
        } else {
            on = false;
        }
        Motor(on);
        mMotorOn = on;
        mPulseTimeLeft = mPulseTimeLeft - dt > 0.0f ? mPulseTimeLeft - dt : 0.0f;
        mPulseTimer = mPulseTimer - dt > 0.0f ? mPulseTimer - dt : 0.0f;
        return;
    }
    if (mVibrationTimeLeft > 0.0f && mPhaseOn) {
        if (!mMotorOn) {
            Motor(true);
            mMotorOn = 1;
        }
    } else if (mMotorOn) {
        Motor(false);
        mMotorOn = 0;
    }
    mVibrationTimeLeft = mVibrationTimeLeft - dt > 0.0f ? mVibrationTimeLeft - dt : 0.0f;
    mPhaseTimer = mPhaseTimer - dt > 0.0f ? mPhaseTimer - dt : 0.0f;
    // The phase flips after the motor was set, so a change is felt one call later. At full
    // strength the off time is 0, yet the motor still stops for one call before the next 200 ms.
    if (mVibrationTimeLeft > 0.0f && mPhaseTimer <= 0.0f) {
        mPhaseOn = !mPhaseOn;
        mPhaseTimer = mPhaseOn ? mVibrationOn : mVibrationOff;
    }
}
