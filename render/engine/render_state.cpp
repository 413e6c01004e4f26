// Cached GX render state and the texture tiling converters.
#include "render/engine/render_state.h"

#include <cstring>

#include "platform/os_cache.h"
#include "render/assets/texture_pack_format.h"
#include "render/engine/display.h"

// Keeps a shadow copy of the GX state the draws share, so a setter can compare against it and skip
// a call that would change nothing. This only works while the copy matches the hardware: code that
// calls GX directly for the same state must resynchronise afterwards through a forced or
// always-sending helper. eSetBlendMode is where the parts meet, as it turns one texture's alpha
// test, blend type and depth-write bit into calls of the smaller setters. The two tiling
// converters at the end use none of this state.
eRenderStateCache gRenderState;
u8 _alphaOn = 0, _alphaRef = 40;

// Writes memory only and sends nothing to GX, so it is right only when the hardware already holds
// these values.
void eResetRenderStateCache() {
    gRenderState = {};
    gRenderState.mCull = GX_CULL_NONE;
    gRenderState.mZTest = gRenderState.mZWrite = 1;
    gRenderState.mZBeforeTex = 1;
    gRenderState.mColourUpdate = gRenderState.mAlphaUpdate = 1;
    gRenderState.mBlendMode = GX_BM_NONE;
    gRenderState.mBlendSrc = GX_BL_ONE;
    gRenderState.mBlendDst = GX_BL_ZERO;
    _alphaOn = 0;
    _alphaRef = 40;
}

namespace {
// Runs during static initialisation. With a zeroed cache, a first eSetZBuffering(false, false)
// would look already sent and be skipped, leaving the depth test on.
const bool sCacheStarted = (eResetRenderStateCache(), true);

void SendZ() { GXSetZMode(gRenderState.mZTest, GX_LEQUAL, gRenderState.mZWrite); }
// Records the mode before sending it, so the fixed helpers below leave the cache true for the next
// eSetBlendMode.
void SendBlend(GXBlendMode mode, GXBlendFactor src, GXBlendFactor dst) {
    gRenderState.mBlendMode = u8(mode);
    gRenderState.mBlendSrc = u8(src);
    gRenderState.mBlendDst = u8(dst);
    GXSetBlendMode(mode, src, dst, GX_LO_NOOP);
}
} // namespace

void eSetCulling(int cullMode) {
    if (gRenderState.mCull == cullMode) return;
    gRenderState.mCull = u8(cullMode);
    GXSetCullMode(GXCullMode(cullMode));
}

void eResetZBuffering() {
    gRenderState.mZTest = gRenderState.mZWrite = 1;
    SendZ();
}

void eSetZBuffering(bool test, bool write) {
    if (gRenderState.mZTest == test && gRenderState.mZWrite == write) return;
    gRenderState.mZTest = test, gRenderState.mZWrite = write;
    SendZ();
}

void eSetZCompLoc(bool beforeTexturing) {
    if (gRenderState.mZBeforeTex == beforeTexturing) return;
    gRenderState.mZBeforeTex = beforeTexturing;
    GXSetZCompLoc(beforeTexturing);
}

// Colour and alpha are compared separately, so changing one does not resend the other; force sends
// both whatever the cache holds.
void eSetColourUpdate(bool colour, bool alpha, bool force) {
    if (force || gRenderState.mColourUpdate != colour) {
        gRenderState.mColourUpdate = colour;
        GXSetColorUpdate(colour);
    }
    if (force || gRenderState.mAlphaUpdate != alpha) {
        gRenderState.mAlphaUpdate = alpha;
        GXSetAlphaUpdate(alpha);
    }
}

// The depth compare moves behind texturing while the test is on; otherwise a texel rejected by its
// alpha would already have written its depth. The comparison is strict: with the reference at 40,
// alpha 40 is dropped and 41 is kept.
void _alphaTestFunc() {
    if (_alphaOn) {
        eSetZCompLoc(false);
        GXSetAlphaCompare(GX_GREATER, _alphaRef, GX_AOP_AND, GX_ALWAYS, 0);
    } else {
        eSetZCompLoc(true);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    }
}

// Returns early when the switch is unchanged, so a new _alphaRef set while the test is on needs a
// direct call of _alphaTestFunc.
void eSetAlphaTest(bool on) {
    if (_alphaOn == on) return;
    _alphaOn = on;
    gRenderState.mAlphaOn = on;
    _alphaTestFunc();
}

// A null texture leaves all state as it was.
void eSetBlendMode(const TextureInfo* t) {
    if (!t) return;
    eSetAlphaTest(t->mAlphaTest == 1);
    GXBlendMode mode;
    GXBlendFactor src, dst;
    switch (t->mBlendType) {
    case 0: mode = GX_BM_NONE, src = GX_BL_SRCALPHA, dst = GX_BL_INVSRCALPHA; break;
    case 2: mode = GX_BM_BLEND, src = GX_BL_SRCALPHA, dst = GX_BL_ONE; break;
    case 1: case 3: case 4: case 5: case 6: case 7: case 8:
        mode = GX_BM_BLEND, src = GX_BL_SRCALPHA, dst = GX_BL_INVSRCALPHA;
        break;
    default: mode = GX_BM_NONE, src = GX_BL_ONE, dst = GX_BL_ZERO; break;
    }
    // Depth writing stops only for a blended texture whose bit 0 is clear. Type 2 with mDepthWrite
    // 0 gives false, type 2 with 1 gives true, and type 0 gives true either way.
    const bool write = !(mode == GX_BM_BLEND && !(t->mDepthWrite & 1));
    eSetZBuffering(!CurrentlyRenderingFENG, write);
    if (gRenderState.mBlendMode != mode || gRenderState.mBlendSrc != src || gRenderState.mBlendDst != dst)
        SendBlend(mode, src, dst);
}

// The source replaces the destination, yet the cached mode is GX_BM_BLEND, so a later unblended
// texture still sends its own mode.
void eResetBlendMode() { SendBlend(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO); }
void eSetBlendModeSrcInvSrc() { SendBlend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA); }
void eSetBlendModeSrcAlphaOne() { SendBlend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE); }
// The destination factor is one minus source alpha while the source is added in full, which suits
// colours already multiplied by their alpha.
void eSetBlendModeOneSrcAlpha() { SendBlend(GX_BM_BLEND, GX_BL_ONE, GX_BL_INVSRCALPHA); }
void eSetBlendModeNone() { SendBlend(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA); }

// Each call names the input channels that feed red, green, blue and alpha in turn. Table 0 passes
// them unchanged; the other three feed red into alpha.
void eLoadTevSwapTable() {
    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_GREEN, GX_CH_GREEN, GX_CH_RED);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_GREEN, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED);
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_GREEN, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED);
}

// Covers TEV stages 0 to 5 only; indirect texturing set on a later stage stays until its user
// clears it.
void eResetIndirectTextureSetup() {
    GXSetNumIndStages(0);
    for (int s = 0; s < 6; ++s) GXSetTevDirect(GXTevStageID(s));
}

// Tiles are written one after another, and partial ones at the right or bottom are left out: a
// height of 10 converts rows 0 to 7. The data cache is not flushed here, unlike in eSwizzle32Bit.
void eSwizzle8bitTexture(int width, int height, const u8* source, u32* destination) {
    if (!source || !destination || width <= 0 || height <= 0) return;
    u8* out = reinterpret_cast<u8*>(destination);
    for (int by = 0; by + 4 <= height; by += 4)
        for (int bx = 0; bx + 8 <= width; bx += 8)
            for (int row = 0; row < 4; ++row) {
                std::memcpy(out, source + size_t(by + row) * size_t(width) + size_t(bx), 8);
                out += 8;
            }
}

void eSwizzle32Bit(u32* destination, const u32* source, long width, long height) {
    if (!source || !destination || width <= 0 || height <= 0) return;
    // One band of four rows, read from here when converting in place (the tiles
    // of a band overwrite its rows before they are all read).
    static u32 sBand[4 * 1024];
    // Only identical pointers count as in place; buffers that overlap in another way would be
    // overwritten before they are read.
    const bool inPlace = destination == source;
    if (inPlace && width > 1024) return; // the band would not hold it
    u8* out = reinterpret_cast<u8*>(destination);
    for (long by = 0; by + 4 <= height; by += 4) {
        const u32* band = source + by * width;
        if (inPlace) {
            std::memcpy(sBand, band, size_t(4 * width) * sizeof(u32));
            band = sBand;
        }
        for (long bx = 0; bx + 4 <= width; bx += 4) {
            u8* tile = out;
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) {
                    const u8* px = reinterpret_cast<const u8*>(&band[row * width + bx + col]);
                    // The first 32 bytes of a tile take bytes 0 and 1 of each pixel, the second 32
                    // take bytes 2 and 3. Row 2, column 1 gives i = 9, so its bytes land at 18,
                    // 19, 50 and 51.
                    const int i = row * 4 + col;
                    tile[2 * i] = px[0], tile[2 * i + 1] = px[1];
                    tile[32 + 2 * i] = px[2], tile[32 + 2 * i + 1] = px[3];
                }
            DCFlushRangeNoSync(tile, 64);
            out += 64;
        }
    }
    // The flushes above do not wait, so this one sync covers all tiles before the function
    // returns.
    PPCSync();
}
