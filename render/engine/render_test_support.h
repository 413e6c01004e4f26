// The renderer's tests share one engine: started once on the recording back
// end with a presenter that keeps what each retrace showed, and the hooks the
// tests steer (game-flow state, strap screen, movie).
#pragma once
#include <vector>

#include "platform/gx/gx_backend.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/vi.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"

namespace RenderTest {

// Keeps the state ops run, the viewports set and the display copies made.
struct Recorder final : GxBackend, GxStreamSink {
    struct Copy {
        const void* mDest;
        u8 mClear[4];
    };
    GxState mState{};
    std::vector<GxOp> mOps;
    std::vector<std::vector<f32>> mViewports; // left, top, width, height
    std::vector<Copy> mDisplayCopies;

    void Reset(u32 w, u32 h) override { GxStateReset(mState, w, h); }
    void Execute(const u8* stream, u32 size) override { GxRunStream(mState, stream, size, *this); }
    u16 DrawSyncToken() const override { return mState.mDrawSync; }
    void OnDraw(const GxState&, const GxDraw&) override {}
    void OnLoadTlut(u32, const GXTlutObj&) override {}
    void OnInvalidateTextures(const void*, u32) override {}
    void OnRefused(const char*) override {}
    void OnState(GxOp op, const GxState& s) override {
        mOps.push_back(op);
        if (op == GxOp::Viewport) mViewports.push_back({s.mViewport[0], s.mViewport[1], s.mViewport[2], s.mViewport[3]});
    }
    void OnCopy(const GxState& s, const void* dest, bool, bool display) override {
        mOps.push_back(display ? GxOp::CopyDisp : GxOp::CopyTex);
        if (display) mDisplayCopies.push_back({dest, {s.mCopyClear[0], s.mCopyClear[1], s.mCopyClear[2], s.mCopyClear[3]}});
    }
    void Clear() {
        mOps.clear();
        mViewports.clear();
        mDisplayCopies.clear();
    }
};

struct Shown final : ViPresenter {
    std::vector<const void*> mFrames; // what each retrace showed; null while blank
    void Present(const void* xfb, u32, u32, u32) override { mFrames.push_back(xfb); }
};

struct Engine {
    Recorder mRecorder;
    Shown mShown;
    int mState = 6;
    bool mStrap = false;
    // The start-up's retraces and the first three frames, each followed by a retrace.
    std::vector<const void*> mFirstFrames;
    std::vector<int> mFirstFrameCopies; // display copies recorded in each of the first three frames
};

// Set before start-up, which already asks the hooks.
inline Engine* gEngine = nullptr;

inline Engine& Get() {
    static Engine* sEngine = [] {
        Engine* e = new Engine;
        gEngine = e;
        GxSetBackend(&e->mRecorder);
        ViSetPresenter(&e->mShown);
        gRenderHooks.mGameFlowState = [] { return gEngine->mState; };
        gRenderHooks.mStrapScreenUp = [] { return gEngine->mStrap; };
        Render::Init();
        for (int i = 0; i < 3; ++i) {
            e->mRecorder.Clear();
            eDisplayFrame();
            GXFlush();
            int copies = 0;
            for (GxOp op : e->mRecorder.mOps) copies += op == GxOp::CopyDisp;
            e->mFirstFrameCopies.push_back(copies);
            VIWaitForRetrace();
        }
        e->mFirstFrames = e->mShown.mFrames;
        return e;
    }();
    return *sEngine;
}

} // namespace RenderTest
