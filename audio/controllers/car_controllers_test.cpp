// The car controllers over a car state of the sample car's attributes: the
// engine's idle, bog, shift overlay, speed inputs and place; the hybrid
// motor's mix, cruising and acceleration inputs; the physics controller's
// inputs and published values; wheel shares, slip and slide; the drivetrain's
// shift timing and per-car slams; the turbo's blow-off.
#include "audio/controllers/car_audio_attributes_format.h"
#include "audio/controllers/car_controllers.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/sound_parts.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/nis_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The smallest manager the tests can create: it supplies a name and nothing else. The fixture
// keeps one for player cars and one for AI cars, and the brake slam test makes a third of its own.
struct CarManager : CSTATEMGR_Base {
    const char* GetName() const override { return "test"; }
};

// Stands in for the world timer. SetUp points SndCtl::sNow at CarTicks, so time moves when a test
// calls Step or writes this directly. The tests count 4000 ticks to the second: 500 ticks are
// 0.125 s.
unsigned sCarTicks = 0;
unsigned CarTicks() { return sCarTicks; }

// One controller's link into the mix with its own input block.
struct Link {
    // The controller keeps a pointer to mIO and mIO one to mIn, so a Link must stay at its address
    // and outlive the controller's last write.
    explicit Link(SndBase* c) : mIO(c->GetRuntimeID()) {
        mIO.SetDMixInputPtr(mIn);
        c->SetDMixIOPtr(&mIO);
    }
    int mIn[16] = {};
    Velmoro::DMixIO mIO;
};

// Object shells that ask for the controllers: the one-voice engine (engine,
// hybrid, tunnel, car point, drivetrain and, through the engine, the rear
// point), the induction (18) and the skids (the wheel).
constexpr int kSingleVoiceCar = (1 << 1) | (1 << 3) | (1 << 7);
// Differs from the single-voice mask in one bit: bit 2 replaces bit 1, which asks for the
// two-voice engine in place of the one-voice engine.
constexpr int kDualVoiceCar = (1 << 2) | (1 << 3) | (1 << 7);

// Holds the attribute pack, the cars, the mixer links and the managers. A test makes a car with
// NewCar, attaches a state to it with State, changes the car's fields directly and calls Step to
// let the controllers read them.
class CarControllers : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The pack has to be in place before NewCar runs, since NewCar looks its four collections
        // up by the sample car's name.
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The class lists are emptied before registration, so a test starts from the same set of
        // classes whatever ran earlier in the process.
        CSTATEMGR_Base::ClearClassLists();
        CSTATEMGR_Base::RegisterStates();
        CSTATEMGR_Base::RegisterSFX();
        SndCamera::Reset();
        // The timer hook is global; TearDown puts the saved one back so that later tests don't
        // read this file's counter.
        mSavedNow = SndCtl::sNow;
        SndCtl::sNow = &CarTicks;
        sCarTicks = 0;
        SndBase::m_fRunningTime = 0.0f;
        mPlayers.Initialize(2);
        mAI.Initialize(3);
    }
    // The order matters: the states go first because they point at the links and the cars, then
    // those two, and the pack last because the cars' attribute instances refer to its collections.
    void TearDown() override {
        mPlayers.ExitWorld();
        mAI.ExitWorld();
        mLinks.clear(); // after the states' last writes
        mCars.clear();
        SndCtl::sNow = mSavedNow;
        mPack.reset();
        Fixture::TearDown();
    }
    // A car of the sample car's attributes, still, level, facing +x.
    UqX_CarState& NewCar(int context) {
        mCars.push_back(std::make_unique<UqX_CarState>());
        UqX_CarState& car = *mCars.back();
        car.mContext = context;
        car.mServiced = true;
        car.mMinRPM = 1000.0f;
        car.mMaxRPM = 8000.0f;
        car.mTopSpeedMPH = 150.0f;
        car.mMatrix.v0 = {1.0f, 0.0f, 0.0f, 0.0f};
        car.mMatrix.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
        car.mMatrix.v2 = {0.0f, 0.0f, 1.0f, 0.0f};
        car.mMatrix.v3 = {10.0f, 20.0f, 0.0f, 1.0f};
        car.mDriveline.mGear = 2;
        car.mDriveline.mClutchPosition = 1.0f;
        // One name hash serves as the collection key in four classes: vehicle, shift pattern,
        // engine audio and turbo.
        const u32 name = stringhash32(kltools::kSampleCarName);
        car.mAttributes = new Attrib::Instance(Attrib::FindCollection(Attrib::Gen::kPVehicleClass, name));
        car.mShiftPattern = new Attrib::Instance(Attrib::FindCollection(ShiftPatternKeys::kClass, name));
        car.mEngineAudio = new Attrib::Instance(Attrib::FindCollection(EngineAudioKeys::kClass, name));
        car.mTurboSFX = new Attrib::Instance(Attrib::FindCollection(TurboSFXKeys::kClass, name));
        return car;
    }
    // Returns null when the manager has no state to give. The controllers are created before the
    // car is attached. The state goes on reading the car, so tests may change its fields
    // afterwards, and the car must outlive the state.
    UqXCar* State(CSTATEMGR_Base& m, UqX_CarState& car, int objects = kSingleVoiceCar, int forced = 1) {
        CSTATE_Base* s = m.CreateState(0);
        if (!s) return nullptr;
        s->Setup(objects);
        s->ForceCreateSFXCtrls(forced);
        s->Attach(&car);
        return static_cast<UqXCar*>(s);
    }
    // The type is compared by the address of its TypeInfo, so an exact match is required: a
    // derived class at that index gives null, as does an empty slot, and a wrong index can't lead
    // to a bad cast.
    template <class T>
    static T* Ctl(UqXCar* s, int index) {
        SFXCTL* c = s->GetSFXCTLObject(index);
        return c && c->GetTypeInfo() == &T::s_TypeInfo ? static_cast<T*>(c) : nullptr;
    }
    // One audio frame of dt seconds on the world timer and the sound clock.
    static void Step(UqXCar* s, float dt = 0.1f) {
        sCarTicks += unsigned(dt * SndCtl::kTicksPerSecond + 0.5f);
        SndBase::m_fRunningTime += dt;
        s->UpdateParams(dt);
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<std::unique_ptr<UqX_CarState>> mCars;
    std::vector<std::unique_ptr<Link>> mLinks;
    // The Link is on the heap, so the reference and the controller's pointer survive growth of the
    // vector.
    Link& LinkTo(SndBase* c) { return *mLinks.emplace_back(std::make_unique<Link>(c)); }
    CarManager mPlayers, mAI;
    unsigned (*mSavedNow)() = nullptr;
};

TEST_F(CarControllers, TheCarsSoundsGetTheControllersTheyAskForWiredToEachOther) {
    UqXCar* s = State(mPlayers, NewCar(0));
    ASSERT_NE(s, nullptr);
    // These are the indices the three requested sounds lead to, including the rear point (6),
    // which comes by way of the engine controller.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 18, 19}) EXPECT_NE(s->GetSFXCTLObject(index), nullptr) << index;
    EXPECT_NE(Ctl<SFXCTL_Engine>(s, 2), nullptr);
    EXPECT_NE(Ctl<SFXCTL_HybridMotor>(s, 3), nullptr);
    EXPECT_NE(Ctl<SFXCTL_Physics>(s, 0), nullptr);
    EXPECT_EQ(s->GetPhysicsController(), s->GetSFXCTLObject(0)) << "the physics controller registers itself";
    EXPECT_EQ(s->GetEngineKind(), 1);
    const auto* drivetrain = Ctl<SFXCTL_Drivetrain>(s, 19);
    ASSERT_NE(drivetrain, nullptr);
    ASSERT_NE(drivetrain->GetShiftPattern(), nullptr) << "the sample car's shift pattern";
    // Index 3 is the down-shift's fade-out; the overlay test below depends on this 0.08 s.
    EXPECT_FLOAT_EQ(drivetrain->GetShiftPattern()->mBlendTime[3], 0.08f);
    EXPECT_NEAR(ShiftPatternData::Eval(drivetrain->GetShiftPattern()->mDown[0], 0.4f), 1.15f, 1e-4f);
    EXPECT_TRUE(Ctl<SFXCTL_Induction>(s, 18)->mHasTurbo);
}

TEST_F(CarControllers, AnIdlingLocalCarSetsInput12AfterFiveSecondsAndACinematicRestartsThem) {
    UqXCar* player = State(mPlayers, NewCar(0));
    UqXCar* ai = State(mAI, NewCar(1));
    Link& p = LinkTo(player->GetSFXCTLObject(2));
    Link& a = LinkTo(ai->GetSFXCTLObject(2));
    // The AI car steps with dt 0 so the clocks advance once a round. Fifty rounds of 400 whole
    // ticks are 20000 ticks, exactly 5.0 s with no rounding drift, which lets the test probe the
    // limit itself.
    for (int i = 0; i < 50; ++i) Step(player), Step(ai, 0.0f);
    EXPECT_EQ(p.mIn[12], 0) << "5.0 s is not more than 5 s";
    Step(player);
    EXPECT_EQ(p.mIn[12], 32767) << "5.1 s";
    EXPECT_EQ(a.mIn[12], 0) << "only the local human's car";
    {
        // The scope ends the cinematic after one update, so the next fifty steps count from there.
        NISTest::Cinematic playing(true);
        Step(player);
    }
    for (int i = 0; i < 50; ++i) Step(player);
    EXPECT_EQ(p.mIn[12], 0) << "5.0 s since the cinematic";
    Step(player);
    EXPECT_EQ(p.mIn[12], 32767);
}

TEST_F(CarControllers, ALaunchInThirdGearBogsAndInSecondDoesNot) {
    const struct {
        int mGear;
        bool mBog;
    } cases[] = {{4, true}, {3, false}, {5, true}};
    // The car starts a launch at low revs, full throttle, high load and 5 mph; the gear is the one
    // thing that differs. Gears are indices with 0 for reverse, so 4 is third gear and 3 is
    // second.
    for (const auto& c : cases) {
        UqX_CarState& car = NewCar(0);
        UqXCar* s = State(mPlayers, car);
        car.mEngine.mRPM = 0.05f;
        car.mEngine.mThrottle = 1.0f;
        car.mLoadFactor = 0.8f;
        // kMPH is miles per hour for one metre per second, so dividing by it turns mph into the
        // m/s that mSpeed holds.
        car.mSpeed = 5.0f / SndCtl::kMPH;
        car.mDriveline.mGear = c.mGear;
        Step(s);
        Step(s);
        EXPECT_EQ((Ctl<SFXCTL_Engine>(s, 2)->m_Flags & SFXCTL_Engine::kFlagBog) != 0, c.mBog) << c.mGear;
        // Gives the state back before the next case asks the same manager for one.
        s->Detach();
    }
}

TEST_F(CarControllers, TheShiftOverlayWeighsUpShiftsByThePedalAndFadesDownShiftsOutAtTheirEnd) {
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    auto* engine = Ctl<SFXCTL_Engine>(s, 2);
    auto* drivetrain = Ctl<SFXCTL_Drivetrain>(s, 19);
    car.mEngine.mRPM = 0.8f;
    car.mLoadFactor = 0.6f;
    car.mDriveline.mGear = 3;
    car.mDriveline.mTotalShiftTime = 0.2f; // + 0.05 s extra: 0.25 s
    // Off the throttle when the up-shift starts: weight 0, the rpm as it is.
    car.mEngine.mThrottle = 0.0f;
    Step(s);
    car.mDriveline.mClutchState = 2;
    Step(s);
    ASSERT_TRUE(drivetrain->m_Flags & SFXCTL_Drivetrain::kUpShifting);
    Step(s, 0.05f);
    EXPECT_FLOAT_EQ(engine->m_fRPM, 0.8f) << "weight 0: the multiplier does nothing";
    EXPECT_FLOAT_EQ(engine->m_fLoad, 0.6f);
    // A down-shift applies the pattern fully, then fades it out to nothing at the shift's end.
    car.mDriveline.mClutchState = 3;
    // A zero step starts the down-shift without moving the timer. The duration is 0.2 + 0.05 =
    // 0.25 s, or 1000 ticks.
    Step(s, 0.0f);
    ASSERT_TRUE(drivetrain->m_Flags & SFXCTL_Drivetrain::kDownShifting);
    ASSERT_FLOAT_EQ(drivetrain->m_fShiftDuration, 0.25f);
    const unsigned start = drivetrain->mShiftStart;
    // The 0.08 s fade-out ends at 0.25 s and so begins at 0.17 s; 0.125 s lies before it, where
    // the pattern has its full effect.
    sCarTicks = start + 500; // 0.125 s: past the fade-in, before the fade-out
    // Progress is set by hand because the overlay is called directly here, with no drivetrain
    // update to work it out: 0.125 / 0.25 = 0.5.
    drivetrain->m_fShiftProgress = 0.5f;
    float rpm = 0.5f, load = 0.2f, throttle = 0.1f;
    engine->ProcessShiftPattern(rpm, load, throttle);
    const ShiftPatternData& sp = *drivetrain->GetShiftPattern();
    // The three values are changed in place. The rpm is multiplied by its curve, while load and
    // throttle are blended towards theirs, so at full blend their starting values vanish.
    EXPECT_NEAR(rpm, 0.5f * ShiftPatternData::Eval(sp.mDown[0], 0.5f), 1e-6f);
    EXPECT_NEAR(load, ShiftPatternData::Eval(sp.mDown[2], 0.5f), 1e-6f) << "full weight, full blend";
    EXPECT_NEAR(throttle, ShiftPatternData::Eval(sp.mDown[1], 0.5f), 1e-6f);
    sCarTicks = start + 1000; // exactly the shift's duration
    drivetrain->m_fShiftProgress = 1.0f;
    rpm = 0.5f, load = 0.2f, throttle = 0.1f;
    engine->ProcessShiftPattern(rpm, load, throttle);
    EXPECT_NEAR(load, 0.2f, 1e-6f) << "blend 0 at the duration";
    EXPECT_NEAR(throttle, 0.1f, 1e-6f);
    EXPECT_NEAR(rpm, 0.5f * ShiftPatternData::Eval(sp.mDown[0], 1.0f), 1e-6f) << "the rpm multiplier is not faded";
}

TEST_F(CarControllers, SpeedInputsAndWhereTheEngineSoundSits) {
    // Input 0 climbs from standstill to full at 2 mph: 1 mph gives half of 32767, cut to 16383.
    // Input 10 is still 0 at 142 mph, reaches full at the car's top speed of 150 and stays there
    // beyond it.
    const struct {
        float mMPH;
        int mIn0, mIn10;
    } speeds[] = {{1.0f, 16383, 0}, {2.0f, 32767, 0}, {140.0f, 32767, 0}, {142.0f, 32767, 0}, {150.0f, 32767, 32767}, {160.0f, 32767, 32767}};
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    Link& l = LinkTo(s->GetSFXCTLObject(2));
    for (const auto& c : speeds) {
        car.mSpeed = c.mMPH / SndCtl::kMPH;
        Step(s);
        EXPECT_EQ(l.mIn[0], c.mIn0) << c.mMPH;
        EXPECT_EQ(l.mIn[10], c.mIn10) << c.mMPH;
    }
    // mAhead is in metres along the car's forward axis, added to the car's x of 10. A cinematic
    // pulls an AI car's sound in from 4 m to 0.2 m but leaves the player's at 2 m, where view 2
    // alone brings it to 0.2 m.
    const struct {
        bool mAI, mCinematic;
        int mPOV;
        float mAhead;
    } places[] = {{true, false, 0, 4.0f}, {true, true, 0, 0.2f}, {false, false, 0, 2.0f},
                  {false, false, 1, 2.0f}, {false, false, 2, 0.2f}, {false, true, 1, 2.0f}};
    for (const auto& c : places) {
        UqXCar* st = State(c.mAI ? mAI : mPlayers, NewCar(c.mAI ? 1 : 0));
        ASSERT_NE(st, nullptr);
        st->SetPOVType(c.mPOV);
        // Held until the end of the iteration, so the cinematic plays during the Step and is gone
        // for the next case.
        std::unique_ptr<NISTest::Cinematic> nis;
        if (c.mCinematic) nis = std::make_unique<NISTest::Cinematic>(true);
        Step(st);
        EXPECT_NEAR(Ctl<SFXCTL_Engine>(st, 2)->m_v3Position.x, 10.0f + c.mAhead, 1e-5f) << c.mAI << c.mCinematic << c.mPOV;
        st->Detach();
    }
}

TEST_F(CarControllers, RateLimitersStepTowardTheirTargets) {
    int level = 0;
    std::vector<int> seen;
    // Each result is fed back as the next start. The third step needs just 6000 and lands on 20000
    // instead of running on to 21000.
    for (int i = 0; i < 3; ++i) seen.push_back(level = smooth(level, 20000, 7000));
    EXPECT_EQ(seen, (std::vector<int>{7000, 14000, 20000}));
    // With four arguments the third limits a rise and the fourth a fall: 32767 - 196 = 32571 going
    // down, 983 going up.
    EXPECT_EQ(smooth(32767, 0, 983, 196), 32571);
    EXPECT_EQ(smooth(0, 32767, 983, 196), 983);
    EXPECT_FLOAT_EQ(smooth(0.5f, 0.0f, 0.2f), 0.3f);
}

TEST_F(CarControllers, TheHybridMixBlendsOffAndOnTargetsByThrottle) {
    // Settled at a steady engine speed, the smoothed mix is the blend itself.
    auto settled = [&](float throttle, int objects) {
        UqX_CarState& car = NewCar(0);
        UqXCar* s = State(mPlayers, car, objects);
        car.mEngine.mThrottle = throttle;
        car.mEngine.mRPM = 0.0f;
        for (int i = 0; i < 40; ++i) Step(s);
        const EngineMix m = Ctl<SFXCTL_HybridMotor>(s, 3)->m_Mix;
        s->Detach();
        return m;
    };
    const EngineMix off = settled(0.0f, kSingleVoiceCar), on = settled(1.0f, kSingleVoiceCar), mid = settled(0.25f, kSingleVoiceCar);
    for (int i = 0; i < 2; ++i) {
        // A quarter of the pedal's travel is already halfway between the closed and open throttle
        // mixes.
        EXPECT_NEAR(mid.mLayer[i], 0.5f * (off.mLayer[i] + on.mLayer[i]), 1e-5f) << i;
        // Without a difference between the two ends, the midpoint check above would pass for any
        // blend.
        EXPECT_NE(off.mLayer[i], on.mLayer[i]) << i;
    }
    // Two voices below the rpm window: the closed throttle is layer 1 alone.
    const EngineMix dual = settled(0.0f, kDualVoiceCar);
    EXPECT_NEAR(dual.mLayer[0], 1.0f, 1e-5f);
    EXPECT_NEAR(dual.mLayer[1], 0.0f, 1e-5f);
    EXPECT_NEAR(dual.mLayer[2], 0.0f, 1e-5f);
}

TEST_F(CarControllers, CruisingNeedsThreeSteadySecondsAndAccelerationFreezesWithTheClutchOrAllWheelsUp) {
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    Link& l = LinkTo(s->GetSFXCTLObject(3));
    car.mSpeed = 40.0f / SndCtl::kMPH;
    car.mEngine.mRPM = 0.5f;
    car.mEngine.mThrottle = 0.5f;
    // Stays -1 if the input never rises, which then fails the check after the loop.
    int firstRise = -1;
    // Eighty updates leave room for both phases: just over 30 of waiting, then 34 of rising, since
    // 32767 / 983 is about 33.3. The last rise is a short one, 328, hence the exception for 32767
    // below.
    for (int i = 0; i < 80 && l.mIn[0] < 32767; ++i) {
        const int before = l.mIn[0];
        Step(s);
        if (l.mIn[0] > before) {
            if (firstRise < 0) firstRise = i;
            EXPECT_TRUE(l.mIn[0] - before == 983 || l.mIn[0] == 32767) << i;
        }
    }
    // The first updates are not steady (the rpm average still holds the start's jump).
    EXPECT_GT(firstRise, 30) << "more than 3 s at 0.1 s an update";
    EXPECT_EQ(l.mIn[0], 32767);
    // Dropping to 20 mph ends cruising at once. The fall has no waiting time but is slower than
    // the rise, 196 an update against 983.
    car.mSpeed = 20.0f / SndCtl::kMPH;
    Step(s);
    EXPECT_EQ(l.mIn[0], 32767 - 196);

    // Input 1 follows the rpm's change only with the clutch in and a wheel down.
    const struct {
        float mClutch;
        int mWheelsDown;
        bool mMoves;
    } freezes[] = {{0.5f, 4, false}, {1.0f, 0, false}, {1.0f, 1, true}};
    for (const auto& c : freezes) {
        car.mDriveline.mClutchPosition = c.mClutch;
        for (int w = 0; w < 4; ++w) car.mWheels[w].mOnGround = w < c.mWheelsDown;
        // A marker value: if it is still there after the update, the controller left the input
        // alone.
        l.mIn[1] = 1234;
        // Flips the revs between 0.9 and 0.2 so that each case has a change to follow. A held
        // input is then due to the clutch or the wheels, not to steady revs.
        car.mEngine.mRPM = car.mEngine.mRPM > 0.5f ? 0.2f : 0.9f;
        Step(s);
        EXPECT_EQ(l.mIn[1] != 1234, c.mMoves) << c.mClutch << " " << c.mWheelsDown;
    }
}

TEST_F(CarControllers, PhysicsInputsAndThePedalsPercentages) {
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    Link& l = LinkTo(s->GetSFXCTLObject(0));
    s->SetPOVType(2);
    for (int expected : {16383, 32766, 32767}) {
        Step(s);
        EXPECT_EQ(l.mIn[6], expected) << "towards 32767 by at most 16383";
    }
    s->SetPOVType(1);
    Step(s);
    // The way back is limited too: 32767 - 16383 = 16384. The remaining 12384 fits in one step, so
    // the next update lands on view 1's target of 4000.
    EXPECT_EQ(l.mIn[6], 16384);
    Step(s);
    EXPECT_EQ(l.mIn[6], 4000);
    // Each wheel on the ground adds 32767, so this input goes beyond the usual full scale: 4 *
    // 32767 = 131068, and three wheels give 98301.
    EXPECT_EQ(l.mIn[5], 131068) << "four wheels down";
    car.mWheels[2].mOnGround = 0;
    Step(s);
    EXPECT_EQ(l.mIn[5], 98301);
    // The throttle percentage and the torque follow the pedal.
    car.mEngine.mThrottle = 0.2f;
    // The pedal is held for ten updates so that averaging with its earlier position no longer
    // shows in the percentage.
    for (int i = 0; i < 10; ++i) Step(s);
    EXPECT_NEAR(s->GetPhysThrottle(), 20.0f, 1e-4f);
    EXPECT_NEAR(s->GetPhysTRQ(), 20.0f, 1e-4f);
    EXPECT_FALSE(s->IsAccelerating());
    car.mEngine.mThrottle = 1.0f;
    for (int i = 0; i < 10; ++i) Step(s);
    EXPECT_NEAR(s->GetPhysThrottle(), 100.0f, 1e-4f);
    EXPECT_TRUE(s->IsAccelerating());
    EXPECT_EQ(l.mIn[10], 32767);
}

TEST_F(CarControllers, WheelSharesSlipAndSlide) {
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    auto* wheel = Ctl<SFXCTL_Wheel>(s, 1);
    ASSERT_NE(wheel, nullptr);
    constexpr float kDeg = 1.0f / 57.29578f;
    for (Sound::Wheel& w : car.mWheels) {
        w.mLoad = 4000.0f;
        w.mSlipRatio = -1.0f; // full spin backwards: the share alone
        w.mToleratedSlipRatio = 0.0f;
        w.mEdgeOfControlLow = 5.0f * kDeg;
        w.mEdgeOfControlHigh = 20.0f * kDeg;
    }
    // Slide is 0 below the low edge of 5 degrees, 8192 at the high edge of 20 and 32767 at 90.
    // Between 20 and 90 it is linear: 55 is halfway, so 8192 + 12287.5 = 20479.5.
    const struct {
        float mAngle;
        float mSlide;
    } slides[] = {{20.0f, 8192.0f}, {90.0f, 32767.0f}, {4.0f, 0.0f}, {55.0f, 8192.0f + 24575.0f * 0.5f}};
    for (const auto& c : slides) {
        for (Sound::Wheel& w : car.mWheels) w.mSlipAngle = c.mAngle * kDeg;
        Step(s);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(wheel->mSlide[i], c.mSlide, 0.05f) << c.mAngle;
    }
    // Four equal loads of 4000 give each wheel a quarter of the total: (0.25 - 0.05) / (0.5 -
    // 0.05) = 0.444. The slip is then about -14563, its sign taken from the slip ratio.
    const float share = 0.2f / 0.45f; // Ramp(0.25 total, 0.05 total, 0.5 total)
    EXPECT_NEAR(share, 0.4444f, 1e-4f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(wheel->mSlip[i], -32767.0f * share, 0.05f);
        EXPECT_FLOAT_EQ(wheel->mLoadPercent[i], 25.0f);
    }
    // Wheel positions: 3 m to each side, 3 m ahead and 2 m behind.
    EXPECT_FLOAT_EQ(wheel->GetWheelPos(0, 0)->x, 13.0f);
    EXPECT_FLOAT_EQ(wheel->GetWheelPos(0, 0)->y, 23.0f);
    EXPECT_FLOAT_EQ(wheel->GetWheelPos(2, 0)->x, 8.0f);
    EXPECT_FLOAT_EQ(wheel->GetWheelPos(2, 0)->y, 17.0f);
}

TEST_F(CarControllers, AShiftHeldPastItsTimeKeepsGrowingAndEachCarSlamsItsOwnBrakes) {
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    auto* drivetrain = Ctl<SFXCTL_Drivetrain>(s, 19);
    car.mDriveline.mTotalShiftTime = 0.2f;
    Step(s);
    car.mDriveline.mClutchState = 2;
    for (int i = 0; i < 5; ++i) Step(s);
    // Progress is elapsed time over duration and isn't held at 1. The shift ends when the clutch
    // state changes, not when its time runs out.
    EXPECT_GT(drivetrain->m_fShiftProgress, 1.0f) << "0.5 s of a 0.25 s shift, the clutch still in state 2";
    EXPECT_TRUE(drivetrain->IsShifting());
    car.mDriveline.mClutchState = 0;
    Step(s);
    EXPECT_FALSE(drivetrain->IsShifting());
    EXPECT_EQ(drivetrain->m_fShiftProgress, 0.0f);

    // Two players' cars braking hard in one frame: each measures its own pedal.
    CarManager two;
    two.Initialize(2);
    UqX_CarState& a = NewCar(0);
    UqX_CarState& b = NewCar(0);
    UqXCar* sa = State(two, a);
    UqXCar* sb = State(two, b);
    for (UqX_CarState* c : {&a, &b}) c->mSpeed = 20.0f;
    // Both cars drive unbraked for 1.5 s first, so each has a released pedal on record before the
    // jump to full.
    for (int i = 0; i < 15; ++i) Step(sa), Step(sb, 0.0f);
    a.mBrake = b.mBrake = 1.0f;
    Step(sa);
    // Runs at the same clock time as the first car. If the previous pedal were shared, this car
    // would compare 1 with the 1 just stored and miss its slam.
    Step(sb, 0.0f);
    EXPECT_TRUE(Ctl<SFXCTL_Drivetrain>(sa, 19)->m_Flags & SFXCTL_Drivetrain::kBrakeSlam);
    EXPECT_TRUE(Ctl<SFXCTL_Drivetrain>(sb, 19)->m_Flags & SFXCTL_Drivetrain::kBrakeSlam);
    two.ExitWorld();
}

TEST_F(CarControllers, ATurboRunBlowsOffOnlyAfterBoostWithSpoolLeft) {
    UqX_CarState& car = NewCar(0);
    UqXCar* s = State(mPlayers, car);
    auto* turbo = Ctl<SFXCTL_Induction>(s, 18);
    ASSERT_NE(turbo, nullptr);
    car.mEngine.mRPM = 0.9f;
    car.mLoadFactor = 0.9f;
    // Lifted during the spool-up: no boost, no blow-off.
    car.mEngine.mThrottle = 1.0f;
    Step(s);
    // Makes sure a run has really begun; otherwise the lack of a blow-off below would prove
    // nothing.
    ASSERT_TRUE(turbo->mFlags & SFXCTL_Induction::kSpoolingUp);
    car.mEngine.mThrottle = 0.0f;
    Step(s);
    EXPECT_EQ(turbo->mBlowOffClass, 0);
    EXPECT_EQ(turbo->mFlags, 0);
    // A boosted run lifted with its spool high blows off.
    car.mEngine.mThrottle = 1.0f;
    for (int i = 0; i < 30; ++i) Step(s);
    ASSERT_TRUE(turbo->mFlags & SFXCTL_Induction::kBoost);
    car.mEngine.mThrottle = 0.0f;
    Step(s);
    EXPECT_GE(turbo->mBlowOffClass, 1);
    // One ended with spool 0.05 after boost is too little to blow off.
    car.mEngine.mThrottle = 1.0f;
    for (int i = 0; i < 30; ++i) Step(s);
    ASSERT_TRUE(turbo->mFlags & SFXCTL_Induction::kBoost);
    EXPECT_EQ(turbo->mBlowOffClass, 0) << "a new run clears the last class";
    // Written straight into the controller just before the lift, so the next update judges the end
    // of a boosted run with almost no spool.
    turbo->mSpool = 0.05f;
    car.mEngine.mThrottle = 0.0f;
    Step(s);
    EXPECT_EQ(turbo->mBlowOffClass, 0);
}

} // namespace
