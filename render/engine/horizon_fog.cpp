// The horizon fog grid: built once as indexed strips in a display list, its
// 224 colours rewritten each race frame from the fog query and the horizon point.
#include "render/engine/horizon_fog.h"

#include "foundation/math/bmath.h"
#include "platform/gx/gx.h"
#include "render/effects/rain.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/shading/render_maths.h"
#include "render/engine/render_state.h"
#include "render/engine/render_target.h"
#include "render/engine/view.h"
#include "render/assets/texture_plat.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/shading_setups.h"
#include "sim/iface/camera.h"
#include "sim/iface/view_id.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Draws a screen-wide fog grid whose geometry is fixed and whose colours change.
// GenerateHorizonFogDisplayList fills the position, texture and colour arrays and records seven
// strips of 8-bit indices into them. RenderHorizonFog then has GenerateHorizonFogVertexColors
// rewrite the colour array in place, with eFogAtDistant giving each vertex its strength, and calls
// the recorded list. This works because the list holds indices, not colours, and because colour
// entry k belongs to strip vertex k. The list must have been built before the first draw.
alignas(32) float HORIZON_FOG_GRID_POS_ARRAY[kHorizonFogPoints][3];
alignas(32) float HORIZON_FOG_GRID_UVS_ARRAY[kHorizonFogPoints][2];
alignas(32) u8 HORIZON_FOG_GRID_CLR_ARRAY[kHorizonFogVertices][4];
alignas(32) u8 HORIZON_FOG_GRID_DISPLAY_LIST[768];
// Eight bits are enough: the largest count is the 224 colours.
u8 HorizonCurrentPOS = 0, HorizonCurrentCLR = 0, HorizonCurrentUVS = 0;
void* DLHorizonFogGrid = nullptr;
u32 DLHorizonFogGridSize = 0;
int FogInner = 0;

namespace {

constexpr float kColumnStep = 640.0f / 15.0f, kRowStep = 480.0f / 7.0f;
int sLastRotation = 999;
float sCos = 1.0f, sSin = 0.0f;

// As the camera's ProjectNormalized (the cameras' library lies above this one):
// camera space over the tangent of half the field of view, (0, 0) in the camera plane.
bVector2 ProjectNormalized(const Camera& camera, const bVector3& point) {
    // Both results reach 1 at the screen edge. The vertical divisor is scaled by height over
    // width: for 640 x 480 it is 0.75 of the horizontal tangent.
    bVector3 v;
    eMulVector(&v, &camera.GetCameraMatrix(), &point);
    if (v.z == 0.0f) return bVector2(0.0f, 0.0f);
    const u16 half = static_cast<u16>(camera.GetFieldOfView() >> 1);
    const float t = bSin(half) / bCos(half);
    const float w = float(eGetScreenWidth()), h = float(eGetScreenHeight());
    return bVector2((v.x / v.z) / t, (v.y / v.z) / (t * h / w));
}

// Not-a-number becomes 0. On a 640-wide target the limit of 8 puts the horizon at most 2560 px
// from the centre.
float ClampUnits(float v) { return v == v ? std::clamp(v, -8.0f, 8.0f) : 0.0f; }

// The fog scales and falloff are data: products beyond an int's range (or not
// numbers) saturate instead of converting out of range.
int SaturatedInt(float v) { return v == v ? int(std::clamp(v, -1.0e9f, 1.0e9f)) : 0; }

} // namespace

// Each strip goes through its columns left to right, lower point first. Vertex 80 is strip 2,
// place 16: column 8, row 3; vertex 81 is column 8, row 2.
void HorizonFogVertexGrid(int k, int* column, int* row) {
    const int r = k / 32, j = k % 32;
    *column = j / 2;
    *row = (j % 2) == 0 ? r + 1 : r;
}

// Returns the index of an equal point or appends a new one. Exact float comparison works here
// because a shared point comes from the same column and row through the same multiplication. z
// takes no part in the match.
u8 AddHorizonFogEntryPOS(float x, float y, float z) {
    for (int i = 0; i < HorizonCurrentPOS; ++i)
        if (HORIZON_FOG_GRID_POS_ARRAY[i][0] == x && HORIZON_FOG_GRID_POS_ARRAY[i][1] == y) return u8(i);
    // The grid has exactly kHorizonFogPoints points; a further one would not fit the array.
    if (HorizonCurrentPOS >= kHorizonFogPoints) return u8(kHorizonFogPoints - 1);
    float* e = HORIZON_FOG_GRID_POS_ARRAY[HorizonCurrentPOS];
    e[0] = x, e[1] = y, e[2] = z;
    return HorizonCurrentPOS++;
}

u8 AddHorizonFogEntryUVS(float u, float v) {
    for (int i = 0; i < HorizonCurrentUVS; ++i)
        if (HORIZON_FOG_GRID_UVS_ARRAY[i][0] == u && HORIZON_FOG_GRID_UVS_ARRAY[i][1] == v) return u8(i);
    if (HorizonCurrentUVS >= kHorizonFogPoints) return u8(kHorizonFogPoints - 1);
    HORIZON_FOG_GRID_UVS_ARRAY[HorizonCurrentUVS][0] = u;
    HORIZON_FOG_GRID_UVS_ARRAY[HorizonCurrentUVS][1] = v;
    return HorizonCurrentUVS++;
}

// Colours are never merged, even when equal: the per-frame rewrite addresses them by vertex
// number, so sharing an entry would break that mapping. The packed value has red in its top byte.
u8 AddHorizonFogEntryCLR(u32 colour) {
    if (HorizonCurrentCLR >= kHorizonFogVertices) return u8(kHorizonFogVertices - 1);
    u8* c = HORIZON_FOG_GRID_CLR_ARRAY[HorizonCurrentCLR];
    c[0] = u8(colour >> 24), c[1] = u8(colour >> 16), c[2] = u8(colour >> 8), c[3] = u8(colour);
    return HorizonCurrentCLR++;
}

void GenerateHorizonFogDisplayList(void** list, u32* size, int vertexFormat) {
    // Restarting the counts makes a rebuild hand out the same indices again instead of running
    // into the full arrays.
    HorizonCurrentPOS = HorizonCurrentCLR = HorizonCurrentUVS = 0;
    const GXVtxFmt fmt = GXVtxFmt(vertexFormat);
    GXBeginDisplayList(HORIZON_FOG_GRID_DISPLAY_LIST, sizeof HORIZON_FOG_GRID_DISPLAY_LIST);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    GXSetVtxAttrFmt(fmt, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(fmt, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(fmt, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetArray(GX_VA_POS, HORIZON_FOG_GRID_POS_ARRAY, 12, sizeof HORIZON_FOG_GRID_POS_ARRAY);
    GXSetArray(GX_VA_CLR0, HORIZON_FOG_GRID_CLR_ARRAY, 4, sizeof HORIZON_FOG_GRID_CLR_ARRAY);
    GXSetArray(GX_VA_TEX0, HORIZON_FOG_GRID_UVS_ARRAY, 8, sizeof HORIZON_FOG_GRID_UVS_ARRAY);
    for (int r = 0; r < 7; ++r) {
        GXBegin(GX_TRIANGLESTRIP, fmt, 32);
        for (int j = 0; j < 32; ++j) {
            int c, row;
            HorizonFogVertexGrid(r * 32 + j, &c, &row);
            // The three indices must follow the order position, colour, texture coordinate that
            // the vertex descriptor sets up.
            GXPosition1x8(AddHorizonFogEntryPOS(float(c) * kColumnStep, float(row) * kRowStep, 0.0f));
            GXColor1x8(AddHorizonFogEntryCLR(0));
            GXTexCoord1x8(AddHorizonFogEntryUVS(float(c) / 15.0f, float(row) / 7.0f));
        }
        GXEnd();
    }
    *size = GXEndDisplayList();
    *list = HORIZON_FOG_GRID_DISPLAY_LIST;
}

// Format 0 here has to match the GX_VTXFMT0 that RenderHorizonFog sets up before calling the list.
void eInitHorizonFogDisplayList() { GenerateHorizonFogDisplayList(&DLHorizonFogGrid, &DLHorizonFogGridSize, 0); }

int HorizonFogDistance(int ax, int ay) { return ax > ay ? ax + ay / 4 : ay + ax / 4; }

void HorizonFogRotation(float* cosine, float* sine, int* angle) {
    *cosine = sCos, *sine = sSin, *angle = sLastRotation;
}

u8 eFogAtDistant(int x, int y, int horizonX, int horizonY, u16 rotation, View* view) {
    // The sine and cosine are kept between calls, as one frame asks 224 times with the same
    // rotation.
    if (int(rotation) != sLastRotation) {
        sCos = bCos(rotation);
        sSin = bSin(rotation);
        sLastRotation = rotation;
    }
    const eRenderTarget* t = view ? view->mRenderTarget : nullptr;
    const int w = t ? t->mWidth : 640, h = t ? t->mHeight : 480, ty = t ? t->mY : 0;
    const int cx = w / 2, cy = ty + h / 2;
    const float dx = float(x - cx), dy = float(y - cy);
    // The grid point is turned about the target's centre; the horizon point is not.
    const int rx = int(dx * sCos - dy * sSin) + cx, ry = int(dx * sSin + dy * sCos) + cy;
    const int ax = SaturatedInt(float(std::abs(horizonX - rx)) * FogInfo.mScaleX);
    const int ay = SaturatedInt(float(std::abs(horizonY - ry)) * FogInfo.mScaleY);
    const int d = HorizonFogDistance(ax, ay);
    if (d < FogInner) return 128;
    // With scales of 1 and a falloff of 0.5, a point 40 px from the horizon loses 20 and gets 108.
    // From a distance of 258 on, the strength is 0.
    const int s = 128 - SaturatedInt(float(d) * FogInfo.mFalloff);
    return u8(s < 0 ? 0 : s > 128 ? 128 : s);
}

void GenerateHorizonFogVertexColors() {
    View* view = &View::sViews[EVIEW_PLAYER1];
    const Camera* camera = view->GetCamera();
    const eRenderTarget* t = view->mRenderTarget;
    int horizonX = 320, horizonY = 240;
    if (camera && t) {
        const bVector3& p = camera->GetPosition();
        const bVector3& d = camera->GetDirection();
        // Aims 1000 units along the view direction, with z set to 0 whatever the camera's own z
        // is.
        const bVector3 far(p.x + 1000.0f * d.x, p.y + 1000.0f * d.y, 0.0f);
        bVector2 n = ProjectNormalized(*camera, far);
        // A horizon point in or behind the camera plane projects without bound:
        // keep it a few screens away so the integer screen position stays defined.
        n.x = ClampUnits(n.x), n.y = ClampUnits(n.y);
        // On a 640-wide target n.x = 0.5 gives 320 + 160 = 480. Without a camera or target the
        // horizon stays at (320, 240).
        horizonX = t->mWidth / 2 + int(n.x * float(t->mWidth / 2));
        horizonY = t->mHeight / 2 + int(n.y * float(t->mHeight / 2) + float(t->mY));
    }
    const u32 c = FogInfo.mColour;
    for (int k = 0; k < kHorizonFogVertices; ++k) {
        int col, row;
        HorizonFogVertexGrid(k, &col, &row);
        // Truncated to whole pixels: column 8 is 341 (from 341.33) and row 3 is 205 (from 205.71).
        const unsigned X = unsigned(float(col) * kColumnStep), Y = unsigned(float(row) * kRowStep);
        const u8 s = eFogAtDistant(int(X), int(Y), horizonX, horizonY, 0, view);
        u8* v = HORIZON_FOG_GRID_CLR_ARRAY[k];
        // The fog colour has red in its lowest byte, the reverse of what AddHorizonFogEntryCLR
        // takes.
        v[0] = u8(c), v[1] = u8(c >> 8), v[2] = u8(c >> 16);
        // A strength of 128 at scale 1.5 gives 192; at scale 2 the 256 is held to 255 rather than
        // wrapping to 0.
        v[3] = u8(std::clamp(SaturatedInt(FogInfo.mAlphaScale * float(s)), 0, 255));
    }
}

// Sets its own blend, depth, lighting and vertex state but no projection: the caller must have one
// in force that maps the grid's 640 x 480 units to the target.
void RenderHorizonFog() {
    if (!DLHorizonFogGrid) return;
    GenerateHorizonFogVertexColors();
    eSetBlendModeSrcInvSrc();
    eSetAlphaTest(false);
    eSetZBuffering(false, false);
    eLight_NoLighting(false);
    psHorizonFog();
    if (FullSizeIntensity.texture) eSetTexture(FullSizeIntensity.texture, 0);
    // The arrays again: other draws set their own between start-up and now.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetArray(GX_VA_POS, HORIZON_FOG_GRID_POS_ARRAY, 12, sizeof HORIZON_FOG_GRID_POS_ARRAY);
    GXSetArray(GX_VA_CLR0, HORIZON_FOG_GRID_CLR_ARRAY, 4, sizeof HORIZON_FOG_GRID_CLR_ARRAY);
    GXSetArray(GX_VA_TEX0, HORIZON_FOG_GRID_UVS_ARRAY, 8, sizeof HORIZON_FOG_GRID_UVS_ARRAY);
    GXCallDisplayList(DLHorizonFogGrid, DLHorizonFogGridSize);
    vsReset(0);
}
