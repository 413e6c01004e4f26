// Cinematic scenes: handles, the play-status table and clock, properties, the
// flag girl; characters on the ground, in cars and left out; animated cars
// placed, given velocity and handed back.
#include "anim/anim_scene.h"
#include "sim/iface/nis_event_calls.h"

#include "anim/anim_player.h"
#include "anim/anim_scene_test_support.h"
#include "anim/nis_activity.h"
#include "anim/vehicle_test_support.h"
#include "data/dal_manager.h"
#include "sim/iface/anim_calls.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/render_calls.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace AnimSceneFormat;

// Runs cinematic scenes against the real pools and global call tables. A test loads skeletons and
// banks through mLib, describes a scene with Desc, builds it with Make or through CAnimPlayer,
// steps the clock, then reads back entities, car bodies, seats or recorded quads. CharacterEffects
// builds on this fixture and swaps the renderer's calls for recorders. Tests share globals such as
// gAnimWorldHeight, the driver and render tables, gCarAnimationStates, sSeats and sRender, so what
// one test installs has to be cleared before the next. A scene has to go before the data it was
// built from.
class Scenes : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        mLib.SetUp();
        AnimDirectory::Clear();
        // The ground slopes while its normal stays vertical, so an entity's height tells at which
        // point the ground was asked for: render x = 2 gives 12, x = 5 gives 15.
        gAnimWorldHeight = [](const float p[3], float& h, float n[3]) {
            h = 10.0f + p[2]; // sim z is render x
            n[0] = 0, n[1] = 1, n[2] = 0;
            return true;
        };
    }
    // A scene held by a test's unique_ptr is already gone here, since the test body's locals die
    // before TearDown. The controllers are counted after the library is torn down, so one that is
    // still held then fails the test that left it behind.
    void TearDown() override {
        gAnimWorldHeight = nullptr;
        // The seat and box lambdas read statics of this file; emptying the table keeps them from
        // answering in a later test.
        Sim::gAnimatedDriverCalls = {};
        mLib.TearDown();
        EXPECT_EQ(CountAnimCtrls(), 0);
        SimTest::SimFixture::TearDown();
    }
    // The caller owns the scene. A failed Init is reported but the scene is still returned. Used
    // as Make(data)->CountEntities(), the scene lives only to the end of that statement.
    std::unique_ptr<CAnimScene> Make(CAnimSceneData* data) {
        auto s = std::make_unique<CAnimScene>(data, 0);
        EXPECT_TRUE(s->Init());
        return s;
    }
    // Starts the simulation and registers the scene's name before the factory makes the activity,
    // which is then read back from the INIS singleton. The result is null if none was made, so
    // callers assert on it before use.
    NISActivity* Activity(int type = NIS::kIntro) {
        StartSim();
        AnimDirectory::AddScene("Scene");
        Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
        auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
        // Only kHUB is acted on: any other type leaves the activity as the factory made it,
        // without a Load.
        if (nis && type == NIS::kHUB) nis->Load(type, "Scene", 0, false);
        return nis;
    }
    AnimSceneTest::LibraryFixture mLib;
};

// Lengths are in frames at 30 a second: 30 gives 1.0 s, 15 gives 0.5 s. The name matches the one
// Activity registers and the one whose hash is looked up when the player makes a scene by name.
kltools::AnimSceneDesc Desc(int frames = 30) {
    kltools::AnimSceneDesc d;
    d.mName = "Scene";
    d.mPrefix = "T";
    d.mLengthFrames = frames;
    return d;
}

TEST_F(Scenes, HandlesWrapAndThePlayStatusTable) {
    // The counter is shared by all scenes, so it is set by hand to just below its limit. The next
    // handle is 65535 and the one after it wraps to 1, skipping 0.
    CAnimScene::HandleCounter() = 65534;
    EXPECT_EQ(CAnimScene::GenerateHandle(), 65535);
    EXPECT_EQ(CAnimScene::GenerateHandle(), 1);

    CAnimSceneData* data = mLib.Scene(Desc(30));
    ASSERT_NE(data, nullptr);
    auto s = Make(data);
    EXPECT_TRUE(s->IsBound()) << "Init binds";
    EXPECT_FLOAT_EQ(s->GetTimeTotalLength(), 1.0f);
    // The scene is bound but has not been played. Both calls have to leave it as it is, in
    // particular Stop must not unbind it.
    s->Stop();
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->IsPaused()) << "pausing a stopped scene changes nothing";
    EXPECT_TRUE(s->IsBound()) << "stopping a stopped scene changes nothing";

    // Playing, 0.25 s forward, paused and resumed: the clock has to carry on from 0.25 and not
    // restart.
    s->Play();
    s->UpdateTime(0.25f);
    s->Pause();
    EXPECT_TRUE(s->IsPaused());
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->GetTimeElapsed(), 0.25f) << "unpausing keeps the time";

    // Exactly at the length is not finished; one frame on is.
    s->SetTime(1.0f);
    // The comparison with the length is strict: 1.0 against a length of 1.0 is still running, and
    // 31/30 is over.
    EXPECT_FALSE(s->IsFinished());
    s->UpdateTime(1.0f / 30);
    EXPECT_TRUE(s->IsFinished());

    // Stopping a scene that was playing does what the earlier Stop did not: it unbinds, gives up
    // the camera and sets the clock back to 0.
    s->Stop();
    EXPECT_FALSE(s->IsBound());
    EXPECT_FALSE(s->IsControllingCamera());
    EXPECT_EQ(s->GetTimeElapsed(), 0.0f);

    // Properties: an update of a present one answers true, an addition false.
    EXPECT_FALSE(s->IsPropertyEnabled(kAnimPropertyReleaseCarsAtEnd));
    EXPECT_FALSE(s->SetPropertyEnabled(kAnimPropertyReleaseCarsAtEnd, true));
    EXPECT_TRUE(s->SetPropertyEnabled(kAnimPropertyReleaseCarsAtEnd, false));
    // The entry is still there, holding false. Reading it gives the same answer as reading a
    // property that was not added, so IsPropertyEnabled alone can't tell the two apart.
    EXPECT_FALSE(s->IsPropertyEnabled(kAnimPropertyReleaseCarsAtEnd));
}

TEST_F(Scenes, NoSceneFinishesWhileAHubCinematicRuns) {
    ASSERT_NE(Activity(NIS::kHUB), nullptr);
    // Activity can return an activity whose Load did not take. Without this check the expectations
    // below could fail for a reason that has nothing to do with the scene.
    ASSERT_EQ(INIS::Get()->GetType(), NIS::kHUB);
    auto s = Make(mLib.Scene(Desc(30)));
    s->Play();
    // 5 s is far past the 1 s length, so the clock alone would end an ordinary scene here.
    s->SetTime(5.0f);
    EXPECT_FALSE(s->IsFinished());
    // The camera is the second way a scene can end, and it works regardless of the clock. The hub
    // has to hold back both.
    s->HandleCameraFinished();
    EXPECT_FALSE(s->IsFinished());
    EXPECT_FALSE(s->IsCameraFixingElevation());
}

TEST_F(Scenes, CharactersOnTheGroundInGroupsAndLeftOut) {
    mLib.Skeleton("FGirl1Askl", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"Walk", 0}}), 2);
    kltools::AnimSceneDesc d = Desc();
    d.mKind = kNoCars;
    // Sets only the x translation. With the scene turned by 0x4000 that offset is also the world
    // x, and so it sets the ground height under the character.
    auto at = [](kltools::AnimSceneDesc& desc, const char* name, const char* skeleton, int placement, float x) {
        AnimCharacterRecord r = kltools::CharacterRecord(name, skeleton, "Walk", placement);
        r.mLocalMatrix[12] = x;
        desc.mEntities.push_back(kltools::RecordBytes(r));
    };
    // Expected heights above the scene node, which stands at 10: a fixed character ignores the
    // ground and stays at 0 although x is 5. GroupA and GroupB share group 3 and both take the
    // height under the first, 1. Group 0 shares nothing, so Alone gets its own 5. Group 77 is
    // outside the table and is handled like 0, which gives 7.
    at(d, "Fixed", "FGirl1Askl", kPlacementFixed, 5.0f);
    at(d, "GroupA", "FGirl1Askl", 3, 1.0f);
    at(d, "GroupB", "FGirl1Askl", 3, 5.0f);
    at(d, "Alone", "FGirl1Askl", 0, 5.0f);
    at(d, "OutOfTable", "FGirl1Askl", 77, 7.0f);
    at(d, "NoSkeleton", "NotLoadedSkel", 0, 5.0f);
    AnimCharacterRecord noAnim = kltools::CharacterRecord("NoAnim", "FGirl1Askl", "NotInABank", 0);
    d.mEntities.push_back(kltools::RecordBytes(noAnim));
    d.mEntities.push_back(kltools::RecordBytes(AnimFaceRecord{kFace, 1, 2}));
    d.mEntities.push_back(kltools::RecordBytes(kltools::PropRecord("Cone", "ConeModel")));
    // The scene faces its own axes (a quarter turn from heading 0) on the ground at 10 under the origin.
    CAnimLocator::SetAnimOriginPosition(bVector3(0, 0, 0), 0x4000);
    auto s = Make(mLib.Scene(d));
    // The origin is a global, so it is put back as soon as the scene has been built with it. The
    // heights below still reflect the quarter turn, so the scene no longer depends on the global
    // by then.
    CAnimLocator::SetAnimOriginPosition(bVector3(0, 0, 0), 0);
    // Nine records go in and three are dropped. The entities that remain close up in record order,
    // so the five characters are 0 to 4 and the prop is 5.
    ASSERT_EQ(s->CountEntities(), 6) << "no skeleton, no animation and a face make no entity";
    ASSERT_FLOAT_EQ(s->mSceneNode->mLocalMatrix.v3.z, 10.0f);

    s->Play();
    s->UpdateTime(1.0f / 30);
    struct Expect {
        const char* name;
        float height;
    } expects[] = {{"Fixed", 0.0f}, {"GroupA", 1.0f}, {"GroupB", 1.0f}, {"Alone", 5.0f}, {"OutOfTable", 7.0f}}; // above the scene node
    // Stops before entity 5: that one is a prop, and the cast to a character would be wrong for
    // it.
    for (int i = 0; i < 5; ++i) {
        auto* c = static_cast<CBasicCharacterAnimEntity*>(s->Entity(i));
        EXPECT_EQ(c->GetInstanceNameHash(), bStringHash(expects[i].name));
        EXPECT_FLOAT_EQ(c->GetSpaceNode()->mLocalMatrix.v3.z, expects[i].height) << expects[i].name;
        // The renderer skins the character's model with the node's pose: every bone matrix, counted.
        const CAnimCtrl* body = c->GetAnimCtrl();
        ASSERT_NE(body, nullptr) << expects[i].name;
        // The addresses are compared, not the contents: the node points into the controller's own
        // matrices and holds no copy. The controller must therefore outlive any use of the node's
        // pose.
        EXPECT_EQ(c->GetSpaceNode()->mPose, reinterpret_cast<const bMatrix4*>(body->mPart.mMatrices)) << expects[i].name;
        EXPECT_EQ(c->GetSpaceNode()->mPoseCount, body->mPart.mBoneCount) << expects[i].name;
        EXPECT_GT(c->GetSpaceNode()->mPoseCount, 1) << expects[i].name;
    }
    EXPECT_EQ(static_cast<CBasicCharacterAnimEntity*>(s->Entity(4))->mPlacement, 77) << "kept, but placed as group 0";
    EXPECT_EQ(s->Entity(5)->GetTypeID(), int(kProp));
    EXPECT_FLOAT_EQ(s->Entity(5)->GetSpaceNode()->GetWorldMatrix()->v3.z, 10.0f) << "props go onto the terrain";
}

// The cinematic's event reaches a character through a table entry that takes the scene and a model
// name. Its answer says whether an entity by that name was found, and only then is the model
// switched.
TEST_F(Scenes, ACinematicsEventHidesACharacterByItsModelName) {
    mLib.Skeleton("GenMaleSkel01", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"Stand", 0}}), 1);
    kltools::AnimSceneDesc d = Desc();
    d.mEntities.push_back(kltools::RecordBytes(kltools::CharacterRecord("Marshal", "GenMaleSkel01", "Stand", 0)));
    auto s = Make(mLib.Scene(d));
    ASSERT_EQ(s->CountEntities(), 1);
    auto* marshal = static_cast<CBasicCharacterAnimEntity*>(s->Entity(0));
    EXPECT_EQ(s->GetAnimEntityWithModelName("Marshal"), marshal);
    EXPECT_EQ(s->GetAnimEntityWithModelName("Nobody"), nullptr);
    // The entry is called straight after this, so an empty one has to stop the test here.
    ASSERT_NE(Sim::gNISEventCalls.mSetCharacterVisible, nullptr);
    EXPECT_FALSE(Sim::gNISEventCalls.mSetCharacterVisible(s.get(), "Nobody", false));
    EXPECT_TRUE(marshal->mModelEnabled) << "a name no entity carries changes nothing";
    EXPECT_TRUE(Sim::gNISEventCalls.mSetCharacterVisible(s.get(), "Marshal", false));
    EXPECT_FALSE(marshal->mModelEnabled);
}

// A car's seats as the car renderer keeps them.
struct Seats {
    IAnimatedDriver* mDriver = nullptr;
    IAnimatedDriver* mPassenger = nullptr;
};
// At file scope because the lambdas installed below capture nothing and can reach only statics.
Seats sSeats;

// The same two skeletons are tried in both orders. The seat has to follow from the skeleton and
// not from the record's position: with the passenger's skeleton first, the second record drives.
TEST_F(Scenes, SeatedCharactersTheFirstNonPassengerDrives) {
    NISActivity* nis = Activity();
    ASSERT_NE(nis, nullptr);
    AnimTest::FakeCar car;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), &car, false));
    Sim::gAnimatedDriverCalls.mRenderConnState = [](IVehicle*) { return 2; };
    Sim::gAnimatedDriverCalls.mGetAnimatedDriver = [](IVehicle*) { return sSeats.mDriver; };
    Sim::gAnimatedDriverCalls.mGetAnimatedPassenger = [](IVehicle*) { return sSeats.mPassenger; };
    // Both seats are replaced in one call. Whoever changes a single seat has to pass the other
    // one's present value along, which the two getters supply.
    Sim::gAnimatedDriverCalls.mSetAnimatedDriver = [](IVehicle*, IAnimatedDriver* d, IAnimatedDriver* p) { sSeats = {d, p}; };
    mLib.Skeleton("FGirl1Bskl", 0); // a passenger's skeleton
    mLib.Skeleton("GenMaleSkel01", 1);
    mLib.Bank(AnimSceneTest::RampBank({{"Sit", 0}}), 2);

    struct Case {
        const char* first;
        const char* second;
        int driver; // which of the two
    } cases[] = {{"GenMaleSkel01", "FGirl1Bskl", 0}, {"FGirl1Bskl", "GenMaleSkel01", 1}};
    for (const Case& c : cases) {
        // Empties the seats so that a character left over from the previous case can't be taken
        // for this one's.
        sSeats = {};
        kltools::AnimSceneDesc d = Desc();
        d.mKind = kFromActivity1;
        d.mEntities.push_back(kltools::RecordBytes(kltools::CharacterRecord("One", c.first, "Sit", -1)));
        d.mEntities.push_back(kltools::RecordBytes(kltools::CharacterRecord("Two", c.second, "Sit", -1)));
        auto s = Make(mLib.Scene(d));
        ASSERT_EQ(s->CountEntities(), 2);
        // Called directly, as this test does not play the scene; the seats are read right after
        // it.
        CBasicCharacterAnimEntity::LinkCharacterParts(s->mEntities, s->CountEntities());
        auto* one = static_cast<CBasicCharacterAnimEntity*>(s->Entity(0));
        auto* two = static_cast<CBasicCharacterAnimEntity*>(s->Entity(1));
        EXPECT_EQ(sSeats.mDriver, c.driver == 0 ? one : two) << c.first;
        EXPECT_EQ(sSeats.mPassenger, c.driver == 0 ? two : one) << c.first;
        EXPECT_FALSE(one->mModelEnabled) << "the car renderer draws seated characters";

        // The car's matrix moves the character with it.
        bMatrix4 carMatrix;
        bIdentity(&carMatrix);
        carMatrix.v3 = bVector4(3, 4, 5, 1);
        // The car stands at (3, 4, 5), so the node's x of 3 comes from the car's matrix alone: the
        // record adds no offset of its own.
        one->SetCarMatrix(carMatrix);
        EXPECT_FLOAT_EQ(one->GetSpaceNode()->mLocalMatrix.v3.x, 3.0f);
        // The scene is destroyed first, because its entities have to withdraw from the seats and
        // it still refers to the data that is unloaded below.
        s.reset();
        EXPECT_EQ(sSeats.mDriver, nullptr) << "both withdrew";
        EXPECT_EQ(sSeats.mPassenger, nullptr);
        // Each case builds data under the same scene name, so this case's is unloaded before the
        // next is made. The chunk has to be unloaded while its storage still exists; pop_back
        // drops the entry afterwards.
        UnloaderAnimSceneData(mLib.mScenes.back()->Chunk());
        mLib.mScenes.pop_back();
    }
}

TEST_F(Scenes, BreakingTheFlagGirlLoopNeedsItSetFirst) {
    mLib.Skeleton("FGirl1Askl", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"Wave", 0}}), 2);
    kltools::AnimSceneDesc d = Desc(60);
    d.mKind = kNoCars;
    AnimCharacterRecord girl = kltools::CharacterRecord("Girl", "FGirl1Askl", "Wave", kPlacementFixed);
    girl.mAltAnim = girl.mAnims[0];
    d.mEntities.push_back(kltools::RecordBytes(girl));
    // Three clips of 20 frames, which together fill the scene's 60. The hash ties each of them to
    // the girl's record by its name.
    d.mClips = {{0, 0, 20, bStringHash("Girl")}, {20, 20, 20, bStringHash("Girl")}, {40, 40, 20, bStringHash("Girl")}};
    CAnimSceneData* data = mLib.Scene(d);
    // The player keeps the scene and the test holds only a handle. The pointer found through it is
    // valid until the player stops the scene.
    const int handle = CAnimPlayer::CreateAnimScene(data, 0);
    CAnimScene* s = CAnimPlayer::FindAnimScene(handle);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->FlagGirlExists());
    auto* g = static_cast<CBasicCharacterAnimEntity*>(s->Entity(0));
    EXPECT_EQ(g->mRole, CBasicCharacterAnimEntity::kFlagGirl);
    // The loop calls take no scene as an argument; they act on the global one, so it has to be set
    // before them.
    CAnimPlayer::SetGlobalAnim(s);
    CAnimPlayer::BreakFlagGirlLoop();
    EXPECT_EQ(g->mManager->mActiveClip, 0) << "no loop was set: nothing happens";
    // Setting the loop moves from clip 0 to clip 1 and repeats it. Breaking it moves on to clip 2
    // and ends the repeating. Break has no effect unless the loop was set, as the step above shows
    // with the clip still at 0.
    CAnimPlayer::SetFlagGirlLoop();
    EXPECT_TRUE(g->mManager->mLoopClip);
    EXPECT_EQ(g->mManager->mActiveClip, 1);
    CAnimPlayer::BreakFlagGirlLoop();
    EXPECT_FALSE(g->mManager->mLoopClip);
    EXPECT_EQ(g->mManager->mActiveClip, 2);
    EXPECT_FALSE(CAnimPlayer::IsFlagGirlLooping());

    // A camera that finishes first leaves the time alone but finishes the scene.
    s->Play();
    s->HandleCameraFinished();
    EXPECT_TRUE(s->IsFinished());
    EXPECT_EQ(s->GetTimeElapsed(), 0.0f);
    // No scene has this handle, so the answer is false and the live one stays.
    EXPECT_FALSE(CAnimPlayer::Stop(handle + 1, true));
    EXPECT_EQ(CAnimPlayer::CountLiveScenes(), 1);
    // Stopping destroys the scene and also clears the global pointer if it named that scene. The
    // pointers s and g must not be used from here on.
    EXPECT_TRUE(CAnimPlayer::Stop(handle, true));
    EXPECT_EQ(CAnimPlayer::CountLiveScenes(), 0);
    EXPECT_EQ(CAnimPlayer::GetGlobalAnim(), nullptr);
}

// A car with a body that keeps what the scene sets.
class Body : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    void SetLinearVelocity(const UMath::Vector3& v) override { mVelocity = v; }
    // A constant direction: the car's heading does not follow its placements, so only position and
    // velocity can be checked on this body.
    void GetForwardVector(UMath::Vector3& f) const override { f = {0, 0, 1}; }
    UMath::Vector3 mPosition{0, 0, 0}, mVelocity{0, 0, 0};
};
// Counts the calls that the scene makes when it sets a car down or lets it go. SetVehicleOnGround
// leaves mBody where it is, so a changed position can only have come through SetPosition.
class Car : public AnimTest::FakeCar {
public:
    Car() : mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    void Deactivate() override { ++mDeactivations; }
    bool SetVehicleOnGround(const UMath::Vector3&, const UMath::Vector3&, bool) override {
        ++mSetDown;
        return true;
    }
    Body mBody;
    int mDeactivations = 0, mSetDown = 0;
};

// Follows two cars from binding to release. They are named car1 and car3 with no car2, so the
// activity counts two cars while car3 belongs to the third slot.
TEST_F(Scenes, AnimatedCarsArePlacedGivenVelocityAndHandedBack) {
    NISActivity* nis = Activity();
    ASSERT_NE(nis, nullptr);
    Car car1, car3;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), &car1, false));
    ASSERT_TRUE(nis->AddCar(stringhash32("car3"), &car3, false));
    ASSERT_EQ(nis->GetGameCarCount(), 2);
    mLib.Skeleton("ROOT", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"TZPM_Car1_t", AnimSceneTest::kBone1X}, {"TZPM_Car3_t", AnimSceneTest::kBone1X}}), 2);
    kltools::AnimSceneDesc d = Desc(60);
    d.mKind = kFromActivityNoProbe;
    d.mAnimatesCars = true;
    auto s = Make(mLib.Scene(d));
    ASSERT_TRUE(s->mHasAnimatedCars);
    ASSERT_TRUE(s->IsPropertyEnabled(kAnimPropertyAnimatesCars));
    CarAnimationState& slot = gCarAnimationStates[0];
    ASSERT_NE(slot.mMain, nullptr);
    EXPECT_EQ(slot.mSteering, nullptr) << "no steering clip";

    s->Play();
    // Remembered so that later checks can tell an ordinary step, which leaves the count alone,
    // from a jump back in time, which raises it. Play may place a car more than once, hence at
    // least 1 and no exact number.
    const int setDown = car1.mSetDown;
    EXPECT_GE(setDown, 1) << "the first placement sets the car down";
    // The first placement has no earlier position to measure a movement from, so it gives no
    // velocity.
    EXPECT_EQ(car1.mBody.mVelocity.x, 0.0f);
    EXPECT_EQ(car1.mBody.mVelocity.z, 0.0f);
    const UMath::Vector3 before = car1.mBody.mPosition;
    s->UpdateTime(1.0f / 30);
    const UMath::Vector3 after = car1.mBody.mPosition;
    EXPECT_EQ(car1.mSetDown, setDown);
    EXPECT_NE(after.z, before.z) << "the clip moves the car";
    // Velocity is the distance moved in this step times 30.003. The factor matters: for a move of
    // 0.1 it gives 3.0003, and a plain 30 would fall outside the tolerance of EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(car1.mBody.mVelocity.z, (after.z - before.z) * 30.003f);

    // A step of 0.0005 s gives no velocity.
    s->AnimatedCars_Update(0.0005f);
    EXPECT_EQ(car1.mBody.mVelocity.z, 0.0f);

    // Back in time: the controllers replay from 0 and the next placement sets the car down.
    s->UpdateTime(1.0f);
    const float late = slot.mMain->mCurrentTime;
    s->SetTime(0.5f);
    EXPECT_LT(slot.mMain->mCurrentTime, late);
    // 0.5 s is 15 frames at 30 a second, and the controller's own time comes to half of that, 7.5.
    // Replaying from 0 has to land there whatever time it had reached before.
    EXPECT_NEAR(slot.mMain->mCurrentTime, 0.5f * 30 * 0.5f, 1e-3f);
    EXPECT_GT(car1.mSetDown, setDown);

    // Handing back: the slot beyond the game's car count goes away with the scene.
    s->Stop();
    EXPECT_FALSE(car1.mAnimating);
    EXPECT_FALSE(car3.mAnimating);
    // With a count of two cars, the first slot lies within it and car1 stays active. The third
    // slot lies beyond it, so car3 is deactivated, exactly once.
    EXPECT_EQ(car1.mDeactivations, 0);
    EXPECT_EQ(car3.mDeactivations, 1);
    EXPECT_FALSE(s->IsPropertyEnabled(kAnimPropertyAnimatesCars));
    s.reset();
    // The slots are global. One still filled after its scene has gone would be found by the next
    // scene.
    for (const CarAnimationState& st : gCarAnimationStates) EXPECT_EQ(st.mMain, nullptr);
}

// A car on the spline chassis: the scene hands it each placement as a target.
class SplineCar : public Car {
public:
    // The owner passed here is what ties the control to the car: the test registers only the car,
    // and the scene has to find the control through it.
    SplineCar() : mControl(this) {}
    struct Control : INISCarControl {
        explicit Control(UCOM::Object* owner) : INISCarControl(owner) {}
        float GetBurnout() const override { return 0.0f; }
        void SetBurnout(float) override {}
        void SetBrakeLock(bool, bool) override {}
        void SetConstraintAngle(float) override {}
        void SetSteering(float, float) override {}
        // Keeps the target's translation, the reset flag and the step of each call. The car itself
        // is not moved, so a body that changes position could only have been moved by the scene.
        bool SetNISPosition(const UMath::Matrix4& target, bool reset, float dT) override {
            mTargets.push_back({{target.v3.x, target.v3.y, target.v3.z}, reset, dT});
            return true;
        }
        void RestoreState() override {}
        void FullAnimationControl(int) override {}
        bool IsUnderFullAnimationControl() const override { return false; }
        void SetAnimPitch(float, float) override {}
        void SetAnimRoll(float, float) override {}
        void SetAnimShake(float, float, float, float) override {}
        float GetAnimPitch() const override { return 0.0f; }
        float GetAnimRoll() const override { return 0.0f; }
        float GetAnimShake() const override { return 0.0f; }
        struct Target {
            UMath::Vector3 mAt;
            bool mReset;
            float mStep;
        };
        // In the order of the calls: front is the first placement, back the latest.
        std::vector<Target> mTargets;
    } mControl;
};

TEST_F(Scenes, ACarOnTheSplineChassisIsHandedItsPlacementsAsTargets) {
    NISActivity* nis = Activity();
    ASSERT_NE(nis, nullptr);
    SplineCar car;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), &car, false));
    mLib.Skeleton("ROOT", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"TZPM_Car1_t", AnimSceneTest::kBone1X}}), 2);
    kltools::AnimSceneDesc d = Desc(60);
    d.mKind = kFromActivityNoProbe;
    d.mAnimatesCars = true;
    auto s = Make(mLib.Scene(d));
    s->Play();
    // front() below needs at least one element.
    ASSERT_FALSE(car.mControl.mTargets.empty());
    EXPECT_TRUE(car.mControl.mTargets.front().mReset) << "the first placement sets the car down";
    // The reset belongs to the first placement only; later ones have to continue from the car's
    // present state.
    for (size_t i = 1; i < car.mControl.mTargets.size(); ++i) EXPECT_FALSE(car.mControl.mTargets[i].mReset) << i;
    // The number of targets before the step. One step has to add exactly one, and the element at
    // first - 1 is the last target from before it.
    const size_t first = car.mControl.mTargets.size();
    s->UpdateTime(1.0f / 30);
    ASSERT_EQ(car.mControl.mTargets.size(), first + 1);
    // Refers to an element of the vector. Another placement could reallocate it, so every use of t
    // comes before Stop.
    const auto& t = car.mControl.mTargets.back();
    EXPECT_FALSE(t.mReset);
    EXPECT_FLOAT_EQ(t.mStep, 1.0f / 30);
    EXPECT_NE(t.mAt.z, car.mControl.mTargets[first - 1].mAt.z) << "the clip moves the target";
    // The chassis moves the car itself: the scene leaves the body alone.
    EXPECT_EQ(car.mSetDown, 0);
    EXPECT_EQ(car.mBody.mPosition.z, 0.0f);
    EXPECT_EQ(car.mBody.mVelocity.z, 0.0f);
    s->Stop();
    EXPECT_FALSE(car.mAnimating);
}

} // namespace

namespace {

// The 65th controller and the 91st node are refused by their pools: the entity that needed one is left out.
TEST_F(Scenes, AFullControllerOrNodePoolLeavesTheEntityOut) {
    mLib.Skeleton("FGirl1Askl", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"Walk", 0}}), 2);
    kltools::AnimSceneDesc d = Desc();
    d.mEntities.push_back(kltools::RecordBytes(kltools::CharacterRecord("Walker", "FGirl1Askl", "Walk", kPlacementFixed)));
    CAnimSceneData* data = mLib.Scene(d);

    // Takes controllers until Create returns null, so the pool is full whatever its size. The
    // count equals kAnimCtrlSlots only if no controller was in use at the start.
    std::vector<CAnimCtrl*> held;
    while (CAnimCtrl* c = CAnimCtrl::Create()) held.push_back(c);
    EXPECT_EQ(held.size(), size_t(kAnimCtrlSlots));
    // Make also expects Init to succeed: a full pool costs the scene its entity, not the scene
    // itself.
    EXPECT_EQ(Make(data)->CountEntities(), 0);
    // Released before the second half, so that the nodes are the only thing lacking there.
    for (CAnimCtrl* c : held) delete c;

    // Leaves a single slot. With 90 slots, 89 are filled here, the scene's own node takes the 90th
    // and the character's node would be the 91st.
    std::vector<SpaceNode*> nodes;
    while (CountSpaceNodes() < kSpaceNodeSlots - 1) nodes.push_back(CreateSpaceNode(nullptr)); // the scene's node is the last
    EXPECT_EQ(Make(data)->CountEntities(), 0);
    for (SpaceNode* n : nodes) DeleteSpaceNode(n);
    // Deleted nodes keep their slots until they are serviced. Without this call the next scene
    // would still meet a full pool.
    ServiceSpaceNodes();
    // The same data now gives its entity, which shows that the pools and not the record were the
    // reason before.
    EXPECT_EQ(Make(data)->CountEntities(), 1);
    ServiceSpaceNodes(); // deletion is deferred
    EXPECT_EQ(CountSpaceNodes(), 0);
}

} // namespace

namespace {

// The player advances its global scene each frame, and drops it in an online
// event or once the flag girl's clips and the scene's time have both run out.
TEST_F(Scenes, TheGlobalSceneAdvancesUntilOnlineOrOverAndIsThenDropped) {
    mLib.Skeleton("FGirl1Askl", 0);
    mLib.Bank(AnimSceneTest::RampBank({{"Wave", 0}}), 2);
    // 15 frames are 0.5 s, longer than the girl's single clip of 10. The scene has to last until
    // the later of the two is over.
    kltools::AnimSceneDesc d = Desc(15);
    AnimCharacterRecord girl = kltools::CharacterRecord("Girl", "FGirl1Askl", "Wave", kPlacementFixed);
    girl.mAltAnim = girl.mAnims[0];
    d.mEntities.push_back(kltools::RecordBytes(girl));
    d.mClips = {{0, 0, 10, bStringHash("Girl")}};
    CAnimSceneData* data = mLib.Scene(d);

    for (bool online : {false, true}) {
        // Dropping a scene leaves its data registered, so the second pass finds the same data
        // again.
        ASSERT_EQ(CAnimSceneData::FindAnimSceneData(bStringHash("Scene")), data);
        const int made = CAnimPlayer::CreateAndPlayAnim(bStringHash("Scene"), 0);
        CAnimScene* s = CAnimPlayer::FindAnimScene(made);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->IsPlaying());
        CAnimPlayer::SetGlobalAnim(s);
        // Served after the scene has been made and set, so it is the next update that meets the
        // online event and drops the scene. UnserveAll below takes the value back out for the
        // tests that follow.
        if (online) { ASSERT_TRUE(gTheDALManager.ServeInt(3036, 1)); }
        CAnimPlayer::UpdateTime(0.1f);
        if (online) {
            EXPECT_EQ(CAnimPlayer::GetGlobalAnim(), nullptr) << "dropped on the first frame";
            EXPECT_EQ(CAnimPlayer::FindAnimScene(made), nullptr);
            gTheDALManager.UnserveAll();
            continue;
        }
        EXPECT_FLOAT_EQ(s->GetTimeElapsed(), 0.1f);
        int frames = 0;
        // The limit turns a scene that is not dropped into a failed check after 100 frames instead
        // of an endless loop.
        while (CAnimPlayer::GetGlobalAnim() && frames < 100) {
            CAnimPlayer::UpdateTime(0.1f);
            ++frames;
        }
        EXPECT_EQ(CAnimPlayer::GetGlobalAnim(), nullptr);
        // The update before the loop already took 0.1 s. Four more reach 0.5, which still counts
        // as running, so the earliest drop is at the fifth, at 0.6 s.
        EXPECT_GE(frames, 5) << "not before the scene's half second is over";
        // The scene itself has been destroyed, not just taken off the global pointer, so s is no
        // longer valid here.
        EXPECT_EQ(CAnimPlayer::CountLiveScenes(), 0);
    }
}

} // namespace

namespace {

// The flag girl's bone 30 inside a racer's box (within 0.1 m) ends the global scene.
TEST_F(Scenes, ARacerTouchingTheFlagGirlEndsTheGlobalScene) {
    // Indices 0 to 30, so that bone 30 exists. Each bone hangs from the one before it, a single
    // chain down from the root.
    std::vector<kltools::SkeletonBoneDesc> bones(31);
    for (int b = 1; b < 31; ++b) bones[size_t(b)].mParent = b - 1;
    mLib.Skeleton("FGirl1Askl", 0, bones);
    mLib.Bank(AnimSceneTest::RampBank({{"Wave", 0}}), 2);
    // 300 frames are 10 s. The two short updates below can't run the scene out, so only the car
    // can end it.
    kltools::AnimSceneDesc d = Desc(300);
    AnimCharacterRecord girl = kltools::CharacterRecord("Girl", "FGirl1Askl", "Wave", kPlacementFixed);
    girl.mAltAnim = girl.mAnims[0];
    d.mEntities.push_back(kltools::RecordBytes(girl));
    mLib.Scene(d);
    const int made = CAnimPlayer::CreateAndPlayAnim(bStringHash("Scene"), 0);
    CAnimScene* s = CAnimPlayer::FindAnimScene(made);
    ASSERT_NE(s, nullptr);
    CAnimPlayer::SetGlobalAnim(s);
    bVector3 bone;
    ASSERT_TRUE(static_cast<CBasicCharacterAnimEntity*>(s->Entity(0))->FindWorldBonePosition(30, &bone));

    AnimTest::FakeCar car;
    // The car is not part of any cinematic here; being on the racers' list is what brings it into
    // the check.
    car.IVehicle::AddToList(VEHICLE_RACERS);
    // Static because the lambda captures nothing; changing it moves the car between updates.
    static bVector3 sCarAt;
    Sim::gAnimatedDriverCalls.mGetCarRenderBox = [](IVehicle*, bVector3& at, bVector3& lo, bVector3& hi) {
        at = sCarAt;
        lo = bVector3(-2, -1, 0);
        hi = bVector3(2, 1, 1.5f);
        return true;
    };
    // The box reaches 2 to each side in x, so a car at bone.x + 2.05 has its near face at bone.x +
    // 0.05. In y the bone lies at the box's middle and in z at its bottom, so the distance along x
    // alone decides.
    sCarAt = bVector3(bone.x + 2.05f, bone.y, bone.z); // 0.05 m beyond the box's edge: inside the tolerance
    sCarAt.x += 0.1f;                                  // now 0.15 m: outside
    CAnimPlayer::UpdateTime(1.0f / 30);
    EXPECT_EQ(CAnimPlayer::GetGlobalAnim(), s) << "a car 0.15 m away";
    sCarAt.x -= 0.1f;
    CAnimPlayer::UpdateTime(1.0f / 30);
    EXPECT_EQ(CAnimPlayer::GetGlobalAnim(), nullptr) << "a car within 0.1 m";
    EXPECT_EQ(CAnimPlayer::FindAnimScene(made), nullptr);
}

} // namespace

namespace {

// What the renderer was asked for: world models made and shown, the effect quads.
struct RenderLog {
    // Holds its own copy of the corners, since the array handed to the renderer need only last for
    // the call.
    struct Quad {
        TextureInfo* mTexture;
        float mCorners[4][3];
        u32 mColour;
    };
    // One entry for each model call, in order. Tests compare the whole list, so an extra, lacking
    // or misplaced call fails.
    std::vector<std::string> mCalls;
    std::vector<Quad> mQuads;
    SpaceNode* mNode = nullptr;
    u32 mHashes[4] = {};
};
RenderLog sRender;
// Stand-ins for the renderer's objects: only their addresses are compared.
alignas(16) u8 sModel[16], sShadowTexture[16], sFloodTexture[16];
WorldModel* const kModel = reinterpret_cast<WorldModel*>(sModel);
TextureInfo* const kShadow = reinterpret_cast<TextureInfo*>(sShadowTexture);
TextureInfo* const kFlood = reinterpret_cast<TextureInfo*>(sFloodTexture);

// Puts recorders in place of the renderer's calls, so that models and effect quads can be checked
// without drawing. FlagGirl builds the usual scene, and the two missing flags make a texture
// lookup fail.
class CharacterEffects : public Scenes {
protected:
    void SetUp() override {
        Scenes::SetUp();
        sRender = {};
        Sim::RenderCalls& r = Sim::gRenderCalls;
        // The table is saved before the first entry is replaced, because TearDown writes this copy
        // back.
        mSaved = r;
        r.mCreateNodeWorldModel = [](SpaceNode* node, const u32* hashes, u32 flags) {
            sRender.mCalls.push_back("create " + std::to_string(flags));
            sRender.mNode = node;
            std::memcpy(sRender.mHashes, hashes, sizeof sRender.mHashes);
            return kModel;
        };
        r.mSetWorldModelEnabled = [](WorldModel* w, bool on) { sRender.mCalls.push_back(w == kModel && on ? "show" : "hide"); };
        r.mDeleteWorldModel = [](WorldModel* w) {
            // The model goes while the node it holds is still the character's.
            sRender.mCalls.push_back(w == kModel && sRender.mNode && sRender.mNode->GetParent() ? "delete" : "delete late");
        };
        // The flags are read at lookup time, so a test has to set them before it makes its scene.
        // Any other texture name gives null.
        r.mGetTexture = [](u32 hash) -> TextureInfo* {
            if (hash == bStringHash("CHARACTERSHADOW")) return sShadowMissing ? nullptr : kShadow;
            if (hash == bStringHash("FLOODLIGHTSPOT")) return sFloodMissing ? nullptr : kFlood;
            return nullptr;
        };
        r.mRenderWorldQuad = [](void*, TextureInfo* t, const float (*c)[3], u32 colour) {
            RenderLog::Quad q{t, {}, colour};
            std::memcpy(q.mCorners, c, sizeof q.mCorners);
            sRender.mQuads.push_back(q);
        };
        r.mGetFloodLight = [](float& size, u32& colour) { size = 2.0f, colour = 0x50506090u; };
        // Statics outlast the fixture object, so each test has to clear what an earlier one set.
        sShadowMissing = sFloodMissing = false;
    }
    void TearDown() override {
        Sim::gRenderCalls = mSaved;
        // A plain global that a test may have switched off; drawing starts switched on in the next
        // one.
        RenderCharacterShadows = 1;
        Scenes::TearDown();
    }
    // A flag girl standing at (2, 3) in a scene of its own; her feet (bones 4
    // and 8) as given, her clip moving only bone 2.
    CAnimScene* FlagGirl(const char* skeleton, const float (&left)[3], const float (&right)[3]) {
        // Nine bones, so that 4 and 8 exist. All hang directly from the root, so the movement of
        // bone 2 does not reach the feet and they keep the offsets given.
        std::vector<kltools::SkeletonBoneDesc> bones(9);
        for (size_t b = 1; b < bones.size(); ++b) bones[b].mParent = 0;
        std::memcpy(bones[4].mTranslation, left, sizeof left);
        std::memcpy(bones[8].mTranslation, right, sizeof right);
        mLib.Skeleton(skeleton, 0, bones);
        mLib.Bank(AnimSceneTest::RampBank({{"Wave", 24 + UqGL4Anim::kSQTTranslation}}), 2);
        kltools::AnimSceneDesc d = Desc(60);
        d.mKind = kNoCars;
        AnimCharacterRecord girl = kltools::CharacterRecord("Girl", skeleton, "Wave", 0);
        girl.mAltAnim = girl.mAnims[0];
        girl.mModelHashes[1] = 0x1234;
        // Only x and y are set; the height comes from the ground. At x = 2 that is 12.
        girl.mLocalMatrix[12] = 2.0f, girl.mLocalMatrix[13] = 3.0f;
        d.mEntities.push_back(kltools::RecordBytes(girl));
        // The scene faces its own axes (a quarter turn from heading 0): bone offsets are world offsets.
        CAnimLocator::SetAnimOriginPosition(bVector3(0, 0, 0), 0x4000);
        const int handle = CAnimPlayer::CreateAndPlayAnim(mLib.Scene(d)->mHeader->mSceneHash, 0);
        CAnimLocator::SetAnimOriginPosition(bVector3(0, 0, 0), 0);
        CAnimScene* s = CAnimPlayer::FindAnimScene(handle);
        // One step brings the pose and the node up to date before a test draws. The pointer
        // returned is borrowed from the player and is null if no scene was made.
        if (s) s->UpdateTime(1.0f / 30);
        return s;
    }
    static bool sShadowMissing, sFloodMissing;
    Sim::RenderCalls mSaved;
};
bool CharacterEffects::sShadowMissing = false, CharacterEffects::sFloodMissing = false;

// Checks the corners in the order they were drawn, as world x and y, with one height for all four.
// The same rectangle started from another corner would fail.
void ExpectQuad(const RenderLog::Quad& q, const float (&expect)[4][2], float height, const char* what) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(q.mCorners[c][0], expect[c][0], 1e-4f) << what << " corner " << c;
        EXPECT_NEAR(q.mCorners[c][1], expect[c][1], 1e-4f) << what << " corner " << c;
        EXPECT_NEAR(q.mCorners[c][2], height, 1e-4f) << what << " corner " << c;
    }
}

// The renderer draws the scenes' effects through the entry animation installs
// (the simulation fixtures empty the tables while they run).
TEST(SceneEffects, TheRenderersEntryDrawsTheLiveScenesEffects) {
    EXPECT_EQ(Sim::gAnimCalls.mRenderSceneEffects, &RenderAnimSceneEffects);
}

TEST_F(CharacterEffects, ACharacterOwnsTheWorldModelItsRecordNames) {
    CAnimScene* s = FlagGirl("FGirl1Askl", {0, 0.12f, 0}, {0, -0.12f, 0});
    ASSERT_NE(s, nullptr);
    auto* girl = static_cast<CBasicCharacterAnimEntity*>(s->Entity(0));
    EXPECT_EQ(girl->GetWorldModel(), kModel);
    EXPECT_EQ(sRender.mNode, girl->GetSpaceNode()) << "placed by the character's node";
    EXPECT_EQ(sRender.mHashes[0], bStringHash("Girl"));
    EXPECT_EQ(sRender.mHashes[1], 0x1234u);
    // Hidden by the cinematic's event and shown again; gone with the scene, before its node.
    ASSERT_NE(Sim::gNISEventCalls.mSetCharacterVisible, nullptr);
    EXPECT_TRUE(Sim::gNISEventCalls.mSetCharacterVisible(s, "Girl", false));
    EXPECT_TRUE(Sim::gNISEventCalls.mSetCharacterVisible(s, "Girl", true));
    // The id is read before the call destroys the scene; s and girl are not to be used after it.
    CAnimPlayer::Stop(s->mID, true);
    EXPECT_EQ(sRender.mCalls, (std::vector<std::string>{"create 0", "hide", "show", "delete"}));
    EXPECT_EQ(CharacterShadowTexture, nullptr) << "the scene forgets the effect textures";
}

TEST_F(CharacterEffects, APropOwnsTheWorldModelItsRecordNames) {
    kltools::AnimSceneDesc d = Desc();
    d.mKind = kNoCars;
    d.mEntities.push_back(kltools::RecordBytes(kltools::PropRecord("Cone", "ConeModel")));
    auto s = Make(mLib.Scene(d));
    ASSERT_EQ(s->CountEntities(), 1);
    EXPECT_EQ(s->Entity(0)->GetWorldModel(), kModel);
    EXPECT_EQ(sRender.mNode, s->Entity(0)->GetSpaceNode());
    EXPECT_EQ(sRender.mHashes[0], bStringHash("ConeModel"));
    // Asked of the scene itself: Make does not register it with the player, so a pass over the
    // player's live scenes would not reach it.
    s->RenderEffects(nullptr, 0);
    EXPECT_TRUE(sRender.mQuads.empty()) << "props cast no shadow";
    s.reset();
    EXPECT_EQ(sRender.mCalls, (std::vector<std::string>{"create 0", "delete"}));
}

TEST_F(CharacterEffects, TheShadowLiesBetweenTheShadowBonesJustAboveTheGround) {
    // Corners are relative to the character. With the feet across, the left one at y = 0.12 puts
    // the far edge at 0.12 + 0.25 = 0.37. With both at x = 0.1 there is no direction between them
    // and x is used, so the ends fall at 0.35 and -0.15.
    struct Case {
        const char* what;
        float left[3], right[3];
        float corners[4][2]; // about the character's place
    } cases[] = {
        // d = (0, 1) from the right foot to the left, n = (-1, 0): 0.25 beyond each foot, 0.35 to each side.
        {"feet across", {0, 0.12f, 0}, {0, -0.12f, 0}, {{0.35f, 0.37f}, {-0.35f, 0.37f}, {-0.35f, -0.37f}, {0.35f, -0.37f}}},
        // A stride along x, 0.6 long: d = (1, 0), n = (0, 1).
        {"feet along", {0.3f, 0, 0}, {-0.3f, 0, 0}, {{0.55f, -0.35f}, {0.55f, 0.35f}, {-0.55f, 0.35f}, {-0.55f, -0.35f}}},
        // Coinciding bones: along the x axis.
        {"feet together", {0.1f, 0, 0}, {0.1f, 0, 0}, {{0.35f, -0.35f}, {0.35f, 0.35f}, {-0.15f, 0.35f}, {-0.15f, -0.35f}}},
    };
    for (const Case& c : cases) {
        sRender.mQuads.clear();
        CAnimScene* s = FlagGirl("FGirl1Askl", c.left, c.right);
        ASSERT_NE(s, nullptr) << c.what;
        const bMatrix4* at = s->Entity(0)->GetSpaceNode()->GetWorldMatrix();
        EXPECT_NEAR(at->v3.x, 2.0f, 1e-4f) << "where the record places her";
        EXPECT_NEAR(at->v3.z, 12.0f, 1e-4f) << "on the ground under her (the fixture's lies at 10 + x)";
        RenderAnimSceneEffects(nullptr, 0);
        ASSERT_EQ(sRender.mQuads.size(), 1u) << c.what;
        const RenderLog::Quad& q = sRender.mQuads[0];
        EXPECT_EQ(q.mTexture, kShadow) << c.what;
        EXPECT_EQ(q.mColour, 0x80808080u) << c.what;
        float expect[4][2];
        // The offsets can be added without a rotation because FlagGirl turns the scene so that its
        // axes match the world's.
        for (int k = 0; k < 4; ++k) expect[k][0] = at->v3.x + c.corners[k][0], expect[k][1] = at->v3.y + c.corners[k][1];
        ExpectQuad(q, expect, at->v3.z + 0.01f, c.what);
        // The scene goes before the library that holds its data. The library is then started
        // afresh, as the next case loads a skeleton, bank and scene under the same names.
        CAnimPlayer::Clear();
        mLib.TearDown();
        mLib.SetUp();
    }
}

TEST_F(CharacterEffects, NoShadowWithoutItsTextureSwitchRoleOrInOtherPasses) {
    // The first row is the one that draws. Every other row differs from it in a single value, so a
    // missing quad can be put down to that value.
    struct Case {
        const char* what;
        const char* skeleton;
        int flags;
        int switchOn;
        bool shadowMissing;
        size_t quads;
    } cases[] = {
        {"a flag girl in the world pass", "FGirl1Askl", 0, 1, false, 1},
        {"another pass", "FGirl1Askl", 0x20, 1, false, 0},
        {"shadows switched off", "FGirl1Askl", 0, 0, false, 0},
        {"no shadow texture", "FGirl1Askl", 0, 1, true, 0},
        {"a flag man casts none", "FlagMSkel01", 0, 1, false, 0},
        {"a character of no role", "sample_driver", 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        sRender.mQuads.clear();
        // Set ahead of FlagGirl, since it decides what the texture lookup answers.
        sShadowMissing = c.shadowMissing;
        RenderCharacterShadows = c.switchOn;
        CAnimScene* s = FlagGirl(c.skeleton, {0, 0.12f, 0}, {0, -0.12f, 0});
        ASSERT_NE(s, nullptr) << c.what;
        RenderAnimSceneEffects(nullptr, c.flags);
        EXPECT_EQ(sRender.mQuads.size(), c.quads) << c.what;
        CAnimPlayer::Clear();
        mLib.TearDown();
        mLib.SetUp();
    }
}

TEST_F(CharacterEffects, TheFloodLightsPoolTakesItsSizeAndColourFromTheCinematic) {
    CAnimScene* s = FlagGirl("FGirl1Askl", {0, 0.12f, 0}, {0, -0.12f, 0});
    ASSERT_NE(s, nullptr);
    auto* c = static_cast<CBasicCharacterAnimEntity*>(s->Entity(0));
    // Set after the scene was built, so the character keeps a flag girl's skeleton and pose and
    // only the choice of effect changes.
    c->mRole = CBasicCharacterAnimEntity::kFloodLight; // no skeleton selects it
    const bMatrix4* at = c->GetSpaceNode()->GetWorldMatrix();
    RenderAnimSceneEffects(nullptr, 0);
    ASSERT_EQ(sRender.mQuads.size(), 1u);
    EXPECT_EQ(sRender.mQuads[0].mTexture, kFlood);
    EXPECT_EQ(sRender.mQuads[0].mColour, 0x50506090u);
    // Its row of the bone map is bones 0 and 0: along x, 0.5 x 2 beyond the root, 0.7 x 2 to each side.
    const float x = at->v3.x, y = at->v3.y;
    const float expect[4][2] = {{x + 1.0f, y - 1.4f}, {x + 1.0f, y + 1.4f}, {x - 1.0f, y + 1.4f}, {x - 1.0f, y - 1.4f}};
    ExpectQuad(sRender.mQuads[0], expect, at->v3.z + 0.01f, "flood light");

    sRender.mQuads.clear();
    // Clears the pointer kept since the lookup, so drawing has to test it each time. The shadow
    // texture is still there, which shows that the role does not fall back on it.
    FloodLightTexture = nullptr;
    RenderAnimSceneEffects(nullptr, 0);
    EXPECT_TRUE(sRender.mQuads.empty()) << "no pool without its texture (and no shadow in its place)";
}

} // namespace
