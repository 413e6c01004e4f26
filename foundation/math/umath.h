// The simulation side's vector and matrix library (Y-up space): plain float
// vectors, a row-major 4x4 matrix and free functions, most in UMath::fpu.
// Points are row vectors (p x M, row 3 = translation); outputs come last and
// may be an input. Rotation builders take turns (1.0 = a full turn).
#pragma once

namespace UMath {

struct Vector2 {
    float x, y;
};

struct Vector3 {
    float x, y, z;
    static const Vector3 kZero;
};

struct Vector4 {
    float x, y, z, w; // also a quaternion: x, y, z the vector part, w the scalar
    static const Vector4 kIdentity; // the identity quaternion (0, 0, 0, 1)
};

struct Matrix4 {
    Vector4 v0, v1, v2, v3; // rows 0-2: the axes in parent space; row 3: the position
    Vector4& operator[](int row) { return reinterpret_cast<Vector4*>(this)[row]; }
    const Vector4& operator[](int row) const { return reinterpret_cast<const Vector4*>(this)[row]; }
    float (*Rows())[4] { return reinterpret_cast<float(*)[4]>(this); }
    const float (*Rows() const)[4] { return reinterpret_cast<const float(*)[4]>(this); }
    static const Matrix4 kIdentity;
};

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Matrix4) == 64);

inline Vector2 Vector2Make(float x, float y) { return Vector2{x, y}; }
inline Vector3 Vector3Make(float x, float y, float z) { return Vector3{x, y, z}; }
inline Vector4 Vector4Make(float x, float y, float z, float w) { return Vector4{x, y, z, w}; }
inline Vector4 Vector4Make(const Vector3& v, float w) { return Vector4{v.x, v.y, v.z, w}; }
inline void Set(Vector3& v, float x, float y, float z) { v = Vector3{x, y, z}; }

Vector3 Sub(const Vector3& a, const Vector3& b);
void Scale(const Vector2& a, float s, Vector2& out);
void ScaleAdd(const Vector2& a, float s, const Vector2& b, Vector2& out);

// Normalise in place and return the length; a zero vector stays and gives 0.
float Normalize(Vector3& v);
float Normalize(Vector4& v);
// The length is raised to at least 1.0e-6 first: a zero vector stays zero; returns that length.
float Normalize(Vector2& v);

float Lerp(float a, float b, float t);
float Ramp(float x, float lo, float hi); // (x - lo) / (hi - lo) in [0, 1]; 0 when hi - lo <= 1.0e-6
template <class T>
T Clamp(T x, T lo, T hi);
template <>
inline float Clamp<float>(float x, float lo, float hi) {
    const float m = x < hi ? x : hi;
    return lo > m ? lo : m; // lo wins if lo > hi
}
template <>
inline unsigned int Clamp<unsigned int>(unsigned int x, unsigned int lo, unsigned int hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}
bool IsNaN(float x); // every exponent bit set: NaN and both infinities
float EvaluateSpline1D(float t, const Vector4& c); // cubic Bernstein sum of c.x .. c.w
float Quadratic(float t, float c0, float c1, float c2, float c3); // c0 + c1 t + c2 t^2 + c3 t^3

namespace Conversions {
inline float MPH2MPS(float mph) { return mph * 0.44703f; }
} // namespace Conversions

namespace fpu {

inline void Copy(const Vector3& a, Vector3& out) { out = a; }
inline void Copy(const Vector4& a, Vector4& out) { out = a; }
inline void Copy(const Matrix4& a, Matrix4& out) { out = a; }
inline void Clear(Vector3& v) { v = Vector3{0.0f, 0.0f, 0.0f}; }
inline void Clear(Vector4& v) { v = Vector4{0.0f, 0.0f, 0.0f, 0.0f}; }

void Add(const Vector3& a, const Vector3& b, Vector3& out);
void Add(const Vector4& a, const Vector4& b, Vector4& out);
void Addxyz(const Vector4& a, const Vector4& b, Vector4& out);
void Sub(const Vector3& a, const Vector3& b, Vector3& out);
void Sub(const Vector4& a, const Vector4& b, Vector4& out);
void Subxyz(const Vector4& a, const Vector4& b, Vector4& out);
void Scale(const Vector3& a, float s, Vector3& out);
void Scale(const Vector4& a, float s, Vector4& out);
void Scalexyz(const Vector4& a, float s, Vector4& out);
void Scalexyz(const Vector3& a, const Vector3& b, Vector3& out); // component-wise
void Scalexyz(const Vector4& a, const Vector4& b, Vector4& out); // component-wise, x y z
void ScaleAdd(const Vector3& a, float s, const Vector3& b, Vector3& out); // a s + b
void ScaleAdd(const Vector4& a, float s, const Vector4& b, Vector4& out);
void ScaleAddxyz(const Vector4& a, float s, const Vector4& b, Vector4& out);
void AddScale(const Vector3& a, const Vector3& b, float s, Vector3& out); // (a + b) s
void AddScale(const Vector4& a, const Vector4& b, float s, Vector4& out);
void AddScalexyz(const Vector4& a, const Vector4& b, float s, Vector4& out);
void Negate(Vector3& a);
void Negate(Vector4& a);
void Negatexyz(Vector4& a);
void Lerp(const Vector2& a, const Vector2& b, float t, Vector2& out);
void Lerp(const Vector3& a, const Vector3& b, float t, Vector3& out);
void Lerp(const Vector4& a, const Vector4& b, float t, Vector4& out);
// Dot, Cross and the rotation by a matrix are inline: the rigid-body step
// calls them in its innermost loops, where a call took a fifth of a busy step.
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Dotxyz(const Vector4& a, const Vector4& b);
inline void Cross(const Vector3& a, const Vector3& b, Vector3& out) {
    out = Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
void Crossxyz(const Vector4& a, const Vector4& b, Vector4& out);
float Cross(const Vector2& a, const Vector2& b);
float LengthSquare(const Vector3& a);
float LengthSquare(const Vector4& a);
float Length(const Vector3& a);
float Length(const Vector4& a);
float Lengthxz(const Vector3& a);
float DistanceSquare(const Vector3& a, const Vector3& b);
float DistanceSquarexyz(const Vector4& a, const Vector4& b);
float DistanceSquarexz(const Vector3& a, const Vector3& b);
float Distance(const Vector3& a, const Vector3& b);
float Distancexyz(const Vector4& a, const Vector4& b);
float Distancexz(const Vector3& a, const Vector3& b);

// a / length; a zero-length vector gives the zero vector.
void Unit(const Vector3& a, Vector3& out);
void Unit(const Vector4& a, Vector4& out); // all four components
void Unitxyz(const Vector4& a, Vector4& out);
void UnitCross(const Vector3& a, const Vector3& b, Vector3& out); // zero when parallel
void UnitCrossxyz(const Vector4& a, const Vector4& b, Vector4& out);
float InvSqrt(float x); // 1 / bSqrt(x), 0 when the root is 0

void Init(Matrix4& m, float sx, float sy, float sz); // diagonal (sx, sy, sz, 1)
void Mult(const Matrix4& a, const Matrix4& b, Matrix4& out); // a x b: a first, then b
void Transpose(const Matrix4& in, Matrix4& out);
void OrthoInverse(Matrix4& m); // rigid transforms; the fourth column is kept
void RotateTranslate(const Vector3& v, const Matrix4& m, Vector3& out); // (v, 1) x m
inline void Rotate(const Vector3& v, const Matrix4& m, Vector3& out) { // v x upper 3x3
    const float x = v.x, y = v.y, z = v.z;
    out = Vector3{x * m.v0.x + y * m.v1.x + z * m.v2.x, x * m.v0.y + y * m.v1.y + z * m.v2.y,
                  x * m.v0.z + y * m.v1.z + z * m.v2.z};
}
void RotateTranslate(const Vector4& v, const Matrix4& m, Vector4& out); // v x m with v's own w
void Rotate(const Vector4& v, const Matrix4& m, Vector4& out); // x, y, z rotated, w copied
void RotateTranslate(const Vector4* in, const Matrix4& m, Vector4* out, int n);
void SetYRot(Matrix4& m, float turns);
void MultXRot(const Matrix4& m, float turns, Matrix4& out); // m x R
void MultYRot(const Matrix4& m, float turns, Matrix4& out);
void MultZRot(const Matrix4& m, float turns, Matrix4& out);

// Quaternions as Vector4.
void QuaternionToMatrix4(const Vector4& q, Matrix4& m);
void ExtractXAxis(const Vector4& q, Vector3& out);
void ExtractYAxis(const Vector4& q, Vector3& out);
void ExtractZAxis(const Vector4& q, Vector3& out);
void Matrix4ToQuaternion(const Matrix4& m, Vector4& q);
void Rotate(const Vector3& v, const Vector4& q, Vector3& out); // q a unit quaternion
void RotateTranslate(const Vector4& q, const Vector3& v, const Vector3& p, Vector3& out);
void Mult(const Vector4& a, const Vector4& b, Vector4& out); // a followed by b
void Matrix4ToEuler(const Matrix4& m, Vector3& out); // turns

inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline float Abs(float x) { return x >= 0.0f ? x : -x; }
float Mod(float a, float b); // as bFMod

} // namespace fpu
} // namespace UMath

// Rotation by degrees about an axis (normalised first; a zero axis stays zero).
void BuildRotate(UMath::Matrix4& m, float degrees, float x, float y, float z);

// The older vector interface over plain 3-float arrays.
void v3add(int n, const float* a, const float* b, float* out); // n consecutive vectors; n <= 0 does nothing
void v3sub(int n, const float* a, const float* b, float* out);
void v3crossprod(const float* a, const float* b, float* out);
float v3length(const float* v);
void v3unit(const float* in, float* out); // a zero vector is copied
float rsqrt(float x); // the square root itself (not its reciprocal), by the fast method
