// The engine's own value types: vectors, quaternions, colours, rectangles,
// quads and 4x4 matrices, plus thin shims over the foundation's maths and the
// C library's memory and string routines, so the engine needs nothing else.
// Object data blocks and key values are built from these; their layouts are
// fixed (scripts address the fields by 32-bit word offset).
#pragma once
#include "platform/os_types.h"

struct FEVector2 {
    float x = 0.0f;
    float y = 0.0f;

    FEVector2() = default;
    FEVector2(float ax, float ay) : x(ax), y(ay) {}
    FEVector2 operator+(const FEVector2& v) const { return FEVector2(x + v.x, y + v.y); }
    FEVector2 operator-(const FEVector2& v) const { return FEVector2(x - v.x, y - v.y); }
    float Dot(const FEVector2& v) const { return x * v.x + y * v.y; }
    // Undefined for the zero vector (callers normalise non-zero directions only).
    void Normalize();
};

// Same layout as FEVector2: list-box cell offsets and mouse offsets.
struct FEPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct FEVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    FEVector3() = default;
    FEVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    FEVector3 operator-(const FEVector3& v) const { return FEVector3(x - v.x, y - v.y, z - v.z); }
    FEVector3& operator+=(const FEVector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    FEVector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

struct FEMatrix4;

// (x, y, z) the vector part, w the scalar part; the identity is (0, 0, 0, 1).
struct FEQuaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    FEQuaternion() = default;
    FEQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    // Exactly the identity: an object without a rotation skips its rotation maths.
    bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    void Conjugate() {
        x = -x;
        y = -y;
        z = -z;
    }
    // The rotation matrix of a unit quaternion (row-vector convention).
    void GetMatrix(FEMatrix4& m) const;
    // Vector part A.w*b + B.w*a + b x a (the cross product taken b x a), scalar A.w*B.w - a.b.
    FEQuaternion operator*(const FEQuaternion& b) const;
};

FEQuaternion operator+(const FEQuaternion& a, const FEQuaternion& b);
FEQuaternion operator-(const FEQuaternion& a, const FEQuaternion& b);
FEQuaternion operator*(const FEQuaternion& q, float s);
float QuaternionDot(const FEQuaternion& a, const FEQuaternion& b);
float QuaternionNorm(const FEQuaternion& q); // the sum of squares, not its root
// Scales by 1 / sqrt(norm) when that reciprocal exceeds 0.00001, else sets the
// identity: only a norm of 10^10 or more is replaced. The zero quaternion is
// undefined (the foundation's root of 0 is 0).
void NormalizeQuaternion(FEQuaternion& q);

// Signed channels in the order blue, green, red, alpha; not clamped while a
// script animates them, only when packed.
struct FEColor {
    s32 b = 0;
    s32 g = 0;
    s32 r = 0;
    s32 a = 0;

    FEColor() = default;
    FEColor(s32 ab, s32 ag, s32 ar, s32 aa) : b(ab), g(ag), r(ar), a(aa) {}
    // From 0xAARRGGBB.
    explicit FEColor(u32 packed)
        : b(s32(packed & 0xFF)), g(s32((packed >> 8) & 0xFF)), r(s32((packed >> 16) & 0xFF)), a(s32(packed >> 24)) {}
    // To 0xAARRGGBB, each channel clamped to 0..255.
    operator u32() const;
    FEColor& operator+=(const FEColor& c) {
        b += c.b;
        g += c.g;
        r += c.r;
        a += c.a;
        return *this;
    }
    FEColor operator-(const FEColor& c) const { return FEColor(b - c.b, g - c.g, r - c.r, a - c.a); }
};

// Sixteen raw bytes for any key value, copied word by word.
struct FEGenericVal {
    u32 mWords[4] = {0, 0, 0, 0};
};

struct FERect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    void operator()(float a, float b, float c, float d) {
        left = a;
        top = b;
        right = c;
        bottom = d;
    }
};

// Row by row; a point is a row vector multiplied on the left, so the
// translation is in elements 12, 13 and 14.
struct FEMatrix4 {
    float m[16];

    void Identify();
};

// dst = B * A: element [i][j] = sum over k of B[i][k] * A[k][j] (a point is
// transformed by B first, then by A). dst may be A or B.
void FEMultMatrix(FEMatrix4* dst, const FEMatrix4* a, const FEMatrix4* b);
// dst = v * M with the translation row.
void FEMultMatrix(FEVector3* dst, const FEMatrix4* m, const FEVector3* v);

struct FEQuad {
    FEVector3 mCorners[4];

    void MultMatrix(const FEMatrix4& m);
    float GetMinX() const;
    float GetMaxX() const;
    float GetMinY() const;
    float GetMaxY() const;
};

// True when b lies in [a - eps, a + eps].
inline bool Close(float a, float b, float eps) { return b >= a - eps && b <= a + eps; }

float FEngSin(float radians);
// The radian arc cosine from the foundation's 16-bit arc sine (65,536 per turn).
float FEngACos(float x);
float FEngSqrt(float x); // 0 for 5e-11 or less, negative inputs included
inline float FEngAbs(float x) { return x < 0.0f ? -x : x; }
inline int FEngAbs(int x) { return x < 0 ? -x : x; }
void* FEngMemCpy(void* dst, const void* src, unsigned bytes);
void* FEngMemSet(void* dst, int value, unsigned bytes);
char* FEngStrCpy(char* dst, const char* src);
unsigned FEngStrLen(const char* text);
// Package files are little-endian, as this host is: a word read from one is
// used as it stands (a big-endian host would reverse its bytes here).
inline u32 FEngGetu32(u32 value) { return value; }
inline s32 FEngGeti32(s32 value) { return value; }
inline s16 FEngGeti16(s16 value) { return value; }

static_assert(sizeof(FEVector2) == 8 && sizeof(FEPoint) == 8 && sizeof(FEVector3) == 12);
static_assert(sizeof(FEQuaternion) == 16 && sizeof(FEColor) == 16 && sizeof(FEGenericVal) == 16);
static_assert(sizeof(FERect) == 16 && sizeof(FEQuad) == 48 && sizeof(FEMatrix4) == 64);
