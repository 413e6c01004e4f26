// A band matrix and its LU solve without row exchanges, for the racing-line
// solver's five-diagonal systems: time linear in the rows, storage on the AI
// scratch heap.
#pragma once
#include "ai/driveline/ai_heap.h"

namespace driveline {

using scratch_heap = misc::block_heap<misc::AIHeapTraits>;

namespace math {

// rows x width floats, row by row: row i holds columns i - lower .. i - lower +
// width - 1, its diagonal at position lower. The storage is the scratch heap's.
struct band_matrix {
    band_matrix(scratch_heap& heap, int rows, int width, int lower);  // zero-filled; data null when the heap is full
    ~band_matrix();
    band_matrix(const band_matrix&) = delete;
    band_matrix& operator=(const band_matrix&) = delete;

    bool ok() const { return data != nullptr; }
    float& at(int row, int position) { return data[row * width + position]; }
    float at(int row, int position) const { return data[row * width + position]; }
    // Column col of row; col must lie in the row's band.
    float& operator()(int row, int col) { return at(row, col - row + lower); }

    scratch_heap& heap;
    float* data;
    int rows, width, lower;
};

// Overwrites a with its upper factor and fills l (rows x lower, zeroed by the
// caller) with the multipliers. Pivots within 1e-15 of zero become 1e-15.
void band_decompose(band_matrix& a, band_matrix& l);
// Solves a x = b in place of b with a and l from band_decompose.
void band_backsub(const band_matrix& a, const band_matrix& l, float* b);

} // namespace math
} // namespace driveline
