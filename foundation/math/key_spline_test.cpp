// Key-table cubic splines: evaluation in actual ranges, the degenerate ranges,
// blends, ramps and inverses, and the size checks on outputs.
#include "foundation/math/key_spline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Owns the arrays of one natural spline together with its actual ranges. The fit uses the
// normalised knots alone, so a test may change the ranges afterwards without fitting again.
struct Curve {
    std::vector<float> x, y, y2;
    float xmin = 0, xmax = 1, ymin = 0, ymax = 1;

    // y2 takes its size from the member x, because xs has been moved from by then; this relies on
    // x being declared before y2.
    Curve(std::vector<float> xs, std::vector<float> ys) : x(std::move(xs)), y(std::move(ys)), y2(x.size()) {
        Math::spline(x.data(), y.data(), N(), 1000, 1000, y2.data());
    }
    int N() const { return static_cast<int>(x.size()); }
    float At(float t) { return Math::splint(x.data(), y.data(), y2.data(), N(), t, xmin, xmax, ymin, ymax); }
};

TEST(KeySpline, SplintInActualRanges) {
    Curve c({0, 1}, {0, 1});
    EXPECT_FLOAT_EQ(c.At(0.5f), 0.5f);
    c.xmax = 100;
    c.ymin = 10;
    c.ymax = 20;
    struct Case {
        // 50 is halfway and gives the middle of 10 to 20; 150 and -5 lie outside and clamp; 0 and
        // 100 land on the end knots.
        float t, expect;
    } cases[] = {{50, 15}, {150, 20}, {-5, 10}, {0, 10}, {100, 20}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(c.At(k.t), k.expect) << k.t;
    c.xmin = c.xmax = 7; // an empty x range: the middle of the y range
    EXPECT_FLOAT_EQ(c.At(3), 15.0f);
}

TEST(KeySpline, NaturalSplineInterpolatesItsKnots) {
    // Uneven spacing and a dip at 0.5 give the inner knots real curvature, so passing through them
    // is not just the straight-line case.
    Curve c({0, 0.3f, 0.5f, 1}, {0, 0.6f, 0.2f, 1});
    EXPECT_EQ(c.y2.front(), 0.0f); // natural ends
    EXPECT_EQ(c.y2.back(), 0.0f);
    for (int i = 0; i < c.N(); ++i) EXPECT_NEAR(c.At(c.x[i]), c.y[i], 1e-6f) << i;
    // Between knots the curve is smooth: the two sides of a knot agree.
    EXPECT_NEAR(c.At(0.3f - 1e-4f), c.At(0.3f + 1e-4f), 1e-3f);
    // A given end slope is honoured.
    std::vector<float> x = {0, 0.5f, 1}, y = {0, 0.5f, 1}, y2(3);
    // A slope of 1 is below the natural-end threshold and so takes the given-slope path. It
    // matches the line y = x, which leaves no curvature at any of the three knots.
    Math::spline(x.data(), y.data(), 3, 1.0f, 1.0f, y2.data());
    for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-5f);
}

// Two knots at one position give 0; fewer than two knots give flat second derivatives.
TEST(KeySpline, DegenerateKnots) {
    // The position is inside the x range, so the call gets past the clamps and reaches the
    // zero-width check; dividing by that width would not give a finite value.
    std::vector<float> x = {0, 0}, y = {0.2f, 0.8f}, y2 = {5, 5};
    EXPECT_EQ(Math::splint(x.data(), y.data(), y2.data(), 2, 0.0f, 0, 1, 0, 1), 0.0f);
    // Starts at 9 so that the 0 checked below must have been written by spline.
    std::vector<float> one = {0.5f}, oneY = {0.7f}, oneY2 = {9};
    Math::spline(one.data(), oneY.data(), 1, 1000, 1000, oneY2.data());
    EXPECT_EQ(oneY2[0], 0.0f);
    Math::spline(nullptr, nullptr, 0, 1000, 1000, nullptr); // nothing to read or write
    // The given-slope path would read x[1], so the knot count has to be tested before the slopes.
    Math::spline(one.data(), oneY.data(), 1, 0.5f, 0.5f, oneY2.data()); // not even with given slopes
    EXPECT_EQ(oneY2[0], 0.0f);
    // The x range is not empty here, so it is the knot count that yields the 0.
    EXPECT_EQ(Math::splint(nullptr, nullptr, nullptr, 0, 0.5f, 0, 1, 0, 1), 0.0f);
}

// With the same curve on both sides all positions coincide, and a (1 - w) + a w is a for any
// weight. The samples must therefore lie on the source curve, whichever w is used.
TEST(KeySpline, BlendWithItselfResamples) {
    Curve a({0, 0.5f, 1}, {0, 1, 0.5f});
    a.xmin = 0, a.xmax = 10, a.ymin = 100, a.ymax = 200;
    const unsigned kOut = 8;
    for (float w : {0.0f, 0.3f, 1.0f}) {
        std::vector<float> xo(kOut), yo(kOut), y2o(kOut);
        float xmin, xmax, ymin, ymax;
        Math::blendSplines(a.x.data(), a.y.data(), a.y2.data(), a.xmin, a.xmax, a.ymin, a.ymax, a.N(), a.x.data(),
                           a.y.data(), a.y2.data(), a.xmin, a.xmax, a.ymin, a.ymax, a.N(), w, xo.data(), yo.data(),
                           y2o.data(), xmin, xmax, ymin, ymax, kOut);
        EXPECT_FLOAT_EQ(xmin, 0.0f);
        EXPECT_FLOAT_EQ(xmax, 10.0f);
        for (unsigned k = 0; k < kOut; ++k) {
            EXPECT_FLOAT_EQ(xo[k], k / 8.0f);
            // The output is normalised to its own range, which need not be 100 to 200, so the
            // comparison is made in actual units.
            const float actual = yo[k] * (ymax - ymin) + ymin;
            EXPECT_NEAR(actual, a.At(a.xmax * k / 8.0f), 1e-3f) << w << " " << k;
        }
    }
}

// B has a knot at 0.5 that A lacks, so A is evaluated there by splint while the merge takes the
// shared ends directly.
TEST(KeySpline, BlendTakesTheWeightedRanges) {
    Curve a({0, 1}, {0, 1});
    Curve b({0, 0.5f, 1}, {1, 0, 1});
    b.xmax = 20, b.ymin = 5, b.ymax = 7;
    std::vector<float> xo(4), yo(4), y2o(4);
    float xmin, xmax, ymin, ymax;
    auto blend = [&](float w) {
        Math::blendSplines(a.x.data(), a.y.data(), a.y2.data(), a.xmin, a.xmax, a.ymin, a.ymax, a.N(), b.x.data(),
                           b.y.data(), b.y2.data(), b.xmin, b.xmax, b.ymin, b.ymax, b.N(), w, xo.data(), yo.data(),
                           y2o.data(), xmin, xmax, ymin, ymax, 4);
    };
    blend(0.0f);
    EXPECT_FLOAT_EQ(xmax, 1.0f);
    blend(1.0f);
    EXPECT_FLOAT_EQ(xmax, 20.0f);
    // At w = 1 the values are B's, in actual units: 7 at x = 0.
    EXPECT_NEAR(yo[0] * (ymax - ymin) + ymin, 7.0f, 1e-4f);
    // Halfway between the two range ends: 0.5 x 1 + 0.5 x 20 = 10.5.
    blend(0.5f);
    EXPECT_FLOAT_EQ(xmax, 10.5f);
}

// Two flat zero curves blend to a flat zero curve, not to 0 / 0.
TEST(KeySpline, BlendOfFlatZeroCurvesStaysFinite) {
    Curve a({0, 1}, {0, 0});
    a.ymin = a.ymax = 0;
    a.ymax = 1; // A's range must be non-empty for B's values to be expressed in it
    std::vector<float> xo(3), yo(3), y2o(3);
    float xmin, xmax, ymin, ymax;
    Math::blendSplines(a.x.data(), a.y.data(), a.y2.data(), 0, 1, 0, 1, 2, a.x.data(), a.y.data(), a.y2.data(), 0,
                       1, 0, 1, 2, 0.5f, xo.data(), yo.data(), y2o.data(), xmin, xmax, ymin, ymax, 3);
    // The samples have span 0 and highest value 0, so this takes the branch that writes 0 instead
    // of dividing.
    for (float v : yo) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(ymin, 0.0f);
    EXPECT_EQ(ymax, 0.0f);
}

// A ramp of 0 at both ends must reproduce the curve, second derivatives included, since the same
// knots are fitted again. The second call adds a ramp from 2 to 6 over a y span of 20.
TEST(KeySpline, DeformAddsARamp) {
    Curve c({0, 0.5f, 1}, {0.2f, 0.9f, 0.4f});
    c.ymin = 10, c.ymax = 30;
    std::vector<float> xo(3), yo(3), y2o(3);
    float xmin, xmax, ymin, ymax;
    ASSERT_EQ(Math::deformSpline(c.x.data(), c.y.data(), c.y2.data(), 0, 1, 10, 30, 3, 0, 0, xo.data(), yo.data(),
                                 y2o.data(), xmin, xmax, ymin, ymax, 3),
              1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(yo[i], c.y[i]);
        EXPECT_FLOAT_EQ(y2o[i], c.y2[i]);
    }
    ASSERT_EQ(Math::deformSpline(c.x.data(), c.y.data(), c.y2.data(), 0, 1, 10, 30, 3, 2, 6, xo.data(), yo.data(),
                                 y2o.data(), xmin, xmax, ymin, ymax, 3),
              1);
    EXPECT_FLOAT_EQ(yo[0], 0.2f + 2 / 20.0f);
    // The ramp is 4 at the middle, so the knot becomes 1.1; with the range still 10 to 30 that is
    // 32 in actual units, 4 above the former 28.
    EXPECT_FLOAT_EQ(yo[1], 0.9f + 4 / 20.0f);
    EXPECT_FLOAT_EQ(yo[2], 0.4f + 6 / 20.0f);
    EXPECT_EQ(ymin, 10.0f);
    EXPECT_EQ(ymax, 30.0f);
}

// The output has as many knots as the input: a smaller one is refused untouched.
TEST(KeySpline, DeformRefusesASmallerOutput) {
    Curve c({0, 0.5f, 1}, {0.2f, 0.9f, 0.4f});
    // The -1 fill shows whether a refused call wrote to the knots or the ranges.
    std::vector<float> xo = {-1, -1}, yo = {-1, -1}, y2o = {-1, -1};
    float xmin = -1, xmax = -1, ymin = -1, ymax = -1;
    EXPECT_EQ(Math::deformSpline(c.x.data(), c.y.data(), c.y2.data(), 0, 1, 0, 1, 3, 1, 1, xo.data(), yo.data(),
                                 y2o.data(), xmin, xmax, ymin, ymax, 2),
              0);
    EXPECT_EQ(xo[0], -1.0f);
    EXPECT_EQ(yo[1], -1.0f);
    EXPECT_EQ(xmin, -1.0f);
}

// Rising and falling curves must both come out with ascending x. The rows with result 0 have equal
// first values or a change of direction; the two-knot and one-knot rows take their own paths in
// invertSpline.
TEST(KeySpline, InvertRisingFallingAndFlat) {
    struct Case {
        std::vector<float> x, y;
        int result;
        std::vector<float> xOut, yOut;
    } cases[] = {
        {{0, 0.5f, 1}, {0.1f, 0.4f, 0.9f}, 1, {0.1f, 0.4f, 0.9f}, {0, 0.5f, 1}},
        {{0, 0.5f, 1}, {0.9f, 0.4f, 0.1f}, 1, {0.1f, 0.4f, 0.9f}, {1, 0.5f, 0}},
        {{0, 0.5f, 1}, {0.5f, 0.5f, 0.7f}, 0, {}, {}},
        {{0, 0.5f, 1}, {0.1f, 0.6f, 0.4f}, 0, {}, {}}, // rises, then falls
        {{0, 1}, {0.8f, 0.3f}, 1, {0.3f, 0.8f}, {1, 0}},
        {{0.25f}, {0.75f}, 1, {0.75f}, {0.25f}},
    };
    for (const Case& c : cases) {
        const unsigned n = static_cast<unsigned>(c.x.size());
        std::vector<float> x = c.x, y = c.y, y2(n), xo(n, -1), yo(n, -1), y2o(n, -1);
        float xmin, xmax, ymin, ymax;
        // Four different range values make a mix-up visible: x range 1 to 2 and y range 3 to 4
        // must come back swapped.
        EXPECT_EQ(Math::invertSpline(x.data(), y.data(), y2.data(), 1, 2, 3, 4, n, xo.data(), yo.data(), y2o.data(),
                                     xmin, xmax, ymin, ymax, n),
                  c.result)
            << n << " knots from " << c.y[0];
        // A refused curve has no expected knots to compare.
        if (!c.result) continue;
        EXPECT_EQ(xmin, 3.0f);
        EXPECT_EQ(xmax, 4.0f);
        EXPECT_EQ(ymin, 1.0f);
        EXPECT_EQ(ymax, 2.0f);
        for (unsigned i = 0; i < n; ++i) {
            EXPECT_EQ(xo[i], c.xOut[i]) << i;
            EXPECT_EQ(yo[i], c.yOut[i]) << i;
        }
    }
}

TEST(KeySpline, InvertRefusesASmallerOutput) {
    std::vector<float> x = {0, 0.5f, 1}, y = {0.1f, 0.4f, 0.9f}, y2(3), xo(2, -1), yo(2, -1), y2o(2, -1);
    float xmin = -1, xmax = -1, ymin = -1, ymax = -1;
    // Three knots do not fit an output of two. This refusal comes before the ranges are written,
    // so xmin keeps its -1, unlike after a refusal for a curve that is not monotonic.
    EXPECT_EQ(Math::invertSpline(x.data(), y.data(), y2.data(), 0, 1, 0, 1, 3, xo.data(), yo.data(), y2o.data(), xmin,
                                 xmax, ymin, ymax, 2),
              0);
    EXPECT_EQ(xo[0], -1.0f);
    EXPECT_EQ(xmin, -1.0f);
}

} // namespace
