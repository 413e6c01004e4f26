// Front-end sounds over the sample database vault: ids through the template
// stack, names through the shared mapping, played through the presentation
// calls; the stack's depth limit and its empty pops.
#include "fe/ui/fe_sound.h"

#include "fe/engine/core/fe_list.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "tools/attrib/frontend_sfx_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<int> sPlayed;

int TriggerOf(const char* name) {
    for (const auto& [n, t] : kltools::SampleMenuSoundTriggers())
        if (std::string(n) == name) return t;
    return -1;
}

class FESoundTest : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false; // the sample vault's own blocks go with the database
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::BuildSampleDatabaseVault()}), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        sPlayed.clear();
        Sim::gPresentationCalls.mPlayUISound = [](int trigger) { sPlayed.push_back(trigger); };
        FESound::Init();
    }
    void TearDown() override {
        FESound::Shutdown();
        Sim::gPresentationCalls.mPlayUISound = nullptr;
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(FESoundTest, IdsPlayTheTriggersOfTheCurrentTemplatesSounds) {
    FESound& s = *FESound::mInstance;
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kBaseTemplate);
    FESound::Play(2);
    EXPECT_EQ(sPlayed, std::vector<int>{TriggerOf("SOUND_BACK")}) << "the base template's id-2 sound";
    EXPECT_EQ(s.GetSoundNameHashFromId(7), FEHash("SOUND_SCROLL_SIDE")) << "from the layout's second word";
    sPlayed.clear();
    FESound::Play(9);  // "NONE"
    FESound::Play(10); // no sound for the id
    FESound::Play(0);
    FESound::Play(33);
    FESound::Play("SOUND_ERROR"); // no mapping
    EXPECT_TRUE(sPlayed.empty());
    FESound::Play("SOUND_KB_TYPE");
    EXPECT_EQ(sPlayed, std::vector<int>{TriggerOf("SOUND_KB_TYPE")});
    // A dialog's template for its lifetime: its own accept, the base's back.
    sPlayed.clear();
    {
        FESoundTemplateScope dialog(FESound::kDialogTemplate);
        FESound::Play(1);
        FESound::Play(2);
    }
    FESound::Play(1);
    EXPECT_EQ(sPlayed, (std::vector<int>{TriggerOf("SOUND_DIALOG_ACCEPT"), TriggerOf("SOUND_BACK"), TriggerOf("SOUND_ACCEPT")}));
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kBaseTemplate) << "restored when the screen went";
    // A template without a collection plays nothing.
    s.PushSoundTemplate(0x12345678);
    sPlayed.clear();
    FESound::Play(1);
    EXPECT_TRUE(sPlayed.empty());
    s.PopSoundTemplate();
    // Silent while nothing is installed.
    Sim::gPresentationCalls.mPlayUISound = nullptr;
    FESound::Play(1);
}

TEST_F(FESoundTest, PastTheDepthTheTemplateReadsAsNoneUntilEnoughPops) {
    FESound& s = *FESound::mInstance;
    for (int i = 1; i < FESound::kDepth; ++i) s.PushSoundTemplate(FESound::kDialogTemplate);
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kDialogTemplate);
    s.PushSoundTemplate(FESound::kBaseTemplate); // the 11th
    s.PushSoundTemplate(FESound::kBaseTemplate);
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kNoTemplate);
    FESound::Play(1);
    EXPECT_TRUE(sPlayed.empty());
    s.PopSoundTemplate();
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kNoTemplate);
    s.PopSoundTemplate();
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kDialogTemplate);
    // Popping past the bottom leaves the stack empty, never below.
    for (int i = 0; i < 20; ++i) s.PopSoundTemplate();
    EXPECT_EQ(s.GetDepth(), 0);
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kNoTemplate);
    s.PushSoundTemplate(FESound::kBaseTemplate);
    EXPECT_EQ(s.GetCurTemplateKey(), FESound::kBaseTemplate);
}

} // namespace
