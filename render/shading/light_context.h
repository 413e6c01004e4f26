// The light context a model is lit with: the nearest lights' colours and
// directions in the model's frame, the eye, the environment-map frame and the
// irradiance. The lighting modes read the first three.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

struct eLightContext {
    u32 mDisabled;          // not 0: the car lighting modes leave the hardware alone
    bMatrix4 mColours;      // row i: light i's colour (R, G, B, 0..1) for i = 0..2; row 3 the ambient
    bMatrix4 mDirections;   // column i: light i's unit direction, model frame
    bVector4 mEye;          // x, y, z scaled to length 4, then 1
    bMatrix4 mEnvMap;
    bVector4 mIrradiance[10];
};
static_assert(sizeof(eLightContext) <= 384); // the views' frame-memory contexts
using eDynamicLightContext = eLightContext;
