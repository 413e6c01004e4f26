// A take record bound for reading: every channel's counts and arrays and
// every element's data block located inside the record.
#pragma once
#include "camera/ice/ice_take_format.h"

#include <cstdint>

struct ICEChannel {
    uint16_t mIntervals = 0; // K
    uint16_t mValues = 0;    // V
    uint16_t mCurrent = 0xFFFF;
    uint16_t* mKeyIndices = nullptr; // K − 2 entries inside the record, or null
    uint16_t* mBoundaries = nullptr; // K − 1 entries inside the record, or null

    void Init() { *this = ICEChannel(); }
};

class ICETake {
public:
    // Binds a record (null: unbinds). A sub-take replaces every channel but ASSEMBLY.
    void SetDataPointers(ICETakeData* data, bool subTake);

    ICETakeData* mData = nullptr;
    ICETakeData* mSubTake = nullptr;
    ICEValue mValues[ICE::kNumElements] = {};
    ICEChannel mChannels[ICE::kNumChannels];
    unsigned char* mElementData[ICE::kNumElements] = {}; // inside the bound records, or null
};
