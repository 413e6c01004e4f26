// Writes scene data chunks: scene headers with their entity and clip-segment
// records, over the runtime's layout in anim/cinematics/anim_scene_format.h.
#pragma once
#include "anim/cinematics/anim_clip_segment.h"
#include "anim/cinematics/anim_scene_format.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kltools {

struct AnimSceneDesc {
    std::string mName;       // bStringHash gives the scene hash
    std::string mPrefix;     // car animation names are built from it; cut to 19 bytes
    int mKind = AnimSceneFormat::kNoCars;
    bool mAnimatesCars = false;
    int mLengthFrames = 30;
    std::string mOverlay;    // cut to 15 bytes
    std::vector<std::vector<uint8_t>> mEntities; // whole records (type word first)
    std::vector<CAnimClipSegment> mClips;
};

AnimCharacterRecord CharacterRecord(const std::string& instance, const std::string& skeleton, const std::string& anim,
                                    int placement = 0);
AnimPropRecord PropRecord(const std::string& instance, const std::string& model);
template <class R>
std::vector<uint8_t> RecordBytes(const R& r) {
    std::vector<uint8_t> out(sizeof r);
    std::memcpy(out.data(), &r, sizeof r);
    return out;
}

// A scene data container of the scenes, for a container that starts at a
// 16-byte boundary (the records are aligned for that placement).
std::vector<uint8_t> WriteAnimSceneChunk(const std::vector<AnimSceneDesc>& scenes);
// The container's payload alone, for a payload that lies payloadAt bytes past a
// 16-byte boundary of the loaded image (a bundle writer's placement).
std::vector<uint8_t> WriteAnimScenePayload(const std::vector<AnimSceneDesc>& scenes, size_t payloadAt);

// The sample disc's intro scene: a flag girl standing beside car 1 (her model
// named by her instance name, on a skeleton of her own whose feet cast her
// shadow), a driver seated in car 1 on the sample skeleton, and car clips.
AnimSceneDesc SampleIntroScene();
constexpr const char* kSampleIntroPrefix = "I03";
constexpr const char* kSampleFlagGirlSkeleton = "FGirl1Askl"; // a flag girl's skeleton name
// Where the flag girl stands in the scene (x, y in metres): level with the
// first car, between the grid's two columns, in the intro camera's view.
constexpr float kSampleFlagGirlPlace[2] = {0.0f, 3.0f};
// Its anim bank: the flag girl's and the driver's clips and "I03ZPM_Car1_t"
// to "I03ZPM_Car6_t" (bone 1, turned half round, driving 9 m along -x over
// the scene to the grid's six places).
std::vector<uint8_t> SampleIntroBank();
// The wheelie race's intro, "Intro05": the same scene as the intro above on
// its own prefix, whose bank "I05ZPM_Car1_t" to "I05ZPM_Car6_t" drives the
// cars to a staggered layout of three columns (x back from the player's car,
// y to its right, in metres) in place of the grid's two.
AnimSceneDesc SampleWheelieIntroScene();
constexpr const char* kSampleWheelieIntroSceneName = "Intro05";
constexpr const char* kSampleWheelieIntroPrefix = "I05";
constexpr float kSampleWheelieIntroPlaces[6][2] = {{0.0f, 0.0f},  {4.0f, 3.5f},  {8.0f, 7.0f},
                                                   {12.0f, 0.0f}, {16.0f, 3.5f}, {20.0f, 7.0f}};
std::vector<uint8_t> SampleWheelieIntroBank();
// Each intro's event sequence (written with the scene): the scene's length, car 1's
// burnout (m/s) and hidden slot, and where the smoke puffs in the scene's
// render axes (x, y, z up).
constexpr float kSampleIntroSeconds = 3.0f;
constexpr float kSampleIntroBurnout = 12.0f;
constexpr const char* kSampleIntroHiddenSlot = "SPOILER";
constexpr float kSampleIntroSmokeOffset[3] = {0.0f, 6.0f, 1.0f};

// The trackside crowd's scene, "TracksideCharHD": spectators on the sample
// skeleton standing in a row, each playing "TS_Idle"; and its bank.
constexpr int kSampleCrowdSpectators = 30; // placement keeps 17 members spare
AnimSceneDesc SampleCrowdScene();
std::vector<uint8_t> SampleCrowdBank();

} // namespace kltools
