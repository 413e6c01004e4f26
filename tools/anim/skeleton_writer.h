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
// The flag girl's: the driver's three bones, then bones 3 to 8 at the root,
// bones 4 and 8 her feet (render axes, y to her left): the bones her shadow
// lies between.
std::vector<SkeletonBoneDesc> SampleFlagGirlSkeletonBones();
constexpr float kSampleFlagGirlFeet[2][3] = {{0.0f, 0.12f, 0.0f}, {0.0f, -0.12f, 0.0f}};

} // namespace kltools
