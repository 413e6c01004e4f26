// The console's graphics calls as the renderer makes them: set-up, render
// state, vertex formats and immediate vertices, display lists, matrices,
// textures and palettes, texture-environment stages, texture-coordinate
// generation and lighting. Calls are recorded into the caller's FIFO as a
// command stream and run by the installed back end (gx_backend.h) at GXFlush.
#pragma once
#include "platform/mtx.h"
#include "platform/os_types.h"

typedef u8 GXBool;
#define GX_FALSE 0
#define GX_TRUE 1
#define GX_DISABLE 0
#define GX_ENABLE 1

struct GXColor {
    u8 r, g, b, a;
};
struct GXColorS10 {
    s16 r, g, b, a; // -1024..1023
};

// ---- set-up and render modes
enum VITVMode : u32 {
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_NTSC_DS = 1,
    VI_TVMODE_NTSC_PROG = 2,
    VI_TVMODE_PAL_INT = 4,
    VI_TVMODE_PAL_DS = 5,
    VI_TVMODE_MPAL_INT = 8,
    VI_TVMODE_MPAL_DS = 9,
    VI_TVMODE_MPAL_PROG = 10,
    VI_TVMODE_EURGB60_INT = 20,
    VI_TVMODE_EURGB60_DS = 21,
    VI_TVMODE_EURGB60_PROG = 22,
};
enum VIXFBMode : u32 { VI_XFBMODE_SF = 0, VI_XFBMODE_DF = 1 };

struct GXRenderModeObj {
    VITVMode viTVmode;
    u16 fbWidth;   // EFB and XFB width in pixels
    u16 efbHeight; // lines drawn into the embedded frame buffer
    u16 xfbHeight; // lines of the external frame buffer
    u16 viXOrigin, viYOrigin, viWidth, viHeight;
    VIXFBMode xFBmode;
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

// The seven modes the renderer chooses from by TV format and scan mode.
extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480Prog;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXMpal480Prog;
extern GXRenderModeObj GXEurgb60Hz480IntDf;
extern GXRenderModeObj GXEurgb60Hz480Prog;
extern GXRenderModeObj GXPal528IntDf;

struct GXFifoObj {
    u8* mBase;
    u32 mSize;
    u32 mWrite; // bytes written since the last flush
};

enum GXMiscToken : u32 { GX_MT_NULL = 0, GX_MT_XF_FLUSH = 1, GX_MT_DL_SAVE_CONTEXT = 2 };

// base: the caller's FIFO memory (32-byte aligned), at least 64 KiB; the
// renderer hands 512 KiB. Resets every state to its default.
GXFifoObj* GXInit(void* base, u32 size);
// Runs everything recorded so far on the back end.
void GXFlush();
// Drops the commands written since the last flush (shutdown: the frame in
// progress is abandoned).
void GXAbortFrame();
void GXSetMisc(GXMiscToken token, u32 value);
// The vertical scale that stretches efbHeight lines to xfbHeight.
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight);
// Draw-sync tokens: the last token the pipeline has passed reads back, and
// the callback (if any) hears each one as it is passed.
typedef void (*GXDrawSyncCallback)(u16 token);
typedef void (*GXDrawDoneCallback)();
void GXSetDrawSync(u16 token);
u16 GXReadDrawSync();
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb);
// Draw done: GXSetDrawDone marks the end of what was sent (and flushes);
// GXWaitDrawDone waits until the pipeline passed it; GXDrawDone does both.
// The callback hears each draw done as it is reached.
void GXSetDrawDone();
void GXWaitDrawDone();
void GXDrawDone();
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb);
// Test control: while held, draw dones and tokens sent are not reached;
// releasing reaches them in order (callbacks included).
void GxTestHoldDrawDone(bool hold);
void GxTestHoldDrawSync(bool hold);
bool GxDrawDoneReached(); // the last GXSetDrawDone has been passed


// Pixel counters: pixels entering the pipeline's top (rasterised) and leaving
// it (passed the depth test), counted from GXClearPixMetric up to the first
// read after it (a later read before the next clear answers the same); the
// other counters of the console read 0. Reading flushes.
void GXClearPixMetric();
void GXReadPixMetric(u32* topIn, u32* topOut, u32* bottomIn, u32* bottomOut, u32* clearIn, u32* copyClocks);

// ---- render state
enum GXPixelFmt : u32 { GX_PF_RGB8_Z24 = 0, GX_PF_RGBA6_Z24 = 1, GX_PF_RGB565_Z16 = 2 };
enum GXZFmt16 : u32 { GX_ZC_LINEAR = 0, GX_ZC_NEAR = 1, GX_ZC_MID = 2, GX_ZC_FAR = 3 };
enum GXCullMode : u32 { GX_CULL_NONE = 0, GX_CULL_FRONT = 1, GX_CULL_BACK = 2, GX_CULL_ALL = 3 };
enum GXBlendMode : u32 { GX_BM_NONE = 0, GX_BM_BLEND = 1, GX_BM_LOGIC = 2, GX_BM_SUBTRACT = 3 };
enum GXBlendFactor : u32 {
    GX_BL_ZERO = 0,
    GX_BL_ONE = 1,
    GX_BL_SRCCLR = 2,
    GX_BL_INVSRCCLR = 3,
    GX_BL_SRCALPHA = 4,
    GX_BL_INVSRCALPHA = 5,
    GX_BL_DSTALPHA = 6,
    GX_BL_INVDSTALPHA = 7,
};
enum GXLogicOp : u32 { GX_LO_CLEAR = 0, GX_LO_COPY = 3, GX_LO_NOOP = 5 };
enum GXCompare : u32 {
    GX_NEVER = 0,
    GX_LESS = 1,
    GX_EQUAL = 2,
    GX_LEQUAL = 3,
    GX_GREATER = 4,
    GX_NEQUAL = 5,
    GX_GEQUAL = 6,
    GX_ALWAYS = 7,
};
enum GXAlphaOp : u32 { GX_AOP_AND = 0, GX_AOP_OR = 1, GX_AOP_XOR = 2, GX_AOP_XNOR = 3 };

// Pixel rectangle of the EFB, origin top-left; depth nearZ..farZ of 0..1.
void GXSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ);
// As GXSetViewport for a field of a field-rendered frame (field 0 or 1):
// odd fields move the picture down by half a line.
void GXSetViewportJitter(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ, u32 field);
void GXSetScissor(u32 left, u32 top, u32 width, u32 height);
void GXSetPixelFmt(GXPixelFmt pixelFmt, GXZFmt16 zFmt);
void GXSetCullMode(GXCullMode mode);
void GXSetBlendMode(GXBlendMode mode, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op);
// A pixel survives when (alpha comp0 ref0) op (alpha comp1 ref1).
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1);
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
void GXSetZCompLoc(GXBool beforeTex);
void GXSetColorUpdate(GXBool enable);
void GXSetAlphaUpdate(GXBool enable);
void GXSetDither(GXBool enable);

// ---- geometry
enum GXAttr : u32 {
    GX_VA_PNMTXIDX = 0,
    GX_VA_POS = 9,
    GX_VA_NRM = 10,
    GX_VA_CLR0 = 11,
    GX_VA_CLR1 = 12,
    GX_VA_TEX0 = 13,
    GX_VA_TEX1 = 14,
    GX_VA_MAX_ATTR = 15,
};
enum GXAttrType : u32 { GX_NONE = 0, GX_DIRECT = 1, GX_INDEX8 = 2, GX_INDEX16 = 3 };
enum GXCompCnt : u32 {
    GX_POS_XY = 0,
    GX_POS_XYZ = 1,
    GX_NRM_XYZ = 0,
    GX_CLR_RGB = 0,
    GX_CLR_RGBA = 1,
    GX_TEX_S = 0,
    GX_TEX_ST = 1,
};
enum GXCompType : u32 {
    GX_U8 = 0,
    GX_S8 = 1,
    GX_U16 = 2,
    GX_S16 = 3,
    GX_F32 = 4,
    GX_RGB565 = 0,
    GX_RGB8 = 1,
    GX_RGBX8 = 2,
    GX_RGBA4 = 3,
    GX_RGBA6 = 4,
    GX_RGBA8 = 5,
};
enum GXVtxFmt : u32 { GX_VTXFMT0 = 0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7, GX_MAX_VTXFMT };
enum GXPrimitive : u32 {
    GX_QUADS = 0x80,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0,
    GX_POINTS = 0xB8,
};

void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
// frac: fraction bits of fixed-point components (0..31).
void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
// An indexed attribute's array: byteSize bytes at base, stride bytes a record.
// The size is our addition: an index whose record would pass it is refused.
void GXSetArray(GXAttr attr, const void* base, u8 stride, u32 byteSize);
void GXInvalidateVtxCache();

// Immediate vertices: GXBegin, then each vertex's attributes in descriptor
// order (position, normal, colour 0, colour 1, texture 0, texture 1), GXEnd.
void GXBegin(GXPrimitive prim, GXVtxFmt fmt, u16 nverts);
void GXEnd();
void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition2f32(f32 x, f32 y);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition1x16(u16 index);
void GXPosition1x8(u8 index);
void GXNormal3f32(f32 x, f32 y, f32 z);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXNormal1x16(u16 index);
void GXNormal1x8(u8 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor1u32(u32 rgba); // 0xRRGGBBAA
void GXColor1u16(u16 rgba4); // 0xRGBA, four bits each
void GXColor1x16(u16 index);
void GXColor1x8(u8 index);
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord1x16(u16 index);
void GXTexCoord1x8(u8 index);

// Display lists: between GXBeginDisplayList and GXEndDisplayList the calls
// above are recorded into list (32-byte aligned, size a multiple of 32)
// instead of the FIFO. GXEndDisplayList pads to 32 bytes and returns the
// size, or 0 when the list did not fit. Lists hold vertices only (the format
// of gx_display_list_format.h), so that tools can write them too.
void GXBeginDisplayList(void* list, u32 size);
u32 GXEndDisplayList();
void GXCallDisplayList(const void* list, u32 nbytes);

// ---- matrices
enum GXPosNrmMtx : u32 {
    GX_PNMTX0 = 0,
    GX_PNMTX1 = 3,
    GX_PNMTX2 = 6,
    GX_PNMTX3 = 9,
    GX_PNMTX4 = 12,
    GX_PNMTX5 = 15,
    GX_PNMTX6 = 18,
    GX_PNMTX7 = 21,
    GX_PNMTX8 = 24,
    GX_PNMTX9 = 27,
};
enum GXTexMtx : u32 {
    GX_TEXMTX0 = 30,
    GX_TEXMTX1 = 33,
    GX_TEXMTX2 = 36,
    GX_TEXMTX3 = 39,
    GX_TEXMTX4 = 42,
    GX_TEXMTX5 = 45,
    GX_TEXMTX6 = 48,
    GX_TEXMTX7 = 51,
    GX_TEXMTX8 = 54,
    GX_TEXMTX9 = 57,
    GX_IDENTITY = 60,
};
enum GXPTTexMtx : u32 { GX_PTTEXMTX0 = 64, GX_PTIDENTITY = 125 }; // GX_PTTEXMTX0 + 3 n, n = 0..19
enum GXTexMtxType : u32 { GX_MTX3x4 = 0, GX_MTX2x4 = 1 };
enum GXProjectionType : u32 { GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC = 1 };

void GXSetProjection(const Mtx44 m, GXProjectionType type);
void GXLoadPosMtxImm(const Mtx m, u32 id);
void GXLoadNrmMtxImm(const Mtx m, u32 id); // the upper-left 3x3 is used
void GXSetCurrentMtx(u32 id);
// id: a GXTexMtx or GXPTTexMtx slot. 2x4 matrices use rows 0 and 1.
void GXLoadTexMtxImm(const Mtx m, u32 id, GXTexMtxType type);

// ---- textures
enum GXTexFmt : u32 {
    GX_TF_I4 = 0x0,
    GX_TF_I8 = 0x1,
    GX_TF_IA4 = 0x2,
    GX_TF_IA8 = 0x3,
    GX_TF_RGB565 = 0x4,
    GX_TF_RGB5A3 = 0x5,
    GX_TF_RGBA8 = 0x6,
    GX_TF_C4 = 0x8,
    GX_TF_C8 = 0x9,
    GX_TF_C14X2 = 0xA,
    GX_TF_CMPR = 0xE,
    GX_TF_A8 = 0x27,
    GX_TF_R8 = 0x28,
    GX_TF_Z8 = 0x11,
    GX_TF_Z16 = 0x13,
    GX_TF_Z24X8 = 0x16,
};
enum GXTlutFmt : u32 { GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2 };
enum GXTlut : u32 { GX_TLUT0 = 0, GX_TLUT15 = 15, GX_MAX_TLUT = 16 }; // slots of 256 entries
enum GXTexWrapMode : u32 { GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2 };
enum GXTexFilter : u32 { GX_NEAR = 0, GX_LINEAR = 1, GX_NEAR_MIP_NEAR = 2, GX_LIN_MIP_NEAR = 3, GX_NEAR_MIP_LIN = 4, GX_LIN_MIP_LIN = 5 };
enum GXAnisotropy : u32 { GX_ANISO_1 = 0, GX_ANISO_2 = 1, GX_ANISO_4 = 2 };
enum GXTexMapID : u32 { GX_TEXMAP0 = 0, GX_TEXMAP1, GX_TEXMAP2, GX_TEXMAP3, GX_TEXMAP4, GX_TEXMAP5, GX_TEXMAP6, GX_TEXMAP7, GX_MAX_TEXMAP, GX_TEXMAP_NULL = 0xFF };
enum GXZTexOp : u32 { GX_ZT_DISABLE = 0, GX_ZT_ADD = 1, GX_ZT_REPLACE = 2 };

// Plain records the caller owns; the image and palette memory stay the
// caller's and must live while draws that use them are pending.
struct GXTexObj {
    const void* mImage;
    u16 mWidth, mHeight;
    GXTexFmt mFormat;
    u8 mWrapS, mWrapT;
    u8 mMipmap;
    u8 mMinFilter, mMagFilter;
    u8 mEdgeLod, mBiasClamp, mMaxAniso;
    f32 mMinLod, mMaxLod, mLodBias;
    u32 mTlut; // palette slot of C4/C8/C14X2 textures
};
struct GXTlutObj {
    const void* mData; // 16-bit entries in platform order
    GXTlutFmt mFormat;
    u16 mEntries;      // 16 or 256
};

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlut);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilter, GXTexFilter magFilter, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool edgeLod, GXAnisotropy maxAniso);
void GXInitTlutObj(GXTlutObj* obj, const void* data, GXTlutFmt format, u16 entries);
void GXLoadTlut(const GXTlutObj* obj, u32 tlut);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID map);
// The texture cache forgets every image: memory edited by the CPU is read anew.
void GXInvalidateTexAll();
// The last stage's texel gives the pixel's depth (fmt Z8, Z16 or Z24X8):
// replaced, or added to the rasterised depth; bias in 24-bit depth units.
void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, u32 bias);

// ---- copies out of the EFB
enum GXGamma : u32 { GX_GM_1_0 = 0, GX_GM_1_7 = 1, GX_GM_2_2 = 2 };
// Clear values of copies made with clear (depth: 24 bits).
void GXSetCopyClear(GXColor color, u32 z);
// Texture copies: the EFB rectangle, then the destination's size, format and
// whether it is box-filtered 2 x 2 into half that size. Formats: RGB565,
// RGB5A3, RGBA8, I8, R8 (colour), Z16, Z24X8 (depth).
void GXSetTexCopySrc(u16 left, u16 top, u16 width, u16 height);
void GXSetTexCopyDst(u16 width, u16 height, GXTexFmt format, GXBool halfSize);
// The copy's result is the GPU-side texture of dest: a texture object over
// dest draws it. No copy is ever read back into dest's memory.
void GXCopyTex(void* dest, GXBool clear);
// Display copies into an XFB: the EFB rectangle, the XFB's width and lines,
// the vertical scale (returns the lines it gives) and the gamma (1.0 only).
void GXSetDispCopySrc(u16 left, u16 top, u16 width, u16 height);
void GXSetDispCopyDst(u16 width, u16 height);
u32 GXSetDispCopyYScale(f32 scale);
void GXSetDispCopyGamma(GXGamma gamma);
void GXCopyDisp(void* dest, GXBool clear);
// The vertical filter of every copy: 7 coefficients in 1/64, the first two
// weigh the line above, the middle three the line, the last two the line
// below. Off, a copy passes lines unfiltered. Anti-aliasing and its sample
// pattern are taken and ignored (the EFB has one sample a pixel).
void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]);
// Waits until copies have left the pixel pipeline (copies here finish at once).
void GXPixModeSync();

// ---- texture environment
enum GXTevStageID : u32 {
    GX_TEVSTAGE0 = 0,
    GX_TEVSTAGE1,
    GX_TEVSTAGE2,
    GX_TEVSTAGE3,
    GX_TEVSTAGE4,
    GX_TEVSTAGE5,
    GX_TEVSTAGE6,
    GX_TEVSTAGE7,
    GX_TEVSTAGE8,
    GX_TEVSTAGE9,
    GX_TEVSTAGE10,
    GX_TEVSTAGE11,
    GX_TEVSTAGE12,
    GX_TEVSTAGE13,
    GX_TEVSTAGE14,
    GX_TEVSTAGE15,
    GX_MAX_TEVSTAGE,
};
enum GXTexCoordID : u32 { GX_TEXCOORD0 = 0, GX_TEXCOORD1, GX_TEXCOORD2, GX_TEXCOORD3, GX_TEXCOORD4, GX_TEXCOORD5, GX_TEXCOORD6, GX_TEXCOORD7, GX_MAX_TEXCOORD, GX_TEXCOORD_NULL = 0xFF };
enum GXChannelID : u32 {
    GX_COLOR0 = 0,
    GX_COLOR1 = 1,
    GX_ALPHA0 = 2,
    GX_ALPHA1 = 3,
    GX_COLOR0A0 = 4,
    GX_COLOR1A1 = 5,
    GX_COLOR_ZERO = 6,
    GX_COLOR_NULL = 0xFF,
};
enum GXTevColorArg : u32 {
    GX_CC_CPREV = 0,
    GX_CC_APREV,
    GX_CC_C0,
    GX_CC_A0,
    GX_CC_C1,
    GX_CC_A1,
    GX_CC_C2,
    GX_CC_A2,
    GX_CC_TEXC,
    GX_CC_TEXA,
    GX_CC_RASC,
    GX_CC_RASA,
    GX_CC_ONE,
    GX_CC_HALF,
    GX_CC_KONST,
    GX_CC_ZERO,
};
enum GXTevAlphaArg : u32 { GX_CA_APREV = 0, GX_CA_A0, GX_CA_A1, GX_CA_A2, GX_CA_TEXA, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO };
enum GXTevOp : u32 { GX_TEV_ADD = 0, GX_TEV_SUB = 1 };
enum GXTevBias : u32 { GX_TB_ZERO = 0, GX_TB_ADDHALF = 1, GX_TB_SUBHALF = 2 };
enum GXTevScale : u32 { GX_CS_SCALE_1 = 0, GX_CS_SCALE_2 = 1, GX_CS_SCALE_4 = 2, GX_CS_DIVIDE_2 = 3 };
enum GXTevRegID : u32 { GX_TEVPREV = 0, GX_TEVREG0 = 1, GX_TEVREG1 = 2, GX_TEVREG2 = 3 };
enum GXTevKColorID : u32 { GX_KCOLOR0 = 0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3 };
// Constant selections: fixed fractions, a whole constant colour, or one of its
// channels replicated.
enum GXTevKColorSel : u32 {
    GX_TEV_KCSEL_1 = 0x00,
    GX_TEV_KCSEL_7_8 = 0x01,
    GX_TEV_KCSEL_3_4 = 0x02,
    GX_TEV_KCSEL_5_8 = 0x03,
    GX_TEV_KCSEL_1_2 = 0x04,
    GX_TEV_KCSEL_3_8 = 0x05,
    GX_TEV_KCSEL_1_4 = 0x06,
    GX_TEV_KCSEL_1_8 = 0x07,
    GX_TEV_KCSEL_K0 = 0x0C,
    GX_TEV_KCSEL_K1 = 0x0D,
    GX_TEV_KCSEL_K2 = 0x0E,
    GX_TEV_KCSEL_K3 = 0x0F,
    GX_TEV_KCSEL_K0_R = 0x10,
    GX_TEV_KCSEL_K1_R = 0x11,
    GX_TEV_KCSEL_K2_R = 0x12,
    GX_TEV_KCSEL_K3_R = 0x13,
    GX_TEV_KCSEL_K0_G = 0x14,
    GX_TEV_KCSEL_K1_G = 0x15,
    GX_TEV_KCSEL_K2_G = 0x16,
    GX_TEV_KCSEL_K3_G = 0x17,
    GX_TEV_KCSEL_K0_B = 0x18,
    GX_TEV_KCSEL_K1_B = 0x19,
    GX_TEV_KCSEL_K2_B = 0x1A,
    GX_TEV_KCSEL_K3_B = 0x1B,
    GX_TEV_KCSEL_K0_A = 0x1C,
    GX_TEV_KCSEL_K1_A = 0x1D,
    GX_TEV_KCSEL_K2_A = 0x1E,
    GX_TEV_KCSEL_K3_A = 0x1F,
};
enum GXTevKAlphaSel : u32 {
    GX_TEV_KASEL_1 = 0x00,
    GX_TEV_KASEL_7_8 = 0x01,
    GX_TEV_KASEL_3_4 = 0x02,
    GX_TEV_KASEL_5_8 = 0x03,
    GX_TEV_KASEL_1_2 = 0x04,
    GX_TEV_KASEL_3_8 = 0x05,
    GX_TEV_KASEL_1_4 = 0x06,
    GX_TEV_KASEL_1_8 = 0x07,
    GX_TEV_KASEL_K0_R = 0x10,
    GX_TEV_KASEL_K1_R = 0x11,
    GX_TEV_KASEL_K2_R = 0x12,
    GX_TEV_KASEL_K3_R = 0x13,
    GX_TEV_KASEL_K0_G = 0x14,
    GX_TEV_KASEL_K1_G = 0x15,
    GX_TEV_KASEL_K2_G = 0x16,
    GX_TEV_KASEL_K3_G = 0x17,
    GX_TEV_KASEL_K0_B = 0x18,
    GX_TEV_KASEL_K1_B = 0x19,
    GX_TEV_KASEL_K2_B = 0x1A,
    GX_TEV_KASEL_K3_B = 0x1B,
    GX_TEV_KASEL_K0_A = 0x1C,
    GX_TEV_KASEL_K1_A = 0x1D,
    GX_TEV_KASEL_K2_A = 0x1E,
    GX_TEV_KASEL_K3_A = 0x1F,
};
enum GXTevSwapSel : u32 { GX_TEV_SWAP0 = 0, GX_TEV_SWAP1, GX_TEV_SWAP2, GX_TEV_SWAP3 };
enum GXTevColorChan : u32 { GX_CH_RED = 0, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA };

void GXSetNumTevStages(u8 n); // 1..16
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color);
// The stage computes d +/- lerp(a, b, c), adds the bias, scales and clamps.
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out);
void GXSetTevColor(GXTevRegID reg, GXColor color);
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel);
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha);

// Indirect stages: an offset read from a texture, through a 2x3 matrix,
// becomes (or is added to) a stage's texture coordinate in texels.
enum GXIndTexStageID : u32 { GX_INDTEXSTAGE0 = 0, GX_INDTEXSTAGE1, GX_INDTEXSTAGE2, GX_INDTEXSTAGE3, GX_MAX_INDTEXSTAGE };
enum GXIndTexFormat : u32 { GX_ITF_8 = 0 };
enum GXIndTexBiasSel : u32 { GX_ITB_NONE = 0, GX_ITB_T = 2 }; // T: 128 off the t offset
enum GXIndTexMtxID : u32 { GX_ITM_OFF = 0, GX_ITM_0 = 1, GX_ITM_1 = 2, GX_ITM_2 = 3 };
enum GXIndTexWrap : u32 { GX_ITW_OFF = 0, GX_ITW_0 = 6 }; // ITW_0: the stage's own coordinate is replaced
enum GXIndTexAlphaSel : u32 { GX_ITBA_OFF = 0 };
enum GXIndTexScale : u32 { GX_ITS_1 = 0 };

void GXSetNumIndStages(u8 n);
void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map);
void GXSetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT);
// Each offset = sum of m[row][k] x component k, times 2^scaleExp (-17..46).
void GXSetIndTexMtx(GXIndTexMtxID id, const f32 offset[2][3], s8 scaleExp);
void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indStage, GXIndTexFormat format, GXIndTexBiasSel bias,
                      GXIndTexMtxID mtx, GXIndTexWrap wrapS, GXIndTexWrap wrapT, GXBool addPrev, GXBool utcLod,
                      GXIndTexAlphaSel alphaSel);
void GXSetTevDirect(GXTevStageID stage);
// The stage takes the previous stage's coordinate unchanged.
void GXSetTevIndRepeat(GXTevStageID stage);

// ---- texture-coordinate generation
enum GXTexGenType : u32 { GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1 };
enum GXTexGenSrc : u32 { GX_TG_POS = 0, GX_TG_NRM = 1, GX_TG_TEX0 = 4, GX_TG_TEX1 = 5 };

void GXSetNumTexGens(u8 n);
// mtx: a GXTexMtx slot or GX_IDENTITY; postMtx: a GXPTTexMtx slot or GX_PTIDENTITY.
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, u32 mtx, GXBool normalize, u32 postMtx);
inline void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, u32 mtx) {
    GXSetTexCoordGen2(dst, type, src, mtx, GX_FALSE, GX_PTIDENTITY);
}

// ---- lighting
enum GXColorSrc : u32 { GX_SRC_REG = 0, GX_SRC_VTX = 1 };
enum GXLightID : u32 {
    GX_LIGHT0 = 0x01,
    GX_LIGHT1 = 0x02,
    GX_LIGHT2 = 0x04,
    GX_LIGHT3 = 0x08,
    GX_LIGHT4 = 0x10,
    GX_LIGHT5 = 0x20,
    GX_LIGHT6 = 0x40,
    GX_LIGHT7 = 0x80,
    GX_LIGHT_NULL = 0,
};
enum GXDiffuseFn : u32 { GX_DF_NONE = 0, GX_DF_SIGN = 1, GX_DF_CLAMP = 2 };
enum GXAttnFn : u32 { GX_AF_SPEC = 0, GX_AF_SPOT = 1, GX_AF_NONE = 2 };

struct GXLightObj {
    f32 mPos[3], mDir[3]; // view space; for specular lights mDir is the half-angle
    f32 mA[3], mK[3];     // angle and distance attenuation coefficients
    GXColor mColor;
};

void GXSetNumChans(u8 n);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXSetChanMatColor(GXChannelID chan, GXColor color);
void GXInitLightPos(GXLightObj* light, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* light, f32 nx, f32 ny, f32 nz);
void GXInitLightColor(GXLightObj* light, GXColor color);
void GXInitLightAttn(GXLightObj* light, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
void GXLoadLightObjImm(const GXLightObj* light, GXLightID id);
