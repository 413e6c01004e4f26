// Front-end drawing tests on a headless GL context: the context (made once a
// process, software rasteriser), the front end's 640 x 480 screen space as the
// frame sets it up, and reading the picture back.
#pragma once
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/mtx.h"
#include "render/engine/render_state.h"
#include "render/engine/submission.h"
#include "render/shading/shading_setups.h"
#include "render/assets/texture_plat.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace FEGlTest {

inline constexpr u32 kFifoSize = 512 * 1024;
alignas(32) inline u8 gFifo[kFifoSize];

struct Gl {
    std::unique_ptr<GxEglHeadless> mContext;
    std::unique_ptr<GxGlExecutor> mExecutor;
};

inline Gl* Context() {
    static Gl* sGl = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        Gl* g = new Gl;
        char err[256] = {};
        g->mContext = GxEglHeadless::Create(err, sizeof(err));
        if (!g->mContext) return g;
        g->mExecutor = std::make_unique<GxGlExecutor>(*g->mContext);
        if (!g->mExecutor->Init(640, 528, err, sizeof(err))) {
            g->mExecutor.reset();
            return g;
        }
        GxSetBackend(g->mExecutor.get());
        GXInit(gFifo, kFifoSize);
        return g;
    }();
    return sGl;
}

// The front end's screen space as the frame sets it up: 640 x 480, no depth test.
inline void FrontEndProjection() {
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -16777215.0f);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    eSetZBuffering(false, false);
}

// The picture, rows from the top of the screen.
inline std::vector<u8> Read(Gl* gl) {
    GXFlush();
    std::vector<u8> rgba(640 * 480 * 4);
    gl->mExecutor->ReadColor(0, 0, 640, 480, rgba.data());
    return rgba;
}
inline int Channel(const std::vector<u8>& rgba, int x, int y, int c) {
    return rgba[(size_t(y) * 640 + size_t(x)) * 4 + size_t(c)];
}

} // namespace FEGlTest
