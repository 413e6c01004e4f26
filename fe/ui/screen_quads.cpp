/*
 * Loads the projection, vertex layout, colour channel and texture-coordinate state in one call, so
 * a caller only adds stage inputs, blend and a texture before it begins a quad.
 */
#include "fe/ui/screen_quads.h"

#include "platform/gx/gx.h"
#include "platform/mtx.h"

namespace ScreenQuads {

void SetUpTextured(f32 height) {
    Mtx44 ortho;
    // Top is 0 and bottom is height, so y grows downwards and (0, 0) is the top-left corner.
    C_MTXOrtho(ortho, 0, height, 0, 640, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
}

} // namespace ScreenQuads
