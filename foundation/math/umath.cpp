// Simulation maths: vector and matrix operations, quaternions, Euler angles,
// scalar helpers and the older 3-float vector interface.
#include "foundation/math/umath.h"

#include "foundation/math/bmath.h"

#include <cmath>
#include <cstring>

namespace UMath {

// Implements stateless vector, matrix, quaternion and scalar operations. Vectors are rows
// multiplied from the left: rows 0 to 2 of a matrix are the images of the axes, row 3 is the
// translation, and a product applies its left factor first. Quaternions keep the scalar part in w
// and follow the same order. Rotation angles are in turns, except in BuildRotate, which takes
// degrees. The xyz variants that write a Vector4 leave its w alone. Larger operations are built
// from the small ones, such as the matrix product from row transforms and the quaternion matrix
// from its three axes.
const Vector3 Vector3::kZero = {0.0f, 0.0f, 0.0f};
// As a quaternion this is the rotation by zero.
const Vector4 Vector4::kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};
const Matrix4 Matrix4::kIdentity = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                                    {0.0f, 0.0f, 0.0f, 1.0f}};

namespace {
// Turns to radians and back: 0.25 turns is 1.5708 radians, and atan2 or asin results are scaled by
// the inverse.
constexpr float kTwoPi = 6.2831855f;
constexpr float kInvTwoPi = 0.15915494f;
} // namespace

Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
void Scale(const Vector2& a, float s, Vector2& out) { out = Vector2{a.x * s, a.y * s}; }
void ScaleAdd(const Vector2& a, float s, const Vector2& b, Vector2& out) { out = Vector2{a.x * s + b.x, a.y * s + b.y}; }

// Returns the length before scaling. A zero vector stays as it is and returns 0, so callers can
// detect it.
float Normalize(Vector3& v) {
    const float len = fpu::Length(v);
    if (len == 0.0f) return 0.0f;
    v = Vector3{v.x / len, v.y / len, v.z / len};
    return len;
}

// The length includes w, which suits quaternions; a point with w = 1 would have its w scaled too.
float Normalize(Vector4& v) {
    const float len = fpu::Length(v);
    if (len == 0.0f) return 0.0f;
    v = Vector4{v.x / len, v.y / len, v.z / len, v.w / len};
    return len;
}

float Normalize(Vector2& v) {
    float len = bSqrt(v.x * v.x + v.y * v.y);
    // The floor replaces the zero test of the other overloads: a zero vector stays zero, but the
    // returned length is 1e-6, not 0.
    if (len < 1.0e-6f) len = 1.0e-6f;
    v = Vector2{v.x / len, v.y / len};
    return len;
}

// t is not clamped, so values outside 0 to 1 extrapolate: Lerp(2, 6, 1.5) is 8.
float Lerp(float a, float b, float t) { return a + t * (b - a); }

float Ramp(float x, float lo, float hi) {
    const float range = hi - lo;
    // Catches hi below lo as well as equal bounds, before the division. A normal case: x = 15
    // between 10 and 20 gives 0.5.
    if (range <= 1.0e-6f) return 0.0f;
    return Clamp<float>((x - lo) / range, 0.0f, 1.0f);
}

// Tests the bit pattern for an exponent of all ones, so both infinities return true as well as
// NaNs.
bool IsNaN(float x) {
    unsigned int bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// Cubic Bezier in one dimension with the control values in x, y, z, w: t = 0 returns c.x, t = 1
// returns c.w.
float EvaluateSpline1D(float t, const Vector4& c) {
    const float u = 1.0f - t;
    return u * u * u * c.x + 3.0f * t * u * u * c.y + 3.0f * t * t * u * c.z + t * t * t * c.w;
}

// Evaluates up to the cubic term, with c0 the constant: t = 2 and coefficients 1, 1, 1, 1 give 15.
float Quadratic(float t, float c0, float c1, float c2, float c3) { return c0 + c1 * t + c2 * t * t + c3 * t * t * t; }

namespace fpu {

void Add(const Vector3& a, const Vector3& b, Vector3& out) { out = Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
void Add(const Vector4& a, const Vector4& b, Vector4& out) {
    out = Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
void Addxyz(const Vector4& a, const Vector4& b, Vector4& out) {
    // Local results come first so that out may be a or b; out.w keeps its old value, so it must be
    // set elsewhere if needed.
    const float x = a.x + b.x, y = a.y + b.y, z = a.z + b.z;
    out.x = x, out.y = y, out.z = z;
}
void Sub(const Vector3& a, const Vector3& b, Vector3& out) { out = Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
void Sub(const Vector4& a, const Vector4& b, Vector4& out) {
    out = Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
void Subxyz(const Vector4& a, const Vector4& b, Vector4& out) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    out.x = x, out.y = y, out.z = z;
}
void Scale(const Vector3& a, float s, Vector3& out) { out = Vector3{a.x * s, a.y * s, a.z * s}; }
void Scale(const Vector4& a, float s, Vector4& out) { out = Vector4{a.x * s, a.y * s, a.z * s, a.w * s}; }
void Scalexyz(const Vector4& a, float s, Vector4& out) {
    const float x = a.x * s, y = a.y * s, z = a.z * s;
    out.x = x, out.y = y, out.z = z;
}
void Scalexyz(const Vector3& a, const Vector3& b, Vector3& out) { out = Vector3{a.x * b.x, a.y * b.y, a.z * b.z}; }
void Scalexyz(const Vector4& a, const Vector4& b, Vector4& out) {
    const float x = a.x * b.x, y = a.y * b.y, z = a.z * b.z;
    out.x = x, out.y = y, out.z = z;
}
// Only a is scaled: with components a = 1, b = 2 and s = 3 the result is 5, where AddScale gives
// 9.
void ScaleAdd(const Vector3& a, float s, const Vector3& b, Vector3& out) {
    out = Vector3{a.x * s + b.x, a.y * s + b.y, a.z * s + b.z};
}
void ScaleAdd(const Vector4& a, float s, const Vector4& b, Vector4& out) {
    out = Vector4{a.x * s + b.x, a.y * s + b.y, a.z * s + b.z, a.w * s + b.w};
}
void ScaleAddxyz(const Vector4& a, float s, const Vector4& b, Vector4& out) {
    const float x = a.x * s + b.x, y = a.y * s + b.y, z = a.z * s + b.z;
    out.x = x, out.y = y, out.z = z;
}
// The sum is scaled, so s = 0.5 gives the midpoint of a and b.
void AddScale(const Vector3& a, const Vector3& b, float s, Vector3& out) {
    out = Vector3{(a.x + b.x) * s, (a.y + b.y) * s, (a.z + b.z) * s};
}
void AddScale(const Vector4& a, const Vector4& b, float s, Vector4& out) {
    out = Vector4{(a.x + b.x) * s, (a.y + b.y) * s, (a.z + b.z) * s, (a.w + b.w) * s};
}
void AddScalexyz(const Vector4& a, const Vector4& b, float s, Vector4& out) {
    const float x = (a.x + b.x) * s, y = (a.y + b.y) * s, z = (a.z + b.z) * s;
    out.x = x, out.y = y, out.z = z;
}
void Negate(Vector3& a) { a = Vector3{-a.x, -a.y, -a.z}; }
void Negate(Vector4& a) { a = Vector4{-a.x, -a.y, -a.z, -a.w}; }
void Negatexyz(Vector4& a) { a.x = -a.x, a.y = -a.y, a.z = -a.z; }
void Lerp(const Vector2& a, const Vector2& b, float t, Vector2& out) {
    out = Vector2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}
void Lerp(const Vector3& a, const Vector3& b, float t, Vector3& out) {
    out = Vector3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}
void Lerp(const Vector4& a, const Vector4& b, float t, Vector4& out) {
    out = Vector4{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
}
float Dotxyz(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
void Crossxyz(const Vector4& a, const Vector4& b, Vector4& out) {
    // Each component needs two others of both inputs, so writing out directly would spoil the
    // later ones when out is a or b.
    const float x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x;
    out.x = x, out.y = y, out.z = z;
}
// Signed area of the parallelogram: (1, 0) with (0, 1) gives 1, swapped gives -1, parallel vectors
// give 0.
float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
float LengthSquare(const Vector3& a) { return Dot(a, a); }
// Counts w, unlike Dotxyz(a, a); Length and Unit for Vector4 inherit this.
float LengthSquare(const Vector4& a) { return a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w; }
float Length(const Vector3& a) { return bSqrt(LengthSquare(a)); }
float Length(const Vector4& a) { return bSqrt(LengthSquare(a)); }
float Lengthxz(const Vector3& a) { return bSqrt(a.x * a.x + a.z * a.z); }
float DistanceSquare(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
float DistanceSquarexyz(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
float DistanceSquarexz(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
float Distance(const Vector3& a, const Vector3& b) { return bSqrt(DistanceSquare(a, b)); }
float Distancexyz(const Vector4& a, const Vector4& b) { return bSqrt(DistanceSquarexyz(a, b)); }
float Distancexz(const Vector3& a, const Vector3& b) { return bSqrt(DistanceSquarexz(a, b)); }

// Unlike Normalize, this reports no length; a zero input yields a zero vector, which callers must
// expect instead of a unit one.
void Unit(const Vector3& a, Vector3& out) {
    const float len = Length(a);
    if (len == 0.0f) {
        out = Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    out = Vector3{a.x / len, a.y / len, a.z / len};
}

void Unit(const Vector4& a, Vector4& out) {
    const float len = Length(a);
    if (len == 0.0f) {
        out = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    out = Vector4{a.x / len, a.y / len, a.z / len, a.w / len};
}

void Unitxyz(const Vector4& a, Vector4& out) {
    const float len = bSqrt(Dotxyz(a, a));
    if (len == 0.0f) {
        // Clears only the three components, matching the normal path, which also keeps out.w.
        out.x = out.y = out.z = 0.0f;
        return;
    }
    const float x = a.x / len, y = a.y / len, z = a.z / len;
    out.x = x, out.y = y, out.z = z;
}

// Parallel or zero inputs have a zero cross product, and Unit then returns the zero vector.
void UnitCross(const Vector3& a, const Vector3& b, Vector3& out) {
    Vector3 c;
    Cross(a, b, c);
    Unit(c, out);
}

void UnitCrossxyz(const Vector4& a, const Vector4& b, Vector4& out) {
    // c.w stays unset; that is harmless because Unitxyz reads only x, y and z.
    Vector4 c;
    Crossxyz(a, b, c);
    Unitxyz(c, out);
}

float InvSqrt(float x) {
    const float root = bSqrt(x);
    // Zero maps to 0 rather than infinity, so a product with the result stays finite.
    return root == 0.0f ? 0.0f : 1.0f / root;
}

void Init(Matrix4& m, float sx, float sy, float sz) {
    m.v0 = Vector4{sx, 0.0f, 0.0f, 0.0f};
    m.v1 = Vector4{0.0f, sy, 0.0f, 0.0f};
    m.v2 = Vector4{0.0f, 0.0f, sz, 0.0f};
    m.v3 = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

void Mult(const Matrix4& a, const Matrix4& b, Matrix4& out) {
    Matrix4 t;
    // Row r of a product is row r of a transformed by b. The temporary keeps b whole for all four
    // rows when out is a or b.
    for (int r = 0; r < 4; ++r) RotateTranslate(a[r], b, t[r]);
    out = t;
}

void Transpose(const Matrix4& in, Matrix4& out) {
    const float(*s)[4] = in.Rows();
    // Transposing straight into the input would overwrite elements not yet read.
    Matrix4 t;
    float(*d)[4] = t.Rows();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) d[c][r] = s[r][c];
    out = t;
}

// Valid only when the upper 3x3 is a pure rotation, whose inverse is its transpose; scale or shear
// gives a wrong inverse. The w column is not touched.
void OrthoInverse(Matrix4& m) {
    const Vector3 r0{m.v0.x, m.v0.y, m.v0.z};
    const Vector3 r1{m.v1.x, m.v1.y, m.v1.z};
    const Vector3 r2{m.v2.x, m.v2.y, m.v2.z};
    const Vector3 p{m.v3.x, m.v3.y, m.v3.z};
    m.v0.x = r0.x, m.v0.y = r1.x, m.v0.z = r2.x;
    m.v1.x = r0.y, m.v1.y = r1.y, m.v1.z = r2.y;
    m.v2.x = r0.z, m.v2.y = r1.z, m.v2.z = r2.z;
    // The translation is turned back and negated. With SetYRot(0.25) axes and p = (5, 0, 0) it
    // becomes (0, 0, -5), which sends p to the origin.
    m.v3.x = -Dot(p, r0), m.v3.y = -Dot(p, r1), m.v3.z = -Dot(p, r2);
}

// Treats v as a point with w = 1, so row 3 is added in full; the matrix's w column is ignored and
// there is no perspective divide.
void RotateTranslate(const Vector3& v, const Matrix4& m, Vector3& out) {
    const float x = v.x, y = v.y, z = v.z;
    out = Vector3{x * m.v0.x + y * m.v1.x + z * m.v2.x + m.v3.x, x * m.v0.y + y * m.v1.y + z * m.v2.y + m.v3.y,
                  x * m.v0.z + y * m.v1.z + z * m.v2.z + m.v3.z};
}

// w scales the translation: 1 moves a point, 0 leaves a direction only rotated.
void RotateTranslate(const Vector4& v, const Matrix4& m, Vector4& out) {
    const float x = v.x, y = v.y, z = v.z, w = v.w;
    out = Vector4{x * m.v0.x + y * m.v1.x + z * m.v2.x + w * m.v3.x, x * m.v0.y + y * m.v1.y + z * m.v2.y + w * m.v3.y,
                  x * m.v0.z + y * m.v1.z + z * m.v2.z + w * m.v3.z, x * m.v0.w + y * m.v1.w + z * m.v2.w + w * m.v3.w};
}

// Ignores row 3 and passes w through, so a point keeps its w without being moved.
void Rotate(const Vector4& v, const Matrix4& m, Vector4& out) {
    const float x = v.x, y = v.y, z = v.z, w = v.w;
    out = Vector4{x * m.v0.x + y * m.v1.x + z * m.v2.x, x * m.v0.y + y * m.v1.y + z * m.v2.y,
                  x * m.v0.z + y * m.v1.z + z * m.v2.z, w};
}

void RotateTranslate(const Vector4* in, const Matrix4& m, Vector4* out, int n) {
    // Each element is finished before it is stored, so out may equal in; an out shifted forward
    // into in would overwrite inputs still to be read.
    for (int i = 0; i < n; ++i) RotateTranslate(in[i], m, out[i]);
}

// Replaces the whole matrix. A quarter turn sends the x axis to (0, 0, -1) and the z axis to (1,
// 0, 0).
void SetYRot(Matrix4& m, float turns) {
    const float a = turns * kTwoPi;
    const float c = std::cos(a), s = std::sin(a);
    m.v0 = Vector4{c, 0.0f, -s, 0.0f};
    m.v1 = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    m.v2 = Vector4{s, 0.0f, c, 0.0f};
    m.v3 = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

namespace {

// out = m x R for a rotation R whose upper 3x3 is given; R's fourth row and column are the identity's.
void MultRot(const Matrix4& m, const float (&r)[3][3], Matrix4& out) {
    Matrix4 t;
    for (int row = 0; row < 4; ++row) {
        const Vector4& v = m[row];
        // Row 3 goes through the rotation too, so the translation of m swings about the origin; w
        // is carried over.
        t[row] = Vector4{v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0], v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
                         v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2], v.w};
    }
    out = t;
}

} // namespace

// The rotation is applied after m. Positive turns carry y towards z.
void MultXRot(const Matrix4& m, float turns, Matrix4& out) {
    const float a = turns * kTwoPi;
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}};
    MultRot(m, r, out);
}

void MultYRot(const Matrix4& m, float turns, Matrix4& out) {
    const float a = turns * kTwoPi;
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
    MultRot(m, r, out);
}

// Positive turns carry x towards y; the same sign rule as the X and Y versions, which
// Matrix4ToEuler relies on.
void MultZRot(const Matrix4& m, float turns, Matrix4& out) {
    const float a = turns * kTwoPi;
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
    MultRot(m, r, out);
}

// Expects a unit quaternion; otherwise the rows are not unit axes.
void QuaternionToMatrix4(const Vector4& q, Matrix4& m) {
    Vector3 a;
    ExtractXAxis(q, a);
    m.v0 = Vector4{a.x, a.y, a.z, 0.0f};
    ExtractYAxis(q, a);
    m.v1 = Vector4{a.x, a.y, a.z, 0.0f};
    ExtractZAxis(q, a);
    m.v2 = Vector4{a.x, a.y, a.z, 0.0f};
    m.v3 = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

void ExtractXAxis(const Vector4& q, Vector3& out) {
    const float y2 = q.y + q.y, z2 = q.z + q.z;
    // The image of (1, 0, 0). For a quarter turn about y, q = (0, 0.7071, 0, 0.7071) gives (0, 0,
    // -1), as in SetYRot.
    out = Vector3{1.0f - q.y * y2 - q.z * z2, q.x * y2 + q.w * z2, q.x * z2 - q.w * y2};
}

void ExtractYAxis(const Vector4& q, Vector3& out) {
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    out = Vector3{q.x * y2 - q.w * z2, 1.0f - q.x * x2 - q.z * z2, q.y * z2 + q.w * x2};
}

void ExtractZAxis(const Vector4& q, Vector3& out) {
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    out = Vector3{q.x * z2 + q.w * y2, q.y * z2 - q.w * x2, 1.0f - q.x * x2 - q.y * y2};
}

// Expects a pure rotation in the upper 3x3. Each branch first finds one component from the
// diagonal, then divides by it to get the others.
void Matrix4ToQuaternion(const Matrix4& m, Vector4& q) {
    const float(*r)[4] = m.Rows();
    const float trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0.0f) {
        // For a unit quaternion trace + 1 is 4w², so s is twice w, and the off-diagonal
        // differences are 4w times x, y and z.
        const float s = bSqrt(trace + 1.0f);
        const float f = 0.5f / s;
        q = Vector4{(r[1][2] - r[2][1]) * f, (r[2][0] - r[0][2]) * f, (r[0][1] - r[1][0]) * f, 0.5f * s};
        return;
    }
    // With a small or zero w, the largest diagonal element picks the largest of x, y, z, keeping
    // the divisor away from zero. A half turn about y has diagonal (-1, 1, -1): i = 1, s = 2, q =
    // (0, 1, 0, 0).
    int i = 0;
    if (r[1][1] > r[0][0]) i = 1;
    if (r[2][2] > r[i][i]) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = bSqrt(r[i][i] - r[j][j] - r[k][k] + 1.0f);
    const float f = s != 0.0f ? 0.5f / s : 0.0f;
    float v[3];
    v[i] = 0.5f * s;
    v[j] = (r[i][j] + r[j][i]) * f;
    v[k] = (r[i][k] + r[k][i]) * f;
    q = Vector4{v[0], v[1], v[2], (r[j][k] - r[k][j]) * f};
}

// Expands q v q* without building a matrix: t and -d are the vector and scalar parts of q v. A q
// that is not unit length scales the result by its squared length.
void Rotate(const Vector3& v, const Vector4& q, Vector3& out) {
    const Vector3 qv{q.x, q.y, q.z};
    Vector3 qxv;
    Cross(qv, v, qxv);
    const Vector3 t{q.w * v.x + qxv.x, q.w * v.y + qxv.y, q.w * v.z + qxv.z};
    const float d = Dot(qv, v);
    Vector3 txq;
    Cross(t, qv, txq);
    out = Vector3{q.w * t.x + d * q.x - txq.x, q.w * t.y + d * q.y - txq.y, q.w * t.z + d * q.z - txq.z};
}

void RotateTranslate(const Vector4& q, const Vector3& v, const Vector3& p, Vector3& out) {
    Vector3 r;
    // Rotating into a local keeps p intact until it is added, even when out is p.
    Rotate(v, q, r);
    Add(r, p, out);
}

// The cross product is taken as b x a, so the result rotates by a first and then by b, like the
// matrix Mult.
void Mult(const Vector4& a, const Vector4& b, Vector4& out) {
    const Vector3 av{a.x, a.y, a.z};
    const Vector3 bv{b.x, b.y, b.z};
    Vector3 bxa;
    Cross(bv, av, bxa);
    const Vector4 t{b.w * a.x + a.w * b.x + bxa.x, b.w * a.y + a.w * b.y + bxa.y, b.w * a.z + a.w * b.z + bxa.z,
                    a.w * b.w - Dot(av, bv)};
    out = t;
}

// Returns turns about x, y and z that rebuild the rotation when applied in that order with
// MultXRot, MultYRot and MultZRot.
void Matrix4ToEuler(const Matrix4& m, Vector3& out) {
    const float(*r)[4] = m.Rows();
    // Rounding can push the element just past 1, which would put the root and asin outside their
    // domain.
    const float s = Clamp<float>(r[0][2], -1.0f, 1.0f);
    float c = bSqrt(1.0f - s * s);
    // The root loses the sign of the cosine. For a half turn about y, with diagonal (-1, 1, -1),
    // the negative choice gives half a turn in y alone instead of half turns in both x and z.
    if (r[0][0] < 0.0f && r[2][2] < 0.0f) c = -c;
    if (Abs(c) > 0.001f) {
        out.x = std::atan2(r[1][2] / c, r[2][2] / c) * kInvTwoPi;
        out.y = -std::atan2(s, c) * kInvTwoPi;
        out.z = std::atan2(r[0][1] / c, r[0][0] / c) * kInvTwoPi;
    } else {
        // Near a quarter turn in y, the x and z rotations share one axis and only their
        // combination is known, so z is set to 0 and x takes it all.
        out.x = std::atan2(-r[2][1], r[1][1]) * kInvTwoPi;
        out.y = -std::asin(s) * kInvTwoPi;
        out.z = 0.0f;
    }
}

float Mod(float a, float b) { return bFMod(a, b); }

} // namespace fpu
} // namespace UMath

// The axis may have any non-zero length, as it is normalised here. 90 degrees about z sends the x
// axis to the y axis, the same direction as MultZRot.
void BuildRotate(UMath::Matrix4& m, float degrees, float x, float y, float z) {
    const float t = degrees * 0.0027777778f;
    // No rotation returns early, before the axis is looked at.
    if (t == 0.0f) {
        m = UMath::Matrix4::kIdentity;
        return;
    }
    UMath::Vector3 axis;
    UMath::fpu::Unit(UMath::Vector3{x, y, z}, axis);
    x = axis.x, y = axis.y, z = axis.z;
    const float a = t * 6.2831855f;
    const float c = std::cos(a), s = std::sin(a);
    const float k = 1.0f - c;
    m.v0 = UMath::Vector4{k * x * x + c, k * x * y + s * z, k * x * z - s * y, 0.0f};
    m.v1 = UMath::Vector4{k * y * x - s * z, k * y * y + c, k * y * z + s * x, 0.0f};
    m.v2 = UMath::Vector4{k * z * x + s * y, k * z * y - s * x, k * z * z + c, 0.0f};
    m.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Handles n packed xyz triples, so the arrays hold 3 * n floats; n = 0 writes nothing.
void v3add(int n, const float* a, const float* b, float* out) {
    for (int i = 0; i < 3 * n; ++i) out[i] = a[i] + b[i];
}

void v3sub(int n, const float* a, const float* b, float* out) {
    for (int i = 0; i < 3 * n; ++i) out[i] = a[i] - b[i];
}

void v3crossprod(const float* a, const float* b, float* out) {
    // Locals let out be the same array as a or b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

float v3length(const float* v) { return bSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void v3unit(const float* in, float* out) {
    const float len = v3length(in);
    if (len > 0.0f) {
        out[0] = in[0] / len, out[1] = in[1] / len, out[2] = in[2] / len;
    } else {
        // A zero vector is copied through instead of divided by its length.
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
}

// Returns the plain square root, not its reciprocal: 4 gives 2. InvSqrt is the one that inverts.
float rsqrt(float x) { return bSqrt(x); }
