// Moving averages: over the last N samples (Average) and over a time window
// (AverageWindow). Sample arrays above the inline five come from gFastMem.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

class AverageBase {
public:
    static constexpr int kMaxCapacity = 255; // the capacity is an 8-bit field

    AverageBase(int elementSize, int capacity);
    virtual ~AverageBase() = default;
    virtual void Recalculate() = 0;

    int GetCapacity() const { return mCapacity; }
    int GetCount() const { return mCount; }
    int GetPosition() const { return mPosition; }

protected:
    u8 mElementSize; // bytes per sample: 4 for floats
    u8 mCapacity;    // 0 to 255 samples
    u8 mCount;       // samples held
    u8 mPosition;    // next write slot
};

class Average : public AverageBase {
public:
    static constexpr int kInlineCapacity = 5;

    Average();
    explicit Average(int n);
    ~Average() override;
    Average(const Average&) = delete;
    Average& operator=(const Average&) = delete;

    // On a fresh average: sets the capacity (clamped to 0..255) and zeroes the
    // samples. Sum, average, count and position are left as they are.
    void Init(int n);
    // A capacity-0 average ignores samples and keeps its average (0 when fresh).
    void Record(float x);
    void Reset(float x); // samples x, count 0, sum x * capacity; the average is kept
    void Flush(float x); // samples x, count = capacity, average x
    void Recalculate() override;
    float GetLastRecordedValue() const; // 0 when nothing is held

    float GetValue() const { return mAverage; }
    float GetAverage() const { return mAverage; }
    float GetSum() const { return mSum; }
    const float* GetData() const { return mData; }

    // Made with new, an average (or a derived one) lives in gFastMem.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

protected:
    void FreeData();

    float mSum; // updated incrementally; Recalculate rebuilds it
    float mAverage;
    float* mData; // mInline for capacities up to 5, else from gFastMem ("Average::pData")
    float mInline[kInlineCapacity];
};

class AverageWindow : public Average {
public:
    // Capacity = window * rate + 0.5, truncated and clamped to 0..255.
    AverageWindow(float window, float rate);
    ~AverageWindow() override;

    void Reset(float x); // samples x, times 0, sum x * capacity, average 0, count/position/oldest 0
    void Record(float x, float time);

    float GetWindow() const { return mWindow; }
    int GetOldest() const { return mOldest; }

private:
    float mWindow; // seconds
    int mOldest;   // index of the oldest sample
    float* mTimeData; // one time per slot, from gFastMem ("AverageWindow::TimeData"); null for capacity 0
    int mTimeDataSize; // bytes
};
