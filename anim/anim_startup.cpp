// Start-up of the animation subsystem.
#include "anim/anim_startup.h"

#include "anim/anim_driver_manager.h"
#include "anim/anim_ctrl.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/cinematics/anim_scene_data.h"
#include "anim/worldanim/world_anim.h"

#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/uqgl4_memory.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/memory/heap.h"

namespace {
unsigned sDone = 0;

// The library's memory comes from the game's heap (below 4 GB, as the loader needs).
void* AnimMalloc(unsigned size, const char*) { return bMalloc(int(size), 0); }
void AnimFree(void* p, unsigned) { bFree(p); }

// Anim bank chunks of every bundle go to the animation library.
bChunkLoader sAnimBankLoader(kChunkAnimBank, LoaderUqGLAnimations, UnloaderUqGLAnimations);
// The anim directory of the global data.
bChunkLoader sAnimDirectoryLoader(AnimDirectoryFormat::kChunkAnimDirectory, LoaderAnimDirectoryData, UnloaderAnimDirectoryData);
// The scene data of the cinematics' own files.
bChunkLoader sAnimSceneDataLoader(AnimSceneFormat::kChunkSceneData, [](bChunk* c) { return int(LoaderAnimSceneData(c)); },
                                  [](bChunk* c) { return int(UnloaderAnimSceneData(c)); });
// World prop animations of the track sections: one pair for every id.
bChunkLoader sWorldAnimLoaders[] = {
    {WorldAnimFormat::kChunkHeader, WorldAnimLoader, WorldAnimUnLoader},
    {WorldAnimFormat::kChunkKeyframes, WorldAnimLoader, WorldAnimUnLoader},
    {WorldAnimFormat::kChunkNode, WorldAnimLoader, WorldAnimUnLoader},
    {WorldAnimFormat::kChunkTree, WorldAnimLoader, WorldAnimUnLoader},
    {WorldAnimFormat::kChunkOther, WorldAnimLoader, WorldAnimUnLoader},
};
// Skeleton chunks of the in-game bundle.
bChunkLoader sSkeletonLoader(kChunkSkeleton, [](bChunk* c) { return int(LoaderUqGLSkeletons(c)); },
                             [](bChunk* c) { return int(UnloaderUqGLSkeletons(c)); });
} // namespace

void InitAnimCtrls() {
    UqGL4Internal::SetMallocOverride(AnimMalloc);
    UqGL4Internal::SetFreeOverride(AnimFree);
    UqGL4Anim::Initializer::InitInternal(UqGL4Anim::kGamePoolSize, true);
    InitAnimCtrlPool();
    sDone |= 1;
}
void InitWorldAnims() {
    InitWorldAnimPools();
    sDone |= 2;
}
void DeInitWorldAnims() { CAnimDriverManager::Remove(); }
unsigned AnimStartupDone() { return sDone | (SpaceNodesReady() ? 4u : 0u); }
