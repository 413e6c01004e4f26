// The tyre sounds over a car state: the skids' load, speed, brake, slip and
// mix outputs per wheel (four channels) or for the whole car (one); the
// rolling object's surface transitions, their alternation per side, the
// rumble strips, side loads and the switch to the rear wheels off the chase
// views; the body's side values; and the sample data's surfaces.
#include "audio/sfx/tyre_sfx.h"

#include "audio/controllers/car_controllers.h"
#include "audio/mixer/mix_shape.h"
#include "audio/sfx/car_sfx_test_support.h"
#include "audio/system/audiosystem_format.h"
#include "platform/ax/ax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A test surface: what its two attributes read.
struct TestSurface {
    int mType = 0, mRumble = 0;
};
int ReadTyreTestSurface(const void* s, u32 key) {
    if (!s) return 0;
    const auto* t = static_cast<const TestSurface*>(s);
    return key == TyreSurfaceKeys::kSurfaceType ? t->mType : key == TyreSurfaceKeys::kRumbleStrip ? t->mRumble : 0;
}

constexpr int kSkidObject = 1 << 7, kRollObject = 1 << 8, kBodyObject = 1 << 18;

class TyreSounds : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        mSavedReader = gTyreSurfaceValue;
        gTyreSurfaceValue = &ReadTyreTestSurface;
        for (int t = 0; t < 5; ++t) mTypes[t].mType = t;
    }
    void TearDown() override {
        gTyreSurfaceValue = mSavedReader;
        CarSfxFixture::TearDown();
    }
    // The skids of a player's (four channels) or an AI car's state (one), started.
    SFXOBJ_Skids* Skids(CSTATEMGR_Base& m) {
        UqXCar* s = State(m, kSkidObject);
        SFXOBJ_Skids* skids = Object<SFXOBJ_Skids>(s, 7);
        mWheel = Ctl<SFXCTL_Wheel>(s, 1);
        if (!skids || !mWheel) return nullptr;
        mLink = &LinkTo(skids);
        skids->InitSFX();
        return skids;
    }
    template <class T>
    T* Sides(int index, int mask) {
        mState = State(mPlayers, mask);
        T* o = Object<T>(mState, index);
        mWheel = Ctl<SFXCTL_Wheel>(mState, 1);
        if (!o || !mWheel) return nullptr;
        mLink = &LinkTo(o);
        o->InitSFX();
        return o;
    }
    // The car's wheels on these surfaces now, after those before.
    void Wheels(const TestSurface* now[4], const TestSurface* before[4]) {
        for (int w = 0; w < 4; ++w) {
            mCar.mWheels[w].mSurface = now[w];
            mCar.mWheels[w].mPrevSurface = before[w];
        }
    }
    void AllOn(const TestSurface* now, const TestSurface* before) {
        const TestSurface* n[4] = {now, now, now, now};
        const TestSurface* b[4] = {before, before, before, before};
        Wheels(n, b);
    }

    int (*mSavedReader)(const void*, u32) = nullptr;
    TestSurface mTypes[5];
    SFXCTL_Wheel* mWheel = nullptr;
    UqXCar* mState = nullptr;
    kltest::CarSfxLink* mLink = nullptr;
};

TEST_F(TyreSounds, APlayersCarHasAChannelPerWheelAndAnAICarOne) {
    SFXOBJ_Skids* player = Skids(mPlayers);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetChannelCount(), 4);
    EXPECT_TRUE(player->IsStarted());
    for (int n = 0; n < 4; ++n) EXPECT_NE(player->GetSkid(n), nullptr) << n;
    SFXOBJ_Skids* ai = Skids(mAI);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetChannelCount(), 1);
    EXPECT_NE(ai->GetSkid(0), nullptr);
    EXPECT_EQ(ai->GetSkid(1), nullptr);
}

TEST_F(TyreSounds, AWheelsShareOfTheLoadIsNeutralAtAQuarterAndSteersInput3) {
    const struct {
        float share;
        int load, input3;
    } cases[] = {{25.0f, 0, 16384}, {50.0f, 32767, 32767}, {70.0f, 32767, 32767}, {10.0f, -19660, 6553}, {0.0f, -32767, 0}};
    for (const auto& c : cases) {
        SFXOBJ_Skids* skids = Skids(mPlayers);
        ASSERT_NE(skids, nullptr);
        for (float& q : mWheel->mLoadPercent) q = c.share;
        mLink->mIn[3] = 20000;
        skids->ProcessUpdate();
        for (int n = 0; n < 4; ++n) EXPECT_EQ(skids->GetSkid(n)->Get(Csis::FX_SKID::Load), c.load) << c.share << "% wheel " << n;
        skids->UpdateMixerOutputs();
        // Stepped at most 3000 an update, once per channel.
        EXPECT_EQ(mLink->mIn[3], smooth(20000, c.input3, 4 * 3000)) << c.share;
        for (int i = 0; i < 4; ++i) skids->UpdateMixerOutputs();
        EXPECT_EQ(mLink->mIn[3], c.input3) << c.share;
        mPlayers.ExitWorld();
    }
}

TEST_F(TyreSounds, AnAICarSendsAConstantLoadTheMeanSlipAndTheLargerPairSurface) {
    SFXOBJ_Skids* skids = Skids(mAI);
    ASSERT_NE(skids, nullptr);
    const float shares[4] = {60.0f, 10.0f, 0.0f, 30.0f}, slips[4] = {100.0f, 200.0f, 300.0f, 401.0f};
    for (int w = 0; w < 4; ++w) mWheel->mLoadPercent[w] = shares[w], mWheel->mSlip[w] = slips[w], mWheel->mSlide[w] = 40.0f;
    mWheel->mPairSurface[0] = &mTypes[1];
    mWheel->mPairSurface[1] = &mTypes[3];
    skids->ProcessUpdate();
    const Csis::FX_SKID& s = *skids->GetSkid(0);
    EXPECT_EQ(s.Get(Csis::FX_SKID::Load), 25);
    EXPECT_EQ(s.Get(Csis::FX_SKID::Long_Slip), 250); // 250.25 truncated
    EXPECT_EQ(s.Get(Csis::FX_SKID::Lat_Slip), 40);
    EXPECT_EQ(s.Get(Csis::FX_SKID::Surface), 3);
    mWheel->mPairSurface[0] = &mTypes[4];
    EXPECT_EQ(skids->GetSkidType(0), 4);
}

TEST_F(TyreSounds, SpeedBrakesReverseAndEachWheelsSurfaceReachTheSkids) {
    SFXOBJ_Skids* skids = Skids(mPlayers);
    ASSERT_NE(skids, nullptr);
    for (int w = 0; w < 4; ++w) mWheel->mSurface[w] = &mTypes[w + 1];
    const struct {
        float speed, brake, handbrake;
        int gear;
        int rired, braked, reverse;
    } cases[] = {
        {50.0f, 0.1f, 0.0f, 2, 11184, 0, 0}, // brake exactly 0.1 is not braking
        {100.0f, 0.0f, 0.11f, 0, 20000, 1, 1},
        {0.0f, 0.11f, 0.0f, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        mCar.mVelocity = bVector3(0.0f, c.speed, 0.0f);
        mCar.mBrake = c.brake;
        mCar.mHandBrake = c.handbrake;
        mCar.mDriveline.mGear = c.gear;
        mCar.mAntiLock = c.braked != 0;
        skids->ProcessUpdate();
        for (int n = 0; n < 4; ++n) {
            const Csis::FX_SKID& s = *skids->GetSkid(n);
            EXPECT_EQ(s.Get(Csis::FX_SKID::RIRED), c.rired) << c.speed;
            EXPECT_EQ(s.Get(Csis::FX_SKID::Brake), c.braked) << c.brake << " " << c.handbrake;
            EXPECT_EQ(s.Get(Csis::FX_SKID::Reverse), c.reverse);
            EXPECT_EQ(s.Get(Csis::FX_SKID::ABS), c.braked);
            EXPECT_EQ(s.Get(Csis::FX_SKID::Surface), n + 1) << "wheel " << n;
        }
    }
    EXPECT_EQ(skids->GetSkidType(4), 0);
}

TEST_F(TyreSounds, FrontWheelsShareTheirLayersOutputsRearWheelsTheNextOnesAndEachWheelItsPitch) {
    SFXOBJ_Skids* skids = Skids(mPlayers);
    ASSERT_NE(skids, nullptr);
    for (int slot = 4; slot < 20; ++slot) mLink->Output(slot, 100 * slot);
    for (int n = 0; n < 4; ++n) mLink->Output(20 + n, 100 * n); // cents
    skids->ProcessUpdate();
    using P = Csis::FX_SKID;
    const P::Param layers[8] = {P::Dry_Fwd, P::Dry_Side, P::Dry_Back, P::Dry_Drift, P::Wet_Fwd, P::Wet_Side, P::Wet_Back, P::Wet_Drift};
    const int front[8] = {4, 12, 8, 16, 6, 14, 10, 18};
    for (int n = 0; n < 4; ++n) {
        const Csis::FX_SKID& s = *skids->GetSkid(n);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(s.Get(layers[k]), 100 * (front[k] + n / 2)) << "wheel " << n << " layer " << k;
        EXPECT_EQ(s.Get(P::Pitch_Skid), ZqfMixShape::GetIntPitchMultFromCents(100 * n)) << "wheel " << n;
        EXPECT_EQ(s.Get(P::VOL_Fwd), 32767) << "the layer volumes stay full";
    }
}

TEST_F(TyreSounds, SlipDrivesInput0FromTheLastChannelAndOnlyForwards) {
    SFXOBJ_Skids* skids = Skids(mPlayers);
    ASSERT_NE(skids, nullptr);
    const struct {
        float slip;
        int longSlip, input0;
    } cases[] = {{-500.0f, -500, 0}, {500.0f, 500, 16000}, {1024.0f, 1024, 32767}, {5000.0f, 5000, 32767}};
    for (const auto& c : cases) {
        for (float& s : mWheel->mSlip) s = 0.0f;
        mWheel->mSlip[3] = c.slip;
        skids->ProcessUpdate();
        EXPECT_EQ(skids->GetSkid(3)->Get(Csis::FX_SKID::Long_Slip), c.longSlip);
        skids->UpdateMixerOutputs();
        EXPECT_EQ(mLink->mIn[0], c.input0) << c.slip;
    }
    mWheel->mSlip[3] = 0.0f;
    mWheel->mSlip[0] = 1024.0f;
    skids->ProcessUpdate();
    skids->UpdateMixerOutputs();
    EXPECT_EQ(mLink->mIn[0], 0) << "the channels write input 0 in turn: wheel 3's stands";
}

TEST_F(TyreSounds, WithoutAnInstanceOrACarTheSkidsStaySilent) {
    UqXCar* s = State(mPlayers, kSkidObject);
    SFXOBJ_Skids* skids = Object<SFXOBJ_Skids>(s, 7);
    ASSERT_NE(skids, nullptr);
    s->Detach(); // no car: nothing is made
    skids->InitSFX();
    EXPECT_FALSE(skids->IsStarted());
    EXPECT_EQ(skids->GetSkid(0), nullptr);
    skids->ProcessUpdate();
    skids->UpdateMixerOutputs();
}

TEST_F(TyreSounds, AChangeOfSurfaceClassFlagsATransitionAndSoundsItsSide) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    ASSERT_NE(roll, nullptr);
    const struct {
        int before, now;
        bool flags;
    } cases[] = {{1, 3, true}, {3, 1, true},  {1, 2, true},  {2, 1, true}, {3, 4, false},
                 {0, 1, false}, {0, 3, true}, {3, 0, false}, {2, 2, false}, {4, 2, true}};
    for (const auto& c : cases) {
        for (int w = 0; w < 4; ++w) {
            const TestSurface* now[4] = {&mTypes[1], &mTypes[1], &mTypes[1], &mTypes[1]};
            const TestSurface* before[4] = {&mTypes[1], &mTypes[1], &mTypes[1], &mTypes[1]};
            now[w] = &mTypes[c.now];
            before[w] = &mTypes[c.before];
            Wheels(now, before);
            roll->UpdateParams(0.0f);
            EXPECT_EQ((roll->GetTransitionMask() & 0xF) != 0, c.flags) << c.before << " -> " << c.now << " wheel " << w;
            const bool left = w == 0 || w == 3;
            EXPECT_EQ(mLink->mIn[0], c.flags && left ? 32767 : 0) << c.before << " -> " << c.now << " wheel " << w;
            EXPECT_EQ(mLink->mIn[1], c.flags && !left ? 32767 : 0) << c.before << " -> " << c.now << " wheel " << w;
            roll->ProcessUpdate();
            EXPECT_EQ(roll->GetTransitionMask() & 0xF, 0u) << "consumed in the frame";
        }
    }
}

TEST_F(TyreSounds, EachSidesTransitionsAlternateOnTheirOwn) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    ASSERT_NE(roll, nullptr);
    auto cross = [&](int wheel) {
        const TestSurface* now[4] = {&mTypes[1], &mTypes[1], &mTypes[1], &mTypes[1]};
        const TestSurface* before[4] = {&mTypes[1], &mTypes[1], &mTypes[1], &mTypes[1]};
        before[wheel] = &mTypes[3];
        Wheels(now, before);
        roll->UpdateParams(0.0f);
        roll->ProcessUpdate();
    };
    using T = Csis::FX_ROLL_TRANS;
    cross(0);
    EXPECT_EQ(roll->GetTransition(0)->Get(T::Transition), 1);
    EXPECT_EQ(roll->GetTransition(1)->Get(T::Transition), 0) << "the right side untouched";
    cross(2); // the right side's first
    EXPECT_EQ(roll->GetTransition(1)->Get(T::Transition), 1);
    cross(3); // the left side's second, by its rear wheel
    EXPECT_EQ(roll->GetTransition(0)->Get(T::Transition), 2);
    cross(0);
    EXPECT_EQ(roll->GetTransition(0)->Get(T::Transition), 1);
}

TEST_F(TyreSounds, ASidesRumbleIsItsLeadWheelsStripElseItsOtherWheels) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    ASSERT_NE(roll, nullptr);
    TestSurface strip1{2, 1}, strip2{2, 2};
    const TestSurface* now[4] = {&mTypes[2], &strip1, &strip1, &strip2}; // left: front off, rear on; right: both on
    Wheels(now, now);
    roll->UpdateParams(0.0f);
    roll->ProcessUpdate();
    EXPECT_EQ(roll->GetRumble(0)->Get(Csis::FX_RUMBLE::RumbleStrip), 2);
    EXPECT_EQ(roll->GetRumble(1)->Get(Csis::FX_RUMBLE::RumbleStrip), 1);
    EXPECT_EQ(roll->GetRoll(0)->Get(Csis::FX_ROLL::Surface_ID), 2);
}

TEST_F(TyreSounds, ASidesLoadIsNeutralAtHalfTheCar) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    ASSERT_NE(roll, nullptr);
    const struct {
        float front, rear;
        int load;
    } cases[] = {{30.0f, 20.0f, 0}, {10.0f, 10.0f, -19660}, {60.0f, 40.0f, 32767}, {80.0f, 70.0f, 32767}, {0.0f, 0.0f, -32767}};
    for (const auto& c : cases) {
        mWheel->mLoadPercent[1] = c.front;
        mWheel->mLoadPercent[2] = c.rear;
        roll->ProcessUpdate();
        EXPECT_EQ(roll->GetRoll(1)->Get(Csis::FX_ROLL::Load), c.load) << c.front << " + " << c.rear;
    }
}

TEST_F(TyreSounds, SpeedIsHeardInEveryModuleATransitionsClampedLower) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    SFXOBJ_BodyFX* body = Object<SFXOBJ_BodyFX>(mState = State(mPlayers, kBodyObject), 18);
    ASSERT_NE(roll, nullptr);
    ASSERT_NE(body, nullptr);
    body->InitSFX();
    mCar.mVelocity = bVector3(100.0f, 0.0f, 0.0f);
    AllOn(&mTypes[3], &mTypes[1]);
    roll->UpdateParams(0.0f);
    roll->ProcessUpdate();
    body->UpdateParams(0.0f);
    body->ProcessUpdate();
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(roll->GetRoll(side)->Get(Csis::FX_ROLL::Rired), 20000);
        EXPECT_EQ(roll->GetRumble(side)->Get(Csis::FX_RUMBLE::Rired), 20000);
        EXPECT_EQ(roll->GetTransition(side)->Get(Csis::FX_ROLL_TRANS::Rired), 12000);
        EXPECT_EQ(body->GetBody(side)->Get(Csis::FX_BODY::Rired), 20000);
        EXPECT_EQ(body->GetBody(side)->Get(Csis::FX_BODY::Surface_ID), 3);
    }
}

TEST_F(TyreSounds, OffTheChaseViewsTheRearWheelsSpeakForEachSide) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    ASSERT_NE(roll, nullptr);
    TestSurface rearStrip{3, 2};
    const TestSurface* now[4] = {&mTypes[1], &mTypes[2], &rearStrip, &rearStrip};
    Wheels(now, now);
    for (float& s : mWheel->mSlide) s = 0.0f;
    mWheel->mSlide[0] = 100.0f, mWheel->mSlide[1] = 200.0f, mWheel->mSlide[2] = 300.0f, mWheel->mSlide[3] = 400.0f;
    mWheel->mSlip[3] = 50.0f, mWheel->mSlip[2] = 60.0f;
    const struct {
        int pov;
        int surface[2], rumble[2], slide[2];
    } cases[] = {{0, {1, 2}, {2, 2}, {100, 200}}, {1, {1, 2}, {2, 2}, {100, 200}}, {2, {3, 3}, {2, 2}, {400, 300}},
                 {9, {3, 3}, {2, 2}, {400, 300}}};
    for (const auto& c : cases) {
        mState->SetPOVType(c.pov);
        roll->UpdateParams(0.0f);
        roll->ProcessUpdate();
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(roll->GetSurfaceType(side), c.surface[side]) << "view " << c.pov << " side " << side;
            EXPECT_EQ(roll->GetRumbleStrip(side), c.rumble[side]) << "view " << c.pov << " side " << side;
            EXPECT_EQ(roll->GetRoll(side)->Get(Csis::FX_ROLL::Lat_Slip), c.slide[side]) << "view " << c.pov;
            EXPECT_EQ(roll->GetRoll(side)->Get(Csis::FX_ROLL::Long_Slip), side == 0 ? 50 : 60) << "always the rear wheel";
        }
    }
}

// The sample skid module heard: its squeal sets in and dies away over its
// fade, and a squeal stopping or coming back mid-fade leaves nothing in the
// bands beside it (a voice stopped at its level has the mixer fade its last
// sample over 16 samples, which clicks across every band).
class SampleSkidHeard : public TyreSounds, public kltest::HeardModule {
protected:
    void Gate(Csis::FX_SKID& skid, s32 longSlip) {
        skid.SetParam(Csis::FX_SKID::Long_Slip, longSlip);
        EXPECT_GE(skid.CommitMemberData(), 0);
    }
};

TEST_F(SampleSkidHeard, ASquealFadesInAndOutAndStopsWithoutAClick) {
    kltest::SampleModules modules(2, AudioSystemKeys::kSampleSkidBank); // FX_SKID's system, 0x574F
    auto* skid = new Csis::FX_SKID;
    ASSERT_TRUE(skid->HasInstance());
    skid->SetParam(Csis::FX_SKID::Dry_Fwd, 32767);
    const double squeal = kltools::kSkidHz[0];
    // The bands of the families nearest the squeal's, and one far off. (The
    // next wheel's, half a semitone up, is not among them: a fade's steps
    // glide over 3 ms, which spreads the squeal 300 Hz either side.)
    const double beside[] = {kltools::kFamilyToneHz[int(kltools::SoundFamily::kScrapes)],
                             kltools::kFamilyToneHz[int(kltools::SoundFamily::kImpacts)], kltools::kRollSurfaceHz[0],
                             kltools::kFamilyToneHz[int(kltools::SoundFamily::kWind)]};
    std::vector<s16> lr;
    // Each case: the gate's slip for the ticks given, from the squeal's set-in.
    const struct {
        const char* mWhat;
        s32 mSlip;
        int mTicks;
        bool mHeardAfter; // the squeal sounds at the case's end
    } steps[] = {{"silent", 0, 3, false}, {"sets in", 8192, 6, true}, {"stops", 0, 6, false},
                 {"sets in again", 8192, 6, true}, {"stops", 0, 1, true}, {"comes back mid-fade", 8192, 6, true},
                 {"stops for good", 0, 8, false}};
    for (const auto& step : steps) {
        const size_t from = lr.size() / 2;
        Gate(*skid, step.mSlip);
        Render(lr, step.mTicks * kTick);
        const size_t end = lr.size() / 2;
        const double last = Band(lr, end - 640, squeal);
        if (step.mHeardAfter) EXPECT_GT(last, -40.0) << step.mWhat;
        else EXPECT_LT(last, -90.0) << step.mWhat << ": gone within its ticks";
        // Every 20 ms window of the case, in 3 ms steps: nothing beside the squeal's tone.
        double loudest = -240.0;
        for (size_t w = from >= 320 ? from - 320 : 0; w + 640 <= end; w += AX_FRAME_SAMPLES)
            for (const double hz : beside) {
                const double level = Band(lr, w, hz);
                EXPECT_LT(level, -80.0) << step.mWhat << ": " << hz << " Hz at sample " << w;
                loudest = std::max(loudest, level);
            }
        std::printf("%s: the squeal %.1f dBFS at the end, the bands beside it %.1f dBFS at most\n", step.mWhat, last, loudest);
    }
    delete skid;
}

// A squeal's fade hands its voice the 0 it ends on before the voice is let
// go; the driver glides a hardware voice to a level it is handed at its next
// 100 Hz service, which its 111 calls a second skip one in ten of, so a
// voice let go the tick after its 0 was at times stopped at the level it
// faded from. The skip drifts against the ticks, back on the same one after
// some 55: each stop is heard from 60 ticks in turn. Stopped before its fade
// has set in, from full, and coming back in the middle of its fade, the
// squeal is gone within its stop's ticks, and from the tick its fade reaches
// 0 on nothing sounds in the bands beside it.
TEST_F(SampleSkidHeard, ASquealStopsSilentOnEveryTickOfTheDriversServiceCycle) {
    kltest::SampleModules modules(2, AudioSystemKeys::kSampleSkidBank);
    auto* skid = new Csis::FX_SKID;
    ASSERT_TRUE(skid->HasInstance());
    skid->SetParam(Csis::FX_SKID::Dry_Fwd, 32767);
    const double squeal = kltools::kSkidHz[0];
    const double beside[] = {kltools::kFamilyToneHz[int(kltools::SoundFamily::kScrapes)],
                             kltools::kFamilyToneHz[int(kltools::SoundFamily::kImpacts)], kltools::kRollSurfaceHz[0]};
    const struct {
        const char* mWhat;
        int mOn, mOff, mOnAgain; // ticks gated on, then off, then on again before the stop (0: none)
    } stops[] = {{"stopped during its set-in", 1, 0, 0}, {"stopped from full", 6, 0, 0}, {"back mid-fade, then stopped", 6, 1, 3}};
    std::vector<s16> lr;
    for (const auto& stop : stops) {
        for (int phase = 0; phase < 60; ++phase) {
            Gate(*skid, 0);
            Render(lr, (8 + phase) * kTick); // silent, and on to this case's tick of the cycle
            const size_t from = lr.size() / 2;
            Gate(*skid, 8192);
            Render(lr, stop.mOn * kTick);
            if (stop.mOnAgain > 0) {
                Gate(*skid, 0);
                Render(lr, stop.mOff * kTick);
                Gate(*skid, 8192);
                Render(lr, stop.mOnAgain * kTick);
            }
            Gate(*skid, 0);
            const size_t stopped = lr.size() / 2;
            Render(lr, 8 * kTick);
            const size_t end = lr.size() / 2;
            EXPECT_GT(Band(lr, from, squeal), -60.0) << stop.mWhat << ", tick " << phase << ": the squeal sets in";
            EXPECT_LT(Band(lr, end - kWindow, squeal), -90.0) << stop.mWhat << ", tick " << phase << ": gone within its ticks";
            // From the tick its fade reaches 0 on: what letting its voice go leaves.
            double loudest = -240.0;
            for (size_t w = stopped + 2 * kTick * AX_FRAME_SAMPLES - kWindow / 2; w + kWindow <= end; w += AX_FRAME_SAMPLES)
                for (const double hz : beside) {
                    const double level = Band(lr, w, hz);
                    EXPECT_LT(level, -80.0) << stop.mWhat << ", tick " << phase << ": " << hz << " Hz at sample " << w;
                    loudest = std::max(loudest, level);
                }
            std::printf("%s, tick %d of the cycle: the bands beside the squeal %.1f dBFS at most\n", stop.mWhat, phase, loudest);
        }
    }
    delete skid;
}

TEST_F(TyreSounds, ADamagedWheelWobblesItsSide) {
    SFXOBJ_RollFX* roll = Sides<SFXOBJ_RollFX>(8, kRollObject);
    ASSERT_NE(roll, nullptr);
    mCar.mWheels[2].mState = 1;
    roll->ProcessUpdate();
    EXPECT_EQ(roll->GetRoll(0)->Get(Csis::FX_ROLL::Wobble), 0);
    EXPECT_EQ(roll->GetRoll(1)->Get(Csis::FX_ROLL::Wobble), 1);
}

} // namespace
