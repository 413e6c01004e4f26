// The record of memory ranges that have just moved (a stream pack's data
// relocated, a car pool compacted), used to translate pointers that still
// hold old addresses. It holds ranges only during one relocation.
#pragma once
#include <cstdint>

class DefragFixer {
public:
    static constexpr int kMaxRanges = 192;

    void Init() { mCount = 0, mLowest = mHighest = 0; }
    // The block [start, start + size) moved by delta bytes. Blocks are added
    // in increasing address order; a block moved by the same delta as the
    // last range extends it (the gap between them included). False, with
    // nothing recorded, when all ranges are taken.
    bool Add(const void* start, uint32_t size, intptr_t delta);
    // The pointer moved with the first range that holds it; unchanged outside every range.
    void* Fix(void* pointer) const;
    template <class T>
    T* Fix(T* pointer) const {
        return static_cast<T*>(Fix(static_cast<void*>(pointer)));
    }
    // Whether Add of a block moved by delta would be recorded.
    bool CanAdd(intptr_t delta) const { return mCount < kMaxRanges || mRanges[mCount - 1].mDelta == delta; }
    int GetNumRanges() const { return mCount; }
    bool IsFull() const { return mCount == kMaxRanges; }

private:
    struct Range {
        uintptr_t mStart, mEnd; // end exclusive
        intptr_t mDelta;
    };
    uintptr_t mLowest = 0, mHighest = 0;
    int mCount = 0;
    Range mRanges[kMaxRanges];
};

extern DefragFixer gDefragFixer;
