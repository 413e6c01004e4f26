// Screen quads: one texture-mapped quad with a mode's extra maps, blending,
// depth and pixel set-up.
#include "render/engine/screen_quad.h"

#include "platform/gx/gx.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_state.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"

// Draws one quad straight into the GX vertex stream. The Render overloads turn away a null quad or
// texture, load a position matrix or a mask where one is given, and hand over to DrawQuad.
// DrawQuad binds the base texture, then lets the mode's case choose extra maps, blending, depth
// and shading before the four vertices go out. The extra maps come from the shared gQuadMaps,
// which has to be filled before the draw; a null entry is skipped, so that map keeps its earlier
// binding.
eQuadMaps gQuadMaps;

// Starts as a 64 by 64 square at z 0 with the whole texture across it, the corners running round
// the edge as GX_QUADS expects. mUV1 is all zero, so a multi-texture draw samples one point of the
// second map until the caller sets it.
ePoly::ePoly() : mCorners{{0, 0, 0, 0}, {64, 0, 0, 0}, {64, 64, 0, 0}, {0, 64, 0, 0}}, mUV{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                 mUV1{}, mColours{0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u}, mFlags(0) {}

namespace {

void BindIf(TextureInfo* t, int map) {
    if (t) eSetTexture(t, map);
}

void DrawQuad(ePoly* poly, TextureInfo* texture, int mode) {
    eSetTexture(texture, 0);
    // Must come before the switch: cases that set a blend mode replace this one, while the
    // multi-texture and default cases set none and keep it.
    eSetBlendMode(texture);
    int format = vsScreen(0);
    switch (mode) {
    case QUAD_MOTION_BLUR:
        BindIf(gQuadMaps.mMotionBlurCapture, 1);
        eSetBlendModeSrcInvSrc();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psMotionBlur();
        break;
    case QUAD_COPY:
        eSetBlendModeNone();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psModulate();
        break;
    case QUAD_DEPTH_RESTORE:
        eSetBlendModeNone();
        eSetZBuffering(true, true);
        // The depth comes out of a texture here, so the depth test has to wait until after
        // texturing.
        eSetZCompLoc(false);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
        psDepthTexture();
        break;
    case QUAD_VISUAL_TREATMENT:
        BindIf(gQuadMaps.mAccumulationCapture, 1);
        for (int i = 0; i < 3; ++i) BindIf(gQuadMaps.mCurves[i], 2 + i);
        BindIf(gQuadMaps.mMotionBlurCapture, 5);
        eSetBlendModeNone();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        ps_ColorCurve(gQuadMaps.mVisualTreatmentColour);
        break;
    case QUAD_FE_MULTI_TEXTURE:
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psFEMultiTexture();
        // Replaces the format from vsScreen, because the vertex loop sends a second coordinate
        // pair in this mode and the format has to declare it.
        format = vsScreenMultiTexture(0);
        break;
    case QUAD_VERTEX_COLOUR:
        eSetBlendModeSrcInvSrc();
        psVertexOnly();
        break;
    case QUAD_ADDITIVE:
        eSetBlendModeSrcAlphaOne();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psModulate();
        break;
    case QUAD_SMOKE:
        BindIf(gQuadMaps.mSmokeCapture, 1);
        eSetBlendModeOneSrcAlpha();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psSmokeBlending();
        break;
    case QUAD_DEPTH_INTENSITY:
        BindIf(gQuadMaps.mDepthLookup, 1);
        eSetBlendModeNone();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psDepthIntensityTexture();
        break;
    case QUAD_INTENSITY_CLIP:
        eSetBlendModeNone();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psIntensityClip();
        break;
    case QUAD_ANTI_ALIAS:
        eSetBlendModeSrcInvSrc();
        eSetAlphaTest(false);
        eSetZBuffering(false, false);
        psAntiAlias();
        break;
    default: // 104 and unknown modes: modulate with the texture's own blending
        psModulate();
        break;
    }
    eLight_NoLighting(false);
    const bool multi = mode == QUAD_FE_MULTI_TEXTURE;
    GXBegin(GX_QUADS, GXVtxFmt(format), 4);
    // GX takes attributes in a fixed order: position, colour, then texture coordinates. The fourth
    // float of each corner is not sent.
    for (int i = 0; i < 4; ++i) {
        GXPosition3f32(poly->mCorners[i][0], poly->mCorners[i][1], poly->mCorners[i][2]);
        GXColor1u32(poly->mColours[i]);
        GXTexCoord2f32(poly->mUV[i][0], poly->mUV[i][1]);
        if (multi) GXTexCoord2f32(poly->mUV1[i][0], poly->mUV1[i][1]);
    }
    GXEnd();
    if (mode == QUAD_VISUAL_TREATMENT) eResetZBuffering();
    if (mode == QUAD_DEPTH_RESTORE) {
        // The Z texture is global state: left on replace, later draws would take their depth from
        // a texture too.
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        _alphaTestFunc();
    }
}

} // namespace

void eViewPlatInterface::Render(View*, ePoly* poly, TextureInfo* texture, int mode) {
    if (!poly || !texture) return;
    DrawQuad(poly, texture, mode);
}

void eViewPlatInterface::Render(View* view, ePoly* poly, TextureInfo* texture, const bMatrix4* matrix, int mode, float) {
    if (!poly || !texture) return;
    if (view && matrix) {
        bMatrix4 mv;
        eMulMatrix(&mv, matrix, &view->mPlatInfo->mViewMatrix);
        eLoadPosMtxImm(mv, GX_PNMTX0);
        // GX_PNMTX0 no longer holds the matrix the mesh cache remembers. Without this, a mesh with
        // the same view and matrix as the last one would skip its load and be drawn with the
        // quad's.
        eInvalidateMeshSetupCache();
    }
    DrawQuad(poly, texture, mode);
}

void eViewPlatInterface::Render(View*, ePoly* poly, TextureInfo* texture, TextureInfo* mask, int) {
    if (!poly || !texture) return;
    // Without a mask, map 1 keeps its earlier binding and the multi-texture mode is used all the
    // same.
    if (mask) eSetTexture(mask, 1);
    DrawQuad(poly, texture, QUAD_FE_MULTI_TEXTURE);
}

// A plain switch, not a counter: with nested batches the first end clears it.
void eViewPlatInterface::FEBeginBatchRender(int) { ForceFERenderStates = 1; }
void eViewPlatInterface::FEEndBatchRender() { ForceFERenderStates = 0; }
