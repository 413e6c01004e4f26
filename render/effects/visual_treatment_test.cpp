// The visual treatment over the sample disc's look collections: when looks
// fire and stop, how the targets move, the cinematic's hold on the breaker,
// when curve textures are generated again, and the desaturation word.
#include "render/effects/visual_treatment.h"

#include "render/engine/render_hooks.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/nis.h"
#include "tools/attrib/sample_vaults.h"

#include <memory>

#include <gtest/gtest.h>

namespace visual_treatment_test {

unsigned sTicks = 4000; // 1/4000 s
unsigned Ticks() { return sTicks; }
void AdvanceSeconds(float s) { sTicks += unsigned(s * 4000.0f); }
int sFlow = 6;
int Flow() { return sFlow; }

class VisualTreatment : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mSavedHooks = gRenderHooks;
        gRenderHooks.mWorldTimer = gRenderHooks.mWallClockTimer = &Ticks;
        gRenderHooks.mGameFlowState = &Flow;
        sTicks = 4000;
        sFlow = 6;
        mLook = std::make_unique<IVisualTreatmentPlat>();
        mLook->Reset();
    }
    void TearDown() override {
        mLook.reset();
        gRenderHooks = mSavedHooks; // a render engine started by another test keeps its hooks
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<IVisualTreatmentPlat> mLook;
    RenderHooks mSavedHooks;
};

TEST_F(VisualTreatment, PulseUsesTheCollectionsLengthAndNoLengthStartsNothing) {
    mLook->TriggerPulse(0.0f);
    EXPECT_TRUE(mLook->mEffects[3]->IsRunning()) << "the pulse collection's 0.2 s";
    AdvanceSeconds(0.25f);
    mLook->mEffects[3]->Update(0.0f);
    EXPECT_FALSE(mLook->mEffects[3]->IsRunning()) << "stops after its duration";
    // A collection that does not exist has length 0.
    VisualLookEffect none(0x12345678u);
    none.Trigger(0.0f, false, false, true);
    EXPECT_FALSE(none.IsRunning());
    EXPECT_EQ(none.Update(5.0f), 0.0f);
}

TEST_F(VisualTreatment, HeatLookFiresWhenTheLevelRisesButNotOnTheFirstUpdate) {
    struct Case {
        float mFrom, mTo;
        bool mPursuedAtFirst;
        bool mFires;
    } cases[] = {{2.7f, 3.1f, false, true}, {3.1f, 3.9f, false, false}, {0.0f, 0.0f, true, false}, {1.5f, 1.2f, false, false}};
    for (const Case& c : cases) {
        mLook->Reset();
        mLook->UpdateHeat(nullptr, c.mFrom, c.mPursuedAtFirst);
        EXPECT_FALSE(mLook->mEffects[2]->IsRunning()) << "first update after a reset never fires";
        mLook->UpdateHeat(nullptr, c.mTo, c.mPursuedAtFirst);
        EXPECT_EQ(mLook->mEffects[2]->IsRunning(), c.mFires) << c.mFrom << " to " << c.mTo;
    }
    // A pursuit starting after the first update fires.
    mLook->Reset();
    mLook->UpdateHeat(nullptr, 1.0f, false);
    mLook->UpdateHeat(nullptr, 1.0f, true);
    EXPECT_TRUE(mLook->mEffects[0]->IsRunning());
}

TEST_F(VisualTreatment, NitrousJumpsToFullAndFadesBackAlongTheReversedCurve) {
    mLook->SetNosEngaged(true);
    EXPECT_EQ(mLook->mTargets[1]->Update(), 1.0f);
    mLook->SetNosEngaged(false);
    AdvanceSeconds(0.25f); // of the nitrous collection's 1 s
    const float p[4] = {0.0f, 0.3f, 0.7f, 1.0f};
    EXPECT_FLOAT_EQ(mLook->mTargets[1]->Update(), GetValueFromSpline(p, 0.75f));
    AdvanceSeconds(1.0f);
    EXPECT_EQ(mLook->mTargets[1]->Update(), 0.0f);
    // A target whose collection has no length reaches its target at once.
    VisualLookEffectTarget none(0x12345678u);
    none.SetTarget(1.0f);
    EXPECT_EQ(none.Update(), 1.0f);
}

TEST_F(VisualTreatment, ACinematicHoldsTheBreakerAtZero) {
    mLook->mTargets[0]->Jump(0.6f);
    // Only the cinematic's existence is asked: a stand-in address is enough.
    alignas(16) static unsigned char standIn[16];
    UTL::Singleton<INIS>::mInstance = reinterpret_cast<INIS*>(standIn);
    mLook->TriggerUves();
    mLook->TriggerPulse(0.0f);
    mLook->IVisualTreatment::Update(nullptr);
    UTL::Singleton<INIS>::mInstance = nullptr;
    EXPECT_EQ(mLook->mBreakerValue, 0.0f);
    EXPECT_EQ(mLook->mTargets[0]->Current(), 0.0f);
    EXPECT_FALSE(mLook->mEffects[0]->IsRunning());
    EXPECT_FALSE(mLook->mEffects[2]->IsRunning());
    EXPECT_TRUE(mLook->mEffects[3]->IsRunning()) << "only effects 0 and 2 are stopped";
}

TEST_F(VisualTreatment, CurvesRegenerateOnlyWhenTheyChange) {
    mLook->SetupColorCurve();
    // Texels as A, R, G, B bytes: the blue curve's value in the last byte.
    auto blue = [&](int i) { return reinterpret_cast<const u8*>(&mLook->mScratch[i])[3]; };
    EXPECT_EQ(blue(255), 0xFFu) << "blue, straight: 255 at the top";
    EXPECT_NEAR(double(blue(128)), 128.0, 2.0);
    const u8* texel = reinterpret_cast<const u8*>(&mLook->mScratch[128]);
    EXPECT_EQ(texel[0] | texel[1] | texel[2], 0) << "the other bytes zero";
    const int before[3] = {mLook->mGenerated[0], mLook->mGenerated[1], mLook->mGenerated[2]};
    mLook->Update(nullptr); // "default" again: the track has no look of its own yet
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mLook->mGenerated[c], before[c]) << c;
    sFlow = 3; // the front end's look changes the master curve
    mLook->Update(nullptr);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mLook->mGenerated[c], before[c] + 1) << c;
    EXPECT_EQ(mLook->mDesaturation, 0x3F3F3F3Fu) << "fe: 0.25";
}

TEST(VisualTreatmentWord, DesaturationIsScaledAndClampedAlike) {
    struct Case {
        float mValue;
        u32 mWord;
    } cases[] = {{0.5f, 0x7F7F7F7Fu}, {1.0f, 0xFFFFFFFFu}, {0.0f, 0u}, {3.0f, 0xFFFFFFFFu}, {-1.0f, 0u}};
    for (const Case& c : cases) EXPECT_EQ(DesaturationWord(c.mValue), c.mWord) << c.mValue;
}

} // namespace visual_treatment_test
