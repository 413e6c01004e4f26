// Conversion between simulation space (Y-up) and render space (Z-up):
// render (x, y, z) = sim (z, -x, y).
#pragma once
#include "foundation/math/bvector.h"

struct CoordSys {
    static void SimToRender(bVector3& out, const bVector3& sim);
    static void SimToRender(bVector4& out, const bVector4& sim); // w copied
    static void RenderToSim(bVector3& out, const bVector3& render);
    static void RenderToSim(bVector4& out, const bVector4& render);
    // Transforms, row by row; the two are inverse to each other and may work in place.
    static void SimToRender(bMatrix4& out, const bMatrix4& sim);
    static void RenderToSim(bMatrix4& out, const bMatrix4& render);
};
