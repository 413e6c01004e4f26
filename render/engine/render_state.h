// The small cached setters of GX render state that every drawing path uses
// (culling, depth, colour update, alpha test, blending by texture), the
// texture-environment swap tables, and two texture tiling converters. Each
// setter skips the call when the value is already sent; the fixed blend
// helpers and eResetZBuffering always send, re-synchronising the cache.
#pragma once
#include "platform/gx/gx.h"
#include "platform/os_types.h"

struct TextureInfo;

struct eRenderStateCache {
    u8 mCull, mZTest, mZWrite, mZBeforeTex, mColourUpdate, mAlphaUpdate, mAlphaOn, mAlphaRef;
    u8 mBlendMode, mBlendSrc, mBlendDst;
};
extern eRenderStateCache gRenderState;
extern u8 _alphaOn, _alphaRef;
// The start values (also what GX start-up leaves).
void eResetRenderStateCache();

void eSetCulling(int cullMode);
void eResetZBuffering();
void eSetZBuffering(bool test, bool write);
void eSetZCompLoc(bool beforeTexturing);
void eSetColourUpdate(bool colour, bool alpha, bool force);
void eSetAlphaTest(bool on);
void _alphaTestFunc();
void eSetBlendMode(const TextureInfo* texture);
void eResetBlendMode();
void eSetBlendModeSrcInvSrc();
void eSetBlendModeSrcAlphaOne();
void eSetBlendModeOneSrcAlpha();
void eSetBlendModeNone();

void eLoadTevSwapTable();
void eResetIndirectTextureSetup();

// Linear 8-bit image to GX 8 x 4 tiles; width a multiple of 8, height of 4.
void eSwizzle8bitTexture(int width, int height, const u8* source, u32* destination);
// Linear 32-bit (A, R, G, B bytes) to GX RGBA8 4 x 4 tiles; in place for widths up to 1024.
void eSwizzle32Bit(u32* destination, const u32* source, long width, long height);
