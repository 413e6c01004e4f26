// Natural cubic spline construction and evaluation, and the curves made from
// curves: blends, ramps and inverses.
#include "foundation/math/key_spline.h"

#include "foundation/memory/heap.h"

namespace Math {

namespace {

// Above the 999 threshold in spline, so it selects the natural end, where the second derivative is
// 0.
constexpr float kNaturalEnd = 1000.0f;

float* TempFloats(int n) { return static_cast<float*>(bMalloc(n * static_cast<int>(sizeof(float)), 0)); }

} // namespace

// Solves the tridiagonal system for the second derivatives in two passes. The forward pass keeps
// its elimination factors in y2 and the right-hand sides in u; the backward pass turns y2 into the
// result. Interior knots need strictly ascending x, since the knot distances are divisors. For
// knots (0, 0), (0.5, 1), (1, 0) with natural ends, sig = 0.5 and p = 2 give u[1] = -12, and y2
// ends as 0, -12, 0.
void spline(float* x, float* y, int n, float yp1, float ypn, float* y2) {
    // Without two knots there is no interval: a flat curve, rather than slopes
    // from knots that do not exist.
    if (n < 2) {
        // With n of 0 or below no array is touched, so null pointers are fine; the return also
        // comes before u is allocated.
        if (n == 1) y2[0] = 0.0f;
        return;
    }
    float* u = TempFloats(n);
    if (yp1 > 999.0f) {
        y2[0] = u[0] = 0.0f;
    } else {
        // First row of the system for a given end slope, already divided by its diagonal; the last
        // row is set up the same way below.
        y2[0] = -0.5f;
        u[0] = (3.0f / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    for (int i = 1; i < n - 1; ++i) {
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    float qn;
    float un;
    if (ypn > 999.0f) {
        qn = un = 0.0f;
    } else {
        qn = 0.5f;
        un = (3.0f / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
    // Must run downwards: y2[k] needs the finished y2[k + 1], while y2[k] itself still holds the
    // factor from the forward pass.
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
    bFree(u);
}

float splint(float* x, float* y, float* y2, int n, float t, float xmin, float xmax, float ymin, float ymax) {
    // Tested first because the division for u needs a non-empty x range; the result then depends
    // on neither t nor the knots.
    if (xmin == xmax) return 0.5f * (ymin + ymax);
    if (n <= 0) return 0.0f; // no knot to read
    const float range = ymax - ymin;
    if (t > xmax) return y[n - 1] * range + ymin;
    if (t < xmin) return y[0] * range + ymin;
    // The knots are normalised, so t is brought to their scale and the result is scaled back at
    // the end. With x range 0 to 100 and y range 10 to 20, t = 50 gives u = 0.5, and v = 0.5
    // returns 15.
    const float u = (t - xmin) / (xmax - xmin);
    int lo = 0;
    int hi = n - 1;
    // Bisects to neighbouring knots with x[lo] <= u < x[hi]. A u equal to the last knot leaves hi
    // there, which gives b = 1 and so that knot's value.
    while (hi - lo > 1) {
        const int k = (hi + lo) >> 1;
        if (x[k] > u) {
            hi = k;
        } else {
            lo = k;
        }
    }
    const float h = x[hi] - x[lo];
    // Two knots at one x, or a single knot (lo == hi), have no width to divide by.
    if (h == 0.0f) return 0.0f;
    const float a = (x[hi] - u) / h;
    const float b = (u - x[lo]) / h;
    // Linear interpolation plus a cubic correction. The correction is 0 where a or b is 1, so the
    // curve passes through its knots whatever y2 holds.
    const float v = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
    return v * range + ymin;
}

// Works in four stages: B's values are rescaled to A's range, the two knot lists are merged into
// one blended curve, that curve is sampled at nOut positions, and the samples are normalised to
// their own range. Values mix at equal normalised x; the actual x ranges are mixed separately.
void blendSplines(float* xA, float* yA, float* y2A, float xminA, float xmaxA, float yminA, float ymaxA, int nA,
                  float* xB, float* yB, float* y2B, float xminB, float xmaxB, float yminB, float ymaxB, int nB, float w,
                  float* xOut, float* yOut, float* y2Out, float& xminOut, float& xmaxOut, float& yminOut,
                  float& ymaxOut, unsigned int nOut) {
    (void)y2B; // B is re-expressed in A's value range and gets new second derivatives
    const int nb = nB > 0 ? nB : 0;
    const int na = nA > 0 ? nA : 0;
    // At least one float is requested, so an empty curve does not ask for a zero-sized block.
    float* yBInA = TempFloats(nb > 0 ? nb : 1);
    float* y2BInA = TempFloats(nb > 0 ? nb : 1);
    // Needs ymaxA != yminA. Results may leave [0, 1]: with A spanning 0 to 1 and B 5 to 7, a B
    // value of 1 becomes 7.
    for (int i = 0; i < nb; ++i) yBInA[i] = ((ymaxB - yminB) * yB[i] + yminB - yminA) / (ymaxA - yminA);
    spline(xB, yBInA, nb, kNaturalEnd, kNaturalEnd, y2BInA);

    // Enough for the case where no positions coincide; shared knots are merged and leave room
    // over.
    const int capacity = na + nb > 0 ? na + nb : 1;
    float* mx = TempFloats(capacity);
    float* my = TempFloats(capacity);
    float* my2 = TempFloats(capacity);
    int m = 0;
    int i = 0;
    int j = 0;
    while (i < na && j < nb) {
        float x;
        float a;
        float b;
        // A shared position advances both lists and yields one knot. Two knots at the same x would
        // make spline divide by zero.
        if (xA[i] == xB[j]) {
            x = xA[i];
            a = yA[i++];
            b = yBInA[j++];
        } else if (xA[i] < xB[j]) {
            x = xA[i];
            a = yA[i++];
            // Unit ranges make splint return the value unscaled, in the same normalised scale as
            // the knots of A.
            b = splint(xB, yBInA, y2BInA, nb, x, 0.0f, 1.0f, 0.0f, 1.0f);
        } else {
            x = xB[j];
            a = splint(xA, yA, y2A, na, x, 0.0f, 1.0f, 0.0f, 1.0f);
            b = yBInA[j++];
        }
        mx[m] = x;
        my[m] = a * (1.0f - w) + b * w;
        ++m;
    }
    spline(mx, my, m, kNaturalEnd, kNaturalEnd, my2);

    float lowest = 1.0e12f;
    float highest = -1.0e12f;
    for (unsigned int k = 0; k < nOut; ++k) {
        const float x = static_cast<float>(k) / static_cast<float>(nOut);
        // A's y range turns the result into actual units, so lowest and highest become the actual
        // range of the output.
        const float v = splint(mx, my, my2, m, x, 0.0f, 1.0f, yminA, ymaxA);
        xOut[k] = x;
        yOut[k] = v;
        if (v < lowest) lowest = v;
        if (v > highest) highest = v;
    }
    yminOut = lowest;
    ymaxOut = highest;
    const float span = highest - lowest;
    for (unsigned int k = 0; k < nOut; ++k) {
        if (span != 0.0f) {
            yOut[k] = (yOut[k] - lowest) / span;
        } else {
            // A flat result: divided by its value, or 0 for a flat zero (not 0 / 0).
            yOut[k] = highest != 0.0f ? yOut[k] / highest : 0.0f;
        }
    }
    xminOut = xminA * (1.0f - w) + xminB * w;
    xmaxOut = xmaxA * (1.0f - w) + xmaxB * w;
    spline(xOut, yOut, static_cast<int>(nOut), kNaturalEnd, kNaturalEnd, y2Out);
    bFree(my2);
    bFree(my);
    bFree(mx);
    bFree(y2BInA);
    bFree(yBInA);
}

// Adds the ramp to the knot values and refits. The ramp is in actual units and is divided by the y
// span first: with span 20, atStart 2 and atEnd 6, the knot at x = 0.5 gains 4 / 20 = 0.2. The y
// range is passed on unchanged, so output values may leave [0, 1]. Entries beyond n are not
// written.
int deformSpline(float* x, float* y, float* y2, float xmin, float xmax, float ymin, float ymax, unsigned int n,
                 float atStart, float atEnd, float* xOut, float* yOut, float* y2Out, float& xminOut, float& xmaxOut,
                 float& yminOut, float& ymaxOut, unsigned int nOut) {
    (void)y2;
    // The output has as many knots as the input: a smaller output cannot hold them.
    if (nOut < n) return 0;
    float s = ymax - ymin;
    if (s == 0.0f) s = ymax;
    for (unsigned int i = 0; i < n; ++i) {
        xOut[i] = x[i];
        yOut[i] = y[i] + (atStart * (1.0f - x[i]) + atEnd * x[i]) / s;
    }
    xminOut = xmin;
    xmaxOut = xmax;
    yminOut = ymin;
    ymaxOut = ymax;
    spline(xOut, yOut, static_cast<int>(n), kNaturalEnd, kNaturalEnd, y2Out);
    return 1;
}

int invertSpline(float* x, float* y, float* y2, float xmin, float xmax, float ymin, float ymax, unsigned int n,
                 float* xOut, float* yOut, float* y2Out, float& xminOut, float& xmaxOut, float& yminOut,
                 float& ymaxOut, unsigned int nOut) {
    (void)y2;
    if (nOut < n || n == 0) return 0;
    // Written ahead of the monotonic checks, so a curve refused there has still set the four
    // ranges; the size check above leaves them alone.
    xminOut = ymin;
    xmaxOut = ymax;
    yminOut = xmin;
    ymaxOut = xmax;
    if (n == 1) {
        xOut[0] = y[0];
        yOut[0] = x[0];
        y2Out[0] = 0.0f;
        return 1;
    }
    if (n == 2) {
        // Two knots need no monotonic check, just the order that makes xOut ascend.
        const int first = y[0] <= y[1] ? 0 : 1;
        xOut[0] = y[first];
        yOut[0] = x[first];
        xOut[1] = y[1 - first];
        yOut[1] = x[1 - first];
    } else if (y[0] < y[1]) {
        for (unsigned int i = 1; i < n; ++i)
            if (y[i] < y[i - 1]) return 0;
        for (unsigned int i = 0; i < n; ++i) {
            xOut[i] = y[i];
            yOut[i] = x[i];
        }
    } else if (y[0] > y[1]) {
        for (unsigned int i = 0; i + 1 < n; ++i)
            if (y[i + 1] > y[i]) return 0;
        // A falling curve is read backwards so that xOut ascends, as spline and splint need: y of
        // 0.9, 0.4, 0.1 becomes x of 0.1, 0.4, 0.9.
        for (unsigned int i = 0; i < n; ++i) {
            xOut[i] = y[n - 1 - i];
            yOut[i] = x[n - 1 - i];
        }
    } else {
        // The first two values are equal (or NaN), so there is no direction to follow, as with
        // 0.5, 0.5, 0.7.
        return 0;
    }
    spline(xOut, yOut, static_cast<int>(n), kNaturalEnd, kNaturalEnd, y2Out);
    return 1;
}

} // namespace Math
