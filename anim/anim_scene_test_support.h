// Test support of the cinematic scenes: the animation library's memory,
// skeletons and anim banks loaded from the tools/ writers into the static
// arenas, and scene data chunks loaded from the scene writer.
#pragma once
#include "anim/anim_player.h"
#include "anim/cinematics/anim_scene_test_support.h"
#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/fn_anim.h"
#include "anim/scenegraph/space_node.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/base/name_hash.h"
#include "tools/anim/anim_bank_writer.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/anim/skeleton_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace AnimSceneTest {

inline std::vector<kltools::SkeletonBoneDesc> TwoBones() {
    std::vector<kltools::SkeletonBoneDesc> bones(2);
    bones[1].mParent = 0;
    bones[1].mTranslation[1] = 0.5f;
    return bones;
}

// Clips of 60 frames whose one value steps by one a frame into output (a bone's SQT float).
inline std::vector<u8> RampBank(const std::vector<std::pair<std::string, unsigned>>& clips) {
    kltools::AnimBankWriter w;
    uint32_t s = w.AddDeltaStream({kltools::DeltaValue{0, 1, 0}}, 8, std::vector<std::vector<uint16_t>>(59, {1}));
    for (const auto& c : clips) {
        uint32_t chan = w.AddDeltaChan(UqGL4Anim::AnimTypeId::DeltaLerpChan, s, 60, {uint16_t(c.second)});
        w.AddAnim(c.first, w.AddCompound(0, 60, {chan})); // a channel alone makes no evaluator
    }
    return w.Write("scene_bank");
}
constexpr unsigned kBone1X = 12 + UqGL4Anim::kSQTTranslation;

// The library, its pools, the node and controller pools, and what the test loaded.
class LibraryFixture {
public:
    void SetUp() {
        AnimLibTest::LiveBlocks() = 0;
        UqGL4Internal::SetMallocOverride(AnimLibTest::CountingMalloc);
        UqGL4Internal::SetFreeOverride(AnimLibTest::CountingFree);
        UqGL4Anim::Initializer::InitInternal(UqGL4Anim::kGamePoolSize, true);
        InitAnimCtrlPool();
        InitSpaceNodes();
    }
    void TearDown() {
        CAnimPlayer::Clear();
        for (auto& c : mScenes) UnloaderAnimSceneData(c->Chunk());
        mScenes.clear();
        for (bChunk* c : mBanks) UnloaderUqGLAnimations(c);
        for (bChunk* c : mSkeletons) UnloaderUqGLSkeletons(c);
        mBanks.clear();
        mSkeletons.clear();
        ServiceSpaceNodes();
        UqGL4Anim::MemoryPoolManager::Shutdown();
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        UqGL4Internal::SetMallocOverride(nullptr);
        UqGL4Internal::SetFreeOverride(nullptr);
    }
    // Arenas 0 and 1 hold skeletons, 2 and 3 banks.
    void Skeleton(const std::string& name, int arena, std::vector<kltools::SkeletonBoneDesc> bones = TwoBones()) {
        std::vector<u8> chunk = kltools::WriteSkeletonChunk(name, bones);
        u8* at = AnimLibTest::gArenas[arena] + 8;
        std::memcpy(at, chunk.data(), chunk.size());
        auto* c = reinterpret_cast<bChunk*>(at);
        LoaderUqGLSkeletons(c);
        mSkeletons.push_back(c);
    }
    void Bank(const std::vector<u8>& object, int arena) {
        auto* c = reinterpret_cast<bChunk*>(AnimLibTest::gArenas[arena]);
        c->mID = kChunkAnimBank;
        c->mSize = uint32_t(8 + object.size());
        std::memcpy(c->GetData() + 8, object.data(), object.size());
        LoaderUqGLAnimations(c);
        mBanks.push_back(c);
    }
    CAnimSceneData* Scene(const kltools::AnimSceneDesc& d) {
        mScenes.push_back(std::make_unique<AlignedChunkImage>(kltools::WriteAnimSceneChunk({d})));
        LoaderAnimSceneData(mScenes.back()->Chunk());
        return CAnimSceneData::FindAnimSceneData(bStringHash(d.mName.c_str()));
    }

    std::vector<bChunk*> mSkeletons, mBanks;
    std::vector<std::unique_ptr<AlignedChunkImage>> mScenes;
};

} // namespace AnimSceneTest
