// The self-tuning regulators: which gain a slice adapts, the threshold that
// holds a gain, a zero sensitivity, the gain bounds, the error-rate step
// floor, and the simple regulator's terms.
#include "ai/control/adaptive_pid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float gNow = 0.0f;
float Now() { return gNow; }

class AdaptivePID : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = AdaptivePIDControllerBase::sWorldSeconds;
        AdaptivePIDControllerBase::sWorldSeconds = &Now;
        gNow = 0.0f;
    }
    void TearDown() override { AdaptivePIDControllerBase::sWorldSeconds = mSaved; }
    float (*mSaved)() = nullptr;
};

TEST_F(AdaptivePID, TheAdaptedTermChangesExactlyAtASliceMultiple) {
    AdaptivePIDControllerComplicated c(ADAPT_GRADIENT, 0.1f);
    c.SetAdaptationSlice(0.25f);
    const struct {
        float t;
        int term;
    } cases[] = {{0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.4999f, 1}, {0.5f, 2}, {0.75f, 0}, {1.0f, 1}, {7.5f, 0}};
    for (const auto& k : cases) EXPECT_EQ(c.AdaptedTerm(k.t), k.term) << k.t;

    // Only the slice's gain moves: every term is large, the error rate is not.
    for (int t = 0; t < 3; ++t) {
        c.SetTerm(ePIDTerm(t), 5.0f);
        c.SetCoefficient(ePIDTerm(t), 0.5f);
        c.SetLearningRate(ePIDTerm(t), 0.1f);
    }
    gNow = 0.26f; // the I slice
    c.Update(0.0f, 1.0f, 0.1f, 0.0f); // a first error: its rate gives the sensitivity a sign
    c.Update(0.0f, 2.0f, 0.1f, 0.0f);
    EXPECT_EQ(c.GetCoefficient(PID_P), 0.5f);
    EXPECT_NE(c.GetCoefficient(PID_I), 0.5f);
    EXPECT_EQ(c.GetCoefficient(PID_D), 0.5f);
    EXPECT_EQ(c.GetCoefficientRateWindow(PID_P).GetAverage(), 0.0f);
}

TEST_F(AdaptivePID, ATermBelowItsThresholdNeverAdapts) {
    AdaptivePIDControllerComplicated c(ADAPT_GRADIENT, 0.1f);
    c.SetCoefficient(PID_P, 0.5f);
    c.SetLearningRate(PID_P, 1.0f);
    c.SetTerm(PID_P, 0.0099f); // threshold 0.01
    for (int i = 0; i < 50; ++i) {
        gNow = 0.01f * float(i % 10); // inside the P slice (0.2 s)
        c.Update(0.0f, float(i), 0.1f, 1.0f);
    }
    EXPECT_EQ(c.GetCoefficient(PID_P), 0.5f);
    c.SetTerm(PID_P, -0.01f); // at the threshold it does
    c.Update(0.0f, 100.0f, 0.1f, 1.0f);
    EXPECT_NE(c.GetCoefficient(PID_P), 0.5f);
}

TEST_F(AdaptivePID, ZeroSensitivityLeavesTheFirstThreeRulesUnchanged) {
    for (eAdaptationRule rule : {ADAPT_GRADIENT, ADAPT_NORMALISED_GRADIENT, ADAPT_SIGN_ERROR}) {
        AdaptivePIDControllerComplicated c(rule, 0.1f);
        c.SetTerm(PID_P, 1.0f);
        c.SetCoefficient(PID_P, 0.3f);
        c.SetLearningRate(PID_P, 1.0f);
        // No gain change yet and no error rate: sensitivity exactly 0.
        EXPECT_EQ(c.GetSensitivityDerivative(0.0f), 0.0f);
        EXPECT_EQ(c.GetNewCoefficientDerivative(PID_P, 50.0f, 2.0f), 0.0f) << rule;
        c.Update(0.0f, 0.0f, 0.1f, 2.0f); // error 0, rate 0
        EXPECT_EQ(c.GetCoefficient(PID_P), 0.3f) << rule;
    }
    // The sign-of-sensitivity rules and the desired-value rule do move it.
    AdaptivePIDControllerComplicated d(ADAPT_DESIRED, 0.1f);
    EXPECT_FLOAT_EQ(d.GetNewCoefficientDerivative(PID_P, 2.0f, 3.0f), 2.0f * (-0.00005f * 3.0f));
    // Sensitivity from the windows: within ±0.001 of no error rate gives 0, beyond it a sign.
    EXPECT_EQ(d.GetSensitivityDerivative(1e-10f), 0.0f);
}

TEST_F(AdaptivePID, GainsNeverLeaveTheirBounds) {
    for (float lr : {1e3f, -1e3f}) {
        AdaptivePIDControllerComplicated c(ADAPT_SIGN_SIGN, 0.1f);
        for (int t = 0; t < 3; ++t) {
            c.SetTerm(ePIDTerm(t), 10.0f);
            c.SetLearningRate(ePIDTerm(t), lr);
            c.SetCoefficientBounds(ePIDTerm(t), -0.4f, 0.2f);
        }
        for (int i = 0; i < 300; ++i) {
            gNow = 0.05f * float(i);
            c.Update(0.0f, std::sin(float(i)) * 50.0f, 0.1f, 1.0f);
            for (int t = 0; t < 3; ++t) {
                ASSERT_GE(c.GetCoefficient(ePIDTerm(t)), -0.4f);
                ASSERT_LE(c.GetCoefficient(ePIDTerm(t)), 0.2f);
            }
        }
        EXPECT_TRUE(c.GetCoefficient(PID_P) == -0.4f || c.GetCoefficient(PID_P) == 0.2f);
    }
}

TEST_F(AdaptivePID, AStepBelowAMillisecondCountsAsOneInTheErrorRate) {
    for (float dt : {0.0f, 0.0005f, 0.001f, 0.002f}) {
        AdaptivePIDControllerComplicated c(ADAPT_GRADIENT, 0.1f);
        c.Update(0.0f, 0.0f, dt, 0.0f);
        c.Update(0.0f, 1.0f, dt, 0.0f); // the error steps by 1
        EXPECT_EQ(c.GetLastAdaptationError(), 1.0f);
        const float step = dt < 0.001f ? 0.001f : dt;
        EXPECT_FLOAT_EQ(c.GetErrorRateWindow().GetLastRecordedValue(), 1.0f / step) << dt;
    }
}

TEST_F(AdaptivePID, TheSimpleRegulatorsTermsAndOutput) {
    AdaptivePIDControllerSimple c(ADAPT_GRADIENT, 0.1f, 4, 4);
    for (int t = 0; t < 3; ++t) {
        c.SetCoefficientBounds(ePIDTerm(t), -10.0f, 10.0f);
        c.SetLearningRate(ePIDTerm(t), 0.0f); // the gains stay as set
    }
    c.SetCoefficient(PID_P, -1.0f);
    c.SetCoefficient(PID_I, 0.5f);
    c.SetCoefficient(PID_D, 0.25f);
    c.Update(10.0f, 12.0f, 0.0f, 0.1f, RECORD_ALL); // error 2 from 0
    EXPECT_FLOAT_EQ(c.GetTerm(PID_P), 2.0f);
    EXPECT_FLOAT_EQ(c.GetTerm(PID_D), 20.0f); // (2 - 0) / 0.1, the one sample held
    // Integral: 0.1 (0 + 0.5 * 2) = 0.1, one sample, over 30 x 0.1 s.
    EXPECT_FLOAT_EQ(c.GetTerm(PID_I), 0.1f / 3.0f);
    EXPECT_FLOAT_EQ(c.GetOutput(), -2.0f + 0.5f * (0.1f / 3.0f) + 0.25f * 20.0f);
    // Skipping the derivative records a 0 in its place.
    c.Update(10.0f, 20.0f, 0.0f, 0.1f, RECORD_NO_DERIVATIVE);
    EXPECT_FLOAT_EQ(c.GetTerm(PID_D), 10.0f); // mean of 20 and 0
    EXPECT_FLOAT_EQ(c.GetError().GetDerivative().GetLastRecordedValue(), 0.0f);
    // Term limits clamp before the gains weigh them.
    c.SetTermLimits(PID_P, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.GetOutput(), -1.0f + 0.5f * c.GetTerm(PID_I) + 0.25f * c.GetTerm(PID_D));
}

} // namespace
