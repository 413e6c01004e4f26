// The base library's geometric types (world and render side) and the free
// functions over them. Points are row vectors: p maps to p x M, row 3 of a
// matrix is the translation. Outputs come first and may be one of the inputs.
#pragma once
#include <cstddef>

struct bVector2 {
    float x, y;
    bVector2() = default;
    constexpr bVector2(float x_, float y_) : x(x_), y(y_) {}
};

// Occupies the same 16 bytes as a bVector4 (loaded data relies on it).
struct alignas(16) bVector3 {
    float x, y, z;
    bVector3() = default;
    constexpr bVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct bVector3Packed {
    float x, y, z;
};

struct alignas(16) bVector4 {
    float x, y, z, w;
    bVector4() = default;
    constexpr bVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Row-major; rows 0 to 2 are the transformed axes, row 3 the translation.
// The default constructor leaves the contents undefined.
struct alignas(16) bMatrix4 {
    bVector4 v0, v1, v2, v3;
    bMatrix4() = default;
    bMatrix4(const bMatrix4&) = default;
    bMatrix4& operator=(const bMatrix4&) = default;
    bVector4& operator[](int row) { return reinterpret_cast<bVector4*>(this)[row]; }
    const bVector4& operator[](int row) const { return reinterpret_cast<const bVector4*>(this)[row]; }
    float (*Rows())[4] { return reinterpret_cast<float(*)[4]>(this); }
    const float (*Rows() const)[4] { return reinterpret_cast<const float(*)[4]>(this); }
};

struct bQuaternion {
    float x, y, z, w;
    bQuaternion() = default;
    constexpr bQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    void GetMatrix(bMatrix4& m) const;
};

static_assert(sizeof(bVector2) == 8 && sizeof(bVector3) == 16 && sizeof(bVector3Packed) == 12);
static_assert(sizeof(bVector4) == 16 && sizeof(bMatrix4) == 64 && sizeof(bQuaternion) == 16);
static_assert(offsetof(bMatrix4, v3) == 48);

// Vector arithmetic, component-wise.
inline void bAdd(bVector2* out, const bVector2* a, const bVector2* b) { *out = bVector2(a->x + b->x, a->y + b->y); }
inline void bAdd(bVector3* out, const bVector3* a, const bVector3* b) {
    *out = bVector3(a->x + b->x, a->y + b->y, a->z + b->z);
}
inline void bAdd(bVector4* out, const bVector4* a, const bVector4* b) {
    *out = bVector4(a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}
inline void bSub(bVector2* out, const bVector2* a, const bVector2* b) { *out = bVector2(a->x - b->x, a->y - b->y); }
inline void bSub(bVector3* out, const bVector3* a, const bVector3* b) {
    *out = bVector3(a->x - b->x, a->y - b->y, a->z - b->z);
}
inline void bSub(bVector4* out, const bVector4* a, const bVector4* b) {
    *out = bVector4(a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
}
inline void bNeg(bVector2* out, const bVector2* a) { *out = bVector2(-a->x, -a->y); }
inline void bNeg(bVector3* out, const bVector3* a) { *out = bVector3(-a->x, -a->y, -a->z); }
inline void bNeg(bVector4* out, const bVector4* a) { *out = bVector4(-a->x, -a->y, -a->z, -a->w); }
inline void bScale(bVector2* out, const bVector2* a, float s) { *out = bVector2(a->x * s, a->y * s); }
inline void bScale(bVector3* out, const bVector3* a, float s) { *out = bVector3(a->x * s, a->y * s, a->z * s); }
inline void bScale(bVector4* out, const bVector4* a, float s) {
    *out = bVector4(a->x * s, a->y * s, a->z * s, a->w * s);
}
inline void bScale(bVector3* out, const bVector3* a, const bVector3* b) {
    *out = bVector3(a->x * b->x, a->y * b->y, a->z * b->z);
}
// a + b x s.
inline void bScaleAdd(bVector3* out, const bVector3* a, const bVector3* b, float s) {
    *out = bVector3(a->x + b->x * s, a->y + b->y * s, a->z + b->z * s);
}
inline void bScaleAdd(bVector4* out, const bVector4* a, const bVector4* b, float s) {
    *out = bVector4(a->x + b->x * s, a->y + b->y * s, a->z + b->z * s, a->w + b->w * s);
}
inline void bCopy(bVector2* out, const bVector2* a) { *out = *a; }
inline void bCopy(bVector3* out, const bVector3* a) { *out = *a; }
inline void bCopy(bVector4* out, const bVector4* a) { *out = *a; }
inline void bCopy(bVector4* out, const bVector3* a, float w) { *out = bVector4(a->x, a->y, a->z, w); }
inline void bFill(bVector4* out, float x, float y, float z, float w) { *out = bVector4(x, y, z, w); }
inline bVector2 operator+(const bVector2& a, const bVector2& b) { return bVector2(a.x + b.x, a.y + b.y); }
inline bVector2 operator-(const bVector2& a, const bVector2& b) { return bVector2(a.x - b.x, a.y - b.y); }
inline bVector4 operator+(const bVector4& a, const bVector4& b) {
    return bVector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline bVector4 operator-(const bVector4& a, const bVector4& b) {
    return bVector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

inline float bDot(const bVector2* a, const bVector2* b) { return a->x * b->x + a->y * b->y; }
inline float bDot(const bVector3* a, const bVector3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
inline float bDot(const bVector4* a, const bVector4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
inline void bCross(bVector3* out, const bVector3* a, const bVector3* b) {
    *out = bVector3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}
inline float bCross(const bVector2* a, const bVector2* b) { return a->x * b->y - a->y * b->x; }

// Lengths use bSqrt: a squared length at or below 5.0e-11 gives 0.
float bLength(const bVector2* a);
float bLength(const bVector3* a);
float bDistBetween(const bVector2* a, const bVector2* b);
float bDistBetween(const bVector3* a, const bVector3* b);
float bFastDistBetween(const bVector2* a, const bVector2* b); // |dx| + |dy|
bool bEqual(const bVector2* a, const bVector2* b, float eps);
bool bEqual(const bVector3* a, const bVector3* b, float eps);
bool bEqual(const bVector4* a, const bVector4* b, float eps);

void bNormalize(bVector2* out, const bVector2* in); // (1, 0) for a zero vector
void bNormalize(bVector3* out, const bVector3* in); // (1, 0, 0) for a zero vector
void bNormalize(bVector3* out, const bVector3* in, float len); // (len, 0, 0) for a zero vector
void bNormalize(bVector4* out, const bVector4* in); // length of all four; writes x, y, z only

// Reference forms: the same arithmetic, the result by value.
inline bVector3 bAdd(const bVector3& a, const bVector3& b) { bVector3 r; bAdd(&r, &a, &b); return r; }
inline bVector3 bSub(const bVector3& a, const bVector3& b) { bVector3 r; bSub(&r, &a, &b); return r; }
inline bVector3 bScale(const bVector3& a, float s) { bVector3 r; bScale(&r, &a, s); return r; }
inline bVector3 bCross(const bVector3& a, const bVector3& b) { bVector3 r; bCross(&r, &a, &b); return r; }
inline float bDot(const bVector3& a, const bVector3& b) { return bDot(&a, &b); }
inline bVector3 bNormalize(const bVector3& a) { bVector3 r; bNormalize(&r, &a); return r; }

// Matrices.
void bMulMatrix(bMatrix4* out, const bMatrix4* a, const bMatrix4* b); // out = b x a: b (child) first, then a (parent)
void bMulMatrix(bVector4* out, const bMatrix4* m, const bVector4* v); // out = v x m
void bMulMatrix(bVector3* out, const bMatrix4* m, const bVector3* v); // out = (v, 1) x m
void bRotateVector(bVector3* out, const bMatrix4* m, const bVector3* v); // v x upper 3x3
void bTransposeMatrix(bMatrix4* out, const bMatrix4* in);
void bInvertMatrix(bMatrix4* out, const bMatrix4* in); // a singular input leaves out unchanged
void bCopy(bMatrix4* out, const bMatrix4* in);
void bCopy(bMatrix4* out, const bMatrix4* rot, const bVector3* pos); // rows 0-2 from rot, row 3 = (pos, 1)
void bIdentity(bMatrix4* out);
// out = B x points, B the cubic Bezier basis; rows of out are the t^3, t^2, t, 1 coefficients.
void bezier_basis(bMatrix4* out, bMatrix4* points);

// The inverse of bQuaternion::GetMatrix for a rotation matrix.
void bMatrixToQuaternion(bQuaternion& q, const bMatrix4& m);

// Bounding boxes as separate corners.
struct bBoundBox3D {
    bVector3 mMin;
    bVector3 mMax;
    bBoundBox3D();
};
void bInitializeBoundingBox(bVector3* min, bVector3* max); // empty: any expansion replaces it
void bInitializeBoundingBox(bVector3* min, bVector3* max, const bVector3* p);
void bExpandBoundingBox(bVector3* min, bVector3* max, const bVector3* p);
void bExpandBoundingBox(bVector3* min, bVector3* max, const bVector3* p, float r);
void bExpandBoundingBox(bVector3* min, bVector3* max, const bVector3* bmin, const bVector3* bmax);
bool bBoundingBoxIsInside(const bVector2* min, const bVector2* max, const bVector2* p, float eps);
bool bBoundingBoxIsInside(const bVector3* min, const bVector3* max, const bVector3* p, float eps);
// Touching boxes do not overlap.
bool bBoundingBoxOverlapping(const bVector2* minA, const bVector2* maxA, const bVector2* minB, const bVector2* maxB);
bool bBoundingBoxOverlapping(const bVector3* minA, const bVector3* maxA, const bVector3* minB, const bVector3* maxB);

// Plane geometry.
float bDistToLine(const bVector2* p, const bVector2* a, const bVector2* b); // to the segment ab
float bDistToLine(const bVector3* p, const bVector3* a, const bVector3* b); // to the infinite line; a != b
// Even-odd crossing test; the polygon closes implicitly. n <= 0 is outside.
bool bIsPointInPoly(const bVector2* p, const bVector2* poly, int n);
bool bIsPointInPoly(const bVector2* p, const bVector3* poly, int n); // x and y of the vertices
