// Matrix builders, inversions, the polynomial sine and the screen projection.
#include "render/shading/render_maths.h"

#include <cmath>

#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "platform/mtx.h"

// Vectors are rows multiplied from the left, so translation sits in the fourth row and a product a
// x b applies a first. The rotate and translate helpers build a matrix and multiply it after the
// input. GX wants 3x4 matrices for column vectors, so eConvertToGX34 transposes before anything is
// loaded or projected. The two shared matrices have their values only after eMathInit has run.
bMatrix4 eMathIdentityMatrix;
bMatrix4 eMathZeroMatrix;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// A full turn is 65536 steps, so 0x4000 is a quarter turn, or pi / 2.
constexpr float kAngleToRadians = kTwoPi / 65536.0f;
constexpr int kMathsDalWidescreen = 5065;

void SetRows(bMatrix4* m, const bVector4& a, const bVector4& b, const bVector4& c, const bVector4& d) {
    m->v0 = a, m->v1 = b, m->v2 = c, m->v3 = d;
}

// Both trigonometric values of a 16-bit angle as the rotation builders use them.
void SinCos(unsigned short angle, float& s, float& c) {
    const float r = angle * kAngleToRadians;
    s = eSin(r);
    // The sum can pass 2 pi for large angles; eSin brings it back into range.
    c = eSin(r + kPi / 2.0f);
}

} // namespace

void eMathInit() {
    PSMTX44Identity(eMathIdentityMatrix.Rows());
    for (int i = 0; i < 4; ++i) eMathZeroMatrix[i] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void eCopyMatrix(bMatrix4* out, const bMatrix4* in) { PSMTX44Copy(in->Rows(), out->Rows()); }

void eMulMatrix(bMatrix4* out, const bMatrix4* a, const bMatrix4* b) { PSMTX44Concat(a->Rows(), b->Rows(), out->Rows()); }

void eMulVector(bVector4* out, const bMatrix4* m, const bVector4* v) {
    // Working from a copy lets out and v be the same vector.
    const bVector4 p = *v;
    const float(*r)[4] = m->Rows();
    for (int c = 0; c < 4; ++c) (&out->x)[c] = p.x * r[0][c] + p.y * r[1][c] + p.z * r[2][c] + p.w * r[3][c];
}

// Treats the point as having w = 1, so the fourth row is added whole; there is no divide by w.
void eMulVector(bVector3* out, const bMatrix4* m, const bVector3* v) {
    const bVector3 p = *v;
    const float(*r)[4] = m->Rows();
    for (int c = 0; c < 3; ++c) (&out->x)[c] = p.x * r[0][c] + p.y * r[1][c] + p.z * r[2][c] + r[3][c];
}

void eCreateTranslationMatrix(bMatrix4* out, const bVector3& t) {
    SetRows(out, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {t.x, t.y, t.z, 1});
}

void eTranslate(bMatrix4* out, const bMatrix4* in, const bVector3* t) {
    bMatrix4 m;
    eCreateTranslationMatrix(&m, *t);
    eMulMatrix(out, in, &m);
}

// At 0x4000 the first row becomes {0, 1, 0, 0}, so x turns towards y.
void eCreateRotationZ(bMatrix4* out, unsigned short angle) {
    float s, c;
    SinCos(angle, s, c);
    SetRows(out, {c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
}

void eRotateX(bMatrix4* out, const bMatrix4* in, unsigned short angle) {
    float s, c;
    SinCos(angle, s, c);
    bMatrix4 r;
    SetRows(&r, {1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1});
    eMulMatrix(out, in, &r);
}

void eRotateY(bMatrix4* out, const bMatrix4* in, unsigned short angle) {
    float s, c;
    SinCos(angle, s, c);
    bMatrix4 r;
    SetRows(&r, {c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1});
    eMulMatrix(out, in, &r);
}

void eRotateZ(bMatrix4* out, const bMatrix4* in, unsigned short angle) {
    bMatrix4 r;
    eCreateRotationZ(&r, angle);
    eMulMatrix(out, in, &r);
}

// The axis must have unit length, as it is not normalised here. For the axis (0, 0, 1) the first
// row is {c, -s, 0, 0}, so the same angle turns the opposite way from eCreateRotationZ.
void eCreateAxisRotationMatrix(bMatrix4* out, const bVector3& axis, unsigned short angle) {
    const float c = bCos(angle), s = bSin(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    SetRows(out, {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0},
            {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0},
            {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0}, {0, 0, 0, 1});
}

// View z runs from eye to target and view y points down: looking along +z with up = +y gives side
// = -x and u = -y. The up vector must not be parallel to the line of sight, or the cross product
// is zero and no side axis exists.
void eCreateLookAtMatrix(bMatrix4* out, const bVector3& eye, const bVector3& target, const bVector3& up) {
    const bVector3 f = bNormalize(bSub(target, eye));
    const bVector3 down(-up.x, -up.y, -up.z);
    bVector3 side = bCross(down, f);
    bVector3 u = bCross(f, side); // from the side axis before it is normalised
    side = bNormalize(side);
    u = bNormalize(u);
    bMatrix4 r, t;
    // The axes go into the columns, so a row vector times this matrix yields its dot product with
    // each axis.
    SetRows(&r, {side.x, u.x, f.x, 0}, {side.y, u.y, f.y, 0}, {side.z, u.z, f.z, 0}, {0, 0, 0, 1});
    eCreateTranslationMatrix(&t, bVector3(-eye.x, -eye.y, -eye.z));
    eMulMatrix(out, &t, &r);
}

bMatrix4* eInvertMatrix(bMatrix4* out, const bMatrix4* in) {
    C_MTX44Inverse(in->Rows(), out->Rows());
    return out;
}

// Undoes the translation, then applies the transposed 3x3 part. A transpose is an inverse only for
// a pure rotation, so a matrix with scale needs eInvertMatrix. The parts are built in locals, so
// out may be in.
void eInvertTransformationMatrix(bMatrix4* out, const bMatrix4* in) {
    bMatrix4 rt, t;
    const float(*m)[4] = in->Rows();
    SetRows(&rt, {m[0][0], m[1][0], m[2][0], 0}, {m[0][1], m[1][1], m[2][1], 0}, {m[0][2], m[1][2], m[2][2], 0},
            {0, 0, 0, 1});
    eCreateTranslationMatrix(&t, bVector3(-m[3][0], -m[3][1], -m[3][2]));
    eMulMatrix(out, &t, &rt);
}

void eInvertRotationMatrix(bMatrix4* out, const bMatrix4* in) {
    bTransposeMatrix(out, in);
    float(*m)[4] = out->Rows();
    // The corner element is cleared too, at i = 3, so the result suits directions only: a bVector4
    // comes out with w = 0.
    for (int i = 0; i < 4; ++i) m[i][3] = m[3][i] = 0.0f;
}

float eSin(float x) {
    // Reduced by a remainder rather than by repeated steps of 2 pi, so that a
    // huge argument costs the same as a small one (and a step of 2 pi that no
    // longer changes the float cannot loop for ever).
    x = std::fmod(x, kTwoPi);
    // fmod keeps the sign of x. For example -pi / 2 becomes 3 pi / 2, then pi / 2 with sign -1
    // below, giving about -1.
    if (x < 0.0f) x += kTwoPi;
    float sign = 1.0f;
    if (x >= kPi) {
        x -= kPi;
        sign = -1.0f;
    }
    // Mirrors the second quarter onto the first, so the polynomial only sees 0 to pi / 2: 3 pi / 4
    // becomes pi / 4.
    if (x >= kPi / 2.0f) x = kPi - x;
    const float x2 = x * x;
    const float x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2, x9 = x7 * x2;
    return sign * (x - 0.16666657f * x3 + 0.008333026f * x5 - 0.00019807414f * x7 + 0.0000026018870f * x9);
}

float ePowf(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }

// The input's fourth column is dropped, so a perspective matrix cannot be passed through here.
void eConvertToGX34(float out[3][4], const bMatrix4& in) {
    const float(*m)[4] = in.Rows();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = m[c][r];
}

// The returned matrix is one static buffer that the next call overwrites, so copy it if it must
// last. The slot also becomes the current matrix.
float (*eLoadPosMtxImm(const bMatrix4& m, GXPosNrmMtx slot))[4] {
    static Mtx sLoaded;
    eConvertToGX34(sLoaded, m);
    GXLoadPosMtxImm(sLoaded, slot);
    GXLoadNrmMtxImm(sLoaded, slot);
    GXSetCurrentMtx(slot);
    return sLoaded;
}

void eProject(float x, float y, float z, const float view[3][4], const float* p, const float* viewport, float* sx,
              float* sy, float* sz) {
    const Vec in{x, y, z};
    Vec v;
    PSMTXMultVec(view, &in, &v);
    // Without this the reciprocal below would divide by zero; a depth of -2 marks such a point.
    if (v.z == 0.0f) {
        *sx = 0.0f, *sy = 0.0f, *sz = -2.0f;
        return;
    }
    // The console takes a reciprocal estimate here; the host divides exactly.
    const float w = 1.0f / -v.z;
    // Visible points have negative view z, so w is positive for them. With v = (1, 0, -2), p[1] =
    // 1, p[2] = 0 and a 640-wide viewport at 0, w is 0.5 and sx = 320 + 320 x 0.5 = 480.
    const float left = viewport[0], top = viewport[1], hw = viewport[2] / 2.0f, hh = viewport[3] / 2.0f;
    const float nearZ = viewport[4], farZ = viewport[5];
    *sx = left + hw + hw * (v.x * p[1] + v.z * p[2]) * w;
    *sy = top + hh - hh * (v.y * p[3] + v.z * p[4]) * w;
    *sz = farZ + (v.z * p[5] + p[6]) * (farZ - nearZ) * w;
}

void eRotTransPers(bVector3* out, const bVector3* p, const bMatrix4* view, const bMatrix4* projection, float vx,
                   float vy, float vw, float vh, float nearZ, float farZ) {
    const float(*P)[4] = projection->Rows();
    // The projection is read in column-vector layout, unlike the view, which is transposed below.
    // Element 0 is a filler that eProject does not read.
    const float proj[7] = {0.0f, P[0][0], P[0][2], P[1][1], P[1][2], P[2][2], P[2][3]};
    const float viewport[6] = {vx, vy, vw, vh, nearZ, farZ};
    float v34[3][4];
    eConvertToGX34(v34, *view);
    eProject(p->x, p->y, p->z, v34, proj, viewport, &out->x, &out->y, &out->z);
    // Stays 0 while the manager is not ready, which selects the normal width.
    int widescreen = 0;
    if (gTheDALManager.IsReady()) gTheDALManager.GetInt(kMathsDalWidescreen, widescreen);
    const float widthScale = widescreen ? 1.325f : 1.0f, heightScale = 1.1f;
    // Stretches about the middle of the view size: with vw = 640 in widescreen, x = 480 becomes
    // 1.325 x 160 + 320 = 532. The depth is left alone, so the -2 mark survives.
    out->x = widthScale * (out->x - vw / 2.0f) + vw / 2.0f;
    out->y = heightScale * (out->y - vh / 2.0f) + vh / 2.0f;
}
