// Cubic seek channels and their per-frame advance.
#include "foundation/math/cubic_seek.h"

#include "foundation/math/bmath.h"

tCubic1D::tCubic1D(short mode_, float duration_)
    : val(0.0f), dval(0.0f), valDesired(0.0f), dvalDesired(0.0f), a3(0.0f), a2(0.0f), a1(0.0f), a0(0.0f), time(0.0f),
      duration(duration_), state(kIdle), mode(mode_) {}

void tCubic1D::SetValDesired(float v) {
    valDesired = v;
    if (v != val) state = kNewTarget;
}

void tCubic1D::Snap() {
    val = valDesired;
    dval = dvalDesired;
    state = kIdle;
}

// Solves for the curve with value p and rate r at s = 0, and q and e at s = 1. From rest at 0 to
// rest at 10 this gives a2 = 30 and a3 = -20, so s = 0.25 yields 1.5625.
void tCubic1D::MakeCoeffs() {
    const float p = val, r = dval, q = valDesired, e = dvalDesired;
    a0 = p;
    a1 = r;
    a2 = 3.0f * (q - p) - 2.0f * r - e;
    a3 = (r + e) - 2.0f * (q - p);
}

float tCubic1D::GetDerivative(float t) const { return GetdVal(t / duration) / duration; }

float tCubic1D::GetSecondDerivative(float t) const {
    return (6.0f * a3 * (t / duration) + 2.0f * a2) / (duration * duration);
}

void tCubic1D::ClampDerivative(float max) {
    const float d = GetDerivative(duration);
    if (bAbs(d) > max) dvalDesired = duration * max * (d < 0.0f ? -1.0f : 1.0f);
}

// The second derivative is linear in s, so limiting its two ends limits the whole move. a0 and a1
// stay, which keeps the start, but the end may miss valDesired: from 0 to 10 in duration 1 with
// max 20, the ends go from +-60 to +-20 and the curve stops near 3.33.
void tCubic1D::ClampSecondDerivative(float max) {
    float g0 = GetSecondDerivative(0.0f);
    float g1 = GetSecondDerivative(duration);
    if (!(bAbs(g0) > max || bAbs(g1) > max)) return;
    if (bAbs(g0) > max) g0 = g0 < 0.0f ? -max : max;
    if (bAbs(g1) > max) g1 = g1 < 0.0f ? -max : max;
    const float d2 = duration * duration;
    const float G0 = g0 * d2;
    const float G1 = g1 * d2;
    a2 = 0.5f * G0;
    a3 = (G1 - G0) / 6.0f;
}

void cPoint::Update(float dt) {
    if (mUpdateCallback) mUpdateCallback(dt);
}

float cPoint::SplineSeek(tCubic1D* c, float dt, float maxRate, float maxAccel) {
    if (c->state != tCubic1D::kMoving && c->state != tCubic1D::kNewTarget) return dt;
    if (c->state == tCubic1D::kNewTarget) {
        c->time = 0.0f;
        // In any other mode the state stays kNewTarget, so the next call plans again from the
        // current val and dval.
        if (c->mode == 0) c->state = tCubic1D::kMoving;
        // Goes before MakeCoeffs, which reads the dvalDesired set here; the acceleration clamp
        // goes after it because it rewrites a2 and a3.
        if (maxRate > 0.0f) c->ClampDerivative(maxRate);
        c->MakeCoeffs();
        if (maxAccel > 0.0f) c->ClampSecondDerivative(maxAccel);
    }
    c->time += dt / c->duration;
    if (c->time > 1.0f) {
        c->time = 1.0f;
        // Snap turns the channel idle; the val and dval it sets are then replaced below by the
        // curve's own at s = 1.
        c->Snap();
    }
    c->val = c->GetVal(c->time);
    c->dval = c->GetdVal(c->time);
    return c->dval;
}

void cPoint::SplineSeek(tCubic2D* c, float dt) {
    SplineSeek(&c->x, dt, 0.0f, 0.0f);
    SplineSeek(&c->y, dt, 0.0f, 0.0f);
}
