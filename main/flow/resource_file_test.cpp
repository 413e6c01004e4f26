// Resource files: completion one per service in creation order whatever order
// the reads finish in, compressed files read into the top of the main pool and
// decompressed into MEM2, chunks handed to their loaders and back to the
// unloaders, lookups, delayed callbacks.
#include "main/flow/resource_file.h"

#include "foundation/files/file_layer_test_support.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "main/flow/text_chunks_test_support.h"
#include "platform/os_report.h"
#include "tools/codec/lz_writer.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace resource_file_test {
using namespace kltest;

constexpr unsigned kTestChunk = 0x00AB0001;
std::vector<std::string>& sChunkLog = sTextChunkLog;

// A bundle of chunks carrying the given texts (each padded to 8 bytes).
std::string Bundle(const std::vector<std::string>& texts, bool colourCube = false) {
    kltools::ChunkWriter w;
    AddTextChunks(w, kTestChunk, texts);
    if (colourCube) w.Chunk(0x17006, std::vector<uint8_t>(8, 0));
    std::vector<uint8_t> b = w.Take();
    return std::string(b.begin(), b.end());
}

std::vector<std::string> sCompleted;
void Completed(void* tag) { sCompleted.push_back(static_cast<const char*>(tag)); }

class ResourceFiles : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        ToviFile::SetSearchPath("test:");
        InitQueuedFiles();
        ResourceLoaderResetForTests();
        InitResourceLoader();
        sChunkLog.clear();
        sCompleted.clear();
    }
    void TearDown() override {
        ResourceLoaderResetForTests();
        FileLayerFixture::TearDown();
    }
    void FinishTransfers() {
        for (int i = 0; i < 3000 && IsQueuedFileBusy(); ++i) {
            ServiceQueuedFiles();
            if (IsQueuedFileBusy()) THREAD_yield(1);
        }
        ASSERT_FALSE(IsQueuedFileBusy());
    }
    bChunkLoader mLoader{kTestChunk, &LogTextChunkLoad, &LogTextChunkUnload};
};

TEST_F(ResourceFiles, ReadsFinishingInReverseCompleteInCreationOrderOnePerService) {
    const char* names[] = {"A.BUN", "B.BUN", "C.BUN"};
    for (const char* n : names) mDriver.AddFile(n, Bundle({n}));
    // Rising priorities: the last file is read first, the first one last.
    ResourceFile* files[3];
    for (int i = 0; i < 3; ++i) {
        files[i] = CreateResourceFile(names[i], 2, 0, i + 1);
        files[i]->BeginLoading(&Completed, const_cast<char*>(names[i]));
    }
    EXPECT_EQ(NumResourcesBeingLoaded, 3);
    FinishTransfers();
    std::vector<TestDriver::ReadCall> reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].mFile, "C.BUN");
    EXPECT_EQ(reads[2].mFile, "A.BUN");
    EXPECT_TRUE(sCompleted.empty());

    for (int service = 1; service <= 3; ++service) {
        ServiceResourceLoading();
        ASSERT_EQ(int(sCompleted.size()), service);
        EXPECT_EQ(sCompleted.back(), names[service - 1]);
    }
    EXPECT_EQ(sChunkLog, (std::vector<std::string>{"load A.BUN", "load B.BUN", "load C.BUN"}));
    EXPECT_TRUE(IsResourceLoadingComplete());
    for (ResourceFile* f : files) UnloadResourceFile(f);
}

TEST_F(ResourceFiles, ACompressedMem2FileIsReadAtTheTopOfTheMainPoolAndDecompressedIntoMem2) {
    std::string bundle = Bundle({"packed", "second"});
    kltools::Bytes block = kltools::LZCompressBytes(kltools::Bytes(bundle.begin(), bundle.end()));
    mDriver.AddFile("G.LZC", std::string(block.begin(), block.end()));

    // Blocks at the two ends of the main pool: an ordinary one, and one asked
    // for with 0x40, the flag the system calls "top of pool".
    void* ordinary = bMalloc(64, 0);
    void* top = bMalloc(64, BMALLOC_LOW_END);
    ResourceFile* f = CreateResourceFile("G.LZC", kResourceTypeMem2, kResourceFlagCompressed);
    EXPECT_EQ(f->GetSize(), int(block.size()));
    f->BeginLoading(nullptr, nullptr);
    void* temporary = f->GetBuffer();
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(bGetMallocPool(temporary), 0);
    auto distance = [](void* a, void* b) { return std::labs(static_cast<char*>(a) - static_cast<char*>(b)); };
    EXPECT_LT(distance(temporary, top), 65536L); // at the end the other 0x40 block went to
    EXPECT_GT(distance(temporary, ordinary), 1048576L);
    bFree(ordinary);
    bFree(top);

    FinishTransfers();
    ServiceResourceLoading();
    ASSERT_TRUE(f->IsComplete());
    EXPECT_EQ(f->GetSize(), int(bundle.size()));
    EXPECT_EQ(bGetMallocPool(f->GetBuffer()), bMemoryGetPoolRevMEM2());
    EXPECT_EQ(sChunkLog, (std::vector<std::string>{"load packed", "load second"}));
    UnloadResourceFile(f);
    EXPECT_EQ(sChunkLog.back(), "unload packed"); // in exact reverse order
}

TEST_F(ResourceFiles, ChunksComeBackThroughTheUnloadersWhenTheFileIsUnloaded) {
    mDriver.AddFile("T.BUN", Bundle({"one", "two"}, true)); // a colour cube too: both tables accept it
    ResourceFile* f = LoadResourceFile("T.BUN", 4, 1, nullptr, nullptr);
    UnloadResourceFile(f); // services until it is complete first
    EXPECT_EQ(sChunkLog, (std::vector<std::string>{"load one", "load two", "unload two", "unload one"}));
    EXPECT_EQ(FindResourceFile("T.BUN"), nullptr);
}

TEST_F(ResourceFiles, MissingShortAndFreedFilesCompleteWithTheirCallbacks) {
    mDriver.AddFile("SHORT.BUN", "1234567"); // below 8 bytes: loads as empty
    mDriver.AddFile("FREED.BUN", Bundle({"kept"}));
    struct Case {
        const char* mName;
        int mFlags;
    } cases[] = {{"MISSING.BUN", 0}, {"SHORT.BUN", 0}, {"FREED.BUN", kResourceFlagFreeAfterLoad}};
    for (const Case& c : cases) {
        ResourceFile* f = LoadResourceFile(c.mName, 2, c.mFlags, &Completed, const_cast<char*>(c.mName));
        for (int i = 0; i < 3000 && !f->IsComplete(); ++i) {
            ServiceResourceLoading();
            if (!f->IsComplete()) THREAD_yield(1);
        }
        ASSERT_TRUE(f->IsComplete()) << c.mName;
        EXPECT_EQ(f->GetBuffer(), nullptr) << c.mName;
        EXPECT_EQ(f->GetSize(), 0) << c.mName;
    }
    EXPECT_EQ(sCompleted, (std::vector<std::string>{"MISSING.BUN", "SHORT.BUN", "FREED.BUN"}));
    EXPECT_EQ(sChunkLog, std::vector<std::string>{"load kept"});
}

// A region of a file loads only its own bytes: a chunk just before or after it
// is never seen, and a region the file does not hold is named and loads nothing.
TEST_F(ResourceFiles, ARegionLoadsOnlyItsBytesAndOneTheFileLacksLoadsNothing) {
    const std::string before = Bundle({"before"}), inside = Bundle({"inside", "too"}), after = Bundle({"after"});
    mDriver.AddFile("PACK.BIN", before + inside + after);
    const unsigned fileSize = unsigned(before.size() + inside.size() + after.size());
    std::string reports;
    static std::string* sReports;
    sReports = &reports;
    const PlatformReportSink sink = PlatformSetReportSink([](const char* t) { *sReports += t; });
    struct Case {
        unsigned mOffset, mSize;
        const char* mLoaded; // the chunks loaded, or null: the region is refused
    } cases[] = {{unsigned(before.size()), unsigned(inside.size()), "inside too"},
                 {fileSize - 8, 16, nullptr},
                 {fileSize + 8, 8, nullptr},
                 {0, 4, nullptr}};
    for (const Case& c : cases) {
        sChunkLog.clear();
        reports.clear();
        ResourceFile* f = CreateResourceFileRegion("PACK.BIN", 6, 0, c.mOffset, c.mSize);
        f->BeginLoading(&Completed, const_cast<char*>("region"));
        for (int i = 0; i < 3000 && !f->IsComplete(); ++i) {
            ServiceQueuedFiles();
            ServiceResourceLoading();
            if (!f->IsComplete()) THREAD_yield(1);
        }
        ASSERT_TRUE(f->IsComplete()) << c.mOffset;
        std::string loaded;
        for (const std::string& l : sChunkLog) loaded += (loaded.empty() ? "" : " ") + l.substr(5);
        if (c.mLoaded) {
            EXPECT_EQ(loaded, c.mLoaded);
            EXPECT_EQ(f->GetSize(), int(c.mSize));
            EXPECT_EQ(std::memcmp(f->GetBuffer(), inside.data(), 8), 0);
            EXPECT_EQ(reports, "");
        } else {
            EXPECT_EQ(loaded, "") << c.mOffset;
            EXPECT_EQ(f->GetBuffer(), nullptr) << c.mOffset;
            EXPECT_NE(reports.find("PACK.BIN holds no " + std::to_string(c.mSize) + "-byte region"), std::string::npos)
                << reports;
        }
        UnloadResourceFile(f);
    }
    PlatformSetReportSink(sink);
    EXPECT_EQ(sCompleted, std::vector<std::string>(4, "region"));
}

// A loader like the real ones: it fixes up the chunk's slot to a native address.
constexpr unsigned kSlotChunk = 0x00AB0002;
int LoadSlotChunk(bChunk* c) {
    const uintptr_t self = reinterpret_cast<uintptr_t>(c);
    std::memcpy(c->GetData(), &self, sizeof self);
    return 1;
}
int UnloadSlotChunk(bChunk*) { return 1; }

// The content checksum is of the bytes as read, whatever the loaders then
// wrote: a fixed-up pointer slot holds an address, which differs between two
// loads of one bundle (and between two builds), so it must not reach the sum.
TEST_F(ResourceFiles, TheContentChecksumIsOfTheBytesAsReadNotAsFixedUp) {
    bChunkLoader slotLoader{kSlotChunk, &LoadSlotChunk, &UnloadSlotChunk};
    auto withSlot = [](const std::string& text) {
        std::string b = Bundle({text});
        kltools::ChunkWriter w;
        w.Chunk(kSlotChunk, std::vector<uint8_t>(8, 0));
        std::vector<uint8_t> slot = w.Take();
        return std::string(slot.begin(), slot.end()) + b;
    };
    const std::string bundle = withSlot("same");
    kltools::Bytes block = kltools::LZCompressBytes(kltools::Bytes(bundle.begin(), bundle.end()));
    mDriver.AddFile("P.BUN", bundle);
    mDriver.AddFile("P2.BUN", bundle);
    mDriver.AddFile("P.LZC", std::string(block.begin(), block.end()));
    mDriver.AddFile("Q.BUN", withSlot("diff"));
    const unsigned expected =
        ~JoylogCrcUpdate(kJoylogCrcStart, reinterpret_cast<const u8*>(bundle.data()), int(bundle.size()));

    struct Case {
        const char* mName;
        int mFlags;
        bool mSameBytes;
    } cases[] = {{"P.BUN", 0, true}, {"P2.BUN", 0, true}, {"P.LZC", kResourceFlagCompressed, true}, {"Q.BUN", 0, false}};
    std::vector<ResourceFile*> files;
    for (const Case& c : cases) {
        ResourceFile* f = LoadResourceFile(c.mName, 2, c.mFlags, nullptr, nullptr);
        for (int i = 0; i < 3000 && !f->IsComplete(); ++i) {
            ServiceResourceLoading();
            if (!f->IsComplete()) THREAD_yield(1);
        }
        ASSERT_TRUE(f->IsComplete()) << c.mName;
        ASSERT_EQ(f->GetSize(), int(bundle.size())) << c.mName;
        // The loader did change the buffer: summing it would follow the address.
        EXPECT_NE(std::memcmp(f->GetBuffer(), bundle.data(), bundle.size()), 0) << c.mName;
        if (c.mSameBytes) EXPECT_EQ(f->GetContentChecksum(), expected) << c.mName;
        else EXPECT_NE(f->GetContentChecksum(), expected) << c.mName;
        files.push_back(f);
    }
    // Two loads of one bundle: different buffers, one checksum.
    EXPECT_NE(std::memcmp(files[0]->GetBuffer(), files[1]->GetBuffer(), bundle.size()), 0);
    for (ResourceFile* f : files) UnloadResourceFile(f);
}

TEST_F(ResourceFiles, LookupsIgnoreCaseAndFindTheNewestFile) {
    ResourceFile* older = CreateResourceFile("Global\\InGameA.bun", 3, 0);
    ResourceFile* newer = CreateResourceFile("GLOBAL\\INGAMEA.BUN", 3, 0);
    CreateResourceFile("OTHER.BUN", 5, 0);
    EXPECT_EQ(FindResourceFile("global\\ingamea.BUN"), newer);
    EXPECT_EQ(FindResourceFile(3), newer);
    EXPECT_EQ(FindResourceFile(9), nullptr);
    newer->ChangeFilenameForHotChunking("GLOBAL\\INGAMEB.BUN");
    EXPECT_EQ(FindResourceFile("GLOBAL\\INGAMEA.BUN"), older);
    EXPECT_STREQ(GetChunkName(0x80000000u), "BCHUNK_NULL");
    EXPECT_STREQ(GetChunkName(0x3B801), "BCHUNK_0x0003B801");
}

std::string sDelayed;
void Later(void*) { sDelayed += "later "; }
void First(void*) {
    sDelayed += "first ";
    SetDelayedResourceCallback(&Later, nullptr, true);  // the next service
    SetDelayedResourceCallback(&Completed, const_cast<char*>("same pass"), false);
}

TEST_F(ResourceFiles, ANonRecursiveCallbackQueuedInADelayedCallbackRunsAtTheNextService) {
    sDelayed.clear();
    SetDelayedResourceCallback(&First, nullptr, true); // outside a pass: the main list
    EXPECT_FALSE(IsResourceLoadingComplete());
    ServiceResourceLoading();
    EXPECT_EQ(sDelayed, "first ");
    EXPECT_EQ(sCompleted, std::vector<std::string>{"same pass"});
    EXPECT_FALSE(IsResourceLoadingComplete());
    ServiceResourceLoading();
    EXPECT_EQ(sDelayed, "first later ");
    EXPECT_TRUE(IsResourceLoadingComplete());
}

using ResourceFilesDeathTest = ResourceFiles;

// A bundle named by the data that is damaged stops the program with its name.
TEST_F(ResourceFilesDeathTest, ADamagedFileStopsWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string bundle = Bundle({"packed"});
    kltools::Bytes block = kltools::LZCompressBytes(kltools::Bytes(bundle.begin(), bundle.end()));
    for (size_t i = sizeof(LZHeader); i < block.size(); ++i) block[i] = 0xFF; // the stream, not the header
    mDriver.AddFile("BAD.LZC", std::string(block.begin(), block.end()));
    mDriver.AddFile("BAD.BUN", std::string("\x01\x00\x00\x00\xFF\xFF\x00\x00", 8)); // a size past the end
    struct Case {
        const char* mName;
        int mFlags;
        const char* mMessage;
    } cases[] = {{"BAD.LZC", kResourceFlagCompressed, "BAD\\.LZC @0x[0-9A-F]+: compressed block cannot be decoded"},
                 {"BAD.BUN", 0, "BAD\\.BUN"}};
    for (const Case& c : cases)
        EXPECT_DEATH(UnloadResourceFile(LoadResourceFile(c.mName, 2, c.mFlags, nullptr, nullptr)), c.mMessage) << c.mName;
    // A region is read as a bundle of its own: a chunk running past its end
    // stops, naming the file and the region, though the file holds the bytes.
    const std::string region = Bundle({"cut"});
    mDriver.AddFile("CUT.BIN", region + region);
    auto cut = [&] {
        ResourceFile* f = CreateResourceFileRegion("CUT.BIN", 6, 0, 8, unsigned(region.size()));
        f->BeginLoading(nullptr, nullptr);
        UnloadResourceFile(f);
    };
    EXPECT_DEATH(cut(), "CUT\\.BIN \\(region at 0x8\\)");
}

} // namespace resource_file_test
