// The recording back end (tests only: it allocates as it records).
#include "platform/gx/gx_recorder.h"

// Decodes a draw's vertices inside OnDraw, while the layout and arrays it was checked against are
// still in force, since later commands may change them; Reset renews the state and records, Clear
// just the records.
void GxRecorder::Reset(u32 efbWidth, u32 efbHeight) {
    GxStateReset(mState, efbWidth, efbHeight);
    Clear();
}

void GxRecorder::Execute(const u8* stream, u32 size) { GxRunStream(mState, stream, size, *this); }

void GxRecorder::Clear() {
    mOps.clear();
    mDraws.clear();
    mRefusals.clear();
    mInvalidations = 0;
}

void GxRecorder::OnDraw(const GxState& state, const GxDraw& draw) {
    Draw& d = mDraws.emplace_back(Draw{draw.mPrim, draw.mFormat, {}});
    d.mVertices.resize(draw.mCount);
    for (u32 i = 0; i < draw.mCount; ++i) GxDecodeVertex(state, draw, i, d.mVertices[i]);
}
