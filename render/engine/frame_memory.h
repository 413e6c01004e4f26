// Frame scratch memory: two equal buffers used in turn, one a frame, so that
// what a frame hands out (matrices, display lists, vertex data the graphics
// processor reads) stays valid through the next frame and is never freed.
#pragma once
#include "foundation/math/bvector.h"

unsigned eGetDesiredFrameMallocBufferSize(bool splitScreen); // 1,536,000; the argument is ignored
// Two buffers of half the total rounded down to 16 bytes, from the pooled heap with allocFlags.
void eAllocateFrameMallocBuffers(unsigned totalSize, int allocFlags);
// Waits until the graphics processor is done, then frees both.
void eFreeFrameMallocBuffers();
unsigned eGetCurrentFrameMallocBufferSize(); // the total last allocated, 0 when freed
// Size rounded up to 16; null (counted) when the block would reach the buffer's end.
void* eFrameMalloc(unsigned size);
bMatrix4* eFrameMallocMatrix(int count);
// At the end of each frame: the other buffer becomes current.
void eSwapFrameMallocBuffers();
inline void eSwapDynamicFrameMemory() {}

struct FrameMallocStats {
    unsigned mAllocNum;           // allocations this frame
    unsigned mAmountUsed[2];      // bytes used in each of the last two frames
    unsigned mLargestUse;
    bool mFailed;                 // this frame
    unsigned mFailAmount;         // this frame
    unsigned mMaxFailAmount;      // over the run
    unsigned mSwapCount;
};
const FrameMallocStats& eGetFrameMallocStats();
