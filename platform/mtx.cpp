// Host versions of the console's 4x4 matrix calls, in single precision like
// the console's paired-single units (no fused multiply-add: the build forbids contraction).
#include "platform/mtx.h"

#include <cmath>
#include <cstring>

void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab) {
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
    Mtx44 m;
    Mtx44 r;
    std::memcpy(m, src, sizeof(m));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r[i][j] = (i == j) ? 1.0f : 0.0f;
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
        }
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
