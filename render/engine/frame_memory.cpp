// The double-buffered frame scratch allocator.
#include "render/engine/frame_memory.h"

#include "foundation/memory/heap.h"
#include "render/engine/display.h"

namespace {

// Hands out frame scratch by moving a position through one of two buffers. MakeCurrent points the
// start, position and end at a buffer, eFrameMalloc advances the position, and the end-of-frame
// swap records the usage and rewinds the other buffer. Buffers must be allocated first; until then
// every request fails and is counted.
unsigned FrameMemoryTotalBufferSize = 0;
char* FrameMemoryBuffer[2] = {nullptr, nullptr}; // owned: from bMalloc, freed by eFreeFrameMallocBuffers
unsigned FrameMemoryBufferSize = 0;
int sCurrent = 0;
char* CurrentBufferStart = nullptr;
char* CurrentBufferPos = nullptr;
char* CurrentBufferEnd = nullptr;
FrameMallocStats sStats{};

void MakeCurrent(int index) {
    sCurrent = index;
    CurrentBufferStart = CurrentBufferPos = FrameMemoryBuffer[index];
    CurrentBufferEnd = CurrentBufferStart ? CurrentBufferStart + FrameMemoryBufferSize : nullptr;
}

} // namespace

unsigned eGetDesiredFrameMallocBufferSize(bool) { return 1536000; }

void eAllocateFrameMallocBuffers(unsigned totalSize, int allocFlags) {
    eFreeFrameMallocBuffers();
    FrameMemoryTotalBufferSize = totalSize;
    // A total of 1,536,000 gives two buffers of 768,000 bytes.
    FrameMemoryBufferSize = (totalSize / 2) & ~15u;
    FrameMemoryBuffer[0] = static_cast<char*>(bMalloc(int(FrameMemoryBufferSize), allocFlags));
    FrameMemoryBuffer[1] = static_cast<char*>(bMalloc(int(FrameMemoryBufferSize), allocFlags));
    // If just one allocation succeeded its pointer is kept, so eFreeFrameMallocBuffers can still
    // release it.
    if (!FrameMemoryBuffer[0] || !FrameMemoryBuffer[1]) FrameMemoryBufferSize = 0; // nothing fits: every request fails
    MakeCurrent(0);
    sStats.mAllocNum = 0;
}

void eFreeFrameMallocBuffers() {
    if (FrameMemoryBuffer[0] || FrameMemoryBuffer[1]) eWaitUntilRenderingDone();
    bFree(FrameMemoryBuffer[0]);
    bFree(FrameMemoryBuffer[1]);
    FrameMemoryBuffer[0] = FrameMemoryBuffer[1] = nullptr;
    FrameMemoryTotalBufferSize = FrameMemoryBufferSize = 0;
    MakeCurrent(0);
    sStats = FrameMallocStats{};
}

unsigned eGetCurrentFrameMallocBufferSize() { return FrameMemoryTotalBufferSize; }

void* eFrameMalloc(unsigned size) {
    const unsigned rounded = (size + 15u) & ~15u;
    // A size near the top of the range wraps when rounded and fails rounded >= size. The last
    // comparison is strict: with 32 bytes left, a request for 20 rounds to 32 and is refused.
    if (CurrentBufferPos && rounded >= size && rounded < unsigned(CurrentBufferEnd - CurrentBufferPos)) {
        void* p = CurrentBufferPos;
        CurrentBufferPos += rounded;
        ++sStats.mAllocNum;
        return p;
    }
    sStats.mFailed = true;
    sStats.mFailAmount += size;
    return nullptr;
}

bMatrix4* eFrameMallocMatrix(int count) {
    // Bounds the count so that the byte size cannot wrap to a small block.
    if (count <= 0 || count > int(0x7FFFFFFF / sizeof(bMatrix4))) return nullptr;
    return static_cast<bMatrix4*>(eFrameMalloc(unsigned(count) * sizeof(bMatrix4)));
}

void eSwapFrameMallocBuffers() {
    if (sStats.mFailAmount > sStats.mMaxFailAmount) sStats.mMaxFailAmount = sStats.mFailAmount;
    // Measured before MakeCurrent, which moves both pointers to the other buffer.
    const unsigned used = unsigned(CurrentBufferPos - CurrentBufferStart);
    if (used > sStats.mLargestUse) sStats.mLargestUse = used;
    sStats.mAmountUsed[1] = sStats.mAmountUsed[0];
    sStats.mAmountUsed[0] = used;
    MakeCurrent(sCurrent ^ 1);
    sStats.mAllocNum = 0;
    sStats.mFailed = false;
    sStats.mFailAmount = 0;
    ++sStats.mSwapCount;
}

const FrameMallocStats& eGetFrameMallocStats() { return sStats; }
