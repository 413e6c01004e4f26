// Writes camera-track take records and set chunk payloads for tests, fuzz
// seeds and the sample disc, laid out by the runtime's own format header.
#pragma once
#include "camera/ice/ice_take_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct IceTakeSpec {
    float mLength = 1.0f;
    ICEChannelCounts mCounts[ICE::kNumChannels] = {};
    std::vector<uint16_t> mKeyIndices[ICE::kNumChannels]; // K − 2 each; missing entries written as i + 1
    std::vector<uint16_t> mBoundaries[ICE::kNumChannels]; // K − 1 each; missing entries spaced evenly
    std::vector<ICEValue> mValues[ICE::kNumElements];     // missing entries written as the default
};

struct IceGroupSpec {
    uint32_t mTag = 0x0003B202u;
    uint32_t mId = 0;
    std::vector<IceTakeSpec> mTakes;
};

struct IceSetSpec {
    uint32_t mContextChunkId = 0;
    std::vector<IceGroupSpec> mGroups;
};

// A take whose only channel is `channel` with k intervals and v values.
IceTakeSpec IceSimpleTake(int channel, uint16_t k, uint16_t v, float length = 1.0f);
std::vector<uint8_t> WriteIceTake(const IceTakeSpec& take);
// The chunk's payload: root head then the sets.
std::vector<uint8_t> WriteIceSetPayload(const std::vector<IceSetSpec>& sets);

} // namespace kltools
