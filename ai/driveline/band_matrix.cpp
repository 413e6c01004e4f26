// Band LU without row exchanges: the systems are diagonally dominant (every
// gate's own bend and stiffness terms sit on the diagonal), so pivoting buys
// nothing and the band keeps its width.
#include "ai/driveline/band_matrix.h"

#include <cstring>

namespace driveline::math {

band_matrix::band_matrix(scratch_heap& h, int r, int w, int lo)
    : heap(h), data(static_cast<float*>(h.alloc(static_cast<unsigned long>(r * w) * sizeof(float)))), rows(r),
      width(w), lower(lo) {
    if (data != nullptr) std::memset(data, 0, static_cast<std::size_t>(r * w) * sizeof(float));
}

band_matrix::~band_matrix() { heap.free(data); }

void band_decompose(band_matrix& a, band_matrix& l) {
    const int n = a.rows, w = a.width, m1 = a.lower;
    // The first rows start left of column 0: move each to its first real column.
    for (int j = 0; j < m1 && j < n; ++j) {
        const int shift = m1 - j;
        for (int k = shift; k < w; ++k) a.at(j, k - shift) = a.at(j, k);
        for (int k = w - shift; k < w; ++k) a.at(j, k) = 0.0f;
    }
    for (int i = 0; i < n; ++i) {
        float& pivot = a.at(i, 0);
        if (pivot >= -1e-15f && pivot <= 1e-15f) pivot = 1e-15f;
        const int last = i + m1 < n - 1 ? i + m1 : n - 1;
        for (int r = i + 1; r <= last; ++r) {
            const float f = a.at(r, 0) / pivot;
            l.at(i, r - i - 1) = f;
            for (int k = 1; k < w; ++k) a.at(r, k - 1) = a.at(r, k) - f * a.at(i, k);
            a.at(r, w - 1) = 0.0f;
        }
    }
}

void band_backsub(const band_matrix& a, const band_matrix& l, float* b) {
    const int n = a.rows, w = a.width, m1 = a.lower;
    for (int k = 0; k < n; ++k) {
        const int last = k + m1 < n - 1 ? k + m1 : n - 1;
        for (int i = k + 1; i <= last; ++i) b[i] -= l.at(k, i - k - 1) * b[k];
    }
    int count = 1;
    for (int i = n - 1; i >= 0; --i) {
        float sum = b[i];
        for (int j = 1; j < count; ++j) sum -= a.at(i, j) * b[i + j];
        b[i] = sum / a.at(i, 0);
        if (count < w) ++count;
    }
}

} // namespace driveline::math
