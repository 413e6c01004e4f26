// Collision events from the world's effects: the stitch level by strength,
// the levels that count, the round robin, the 100 m limit, the description
// flags, scrapes refused without a figure and held by both the world and
// their state; and the small interpolators the collision sounds share.
#include "audio/objects/collision_events.h"

#include "audio/sfx/stitch_test_support.h"
#include "audio/system/sound_interp.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/camera.h"
#include "tools/attrib/audiosystem_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "world/collision/collision_mgr.h"
#include "world/conn/world_conn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using E = Sound::CollisionEvent;

// The only camera the fixture offers. Params measures its distances from this one.
Camera sEye;

// Gives each test a stitch bank, an attribute pack, world services and a collision state manager
// in the world, so the factories run as they do in play.
class CollisionEvents : public kltest::StitchFixture {
protected:
    void SetUp() override {
        StitchFixture::SetUp();
        LoadBytes(kltools::BuildSampleStitchBank());
        // The old database goes before the allocator changes, and TearDown destroys the new one
        // before changing it back, so each database is built and freed under one allocator.
        AttribTest::DestroyDatabase();
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        WorldConn::InitServices();
        // Only view 1 has a camera, so DistanceToView has a single point to measure from.
        SndCamera::sViewCamera = [](int view) -> Camera* { return view == 1 ? &sEye : nullptr; };
        // No body is a primary target unless a test installs its own anchors.
        Sound::gViewAnchor = [](int, u32&) { return false; };
        UqXSound::m_pStateMgr[6]->EnterWorld(eSND_GAMEMODE_INGAME);
    }
    void TearDown() override {
        UqXSound::m_pStateMgr[6]->ExitWorld();
        WorldConn::RestoreServices();
        SndCamera::Reset();
        mPack.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
        StitchFixture::TearDown();
    }
    // The hit lies straight along x from the eye, so `metres` is its exact distance. The bodies
    // are 0x51 and 0x52, the second standing for the thing struck.
    static Sound::AudioEventParams Params(u32 cls, const char* collection, float intensity, float metres = 10.0f) {
        const bVector3& eye = sEye.GetPosition();
        return Sound::AudioEventParams{bVector3(eye.x + metres, eye.y, eye.z), bVector3(0.0f, 0.0f, 1.0f),
                                       bVector3(0.0f, 0.0f, 0.0f), intensity,
                                       Attrib::RefSpec(cls, stringhash32(collection)), 0x51u, 0x52u};
    }
    static Sound::AudioEventParams Impact(const char* collection, float intensity, float metres = 10.0f) {
        return Params(Sound::CollisionKeys::kImpactClass, collection, intensity, metres);
    }
    // Counts the states of the collision manager that hold an event, which shows whether a factory
    // handed one over.
    static int Attached() {
        int n = 0;
        for (int i = 0; i < UqXSound::m_pStateMgr[6]->GetStateCount(); ++i) n += UqXSound::m_pStateMgr[6]->GetStateObj(i)->IsAttached();
        return n;
    }
    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    // Declared after the allocator, so it is destroyed first even if TearDown has not already
    // reset it.
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(CollisionEvents, TheStrengthChoosesTheLevelAndEachLevelPlaysItsStitchesInTurn) {
    const struct {
        float mIntensity;
        // This description has three levels, so the top one is 2. Strength 0.25 lands exactly on
        // level 1, and 1.5 is clamped to 1.
        int mLevel;
    } cases[] = {{1.0f, 2}, {0.25f, 1}, {0.2f, 0}, {0.0f, 0}, {1.5f, 2}};
    for (const auto& c : cases) {
        // No state takes an event made directly, so the pointer deletes it and frees its slot at
        // the end of each pass.
        std::unique_ptr<E> e(Sound::MakeCollisionEvent(Impact("impact_car_wall", c.mIntensity), true));
        EXPECT_EQ(Sound::gCollisionTrace.mLastLevel, c.mLevel) << c.mIntensity;
        // Each level of this description lists one stitch, numbered as the level is.
        EXPECT_EQ(e->mStitch, cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, c.mLevel)) << c.mIntensity;
        EXPECT_EQ(e->mIntensity, int(127.0f * std::min(c.mIntensity, 1.0f)));
        // The flags lack kFlagTwo, so even the case of strength 0 passes the weak-hit check and
        // gets its stitch.
        EXPECT_EQ(e->mFlags, E::kFlagCar | E::kFlagWall | E::kFlagFront);
        EXPECT_EQ(e->mLevelVolume, 32767);
    }
    // The side hit's description, and a primary target's flag.
    Sound::gViewAnchor = [](int view, u32& anchor) {
        // View 1 follows the second body, which shows that either party to the hit makes it
        // primary. View 2's anchor of 0 matches neither.
        anchor = view == 1 ? 0x52u : 0u;
        return true;
    };
    std::unique_ptr<E> side(Sound::MakeCollisionEvent(Impact("impact_car_car", 0.5f), true));
    EXPECT_EQ(side->mFlags, E::kFlagCar | E::kFlagSide | E::kFlagPrimary);
    EXPECT_EQ(side->mObjectA, 0x51u);
    EXPECT_EQ(side->mObjectB, 0x52u);
}

TEST(CollisionLevels, OnlyTheLeadingNonEmptyLevelsCountAndTheStrengthRoundsToOne) {
    const struct {
        unsigned mSizes[4];
        int mLevels;
    } counts[] = {{{3, 0, 5, 0}, 1}, {{3, 2, 5, 0}, 3}, {{1, 1, 1, 1}, 4}, {{0, 4, 4, 4}, 0}};
    for (const auto& c : counts) EXPECT_EQ(Sound::CountStitchLevels(c.mSizes), c.mLevels) << c.mSizes[0] << c.mSizes[1];
    const struct {
        int mLevels;
        float mStrength;
        int mLevel;
    } levels[] = {{3, 1.0f, 2}, {3, 0.25f, 1}, {3, 0.2f, 0}, {1, 1.0f, 0}, {4, 0.5f, 2}, {3, -1.0f, 0}, {3, 9.0f, 2}};
    for (const auto& c : levels) EXPECT_EQ(Sound::ChooseStitchLevel(c.mLevels, c.mStrength), c.mLevel) << c.mLevels << " " << c.mStrength;
}

TEST_F(CollisionEvents, SuccessiveImpactsOfALevelTakeItsStitchesInTurn) {
    // Each sample level lists one stitch: the shared counter moves on
    // with every impact, and the level's only stitch repeats.
    const unsigned before = Sound::gImpactCounter;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<E> e(Sound::MakeCollisionEvent(Impact("impact_car_car", 1.0f), true));
        // Strength 1 picks the top level. Its list has one entry, so any counter value modulo 1
        // gives entry 0, stitch 5.
        EXPECT_EQ(Sound::gCollisionTrace.mLastStitch, 5);
    }
    EXPECT_EQ(Sound::gImpactCounter, before + 3);
}

TEST_F(CollisionEvents, AnImpactWithin100MetresOfAViewIsHeardAndOneFartherIsDropped) {
    const unsigned before = Sound::gImpactCounter;
    EXPECT_EQ(Sound::PlayImpact(Impact("impact_car_wall", 0.5f, 100.5f)), nullptr);
    EXPECT_EQ(Sound::gImpactCounter, before) << "dropped before an event is made";
    EXPECT_EQ(Attached(), 0);
    // The limit itself is still heard, because only a distance greater than 100 m is refused. Null
    // is the answer here too, so the counter and the attached state tell the two cases apart.
    EXPECT_EQ(Sound::PlayImpact(Impact("impact_car_wall", 0.5f, 100.0f)), nullptr) << "the state owns an impact";
    EXPECT_EQ(Sound::gImpactCounter, before + 1);
    EXPECT_EQ(Attached(), 1);
    // An undescribed hit and sound switched off make nothing.
    EXPECT_EQ(Sound::PlayImpact(Impact("no_such_impact", 0.5f)), nullptr);
    // Sound is a global switch, so it goes back on before anything else is checked.
    IsSoundEnabled = 0;
    Sound::PlayImpact(Impact("impact_car_wall", 0.5f));
    IsSoundEnabled = 1;
    // Still the one state from the hit at 100 m.
    EXPECT_EQ(Attached(), 1);
}

TEST_F(CollisionEvents, AScrapeNeedsAFigureAndIsDeletedOnlyAfterTheWorldAndItsStateReleaseIt) {
    const u32 surface = Sound::CollisionKeys::kSurfaceClass;
    // The figure is tested before a state is asked for, so the event is deleted without ever being
    // attached.
    EXPECT_EQ(Sound::PlayScrape(Params(surface, "null", 0.5f)), nullptr) << "a surface without a scrape figure";
    EXPECT_EQ(Attached(), 0);
    auto* scrape = static_cast<E*>(Sound::PlayScrape(Params(surface, "default", 0.5f)));
    ASSERT_NE(scrape, nullptr);
    // One reference is the state's and the other belongs to the caller, here in the world's place.
    EXPECT_EQ(scrape->GetRefCount(), 2);
    EXPECT_EQ(scrape->mScrapeValue, 1);
    // The wall flag comes from the surface's description and the scrape flag from InitAsScrape.
    EXPECT_EQ(scrape->mFlags, E::kFlagScrape | E::kFlagWall);
    EXPECT_TRUE(scrape->mScrapeActive);
    EXPECT_EQ(Attached(), 1);
    scrape->Update(0.5f, bVector3(1.0f, 2.0f, 3.0f), bVector3(0.0f, 1.0f, 0.0f), bVector3(4.0f, 0.0f, 0.0f));
    // Update works on a wider scale than the factory: 0.5 x 32767 is cut to 16383, where
    // MakeCollisionEvent had set 63.
    EXPECT_EQ(scrape->mIntensity, 16383);
    EXPECT_FLOAT_EQ(scrape->mLastVelocity.x, 4.0f);
    // Deleted at the last release: count the deletions through the hook.
    static int deleted = 0;
    // The hook is a plain function pointer, so its lambda can't capture. Both the count and the
    // original have to be static.
    static void (*original)(E*) = nullptr;
    original = scrape->mDelete;
    scrape->mDelete = [](E* e) {
        ++deleted;
        // The original still runs, or the event would never be deleted and its slot never given
        // back.
        original(e);
    };
    scrape->Release(); // the world's
    EXPECT_EQ(deleted, 0);
    // The world's release stops the scrape at once, though the state's reference keeps the event
    // alive.
    EXPECT_FALSE(scrape->mScrapeActive);
    EXPECT_EQ(scrape->GetRefCount(), 1);
    // This drops the last reference, so `scrape` must not be used after it.
    UqXSound::m_pStateMgr[6]->GetStateObjFor(scrape)->Detach(); // the state's
    EXPECT_EQ(deleted, 1);
}

TEST_F(CollisionEvents, EventsComeFromTheirOwnPoolAndAHitFindingItFullIsDropped) {
    // Holding the events keeps their slots taken. The list's final size equals the pool's only if
    // no slot was in use when the test began.
    std::vector<std::unique_ptr<E>> held;
    while (E::GetFreeSlots() > 0) held.emplace_back(Sound::MakeCollisionEvent(Impact("impact_car_wall", 0.5f), true));
    EXPECT_EQ(held.size(), size_t(E::kPoolSlots));
    EXPECT_EQ(Sound::MakeCollisionEvent(Impact("impact_car_wall", 0.5f), true), nullptr);
    EXPECT_EQ(Sound::PlayImpact(Impact("impact_car_wall", 0.5f)), nullptr);
    EXPECT_EQ(Attached(), 0);
    // Deletes the last event held, which frees exactly one slot for the next hit.
    held.pop_back();
    EXPECT_EQ(Sound::PlayImpact(Impact("impact_car_wall", 0.5f)), nullptr);
    EXPECT_EQ(Attached(), 1) << "a slot given back takes the next hit";
}

// A world of one wall across the simulation's x axis at x = wallX, facing -x.
struct OneWall : WCollisionSource {
    float mWallX = 10.0f, mNormalX = -1.0f, mNormalY = 0.0f;
    // Length of the last segment asked about, stored even on a miss, so the reach can be checked
    // in every case.
    float mLastLength = 0.0f;
    // This and the overrides up to CheckHitWorld report nothing, as the probe asks only for a
    // segment against the world.
    void Gather(const UMath::Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const UMath::Vector3&, float, UMath::Vector4&, u32&) override { return false; }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&, WCollisionMgr::ICollisionHandler*,
                 void*) override {
        return false;
    }
    bool CheckHitWorld(const UMath::Vector4* s, u32, u32, WCollisionMgr::WorldCollisionInfo& info) override {
        const float dx = s[1].x - s[0].x, dy = s[1].y - s[0].y, dz = s[1].z - s[0].z;
        mLastLength = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The segment has to start before the wall and end on it or beyond. A start at or past the
        // wall is no hit.
        if (!(s[0].x < mWallX && s[1].x >= mWallX)) return false;
        info.fType = WCollisionMgr::WorldCollisionInfo::kBarrier;
        info.fNormal = UMath::Vector4{mNormalX, mNormalY, 0.0f, 0.0f};
        return true;
    }
};

TEST(AudioWorldTest, ABarrierCountsWithinItsReachAheadAndOnlyFacingTheTravel) {
    OneWall wall;
    WCollisionSource::Install(&wall);
    // Render space: the simulation's x is render y (negated); travel along -y is along sim +x.
    const struct {
        float mSpeed, mWallX, mNormalX, mNormalY;
        bool mAhead;
        float mReach;
    } cases[] = {
        {20.0f, 7.9f, -1.0f, 0.0f, true, 8.0f},    // 0.4 x 20 m/s = 8 m
        {20.0f, 8.1f, -1.0f, 0.0f, false, 8.0f},
        {5.0f, 3.9f, -1.0f, 0.0f, true, 4.0f},     // at least 4 m
        {80.0f, 19.9f, -1.0f, 0.0f, true, 20.0f},  // at most 20 m
        {80.0f, 5.0f, -0.1f, 0.995f, false, 20.0f}, // a face along the travel (|dot| < 0.2)
        {80.0f, 5.0f, 0.3f, 0.954f, true, 20.0f},   // either side of the face
    };
    for (const auto& c : cases) {
        wall.mWallX = c.mWallX;
        wall.mNormalX = c.mNormalX;
        wall.mNormalY = c.mNormalY;
        // From the origin along render -y the segment runs from x = 0 to x = reach, so wallX is
        // directly the distance to the wall.
        EXPECT_EQ(Sound::BarrierAhead(bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, -c.mSpeed, 0.0f)), c.mAhead)
            << c.mSpeed << " m/s, wall at " << c.mWallX;
        EXPECT_NEAR(wall.mLastLength, c.mReach, 1e-3f);
    }
    EXPECT_FALSE(Sound::BarrierAhead(bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f))) << "a car at rest";
    // The wall is a local, so it is taken out before it goes out of scope.
    WCollisionSource::Install(nullptr);
}

TEST(SoundInterpolators, RampsEndOnTimeAndTakeTheirShapesAndSlopesHoldTheirEnds) {
    cInterpLine zero;
    // Initialize takes its duration in milliseconds, while Update takes seconds.
    zero.Initialize(0.0f, 1.0f, 0.0f, eCURVE_LINEAR);
    zero.Update(0.01f);
    EXPECT_FALSE(zero.IsFinished()) << "0 ms runs over 0.01 s";
    zero.Update(0.0001f);
    EXPECT_TRUE(zero.IsFinished());
    EXPECT_FLOAT_EQ(zero.GetValue(), 1.0f);
    const struct {
        eCURVETYPE mType;
        float mHalf;
    } shapes[] = {{eCURVE_LINEAR, 0.5f}, {eCURVE_SQUARE, 0.25f}, {eCURVE_INV_SQUARE, 0.75f}};
    for (const auto& s : shapes) {
        cInterpLine l;
        l.Initialize(0.0f, 1.0f, 100.0f, s.mType);
        l.Update(0.05f);
        EXPECT_NEAR(l.GetValue(), s.mHalf, 1e-5f) << s.mType;
    }
    Slope slope(0.0f, 1.0f, 18.0f, 45.0f);
    const struct {
        float mX, mY;
    } points[] = {{10.0f, 0.0f}, {31.5f, 0.5f}, {60.0f, 1.0f}};
    for (const auto& p : points) EXPECT_FLOAT_EQ(slope.GetValue(p.mX), p.mY) << p.mX;
}

} // namespace
