// The camera-track maths. The trigonometry is the engine's own (polynomials
// and tables) so that tracks evaluate the same as they were authored.
#include "camera/ice/ice_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ICE {

const Vector3 IceAccelLagScale(0.05f, 0.05f, 0.02f);
const Vector3 IceAccelLagMin(-1.0f, -1.0f, -0.2f);
const Vector3 IceAccelLagMax(1.0f, 1.0f, 1.0f);

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr double kTurn = 6.283185307179586476925;

// 12 segments halving towards 1, 16 steps each: the angle at a step's start
// and the chord slope of asin across the step, in turns per unit.
struct ASinEntry {
    unsigned short mAngle;
    float mSlope;
};
constexpr int kASinSegments = 12;
constexpr int kASinSteps = 16;

// The slope of asin grows without bound towards 1, so segments shrink as they near it: segment 0
// covers 0 to 0.5 in steps of 1/32, segment 1 covers 0.5 to 0.75 in steps of 1/64, and the last
// ends at 1 − 2^-12. ASin walks the same halving, so a change of layout must be made in both
// places.
struct ASinTableT {
    ASinEntry mEntries[kASinSegments * kASinSteps];
    ASinTableT() {
        for (int s = 0; s < kASinSegments; ++s) {
            double start = 1.0 - std::ldexp(1.0, -s);
            double step = std::ldexp(1.0, -s - 1) / kASinSteps;
            for (int k = 0; k < kASinSteps; ++k) {
                double a = start + step * k;
                double b = a + step;
                ASinEntry& e = mEntries[s * kASinSteps + k];
                // With 65536 units to the turn, asin(0.5) is a twelfth of a turn and is stored as
                // 5461.
                e.mAngle = static_cast<unsigned short>(std::lround(std::asin(a) / kTurn * 65536.0));
                e.mSlope = static_cast<float>((std::asin(b) - std::asin(a)) / kTurn / step);
            }
        }
    }
};

// Holds atan for ratios 0 to 1 in steps of 1/256. The 257th entry, 0x2000 for ratio 1, is the
// upper neighbour ATan needs when it interpolates from entry 255.
struct FastATanTableT {
    unsigned short mEntries[257];
    FastATanTableT() {
        for (int i = 0; i <= 256; ++i) mEntries[i] = static_cast<unsigned short>(std::lround(std::atan(i / 256.0) / kTurn * 65536.0));
    }
};

// Both tables are filled during static initialisation, so static initialisers in other source
// files must not count on ASin or ATan.
const ASinTableT ASinTable;
const FastATanTableT FastATanTable;

} // namespace

void Copy(Vector3* out, const Vector3* a) { *out = *a; }
void Copy(Vector4* out, const Vector4* a) { *out = *a; }
void Copy(Vector4* out, const Vector3* a, float w) { *out = Vector4(a->x, a->y, a->z, w); }
void Copy(Matrix4* out, const Matrix4* m) { *out = *m; }
void Copy(Matrix4* out, const Matrix4* m, const Vector3* t) {
    // Read first because t may point into out, which is about to be overwritten.
    Vector3 p = *t;
    *out = *m;
    out->v[3] = Vector4(p.x, p.y, p.z, 1.0f);
}
void Identity(Matrix4* m) {
    for (int r = 0; r < 4; ++r) m->v[r] = Vector4(r == 0, r == 1, r == 2, r == 3);
}

// The result is built as a temporary before it is assigned, so out may be a or b. Sub, Scale and
// Cross work the same way.
void Add(Vector3* out, const Vector3* a, const Vector3* b) { *out = Vector3(a->x + b->x, a->y + b->y, a->z + b->z); }
void Add(Vector4* out, const Vector4* a, const Vector4* b) { *out = Vector4(a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w); }
void Sub(Vector3* out, const Vector3* a, const Vector3* b) { *out = Vector3(a->x - b->x, a->y - b->y, a->z - b->z); }
void Sub(Vector4* out, const Vector4* a, const Vector4* b) { *out = Vector4(a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w); }
void Scale(Vector3* out, const Vector3* a, float s) { *out = Vector3(a->x * s, a->y * s, a->z * s); }
void Scale(Vector4* out, const Vector4* a, float s) { *out = Vector4(a->x * s, a->y * s, a->z * s, a->w * s); }
void Scale(Vector3* out, const Vector3* a, const Vector3* b) { *out = Vector3(a->x * b->x, a->y * b->y, a->z * b->z); }
void Scale(Vector4* out, const Vector4* a, const Vector4* b) { *out = Vector4(a->x * b->x, a->y * b->y, a->z * b->z, a->w * b->w); }
void ScaleAdd(Vector3* out, const Vector3* a, const Vector3* b, float s) {
    *out = Vector3(a->x + b->x * s, a->y + b->y * s, a->z + b->z * s);
}
float Dot(const Vector3* a, const Vector3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
void Cross(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = Vector3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}
float Length(const Vector3* a) { return Sqrt(Dot(a, a)); }
float DistBetween(const Vector3* a, const Vector3* b) {
    Vector3 d;
    Sub(&d, a, b);
    return Length(&d);
}
void Normalize(Vector3* out, const Vector3* a) {
    float len = Length(a);
    // Sqrt returns exactly 0 for squared lengths up to 5e-11, so vectors shorter than about 7e-6
    // take this branch too.
    if (len == 0.0f) {
        *out = Vector3(1.0f, 0.0f, 0.0f);
        return;
    }
    Scale(out, a, 1.0f / len);
}
void Clamp(Vector3* v, const Vector3* lo, const Vector3* hi) {
    v->x = Clamp(v->x, lo->x, hi->x);
    v->y = Clamp(v->y, lo->y, hi->y);
    v->z = Clamp(v->z, lo->z, hi->z);
}

// Row i of the result is row i of b carried through a. The rows are gathered in r because out may
// be a or b.
void MulMatrix(Matrix4* out, const Matrix4* a, const Matrix4* b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        const Vector4& row = b->v[i];
        r.v[i].x = row.x * a->v[0].x + row.y * a->v[1].x + row.z * a->v[2].x + row.w * a->v[3].x;
        r.v[i].y = row.x * a->v[0].y + row.y * a->v[1].y + row.z * a->v[2].y + row.w * a->v[3].y;
        r.v[i].z = row.x * a->v[0].z + row.y * a->v[1].z + row.z * a->v[2].z + row.w * a->v[3].z;
        r.v[i].w = row.x * a->v[0].w + row.y * a->v[1].w + row.z * a->v[2].w + row.w * a->v[3].w;
    }
    *out = r;
}
void MulMatrix(Vector3* out, const Matrix4* m, const Vector3* p) {
    // Copied because out may be p, whose x would be overwritten before y and z are worked out. The
    // point counts as having w = 1, so row 3 is added whole.
    Vector3 q = *p;
    out->x = q.x * m->v[0].x + q.y * m->v[1].x + q.z * m->v[2].x + m->v[3].x;
    out->y = q.x * m->v[0].y + q.y * m->v[1].y + q.z * m->v[2].y + m->v[3].y;
    out->z = q.x * m->v[0].z + q.y * m->v[1].z + q.z * m->v[2].z + m->v[3].z;
}
void TransposeMatrix(Matrix4* out, const Matrix4* m) {
    Matrix4 r = *m;
    r.v[0].y = m->v[1].x; r.v[0].z = m->v[2].x;
    r.v[1].x = m->v[0].y; r.v[1].z = m->v[2].y;
    r.v[2].x = m->v[0].z; r.v[2].y = m->v[1].z;
    *out = r;
}
// The transpose undoes a pure rotation, and the old translation is then carried through it and
// negated. With m turning x to y and y to −x and moving by (5, 0, 0), the new translation is (0,
// 5, 0), and (5, 0, 0) maps back to the origin. Scale or shear in m would make the result wrong.
void InvertTransformationMatrix(Matrix4* out, const Matrix4* m) {
    Matrix4 r;
    TransposeMatrix(&r, m);
    Vector3 t(m->v[3].x, m->v[3].y, m->v[3].z);
    r.v[3].x = -(t.x * r.v[0].x + t.y * r.v[1].x + t.z * r.v[2].x);
    r.v[3].y = -(t.x * r.v[0].y + t.y * r.v[1].y + t.z * r.v[2].y);
    r.v[3].z = -(t.x * r.v[0].z + t.y * r.v[1].z + t.z * r.v[2].z);
    r.v[3].w = 1.0f;
    *out = r;
}

namespace {
// The last row of rot stays (0, 0, 0, 1), so the turn happens in m's local axes and m's
// translation comes through unchanged.
void RotateBy(Matrix4* out, const Matrix4* m, const Vector3 rows[3]) {
    Matrix4 rot;
    Identity(&rot);
    for (int i = 0; i < 3; ++i) rot.v[i] = Vector4(rows[i].x, rows[i].y, rows[i].z, 0.0f);
    MulMatrix(out, m, &rot); // R × m
}
} // namespace

void RotateX(Matrix4* out, const Matrix4* m, unsigned short angle) {
    float s, c;
    SinCos(&s, &c, angle);
    // A quarter turn, 0x4000, gives s = 1 and c = 0 and takes y to z; likewise RotateY takes z to
    // x and RotateZ takes x to y.
    const Vector3 rows[3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    RotateBy(out, m, rows);
}
void RotateY(Matrix4* out, const Matrix4* m, unsigned short angle) {
    float s, c;
    SinCos(&s, &c, angle);
    const Vector3 rows[3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    RotateBy(out, m, rows);
}
void RotateZ(Matrix4* out, const Matrix4* m, unsigned short angle) {
    float s, c;
    SinCos(&s, &c, angle);
    const Vector3 rows[3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    RotateBy(out, m, rows);
}
// Expects a unit quaternion, since nothing here normalises it. A quarter turn about z, (0, 0,
// 0.7071, 0.7071), gives first row (0, 1, 0), matching RotateZ.
void QuatToMatrix(Matrix4* out, const Quat* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    out->v[0] = Vector4(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0);
    out->v[1] = Vector4(2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x, 0);
    out->v[2] = Vector4(2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0);
    out->v[3] = Vector4(0, 0, 0, 1);
}

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }
float Clamp(float v, float lo, float hi) {
    // A NaN fails this comparison and ends up as lo. If lo is above hi, the answer is hi.
    float r = v > lo ? v : lo;
    return r < hi ? r : hi;
}
float Floor(float x) {
    float t = std::trunc(x);
    // Truncation goes towards zero, so negative fractions need one step down: −1.5 truncates to −1
    // and becomes −2.
    return t > x ? t - 1.0f : t;
}
float Round(float x) {
    float f = Floor(x);
    return x - f >= 0.5f ? f + 1.0f : f;
}
int RoundFloatToInt(float x) { return static_cast<int>(Round(x)); }
int SignedMod(int a, int b) {
    if (b <= 0) return 0;
    // Adding b until a ≥ 0 equals taking the remainder of the negative value.
    int r = a % b;
    // The remainder takes the sign of a: −7 % 5 is −2, which becomes 3.
    return r < 0 ? r + b : r;
}
float Sqrt(float x) {
    // Also catches zero and negative input, which the reciprocal below could not take.
    if (x <= 5e-11f) return 0.0f;
    float r = 1.0f / std::sqrt(x); // stands in for the hardware estimate
    // One Newton step sharpens the reciprocal root; multiplying by x then turns 1/√x into √x.
    r = r + 0.5f * r * (1.0f - x * r * r);
    return x * r;
}

namespace {
// The angle in radians folded into [−π/2, π/2), with the sign flip of the fold.
float ReduceAngle(unsigned short angle, bool* flip) {
    float a = angle * (2.0f * kPi / 65536.0f);
    *flip = false;
    // The last quarter turn only needs a whole turn taken off. The middle half is shifted by half
    // a turn, which negates both sine and cosine: 135° becomes −45° with the flip set, giving sine
    // 0.7071 and cosine −0.7071.
    if (a >= 1.5f * kPi) {
        a -= 2.0f * kPi;
    } else if (a >= 0.5f * kPi) {
        a -= kPi;
        *flip = true;
    }
    return a;
}
} // namespace

float Sin(unsigned short angle) {
    bool flip;
    float a = ReduceAngle(angle, &flip);
    float a2 = a * a;
    // Nested Taylor series up to the ninth power, with divisors 2·3, 4·5, 6·7 and 8·9. It relies
    // on the folded range, where the error stays near 4e-6 even at π/2.
    float s = a * (1.0f - a2 / 6.0f * (1.0f - a2 / 20.0f * (1.0f - a2 / 42.0f * (1.0f - a2 / 72.0f))));
    return flip ? -s : s;
}
void SinCos(float* s, float* c, unsigned short angle) {
    bool flip;
    float a = ReduceAngle(angle, &flip);
    float a2 = a * a;
    float sv = a * (1.0f - a2 / 6.0f * (1.0f - a2 / 20.0f * (1.0f - a2 / 42.0f * (1.0f - a2 / 72.0f))));
    float cv = 1.0f - a2 / 2.0f * (1.0f - a2 / 12.0f * (1.0f - a2 / 30.0f * (1.0f - a2 / 56.0f * (1.0f - a2 / 90.0f))));
    *s = flip ? -sv : sv;
    *c = flip ? -cv : cv;
}

unsigned short ASin(float x) {
    // Input beyond ±1 saturates at a quarter turn, so a sine product that passes 1 is accepted.
    if (x >= 1.0f) return 0x4000;
    if (x <= -1.0f) return 0xC000;
    float ax = std::fabs(x);
    int seg = 0;
    float start = 0.0f, width = 0.5f;
    // For 0.6 the walk stops in segment 1, which starts at 0.5 with width 0.25. The step is 1/64,
    // so k is 6 and the slope covers the remaining 0.00625 from 0.59375.
    while (seg < kASinSegments - 1 && ax >= start + width) {
        start += width;
        width *= 0.5f;
        ++seg;
    }
    float step = width / kASinSteps;
    int k = static_cast<int>((ax - start) / step);
    if (k > kASinSteps - 1) k = kASinSteps - 1; // beyond the last segment: extend its last step
    const ASinEntry& e = ASinTable.mEntries[seg * kASinSteps + k];
    unsigned r = e.mAngle + static_cast<unsigned>(65536.0f * (ax - (start + step * k)) * e.mSlope);
    if (r > 0x4000) r = 0x4000;
    // Negative angles wrap into the top of the range: −0.5 gives 65536 − 5461 = 60075.
    return static_cast<unsigned short>(x < 0.0f ? 65536u - r : r);
}

// Takes x before y, the reverse of std::atan2. The smaller magnitude over the larger keeps the
// ratio within the table, and the octant and signs are restored afterwards. For x = 1, y = 2 the
// ratio 0.5 reads 4836, and 0x4000 − 4836 = 11548 is about 63.4°.
unsigned short ATan(float x, float y) {
    float ax = std::fabs(x), ay = std::fabs(y);
    unsigned angle;
    if (ax == 0.0f && ay == 0.0f) {
        angle = 0;
    } else if (ax == ay) {
        angle = 0x2000;
    } else {
        float r = ax > ay ? ay / ax : ax / ay;
        unsigned q = static_cast<unsigned>(65536.0f * r);
        // The high part of the ratio picks the table entry and the low 8 bits are the fraction
        // towards the next one.
        unsigned i = q >> 8, f = q & 0xFF;
        if (i >= 256) {
            angle = FastATanTable.mEntries[256];
        } else {
            int a0 = FastATanTable.mEntries[i], a1 = FastATanTable.mEntries[i + 1];
            angle = static_cast<unsigned>(a0 + ((a1 - a0) * static_cast<int>(f)) / 256);
        }
        if (ay > ax) angle = 0x4000 - angle;
    }
    // The signs pick the quadrant: (−1, 1) gives 0x6000, and (−1, −1) gives 0xA000. The final mask
    // wraps the negated angle of the last case.
    if (x < 0.0f && y < 0.0f) angle += 0x8000;
    else if (x < 0.0f) angle = 0x8000 - angle;
    else if (y < 0.0f) angle = 0u - angle;
    return static_cast<unsigned short>(angle & 0xFFFF);
}

// 0x1555 is 30°, so with a field of view of 60° an angle within a quarter turn comes back nearly
// unchanged. Wider views enlarge it, and a ratio past 1 saturates in ASin: 120° with angle 45°
// gives 0x4000.
unsigned short FovRelativeAngle(unsigned short fov, unsigned short angle) {
    return ASin(Sin(angle) * Sin(static_cast<unsigned short>(fov / 2)) / Sin(0x1555));
}

// Twice the angle whose tangent is 15.96 / lensMm: 15.96 gives 0x4000, a right angle, and longer
// lenses give narrower views.
unsigned short ConvertLensLengthToFovAngle(float lensMm) {
    return static_cast<unsigned short>((2u * ATan(lensMm, 15.96f)) & 0xFFFEu);
}

float ConvertApertureNumberToFStop(float n) {
    // Rounds to a whole step before the clamp. Six steps double the result: 0 gives 1, 6 gives 2
    // and 36 gives 64.
    float k = std::trunc(n + 0.5f);
    k = Clamp(k, 0.0f, 36.0f);
    return std::exp2(k / 6.0f);
}

float NoiseBase(int n) {
    // Unsigned arithmetic makes the overflow in this hash wrap predictably, so the same n gives
    // the same value: 0 gives about −0.2818.
    uint32_t u = static_cast<uint32_t>(n);
    u = (u << 13) ^ u;
    uint32_t v = (u * (u * u * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(v / 1073741824.0);
}
float NoiseInterpolated(float x) {
    // Flooring keeps the blend continuous below zero: −0.25 mixes a quarter of NoiseBase(−1) with
    // three quarters of NoiseBase(0).
    float fi = Floor(x);
    float f = x - fi;
    int i = static_cast<int>(fi);
    return (1.0f - f) * NoiseBase(i) + f * NoiseBase(i + 1);
}
float Noise(float x) {
    float sum = 0.0f, amp = 1.0f, freq = 1.0f;
    // Six octaves, each at double the frequency and half the weight of the last. The weights add
    // up to 1.96875, so the sum can go beyond ±1.
    for (int k = 0; k < 6; ++k) {
        sum += amp * NoiseInterpolated(x * freq);
        amp *= 0.5f;
        freq *= 2.0f;
    }
    return sum;
}

unsigned StringHash(const char* s) {
    unsigned h = 0xFFFFFFFFu;
    // Bytes are read as unsigned so that characters above 127 hash alike whether or not char is
    // signed. Case matters, and s must be a terminated string.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) h = h * 33u + *p;
    return h;
}
void EndianSwap32(void* p) {
    // Working on bytes lets p be unaligned, as a field in loaded data may be.
    unsigned char* b = static_cast<unsigned char*>(p);
    unsigned char t0 = b[0], t1 = b[1];
    b[0] = b[3]; b[1] = b[2]; b[2] = t1; b[3] = t0;
}
void EndianSwap16(void* p) {
    unsigned char* b = static_cast<unsigned char*>(p);
    unsigned char t = b[0];
    b[0] = b[1]; b[1] = t;
}

// A difference from the target makes the next Update start a new segment at u = 0 from the current
// value and slope, which keeps the motion smooth. The test is against the current value, so
// setting the same target again in mid-move also restarts it.
void Cubic1D::SetVal(float v) {
    mVal = v;
    if (mVal != mValDesired) mState = kNeedsCoeffs;
}
void Cubic1D::SetDVal(float v) {
    mDVal = v;
    if (mDVal != mDValDesired) mState = kNeedsCoeffs;
}
void Cubic1D::SetValDesired(float v) {
    mValDesired = v;
    if (mVal != mValDesired) mState = kNeedsCoeffs;
}
void Cubic1D::SetDValDesired(float v) {
    mDValDesired = v;
    if (mDVal != mDValDesired) mState = kNeedsCoeffs;
}
// Solves for the cubic that meets both values and both slopes at u = 0 and 1. From 0 to 10 with
// zero slopes, mA = −20 and mB = 30, so u = 0.5 gives 5. Slopes are per unit of u, not per second.
void Cubic1D::MakeCoeffs() {
    float p0 = mVal, d0 = mDVal, p1 = mValDesired, d1 = mDValDesired;
    mA = d0 + d1 - 2.0f * (p1 - p0);
    mB = 3.0f * (p1 - p0) - 2.0f * d0 - d1;
    mC = d0;
    mD = p0;
}
void Cubic1D::Update(float dt) {
    if (mState != kRunning && mState != kNeedsCoeffs) return;
    if (mState == kNeedsCoeffs) {
        mTime = 0.0f;
        // A nonzero mode stays in kNeedsCoeffs, so each update starts again from where the value
        // now is and goes only dt / mDuration along the new segment.
        if (mMode == 0) mState = kRunning;
        MakeCoeffs();
    }
    // A duration of a millisecond or less jumps to the end, which also avoids dividing by zero.
    mTime = mDuration > 0.001f ? mTime + dt / mDuration : 1.0f;
    if (mTime >= 1.0f) {
        mTime = 1.0f;
        // Assigning the targets exactly leaves no rounding error behind, and the idle state makes
        // later updates return at once.
        Snap();
        return;
    }
    mVal = GetVal(mTime);
    mDVal = GetDVal(mTime);
}
void Cubic1D::Snap() {
    mVal = mValDesired;
    mDVal = mDValDesired;
    mState = kIdle;
}

// The axes keep separate clocks. One already resting at its new target stays idle while the others
// move.
void Cubic3D::SetValDesired(float ax, float ay, float az) {
    x.SetValDesired(ax);
    y.SetValDesired(ay);
    z.SetValDesired(az);
}
void Cubic3D::GetVal(Vector3* out) const { *out = Vector3(x.mVal, y.mVal, z.mVal); }
void Cubic3D::Update(float dt) {
    x.Update(dt);
    y.Update(dt);
    z.Update(dt);
}

} // namespace ICE
