// The stream packs' environment textures on the sample disc: the static
// split-screen texture of a race's track and the front end's car-select
// texture of the current garage load into their pointers and unload again;
// a damaged one is refused with the pack's name, a released one stays out.
#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack_format.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "render/engine/capture.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace env_textures_test {
using namespace kltest;

std::string gReports;
void Capture(const char* text) { gReports += text; }

std::string SampleDynTex() {
    std::ifstream in(std::string(KL_SAMPLE_DISC) + "/GLOBAL/DYNTEX.BIN", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class EnvTextures : public FileLayerFixture {
protected:
    void SetUp() override {
        gReports.clear();
        mSink = PlatformSetReportSink(Capture);
        eTexturesResetForTests();
        StreamPacksResetForTests();
        FileLayerFixture::SetUp();
        InitQueuedFiles();
        ToviFile::SetSearchPath("test:");
        InitStreamingPacks();
    }
    void TearDown() override {
        gGaragePrefixForEnvMap = nullptr;
        StreamPacksResetForTests();
        eTexturesResetForTests();
        FileLayerFixture::TearDown();
        PlatformSetReportSink(mSink);
    }
    void OpenPack(const std::string& bytes) {
        mDriver.AddFile("GLOBAL\\DYNTEX.BIN", bytes);
        ASSERT_TRUE(eLoadStreamingTexturePack("GLOBAL\\DYNTEX.BIN", nullptr, nullptr, 0));
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 3000 && (StreamingTexturePackLoader.IsLoading(nullptr) || IsQueuedFileBusy()); ++i) {
            ServiceQueuedFiles();
            THREAD_yield(1);
        }
    }
    PlatformReportSink mSink = nullptr;
};

TEST_F(EnvTextures, TheTracksStaticTextureAndTheGaragesCarSelectTextureLoadAndGo) {
    const std::string dyntex = SampleDynTex();
    ASSERT_GT(dyntex.size(), 65u) << "no sample disc at " << KL_SAMPLE_DISC;
    OpenPack(dyntex);

    eLoadStaticEnvMap(7071);
    Settle();
    ASSERT_NE(pTextureInfoStaticEnvMap, nullptr);
    EXPECT_EQ(pTextureInfoStaticEnvMap->mNameHash, bStringHash("GL_SKY_2P_ENVMAP_04"));
    EXPECT_EQ(static_2p_envmap_hash, bStringHash("GL_SKY_2P_ENVMAP_04"));
    eUnLoadStaticEnvMap();
    EXPECT_EQ(pTextureInfoStaticEnvMap, nullptr);
    eLoadStaticEnvMap(7060); // any other track: the first
    Settle();
    ASSERT_NE(pTextureInfoStaticEnvMap, nullptr);
    EXPECT_EQ(pTextureInfoStaticEnvMap->mNameHash, bStringHash("GL_SKY_2P_ENVMAP_01"));
    eUnLoadStaticEnvMap();

    for (const char* prefix : {"QRACE", "CAREER", "CSHOP", "CARLOT"}) {
        static const char* sPrefix;
        sPrefix = prefix;
        gGaragePrefixForEnvMap = [] { return sPrefix; };
        eInitFEEnvMapPlat();
        Settle();
        ASSERT_NE(pTextureInfoCarSelectEnvMap, nullptr) << prefix;
        EXPECT_EQ(pTextureInfoCarSelectEnvMap->mNameHash, bStringHash((std::string(prefix) + "_CARSELECTENVMAPWII").c_str()));
        eRemoveFEEnvMapPlat();
        EXPECT_EQ(pTextureInfoCarSelectEnvMap, nullptr);
    }
    // No garage: nothing is asked for.
    gGaragePrefixForEnvMap = nullptr;
    eInitFEEnvMapPlat();
    Settle();
    EXPECT_EQ(pTextureInfoCarSelectEnvMap, nullptr);
    eUnloadStreamingTexturePack("GLOBAL\\DYNTEX.BIN");
}

// The front end may unload in the frame after it loaded: the texture then
// arrives after its release and must neither set the pointer nor stay held.
TEST_F(EnvTextures, ATextureReleasedBeforeItArrivesStaysOut) {
    const std::string dyntex = SampleDynTex();
    ASSERT_GT(dyntex.size(), 65u) << "no sample disc at " << KL_SAMPLE_DISC;
    OpenPack(dyntex);
    gGaragePrefixForEnvMap = [] { return "QRACE"; };
    eInitFEEnvMapPlat();
    eRemoveFEEnvMapPlat();
    eLoadStaticEnvMap(7000);
    eUnLoadStaticEnvMap();
    Settle();
    EXPECT_EQ(pTextureInfoCarSelectEnvMap, nullptr);
    EXPECT_EQ(pTextureInfoStaticEnvMap, nullptr);
    const u32 held[] = {bStringHash("QRACE_CARSELECTENVMAPWII"), bStringHash("GL_SKY_2P_ENVMAP_01")};
    for (u32 hash : held) {
        const eStreamingEntry* e = StreamingTexturePackLoader.GetStreamingEntry(hash);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->mRefCount, 0) << std::hex << hash;
    }
    // Asked for again, they come.
    eInitFEEnvMapPlat();
    eLoadStaticEnvMap(7000);
    Settle();
    EXPECT_NE(pTextureInfoCarSelectEnvMap, nullptr);
    EXPECT_NE(pTextureInfoStaticEnvMap, nullptr);
    eRemoveFEEnvMapPlat();
    eUnLoadStaticEnvMap();
    eUnloadStreamingTexturePack("GLOBAL\\DYNTEX.BIN");
}

// A damaged environment texture: refused with the pack's name, the entry and
// the fault; the car then reflects the sphere map.
TEST_F(EnvTextures, ADamagedEnvironmentTextureIsRefusedNamingThePack) {
    std::string dyntex = SampleDynTex();
    const size_t name = dyntex.find(std::string("GL_SKY_2P_ENVMAP_01") + '\0');
    ASSERT_NE(name, std::string::npos) << "no sample disc at " << KL_SAMPLE_DISC;
    const size_t record = name - offsetof(TextureInfo, mName);
    dyntex[record + offsetof(TextureInfo, mNameHash)] ^= 0x5A;
    OpenPack(dyntex);
    eLoadStaticEnvMap(7000);
    Settle();
    EXPECT_EQ(pTextureInfoStaticEnvMap, nullptr);
    char entry[16];
    std::snprintf(entry, sizeof entry, "0x%08X", bStringHash("GL_SKY_2P_ENVMAP_01"));
    EXPECT_NE(gReports.find(std::string("GLOBAL\\DYNTEX.BIN: stream entry ") + entry), std::string::npos) << gReports;
    EXPECT_NE(gReports.find("texture refused: texture record hash"), std::string::npos) << gReports;
    // The others of the pack are unharmed.
    eLoadStaticEnvMap(7071);
    Settle();
    EXPECT_NE(pTextureInfoStaticEnvMap, nullptr);
    eUnLoadStaticEnvMap();
    eUnloadStreamingTexturePack("GLOBAL\\DYNTEX.BIN");
}

} // namespace env_textures_test
