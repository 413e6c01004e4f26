// Inside the graphics layer: the front end's writer state.
#pragma once
#include "platform/gx/gx_stream.h"

// The front end's shadow of the FIFO and display-list writers.
struct GxWriter {
    GXFifoObj mFifo;
    GxVertexLayout mLayout;
    u8* mList; // non-null while a display list is recorded
    u32 mListSize, mListWrite;
    bool mListOverflow;
    u32 mBeginAt, mBeginExpect; // open GXBegin: where its vertices start, bytes due
    bool mInBegin, mDropping;
    u32 mEfbWidth, mEfbHeight;
};
GxWriter& GxGetWriter();
