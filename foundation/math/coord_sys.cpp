// Simulation <-> render axis conversion of vectors and transforms.
#include "foundation/math/coord_sys.h"

void CoordSys::SimToRender(bVector3& out, const bVector3& sim) { out = bVector3(sim.z, -sim.x, sim.y); }
void CoordSys::SimToRender(bVector4& out, const bVector4& sim) { out = bVector4(sim.z, -sim.x, sim.y, sim.w); }
void CoordSys::RenderToSim(bVector3& out, const bVector3& render) { out = bVector3(-render.y, render.z, render.x); }
void CoordSys::RenderToSim(bVector4& out, const bVector4& render) {
    out = bVector4(-render.y, render.z, render.x, render.w);
}

// The rows are permuted as well as their components: render x is sim z, render y is minus sim x
// and render z is sim y, so the first three rows come from v2, v0 and v1 and identity maps to
// identity. Building the rows in locals lets out and sim be the same matrix.
void CoordSys::SimToRender(bMatrix4& out, const bMatrix4& sim) {
    bVector4 r0, r1, r2, r3;
    SimToRender(r0, sim.v2);
    SimToRender(r1, sim.v0);
    SimToRender(r2, sim.v1);
    SimToRender(r3, sim.v3);
    bNeg(&r1, &r1);
    out.v0 = r0, out.v1 = r1, out.v2 = r2, out.v3 = r3;
}

void CoordSys::RenderToSim(bMatrix4& out, const bMatrix4& render) {
    bVector4 r0, r1, r2, r3;
    RenderToSim(r0, render.v1);
    RenderToSim(r1, render.v2);
    RenderToSim(r2, render.v0);
    RenderToSim(r3, render.v3);
    // Undoes the sign that SimToRender put on the row it took from sim.v0.
    bNeg(&r0, &r0);
    out.v0 = r0, out.v1 = r1, out.v2 = r2, out.v3 = r3;
}
