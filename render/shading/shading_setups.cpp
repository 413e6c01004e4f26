// Pixel and vertex set-ups. A set-up is a fixed TEV programme; the GL back
// end turns each distinct programme into one cached shader, so the cost here
// is only the GX calls, which the caches skip when the key is unchanged.
#include "render/shading/shading_setups.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "render/assets/solid_format.h"
#include "render/assets/texture_pack_format.h"
#include "render/assets/texture_plat.h"
#include "render/engine/display.h"
#include "render/engine/render_state.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_context.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"

const GXColor KColorOne = {255, 255, 255, 255};
// The alpha of this colour is subtracted from the smoke texture's alpha in psSmokeBlending, so
// texels with an alpha of 16 or less come out fully transparent.
const GXColor smokeBlendingThresh = {16, 16, 16, 16};
// The alpha is the gain applied after the threshold: with the stage's scale of 4 it is 135 / 255 *
// 4, about 2.12.
const GXColor smokeBlendingFac = {255, 255, 255, 135};
// PSM_ENVMAP_SKY doubles its product, so 140 is a gain of 2 * 140 / 255, about 1.1, rather than a
// darkening.
const GXColor EnvmapSkyColorScale = {140, 140, 140, 255};
GXColor SkyColorScale = {255, 255, 255, 255};
GXColor WorldLightingMinColor = {0, 0, 0, 255};
GXColor EnvmapShadowAlphaScale = {255, 255, 255, 255};
// PSM_SKY_SHADOWED multiplies the colour by this twice and the alpha once: 128 leaves about a
// quarter of the colour and half of the alpha.
GXColor KShadowRGBA = {128, 128, 128, 255};

// The pixel set-up's cache key is this mode together with prevTexSwaps. PS_NONE marks the state as
// unknown, so that the next set-up is issued in full.
int prevPShader = PS_NONE;
u64 prevTexSwaps = 0;
// While this is nonzero, psModulate, psAntiAlias and psFEMultiTexture skip their cache test and
// are issued on each call.
int ForceFERenderStates = 0;
// These three extend the key for ps_Model. The material and the context are remembered by address,
// not by content.
int preModelShaderId = -1;
eLightMaterialRecord* preLightMeterial = nullptr;
eLightContext* preLightContext = nullptr;
// The layout last set: 0 from vsScreen, 1 from vsModel or vsModelSolid, 2 from
// vsScreenMultiTexture. 4 matches none of them, so it forces the next call to describe the
// vertices again.
int prevVShader = 4;

namespace {

u32 sBuilds = 0;
// The finer parts of the vertex key, compared beside prevVShader. They start at values outside the
// ordinary arguments, so a first call does not match by chance.
int sLastScreenOption = -1;
int sLastModelCode = -1000, sLastModelDescription = -1000;

// Takes eight bytes of the texture maps' swap codes as one integer, so that a change to one of
// them shows up in a single comparison.
u64 CurrentSwaps() {
    u64 v;
    std::memcpy(&v, eGetTexMapSwapCode(), sizeof v);
    return v;
}

GXTevStageID St(int i) { return GXTevStageID(i); }
GXColor Rgb(const u8 c[3]) { return GXColor{c[0], c[1], c[2], 255}; }
GXColor Unpack(u32 rgba) { return GXColor{u8(rgba >> 24), u8(rgba >> 16), u8(rgba >> 8), u8(rgba)}; }

// Stands for "no texture coordinate" or "no texture map" in Order, which turns it into the GX null
// ids.
constexpr int kNone = -1;
// Binds a stage's inputs. It goes through psSetTevOrderAndSwap, which also makes the stage direct,
// so an indirect lookup has to be set after this call, not before it.
void Order(int stage, int coord, int map, GXChannelID channel) {
    psSetTevOrderAndSwap(St(stage), coord < 0 ? GX_TEXCOORD_NULL : GXTexCoordID(coord),
                         map < 0 ? GX_TEXMAP_NULL : GXTexMapID(map), channel, 0);
}
// The stage computes (d + (1 - c) * a + c * b + bias) * scale, clamped to 0..255, into the
// register out. The scale covers the whole sum, d included. With a and b as two colours and c as a
// weight it is a blend.
void Col(int stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d,
         GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV, GXTevBias bias = GX_TB_ZERO) {
    GXSetTevColorIn(St(stage), a, b, c, d);
    GXSetTevColorOp(St(stage), GX_TEV_ADD, bias, scale, GX_TRUE, out);
}
// The alpha counterpart of Col. With GX_TEV_SUB the blend of a and b is subtracted from d instead
// of added to it.
void Alp(int stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d,
         GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV, GXTevOp op = GX_TEV_ADD) {
    GXSetTevAlphaIn(St(stage), a, b, c, d);
    GXSetTevAlphaOp(St(stage), op, GX_TB_ZERO, scale, GX_TRUE, out);
}
// x times y.
void ColMul(int stage, GXTevColorArg x, GXTevColorArg y, GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV) {
    Col(stage, GX_CC_ZERO, x, y, GX_CC_ZERO, scale, out);
}
void AlpMul(int stage, GXTevAlphaArg x, GXTevAlphaArg y, GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV) {
    Alp(stage, GX_CA_ZERO, x, y, GX_CA_ZERO, scale, out);
}
// Feeds x through the d input, where no multiplication touches it; a, b and c are zero.
void ColPass(int stage, GXTevColorArg x, GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV) {
    Col(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, x, scale, out);
}
void AlpPass(int stage, GXTevAlphaArg x, GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV) {
    Alp(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, x, scale, out);
}
void KSel(int stage, GXTevKColorSel c) { GXSetTevKColorSel(St(stage), c); }
void KASel(int stage, GXTevKAlphaSel a) { GXSetTevKAlphaSel(St(stage), a); }

// Texture coordinate coord from texture input src through mtx (2 x 4).
void TexGen(int coord, GXTexGenSrc src, u32 mtx) {
    GXSetTexCoordGen2(GXTexCoordID(coord), GX_TG_MTX2x4, src, mtx, GX_FALSE, GX_PTIDENTITY);
}
// The sphere coordinate: the normal through texture matrix 1, normalised, then post-transform matrix 1.
void SphereTexGen(int coord) {
    // A post-transform matrix takes three rows, so GX_PTTEXMTX0 + 3 is the second one. Neither
    // matrix is loaded here: the ones in place when the model is drawn apply.
    GXSetTexCoordGen2(GXTexCoordID(coord), GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX1, GX_TRUE, GX_PTTEXMTX0 + 3);
}
// Indirect stages are set to zero as well, because psDepthIntensityTexture and ps_ColorCurve turn
// them on and a later set-up would inherit them.
void Counts(int stages, int coords) {
    GXSetNumTevStages(u8(stages));
    GXSetNumTexGens(u8(coords));
    GXSetNumIndStages(0);
}
// Scales both texture coordinates equally, so a scale of 5 repeats a detail texture five times
// across one repeat of the base texture.
void LoadScaleTexMtx(float scale, u32 id) {
    Mtx m = {{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(m, id, GX_MTX2x4);
}

// Returns false when the requested mode is already in place; the set-ups then return -1 without a
// GX call. Otherwise the mode is recorded first and the caller must go on to issue the whole
// programme, since the key now says that it is there.
bool Enter(int mode, bool forced = false) {
    if (!forced && psCheckCachedState(mode)) return false;
    psEnterState(mode);
    return true;
}

// Stages 0 and 1 of the world set-ups with remapped vertex lighting.
void RemappedWorldStages() {
    GXSetTevColor(GX_TEVREG0, Rgb(WorldLightingMaxColor));
    GXSetTevColor(GX_TEVREG1, WorldLightingMinColor);
    Order(0, kNone, kNone, GX_COLOR0A0);
    // Uses the vertex colour as a weight between the minimum colour in REG1 (at 0) and the maximum
    // colour in REG0 (at 255), channel by channel. Stage 1 then multiplies by the texture and
    // doubles.
    Col(0, GX_CC_C1, GX_CC_C0, GX_CC_RASC, GX_CC_ZERO);
    Order(1, 0, 0, GX_COLOR0A0);
    ColMul(1, GX_CC_CPREV, GX_CC_TEXC, GX_CS_SCALE_2);
    AlpMul(1, GX_CA_TEXA, GX_CA_RASA, GX_CS_SCALE_2);
}

// Stages 0 to 4 of the car set-ups with a texture layer: diffuse ramp by the
// view angle, the layer blended over it by its alpha. K1 and REG2 carry the
// second ramp's colours, whose alphas stage 2 reads.
void CarLayerStages() {
    Order(0, kNone, kNone, GX_COLOR0A0);
    KSel(0, GX_TEV_KCSEL_K0);
    // REG0 is a scratch register here: this stage puts the diffuse ramp in it, stage 1 uses it up,
    // and stage 2 overwrites it with the layer's colour. The stages therefore cannot be reordered.
    Col(0, GX_CC_KONST, GX_CC_C1, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    Order(1, kNone, kNone, GX_COLOR0A0);
    ColMul(1, GX_CC_RASC, GX_CC_C0, GX_CS_SCALE_2);
    Order(2, 0, 0, GX_COLOR0A0);
    KASel(2, GX_TEV_KASEL_K1_A);
    ColMul(2, GX_CC_TEXC, GX_CC_RASC, GX_CS_SCALE_2, GX_TEVREG0);
    // The blend of the K1 and REG2 alphas by the view term becomes REG0's alpha, and stage 3
    // multiplies the layer's colour by it. The caller must load K1 and REG2 first, with specular
    // colours in PSM_CAR_LAYER_CPU and envmap colours in PSM_CAR_LAYER_HW.
    Alp(2, GX_CA_KONST, GX_CA_A2, GX_CA_RASA, GX_CA_ZERO, GX_CS_SCALE_2, GX_TEVREG0);
    Order(3, 0, 0, GX_COLOR_NULL);
    ColMul(3, GX_CC_C0, GX_CC_A0, GX_CS_SCALE_1, GX_TEVREG0);
    Order(4, 0, 0, GX_COLOR0A0);
    // Where the texture's alpha is 0 the lit ramp from stage 1 shows, where it is 255 the layer
    // from stage 3.
    Col(4, GX_CC_CPREV, GX_CC_C0, GX_CC_TEXA, GX_CC_ZERO);
}

// Stages 0 to 2 of the plain car set-ups: diffuse ramp times the key light, times the texture.
void CarPlainStages() {
    Order(0, kNone, kNone, GX_COLOR0A0);
    KSel(0, GX_TEV_KCSEL_K0);
    KASel(0, GX_TEV_KASEL_K0_A);
    // Expects the low diffuse colour in K0 and the high one in REG1. Their alphas are blended by
    // the same weight as their colours, so opacity can change with the view angle too.
    Col(0, GX_CC_KONST, GX_CC_C1, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    Alp(0, GX_CA_KONST, GX_CA_A1, GX_CA_RASA, GX_CA_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    Order(1, kNone, kNone, GX_COLOR0A0);
    ColMul(1, GX_CC_RASC, GX_CC_C0, GX_CS_SCALE_2);
    AlpPass(1, GX_CA_A0, GX_CS_SCALE_1, GX_TEVREG0);
    Order(2, 0, 0, GX_COLOR_NULL);
    ColMul(2, GX_CC_TEXC, GX_CC_CPREV);
    // Colour goes on in PREV but alpha is written to REG0, from where the last stage of
    // PSM_CAR_CPU and PSM_CAR_HW reads it as the pixel's alpha.
    AlpMul(2, GX_CA_TEXA, GX_CA_A0, GX_CS_SCALE_2, GX_TEVREG0);
}

// The specular ramp by the per-vertex term, lit by the key light, added to PREV.
void CarSpecularStages(int first) {
    Order(first, kNone, kNone, GX_COLOR1A1);
    KSel(first, GX_TEV_KCSEL_K1);
    Col(first, GX_CC_KONST, GX_CC_C2, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    Order(first + 1, kNone, kNone, GX_COLOR_NULL);
    KSel(first + 1, GX_TEV_KCSEL_K2);
    ColMul(first + 1, GX_CC_KONST, GX_CC_C0, GX_CS_SCALE_2, GX_TEVREG0);
}

GXColor ShaperKey() { return GXColor{ShaperLight0Color[0], ShaperLight0Color[1], ShaperLight0Color[2], 255}; }
// Converts 0..1 to a byte, cutting the fraction off: 0.5 gives 127. The negated test sends NaN to
// 0 along with zero and negative values, and values of 1 or more give 255, so the cast never sees
// a number outside a byte's range.
u8 ContextByte(float v) {
    const float x = v * 255.0f;
    if (!(x > 0.0f)) return 0;
    return x >= 255.0f ? 255 : u8(x);
}

} // namespace

// The number of times a pixel set-up was entered rather than found in place. An unchanged count
// across two draws means that the cache held.
u32 psBuildCount() { return sBuilds; }

// Forgets the current set-up, so the next one is issued in full even if it is the same. Call it
// after TEV state was changed by other means. Option 1 also puts the modulate programme in place
// at once.
void psReset(int option) {
    prevPShader = PS_NONE;
    if (option == 1) psModulate();
}

void psEnterState(int mode) {
    prevPShader = mode;
    // The swap codes belong to the key because psSetTevOrderAndSwap writes them into the stages
    // while the programme is built. A texture with another code needs the same programme built
    // again.
    prevTexSwaps = CurrentSwaps();
    ++sBuilds;
}

bool psCheckCachedState(int mode) { return prevPShader == mode && prevTexSwaps == CurrentSwaps(); }

void psSetTevOrderAndSwap(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID channel, int) {
    GXSetTevOrder(stage, coord, map, channel);
    // GX_TEXMAP_NULL lies beyond the eight maps and must not index the table; such a stage uses
    // swap table 0. The mask keeps the code within the four tables GX has.
    const int texSwap = map < GX_MAX_TEXMAP ? eGetTexMapSwapCode()[map] & 3 : 0;
    GXSetTevSwapMode(stage, GX_TEV_SWAP0, GXTevSwapSel(texSwap));
    // Clears an indirect lookup that an earlier programme may have left on this stage.
    GXSetTevDirect(stage);
}

int psGouraud() {
    if (!Enter(PS_GOURAUD)) return -1;
    Counts(1, 0);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevKColor(GX_KCOLOR0, KColorOne);
    Order(0, kNone, kNone, GX_COLOR0A0);
    KASel(0, GX_TEV_KASEL_K0_A);
    ColPass(0, GX_CC_RASC);
    // K0's alpha is 255, so this leaves the vertex alpha as it is.
    AlpMul(0, GX_CA_KONST, GX_CA_RASA);
    return 0;
}

int psVertexOnly() {
    if (!Enter(PS_VERTEX_ONLY)) return -1;
    Counts(1, 0);
    Order(0, kNone, kNone, GX_COLOR0A0);
    ColPass(0, GX_CC_RASC);
    AlpPass(0, GX_CA_RASA);
    return 0;
}

int psModulate() {
    if (!Enter(PS_MODULATE, ForceFERenderStates != 0)) return -1;
    Counts(2, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    Order(0, kNone, kNone, GX_COLOR0A0);
    // Vertex colours count 128 as full brightness: doubling turns 128 into 255 after the clamp and
    // 64 into 128. The clamp falls before the texture is multiplied in, so brighter vertices
    // cannot lift a texel above its own value.
    ColPass(0, GX_CC_RASC, GX_CS_SCALE_2, GX_TEVREG0);
    AlpPass(0, GX_CA_RASA, GX_CS_SCALE_2, GX_TEVREG0);
    Order(1, 0, 0, GX_COLOR_NULL);
    ColMul(1, GX_CC_C0, GX_CC_TEXC);
    AlpMul(1, GX_CA_A0, GX_CA_TEXA);
    return 0;
}

int psAntiAlias() {
    if (!Enter(PS_ANTI_ALIAS, ForceFERenderStates != 0)) return -1;
    Counts(1, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    Order(0, 0, 0, GX_COLOR0A0);
    ColPass(0, GX_CC_TEXC);
    // The alpha comes from the vertices, not from the texture, so the caller decides how strongly
    // the image is blended in.
    AlpPass(0, GX_CA_RASA);
    return 0;
}

int psMotionBlur() {
    if (!Enter(PS_MOTION_BLUR)) return -1;
    Counts(1, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    Order(0, 0, 0, GX_COLOR0A0);
    ColMul(0, GX_CC_TEXC, GX_CC_RASC);
    AlpPass(0, GX_CA_RASA);
    return 0;
}

int psDepthIntensityTexture() {
    if (!Enter(PS_DEPTH_INTENSITY)) return -1;
    // GXSetIndTexMtx gets a scale exponent of 1, which doubles these entries: 0.5 becomes 1, and
    // one step of a component of the indirect texel moves the lookup by one texel.
    static const f32 kDepthTextureIndMtx[2][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}};
    GXSetNumTevStages(1);
    GXSetNumTexGens(1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    TexGen(1, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP0);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    GXSetIndTexMtx(GX_ITM_0, kDepthTextureIndMtx, 1);
    Order(0, 1, 1, GX_COLOR_NULL);
    // GX_ITW_0 drops the stage's own coordinate, so the lookup position in map 1 comes from the
    // texel of map 0 alone. Map 1 serves as a table indexed by that texel. It has to follow Order,
    // which makes the stage direct.
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
    ColPass(0, GX_CC_TEXC);
    AlpPass(0, GX_CA_TEXA);
    return 0;
}

int psDepthTexture() {
    if (!Enter(PS_DEPTH_TEXTURE)) return -1;
    Counts(1, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    Order(0, 0, 0, GX_COLOR_NULL);
    // The output is black with zero alpha whatever the texture holds, although the texture is
    // still bound to the stage.
    ColPass(0, GX_CC_ZERO);
    AlpPass(0, GX_CA_ZERO);
    return 0;
}

int psIntensityClip() {
    if (!Enter(PS_INTENSITY_CLIP)) return -1;
    Counts(3, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    Order(0, 0, 0, GX_COLOR_NULL);
    ColPass(0, GX_CC_TEXC);
    Order(1, kNone, kNone, GX_COLOR_NULL);
    // Squares the texel, and the next stage squares it again and doubles: 2 * t^4. A texel of 0.5
    // falls to 0.125, while one above about 0.84 saturates, so that dark parts vanish and bright
    // ones stay.
    ColMul(1, GX_CC_CPREV, GX_CC_CPREV);
    Order(2, kNone, kNone, GX_COLOR_NULL);
    ColMul(2, GX_CC_CPREV, GX_CC_CPREV, GX_CS_SCALE_2);
    AlpPass(2, GX_CA_ZERO);
    return 0;
}

int psHorizonFog() {
    if (!Enter(PS_HORIZON_FOG)) return -1;
    Counts(1, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    Order(0, 0, 0, GX_COLOR0A0);
    ColMul(0, GX_CC_RASC, GX_CC_TEXC);
    // Here alpha is doubled and colour is not: a vertex alpha of 128 already gives the texture's
    // full alpha.
    AlpMul(0, GX_CA_TEXA, GX_CA_RASA, GX_CS_SCALE_2);
    return 0;
}

int psSmokeBlending() {
    if (!Enter(PS_SMOKE_BLENDING)) return -1;
    Counts(3, 1);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevColor(GX_TEVREG0, smokeBlendingThresh);
    GXSetTevKColor(GX_KCOLOR0, smokeBlendingFac);
    Order(0, 0, 0, GX_COLOR_NULL);
    ColPass(0, GX_CC_TEXC);
    AlpPass(0, GX_CA_ZERO);
    Order(1, 0, 1, GX_COLOR_NULL);
    ColPass(1, GX_CC_CPREV);
    KASel(1, GX_TEV_KASEL_1);
    // The result is clamped at 0, so alphas below the threshold do not wrap round. For a texture
    // alpha of 116 this leaves 100, and the next stage makes it 100 * 135 / 255 * 4, about 212.
    Alp(1, GX_CA_A0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA, GX_CS_SCALE_1, GX_TEVPREV, GX_TEV_SUB); // texA - REG0.a
    Order(2, 0, 1, GX_COLOR_NULL);
    KASel(2, GX_TEV_KASEL_K0_A);
    ColPass(2, GX_CC_CPREV);
    AlpMul(2, GX_CA_KONST, GX_CA_APREV, GX_CS_SCALE_4);
    return 0;
}

int psFEMultiTexture() {
    if (!Enter(PS_FE_MULTI_TEXTURE, ForceFERenderStates != 0)) return -1;
    Counts(2, 2);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    TexGen(1, GX_TG_TEX1, GX_IDENTITY);
    Order(0, 0, 0, GX_COLOR0A0);
    ColMul(0, GX_CC_RASC, GX_CC_TEXC, GX_CS_SCALE_2);
    AlpMul(0, GX_CA_RASA, GX_CA_TEXA, GX_CS_SCALE_2);
    Order(1, 1, 1, GX_COLOR_NULL);
    // The second texture acts as a mask: its alpha scales both the colour and the alpha of the
    // first, and its own colour is not used.
    ColMul(1, GX_CC_CPREV, GX_CC_TEXA);
    AlpMul(1, GX_CA_APREV, GX_CA_TEXA);
    return 0;
}

int ps_ColorCurve(u32 k0) {
    // The constant is part of the programme's state: a new colour rebuilds.
    static u32 sLastK0 = 0;
    // psCheckCachedState does not know about k0, so both have to match. The starting value 0
    // cannot cause a false hit on the first call, because the mode does not match then.
    if (k0 == sLastK0 && psCheckCachedState(PS_COLOR_CURVE)) return -1;
    sLastK0 = k0;
    psEnterState(PS_COLOR_CURVE);
    // Each matrix picks one component of the indirect texel as the s coordinate: the first, the
    // third and the second. With the scale exponent of 1 the 0.5 becomes 1, so the component's
    // byte value is the texel index.
    static const f32 kRed[2][3] = {{0.5f, 0, 0}, {0, 0, 0}};
    static const f32 kGreen[2][3] = {{0, 0, 0.5f}, {0, 0, 0}};
    static const f32 kBlue[2][3] = {{0, 0.5f, 0}, {0, 0, 0}};
    GXSetNumTevStages(4);
    GXSetNumTexGens(2);
    TexGen(0, GX_TG_TEX0, GX_IDENTITY);
    TexGen(1, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumIndStages(3);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP1);
    GXSetIndTexOrder(GX_INDTEXSTAGE1, GX_TEXCOORD0, GX_TEXMAP0);
    GXSetIndTexOrder(GX_INDTEXSTAGE2, GX_TEXCOORD0, GX_TEXMAP0);
    GXSetIndTexMtx(GX_ITM_0, kRed, 1);
    GXSetIndTexMtx(GX_ITM_1, kGreen, 1);
    GXSetIndTexMtx(GX_ITM_2, kBlue, 1);
    for (int i = 0; i < 3; ++i) {
        // Stages 0 to 2 read the tables in maps 2, 3 and 4, each at a position given by its own
        // indirect stage. The first index comes from map 1, the other two from map 0.
        Order(i, 1, 2 + i, GX_COLOR_NULL);
        GXSetTevIndirect(St(i), GXIndTexStageID(i), GX_ITF_8, GX_ITB_NONE, GXIndTexMtxID(GX_ITM_0 + i), GX_ITW_0,
                         GX_ITW_0, GX_FALSE, GX_FALSE, GX_ITBA_OFF);
    }
    ColPass(0, GX_CC_TEXC, GX_CS_SCALE_1, GX_TEVREG0);
    ColPass(1, GX_CC_TEXC, GX_CS_DIVIDE_2, GX_TEVREG1);
    // Adds the three lookups. The second was stored halved, and HALF as the weight gives half of
    // the first plus half of the third; doubling the total restores the full sum. Values of 40, 60
    // and 20 give (30 + 20 + 10) * 2 = 120.
    Col(2, GX_CC_TEXC, GX_CC_C0, GX_CC_HALF, GX_CC_C1, GX_CS_SCALE_2);
    Order(3, 0, 5, GX_COLOR_NULL);
    GXSetTevKColor(GX_KCOLOR0, Unpack(k0));
    KSel(3, GX_TEV_KCSEL_K0);
    // Blends per channel from the curve's result at a constant of 0 to the texture in map 5 at
    // 255. The alpha of k0 is not used.
    Col(3, GX_CC_CPREV, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO);
    return 0;
}

// Returns 0 both when the programme is issued and when it is already in place, unlike the other
// pixel set-ups. A hit compares the addresses of material and context, so after changing their
// contents, or a colour global used below, call psReset to have the new values loaded.
int ps_Model(int id, eLightMaterialRecord* material, int, eLightContext* context) {
    if (id == preModelShaderId && material == preLightMeterial && context == preLightContext &&
        psCheckCachedState(PS_MODEL))
        return 0;
    psEnterState(PS_MODEL);
    preModelShaderId = id;
    preLightMeterial = material;
    preLightContext = context;
    const eLightMaterialPlatInfo* mp = material ? material->mPlatInfo.Get() : nullptr;
    // Without a material, or without its platform data, the colours become opaque black, so the
    // car set-ups can still be issued.
    auto mat = [&](u32 eLightMaterialPlatInfo::*field) { return mp ? Unpack(mp->*field) : GXColor{0, 0, 0, 255}; };
    GXSetNumIndStages(0);
    // The default for coordinate 0 is the matrix in GX_TEXMTX0. The road and particle cases
    // replace it with the identity.
    TexGen(0, GX_TG_TEX0, GX_TEXMTX0);
    switch (id) {
    case PSM_WORLD:
        Counts(2, 1);
        GXSetTevColor(GX_TEVREG0, Rgb(WorldDarkenScale));
        Order(0, 0, 0, GX_COLOR0A0);
        ColMul(0, GX_CC_TEXC, GX_CC_RASC, GX_CS_SCALE_2);
        Order(1, 0, 0, GX_COLOR0A0);
        ColMul(1, GX_CC_CPREV, GX_CC_C0);
        AlpMul(1, GX_CA_TEXA, GX_CA_RASA, GX_CS_SCALE_2);
        break;
    case PSM_WORLD_DETAIL:
        Counts(3, 2);
        RemappedWorldStages();
        LoadScaleTexMtx(2.0f, GX_TEXMTX1); // matWorldDetail
        TexGen(1, GX_TG_TEX0, GX_TEXMTX1);
        Order(2, 1, 1, GX_COLOR_NULL);
        // Adds the detail texture minus one half: a detail texel of mid grey leaves the colour
        // alone, 148 lifts it by about 20 and 108 lowers it by as much.
        Col(2, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV, GX_CS_SCALE_1, GX_TEVPREV, GX_TB_SUBHALF);
        AlpPass(2, GX_CA_APREV);
        break;
    case PSM_ENVMAP:
        Counts(1, 1);
        Order(0, 0, 0, GX_COLOR0A0);
        // Colour is halved while alpha is doubled, so this pass comes out at a quarter of the
        // brightness that PSM_WORLD has before its darkening.
        ColMul(0, GX_CC_TEXC, GX_CC_RASC, GX_CS_DIVIDE_2);
        AlpPass(0, GX_CA_TEXA, GX_CS_SCALE_2);
        break;
    case PSM_ENVMAP_SKY:
        Counts(1, 1);
        GXSetTevColor(GX_TEVREG0, EnvmapSkyColorScale);
        Order(0, 0, 0, GX_COLOR0A0);
        ColMul(0, GX_CC_TEXC, GX_CC_C0, GX_CS_SCALE_2);
        AlpPass(0, GX_CA_TEXA);
        break;
    case PSM_ENVMAP_SHADOW:
        Counts(1, 1);
        GXSetTevColor(GX_TEVREG0, EnvmapShadowAlphaScale);
        Order(0, 0, 0, GX_COLOR0A0);
        ColPass(0, GX_CC_ZERO);
        // The colour is black and the alpha carries the shadow. With the scale colour's alpha at
        // 255 the factor 4 saturates from a texture alpha of 64 upwards.
        AlpMul(0, GX_CA_A0, GX_CA_TEXA, GX_CS_SCALE_4);
        break;
    case PSM_WORLD_PCA:
        Counts(2, 1);
        RemappedWorldStages();
        break;
    case PSM_ROAD_SPECULAR:
        Counts(5, 3);
        LoadScaleTexMtx(5.0f, GX_TEXMTX2); // matRoadDetail
        TexGen(0, GX_TG_TEX0, GX_IDENTITY);
        // Coordinate 1 is made from the vertex position through GX_TEXMTX1. That matrix is not
        // loaded here, so it has to be in place before the draw; the detail scale uses GX_TEXMTX2
        // to leave it alone.
        GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY);
        TexGen(2, GX_TG_TEX0, GX_TEXMTX2);
        GXSetTevKColor(GX_KCOLOR0, Rgb(KColorWorldSpecular));
        GXSetTevColor(GX_TEVREG1, Rgb(WorldDarkenScale));
        Order(0, 0, 0, GX_COLOR0A0);
        ColMul(0, GX_CC_TEXC, GX_CC_RASC, GX_CS_SCALE_2);
        AlpPass(0, GX_CA_TEXA);
        Order(1, 1, 1, GX_COLOR_NULL);
        KSel(1, GX_TEV_KCSEL_K0);
        ColMul(1, GX_CC_TEXC, GX_CC_KONST, GX_CS_SCALE_1, GX_TEVREG0);
        Order(2, 0, 0, GX_COLOR0A0);
        // The base texture's alpha says how much specular light the road returns at this texel.
        // REG0 still holds the tinted specular texture from stage 1.
        Col(2, GX_CC_ZERO, GX_CC_C0, GX_CC_TEXA, GX_CC_CPREV);
        Order(3, 2, 2, GX_COLOR_NULL);
        Col(3, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV, GX_CS_SCALE_1, GX_TEVPREV, GX_TB_SUBHALF);
        Order(4, kNone, kNone, GX_COLOR_NULL);
        // Darkening comes last so that it covers the specular light and the detail as well as the
        // base colour.
        ColMul(4, GX_CC_CPREV, GX_CC_C1);
        AlpPass(4, GX_CA_APREV);
        break;
    case PSM_ROAD:
        Counts(3, 2);
        LoadScaleTexMtx(5.0f, GX_TEXMTX1); // matRoadDetail
        TexGen(0, GX_TG_TEX0, GX_IDENTITY);
        TexGen(1, GX_TG_TEX0, GX_TEXMTX1);
        GXSetTevColor(GX_TEVREG1, Rgb(WorldDarkenScale));
        Order(0, 0, 0, GX_COLOR0A0);
        ColMul(0, GX_CC_TEXC, GX_CC_RASC, GX_CS_SCALE_2);
        AlpPass(0, GX_CA_TEXA);
        Order(1, 1, 1, GX_COLOR_NULL);
        Col(1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV, GX_CS_SCALE_1, GX_TEVPREV, GX_TB_SUBHALF);
        AlpPass(1, GX_CA_APREV);
        Order(2, kNone, kNone, GX_COLOR_NULL);
        ColMul(2, GX_CC_CPREV, GX_CC_C1);
        AlpPass(2, GX_CA_APREV);
        break;
    case PSM_CAR_LAYER_CPU:
        Counts(9, 2);
        // The reflection uses coordinate 1 with map 1 in the car set-ups. The carbon fibre case
        // needs coordinate 1 for its untransformed texture coordinate and moves the reflection to
        // coordinate 2.
        SphereTexGen(1);
        GXSetTevKColor(GX_KCOLOR0, mat(&eLightMaterialPlatInfo::mDiffuseLowRGBA));
        GXSetTevColor(GX_TEVREG1, mat(&eLightMaterialPlatInfo::mDiffuseHighRGBA));
        GXSetTevKColor(GX_KCOLOR1, mat(&eLightMaterialPlatInfo::mSpecularLowRGBA));
        GXSetTevColor(GX_TEVREG2, mat(&eLightMaterialPlatInfo::mSpecularHighRGBA));
        GXSetTevKColor(GX_KCOLOR2, ShaperKey());
        CarLayerStages();
        CarSpecularStages(5);
        Order(7, kNone, kNone, GX_COLOR1A1);
        // The scale applies to the sum, so what PREV brings from the body stages is doubled
        // together with the specular term. The reflection is added in the stage after it and is
        // not doubled.
        Col(7, GX_CC_ZERO, GX_CC_C0, GX_CC_RASA, GX_CC_CPREV, GX_CS_SCALE_2);
        Order(8, 1, 1, GX_COLOR1A1);
        Col(8, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV);
        AlpPass(8, GX_CA_ZERO);
        break;
    case PSM_CARBON_FIBRE: {
        Counts(10, 3);
        TexGen(1, GX_TG_TEX0, GX_IDENTITY);
        SphereTexGen(2);
        // The ramps' colours come from the shared carbon fibre material when there is one,
        // otherwise from the model's own material.
        const eLightMaterialRecord* cf = pCarbonFiberLightMaterial ? pCarbonFiberLightMaterial : material;
        const eLightMaterialPlatInfo* cp = cf ? cf->mPlatInfo.Get() : nullptr;
        auto cfc = [&](u32 eLightMaterialPlatInfo::*field) { return cp ? Unpack(cp->*field) : GXColor{0, 0, 0, 255}; };
        GXColor specLow = cfc(&eLightMaterialPlatInfo::mSpecularLowRGBA), specHigh = cfc(&eLightMaterialPlatInfo::mSpecularHighRGBA);
        // The specular alphas are those of the model's own material. Stage 0 blends them into
        // REG0's alpha, and stage 2 scales the texture in map 0 with it.
        specLow.a = mat(&eLightMaterialPlatInfo::mSpecularLowRGBA).a;
        specHigh.a = mat(&eLightMaterialPlatInfo::mSpecularHighRGBA).a;
        GXSetTevKColor(GX_KCOLOR0, cfc(&eLightMaterialPlatInfo::mDiffuseLowRGBA));
        GXSetTevColor(GX_TEVREG1, cfc(&eLightMaterialPlatInfo::mDiffuseHighRGBA));
        GXSetTevKColor(GX_KCOLOR1, specLow);
        GXSetTevColor(GX_TEVREG2, specHigh);
        GXSetTevKColor(GX_KCOLOR2, ShaperKey());
        Order(0, kNone, kNone, GX_COLOR0A0);
        KSel(0, GX_TEV_KCSEL_K0);
        KASel(0, GX_TEV_KASEL_K1_A);
        Col(0, GX_CC_KONST, GX_CC_C1, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
        Alp(0, GX_CA_KONST, GX_CA_A2, GX_CA_RASA, GX_CA_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
        Order(1, 0, 2, GX_COLOR_NULL);
        ColMul(1, GX_CC_C0, GX_CC_TEXC, GX_CS_SCALE_1, GX_TEVREG0);
        Order(2, 1, 0, GX_COLOR_NULL);
        ColMul(2, GX_CC_A0, GX_CC_TEXC);
        Order(3, 1, 0, GX_COLOR_NULL);
        // Puts the texture of map 0 over the carbon fibre pattern by its alpha. Lighting follows
        // in stage 4, so both are lit alike.
        Col(3, GX_CC_C0, GX_CC_CPREV, GX_CC_TEXA, GX_CC_ZERO);
        Order(4, kNone, kNone, GX_COLOR0A0);
        ColMul(4, GX_CC_CPREV, GX_CC_RASC, GX_CS_SCALE_2);
        CarSpecularStages(5);
        Order(7, kNone, kNone, GX_COLOR1A1);
        ColMul(7, GX_CC_C0, GX_CC_RASA, GX_CS_SCALE_2, GX_TEVREG0);
        Order(8, 0, 2, GX_COLOR_NULL);
        // The specular light is masked by the alpha of the pattern in map 2, so it is added only
        // where the pattern lets it through.
        Col(8, GX_CC_ZERO, GX_CC_C0, GX_CC_TEXA, GX_CC_CPREV);
        // The last stage's result is the pixel, whichever register it names: PREV here.
        Order(9, 2, 1, GX_COLOR1A1);
        Col(9, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV);
        AlpPass(9, GX_CA_ZERO);
        break;
    }
    case PSM_CAR_ALPHA_TEST:
        Counts(3, 2);
        SphereTexGen(1);
        GXSetTevKColor(GX_KCOLOR0, mat(&eLightMaterialPlatInfo::mSpecularLowRGBA));
        GXSetTevColor(GX_TEVREG1, mat(&eLightMaterialPlatInfo::mSpecularHighRGBA));
        Order(0, 0, 0, GX_COLOR0A0);
        KASel(0, GX_TEV_KASEL_K0_A);
        ColMul(0, GX_CC_TEXC, GX_CC_RASC);
        Alp(0, GX_CA_KONST, GX_CA_A1, GX_CA_RASA, GX_CA_ZERO);
        Order(1, 0, 0, GX_COLOR0A0);
        // APREV is still stage 0's specular alpha ramp when the colour is computed here. The alpha
        // line after it replaces that ramp with the texture's own alpha, which is what the pixel
        // ends up with.
        ColMul(1, GX_CC_CPREV, GX_CC_APREV, GX_CS_SCALE_2);
        AlpPass(1, GX_CA_TEXA);
        Order(2, 1, 1, GX_COLOR1A1);
        Col(2, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV);
        AlpPass(2, GX_CA_APREV);
        break;
    case PSM_CAR_CPU:
        Counts(7, 2);
        SphereTexGen(1);
        GXSetTevKColor(GX_KCOLOR0, mat(&eLightMaterialPlatInfo::mDiffuseLowRGBA));
        GXSetTevColor(GX_TEVREG1, mat(&eLightMaterialPlatInfo::mDiffuseHighRGBA));
        GXSetTevKColor(GX_KCOLOR1, mat(&eLightMaterialPlatInfo::mSpecularLowRGBA));
        GXSetTevColor(GX_TEVREG2, mat(&eLightMaterialPlatInfo::mSpecularHighRGBA));
        GXSetTevKColor(GX_KCOLOR2, ShaperKey());
        CarPlainStages();
        CarSpecularStages(3);
        Order(5, kNone, kNone, GX_COLOR1A1);
        Col(5, GX_CC_ZERO, GX_CC_C0, GX_CC_RASA, GX_CC_CPREV, GX_CS_SCALE_2);
        Order(6, 1, 1, GX_COLOR1A1);
        Col(6, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV);
        AlpPass(6, GX_CA_A0);
        break;
    case PSM_CAR_LAYER_HW:
        Counts(7, 2);
        SphereTexGen(1);
        GXSetTevKColor(GX_KCOLOR0, mat(&eLightMaterialPlatInfo::mDiffuseLowRGBA));
        GXSetTevColor(GX_TEVREG1, mat(&eLightMaterialPlatInfo::mDiffuseHighRGBA));
        // K1 and REG2 hold the reflection's ramp here instead of the specular one, as this set-up
        // has no specular stages. CarLayerStages then takes its alpha ramp from the envmap
        // colours.
        GXSetTevKColor(GX_KCOLOR1, mat(&eLightMaterialPlatInfo::mEnvmapLowRGBA));
        GXSetTevColor(GX_TEVREG2, mat(&eLightMaterialPlatInfo::mEnvmapHighRGBA));
        CarLayerStages();
        Order(5, kNone, kNone, GX_COLOR0A0);
        KSel(5, GX_TEV_KCSEL_K1);
        Col(5, GX_CC_KONST, GX_CC_C2, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
        Order(6, 1, 1, GX_COLOR1A1);
        // The reflection is tinted by the ramp from stage 5, and the scale doubles the sum of body
        // and reflection. No second vertex colour enters the result, unlike in PSM_CAR_LAYER_CPU.
        Col(6, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_CPREV, GX_CS_SCALE_2);
        AlpPass(6, GX_CA_ZERO);
        break;
    case PSM_CAR_HW:
        Counts(5, 2);
        SphereTexGen(1);
        GXSetTevKColor(GX_KCOLOR0, mat(&eLightMaterialPlatInfo::mDiffuseLowRGBA));
        GXSetTevColor(GX_TEVREG1, mat(&eLightMaterialPlatInfo::mDiffuseHighRGBA));
        GXSetTevKColor(GX_KCOLOR1, mat(&eLightMaterialPlatInfo::mEnvmapLowRGBA));
        GXSetTevColor(GX_TEVREG2, mat(&eLightMaterialPlatInfo::mEnvmapHighRGBA));
        CarPlainStages();
        Order(3, kNone, kNone, GX_COLOR0A0);
        KSel(3, GX_TEV_KCSEL_K1);
        Col(3, GX_CC_KONST, GX_CC_C2, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
        Order(4, 1, 1, GX_COLOR_NULL);
        Col(4, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_CPREV, GX_CS_SCALE_2);
        AlpPass(4, GX_CA_A0);
        break;
    case PSM_SKY:
        Counts(1, 1);
        GXSetTevColor(GX_TEVREG0, SkyColorScale);
        Order(0, 0, 0, GX_COLOR0A0);
        ColMul(0, GX_CC_TEXC, GX_CC_C0);
        AlpPass(0, GX_CA_TEXA);
        break;
    case PSM_PARTICLE:
        Counts(2, 1);
        TexGen(0, GX_TG_TEX0, GX_IDENTITY);
        // Particles get the scene's ambient colour. The doubling in stage 1 makes an ambient value
        // of 128 neutral.
        GXSetTevColor(GX_TEVREG0, Rgb(AmbientColor));
        Order(0, 0, 0, GX_COLOR0A0);
        ColMul(0, GX_CC_TEXC, GX_CC_RASC);
        Order(1, 0, 0, GX_COLOR0A0);
        ColMul(1, GX_CC_C0, GX_CC_CPREV, GX_CS_SCALE_2);
        AlpMul(1, GX_CA_TEXA, GX_CA_RASA);
        break;
    case PSM_SMOKE: {
        Counts(1, 1);
        // The context's colours are 0..1 here: scaled to bytes, not truncated to 0 or 1.
        const bVector4 c = context ? context->mColours[0] : bVector4(1.0f, 1.0f, 1.0f, 1.0f);
        GXSetTevKColor(GX_KCOLOR0, GXColor{ContextByte(c.x), ContextByte(c.y), ContextByte(c.z), ContextByte(c.w)});
        Order(0, 0, 0, GX_COLOR0A0);
        KSel(0, GX_TEV_KCSEL_K0);
        KASel(0, GX_TEV_KASEL_K0_A);
        ColMul(0, GX_CC_KONST, GX_CC_RASC);
        AlpMul(0, GX_CA_KONST, GX_CA_TEXA);
        break;
    }
    case PSM_SKY_SHADOWED:
        Counts(2, 1);
        GXSetTevKColor(GX_KCOLOR0, KShadowRGBA);
        for (int s = 0; s < 2; ++s) {
            // Both stages are bound to K0 before their combiners are set, because each of them
            // multiplies by it.
            Order(s, 0, 0, GX_COLOR0A0);
            KSel(s, GX_TEV_KCSEL_K0);
            KASel(s, GX_TEV_KASEL_K0_A);
        }
        ColMul(0, GX_CC_TEXC, GX_CC_KONST);
        AlpMul(0, GX_CA_TEXA, GX_CA_RASA);
        ColMul(1, GX_CC_CPREV, GX_CC_KONST);
        AlpMul(1, GX_CA_APREV, GX_CA_KONST);
        break;
    default:
        break; // nothing configured; the state is still recorded as entered
    }
    return 0;
}

// ---- vertex set-ups

void vsReset(int) { prevVShader = 4; }

// Puts a coordinate back to its plain form: coordinate n from texture input n, with no matrix. The
// first argument is ignored.
void vsResetTexGen(int, int coord) {
    GXSetTexCoordGen2(GXTexCoordID(coord), GX_TG_MTX2x4, GXTexGenSrc(GX_TG_TEX0 + coord), GX_IDENTITY, GX_FALSE,
                      GX_PTIDENTITY);
}

// Options other than 0 leave the vertex description empty, so the caller has to describe the
// vertices itself. The returned format is the same in each case.
int vsScreen(int option) {
    if (prevVShader == 0 && sLastScreenOption == option) return GX_VTXFMT0;
    prevVShader = 0;
    sLastScreenOption = option;
    GXClearVtxDesc();
    if (option == 0) {
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    }
    return GX_VTXFMT0;
}

int vsScreenMultiTexture(int) {
    // There is no cache test here. Recording 2 makes a following vsScreen or vsModel describe its
    // vertices again.
    prevVShader = 2;
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    return GX_VTXFMT6;
}

// Maps a model's vertex code to the GX format set up in vsVtxAttrFmt. 22 and 32 are codes 2 and 3
// with 8-bit instead of 16-bit indices in the default layout, so they share those formats. An
// unlisted code falls back to format 0.
int vsModelFormat(int code) {
    switch (code) {
    case 1: return 1;
    case 2: case 22: return 2;
    case 3: case 32: return 3;
    case 4: return 4;
    case 5: return 5;
    default: return 0;
    }
}

int vsModel(int code, int description) {
    const int format = vsModelFormat(code);
    if (prevVShader == 1 && sLastModelCode == code && sLastModelDescription == description) return format;
    prevVShader = 1;
    sLastModelCode = code;
    sLastModelDescription = description;
    GXClearVtxDesc();
    auto set = [](std::initializer_list<GXAttr> attrs, GXAttrType type) {
        for (GXAttr a : attrs) GXSetVtxDesc(a, type);
    };
    // A negative description, or 1, asks for the code's default layout. Other values are read as
    // bits that choose the index size of each attribute.
    if (description < 0 || description == 1) {
        switch (code) {
        case 0: case 1: set({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_DIRECT); break;
        case 2: set({GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_CLR1, GX_VA_TEX0}, GX_INDEX16); break;
        case 3: set({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_INDEX16); break;
        case 4: set({GX_VA_POS, GX_VA_NRM, GX_VA_TEX0}, GX_DIRECT); break;
        // Format 5 has normals and no colour: the normal is what its vertices carry.
        case 5: set({GX_VA_POS, GX_VA_NRM, GX_VA_TEX0}, GX_INDEX8); break;
        case 22: set({GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_CLR1, GX_VA_TEX0}, GX_INDEX8); break;
        case 32: set({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_INDEX8); break;
        default: break;
        }
        return format;
    }
    // Bit 0 has no meaning in a description and 30 is the largest sum of the other four bits, so
    // other values set no attribute. The description was cleared above and stays empty for them.
    if (description & 1 || description > 30) return format;
    // A set bit means 16-bit indices, a clear one 8-bit: 16 for positions, 8 for normals, 4 for
    // colours, 2 for texture coordinates. A description of 18 gives 16-bit positions and texture
    // coordinates, and 8-bit normals and colours.
    auto type = [description](int bit) { return (description & bit) ? GX_INDEX16 : GX_INDEX8; };
    if (code == 2 || code == 22) {
        GXSetVtxDesc(GX_VA_POS, type(16));
        GXSetVtxDesc(GX_VA_NRM, type(8));
        GXSetVtxDesc(GX_VA_CLR0, type(4));
        GXSetVtxDesc(GX_VA_CLR1, type(4));
        GXSetVtxDesc(GX_VA_TEX0, type(2));
    } else if (code == 1 || code == 3 || code == 32) {
        GXSetVtxDesc(GX_VA_POS, type(16));
        GXSetVtxDesc(GX_VA_CLR0, type(4));
        GXSetVtxDesc(GX_VA_TEX0, type(2));
    } else if (code == 5 && !(description & 4)) {
        GXSetVtxDesc(GX_VA_POS, type(16));
        GXSetVtxDesc(GX_VA_NRM, type(8));
        GXSetVtxDesc(GX_VA_TEX0, type(2));
    }
    return format;
}

int vsModelSolid(int format) {
    // The format indexes kVertexFormats below, so a value out of range is replaced by 0 before the
    // cache test and the lookup.
    if (format < 0 || format >= SolidData::kNumVertexFormats) format = 0;
    constexpr int kSolidLayout = -100; // a description no stored strip uses
    if (prevVShader == 1 && sLastModelCode == format && sLastModelDescription == kSolidLayout) return format;
    prevVShader = 1;
    sLastModelCode = format;
    sLastModelDescription = kSolidLayout;
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[format];
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    // Attributes the format does not store are left out: GX expects an index in the stream for
    // each described attribute, and one too many would shift all that follow.
    if (f.mNormalSize) GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
    if (f.mColourSize) GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    if (f.mColour1) GXSetVtxDesc(GX_VA_CLR1, GX_INDEX16);
    if (f.mTexCoordSize) GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
    return format;
}

// The format numbers must agree with those returned by vsModelFormat, vsScreen and
// vsScreenMultiTexture. The last argument is the number of fraction bits: an S16 with 12 counts
// 4096 as 1.0 and reaches just under 8, one with 8 reaches just under 128, and an S8 normal with 6
// counts 64 as 1.0.
void vsVtxAttrFmt(int) {
    auto fmt = [](int f, GXAttr a, GXCompCnt cnt, GXCompType type, u8 frac) {
        GXSetVtxAttrFmt(GXVtxFmt(f), a, cnt, type, frac);
    };
    fmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0), fmt(0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0), fmt(0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    fmt(1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0), fmt(1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0), fmt(1, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    fmt(2, GX_VA_POS, GX_POS_XYZ, GX_S16, 11), fmt(2, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    fmt(2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0), fmt(2, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0), fmt(2, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    fmt(3, GX_VA_POS, GX_POS_XYZ, GX_S16, 8), fmt(3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0), fmt(3, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    fmt(4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0), fmt(4, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    fmt(4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA4, 0), fmt(4, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    fmt(5, GX_VA_POS, GX_POS_XYZ, GX_S16, 11), fmt(5, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6), fmt(5, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    fmt(6, GX_VA_POS, GX_POS_XYZ, GX_F32, 0), fmt(6, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    fmt(6, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0), fmt(6, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
}

// ---- strip builder

eSTRIP* eStrip = nullptr;
// Positions, colours and texture coordinates are counted separately, so they can be added in any
// order; the n-th of each kind belongs to vertex n.
int e_current_strip_vert = 0, e_current_strip_col = 0, e_current_strip_uv = 0;
namespace {
TextureInfo* e_strip_texture_info = nullptr;
bMatrix4 e_strip_matrix;
} // namespace

void eInitStrip() {
    static eSTRIP sStrip;
    eStrip = &sStrip;
}

// Starts a strip: the counters go back to zero, and texture and matrix are kept for eEndStrip. The
// texture is kept as a pointer and must last until then; the matrix is copied, with the identity
// standing in for null.
void eBeginStrip(TextureInfo* texture, int, const bMatrix4* matrix) {
    if (!eStrip) eInitStrip();
    e_current_strip_vert = e_current_strip_col = e_current_strip_uv = 0;
    e_strip_texture_info = texture;
    if (matrix) e_strip_matrix = *matrix;
    else bIdentity(&e_strip_matrix);
}

// Callers keep within 64 vertices; a 65th is dropped rather than written past the buffer.
void eAddVertex(const bVector3& v) {
    if (e_current_strip_vert >= kMaxStripVertices) return;
    f32* p = eStrip->mVertices[e_current_strip_vert++].mPos;
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
}

// Takes alpha in the top byte and red in the lowest, and stores red on top as GX reads it. Each
// channel is halved because psModulate doubles it again: 0xFF8040FF becomes 0x7F20407F, and full
// white is drawn as 254.
void eAddColour(u32 abgr) {
    if (e_current_strip_col >= kMaxStripVertices) return;
    const u32 a = abgr >> 24, b = (abgr >> 16) & 0xFF, g = (abgr >> 8) & 0xFF, r = abgr & 0xFF;
    eStrip->mVertices[e_current_strip_col++].mColour = (r >> 1) << 24 | (g >> 1) << 16 | (b >> 1) << 8 | (a >> 1);
}

void eAddUV(float u, float v) {
    if (e_current_strip_uv >= kMaxStripVertices) return;
    eSTRIPVertex& x = eStrip->mVertices[e_current_strip_uv++];
    x.mU = u, x.mV = v;
}

// The number of positions decides how many vertices are drawn. Give each of them a colour and a
// texture coordinate, since the static buffer is not cleared between strips. An empty strip draws
// nothing but still sets the state and returns 1; without a view or a buffer the result is 0.
int eEndStrip(View* view) {
    if (!view || !eStrip) return 0;
    const int n = e_current_strip_vert;
    eStrip->mNumVertices = n;
    bMatrix4 mv;
    eMulMatrix(&mv, &e_strip_matrix, &view->mPlatInfo->mViewMatrix);
    eLoadPosMtxImm(mv, GX_PNMTX0);
    // GX_PNMTX0 now holds this strip's matrix, so the mesh code must not take its own as still
    // loaded.
    eInvalidateMeshSetupCache();
    // The texture is bound before psModulate, which reads the swap codes both for its cache key
    // and for its stages.
    if (e_strip_texture_info) {
        eSetTexture(e_strip_texture_info, 0);
        eSetBlendMode(e_strip_texture_info);
    }
    const int format = vsScreen(0);
    psModulate();
    eLight_NoLighting(false);
    if (n > 0) {
        GXBegin(GX_TRIANGLESTRIP, GXVtxFmt(format), u16(n));
        for (int i = 0; i < n; ++i) {
            const eSTRIPVertex& v = eStrip->mVertices[i];
            GXPosition3f32(v.mPos[0], v.mPos[1], v.mPos[2]);
            GXColor1u32(v.mColour);
            GXTexCoord2f32(v.mU, v.mV);
        }
        GXEnd();
    }
    // Drops the pixel key so that the next draw issues its own set-up in full.
    psReset(0);
    return 1;
}

// ---- billboard particles

namespace {
bMatrix4 sParticleViewMatrix;
int sParticleFormat = 0;
} // namespace

// Call this before PlatAddParticle, which uses the view matrix and the vertex format stored here.
// The particle's centre is moved into view space on the CPU, so the position matrix is the
// identity. A null view leaves positions as they are.
void PlatStartParticleRender(View* view, TextureInfo* texture, u32) {
    if (view) sParticleViewMatrix = view->mPlatInfo->mViewMatrix;
    else bIdentity(&sParticleViewMatrix);
    bMatrix4 id;
    bIdentity(&id);
    eLoadPosMtxImm(id, GX_PNMTX0);
    eInvalidateMeshSetupCache();
    if (texture) {
        eSetTexture(texture, 0);
        eSetBlendMode(texture);
    }
    ps_Model(PSM_PARTICLE, nullptr, 0, nullptr);
    eLight_NoLighting(false);
    sParticleFormat = vsModel(0, -1);
}

// Builds a square with half side x around a centre in view space. Depth is the same for its four
// corners, so it faces the camera.
void PlatParticleCorners(const bVector3& c, u16 rotation, float x, bVector3 out[4]) {
    constexpr float kTwoPi = 6.2831853f;
    // A full turn is 65536, and subtracting from it reverses the sense of rotation. For 16384 the
    // angle is three quarters of a turn, so cs is 0 and sn is -1, and the corner (x, x) moves to
    // (x, -x): a quarter turn clockwise.
    const float a = float(65536 - int(rotation)) * kTwoPi / 65536.0f;
    // The cosine is taken as the sine a quarter turn ahead.
    const float cs = eSin(a + kTwoPi / 4.0f), sn = eSin(a);
    const float corners[4][2] = {{x, x}, {-x, x}, {-x, -x}, {x, -x}};
    for (int i = 0; i < 4; ++i) {
        const float px = corners[i][0], py = corners[i][1];
        out[i] = bVector3(c.x + px * cs - py * sn, c.y + px * sn + py * cs, c.z);
    }
}

void PlatAddParticle(const ePlatParticle* particle, const bVector3*, const bVector3*, u32, bVector4*, bVector4*,
                     float halfSize, u32 colour) {
    if (!particle) return;
    bVector3 centre;
    eMulVector(&centre, &sParticleViewMatrix, &particle->mPosition);
    bVector3 corner[4];
    PlatParticleCorners(centre, particle->mRotation, halfSize, corner);
    // A packed corner has u in its upper 16 bits and v in its lower ones, with 65535 standing for
    // 1.0.
    auto uv = [](u32 packed, bool v) { return float(v ? packed & 0xFFFF : packed >> 16) / 65535.0f; };
    const u32 t0 = particle->mTexCorner0, t1 = particle->mTexCorner1;
    // The order must match the corners of PlatParticleCorners. With mTexCorner0 at (0, 0) and
    // mTexCorner1 at (1, 1) the four get (1, 1), (0, 1), (0, 0) and (1, 0).
    const float us[4] = {uv(t1, false), uv(t0, false), uv(t0, false), uv(t1, false)};
    const float vs[4] = {uv(t1, true), uv(t1, true), uv(t0, true), uv(t0, true)};
    GXBegin(GX_QUADS, GXVtxFmt(sParticleFormat), 4);
    for (int i = 0; i < 4; ++i) {
        GXPosition3f32(corner[i].x, corner[i].y, corner[i].z);
        GXColor1u32(colour);
        GXTexCoord2f32(us[i], vs[i]);
    }
    GXEnd();
}

// Each output may be null and is then skipped. Without a view the result is the three world axes.
void PlatGetViewVectors(View* view, bVector3* right, bVector3* up, bVector3* forward) {
    const bMatrix4& m = view ? view->mPlatInfo->mViewMatrix : eMathIdentityMatrix;
    const float(*r)[4] = m.Rows();
    // The camera's axes in world space: the columns of the world-to-camera rotation.
    if (right) *right = bVector3(r[0][0], r[1][0], r[2][0]);
    if (up) *up = bVector3(r[0][1], r[1][1], r[2][1]);
    if (forward) *forward = bVector3(r[0][2], r[1][2], r[2][2]);
}

// Brings the GX state and what the caches remember of it back in step, for use when other code may
// have changed GX directly. The keys are cleared first, so the next set-ups are issued in full;
// vertex formats, swap tables and render states are then set again.
void eResetShadingState() {
    psReset(0);
    vsReset(0);
    preModelShaderId = -1;
    vsVtxAttrFmt(0);
    eLoadTevSwapTable();
    eResetIndirectTextureSetup();
    eResetRenderStateCache();
    _alphaTestFunc();
    eResetZBuffering();
    eResetBlendMode();
    GXSetCullMode(GX_CULL_NONE);
    eSetColourUpdate(true, true, true);
}
