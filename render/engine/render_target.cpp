// The render-target table, the copy filters and the cached state setters.
#include "render/engine/render_target.h"

#include "platform/gx/gx.h"
#include "render/engine/display.h"
#include "render/engine/render_internal.h"
#include "render/shading/render_maths.h"

// Holds the table of render targets and sends the chosen one's settings to GX. SetScreenBuffers
// fills the table from the current screen size and so has to run before a target is used;
// eSetCurrentRenderTarget then turns an entry into viewport, scissor, clear colour and copy
// filter. Scissor and pixel format are remembered to skip repeated calls, while viewport, clear
// colour and copy filter are sent each time.
eRenderTarget RenderTargets[kNumRenderTargets];

// One row of seven vertical filter weights per index, as GXSetCopyFilter takes them. Targets refer
// to rows by number, so reordering rows changes their filtering.
const u8 eCopyFilters[kNumCopyFilters][7] = {
    {0, 0, 0, 0, 0, 0, 0},        {8, 8, 10, 12, 10, 8, 8}, {2, 4, 14, 24, 14, 4, 2}, {12, 12, 14, 16, 14, 12, 12},
    {8, 8, 10, 12, 10, 8, 8},     {8, 8, 10, 12, 10, 8, 8}, {63, 0, 0, 0, 0, 0, 63},  {24, 0, 0, 0, 0, 0, 24},
    {6, 6, 8, 10, 8, 6, 6},       {0, 0, 26, 27, 26, 0, 0}, {0, 0, 1, 63, 1, 0, 0},
};

namespace {

eRenderTarget* sCurrentTarget = nullptr;
// -1 means unknown. eSetPixelFormat rejects negative values, so its first valid request cannot
// match and is sent.
int sPixelFormat = -1, sZFormat = -1;
int sScissor[4] = {-1, -1, -1, -1};

// Capture sizes of the buffers the targets are copied into.
constexpr int kReflectionSize = 256, kSpecularSize = 64, kEnvFaceSize = 128;

// The rectangle x, y, w, h becomes the scissor, while vw and vh size the viewport, so a target can
// be cropped without being scaled. Clear colour is black, with only its alpha chosen. ID, flag and
// matrices are left alone.
void Set(int index, const char* name, int active, int x, int y, int w, int h, int vw, int vh, int filter, u8 alpha) {
    eRenderTarget& t = RenderTargets[index];
    t.mName = name;
    t.mActive = active;
    t.mX = x, t.mY = y, t.mWidth = w, t.mHeight = h;
    t.mViewportWidth = vw, t.mViewportHeight = vh;
    t.mCopyFilter = filter;
    t.mClearColour[0] = t.mClearColour[1] = t.mClearColour[2] = 0;
    t.mClearColour[3] = alpha;
}

} // namespace

// Calling it again discards changes made to the table, so it also serves to pick up a new screen
// size.
void SetScreenBuffers() {
    for (int i = 0; i < kNumRenderTargets; ++i) {
        eRenderTarget& t = RenderTargets[i];
        // Clears the entry first, so the defaults below and the later Set calls must follow it.
        // Index 3 gets no Set call and keeps only these defaults.
        t = eRenderTarget{};
        t.mID = i;
        t.mFlag = 1;
        // The three pointers share one identity matrix: point them at another matrix and do not
        // write through them.
        t.mViewProjection = t.mView = t.mProjection = &eMathIdentityMatrix;
    }
    const int w = ScreenWidth, h = ScreenHeight;
    Set(0, "TARGET_FLAYER", 1, 0, 0, w, h, w, h, 1, 255);
    Set(1, "TARGET_PLAYER1", 1, 0, 0, w, h, w, h, 1, 255);
    Set(2, "TARGET_PLAYER2", 0, 0, h / 2, w, h / 2, w, h / 2, 1, 255);
    Set(4, "TARGET_PLAYER1_REFLECTION", 1, 0, 0, kReflectionSize, kReflectionSize, kReflectionSize, kReflectionSize, 5, 0);
    // Without rain in two-player mode the second reflection target has zero size.
    const int r2 = EnableRainIn2P ? kReflectionSize : 0;
    Set(5, "TARGET_PLAYER2_REFLECTION", 0, 0, 0, r2, r2, r2, r2, 1, 0);
    Set(6, "TARGET_PLAYER1_SPECULAR", 1, 0, 0, kSpecularSize, kSpecularSize, kSpecularSize, kSpecularSize, 5, 0);
    Set(7, "TARGET_PLAYER2_SPECULAR", 0, 0, 0, kSpecularSize, kSpecularSize, kSpecularSize, kSpecularSize, 1, 0);
    Set(8, "TARGET_PLAYER1_GLOW", 0, 0, 0, w / 4, h / 4, w / 4, h / 4, 0, 0);
    Set(9, "TARGET_PLAYER2_GLOW", 0, 0, 0, w / 2, h / 2, w / 2, h / 2, 0, 0);
    Set(10, "TARGET_QUADRANT_TOP_LEFT", 0, 0, 0, w / 2, h / 2, w / 2, h / 2, 0, 0);
    Set(11, "TARGET_QUADRANT_TOP_RIGHT", 0, w / 2, 0, w / 2, h / 2, w / 2, h / 2, 0, 0);
    // Faces fill indices 14 to 19. The scissor is 126 by 126 starting at 1, 1, while the viewport
    // keeps the full 128.
    Set(12, "TARGET_QUADRANT_BOTTOM_LEFT", 0, 0, h / 2, w / 2, h / 2, w / 2, h / 2, 0, 0);
    Set(13, "TARGET_QUADRANT_BOTTOM_RIGHT", 0, w / 2, h / 2, w / 2, h / 2, w / 2, h / 2, 0, 0);
    static const char* const kFaces[6] = {"TARGET_ENVMAP0F", "TARGET_ENVMAP0R", "TARGET_ENVMAP0B",
                                          "TARGET_ENVMAP0L", "TARGET_ENVMAP0U", "TARGET_ENVMAP0D"};
    // Inset by a pixel on every side: the faces' edges are filtered from their neighbours.
    for (int f = 0; f < 6; ++f) Set(14 + f, kFaces[f], 1, 1, 1, kEnvFaceSize - 2, kEnvFaceSize - 2, kEnvFaceSize, kEnvFaceSize, 3, 0);
}

eRenderTarget* eGetRenderTarget(int index) {
    if (index < 0 || index >= kNumRenderTargets) return nullptr;
    return &RenderTargets[index];
}

eRenderTarget* eGetCurrentRenderTarget() { return sCurrentTarget; }

// A null target only clears the current one; GX keeps the previous target's settings.
void eSetCurrentRenderTarget(eRenderTarget* target, float offsetX, float offsetY) {
    sCurrentTarget = target;
    if (!target) return;
    const GXRenderModeObj& mode = eGetRenderMode();
    // When rendering fields, the two full-screen targets get half the height, for example 224 for
    // 448, and a jitter chosen by the coming field. The offsets are not applied on this path.
    if (mode.field_rendering && (target->mID == 0 || target->mID == 1)) {
        GXSetViewportJitter(target->mX, target->mY, target->mWidth, target->mHeight * 0.5f, 0.0f, 1.0f,
                            NextField());
    } else {
        GXSetViewport(target->mX + offsetX, target->mY + offsetY, target->mViewportWidth, target->mViewportHeight, 0.0f,
                      1.0f);
    }
    GXFlush();
    // The scissor ignores the offsets, so a shifted viewport is still clipped to the target's own
    // rectangle.
    eSetScissor(target->mX, target->mY, target->mWidth, target->mHeight);
    eSetBackgroundColor(target->mClearColour);
    if (target->mCopyFilter != 0) eSetCopyFilter(target->mCopyFilter, true);
    else eSetCopyFilter(0, false);
}

void eSetCopyFilter(int index, bool enable) {
    // An unknown index falls back to row 0, but enable is passed on as given.
    if (index < 0 || index >= kNumCopyFilters) index = 0;
    const GXRenderModeObj& mode = eGetRenderMode();
    GXSetCopyFilter(mode.aa, mode.sample_pattern, enable ? GX_TRUE : GX_FALSE, eCopyFilters[index]);
}

// The depth clear is the largest 24-bit value, the far end, so that anything drawn next passes a
// less-or-equal test.
void eSetBackgroundColor(const u8 rgba[4]) { GXSetCopyClear(GXColor{rgba[0], rgba[1], rgba[2], rgba[3]}, 0xFFFFFF); }

void eSetPixelFormat(int pixelFormat, int zFormat) {
    static const GXPixelFmt kPixel[3] = {GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16};
    static const GXZFmt16 kZ[4] = {GX_ZC_LINEAR, GX_ZC_NEAR, GX_ZC_MID, GX_ZC_FAR};
    // A pair with either value out of range is ignored as a whole, leaving both the format and the
    // cache unchanged.
    if (pixelFormat < 0 || pixelFormat > 2 || zFormat < 0 || zFormat > 3) return;
    if (pixelFormat == sPixelFormat && zFormat == sZFormat) return;
    sPixelFormat = pixelFormat, sZFormat = zFormat;
    GXSetPixelFmt(kPixel[pixelFormat], kZ[zFormat]);
}

// Coordinates are cast to unsigned for GX, so callers must pass non-negative values.
void eSetScissor(int x, int y, int w, int h) {
    if (sScissor[0] == x && sScissor[1] == y && sScissor[2] == w && sScissor[3] == h) return;
    sScissor[0] = x, sScissor[1] = y, sScissor[2] = w, sScissor[3] = h;
    GXSetScissor(u32(x), u32(y), u32(w), u32(h));
}

// Sends nothing itself; it makes the next eSetPixelFormat and eSetScissor reach GX, as is needed
// after other code has set these directly. The current target is kept.
void eResetStateCache() {
    sPixelFormat = sZFormat = -1;
    for (int& s : sScissor) s = -1;
}
