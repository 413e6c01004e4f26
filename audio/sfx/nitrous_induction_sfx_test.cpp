// The nitrous hiss of a player's car, silent in the mix under a cinematic,
// its stop and its restart a frame later, and the sample hiss heard setting in
// and stopping without a click; the blower's road speed and dry level, and the
// blower id its bank's name gives.
#include "audio/sfx/nitrous_induction_sfx.h"

#include "audio/controllers/car_controllers.h"
#include "audio/mixer/mix_shape.h"
#include "audio/sfx/engine_audio_keys.h"
#include "audio/sfx/car_sfx_test_support.h"
#include "sim/iface/nis_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kInductionObject = 1 << 3, kNitrousObject = 1 << 4;

InductionSoundAttributes sInductionAttributes;

class NitrousInductionSound : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        sInductionAttributes = InductionSoundAttributes{};
        sInductionAttributes.mHasNos = sInductionAttributes.mHasTurbo = true;
        sInductionAttributes.mNosBank = "NOS_01.abk";
        sInductionAttributes.mTurboBank = "BLOWER_07.abk";
        sInductionAttributes.mVolume[0] = 16384;
        sInductionAttributes.mVolume[1] = 32768;
        mSaved = CARSFX_Nitrous::sReadAttributes;
        CARSFX_Nitrous::sReadAttributes = [](const SndBase&) { return sInductionAttributes; };
        mSavedEnabled = IsSoundEnabled;
        IsSoundEnabled = 1;
        mNitrousModules = std::make_unique<kltest::SampleModules>(0, CarExtraSoundKeys::kSampleNosBank);
        mBlowerModules = std::make_unique<kltest::SampleModules>(5, CarExtraSoundKeys::kSampleTurboBank);
    }
    void TearDown() override {
        mPlayers.ExitWorld(); // the objects release their instances before the modules go
        mAI.ExitWorld();
        mNitrousModules.reset();
        mBlowerModules.reset();
        CARSFX_Nitrous::sReadAttributes = mSaved;
        IsSoundEnabled = mSavedEnabled;
        CarSfxFixture::TearDown();
    }
    // A state of manager m with both objects, each linked into the mix and told its data is in.
    void Start(CSTATEMGR_Base& m) {
        mState = State(m, kInductionObject | kNitrousObject);
        mNitrous = Object<CARSFX_Nitrous>(mState, 4);
        mInduction = Object<SFXOBJ_Induction>(mState, 3);
        ASSERT_NE(mNitrous, nullptr);
        ASSERT_NE(mInduction, nullptr);
        mNitrousLink = &LinkTo(mNitrous);
        mInductionLink = &LinkTo(mInduction);
        mNitrous->InitSFX();
        mInduction->SetupLoadData();
        mInduction->InitSFX();
    }
    void Nitrous(int engaged) {
        mCar.mEngine.mNOSEngaged = engaged;
        mNitrous->UpdateParams(0.02f);
        mNitrous->ProcessUpdate();
    }
    int Input(const kltest::CarSfxLink* l, int i) const { return l->mIn[i]; }

    InductionSoundAttributes (*mSaved)(const SndBase&) = nullptr;
    int mSavedEnabled = 1;
    std::unique_ptr<kltest::SampleModules> mNitrousModules, mBlowerModules;
    UqXCar* mState = nullptr;
    CARSFX_Nitrous* mNitrous = nullptr;
    SFXOBJ_Induction* mInduction = nullptr;
    kltest::CarSfxLink* mNitrousLink = nullptr;
    kltest::CarSfxLink* mInductionLink = nullptr;
};

using Hiss = Csis::FX_NITROUS;

TEST_F(NitrousInductionSound, APlayersBurnHissesAtItsMixLevelAndAnAICarsNever) {
    Start(mPlayers);
    mNitrousLink->Output(1, 20000);
    Nitrous(1);
    ASSERT_NE(mNitrous->GetNitrous(), nullptr);
    EXPECT_EQ(mNitrous->GetPlayState(), 1);
    EXPECT_EQ(mNitrous->GetNitrous()->Get(Hiss::NIT_volume), 20000);
    EXPECT_EQ(mNitrous->GetNitrous()->Get(Hiss::NIT_STOP), 0);
    EXPECT_EQ(Input(mNitrousLink, 1), 32767);

    Start(mAI);
    Nitrous(1);
    EXPECT_EQ(mNitrous->GetNitrous(), nullptr) << "an AI car's nitrous stays silent";
    EXPECT_EQ(mNitrous->GetPlayState(), 0);
}

TEST_F(NitrousInductionSound, UnderACinematicTheBurnHissesWithItsInputsHeldAtZero) {
    NISTest::Cinematic scene;
    Start(mPlayers);
    mNitrousLink->mIn[2] = 32767;
    Nitrous(1);
    ASSERT_NE(mNitrous->GetNitrous(), nullptr) << "the hiss plays";
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Input(mNitrousLink, 1), 0) << frame;
        EXPECT_EQ(Input(mNitrousLink, 2), 0) << frame;
        Nitrous(1);
    }
}

TEST_F(NitrousInductionSound, ABurnReleasedAndEngagedOnConsecutiveFramesStopsTheOldHissAndStartsANewOne) {
    Start(mPlayers);
    Nitrous(1);
    const Csis::FX_NITROUS* first = mNitrous->GetNitrous();
    ASSERT_NE(first, nullptr);
    mCar.mEngine.mNOSEngaged = 0;
    mNitrous->UpdateParams(0.02f);
    ASSERT_EQ(mNitrous->GetNitrous(), first) << "kept until the module lets it go";
    EXPECT_EQ(first->Get(Hiss::NIT_STOP), 1);
    EXPECT_EQ(Input(mNitrousLink, 1), 0);
    EXPECT_EQ(mNitrous->GetPlayState(), 0);
    mNitrous->ProcessUpdate();
    ASSERT_EQ(mNitrous->GetNitrous(), first) << "the module still holds the stopping hiss";
    EXPECT_EQ(mNitrous->GetHissesReleased(), 0);
    Nitrous(1);
    EXPECT_EQ(mNitrous->GetHissesReleased(), 1) << "Play lets the stopped hiss go";
    ASSERT_NE(mNitrous->GetNitrous(), nullptr);
    EXPECT_EQ(mNitrous->GetNitrous()->Get(Hiss::NIT_STOP), 0) << "the new hiss";
    EXPECT_EQ(mNitrous->GetHissesMade(), 2);
}

TEST_F(NitrousInductionSound, WithTheSoundOffTheBurnIsNotHeardButNotStartedLateEither) {
    IsSoundEnabled = 0;
    Start(mPlayers);
    Nitrous(1);
    EXPECT_EQ(mNitrous->GetNitrous(), nullptr);
    EXPECT_EQ(mNitrous->GetPlayState(), 1);
    IsSoundEnabled = 1;
    Nitrous(1);
    EXPECT_EQ(mNitrous->GetNitrous(), nullptr) << "not begun in the middle of the burn";
}

TEST_F(NitrousInductionSound, APurgeRequestPlaysOnePurgeAndIsTakenAtOnce) {
    Start(mPlayers);
    mNitrousLink->Output(2, 12000);
    mCar.mPurgeRequest = 1;
    Nitrous(0);
    EXPECT_EQ(mCar.mPurgeRequest, 0) << "taken by the purge";
    ASSERT_NE(mNitrous->GetPurge(), nullptr);
    const Csis::FX_PURGE* purge = mNitrous->GetPurge();
    EXPECT_EQ(purge->Get(Csis::FX_PURGE::PURGE_volume), 12000);
    EXPECT_EQ(purge->Get(Csis::FX_PURGE::PURGE_pitch), 4096);
    EXPECT_EQ(Input(mNitrousLink, 2), 32767);
    EXPECT_EQ(mNitrous->GetNitrous(), nullptr) << "no burn, no hiss";
}

// The sample nitrous module heard at the level the sample mix gives it (12 dB
// down): its hiss sets in and dies away over its fade, and nothing of a
// burn's start or stop reaches the bands beside it (a 3 kHz tone stepped on
// at its level spread 500 Hz up, into the module speech's band, to -70 dBFS).
// A burn begun while the stopped hiss still fades is not among the cases:
// Play lets the old instance go at once, and its voice, cut at half its
// level, clicks.
class SampleHissHeard : public NitrousInductionSound, public kltest::HeardModule {};

TEST_F(SampleHissHeard, AHissSetsInAndStopsWithoutAClick) {
    using kltools::SoundFamily;
    const double hiss = kltools::kFamilyToneHz[int(SoundFamily::kNitrous)];
    const double beside[] = {kltools::kFamilyToneHz[int(SoundFamily::kSpeech)], kltools::kFamilyToneHz[int(SoundFamily::kShifting)],
                             kltools::kFamilyToneHz[int(SoundFamily::kStitchImpacts)],
                             kltools::kFamilyToneHz[int(SoundFamily::kWooshes)]};
    const int mixLevel = ZqfMixShape::GetQ15FromHundredthsdB(-1200);
    std::vector<s16> lr;
    std::unique_ptr<Hiss> hissing;
    // Each case: the burn starting or stopping, then the ticks rendered.
    const struct {
        const char* mWhat;
        int mBurns; // 1 a new burn, 0 its stop, -1 nothing
        int mTicks;
        bool mHeardAfter; // the hiss sounds at the case's end
    } steps[] = {{"silent", -1, 3, false},           {"a burn sets in", 1, 6, true}, {"it stops", 0, 6, false},
                 {"the next burn sets in", 1, 8, true}, {"it stops for good", 0, 8, false}};
    for (const auto& step : steps) {
        const size_t from = lr.size() / 2;
        if (step.mBurns == 1) {
            hissing = std::make_unique<Hiss>(0, mixLevel, 0); // as Play makes it, the stopped one let go first
            ASSERT_TRUE(hissing->HasInstance()) << step.mWhat;
        } else if (step.mBurns == 0) {
            hissing->SetParam(Hiss::NIT_STOP, 1);
            EXPECT_GE(hissing->CommitMemberData(), 0);
        }
        Render(lr, step.mTicks * kTick);
        const size_t end = lr.size() / 2;
        const double last = Band(lr, end - kWindow, hiss);
        if (step.mHeardAfter) EXPECT_GT(last, -40.0) << step.mWhat;
        else EXPECT_LT(last, -90.0) << step.mWhat << ": gone within its ticks";
        // Every 20 ms window of the case, in 3 ms steps: nothing beside the hiss's tone.
        double loudest = -240.0;
        for (size_t w = from >= kWindow / 2 ? from - kWindow / 2 : 0; w + kWindow <= end; w += AX_FRAME_SAMPLES)
            for (const double hz : beside) {
                const double level = Band(lr, w, hz);
                EXPECT_LT(level, -80.0) << step.mWhat << ": " << hz << " Hz at sample " << w;
                loudest = std::max(loudest, level);
            }
        std::printf("%s: the hiss %.1f dBFS at the end, the bands beside it %.1f dBFS at most\n", step.mWhat, last, loudest);
    }
}

TEST_F(NitrousInductionSound, TheBlowersRoadSpeedIsHundredthsOfAMphLimitedTwice) {
    struct Case {
        float mMph;
        int mRired, mSent;
    };
    const Case cases[] = {{0.0f, 0, 0}, {160.0f, 16000, 15000}, {250.0f, 20000, 15000}, {100.0f, 10000, 10000}};
    Start(mPlayers);
    mCar.mTurboSFX = reinterpret_cast<Attrib::Instance*>(&mCar); // only its presence is read
    mInduction->UpdateParams(0.02f);
    mCar.mTurboSFX = nullptr;
    ASSERT_NE(mInduction->GetBlower(), nullptr);
    for (const Case& c : cases) {
        const float speed = c.mMph / SFXOBJ_Induction::kMPH;
        EXPECT_NEAR(SFXOBJ_Induction::RiredOf(speed), c.mRired, 1) << c.mMph;
        mCar.mVelocity = bVector3(0.0f, speed, 0.0f);
        mInduction->ProcessUpdate();
        EXPECT_NEAR(mInduction->GetBlower()->Get(Csis::FX_BLOWER::Rired), c.mSent, 1) << c.mMph;
    }
    EXPECT_EQ(SFXOBJ_Induction::RiredOf(250.0f / SFXOBJ_Induction::kMPH), 20000);
}

TEST_F(NitrousInductionSound, TheBlowersDryLevelIsItsMixOutputScaledByItsVolume) {
    Start(mPlayers);
    mCar.mTurboSFX = reinterpret_cast<Attrib::Instance*>(&mCar);
    mInduction->UpdateParams(0.02f);
    ASSERT_NE(mInduction->GetBlower(), nullptr);
    mInductionLink->Output(1, 32767);
    mInductionLink->Output(2, 32767);
    mInduction->ProcessUpdate();
    EXPECT_EQ(mInduction->GetBlower()->Get(Csis::FX_BLOWER::Dry_Blow), 16383);
    EXPECT_EQ(mInduction->GetBlower()->Get(Csis::FX_BLOWER::Dry_BOV), 32767);
    EXPECT_EQ(mInduction->GetBlower()->Get(Csis::FX_BLOWER::ID), 7);
    mCar.mTurboSFX = nullptr;
    mInduction->UpdateParams(0.02f);
    EXPECT_EQ(mInduction->GetBlower(), nullptr) << "a car without its turbo sound any more";
}

// The nitrous and blower banks wait, as the drivetrain's do, until every
// listed car's sound is in: asked for at the attach they would hold the
// other cars' first sounds back; the nitrous bank then waits for the race
// to be under way.
TEST_F(NitrousInductionSound, TheNitrousAndBlowerBanksWaitForEveryCarsSound) {
    Start(mPlayers);
    const auto saved = CARSFX_EngineBase::sLoadsHeld;
    CARSFX_EngineBase::sLoadsHeld = nullptr;
    UqX_CarState other;
    ASSERT_TRUE(other.Register());
    mNitrous->SetupLoadData();
    mInduction->SetupLoadData();
    mNitrous->ProcessUpdate();
    mInduction->ProcessUpdate();
    EXPECT_TRUE(mNitrous->IsLoadHeld());
    EXPECT_TRUE(mInduction->IsLoadHeld());
    other.mLoaded = true;
    mInduction->ProcessUpdate();
    EXPECT_FALSE(mInduction->IsLoadHeld());
    // The nitrous bank, last, waits its delay more with nothing in flight.
    int updates = 0;
    while (mNitrous->IsLoadHeld() && updates < 2 * CARSFX_Nitrous::kBankDelayUpdates) mNitrous->ProcessUpdate(), ++updates;
    EXPECT_EQ(updates, CARSFX_Nitrous::kBankDelayUpdates + 1);
    other.Unregister();
    CARSFX_EngineBase::sLoadsHeld = saved;
}

TEST(BlowerId, TheTwoCharactersBeforeTheEndingAndZeroForAShortName) {
    struct Case {
        const char* mName;
        int mId;
    };
    const Case cases[] = {{"BLOWER_07.abk", 7}, {"T12.abk", 12}, {"12.abk", 12}, {"2.abk", 0}, {"", 0},
                          {nullptr, 0},        {"TURBOx.abk", 0}, {"TURBO3x.abk", 3}};
    for (const Case& c : cases) EXPECT_EQ(BlowerIdOfBank(c.mName), c.mId) << (c.mName ? c.mName : "(null)");
}

} // namespace
