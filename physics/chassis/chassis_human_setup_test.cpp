// The player chassis' set-up rules: steering model and type choice, stability
// cap, damping tables, wheel placement on the sample car, static reset and the
// fishtail enhancer.
#include "physics/chassis/chassis_human_setup.h"

#include "physics/performance/vehicle_info.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace ChassisHumanSetupTests {

namespace {

using namespace ChassisHumanSetup;

// The chassis owns one steering model and swaps it only when the driver style calls for another
// type. The rows share one model, so each starts from what the row before left.
TEST(ChassisHumanSetup, DriverStylePicksTheSteeringModel) {
    struct Case {
        int style, type;
    } cases[] = {{0, SteeringHuman::kRacing},
                 {1, SteeringHuman::kDrag},
                 {2, SteeringHuman::kDrift},
                 {3, SteeringHuman::kRiredChallenge}};
    std::unique_ptr<SteeringHuman> model = CreateSteeringModel(SteeringHuman::kRacing);
    for (const Case& c : cases) {
        EXPECT_EQ(SteeringTypeForStyle(c.style), c.type);
        // The result is not compared here because the rows differ: the first asks for the racing
        // type already held, the later ones need a new model.
        VerifySteeringType(model, c.style);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetSteeringType(), c.type) << c.style;
        // The pointer is compared as well as the type, since a rebuilt model of the same type
        // would pass a check of the type alone.
        const SteeringHuman* same = model.get();
        EXPECT_FALSE(VerifySteeringType(model, c.style)) << "the same type is kept";
        EXPECT_EQ(model.get(), same);
    }
    // Outside 0..3 the model stays.
    const SteeringHuman* kept = model.get();
    // The loop above leaves the style 3 model in place, so these calls must hand that very object
    // back.
    for (int style : {-1, 4, 99}) {
        EXPECT_EQ(SteeringTypeForStyle(style), SteeringHuman::kNone);
        EXPECT_FALSE(VerifySteeringType(model, style));
        EXPECT_EQ(model.get(), kept);
    }
    // No type yields no model, so VerifySteeringType has to stop at kNone before it replaces
    // anything, or an unknown style would leave the car without steering.
    EXPECT_EQ(CreateSteeringModel(SteeringHuman::kNone), nullptr);
}

TEST(ChassisHumanSetup, ControllerMaskAndStabilityCap) {
    // With bit 0 clear (masks 0 and 2) the current type stays. With it set, mask 5, which has bit
    // 2 but not bit 1, gives type 0, while 1, 3 and 7 give type 3.
    struct Case {
        u32 mask;
        int current, type;
    } cases[] = {{1, 0, 3}, {3, 0, 3}, {5, 3, 0}, {0, 3, 3}, {2, 0, 0}, {7, 3, 3}};
    for (const Case& c : cases) EXPECT_EQ(SteeringTypeFromControllerMask(c.mask, c.current), c.type) << c.mask;
    // Levels above 4 are cut to 4; those within the range, 0 included, pass unchanged.
    EXPECT_EQ(ClampStabilityLevel(9), 4);
    EXPECT_EQ(ClampStabilityLevel(2), 2);
    EXPECT_EQ(ClampStabilityLevel(0), 0);
}

TEST(ChassisHumanSetup, DampingTables) {
    using Attrib::Gen::AxlePair;
    const AxlePair one[] = {{2.0f, 3.0f}};
    const AxlePair two[] = {{2.0f, 3.0f}, {4.0f, 5.0f}};
    DampingTables t;
    // The first array fills compression and the second rebound, each with its own count. The
    // factor 175.1268 turns pounds per inch into newtons per metre, so 2.0 becomes about 350.25.
    ReadDampingTables(one, 1, two, 2, t);
    for (float v : {0.0f, 50.0f, 80.5f, 200.0f}) {
        EXPECT_FLOAT_EQ(t.Compression(v).Front, 2.0f * 175.1268f) << "one entry serves every speed";
        EXPECT_FLOAT_EQ(t.Compression(v).Rear, 3.0f * 175.1268f);
    }
    // The split belongs to the lower entry: exactly 80 still reads the first pair, and 80.5
    // already reads the second.
    EXPECT_FLOAT_EQ(t.Rebound(80.0f).Front, 2.0f * 175.1268f);
    EXPECT_FLOAT_EQ(t.Rebound(80.5f).Front, 4.0f * 175.1268f);
    // The same table is read again on purpose. It still holds about 525.4 for the rear, so a read
    // without entries has to write zeros and not merely skip the copy.
    ReadDampingTables(nullptr, 0, nullptr, 0, t);
    EXPECT_EQ(t.Compression(100.0f).Rear, 0.0f);
}

TEST(ChassisHumanSetup, SteerAndStaticReset) {
    // Angles go in as radians and come out as turns, hence the division by two pi: 0.5 rad is
    // about 0.0796 turns. Wheel 0 takes the first angle, wheel 1 the second, and the rear wheels
    // do not steer.
    EXPECT_FLOAT_EQ(WheelSteer(0, 0.5f, 0.4f), 0.5f / 6.2831855f);
    EXPECT_FLOAT_EQ(WheelSteer(1, 0.5f, 0.4f), 0.4f / 6.2831855f);
    EXPECT_EQ(WheelSteer(2, 0.5f, 0.4f), 0.0f);
    EXPECT_EQ(WheelSteer(3, 0.5f, 0.4f), 0.0f);

    const float none[4] = {0, 0, 0, 0};
    EXPECT_TRUE(IsStaticResetCondition(0.0f, none, 3.0f));
    EXPECT_FALSE(IsStaticResetCondition(0.2f, none, 3.0f)) << "moving";
    EXPECT_FALSE(IsStaticResetCondition(0.0f, none, 1.5f)) << "not tipped over";
    // Each wheel touches alone in turn, so a check that missed one of the four would fail here.
    for (int i = 0; i < 4; ++i) {
        float c[4] = {0, 0, 0, 0};
        c[i] = 0.01f;
        EXPECT_FALSE(IsStaticResetCondition(0.0f, c, 3.0f)) << "wheel " << i << " touches";
    }
}

// Equalising needs drag style, a wheelie race, exactly two wheels down, unloaded front wheels and
// rear loads less than 200 N apart. The first row, 150 N apart, turns 3000 and 3150 into 3150 and
// 3150.
TEST(ChassisHumanSetup, WheelieRearLoadsWithin200NAreEqualised) {
    struct Row {
        int mStyle;
        bool mWheelieRace;
        int mOnGround;
        float mLoads[4];
        bool mEqualised;
    };
    const Row rows[] = {
        {1, true, 2, {0, 0, 3000, 3150}, true},
        {1, true, 2, {0, 0, 3000, 3200}, false}, // 200 N apart: left as they are
        {1, true, 2, {0, 10, 3000, 3100}, false}, // a front wheel still carries
        {1, true, 3, {0, 0, 3000, 3100}, false},
        {1, false, 2, {0, 0, 3000, 3100}, false}, // not a wheelie race
        {0, true, 2, {0, 0, 3000, 3100}, false},  // not drag
    };
    for (const Row& r : rows) {
        // The function writes into the array it is given, so each row works on a copy and keeps
        // its own loads for the comparison below.
        float loads[4] = {r.mLoads[0], r.mLoads[1], r.mLoads[2], r.mLoads[3]};
        EXPECT_EQ(EqualiseWheelieLoads(r.mStyle, r.mWheelieRace, r.mOnGround, loads), r.mEqualised) << r.mLoads[3];
        EXPECT_EQ(loads[2], r.mEqualised ? r.mLoads[3] : r.mLoads[2]);
        EXPECT_EQ(loads[3], r.mLoads[3]);
    }
}

TEST(ChassisHumanSetup, SteeringBackToTheRoadGripsHarderOnlyWhenEverythingHolds) {
    RoadOffsetGripInputs base;
    base.mSteeringType = 3;
    base.mDriverClass = 0;
    base.mHasVehicleAI = true;
    base.mSteeringOutput = -0.1f;
    base.mRoadOffset = 0.6f;
    base.mRired = 20.0f;
    base.mRearSlipAngle[0] = base.mRearSlipAngle[1] = 0.1f;
    base.mWheelsOnGround = 4;
    // The base case must pass first; otherwise the failing rows below would prove nothing about
    // the one condition each of them breaks.
    EXPECT_TRUE(RoadOffsetGrip(base));
    struct Case {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, which lets a row carry its
        // own change.
        void (*change)(RoadOffsetGripInputs&);
    } const cases[] = {
        {"another steering type", [](RoadOffsetGripInputs& i) { i.mSteeringType = 1; }},
        {"not the player's class", [](RoadOffsetGripInputs& i) { i.mDriverClass = 3; }},
        {"no vehicle AI", [](RoadOffsetGripInputs& i) { i.mHasVehicleAI = false; }},
        {"steering away from the road", [](RoadOffsetGripInputs& i) { i.mSteeringOutput = 0.1f; }},
        {"no steering", [](RoadOffsetGripInputs& i) { i.mSteeringOutput = 0.0f; }},
        {"offset 0.4", [](RoadOffsetGripInputs& i) { i.mRoadOffset = 0.4f; i.mSteeringOutput = -0.1f; }},
        {"15 m/s", [](RoadOffsetGripInputs& i) { i.mRired = 15.0f; }},
        {"rear slips apart", [](RoadOffsetGripInputs& i) { i.mRearSlipAngle[1] = -0.1f; }},
        {"two wheels down", [](RoadOffsetGripInputs& i) { i.mWheelsOnGround = 2; }},
    };
    for (const Case& c : cases) {
        // A fresh copy keeps one row's change from leaking into the next.
        RoadOffsetGripInputs in = base;
        c.change(in);
        EXPECT_FALSE(RoadOffsetGrip(in)) << c.what;
    }
    RoadOffsetGripInputs left = base; // off to the left, steering right
    left.mRoadOffset = -0.6f;
    left.mSteeringOutput = 0.1f;
    EXPECT_TRUE(RoadOffsetGrip(left));
    // The scale depends on the size of the offset, not its side. These points lie on a ramp from
    // 1.0 at 0.4 to 1.35 at 0.8, flat beyond: 0.6 is halfway, so 1 + 0.35 / 2 = 1.175.
    const float scales[][2] = {{0.4f, 1.0f}, {0.6f, 1.175f}, {-0.8f, 1.35f}, {1.0f, 1.35f}};
    for (const auto& s : scales) EXPECT_FLOAT_EQ(RoadOffsetGripScale(s[0]), s[1]) << s[0];
}

TEST(ChassisHumanSetup, TheStagingBurnoutHeatsInsideTheBoostWindowAndEndsAfterTheThrottle) {
    // Idle 1000, red line 7000, window 0.5 +- 0.1: 3400 to 4600 rpm.
    const UMath::Vector3 window{0.2f, 0.5f, 0.0f};
    constexpr float dT = 1.0f / 60.0f;
    // One tick inside the window adds 0.0085 of heat and one outside it takes 0.002. Heat stays
    // within 0 to 1: full heat gains nothing more, and 0.001 less 0.002 ends at 0.
    struct Case {
        float rpm;
        float heat, wantHeat;
        float yawSign; // where the yaw swings: 0 settles, +1 up, -1 down
        bool started;
    } const cases[] = {
        {4000.0f, 0.5f, 0.5085f, 0.0f, true}, {6000.0f, 0.5f, 0.498f, 1.0f, true},
        {2000.0f, 0.5f, 0.498f, -1.0f, true}, {1100.0f, 0.5f, 0.5f, 0.0f, false}, // not revving: nothing starts
        {4000.0f, 1.0f, 1.0f, 0.0f, true},    {6000.0f, 0.001f, 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Burnout b;
        // The yaw starts away from zero so that settling shows as a drop; from zero it could not
        // be told from standing still.
        b.mYaw = 1.0f;
        float heat = c.heat;
        StepBurnout(b, heat, c.rpm, 1000.0f, 7000.0f, window, 1.0f, dT);
        EXPECT_FLOAT_EQ(heat, c.wantHeat) << c.rpm;
        EXPECT_EQ(b.mStarted, c.started) << c.rpm;
        const float swing = b.mYaw - 1.0f;
        if (c.yawSign > 0.0f) { EXPECT_GT(swing, 0.0f) << c.rpm; }
        if (c.yawSign < 0.0f) { EXPECT_LT(swing, 0.0f) << c.rpm; }
        // A burnout that has not started is left out, as its row makes no claim about the yaw.
        if (c.yawSign == 0.0f && c.started) { EXPECT_LT(b.mYaw, 1.0f) << c.rpm; }
    }
    // Off the throttle for two seconds the burnout is done and holds.
    Burnout b;
    float heat = 0.5f;
    // One tick on the throttle starts the burnout, so the ticks after it count towards its end.
    StepBurnout(b, heat, 4000.0f, 1000.0f, 7000.0f, window, 1.0f, dT);
    // Two seconds are 120 ticks; after 119, about 1.983 s, it must still be running. The two ticks
    // that follow reach 121, so rounding in the summed time cannot decide the result.
    for (int i = 0; i < 119; ++i) StepBurnout(b, heat, 900.0f, 1000.0f, 7000.0f, window, 0.0f, dT);
    EXPECT_FALSE(b.mDone);
    StepBurnout(b, heat, 900.0f, 1000.0f, 7000.0f, window, 0.0f, dT);
    StepBurnout(b, heat, 900.0f, 1000.0f, 7000.0f, window, 0.0f, dT);
    EXPECT_TRUE(b.mDone);
    const float held = heat;
    // Full throttle at 4000 rpm would add heat to a running burnout, so unchanged heat shows that
    // the finished state holds.
    StepBurnout(b, heat, 4000.0f, 1000.0f, 7000.0f, window, 1.0f, dT);
    EXPECT_EQ(heat, held);
}

TEST(ChassisHumanSetup, FishTailEnhancer) {
    FishTailInputs in;
    in.mStrength = 100.0f;
    in.mRearSlipRatio = 2.0f;
    in.mRearSlipAngle = 5.0f;
    in.mGas = 1.0f;
    in.mWheelsOnGround = 4;
    // One enhancer runs through the whole sequence because it remembers the side of its last kick
    // and a timer. A kick to the same side may repeat at once, while a change of side has to wait
    // the timer out.
    FishTailEnhancer f;
    EXPECT_FLOAT_EQ(f.Update(in, 0.1f), 100.0f) << "by the slide's side";
    in.mRearSlipAngle = -5.0f;
    EXPECT_EQ(f.Update(in, 0.1f), 0.0f) << "the other way waits for the timer";
    in.mRearSlipAngle = 5.0f;
    EXPECT_FLOAT_EQ(f.Update(in, 0.1f), 100.0f) << "the same way kicks again";
    in.mRearSlipAngle = 1.0f;
    in.mSteering = -0.5f;
    // This long step uses up the wait. At a slip angle of 1 the side comes from the steering, here
    // negative, so the next call returns -100 although the slip angle is positive.
    f.Update(in, 1.0f); // nearly straight: the steering's side; still waiting
    EXPECT_FLOAT_EQ(f.Update(in, 0.1f), -100.0f) << "timer ran out: the steering's side";

    struct Off {
        const char* why;
        void (*change)(FishTailInputs&);
    } offs[] = {
        {"no strength", [](FishTailInputs& i) { i.mStrength = 0.0f; }},
        {"grip", [](FishTailInputs& i) { i.mRearSlipRatio = 1.5f; }},
        {"big slide", [](FishTailInputs& i) { i.mRearSlipAngle = 9.0f; }},
        {"part throttle", [](FishTailInputs& i) { i.mGas = 0.99f; }},
        {"a wheel up", [](FishTailInputs& i) { i.mWheelsOnGround = 3; }},
        {"front drive share", [](FishTailInputs& i) { i.mFrontDriveFraction = 0.3f; }},
    };
    // The starting values are those that gave 100 on the first call above, and a new enhancer has
    // no earlier side or timer, so a zero can only come from the changed field.
    for (const Off& o : offs) {
        FishTailInputs x;
        x.mStrength = 100.0f;
        x.mRearSlipRatio = 2.0f;
        x.mRearSlipAngle = 5.0f;
        x.mGas = 1.0f;
        x.mWheelsOnGround = 4;
        o.change(x);
        FishTailEnhancer fresh;
        EXPECT_EQ(fresh.Update(x, 0.1f), 0.0f) << o.why;
    }
}

class ChassisHumanSampleCar : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on the
        // pack being loaded.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // The pack goes before the base fixture is torn down; left to the destructor, it would
        // outlive that teardown.
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(ChassisHumanSampleCar, WheelsSitOnTheTrackAndWheelbase) {
    const Attrib::Gen::vehicle v(Attrib::StringToKey(kltools::kSampleCarName), 0);
    ASSERT_TRUE(v.IsValid());
    const auto& l = v.GetLayout();
    for (int i = 0; i < 4; ++i) {
        const UMath::Vector3 p = WheelLocalPosition(v, i);
        // Wheels 0 and 1 are the front axle and 2 and 3 the rear; odd numbers are on the +x side.
        const unsigned axle = unsigned(i) / 2;
        // Tyre width is in millimetres and track in metres. Taking off one tyre width puts each
        // wheel's centre half a tyre inside the track's edge: 0.5 x (1.52 - 0.225) = 0.6475 m at
        // the front.
        const float half = 0.5f * (l.TRACK_WIDTH.At(axle) - 0.001f * l.TYRE_WIDTH.At(axle));
        EXPECT_FLOAT_EQ(p.x, i % 2 ? half : -half) << i;
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.z, axle ? l.FRONT_AXLE_POSITION - l.WHEELBASE : l.FRONT_AXLE_POSITION);
        EXPECT_FLOAT_EQ(WheelRadius(v, i), 0.5f * Physics::Info::WheelDiameter(v, i < 2));
    }
    // 1.52 m track with 225 mm tyres, 1.22 m ahead of the centre on a 2.6 m wheelbase.
    EXPECT_FLOAT_EQ(WheelLocalPosition(v, 1).x, 0.5f * (1.52f - 0.225f));
    EXPECT_FLOAT_EQ(WheelLocalPosition(v, 2).z, 1.22f - 2.6f);
    // 225/45 R17: 17 in rim and two 101.25 mm sidewalls.
    EXPECT_NEAR(WheelRadius(v, 0), 0.5f * (17.0f * 0.0254f + 2.0f * 0.225f * 0.45f), 1e-3f);

}

TEST_F(ChassisHumanSampleCar, RacingModelSteersTheSampleCarThroughItsTables) {
    const Attrib::Gen::vehicle v(Attrib::StringToKey(kltools::kSampleCarName), 0);
    SteeringTuning tuning;
    ReadSteeringTuning(v, tuning);
    EXPECT_EQ(tuning.mSteeringRange.mCount, 6);
    EXPECT_EQ(tuning.mCounterSteerLimit, 15.0f);
    EXPECT_EQ(tuning.mTankSlapperWindow, 0.5f);
    EXPECT_EQ(tuning.mCounterSteerMax.At(50.0f), 1.3f);

    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &tuning);
    HumanSteeringInputs in;
    in.mMode = 0;
    in.mSteering = 1.0f;
    in.mRired = 20.0f;
    // The velocity points straight ahead and matches the speed above, so the car has no sideways
    // slide that could alter the steering.
    in.mLocalVelocity = {0.0f, 0.0f, 20.0f};
    in.mDeltaT = 1.0f / 60.0f;
    const float lock = s.CalculateMaxSteering(in);
    EXPECT_GT(lock, 0.0f);
    EXPECT_LT(lock, 45.0f) << "the range narrows with speed";
    // Two limits multiply: the speed-dependent lock and the AI range at 20 m/s.
    const float target = tuning.mAISteeringRange.At(20.0f) * lock * 1.0f; // the input table gives 1 at full input
    float prev = 0.0f;
    for (int i = 0; i < 240; ++i) {
        s.Update(in, in.mDeltaT);
        const float step = s.GetSteeringAngle() - prev;
        EXPECT_GE(step, -1e-5f);
        // In this mode the angle approaches its target without turning back, and no tick may move
        // it further than the steering rate times the time step. The 240 ticks give it four
        // seconds to arrive.
        EXPECT_LE(step, SteeringSettings::Tweak_MaxSteeringRired * in.mDeltaT + 1e-4f);
        prev = s.GetSteeringAngle();
    }
    EXPECT_NEAR(prev, target, 1e-3f) << "reaches the speed-limited target";

    // The disc's steering curve (0.4 at half input, 1 at full), and its
    // inverse, drive the remapped mode while the car does not slide.
    EXPECT_EQ(s.InputCurve().X.mCount, 3u);
    EXPECT_EQ(s.InverseRemapCurve().X.mCount, 3u);
    // This mode works from the full 45 degrees even at 20 m/s and gets there in a single update:
    // half input gives 45 x 0.4 = 18 degrees.
    in.mMode = 2;
    in.mSteering = 0.5f;
    s.Update(in, in.mDeltaT);
    EXPECT_NEAR(s.GetSteeringAngle(), 45.0f * 0.4f, 1e-3f);
    // Negative input mirrors the curve, and the angle swings 63 degrees, from 18 to -45, within
    // one tick.
    in.mSteering = -1.0f;
    s.Update(in, in.mDeltaT);
    EXPECT_NEAR(s.GetSteeringAngle(), -45.0f, 1e-3f);
}

} // namespace

} // namespace ChassisHumanSetupTests
