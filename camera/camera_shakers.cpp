// The shakers, their envelope, and the view-to-shaker rule of the camera and HUD shake.
#include "camera/camera_shakers.h"

#include "foundation/math/bmath.h"
#include "render/shading/render_maths.h"
#include "sim/sim/sim_system.h"

namespace {

// Turns hits into short, fading view rotations and a HUD jitter amount. A hit starts one entry of
// the shared CameraShakers array, UpdateCameraShakers moves it along the amplitude envelope, and
// ApplyCameraShake and ApplyHudShake sample it per view. Sampling changes no shaker, so views
// sharing one see the same displacement between updates.
constexpr tEnvelope::Point kShakeAmplitudePoints[] = {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.3f, 0.5f}, {0.5f, 0.4f}, {1.0f, 0.0f}};

const bVector3 kShakeRotation(-1200.0f, 2000.0f, 0.0f); // 16-bit angle per unit of shake
const bVector3 kShakeAccelBias(0.7f, 0.7f, 1.0f);
// Acceleration threshold and ceiling, smallest and largest amplitude, shortest and longest duration.
constexpr float kShakeIntensityCoeffs[6] = {100.0f, 600.0f, 0.1f, 0.4f, 0.3f, 0.7f};
// Counts slices per whole shake, not per second: a 0.3 s shake switches about every 26 ms, a 0.7 s
// one every 60 ms.
constexpr float kShakeFrequency = 11.74265f;
constexpr float kForcedShakeDuration = 0.6f;

bool ValidShaker(int shaker) { return shaker >= 0 && shaker < kNumCameraShakers; }

// Shaker 0 for player 1's view and its mirror, 1 for player 2's; -1 for any
// other view and while the simulation runs slower than normal.
int ShakerOfView(int view) {
    if (Sim::GetRired() < 1.0f) return -1;
    if (view == 1 || view == 3) return 0;
    if (view == 2) return 1;
    return -1;
}

} // namespace

const tEnvelope ShakeAmplitudeEnvelope = {kShakeAmplitudePoints, 5};
tShaker CameraShakers[kNumCameraShakers];

int tEnvelope::GetIndex(float x) const {
    // Strictly greater, so a point's own x opens its segment: 0.1 gives index 1, not 0.
    for (int i = 0; i < mCount; ++i)
        if (mPoints[i].x > x) return i > 0 ? i - 1 : 0;
    return mCount - 1;
}

bool tEnvelope::OutOfRange(float x) const {
    // The last point counts as outside, which is what lets Update end a shake once mTime reaches
    // 1.
    return mCount <= 0 || x < mPoints[0].x || x >= mPoints[mCount - 1].x;
}

float tEnvelope::GetSlope(int i) const {
    if (i < 0 || i > mCount - 2) return 0.0f;
    return (mPoints[i + 1].y - mPoints[i].y) / (mPoints[i + 1].x - mPoints[i].x);
}

float tEnvelope::GetValue(float x) const {
    if (OutOfRange(x)) return 0.0f;
    const int i = GetIndex(x);
    return mPoints[i].y + GetSlope(i) * (x - mPoints[i].x);
}

void tShaker::StartShaking(const bVector3* v, float duration, float frequency) {
    mDirection = bScale(*v, -1.0f);
    mEnvelope = &ShakeAmplitudeEnvelope;
    mTime = 0.0f;
    mDuration = duration;
    mFrequency = frequency;
}

void tShaker::Update(float dt) {
    if (!mEnvelope) return;
    mTime += dt / mDuration;
    if (mEnvelope->OutOfRange(mTime)) mEnvelope = nullptr;
}

float tShaker::GetAmplitude() const { return mEnvelope ? mEnvelope->GetValue(mTime) : 0.0f; }

void tShaker::GetValue(bVector3* out) const {
    // Even slices give the displacement, odd ones zero: mTime 0.1 falls in slice 1 (1.17), so off.
    const int n = static_cast<int>(mTime * mFrequency);
    *out = bScale(mDirection, mEnvelope && n % 2 == 0 ? mEnvelope->GetValue(mTime) : 0.0f);
}

void UpdateCameraShakers(float dt) {
    for (tShaker& s : CameraShakers) s.Update(dt);
}

void ResetCameraShakers() {
    for (tShaker& s : CameraShakers) s.Reset();
}

void MaybeCameraShake(int shaker, const bVector3* accel) {
    if (!ValidShaker(shaker)) return;
    const float* c = kShakeIntensityCoeffs;
    const bVector3 a(accel->x * kShakeAccelBias.x, accel->y * kShakeAccelBias.y, accel->z * kShakeAccelBias.z);
    float m = bLength(&a);
    if (m < c[0]) return;
    if (m > c[1]) m = c[1];
    const float t = (m - c[0]) / (c[1] - c[0]);
    const float amplitude = c[2] + (c[3] - c[2]) * t;
    tShaker& s = CameraShakers[shaker];
    // GetAmplitude is the bare envelope, 1 at the start, so even a full hit's 0.4 restarts a
    // shaker only once mTime has passed 0.5.
    if (!(amplitude > s.GetAmplitude())) return; // a running stronger shake wins
    bVector3 v;
    // Scales the weighted vector, so the bias shapes the direction as well as the strength.
    bNormalize(&v, &a, amplitude);
    s.StartShaking(&v, c[4] + (c[5] - c[4]) * t, kShakeFrequency);
}

void ForceCameraShake(int shaker, const bVector3* v) {
    if (ValidShaker(shaker)) CameraShakers[shaker].StartShaking(v, kForcedShakeDuration, kShakeFrequency);
}

void ApplyCameraShake(int view, bMatrix4* matrix) {
    const int shaker = ShakerOfView(view);
    if (shaker < 0) return;
    bVector3 s;
    CameraShakers[shaker].GetValue(&s);
    // The shake in view space.
    bVector4 w;
    // A w of 0 keeps the matrix's translation out: the shake is only turned.
    const bVector4 s4(s.x, s.y, s.z, 0.0f);
    eMulVector(&w, matrix, &s4);
    const bVector3& r = kShakeRotation;
    bMatrix4 n;
    eCreateTranslationMatrix(&n, bVector3(0.0f, 0.0f, 0.0f));
    // Truncating to int first lets a negative angle wrap into u16; converting a float of -1 or
    // below straight to u16 is undefined.
    eRotateX(&n, &n, static_cast<u16>(bFloatToIntTrunc(r.x * (w.z + w.y))));
    eRotateY(&n, &n, static_cast<u16>(bFloatToIntTrunc(r.y * w.x)));
    eRotateZ(&n, &n, static_cast<u16>(bFloatToIntTrunc(r.z * (w.x + w.y))));
    eMulMatrix(matrix, matrix, &n);
}

void ApplyHudShake(int view, float& amount) {
    const int shaker = ShakerOfView(view);
    if (shaker < 0) return;
    bVector3 s;
    // An idle shaker or an off slice writes 0 here, replacing the caller's amount.
    CameraShakers[shaker].GetValue(&s);
    amount = bLength(&s);
}
