// Controller button glyphs over a small controller database and a texture
// pack: the language's own drawing or the plain one, the wheel's remap, the
// configurations searched, and the action a button is named after.
#include "fe/ui/fe_button_glyphs.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "input/input_test_support.h"
#include "render/assets/texture_pack.h"
#include "sim/iface/build_region.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

int sLanguage = 0;

class GlyphTest : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(
            InputTest::ControllerPack({
                // RC_A is bound to two actions: the lower id (GAS, 8) names it.
                {"config1", {{"GAMEACTION_NOS", "RC_A", 1}, {"GAMEACTION_GAS", "RC_A", 0}, {"GAMEACTION_BRAKE", "NC_Z", 0}}},
                // The remote in the wheel: only the remote is required (mask 1).
                {"config2", {{"GAMEACTION_STEERLEFT", "RC_L", 1}, {"GAMEACTION_STEERRIGHT", "RC_D", 1}}, 1},
                {"hud", {{"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1}}},
            }),
            "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        kltools::TexturePackDesc pack;
        pack.mName = "GLYPHS";
        pack.mFileName = "GLYPHS.BIN";
        for (const char* name : {"CIRCLE", "CIRCLE_FRENCH", "CIRCLE_SPANISH", "CROSS", "DPAD_RIGHT"})
            pack.mTextures.push_back(kltools::EncodedTexture(name, 6, 8, 8, std::vector<u8>(8 * 8 * 4, 0xFF)));
        const std::vector<u8> bytes = kltools::TexturePackBundle(pack);
        mSize = int(bytes.size());
        mTextures = static_cast<u8*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mTextures, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mTextures), mSize, "GLYPHS.BIN");
        sLanguage = 0;
        BuildRegion::gCurrentLanguage = [] { return sLanguage; };
    }
    void TearDown() override {
        BuildRegion::gCurrentLanguage = nullptr;
        UnloadChunks(reinterpret_cast<bChunk*>(mTextures), mSize, "GLYPHS.BIN");
        bFree(mTextures);
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    u8* mTextures = nullptr;
    int mSize = 0;
};

TEST_F(GlyphTest, TheLanguagesOwnDrawingOrThePlainGlyph) {
    ASSERT_NE(GetTextureInfo(bStringHash("CIRCLE_FRENCH"), false, false), nullptr);
    struct Case {
        int mLanguage;
        int mGlyph;
        const char* mTexture;
    } cases[] = {
        {0, 4, "CIRCLE"},          // English never looks for its own
        {1, 4, "CIRCLE_FRENCH"},   // French has one
        {2, 4, "CIRCLE"},          // German has none
        {10, 4, "CIRCLE_SPANISH"}, // Mexican Spanish shows Spain's
        {1, 5, "CROSS"},
        {1, 26, nullptr},          // no such glyph
    };
    for (const Case& c : cases) {
        sLanguage = c.mLanguage;
        EXPECT_EQ(FindButtonTextureForLanguage(c.mGlyph), c.mTexture ? bStringHash(c.mTexture) : 0u)
            << "language " << c.mLanguage << " glyph " << c.mGlyph;
    }
}

TEST_F(GlyphTest, AnActionsGlyphComesFromItsConfiguration) {
    const u32 gas = Attrib::StringToKey("GAMEACTION_GAS"), left = Attrib::StringToKey("GAMEACTION_STEERLEFT");
    EXPECT_EQ(FindButtonTextureHashForAction(0, gas, 0), bStringHash("CIRCLE")) << "RC_A is glyph 4";
    EXPECT_EQ(FindButtonTextureHashForAction(0, Attrib::StringToKey("GAMEACTION_BRAKE"), 0), bStringHash("R2"))
        << "NC_Z is glyph 12 (its first index)";
    // Required mask 1: RC_L (8) shows glyph 9, RC_D (10) glyph 8.
    EXPECT_EQ(FindButtonTextureHashForAction(1, left, 0), bStringHash("DPAD_RIGHT"));
    EXPECT_EQ(FindButtonTextureHashForAction(1, Attrib::StringToKey("GAMEACTION_STEERRIGHT"), 0), bStringHash("DPAD_LEFT"));
    // Config 2 searches collection key 0: nothing there.
    EXPECT_EQ(FindButtonTextureHashForAction(2, gas, 0), 0u);
    EXPECT_EQ(FindButtonTextureHashForAction(0, Attrib::StringToKey("GAMEACTION_RESET"), 0), 0u) << "unbound";
}

TEST_F(GlyphTest, AButtonIsNamedAfterItsLowestActionElseAfterTheHudsSet) {
    const u32 config1 = Attrib::StringToKey("config1");
    EXPECT_EQ(SearchControllerButtonName(config1, Attrib::StringToKey("RC_A")), bStringHash("CTRL_GAMEACTION_GAS"));
    EXPECT_EQ(SearchControllerButtonName(config1, Attrib::StringToKey("RC_B")), 0u);
    // No language string for config1's name: the HUD's set names the button.
    EXPECT_EQ(FindButtonNameHashForFEString(0, 0, 0), bStringHash("CTRL_HUDACTION_PAUSEREQUEST")) << "RC_PLUS";
    EXPECT_EQ(FindButtonNameHashForFEString(0, 4, 0), 0u) << "RC_A has no HUD action";
    EXPECT_EQ(FindButtonNameHashForFEString(0, 17, 0), 0u);
}

// The sample disc's front-end bundle carries a drawing for every glyph, and the
// German space bar its own.
TEST(GlyphDisc, EveryGlyphHasItsTextureInTheFrontEndBundle) {
    std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/FRONTEND/FRONTB1.BUN", std::ios::binary);
    ASSERT_TRUE(in) << "the sample disc is built";
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int size = int(bytes.size());
    u8* memory = static_cast<u8*>(bMalloc(size, bMallocAlignFlags(128)));
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(reinterpret_cast<bChunk*>(memory), size, "FRONTEND\\FRONTB1.BUN");
    for (int language : {0, 1, 2}) {
        sLanguage = language;
        BuildRegion::gCurrentLanguage = [] { return sLanguage; };
        for (int glyph = 0; glyph < FEButtonGlyphs::kNumGlyphs; ++glyph)
            EXPECT_NE(GetTextureInfo(FindButtonTextureForLanguage(glyph), false, false), nullptr)
                << FEButtonGlyphs::TextureStringNames[glyph] << " in language " << language;
    }
    sLanguage = 2;
    EXPECT_EQ(FindButtonTextureForLanguage(23), bStringHash("PC_KEY_SPC_GERMAN"));
    sLanguage = 3;
    EXPECT_EQ(FindButtonTextureForLanguage(23), bStringHash("PC_KEY_SPC")) << "Italian has no drawing of its own";
    BuildRegion::gCurrentLanguage = nullptr;
    UnloadChunks(reinterpret_cast<bChunk*>(memory), size, "FRONTEND\\FRONTB1.BUN");
    bFree(memory);
}

} // namespace
