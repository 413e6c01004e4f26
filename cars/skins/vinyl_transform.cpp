// Packing, unpacking and editing of vinyl placements. Angles are packed in
// whole 16-bit units so that the shear difference wraps exactly.
#include "cars/skins/vinyl_transform.h"

#include "foundation/math/bmath.h"

#include <cmath>

namespace VinylSystem {
namespace {

constexpr float kRotationUnit = 0.02454369f; // 2 pi / 256
constexpr float kShearUnit = 0.04908739f;    // 2 pi / 128

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Truncation toward zero of a float that may be far out of int range.
int TruncClamp(float v, int lo, int hi) {
    // Both range tests come before the cast, because converting a float outside the range of int
    // is undefined.
    if (!(v > float(lo))) return lo; // also NaN
    if (v >= float(hi)) return hi;
    return Clamp(int(v), lo, hi);
}

float Length(bVector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

} // namespace

// Without shear, b points a quarter turn ahead of a. c is where the vinyl's origin corner lands,
// not its centre.
VinylTransform::VinylTransform(float sx, float sy, bVector2 c_, float theta)
    : a(sx * bCos(theta), sx * bSin(theta)), b(-sy * bSin(theta), sy * bCos(theta)), c(c_) {}

// The offset holds the centre still: with sx = 0.5, c.x is 0.25 and 0.5 x 0.5 + 0.25 is 0.5 again.
VinylTransform VinylTransform::CreateScaleFromCentre(float sx, float sy) {
    return VinylTransform(bVector2(sx, 0.0f), bVector2(0.0f, sy), bVector2(0.5f * (1.0f - sx), 0.5f * (1.0f - sy)));
}

VinylTransform operator*(const VinylTransform& A, const VinylTransform& B) {
    VinylTransform r;
    // The axes are directions and pass through A's linear part only. B's origin is a point, so r.c
    // also takes A's translation.
    r.a = bVector2(A.a.x * B.a.x + A.b.x * B.a.y, A.a.y * B.a.x + A.b.y * B.a.y);
    r.b = bVector2(A.a.x * B.b.x + A.b.x * B.b.y, A.a.y * B.b.x + A.b.y * B.b.y);
    r.c = bVector2(A.a.x * B.c.x + A.b.x * B.c.y + A.c.x, A.a.y * B.c.x + A.b.y * B.c.y + A.c.y);
    return r;
}

bVector2 operator*(const VinylTransform& t, const bVector2& p) {
    return bVector2(t.a.x * p.x + t.b.x * p.y + t.c.x, t.a.y * p.x + t.b.y * p.y + t.c.y);
}

VinylTransformPacked::VinylTransformPacked(const VinylTransform& t) {
    // The image of (0.5, 0.5). Storing the centre instead of c lets the rotation, scale and shear
    // bytes change without moving the vinyl's middle.
    const float mx = t.c.x + 0.5f * (t.a.x + t.b.x);
    const float my = t.c.y + 0.5f * (t.a.y + t.b.y);
    mTranslationX = s16(TruncClamp((mx - 0.5f) * 512.0f, -512, 511));
    mTranslationY = s16(TruncClamp((my - 0.5f) * 512.0f, -512, 511));
    // The lower bound is 1 because a stored 0 would be read back as full scale. Lengths above 1
    // saturate at 255.
    mScaleX = u8(TruncClamp(Length(t.a) * 255.0f, 1, 255));
    mScaleY = u8(TruncClamp(Length(t.b) * 255.0f, 1, 255));
    // The angle of b past a's right angle, wrapped into a whole turn: a
    // vector just short of the right angle is a shear of almost a full turn
    // (clamped to 127), never a negative one.
    const unsigned short angleA = bATan(t.a.x, t.a.y);
    const unsigned short angleB = bATan(t.b.x, t.b.y);
    // The 16-bit wrap does the modulo: one unit short of the right angle becomes 0xFFFF, which
    // shifts down to 127.
    const unsigned short shear = static_cast<unsigned short>(angleB - angleA - 0x4000);
    // The top eight bits count 256ths of a turn and the shear's top seven count 128ths. Bit 7 of
    // mShear stays clear, so the packed form starts outside proportional mode.
    mRotation = u8(angleA >> 8);
    mShear = u8(Clamp(shear >> 9, 0, 127));
}

VinylTransform VinylTransformPacked::GetTransform() {
    if (mScaleX == 0) mScaleX = 255;
    if (mScaleY == 0) mScaleY = 255;
    const float sx = float(mScaleX) / 255.0f;
    // In proportional mode 16 stands for equal scales: a ratio byte of 32 makes sy twice sx, and
    // sy may then exceed 1.
    const float sy = IsProportional() ? sx * (float(mScaleY) / 16.0f) : float(mScaleY) / 255.0f;
    const float theta = float(mRotation) * kRotationUnit;
    const float sigma = float(GetShear()) * kShearUnit;
    VinylTransform t;
    t.a = bVector2(sx * bCos(theta), sx * bSin(theta));
    // Shear turns only b and keeps its length.
    t.b = bVector2(-sy * bSin(theta + sigma), sy * bCos(theta + sigma));
    const float mx = 0.5f + float(mTranslationX) / 512.0f;
    const float my = 0.5f + float(mTranslationY) / 512.0f;
    // Steps back from the stored centre to the origin, the reverse of the packing.
    t.c = bVector2(mx - 0.5f * (t.a.x + t.b.x), my - 0.5f * (t.a.y + t.b.y));
    return t;
}

void VinylTransformPacked::StepTranslationX(int d) { mTranslationX = s16(Clamp(mTranslationX + d, -512, 511)); }
void VinylTransformPacked::StepTranslationY(int d) { mTranslationY = s16(Clamp(mTranslationY + d, -512, 511)); }
void VinylTransformPacked::StepRotation(int d) { mRotation = u8((int(mRotation) + d) & 0xFF); }

void VinylTransformPacked::StepShear(int d) {
    // Stepping below 0 wraps to a value above 127, which is then capped: from 0, a step of -1
    // gives 255 and so 127. From 127, a step of +1 stays at 127.
    const int v = (int(GetShear()) + d) & 0xFF;
    mShear = u8((mShear & kProportional) | (v <= 127 ? v : 127));
}

bool VinylTransformPacked::SwapScale() const {
    // 32 units are 45 degrees, so the ranges run from 45 to just under 135 degrees and from 225 to
    // just under 315.
    return (mRotation >= 32 && mRotation <= 95) || (mRotation >= 160 && mRotation <= 223);
}

void VinylTransformPacked::StepScaleX(int d) {
    // mScaleY must hold a real scale before either byte is stepped, since in proportional mode it
    // holds the ratio.
    if (IsProportional()) ConvertFromAspectRatio();
    if (SwapScale()) mScaleY = u8(Clamp(mScaleY + d, 1, 255));
    else mScaleX = u8(Clamp(mScaleX + d, 1, 255));
}

void VinylTransformPacked::StepScaleY(int d) {
    if (IsProportional()) ConvertFromAspectRatio();
    if (SwapScale()) mScaleX = u8(Clamp(mScaleX + d, 1, 255));
    else mScaleY = u8(Clamp(mScaleY + d, 1, 255));
}

void VinylTransformPacked::StepScaleProportional(int d) {
    if (!IsProportional()) ConvertToAspectRatio();
    const int v = mScaleX + d;
    // A step that would leave the range is dropped whole, not clamped: 253 + 5 stays 253. The
    // ratio is left alone.
    if (v >= 1 && v <= 255) mScaleX = u8(v);
}

// Call only outside proportional mode, or the ratio would be taken for a scale. Equal scales give
// 16, and ratios of 16 or more are cut to 255.
void VinylTransformPacked::ConvertToAspectRatio() {
    const float sx = float(mScaleX ? mScaleX : 255) / 255.0f;
    const float sy = float(mScaleY ? mScaleY : 255) / 255.0f;
    mScaleY = u8(TruncClamp(16.0f * sy / sx, 1, 255));
    mShear |= kProportional;
}

void VinylTransformPacked::ConvertFromAspectRatio() {
    // The product can pass the byte: 200 with a ratio of 32 gives 400, stored as 255, and the
    // proportions change.
    mScaleY = u8(TruncClamp(float(mScaleX) * float(mScaleY) / 16.0f, 1, 255));
    mShear &= u8(~kProportional);
}

VinylTransform Quad::FitVinylToQuad(float aspect) const {
    float w = mSizeX;
    float h = mSizeY;
    // Only one side grows. A quad of 0.4 x 0.2 with aspect 1 has h / w = 0.5, so h becomes 0.4.
    // The aspect must not be zero.
    if (h / w > aspect) w = h / aspect;
    else h = w * aspect;
    const float cs = bCos(mRotation);
    const float sn = bSin(mRotation);
    // Half the turned diagonal is taken off the centre, so that (0.5, 0.5) of the vinyl lands on
    // mCentre.
    const bVector2 c(mCentre.x - 0.5f * (w * cs - h * sn), mCentre.y - 0.5f * (w * sn + h * cs));
    return VinylTransform(w, h, c, mRotation);
}

} // namespace VinylSystem
