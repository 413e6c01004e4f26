// The GL executor: runs the command stream into its own state record, and for
// each checked draw sets GL state, picks (or compiles once) the program of
// the shading set-up, binds decoded textures and draws the decoded vertices.
// Buffers and caches are made at Init; a frame allocates nothing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/gx/gx_gl.h"
#include "platform/gx/gx_gl_internal.h"
#include "platform/gx/gx_texture_codec.h"
#include "platform/os_report.h"

namespace {

constexpr u32 kMaxPrograms = 256;
constexpr u32 kMaxTextures = 256;
constexpr u32 kMaxVertices = 65535;      // a primitive's most
constexpr u32 kRingVertices = 4 * 65536; // the vertex ring: 18 MiB
constexpr GLenum kMaxAnisotropy = 0x84FE; // texture parameter of anisotropic filtering

} // namespace

// The executor's state holds these: a type of an anonymous namespace as a
// member of its class would draw GCC's warning once this file shares a batch.
namespace GxGlObjects {

struct Program {
    GxProgramKey mKey;
    GLuint mName;
    u32 mUploaded, mUploadedMtx; // generations last uploaded
    u8 mMapsUsed;                // bit m: a stage or an indirect stage samples map m
    GLint mPosMtx, mNrmMtx, mProj, mNdcShift, mTexMtx, mPostMtx, mAmb, mMat, mLightPos, mLightDir, mLightColor, mLightA,
        mLightK, mTexSize, mRegs, mKonst, mAlphaRef, mIndMtx, mZBias;
};

// Decoded textures are kept by address, format, size, levels and palette.
// An invalidation (the game invalidates every texture each frame) marks them
// stale; a stale texture's memory is hashed at its next use and decoded again
// only when the hash has moved.
struct Texture {
    const void* mImage;
    u32 mFormat, mWidth, mHeight, mLevels, mTlut, mTlutGen;
    GLuint mName;
    bool mValid;
    u32 mLastUse;
    u32 mBytes;  // image bytes read from memory, all levels
    u32 mSerial; // changes whenever the entry is filled again
    bool mStale; // invalidated since its memory was last checked
    u64 mHash;   // of the mBytes it was decoded from
    // Sampling parameters last set on the GL texture.
    u8 mWrapS, mWrapT, mMin, mMag, mAniso;
    f32 mMinLod, mMaxLod, mBias;
};

// What the copy program needs to run a copy.
struct CopyRun {
    GLint mSrc[4];    // x, y, width, height in the EFB
    GLint mDst[2];
    GLint mHalf, mFormat, mOpaque;
    GLint mFilter[3];
};

// How a copy's texture reads: as stored; red in every channel (a red copy
// that blits keeps red alone); or with alpha 255 (a colour copy that blits
// from an EFB keeping no alpha leaves the EFB's alpha under it, which the
// texture's swizzle hides where filling it would be a pass over every texel).
enum class CopyRead : u8 { kStored, kRed, kOpaque };

// The GPU-side image of a copy's destination memory (a texture copy or an
// XFB). Texture objects over that memory sample it instead of the memory.
// A display copy only snapshots the EFB (a plain blit) and runs its filter
// when something first reads the image (the window, a screenshot, a draw):
// headless without screenshots, nothing ever does.
struct CopyTarget {
    const void* mDest;
    u32 mWidth, mHeight, mFormat;
    bool mDisplay;
    GLuint mName;
    u32 mLastUse;
    GLuint mSnapshot;  // the EFB's colour as the display copy found it
    bool mPending;     // mName does not hold the copy of mSnapshot yet
    CopyRun mRun;
    // A copy leaves its memory as the CPU last wrote it: a texture copy keeps
    // a hash of that memory, taken at the copy. An invalidation over it since
    // the copy (the CPU may have stored a texture of its own there, a
    // streamed one) has the memory hashed again where it is next drawn from;
    // memory that has moved ends the copy, and the texture there is the
    // memory's again. The hash covers the copy's texels without tile padding.
    u32 mMemoryBytes;
    u64 mMemoryHash;
    bool mQuestioned; // invalidated since the copy was made
    GLint mSampling[4]; // wrap s, wrap t, min and mag filter last set on mName (0: not known)
    GLint mInternal;    // GL_RGBA8, or GL_R8 for a red copy that blits
    CopyRead mRead;     // as mName's swizzle reads it (a new texture's reads as stored)
};

// One kind of copy's program, made the first time a copy of that kind runs.
struct CopyProgram {
    u32 mKind; // CopyKind of what it was built for
    GLuint mName;
    GLint mSrc, mDst, mEfbHeight, mFilter;
};

struct Tlut {
    u16 mEntries[256];
    u32 mCount, mFormat, mGen;
};

} // namespace GxGlObjects

using GxGlObjects::Program;
using GxGlObjects::Texture;
using GxGlObjects::CopyRun;
using GxGlObjects::CopyRead;
using GxGlObjects::CopyTarget;
using GxGlObjects::CopyProgram;
using GxGlObjects::Tlut;

namespace {

constexpr u32 kMaxCopyTargets = 64;

// Copies are drawn by a program over the destination: each destination
// texel fetches its EFB texels (two by two when halving), filters lines
// vertically in 1/64 and writes the format's quantised values as the texture
// reads them back (depth as high..low bytes). A software rasteriser runs
// every side of a branch, so each kind of copy (halving, format, opaque,
// filter, lines scaled) has a program of its own, built from the same text by
// defines, compiled when first used.
// The copy's rectangles and weights reach the fragment shader as flat
// outputs of the vertex shader: the software rasteriser fetches a fragment
// shader's uniforms lane by lane for every eight texels, a flat input it sets
// up once for the triangle.
const char* const kCopyVertex = R"(#version 330 core
uniform ivec4 uSrc;      // x, y, width, height, EFB lines from the top
uniform ivec2 uDst;      // destination width, height
uniform int uEfbHeight;
uniform ivec3 uFilter;   // weights of the lines above, at, below (1/64)
flat out ivec4 vSrc;
flat out ivec2 vDst;
flat out int vEfbHeight;
flat out ivec3 vFilter;
void main() {
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 3.0 : -1.0, (gl_VertexID & 2) != 0 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
    vSrc = uSrc;
    vDst = uDst;
    vEfbHeight = uEfbHeight;
    vFilter = uFilter;
}
)";
const char* const kCopyFragmentVersion = "#version 330 core\n";
// After the version line: HALF, FORMAT (0 colour as is, else the texture
// format), OPAQUE (the EFB keeps no alpha: texture copies read it as 255),
// FILTER (the weights are not 0, 64, 0) and SCALE (a copy not halved whose
// destination has another number of lines than its source).
const char* const kCopyFragment = R"(
uniform sampler2D uColor;
uniform sampler2D uDepth;
flat in ivec4 vSrc;
flat in ivec2 vDst;
flat in int vEfbHeight;
flat in ivec3 vFilter;
out vec4 oColor;

ivec4 Efb(int x, int y) {
    x = clamp(x, vSrc.x, vSrc.x + vSrc.z - 1);
    y = clamp(y, vSrc.y, vSrc.y + vSrc.w - 1);
    return ivec4(texelFetch(uColor, ivec2(x, vEfbHeight - 1 - y), 0) * 255.0 + 0.5);
}
int EfbDepth(int x, int y) {
    return int(texelFetch(uDepth, ivec2(x, vEfbHeight - 1 - y), 0).r * 16777215.0 + 0.5);
}
ivec4 Filtered(int x, int y) {
    ivec4 m = Efb(x, y);
#if FILTER
    ivec3 c = (vFilter.x * Efb(x, y - 1).rgb + vFilter.y * m.rgb + vFilter.z * Efb(x, y + 1).rgb) >> 6;
    return ivec4(min(c, ivec3(255)), m.a);
#else
    return m;
#endif
}
void main() {
    ivec2 d = ivec2(gl_FragCoord.xy); // destination texel, line 0 at the top
#if HALF
    int x = vSrc.x + d.x * 2;
    int y = vSrc.y + d.y * 2;
#else
    int x = vSrc.x + d.x;
#if SCALE
    // Lines scale from the source height to the destination's (display
    // copies). Of the same height the line is d.y itself: the rasteriser
    // divides integers one lane at a time, the dearest step of a copy.
    int y = vSrc.y + (d.y * 2 + 1) * (vSrc.w) / (2 * vDst.y);
#else
    int y = vSrc.y + d.y;
#endif
#endif
    ivec4 c = ivec4(0);
    int z = 0;
#if FORMAT == 0x13 || FORMAT == 0x16
#if HALF
    z = (EfbDepth(x, y) + EfbDepth(x + 1, y) + EfbDepth(x, y + 1) + EfbDepth(x + 1, y + 1)) / 4;
#else
    z = EfbDepth(x, y);
#endif
#elif HALF
    c = (Filtered(x, y) + Filtered(x + 1, y) + Filtered(x, y + 1) + Filtered(x + 1, y + 1) + 2) / 4;
#else
    c = Filtered(x, y);
#endif
#if OPAQUE
    c.a = 255;
#endif
    ivec4 o;
#if FORMAT == 0x13
    int z16 = z >> 8;
    o = ivec4(0, z16 >> 8, z16 & 255, 255);
#elif FORMAT == 0x16
    o = ivec4(z >> 16, (z >> 8) & 255, z & 255, 255);
#elif FORMAT == 0x4
    // RGB565
    ivec3 q = c.rgb >> ivec3(3, 2, 3);
    o = ivec4((q.r << 3) | (q.r >> 2), (q.g << 2) | (q.g >> 4), (q.b << 3) | (q.b >> 2), 255);
#elif FORMAT == 0x5
    // RGB5A3: opaque 555, else 4443
    if (c.a >= 224) {
        ivec3 q = c.rgb >> 3;
        o = ivec4((q << 3) | (q >> 2), 255);
    } else {
        ivec3 q = c.rgb >> 4;
        int a = c.a >> 5;
        o = ivec4(q * 17, (a << 5) | (a << 2) | (a >> 1));
    }
#elif FORMAT == 0x1
    // I8: luma, full range, so grey stays grey
    int i = (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000;
    o = ivec4(i);
#elif FORMAT == 0x28
    // R8 reads as intensity
    o = ivec4(c.r);
#else
    o = c;
#endif
    oColor = vec4(o) / 255.0;
}
)";

constexpr u32 kMaxCopyPrograms = 96; // 7 formats x 2 opaque x 2 filter x (halving, scaled or neither) fit

u32 CopyKind(const CopyRun& r) {
    const bool filter = r.mFilter[0] != 0 || r.mFilter[1] != 64 || r.mFilter[2] != 0;
    const bool scale = !r.mHalf && r.mDst[1] != r.mSrc[3];
    return (r.mHalf ? 1u : 0u) | (r.mOpaque ? 2u : 0u) | (filter ? 4u : 0u) | (scale ? 8u : 0u) | (u32(r.mFormat) << 8);
}

// A copy of the EFB texel for texel (no halving, filter, line scaling or
// format but red) moves the texels as a blit, with no program over each one.
bool Blits(const CopyRun& r) {
    const u32 kind = CopyKind(r) & ~2u; // opaque or not
    return kind == 0 || kind == u32(GX_TF_R8) << 8;
}

GLenum Factor(u32 f, bool src) {
    switch (f) {
    case GX_BL_ZERO: return GL_ZERO;
    case GX_BL_ONE: return GL_ONE;
    case GX_BL_SRCCLR: return src ? GL_DST_COLOR : GL_SRC_COLOR; // as a source factor it names the destination
    case GX_BL_INVSRCCLR: return src ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GX_BL_SRCALPHA: return GL_SRC_ALPHA;
    case GX_BL_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GX_BL_DSTALPHA: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
    }
}

const GLenum kLogicOps[16] = {GL_CLEAR,  GL_AND,    GL_AND_REVERSE, GL_COPY,          GL_AND_INVERTED, GL_NOOP,
                              GL_XOR,    GL_OR,     GL_NOR,         GL_EQUIV,         GL_INVERT,       GL_OR_REVERSE,
                              GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND, GL_SET};

GLenum MinFilter(u32 f, bool mip) {
    if (!mip) return (f == GX_NEAR || f == GX_NEAR_MIP_NEAR || f == GX_NEAR_MIP_LIN) ? GL_NEAREST : GL_LINEAR;
    switch (f) {
    case GX_NEAR: return GL_NEAREST;
    case GX_LINEAR: return GL_LINEAR;
    case GX_NEAR_MIP_NEAR: return GL_NEAREST_MIPMAP_NEAREST;
    case GX_LIN_MIP_NEAR: return GL_LINEAR_MIPMAP_NEAREST;
    case GX_NEAR_MIP_LIN: return GL_NEAREST_MIPMAP_LINEAR;
    default: return GL_LINEAR_MIPMAP_LINEAR;
    }
}

GLenum Wrap(u32 w) { return w == GX_REPEAT ? GL_REPEAT : w == GX_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE; }

// A 3x4 row-major matrix as a 4x4 with (0, 0, 0, 1) below.
void To44(const f32 m[3][4], f32 out[16]) {
    std::memcpy(out, m, 12 * sizeof(f32));
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

} // namespace

struct GxGlExecutor::Impl final : GxStreamSink {
    GxGlContext& mContext;
    GxState mState{};
    u32 mEfbWidth = 0, mEfbHeight = 0;
    GLuint mFbo = 0, mColor = 0, mDepth = 0, mVao = 0, mVbo = 0, mQuadIbo = 0;
    bool mReady = false, mAniso = false;
    bool mFlatConstants = true; // SetFlatConstants
    // Generations: mGen bumps on every state change (uniforms), mFixedGen on
    // those GL's fixed state follows, mShapeGen on those the program key reads.
    // mMtxGen on position and normal matrices alone (they change per model).
    u32 mGen = 1, mFixedGen = 1, mShapeGen = 1, mMtxGen = 1;
    u32 mAppliedGen = 0; // mFixedGen last applied to GL
    u32 mKeyGen = 0;     // mShapeGen of mProgram's key
    u32 mRingOffset = 0; // next free vertex of the vertex ring
    Program* mProgram = nullptr;
    // Zeroed: an executor made where an earlier one lived must not find its
    // textures (names of another context) as cache hits.
    Program mPrograms[kMaxPrograms] = {};
    u32 mProgramCount = 0, mCompiled = 0;
    Texture mTextures[kMaxTextures] = {};
    u32 mUse = 0, mUploads = 0, mSerial = 0, mRechecks = 0;
    Tlut mTluts[GX_MAX_TLUT] = {};
    // What each texture unit holds, so an unchanged map is not looked up again.
    struct Bound {
        GXTexObj mObj;
        const Texture* mTexture;
        u32 mSerial, mTlutGen;
        const CopyTarget* mCopy; // or the copy whose texture it holds
    } mBound[GX_MAX_TEXMAP] = {};
    u32 mRefusals = 0;
    // Pixel counters: from a clear to the next read of them, each draw also
    // runs under two sample queries, one with the depth test as set (leaving)
    // and one more pass with the test and all writes off (entering).
    bool mCounting = false;
    bool mDrawing = true; // SetDrawing
    // Every texture and copy is already invalidated and none was looked at
    // since: a frame not drawn invalidates them all again at each of its
    // passes, which then changes nothing.
    bool mAllStale = false;
    // The clears of the copies passed over while not drawing, held: with
    // nothing drawn between them a clear hides each earlier one inside its
    // rectangle, so a stretch of undrawn frames leaves the rasteriser a few
    // clears to do where it would have done every pass's clear of every frame.
    // They run in order before anything draws into the EFB or reads it, each
    // under the colour mask it was made under.
    struct HeldClear {
        GLint mX, mY;
        GLsizei mW, mH;
        GLboolean mMask[4];
        u8 mColor[4];
        u32 mZ;
    };
    static constexpr u32 kMaxHeldClears = 8;
    HeldClear mHeld[kMaxHeldClears] = {};
    u32 mHeldCount = 0;
    void HoldClear(const GxState& s, u32 sx, u32 sy, u32 sw, u32 sh);
    void RunHeldClears();
    GLuint mQueries[2] = {0, 0};
    u64 mPixIn = 0, mPixOut = 0;
    void OnClearPixMetric() override {
        mCounting = true;
        mPixIn = mPixOut = 0;
    }
    CopyTarget mCopies[kMaxCopyTargets] = {};
    u32 mCopyUse = 0;
    GLuint mCopyVertex = 0, mCopyFbo = 0;
    CopyProgram mCopyPrograms[kMaxCopyPrograms] = {};
    u32 mCopyProgramCount = 0;
    std::string mCopySource;
    // The program of copies of `kind`, compiled at its first use; null (with
    // the reason in `error`) when it does not build.
    const CopyProgram* CopyProgramFor(u32 kind, char* error, u32 errorSize);
    std::vector<GxVertex> mVertices;
    std::vector<u8> mPixels;
    std::string mSource[2];
    // The pass trace: a pass ends at each copy, the frame at its display
    // copy. Each pass's time is the executor's own plus the GL work it left,
    // waited for at its end (only while tracing). Its CPU time is the whole
    // process's over the same span, the rasteriser's threads included: on a
    // crowded machine the wall time mostly measures the wait for a core.
    struct PassTrace {
        bool mOn = false;
        u32 mFrame = 0, mPass = 0;
        u32 mDraws = 0, mCounted = 0, mVertices = 0, mUploads = 0, mRechecks = 0, mCompiles = 0;
        double mSeconds = 0.0, mFrameSeconds = 0.0, mMark = 0.0;
        double mCpu = 0.0, mCpuMark = 0.0, mFrameCpu = 0.0;
        u32 mFrameDraws = 0;
    } mTrace;
    void TracePassEnd(const void* dest, u32 width, u32 height, u32 format, bool display);

    explicit Impl(GxGlContext& c) : mContext(c) {}

    bool Init(u32 w, u32 h, char* error, u32 errorSize);
    void Destroy();
    void ApplyFixedState();
    Program* SelectProgram();
    bool Compile(Program& p, char* error, u32 errorSize);
    void Upload(Program& p);
    void BindTextures(u32 mapsUsed);
    Texture* TextureFor(const GXTexObj& obj);

    void OnDraw(const GxState& state, const GxDraw& draw) override;
    void OnLoadTlut(u32 slot, const GXTlutObj& tlut) override;
    void OnInvalidateTextures(const void* start, u32 size) override;
    void OnState(GxOp op, const GxState&) override;
    void OnCopy(const GxState& state, const void* dest, bool clear, bool display) override;
    bool InitCopies(char* error, u32 errorSize);
    CopyTarget* FindCopy(const void* dest) {
        for (CopyTarget& c : mCopies) {
            if (c.mDest && c.mDest == dest) return &c;
        }
        return nullptr;
    }
    // The copy a texture over `image` samples: null where there is none, or
    // where the CPU has written the memory since (the copy then ends).
    CopyTarget* LiveCopy(const void* image);
    // Runs the copy program from `source` (an EFB-sized colour texture) into t.
    void RunCopy(const CopyTarget& t, GLuint source);
    // A copy's end: its clear of the copied rectangle, when asked.
    void ClearAfterCopy(const GxState& s, bool clear, u32 sx, u32 sy, u32 sw, u32 sh);
    // The copy a display copy left pending, run now; GL state is set again
    // in full before the next draw.
    void Resolve(CopyTarget& t);
    void ForgetBoundState() {
        ++mFixedGen;
        mProgram = nullptr;
        mKeyGen = 0;
        for (auto& b : mBound) b.mTexture = nullptr, b.mCopy = nullptr;
    }
    u32 mPendingCopies = 0;
    void OnRefused(const char* what) override {
        ++mRefusals;
        OSReport("GX: refused: %s\n", what);
    }
};

bool GxGlExecutor::Impl::Init(u32 w, u32 h, char* error, u32 errorSize) {
    if (!mContext.MakeCurrent()) {
        std::snprintf(error, errorSize, "GX: the GL context cannot be made current");
        return false;
    }
    mEfbWidth = w;
    mEfbHeight = h;
    glGenTextures(1, &mColor);
    glBindTexture(GL_TEXTURE_2D, mColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &mDepth);
    glBindTexture(GL_TEXTURE_2D, mDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &mFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::snprintf(error, errorSize, "GX: the %ux%u EFB framebuffer is incomplete", w, h);
        return false;
    }
    glGenVertexArrays(1, &mVao);
    glBindVertexArray(mVao);
    glGenBuffers(1, &mVbo);
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    glBufferData(GL_ARRAY_BUFFER, kRingVertices * sizeof(GxVertex), nullptr, GL_STREAM_DRAW);
    const struct {
        GLint count;
        size_t offset;
    } attrs[] = {{3, offsetof(GxVertex, mPos)},    {3, offsetof(GxVertex, mNrm)},    {4, offsetof(GxVertex, mClr[0])},
                 {4, offsetof(GxVertex, mClr[1])}, {2, offsetof(GxVertex, mTex[0])}, {2, offsetof(GxVertex, mTex[1])}};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attrs[i].count, GL_FLOAT, GL_FALSE, sizeof(GxVertex), reinterpret_cast<void*>(attrs[i].offset));
    }
    // Quads become two triangles each: 0 1 2, 0 2 3.
    std::vector<u32> quad((kMaxVertices / 4) * 6);
    for (u32 q = 0; q < kMaxVertices / 4; ++q) {
        const u32 b = q * 4, at = q * 6;
        quad[at] = b, quad[at + 1] = b + 1, quad[at + 2] = b + 2, quad[at + 3] = b, quad[at + 4] = b + 2, quad[at + 5] = b + 3;
    }
    glGenBuffers(1, &mQuadIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mQuadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, quad.size() * sizeof(u32), quad.data(), GL_STATIC_DRAW);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 || std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0)
            mAniso = true;
    }
    GLint varyings = 0, outputs = 0;
    glGetIntegerv(GL_MAX_VARYING_COMPONENTS, &varyings);
    glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &outputs);
    const GLint most = static_cast<GLint>(GxMostVaryingComponents());
    mFlatConstants = varyings >= most && outputs >= most;
    mVertices.resize(kMaxVertices);
    mPixels.reserve(1024 * 1024 * 4);
    mSource[0].reserve(16384);
    mSource[1].reserve(16384);
    if (!InitCopies(error, errorSize)) return false;
    GxStateReset(mState, w, h);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::snprintf(error, errorSize, "GX: GL error 0x%x while setting up", err);
        return false;
    }
    mReady = true;
    return true;
}

void GxGlExecutor::Impl::Destroy() {
    if (!mContext.MakeCurrent()) return;
    for (u32 i = 0; i < mProgramCount; ++i) glDeleteProgram(mPrograms[i].mName);
    for (Texture& t : mTextures) {
        if (t.mName) glDeleteTextures(1, &t.mName);
    }
    for (CopyTarget& c : mCopies) {
        if (c.mName) glDeleteTextures(1, &c.mName);
        if (c.mSnapshot) glDeleteTextures(1, &c.mSnapshot);
    }
    for (u32 i = 0; i < mCopyProgramCount; ++i) glDeleteProgram(mCopyPrograms[i].mName);
    if (mCopyVertex) glDeleteShader(mCopyVertex);
    if (mCopyFbo) glDeleteFramebuffers(1, &mCopyFbo);
    if (mQueries[0]) glDeleteQueries(2, mQueries);
    const GLuint buffers[2] = {mVbo, mQuadIbo};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &mVao);
    glDeleteFramebuffers(1, &mFbo);
    const GLuint textures[2] = {mColor, mDepth};
    glDeleteTextures(2, textures);
}

void GxGlExecutor::Impl::ApplyFixedState() {
    const GxState& s = mState;
    const f32* v = s.mViewport;
    const f32 left = std::floor(v[0]), top = std::floor(v[1]);
    glViewport(static_cast<GLint>(left), static_cast<GLint>(mEfbHeight - top - v[3]), static_cast<GLsizei>(v[2]),
               static_cast<GLsizei>(v[3]));
    glDepthRange(v[4], v[5]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(s.mScissor[0], static_cast<GLint>(mEfbHeight) - static_cast<GLint>(s.mScissor[1] + s.mScissor[3]),
              s.mScissor[2], s.mScissor[3]);
    glFrontFace(GL_CW); // clockwise as seen on the screen faces front
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (s.mCullMode == GX_CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.mCullMode == GX_CULL_FRONT ? GL_FRONT : s.mCullMode == GX_CULL_BACK ? GL_BACK : GL_FRONT_AND_BACK);
    }
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    if (s.mBlendMode == GX_BM_BLEND) {
        glEnable(GL_BLEND);
        glBlendFunc(Factor(s.mBlendSrc, true), Factor(s.mBlendDst, false));
    } else if (s.mBlendMode == GX_BM_SUBTRACT) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        glBlendFunc(GL_ONE, GL_ONE);
    } else if (s.mBlendMode == GX_BM_LOGIC) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(kLogicOps[s.mLogicOp & 15]);
    }
    // Formats without alpha keep the EFB's alpha as cleared.
    const bool alphaStored = s.mPixelFmt == GX_PF_RGBA6_Z24;
    const GLboolean c = s.mColorUpdate ? GL_TRUE : GL_FALSE;
    glColorMask(c, c, c, (s.mAlphaUpdate && alphaStored) ? GL_TRUE : GL_FALSE);
    // With the compare off the hardware may still write depth: test ALWAYS.
    if (!s.mZEnable && !s.mZUpdate) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(s.mZEnable ? GL_NEVER + (s.mZFunc & 7) : GL_ALWAYS);
    }
    glDepthMask(s.mZUpdate ? GL_TRUE : GL_FALSE);
}

bool GxGlExecutor::Impl::Compile(Program& p, char* error, u32 errorSize) {
    GxWriteVertexShader(p.mKey, mSource[0]);
    GxWriteFragmentShader(p.mKey, mSource[1]);
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint shaders[2] = {0, 0};
    p.mName = glCreateProgram();
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        shaders[i] = glCreateShader(types[i]);
        const char* src = mSource[i].c_str();
        glShaderSource(shaders[i], 1, &src, nullptr);
        glCompileShader(shaders[i]);
        GLint status = 0;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (!status) {
            char log[512] = {};
            glGetShaderInfoLog(shaders[i], sizeof(log), nullptr, log);
            std::snprintf(error, errorSize, "%s shader: %s", i ? "fragment" : "vertex", log);
            ok = false;
        }
        glAttachShader(p.mName, shaders[i]);
    }
    if (ok) {
        glLinkProgram(p.mName);
        GLint status = 0;
        glGetProgramiv(p.mName, GL_LINK_STATUS, &status);
        if (!status) {
            char log[512] = {};
            glGetProgramInfoLog(p.mName, sizeof(log), nullptr, log);
            std::snprintf(error, errorSize, "link: %s", log);
            ok = false;
        }
    }
    for (GLuint s : shaders) {
        if (s) glDeleteShader(s);
    }
    if (!ok) {
        glDeleteProgram(p.mName);
        p.mName = 0;
        return false;
    }
    const GLuint n = p.mName;
    p.mPosMtx = glGetUniformLocation(n, "uPosMtx");
    p.mNrmMtx = glGetUniformLocation(n, "uNrmMtx");
    p.mProj = glGetUniformLocation(n, "uProj");
    p.mNdcShift = glGetUniformLocation(n, "uNdcShift");
    p.mTexMtx = glGetUniformLocation(n, "uTexMtx");
    p.mPostMtx = glGetUniformLocation(n, "uPostMtx");
    p.mAmb = glGetUniformLocation(n, "uAmb");
    p.mMat = glGetUniformLocation(n, "uMat");
    p.mLightPos = glGetUniformLocation(n, "uLightPos");
    p.mLightDir = glGetUniformLocation(n, "uLightDir");
    p.mLightColor = glGetUniformLocation(n, "uLightColor");
    p.mLightA = glGetUniformLocation(n, "uLightA");
    p.mLightK = glGetUniformLocation(n, "uLightK");
    p.mTexSize = glGetUniformLocation(n, "uTexSize");
    p.mRegs = glGetUniformLocation(n, "uRegs");
    p.mKonst = glGetUniformLocation(n, "uKonst");
    p.mAlphaRef = glGetUniformLocation(n, "uAlphaRef");
    p.mIndMtx = glGetUniformLocation(n, "uIndMtx");
    p.mZBias = glGetUniformLocation(n, "uZBias");
    glUseProgram(n);
    const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(glGetUniformLocation(n, "uTex"), 8, units);
    p.mUploaded = p.mUploadedMtx = 0;
    p.mMapsUsed = 0;
    for (u32 i = 0; i < p.mKey.mNumStages; ++i)
        if (p.mKey.mStages[i].mTexMap != 0xFF) p.mMapsUsed |= static_cast<u8>(1u << p.mKey.mStages[i].mTexMap);
    for (u32 i = 0; i < p.mKey.mNumIndStages; ++i) p.mMapsUsed |= static_cast<u8>(1u << p.mKey.mIndMap[i]);
    return true;
}


Program* GxGlExecutor::Impl::SelectProgram() {
    if (mProgram && mKeyGen == mShapeGen) return mProgram;
    GxProgramKey key;
    GxBuildProgramKey(mState, key);
    key.mFlatConstants = mFlatConstants ? 1 : 0;
    mKeyGen = mShapeGen;
    if (mProgram && std::memcmp(&mProgram->mKey, &key, sizeof(key)) == 0) return mProgram;
    for (u32 i = 0; i < mProgramCount; ++i) {
        if (std::memcmp(&mPrograms[i].mKey, &key, sizeof(key)) == 0) return mProgram = &mPrograms[i];
    }
    if (mProgramCount == kMaxPrograms) {
        OSReport("GX: more than %u shading set-ups; the oldest is replaced\n", kMaxPrograms);
        glDeleteProgram(mPrograms[0].mName);
        std::memmove(&mPrograms[0], &mPrograms[1], sizeof(Program) * (kMaxPrograms - 1));
        --mProgramCount;
    }
    Program& p = mPrograms[mProgramCount];
    p.mKey = key;
    char error[640];
    if (!Compile(p, error, sizeof(error))) {
        OSReport("GX: a shading set-up does not compile: %s\n", error);
        ++mRefusals;
        mProgram = nullptr;
        return nullptr;
    }
    ++mProgramCount;
    ++mCompiled;
    return mProgram = &p;
}

void GxGlExecutor::Impl::Upload(Program& p) {
    const GxState& s = mState;
    if (p.mUploadedMtx != mMtxGen) {
        p.mUploadedMtx = mMtxGen;
        f32 m[16];
        To44(s.mPosMtx[s.mCurrentMtx], m);
        glUniformMatrix4fv(p.mPosMtx, 1, GL_TRUE, m);
        glUniformMatrix3fv(p.mNrmMtx, 1, GL_TRUE, &s.mNrmMtx[s.mCurrentMtx][0][0]);
    }
    if (p.mUploaded == mGen) return;
    p.mUploaded = mGen;
    glUniformMatrix4fv(p.mProj, 1, GL_TRUE, &s.mProjection[0][0]);
    const f32* v = s.mViewport;
    const f32 fx = v[0] - std::floor(v[0]), fy = v[1] - std::floor(v[1]);
    glUniform2f(p.mNdcShift, v[2] > 0 ? 2.0f * fx / v[2] : 0.0f, v[3] > 0 ? -2.0f * fy / v[3] : 0.0f);
    f32 tex[8][16], post[8][16];
    for (u32 i = 0; i < 8; ++i) {
        const GxTexGen& g = s.mTexGen[i];
        static const f32 kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        const bool texSlot = g.mMtx >= GX_TEXMTX0 && g.mMtx < GX_IDENTITY && (g.mMtx - GX_TEXMTX0) % 3 == 0;
        To44(texSlot ? s.mTexMtx[(g.mMtx - GX_TEXMTX0) / 3] : kIdentity, tex[i]);
        const bool postSlot = g.mPostMtx >= GX_PTTEXMTX0 && g.mPostMtx < GX_PTIDENTITY && (g.mPostMtx - GX_PTTEXMTX0) % 3 == 0;
        To44(postSlot ? s.mPostMtx[(g.mPostMtx - GX_PTTEXMTX0) / 3] : kIdentity, post[i]);
    }
    glUniformMatrix4fv(p.mTexMtx, 8, GL_TRUE, &tex[0][0]);
    glUniformMatrix4fv(p.mPostMtx, 8, GL_TRUE, &post[0][0]);
    f32 amb[8], mat[8], pos[24], dir[24], color[32], a[24], k[24];
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 4; ++i) {
            amb[4 * c + i] = s.mChanAmb[c][i] / 255.0f;
            mat[4 * c + i] = s.mChanMat[c][i] / 255.0f;
        }
    }
    for (int l = 0; l < 8; ++l) {
        const GXLightObj& o = s.mLights[l];
        for (int i = 0; i < 3; ++i) {
            pos[3 * l + i] = o.mPos[i];
            dir[3 * l + i] = o.mDir[i];
            a[3 * l + i] = o.mA[i];
            k[3 * l + i] = o.mK[i];
        }
        color[4 * l] = o.mColor.r / 255.0f;
        color[4 * l + 1] = o.mColor.g / 255.0f;
        color[4 * l + 2] = o.mColor.b / 255.0f;
        color[4 * l + 3] = o.mColor.a / 255.0f;
    }
    glUniform4fv(p.mAmb, 2, amb);
    glUniform4fv(p.mMat, 2, mat);
    glUniform3fv(p.mLightPos, 8, pos);
    glUniform3fv(p.mLightDir, 8, dir);
    glUniform4fv(p.mLightColor, 8, color);
    glUniform3fv(p.mLightA, 8, a);
    glUniform3fv(p.mLightK, 8, k);
    f32 sizes[16];
    for (int i = 0; i < 8; ++i) {
        sizes[2 * i] = s.mTexMapLoaded[i] ? s.mTexMaps[i].mWidth : 1.0f;
        sizes[2 * i + 1] = s.mTexMapLoaded[i] ? s.mTexMaps[i].mHeight : 1.0f;
    }
    glUniform2fv(p.mTexSize, 8, sizes);
    GLint regs[16], konst[16];
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 4; ++i) {
            regs[4 * r + i] = s.mTevRegs[r][i];
            konst[4 * r + i] = s.mKColors[r][i];
        }
    }
    glUniform4iv(p.mRegs, 4, regs);
    glUniform4iv(p.mKonst, 4, konst);
    glUniform2i(p.mAlphaRef, s.mAlphaRef0, s.mAlphaRef1);
    f32 ind[18];
    for (int mi = 0; mi < 3; ++mi) {
        const f32 scale = std::ldexp(1.0f, s.mIndScaleExp[mi]);
        for (int i = 0; i < 6; ++i) ind[6 * mi + i] = s.mIndMtx[mi][i / 3][i % 3] * scale;
    }
    glUniform3fv(p.mIndMtx, 6, ind);
    glUniform1i(p.mZBias, static_cast<GLint>(s.mZTexBias & 0xFFFFFF));
}

Texture* GxGlExecutor::Impl::TextureFor(const GXTexObj& o) {
    mAllStale = false;
    const bool indexed = GxTexIsIndexed(o.mFormat);
    const u32 tlut = indexed ? (o.mTlut < GX_MAX_TLUT ? o.mTlut : 0) : 0;
    const u32 tlutGen = indexed ? mTluts[tlut].mGen : 0;
    u32 levels = 1;
    if (o.mMipmap) {
        const u32 largest = o.mWidth > o.mHeight ? o.mWidth : o.mHeight;
        u32 most = 1;
        while ((1u << most) <= largest) ++most;
        const f32 maxLod = o.mMaxLod < 0.0f ? 0.0f : o.mMaxLod;
        levels = static_cast<u32>(maxLod) + 1 < most ? static_cast<u32>(maxLod) + 1 : most;
    }
    Texture* hit = nullptr;
    Texture* victim = &mTextures[0];
    for (Texture& t : mTextures) {
        if (t.mValid && t.mImage == o.mImage && t.mFormat == o.mFormat && t.mWidth == o.mWidth && t.mHeight == o.mHeight &&
            t.mLevels == levels && t.mTlut == tlut && t.mTlutGen == tlutGen) {
            hit = &t;
            break;
        }
        if (!t.mValid && victim->mValid) victim = &t;
        else if (t.mValid == victim->mValid && t.mLastUse < victim->mLastUse) victim = &t;
    }
    const u32 bytes = GxTexMipChainSize(o.mFormat, o.mWidth, o.mHeight, levels);
    u64 hash = 0;
    if (hit && hit->mStale) {
        // Invalidated: the same memory decodes to the same texture.
        hash = o.mImage ? GxHashTextureBytes(o.mImage, bytes) : 0;
        ++mRechecks;
        if (hash == hit->mHash) {
            hit->mStale = false;
        } else {
            victim = hit; // decoded again in its own slot
            hit = nullptr;
        }
    } else if (!hit) {
        hash = o.mImage ? GxHashTextureBytes(o.mImage, bytes) : 0;
    }
    Texture& t = hit ? *hit : *victim;
    t.mLastUse = ++mUse;
    glBindTexture(GL_TEXTURE_2D, t.mName);
    if (!hit) {
        if (!t.mName) {
            glGenTextures(1, &t.mName);
            glBindTexture(GL_TEXTURE_2D, t.mName);
        }
        t = Texture{o.mImage, o.mFormat, o.mWidth, o.mHeight, levels, tlut, tlutGen, t.mName, true, t.mLastUse,
                    bytes, ++mSerial, false, hash, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, -1, -1, -1};
        const u8* src = static_cast<const u8*>(o.mImage);
        u32 w = o.mWidth, h = o.mHeight;
        for (u32 level = 0; level < levels; ++level) {
            const u32 bytes = GxTexImageSize(o.mFormat, w, h);
            mPixels.resize(size_t(w) * h * 4);
            if (!src || !GxDecodeTexture(o.mFormat, w, h, src, bytes, mTluts[tlut].mEntries, mTluts[tlut].mCount,
                                         mTluts[tlut].mFormat, mPixels.data())) {
                OSReport("GX: texture %ux%u of format 0x%x cannot be decoded\n", w, h, o.mFormat);
                std::memset(mPixels.data(), 0, mPixels.size());
            }
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, mPixels.data());
            if (src) src += bytes;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        ++mUploads;
    }
    const bool mip = levels > 1;
    const u8 minF = static_cast<u8>(MinFilter(o.mMinFilter, mip) & 0xFF), magF = o.mMagFilter == GX_NEAR ? 0 : 1;
    if (t.mWrapS != o.mWrapS || t.mWrapT != o.mWrapT || t.mMin != minF || t.mMag != magF || t.mAniso != o.mMaxAniso ||
        t.mMinLod != o.mMinLod || t.mMaxLod != o.mMaxLod || t.mBias != o.mLodBias) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(o.mWrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(o.mWrapT));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(o.mMinFilter, mip));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.mMagFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, o.mMinLod);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, o.mMaxLod);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, o.mLodBias);
        if (mAniso) glTexParameterf(GL_TEXTURE_2D, kMaxAnisotropy, static_cast<f32>(1u << (o.mMaxAniso & 3)));
        t.mWrapS = o.mWrapS, t.mWrapT = o.mWrapT, t.mMin = minF, t.mMag = magF, t.mAniso = o.mMaxAniso;
        t.mMinLod = o.mMinLod, t.mMaxLod = o.mMaxLod, t.mBias = o.mLodBias;
    }
    return &t;
}

void GxGlExecutor::Impl::BindTextures(u32 mapsUsed) {
    // A map loaded but sampled by no stage is left as it was: binding it
    // would only have the rasteriser take up its texture for nothing.
    for (u32 m = 0; m < GX_MAX_TEXMAP; ++m) {
        if (!(mapsUsed >> m & 1)) continue;
        Bound& b = mBound[m];
        if (!mState.mTexMapLoaded[m]) {
            if (!b.mTexture) continue;
            glActiveTexture(GL_TEXTURE0 + m);
            glBindTexture(GL_TEXTURE_2D, 0);
            b.mTexture = nullptr;
            continue;
        }
        const GXTexObj& o = mState.mTexMaps[m];
        if (CopyTarget* c = LiveCopy(o.mImage)) { // resolved by OnDraw
            // A copy's texture, sampled as the map says. Its sampling is the
            // texture's own (two maps of one copy share it), so it is set
            // whenever it differs, and the unit bound only when it holds another.
            const GLint sampling[4] = {static_cast<GLint>(Wrap(o.mWrapS)), static_cast<GLint>(Wrap(o.mWrapT)),
                                       o.mMinFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR,
                                       o.mMagFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR};
            const bool resample = std::memcmp(sampling, c->mSampling, sizeof(sampling)) != 0;
            if (b.mCopy == c && !resample) continue;
            glActiveTexture(GL_TEXTURE0 + m);
            glBindTexture(GL_TEXTURE_2D, c->mName);
            if (resample) {
                const GLenum names[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER};
                for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, names[i], sampling[i]);
                std::memcpy(c->mSampling, sampling, sizeof(sampling));
            }
            b.mTexture = nullptr;
            b.mCopy = c;
            continue;
        }
        b.mCopy = nullptr;
        const u32 tlutGen = GxTexIsIndexed(o.mFormat) ? mTluts[o.mTlut < GX_MAX_TLUT ? o.mTlut : 0].mGen : 0;
        if (b.mTexture && b.mTexture->mValid && !b.mTexture->mStale && b.mTexture->mSerial == b.mSerial && b.mTlutGen == tlutGen &&
            std::memcmp(&b.mObj, &o, sizeof(o)) == 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + m);
        b.mTexture = TextureFor(o);
        b.mSerial = b.mTexture->mSerial;
        b.mObj = o;
        b.mTlutGen = tlutGen;
    }
}

void GxGlExecutor::Impl::OnDraw(const GxState& s, const GxDraw& d) {
    if (d.mCount == 0 || !mDrawing) return;
    GLenum mode;
    switch (d.mPrim) {
    case GX_QUADS: mode = GL_TRIANGLES; break;
    case GX_TRIANGLES: mode = GL_TRIANGLES; break;
    case GX_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
    case GX_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
    case GX_LINES: mode = GL_LINES; break;
    case GX_LINESTRIP: mode = GL_LINE_STRIP; break;
    default: mode = GL_POINTS; break;
    }
    if (mPendingCopies) {
        for (u32 m = 0; m < GX_MAX_TEXMAP; ++m) {
            if (!mState.mTexMapLoaded[m]) continue;
            CopyTarget* c = LiveCopy(mState.mTexMaps[m].mImage);
            if (c && c->mPending) Resolve(*c);
        }
    }
    Program* p = SelectProgram();
    if (!p) return;
    if (mTrace.mOn) ++mTrace.mDraws, mTrace.mVertices += d.mCount, mTrace.mCounted += mCounting ? 1 : 0;
    if (mAppliedGen != mFixedGen) {
        ApplyFixedState();
        mAppliedGen = mFixedGen;
    }
    glUseProgram(p->mName);
    Upload(*p);
    BindTextures(p->mMapsUsed);
    for (u32 i = 0; i < d.mCount; ++i) GxDecodeVertex(s, d, i, mVertices[i]);
    // Vertices go into a ring; when it is full a fresh store replaces it, so
    // no write waits for a draw still reading.
    if (mRingOffset + d.mCount > kRingVertices) {
        glBufferData(GL_ARRAY_BUFFER, kRingVertices * sizeof(GxVertex), nullptr, GL_STREAM_DRAW);
        mRingOffset = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, mRingOffset * sizeof(GxVertex), d.mCount * sizeof(GxVertex), mVertices.data());
    const GLint first = static_cast<GLint>(mRingOffset);
    mRingOffset += d.mCount;
    auto issue = [&] {
        if (d.mPrim == GX_QUADS) {
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(d.mCount / 4 * 6), GL_UNSIGNED_INT, nullptr, first);
        } else {
            glDrawArrays(mode, first, static_cast<GLsizei>(d.mCount));
        }
    };
    if (!mCounting) {
        issue();
        return;
    }
    if (!mQueries[0]) glGenQueries(2, mQueries);
    glBeginQuery(GL_SAMPLES_PASSED, mQueries[1]);
    issue();
    glEndQuery(GL_SAMPLES_PASSED);
    // The entering count: the same pixels with nothing tested or written.
    // The alpha test's discards still drop some; the console counts before it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glBeginQuery(GL_SAMPLES_PASSED, mQueries[0]);
    issue();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint in = 0, out = 0;
    glGetQueryObjectuiv(mQueries[0], GL_QUERY_RESULT, &in);
    glGetQueryObjectuiv(mQueries[1], GL_QUERY_RESULT, &out);
    mPixIn += in;
    mPixOut += out;
    ApplyFixedState(); // the masks and depth test as the state has them
}

void GxGlExecutor::Impl::OnLoadTlut(u32 slot, const GXTlutObj& tlut) {
    if (slot >= GX_MAX_TLUT) {
        OnRefused("palette slot past the last");
        return;
    }
    Tlut& t = mTluts[slot];
    const u32 count = tlut.mData ? (tlut.mEntries > 256 ? 256 : tlut.mEntries) : 0;
    // A palette loaded again as it was keeps the textures decoded through it.
    if (t.mGen != 0 && count == t.mCount && tlut.mFormat == t.mFormat &&
        (count == 0 || std::memcmp(t.mEntries, tlut.mData, count * sizeof(u16)) == 0))
        return;
    t.mCount = count;
    t.mFormat = tlut.mFormat;
    if (count) std::memcpy(t.mEntries, tlut.mData, count * sizeof(u16));
    ++t.mGen;
}

void GxGlExecutor::Impl::OnInvalidateTextures(const void* start, u32 size) {
    // With every texture and copy already in question no range can add one:
    // a frame passed over invalidates the ranges the CPU stores to, after its
    // passes have invalidated everything.
    if (mAllStale) return;
    if (size == 0) mAllStale = true;
    // Addresses compare as integers: a texture loaded with no image (which
    // decodes to nothing) has a null pointer, and no range may be formed from it.
    const uintptr_t lo = reinterpret_cast<uintptr_t>(start);
    for (Texture& t : mTextures) {
        if (!t.mValid) continue;
        const uintptr_t image = reinterpret_cast<uintptr_t>(t.mImage);
        if (size == 0 || (image != 0 && image < lo + size && lo < image + t.mBytes)) t.mStale = true;
    }
    for (CopyTarget& c : mCopies) {
        if (!c.mDest || c.mDisplay) continue;
        const uintptr_t dest = reinterpret_cast<uintptr_t>(c.mDest);
        if (size == 0 || (dest < lo + size && lo < dest + c.mMemoryBytes)) c.mQuestioned = true;
    }
}

CopyTarget* GxGlExecutor::Impl::LiveCopy(const void* image) {
    mAllStale = false;
    CopyTarget* c = FindCopy(image);
    if (!c || !c->mQuestioned) return c;
    if (GxHashTextureBytes(c->mDest, c->mMemoryBytes) == c->mMemoryHash) {
        c->mQuestioned = false;
        return c;
    }
    c->mDest = nullptr; // its slot and GL texture go to the next copy
    c->mWidth = c->mHeight = 0;
    return nullptr;
}

void GxGlExecutor::Impl::OnState(GxOp op, const GxState&) {
    if (op == GxOp::PosMtx || op == GxOp::NrmMtx || op == GxOp::CurrentMtx) {
        ++mMtxGen;
        return;
    }
    ++mGen;
    switch (op) {
    case GxOp::Viewport:
    case GxOp::Scissor:
    case GxOp::CullMode:
    case GxOp::BlendMode:
    case GxOp::ZMode:
    case GxOp::ColorUpdate:
    case GxOp::AlphaUpdate: ++mFixedGen; break;
    case GxOp::PixelFmt: ++mFixedGen, ++mShapeGen; break;
    case GxOp::NumTevStages:
    case GxOp::TevOrder:
    case GxOp::TevColorIn:
    case GxOp::TevAlphaIn:
    case GxOp::TevColorOp:
    case GxOp::TevAlphaOp:
    case GxOp::TevKSel:
    case GxOp::TevSwapMode:
    case GxOp::TevSwapTable:
    case GxOp::NumIndStages:
    case GxOp::IndTexOrder:
    case GxOp::TevIndirect:
    case GxOp::NumTexGens:
    case GxOp::TexCoordGen:
    case GxOp::NumChans:
    case GxOp::ChanCtrl:
    case GxOp::AlphaCompare:
    case GxOp::ZTexture: ++mShapeGen; break;
    default: break;
    }
}

bool GxGlExecutor::Impl::InitCopies(char* error, u32 errorSize) {
    mCopyVertex = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(mCopyVertex, 1, &kCopyVertex, nullptr);
    glCompileShader(mCopyVertex);
    GLint ok = 0;
    glGetShaderiv(mCopyVertex, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(mCopyVertex, sizeof(log), nullptr, log);
        std::snprintf(error, errorSize, "GX: the copy shader does not compile: %s", log);
        return false;
    }
    mCopySource.reserve(8192);
    glGenFramebuffers(1, &mCopyFbo);
    // The display copy runs every frame: a copy program that does not build
    // shows at the start, not at the first frame.
    char why[600];
    const CopyRun display{{0, 0, 1, 1}, {1, 1}, 0, 0, 0, {1, 62, 1}};
    if (!CopyProgramFor(CopyKind(display), why, sizeof(why))) {
        std::snprintf(error, errorSize, "GX: %s", why);
        return false;
    }
    return true;
}

const CopyProgram* GxGlExecutor::Impl::CopyProgramFor(u32 kind, char* error, u32 errorSize) {
    for (u32 i = 0; i < mCopyProgramCount; ++i) {
        if (mCopyPrograms[i].mKind == kind) return &mCopyPrograms[i];
    }
    if (mCopyProgramCount == kMaxCopyPrograms) {
        std::snprintf(error, errorSize, "more than %u kinds of copy", kMaxCopyPrograms);
        return nullptr;
    }
    char defines[128];
    std::snprintf(defines, sizeof(defines),
                  "#define HALF %u\n#define FORMAT 0x%x\n#define OPAQUE %u\n#define FILTER %u\n#define SCALE %u\n", kind & 1,
                  kind >> 8, (kind >> 1) & 1, (kind >> 2) & 1, (kind >> 3) & 1);
    mCopySource = kCopyFragmentVersion;
    mCopySource += defines;
    mCopySource += kCopyFragment;
    const GLuint sh = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = mCopySource.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(sh, sizeof(log), nullptr, log);
        std::snprintf(error, errorSize, "the copy shader does not compile: %s", log);
        glDeleteShader(sh);
        return nullptr;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, mCopyVertex);
    glAttachShader(p, sh);
    glLinkProgram(p);
    glDeleteShader(sh);
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::snprintf(error, errorSize, "the copy program does not link");
        glDeleteProgram(p);
        return nullptr;
    }
    CopyProgram& c = mCopyPrograms[mCopyProgramCount++];
    c.mKind = kind;
    c.mName = p;
    c.mSrc = glGetUniformLocation(p, "uSrc");
    c.mDst = glGetUniformLocation(p, "uDst");
    c.mEfbHeight = glGetUniformLocation(p, "uEfbHeight");
    c.mFilter = glGetUniformLocation(p, "uFilter");
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uColor"), 0);
    glUniform1i(glGetUniformLocation(p, "uDepth"), 1);
    glUseProgram(0);
    return &c;
}

void GxGlExecutor::Impl::OnCopy(const GxState& s, const void* dest, bool clear, bool display) {
    if (!dest) {
        OnRefused("a copy to no memory");
        return;
    }
    const u32* src = display ? s.mDispCopySrc : s.mTexCopySrc;
    u32 sx = src[0], sy = src[1], sw = src[2], sh = src[3];
    if (sx >= mEfbWidth || sy >= mEfbHeight || sw == 0 || sh == 0) {
        OnRefused("a copy from outside the EFB");
        return;
    }
    if (sw > mEfbWidth - sx) sw = mEfbWidth - sx;
    if (sh > mEfbHeight - sy) sh = mEfbHeight - sy;
    const bool half = !display && s.mTexCopyHalf;
    u32 format = display ? u32(GX_TF_RGBA8) : s.mTexCopyFmt;
    switch (format) {
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_RGBA8:
    case GX_TF_I8:
    case GX_TF_R8:
    case GX_TF_Z16:
    case GX_TF_Z24X8: break;
    default: OnRefused("a texture copy of a format copies cannot write"); return;
    }
    u32 dw, dh;
    if (display) {
        dw = s.mDispCopyDst[0] < sw ? s.mDispCopyDst[0] : sw;
        const f32 lines = static_cast<f32>(sh) * s.mDispYScale + 0.5f;
        dh = lines < 1.0f ? 1 : lines > 1024.0f ? 1024 : static_cast<u32>(lines);
    } else {
        dw = half ? s.mTexCopyDst[0] / 2 : s.mTexCopyDst[0];
        dh = half ? s.mTexCopyDst[1] / 2 : s.mTexCopyDst[1];
        const u32 fitW = half ? sw / 2 : sw, fitH = half ? sh / 2 : sh;
        if (dw > fitW) dw = fitW;
        if (dh > fitH) dh = fitH;
    }
    if (dw == 0 || dh == 0) {
        OnRefused("a copy to an empty destination");
        return;
    }
    // Nothing was drawn to copy: the clear alone leaves the EFB as the next
    // drawn frame expects it, made when something looks at the EFB again.
    if (!mDrawing) {
        if (clear) HoldClear(s, sx, sy, sw, sh);
        ForgetBoundState();
        return;
    }
    // The destination's texture: the one already over that memory, else the
    // least recently used slot.
    CopyTarget* t = nullptr;
    CopyTarget* victim = &mCopies[0];
    for (CopyTarget& c : mCopies) {
        if (c.mDest == dest) {
            t = &c;
            break;
        }
        if (!c.mDest && victim->mDest) victim = &c;
        else if (!c.mDest == !victim->mDest && c.mLastUse < victim->mLastUse) victim = &c;
    }
    const bool fresh = !t;
    if (!t) {
        t = victim;
        t->mDest = dest;
        t->mWidth = t->mHeight = 0;
    }
    if (!display) {
        // Tiles padded or not, the texels' own bytes are within what the copy writes.
        const u32 tiled = GxTexImageSize(format, dw, dh), texels = dw * dh * (GxTexImageSize(format, 8, 8) / 64);
        const u32 bytes = texels < tiled ? texels : tiled;
        if (fresh || t->mQuestioned || t->mMemoryBytes != bytes) {
            t->mMemoryBytes = bytes;
            t->mMemoryHash = GxHashTextureBytes(dest, bytes);
        }
    }
    t->mQuestioned = false;
    mAllStale = false;
    t->mLastUse = ++mCopyUse;
    t->mDisplay = display;
    t->mFormat = format;
    const u8* f = s.mCopyFilter;
    t->mRun = CopyRun{{GLint(sx), GLint(sy), GLint(sw), GLint(sh)},
                      {GLint(dw), GLint(dh)},
                      half ? 1 : 0,
                      (display || format == GX_TF_RGBA8) ? 0 : static_cast<GLint>(format),
                      !display && s.mPixelFmt != GX_PF_RGBA6_Z24 ? 1 : 0,
                      {0, 64, 0}};
    if (s.mCopyFilterOn) t->mRun.mFilter[0] = f[0] + f[1], t->mRun.mFilter[1] = f[2] + f[3] + f[4], t->mRun.mFilter[2] = f[5] + f[6];
    const bool blits = Blits(t->mRun);
    const GLint internal = blits && t->mRun.mFormat == GX_TF_R8 ? GL_R8 : GL_RGBA8;
    const CopyRead read = internal == GL_R8                                      ? CopyRead::kRed
                          : blits && t->mRun.mOpaque && t->mRun.mFormat == 0 ? CopyRead::kOpaque
                                                                               : CopyRead::kStored;
    if (!t->mName) glGenTextures(1, &t->mName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t->mName);
    if (t->mWidth != dw || t->mHeight != dh || t->mInternal != internal) {
        glTexImage2D(GL_TEXTURE_2D, 0, internal, dw, dh, 0, internal == GL_R8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        t->mWidth = dw, t->mHeight = dh, t->mInternal = internal;
        for (GLint& v : t->mSampling) v = 0; // the filters just set, wraps as they were: set again at the next draw
    }
    if (t->mRead != read) {
        static const GLint kSwizzles[3][4] = {{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                                              {GL_RED, GL_RED, GL_RED, GL_RED},
                                              {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kSwizzles[static_cast<int>(read)]);
        t->mRead = read;
    }
    if (t->mPending) --mPendingCopies;
    t->mPending = false;
    if (display) {
        // The EFB as it stands, kept for the filter to run from when the image is read.
        if (!t->mSnapshot) {
            glGenTextures(1, &t->mSnapshot);
            glBindTexture(GL_TEXTURE_2D, t->mSnapshot);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mEfbWidth, mEfbHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mCopyFbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->mSnapshot, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitFramebuffer(0, 0, mEfbWidth, mEfbHeight, 0, 0, mEfbWidth, mEfbHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        t->mPending = true;
        ++mPendingCopies;
    } else {
        RunCopy(*t, mColor);
    }
    ClearAfterCopy(s, clear, sx, sy, sw, sh);
    if (mTrace.mOn) TracePassEnd(dest, dw, dh, format, display);
}

void GxGlExecutor::Impl::ClearAfterCopy(const GxState& s, bool clear, u32 sx, u32 sy, u32 sw, u32 sh) {
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    if (clear) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(sx, mEfbHeight - sy - sh, sw, sh);
        glDepthMask(GL_TRUE);
        glClearColor(s.mCopyClear[0] / 255.0f, s.mCopyClear[1] / 255.0f, s.mCopyClear[2] / 255.0f, s.mCopyClear[3] / 255.0f);
        glClearDepth(s.mCopyClearZ / 16777215.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // GL state and texture bindings are set again before the next draw.
    ForgetBoundState();
}

void GxGlExecutor::Impl::HoldClear(const GxState& s, u32 sx, u32 sy, u32 sw, u32 sh) {
    HeldClear c{GLint(sx), GLint(mEfbHeight - sy - sh), GLsizei(sw), GLsizei(sh), {}, {}, s.mCopyClearZ};
    glGetBooleanv(GL_COLOR_WRITEMASK, c.mMask);
    std::memcpy(c.mColor, s.mCopyClear, sizeof(c.mColor));
    // A held clear inside this one's rectangle, writing no channel this one
    // leaves, is hidden by it.
    u32 kept = 0;
    for (u32 i = 0; i < mHeldCount; ++i) {
        const HeldClear& h = mHeld[i];
        bool masked = true;
        for (int k = 0; k < 4; ++k) masked = masked && (!h.mMask[k] || c.mMask[k]);
        const bool inside = h.mX >= c.mX && h.mY >= c.mY && h.mX + h.mW <= c.mX + c.mW && h.mY + h.mH <= c.mY + c.mH;
        if (!(masked && inside)) mHeld[kept++] = h;
    }
    mHeldCount = kept;
    if (mHeldCount == kMaxHeldClears) RunHeldClears();
    mHeld[mHeldCount++] = c;
}

void GxGlExecutor::Impl::RunHeldClears() {
    if (mHeldCount == 0) return;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    for (u32 i = 0; i < mHeldCount; ++i) {
        const HeldClear& h = mHeld[i];
        glScissor(h.mX, h.mY, h.mW, h.mH);
        glColorMask(h.mMask[0], h.mMask[1], h.mMask[2], h.mMask[3]);
        glClearColor(h.mColor[0] / 255.0f, h.mColor[1] / 255.0f, h.mColor[2] / 255.0f, h.mColor[3] / 255.0f);
        glClearDepth(h.mZ / 16777215.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    mHeldCount = 0;
    ForgetBoundState();
}

void GxGlExecutor::Impl::RunCopy(const CopyTarget& t, GLuint source) {
    const CopyRun& r = t.mRun;
    // The blit is turned over so line 0 is row 0. What it leaves in alpha
    // where the copy keeps none, the texture's swizzle hides (CopyRead).
    if (source == mColor && Blits(r)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mCopyFbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.mName, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const GLint top = static_cast<GLint>(mEfbHeight) - r.mSrc[1]; // GL row above the source's first line
        glBlitFramebuffer(r.mSrc[0], top - r.mDst[1], r.mSrc[0] + r.mDst[0], top, 0, r.mDst[1], r.mDst[0], 0,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    char error[600];
    const CopyProgram* program = CopyProgramFor(CopyKind(r), error, sizeof(error));
    if (!program) {
        OnRefused(error);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mCopyFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.mName, 0);
    glViewport(0, 0, r.mDst[0], r.mDst[1]);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program->mName);
    glUniform4i(program->mSrc, r.mSrc[0], r.mSrc[1], r.mSrc[2], r.mSrc[3]);
    glUniform2i(program->mDst, r.mDst[0], r.mDst[1]);
    glUniform1i(program->mEfbHeight, static_cast<GLint>(mEfbHeight));
    glUniform3i(program->mFilter, r.mFilter[0], r.mFilter[1], r.mFilter[2]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mDepth);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GxGlExecutor::Impl::Resolve(CopyTarget& t) {
    if (!t.mPending) return;
    t.mPending = false;
    --mPendingCopies;
    RunCopy(t, t.mSnapshot);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    ForgetBoundState();
}

namespace {
double TraceNow(clockid_t clock = CLOCK_MONOTONIC) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
} // namespace

void GxGlExecutor::Impl::TracePassEnd(const void* dest, u32 width, u32 height, u32 format, bool display) {
    PassTrace& t = mTrace;
    glFinish(); // the pass's GL work counts to the pass
    const double now = TraceNow();
    const double cpuNow = TraceNow(CLOCK_PROCESS_CPUTIME_ID);
    t.mSeconds += now - t.mMark;
    t.mMark = now;
    t.mCpu += cpuNow - t.mCpuMark;
    t.mCpuMark = cpuNow;
    const double cpu = t.mCpu;
    ++t.mPass;
    OSReport("gx: frame %u pass %u: %s %p %ux%u format 0x%x: %u draws (%u counted), %u vertices, %u textures decoded, "
             "%u checked, %u programs compiled, %.2f ms, %.2f ms CPU\n",
             t.mFrame, t.mPass, display ? "display copy" : "texture copy", dest, width, height, format, t.mDraws,
             t.mCounted, t.mVertices, mUploads - t.mUploads, mRechecks - t.mRechecks, mCompiled - t.mCompiles,
             t.mSeconds * 1e3, cpu * 1e3);
    t.mFrameSeconds += t.mSeconds;
    t.mFrameCpu += cpu;
    t.mFrameDraws += t.mDraws;
    t.mDraws = t.mCounted = t.mVertices = 0;
    t.mUploads = mUploads, t.mRechecks = mRechecks, t.mCompiles = mCompiled;
    t.mSeconds = t.mCpu = 0.0;
    if (!display) return;
    OSReport("gx: frame %u: %u passes, %u draws, %.2f ms, %.2f ms CPU\n", t.mFrame, t.mPass, t.mFrameDraws,
             t.mFrameSeconds * 1e3, t.mFrameCpu * 1e3);
    ++t.mFrame;
    t.mPass = t.mFrameDraws = 0;
    t.mFrameSeconds = t.mFrameCpu = 0.0;
}

GxGlExecutor::GxGlExecutor(GxGlContext& context) : mImpl(std::make_unique<Impl>(context)) {}

GxGlExecutor::~GxGlExecutor() {
    if (mImpl->mReady) mImpl->Destroy();
}

bool GxGlExecutor::Init(u32 efbWidth, u32 efbHeight, char* error, u32 errorSize) {
    return mImpl->Init(efbWidth, efbHeight, error, errorSize);
}

void GxGlExecutor::Reset(u32 efbWidth, u32 efbHeight) {
    Impl& m = *mImpl;
    GxStateReset(m.mState, efbWidth < m.mEfbWidth ? efbWidth : m.mEfbWidth, efbHeight < m.mEfbHeight ? efbHeight : m.mEfbHeight);
    ++m.mGen, ++m.mFixedGen, ++m.mShapeGen, ++m.mMtxGen;
    for (auto& b : m.mBound) b.mTexture = nullptr, b.mCopy = nullptr;
    m.OnInvalidateTextures(nullptr, 0);
}

void GxGlExecutor::Execute(const u8* stream, u32 size) {
    Impl& m = *mImpl;
    if (!m.mReady || !m.mContext.MakeCurrent()) return;
    if (m.mTrace.mOn) m.mTrace.mMark = TraceNow(), m.mTrace.mCpuMark = TraceNow(CLOCK_PROCESS_CPUTIME_ID);
    glBindFramebuffer(GL_FRAMEBUFFER, m.mFbo);
    glBindVertexArray(m.mVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.mVbo);
    if (m.mDrawing) {
        m.RunHeldClears();
        GxRunStream(m.mState, stream, size, m);
    } else {
        // Passed over, the stream tells of no state change: whatever it set
        // is taken as changed, and the next draw sets up GL from it in full.
        GxRunStream(m.mState, stream, size, m, GxDrawPass::kPassOver);
        ++m.mGen, ++m.mFixedGen, ++m.mShapeGen, ++m.mMtxGen;
    }
    if (m.mTrace.mOn) {
        m.mTrace.mSeconds += TraceNow() - m.mTrace.mMark;
        m.mTrace.mCpu += TraceNow(CLOCK_PROCESS_CPUTIME_ID) - m.mTrace.mCpuMark;
    }
}

void GxGlExecutor::SetTracePasses(bool on) {
    Impl& m = *mImpl;
    m.mTrace = Impl::PassTrace{};
    m.mTrace.mOn = on;
    m.mTrace.mUploads = m.mUploads, m.mTrace.mRechecks = m.mRechecks, m.mTrace.mCompiles = m.mCompiled;
}

void GxGlExecutor::SetDrawing(bool on) { mImpl->mDrawing = on; }

void GxGlExecutor::SetFlatConstants(bool on) {
    mImpl->mFlatConstants = on;
    mImpl->mKeyGen = 0; // the next draw's set-up is looked up again
}

bool GxGlExecutor::FlatConstants() const { return mImpl->mFlatConstants; }

u16 GxGlExecutor::DrawSyncToken() const { return mImpl->mState.mDrawSync; }

void GxGlExecutor::PixMetrics(u32& topIn, u32& topOut) {
    topIn = static_cast<u32>(mImpl->mPixIn);
    topOut = static_cast<u32>(mImpl->mPixOut);
    // Counting costs each draw a second pass and a wait for the GPU: it runs
    // from a clear to the read of what it counted. A read again before the
    // next clear answers the same counts.
    mImpl->mCounting = false;
}

void GxGlExecutor::ClearEfb(GXColor color, u32 depth) {
    Impl& m = *mImpl;
    if (!m.mReady || !m.mContext.MakeCurrent()) return;
    m.RunHeldClears();
    glBindFramebuffer(GL_FRAMEBUFFER, m.mFbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClearDepth((depth & 0xFFFFFF) / 16777215.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++m.mFixedGen; // masks and scissor are set again before the next draw
}

void GxGlExecutor::ReadColor(u32 x, u32 y, u32 width, u32 height, u8* rgba) {
    Impl& m = *mImpl;
    if (!m.mReady || !m.mContext.MakeCurrent()) return;
    m.RunHeldClears();
    glBindFramebuffer(GL_FRAMEBUFFER, m.mFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (u32 row = 0; row < height; ++row)
        glReadPixels(x, m.mEfbHeight - 1 - (y + row), width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba + size_t(row) * width * 4);
}

void GxGlExecutor::ReadDepth(u32 x, u32 y, u32 width, u32 height, u32* depth) {
    Impl& m = *mImpl;
    if (!m.mReady || !m.mContext.MakeCurrent()) return;
    m.RunHeldClears();
    glBindFramebuffer(GL_FRAMEBUFFER, m.mFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (u32 row = 0; row < height; ++row) {
        u32* out = depth + size_t(row) * width;
        glReadPixels(x, m.mEfbHeight - 1 - (y + row), width, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, out);
        for (u32 i = 0; i < width; ++i) out[i] >>= 8; // 32-bit normalised to 24 bits
    }
}

void GxGlExecutor::ForgetGlState() {
    Impl& m = *mImpl;
    ++m.mFixedGen;
    for (auto& b : m.mBound) b.mTexture = nullptr, b.mCopy = nullptr;
}

u32 GxGlExecutor::ProgramsCompiled() const { return mImpl->mCompiled; }
u32 GxGlExecutor::TexturesUploaded() const { return mImpl->mUploads; }
u32 GxGlExecutor::TexturesChecked() const { return mImpl->mRechecks; }
u32 GxGlExecutor::Refusals() const { return mImpl->mRefusals; }
u32 GxGlExecutor::EfbFramebuffer() const { return mImpl->mFbo; }
u32 GxGlExecutor::EfbColorTexture() const { return mImpl->mColor; }

u32 GxGlExecutor::CopyTexture(const void* dest, u32* width, u32* height) const {
    CopyTarget* c = mImpl->FindCopy(dest);
    if (!c) return 0;
    if (c->mPending && mImpl->mContext.MakeCurrent()) mImpl->Resolve(*c);
    if (width) *width = c->mWidth;
    if (height) *height = c->mHeight;
    return c->mName;
}

bool GxGlExecutor::ReadCopy(const void* dest, u32 width, u32 height, u8* rgba) {
    Impl& m = *mImpl;
    CopyTarget* c = m.FindCopy(dest);
    if (!c || c->mWidth != width || c->mHeight != height || !m.mContext.MakeCurrent()) return false;
    m.Resolve(*c);
    glBindFramebuffer(GL_FRAMEBUFFER, m.mCopyFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c->mName, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba); // row 0 is line 0
    glBindFramebuffer(GL_FRAMEBUFFER, m.mFbo);
    // The texels as a draw samples them: a read takes no swizzle.
    if (c->mRead == CopyRead::kRed) {
        for (size_t i = 0; i < size_t(width) * height; ++i) rgba[4 * i + 1] = rgba[4 * i + 2] = rgba[4 * i + 3] = rgba[4 * i];
    } else if (c->mRead == CopyRead::kOpaque) {
        for (size_t i = 0; i < size_t(width) * height; ++i) rgba[4 * i + 3] = 255;
    }
    return true;
}
