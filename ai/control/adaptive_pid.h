// PID regulators whose three gains tune themselves while they run: every
// adaptation slice one gain (P, I, D in turn) is nudged so that the measured
// behaviour follows a model. The AI's speed control and the ghost car use them.
#pragma once
#include "foundation/math/average.h"
#include "foundation/math/pid_error.h"

#include <cstddef>

enum ePIDTerm { PID_P = 0, PID_I = 1, PID_D = 2 };

// How a gain's rate of change is formed from the term's learning rate lr, the
// adaptation error e, the term's sensitivity s and the desired value x.
enum eAdaptationRule {
    ADAPT_GRADIENT = 0,            // s (-lr e)
    ADAPT_NORMALISED_GRADIENT = 1, // s (-lr e) / (s^2 + normaliser)
    ADAPT_SIGN_ERROR = 2,          // s (-lr sign e)
    ADAPT_SIGN_SENSITIVITY = 3,    // (-lr e) sign s
    ADAPT_SIGN_SIGN = 4,           // (-lr sign e) sign s
    ADAPT_DESIRED = 5,             // e (-lr x)
};

// What the error tracker records on an update.
enum eRecordingInstruction {
    RECORD_ALL = 0,
    RECORD_NO_DERIVATIVE = 1, // a 0 stands in for the derivative sample
    RECORD_NO_INTEGRAL = 2,
    RECORD_NEITHER = 3,
};

class AdaptivePIDControllerBase {
public:
    static constexpr float kWindowRate = 45.0f; // samples per second of the rate windows

    AdaptivePIDControllerBase(eAdaptationRule rule, float timeWindow);
    virtual ~AdaptivePIDControllerBase() {}
    AdaptivePIDControllerBase(const AdaptivePIDControllerBase&) = delete;
    AdaptivePIDControllerBase& operator=(const AdaptivePIDControllerBase&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    virtual float GetTerm(ePIDTerm term) const = 0;

    // Each term clamped to its limits, weighted by its gain.
    float GetOutput() const;
    // One adaptation step at the current world time: the gain of this slice's
    // term moves (within its bounds) unless the term is below its threshold.
    void UpdateBase(float e, float dt, float x);
    float GetNewCoefficientDerivative(ePIDTerm term, float e, float x) const;
    float GetSensitivityDerivative(float coefficientRate) const;
    static float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
    // The term adapted at world time t (seconds): one per slice, in turn.
    int AdaptedTerm(float t) const;

    // Tuning, set by the owners after construction (and at any time).
    void SetAdaptationSlice(float seconds) { mSlice = seconds; }
    float GetAdaptationSlice() const { return mSlice; }
    void SetTermLimits(ePIDTerm t, float lo, float hi) { mTermLimits[t][0] = lo, mTermLimits[t][1] = hi; }
    void SetCoefficientBounds(ePIDTerm t, float lo, float hi) { mBounds[t][0] = lo, mBounds[t][1] = hi; }
    float GetCoefficientMin(ePIDTerm t) const { return mBounds[t][0]; }
    float GetCoefficientMax(ePIDTerm t) const { return mBounds[t][1]; }
    void SetThreshold(ePIDTerm t, float v) { mThresholds[t] = v; }
    float GetThreshold(ePIDTerm t) const { return mThresholds[t]; }
    void SetLearningRate(ePIDTerm t, float v) { mLearningRates[t] = v; }
    float GetLearningRate(ePIDTerm t) const { return mLearningRates[t]; }
    void SetCoefficient(ePIDTerm t, float v) { mCoefficients[t] = v; }
    float GetCoefficient(ePIDTerm t) const { return mCoefficients[t]; }
    eAdaptationRule GetRule() const { return mRule; }
    float GetLastAdaptationError() const { return mLastError; }
    const AverageWindow& GetCoefficientRateWindow(ePIDTerm t) const { return mRates[t]; }
    const AverageWindow& GetErrorRateWindow() const { return mErrorRate; }

    // The world time in seconds, as the world timer counts it (1/4000 s
    // ticks of the simulation time); tests replace it.
    static float (*sWorldSeconds)();

private:
    float mTermLimits[3][2];
    eAdaptationRule mRule;
    float mSlice = 0.2f; // s
    float mBounds[3][2];
    float mThresholds[3];
    float mLearningRates[3];
    float mNormaliser = 1.0f;
    float mCoefficients[3] = {0.0f, 0.0f, 0.0f};
    AverageWindow mRates[3]; // each gain's recent rate of change
    float mLastError = 0.0f;
    AverageWindow mErrorRate; // the adaptation error's rate of change
};

// Keeps its own error history: P the latest error, I the scaled integral, D
// the mean derivative.
class AdaptivePIDControllerSimple : public AdaptivePIDControllerBase {
public:
    static constexpr float kIntegralScale = 30.0f;

    // integralSamples: the time and integral windows; derivativeSamples: the derivative window.
    AdaptivePIDControllerSimple(eAdaptationRule rule, float timeWindow, int integralSamples, int derivativeSamples)
        : AdaptivePIDControllerBase(rule, timeWindow),
          mError(integralSamples, integralSamples, derivativeSamples) {}

    float GetTerm(ePIDTerm term) const override;
    // The error is measured - desired; the gains adapt to the gap between its
    // rate of change (D) and the rate the model asks for.
    void Update(float desired, float measured, float model, float dt, eRecordingInstruction instruction);
    const PidError& GetError() const { return mError; }
    PidError& GetError() { return mError; }

private:
    PidError mError;
};

// Its owner writes the three terms directly.
class AdaptivePIDControllerComplicated : public AdaptivePIDControllerBase {
public:
    AdaptivePIDControllerComplicated(eAdaptationRule rule, float timeWindow)
        : AdaptivePIDControllerBase(rule, timeWindow) {}

    float GetTerm(ePIDTerm term) const override { return mTerms[term]; }
    void SetTerm(ePIDTerm term, float value) { mTerms[term] = value; }
    // x: the rule-5 input.
    void Update(float desired, float measured, float dt, float x) { UpdateBase(measured - desired, dt, x); }

private:
    float mTerms[3] = {0.0f, 0.0f, 0.0f};
};

// The scaled integral of an error tracker: (sum x count) / (scale x time
// sum); 0 while the integral window is empty or no time has been recorded.
float PidIntegralTerm(const PidError& error, float scale);
