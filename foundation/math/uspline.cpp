// USpline evaluation: (t^3, t^2, t, 1) x (basis x control).
#include "foundation/math/uspline.h"

#include "foundation/math/bmath.h"
#include "foundation/memory/fast_mem.h"

// At t = 0 only the last row counts and picks control point 0. At t = 1 the rows add up to (0, 0,
// 0, 1), control point 3.
const UMath::Matrix4 USpline::fBezierBasisMat = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
const UMath::Matrix4 USpline::fBezierTanBasisMat = {{0, 0, 0, 0}, {-3, 9, -9, 3}, {6, -12, 6, 0}, {-3, 3, 0, 0}};
const UMath::Matrix4 USpline::fBezier2ndBasisMat = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-6, 18, -18, 6}, {6, -12, 6, 0}};
// Doubling keeps the entries whole; Evaluate halves the result. At t = 0 this gives control point
// 1 and at t = 1 control point 2, so the outer two only shape the curve.
const UMath::Matrix4 USpline::fCatRomBasisMat = {{-1, 3, -3, 1}, {2, -5, 4, -1}, {-1, 0, 1, 0}, {0, 2, 0, 0}};
// Rows shifted down one place and scaled by 3, 2, 1 (first derivative) or 6, 2 (second).
const UMath::Matrix4 USpline::fCatRomTanBasisMat = {{0, 0, 0, 0}, {-3, 9, -9, 3}, {4, -10, 8, -2}, {-1, 0, 1, 0}};
const UMath::Matrix4 USpline::fCatRom2ndBasisMat = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-6, 18, -18, 6}, {4, -10, 8, -2}};

USpline::USpline() : mControl{} {}

// Free needs the block size, so nodes taken off the list are returned as Entry blocks.
USpline::~USpline() {
    while (bNode* entry = mEntries.RemoveHead()) gFastMem.Free(entry, sizeof(Entry), "USpline::Entry");
    mNumEntries = 0;
}

void USpline::BuildSplineEx(const UMath::Vector3& p0, const UMath::Vector3& c0, const UMath::Vector3& p1,
                            const UMath::Vector3& c1) {
    if (mNumEntries > 1) return;
    mType = kBezier;
    mControl.v0 = UMath::Vector4Make(p0, 0.0f);
    mControl.v1 = UMath::Vector4Make(c0, 0.0f);
    // The arguments put p1 before c1, but the basis columns expect the end point last, so the two
    // change places here.
    mControl.v2 = UMath::Vector4Make(c1, 0.0f);
    mControl.v3 = UMath::Vector4Make(p1, 0.0f);
}

const UMath::Matrix4& USpline::GetBasisMatrix(int type) {
    // Any type other than kCatmullRom, including kDefault, falls back to Bezier; the two
    // derivative selectors follow the same rule.
    return type == kCatmullRom ? fCatRomBasisMat : fBezierBasisMat;
}

const UMath::Matrix4& USpline::GetTangentBasisMatrix(int type) {
    return type == kCatmullRom ? fCatRomTanBasisMat : fBezierTanBasisMat;
}

const UMath::Matrix4& USpline::Get2ndBasisMatrix(int type) {
    return type == kCatmullRom ? fCatRom2ndBasisMat : fBezier2ndBasisMat;
}

void USpline::Evaluate(const UMath::Matrix4& basis, float t, UMath::Vector4& out) const {
    UMath::Matrix4 coefficients;
    // The product has one coefficient row per power of t. The powers vector then weights those
    // rows, its w of 1 bringing in the constant row.
    UMath::fpu::Mult(basis, mControl, coefficients);
    const UMath::Vector4 powers = {t * t * t, t * t, t, 1.0f};
    UMath::fpu::RotateTranslate(powers, coefficients, out);
    // Set for derivatives too, so w carries no information there.
    out.w = 1.0f;
    // The Catmull-Rom derivative matrices come from the doubled basis, so they need the same
    // halving.
    if (mType == kCatmullRom) {
        out.x *= 0.5f;
        out.y *= 0.5f;
        out.z *= 0.5f;
    }
}

void USpline::EvaluateSpline(float t, UMath::Vector4& out) const { Evaluate(GetBasisMatrix(mType), t, out); }

void USpline::EvaluateDerivative(float t, UMath::Vector4& out) const {
    Evaluate(GetTangentBasisMatrix(mType), t, out);
}

void USpline::Evaluate2ndDerivative(float t, UMath::Vector4& out) const {
    Evaluate(Get2ndBasisMatrix(mType), t, out);
}

void USpline::EvaluateTangent(float t, UMath::Vector4& out) const {
    EvaluateDerivative(t, out);
    // Works in place and leaves w at 1; a zero derivative gives a zero tangent, not a unit one.
    UMath::fpu::Unitxyz(out, out);
}

float USpline::EvaluateCurvatureXZ(float t) const {
    UMath::Vector4 d;
    UMath::Vector4 a;
    EvaluateDerivative(t, d);
    Evaluate2ndDerivative(t, a);
    // Curvature is the cross product of the first and second derivatives over the speed cubed.
    // With d = (2, 0, 0) and a = (0, 0, 4) it is 8 / 8 = 1, positive for a bend from +x towards
    // +z.
    const float s = bSqrt(d.x * d.x + d.z * d.z);
    const float s3 = s * s * s;
    // Reached when the horizontal speed is below about 0.046; the 1000 is positive whichever way
    // the curve bends.
    if (s3 >= -0.0001f && s3 <= 0.0001f) return 1000.0f;
    return (d.x * a.z - d.z * a.x) / s3;
}

void* USpline::operator new(size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "USpline"); }
// The sized form of delete supplies the byte count that Free takes.
void USpline::operator delete(void* p, size_t size) { gFastMem.Free(p, static_cast<unsigned>(size), "USpline"); }
