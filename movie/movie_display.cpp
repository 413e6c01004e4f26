// The movie frame display: colour tables, the address maps that read raster
// planes as tiled textures, and the five-stage texture environment that
// turns Y, U and V into RGB while the quad is drawn.
#include "movie/movie_display.h"

#include "movie/rcmp.h"
#include "movie/shape.h"
#include "platform/mtx.h"
#include "platform/os_cache.h"
#include "render/assets/texture_pack_format.h"

#include <cstring>

// Draws the playing movie through one display object, held in gREVVD. PlatSetFirstMovieFrame sizes
// that object from the first picture, and its constructor fills the colour tables and builds two
// pairs of address maps, one for Y and one shared by U and V. FillInTextureInfo then hands over
// the current frame as a bare pointer, and REVDrawMovie has iDraw find the planes, flush them from
// the data cache and draw one quad. The maps suit a single plane width, so a frame of another size
// stays undrawn until PlatFinishMovie has removed the object and a new first frame has made
// another.
MovieScreen gMovieScreen;
REVHW_VD* gREVVD = nullptr;
TextureInfo MovieTextureInfo{};

namespace MovieDisplay {

namespace {
u16 Ia8(int alpha, int intensity) { return u16((alpha & 0xFF) << 8 | (intensity & 0xFF)); }
} // namespace

// The halved factors keep every entry within a byte, and iDraw doubles the sum again. V holds
// red's share in alpha and part of green's in intensity; U holds the rest of green's in alpha and
// blue's in intensity. The two green offsets add up to 128 because one bias of a half is taken off
// after the two are summed. With U = V = 128 they truncate to 42 and 85, so green gets 2 x (127 -
// 128) = -2 and a Y of 128 shows as green 126.
void BuildTables(u16 y[256], u16 v[256], u16 u[256]) {
    for (int i = 0; i < 256; ++i) {
        const double d = i - 128;
        y[i] = Ia8(255, i);
        // Truncated towards zero, as the factors are halves of 1.402, 0.71414, 0.34414 and 1.772.
        v[i] = Ia8(int(0.701 * d + 128), int(-0.35705 * d + 85.33333));
        u[i] = Ia8(int(-0.17205 * d + 42.66667), int(0.886 * d + 128));
    }
}

namespace {
struct Tiled {
    int px, py;
};
// Finds where the raster byte at (x, y) lands when the same memory is read as tw x th tiles. For
// (100, 2) with W = 736 and 8 x 4 tiles, L is 1572, which is byte 4 of tile 49, so the texel is
// (49 x 8 + 4, 0). Taking the column from x % tw needs W to be a whole number of tiles, as 736 =
// 92 x 8 is.
Tiled TiledPosition(int x, int y, int W, int tw, int th) {
    const int L = x + y * W, tile = L / (tw * th), inTile = L % (tw * th);
    const int across = (W + tw - 1) / tw;
    return {x % tw + (tile % across) * tw, inTile / tw + (y / th) * th};
}
} // namespace

// A tile index must fit a byte, so with tiles 8 wide the plane may be at most 2048 wide.
MapTexel MapA(int x, int y, int W, int tw, int th) {
    const Tiled p = TiledPosition(x, y, W, tw, th);
    return {u8(p.px / tw), u8(p.py / th)};
}
// The row is stored as a difference from y, so that adding it to the real y moves to the right row
// in any band of th rows. The 128 keeps negative differences in a byte: (100, 2) lies in tile row
// 0 and gives 0 - 2 + 128 = 126. This holds for y below th, the range MakeSwizzler asks for.
MapTexel MapB(int x, int y, int W, int tw, int th) {
    const Tiled p = TiledPosition(x, y, W, tw, th);
    return {u8(p.px % tw), u8(p.py % th - y + 128)};
}

// A tile of 16-bit texels is 4 x 4 and takes 32 bytes. Texel (9, 0) is the second column of the
// third tile: 2 x 32 + 1 x 2 = 66.
u32 Tiled16Offset(int x, int y, int W) { return u32(((y / 4) * ((W + 3) / 4) + x / 4) * 32 + (y % 4) * 8 + (x % 4) * 2); }

Planes LayoutOf(SHAPE* image, bool bordered) {
    u8* data = INLINESHAPE_data(image);
    const int w = s16(image->mWidth), h = s16(image->mHeight);
    if (bordered) {
        // The border is 48 samples on each side of Y and 24 on each side of U and V. The pointers
        // skip the border rows, but the border columns stay in the texture, as the maps need the
        // full row pitch. For 640 x 480, W is 736 and H is 576: Y starts at 48 x 736 = 35328, and
        // the U plane at 423936 with its first picture row 24 x 368 = 8832 bytes further on.
        const int W = w + 96, H = h + 96;
        const u8* chroma = data + size_t(W) * size_t(H);
        return {data + 48 * W, chroma + 24 * (W / 2), chroma + (W / 2) * (H / 2) + 24 * (W / 2), W, h, true};
    }
    return {data, data + w * h, data + w * h + (w / 2) * (h / 2), w, h, false};
}

Rect QuadFor(int w, int h, int sw, int sh, bool widescreen) {
    const float x0 = float((sw - w) / 2);
    if (widescreen) {
        const float y0 = float((sh - h) / 2);
        return {x0, y0, x0 + float(w), y0 + float(h)};
    }
    // A 16:9 movie on a 4:3 set: letterboxed to 360 lines.
    const float y0 = float((sh - 360) / 2);
    return {x0, y0, x0 + float(w), y0 + 360.0f};
}

} // namespace MovieDisplay

namespace {

constexpr int kTileW = 8, kTileH = 4; // the 8-bit colour-index format's tiles

int ScreenW() { return gMovieScreen.mWidth ? gMovieScreen.mWidth() : 640; }
int ScreenH() { return gMovieScreen.mHeight ? gMovieScreen.mHeight() : 480; }
bool Widescreen() { return gMovieScreen.mWidescreen && gMovieScreen.mWidescreen(); }

// Nearest filtering is a must: a plane texel is an index into a table and a map texel is an
// address, and a blend of two neighbours would be neither.
void NearestLod(GXTexObj* t) { GXInitTexObjLOD(t, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1); }

// Builds maps just one tile row high. Four raster rows hold W x 4 bytes, exactly what one row of 8
// x 4 tiles holds, so the pattern starts over every four rows and repeating the map in t covers
// the whole plane. The plane's height therefore plays no part. Returns null, with nothing left
// allocated, if a block can't be had.
tBigSwizzler* MakeSwizzler(const GXTexObj& plane) {
    auto* s = static_cast<tBigSwizzler*>(RCMP::Alloc("VD::tBigSwizzler", sizeof(tBigSwizzler), 32));
    if (!s) return nullptr;
    std::memset(s, 0, sizeof *s);
    s->mW = plane.mWidth;
    s->mTileW = kTileW;
    s->mTileH = kTileH;
    const int W = s->mW, th = s->mTileH;
    // The map texture is itself tiled, in 4 x 4 texels of 32 bytes: W = 736 takes 184 tiles, 5888
    // bytes.
    const u32 bytes = u32(((W + 3) / 4) * ((th + 3) / 4) * 32);
    s->mMapA = static_cast<u16*>(RCMP::Alloc("VD::tBigSwizzler", bytes, 32));
    s->mMapB = static_cast<u16*>(RCMP::Alloc("VD::tBigSwizzler", bytes, 32));
    if (!s->mMapA || !s->mMapB) {
        RCMP::Free(s->mMapA);
        RCMP::Free(s->mMapB);
        RCMP::Free(s);
        return nullptr;
    }
    std::memset(s->mMapA, 0, bytes);
    std::memset(s->mMapB, 0, bytes);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < W; ++x) {
            // Tiled16Offset counts bytes and the map is indexed in u16, hence the half.
            const u32 at = MovieDisplay::Tiled16Offset(x, y, W) / 2;
            const MovieDisplay::MapTexel a = MovieDisplay::MapA(x, y, W, s->mTileW, th);
            const MovieDisplay::MapTexel b = MovieDisplay::MapB(x, y, W, s->mTileW, th);
            s->mMapA[at] = u16(a.s << 8 | a.t); // IA8: s in the alpha byte, t in the intensity byte
            s->mMapB[at] = u16(b.s << 8 | b.t);
        }
    // The graphics chip reads main memory, not the CPU's cache, so the finished maps must be
    // written back.
    DCFlushRange(s->mMapA, bytes);
    DCFlushRange(s->mMapB, bytes);
    GXInitTexObj(&s->mTexA, s->mMapA, u16(W), u16(th), GX_TF_IA8, GX_CLAMP, GX_REPEAT, GX_FALSE);
    GXInitTexObj(&s->mTexB, s->mMapB, u16(W), u16(th), GX_TF_IA8, GX_CLAMP, GX_REPEAT, GX_FALSE);
    NearestLod(&s->mTexA);
    NearestLod(&s->mTexB);
    return s;
}

// Null is allowed, as the constructor calls this for both halves when perhaps just one was made.
// The maps go before the object that holds their pointers.
void FreeSwizzler(tBigSwizzler* s) {
    if (!s) return;
    RCMP::Free(s->mMapA);
    RCMP::Free(s->mMapB);
    RCMP::Free(s);
}

// A stage computes (d + a x (1 - c) + b x c + bias) x scale and leaves it in the previous-result
// register for the next one. Without the clamp the result may be negative or above 255, which the
// colour sums in iDraw rely on.
void Stage(GXTevStageID st, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d, GXTevBias bias,
           GXTevScale scale, bool clamp, GXTevAlphaArg alphaD) {
    GXSetTevColorIn(st, a, b, c, d);
    GXSetTevColorOp(st, GX_TEV_ADD, bias, scale, clamp ? GX_TRUE : GX_FALSE, GX_TEVPREV);
    GXSetTevAlphaIn(st, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, alphaD);
    GXSetTevAlphaOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

} // namespace

REVHW_VD::REVHW_VD(SHAPE* first, bool bordered) : mBordered(bordered ? 1 : 0) {
    int w = s16(first->mWidth), h = s16(first->mHeight);
    if (bordered) w += 96, h += 96;
    // Every early return leaves mSwizzler null, which is how IsValid tells that the display could
    // not be made.
    if (w <= 0 || h <= 0) return;
    mW = w;
    mH = h;
    // The planes have no address yet; iDraw fills it in for each frame. What counts here is the
    // width, which MakeSwizzler reads from the texture object.
    GXInitTexObjCI(&mYTex, nullptr, u16(w), u16(h), GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, MovieDisplay::kTlutY);
    GXInitTexObjCI(&mUTex, nullptr, u16(w / 2), u16(h / 2), GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, MovieDisplay::kTlutU);
    GXInitTexObjCI(&mVTex, nullptr, u16(w / 2), u16(h / 2), GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, MovieDisplay::kTlutV);
    NearestLod(&mYTex);
    NearestLod(&mUTex);
    NearestLod(&mVTex);
    auto* s = static_cast<tBigYUVSwizzler*>(RCMP::Alloc("VD::tBigSwizzler", sizeof(tBigYUVSwizzler), 32));
    if (!s) return;
    std::memset(s, 0, sizeof *s);
    MovieDisplay::BuildTables(s->mTables[MovieDisplay::kTlutY], s->mTables[MovieDisplay::kTlutV],
                              s->mTables[MovieDisplay::kTlutU]);
    DCFlushRange(s->mTables, sizeof s->mTables);
    for (u32 i = 0; i < 3; ++i) GXInitTlutObj(&s->mTlut[i], s->mTables[i], GX_TL_IA8, 256);
    s->mY = MakeSwizzler(mYTex);
    s->mChroma = MakeSwizzler(mVTex);
    if (!s->mY || !s->mChroma) {
        FreeSwizzler(s->mY);
        FreeSwizzler(s->mChroma);
        RCMP::Free(s);
        return;
    }
    // Set last, so that a display with half its parts is never taken as valid.
    mSwizzler = s;
}

REVHW_VD::~REVHW_VD() {
    if (!mSwizzler) return;
    FreeSwizzler(mSwizzler->mY);
    FreeSwizzler(mSwizzler->mChroma);
    RCMP::Free(mSwizzler);
}

void REVHW_VD::iDraw() {
    SHAPE* image = mImage;
    // An image without a picture yet (no decode has succeeded) shows nothing.
    if (!mSwizzler || !image || image->mWidth == 0 || image->mHeight == 0) return;
    const MovieDisplay::Planes p = MovieDisplay::LayoutOf(image, mBordered != 0);
    const int h = p.mH, W = p.mW;
    // A frame of another size than the display was made for would be read
    // through the wrong maps and past its planes.
    if (W != mW || (mBordered ? h + 96 : h) != mH) return;
    // The decoded samples may still sit in the data cache. The planes start at the first picture
    // row, so W x h bytes cover the rows that are drawn, side borders included.
    DCFlushRange(const_cast<u8*>(p.mY), u32(W * h));
    DCFlushRange(const_cast<u8*>(p.mU), u32(W * h / 4));
    DCFlushRange(const_cast<u8*>(p.mV), u32(W * h / 4));
    GXInitTexObjCI(&mYTex, p.mY, u16(W), u16(h), GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, MovieDisplay::kTlutY);
    GXInitTexObjCI(&mUTex, p.mU, u16(W / 2), u16(h / 2), GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, MovieDisplay::kTlutU);
    GXInitTexObjCI(&mVTex, p.mV, u16(W / 2), u16(h / 2), GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, MovieDisplay::kTlutV);
    NearestLod(&mYTex);
    NearestLod(&mUTex);
    NearestLod(&mVTex);

    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);

    // Tables and textures.
    tBigYUVSwizzler& s = *mSwizzler;
    // A colour-index texture picks up its table slot when it is loaded, so the tables go in before
    // the textures.
    GXLoadTlut(&s.mTlut[MovieDisplay::kTlutU], MovieDisplay::kTlutU);
    GXLoadTlut(&s.mTlut[MovieDisplay::kTlutV], MovieDisplay::kTlutV);
    GXLoadTlut(&s.mTlut[MovieDisplay::kTlutY], MovieDisplay::kTlutY);
    GXLoadTexObj(&mUTex, GX_TEXMAP0);
    GXLoadTexObj(&mVTex, GX_TEXMAP1);
    GXLoadTexObj(&mYTex, GX_TEXMAP2);
    GXLoadTexObj(&s.mChroma->mTexA, GX_TEXMAP3);
    GXLoadTexObj(&s.mChroma->mTexB, GX_TEXMAP4);
    GXLoadTexObj(&s.mY->mTexA, GX_TEXMAP5);
    GXLoadTexObj(&s.mY->mTexB, GX_TEXMAP6);
    // The two constants are channel masks: K0 lets red and green through for V, K1 green and blue
    // for U.
    GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 0, 0});
    GXSetTevKColor(GX_KCOLOR1, GXColor{0, 255, 255, 0});
    // A table texel has red = green = blue = intensity: these pick alpha or intensity per channel.
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_ALPHA, GX_CH_RED, GX_CH_RED, GX_CH_RED);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_GREEN, GX_CH_ALPHA, GX_CH_GREEN, GX_CH_GREEN);
    // Both coordinates come from the same vertex data but are scaled to different texture sizes,
    // one to the half-size chroma planes and one to Y.
    GXSetNumTexGens(2);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    // Indirect matrix entries must stay below 1, so 8 goes in as 8/16 and the exponent 4
    // multiplies it back by 16. Matrix 0 turns tile numbers into texels; matrix 1 passes offsets
    // through unchanged.
    const f32 tile[2][3] = {{f32(s.mY->mTileW) / 16, 0, 0}, {0, f32(s.mY->mTileH) / 16, 0}};
    const f32 identity[2][3] = {{1.0f / 16, 0, 0}, {0, 1.0f / 16, 0}};
    GXSetIndTexMtx(GX_ITM_0, tile, 4);
    GXSetIndTexMtx(GX_ITM_1, identity, 4);
    GXSetNumIndStages(4);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP3);
    GXSetIndTexOrder(GX_INDTEXSTAGE1, GX_TEXCOORD0, GX_TEXMAP4);
    GXSetIndTexOrder(GX_INDTEXSTAGE2, GX_TEXCOORD1, GX_TEXMAP5);
    GXSetIndTexOrder(GX_INDTEXSTAGE3, GX_TEXCOORD1, GX_TEXMAP6);
    for (u32 i = 0; i < 4; ++i) GXSetIndTexCoordScale(GXIndTexStageID(i), GX_ITS_1, GX_ITS_1);

    GXSetNumTevStages(5);
    // 0: the tile's corner from map A; 1: the place inside it from map B, the row kept; U.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // The 0 wraps discard the incoming coordinate, leaving map A's tile number times the tile
    // size. The stage's colour is zero, as it is there for the address alone.
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, GX_FALSE, GX_FALSE,
                     GX_ITBA_OFF);
    Stage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_CA_ZERO);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // Adds the previous stage's coordinate, the real t and map B's offsets less the bias of 128 in
    // t. Y texel (100, 6) goes the same way in stages 3 and 4: 49 x 8 + 4 = 396 across and 6 +
    // (126 - 128) = 4 down, which is byte 4516 = 6 x 736 + 100.
    GXSetTevIndirect(GX_TEVSTAGE1, GX_INDTEXSTAGE1, GX_ITF_8, GX_ITB_T, GX_ITM_1, GX_ITW_0, GX_ITW_OFF, GX_TRUE, GX_FALSE,
                     GX_ITBA_OFF);
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP2);
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1);
    Stage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_CA_ZERO);
    // 2: V at the same place.
    GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
    // U and V have the same size, so the address found for U is used again without another lookup.
    GXSetTevIndRepeat(GX_TEVSTAGE2);
    GXSetTevSwapMode(GX_TEVSTAGE2, GX_TEV_SWAP0, GX_TEV_SWAP1);
    GXSetTevKColorSel(GX_TEVSTAGE2, GX_TEV_KCSEL_K0);
    // Adds V's shares to U's, takes off a half and doubles: red becomes 2 x (V alpha - 128). It
    // must stay unclamped, since a negative share has to darken Y later. For V = 255 and U = 128,
    // green is 2 x (42 + 39 - 128) = -94.
    Stage(GX_TEVSTAGE2, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV, GX_TB_SUBHALF, GX_CS_SCALE_2, false, GX_CA_ZERO);
    // 3, 4: Y through its own maps, added.
    GXSetTevOrder(GX_TEVSTAGE3, GX_TEXCOORD1, GX_TEXMAP2, GX_COLOR_NULL);
    GXSetTevIndirect(GX_TEVSTAGE3, GX_INDTEXSTAGE2, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, GX_FALSE, GX_FALSE,
                     GX_ITBA_OFF);
    // Carries the chroma sum through untouched while Y's tile address is formed.
    Stage(GX_TEVSTAGE3, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_TB_ZERO, GX_CS_SCALE_1, false, GX_CA_ZERO);
    GXSetTevOrder(GX_TEVSTAGE4, GX_TEXCOORD1, GX_TEXMAP2, GX_COLOR_NULL);
    GXSetTevIndirect(GX_TEVSTAGE4, GX_INDTEXSTAGE3, GX_ITF_8, GX_ITB_T, GX_ITM_1, GX_ITW_0, GX_ITW_OFF, GX_TRUE, GX_FALSE,
                     GX_ITBA_OFF);
    // The final sum is the first that may clamp: Y = 128 with a red share of 178 gives 306, shown
    // as 255.
    Stage(GX_TEVSTAGE4, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_CA_TEXA);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    PPCSync();
    // The texture cache may hold texels of an earlier frame from the same addresses.
    GXInvalidateTexAll();

    // Bordered: the border columns cut off, t from 1 at the top (rows stored bottom first).
    const f32 s0 = p.mBottomUp ? 48.0f / f32(W) : 0.0f, s1 = p.mBottomUp ? f32(W - 48) / f32(W) : 1.0f;
    const f32 tTop = p.mBottomUp ? 1.0f : 0.0f, tBottom = p.mBottomUp ? 0.0f : 1.0f;
    const int sw = ScreenW(), sh = ScreenH();
    Mtx44 ortho;
    // Top is 0 and bottom the screen height, so the quad is given in pixels with y running down.
    C_MTXOrtho(ortho, 0, f32(sh), 0, f32(sw), 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    const MovieDisplay::Rect r = MovieDisplay::QuadFor(mBordered ? W - 96 : W, h, sw, sh, Widescreen());
    // z = 0.5 in front of the view: the projection's near plane is at 0.
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    GXPosition3f32(r.x0, r.y0, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(s0, tTop);
    GXPosition3f32(r.x1, r.y0, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(s1, tTop);
    GXPosition3f32(r.x1, r.y1, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(s1, tBottom);
    GXPosition3f32(r.x0, r.y1, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(s0, tBottom);
    GXEnd();

    // Puts back the indirect stages and swap tables, which later drawing would otherwise inherit.
    GXSetNumIndStages(0);
    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
    for (u32 i = 0; i < 5; ++i) GXSetTevDirect(GXTevStageID(i));
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP0);
    GXSetTevSwapMode(GX_TEVSTAGE2, GX_TEV_SWAP0, GX_TEV_SWAP0);
    if (gMovieScreen.mRestore2D) gMovieScreen.mRestore2D();
}

// Does nothing while a display exists, so this may be called for every frame. A display that
// failed to build is removed at once, and the next frame tries again.
void PlatSetFirstMovieFrame(void*, SHAPE* image, bool bordered) {
    if (gREVVD || !image) return;
    gREVVD = new REVHW_VD(image, bordered);
    if (!gREVVD->IsValid()) {
        delete gREVVD;
        gREVVD = nullptr;
    }
}

// The pointer is kept, not the picture: pass null before the image's memory goes away.
void FillInTextureInfo(SHAPE* image) {
    if (gREVVD) gREVVD->SetImage(image);
}

void REVDrawMovie() {
    if (gREVVD) gREVVD->iDraw();
}

void PlatFinishMovie() {
    delete gREVVD;
    gREVVD = nullptr;
}
