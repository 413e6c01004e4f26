// Sample-disc part: the intro scenes' files as the anim directory names them:
// the shared file with the "ROOT" skeleton the car clips play on, and each
// intro's own file with its scene data, the flag girl's and driver's
// skeletons, the bank of its clips and its event sequence.
#include "anim/cinematics/anim_scene_format.h"
#include "anim/lib/anim_bank.h"
#include "anim/skeleton/anim_skeleton.h"
#include "tools/anim/anim_directory_writer.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/anim/skeleton_writer.h"
#include "tools/attrib/effect_writer.h"
#include "tools/attrib/speech_attrib_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/events/event_record_writer.h"
#include "tools/events/event_seq_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"

#include <string_view>

namespace {

using kltools::SeqEventRecord;

std::filesystem::path DiscPath(const std::filesystem::path& root, std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return root / name;
}

// The intro's sequence (its engine named by the scene): the first car's
// system starts with the scene. At 0.5 s the car burns out on locked front brakes
// with its headlights on and the rest of its lights off, its spoiler hidden;
// at 1.0 s the screen flashes, the cinematic's point light comes on over the
// scene, smoke puffs beside the cars (placed relative to the scene) and the
// scenery is held at detail 1; just before the scene ends the spoiler is back
// and the car lets its wheels go, so that it is handed back idling. The
// scene silences the road noise from its start to its end, and at 0.2 s
// starts its sound trigger with a pre-race line of the sample speech bank.
// The intro's announcer line: the speech manager's event id of a pre-race
// line of the sample speech bank; -1 when the bank has no such line.
constexpr const char* kSampleIntroSpeechLine = "Pre_Aa";
int SampleIntroSpeechEvent() {
    for (const kltools::SampleSpeechLine& line : kltools::kSampleSpeechLines)
        if (std::string_view(line.mFunction) == kSampleIntroSpeechLine) return line.mEventID;
    return -1;
}

bool IntroSequence(const char* sceneName, std::vector<uint8_t>* out, std::string* error) {
    const auto key = [](const char* name) { return stringhash32(name); };
    kltools::EventSeqBuilder b;
    const uint32_t spoiler = b.AddText(kltools::kSampleIntroHiddenSlot);
    const uint32_t smoke = b.AddText(kltools::kSampleSmokeEffect);
    const float* at = kltools::kSampleIntroSmokeOffset;
    const int speech = SampleIntroSpeechEvent();
    SeqEventRecord roadNoiseOff, sound, roadNoiseOn;
    if (speech < 0 || !WriteEventRecord("ENISRoadNoise", {1}, &roadNoiseOff, error) ||
        !WriteEventRecord("ENISSoundEvent", {speech}, &sound, error) ||
        !WriteEventRecord("ENISRoadNoise", {0}, &roadNoiseOn, error)) {
        if (speech < 0) *error = std::string("no speech line ") + kSampleIntroSpeechLine;
        return false;
    }
    SeqEventRecord burnout, brakes, lights, hide, flash, copLights, puff, detail, show, burnoutOff, brakesOff;
    if (!WriteEventRecord("ENISBurnout", {kltools::kSampleIntroBurnout}, &burnout, error) ||
        !WriteEventRecord("ENISBrakelock", {1u, 0u}, &brakes, error) ||
        !WriteEventRecord("ENISLights", {1u, 0u}, &lights, error) ||
        !WriteEventRecord("ENISCarHidePart", {spoiler, 1u}, &hide, error) ||
        !WriteEventRecord("ENISScreenFlash", {0.5f}, &flash, error) ||
        !WriteEventRecord("ENISCopLights", {1u, 1.0f, 0.0f, 0.0f, 3.0f}, &copLights, error) ||
        !WriteEventRecord("ENISPlayEffect", {smoke, at[0], at[1], at[2], 0.0f, 0.0f, 1.0f, 1u}, &puff, error) ||
        !WriteEventRecord("ENISDetail", {1}, &detail, error) ||
        !WriteEventRecord("ENISCarHidePart", {spoiler, 0u}, &show, error) ||
        !WriteEventRecord("ENISBurnout", {0.0f}, &burnoutOff, error) ||
        !WriteEventRecord("ENISBrakelock", {0u, 0u}, &brakesOff, error))
        return false;
    const uint32_t atStart = b.AddEventList({roadNoiseOff});
    const uint32_t atSound = b.AddEventList({sound});
    const uint32_t atHalf = b.AddEventList({burnout, brakes, lights, hide});
    const uint32_t atOne = b.AddEventList({flash, copLights, puff, detail});
    const uint32_t atEnd = b.AddEventList({show, burnoutOff, brakesOff, roadNoiseOn});
    const float length = kltools::kSampleIntroSeconds;
    const uint32_t play = b.AddAction(
        length, {}, {{0.0f, atStart}, {0.2f, atSound}, {0.5f, atHalf}, {1.0f, atOne}, {length - 0.25f, atEnd}});
    constexpr uint32_t kSceneStarts = 0xA6A56EA1; // the stimulus the cinematic sends as it starts playing
    const uint32_t waiting = b.AddState({{kSceneStarts, key("played"), play}}, 0, EventSys::Data::kActionOwn);
    const uint32_t played = b.AddState({}, 0, EventSys::Data::kActionOwn);
    const uint32_t system = b.AddSystem(key("waiting"), key("waiting"), {{key("waiting"), waiting}, {key("played"), played}});
    b.AddEngine(sceneName, {{key("car1"), system}});
    *out = b.Block();
    return true;
}

bool BuildNisFiles(const std::filesystem::path& root) {
    const kltools::AnimDirectoryDesc dir = kltools::SampleAnimDirectory();
    const AnimSceneLoadInfo& intro = dir.mScenes[0];
    std::filesystem::create_directories(DiscPath(root, dir.mFileNames[intro.mFirstSharedFile]).parent_path());

    kltools::ChunkWriter shared;
    shared.AlignNextPayload(16);
    shared.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject("ROOT", kltools::SampleSkeletonBones()));

    // An intro's own file: its scene data, the flag girl's and driver's
    // skeletons, its bank and its sequence.
    const auto introFile = [](const kltools::AnimSceneDesc& desc, const std::vector<uint8_t>& bank,
                              std::vector<uint8_t>* out) {
        kltools::ChunkWriter scene;
        // The block starts at a 16-byte boundary; records inside the scene data are aligned for where its payload lands.
        scene.AlignNextPayload(16);
        scene.Chunk(AnimSceneFormat::kChunkSceneData, kltools::WriteAnimScenePayload({desc}, 0));
        scene.AlignNextPayload(16);
        scene.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject(kltools::kSampleFlagGirlSkeleton, kltools::SampleFlagGirlSkeletonBones()));
        scene.AlignNextPayload(16);
        scene.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject(kltools::kSampleSkeletonName, kltools::SampleSkeletonBones()));
        scene.AlignNextPayload(16);
        scene.Chunk(kChunkAnimBank, bank);
        std::vector<uint8_t> sequence;
        std::string error;
        if (!IntroSequence(desc.mName.c_str(), &sequence, &error)) {
            fprintf(stderr, "mkdisc: the intro %s's sequence: %s\n", desc.mName.c_str(), error.c_str());
            return false;
        }
        scene.AlignNextPayload(16);
        kltools::WriteEventSequenceContainer(scene, {sequence});
        *out = scene.Take();
        return true;
    };
    std::vector<uint8_t> introBytes, wheelieBytes;
    if (!introFile(kltools::SampleIntroScene(), kltools::SampleIntroBank(), &introBytes) ||
        !introFile(kltools::SampleWheelieIntroScene(), kltools::SampleWheelieIntroBank(), &wheelieBytes))
        return false;
    const AnimSceneLoadInfo& wheelie = dir.mScenes.back();

    // The trackside crowd's file: its scene data, the spectators' skeleton and their idle clip.
    const AnimSceneLoadInfo& crowd = dir.mScenes[2];
    kltools::ChunkWriter spectators;
    spectators.AlignNextPayload(16);
    spectators.Chunk(AnimSceneFormat::kChunkSceneData, kltools::WriteAnimScenePayload({kltools::SampleCrowdScene()}, 0));
    spectators.AlignNextPayload(16);
    spectators.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject(kltools::kSampleSkeletonName, kltools::SampleSkeletonBones()));
    spectators.AlignNextPayload(16);
    spectators.Chunk(kChunkAnimBank, kltools::SampleCrowdBank());

    return kltools::WriteFileBytes(DiscPath(root, dir.mFileNames[intro.mFirstSharedFile]).string(), shared.Take()) &&
           kltools::WriteFileBytes(DiscPath(root, dir.mFileNames[intro.mFirstSceneFile]).string(), introBytes) &&
           kltools::WriteFileBytes(DiscPath(root, dir.mFileNames[wheelie.mFirstSceneFile]).string(), wheelieBytes) &&
           kltools::WriteFileBytes(DiscPath(root, dir.mFileNames[crowd.mFirstSceneFile]).string(), spectators.Take());
}

} // namespace

KL_DISC_PART("nis", BuildNisFiles);
