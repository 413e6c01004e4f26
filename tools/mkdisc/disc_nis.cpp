// Sample-disc part: the intro scene's files as the anim directory names them:
// the shared file with the "ROOT" skeleton the car clips play on, and the
// scene's own file with its scene data, the flag girl's and driver's
// skeletons and the bank of its clips.
#include "anim/cinematics/anim_scene_format.h"
#include "anim/lib/anim_bank.h"
#include "anim/skeleton/anim_skeleton.h"
#include "tools/anim/anim_directory_writer.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/anim/skeleton_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"

namespace {

std::filesystem::path DiscPath(const std::filesystem::path& root, std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return root / name;
}

bool BuildNisFiles(const std::filesystem::path& root) {
    const kltools::AnimDirectoryDesc dir = kltools::SampleAnimDirectory();
    const AnimSceneLoadInfo& intro = dir.mScenes[0];
    std::filesystem::create_directories(DiscPath(root, dir.mFileNames[intro.mFirstSharedFile]).parent_path());

    kltools::ChunkWriter shared;
    shared.AlignNextPayload(16);
    shared.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject("ROOT", kltools::SampleSkeletonBones()));

    kltools::ChunkWriter scene;
    // The block starts at a 16-byte boundary; records inside the scene data are aligned for where its payload lands.
    scene.AlignNextPayload(16);
    scene.Chunk(AnimSceneFormat::kChunkSceneData, kltools::WriteAnimScenePayload({kltools::SampleIntroScene()}, 0));
    scene.AlignNextPayload(16);
    scene.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject(kltools::kSampleFlagGirlSkeleton, kltools::SampleSkeletonBones()));
    scene.AlignNextPayload(16);
    scene.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject(kltools::kSampleSkeletonName, kltools::SampleSkeletonBones()));
    scene.AlignNextPayload(16);
    scene.Chunk(kChunkAnimBank, kltools::SampleIntroBank());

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
           kltools::WriteFileBytes(DiscPath(root, dir.mFileNames[intro.mFirstSceneFile]).string(), scene.Take()) &&
           kltools::WriteFileBytes(DiscPath(root, dir.mFileNames[crowd.mFirstSceneFile]).string(), spectators.Take());
}

} // namespace

KL_DISC_PART("nis", BuildNisFiles);
