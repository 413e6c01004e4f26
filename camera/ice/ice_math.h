// The camera-track engine's own maths: vectors, matrices and quaternions,
// 16-bit angles with polynomial and table-driven trigonometry, rounding, a
// fractal noise, the Hermite followers, lens conversions and the name hash.
#pragma once

namespace ICE {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Vector3() = default;
    Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    Vector4() = default;
    Vector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    Quat() = default;
    Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

// Row vectors, p × M; row 3 the translation. Camera rows: forward, left, up.
struct Matrix4 {
    Vector4 v[4];
};

extern const Vector3 IceAccelLagScale;
extern const Vector3 IceAccelLagMin;
extern const Vector3 IceAccelLagMax;

// Out parameters first; inputs may alias outputs.
void Copy(Vector3* out, const Vector3* a);
void Copy(Vector4* out, const Vector4* a);
void Copy(Vector4* out, const Vector3* a, float w);
void Copy(Matrix4* out, const Matrix4* m);
void Copy(Matrix4* out, const Matrix4* m, const Vector3* translation); // row 3 = (t, 1)
void Identity(Matrix4* m);

void Add(Vector3* out, const Vector3* a, const Vector3* b);
void Add(Vector4* out, const Vector4* a, const Vector4* b);
void Sub(Vector3* out, const Vector3* a, const Vector3* b); // a − b
void Sub(Vector4* out, const Vector4* a, const Vector4* b);
void Scale(Vector3* out, const Vector3* a, float s);
void Scale(Vector4* out, const Vector4* a, float s);
void Scale(Vector3* out, const Vector3* a, const Vector3* b); // component-wise
void Scale(Vector4* out, const Vector4* a, const Vector4* b);
void ScaleAdd(Vector3* out, const Vector3* a, const Vector3* b, float s); // a + b × s
float Dot(const Vector3* a, const Vector3* b);
void Cross(Vector3* out, const Vector3* a, const Vector3* b);
float Length(const Vector3* a);
float DistBetween(const Vector3* a, const Vector3* b);
void Normalize(Vector3* out, const Vector3* a); // the zero vector gives (1, 0, 0)
void Clamp(Vector3* v, const Vector3* lo, const Vector3* hi);

void MulMatrix(Matrix4* out, const Matrix4* a, const Matrix4* b); // b × a: b first, then a
void MulMatrix(Vector3* out, const Matrix4* m, const Vector3* p); // p × m with the translation
void TransposeMatrix(Matrix4* out, const Matrix4* m);             // upper 3 × 3 only
void InvertTransformationMatrix(Matrix4* out, const Matrix4* m);  // rotation plus translation only
void RotateX(Matrix4* out, const Matrix4* m, unsigned short angle);
void RotateY(Matrix4* out, const Matrix4* m, unsigned short angle);
void RotateZ(Matrix4* out, const Matrix4* m, unsigned short angle);
void QuatToMatrix(Matrix4* out, const Quat* q);

int Max(int a, int b);
int Min(int a, int b);
float Clamp(float v, float lo, float hi);
float Floor(float x);
float Round(float x);            // halves up
int RoundFloatToInt(float x);    // halves up, negative values too
int SignedMod(int a, int b);     // into 0 … b − 1; 0 when b ≤ 0
float Sqrt(float x);

// Angles: 65,536 per turn.
float Sin(unsigned short angle);
void SinCos(float* s, float* c, unsigned short angle);
unsigned short ASin(float x);
unsigned short ATan(float x, float y); // atan2(y, x)
unsigned short FovRelativeAngle(unsigned short fov, unsigned short angle);
unsigned short ConvertLensLengthToFovAngle(float lensMm);
float ConvertApertureNumberToFStop(float n); // f/1.0 … f/64 in sixth stops

float NoiseBase(int n); // (−1, 1]
float NoiseInterpolated(float x);
float Noise(float x);

unsigned StringHash(const char* s);
void EndianSwap32(void* p);
void EndianSwap16(void* p);

// A Hermite segment over u in [0, 1], and a follower that eases its value to
// a target over a duration with continuous slope.
class Cubic1D {
public:
    enum : short { kIdle = 0, kRunning = 1, kNeedsCoeffs = 2 };

    Cubic1D() : Cubic1D(0, 1.0f) {}
    Cubic1D(short mode, float duration) : mDuration(duration), mMode(mode) {}

    void SetVal(float v);
    void SetDVal(float v);
    void SetValDesired(float v);
    void SetDValDesired(float v);
    void MakeCoeffs();
    float GetVal(float u) const { return ((mA * u + mB) * u + mC) * u + mD; }
    float GetDVal(float u) const { return (3.0f * mA * u + 2.0f * mB) * u + mC; }
    void Update(float dt);
    void Snap();

    float mVal = 0.0f, mDVal = 0.0f;
    float mValDesired = 0.0f, mDValDesired = 0.0f;
    float mA = 0.0f, mB = 0.0f, mC = 0.0f, mD = 0.0f;
    float mTime = 0.0f;     // u, 0 … 1
    float mDuration = 1.0f; // seconds
    short mState = kIdle;
    short mMode = 0; // nonzero: restarts on every update
};

class Cubic3D {
public:
    void SetValDesired(float x, float y, float z);
    void GetVal(Vector3* out) const;
    void Update(float dt);

    Cubic1D x, y, z;
};

} // namespace ICE
