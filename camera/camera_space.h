// The camera files' conversions between the simulation's axes and the
// renderer's, and the plane a camera looks across, one definition for all.
#pragma once

#include "foundation/math/bvector.h"
#include "foundation/math/coord_sys.h"
#include "foundation/math/umath.h"

namespace CameraSpace {

inline UMath::Vector3 ToSim(const bVector3& render) {
    bVector3 s;
    CoordSys::RenderToSim(s, render);
    return UMath::Vector3{s.x, s.y, s.z};
}

inline bVector3 ToRender(const UMath::Vector3& sim) {
    bVector3 r;
    CoordSys::SimToRender(r, bVector3(sim.x, sim.y, sim.z));
    return r;
}

inline float Length(const bVector3& v) { return bLength(&v); }

// The render ground plane: z dropped.
inline bVector3 Flat(const bVector3& v) { return bVector3(v.x, v.y, 0.0f); }

} // namespace CameraSpace
