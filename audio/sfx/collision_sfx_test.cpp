// The collision object's mixer outputs and one-frame pulses by the event's
// description, the bottoming-out place, the scrape's quarter-second linger;
// the pre-collision woosh's stitches by speed, its bail and cooldown; the
// drive-by woosh's stitches by kind and speed.
#include "audio/sfx/collision_sfx.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/sfx/stitch_test_support.h"
#include "audio/system/sound_parts.h"
#include "messages/message.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using E = Sound::CollisionEvent;

// These are globals because the handler is a lambda turned into a plain function pointer, which
// cannot capture the fixture.
int gBarrierHits = 0;
u32 gLastHitTarget = 0;

// Objects linked through Give share one mixer block, so when two are alive the later write to an
// input wins. Tests read mInputs directly and set outputs through SetOutput.
class CollisionSounds : public kltest::StitchFixture {
protected:
    void SetUp() override {
        StitchFixture::SetUp();
        SndCamera::Reset();
        // The message system is started by whichever test comes first and is not stopped in
        // TearDown, so later tests find it running.
        if (!Verude::System::mObj) {
            EventSys::InitParameters p;
            p.mAllocator = &MessagesTest::Allocator();
            p.mBufferSizes[0] = p.mBufferSizes[1] = 16384;
            p.mStartMessages = true;
            EventSys::Init(&p);
        }
        // This listener stands beside the objects' own handlers and records how many hits were
        // sent and the target of the last one.
        mHits = Verude::Handler::Create<MAudioReflection>(
            +[](const MAudioReflection& m) {
                ++gBarrierHits;
                gLastHitTarget = u32(m.GetPlayerNum());
            },
            Verude::kPortFrontBarrierHit, 0);
        gBarrierHits = 0;
        mIO.SetDMixInputPtr(mInputs);
        mIO.SetDMixOutputPtr(mOutputs);
        LoadBytes(kltools::BuildSampleStitchBank());
        mManager = std::make_unique<CSTATEMGR_Collision>();
        mManager->Initialize(6);
        mManager->EnterWorld(eSND_GAMEMODE_INGAME);
        // The cycle counters are static and would carry over from one test to the next, which
        // would shift the expected stitch numbers.
        for (int i = 0; i < 8; ++i) SFXObj_Woosh::sCounters[i] = 0;
        CARSFX_PreColWoosh::sCounter = 0;
    }
    void TearDown() override {
        mManager.reset(); // its event pool goes with it, before the heap
        Verude::Handler::Destroy(mHits);
        SndCamera::Reset();
        StitchFixture::TearDown();
    }
    // The collision state given the event, its object linked to this test's mixer block.
    SFXObj_Collision* Give(E& e) {
        // The link is made after a state is found but before Attach, so inputs written while the
        // object starts already reach mInputs. The caller's event must outlive the attachment,
        // since the object keeps a pointer to it.
        CSTATE_Base* s = mManager->GetFreeState(&e);
        if (!s) return nullptr;
        auto* o = static_cast<SFXObj_Collision*>(s->GetSFXObject(0));
        o->SetDMixIOPtr(&mIO);
        s->Attach(&e);
        return o;
    }
    // The position and mLastDirection differ on purpose, so a test can tell which one the object
    // took. mObjectA is the id expected as the target of a barrier hit.
    static E Impact(u32 flags, int intensity = 60) {
        E e;
        e.mFlags = flags;
        e.mIntensity = intensity;
        e.mObjectA = 0x1234;
        e.mStitch = cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, 2);
        e.mPosition = bVector3(1.0f, 2.0f, 3.0f);
        e.mLastDirection = bVector3(7.0f, 8.0f, 9.0f);
        return e;
    }
    // Each word holds two 16-bit slots, the even one in the low half: slot 6 is the low half of
    // word 3. The value has to fit in 16 bits, as the even case does not mask it.
    void SetOutput(int slot, int value) {
        u32& w = mOutputs[slot / 2];
        w = (slot & 1) ? (w & 0xFFFFu) | (u32(value) << 16) : (w & 0xFFFF0000u) | u32(value);
    }
    std::unique_ptr<CSTATEMGR_Collision> mManager;
    Velmoro::DMixIO mIO;
    int mInputs[Velmoro::DMixIO::kInputs] = {};
    u32 mOutputs[16] = {};
    Verude::HHANDLER mHits = nullptr;
};

// Rows with several flags check precedence as well as the single choices: kFlagTwo with kFlagCar
// needs kFlagScripted to reach output 10, and kFlag8 takes the pulse from both without affecting
// the outputs.
TEST_F(CollisionSounds, TheDescriptionChoosesTheOutputsAndAFrontalCarHitPulsesInputOneForOneFrame) {
    const struct {
        u32 mFlags;
        int mVolume, mAzimuth, mPitch, mWet, mPulse; // the pulsed input, -1 none
        bool mHit;                                    // FRONT_BARRIER_HIT sent
    } cases[] = {
        {E::kFlagCar | E::kFlagWall | E::kFlagFront, 7, 0, 16, 13, 1, true},
        {E::kFlagCar | E::kFlagSide, 4, 0, 16, 13, 1, true},
        {E::kFlagCar | E::kFlagWall, 8, 0, 16, 13, 1, true},
        {E::kFlagCar | E::kFlagRollover, 5, 0, 16, 13, 1, true},
        {E::kFlagCar | E::kFlagFront, 3, 0, 16, 13, 1, true},
        {E::kFlagTwo | E::kFlagScripted | E::kFlagCar, 10, 2, 17, 13, 2, false},
        {E::kFlagTwo, 11, 2, 17, 14, 2, false},
        {E::kFlag8 | E::kFlagTwo | E::kFlagCar, 11, 2, 17, 14, 0, false},
        {E::kFlag8, 7, 0, 16, 13, 0, false},
        {0, 7, 0, 16, 13, -1, false},
    };
    for (const auto& c : cases) {
        E e = Impact(c.mFlags, 60);
        // The count starts afresh for each row, so the check below sees only this event's message.
        gBarrierHits = 0;
        SFXObj_Collision* o = Give(e);
        ASSERT_NE(o, nullptr) << std::hex << c.mFlags;
        EXPECT_EQ(o->GetVolumeOutput(), c.mVolume) << std::hex << c.mFlags;
        EXPECT_EQ(o->GetAzimuthOutput(), c.mAzimuth) << std::hex << c.mFlags;
        EXPECT_EQ(o->GetPitchOutput(), c.mPitch) << std::hex << c.mFlags;
        EXPECT_EQ(o->GetWetOutput(), c.mWet) << std::hex << c.mFlags;
        mManager->UpdateParams(0.016f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(mInputs[i], i == c.mPulse ? 32767 : 0) << std::hex << c.mFlags << " input " << i;
        // The intensity is sent in the first frame for every row, including the one with no flags
        // and no pulse.
        EXPECT_EQ(mInputs[4], 60 * 255);
        EXPECT_EQ(gBarrierHits, c.mHit ? 1 : 0) << std::hex << c.mFlags;
        if (c.mHit) {
            EXPECT_EQ(gLastHitTarget, 0x1234u);
        }
        // ProcessUpdate ends the object's first frame. Without it the second update would raise
        // the pulse again.
        mManager->ProcessUpdate();
        mManager->UpdateParams(0.016f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(mInputs[i], 0) << "the next frame, input " << i;
        // Detaching frees the state for the next row and lets go of the event before it leaves
        // scope.
        mManager->GetStateObjFor(&e)->Detach();
    }
}

TEST_F(CollisionSounds, ABottomingOutPlaysAtTheScrapePositionAndTheVolumeScalesByTheLevel) {
    E bottom = Impact(E::kFlagCar | E::kFlagBottomOut);
    // 16384 is half of 32768, so the output of 20000 set below is expected to come out as 10000.
    bottom.mLevelVolume = 16384;
    SFXObj_Collision* o = Give(bottom);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetVolumeOutput(), 6);
    ASSERT_NE(o->GetCollisionPoint(), nullptr);
    // The addresses are compared, not just the values: the collision point has to be the member
    // that UpdateParams keeps moving.
    EXPECT_EQ(o->GetCollisionPoint(), &o->GetScrapePosition());
    EXPECT_FLOAT_EQ(o->GetCollisionPoint()->x, 7.0f);
    // Slot 6 is the volume output that a bottoming out selects, checked above.
    SetOutput(6, 20000);
    mManager->UpdateParams(0.016f);
    mManager->ProcessUpdate();
    ASSERT_NE(o->GetStitch(), nullptr);
    EXPECT_EQ(o->GetStitch()->GetParams().mVolume, (20000 * 16384) >> 15);
    // The second event is given while the first is still attached, which shows that an ordinary
    // hit keeps the contact position.
    E front = Impact(E::kFlagCar | E::kFlagFront);
    SFXObj_Collision* f = Give(front);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCollisionPoint(), &f->GetContactPosition());
    mManager->ExitWorld(); // before the events go
}

TEST_F(CollisionSounds, AnImpactSoundsTheFrameAfterItStartsAndFreesItsStateWhenItsStitchEnds) {
    E e = Impact(E::kFlagCar | E::kFlagWall);
    SFXObj_Collision* o = Give(e);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->GetStitch(), nullptr);
    // Play only queues the stitch as far as this test sees: no sample instance exists until the
    // playback's own update on the next line.
    EXPECT_EQ(o->GetStitch()->GetSample(0)->GetInstance(), nullptr);
    cSTICH_PlayBack::Get()->Update(0.016f);
    EXPECT_NE(o->GetStitch()->GetSample(0)->GetInstance(), nullptr) << "sounding one frame later";
    // Removing the bank ends the sample without waiting for its length. Setting mBank to -1
    // records that it is gone.
    SNDAEMS_removemodulebank(mBank); // the module goes: its sample ends
    mBank = -1;
    // The loop allows up to three frames for the end to be noticed and stops as soon as the state
    // is free.
    for (int i = 0; i < 3 && mManager->GetStateObjFor(&e); ++i) {
        mManager->ProcessUpdate();
        mManager->UpdateParams(0.016f);
    }
    EXPECT_EQ(mManager->GetStateObjFor(&e), nullptr) << "the state is free again";
    EXPECT_TRUE(e.IsReleased());
    mManager->ExitWorld();
}

TEST_F(CollisionSounds, AScrapeLingersAQuarterSecondOfStateTimeAfterItEnds) {
    LoadScrapeModule();
    // Primary, car and wall together are the flags that make a scrape report a barrier hit on each
    // update.
    E e = Impact(E::kFlagScrape | E::kFlagPrimary | E::kFlagCar | E::kFlagWall);
    // With no stitch on the event, the module is the only thing that can keep the state busy.
    e.mStitch = nullptr;
    e.mScrapeActive = true;
    e.mScrapeValue = 2;
    SFXObj_Collision* o = Give(e);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->GetScrape(), nullptr);
    // Volume and low pass hold their starting values, as ProcessUpdate does not set them.
    EXPECT_EQ(o->GetScrape()->Get(Csis::FX_SCRAPE::Vol_Scrape), 32767);
    EXPECT_EQ(o->GetScrape()->Get(Csis::FX_SCRAPE::LoPass_Scrape), 25000);
    gBarrierHits = 0;
    mManager->UpdateParams(0.05f);
    mManager->ProcessUpdate();
    EXPECT_EQ(gBarrierHits, 1) << "a player car's wall scrape, every frame";
    EXPECT_EQ(o->GetScrape()->Get(Csis::FX_SCRAPE::Surface), 2);
    e.mScrapeActive = false; // the world let it go at t
    int frames = 0;
    // The limit of 20 frames keeps a state that is not freed from hanging the test.
    while (mManager->GetStateObjFor(&e) && frames < 20) {
        mManager->UpdateParams(0.05f);
        mManager->ProcessUpdate();
        ++frames;
    }
    // Each frame takes 0.05 / 0.25 = 0.2 from a linger of 1. The fifth leaves about zero, which is
    // not yet below it, so the sixth frees the state.
    EXPECT_EQ(frames, 6) << "0.30 s is the first frame past 0.25 s";
    // Paused frames (a step of 0) do not run the linger down.
    E again = Impact(E::kFlagScrape);
    again.mStitch = nullptr;
    // This scrape is inactive from the start, so its linger would run from the first frame if the
    // steps were not zero.
    again.mScrapeActive = false;
    again.mScrapeValue = 1;
    ASSERT_NE(Give(again), nullptr);
    for (int i = 0; i < 10; ++i) {
        mManager->UpdateParams(0.0f);
        mManager->ProcessUpdate();
    }
    EXPECT_NE(mManager->GetStateObjFor(&again), nullptr);
    mManager->ExitWorld();
}

TEST_F(CollisionSounds, DriveByWooshesPickTheirGroupsBlockByClosingSpeedAndCycleWithinIt) {
    CSTATEMGR_DriveBy driveBys;
    driveBys.Initialize(7);
    driveBys.EnterWorld(eSND_GAMEMODE_INGAME);
    // Runs one whole pass and returns the chosen stitch with the prop pulse. Detaching at the end
    // frees the state, while the group's counter keeps its place for the next call.
    auto woosh = [&](int kind, float speed, float x) {
        stDriveByInfo d;
        d.mKind = kind;
        d.mClosingSpeed = speed;
        d.mPosition = bVector3(x, 0.0f, 0.0f);
        CSTATE_Base* s = driveBys.GetFreeState(&d);
        if (!s) return std::pair<int, int>{-1, 0};
        auto* o = static_cast<SFXObj_Woosh*>(s->GetSFXObject(0));
        o->SetDMixIOPtr(&mIO);
        // No ProcessUpdate runs between passes, so a pulse left from an earlier one must be
        // cleared by hand.
        mInputs[13] = 0;
        s->Attach(&d);
        const int index = o->GetStitchIndex(), input13 = mInputs[13];
        s->Detach();
        return std::pair<int, int>{index, input13};
    };
    // At 40 m/s kind 8 is in its second block, 45 + 6 = 51. Seven passes give 51 to 56 and then 51
    // again, which shows the cycle wrapping.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(woosh(8, 40.0f, float(i)).first, 51 + (i % 6)) << "an AI pass at 40 m/s, " << i;
    const auto prop = woosh(12, 20.0f, 50.0f);
    EXPECT_EQ(prop.first, 21);
    EXPECT_EQ(prop.second, 32767) << "a prop's pulse";
    // Kind 12 has a single block, so only the counter moves the stitch on from 21.
    EXPECT_EQ(woosh(12, 20.0f, 60.0f).first, 22);
    EXPECT_EQ(woosh(2, 18.0f, 70.0f).first, 9) << "18 m/s: level 0, block 0";
    // The capped level of 125.73 gives 125.73 / 128 * 2 = 1.96, which truncates to block 1 and
    // does not run past the group.
    EXPECT_EQ(woosh(3, 45.0f, 80.0f).first, 33 + 6) << "45 m/s: the last block";
    EXPECT_FLOAT_EQ(WooshLevel(45.0f), 127.0f * 0.99f);
    EXPECT_FLOAT_EQ(WooshLevel(100.0f), 127.0f * 0.99f);
    EXPECT_EQ(woosh(40, 10.0f, 90.0f).first, 0) << "a kind outside 0..17 uses kind 0's group";
    // Without woosh stitches a pass frees its state at the next update.
    cSTICH_PlayBack::Get()->DestroyAllStichs();
    stDriveByInfo d;
    d.mKind = 8;
    d.mClosingSpeed = 30.0f;
    CSTATE_Base* s = driveBys.GetFreeState(&d);
    ASSERT_NE(s, nullptr);
    s->Attach(&d);
    // One update is enough, as the object has no stitch to wait for.
    driveBys.UpdateParams(0.016f);
    EXPECT_FALSE(s->IsAttached());
    driveBys.ExitWorld();
}

TEST_F(CollisionSounds, ThePursuitBreakerPlaysEveryWooshAtLevelSixty) {
    // The object reads the mode from the sound system when it starts, so it is set before any pass
    // is attached.
    g_pUqXSound->SetSndGameMode(eSND_GAMEMODE_GAMEBREAKER);
    CSTATEMGR_DriveBy driveBys;
    driveBys.Initialize(7);
    driveBys.EnterWorld(eSND_GAMEMODE_GAMEBREAKER);
    const struct {
        int mKind, mFirst, mPerBlock, mBlock;
    } cases[] = {{12, 21, 6, 0}, {8, 45, 6, 0}, {2, 9, 6, 1}, {4, 75, 3, 1}};
    float x = 0.0f;
    for (const auto& c : cases) {
        stDriveByInfo d;
        d.mKind = c.mKind;
        d.mClosingSpeed = 44.0f;
        d.mPosition = bVector3(x += 10.0f, 0.0f, 0.0f);
        CSTATE_Base* s = driveBys.GetFreeState(&d);
        ASSERT_NE(s, nullptr);
        s->Attach(&d);
        const int index = static_cast<SFXObj_Woosh*>(s->GetSFXObject(0))->GetStitchIndex();
        // Integer division drops the position within the cycle, so the check holds wherever the
        // counter stands.
        EXPECT_EQ((index - c.mFirst) / c.mPerBlock, c.mBlock) << c.mKind;
        s->Detach();
    }
    driveBys.ExitWorld();
}

TEST_F(CollisionSounds, APreCollisionWooshTakesItsSpeedsBlockBailsWithoutItsBarrierAndCoolsDown) {
    CSTATEMGR_PlayerCar players;
    players.Initialize(2);
    players.EnterWorld(eSND_GAMEMODE_INGAME);
    UqX_CarState car;
    // The world id differs from player number 0, so the test can tell which of the two each
    // message is matched against.
    car.mWorldID = 0x77;
    CSTATE_Base* s = players.GetStateObj(0);
    ASSERT_NE(s, nullptr);
    auto* w = static_cast<CARSFX_PreColWoosh*>(s->GetSFXObject(14));
    ASSERT_NE(w, nullptr);
    // The object is fetched by its index and cast without a check, so its type name is confirmed
    // before use.
    ASSERT_STREQ(w->GetTypeName(), "CARSFX_PreColWoosh");
    w->SetDMixIOPtr(&mIO);
    s->Attach(&car);
    // The object has no getter for its stitch number, so the number is found by comparing pointers
    // with the loaded stitches. A result of -1 fits no expected value.
    const auto stitchNumber = [](const cStichWrapper* wrapper) {
        for (int i = 0; i < kltools::kSampleWooshStitches; ++i)
            if (cSTICH_PlayBack::GetStich(STICH_TYPE_WOOSH, i) == wrapper->GetStitch()) return i;
        return -1;
    };
    const struct {
        float mSpeed;
        // Kind 11 has its slow block at 27 and its fast one at 30, three stitches each.
        int mFirst;
    } speeds[] = {{31.0f, 27}, {40.0f, 30}};
    // The count carries on across both speeds. The expected stitches are 27, 28, 29, 27 and then
    // 31, 32, 30, 31.
    int n = 0; // the wooshes so far: all of them share one cycle
    for (const auto& sp : speeds)
        for (int i = 0; i < 4; ++i) {
            car.mVelocity = bVector3(sp.mSpeed, 0.0f, 0.0f);
            // The message carries the player's number and takes effect within Send, so the woosh
            // is active before any update.
            MAudioReflection(0, 0.0f, false).Send(Verude::kPortFrontBarrier);
            EXPECT_TRUE(w->IsActive()) << sp.mSpeed << " " << i;
            w->UpdateParams(0.016f);
            ASSERT_NE(w->GetStitch(), nullptr);
            EXPECT_EQ(stitchNumber(w->GetStitch()), sp.mFirst + n++ % 3) << sp.mSpeed << " " << i;
            EXPECT_EQ(mInputs[2], 32767);
            // This clears the barrier report. As no new one is sent, the following update has to
            // bail.
            w->ProcessUpdate();
            // Reported for one frame only: it bails at the next update.
            w->UpdateParams(0.016f);
            EXPECT_TRUE(w->IsBailing());
            EXPECT_FALSE(w->IsActive());
            // No new woosh within 0.4 s of the bail.
            float since = 0.0f;
            // Reports keep coming during the cooldown and must all be refused. The updates also
            // finish the fade and delete the old stitch, so the next round chooses a new one.
            while (since < 0.38f) {
                MAudioReflection(0, 0.0f, false).Send(Verude::kPortFrontBarrier);
                EXPECT_FALSE(w->IsActive()) << since;
                w->ProcessUpdate();
                w->UpdateParams(0.05f);
                since += 0.05f;
            }
            while (w->GetCooldown() > 0.0f) w->UpdateParams(0.05f);
            w->ProcessUpdate();
        }
    // Another player's barrier is not this car's; a hit on this car's body bails.
    MAudioReflection(1, 0.0f, false).Send(Verude::kPortFrontBarrier);
    // Player 1's report does not match this state's number, although the cooldown is over and a
    // matching one would start a woosh.
    EXPECT_FALSE(w->IsActive());
    MAudioReflection(0, 0.0f, false).Send(Verude::kPortFrontBarrier);
    ASSERT_TRUE(w->IsActive());
    // The hit is addressed by the car's world id. It bails at once, without waiting for an update.
    MAudioReflection(0x77, 0.0f, false).Send(Verude::kPortFrontBarrierHit);
    EXPECT_TRUE(w->IsBailing());
    s->Detach();
    players.ExitWorld();
}

} // namespace
