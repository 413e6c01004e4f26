// The camera record's noise and projection, and the anchor's update from the
// followed object's matrix.
#include "camera/camera.h"

#include "foundation/math/bmath.h"
#include "render/engine/display.h"
#include "render/shading/render_maths.h"
#include "sim/sim/sim_system.h"

namespace {

// Shakes a camera with repeatable noise, projects points to the screen and tracks the motion of a
// followed object. Integer hashes are interpolated and summed into octaves; ApplyNoise turns two
// sets of them into a shift and three rotations and multiplies these into the caller's matrix. The
// smoothed noise lives in the current key, and the anchor differences its position and speed
// against the last update, so both depend on the calls made before.
constexpr float kNoise2Frequency[3] = {1.0f, 3.2f, 11.17f};
constexpr float kNoise2Amplitude[3] = {1.0f, 0.5f, 0.25f};

// A teleport, not motion: the anchor keeps its velocity over such a jump.
constexpr float kMaxAnchorSpeed = 300.0f;

bVector3 Apply(float (*f)(float), const bVector3& p) { return bVector3(f(p.x), f(p.y), f(p.z)); }

bVector3 Mul(const bVector3& a, const bVector3& b) { return bVector3(a.x * b.x, a.y * b.y, a.z * b.z); }

// Degrees to a 16-bit angle through integer division, as the noise takes them.
u16 NoiseAngle(float degrees) { return static_cast<u16>(bFloatToIntTrunc(65536.0f * degrees) / 360); }

// One noise set: channels 0 and 1 octave noise, channel 2 smoothed three-tone noise.
bVector3 SumNoise(CameraParams::NoiseChannel* set, bVector3& smoothed, float time) {
    bVector3 total(0.0f, 0.0f, 0.0f);
    for (int c = 0; c < 3; ++c) {
        const bVector3 p = bScale(set[c].mFrequency, time);
        bVector3 n;
        if (c < 2) {
            n = Apply(&Noise, p);
        } else {
            // Each call moves the stored value 5% of the way to the new noise, whatever the time
            // between calls: from 0 towards a steady 1 it reads 0.05, then 0.0975.
            smoothed = bAdd(bScale(smoothed, 0.95f), bScale(Apply(&Noise2, p), 0.05f));
            n = smoothed;
        }
        total = bAdd(total, Mul(n, set[c].mAmplitude));
    }
    return total;
}

} // namespace

// Hashes n to a fixed value from -1 to 1; 0 gives about -0.28. The arithmetic is unsigned so that
// its overflow wraps, which signed integers do not guarantee.
float NoiseBase(int n) {
    u32 x = static_cast<u32>(n);
    x = (x << 13) ^ x;
    const u32 r = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(r) / 1073741824.0f;
}

float NoiseInterpolated(float x) {
    // Floor, not truncation, keeps f from 0 up to 1 for negative x too: -0.25 lies three quarters
    // of the way from -1 to 0.
    const float fl = bFloor(x);
    const int i = static_cast<int>(fl);
    const float f = x - fl;
    return (1.0f - f) * NoiseBase(i) + f * NoiseBase(i + 1);
}

float Noise(float x) {
    float sum = 0.0f, weight = 1.0f, scale = 1.0f;
    // The six weights add up to 1.96875, which is the bound of the result.
    for (int j = 0; j < 6; ++j, weight *= 0.5f, scale *= 2.0f) sum += weight * NoiseInterpolated(x * scale);
    return sum;
}

float Noise2(float x) {
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j) sum += kNoise2Amplitude[j] * NoiseInterpolated(x * kNoise2Frequency[j]);
    return sum;
}

// Scales the angle's sine by the field of view, so a zoomed view shakes less. At 60 degrees the
// ratio is 1; at 30 degrees it is about 0.52, and a 10 degree angle becomes about 5.2.
u16 Camera::FovRelativeAngle(u16 angle) const {
    const float s = bSin(angle) * bSin(static_cast<u16>(GetFieldOfView() >> 1)) /
                    bSin(static_cast<u16>(aBaselineFovNoise >> 1));
    return bASin(s);
}

void Camera::ApplyNoise(bMatrix4* matrix, float time, float scale) {
    CameraParams& k = mCurrentKey;
    const bVector3 t = bScale(SumNoise(k.mNoise1, k.mSmoothedNoise1, time), scale);
    const bVector3 r = bScale(SumNoise(k.mNoise2, k.mSmoothedNoise2, time), scale);
    bMatrix4 n;
    eCreateTranslationMatrix(&n, t);
    eRotateX(&n, &n, FovRelativeAngle(NoiseAngle(r.x)));
    eRotateY(&n, &n, FovRelativeAngle(NoiseAngle(r.y)));
    eRotateZ(&n, &n, FovRelativeAngle(NoiseAngle(r.z)));
    // Measures the scaled shift alone; the rotations do not count.
    mNoiseMagnitude = bLength(&t);
    eMulMatrix(matrix, matrix, &n);
}

void Camera::ProjectNormalized(const bVector3* point, bVector2* out) const {
    bVector3 v;
    eMulVector(&v, &GetCameraMatrix(), point);
    // A point in the eye's own plane has no projection, and the divisions below would fail.
    if (v.z == 0.0f) {
        *out = bVector2(0.0f, 0.0f);
        return;
    }
    const u16 half = static_cast<u16>(GetFieldOfView() >> 1);
    // The tangent of the half angle puts the screen's side edges at -1 and 1. The vertical divisor
    // is shrunk by height over width, 0.5625 of t on a 1600 x 900 screen.
    const float t = bSin(half) / bCos(half);
    const float w = static_cast<float>(eGetScreenWidth()), h = static_cast<float>(eGetScreenHeight());
    *out = bVector2((v.x / v.z) / t, (v.y / v.z) / (t * h / w));
}

void CameraAnchor::Update(float dt, const bMatrix4& matrix, const bVector3&, const bVector3&) {
    if (Sim::GetState() == Sim::kStatePaused && !mUpdateWhilePaused) return;
    const bVector3 position(matrix.v3.x, matrix.v3.y, matrix.v3.z);
    const float d = bDistBetween(&mGeomPos, &position);
    mGeomRot = matrix;
    mGeomRot.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    // Testing dt first keeps a zero step out of the division. A move of 6 in 0.01 s is a speed of
    // 600, so velocity and acceleration keep their old values.
    const bool moving = dt > 0.0f && d / dt < kMaxAnchorSpeed;
    if (moving) mVelocity = bScale(bSub(position, mGeomPos), 1.0f / dt);
    // Taken over even after a jump, so that the next step is measured from the new place.
    mGeomPos = position;
    const float previousSpeed = mVelMag;
    mVelMag = bLength(&mVelocity);
    if (moving) {
        // Only the change of speed counts, laid along the object's first axis: a turn at constant
        // speed gives no acceleration.
        const bVector3 forward((mVelMag - previousSpeed) / dt, 0.0f, 0.0f);
        bRotateVector(&mAccel, &mGeomRot, &forward);
    }
}
