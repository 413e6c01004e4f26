// The recording back end: runs each flushed stream into a state record and
// keeps the commands, decoded draws and refusals, for tests that need no GL.
#pragma once
#include <string>
#include <vector>

#include "platform/gx/gx_backend.h"
#include "platform/gx/gx_stream.h"

class GxRecorder final : public GxBackend, private GxStreamSink {
  public:
    struct Draw {
        GXPrimitive mPrim;
        u32 mFormat;
        std::vector<GxVertex> mVertices;
    };

    void Reset(u32 efbWidth, u32 efbHeight) override;
    void Execute(const u8* stream, u32 size) override;
    u16 DrawSyncToken() const override { return mState.mDrawSync; }

    const GxState& State() const { return mState; }
    const std::vector<GxOp>& Ops() const { return mOps; }
    const std::vector<Draw>& Draws() const { return mDraws; }
    const std::vector<std::string>& Refusals() const { return mRefusals; }
    u32 TextureInvalidations() const { return mInvalidations; }
    // Forgets what was recorded; the state stays.
    void Clear();

  private:
    void OnDraw(const GxState& state, const GxDraw& draw) override;
    void OnLoadTlut(u32, const GXTlutObj&) override {}
    void OnInvalidateTextures(const void*, u32) override { ++mInvalidations; }
    void OnState(GxOp op, const GxState&) override { mOps.push_back(op); }
    void OnRefused(const char* what) override { mRefusals.emplace_back(what); }

    GxState mState{};
    std::vector<GxOp> mOps;
    std::vector<Draw> mDraws;
    std::vector<std::string> mRefusals;
    u32 mInvalidations = 0;
};
