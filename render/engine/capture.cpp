// Capture buffers and the effect maps built of them, the sphere map fold and
// the stream packs' environment textures.
#include "render/engine/capture.h"
#include "render/engine/horizon_fog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/base/name_hash.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/mtx.h"
#include "platform/os_report.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/display.h"
#include "render/engine/render_state.h"
#include "render/engine/screen_quad.h"
#include "render/engine/submission.h"
#include "render/shading/shading_setups.h"

// Pairs blocks of pixel memory with textures, so that what was drawn into the framebuffer can be
// sampled later. eExStartup allocates the fixed set of buffers and hands some of their textures to
// the screen quads; CaptureEFB then refills a buffer and does nothing until its Init has run. The
// sphere map draws one prebuilt display list once per face, projecting face captures onto a
// hemisphere, and copies the result into its own texture. The environment textures are requested
// by name hash, and their global pointers are set in load callbacks and nulled on release.
const char* const s_CaptureBufferAllocationString[17] = {
    "GLIMMOR Nothing",          "GLIMMOR EnvMapFace",        "GLIMMOR EnvMapSphere",         "GLIMMOR RVMMap",
    "GLIMMOR Reflection",       "GLIMMOR Specular",          "GLIMMOR ScratchPad",           "GLIMMOR Intensity",
    "GLIMMOR ZBuffer",          "GLIMMOR Accumulation I8",   "GLIMMOR Accumulation RGB565",  "GLIMMOR eighth ScratchPad",
    "GLIMMOR eighth ScratchPad2", "GLIMMOR eighth Accumulation", "GLIMMOR eighth I8",        "GLIMMOR Fullsize ScratchPad",
    "GLIMMOR Fullsize Intensity"};

cReflectMap ReflectMap;
cSpecularMap SpecularMap;
cQuarterSizeMap QSizeI8_Z8, QSizeScratchPad, QSizeAccumulationI8, QSizeAccumulation;
cCaptureBuffer EighthSizeScratchPad, EighthSizeScratchPad2, EighthSizeAccumulation, EighthSizeI8;
cCaptureBuffer FullSizeScratchPad, FullSizeIntensity;
cSphereMap SphereMap;
// Used as both light and material colour in genSphereMap, but the texture stage there takes its
// colour from the face alone, so only the fourth value, the alpha, affects the result.
u8 TweakSphereMapClr[4] = {196, 196, 196, 255};
u32 static_2p_envmap_hash = 0;
const char* (*gGaragePrefixForEnvMap)() = nullptr;

namespace {

constexpr int kPixelHeapFlags = 0x800;

// Large buffers go to MEM2 when it exists and has room; pool 0 otherwise.
void* PixelMemory(int size, bool mem2) {
    // A pool number of 0 or less counts as no MEM2. The largest free block is compared with the
    // size first, so a full MEM2 leads to pool 0 and not to a failed allocation.
    const int pool = bMemoryGetPoolRevMEM2();
    if (mem2 && pool > 0) {
        const int flags = kPixelHeapFlags | pool;
        if (bLargestMalloc(flags) >= size) return bMalloc(size, flags);
    }
    return bMalloc(size, kPixelHeapFlags);
}

// 3 x 4 matrices, column vectors.
void MtxIdentity(Mtx m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

// Right-handed rotation about one axis; a letter other than x or y means z. The pair i, j is the
// plane being turned, in cyclic order: 'y' gives i = 2, j = 0, so 90 degrees takes +z to +x.
void MtxRotDeg(Mtx m, char axis, float degrees) {
    const double a = double(degrees) * 3.14159265358979323846 / 180.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    MtxIdentity(m);
    const int i = axis == 'x' ? 1 : axis == 'y' ? 2 : 0, j = axis == 'x' ? 2 : axis == 'y' ? 0 : 1;
    m[i][i] = c, m[i][j] = -s;
    m[j][i] = s, m[j][j] = c;
}

// ab = a x b; ab may be a or b.
void MtxConcat(const Mtx a, const Mtx b, Mtx ab) {
    // The product is built in a temporary because genSphereMap passes the same matrix as input and
    // output. The missing fourth row counts as 0 0 0 1, which is why a's translation is added in
    // column 3 alone.
    Mtx t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + (j == 3 ? a[i][3] : 0.0f);
    std::memcpy(ab, t, sizeof(Mtx));
}

bool IsDepthFormat(int format) { return format == GX_TF_Z8 || format == GX_TF_Z16 || format == GX_TF_Z24X8; }

void SetName(TextureInfo* t, const char* name) {
    // The name is cut to fit the field, and the hash is taken from the stored, possibly cut, text.
    // The length includes the terminating zero.
    std::snprintf(t->mName, sizeof(t->mName), "%s", name);
    t->mNameLength = s8(std::strlen(t->mName) + 1);
    t->mNameHash = bStringHash(t->mName);
}

} // namespace

// Returns 0 for a format outside the table, which Init takes as a refusal.
int eCaptureBytesPerTexel(int format) {
    switch (format) {
    case GX_TF_I8:
    case GX_TF_Z8:
    case GX_TF_A8: return 1;
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_Z16: return 2;
    case GX_TF_RGBA8:
    case GX_TF_Z24X8: return 4;
    default: return 0;
    }
}

// The texture is made even when there are no pixels, so callers get a texture pointer in either
// case. CaptureEFB therefore tests the pixels as well as the initialised mark.
void cCaptureBuffer::Init(int x_, int y_, int width_, int height_, int format, int nameIndex, bool mem2) {
    x = x_, y = y_;
    const int bytes = eCaptureBytesPerTexel(format);
    // A format the copies cannot hold gets neither size nor memory.
    width = bytes ? width_ : 0;
    height = bytes ? height_ : 0;
    const int size = width * height * bytes;
    pixels = size > 0 ? PixelMemory(size, mem2) : nullptr;
    // Kept apart from width and height so that CaptureEFB can check the current rectangle against
    // the bytes really allocated.
    capacity = pixels ? size : 0;
    // Sampled before the first capture (the glow's carry-over): black, the same every run.
    if (pixels) std::memset(pixels, 0, size_t(size));
    texture = eCreateTextureInfo();
    // An index outside the 17 names falls back to the first entry.
    SetName(texture, s_CaptureBufferAllocationString[nameIndex >= 0 && nameIndex < 17 ? nameIndex : 0]);
    texture->mAlphaTest = 0;
    texture->mBlendType = 0;
    texture->mWidth = s16(width);
    texture->mHeight = s16(height);
    texture->mNumMipMapLevels = 1;
    texture->mImageData.Set(static_cast<u8*>(pixels));
    texture->mImageSize = u32(size);
    texture->mPlatInfo->mFormat = u32(format);
    SetImage(texture->mPlatInfo.Get(), texture, false);
    if (IsDepthFormat(format)) {
        // Depth is read as it is stored: no filtering across samples.
        TextureObjectSetup& t = texture->mPlatInfo->mTexture[0];
        t.mMinFilter = t.mMagFilter = GX_NEAR;
    }
    initialised = 1;
}

void cCaptureBuffer::CaptureEFB(bool clear, bool halfSize, int copyFormat, bool resetDepth) {
    // The R8 copy format is not in the size table, so its one byte is given here. The check uses
    // the copy's format, not the texture's: a 160 by 120 I8 buffer holds 19200 bytes, so an RGB565
    // copy needing 38400 is refused.
    if (!initialised || !pixels) return;
    // A rectangle grown past the memory would copy beyond it.
    const int copyBytes = copyFormat == GX_TF_R8 ? 1 : eCaptureBytesPerTexel(copyFormat);
    if (width <= 0 || height <= 0 || width * height * copyBytes > capacity) return;
    // With halfSize the source rectangle doubles both ways: a 160 by 120 buffer reads 320 by 240
    // of the framebuffer, starting at x, y.
    const int sw = halfSize ? width * 2 : width, sh = halfSize ? height * 2 : height;
    if (resetDepth) eResetZBuffering();
    else eSetZBuffering(false, false);
    // Depth and colour writes are set up before the copy because the clear done by GXCopyTex obeys
    // the write enables in force.
    eSetColourUpdate(true, true, false);
    GXSetTexCopySrc(u16(x), u16(y), u16(sw), u16(sh));
    GXSetTexCopyDst(u16(sw), u16(sh), GXTexFmt(copyFormat), halfSize ? GX_TRUE : GX_FALSE);
    GXCopyTex(pixels, clear ? GX_TRUE : GX_FALSE);
    // The copy writes memory behind the texture cache's back. The sync holds later drawing until
    // the copy is through, and the invalidate drops texels cached from the old contents.
    GXPixModeSync();
    GXInvalidateTexAll();
    // The texture now holds new pixels: the next bind must load it again.
    eClearCachedTextureState();
}

// Nulls what it releases, so a second call finds nothing to free and a later capture returns at
// once.
void cCaptureBuffer::Destroy() {
    if (texture) eDestroyTextureInfo(texture);
    if (pixels) bFree(pixels);
    texture = nullptr;
    pixels = nullptr;
    initialised = 0;
    capacity = 0;
}

cReflectMap::~cReflectMap() { delete[] buffers; }

// A count of zero or less leaves no buffers and a null array. The old array is deleted first, so
// the count can be changed by calling this again.
void cReflectMap::Init(int n) {
    delete[] buffers;
    count = n > 0 ? n : 0;
    buffers = count ? new cCaptureBuffer[count] : nullptr;
    for (int i = 0; i < count; ++i) buffers[i].Init(0, 0, width, height, GX_TF_RGB565, 4, false);
}

void cSpecularMap::Init() {
    for (cCaptureBuffer& b : buffers) b.Init(0, 0, width, height, GX_TF_RGB565, 5, false);
    for (int p = 0; p < 2; ++p) SpecularMapTexture[p] = buffers[p].texture;
}

void cQuarterSizeMap::Init(bool depthToo, int format, int nameIndex, bool mem2) {
    hasDepth = depthToo;
    colour.Init(0, 0, width, height, format, nameIndex, mem2);
    // Depth uses two bytes per sample and, being a depth format, is sampled without filtering.
    // When depthToo is false the depth buffer is left untouched.
    if (hasDepth) depth.Init(0, 0, width, height, GX_TF_Z16, 8, mem2);
}

void eExStartup() {
    ReflectMap.Init(EnableRainIn2P ? 2 : 1);
    SpecularMap.Init();
    QSizeI8_Z8.Init(true, GX_TF_I8, 7, true);
    QSizeScratchPad.Init(false, GX_TF_RGBA8, 6, true);
    QSizeAccumulationI8.Init(false, GX_TF_I8, 9, true);
    QSizeAccumulation.Init(false, GX_TF_RGB565, 10, true);
    EighthSizeScratchPad.Init(0, 0, 160, 120, GX_TF_RGBA8, 11, true);
    EighthSizeScratchPad2.Init(0, 0, 160, 120, GX_TF_RGBA8, 12, true);
    EighthSizeAccumulation.Init(0, 0, 160, 120, GX_TF_RGBA8, 13, true);
    EighthSizeI8.Init(0, 0, 160, 120, GX_TF_I8, 14, true);
    FullSizeScratchPad.Init(0, 0, 640, 480, GX_TF_RGBA8, 15, true);
    FullSizeIntensity.Init(0, 0, 640, 480, GX_TF_I8, 16, true);
    // The screen quads' reads of the captures.
    gQuadMaps.mMotionBlurCapture = QSizeI8_Z8.colour.texture;
    gQuadMaps.mAccumulationCapture = QSizeAccumulationI8.colour.texture;
    gQuadMaps.mSmokeCapture = EighthSizeI8.texture;
    eInitHorizonFogDisplayList();
    // Maps -1..1 to 0..1 with y turned over: x = -1 gives 0 and x = 1 gives 1, while y = 1 gives 0
    // and y = -1 gives 1. The constant 1 in the third row makes a projective divide harmless.
    static const Mtx kScreenPosition = {{0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, -0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    std::memcpy(g_ScreenPositionMatrix, kScreenPosition, sizeof(Mtx));
}

// ---- the sphere map

void cSphereMap::Init(int size0, int, int, int, int, int) {
    if (initialised) return;
    faceSize = size0;
    for (int f = 0; f < 6; ++f) {
        faces[f].Init(0, 0, faceSize, faceSize, GX_TF_RGB5A3, 1, false);
        faceTextureObjects[f] = faces[f].texture;
    }
    // Two bytes per texel for RGB565. The block is cleared so that the texture reads black until
    // the first fold.
    const int size = sphereWidth * sphereHeight * 2;
    spherePixels = bMalloc(size, kPixelHeapFlags);
    std::memset(spherePixels, 0, size_t(size));
    sphereTexture = eCreateTextureInfo();
    SetName(sphereTexture, "GLIMMOR SphereMap");
    sphereTexture->mWidth = s16(sphereWidth);
    sphereTexture->mHeight = s16(sphereHeight);
    sphereTexture->mNumMipMapLevels = 1;
    sphereTexture->mImageData.Set(static_cast<u8*>(spherePixels));
    sphereTexture->mImageSize = u32(size);
    sphereTexture->mPlatInfo->mFormat = GX_TF_RGB565;
    SetImage(sphereTexture->mPlatInfo.Get(), sphereTexture, false);
    genSphere();
    initialised = 1;
}

// The hemisphere facing the viewer: a fan around the pole, then bands of strips.
void EmitSphere(int n) {
    const float pi = 3.14159265358979f;
    // t is the angle from the pole and a the angle around it. At t = 45 degrees and a = 0 the
    // normal comes out as 1 0 0: halfway to the rim in angle, the view is already reflected
    // straight sideways.
    auto vertex = [](float t, float a) {
        const float px = std::sin(t) * std::cos(a), py = std::sin(t) * std::sin(a), pz = std::cos(t);
        GXPosition3f32(px, py, pz);
        // The view axis reflected about the point: where a viewer looking along z sees it.
        GXNormal3f32(2.0f * pz * px, 2.0f * pz * py, 2.0f * pz * pz - 1.0f);
    };
    // The count must match the vertices sent: the pole plus n + 1 on the ring, whose last vertex
    // repeats the first to close the fan. The strips below close the same way.
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT7, u16(n + 2));
    GXPosition3f32(0.0f, 0.0f, 1.0f);
    GXNormal3f32(0.0f, 0.0f, 1.0f);
    for (int j = 0; j <= n; ++j) vertex(pi / float(n), -2.0f * pi * float(j) / float(n));
    GXEnd();
    for (int i = 2;; ++i) {
        const float t = pi * float(i) / float(n);
        if (std::fabs(std::cos(t)) < 0.01f) break;
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT7, u16(2 * (n + 1)));
        for (int j = 0; j <= n; ++j) {
            const float a = -2.0f * pi * float(j) / float(n);
            vertex(t, a);
            vertex(pi * float(i - 1) / float(n), a);
        }
        GXEnd();
    }
}

void cSphereMap::genSphere() {
    // Lives as long as the sphere map: the program.
    static u8* sList = static_cast<u8*>(bMalloc(int(kDisplayListCapacity), bMallocAlignFlags(32)));
    const int n = tessellation;
    // Room for the fan and n - 2 bands at 24 bytes a vertex, two vectors of three floats, rounded
    // up to 32. For n = 16 that is 11840 bytes, while the 222 vertices really drawn take 5328 plus
    // a few bytes of primitive headers.
    const u32 capacity = (u32(24 * (n + 1) * (2 * n - 3)) + 31u) & ~31u;
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXBeginDisplayList(sList, capacity < kDisplayListCapacity ? capacity : kDisplayListCapacity);
    EmitSphere(n);
    displayListSize = GXEndDisplayList();
    // GXEndDisplayList returns 0 when the list overran its buffer, so zero is treated as a failure
    // too.
    if (displayListSize == 0 || displayListSize > capacity)
        OSPanic(__FILE__, __LINE__, "cSphereMap::genSphere: the sphere does not fit its display list");
    displayList = sList;
}

// The faces must have been captured before this runs. It draws into the top left corner of the
// framebuffer, overwriting what is there, and the final copy clears that area.
void cSphereMap::genSphereMap() {
    Mtx44 ortho;
    C_MTXOrtho(ortho, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx view;
    // The eye sits below the axis, so the hemisphere is seen tilted by about 14 degrees. This
    // moves positions only: the texture coordinates come from the untransformed normals.
    const Vec eye = {0.0f, -1.5f, 6.0f}, up = {0.0f, 1.0f, 0.0f}, at = {0.0f, 0.0f, 0.0f};
    C_MTXLookAt(view, &eye, &up, &at);
    GXLoadPosMtxImm(view, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0.0f, 0.0f, f32(sphereWidth), f32(sphereHeight), 0.0f, 1.0f);
    GXSetScissor(0, 0, u32(sphereWidth), u32(sphereHeight));
    // The copy's source and destination are set here but used by GXCopyTex at the end, so nothing
    // in between may change them.
    GXSetTexCopySrc(0, 0, u16(sphereWidth), u16(sphereHeight));
    GXSetTexCopyDst(u16(sphereWidth), u16(sphereHeight), GX_TF_RGB565, GX_FALSE);

    const GXColor c = {TweakSphereMapClr[0], TweakSphereMapClr[1], TweakSphereMapClr[2], TweakSphereMapClr[3]};
    GXSetNumChans(1);
    // The light matters for its alpha: the texture stage multiplies the face's alpha by this
    // channel's, making the blend weight depend on the normal.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_SPEC);
    GXSetChanMatColor(GX_COLOR0A0, c);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
    GXLightObj light;
    GXInitLightColor(&light, c);
    GXInitLightAttn(&light, 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    GXInitLightPos(&light, 0.0f, 0.0f, -1.0f);
    GXInitLightDir(&light, 0.0f, 0.0f, -1.0f);
    GXLoadLightObjImm(&light, GX_LIGHT0);

    // The list holds vertices only: their description is set again for it.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP0);
    eResetChannelSwaps();

    Mtx frustum;
    // The window of 1.07 at distance 1 spans about 94 degrees, a little more than a cube face. A
    // direction 45 degrees off the axis lands at 0.5 + 0.5 / 1.07, about 0.967, just inside the
    // texture's edge. Top and bottom are given swapped, which turns the picture over.
    C_MTXLightFrustum(frustum, -1.07f, 1.07f, -1.07f, 1.07f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    // With depth testing off, the faces blend over one another in drawing order, so firstFace
    // decides which ones end up on top.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetCullMode(GX_CULL_NONE);

    for (int k = 0; k < faceCount; ++k) {
        const int e = (firstFace + k) % 6;
        eClearCachedTextureState();
        eSetTexture(faces[e].texture, 0);
        Mtx m, r;
        MtxIdentity(m);
        if (facePreRotationY[e] != 0.0f) {
            MtxRotDeg(r, 'y', facePreRotationY[e]);
            MtxConcat(m, r, m);
        }
        // Each product multiplies on the right, so a normal meets the face's own rotation first,
        // then the rotation about y, then the projection.
        MtxRotDeg(r, faceRotationAxis[e], faceRotation[e]);
        MtxConcat(m, r, m);
        MtxConcat(frustum, m, m);
        GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
        // The lighting gets the same matrix as the texture coordinates, so the light is evaluated
        // on the normal as this face's projection sees it.
        GXLoadNrmMtxImm(m, GX_PNMTX0);
        GXCallDisplayList(displayList, displayListSize);
    }
    GXCopyTex(spherePixels, GX_TRUE);
    GXPixModeSync();
    GXInvalidateTexAll();
    eClearCachedTextureState();
    eInitGXlite();
    // The fold set GX up behind the caches' backs: they start again.
    eResetShadingState();
    eInvalidateMeshSetupCache();
}

// SphereMapTexture is set only after the fold, so a map that was never built is not published
// here. Returns null before Init.
TextureInfo* cSphereMap::BuildSphereMap() {
    if (!initialised) return nullptr;
    genSphereMap();
    SphereMapTexture = sphereTexture;
    return sphereTexture;
}

void cSphereMap::Destroy() {
    for (cCaptureBuffer& f : faces) f.Destroy();
    if (sphereTexture) eDestroyTextureInfo(sphereTexture);
    if (spherePixels) bFree(spherePixels);
    // The global is cleared only if it points at this map's texture, and the test must come before
    // sphereTexture is nulled.
    if (SphereMapTexture == sphereTexture) SphereMapTexture = nullptr;
    sphereTexture = nullptr;
    spherePixels = nullptr;
    initialised = 0;
}

// ---- environment textures

const char* GetStaticEnvmapName(int track) {
    switch (track) {
    case 7050:
    case 7080:
    case 7100:
    case 7111:
    case 7131: return "GL_SKY_2P_ENVMAP_02";
    case 7140:
    case 7170: return "GL_SKY_2P_ENVMAP_03";
    case 7071: return "GL_SKY_2P_ENVMAP_04";
    default: return "GL_SKY_2P_ENVMAP_01";
    }
}

u32 GetStaticEnvmapHash(int track) { return bStringHash(GetStaticEnvmapName(track)); }

// Fails and leaves an empty string when the name does not fit, since a cut name would hash to a
// different texture. The fixed part takes 19 characters, so a 64 byte buffer allows a prefix of up
// to 44.
bool eFormatCarSelectEnvMapName(char* out, int size, const char* prefix) {
    if (!out || size <= 0) return false;
    const int n = std::snprintf(out, size_t(size), "%s_%s", prefix ? prefix : "", "CARSELECTENVMAPWII");
    if (n < 0 || n >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

namespace {
u32 sCarSelectHash = 0;       // asked of the stream packs; 0 while none is
bool sStaticRequested = false; // static_2p_envmap_hash is asked of the stream packs

// A release may come before the texture arrives (the front end can unload the
// frame after it loaded): a late arrival must not set the pointer again.
void CarSelectLoaded(void*) {
    if (sCarSelectHash) pTextureInfoCarSelectEnvMap = GetTextureInfo(sCarSelectHash, false, false);
}
void StaticLoaded(void*) {
    if (sStaticRequested) pTextureInfoStaticEnvMap = GetTextureInfo(static_2p_envmap_hash, false, false);
}
} // namespace

void eInitFEEnvMapPlat() {
    char name[64];
    const char* prefix = gGaragePrefixForEnvMap ? gGaragePrefixForEnvMap() : nullptr;
    // With no prefix, or one that is too long, the function returns before touching an earlier
    // request, which stays in force.
    if (!prefix || !eFormatCarSelectEnvMapName(name, int(sizeof(name)), prefix)) return;
    if (sCarSelectHash) eRemoveFEEnvMapPlat(); // one texture at a time: the pack counts each request
    // Set before the request because the callback ignores arrivals while the hash is 0.
    sCarSelectHash = bStringHash(name);
    eLoadStreamingTexture(&sCarSelectHash, 1, CarSelectLoaded, nullptr, 0, -1);
}

// The request is released even when the texture has not arrived: the stream
// packs drop an entry released while it is being read.
void eRemoveFEEnvMapPlat() {
    if (sCarSelectHash) eUnloadStreamingTexture(&sCarSelectHash, 1);
    sCarSelectHash = 0;
    pTextureInfoCarSelectEnvMap = nullptr;
}

void eLoadStaticEnvMap(int track) {
    // The old request must be released before the hash is overwritten, as the release names the
    // texture by that same variable.
    if (sStaticRequested) eUnLoadStaticEnvMap();
    static_2p_envmap_hash = GetStaticEnvmapHash(track);
    sStaticRequested = true;
    const int pool = bMemoryGetPoolRevMEM2();
    eLoadStreamingTexture(&static_2p_envmap_hash, 1, StaticLoaded, nullptr, pool > 0 ? pool : 0, 0);
}

// The hash keeps its value after release; sStaticRequested alone tells whether a request is
// outstanding, so a repeated call does not release twice.
void eUnLoadStaticEnvMap() {
    if (sStaticRequested) eUnloadStreamingTexture(&static_2p_envmap_hash, 1);
    sStaticRequested = false;
    pTextureInfoStaticEnvMap = nullptr;
}
