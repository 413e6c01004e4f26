// The drivetrain sound over a car state: each gear change's one-shot and its
// volume, the views that hear none, the sweeteners high in the rev range,
// the reverse whine's level, the transmission's magnitude and clutch, the
// one-update bits it consumes, and the car class its sweetener bank names.
#include "audio/sfx/drivetrain_sfx.h"

#include "audio/controllers/car_controllers.h"
#include "audio/sfx/car_sfx_test_support.h"
#include "audio/sfx/engine_sfx.h"

#include <gtest/gtest.h>

namespace {

// Drives one drivetrain sound an update at a time and reads back the modules it makes and their
// parameters. The fixture swaps the sound's attribute reader for one that returns this variable,
// so a test sets volumes by writing here. A test then sets mix outputs on the link, car fields and
// controller bits, calls Update and checks the sound's getters. The hooks are static and outlive a
// test, so SetUp saves them and TearDown puts them back. The last test needs none of this, as it
// checks a plain function of a bank name.
DrivetrainSoundAttributes sDriveAttributes;

// Bit 16, the same number SetUp passes to Object when it fetches the sound from the state.
constexpr int kDrivetrainObject = 1 << 16;

class DrivetrainSound : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        // Tests overwrite this variable, so the scales start again from zero before the common
        // values go in.
        sDriveAttributes = DrivetrainSoundAttributes{};
        // Index 0 is the down change, 1 the up change. Against 32768 for unity, 8192 is a quarter
        // and 16384 a half, so a swapped index shows in the result.
        sDriveAttributes.mShiftVol[0] = 8192;
        sDriveAttributes.mShiftVol[1] = 16384;
        sDriveAttributes.mSweetVolume = 32768;
        sDriveAttributes.mWhineVolume = 32768;
        // Saved ahead of the assertions below: gtest runs TearDown even after a fatal failure in
        // SetUp, and it must find real pointers to restore.
        mSaved = SFXOBJ_Drivetrain::sReadAttributes;
        mSavedHeld = CARSFX_EngineBase::sLoadsHeld;
        // A lambda becomes a plain function pointer only without captures, which is why the
        // attributes live at file level and not in the fixture.
        SFXOBJ_Drivetrain::sReadAttributes = [](const SFXOBJ_Drivetrain&) { return sDriveAttributes; };
        mState = State(mPlayers, kDrivetrainObject);
        mSound = Object<SFXOBJ_Drivetrain>(mState, 16);
        mControl = Ctl<SFXCTL_Drivetrain>(mState, 19);
        mEngine = Ctl<SFXCTL_Engine>(mState, 2);
        // A fatal failure here skips the test body, so the tests use these pointers without
        // checking them again.
        ASSERT_NE(mSound, nullptr);
        ASSERT_NE(mControl, nullptr);
        ASSERT_NE(mEngine, nullptr);
        mLink = &LinkTo(mSound);
        mSound->InitSFX();
    }
    void TearDown() override {
        SFXOBJ_Drivetrain::sReadAttributes = mSaved;
        CARSFX_EngineBase::sLoadsHeld = mSavedHeld;
        SFXOBJ_Drivetrain::TRANNY_ON_ALL_CARS = 0;
        CarSfxFixture::TearDown();
    }
    // One update with these controller bits.
    void Update(u32 flags) {
        // Assigned, not or-ed: bits left from an earlier update do not carry over into this one.
        mControl->m_Flags = flags;
        mSound->UpdateParams(0.0f);
        mSound->ProcessUpdate();
    }

    DrivetrainSoundAttributes (*mSaved)(const SFXOBJ_Drivetrain&) = nullptr;
    bool (*mSavedHeld)() = nullptr;
    UqXCar* mState = nullptr;
    SFXOBJ_Drivetrain* mSound = nullptr;
    SFXCTL_Drivetrain* mControl = nullptr;
    SFXCTL_Engine* mEngine = nullptr;
    kltest::CarSfxLink* mLink = nullptr;
};

using DriveBits = SFXCTL_Drivetrain;
using ShiftSample = Csis::FX_SHIFTING_01;

TEST_F(DrivetrainSound, AGearChangePlaysItsDirectionsOneShotScaledByItsVolume) {
    // Output 2 scales the up change and output 3 the down change. The two differ so that reading
    // the wrong one fails the volume checks.
    mLink->Output(2, 32767);
    mLink->Output(3, 16384);
    Update(DriveBits::kGearUp);
    ASSERT_NE(mSound->GetGearChange(), nullptr);
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::Id), 1);
    // 32767 x 16384 >> 15 is 16383.5, cut to 16383.
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::Volume), 16383);
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::Pitch), 4096);
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::CAM), 1) << "view 0";
    Update(0);
    EXPECT_NE(mSound->GetGearChange(), nullptr) << "a one-shot plays on after its update";
    mState->SetPOVType(1);
    Update(DriveBits::kGearDown);
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::Id), 0);
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::Volume), 4096); // 16384 x 8192 >> 15
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::CAM), 0);
}

TEST_F(DrivetrainSound, OutsideTheDrivingViewsOnlySlamsAndSweetenersPlay) {
    // Above the sweeteners' threshold of 0.75, so a missing sweetener here could only come from
    // the view.
    mCar.mEngine.mRPM = 0.9f;
    for (int pov : {2, 9}) {
        mState->SetPOVType(pov);
        Update(DriveBits::kGearUp | DriveBits::kBrakeSlam | DriveBits::kShiftStarted);
        EXPECT_EQ(mSound->GetGearChange(), nullptr) << "view " << pov;
        ASSERT_NE(mSound->GetBrakeSlam(), nullptr) << "view " << pov;
        // Ids 0 and 1 are the down and up changes; the slam is the third sample of the same
        // module.
        EXPECT_EQ(mSound->GetBrakeSlam()->Get(ShiftSample::Id), 2);
        EXPECT_NE(mSound->GetSweetener(), nullptr) << "view " << pov;
        Update(0);
        EXPECT_EQ(mSound->GetBrakeSlam(), nullptr) << "released the update after";
    }
}

TEST_F(DrivetrainSound, SweetenersPlayFromThreeQuartersOfTheRevRangeAndTheBitsAreConsumed) {
    mEngine->m_fRPMScaled = 6000.0f;
    mLink->Output(4, 20000);
    mLink->Output(5, 10000);
    // Just under the threshold; the 0.75 further down is exactly on it and must already play.
    mCar.mEngine.mRPM = 0.74f;
    Update(DriveBits::kShiftStarted);
    EXPECT_EQ(mSound->GetSweetener(), nullptr);
    EXPECT_EQ(mControl->m_Flags & DriveBits::kShiftStarted, 0u) << "read once";
    mCar.mEngine.mRPM = 0.75f;
    Update(DriveBits::kShiftEnded | DriveBits::kGearUp);
    ASSERT_NE(mSound->GetSweetener(), nullptr);
    using W = Csis::CAR_SWTN;
    // The shift's end plays id 1 at output 4's level, its start id 0 at output 5's. The sweetener
    // scale is 32768, so both levels come through unchanged.
    EXPECT_EQ(mSound->GetSweetener()->Get(W::Id), 1);
    EXPECT_EQ(mSound->GetSweetener()->Get(W::VOL), 20000);
    EXPECT_EQ(mSound->GetSweetener()->Get(W::RPM), 6000);
    EXPECT_EQ(mControl->m_Flags, u32(DriveBits::kGearUp)) << "only the shift bits are cleared";
    Update(DriveBits::kShiftStarted);
    EXPECT_EQ(mSound->GetSweetener()->Get(W::Id), 0);
    EXPECT_EQ(mSound->GetSweetener()->Get(W::VOL), 10000);
}

TEST_F(DrivetrainSound, TheReverseWhineFollowsTheEngineAcrossItsRangeAndGoesOutOfReverse) {
    mEngine->m_fRPMScaled = 5000.0f;
    mLink->Output(8, 30000);
    sDriveAttributes.mWhineVolume = 16384;
    Update(DriveBits::kReverse);
    ASSERT_NE(mSound->GetWhine(), nullptr);
    // 15000. The rpm share 5000 / 7000 of 32767 is 23405, which brings the expected volume to
    // 10713.
    const int a = (16384 * 30000) >> 15;
    EXPECT_EQ(mSound->GetWhine()->Get(Csis::CAR_WHINE::VOL), (a * 23405) >> 15); // 5000 / 7000 of full
    EXPECT_EQ(mSound->GetWhine()->Get(Csis::CAR_WHINE::RPM), 5000);
    // With a top of 0 there is no range to divide by; the module must stay, at volume 0, until the
    // reverse bit goes.
    mCar.mMaxRPM = 0.0f;
    Update(DriveBits::kReverse);
    EXPECT_EQ(mSound->GetWhine()->Get(Csis::CAR_WHINE::VOL), 0) << "no top speed: silent";
    Update(0);
    EXPECT_EQ(mSound->GetWhine(), nullptr);
}

TEST_F(DrivetrainSound, TheTransmissionFollowsSpeedAndTheClutch) {
    EXPECT_EQ(mSound->GetTransmission(), nullptr) << "not a high-performance drivetrain";
    mCar.mDriveline.mHighPerformance = true;
    // The transmission is chosen when the sound starts, so the flag set above takes effect only
    // through another InitSFX.
    mSound->InitSFX();
    ASSERT_NE(mSound->GetTransmission(), nullptr);
    using T = Csis::CAR_TRANNY;
    EXPECT_EQ(mSound->GetTransmission()->Get(T::PITCH_OFFSET), 4096);
    // Magnitude is 15 times the speed: 20 gives 300. Single_Shot is 1 while the clutch position is
    // below 1.
    const struct {
        float speed, clutch;
        int magnitude, single;
    } cases[] = {{20.0f, 0.5f, 300, 1}, {20.0f, 1.0f, 300, 0}, {0.0f, 0.0f, 0, 1}};
    mLink->Output(11, 12345);
    for (const auto& c : cases) {
        mCar.mSpeed = c.speed;
        mCar.mDriveline.mClutchPosition = c.clutch;
        Update(0);
        EXPECT_EQ(mSound->GetTransmission()->Get(T::Magnitude), c.magnitude);
        EXPECT_EQ(mSound->GetTransmission()->Get(T::Single_Shot), c.single) << c.clutch;
        EXPECT_EQ(mSound->GetTransmission()->Get(T::VOL), 12345);
    }
    mSound->InitSFX();
    EXPECT_NE(mSound->GetTransmission(), nullptr) << "a second start replaces it";
}

TEST_F(DrivetrainSound, MissingVolumesSilenceTheirSoundsButStillMakeThem) {
    sDriveAttributes = DrivetrainSoundAttributes{};
    // The mix outputs are full, so the zero volumes checked below can come only from the
    // attributes.
    mLink->Output(2, 32767);
    mLink->Output(4, 32767);
    mCar.mEngine.mRPM = 1.0f;
    Update(DriveBits::kGearUp | DriveBits::kShiftEnded);
    ASSERT_NE(mSound->GetGearChange(), nullptr);
    EXPECT_EQ(mSound->GetGearChange()->Get(ShiftSample::Volume), 0);
    ASSERT_NE(mSound->GetSweetener(), nullptr);
    EXPECT_EQ(mSound->GetSweetener()->Get(Csis::CAR_SWTN::VOL), 0);
}

bool sEnginesHeld = true; // what the engines' load hold answers in the test below

TEST_F(DrivetrainSound, ItsBanksWaitForTheEnginesAndThenForEveryCarsSoundButNotForever) {
    CARSFX_EngineBase::sLoadsHeld = [] { return sEnginesHeld; };
    // A second registered car whose sound is not loaded yet: the other thing the banks wait for.
    UqX_CarState other;
    ASSERT_TRUE(other.Register());
    sEnginesHeld = true;
    mSound->SetupLoadData();
    EXPECT_TRUE(mSound->IsLoadHeld()) << "the engines' loads are held";
    sEnginesHeld = false;
    mSound->ProcessUpdate();
    EXPECT_TRUE(mSound->IsLoadHeld()) << "another car's sound is still coming in";
    other.mLoaded = true;
    mSound->ProcessUpdate();
    EXPECT_FALSE(mSound->IsLoadHeld());
    // A car that never loads holds them for a while only.
    other.mLoaded = false;
    mSound->SetupLoadData();
    // The bound of ten holds ends the loop if the hold is never let go, so a failure shows as a
    // wrong count and not as a hang.
    int updates = 0;
    while (mSound->IsLoadHeld() && updates < 10 * SFXOBJ_Drivetrain::kHoldUpdates) mSound->ProcessUpdate(), ++updates;
    EXPECT_EQ(updates, SFXOBJ_Drivetrain::kHoldUpdates);
    // The car is a local, so it is unregistered before its storage ends.
    other.Unregister();
}

TEST(DrivetrainSoundBanks, TheCarClassIsTheNumberBeforeTheBanksEnding) {
    // The number counts when three digits stand right before ".abk", and is read as decimal: "012"
    // is 12. One digit, no digits, another ending, an empty name and null all give 0.
    const struct {
        const char* name;
        int carClass;
    } cases[] = {{"SWTN_012.abk", 12}, {"CAR_SWTN_123.abk", 123}, {"X123.abk", 123}, {"SW4.abk", 0},
                 {"ABC.abk", 0},       {"123.ab", 0},             {"", 0},              {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(SweetenerCarClass(c.name), c.carClass) << (c.name ? c.name : "(null)");
}

} // namespace
