// Tyre effects: skid intensity from load, slip and slide; the smoke timer;
// the surface records chosen by condition; the effects a wheel runs and ends
// as it touches and leaves the ground, over the sample surfaces; and the
// effects a car keeps on its body or fires once.
#include "cars/rendering/tire_effects.h"

#include "cars/rendering/car_animation.h"
#include "cars/rendering/vehicle_effects.h"

#include "render/effects/effects_test_support.h"
#include "render/world_effects.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/car_render_packets.h"
#include "tools/attrib/effect_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace CarEffects;

constexpr float kTirePi = 3.14159265f;

TEST(TireEffects, LockedWheelsSkidAtLeastByLoadAndSpinningCountsFromHalfOfOnePlusTolerated) {
    const float total = 4000.0f, tolerated = 0.2f;
    // Full load, and about half of it: a locked wheel (slip ratio -1) skids at least by the load factor.
    for (float load : {2000.0f, 1100.0f}) {
        const float l = CarAnim::Ramp(load, 0.05f * total, 0.5f * total);
        EXPECT_GE(SkidIntensity(load, total, -1.0f, tolerated, 0.0f, 0.1f, 0.3f), l - 1e-6f) << load;
    }
    // Half load and no slide: only the spin term is left.
    const float from = 0.5f * (1.0f + tolerated);
    EXPECT_EQ(SkidIntensity(1100.0f, total, from, tolerated, 0.0f, 0.1f, 0.3f), 0.0f);
    EXPECT_EQ(SkidIntensity(1100.0f, total, tolerated + 0.1f, tolerated, 0.0f, 0.1f, 0.3f), 0.0f);
    EXPECT_GT(SkidIntensity(1100.0f, total, from + 0.5f, tolerated, 0.0f, 0.1f, 0.3f), 0.0f);
    // No load: only the spin term can skid.
    EXPECT_EQ(SkidIntensity(0.0f, total, -1.0f, tolerated, 0.5f, 0.1f, 0.3f), 0.0f);
}

TEST(TireEffects, SlipAnglesPastNinetyDegreesFoldBack) {
    EXPECT_NEAR(FoldSlipAngle(kTirePi - 0.2f), 0.2f, 1e-5f);
    EXPECT_NEAR(FoldSlipAngle(-(kTirePi - 0.2f)), 0.2f, 1e-5f); // pi + alpha
    EXPECT_EQ(FoldSlipAngle(0.4f), 0.4f);
    // A car sliding backwards skids as little as one sliding forwards by the folded angle.
    const float backwards = SkidIntensity(1100.0f, 4000.0f, 0.0f, 0.1f, kTirePi - 0.2f, 0.1f, 0.3f);
    EXPECT_GT(backwards, 0.0f);
    EXPECT_LT(backwards, 0.5f);
    EXPECT_NEAR(backwards, SkidIntensity(1100.0f, 4000.0f, 0.0f, 0.1f, 0.2f, 0.1f, 0.3f), 1e-5f);
}

TEST(TireEffects, SmokeTimerFillsInAboutOnePointFourThreeSecondsAndEmptiesWithinTwo) {
    const float dt = 1.0f / 60.0f;
    float t = 0.0f;
    int frames = 0;
    while (t < 10.0f && frames < 1000) t = UpdateSmokeTimer(t, 5.0f, dt), ++frames;
    EXPECT_NEAR(frames * dt, 10.0f / 7.0f, 2.0f * dt);
    EXPECT_EQ(t, 10.0f);
    EXPECT_EQ(UpdateSmokeTimer(t, 5.0f, dt), 10.0f); // capped
    for (int i = 0; i < 114; ++i) t = UpdateSmokeTimer(t, 0.0f, dt);
    EXPECT_GT(t, 0.0f);
    for (int i = 0; i < 7; ++i) t = UpdateSmokeTimer(t, 0.0f, dt);
    EXPECT_EQ(t, 0.0f);
    // Braking counts from 0.15, spinning from 0.8.
    EXPECT_GT(UpdateSmokeTimer(0.0f, -0.2f, dt), 0.0f);
    EXPECT_EQ(UpdateSmokeTimer(0.0f, 0.7f, dt), 0.0f);
}

TEST(TireEffects, ConditionsByStyleBlownTyreRainAndCinematicOverride) {
    const struct {
        int mStyle;
        bool mBlown, mRain, mOverride;
        u32 mCondition;
    } cases[] = {{0, false, false, false, CONDITION_NORMAL}, {0, false, true, false, CONDITION_RAIN},
                 {0, true, true, false, CONDITION_BLOWN},    {2, false, false, false, CONDITION_STYLE2},
                 {2, false, false, true, CONDITION_NORMAL},  {1, false, false, true, CONDITION_STYLE1},
                 {2, false, true, false, CONDITION_RAIN}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCondition(c.mStyle, c.mBlown, c.mRain, c.mOverride), c.mCondition)
            << c.mStyle << c.mBlown << c.mRain << c.mOverride;
}

// The sample database (surfaces and particle groups) with the particle system and skid pools running.
class SurfaceTires : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false; // the surfaces' instances and the particle wrappers stay cached
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::BuildSampleDatabaseVault()}),
                                                         "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        EnableParticleSystem = true;
        IsInNIS = false;
        CurrentViewMode = 1;
        gEmitterSystem.InitPools();
        for (const char* g : {kltools::kSampleSmokeEffect, kltools::kSampleDustEffect, kltools::kSampleSparkEffect})
            Define(stringhash32(g));
        InitClans();
        SkidSet::InitSkids(128);
    }
    void TearDown() override {
        mTires.reset();
        CloseClans();
        SkidSet::CloseSkids();
        gEmitterSystem.Shutdown();
        CurrentViewMode = 0;
        NISSmokeOverride = false;
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }
    void Define(u32 key) {
        gEmitterSystem.DefineEmitterData(key + 1, EffectsTest::Emitter(10.0f));
        gEmitterSystem.DefineZorbEffect(key, {key + 1}, 100.0f);
    }
    static const Attrib::Collection* Surface(const char* name) {
        return Attrib::FindCollection(SimSurface::kClassKey, stringhash32(name));
    }
    // Four wheels at the corners, on flat ground at height 0.
    CarTires& Tires() {
        if (!mTires) {
            mTires = std::make_unique<CarTires>(0.3f);
            for (TireState& t : mTires->mTires) t.mFlatGroundForTests = true;
            for (int i = 0; i < 4; ++i) {
                bIdentity(&mWheels[i]);
                mWheels[i].v3 = bVector4(i < 2 ? 1.3f : -1.3f, i % 2 ? -0.8f : 0.8f, 0.3f, 1.0f);
            }
        }
        return *mTires;
    }
    // A frame of the car at x along +x; every wheel on asphalt, equally loaded.
    void Frame(float x, RenderConn::Pkt_Car_Service& p) {
        Tires();
        bIdentity(&mBody);
        mBody.v3 = bVector4(x, 0.0f, 0.0f, 1.0f);
        CarTires::Frame f;
        f.mDt = 1.0f / 60.0f;
        f.mBody = &mBody;
        f.mWheels = mWheels;
        f.mInRain = mRain;
        mTires->Update(f, p);
    }
    static RenderConn::Pkt_Car_Service Packet(const char* surface) {
        RenderConn::Pkt_Car_Service p(true, 5.0f);
        for (int i = 0; i < 4; ++i) {
            p.mLoad[i] = 1000.0f;
            p.mToleratedSlipRatio[i] = 0.1f;
            p.mEdgeOfControlLow[i] = 0.1f, p.mEdgeOfControlHigh[i] = 0.3f;
            p.mTireSurface[i] = Surface(surface);
        }
        p.mOnGround = 0xF;
        return p;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<CarTires> mTires;
    bMatrix4 mBody, mWheels[4];
    bool mRain = false;
};

TEST_F(SurfaceTires, RecordsFollowRainBlownTyreAndDriverStyle) {
    ASSERT_NE(Surface("asphalt"), nullptr);
    TireState t;
    t.mFlatGroundForTests = true;
    const SimSurface asphalt(Surface("asphalt"));
    const u32 smoke = stringhash32(kltools::kSampleSmokeEffect), dust = stringhash32(kltools::kSampleDustEffect),
              sparks = stringhash32(kltools::kSampleSparkEffect);
    t.UpdateWorld(nullptr, false, false, 0, 0, asphalt);
    EXPECT_EQ(t.mSlip.mKey, kDefaultGroupKey);
    EXPECT_EQ(t.mSmoke.mKey, smoke);
    EXPECT_EQ(t.mDrive.mKey, kDefaultGroupKey);
    EXPECT_FLOAT_EQ(t.mSmoke.mRampMax, 10.0f);
    // Rain: the next update takes the rain records.
    t.UpdateWorld(nullptr, true, false, 0, 0, asphalt);
    EXPECT_EQ(t.mSlip.mKey, dust);
    EXPECT_EQ(t.mSmoke.mKey, dust);
    // A blown tyre wins over rain; lists without a blown record keep what they had.
    t.UpdateWorld(nullptr, true, true, 0, 0, asphalt);
    EXPECT_EQ(t.mSmoke.mKey, sparks);
    EXPECT_EQ(t.mSlide.mKey, sparks);
    EXPECT_EQ(t.mSlip.mKey, dust);
    // Driver style 2 asks condition 3, which the sample has no record for; under
    // a cinematic smoke override it takes the dry records.
    t.UpdateWorld(nullptr, false, false, 2, 0, asphalt);
    EXPECT_EQ(t.mSmoke.mKey, sparks);
    NISSmokeOverride = true;
    t.UpdateWorld(nullptr, false, false, 2, 0, asphalt);
    EXPECT_EQ(t.mSmoke.mKey, smoke);
    EXPECT_EQ(t.mSlip.mKey, kDefaultGroupKey);
}

TEST_F(SurfaceTires, TheDefaultGroupNeverStarts) {
    SurfaceEffects::RampedEffect e;
    bMatrix4 m;
    bIdentity(&m);
    e.Set(kDefaultGroupKey, 0.0f, 1.0f);
    EXPECT_FALSE(e.CreateFX(m));
    const bVector3 v(0, 0, 0), p(0, 0, 0);
    e.UpdateEffect(&v, &m, &p, 1.0f, 0.1f);
    EXPECT_EQ(e.mEffect, nullptr);
    e.Set(stringhash32(kltools::kSampleSmokeEffect), 0.0f, 1.0f);
    EXPECT_TRUE(e.CreateFX(m));
    EXPECT_NE(e.mEffect, nullptr);
    // The particle system deleting the effect clears the owner's pointer.
    gEmitterSystem.KillEverything();
    EXPECT_EQ(e.mEffect, nullptr);
    EXPECT_EQ(e.mEffectKey, 0u);
}

TEST_F(SurfaceTires, BrakingLaysMarksAndLeavingTheGroundEndsEverything) {
    RenderConn::Pkt_Car_Service p = Packet("asphalt");
    for (int i = 0; i < 4; ++i) p.mSlipRatio[i] = -1.0f, p.mExcessSlip[i] = 2.0f, p.mSkid[i] = 1.0f;
    float x = 0.0f;
    for (int f = 0; f < 60; ++f, x += 0.4f) Frame(x, p); // a second: past dry asphalt's smoke ramp
    CarTires& tires = Tires();
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(tires.mLastSkidIntensity[i], CarAnim::Ramp(1000.0f, 200.0f, 2000.0f) - 1e-6f); // the load factor
        ASSERT_NE(tires.mTires[i].mSkidMaker.GetCurrentSet(), nullptr) << i;
        EXPECT_GE(tires.mTires[i].mSkidMaker.GetCurrentSet()->GetNumSegments(), 2);
        EXPECT_EQ(tires.mTires[i].mSkidMaker.GetCurrentSet()->GetBand(), SKID_BAND_2); // asphalt's decal 0
        EXPECT_GT(tires.mSlipTime[i], 0.0f);
        EXPECT_NE(tires.mTires[i].mSmoke.mEffect, nullptr);
    }
    p.mOnGround = 0xE; // wheel 0 leaves the ground
    Frame(x, p);
    EXPECT_EQ(tires.mTires[0].mSkidMaker.GetCurrentSet(), nullptr);
    EXPECT_EQ(tires.mSlipTime[0], 0.0f);
    for (const SurfaceEffects::Effect* e :
         {&tires.mTires[0].mSlip, &tires.mTires[0].mSlide, &tires.mTires[0].mDrive, &tires.mTires[0].mSmoke})
        EXPECT_EQ(e->mEffect, nullptr);
    EXPECT_NE(tires.mTires[1].mSkidMaker.GetCurrentSet(), nullptr);
    EXPECT_NE(tires.mTires[1].mSmoke.mEffect, nullptr);
}

// A race restart takes every mark off the road, and a tyre still locked
// after it starts a mark of its own where the car now is: nothing joins the
// marks laid before the restart.
TEST_F(SurfaceTires, ARaceRestartClearsTheMarksAndLockedTyresStartAnew) {
    RenderConn::Pkt_Car_Service p = Packet("asphalt");
    for (int i = 0; i < 4; ++i) p.mSlipRatio[i] = -1.0f, p.mExcessSlip[i] = 2.0f, p.mSkid[i] = 1.0f;
    float x = 0.0f;
    for (int f = 0; f < 60; ++f, x += 0.4f) Frame(x, p);
    CarTires& tires = Tires();
    ASSERT_GE(SkidSet::GetNumLiveSets(), 4);

    KillSkidsOnRaceRestart();
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tires.mTires[i].mSkidMaker.GetCurrentSet(), nullptr) << i;

    // Back on the grid, 100 m behind where the marks ended, still braking.
    const float grid = x - 100.0f;
    for (int f = 0; f < 3; ++f) Frame(grid + 0.4f * float(f), p);
    for (int i = 0; i < 4; ++i) {
        const SkidSet* set = tires.mTires[i].mSkidMaker.GetCurrentSet();
        ASSERT_NE(set, nullptr) << i;
        for (int k = 0; k < set->GetNumSegments(); ++k) {
            bVector3 centre;
            set->GetSegment(k).GetPoints(&centre, nullptr);
            EXPECT_LT(std::fabs(centre.x - grid), 3.0f) << "wheel " << i << " point " << k;
        }
    }
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 4);
}

TEST_F(SurfaceTires, GrassLeavesNoMarks) {
    RenderConn::Pkt_Car_Service p = Packet("grass");
    for (int i = 0; i < 4; ++i) p.mSlipRatio[i] = -1.0f;
    for (int f = 0; f < 10; ++f) Frame(0.4f * float(f), p);
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 0);
    EXPECT_GT(Tires().mLastSkidIntensity[0], 0.0f);
}

TEST_F(SurfaceTires, AStationarySpinningCarSmokesWithTheWheelSpinVelocity) {
    RenderConn::Pkt_Car_Service p = Packet("asphalt");
    for (int i = 0; i < 4; ++i) p.mSlipRatio[i] = 5.0f, p.mExcessSlip[i] = 3.0f;
    for (int f = 0; f < 60; ++f) Frame(0.0f, p); // standing still, a second: the smoke timer passes 6 s
    ZorbEffect* smoke = Tires().mTires[2].mSmoke.mEffect;
    ASSERT_NE(smoke, nullptr);
    const bVector3 v = static_cast<ZorbEmitter*>(smoke->Emitters().GetHead())->mInheritVelocity;
    // Roll direction (axle y cross ground normal z = +x) times minus the spin.
    EXPECT_NEAR(v.x, -3.0f, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
}

// A cinematic's smoke override, as the car's render connection passes it to
// the tyres: a car rolling without slip smokes from the axle the scene gives
// smoke (in seconds of the smoke timer), not from the one it gives none.
TEST_F(SurfaceTires, ACinematicsSmokeOverrideSmokesTheAxleItNames) {
    RenderConn::Pkt_Car_Service p = Packet("asphalt");
    float x = 0.0f;
    for (int f = 0; f < 30; ++f, x += 0.4f) Frame(x, p);
    CarTires& tires = Tires();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(tires.mTires[i].mSmoke.mEffect, nullptr) << "rolling, wheel " << i;

    tires.SetSmokeOverride(8.0f, 0.0f);
    for (int f = 0; f < 30; ++f, x += 0.4f) Frame(x, p);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tires.mTires[i].mSmoke.mEffect != nullptr, i < 2) << "wheel " << i;
        EXPECT_EQ(tires.mSlipTime[i], 0.0f) << "the override leaves the tyre's own timer alone";
    }
}

TEST_F(SurfaceTires, BodyEffectsKeepOneEffectPerGroupAndOneShotsAreLeftToTheParticles) {
    bMatrix4 local, body;
    bIdentity(&local);
    bIdentity(&body);
    local.v3 = bVector4(-2.0f, 0.4f, 0.3f, 1.0f); // an exhaust
    body.v3 = bVector4(10.0f, 0.0f, 0.0f, 1.0f);
    const u32 smoke = stringhash32(kltools::kSampleSmokeEffect), dust = stringhash32(kltools::kSampleDustEffect);
    auto* e = new VehicleRenderConn::Effect(local);
    e->Update(&body, smoke, nullptr, 1.0f / 60.0f, 1.0f);
    ZorbEffect* first = e->mEffect;
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->mLocalWorld.v3.x, 8.0f);
    e->Update(&body, smoke, nullptr, 1.0f / 60.0f, 0.5f);
    EXPECT_EQ(e->mEffect, first);
    const int effects = gEmitterSystem.GetEffectCount();
    e->Update(&body, dust, nullptr, 1.0f / 60.0f, 1.0f); // another group replaces it
    EXPECT_EQ(e->mGroupKey, dust);
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), effects);
    e->Stop();
    EXPECT_NE(e->mEffect, nullptr);
    gEmitterSystem.KillEverything(); // deleted by the particle system: the owner forgets it
    EXPECT_EQ(e->mEffect, nullptr);
    EXPECT_EQ(e->mGroupKey, 0u);
    delete e;
    const int before = gEmitterSystem.GetEffectCount();
    VehicleRenderConn::FireOneShotEffect(local, smoke, nullptr, 1.0f);
    VehicleRenderConn::FireOneShotEffect(local, kDefaultGroupKey, nullptr, 1.0f);
    ASSERT_EQ(gEmitterSystem.GetEffectCount(), before + 1);
    auto* fired = static_cast<ZorbEffect*>(gEmitterSystem.Effects().GetTail());
    EXPECT_NE(fired->mFlags & VehicleRenderConn::Effect::kSelfUpdating, 0u);
}

} // namespace
