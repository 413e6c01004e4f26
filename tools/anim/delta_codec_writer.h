// Writers of the quantised delta codec maps: known poses are quantised the way
// the codecs decode them (closed loop, so that error never builds up along a
// bin), laid out over anim/lib/delta_codec_format.h, and wrapped in a
// relocatable object whose pointer slots are relocations.
#pragma once
#include "platform/os_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kltools {

using Quat = std::array<float, 4>; // x y z w

struct CodecMap {
    std::vector<uint8_t> mBytes;                         // big-endian fields; pointer slots hold their addend
    std::vector<std::pair<uint32_t, uint32_t>> mPointers; // (slot offset, target offset), both in mBytes
    float mStep = 0;                                      // the largest quantisation step used
};

struct RotationTrack {
    uint8_t mBone = 0;
    std::vector<Quat> mKeys; // one per key
};

// DeltaQ (17) or, with mFast, DeltaQFast (18).
struct DeltaQDesc {
    bool mFast = false;
    uint8_t mShift = 2;
    std::vector<uint16_t> mKeyTimes; // empty: key k at frame k; else N-1 frames of keys 1..N-1
    std::vector<RotationTrack> mAnimated;
    std::vector<std::pair<uint8_t, Quat>> mConstant;
    uint16_t mChecksum = 0x1234;
};
CodecMap WriteDeltaQ(const DeltaQDesc& desc);

// DeltaSingleQ (19): a rotation about one axis between two fixed rotations.
struct SingleTrack {
    uint8_t mBone = 0;
    uint16_t mAxis = 0;
    float mA0 = 0, mA1 = 0;                      // alignment angles, radians
    std::vector<std::array<float, 2>> mKeys;     // (axis component, w) per key
};
struct DeltaSingleQDesc {
    uint8_t mShift = 2;
    std::vector<uint16_t> mKeyTimes;
    std::vector<SingleTrack> mAnimated;
};
CodecMap WriteDeltaSingleQ(const DeltaSingleQDesc& desc);

// DeltaF3 (20) or DeltaF1 (21): C floats per channel.
struct FloatTrack {
    uint16_t mOutput = 0;
    std::vector<std::array<float, 3>> mKeys; // first C components used
};
struct DeltaFDesc {
    unsigned mComponents = 3;
    uint8_t mShift = 2;
    std::vector<uint16_t> mKeyTimes;
    std::vector<FloatTrack> mAnimated;
    std::vector<std::pair<uint16_t, std::array<float, 3>>> mConstant;
};
CodecMap WriteDeltaF(const DeltaFDesc& desc);

// One object: a section holding the map at offset 0, the symbol `name` on it, and
// a word relocation for every pointer slot.
std::vector<uint8_t> CodecMapObject(const CodecMap& map, const std::string& name);

} // namespace kltools
