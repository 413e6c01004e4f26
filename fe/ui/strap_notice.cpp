// The boot notice's pictures unpacked with the runtime's own decoder and
// bound as palette files, and the one full-screen textured quad that shows
// them; it sets every piece of graphics state it relies on, since it draws
// before the renderer's start-up and between its frames.
#include "fe/ui/strap_notice.h"

#include "fe/ui/screen_quads.h"
#include "foundation/codec/compressed_block.h"

#include <cstdio>

bool StrapNoticePicture::Load(int consoleLanguage, char* fault, size_t faultSize) {
    mPalette = TPLPalette{};
    const StrapNoticeImage* image = nullptr;
    for (int i = 0; i < kStrapNoticeImageCount; ++i) {
        if (kStrapNoticeImages[i].mConsoleLanguage == consoleLanguage) image = &kStrapNoticeImages[i];
        if (!image && kStrapNoticeImages[i].mConsoleLanguage == 1) image = &kStrapNoticeImages[i];
    }
    char name[48];
    std::snprintf(name, sizeof name, "strap notice %d", image ? image->mConsoleLanguage : consoleLanguage);
    if (!image) return std::snprintf(fault, faultSize, "%s: none is built in", name), false;
    const LZStatus unpacked = LZDecompressChecked(image->mBlock, image->mBlockSize, mBytes, kMaxBytes);
    if (!unpacked.Ok()) {
        std::snprintf(fault, faultSize, "%s @0x%X: %s", name, unsigned(unpacked.mFault.mOffset), unpacked.mFault.mText);
        return false;
    }
    mLanguage = image->mConsoleLanguage;
    return TPLBind(&mPalette, mBytes, unpacked.mSize, name, fault, faultSize);
}

void StrapNoticePicture::Draw(int alpha, bool wide, int height) const {
    GXTexObj texture;
    if (!TPLGetGXTexObjFromPalette(&mPalette, &texture, 0)) return;
    const u8 a = u8(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    ScreenQuads::SetUpTextured(f32(height));
    GXSetViewport(0, 0, 640, f32(height), 0, 1);
    GXSetScissor(0, 0, 640, u32(height));
    // Colour: the texel scaled by the vertex colour, which carries the fade.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetCullMode(GX_CULL_NONE);
    GXSetColorUpdate(GX_TRUE);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    const u32 black = 0x000000FF, shade = u32(a) << 24 | u32(a) << 16 | u32(a) << 8 | 0xFF;
    const f32 w = wide ? 480.0f : 640.0f, x0 = (640.0f - w) / 2, x1 = x0 + w;
    const f32 y0 = (f32(height) - f32(texture.mHeight)) / 2, y1 = y0 + f32(texture.mHeight);
    auto quad = [](f32 l, f32 t, f32 r, f32 b, u32 colour) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(l, t, 0), GXColor1u32(colour), GXTexCoord2f32(0, 0);
        GXPosition3f32(r, t, 0), GXColor1u32(colour), GXTexCoord2f32(1, 0);
        GXPosition3f32(r, b, 0), GXColor1u32(colour), GXTexCoord2f32(1, 1);
        GXPosition3f32(l, b, 0), GXColor1u32(colour), GXTexCoord2f32(0, 1);
        GXEnd();
    };
    quad(0, 0, 640, f32(height), black); // a black vertex colour zeroes whatever texel it meets
    quad(x0, y0, x1, y1, shade);
}
