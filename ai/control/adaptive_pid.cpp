// The gain adaptation of the self-tuning PID regulators and the terms of the
// one that keeps its own error history.
#include "ai/control/adaptive_pid.h"

#include "foundation/memory/fast_mem.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns an error signal into a weighted sum of three terms and slowly moves one weight at a time.
// UpdateBase reads the time through sWorldSeconds, lets AdaptedTerm choose the gain, asks
// GetNewCoefficientDerivative for its rate, then records that rate and the error's rate in windows
// that feed GetSensitivityDerivative on the next step. The simple regulator records its error
// before it calls UpdateBase, so threshold and terms already include the newest sample. GetOutput
// changes nothing and can be called at any time.
constexpr float kTimerTick = 0.00025f; // s per world-timer tick

float SimWorldSeconds() { return float(int(4000.0f * Sim::GetTime() + 0.5f)) * kTimerTick; }

} // namespace

float (*AdaptivePIDControllerBase::sWorldSeconds)() = &SimWorldSeconds;

// Gains start at zero and move within 0 to 1. SetCoefficient does not clamp, so a gain set outside
// its bounds stays there until its own slice adapts it.
AdaptivePIDControllerBase::AdaptivePIDControllerBase(eAdaptationRule rule, float timeWindow)
    : mRule(rule), mRates{{timeWindow, kWindowRate}, {timeWindow, kWindowRate}, {timeWindow, kWindowRate}},
      mErrorRate(timeWindow, kWindowRate) {
    for (int i = 0; i < 3; ++i) {
        mTermLimits[i][0] = -99999.0f;
        mTermLimits[i][1] = 99999.0f;
        mBounds[i][0] = 0.0f;
        mBounds[i][1] = 1.0f;
        mThresholds[i] = 0.01f;
        mLearningRates[i] = 0.00005f;
    }
}

void* AdaptivePIDControllerBase::operator new(std::size_t size) {
    return gFastMem.Alloc(unsigned(size), "AdaptivePIDController");
}
void AdaptivePIDControllerBase::operator delete(void* p, std::size_t size) {
    gFastMem.Free(p, unsigned(size), "AdaptivePIDController");
}

// Limits apply to the raw term, before the gain: a term of 10 limited to 1 with gain -1
// contributes -1.
float AdaptivePIDControllerBase::GetOutput() const {
    float out = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float term = std::clamp(GetTerm(ePIDTerm(i)), mTermLimits[i][0], mTermLimits[i][1]);
        out += mCoefficients[i] * term;
    }
    return out;
}

int AdaptivePIDControllerBase::AdaptedTerm(float t) const {
    // A slice of no length (or a time before zero) cannot take turns: P alone.
    if (!(mSlice > 0.0f) || !(t >= 0.0f)) return PID_P;
    // With a slice of 0.25 s, t = 0.4999 gives slice 1 (I), 0.5 gives 2 (D) and 0.75 gives 3,
    // which wraps to P.
    const double slices = std::floor(double(t) / double(mSlice));
    return int(std::fmod(slices, 3.0));
}

float AdaptivePIDControllerBase::GetSensitivityDerivative(float r) const {
    const float e = mErrorRate.GetAverage();
    // Error rate over gain rate, so 0.5 over 0.0001 is cut from 5000 to 1000. A gain that has
    // hardly moved leaves only the error rate's sign.
    if (std::fabs(r) > 1e-9f) return std::clamp(e / r, -1000.0f, 1000.0f);
    if (std::fabs(e) <= 0.001f) return 0.0f;
    return e > 0.0f ? 1.0f : -1.0f;
}

float AdaptivePIDControllerBase::GetNewCoefficientDerivative(ePIDTerm term, float e, float x) const {
    const float lr = mLearningRates[term];
    const float s = GetSensitivityDerivative(mRates[term].GetAverage());
    switch (mRule) {
    case ADAPT_GRADIENT: return s * (-lr * e);
    case ADAPT_NORMALISED_GRADIENT: return s * (-lr * e) / (s * s + mNormaliser);
    case ADAPT_SIGN_ERROR: return s * (-lr * Sign(e));
    case ADAPT_SIGN_SENSITIVITY: return (-lr * e) * Sign(s);
    case ADAPT_SIGN_SIGN: return (-lr * Sign(e)) * Sign(s);
    case ADAPT_DESIRED: return e * (-lr * x);
    default: return 0.0f;
    }
}

void AdaptivePIDControllerBase::UpdateBase(float e, float dt, float x) {
    const float t = sWorldSeconds();
    const int adapted = AdaptedTerm(t);
    float rate = 0.0f;
    if (std::fabs(GetTerm(ePIDTerm(adapted))) >= mThresholds[adapted]) {
        rate = GetNewCoefficientDerivative(ePIDTerm(adapted), e, x);
        mCoefficients[adapted] =
            std::clamp(mCoefficients[adapted] + rate * dt, mBounds[adapted][0], mBounds[adapted][1]);
    }
    // Recorded after the rate was formed, so a step never feeds its own sensitivity. Gains out of
    // turn or below threshold record 0, and the rate goes in as computed even when the bounds
    // stopped the gain.
    for (int i = 0; i < 3; ++i) mRates[i].Record(i == adapted ? rate : 0.0f, t);
    mErrorRate.Record((e - mLastError) / std::max(dt, 0.001f), t);
    mLastError = e;
}

float PidIntegralTerm(const PidError& error, float scale) {
    const Average& integral = error.GetIntegral();
    const float time = error.GetDeltaTime().GetSum();
    // No time recorded (paused ticks) gives no integral rate rather than a division by zero.
    if (integral.GetCount() == 0 || !(time != 0.0f)) return 0.0f;
    // With equal counts in both windows this is the integral sum over scale times the mean step:
    // 0.1 from one 0.1 s sample at scale 30 gives 0.1 / 3.
    return integral.GetSum() * float(integral.GetCount()) / (scale * time);
}

float AdaptivePIDControllerSimple::GetTerm(ePIDTerm term) const {
    switch (term) {
    case PID_P: return mError.GetLastError();
    case PID_I: return PidIntegralTerm(mError, kIntegralScale);
    case PID_D: return mError.GetDerivative().GetAverage();
    }
    return 0.0f;
}

void AdaptivePIDControllerSimple::Update(float desired, float measured, float model, float dt,
                                         eRecordingInstruction instruction) {
    const bool noDerivative = instruction == RECORD_NO_DERIVATIVE || instruction == RECORD_NEITHER;
    const bool noIntegral = instruction == RECORD_NO_INTEGRAL || instruction == RECORD_NEITHER;
    mError.Record(measured - desired, dt, noDerivative, noIntegral);
    UpdateBase(GetTerm(PID_D) - model, dt, desired);
}
