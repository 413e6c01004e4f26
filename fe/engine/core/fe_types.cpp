// The engine's value types: quaternion algebra, colour packing, matrix
// products and the maths shims.
#include "fe/engine/core/fe_types.h"

#include "foundation/math/bmath.h"

#include <cstring>

// Supplies the arithmetic that layout and rendering use. Vectors are rows multiplied from the
// left, with the translation in m[12] to m[14]; the quaternion matrix and the point transform both
// keep to this, so a change to one needs the same change in the other. The matrix and point
// products may write over their own inputs. The shims at the end pass on to the base maths library
// and the C runtime.
void FEVector2::Normalize() {
    float length = FEngSqrt(Dot(*this));
    x /= length;
    y /= length;
}

// The product turns by a first and then by b. With s = 0.7071, a quarter turn about x (s,0,0,s)
// times one about z (0,0,s,s) gives (0.5,0.5,0.5,0.5), which takes y to z; swapped operands make
// the y part -0.5.
FEQuaternion FEQuaternion::operator*(const FEQuaternion& b) const {
    const FEQuaternion& a = *this;
    // b x a
    float cx = b.y * a.z - b.z * a.y;
    float cy = b.z * a.x - b.x * a.z;
    float cz = b.x * a.y - b.y * a.x;
    return FEQuaternion(a.w * b.x + b.w * a.x + cx, a.w * b.y + b.w * a.y + cy, a.w * b.z + b.w * a.z + cz,
                        a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

// Expects a unit quaternion, as nothing is normalised here. Each row is the image of an axis: for
// a quarter turn about z, z = w = 0.7071 gives m[0] = 0 and m[1] = 1, so x goes to y. The
// translation is left zero for the caller to fill.
void FEQuaternion::GetMatrix(FEMatrix4& out) const {
    float* m = out.m;
    m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m[1] = 2.0f * x * y + 2.0f * w * z;
    m[2] = 2.0f * x * z - 2.0f * w * y;
    m[3] = 0.0f;
    m[4] = 2.0f * x * y - 2.0f * w * z;
    m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m[6] = 2.0f * y * z + 2.0f * w * x;
    m[7] = 0.0f;
    m[8] = 2.0f * x * z + 2.0f * w * y;
    m[9] = 2.0f * y * z - 2.0f * w * x;
    m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

FEQuaternion operator+(const FEQuaternion& a, const FEQuaternion& b) {
    return FEQuaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
FEQuaternion operator-(const FEQuaternion& a, const FEQuaternion& b) {
    return FEQuaternion(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
FEQuaternion operator*(const FEQuaternion& q, float s) { return FEQuaternion(q.x * s, q.y * s, q.z * s, q.w * s); }
float QuaternionDot(const FEQuaternion& a, const FEQuaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// This is the squared length: (5,5,5,5) gives 100, not 10.
float QuaternionNorm(const FEQuaternion& q) { return QuaternionDot(q, q); }

void NormalizeQuaternion(FEQuaternion& q) {
    float s = 1.0f / FEngSqrt(QuaternionNorm(q));
    if (s > 0.00001f)
        q = q * s;
    else
        q = FEQuaternion();
}

namespace {
u32 Clamp255(s32 v) { return v < 0 ? 0u : v > 255 ? 255u : u32(v); }
} // namespace

// Channels may lie outside 0 to 255, and unclamped they would spill into their neighbours. a 255,
// r 300, g -5, b 16 packs to 0xFFFF0010.
FEColor::operator u32() const { return Clamp255(a) << 24 | Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b); }

void FEMatrix4::Identify() {
    // The diagonal elements are 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void FEMultMatrix(FEMatrix4* dst, const FEMatrix4* a, const FEMatrix4* b) {
    // Summed into a local, so dst may be the same matrix as a or b.
    FEMatrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += b->m[i * 4 + k] * a->m[k * 4 + j];
            out.m[i * 4 + j] = sum;
        }
    *dst = out;
}

void FEMultMatrix(FEVector3* dst, const FEMatrix4* m, const FEVector3* v) {
    const float* e = m->m;
    // Copied first because dst may be v, as in FEQuad::MultMatrix; otherwise y would be computed
    // from the new x. The point counts as having w = 1, so the translation applies.
    FEVector3 in = *v;
    dst->x = in.x * e[0] + in.y * e[4] + in.z * e[8] + e[12];
    dst->y = in.x * e[1] + in.y * e[5] + in.z * e[9] + e[13];
    dst->z = in.x * e[2] + in.y * e[6] + in.z * e[10] + e[14];
}

void FEQuad::MultMatrix(const FEMatrix4& m) {
    for (FEVector3& corner : mCorners) FEMultMatrix(&corner, &m, &corner);
}

namespace {
// The least or greatest coordinate of the four corners.
template <float FEVector3::*Axis, bool Greatest>
float Extreme(const FEVector3 (&corners)[4]) {
    // Starts from a corner and not from 0, which would be wrong for a quad wholly on one side:
    // with x of -4 and -1 the greatest is -1.
    float v = corners[0].*Axis;
    for (const FEVector3& c : corners)
        if (Greatest ? c.*Axis > v : c.*Axis < v) v = c.*Axis;
    return v;
}
} // namespace

float FEQuad::GetMinX() const { return Extreme<&FEVector3::x, false>(mCorners); }
float FEQuad::GetMaxX() const { return Extreme<&FEVector3::x, true>(mCorners); }
float FEQuad::GetMinY() const { return Extreme<&FEVector3::y, false>(mCorners); }
float FEQuad::GetMaxY() const { return Extreme<&FEVector3::y, true>(mCorners); }

float FEngSin(float radians) { return bSin(radians); }
// The arc cosine is a quarter turn less the arc sine, in units where 0x4000 is a quarter turn. For
// x = 0 that is 16384 * 0.0000958738 = 1.5708 radians.
float FEngACos(float x) { return float(static_cast<unsigned short>(0x4000 - bASin(x))) * 0.0000958738f; }
float FEngSqrt(float x) { return bSqrt(x); }
void* FEngMemCpy(void* dst, const void* src, unsigned bytes) { return std::memcpy(dst, src, bytes); }
void* FEngMemSet(void* dst, int value, unsigned bytes) { return std::memset(dst, value, bytes); }
// No length is checked: dst needs room for src and its terminating zero.
char* FEngStrCpy(char* dst, const char* src) { return std::strcpy(dst, src); }
unsigned FEngStrLen(const char* text) { return unsigned(std::strlen(text)); }
