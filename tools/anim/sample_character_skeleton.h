// The skeleton of the sample disc's cinematic character (the race intros'
// flag girl): the bones the skeleton chunk carries, her clip moves and her
// figure's skin hangs from.
#pragma once

#include <iterator>

namespace kltools {

// One bone of the figure's skeleton: its parent (-1 for the root) and where
// it stands in its parent at rest, unturned (model space: x forward, y left,
// z up, the feet on z = 0).
struct CharacterBoneDesc {
    const char* mName;
    int mParent;
    float mTranslation[3];
};

// The flag girl's skeleton. Bones 4 and 8 are her feet, the bones the scene
// lays her shadow between; bone 1 her hips, which the scene sets on the
// ground; her clip waves bone 2, the hand that holds the flag up. Bones 5 to
// 7 only keep the feet at the indices the scene's bone map names.
constexpr int kSampleCharacterHandBone = 2;
constexpr CharacterBoneDesc kSampleCharacterBones[] = {
    {"root", -1, {0.0f, 0.0f, 0.0f}},        {"hips", 0, {0.0f, 0.0f, 1.0f}},
    {"right hand", 1, {0.0f, -0.25f, 1.0f}}, {"right shoulder", 1, {0.0f, -0.25f, 0.42f}},
    {"left foot", 0, {0.0f, 0.12f, 0.0f}},   {"spare 5", 0, {}},
    {"spare 6", 0, {}},                      {"spare 7", 0, {}},
    {"right foot", 0, {0.0f, -0.12f, 0.0f}},
};
constexpr int kSampleCharacterBoneCount = int(std::size(kSampleCharacterBones));

} // namespace kltools
