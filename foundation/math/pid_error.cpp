// PID error tracking.
#include "foundation/math/pid_error.h"

// Turns each error and time step into a trapezoid increment and a slope, kept in separate running
// averages. The resets clear the integral and derivative averages but not the time steps.
void PidError::Record(float error, float dt, bool noDerivative, bool noIntegral) {
    // Shifted before mLastError is overwritten, as d needs both. Errors 2 then 3 over 0.25 add
    // 0.25 * (2 + 0.5) = 0.625.
    mPreviousError = mLastError;
    mLastError = error;
    const float d = error - mPreviousError;
    const float increment = noIntegral ? 0.0f : dt * (mPreviousError + 0.5f * d);
    const float derivative = noDerivative ? 0.0f : d / dt;
    mDeltaTime.Record(dt);
    mIntegral.Record(increment);
    mDerivative.Record(derivative);
}

void PidError::ResetIntegral(float x) {
    mPreviousError = x;
    mLastError = 0.0f;
    mIntegral.Reset(x);
}

void PidError::ResetDerivative(float x) {
    mPreviousError = x;
    mLastError = 0.0f;
    mDerivative.Reset(x);
}

void PidError::Reset(float x) {
    ResetIntegral(x);
    ResetDerivative(x);
}
