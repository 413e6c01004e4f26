// The error history of a PID regulator: time steps, integral increments and
// derivatives, each in its own running average, and the last two errors.
#pragma once
#include "foundation/math/average.h"

class PidError {
public:
    PidError(int timeSamples, int integralSamples, int derivativeSamples)
        : mDeltaTime(timeSamples), mIntegral(integralSamples), mDerivative(derivativeSamples) {}

    void Record(float error, float dt, bool noDerivative, bool noIntegral);
    void ResetIntegral(float x);
    void ResetDerivative(float x);
    void Reset(float x);

    const Average& GetDeltaTime() const { return mDeltaTime; }
    const Average& GetIntegral() const { return mIntegral; }
    const Average& GetDerivative() const { return mDerivative; }
    float GetLastError() const { return mLastError; }
    float GetPreviousError() const { return mPreviousError; }

private:
    Average mDeltaTime;
    Average mIntegral;
    Average mDerivative;
    float mLastError = 0.0f;
    float mPreviousError = 0.0f;
};
