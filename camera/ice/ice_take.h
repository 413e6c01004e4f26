// A take record bound for evaluation: every channel's intervals, the Hermite
// interpolators of the per-key elements and the current value of every
// element at the take's parameter, read by the camera mover and the channel
// handlers after each evaluation.
#pragma once
#include "camera/ice/ice_math.h"
#include "camera/ice/ice_take_format.h"
#include "foundation/memory/heap_object.h"

#include <cstdint>

struct ICEChannel {
    static constexpr uint16_t kNone = 0xFFFF;

    uint16_t mValues = 0;    // V: key values of each per-key element
    uint16_t mIntervals = 0; // K; 0: the channel is empty
    uint16_t mCurrent = kNone;
    uint16_t* mKeyIndices = nullptr; // K − 2 entries inside the record, or null
    uint16_t* mBoundaries = nullptr; // K − 1 entries inside the record, or null

    void Init() { *this = ICEChannel(); }
    // Finds the interval holding t (compared as 16-bit codes), makes it
    // current and writes its bracket; true when the current interval changed.
    bool SetParameter(float t, float* start, float* end);
    unsigned short GetKeyIndex(unsigned short i) const;
    float GetIntervalParameter(unsigned short i) const; // P(i): 0 at i = 0, 1 from K on
    float GetIntervalSize(unsigned short i) const;
    void GetIntervalBracket(unsigned short i, float* start, float* end) const;
    // direction 0: towards the previous interval, 1: towards the next.
    bool IsHardCut(unsigned short i, int direction) const;
};

class ICETake : public bHeapObject {
public:
    ICETake();
    ~ICETake();
    ICETake(const ICETake&) = delete;
    ICETake& operator=(const ICETake&) = delete;

    void FreeEditBuffer();
    // Binds a record (null: unbinds). A sub-take replaces every channel but ASSEMBLY.
    void SetDataPointers(ICETakeData* data, bool subTake);
    void SetData(ICETakeData* data, float t);
    // Evaluates the whole take at t (clamped to [0, 1]); true when the
    // ASSEMBLY channel moved to another interval.
    bool SetParameter(float t, bool force, bool subTake);
    // Evaluates one channel; true when its interval changed.
    bool SetParameter(int channel, float t, bool force);
    void SetSubTake(int number, bool force);
    float GetSlope(int element, int channel, unsigned short interval, int side) const;

    // Stored value number index (a key index or an interval index); the
    // default word for an empty channel, an unbound take or an index past the block.
    ICEValue GetValue(int element, unsigned short index) const;
    void SetValue(int element, unsigned short index, ICEValue v);
    float GetValueFloat(int element, unsigned short index) const;
    int GetValueInt(int element, unsigned short index) const;
    float GetValueFloat(int element) const; // current values
    int GetValueInt(int element) const;
    float GetSubTakeLength() const { return mSubTake ? mSubTake->mLength : 0.0f; }

    ICETakeData* GetData() const { return mData; }
    ICETakeData* GetSubTake() const { return mSubTake; }
    float GetParameter() const { return mT; }
    float GetSubTakeParameter() const { return mSubT; }
    const ICEChannel& GetChannel(int c) const { return mChannels[c]; }

    ICETakeData* mData = nullptr; // not owned unless it carries the allocated flag
    float mT = 0.0f;
    float mSubT = 0.0f;
    ICETakeData* mSubTake = nullptr;
    ICEValue mValues[ICE::kNumElements] = {};
    ICEChannel mChannels[ICE::kNumChannels];
    ICE::Cubic1D mCubics[ICE::kNumKeyElements];
    unsigned char* mElementData[ICE::kNumElements] = {}; // inside the bound records, or null

private:
    ICEValue Convert(int element, ICEValue v, bool toFloat) const;
};
