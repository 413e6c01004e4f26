// Natural cubic splines over knot tables: the curves of attribute data (torque,
// steering, tyre and camera response). Knots are normalised (x in [0, 1]
// ascending, y scaled to [0, 1]) and carry the actual ranges beside them.
// The caller owns every array; temporaries come from the pooled heap.
#pragma once

namespace Math {

// Fills y2 with the second derivatives. yp1 / ypn are the end slopes; above 999
// means a natural end (every caller passes 1000). Fewer than two knots give flat
// (zero) second derivatives.
void spline(float* x, float* y, int n, float yp1, float ypn, float* y2);

// The actual value at actual position t; clamped to the end values outside
// [xmin, xmax]; the middle of the y range when xmin equals xmax.
float splint(float* x, float* y, float* y2, int n, float t, float xmin, float xmax, float ymin, float ymax);

// (1 - w) A + w B, resampled at nOut knots x = k / nOut.
void blendSplines(float* xA, float* yA, float* y2A, float xminA, float xmaxA, float yminA, float ymaxA, int nA,
                  float* xB, float* yB, float* y2B, float xminB, float xmaxB, float yminB, float ymaxB, int nB, float w,
                  float* xOut, float* yOut, float* y2Out, float& xminOut, float& xmaxOut, float& yminOut,
                  float& ymaxOut, unsigned int nOut);

// The curve plus a linear ramp (actual units) from atStart at x = 0 to atEnd at
// x = 1; the output has n knots. Returns 0, writing nothing, when nOut < n.
int deformSpline(float* x, float* y, float* y2, float xmin, float xmax, float ymin, float ymax, unsigned int n,
                 float atStart, float atEnd, float* xOut, float* yOut, float* y2Out, float& xminOut, float& xmaxOut,
                 float& yminOut, float& ymaxOut, unsigned int nOut);

// The inverse function (axes swapped), n knots. Returns 0 when the curve is not
// monotonic, has no knots or nOut < n (no knots written), else 1.
int invertSpline(float* x, float* y, float* y2, float xmin, float xmax, float ymin, float ymax, unsigned int n,
                 float* xOut, float* yOut, float* y2Out, float& xminOut, float& xmaxOut, float& yminOut,
                 float& ymaxOut, unsigned int nOut);

} // namespace Math
