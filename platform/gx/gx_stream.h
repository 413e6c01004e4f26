// The command stream: its opcodes, the state that running it builds, and the
// reader that runs a stream (or a display list) into that state and hands
// checked draws to a back end. Back ends and their tests use this.
#pragma once
#include "platform/gx/gx.h"
#include "platform/gx/gx_display_list_format.h"

// State commands: opcode byte, word count byte, then that many u32 words
// (floats and pointers as their bits; unaligned, platform order). Opcodes stay
// below 0x80, where the vertex blocks start.
#define KL_GX_OPS(X)          \
    X(Viewport)               \
    X(Scissor)                \
    X(PixelFmt)               \
    X(CullMode)               \
    X(BlendMode)              \
    X(AlphaCompare)           \
    X(ZMode)                  \
    X(ZCompLoc)               \
    X(ColorUpdate)            \
    X(AlphaUpdate)            \
    X(Dither)                 \
    X(Misc)                   \
    X(ClearVtxDesc)           \
    X(VtxDesc)                \
    X(VtxAttrFmt)             \
    X(Array)                  \
    X(Projection)             \
    X(PosMtx)                 \
    X(NrmMtx)                 \
    X(CurrentMtx)             \
    X(TexMtx)                 \
    X(LoadTlut)               \
    X(LoadTexObj)             \
    X(InvalidateTexAll)       \
    X(InvalidateRange)        \
    X(ZTexture)               \
    X(NumTevStages)           \
    X(TevOrder)               \
    X(TevColorIn)             \
    X(TevAlphaIn)             \
    X(TevColorOp)             \
    X(TevAlphaOp)             \
    X(TevColor)               \
    X(TevKColor)              \
    X(TevKSel)                \
    X(TevSwapMode)            \
    X(TevSwapTable)           \
    X(NumIndStages)           \
    X(IndTexOrder)            \
    X(IndTexMtx)              \
    X(TevIndirect)            \
    X(NumTexGens)             \
    X(TexCoordGen)            \
    X(NumChans)               \
    X(ChanCtrl)               \
    X(ChanAmbColor)           \
    X(ChanMatColor)           \
    X(Light)                  \
    X(CallDisplayList)        \
    X(DrawSync)               \
    X(CopyClear)              \
    X(TexCopySrc)             \
    X(TexCopyDst)             \
    X(CopyTex)                \
    X(DispCopySrc)            \
    X(DispCopyDst)            \
    X(DispCopyYScale)         \
    X(CopyFilter)             \
    X(CopyDisp)               \
    X(ClearPixMetric)

enum class GxOp : u8 {
    kFirst = 0x08,
#define KL_GX_OP_ENUM(name) name,
    KL_GX_OPS(KL_GX_OP_ENUM)
#undef KL_GX_OP_ENUM
    kEnd
};
static_assert(static_cast<u32>(GxOp::kEnd) < 0x80, "state opcodes must stay below the vertex blocks");
const char* GxOpName(GxOp op);

constexpr u32 kGxAttrFirst = GX_VA_POS; // attributes the layer draws: position .. texture 1
constexpr u32 kGxAttrCount = GX_VA_TEX1 - GX_VA_POS + 1;

struct GxAttrFormat {
    u8 mCount, mType, mFrac;
};
struct GxArray {
    const u8* mBase;
    u32 mSize;
    u8 mStride;
};
// Vertex descriptors and attribute formats: what the writers and the reader
// both need to size a vertex.
struct GxVertexLayout {
    u8 mDesc[kGxAttrCount]; // GXAttrType per attribute
    GxAttrFormat mFormat[GX_MAX_VTXFMT][kGxAttrCount];
};
// No attribute; every format xyz / st f32, colours RGBA8.
void GxLayoutReset(GxVertexLayout& layout);
// Bytes one vertex of format fmt takes in a block.
u32 GxVertexSize(const GxVertexLayout& layout, u32 fmt);

struct GxTevStage {
    u8 mTexCoord, mTexMap, mChannel;
    u8 mColorIn[4], mAlphaIn[4];
    u8 mColorOp, mColorBias, mColorScale, mColorClamp, mColorOut;
    u8 mAlphaOp, mAlphaBias, mAlphaScale, mAlphaClamp, mAlphaOut;
    u8 mKColorSel, mKAlphaSel;
    u8 mRasSwap, mTexSwap;
    u8 mIndStage, mIndMtx, mIndWrapS, mIndWrapT, mIndAddPrev; // mIndMtx GX_ITM_OFF: direct
    u8 mIndBias;                                              // GXIndTexBiasSel
};
struct GxTexGen {
    u8 mType, mSrc, mNormalize;
    u32 mMtx, mPostMtx;
};
struct GxChannel {
    u8 mEnable, mAmbSrc, mMatSrc, mLightMask, mDiffFn, mAttnFn;
};

struct GxState {
    GxVertexLayout mLayout;
    GxArray mArrays[kGxAttrCount];

    f32 mViewport[6]; // left, top, width, height, near, far
    u32 mScissor[4];
    u8 mPixelFmt, mZFmt;
    u8 mCullMode;
    u8 mBlendMode, mBlendSrc, mBlendDst, mLogicOp;
    u8 mAlphaComp0, mAlphaRef0, mAlphaOp, mAlphaComp1, mAlphaRef1;
    u8 mZEnable, mZFunc, mZUpdate, mZBeforeTex;
    u8 mColorUpdate, mAlphaUpdate, mDither;
    u32 mMisc[3];

    f32 mProjection[4][4];
    u8 mProjectionType;
    f32 mPosMtx[10][3][4];
    f32 mNrmMtx[10][3][3];
    // Texture matrices 0-9 then post-transform matrices 0-19, each 3x4.
    f32 mTexMtx[10][3][4];
    f32 mPostMtx[20][3][4];
    u32 mCurrentMtx;

    GXTexObj mTexMaps[GX_MAX_TEXMAP];
    u8 mTexMapLoaded[GX_MAX_TEXMAP];
    u8 mZTexOp, mZTexFmt;
    u32 mZTexBias;

    u8 mNumTevStages;
    GxTevStage mTev[GX_MAX_TEVSTAGE];
    s16 mTevRegs[4][4]; // PREV, REG0-2: r, g, b, a, -1024..1023
    u8 mKColors[4][4];
    u8 mSwapTable[4][4];
    u8 mNumIndStages;
    u8 mIndCoord[4], mIndMap[4];
    f32 mIndMtx[3][2][3];
    s8 mIndScaleExp[3];

    u8 mNumTexGens;
    GxTexGen mTexGen[GX_MAX_TEXCOORD];
    u8 mNumChans;
    GxChannel mChan[4]; // colour 0, colour 1, alpha 0, alpha 1
    u8 mChanAmb[2][4], mChanMat[2][4];
    GXLightObj mLights[8];

    u16 mDrawSync;

    // Copies out of the EFB: clear values, texture-copy and display-copy
    // rectangles (x, y, width, height), destination sizes and the vertical
    // filter (7 coefficients in 1/64: lines above, the line itself, below).
    u8 mCopyClear[4];
    u32 mCopyClearZ;
    u32 mTexCopySrc[4];
    u32 mTexCopyDst[2];
    u8 mTexCopyFmt, mTexCopyHalf;
    u32 mDispCopySrc[4];
    u32 mDispCopyDst[2];
    f32 mDispYScale;
    u8 mCopyFilterOn;
    u8 mCopyFilter[7];
};

// The state GXInit leaves: viewport and scissor over efbWidth x efbHeight,
// identity matrices, one pass-through stage, everything else off.
void GxStateReset(GxState& s, u32 efbWidth, u32 efbHeight);

// A checked primitive, ready to draw: count vertices of format fmt at data.
struct GxDraw {
    GXPrimitive mPrim;
    u32 mFormat;
    const u8* mData;
    u32 mCount;
    u32 mVertexSize;
};

// What a back end does with a running stream beyond the state it keeps.
class GxStreamSink {
  public:
    virtual ~GxStreamSink() = default;
    virtual void OnDraw(const GxState& state, const GxDraw& draw) = 0;
    // A palette slot was loaded from memory (the entries are read now).
    virtual void OnLoadTlut(u32 slot, const GXTlutObj& tlut) = 0;
    // CPU edits: size 0 means every image.
    virtual void OnInvalidateTextures(const void* start, u32 size) = 0;
    // Every command that changed state, after it was applied.
    virtual void OnState(GxOp /*op*/, const GxState& /*state*/) {}
    // A copy of the EFB (texture copy, or display copy into an XFB) into the
    // memory at dest, with the copy state of state; clear: the source
    // rectangle is cleared afterwards.
    virtual void OnCopy(const GxState& /*state*/, const void* /*dest*/, bool /*clear*/, bool /*display*/) {}
    // The pixel counters restart from zero.
    virtual void OnClearPixMetric() {}
    // A refused command or block, with the reason.
    virtual void OnRefused(const char* what) = 0;
};

// What a run tells its sink of the stream. A pass over (a frame nobody sees)
// applies every command to the state and refuses what a drawn pass refuses,
// each vertex block and display list checked alike, but hands on no draw and
// tells of no state change: the sink takes all of its state as changed before
// it draws again. Palette loads, invalidations, copies and refusals reach it
// either way.
enum class GxDrawPass : u8 { kDraw, kPassOver };

// Runs a command stream into state. Display-list calls are run from where
// they point (memory owned by the caller). Returns false when anything was
// refused (the rest of a bad stream is dropped; a bad list is dropped whole).
bool GxRunStream(GxState& state, const u8* data, u32 size, GxStreamSink& sink, GxDrawPass pass = GxDrawPass::kDraw);

// One decoded vertex: every attribute the layer draws, as floats.
struct GxVertex {
    f32 mPos[3];
    f32 mNrm[3];
    f32 mClr[2][4]; // 0..1
    f32 mTex[2][2];
};
// Decodes vertex index i of a checked draw.
void GxDecodeVertex(const GxState& state, const GxDraw& draw, u32 i, GxVertex& out);

