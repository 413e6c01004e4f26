// Wind angle and scenery sway (see wind.h).
#include "render/effects/wind.h"

#include "foundation/math/bmath.h"
#include "platform/mtx.h"
#include "render/effects/rain.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"

float windAng = 0.0f;
float wspeed = 10.0f;
float swayMax = 0.5f;

namespace {
bVector3 windAxis(1.0f, 0.0f, 0.0f); // scratch of the last sway

// Degrees as a 16-bit angle: the integer part of 65,536 x degrees, divided by 360.
unsigned short Angle16(float degrees) { return static_cast<unsigned short>(static_cast<int>(65536.0f * degrees) / 360); }
} // namespace

void UpdateWind(float dt) {
    windAng += (dt == 0.0f ? 0.001f : dt) * wspeed;
    if (windAng > 360.0f) windAng = 0.0f; // reset, not wrapped
}

void CreateWindRotMatrix(View* view, bMatrix4* out, int phase, const bMatrix4* model, unsigned char swayMultiplier,
                         unsigned char riredMultiplier) {
    const float speed = riredMultiplier ? float(riredMultiplier) : 5.0f;
    const float amplitude = swayMax * 0.5f * (swayMultiplier ? float(swayMultiplier) : 3.0f);
    const float theta = amplitude * bSin(Angle16(windAng * speed + float(phase)));
    PSMTX44Identity(out->Rows());
    windAxis = bVector3(1.0f, 0.0f, 0.0f);
    if (view && view->mRain) bNormalize(&windAxis, &view->mRain->mWindDirection);
    // The inverse of the model's turn about the vertical axis brings the wind into the instance's frame.
    bMatrix4 r = *model;
    float(*m)[4] = r.Rows();
    m[1][0] = -m[1][0];
    m[0][1] = -m[0][1];
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
    const bVector3 axis = windAxis;
    eMulVector(&windAxis, &r, &axis);
    const unsigned short angle = Angle16(theta);
    eCreateAxisRotationMatrix(out, windAxis, angle);
    const bMatrix4 turned = *out;
    eRotateZ(out, &turned, angle);
}
