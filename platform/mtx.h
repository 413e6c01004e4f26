// The console's 4x4 matrix calls that the maths library rests on: product,
// general inverse and transpose of row-major float[4][4] arrays.
#pragma once
#include "platform/os_types.h"

typedef f32 Mtx44[4][4];
typedef f32 (*Mtx44Ptr)[4];

// ab = a x b as arrays. ab may be a or b.
void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab);
// inv = the inverse of src. Returns 1 on success; a singular src returns 0
// and leaves inv as it was. inv may be src.
u32 C_MTX44Inverse(const Mtx44 src, Mtx44 inv);
// xPose = the transpose of src. xPose may be src.
void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose);
