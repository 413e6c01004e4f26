// The car audio state as its packets refresh it, the part-level choice of
// the car's audio entry, and the lookup by handle or world id.
#include "audio/objects/car_customizations.h"
#include "audio/objects/car_sound_conn.h"
#include "audio/system/audiosystem_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SoundConn::Pkt_Car_Service;

// The packet `p` is shared by the whole test, so values set in one block carry into the next. The
// engine speed and load blocks use fresh cars because their results depend on what the state held
// before.
TEST(CarAudioState, EachPacketIsCopiedAsTheCarWillBeHeard) {
    UqX_CarState car;
    Pkt_Car_Service p(0.0f);
    const bVector3 still(0.0f, 0.0f, 0.0f);
    // Gear 2 then 3: the change shows for exactly one update.
    p.mGear = 2;
    // The first packet already counts as a change, since a new state does not start in gear 2.
    car.TakeService(p, still, 0.02f);
    EXPECT_EQ(car.mDriveline.mGear, 2);
    EXPECT_EQ(car.mDriveline.mGearChanged, 1);
    car.TakeService(p, still, 0.02f);
    EXPECT_EQ(car.mDriveline.mGearChanged, 0);
    p.mGear = 3;
    car.TakeService(p, still, 0.02f);
    EXPECT_EQ(car.mDriveline.mGearChanged, 1);
    car.TakeService(p, still, 0.02f);
    EXPECT_EQ(car.mDriveline.mGearChanged, 0);

    // Engine speed is averaged with the last: 1.0 after 0.0 is 0.5, then 0.75.
    UqX_CarState e;
    p.mRPMFraction = 1.0f;
    // Each update goes half of the remaining way: (0 + 1) / 2 = 0.5, then (0.5 + 1) / 2 = 0.75.
    e.TakeService(p, still, 0.02f);
    EXPECT_FLOAT_EQ(e.mEngine.mRPM, 0.5f);
    e.TakeService(p, still, 0.02f);
    EXPECT_FLOAT_EQ(e.mEngine.mRPM, 0.75f);

    // The load follows the torque ratio (clamped to 2) under throttle.
    const struct {
        float mTorque, mThrottle, mOld, mLoad;
    } loads[] = {{3.0f, 1.0f, 0.5f, 0.25f}, {3.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.5f, 0.75f}};
    // From an old load of 0.5, the 0.25 is halfway to 0 and the 0.75 halfway to 1. The middle row
    // has the same torque as the first but no throttle, and its load drops straight to 0 with no
    // averaging.
    for (const auto& c : loads) {
        UqX_CarState l;
        l.mLoadFactor = c.mOld;
        p.mTorqueRatio = c.mTorque;
        p.mThrottle = c.mThrottle;
        l.TakeService(p, still, 0.02f);
        EXPECT_FLOAT_EQ(l.mLoadFactor, c.mLoad) << c.mTorque << " " << c.mThrottle;
    }
    // Steering to a 16-bit angle, the body's slip angle negated.
    const struct {
        float mSteering;
        int mAngle;
    } steering[] = {{1.0f, 10430}, {-0.5f, -5215}, {0.0f, 0}};
    // A full turn is 65536 steps, so 1 radian is 65536 / 6.2832 = 10430.4, kept as 10430, and -0.5
    // gives -5215.2, kept as -5215.
    for (const auto& c : steering) {
        p.mSteering = c.mSteering;
        p.mSlipAngle = 0.25f;
        car.TakeService(p, still, 0.02f);
        EXPECT_EQ(car.mSteeringAngle, c.mAngle) << c.mSteering;
        EXPECT_FLOAT_EQ(car.mSlipAngle, -0.25f);
    }
}

TEST(CarAudioState, AWheelInTheAirKeepsItsLoadButNoSlipAndDamageRaisesItsEvent) {
    UqX_CarState car;
    Pkt_Car_Service p(0.0f);
    // Only the addresses matter: the state compares and keeps terrain pointers, and two separate
    // objects have different addresses although both hold 0.
    static const int kSurfaceA = 0, kSurfaceB = 0;
    for (unsigned w = 0; w < 4; ++w) {
        // Wheel 2 is the one in the air. Its slip inputs are as non-zero as the others', so a zero
        // in the result shows that the state cleared it.
        p.SetWheelTerrain(w, &kSurfaceA, w != 2);
        p.mSlip[w][0] = 0.3f;
        p.mSlip[w][1] = -0.2f;
        p.mSlipRatio[w] = 0.1f;
        p.mWheelSlipAngle[w] = 1.1416f;
        p.mToleratedSlipRatio[w] = 0.05f;
        // The load differs per wheel, 3000 to 3003, so a mix-up of wheel indices would show.
        p.mLoad[w] = 3000.0f + float(w);
        p.mCompression[w] = 0.04f;
    }
    car.TakeService(p, bVector3(0.0f, 0.0f, 0.0f), 0.02f);
    for (unsigned w = 0; w < 4; ++w) {
        const Sound::Wheel& wh = car.mWheels[w];
        const bool ground = w != 2;
        EXPECT_EQ(wh.mOnGround, ground ? 1 : 0);
        EXPECT_FLOAT_EQ(wh.mSlip, ground ? 0.3f : 0.0f) << w;
        EXPECT_FLOAT_EQ(wh.mSkid, ground ? -0.2f : 0.0f) << w;
        EXPECT_FLOAT_EQ(wh.mSlipRatio, ground ? 0.1f : 0.0f) << w;
        EXPECT_FLOAT_EQ(wh.mSlipAngle, ground ? 1.1416f : 0.0f) << w;
        // The tolerated ratio, the compression and the terrain are, like the load, expected on the
        // airborne wheel too; only the slip, the skid, the slip ratio and the slip angle are
        // cleared.
        EXPECT_FLOAT_EQ(wh.mToleratedSlipRatio, 0.05f) << w;
        EXPECT_FLOAT_EQ(wh.mLoad, 3000.0f + float(w)) << "load is copied in the air too";
        EXPECT_FLOAT_EQ(wh.mCompression, 0.04f);
        EXPECT_EQ(car.GetWheelTerrain(int(w)), &kSurfaceA);
    }
    // A new surface keeps the old one as the previous.
    p.SetWheelTerrain(0, &kSurfaceB, true);
    // The racer's damaged wheel (the one definition both sides share) raises the event once.
    p.mWheelFlags[1] = SoundConn::WHEEL_SOUND_DAMAGED;
    car.TakeService(p, bVector3(0.0f, 0.0f, 0.0f), 0.02f);
    EXPECT_EQ(car.GetWheelTerrain(0), &kSurfaceB);
    EXPECT_EQ(car.GetPrevWheelTerrain(0), &kSurfaceA);
    EXPECT_EQ(car.mWheels[1].mBecame1, 1);
    EXPECT_EQ(car.mWheels[1].mState, SoundConn::WHEEL_SOUND_DAMAGED);
    // The packet still carries the damaged flag, yet the event must fall back to 0: it marks the
    // update in which the wheel became damaged, not the damage itself.
    car.TakeService(p, bVector3(0.0f, 0.0f, 0.0f), 0.02f);
    EXPECT_EQ(car.mWheels[1].mBecame1, 0);
}

TEST(CarAudioState, MotionAndAFrameWithoutService) {
    UqX_CarState car;
    Pkt_Car_Service p(0.0f);
    // From rest to (3, 4, 0) in half a second: the speed is the root of 9 + 16, which is 5, and
    // the acceleration is 3 / 0.5 = 6 and 4 / 0.5 = 8.
    car.TakeService(p, bVector3(3.0f, 4.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(car.mSpeed, 5.0f);
    EXPECT_FLOAT_EQ(car.mAcceleration.x, 6.0f);
    EXPECT_FLOAT_EQ(car.mAcceleration.y, 8.0f);
    EXPECT_TRUE(car.mServiced);
    // A step of 0 keeps the last acceleration rather than dividing by it.
    car.TakeService(p, bVector3(3.0f, 4.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(car.mAcceleration.x, 6.0f);
    // The velocity has not changed, so dividing by the step would be 0 / 0, which is not a number
    // and would spread into whatever is computed from it.
    EXPECT_TRUE(std::isfinite(car.mAcceleration.y));
    // Nor does a step back in time turn a change of speed around.
    car.TakeService(p, bVector3(5.0f, 4.0f, 1.0f), -0.5f);
    EXPECT_FLOAT_EQ(car.mAcceleration.x, 6.0f);
    EXPECT_FLOAT_EQ(car.mAcceleration.y, 8.0f);
    EXPECT_FLOAT_EQ(car.mAcceleration.z, 0.0f);
    EXPECT_FLOAT_EQ(car.mVelocity.x, 5.0f) << "the velocity itself is still taken";
    // Slip and engine speed are made non-zero by hand, so that their zeros below come from the
    // reset and not from never having been set.
    car.mWheels[3].mSlip = 0.7f;
    car.mEngine.mRPM = 0.6f;
    car.TakeNoService();
    EXPECT_FALSE(car.mServiced);
    EXPECT_EQ(car.mSpeed, 0.0f);
    EXPECT_EQ(car.mVelocity.x, 0.0f);
    EXPECT_EQ(car.mPrevVelocity.y, 0.0f);
    EXPECT_EQ(car.mAcceleration.x, 0.0f);
    for (const Sound::Wheel& w : car.mWheels) {
        // A wheel's rest state is on the ground with no slip and no surface, not in the air.
        EXPECT_EQ(w.mOnGround, 1);
        EXPECT_EQ(w.mSlip, 0.0f);
        EXPECT_EQ(w.mSurface, nullptr);
    }
    EXPECT_EQ(car.mEngine.mRPM, 0.0f);
}

TEST(CarAudioState, OneLookupByHandleOrWorldIdOverAtMostSixListed) {
    UqX_CarState cars[7];
    for (int i = 0; i < 7; ++i) {
        // Handles run from 100 to 106 and world ids from 0x500 to 0x506, so handle 103 belongs to
        // cars[3] and id 0x504 to cars[4].
        cars[i].mSimHandle = UTL::KeyToHandle<HSIMABLE>(u32(100 + i));
        cars[i].mWorldID = u32(0x500 + i);
        // Register answers false for the seventh car. The list is shared by the whole program, so
        // this holds only if no earlier test left a state in it.
        EXPECT_EQ(cars[i].Register(), i < 6) << i;
    }
    EXPECT_EQ(UqX_CarState::GetNumListed(), 6);
    EXPECT_EQ(UqX_CarState::Find(UTL::KeyToHandle<HSIMABLE>(103u)), &cars[3]);
    EXPECT_EQ(UqX_CarState::Find(nullptr, 0x504), &cars[4]);
    EXPECT_EQ(UqX_CarState::Find(nullptr, 0x506), nullptr) << "the seventh is not listed";
    // World id 0 with no handle must find nothing, so 0 cannot serve as the id of a car that is to
    // be found.
    EXPECT_EQ(UqX_CarState::Find(nullptr, 0), nullptr);
    cars[1].Unregister();
    // cars[2] moves from place 2 to place 1: the list closes the gap, so an index kept across an
    // Unregister may name another car.
    EXPECT_EQ(UqX_CarState::GetListed(1), &cars[2]) << "registration order kept";
    EXPECT_EQ(UqX_CarState::Find(UTL::KeyToHandle<HSIMABLE>(101u)), nullptr);
}

TEST(CarAudioParts, APartsLevelChoosesItsAudioEntry) {
    const struct {
        int mLevel, mAudio, mPhysics, mEntry;
    } cases[] = {
        {0, 3, 3, -1}, // stock: the car's default caraudio
        {2, 3, 3, 2},  {5, 3, 3, 2}, // past the last entry: the last
        {1, 3, 3, 1},  {2, 3, 4, -1}, // audio and physics lists differ: level 0
        {-1, 3, 3, -1}, {3, 0, 0, -1},
    };
    // The last row returns before its level is looked at. In the row with level -1 the cap of 2
    // changes nothing, and the final test for a level below 1 catches it.
    for (const auto& c : cases)
        EXPECT_EQ(CarAudioParts::AudioEntryFor(c.mLevel, c.mAudio, c.mPhysics), c.mEntry)
            << c.mLevel << " " << c.mAudio << "/" << c.mPhysics;
}

TEST(CarSoundPackets, TheRecordsKeepTheConsolesSizes) {
    SoundConn::Pkt_Car_Open open(nullptr, 7, Sound::CONTEXT_AI, false, true, UTL::KeyToHandle<HSIMABLE>(9u));
    EXPECT_EQ(open.Size(), 24u);
    EXPECT_EQ(open.GetCar(), UTL::KeyToHandle<HSIMABLE>(9u));
    Pkt_Car_Service p(0.25f);
    // Both sizes are fixed figures, so adding, removing or widening a member of either packet
    // fails here.
    EXPECT_EQ(p.Size(), 356u);
    EXPECT_EQ(p.mGear, 1) << "neutral by default";
    EXPECT_EQ(p.mContext, Sound::CONTEXT_AI);
    EXPECT_FLOAT_EQ(p.mAudioRPMFraction, 0.25f);
}

} // namespace

#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <memory>

namespace {

// Gives each test the sample attribute pack, loaded afresh, so collections can be looked up by
// name.
class CarAudioAttributes : public AttribTest::Fixture {
protected:
    void SetUp() override {
        // The base fixture comes up before the pack is loaded and, in TearDown, goes down after
        // the pack is released, so the pack never outlives what the base set up.
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    static const Attrib::Collection* PVehicle(const char* name) {
        return Attrib::FindCollection(Attrib::Gen::kPVehicleClass, stringhash32(name));
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(CarAudioAttributes, TheSampleCarSoundsWithItsOwnCarAudioAndACarWithoutOneWithNone) {
    {
        UqX_CarState car;
        ASSERT_NE(PVehicle(kltools::kSampleCarName), nullptr);
        EXPECT_TRUE(UpdateCustomizations(car, PVehicle(kltools::kSampleCarName)));
        ASSERT_NE(car.mCarAudio, nullptr);
        // The sample caraudio collection has the same name as the car, so the car's hash is the
        // expected key here.
        EXPECT_EQ(car.mCarAudio->GetCollection(), stringhash32(kltools::kSampleCarName));
        EXPECT_EQ(car.mCarAudio->GetClass(), CarAudioKeys::kCarAudioClass);
        ASSERT_NE(car.mShiftPattern, nullptr);
        EXPECT_EQ(car.mShiftPattern->GetClass(), CarAudioKeys::kShiftPatternClass);
        ASSERT_NE(car.mEngineAudio, nullptr);
        EXPECT_EQ(car.mEngineAudio->GetClass(), CarAudioKeys::kEngineAudioClass);
        // The expected figures are read from the vehicle collection found directly by name, so
        // they check that the pvehicle collection passed in led to the right vehicle.
        const Attrib::Gen::vehicle v(stringhash32(kltools::kSampleCarName), 0);
        EXPECT_EQ(car.mTopGear, int(v.Num_GEAR_RATIO()) - 1);
        EXPECT_FLOAT_EQ(car.mRedlineRPM, v.GetLayout().RED_LINE);
        EXPECT_FLOAT_EQ(car.mMinRPM, v.GetLayout().IDLE_RPM);
        EXPECT_GT(car.mMaxTorque, 0.0f);
        // The sample car's nitrous (its vehicle's NOS) sounds from the default nitrous collection.
        ASSERT_NE(car.mNOSFX, nullptr);
        // The same class key as `kNosFXClass` in car_customizations.cpp, which is local to that
        // file; the two must change together.
        EXPECT_EQ(car.mNOSFX->GetClass(), 0x3DBAB0BBu);
        EXPECT_EQ(car.mNOSFX->GetCollection(), stringhash32("default"));
    }
    UqX_CarState traffic;
    // Neither this car's vehicle nor its parent gives a caraudio, so the function returns before
    // the shift pattern is read and both slots stay null.
    EXPECT_FALSE(UpdateCustomizations(traffic, PVehicle(kltools::kSampleTrafficCarName)));
    EXPECT_EQ(traffic.mCarAudio, nullptr);
    EXPECT_EQ(traffic.mShiftPattern, nullptr);
}

} // namespace

namespace {

// A vehicle whose own CARAUDIO names no collection falls back to its parent's.
TEST_F(CarAudioAttributes, AVehicleWithoutItsOwnCarAudioSoundsWithItsParents) {
    const Attrib::Collection* parent = Attrib::FindCollection(Attrib::Gen::kVehicleClass, stringhash32(kltools::kSampleCarName));
    ASSERT_NE(parent, nullptr);
    {
        Attrib::Instance child(parent);
        ASSERT_TRUE(child.Modify(child.GenerateUniqueKey("childcar"), 1));
        // The child gets a CARAUDIO of its own, which stands in front of the one it would
        // otherwise inherit from its parent.
        ASSERT_TRUE(child.Add(CarAudioKeys::kVehicleCarAudio, 1));
        Attrib::TAttrib<Attrib::RefSpec> own(child.Get(CarAudioKeys::kVehicleCarAudio));
        // The class is right but no collection has this name. The reference is therefore found
        // while its collection is null, which is the case that sends UpdateCustomizations to the
        // parent.
        ASSERT_TRUE(own.Set(0, Attrib::RefSpec(CarAudioKeys::kCarAudioClass, stringhash32("no_such_caraudio"))));
        ASSERT_EQ(Attrib::GetCollectionParent(child.GetConstCollection()), parent);
        UqX_CarState car;
        EXPECT_TRUE(UpdateCustomizations(car, child.GetConstCollection()));
        ASSERT_NE(car.mCarAudio, nullptr);
        EXPECT_EQ(car.mCarAudio->GetCollection(), stringhash32(kltools::kSampleCarName)) << "the parent's caraudio";
        ASSERT_NE(car.mShiftPattern, nullptr);
        EXPECT_EQ(car.mShiftPattern->GetClass(), CarAudioKeys::kShiftPatternClass);
        child.Unmodify();
    }
    // Run after the block, when the child instance and the car have been destroyed and no longer
    // hold on to the temporary collection.
    Attrib::Database::CollectGarbage();
}

} // namespace

#include "audio/system/uqx_sound.h"
#include "sim/events/sound_events.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/sim/sim_test_support.h"

namespace {

// Each connection made posts the commit event; it commits only once the
// game audio exists, and then every connection made so far, not just the
// one that posted it. A car whose sound data is spooled needs no event.
TEST(CarSoundEvents, TheCommitEventCommitsEveryConnectionOnlyWithTheGameAudio) {
    SimTest::StartEvents();
    InstallCarSoundConn();
    // The global pointer is swapped during the test and has to be put back for whatever runs next.
    UqXSound* const saved = g_pUqXSound;
    g_pUqXSound = nullptr;
    // The connection data holds a bare pointer to its packet, so the packets are kept here. Each
    // is allocated on its own, so a growing vector does not move them.
    std::vector<std::unique_ptr<SoundConn::Pkt_Car_Open>> opens;
    std::vector<Sim::Connection*> conns;
    const auto open = [&](u32 world, bool spooled) {
        opens.push_back(std::make_unique<SoundConn::Pkt_Car_Open>(nullptr, world, Sound::CONTEXT_PLAYER, spooled, false,
                                                                   UTL::KeyToHandle<HSIMABLE>(world)));
        conns.push_back(CarSoundConn::Construct(Sim::ConnectionData{nullptr, opens.back().get(), UCrc32()}));
        return conns.back();
    };
    // One number per connection in the order they were opened: 1 once it is committed, 0 before.
    const auto committed = [&] {
        std::vector<int> out;
        for (Sim::Connection* c : conns) out.push_back(c->DoStatusCheck());
        return out;
    };
    ASSERT_NE(open(0x501, false), nullptr);
    ASSERT_NE(open(0x502, false), nullptr);
    ASSERT_NE(open(0x503, true), nullptr);
    EXPECT_EQ(committed(), (std::vector<int>{0, 0, 1})) << "the spooled car is committed at once; the others wait";

    // This uses up the events of the first two cars: the commit call finds no audio object and
    // does nothing. Those cars now depend on an event posted by a later one.
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(committed(), (std::vector<int>{0, 0, 1})) << "without the game audio the events commit nothing";

    UqXSound sound;
    g_pUqXSound = &sound;
    ASSERT_NE(open(0x504, false), nullptr);
    EXPECT_EQ(committed(), (std::vector<int>{0, 0, 1, 0})) << "the event waits for the queue";
    // The fourth car's event goes through the audio object to SoundConn::CommitAssets, which walks
    // the whole registry and so also commits the two cars whose own events are spent.
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(committed(), (std::vector<int>{1, 1, 1, 1})) << "one event commits every connection";

    // Put back before the connections close, because their destructor uses this pointer to let go
    // of the car. `sound` is a local, so the global must not point to it after the test.
    g_pUqXSound = saved;
    // Close makes a connection delete itself, so the pointers in `conns` must not be used after
    // this loop.
    for (Sim::Connection* c : conns) c->Close();
    EXPECT_EQ(CarSoundConn::GetNumConnections(), 0);
    // No event posted here may stay queued and reach a later test.
    EventSys::ClearQueues(-1);
}

} // namespace

namespace {

// The nitrous start's event reaches the listed car audio state with the car's
// world id; a world id no listed state has changes nothing.
TEST(CarSoundEvents, ANitrousStartSetsTheByteOfTheCarsAudioStateOnly) {
    // Installing again is harmless: the factory prototype is a static made on the first call, and
    // the hooks are simply assigned the same functions.
    InstallCarSoundConn();
    ASSERT_NE(Sim::gSoundEventCalls.mSetCarNOSTriggered, nullptr);
    UqX_CarState cars[2];
    for (int i = 0; i < 2; ++i) {
        cars[i].mWorldID = u32(0x600 + i);
        ASSERT_TRUE(cars[i].Register());
    }
    Sim::gSoundEventCalls.mSetCarNOSTriggered(0x601);
    // No listed state has this id, so the lookup gives null and the hook writes nothing.
    Sim::gSoundEventCalls.mSetCarNOSTriggered(0x6FF);
    EXPECT_EQ(cars[0].mEngine.mNOSTriggered, 0);
    EXPECT_EQ(cars[1].mEngine.mNOSTriggered, 1);
    // The states are locals and the list keeps pointers to them, so they are taken off before they
    // go out of scope.
    for (UqX_CarState& c : cars) c.Unregister();
}

} // namespace
