// Host versions of the console's 4x4 matrix calls, in single precision like
// the console's paired-single units (no fused multiply-add: the build forbids contraction).
#include "platform/mtx.h"

#include <cmath>
#include <cstring>

void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab) {
    // The product is built aside because ab may be a or b, and writing in place would change
    // entries that later sums still read.
    Mtx44 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
        }
    }
    std::memcpy(ab, t, sizeof(t));
}

// Gauss-Jordan elimination with partial pivoting.
u32 C_MTX44Inverse(const Mtx44 src, Mtx44 inv) {
    // All work happens on copies: r starts as the identity and receives every row operation
    // applied to m, so it holds the inverse once m has become the identity. inv is written only at
    // the end, which allows inv == src and leaves it untouched on failure.
    Mtx44 m;
    Mtx44 r;
    std::memcpy(m, src, sizeof(m));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r[i][j] = (i == j) ? 1.0f : 0.0f;
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            // Taking the largest magnitude limits rounding error and avoids zero pivots: a first
            // column of 2, 0, 0, 7 picks row 3.
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
        }
        // Only an exact zero counts as singular. Rows (1,2,3,4) and (2,4,6,8) cancel in column 0,
        // leaving no pivot for column 1.
        if (m[pivot][col] == 0.0f) return 0;
        if (pivot != col) {
            for (int j = 0; j < 4; ++j) {
                f32 t = m[col][j];
                m[col][j] = m[pivot][j];
                m[pivot][j] = t;
                t = r[col][j];
                r[col][j] = r[pivot][j];
                r[pivot][j] = t;
            }
        }
        const f32 scale = 1.0f / m[col][col];
        for (int j = 0; j < 4; ++j) {
            m[col][j] *= scale;
            r[col][j] *= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            // Saved before the loop, which overwrites m[row][col] when j reaches col.
            const f32 f = m[row][col];
            if (f == 0.0f) continue;
            for (int j = 0; j < 4; ++j) {
                m[row][j] -= f * m[col][j];
                r[row][j] -= f * r[col][j];
            }
        }
    }
    std::memcpy(inv, r, sizeof(r));
    return 1;
}

void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose) {
    Mtx44 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t[c][r] = src[r][c];
    }
    std::memcpy(xPose, t, sizeof(t));
}

void PSMTX44Identity(Mtx44 m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m[r][c] = (r == c) ? 1.0f : 0.0f;
    }
}

void PSMTX44Copy(const Mtx44 src, Mtx44 dst) {
    if (src != dst) std::memmove(dst, src, sizeof(Mtx44));
}

void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 n, f32 f) {
    // Degrees become half the angle in radians: 90 gives pi/4 and a cotangent of 1, so with aspect
    // 2 the x scale is 0.5.
    const f32 halfAngle = 0.5f * fovY * 3.14159265358979323846f / 180.0f;
    const f32 cot = 1.0f / std::tan(halfAngle);
    const f32 depth = 1.0f / (f - n);
    // sizeof names the type because the parameter m is a pointer.
    std::memset(m, 0, sizeof(Mtx44));
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    // With n = 1 and f = 100, z = -1 gives 1/99 - 100/99 = -1 with w = 1, and z = -100 gives 0. n
    // and f must differ.
    m[2][2] = -n * depth;
    m[2][3] = -(f * n) * depth;
    m[3][2] = -1.0f;
}

void C_MTXOrtho(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f) {
    std::memset(m, 0, sizeof(Mtx44));
    m[0][0] = 2.0f / (r - l);
    m[0][3] = -(r + l) / (r - l);
    // With t = 0 and b = 480 the scale is -1/240 and the offset 1, so y = 0 maps to 1 and y = 480
    // to -1.
    m[1][1] = 2.0f / (t - b);
    m[1][3] = -(t + b) / (t - b);
    m[2][2] = -1.0f / (f - n);
    m[2][3] = -f / (f - n);
    m[3][3] = 1.0f;
}

namespace {

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
f32 Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(const Vec& v) {
    const f32 len = std::sqrt(Dot(v, v));
    // A zero vector is returned unchanged rather than divided by zero.
    if (len == 0.0f) return v;
    return {v.x / len, v.y / len, v.z / len};
}

} // namespace

void C_MTXLookAt(Mtx m, const Vec* camPos, const Vec* camUp, const Vec* target) {
    // look points from the target back to the camera, which puts the target on negative z. camUp
    // must not be parallel to it, or the cross product below has no direction.
    const Vec look = Normalised(Sub(*camPos, *target));
    const Vec right = Normalised(Cross(*camUp, look));
    const Vec up = Cross(look, right);
    const Vec rows[3] = {right, up, look};
    for (int r = 0; r < 3; ++r) {
        m[r][0] = rows[r].x;
        m[r][1] = rows[r].y;
        m[r][2] = rows[r].z;
        // Moves the camera to the origin: an eye at z = 3 looking at z = -7 sees the target at
        // -10.
        m[r][3] = -Dot(rows[r], *camPos);
    }
}

void C_MTXLightPerspective(Mtx m, f32 fovY, f32 aspect, f32 scaleS, f32 scaleT, f32 transS, f32 transT) {
    const f32 halfAngle = 0.5f * fovY * 3.14159265358979323846f / 180.0f;
    const f32 cot = 1.0f / std::tan(halfAngle);
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = (cot / aspect) * scaleS;
    // q is -z, so -transS * z becomes transS after the division. At 90 degrees, aspect 1, scale
    // and shift 0.5, the point (2, 2, -2) gives s = 1 + 1 = 2 and q = 2, hence 1.
    m[0][2] = -transS;
    m[1][1] = cot * scaleT;
    m[1][2] = -transT;
    m[2][2] = -1.0f;
}

void C_MTXLightFrustum(Mtx m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 scaleS, f32 scaleT, f32 transS, f32 transT) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = (2.0f * n / (r - l)) * scaleS;
    // The first term shifts an off-centre window and vanishes when l = -r.
    m[0][2] = ((r + l) / (r - l)) * scaleS - transS;
    m[1][1] = (2.0f * n / (t - b)) * scaleT;
    m[1][2] = ((t + b) / (t - b)) * scaleT - transT;
    m[2][2] = -1.0f;
}

void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst) {
    // Copied first, since dst may be src and y and z still need the old x.
    const Vec v = *src;
    dst->x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3];
    dst->y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3];
    dst->z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3];
}
