// The console's matrix calls that the maths library and the renderer rest on:
// row-major float[4][4] and float[3][4] arrays (column vectors: v' = M v),
// products, inverse, transpose, and the projection and camera builders.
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

typedef f32 Mtx[3][4];
typedef f32 (*MtxPtr)[4];
struct Vec {
    f32 x, y, z;
};

void PSMTX44Identity(Mtx44 m);
// dst = src. dst may be src.
void PSMTX44Copy(const Mtx44 src, Mtx44 dst);
// A perspective projection: fovY in degrees (full vertical angle), aspect =
// width / height, near and far > 0. A point at view depth -near reaches clip
// depth -1, one at -far reaches 0 (the graphics processor's clip range).
void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 n, f32 f);
// An orthographic projection of the box t..b, l..r, depth -n..-f onto clip x
// and y -1..1 (t to +1) and depth -1..0.
void C_MTXOrtho(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f);
// A camera matrix: the view looks from camPos to target along -z with camUp
// as near to +y as the view direction allows.
void C_MTXLookAt(Mtx m, const Vec* camPos, const Vec* camUp, const Vec* target);
// Texture projection matrices (3x4): a view-space point maps to (s, t, q)
// whose s/q, t/q are scaleS/T times the projected point plus transS/T.
void C_MTXLightPerspective(Mtx m, f32 fovY, f32 aspect, f32 scaleS, f32 scaleT, f32 transS, f32 transT);
void C_MTXLightFrustum(Mtx m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 scaleS, f32 scaleT, f32 transS, f32 transT);
// dst = m x (src, 1). dst may be src.
void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst);
