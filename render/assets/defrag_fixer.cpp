// Moved ranges and the translation of stale pointers.
#include "render/assets/defrag_fixer.h"

DefragFixer gDefragFixer;

bool DefragFixer::Add(const void* startPointer, uint32_t size, intptr_t delta) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(startPointer);
    const uintptr_t end = start + size;
    if (mCount > 0 && mRanges[mCount - 1].mDelta == delta) {
        mRanges[mCount - 1].mEnd = end;
    } else {
        // A full record cannot take a range with a new delta: the caller
        // learns it, rather than pointers into the block staying old unseen.
        if (mCount == kMaxRanges) return false;
        if (mCount == 0) mLowest = start, mHighest = end;
        mRanges[mCount++] = Range{start, end, delta};
    }
    if (start < mLowest) mLowest = start;
    if (end > mHighest) mHighest = end;
    return true;
}

void* DefragFixer::Fix(void* pointer) const {
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    if (mCount == 0 || p < mLowest || p >= mHighest) return pointer;
    for (int i = 0; i < mCount; ++i) {
        const Range& r = mRanges[i];
        if (r.mStart <= p && p < r.mEnd) return reinterpret_cast<void*>(p + r.mDelta);
    }
    return pointer;
}
