// The anim player's loads: one block per scene from the pool the memory type
// allows, the files one after another, the size limits, missing files, and
// unloading every file before the block goes.
#include "anim/anim_player.h"

#include "anim/anim_scene_test_support.h"
#include "tools/anim/anim_directory_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The file layer and the pools as the tests see them.
struct Disc {
    std::map<std::string, int> mSizes;                  // a missing name: -1
    std::map<std::string, std::vector<uint8_t>> mBytes; // what a file holds (zeros otherwise)
    struct Pending {
        std::string mName;
        void* mBuffer;
        int mSize;
        void (*mDone)(void*);
        void* mParam;
    };
    std::vector<Pending> mPending;            // started, not yet complete
    std::vector<std::string> mStarted, mUnloaded;
    // The buffer handed to each started file, in step with mStarted, so equal indices describe the
    // same file.
    std::vector<void*> mPlaces;
    std::vector<std::pair<int, int>> mMallocs; // size, flags
    // mLive counts blocks taken through either allocation hook and not yet given back, so one
    // number covers both pools.
    int mStreamingAllocs = 0, mLive = 0;
    // Keyed by the buffer address, which is also the file handle that the mLoadFile hook returns;
    // the unload hook can therefore look the chunk up by handle.
    std::map<void*, bChunk*> mChunks; // a loaded file's scene data chunk

    // Completes the oldest file: its bytes go into its place and its chunk to the loader.
    bool Complete() {
        if (mPending.empty()) return false;
        // The entry is copied and erased before its callback runs, because that callback may start
        // the next file and push onto this same vector.
        Pending p = mPending.front();
        mPending.erase(mPending.begin());
        auto it = mBytes.find(p.mName);
        if (it != mBytes.end()) {
            // Copies the stored bytes, not mSize. A test may therefore report 3,000,000 bytes for
            // a file whose real data is small.
            std::memcpy(p.mBuffer, it->second.data(), it->second.size());
            auto* c = static_cast<bChunk*>(p.mBuffer);
            LoaderAnimSceneData(c);
            mChunks[p.mBuffer] = c;
        }
        // Called last, so the file's scene data is already registered when the player hears that
        // the file is done.
        p.mDone(p.mParam);
        return true;
    }
};
// The hooks are plain function pointers, so the lambdas in SetUp cannot capture the fixture; they
// reach the running test's disc through this pointer.
Disc* sDisc = nullptr;

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        sDisc = &mDisc;
        mLib.SetUp();
        gAnimLoaderHooks.mFileSize = [](const char* name) {
            auto it = sDisc->mSizes.find(name);
            return it == sDisc->mSizes.end() ? -1 : it->second;
        };
        gAnimLoaderHooks.mMalloc = [](int size, int flags) -> void* {
            sDisc->mMallocs.emplace_back(size, flags);
            ++sDisc->mLive;
            // aligned_alloc wants a size that is a multiple of the alignment, so the size is
            // rounded up: 20001 becomes 20016.
            return std::aligned_alloc(16, size_t((size + 15) & ~15));
        };
        gAnimLoaderHooks.mFree = [](void* p) {
            --sDisc->mLive;
            std::free(p);
        };
        gAnimLoaderHooks.mAllocStreaming = [](int size) -> void* {
            ++sDisc->mStreamingAllocs;
            ++sDisc->mLive;
            return std::aligned_alloc(16, size_t((size + 15) & ~15));
        };
        // Both allocation hooks use aligned_alloc and count in mLive, so one free function serves
        // both.
        gAnimLoaderHooks.mFreeStreaming = gAnimLoaderHooks.mFree;
        // Only queues the file. Nothing completes until the test calls Complete, which lets a test
        // examine the player in the middle of a load.
        gAnimLoaderHooks.mLoadFile = [](const char* name, void* buffer, int size, void (*done)(void*), void* param) -> void* {
            sDisc->mStarted.push_back(name);
            sDisc->mPlaces.push_back(buffer);
            sDisc->mPending.push_back({name, buffer, size, done, param});
            return buffer;
        };
        gAnimLoaderHooks.mUnloadFile = [](void* file) {
            // Stands in for waiting on the load: every queued file is completed, including those
            // that a completion starts.
            while (sDisc->Complete()) {
            }
            // Looked up only after the draining above, since completing a file is what adds its
            // chunk to the map.
            auto it = sDisc->mChunks.find(file);
            if (it != sDisc->mChunks.end()) UnloaderAnimSceneData(it->second);
            // The handle is recorded as decimal text of its address, the same form the
            // unload-order check builds from mPlaces.
            sDisc->mUnloaded.push_back(std::to_string(reinterpret_cast<uintptr_t>(file)));
            if (it != sDisc->mChunks.end()) sDisc->mChunks.erase(it);
        };
    }
    void TearDown() override {
        // Scenes are destroyed first, while the hooks and the library fixture are still in place;
        // the block count is checked only after everything has been taken down.
        CAnimPlayer::Clear();
        if (mDirectory) UnloaderAnimDirectoryData(mDirectory->Chunk());
        gAnimLoaderHooks = {};
        mLib.TearDown();
        EXPECT_EQ(mDisc.mLive, 0) << "a block was left";
        EXPECT_TRUE(CAnimSceneData::LoadedList().IsEmpty());
    }
    void Directory(const kltools::AnimDirectoryDesc& d) {
        // The image stays in the fixture because TearDown passes the same chunk to the unloader.
        mDirectory = std::make_unique<AlignedChunkImage>(kltools::WriteAnimDirectoryChunk(d));
        LoaderAnimDirectoryData(mDirectory->Chunk());
    }
    void File(const std::string& name, const kltools::AnimSceneDesc& scene) {
        mDisc.mBytes[name] = kltools::WriteAnimSceneChunk({scene});
        // The reported size starts out as the real one; a test that wants another size overwrites
        // it after this call.
        mDisc.mSizes[name] = int(mDisc.mBytes[name].size());
    }
    Disc mDisc;
    AnimSceneTest::LibraryFixture mLib;
    std::unique_ptr<AlignedChunkImage> mDirectory;
};

kltools::AnimSceneDesc Scene(const char* name) {
    kltools::AnimSceneDesc d;
    d.mName = name;
    d.mKind = AnimSceneFormat::kNoCars;
    return d;
}

TEST_F(Player, FilesLoadOneAfterAnotherIntoOneBlockAndUnloadInReverse) {
    kltools::AnimDirectoryDesc d;
    d.mFileNames = {"NIS\\Shared.bun", "NIS\\NIS_Two_A.bun", "NIS\\NIS_One_A.bun"};
    // Two has its own file at index 1 and one shared file at index 0; One has just its own file at
    // index 2.
    d.mScenes.push_back(kltools::SceneInfo("Two", 1, 1, 0, 1));
    d.mScenes.push_back(kltools::SceneInfo("One", 2, 1));
    Directory(d);
    File("NIS\\Shared.bun", Scene("SharedData"));
    File("NIS\\NIS_Two_A.bun", Scene("Two"));
    File("NIS\\NIS_One_A.bun", Scene("One"));
    const u32 two = bStringHash("Two"), one = bStringHash("One");

    // One is loaded completely first, so that there is a finished scene to query and unload while
    // Two is still loading.
    ASSERT_TRUE(CAnimPlayer::Load(one));
    while (mDisc.Complete()) {
    }
    ASSERT_TRUE(CAnimPlayer::IsLoaded(one));

    ASSERT_TRUE(CAnimPlayer::Load(two));
    // One block for each scene: Two's two files do not get a block each.
    ASSERT_EQ(mDisc.mMallocs.size(), 2u);
    // The shared file's share of the block, up to the next multiple of 16. A 100-byte file would
    // take 112 bytes and put the next file at offset 112.
    const int sharedSize = (mDisc.mSizes["NIS\\Shared.bun"] + 15) & ~15;
    EXPECT_EQ(mDisc.mMallocs[1].first, (sharedSize + mDisc.mSizes["NIS\\NIS_Two_A.bun"] + 15) & ~15);
    EXPECT_EQ(mDisc.mMallocs[1].second, CAnimPlayer::kMainHeapFlags);
    EXPECT_TRUE(CAnimPlayer::IsLoaderBusy());
    EXPECT_FALSE(CAnimPlayer::IsLoaded(one)) << "nothing counts as loaded while a load runs";
    EXPECT_FALSE(CAnimPlayer::Load(one)) << "one load at a time";
    EXPECT_FALSE(CAnimPlayer::Unload(one));
    ASSERT_EQ(mDisc.mStarted.size(), 2u) << "the shared file first, the next once it completes";
    // Completing the shared file runs the player's callback, which starts the scene's own file
    // without another call to Load.
    mDisc.Complete();
    ASSERT_EQ(mDisc.mStarted.size(), 3u);
    EXPECT_EQ(mDisc.mStarted[2], "NIS\\NIS_Two_A.bun");
    // Index 0 is One's file, so 1 and 2 are Two's shared file and own file.
    EXPECT_EQ(mDisc.mPlaces[2], static_cast<u8*>(mDisc.mPlaces[1]) + sharedSize) << "the next 16-byte boundary of the block";
    mDisc.Complete();
    EXPECT_FALSE(CAnimPlayer::IsLoaderBusy());
    EXPECT_TRUE(CAnimPlayer::IsLoaded(two));
    EXPECT_TRUE(CAnimPlayer::IsLoaded(one));

    // Loaded already: true without allocating.
    EXPECT_TRUE(CAnimPlayer::Load(two));
    EXPECT_EQ(mDisc.mMallocs.size(), 2u);

    // An instance, then the unload: its instance stops first and both files' data go.
    const int handle = CAnimPlayer::CreateAndPlayAnim(two, 0);
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(CAnimPlayer::Unload(two));
    EXPECT_EQ(CAnimPlayer::FindAnimScene(handle), nullptr);
    auto id = [](void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); };
    EXPECT_EQ(mDisc.mUnloaded, (std::vector<std::string>{id(mDisc.mPlaces[2]), id(mDisc.mPlaces[1])})) << "the scene's own file first";
    EXPECT_EQ(CAnimSceneData::FindAnimSceneData(bStringHash("SharedData")), nullptr);
    EXPECT_EQ(CAnimSceneData::FindAnimSceneData(two), nullptr);
    EXPECT_NE(CAnimSceneData::FindAnimSceneData(one), nullptr);
    // The block still live is One's; unloading Two gave back its single block.
    EXPECT_EQ(mDisc.mLive, 1);
    EXPECT_FALSE(CAnimPlayer::Unload(two));
    EXPECT_TRUE(CAnimPlayer::Unload(one));
    EXPECT_EQ(mDisc.mLive, 0);
}

TEST_F(Player, SizesMemoryTypesAndMissingFiles) {
    kltools::AnimDirectoryDesc d;
    d.mFileNames = {"A.bun", "B.bun", "C.bun", "D.bun", "E.bun", "Missing.bun"};
    // Scene letters follow file indices: A uses file 0, and F uses file 5, Missing.bun. That file
    // never gets a size, so the size hook answers -1 for it.
    for (int i = 0; i < 6; ++i) d.mScenes.push_back(kltools::SceneInfo(std::string(1, char('A' + i)), i, 1));
    Directory(d);
    // Each file starts with its scene's data; the sizes are the disc's.
    for (int i = 0; i < 5; ++i) File(d.mFileNames[size_t(i)], Scene(std::string(1, char('A' + i)).c_str()));
    // Set after File so that these values replace the real sizes. They straddle the two limits:
    // 3,000,000 bytes for a whole scene and 20,000 for staying in the main heap.
    for (const auto& [name, size] : std::map<std::string, int>{{"A.bun", 3000000}, {"B.bun", 3000001}, {"C.bun", 20000}, {"D.bun", 20001}})
        mDisc.mSizes[name] = size;
    struct Case {
        const char* scene;
        int memType;
        bool loads;
        int heapFlags; // -1: not from the main heap
    } cases[] = {
        {"A", CAnimPlayer::kMemMainHeap, true, CAnimPlayer::kMainHeapFlags},   // exactly 3,000,000
        {"B", CAnimPlayer::kMemMainHeap, false, -1},                           // 3,000,016 once aligned
        {"C", CAnimPlayer::kMemTrackStreaming, true, CAnimPlayer::kMainHeapFlags}, // small: the main heap
        {"D", CAnimPlayer::kMemTrackStreaming, true, -1},                      // the streaming pool
        {"F", CAnimPlayer::kMemMainHeap, false, -1},                           // a missing file
        {"Z", CAnimPlayer::kMemMainHeap, false, -1},                           // not in the directory
    };
    for (const Case& c : cases) {
        // The counters start afresh for each case, but mLive does not: it has to come back to 0 by
        // itself.
        mDisc.mMallocs.clear();
        mDisc.mStreamingAllocs = 0;
        const u32 hash = bStringHash(c.scene);
        EXPECT_EQ(CAnimPlayer::Load(hash, 0, c.memType), c.loads) << c.scene;
        // The sign of heapFlags doubles as the expected number of main heap allocations.
        EXPECT_EQ(mDisc.mMallocs.size(), c.heapFlags >= 0 ? 1u : 0u) << c.scene;
        if (c.heapFlags >= 0 && !mDisc.mMallocs.empty()) {
            EXPECT_EQ(mDisc.mMallocs[0].second, c.heapFlags) << c.scene;
        }
        // Separates the two meanings of -1: D loads, so one streaming block is expected, while B,
        // F and Z fail and must take none.
        EXPECT_EQ(mDisc.mStreamingAllocs, c.loads && c.heapFlags < 0 ? 1 : 0) << c.scene;
        while (mDisc.Complete()) {
        }
        if (c.loads) {
            EXPECT_TRUE(CAnimPlayer::IsLoaded(hash)) << c.scene;
            EXPECT_TRUE(CAnimPlayer::Unload(hash)) << c.scene;
        }
        EXPECT_EQ(mDisc.mLive, 0) << c.scene;
    }
}

} // namespace

namespace {

// With no room in the streaming pool a large scene goes to the car loader's pool.
TEST_F(Player, WithoutStreamingRoomTheCarLoaderPoolTakesTheScene) {
    kltools::AnimDirectoryDesc d;
    d.mFileNames = {"Big.bun"};
    d.mScenes.push_back(kltools::SceneInfo("Big", 0, 1));
    Directory(d);
    File("Big.bun", Scene("Big"));
    // Above the 20,000 limit, so the streaming pool is asked first. It is also a multiple of 16
    // (3125 × 16), so the allocation below has exactly this size.
    mDisc.mSizes["Big.bun"] = 50000;
    gAnimLoaderHooks.mAllocStreaming = [](int) -> void* { return nullptr; };
    gAnimLoaderHooks.mCarLoaderPool = [](int) { return 37; };
    ASSERT_TRUE(CAnimPlayer::Load(bStringHash("Big"), 0, CAnimPlayer::kMemTrackStreaming));
    ASSERT_EQ(mDisc.mMallocs.size(), 1u);
    // The low five bits of the pool number are combined with 0x2000: 37 is 0x25, masked to 5,
    // giving flags 0x2005.
    EXPECT_EQ(mDisc.mMallocs[0], (std::pair<int, int>{50000, (37 & 0x1F) | 0x2000}));
    while (mDisc.Complete()) {
    }
    // The scene has to go before the second attempt, because Load returns true at once for a scene
    // that is already loaded.
    EXPECT_TRUE(CAnimPlayer::Unload(bStringHash("Big")));

    // Nor there: the load fails with nothing allocated.
    gAnimLoaderHooks.mCarLoaderPool = [](int) { return -1; };
    mDisc.mMallocs.clear();
    EXPECT_FALSE(CAnimPlayer::Load(bStringHash("Big"), 0, CAnimPlayer::kMemTrackStreaming));
    EXPECT_TRUE(mDisc.mMallocs.empty());
    // A failed load must leave the player idle, or later loads would be refused.
    EXPECT_FALSE(CAnimPlayer::IsLoaderBusy());
}

} // namespace
