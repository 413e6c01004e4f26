// Writes the world-prop animation chunks of a track section over the
// runtime's layout in anim/worldanim/world_anim_format.h: a header, then per
// tree its tree chunk, node chunks and keyframe chunks, each payload to be
// placed 16-byte aligned.
#pragma once
#include "anim/worldanim/world_anim_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct WorldAnimChunkBytes {
    uint32_t mId;
    std::vector<uint8_t> mPayload;
};

struct WorldAnimNodeDesc {
    WorldAnimNodeRecord mRecord{}; // written as given, the first 0x88 bytes
    std::vector<bMatrix4> mKeyframes; // written when the record's key count is not 0
};
using WorldAnimTreeDesc = std::vector<WorldAnimNodeDesc>;

// sectionNumber as the section table numbers it (written byte-reversed).
std::vector<WorldAnimChunkBytes> WriteWorldAnimSection(uint32_t sectionNumber, const std::vector<WorldAnimTreeDesc>& trees);

// The sample track's props: a looping keyframed tree of 30 keys, a prop
// turning at 90 degrees a second about Z and a swinging sign, drawn with the
// prop models the track's scenery places. The turning prop is driven as the
// prop of key kSampleTurningPropId.
constexpr uint32_t kSampleTurningPropId = 0x0A1F0001;
std::vector<WorldAnimTreeDesc> SampleTrackWorldAnims(uint32_t sectionNumber);

} // namespace kltools
