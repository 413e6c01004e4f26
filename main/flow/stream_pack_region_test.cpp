// A solid stream pack's resource region through the program's wiring: the
// region is a resource file over the pack's own bytes, its chunks reach their
// loaders before the pack is ready, and they leave with the pack.
#include "main/flow/resource_file.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "main/flow/text_chunks_test_support.h"
#include "platform/os_report.h"
#include "render/assets/solid.h"
#include "render/assets/stream_pack.h"
#include "tools/render/solid_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace stream_pack_region_test {
using namespace kltest;

constexpr unsigned kRegionChunk = 0x00AB0003;
std::vector<std::string>& sLog = sTextChunkLog;
void Ready(void*) { sLog.push_back(eStreamPackLoader::GetCallbackFailures() ? "refused" : "ready"); }

std::vector<uint8_t> RegionBundle(const std::vector<std::string>& texts) {
    kltools::ChunkWriter w;
    AddTextChunks(w, kRegionChunk, texts);
    return w.Take();
}

kltools::SolidListDesc List(std::vector<uint8_t> region) {
    kltools::SolidDesc s;
    s.mName = "SIGN";
    s.mTextures = {"ROAD"};
    s.mVertices.resize(3);
    s.mStrips = {{.mIndices = {0, 1, 2}}};
    return {{s}, std::move(region)};
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class StreamPackRegions : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        ToviFile::SetSearchPath("test:");
        InitQueuedFiles();
        ResourceLoaderResetForTests();
        InitResourceLoader();
        StreamPacksResetForTests();
        InitStreamingPacks();
        sLog.clear();
    }
    void TearDown() override {
        StreamPacksResetForTests();
        ResourceLoaderResetForTests();
        FileLayerFixture::TearDown();
    }
    void Settle() {
        for (int i = 0; i < 3000 && (StreamingSolidPackLoader.IsLoading(nullptr) || IsQueuedFileBusy() ||
                                     !IsResourceLoadingComplete());
             ++i) {
            ServiceQueuedFiles();
            ServiceResourceLoading();
            THREAD_yield(1);
        }
        ServiceResourceLoading();
    }
    bChunkLoader mLoader{kRegionChunk, &LogTextChunkLoad, &LogTextChunkUnload};
};

TEST_F(StreamPackRegions, TheRegionsChunksLoadBeforeThePackIsReadyAndLeaveWithIt) {
    const std::vector<uint8_t> region = RegionBundle({"lamp", "sign"});
    const std::vector<uint8_t> file = kltools::SolidStreamPackFile(List(region));
    mDriver.AddFile("SIGNS.BIN", AsString(file));
    ASSERT_TRUE(eLoadStreamingSolidPack("SIGNS.BIN", Ready, nullptr, 0));
    Settle();
    EXPECT_EQ(sLog, (std::vector<std::string>{"load lamp", "load sign", "ready"}));

    eStreamingPack* pack = StreamingSolidPackLoader.GetLoadedStreamingPack("SIGNS.BIN");
    ASSERT_NE(pack, nullptr);
    ResourceFile* resource = FindResourceFile("SIGNS.BIN");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetSize(), int(region.size()));
    EXPECT_EQ(std::memcmp(resource->GetBuffer(), region.data(), 8), 0); // the chunk headers as the file has them
    void* blocks[4] = {};
    ASSERT_EQ(pack->GetHeaderMemoryEntries(blocks, 0), 2);
    EXPECT_EQ(blocks[1], resource->GetBuffer());

    // The pack's entries are still its own: the region is no entry.
    const u32 sign = bStringHash("SIGN");
    eLoadStreamingSolid(&sign, 1, nullptr, nullptr, 0, -1);
    Settle();
    EXPECT_EQ(StreamingSolidPackLoader.GetNumLoadedEntries(), 1);
    eUnloadStreamingSolid(&sign, 1);

    eUnloadStreamingSolidPack("SIGNS.BIN");
    EXPECT_EQ(sLog, (std::vector<std::string>{"load lamp", "load sign", "ready", "unload sign", "unload lamp"}));
    EXPECT_EQ(FindResourceFile("SIGNS.BIN"), nullptr);
}

// A list header whose region the file does not hold refuses the pack, naming
// the file; the caller hears of the failure and nothing is read for the region.
TEST_F(StreamPackRegions, ARegionPastTheFileRefusesThePackNamingIt) {
    std::vector<uint8_t> file = kltools::SolidStreamPackFile(List(RegionBundle({"lamp"})));
    file.resize(file.size() - 4); // the region's last bytes cut off
    mDriver.AddFile("CUT.BIN", AsString(file));
    std::string reports;
    static std::string* sReports;
    sReports = &reports;
    const PlatformReportSink sink = PlatformSetReportSink([](const char* t) { *sReports += t; });
    eLoadStreamingSolidPack("CUT.BIN", Ready, nullptr, 0);
    Settle();
    PlatformSetReportSink(sink);
    EXPECT_NE(reports.find("CUT.BIN @0x"), std::string::npos) << reports;
    EXPECT_NE(reports.find("stream pack refused: resource region runs past the file"), std::string::npos) << reports;
    EXPECT_EQ(sLog, std::vector<std::string>{"refused"});
    EXPECT_EQ(FindResourceFile("CUT.BIN"), nullptr);
    EXPECT_EQ(StreamingSolidPackLoader.GetLoadedStreamingPack("CUT.BIN"), nullptr);
}

} // namespace stream_pack_region_test
