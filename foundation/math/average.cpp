// Running averages over a sample count and over a time window.
#include "foundation/math/average.h"

#include "foundation/memory/fast_mem.h"

namespace {

// Clamping comes before the narrowing to 8 bits: 300 becomes 255, where a bare cast would wrap it
// to 44.
int ClampCapacity(int n) {
    if (n < 0) return 0;
    if (n > AverageBase::kMaxCapacity) return AverageBase::kMaxCapacity;
    return n;
}

} // namespace

AverageBase::AverageBase(int elementSize, int capacity)
    : mElementSize(static_cast<u8>(elementSize)), mCapacity(static_cast<u8>(ClampCapacity(capacity))), mCount(0),
      mPosition(0) {}

Average::Average() : AverageBase(sizeof(float), 0), mSum(0.0f), mAverage(0.0f), mData(mInline), mInline{} {}

Average::Average(int n) : Average() { Init(n); }

Average::~Average() { FreeData(); }

// The size handed back is computed from mCapacity, so this must run before the capacity changes.
// Pointing mData back at mInline makes a repeated call do nothing.
void Average::FreeData() {
    if (mData && mData != mInline) gFastMem.Free(mData, mCapacity * sizeof(float), "Average::pData");
    mData = mInline;
}

void Average::Init(int n) {
    FreeData();
    // The stored capacity is 8 bits wide: the array is sized from the stored value.
    mCapacity = static_cast<u8>(ClampCapacity(n));
    if (mCapacity > kInlineCapacity) {
        mData = static_cast<float*>(gFastMem.Alloc(mCapacity * sizeof(float), "Average::pData"));
    }
    for (int i = 0; i < mCapacity; ++i) mData[i] = 0.0f;
}

void Average::Record(float x) {
    // This also keeps the division below from seeing a count of 0.
    if (mCapacity == 0) return; // nowhere to keep a sample
    if (mCount < mCapacity) ++mCount;
    // The slot's old value leaves the sum as the new one enters; slots not yet written hold the 0
    // from Init. With capacity 3, samples 1, 2, 3 sum to 6; a fourth sample 4 replaces the 1,
    // giving 9 and average 3.
    mSum = mSum + x - mData[mPosition];
    mData[mPosition] = x;
    mAverage = mSum / static_cast<float>(mCount);
    if (++mPosition >= mCapacity) mPosition = 0;
}

void Average::Reset(float x) {
    for (int i = 0; i < mCapacity; ++i) mData[i] = x;
    mCount = 0;
    mSum = x * static_cast<float>(mCapacity);
}

// Later samples blend in gradually because the count is already full: with capacity 4, Flush(2)
// then Record(6) gives sum 12 and average 3.
void Average::Flush(float x) {
    for (int i = 0; i < mCapacity; ++i) mData[i] = x;
    mCount = mCapacity;
    mAverage = x;
    mSum = x * static_cast<float>(mCapacity);
}

// Summing the slots afresh drops the rounding error that the incremental updates in Record build
// up.
void Average::Recalculate() {
    float sum = 0.0f;
    for (int i = 0; i < mCapacity; ++i) sum += mData[i];
    mSum = sum;
    mAverage = sum / static_cast<float>(mCount > 1 ? mCount : 1);
}

float Average::GetLastRecordedValue() const {
    if (mCount == 0) return 0.0f;
    // mPosition is the next write slot, so the newest sample is one behind it, wrapping from 0 to
    // the last slot.
    const int last = mPosition == 0 ? mCapacity - 1 : mPosition - 1;
    return mData[last];
}

void* Average::operator new(size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "Average"); }
// The destructor is virtual, so size is that of the object's real class and matches what operator
// new requested.
void Average::operator delete(void* p, size_t size) { gFastMem.Free(p, static_cast<unsigned>(size), "Average"); }

AverageWindow::AverageWindow(float window, float rate)
    : Average(), mWindow(window), mOldest(0), mTimeData(nullptr), mTimeDataSize(0) {
    const float slots = window * rate + 0.5f;
    int n = 0;
    // The range is tested as a float, before the conversion to int could overflow; a NaN product
    // fails the first test and leaves capacity 0.
    if (slots >= 1.0f) n = slots >= static_cast<float>(kMaxCapacity) ? kMaxCapacity : static_cast<int>(slots);
    Init(n);
    mTimeDataSize = mCapacity * static_cast<int>(sizeof(float));
    if (mTimeDataSize > 0) {
        mTimeData = static_cast<float*>(gFastMem.Alloc(static_cast<unsigned>(mTimeDataSize), "AverageWindow::TimeData"));
    }
    for (int i = 0; i < mCapacity; ++i) mTimeData[i] = 0.0f;
}

AverageWindow::~AverageWindow() {
    if (mTimeData) gFastMem.Free(mTimeData, static_cast<unsigned>(mTimeDataSize), "AverageWindow::TimeData");
}

void AverageWindow::Reset(float x) {
    for (int i = 0; i < mCapacity; ++i) {
        mData[i] = x;
        mTimeData[i] = 0.0f;
    }
    mSum = x * static_cast<float>(mCapacity);
    mAverage = 0.0f;
    mCount = 0;
    mPosition = 0;
    mOldest = 0;
}

void AverageWindow::Record(float x, float time) {
    if (mCapacity == 0) return;
    // A value and time both 0 mark a free slot. Otherwise the ring is overwriting a held sample,
    // so its value leaves the sum and the count stays.
    if (mData[mPosition] == 0.0f && mTimeData[mPosition] == 0.0f) {
        ++mCount;
    } else {
        mSum -= mData[mPosition];
    }
    mSum += x;
    mData[mPosition] = x;
    mTimeData[mPosition] = time;
    // The slot just written normally stops the walk; the bound keeps a negative
    // window (which the written slot cannot stop) from cycling for ever.
    for (int steps = 0; steps < mCapacity && time - mTimeData[mOldest] > mWindow; ++steps) {
        if (mTimeData[mOldest] > 0.0f) {
            // With window 1, values 2, 4, 6 at times 0.5, 1.0, 1.8 sum to 12; the last call
            // expires the 2, leaving sum 10, count 2, average 5.
            mSum -= mData[mOldest];
            mData[mOldest] = 0.0f;
            mTimeData[mOldest] = 0.0f;
            if (mCount > 0) --mCount;
        }
        if (++mOldest >= mCapacity) mOldest = 0;
    }
    mAverage = mCount > 0 ? mSum / static_cast<float>(mCount) : mSum;
    if (++mPosition >= mCapacity) mPosition = 0;
}
