// Writes skeleton objects as the skeleton chunks carry them: one data section
// holding the library skeleton (platform order) under a "Skeleton" symbol.
#pragma once
#include "anim/lib/skeleton_pose.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct SkeletonBoneDesc {
    int mParent = -1;
    float mTranslation[3] = {0, 0, 0};
    float mRotation[4] = {0, 0, 0, 1};
};

// The object alone; symbolName empty writes it without a "Skeleton" symbol.
std::vector<uint8_t> WriteSkeletonObject(const std::string& symbolName, const std::vector<SkeletonBoneDesc>& bones);
// A skeleton chunk (header and object) for a chunk whose header lies 8 bytes
// before a 16-byte boundary, as the bundle writers place it.
std::vector<uint8_t> WriteSkeletonChunk(const std::string& symbolName, const std::vector<SkeletonBoneDesc>& bones);

// The sample disc's driver skeleton: a root, a spine and a head.
std::vector<SkeletonBoneDesc> SampleSkeletonBones();
constexpr const char* kSampleSkeletonName = "sample_driver";
// The flag girl's: the bones her figure is skinned to (sample_character_skeleton.h).
std::vector<SkeletonBoneDesc> SampleFlagGirlSkeletonBones();

} // namespace kltools
