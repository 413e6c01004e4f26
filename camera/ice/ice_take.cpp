// Binding a take record: the arrays and blocks are found from its counts.
#include "camera/ice/ice_take.h"

void ICETake::SetDataPointers(ICETakeData* data, bool subTake) {
    ICETakeLayout layout;
    if (data) ICEComputeTakeLayout(data->mCounts, &layout);
    unsigned char* base = reinterpret_cast<unsigned char*>(data);
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        if (subTake && c == ICE::CHANNEL_ASSEMBLY) continue;
        ICEChannel& ch = mChannels[c];
        if (!data) {
            ch.Init();
            continue;
        }
        ch.mIntervals = data->mCounts[c].mIntervals;
        ch.mValues = data->mCounts[c].mValues;
        ch.mKeyIndices = reinterpret_cast<uint16_t*>(base + layout.mKeyIndexOffset[c]);
        ch.mBoundaries = reinterpret_cast<uint16_t*>(base + layout.mBoundaryOffset[c]);
    }
    for (int e = 0; e < ICE::kNumElements; ++e) {
        if (subTake && TheICEElementManager.GetElementDescByIndex(e)->mChannel == ICE::CHANNEL_ASSEMBLY) continue;
        if (data) {
            mElementData[e] = base + layout.mElementOffset[e];
        } else {
            mElementData[e] = nullptr;
            mValues[e].u = 0;
        }
    }
    if (subTake) mSubTake = data;
    else mData = data;
}
