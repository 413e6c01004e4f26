// GLSL for one shading set-up. The texture environment runs in integers as
// the hardware does: 8-bit inputs a, b, c, signed 11-bit d and registers,
// lerp with c in 0..256, bias, scale and clamp per stage.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gx/gx_gl_internal.h"

namespace {

// Builds a byte-comparable key from the graphics state, then writes a vertex and a fragment shader
// as GLSL text from that key alone. Both writers replace the contents of their output string and
// must be given the same key, because the outputs of one match the inputs of the other by name.
// The kFlats table ties them together: it drives the declarations, the copies in the vertex shader
// and the count of varying components. In the fragment shader, small helpers supply expressions
// that refer to locals such as prev, tex, ras, kc and ka, so those names must stay in step with
// the code that declares them.
void Add(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string& out, const char* fmt, ...) {
    // One call can add at most 511 characters; vsnprintf cuts anything longer without an error.
    // The long fixed blocks are therefore appended with += instead, which also leaves percent
    // signs alone.
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    out += buf;
}

const char kChannels[] = "rgba";

// The swizzle of swap table t, e.g. ".rgba".
void Swizzle(const GxProgramKey& k, u32 t, char out[6]) {
    out[0] = '.';
    // Both masks keep the lookups inside their tables whatever the key holds. Five characters and
    // the terminator fill the six bytes of out exactly.
    for (int i = 0; i < 4; ++i) out[1 + i] = kChannels[k.mSwapTable[t & 3][i] & 3];
    out[5] = '\0';
}

// Eighths of 255 rounded to the nearest integer, for example 255 * 5/8 = 159.4, giving 159.
constexpr int kFractions[8] = {255, 223, 191, 159, 128, 96, 64, 32}; // 1, 7/8 .. 1/8

// Selectors below 8 give a fraction, 8 to 15 a whole konst colour, and from 0x10 up one channel
// spread over all three. For example 0x16 has low bits 2 and (0x16 - 0x10) >> 2 = 1, so it gives
// ivec3(vKonst2.g). A selector must not pass 0x1F, the last one that maps to a letter of
// kChannels.
void KonstColor(u32 sel, char* out, size_t n) {
    if (sel < 8) std::snprintf(out, n, "ivec3(%d)", kFractions[sel]);
    else if (sel < 0x10) std::snprintf(out, n, "vKonst%u.rgb", sel & 3);
    else std::snprintf(out, n, "ivec3(vKonst%u.%c)", sel & 3, kChannels[(sel - 0x10) >> 2]);
}
// Same ranges as KonstColor, but the result is a scalar int expression, since ka is an int.
void KonstAlpha(u32 sel, char* out, size_t n) {
    if (sel < 8) std::snprintf(out, n, "%d", kFractions[sel]);
    else if (sel < 0x10) std::snprintf(out, n, "vKonst%u.a", sel & 3);
    else std::snprintf(out, n, "vKonst%u.%c", sel & 3, kChannels[(sel - 0x10) >> 2]);
}

// Indexed by a stage's output register; the order matches the registers in ColorArg and AlphaArg,
// and vReg0 to vReg3 are loaded into them in this order.
const char* kRegNames[4] = {"prev", "r0", "r1", "r2"};

const char* ColorArg(u32 a) {
    static const char* const names[16] = {"prev.rgb", "prev.aaa", "r0.rgb",   "r0.aaa",   "r1.rgb",  "r1.aaa",
                                          "r2.rgb",   "r2.aaa",   "tex.rgb",  "tex.aaa",  "ras.rgb", "ras.aaa",
                                          "ivec3(255)", "ivec3(128)", "kc", "ivec3(0)"};
    return names[a & 15];
}
const char* AlphaArg(u32 a) {
    static const char* const names[8] = {"prev.a", "r0.a", "r1.a", "r2.a", "tex.a", "ras.a", "ka", "0"};
    return names[a & 7];
}

// Returns a printf format, not finished GLSL: the caller fills in the name of the reference value.
// "false" and "true" have no placeholder, so the extra argument is ignored there. The tested value
// must be an int called a.
const char* Compare(u32 func) {
    static const char* const ops[8] = {"false", "a < %s", "a == %s", "a <= %s", "a > %s", "a != %s", "a >= %s", "true"};
    return ops[func & 7];
}

// One stage's colour or alpha equation into its output register.
void Equation(std::string& out, bool color, const u8* in, u32 op, u32 bias, u32 scale, u32 clamp, u32 reg) {
    // The same text serves both equations: only the type, the argument names and the written
    // components differ.
    const char* t = color ? "ivec3" : "int";
    auto arg = [&](u32 i) { return color ? ColorArg(in[i]) : AlphaArg(in[i]); };
    // Only a register may hold a value past 0..255 (a stage that does not
    // clamp, or a register loaded so); texels, colours and konsts are 8-bit.
    auto mask = [&](u32 i) { return (color ? (in[i] & 15) < GX_CC_TEXC : (in[i] & 7) < GX_CA_TEXA) ? " & 255" : ""; };
    // Masking wraps rather than clamps: a register holding 256 is read as 0 and one holding -1 as
    // 255. d is left unmasked so that it keeps its sign and full range. The braces keep a, b, c, d
    // and v from clashing with those of the next equation.
    Add(out, "    { %s a = (%s)%s; %s b = (%s)%s; %s c = (%s)%s; %s d = %s;\n", t, arg(0), mask(0), t, arg(1), mask(1), t,
        arg(2), mask(2), t, arg(3));
    // Adding c >> 7 stretches 255 to 256, so a full c selects b exactly: with a = 0 and b = c =
    // 255, (255 * 256 + 128) >> 8 is 255. The 128 rounds to nearest. The bias goes in before the
    // scale, so it is scaled too.
    Add(out, "      c += c >> 7; %s v = d %c ((a * (256 - c) + b * c + 128) >> 8)%s;\n", t, op == 1 ? '-' : '+',
        bias == 1 ? " + 128" : bias == 2 ? " - 128" : "");
    // The shift right is arithmetic, so a negative value halves downwards: -3 becomes -2.
    static const char* const scales[4] = {"", " v = v * 2;", " v = v * 4;", " v = v >> 1;"};
    Add(out, "     %s v = clamp(v, %s, %s); %s.%s = v; }\n", scales[scale & 3], clamp ? "0" : "-1024", clamp ? "255" : "1023",
        kRegNames[reg & 3], color ? "rgb" : "a");
}

// The set-up's constants (registers, konst colours, texture sizes, offset
// matrices, alpha references, z bias) reach the fragment shader as flat
// outputs of the vertex shader rather than as its own uniforms: the software
// rasteriser fetches each uniform a fragment shader reads lane by lane for
// every eight pixels, where a flat input is set up once a triangle and
// arrives bit for bit. What the fragment shader leaves unread the linker
// drops. Where the driver passes too few varying components for all of them,
// the fragment shader reads the uniforms under the same names.
struct Flat {
    const char* mType;
    // Components of one constant, used to add up the varying total; it has to agree with mType.
    u32 mComponents;
    const char* mName;
    const char* mUniform; // printf format of the uniform, given the index
    // With a count of 1 the name carries no index, as in vAlphaRef; otherwise the index is
    // appended, as in vReg0.
    u32 mCount;
};
// Types here must match those in kConstantUniforms, since the vertex shader assigns one to the
// other directly. A new constant needs an entry in both places.
const Flat kFlats[] = {{"ivec4", 4, "vReg", "uRegs[%u]", 4},       {"ivec4", 4, "vKonst", "uKonst[%u]", 4},
                       {"vec2", 2, "vTexSize", "uTexSize[%u]", 8}, {"vec3", 3, "vIndMtx", "uIndMtx[%u]", 6},
                       {"ivec2", 2, "vAlphaRef", "uAlphaRef", 1},  {"int", 1, "vZBias", "uZBias", 1}};
const char kConstantUniforms[] = R"(uniform vec2 uTexSize[8];
uniform ivec4 uRegs[4];
uniform ivec4 uKonst[4];
uniform ivec2 uAlphaRef;
uniform vec3 uIndMtx[6];
uniform int uZBias;
)";

// The name of the i-th of f's constants.
void FlatName(const Flat& f, u32 i, char* out, size_t n) {
    if (f.mCount == 1) std::snprintf(out, n, "%s", f.mName);
    else std::snprintf(out, n, "%s%u", f.mName, i);
}

// Declares the constants as flat `dir` ("out" or "in"), or, for a fragment
// shader given no flat constants, names the uniforms.
void DeclareFlats(std::string& out, const char* dir, bool flat) {
    // In flat mode the uniforms are not declared here, because the vertex shader adds them itself
    // before this call and the fragment shader does not need them.
    if (!flat) out += kConstantUniforms;
    for (const Flat& f : kFlats) {
        for (u32 i = 0; i < f.mCount; ++i) {
            char name[24], from[24];
            FlatName(f, i, name, sizeof(name));
            // For a uniform that is not an array the format has no placeholder and the index is
            // ignored.
            std::snprintf(from, sizeof(from), f.mUniform, i);
            // GLSL requires integer fragment inputs to be flat. In the other mode a line such as
            // "#define vReg0 uRegs[0]" lets the rest of the fragment shader use the same names.
            if (flat) Add(out, "flat %s %s %s;\n", dir, f.mType, name);
            else Add(out, "#define %s %s\n", name, from);
        }
    }
}

} // namespace

void GxBuildProgramKey(const GxState& s, GxProgramKey& k) {
    // Clearing comes first so that unused stages, generators and channels hold the same bytes in
    // every key; leftovers would make equal set-ups compare as different.
    std::memset(&k, 0, sizeof(k));
    // The counts are copied as they stand and bound the loops below, so they must fit the key's
    // arrays: 16 stages, 4 indirect stages and 8 generators.
    k.mNumStages = s.mNumTevStages;
    k.mNumIndStages = s.mNumIndStages;
    k.mNumTexGens = s.mNumTexGens;
    k.mNumChans = s.mNumChans;
    for (u32 i = 0; i < k.mNumStages; ++i) {
        const GxTevStage& t = s.mTev[i];
        GxProgramKey::Stage& o = k.mStages[i];
        std::memcpy(o.mColorIn, t.mColorIn, 4);
        std::memcpy(o.mAlphaIn, t.mAlphaIn, 4);
        o.mColorOp = t.mColorOp, o.mColorBias = t.mColorBias, o.mColorScale = t.mColorScale;
        // Flags are reduced to 0 or 1 so that two different non-zero values do not give two keys
        // for the same program.
        o.mColorClamp = t.mColorClamp ? 1 : 0, o.mColorOut = t.mColorOut;
        o.mAlphaOp = t.mAlphaOp, o.mAlphaBias = t.mAlphaBias, o.mAlphaScale = t.mAlphaScale;
        o.mAlphaClamp = t.mAlphaClamp ? 1 : 0, o.mAlphaOut = t.mAlphaOut;
        o.mKColorSel = t.mKColorSel, o.mKAlphaSel = t.mKAlphaSel;
        o.mRasSwap = t.mRasSwap, o.mTexSwap = t.mTexSwap;
        o.mTexCoord = t.mTexCoord < GX_MAX_TEXCOORD ? t.mTexCoord : 0xFF;
        o.mTexMap = t.mTexMap < GX_MAX_TEXMAP ? t.mTexMap : 0xFF;
        o.mChannel = t.mChannel;
        // Indirect settings enter the key only where they can change the sampled coordinate: the
        // indirect stage must be active, a matrix or wrap must be chosen, and the stage must have
        // a texture map. Otherwise the fields stay zero and stale settings cause no extra
        // programs.
        const bool indirect = t.mIndStage < s.mNumIndStages &&
                              (t.mIndMtx != GX_ITM_OFF || t.mIndWrapS != GX_ITW_OFF || t.mIndWrapT != GX_ITW_OFF);
        if (indirect && o.mTexMap != 0xFF) {
            o.mIndStage = t.mIndStage, o.mIndMtx = t.mIndMtx, o.mIndWrapS = t.mIndWrapS, o.mIndWrapT = t.mIndWrapT;
            o.mIndAddPrev = t.mIndAddPrev ? 1 : 0;
            o.mIndBias = t.mIndBias & 7;
        }
    }
    for (u32 i = 0; i < k.mNumIndStages; ++i) {
        // These fall back to 0 rather than 0xFF because the fragment shader writes them straight
        // into array indices.
        k.mIndCoord[i] = s.mIndCoord[i] < GX_MAX_TEXCOORD ? s.mIndCoord[i] : 0;
        k.mIndMap[i] = s.mIndMap[i] < GX_MAX_TEXMAP ? s.mIndMap[i] : 0;
    }
    for (u32 i = 0; i < k.mNumTexGens; ++i) {
        const GxTexGen& g = s.mTexGen[i];
        // Only whether a post matrix applies is part of the key; its values are a uniform.
        k.mTexGens[i] = GxProgramKey::TexGen{g.mType, g.mSrc, static_cast<u8>(g.mNormalize ? 1 : 0),
                                             static_cast<u8>(g.mPostMtx != GX_PTIDENTITY ? 1 : 0)};
    }
    for (u32 c = 0; c < 4; ++c) {
        // Entries 0 and 1 hold the colour half of the two channels, 2 and 3 the alpha half, so c &
        // 1 is the channel number. With one channel, entries 0 and 2 are copied and 1 and 3 stay
        // zero.
        if ((c & 1) < k.mNumChans) k.mChans[c] = s.mChan[c];
    }
    std::memcpy(k.mSwapTable, s.mSwapTable, sizeof(k.mSwapTable));
    k.mAlphaComp0 = s.mAlphaComp0, k.mAlphaOp = s.mAlphaOp, k.mAlphaComp1 = s.mAlphaComp1;
    k.mZTexOp = s.mZTexOp;
    k.mPixelFmt = s.mPixelFmt;
    k.mFlatConstants = 1;
}

u32 GxMostVaryingComponents() {
    // This gives 8 + 24 = 32, and the constants add 16 + 16 + 16 + 18 + 2 + 1 = 69, for 101 in
    // all.
    u32 n = 2 * 4 + 8 * 3; // the colours and coordinates
    for (const Flat& f : kFlats) n += f.mComponents * f.mCount;
    return n;
}

void GxWriteVertexShader(const GxProgramKey& k, std::string& out) {
    const bool flatConstants = k.mFlatConstants != 0;
    out = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec4 aClr0;
layout(location = 3) in vec4 aClr1;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;
uniform mat4 uPosMtx;
uniform mat3 uNrmMtx;
uniform mat4 uProj;
uniform vec2 uNdcShift;
uniform mat4 uTexMtx[8];
uniform mat4 uPostMtx[8];
uniform vec4 uAmb[2];
uniform vec4 uMat[2];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightColor[8];
uniform vec3 uLightA[8];
uniform vec3 uLightK[8];
out vec4 vColor0;
out vec4 vColor1;
out vec3 vTex[8];
)";
    if (flatConstants) {
        out += kConstantUniforms;
        DeclareFlats(out, "out", true);
    }
    // In Light, attnFn 0 treats the light position as a direction and puts the same cosine in both
    // polynomials; attnFn 1 uses the cone angle above and the distance below; other values leave
    // the attenuation at 1. The test on d avoids dividing by zero when a vertex sits on the light.
    // In main, uNdcShift is multiplied by w because the later divide by w would otherwise shrink
    // the shift with distance.
    out += R"(vec4 Light(int i, int diffFn, int attnFn, vec3 pos, vec3 n) {
    vec3 l = uLightPos[i] - pos;
    float d = length(l);
    vec3 ln = d > 0.0 ? l / d : vec3(0.0, 0.0, 1.0);
    float att = 1.0;
    if (attnFn == 0) {
        ln = normalize(uLightPos[i]);
        float c = dot(n, ln) > 0.0 ? max(dot(n, uLightDir[i]), 0.0) : 0.0;
        att = max(uLightA[i].x + uLightA[i].y * c + uLightA[i].z * c * c, 0.0) /
              (uLightK[i].x + uLightK[i].y * c + uLightK[i].z * c * c);
    } else if (attnFn == 1) {
        float c = max(dot(-ln, uLightDir[i]), 0.0);
        att = max(uLightA[i].x + uLightA[i].y * c + uLightA[i].z * c * c, 0.0) /
              (uLightK[i].x + uLightK[i].y * d + uLightK[i].z * d * d);
    }
    float diff = diffFn == 0 ? 1.0 : diffFn == 1 ? dot(n, ln) : max(dot(n, ln), 0.0);
    return uLightColor[i] * (diff * att);
}
void main() {
    vec4 viewPos = uPosMtx * vec4(aPos, 1.0);
    vec3 n = uNrmMtx * aNrm;
    gl_Position = uProj * viewPos;
    // The clip depth range is -w..0; GL's is -w..w.
    gl_Position.z = 2.0 * gl_Position.z + gl_Position.w;
    gl_Position.xy += uNdcShift * gl_Position.w;
)";
    for (const Flat& f : kFlats) {
        for (u32 i = 0; i < f.mCount && flatConstants; ++i) {
            char name[24], from[24];
            FlatName(f, i, name, sizeof(name));
            std::snprintf(from, sizeof(from), f.mUniform, i);
            Add(out, "    %s = %s;\n", name, from);
        }
    }
    for (u32 c = 0; c < 2; ++c) {
        // An unused colour is still written, as the fragment shader reads both.
        if (c >= k.mNumChans) {
            Add(out, "    vColor%u = vec4(0.0);\n", c);
            continue;
        }
        const GxChannel& rgb = k.mChans[c];
        const GxChannel& alpha = k.mChans[c + 2];
        // Colour and alpha choose their sources separately, so the vector is put together from two
        // halves.
        Add(out, "    {\n        vec4 mat = vec4(%s.rgb, %s.a);\n", rgb.mMatSrc ? (c ? "aClr1" : "aClr0") : (c ? "uMat[1]" : "uMat[0]"),
            alpha.mMatSrc ? (c ? "aClr1" : "aClr0") : (c ? "uMat[1]" : "uMat[0]"));
        // The sum starts from the ambient term and the lights are added to it.
        Add(out, "        vec4 lit = vec4(%s.rgb, %s.a);\n", rgb.mAmbSrc ? (c ? "aClr1" : "aClr0") : (c ? "uAmb[1]" : "uAmb[0]"),
            alpha.mAmbSrc ? (c ? "aClr1" : "aClr0") : (c ? "uAmb[1]" : "uAmb[0]"));
        for (int i = 0; i < 8; ++i) {
            // Bit i of the mask enables light i, so a mask of 5 adds lights 0 and 2. Colour and
            // alpha call Light separately because their functions and masks may differ.
            if (rgb.mEnable && (rgb.mLightMask >> i & 1))
                Add(out, "        lit.rgb += Light(%d, %u, %u, viewPos.xyz, n).rgb;\n", i, rgb.mDiffFn, rgb.mAttnFn);
            if (alpha.mEnable && (alpha.mLightMask >> i & 1))
                Add(out, "        lit.a += Light(%d, %u, %u, viewPos.xyz, n).a;\n", i, alpha.mDiffFn, alpha.mAttnFn);
        }
        // The clamp waits until the whole sum is known, since diffFn 1 lets a light behind the
        // surface subtract. A channel that is not enabled passes its material through unlit.
        Add(out, "        vColor%u = vec4(%s, %s);\n    }\n", c, rgb.mEnable ? "mat.rgb * clamp(lit.rgb, 0.0, 1.0)" : "mat.rgb",
            alpha.mEnable ? "mat.a * clamp(lit.a, 0.0, 1.0)" : "mat.a");
    }
    for (u32 i = 0; i < 8; ++i) {
        if (i >= k.mNumTexGens) {
            // The fragment shader divides by z, so the filler has z = 1.
            Add(out, "    vTex[%u] = vec3(0.0, 0.0, 1.0);\n", i);
            continue;
        }
        const GxProgramKey::TexGen& g = k.mTexGens[i];
        const char* src = g.mSrc == GX_TG_POS ? "vec4(aPos, 1.0)"
                          : g.mSrc == GX_TG_NRM ? "vec4(aNrm, 1.0)"
                          : g.mSrc == GX_TG_TEX1 ? "vec4(aTex1, 1.0, 1.0)"
                                                 : "vec4(aTex0, 1.0, 1.0)";
        // The order matters: a 2x4 generator sets z to 1 before any normalising, and the post
        // matrix works on the result of both.
        Add(out, "    { vec3 t = (uTexMtx[%u] * %s).xyz;%s%s", i, src, g.mType == GX_TG_MTX2x4 ? " t.z = 1.0;" : "",
            g.mNormalize ? " t = normalize(t);" : "");
        if (g.mPost) Add(out, " t = (uPostMtx[%u] * vec4(t, 1.0)).xyz;", i);
        Add(out, " vTex[%u] = t; }\n", i);
    }
    out += "}\n";
}

void GxWriteFragmentShader(const GxProgramKey& k, std::string& out) {
    const bool flatConstants = k.mFlatConstants != 0;
    out = R"(#version 330 core
in vec4 vColor0;
in vec4 vColor1;
in vec3 vTex[8];
uniform sampler2D uTex[8];
)";
    DeclareFlats(out, "in", flatConstants);
    out += R"(out vec4 oColor;
ivec4 Q(vec4 c) { return ivec4(round(clamp(c, 0.0, 1.0) * 255.0)); }
ivec4 T(vec4 c) { return ivec4(round(c * 255.0)); } // a texel of an 8-bit texture is within 0..1
void main() {
    ivec4 prev = vReg0;
    ivec4 r0 = vReg1;
    ivec4 r1 = vReg2;
    ivec4 r2 = vReg3;
    ivec4 ras0 = Q(vColor0);
    ivec4 ras1 = Q(vColor1);
    ivec4 ztex = ivec4(0);
)";
    // Indirect offsets take alpha, blue and green (s, t, u), as the hardware reads them.
    // A coordinate that a stage also samples its texture with is in that
    // texture's texels, and the offset map is read at the same texel position;
    // one that no stage samples with spans the offset map itself.
    for (u32 i = 0; i < k.mNumIndStages; ++i) {
        // Looks for the first stage that samples a texture with this coordinate; its size sets the
        // scale. With a 256-texel texture and a 64-texel offset map, coordinate 0.5 is texel 128
        // and is read at 128 / 64 = 2.0 in the offset map.
        u32 scaleMap = 0xFF;
        for (u32 st = 0; st < k.mNumStages && scaleMap == 0xFF; ++st)
            if (k.mStages[st].mTexCoord == k.mIndCoord[i] && k.mStages[st].mTexMap != 0xFF) scaleMap = k.mStages[st].mTexMap;
        if (scaleMap == 0xFF)
            Add(out, "    vec3 ind%u = vec3(T(texture(uTex[%u], vTex[%u].xy / vTex[%u].z)).abg);\n", i, k.mIndMap[i],
                k.mIndCoord[i], k.mIndCoord[i]);
        else
            Add(out, "    vec3 ind%u = vec3(T(texture(uTex[%u], vTex[%u].xy / vTex[%u].z * vTexSize%u / vTexSize%u)).abg);\n",
                i, k.mIndMap[i], k.mIndCoord[i], k.mIndCoord[i], scaleMap, k.mIndMap[i]);
    }
    // Declared outside the stage blocks because it carries a coordinate, in texels, from one stage
    // to the next.
    out += "    vec2 prevCoord = vec2(0.0);\n";
    for (u32 i = 0; i < k.mNumStages; ++i) {
        const GxProgramKey::Stage& st = k.mStages[i];
        char swap[6], kc[48], ka[48];
        KonstColor(st.mKColorSel, kc, sizeof(kc));
        KonstAlpha(st.mKAlphaSel, ka, sizeof(ka));
        // tex and ras start at zero, which is what the equations read when a stage has no texture
        // or no colour channel.
        Add(out, "    {\n    ivec4 tex = ivec4(0);\n    ivec4 ras = ivec4(0);\n    ivec3 kc = %s;\n    int ka = %s;\n", kc, ka);
        if (st.mTexMap != 0xFF) {
            const u32 m = st.mTexMap;
            if (st.mTexCoord == 0xFF) {
                Add(out, "    vec2 uv = vec2(0.0);\n");
            } else {
                Add(out, "    vec2 uv = vTex[%u].xy / vTex[%u].z;\n", st.mTexCoord, st.mTexCoord);
            }
            if (st.mIndMtx != GX_ITM_OFF || st.mIndWrapS != GX_ITW_OFF || st.mIndWrapT != GX_ITW_OFF) {
                // Wrapping and offsets work in texels, so the coordinate is scaled by the size of
                // the stage's own map and divided by it again at the end.
                Add(out, "    vec2 base = uv * vTexSize%u;\n", m);
                const u8 wraps[2] = {st.mIndWrapS, st.mIndWrapT};
                for (int a = 0; a < 2; ++a) {
                    const char axis = a ? 'y' : 'x';
                    if (wraps[a] == GX_ITW_0) Add(out, "    base.%c = 0.0;\n", axis);
                    else if (wraps[a] >= 1 && wraps[a] <= 5) Add(out, "    base.%c = mod(base.%c, %d.0);\n", axis, axis, 256 >> (wraps[a] - 1));
                }
                // Added after the wrap, so the carried coordinate is not wrapped by this stage.
                if (st.mIndAddPrev) out += "    base += prevCoord;\n";
                if (st.mIndMtx >= GX_ITM_0 && st.mIndMtx <= GX_ITM_2) {
                    const u32 mi = st.mIndMtx - GX_ITM_0;
                    // The bias takes 128 off the chosen components of an 8-bit offset.
                    Add(out, "    { vec3 o = ind%u - vec3(%d.0, %d.0, %d.0);\n", st.mIndStage, st.mIndBias & 1 ? 128 : 0,
                        st.mIndBias & 2 ? 128 : 0, st.mIndBias & 4 ? 128 : 0);
                    // A matrix is stored as two rows, one for x and one for y: matrix 1 uses
                    // vIndMtx2 and vIndMtx3.
                    Add(out, "      base += vec2(dot(vIndMtx%u, o), dot(vIndMtx%u, o)); }\n", 2 * mi, 2 * mi + 1);
                }
                // The hardware samples a whole texel coordinate exactly; float
                // division may land a hair short of it.
                Add(out, "    prevCoord = base;\n    uv = (base + vec2(1.0 / 512.0)) / vTexSize%u;\n", m);
            } else {
                // A stage without indirect settings records its position too, since the next one
                // may add to it.
                Add(out, "    prevCoord = uv * vTexSize%u;\n", m);
            }
            Swizzle(k, st.mTexSwap, swap);
            // ztex keeps the texel before the swizzle, and the last stage that samples a texture
            // decides what the depth code sees.
            Add(out, "    ztex = T(texture(uTex[%u], uv));\n    tex = ztex%s;\n", m, swap);
        }
        if (st.mChannel == GX_COLOR0A0 || st.mChannel == GX_COLOR1A1) {
            Swizzle(k, st.mRasSwap, swap);
            Add(out, "    ras = ras%c%s;\n", st.mChannel == GX_COLOR0A0 ? '0' : '1', swap);
        }
        // Colour must come first: it may read a register's alpha, which the alpha equation can
        // overwrite. Alpha reads no colour component, so it is unaffected by this order.
        Equation(out, true, st.mColorIn, st.mColorOp, st.mColorBias, st.mColorScale, st.mColorClamp, st.mColorOut);
        Equation(out, false, st.mAlphaIn, st.mAlphaOp, st.mAlphaBias, st.mAlphaScale, st.mAlphaClamp, st.mAlphaOut);
        out += "    }\n";
    }
    // The last stage may have run without clamping and left prev anywhere from -1024 to 1023.
    out += "    ivec4 outc = clamp(prev, 0, 255);\n";
    // With both comparisons always true under AND no pixel can fail, so the discard is left out;
    // its presence can stop a driver from testing depth early.
    if (!(k.mAlphaOp == GX_AOP_AND && k.mAlphaComp0 == GX_ALWAYS && k.mAlphaComp1 == GX_ALWAYS)) {
        char c0[32], c1[32];
        std::snprintf(c0, sizeof(c0), Compare(k.mAlphaComp0), "vAlphaRef.x");
        std::snprintf(c1, sizeof(c1), Compare(k.mAlphaComp1), "vAlphaRef.y");
        // On bools, != is exclusive or and == is its inverse.
        static const char* const ops[4] = {"&&", "||", "!=", "=="};
        Add(out, "    { int a = outc.a; bool t0 = %s; bool t1 = %s; if (!(t0 %s t1)) discard; }\n", c0, c1, ops[k.mAlphaOp & 3]);
    }
    if (k.mZTexOp == GX_ZT_ADD || k.mZTexOp == GX_ZT_REPLACE) {
        // The texel's red, green and blue form a 24-bit depth, red highest: 1, 2, 3 gives 65536 +
        // 512 + 3 = 66051, before the bias.
        Add(out, "    { int z = ztex.r * 65536 + ztex.g * 256 + ztex.b + vZBias;\n");
        // The fragment's own depth is brought to the same 24-bit steps, rounded to nearest, before
        // adding. The final clamp catches sums outside the range.
        if (k.mZTexOp == GX_ZT_ADD) out += "      z += int(gl_FragCoord.z * 16777215.0 + 0.5);\n";
        out += "      gl_FragDepth = float(clamp(z, 0, 16777215)) / 16777215.0; }\n";
    }
    // Keeps the top six bits and copies the top two into the gap, so 255 stays 255 and 100 becomes
    // 100 | 1 = 101. This follows the alpha test, which therefore compares the full 8-bit alpha.
    if (k.mPixelFmt == GX_PF_RGBA6_Z24) out += "    outc = (outc >> 2 << 2) | (outc >> 6);\n";
    // Red and blue keep five bits and green six: a red of 100 becomes 96 | 3 = 99. Alpha is left
    // as it is.
    if (k.mPixelFmt == GX_PF_RGB565_Z16)
        out += "    outc.rb = (outc.rb >> 3 << 3) | (outc.rb >> 5);\n    outc.g = (outc.g >> 2 << 2) | (outc.g >> 6);\n";
    out += "    oColor = vec4(outc) / 255.0;\n}\n";
}
