// The renderer's matrix and vector routines, shared with the camera code.
// Conventions: bMatrix4 is row-major and used with row vectors, the fourth
// row is the translation and A x B applies A first; the hardware takes the
// transposed 3 x 4 (eConvertToGX34). Rotation angles are 65,536 per turn.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/gx/gx.h"

extern bMatrix4 eMathIdentityMatrix; // set by eMathInit
extern bMatrix4 eMathZeroMatrix;
void eMathInit();

void eCopyMatrix(bMatrix4* out, const bMatrix4* in);
// out = a x b; out may be a or b.
void eMulMatrix(bMatrix4* out, const bMatrix4* a, const bMatrix4* b);
void eMulVector(bVector4* out, const bMatrix4* m, const bVector4* v); // v x m, all four components
void eMulVector(bVector3* out, const bMatrix4* m, const bVector3* v); // (v, 1) x m: a point

void eCreateTranslationMatrix(bMatrix4* out, const bVector3& t);
void eTranslate(bMatrix4* out, const bMatrix4* in, const bVector3* t); // in x translation(t)
void eCreateRotationZ(bMatrix4* out, unsigned short angle);
void eRotateX(bMatrix4* out, const bMatrix4* in, unsigned short angle); // in x rotation
void eRotateY(bMatrix4* out, const bMatrix4* in, unsigned short angle);
void eRotateZ(bMatrix4* out, const bMatrix4* in, unsigned short angle);
// The axis is used as given (a non-unit axis scales the result).
void eCreateAxisRotationMatrix(bMatrix4* out, const bVector3& axis, unsigned short angle);
// World to camera, the camera looking along its third axis. A zero up vector,
// or one parallel to the view direction, leaves side and up at (1, 0, 0).
void eCreateLookAtMatrix(bMatrix4* out, const bVector3& eye, const bVector3& target, const bVector3& up);

// General inverse; a singular input leaves out unchanged and is not reported.
bMatrix4* eInvertMatrix(bMatrix4* out, const bMatrix4* in);
// Inverse of rotation plus translation.
void eInvertTransformationMatrix(bMatrix4* out, const bMatrix4* in);
// The transposed rotation with the fourth row and column zero, [3][3] included.
void eInvertRotationMatrix(bMatrix4* out, const bMatrix4* in);

// Polynomial sine of radians; any finite argument is reduced first.
float eSin(float x);
float ePowf(float x, float y);

void eConvertToGX34(float out[3][4], const bMatrix4& in);
// Loads m as position and normal matrix of slot and makes the slot current.
// Returns the converted matrix, which the next call overwrites.
float (*eLoadPosMtxImm(const bMatrix4& m, GXPosNrmMtx slot))[4];

// The hardware's perspective projection of a point: projection holds 7 values
// (the first unused), viewport is left, top, width, height, near, far. A point
// in the camera plane gives (0, 0) at depth -2.
void eProject(float x, float y, float z, const float view[3][4], const float* projection, const float* viewport,
              float* sx, float* sy, float* sz);
// World to screen through a view and a projection, with the widescreen
// stretch about the viewport's size centre.
void eRotTransPers(bVector3* out, const bVector3* p, const bMatrix4* view, const bMatrix4* projection, float vx,
                   float vy, float vw, float vh, float nearZ, float farZ);
