// The engine sound objects: the sample-bank engines' pitch spread, the
// synthesised engine's scale below its data, its limiter and voice level,
// the transmission only for the local human, and a started voice sounding
// the engine.
#include "audio/sfx/engine_sfx.h"

#include "audio/system/audio_test_support.h"
#include "tools/snd/qntx2_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EngineSfx, SampleBankEnginesSpreadTheirPitchInSteps) {
    CARSFX_AEMSEngine::sPitchOffsetCounter = 0;
    const int want[] = {-1000, -500, 0, 500, 1000, -1500, -1000};
    for (int i = 0; i < 7; ++i) {
        CARSFX_AEMSEngine e;
        EXPECT_EQ(e.GetPitchSpread(), want[i]) << "engine " << i + 1;
    }
}

// What the engine reads, set by each test.
EngineSoundInputs sInputs;
EngineAudioAttributes sAttributes;
unsigned sTicks = 0;

class EngineObjects : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        sInputs = EngineSoundInputs{};
        sAttributes = EngineAudioAttributes{};
        sAttributes.mEngineBank = "ENGINE.abk"; // a named bank: the module layer is made
        sTicks = 0;
        mSavedInputs = CARSFX_EngineBase::sReadInputs;
        mSavedAttributes = CARSFX_EngineBase::sReadAttributes;
        mSavedTimer = CARSFX_QuentaEngine::sWorldTimer;
        CARSFX_EngineBase::sReadInputs = [](const CARSFX_EngineBase&) { return sInputs; };
        CARSFX_EngineBase::sReadAttributes = [](const CARSFX_EngineBase&) { return sAttributes; };
        CARSFX_QuentaEngine::sWorldTimer = [](const CARSFX_QuentaEngine&) { return sTicks; };
    }
    void TearDown() override {
        CARSFX_EngineBase::sReadInputs = mSavedInputs;
        CARSFX_EngineBase::sReadAttributes = mSavedAttributes;
        CARSFX_QuentaEngine::sWorldTimer = mSavedTimer;
        AudioSystemFixture::TearDown();
    }
    // A one-voice engine with the sample recording bound and started.
    void Start(CARSFX_QuentaEngine& e) {
        ASSERT_TRUE(e.StartVoice(0, mImage.data()));
        if (e.VoiceCount() > 1) {
            ASSERT_TRUE(e.StartVoice(1, mOff.data()));
        }
        e.MarkStarted();
        e.InitSFX();
    }
    short mBuffer[600] = {};
    std::vector<uint8_t> mImage = kltools::BuildSampleQuentaOn();
    std::vector<uint8_t> mOff = kltools::BuildSampleQuentaOff();
    EngineSoundInputs (*mSavedInputs)(const CARSFX_EngineBase&) = nullptr;
    EngineAudioAttributes (*mSavedAttributes)(const CARSFX_EngineBase&) = nullptr;
    unsigned (*mSavedTimer)(const CARSFX_QuentaEngine&) = nullptr;
};

TEST_F(EngineObjects, BelowItsDataTheEnginePlaysTheLowestCyclesSlowerAndTellsTheModule) {
    CARSFX_SingleQuentaEng e;
    Start(e);
    ASSERT_GE(e.GetVoice(0).mVoice, 0) << "the voice started";
    ASSERT_EQ(e.GetVoice(0).mLowRPM, 1000.0f);
    sInputs.mRPM = 500.0f;
    e.ProcessUpdate();
    const float pitch = e.GetVoice(0).mSynth->GetCurrentPitch();
    ASSERT_GT(pitch, 0.0f);
    EXPECT_FLOAT_EQ(e.GetCurrentRPM(), 120.0f * 0.5f * pitch);
    ASSERT_NE(e.GetEngineModule(), nullptr);
    EXPECT_EQ(e.GetEngineModule()->Get(Csis::CAR::RPM), int(u32(120.0f * 0.5f * pitch)));
    EXPECT_EQ(e.GetVoice(0).mSynth->GetTargetPosition(), e.GetVoice(0).mData->FrequencyToSample(1000.0f));
}

TEST_F(EngineObjects, AtTheTopTheLimiterRampsOverFiftyMillisecondsAndDropsAtOnce) {
    // Cycles of two revolutions: the voice then reports 120 x its cycle
    // frequency as the engine's own rpm, which the limiter compares.
    kltools::EngineSweep sweep;
    sweep.mFiringsPerCycle = 4;
    mImage = kltools::QuentaEncode(kltools::SynthesizeEngineSweep(sweep));
    CARSFX_SingleQuentaEng e;
    Start(e);
    ASSERT_NE(e.GetEngineModule(), nullptr);
    const float top = e.GetVoice(0).mHighRPM;
    // The module reads the voice's rpm: hold the voice at the top so it reports it.
    const struct { unsigned mTicks; float mRPM; bool mLimit; int mScale; } steps[] = {
        {0, top, true, 0},          // first touch: the ramp starts
        {100, top, true, 16383},    // 25 ms
        {200, top, true, 32767},    // 50 ms: full
        {400, top, true, 32767},    // and stays
        {440, top - 150.0f, false, 0}, // well below: at once 0
        {480, top, true, 0},        // the next touch starts again
        {580, top, true, 16383},
    };
    for (const auto& s : steps) {
        sTicks = s.mTicks;
        sInputs.mRPM = s.mRPM;
        // The limiter reads the rpm the voice reports, which follows its
        // centre: retarget, let the refills glide there, then look.
        e.ProcessUpdate();
        for (int k = 0; k < 40; ++k) e.GetVoice(0).mSynth->Refill(mBuffer);
        e.ProcessUpdate();
        EXPECT_EQ(e.IsAtLimiter(), s.mLimit) << s.mTicks << " at " << e.GetCurrentRPM();
        if (!s.mLimit) {
            EXPECT_EQ(e.GetEngineModule()->Get(Csis::CAR::MAX_RPM), 0) << s.mTicks;
            continue;
        }
        // Mixer output 14 is not routed here: MAX_RPM itself is 0, the ramp's scale is the input the object writes.
        EXPECT_NEAR(e.LimiterScale(), s.mScale, 1) << s.mTicks;
    }
}

TEST_F(EngineObjects, OnlyTheLocalHumansSynthesisedEngineGetsTheTransmission) {
    sAttributes.mHasTranny = 1;
    for (int context : {0, 1, 2}) {
        CARSFX_SingleQuentaEng e;
        e.SetContextForTests(context);
        Start(e);
        EXPECT_EQ(e.GetTransmissionModule() != nullptr, context == 0) << "context " << context;
    }
    sAttributes.mHasTranny = 0;
    CARSFX_SingleQuentaEng none;
    Start(none);
    EXPECT_EQ(none.GetTransmissionModule(), nullptr);
}

TEST_F(EngineObjects, TheVoiceLevelIsTheLayerTimesTheMixOutput) {
    EXPECT_EQ(CARSFX_QuentaEngine::VoiceLevel(32767, 16384), 63);
    EXPECT_EQ(CARSFX_QuentaEngine::VoiceLevel(32767, 32767), 127);
    EXPECT_EQ(CARSFX_QuentaEngine::VoiceLevel(0, 32767), 0);
    EXPECT_EQ(CARSFX_QuentaEngine::VoiceLevel(-5, 32767), 0);
}

TEST_F(EngineObjects, AnImageThatIsNotSynthesisDataStartsNoVoice) {
    CARSFX_SingleQuentaEng e;
    std::vector<uint8_t> bad = mImage;
    bad[0] = 'X';
    EXPECT_FALSE(e.StartVoice(0, bad.data()));
    EXPECT_LT(e.GetVoice(0).mVoice, 0);
    EXPECT_EQ(e.SoundingVoice(), -1);
}

} // namespace
