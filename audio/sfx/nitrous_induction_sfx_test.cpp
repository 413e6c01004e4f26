// The nitrous hiss of a player's car, silent in the mix under a cinematic,
// its stop and its restart a frame later; the blower's road speed and dry
// level, and the blower id its bank's name gives.
#include "audio/sfx/nitrous_induction_sfx.h"

#include "audio/controllers/car_controllers.h"
#include "audio/sfx/engine_audio_keys.h"
#include "audio/sfx/car_sfx_test_support.h"
#include "sim/iface/nis_test_support.h"

#include <gtest/gtest.h>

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
