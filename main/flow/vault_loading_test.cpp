// The front-end vault: loading from its file, refusing a second load, the
// dependency count that keeps "frontend.bin" registered while the vault holds
// it, pre-sizing its two classes to one and a half times on the next load,
// and a vault built from a bundle chunk keeping no copy of its data.
#include "main/flow/vault_loading.h"

#include "foundation/files/chunk_walk.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/syslib/file_system_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/chunks/chunk_writer.h"

#include <gtest/gtest.h>
#include <vector>

namespace vault_loading_test {
using namespace kltest;

// The database vault defines the two classes; the front-end vault fills them.
kltools::BuiltVault DatabaseVault(const std::string& name) {
    kltools::VaultWriter v(name);
    v.AddDatabase(4, {{"int", 4}});
    for (const char* name : {"frontend", "fecameras"}) {
        kltools::AttribClassSpec cls;
        cls.mKey = stringhash32(name);
        v.AddClass(cls);
    }
    return v.Build();
}

kltools::BuiltVault FrontEndVault(unsigned frontend, unsigned cameras) {
    kltools::VaultWriter v("frontend");
    const char* classes[] = {"frontend", "fecameras"};
    unsigned counts[] = {frontend, cameras};
    for (int c = 0; c < 2; ++c)
        for (unsigned i = 0; i < counts[c]; ++i) {
            kltools::AttribCollectionSpec desc;
            desc.mKey = stringhash32(classes[c]) + 1 + i;
            desc.mClass = stringhash32(classes[c]);
            v.AddCollection(desc);
        }
    return v.Build();
}

std::vector<int> sCallbacks;
void Loaded(int created) { sCallbacks.push_back(created); }

// The attribute registries keep their storage in the pooled heap from test
// to test, so the heap and the file system over it are set up once for the suite.
class FrontEndVault_ : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bMemoryResetForTests();
        ASSERT_TRUE(PlatformArenaInit(TestArenaConfig()));
        THREAD_init();
        sDisc = fs::temp_directory_path() / ("kl_fevault_" + std::to_string(std::random_device()()));
        fs::create_directories(sDisc / "GLOBAL");
        char err[256];
        ASSERT_TRUE(PlatformDiscSetRoot(sDisc.c_str(), err, sizeof(err))) << err;
        PlatformDvdSetTestMode(true);
        FILESYSOPTS o;
        o.mSize = kFileSysOptsSize;
        FILE_getopts(&o);
        o.mAllocator = gMemoryAllocator;
        o.mNumHandles = 32;
        o.mNumOperations = 64;
        FILE_setopts(&o);
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
        if (!gSharedStringPool.IsInitialized()) gSharedStringPool.Init(kSharedStringPoolSize);
    }
    static void TearDownTestSuite() {
        bFileSystemResetForTests();
        FILE_restore();
        PlatformDvdSetTestMode(false);
        gSharedStringPool.Close();
        fs::remove_all(sDisc);
    }
    void DiscFile(const std::string& name, const std::string& bytes) { WriteHostFile(sDisc / name, bytes); }

    void SetUp() override {
        AttribTest::DestroyDatabase();
        mPrevious = AttribAlloc::OverrideAllocator(&mAlloc);
        // A name of its own per test: a part record a test leaves behind cannot stand in for this one's.
        static int sTests = 0;
        mDatabaseName = "db" + std::to_string(++sTests);
        mDatabase = new AttribTest::LoadedPack(kltools::WriteVaultPack({DatabaseVault(mDatabaseName)}), mDatabaseName.c_str());
        ASSERT_NE(mDatabase->mVault, nullptr) << Attrib::GetVaultLoadFault();
        gDatabaseVault = mDatabase->mVault;
        std::vector<uint8_t> pack = kltools::WriteVaultPack({FrontEndVault(3, 2)});
        mPack = std::string(pack.begin(), pack.end());
        DiscFile("GLOBAL/FE_ATTRIB.BIN", mPack);
        sCallbacks.clear();
        FrontEndVaultResetForTests();
        SetFEVaultLoadCallback(&Loaded);
    }
    void TearDown() override {
        SetFEVaultLoadCallback(nullptr);
        UnloadFrontEndVault();
        delete mDatabase;
        gDatabaseVault = nullptr;
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPrevious);
    }
    static u32 DataKey() { return Attrib::StringToAssetID("frontend.bin"); }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevious = nullptr;
    AttribTest::LoadedPack* mDatabase = nullptr;
    std::string mPack;
    std::string mDatabaseName;
    static inline fs::path sDisc;
};

TEST_F(FrontEndVault_, ASecondLoadOnlyReportsAndTheNextLoadPresizesByOneAndAHalf) {
    LoadFrontEndVault(false, false, false);
    ASSERT_NE(GetFrontEndVault(), nullptr) << Attrib::GetVaultLoadFault();
    EXPECT_NE(GetFrontEndVaultData(), nullptr); // from a file: the data part is a copy
    EXPECT_EQ(GetFrontEndVaultReserved(0), 0u); // nothing reserved on a first load
    EXPECT_EQ(GetFrontEndVaultReserved(1), 0u);
    EXPECT_EQ(GetFrontEndVaultCollectionCount(0), 3u);
    EXPECT_EQ(GetFrontEndVaultCollectionCount(1), 2u);

    Attrib::Vault* first = GetFrontEndVault();
    LoadFrontEndVault(false, false, false);
    EXPECT_EQ(GetFrontEndVault(), first);
    EXPECT_EQ(sCallbacks, (std::vector<int>{1, 0}));

    UnloadFrontEndVault();
    EXPECT_EQ(GetFrontEndVault(), nullptr);
    LoadFrontEndVault(true, false, false); // high memory, as the start-up loads it
    ASSERT_NE(GetFrontEndVault(), nullptr);
    EXPECT_EQ(GetFrontEndVaultReserved(0), 4u); // 3 x 240 / 160
    EXPECT_EQ(GetFrontEndVaultReserved(1), 3u); // 2 x 240 / 160
    EXPECT_EQ(sCallbacks, (std::vector<int>{1, 0, 1}));
}

TEST_F(FrontEndVault_, TheDataPartStaysRegisteredWhileTheVaultHoldsIt) {
    LoadFrontEndVault(false, false, false);
    ASSERT_NE(GetFrontEndVault(), nullptr);
    DepFileRecord* record = Attrib::FindDepFile(DataKey());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mRefCount, 1u);
    RemoveDepFile("frontend.bin"); // still referenced: left alone
    EXPECT_NE(Attrib::FindDepFile(DataKey()), nullptr);

    UnloadFrontEndVault(); // releasing the vault counts it down, so the removal goes through
    EXPECT_EQ(Attrib::FindDepFile(DataKey()), nullptr);
    EXPECT_EQ(Attrib::FindVault(Attrib::StringToAssetID("frontend.vlt")), nullptr);

    int block = 0;
    AddDepFile("x.bin", &block, 4);
    AddDepFile("x.bin", nullptr, 0); // a second registration keeps the first
    EXPECT_EQ(Attrib::FindDepFile(Attrib::StringToAssetID("x.bin"))->mData, &block);
    RemoveDepFile("x.bin");
    EXPECT_EQ(Attrib::FindDepFile(Attrib::StringToAssetID("x.bin")), nullptr);
}

TEST_F(FrontEndVault_, AVaultFromABundleChunkKeepsNoCopyOfItsData) {
    kltools::ChunkWriter w;
    w.Chunk(kChunkFEVault, std::vector<uint8_t>(mPack.begin(), mPack.end()));
    std::vector<uint8_t> bytes = w.Take();
    bChunk* bundle = static_cast<bChunk*>(bMalloc(int(bytes.size()), 0));
    std::memcpy(bundle, bytes.data(), bytes.size());
    LoadChunks(bundle, int(bytes.size()), "FE.BUN");
    ASSERT_NE(GetFrontEndVault(), nullptr) << Attrib::GetVaultLoadFault();
    EXPECT_EQ(GetFrontEndVaultData(), nullptr);
    EXPECT_EQ(sCallbacks, std::vector<int>{1});
    UnloadFrontEndVault();
    EXPECT_EQ(GetFrontEndVault(), nullptr);
    UnloadChunks(bundle, int(bytes.size()), "FE.BUN"); // the unloader accepts it and does nothing
    bFree(bundle);
}

// The hub's bundle brings the vault into a race day whose front end is
// unloaded. Held already, the front end's own vault stays and nothing is
// reported (a waiting reward push keeps waiting); made from the bundle, it
// cannot outlive the bundle's memory and goes when the bundle is unloaded.
TEST_F(FrontEndVault_, ABundlesVaultNeverReplacesTheHeldOneAndGoesWithItsBundle) {
    struct Case {
        const char* mName;
        bool mHeldBefore;
        std::vector<int> mReported;
        bool mHeldAfterUnload;
    } const cases[] = {
        {"the front end's own vault held", true, {1}, true},
        {"no vault held", false, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        sCallbacks.clear();
        if (c.mHeldBefore) LoadFrontEndVault(false, false, false);
        Attrib::Vault* held = GetFrontEndVault();
        kltools::ChunkWriter w;
        w.AlignNextPayload(16);
        w.Chunk(kChunkFEVault, std::vector<uint8_t>(mPack.begin(), mPack.end()));
        std::vector<uint8_t> bytes = w.Take();
        bChunk* bundle = static_cast<bChunk*>(bMalloc(int(bytes.size()), 0));
        std::memcpy(bundle, bytes.data(), bytes.size());
        LoadChunks(bundle, int(bytes.size()), "HUB.BUN");
        ASSERT_NE(GetFrontEndVault(), nullptr) << Attrib::GetVaultLoadFault();
        if (c.mHeldBefore) {
            EXPECT_EQ(GetFrontEndVault(), held);
            EXPECT_NE(GetFrontEndVaultData(), nullptr); // still the file's copy
        }
        EXPECT_EQ(sCallbacks, c.mReported);
        UnloadChunks(bundle, int(bytes.size()), "HUB.BUN");
        bFree(bundle);
        EXPECT_EQ(GetFrontEndVault() != nullptr, c.mHeldAfterUnload);
        UnloadFrontEndVault();
    }
}

TEST_F(FrontEndVault_, AMissingVaultFileReportsNothingCreated) {
    fs::remove(sDisc / "GLOBAL/FE_ATTRIB.BIN");
    bFileFlushCachedFiles();
    LoadFrontEndVault(false, false, false);
    EXPECT_EQ(GetFrontEndVault(), nullptr);
    EXPECT_EQ(sCallbacks, std::vector<int>{0});
}

} // namespace vault_loading_test
