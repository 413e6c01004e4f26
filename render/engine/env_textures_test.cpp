// The stream packs' environment textures on the sample disc: the static
// split-screen texture of a race's track and the front end's car-select
// texture of the current garage load into their pointers and unload again.
#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "render/engine/capture.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

using namespace kltest;

namespace {

class EnvTextures : public FileLayerFixture {
protected:
    void SetUp() override {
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
    }
    void Settle() {
        for (int i = 0; i < 3000 && (StreamingTexturePackLoader.IsLoading(nullptr) || IsQueuedFileBusy()); ++i) {
            ServiceQueuedFiles();
            THREAD_yield(1);
        }
    }
};

TEST_F(EnvTextures, TheTracksStaticTextureAndTheGaragesCarSelectTextureLoadAndGo) {
    std::ifstream in(std::string(KL_SAMPLE_DISC) + "/GLOBAL/DYNTEX.BIN", std::ios::binary);
    const std::string dyntex((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(dyntex.size(), 65u) << "no sample disc at " << KL_SAMPLE_DISC;
    mDriver.AddFile("GLOBAL\\DYNTEX.BIN", dyntex);
    ASSERT_TRUE(eLoadStreamingTexturePack("GLOBAL\\DYNTEX.BIN", nullptr, nullptr, 0));
    Settle();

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

} // namespace
