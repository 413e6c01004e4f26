// The rumble trace: each report goes on to the controller first, then is noted.
#include "game/feedback_trace.h"

#include "input/game_device.h"
#include "platform/os_report.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/sim_system.h"
#include "foundation/math/umath.h"

#include <cstdio>

// Wraps a controller's feedback interface: each report is forwarded to the bound target first and
// then recorded for printing. BeginUpdate empties the record, the Update calls fill it and
// EndUpdate prints it as one line, so the three have to come in that order. Forwarding first also
// means that the motor state read for the text already includes the effect of the report. Bind
// must run before any report, since the target is used without a null test.
bool FeedbackTrace::sEnabled = false;

namespace {

// "a b c d" of a wheel table, the wheels not reported as "-".
void WheelText(char* out, int size, const float* values, int reported) {
    // Counts the length snprintf wanted, not what fitted, so after a cut-off text it reaches size
    // and the loop ends. With 0.5 and 0.25 given and reported at 2, the text is "0.500 0.250 - -".
    int at = 0;
    out[0] = '\0';
    for (int w = 0; w < FeedbackTrace::kWheels && at < size; ++w)
        at += w < reported ? std::snprintf(out + at, size_t(size - at), "%s%.3f", w ? " " : "", double(values[w]))
                           : std::snprintf(out + at, size_t(size - at), "%s-", w ? " " : "");
}

} // namespace

void FeedbackTrace::MotorText(char* out, int size) const {
    // A target of another type, or none, gives null here. A pulse is tested before a vibration, so
    // a device doing both is described as pulsing.
    const GameDevice* device = dynamic_cast<const GameDevice*>(mTarget);
    if (device == nullptr) {
        std::snprintf(out, size_t(size), "no remote");
    } else if (device->IsPulsing()) {
        std::snprintf(out, size_t(size), "pulse, period %.0f ms, %.0f ms left", double(device->GetPulsePeriod()),
                      double(device->GetPulseTimeLeft()));
    } else if (device->IsVibrating()) {
        std::snprintf(out, size_t(size), "vibration, on %.0f of 200 ms, %.0f ms left",
                      double(device->GetVibrationOnPeriod()), double(device->GetVibrationTimeLeft()));
    } else {
        std::snprintf(out, size_t(size), "still");
    }
}

void FeedbackTrace::PauseEffects() {
    mTarget->PauseEffects();
    // The target has already been told; only the repeated line is held back.
    if (mPaused) return;
    mPaused = true;
    OSReport("rumble: player %d at %.3f s: paused\n", mPlayer, double(Sim::GetTime()));
}

void FeedbackTrace::ResumeEffects() {
    mTarget->ResumeEffects();
    if (!mPaused) return;
    mPaused = false;
    OSReport("rumble: player %d at %.3f s: resumed\n", mPlayer, double(Sim::GetTime()));
}

void FeedbackTrace::BeginUpdate() {
    mTarget->BeginUpdate();
    // The wheel tables keep their old numbers: a count of zero is what makes WheelText print
    // dashes instead.
    mShocks = mSlips = mSkids = mDrifts = 0;
    mSteering = mRpm = mGas = mNOSCapacity = 0.0f;
    mShiftPotential = 0;
    mHasNOS = mNOSOn = false;
    // Back to -1, so that EndUpdate can tell a report of false from no report.
    mEngineBlown = mShifting = -1;
}

void FeedbackTrace::UpdateSteering(float steering) {
    mTarget->UpdateSteering(steering);
    mSteering = steering;
}

void FeedbackTrace::UpdateShockDigression(int wheel, float shock, const SimSurface& surface) {
    mTarget->UpdateShockDigression(wheel, shock, surface);
    if (wheel >= 0 && wheel < kWheels) {
        mShock[wheel] = shock;
        // Shocks name their wheel, so the count is one past the highest seen: wheel 3 makes it 4,
        // and a later wheel 1 leaves it there.
        if (wheel + 1 > mShocks) mShocks = wheel + 1;
    }
}

void FeedbackTrace::UpdateTireSlip(const SimSurface& surface, float slip, float threshold) {
    mTarget->UpdateTireSlip(surface, slip, threshold);
    // Slips name no wheel; the order of the calls since BeginUpdate is the wheel's index.
    if (mSlips < kWheels) mSlip[mSlips++] = slip;
    mSlipThreshold = threshold;
}

void FeedbackTrace::UpdateTireSkid(const SimSurface& surface, float angle, float low, float high, float share) {
    mTarget->UpdateTireSkid(surface, angle, low, high, share);
    if (mSkids < kWheels) {
        mSkid[mSkids] = angle;
        // Angle and load share use one index, so the count goes up only after both are stored.
        mLoadShare[mSkids++] = share;
    }
}

void FeedbackTrace::UpdateDrifSkid(const SimSurface& surface, float angle, float b, float c) {
    mTarget->UpdateDrifSkid(surface, angle, b, c);
    if (mDrifts < kWheels) mDrift[mDrifts++] = angle;
}

void FeedbackTrace::UpdateRPM(float rpm, float unused, float gas) {
    mTarget->UpdateRPM(rpm, unused, gas);
    mRpm = rpm;
    mGas = gas;
}

void FeedbackTrace::UpdateShiftPotential(ShiftPotential potential) {
    mTarget->UpdateShiftPotential(potential);
    mShiftPotential = int(potential);
}

void FeedbackTrace::UpdateNOS(bool on, float capacity) {
    mTarget->UpdateNOS(on, capacity);
    // The call itself marks the car as having nitrous, even when it is off; without one the line
    // says none.
    mHasNOS = true;
    mNOSOn = on;
    mNOSCapacity = capacity;
}

void FeedbackTrace::UpdateEngineBlown(bool blown) {
    mTarget->UpdateEngineBlown(blown);
    mEngineBlown = blown ? 1 : 0;
}

void FeedbackTrace::UpdateShifting(bool shifting) {
    mTarget->UpdateShifting(shifting);
    mShifting = shifting ? 1 : 0;
}

void FeedbackTrace::EndUpdate() {
    mTarget->EndUpdate();
    char shock[64], slip[64], skid[64], share[64], drift[64], motor[80], nitrous[40], engine[24];
    WheelText(shock, sizeof shock, mShock, mShocks);
    WheelText(slip, sizeof slip, mSlip, mSlips);
    WheelText(skid, sizeof skid, mSkid, mSkids);
    WheelText(share, sizeof share, mLoadShare, mSkids);
    WheelText(drift, sizeof drift, mDrift, mDrifts);
    MotorText(motor, sizeof motor);
    if (mHasNOS) std::snprintf(nitrous, sizeof nitrous, "%d, capacity %.3f", mNOSOn ? 1 : 0, double(mNOSCapacity));
    else std::snprintf(nitrous, sizeof nitrous, "none");
    // Engine damage takes the slot whenever it was reported, even as 0. With neither reported the
    // text is "shifting 0".
    if (mEngineBlown >= 0) std::snprintf(engine, sizeof engine, "engine blown %d", mEngineBlown);
    else std::snprintf(engine, sizeof engine, "shifting %d", mShifting < 0 ? 0 : mShifting);
    OSReport("rumble: player %d at %.3f s: steering %.3f; shock %s; slip %s (threshold %.3f); skid %s (load %s); "
             "drift %s; rpm %.3f, gas %.3f; shift potential %d; nitrous %s; %s; motor: %s\n",
             mPlayer, double(Sim::GetTime()), double(mSteering), shock, slip, double(mSlipThreshold), skid, share,
             drift, double(mRpm), double(mGas), mShiftPotential, nitrous, engine, motor);
}

void FeedbackTrace::ReportCollision(const Sim::Collision::Info& info, bool mine, const UMath::Vector3& impulse) {
    mTarget->ReportCollision(info, mine, impulse);
    char motor[80];
    MotorText(motor, sizeof motor);
    // Left squared, without a root: an impulse of (3, 4, 0) prints as 25.
    const float squared = impulse.x * impulse.x + impulse.y * impulse.y + impulse.z * impulse.z;
    OSReport("rumble: player %d at %.3f s: hit, kind %u, own car %d, impulse %.3f (m/s)^2; motor: %s\n", mPlayer,
             double(Sim::GetTime()), unsigned(info.Type()), mine ? 1 : 0, double(squared), motor);
}
