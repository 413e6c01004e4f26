// Smooth seeking of a value towards a target over a fixed duration along a
// cubic (Hermite) curve matching value and rate at both ends: tCubic1D is one
// channel, tCubic2D two, cPoint advances them each frame.
#pragma once
#include "foundation/math/bvector.h"

struct tCubic1D {
    enum State : short { kIdle = 0, kMoving = 1, kNewTarget = 2 };

    float val;
    float dval; // per unit of normalised time
    float valDesired;
    float dvalDesired;
    float a3, a2, a1, a0; // val(s) = a3 s^3 + a2 s^2 + a1 s + a0, s in [0, 1]
    float time;     // normalised time s
    float duration; // elapsed time that s = 1 stands for
    short state;
    short mode; // 0 plans once per target; any other value re-plans on every step

    tCubic1D(short mode, float duration);

    void SetValDesired(float v); // a new target (state 2) unless it is the current value
    void Snap();
    void MakeCoeffs();
    float GetVal(float s) const { return ((a3 * s + a2) * s + a1) * s + a0; }
    float GetdVal(float s) const { return (3.0f * a3 * s + 2.0f * a2) * s + a1; }
    float GetDerivative(float t) const; // per elapsed time, at elapsed time t
    float GetSecondDerivative(float t) const;
    void ClampDerivative(float max);
    void ClampSecondDerivative(float max);
};

struct tCubic2D {
    tCubic1D x;
    tCubic1D y;

    tCubic2D(short mode, float duration) : x(mode, duration), y(mode, duration) {}
    void SetValDesired(bVector2* v) {
        x.SetValDesired(v->x);
        y.SetValDesired(v->y);
    }
    void GetVal(bVector2* out) const { *out = bVector2(x.val, y.val); }
};

class cPoint {
public:
    typedef void (*UpdateCallback)(float dt);

    cPoint() = default;
    virtual ~cPoint() = default;
    virtual void Update(float dt); // forwards to the callback when one is set

    void SetUpdateCallback(UpdateCallback callback) { mUpdateCallback = callback; }

    // Advances one channel by dt seconds; limits of 0 or below are off. Returns
    // the new rate, or dt unchanged when the channel is idle.
    static float SplineSeek(tCubic1D* c, float dt, float maxRate, float maxAccel);
    static void SplineSeek(tCubic2D* c, float dt); // both channels, no limits

private:
    UpdateCallback mUpdateCallback = nullptr;
};
