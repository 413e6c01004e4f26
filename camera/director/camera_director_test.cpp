// The camera director's choice of action by name (requests, successors,
// declining constructs, the sound notice, the end of a camera track), the
// roll-over camera and its timers, and the driving action's impacts and
// camera moments, on test actions and a test player.
#include "camera/director/camera_actions.h"
#include "camera/director/camera_director.h"
#include "camera/ice/ice_test_support.h"

#include "audio/game_audio.h"
#include "gameplay/race/race_over_event.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "camera/camera_mover.h"
#include "camera/ice_manager.h"
#include "camera/movers/debug_camera_movers.h"
#include "camera/movers/driving_camera_mover.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "render/engine/view.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_object.h"
#include "sim/sim/sim_test_support.h"
#include "sim/iface/camera_calls.h"
#include "render/engine/render_hooks.h"
#include "tools/attrib/sample_vaults.h"
#include "save/player_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using CameraAI::Action;
using CameraAI::Director;

// The log and the switches below sit at namespace scope because a construct function is a plain
// function that can't reach the fixture. Directing::SetUp resets them all. Entry i here belongs to
// entry i of gBuiltAsMoment as long as both are cleared together; the RaceOver test clears and
// reads this one alone.
std::vector<std::string> gBuilt; // the test actions built, by name
std::vector<bool> gBuiltAsMoment; // whether the director asked for a camera moment, for each
// Tested before anything is logged, so a declined construct leaves no entry in gBuilt.
bool gDecline = false;           // every test construct declines
// Read at every GetNext call, so a change takes effect on the action already running. Null means
// no successor. The pointer is kept, not the text, so it must name a string that outlives the
// test.
const char* gNext = nullptr;     // the successor every test action names
// Read when an action is built; turning it on later gives a running action no mover.
bool gWithMover = false;         // test actions put a mover on view 1

// The name is a template argument, so each name gets its own type and its own Construct, with the
// one signature the factory takes. A pointer can be such an argument only if it points to an
// object with static storage, which is why the names are constant arrays and not literals.
template <const char* kName>
class TestAction : public Action {
public:
    // The moment flag has to be read here: once the change is complete the director has cleared
    // it, and a test that looked afterwards would see false for every build.
    static Action* Construct(Director* director) {
        if (gDecline) return nullptr;
        gBuilt.push_back(kName);
        gBuiltAsMoment.push_back(director->IsMoment());
        TestAction* action = new TestAction();
        // The mover goes on view 1 whatever view the director has, so tests that turn this on use
        // a director of that view.
        if (gWithMover) action->mMover = std::make_unique<CameraMover>(EVIEW_PLAYER1, CM_STILL);
        return action;
    }
    void Update(float) override { ++mUpdates; }
    Attrib::StringKey GetName() const override { return Attrib::StringKey(kName); }
    Attrib::StringKey GetNext() const override { return gNext ? Attrib::StringKey(gNext) : Attrib::StringKey(); }
    CameraMover* GetMover() override { return mMover.get(); }
    // Lets a test tell building an action from running it: after SetAction alone it is still 0.
    int mUpdates = 0;
    std::unique_ptr<CameraMover> mMover;
};

// Differs from every name in the director's header, so the director doesn't pick it by itself and
// it runs on request alone.
constexpr char kOther[] = "CDActionTestOther";
using Prototype = CameraAI::ActionFactory::Prototype;

// Made after the real ones, the test prototypes stand in front of those of the same names.
struct TestPrototypes {
    // Four names are covered. The race-start, front-end, showcase and debug names are not, so a
    // test that asks for one of those gets the game's own action, with its own conditions for
    // declining.
    Prototype mDrive{UCrc32(CameraAI::kActionDrive), &TestAction<CameraAI::kActionDrive>::Construct};
    Prototype mTrack{UCrc32(CameraAI::kActionTrackCar), &TestAction<CameraAI::kActionTrackCar>::Construct};
    Prototype mIce{UCrc32(CameraAI::kActionIce), &TestAction<CameraAI::kActionIce>::Construct};
    Prototype mOther{UCrc32(kOther), &TestAction<kOther>::Construct};
};

// Each entry holds the hash of the new action's name and the view it was told for.
std::vector<std::pair<u32, int>> gSound; // SetNewSndCamAction calls

// Swaps the action prototypes and the sound call for test ones and counts the end-of-track
// messages. The fixture owns mDirector through a raw pointer: a test that deletes it early must
// set it to null, and a test that never calls Make leaves it null, which delete accepts.
class Directing : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        mPrototypes = std::make_unique<TestPrototypes>();
        gBuilt.clear();
        gBuiltAsMoment.clear();
        gSound.clear();
        gDecline = false;
        gNext = nullptr;
        gWithMover = false;
        // The call table is global, so the old entry is kept and put back in TearDown. Its
        // replacement captures nothing, as it has to convert to a plain function pointer, and so
        // it writes to the global gSound.
        mSavedSound = Sim::gAudioCalls.mSetNewSndCamAction;
        Sim::gAudioCalls.mSetNewSndCamAction = [](u32 action, int view) { gSound.emplace_back(action, view); };
        // The tests flush the event queue before they read sFinished, as the message is counted
        // when it is delivered and not when the director sends it.
        mFinished = Verude::Handler::Create(&OnFinished, Verude::kPortGameplay, 0);
        sFinished = 0;
    }
    void TearDown() override {
        // The director goes first, since it owns an action that came from the test prototypes and
        // may hold a mover on the view; the handler, the sound call and the prototypes are still
        // in place while it is torn down.
        delete mDirector;
        // The playing flag lives in the global manager. A test that stops halfway would otherwise
        // leave it set, and the next director would start with the camera-track action.
        TheICEManager.SetGenericCameraPlaying(false);
        Verude::Handler::Destroy(mFinished);
        Sim::gAudioCalls.mSetNewSndCamAction = mSavedSound;
        mPrototypes.reset();
        MessageSystemTest::TearDown();
    }
    static void OnFinished(const MICECameraFinished&) { ++sFinished; }
    // Overwrites mDirector without deleting the old one, so call it once in a test.
    Director* Make() { return mDirector = new Director(EVIEW_PLAYER1); }
    // Gives the empty string when no action runs. The parameter is for directors the fixture
    // didn't make, such as the one CameraAI::Update creates.
    std::string Current(const Director* d = nullptr) const {
        if (!d) d = mDirector;
        return d->GetAction() ? d->GetAction()->GetName().GetString() : "";
    }

    std::unique_ptr<TestPrototypes> mPrototypes;
    Director* mDirector = nullptr;
    void (*mSavedSound)(u32, int) = nullptr;
    Verude::HHANDLER mFinished = nullptr;
    static inline int sFinished = 0;
};

// Two updates and a request by the same name must leave a single entry in gBuilt: the name is
// compared before the factory is asked.
TEST_F(Directing, TheFirstUpdateBuildsTheDrivingActionAndARepeatedNameBuildsNothing) {
    Director* d = Make();
    EXPECT_EQ(d->GetAction(), nullptr);
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    d->Update(0.1f);
    d->SetAction(Attrib::StringKey(CameraAI::kActionDrive));
    EXPECT_EQ(gBuilt, std::vector<std::string>{CameraAI::kActionDrive});
    // Each change told the game audio once, with the view.
    ASSERT_EQ(gSound.size(), 1u);
    EXPECT_EQ(gSound[0].first, stringhash32(CameraAI::kActionDrive));
    EXPECT_EQ(gSound[0].second, int(EVIEW_PLAYER1));
    d->SetAction(Attrib::StringKey(kOther));
    EXPECT_EQ(Current(), kOther);
    EXPECT_EQ(gSound.size(), 2u);
    // SetAction builds the new action at once but doesn't run it; the first Update comes with the
    // director's next frame.
    EXPECT_EQ(static_cast<TestAction<kOther>*>(d->GetAction())->mUpdates, 0);
}

// Two rules that override a request. With kOther running and gNext naming the drive, a request for
// the track camera ends in the drive. The drive then names itself as successor, so the following
// request for kOther comes down to the name already running and builds nothing.
TEST_F(Directing, ASuccessorOverridesEveryRequestAndADecliningConstructKeepsTheOldAction) {
    Director* d = Make();
    d->SetAction(Attrib::StringKey(kOther));
    gNext = CameraAI::kActionDrive;
    d->SetAction(Attrib::StringKey(CameraAI::kActionTrackCar));
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    d->SetAction(Attrib::StringKey(kOther)); // the running action still names the drive
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    gNext = nullptr;

    // Three ways to get no action: a construct that declines, a name no prototype has and the
    // empty key. Pointers are compared instead of names, because a drive action that was thrown
    // away and built again would have the same name.
    gDecline = true;
    const Action* before = d->GetAction();
    for (const char* name : {kOther, "CDActionNobodyRegistered", ""}) {
        d->SetAction(Attrib::StringKey(name));
        EXPECT_EQ(d->GetAction(), before) << name;
    }
    // A declined request is asked again at each selection.
    gDecline = false;
    // Puts kOther in charge so that the track camera is a real change. That request is declined
    // but stays the desired action, and the Update below builds it without another SetAction.
    d->SetAction(Attrib::StringKey(kOther));
    gDecline = true;
    d->SetAction(Attrib::StringKey(CameraAI::kActionTrackCar));
    gDecline = false;
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionTrackCar);
}

// The director sends the message when it sees the track has ended, which is before it knows
// whether a successor can be built. Without its sent flag each of the five declined updates would
// send another one.
TEST_F(Directing, TheEndOfACameraTrackTellsGameplayOnceWhileTheSuccessorDeclines) {
    Director* d = Make();
    d->Update(0.1f);
    TheICEManager.SetGenericCameraPlaying(true);
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionIce);
    EXPECT_EQ(d->GetRollTimer(), 0.0f);
    TheICEManager.SetGenericCameraPlaying(false);
    gDecline = true;
    // Every one of these updates asks for the drive, is declined and keeps the finished track
    // action.
    for (int i = 0; i < 5; ++i) d->Update(0.1f);
    EventSys::Flush(0);
    EXPECT_EQ(sFinished, 1);
    EXPECT_EQ(Current(), CameraAI::kActionIce);
    // The successor now gets built. The count must stay at 1, as the message for this take went
    // out while the constructs were still declining.
    gDecline = false;
    d->Update(0.1f);
    EventSys::Flush(0);
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    EXPECT_EQ(sFinished, 1);
    // A second take ends with a second notice.
    TheICEManager.SetGenericCameraPlaying(true);
    // Starting a new track action arms the message again, so the second take brings the count to
    // 2.
    d->Update(0.1f);
    TheICEManager.SetGenericCameraPlaying(false);
    d->Update(0.1f);
    EventSys::Flush(0);
    EXPECT_EQ(sFinished, 2);
}

TEST_F(Directing, WithoutAMoverFlipCameraKeepsBothFactors) {
    // Both start at 0, a value FlipCamera never gives, so finding 1 proves that it wrote them even
    // though view 2 has no mover.
    float x = 0.0f, y = 0.0f;
    CameraAI::FlipCamera(EVIEW_PLAYER2, x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
}

// A mover of view 1 with a point of view.
class PovMover : public CameraMover {
public:
    // The point of view is a public member so that a test can change it on a mover already
    // attached to the view.
    explicit PovMover(int pov) : CameraMover(EVIEW_PLAYER1, CM_DRIVE_CUBIC), mPov(pov) {}
    int GetPOVType() const override { return mPov; }
    int mPov;
};

// A body at the origin, level: an avoidable car, or the player's.
class Body : public UCOM::Object, public SimTest::RigidBodyStub {
public:
    // Each body reports the identity matrix, so the car's own axes are the world's and a corner's
    // offset from a car at the origin can be used directly as a world position.
    explicit Body(const UMath::Vector3& at = UMath::Vector3{0.0f, 0.0f, 0.0f})
        : UCOM::Object(1), SimTest::RigidBodyStub(this), mPosition(at) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetMatrix4(UMath::Matrix4& out) const override { out = UMath::Matrix4::kIdentity; }
    UMath::Vector3 mPosition;
};

unsigned gWallClock = 0; // ticks of 1/4000 s

// Walks through five slots of 6 s, each sampled at its start and 0.1 s before its end. The
// expected order is front left, front right, rear left, rear right and front left again; x is -1
// on the right and y is -1 at the rear. For i = 1 and s = 5.9 the clock reads 11.9 * 4000 = 47600
// ticks, still in the second slot.
TEST_F(Directing, ThePauseCameraTakesTheNextClearCornerEvery6Seconds) {
    Camera camera;
    Camera* const saved = View::sViews[EVIEW_PLAYER1].mCamera;
    View::sViews[EVIEW_PLAYER1].mCamera = &camera;
    auto savedClock = gRenderHooks.mWallClockTimer;
    // The hook is a plain function pointer, so the lambda can't capture a local; the time goes
    // through the global gWallClock.
    gRenderHooks.mWallClockTimer = [] { return gWallClock; };
    {
        // No player on the view: every corner counts as clear.
        PovMover pause(6);
        const float want[5][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 1}};
        for (int i = 0; i < 5; ++i) {
            for (float s : {0.0f, 5.9f}) {
                gWallClock = unsigned((6.0f * float(i) + s) * 4000.0f);
                float x = 0.0f, y = 0.0f;
                CameraAI::FlipCamera(EVIEW_PLAYER1, x, y);
                EXPECT_EQ(x, want[i][0]) << i << " " << s;
                EXPECT_EQ(y, want[i][1]) << i << " " << s;
            }
        }
        // Other points of view are never mirrored.
        pause.mPov = 2;
        // 7 s lies in the second slot, where point of view 6 was mirrored to -1 in x. Getting 1
        // and 1 at this time shows that the point of view decides, not the clock.
        gWallClock = 4000u * 7u;
        float x = 0.0f, y = 0.0f;
        CameraAI::FlipCamera(EVIEW_PLAYER1, x, y);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 1.0f);
    }
    gRenderHooks.mWallClockTimer = savedClock;
    View::sViews[EVIEW_PLAYER1].mCamera = saved;
}

// A driving-type mover carrying a test anchor, on view 1.
class AnchorMover : public CameraMover {
public:
    // The link between the roll tests and the director: the test actions bring no mover here, so
    // this is the view's mover, and what a test writes into the anchor is what the roll check
    // sees.
    explicit AnchorMover(CameraAnchor* anchor) : CameraMover(EVIEW_PLAYER1, CM_DRIVE_CUBIC), mAnchor(anchor) {}
    CameraAnchor* GetAnchor() const override { return mAnchor; }
    CameraAnchor* mAnchor;
};

// Starts every test with the driving action running and an anchor the test can change between
// updates. The anchor belongs to the fixture and the mover merely points to it.
class RollCamera : public Directing {
protected:
    void SetUp() override {
        Directing::SetUp();
        mSavedCamera = View::sViews[EVIEW_PLAYER1].mCamera;
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
        mMover = new AnchorMover(&mAnchor);
        Make()->Update(0.1f);
    }
    void TearDown() override {
        // The mover must leave the view before the view gets its old camera back and before the
        // anchor it points to is destroyed with the fixture.
        delete mMover;
        View::sViews[EVIEW_PLAYER1].mCamera = mSavedCamera;
        Directing::TearDown();
    }
    // Sets the one row of the rotation that tells which way up the car is: z is 1 for a car on its
    // wheels and -1 for one on its roof.
    void UpsideDown(bool upsideDown) { mAnchor.mGeomRot.v2 = bVector4(0.0f, 0.0f, upsideDown ? -1.0f : 1.0f, 0.0f); }

    Camera mCamera;
    Camera* mSavedCamera = nullptr;
    CameraAnchor mAnchor;
    AnchorMover* mMover = nullptr;
};

// The car must be upside down, and then either off the ground after a hit or fast. The rows
// bracket the limits: an impact of 0.3 starts the camera and 0.25 doesn't, a speed of 25 starts it
// and 20 doesn't. A hit of 0.3 doesn't count while the car touches the ground.
TEST_F(RollCamera, AnUpsideDownCarThatIsHitInTheAirOrFastStartsIt) {
    struct Case {
        const char* what;
        bool upsideDown, touching;
        float impact, speed;
        bool starts;
    };
    const Case cases[] = {
        {"airborne after a hit", true, false, 0.3f, 0.0f, true},
        {"fast on the ground", true, true, 0.0f, 25.0f, true},
        {"hit, but on the ground and slow", true, true, 0.3f, 5.0f, false},
        {"a light hit in the air, slow", true, false, 0.25f, 20.0f, false},
        {"upright and fast", false, true, 0.0f, 40.0f, false},
    };
    for (const Case& c : cases) {
        mDirector->SetAction(Attrib::StringKey(CameraAI::kActionDrive));
        UpsideDown(c.upsideDown);
        mAnchor.mTouchingGround = c.touching;
        mAnchor.mWorldImpact = c.impact;
        mAnchor.mVelMag = c.speed;
        // The action is checked right after the call, with no Update between: MaybeDoRollCam makes
        // the switch itself.
        EXPECT_EQ(CameraAI::MaybeDoRollCam(EVIEW_PLAYER1), c.starts) << c.what;
        EXPECT_EQ(Current(), c.starts ? CameraAI::kActionTrackCar : CameraAI::kActionDrive) << c.what;
        // A case that started the camera leaves its timer running. Without the reset that would
        // decide the next case instead of the values in its row.
        mDirector->Reset();
    }
}

// Follows one roll camera through its timers in steps of 0.3 s. The car stays upside down and fast
// throughout, so the timers alone decide when the camera ends and when the next may start. The 60
// s limit in the loops makes a camera that never changes fail the test instead of hanging it.
TEST_F(RollCamera, ItLastsUpTo35sReturnsAsAMomentAndBlocksRollsFor5s) {
    constexpr float kStep = 0.3f;
    UpsideDown(true);
    mAnchor.mVelMag = 30.0f;
    mDirector->Update(kStep);
    EXPECT_EQ(Current(), CameraAI::kActionTrackCar);
    EXPECT_FLOAT_EQ(mDirector->GetRollTimer(), 35.0f);
    float t = 0.0f;
    while (Current() == CameraAI::kActionTrackCar && t < 60.0f) mDirector->Update(kStep), t += kStep;
    EXPECT_GT(t, 35.0f);
    // The timer ends the camera when it goes below zero, and that falls on a whole step: 117 steps
    // of 0.3 s make 35.1 s. One further step is allowed for the change itself.
    EXPECT_LE(t, 35.0f + 2 * kStep);
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    // The last entry is the drive built when the roll camera ended. The flag was set while it was
    // constructed and is cleared by the time the director is asked below.
    EXPECT_TRUE(gBuiltAsMoment.back());
    EXPECT_FALSE(mDirector->IsMoment()); // cleared by the change
    // Still upside down and fast: nothing until the 5 s cool-down is over.
    t = 0.0f;
    while (Current() == CameraAI::kActionDrive && t < 60.0f) mDirector->Update(kStep), t += kStep;
    // 5 s is not a multiple of the step: 17 steps give 5.1 s, hence a tolerance of one step plus a
    // little for rounding.
    EXPECT_NEAR(t, 5.0f, kStep + 1e-4f);
    EXPECT_EQ(Current(), CameraAI::kActionTrackCar);
    // JumpEnd cuts a roll camera short only once it ran 2 s.
    mDirector->JumpEnd();
    // The roll camera has only just started, so the JumpEnd above is ignored. This step and the
    // six below add up to 7 * 0.3 = 2.1 s, just past the 2 s after which JumpEnd counts.
    mDirector->Update(kStep);
    EXPECT_EQ(Current(), CameraAI::kActionTrackCar);
    for (int i = 0; i < 6; ++i) mDirector->Update(kStep);
    mDirector->JumpEnd();
    mDirector->Update(kStep);
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
}

TEST_F(RollCamera, NoneStartsWhileACinematicExists) {
    // The same state that starts a roll camera in the tests above, so a refusal can come only from
    // the cinematic.
    UpsideDown(true);
    mAnchor.mVelMag = 30.0f;
    {
        // Only the singleton's existence is asked for.
        int standIn = 0;
        // The address of an int takes the place of a cinematic. It must not be dereferenced, so
        // the old pointer is put back before anything else runs.
        INIS* const saved = UTL::Singleton<INIS>::mInstance;
        UTL::Singleton<INIS>::mInstance = reinterpret_cast<INIS*>(&standIn);
        EXPECT_FALSE(CameraAI::MaybeDoRollCam(EVIEW_PLAYER1));
        UTL::Singleton<INIS>::mInstance = saved;
    }
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
}

// A local player on view 1 without a car: enough for the driving action's own state.
class TestPlayer : public UCOM::Object, public IPlayer {
public:
    // Being on the local list is what makes CameraAI::Update keep a director for this player. The
    // destructor takes it off again, so the end of a test's scope counts as the player leaving.
    TestPlayer() : UCOM::Object(2), IPlayer(this) { AddToList(PLAYER_LOCAL); }
    ~TestPlayer() override { UnList(); }
    // Null until a test sets mCar. Several actions and the corner test depend on whether there is
    // a car.
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void SetPosition(const UMath::Vector3&) override {}
    // The interface hands out a mutable pointer from a const method, hence the cast. It is never
    // null, which the front-end action needs.
    PlayerSettings* GetSettings() const override { return const_cast<PlayerSettings*>(&mSettings); }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return 0; }
    FEngHud* GetHud() const override { return nullptr; }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    // Ties the player to view 1, the view the directors in these tests use.
    int GetRenderPort() const override { return EVIEW_PLAYER1; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return 0; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    // Stays false so that the slow motion seen in the driving tests comes from a camera moment and
    // not from the game breaker.
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}

    PlayerSettings mSettings;
    ISimable* mCar = nullptr;
};

// A car that is a body and nothing more.
class TestCar : public UCOM::Object, public ISimable {
public:
    // Position and body both come from mBody, which stands at the origin, so the two can't
    // disagree.
    TestCar() : UCOM::Object(2), ISimable(this), mBody() {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return mBody.GetPosition(); }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{0.0f, 0.0f, 0.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{0.0f, 0.0f, 0.0f}; }
    Body mBody;
};

// The clock stands at 0, in the front-left slot. With all four corners taken the camera keeps that
// first place instead of searching on, and it moves once a corner becomes free.
TEST_F(Directing, ThePauseCameraKeepsItsPlaceWhenCarsStandAtEveryCorner) {
    TestPlayer player;
    TestCar car;
    player.mCar = &car;
    PovMover pause(6);
    auto savedClock = gRenderHooks.mWallClockTimer;
    gRenderHooks.mWallClockTimer = [] { return 0u; };
    const float l = Tweak_PauseCameraLeftTestPos[0], f = Tweak_PauseCameraFrontTestPos[0];
    // Each within 2.5 m of its corner, 0.6 m below the car's centre.
    Body corners[4] = {Body({-l, -0.6f, f + 2.0f}), Body({l + 1.5f, -0.6f, f}), Body({-l, 0.0f, -f}), Body({l, -0.6f, -f})};
    // The list holds pointers to these local bodies, so they have to be taken off before the test
    // returns.
    for (Body& b : corners) CameraAI::AddAvoidable(&b);
    bool safe[4];
    CameraAI::SafeCorner(EVIEW_PLAYER1, true, safe);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(safe[i]) << i;
    float x = 0.0f, y = 0.0f;
    CameraAI::FlipCamera(EVIEW_PLAYER1, x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    // Without cars as obstacles every corner is clear of them.
    CameraAI::SafeCorner(EVIEW_PLAYER1, false, safe);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(safe[i]) << i;
    // The rear left corner cleared: the camera goes there, mirrored end for end.
    CameraAI::RemoveAvoidable(&corners[2]);
    CameraAI::FlipCamera(EVIEW_PLAYER1, x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, -1.0f);
    for (Body& b : corners) CameraAI::RemoveAvoidable(&b);
    gRenderHooks.mWallClockTimer = savedClock;
}

// Tests the actions directly, built with a director that is never updated and so has no action of
// its own. The sample attributes are loaded before the director is made and dropped after it is
// gone; the actions are locals of the tests and die earlier still.
class DrivingAction : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        mSavedCamera = View::sViews[EVIEW_PLAYER1].mCamera;
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
        mDirector = new Director(EVIEW_PLAYER1);
        sPulses.clear();
        // The callback receives the strength alone, so the time of a pulse comes from sTime, which
        // a test must set before each Update.
        CameraAI::CDActionDrive::sTriggerPulse = [](float strength) { sPulses.push_back({sTime, strength}); };
    }
    void TearDown() override {
        // The hook is static and would otherwise go on writing to sPulses from later tests.
        CameraAI::CDActionDrive::sTriggerPulse = nullptr;
        delete mDirector;
        View::sViews[EVIEW_PLAYER1].mCamera = mSavedCamera;
        mPack.reset();
        MessageSystemTest::TearDown();
    }
    // Builds a new action on each call. The constructor looks at the director's moment flag, so a
    // test sets the flag before calling this.
    std::unique_ptr<CameraAI::CDActionDrive> Make() {
        return std::make_unique<CameraAI::CDActionDrive>(mDirector, &mPlayer);
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    Camera mCamera;
    Camera* mSavedCamera = nullptr;
    TestPlayer mPlayer;
    Director* mDirector = nullptr;
    struct Pulse {
        float mTime, mStrength;
    };
    static inline std::vector<Pulse> sPulses;
    static inline float sTime = 0.0f;
};

// Takes the conditions one at a time: first no take, then a take without a car, then the same take
// in the front end, where the action is built. The manager is global, so the test resets it at
// both ends.
TEST_F(DrivingAction, TheCameraTrackActionNeedsATakeAndACarOrTheFrontEndAndTakesTheTakeWithItWhenItGoes) {
    using CameraAI::CDActionIce;
    IceTest::ResetManager();
    EXPECT_EQ(CDActionIce::Construct(mDirector), nullptr); // no take
    // A generic camera of two seconds, loaded and chosen by name.
    constexpr uint32_t kGenericChunk = 0x80000010u, kTakeChunk = 0x0003B202u;
    constexpr int kGenericContext = 13;
    IceTest::LoadedSets sets({{kGenericChunk, {{kTakeChunk, ICE::StringHash("TWO"), {kltools::IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 2.0f)}}}}});
    ASSERT_TRUE(sets.Loaded());
    TheICEManager.SetGenericCameraToPlay("TWO", 0, kGenericContext);
    EXPECT_EQ(CDActionIce::Construct(mDirector), nullptr); // no car, and not the front end
    auto saved = gRenderHooks.mGameFlowState;
    gRenderHooks.mGameFlowState = [] { return 3; };
    {
        // The inner scope ends the action before the checks below it, which look at what its
        // destructor leaves in the manager and on the view.
        std::unique_ptr<Action> action(CDActionIce::Construct(mDirector));
        ASSERT_NE(action, nullptr);
        auto* ice = static_cast<CDActionIce*>(action.get());
        const ICameraMover* shown = View::sViews[EVIEW_PLAYER1].GetGameCameraMover();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetType(), CM_ICE);
        EXPECT_EQ(ice->GetAnchor()->mGeomPos.x, 0.0f); // the front end without a car: the origin
        EXPECT_EQ(ice->GetNext().GetHash(), 0u);
        // For this action the special value is a freeze switch: 1 stops it and 0 lets it run.
        ice->SetSpecial(1.0f);
        EXPECT_TRUE(ice->IsFrozen());
        ice->SetSpecial(0.0f);
        EXPECT_FALSE(ice->IsFrozen());
        // A car named by message is followed from then on (here it never appears in the world).
        const HSIMABLE car = reinterpret_cast<HSIMABLE>(std::uintptr_t(0x1234));
        MICECarAttach(car).Send(Verude::kPortCameraMessagePort);
        EXPECT_EQ(ice->GetCarHandle(), car);
        ice->Update(0.1f);
        EXPECT_EQ(ice->GetVehicle(), nullptr);
    }
    // Destroying the action also stops the take; otherwise a director would see it as still
    // playing and ask for the track camera again.
    EXPECT_FALSE(TheICEManager.IsGenericCameraPlaying());
    EXPECT_EQ(View::sViews[EVIEW_PLAYER1].GetGameCameraMover(), nullptr);
    EXPECT_EQ(TheICEManager.GetCameraMover(), nullptr); // the track's mover went with the action
    gRenderHooks.mGameFlowState = saved;
    IceTest::ResetManager();
}

// Each kind of contact has its own range and feeds its own impact from 0 to 1. The object rows fit
// a line from 20 to 100: (60 - 20) / 80 = 0.5, and 300 is cut off at 1. The world rows fit one
// from 3 to 20: (11.5 - 3) / 17 = 0.5. A contact of no kind changes nothing.
TEST_F(DrivingAction, ClosingSpeedsBecomeImpactsByTheKindOfContact) {
    using Kind = Sim::Collision::Info::Kind;
    struct Case {
        Kind kind;
        float speed;
        float object, world, ground;
    };
    const Case cases[] = {
        {Kind::kObject, 20.0f, 0.0f, 0.0f, 0.0f},  {Kind::kObject, 60.0f, 0.5f, 0.0f, 0.0f},
        {Kind::kObject, 100.0f, 1.0f, 0.0f, 0.0f}, {Kind::kObject, 300.0f, 1.0f, 0.0f, 0.0f},
        {Kind::kWorld, 3.0f, 0.0f, 0.0f, 0.0f},    {Kind::kWorld, 11.5f, 0.0f, 0.5f, 0.0f},
        {Kind::kGround, 3.0f, 0.0f, 0.0f, 0.0f},   {Kind::kGround, 40.0f, 0.0f, 0.0f, 1.0f},
        {Kind::kNone, 100.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new action for each row, because an impact stays until time takes it down and would
        // carry over into the next row.
        auto action = Make();
        Sim::Collision::Info info;
        info.SetType(c.kind);
        // Along a diagonal: the closing speed is the vector's length.
        info.mClosingVelocity = UMath::Vector3{0.6f * c.speed, 0.0f, -0.8f * c.speed};
        action->OnCollision(info);
        EXPECT_NEAR(action->GetObjectImpact(), c.object, 1e-5f) << c.kind << " " << c.speed;
        EXPECT_NEAR(action->GetWorldImpact(), c.world, 1e-5f) << c.kind << " " << c.speed;
        EXPECT_NEAR(action->GetGroundImpact(), c.ground, 1e-5f) << c.kind << " " << c.speed;
    }
    // The hardest hit stays until it decays by one a second.
    auto action = Make();
    Sim::Collision::Info hard, soft;
    hard.SetType(Kind::kWorld);
    hard.mClosingVelocity = UMath::Vector3{20.0f, 0.0f, 0.0f};
    // Copies the kind as well, so that both hits feed the same impact.
    soft = hard;
    soft.mClosingVelocity = UMath::Vector3{5.0f, 0.0f, 0.0f};
    action->OnCollision(hard);
    // On its own this hit would give (5 - 3) / 17, about 0.12. It must not replace the 1 already
    // there, whichever order the hits come in.
    action->OnCollision(soft);
    EXPECT_FLOAT_EQ(action->GetWorldImpact(), 1.0f);
    // A quarter of a second takes off 0.25, leaving 0.75.
    action->Update(0.25f);
    EXPECT_FLOAT_EQ(action->GetWorldImpact(), 0.75f);
}

// Steps through a whole moment at 240 frames a second, fine enough to place the pulse and the end
// within a hundredth of a second.
TEST_F(DrivingAction, AMomentStartsInSlowMotionPulsesOnceAndEndsAfterAbout173s) {
    constexpr float kStep = 1.0f / 240.0f;
    // Must come before Make, as the action decides in its constructor whether it starts as a
    // moment.
    mDirector->SetMoment(true);
    auto action = Make();
    EXPECT_TRUE(CameraAI::gCinematicMomementCamera);
    sTime = kStep;
    action->Update(kStep);
    EXPECT_NEAR(mCamera.GetSimTimeMultiplier(), 0.25f, 0.01f);
    float back = -1.0f;
    // Runs until the multiplier is exactly 1, or gives up after 3 s with back still negative.
    // Until then each step must stay at 0.9 or below, so time has to jump back to full speed at
    // the end and not creep up to it. 1.733 s is about 416 steps.
    for (sTime = 2 * kStep; sTime < 3.0f && back < 0.0f; sTime += kStep) {
        action->Update(kStep);
        if (mCamera.GetSimTimeMultiplier() == 1.0f) back = sTime;
        else ASSERT_LE(mCamera.GetSimTimeMultiplier(), 0.9f);
    }
    EXPECT_NEAR(back, 1.733f, 0.01f);
    // The pulse must come once, not on every step after its time has passed.
    ASSERT_EQ(sPulses.size(), 1u);
    EXPECT_GE(sPulses[0].mTime, 0.25f);
    EXPECT_LE(sPulses[0].mTime, 0.3f);
    EXPECT_FLOAT_EQ(sPulses[0].mStrength, 0.2f);
    // Without a moment the multiplier is left alone.
    mDirector->SetMoment(false);
    // Set by hand, so that the check after the update shows an action without a moment doesn't
    // write the multiplier.
    mCamera.SetSimTimeMultiplier(1.0f);
    auto plain = Make();
    plain->Update(kStep);
    EXPECT_EQ(mCamera.GetSimTimeMultiplier(), 1.0f);
    EXPECT_FALSE(CameraAI::gCinematicMomementCamera);
}

TEST_F(DrivingAction, AJumpCutSnapsTheCameraOnlyForTheFollowedCar) {
    auto action = Make();
    // The ID the message is compared with; 8 below stands for some other car.
    action->GetAnchor()->mWorldID = 7;
    action->Update(1.0f / 60.0f);
    DrivingCameraMover* mover = action->GetDrivingMover();
    // A newly built mover may still have a snap to carry out. Running it once uses that up, and
    // the check below makes sure that a snap seen later comes from the message.
    mover->Update(1.0f / 60.0f);
    ASSERT_FALSE(mover->GetSnapNext());
    MJumpCut(8).Send(Verude::kPortCameraMessagePort);
    MJumpCut(8).Send(Verude::kPortCameraMessagePort);
    EXPECT_FALSE(mover->GetSnapNext());
    MJumpCut(7).Send(Verude::kPortCameraMessagePort);
    EXPECT_TRUE(mover->GetSnapNext());
}

// The driving action for view 1 also looks after a second mover on the mirror view. Both share one
// anchor, so the mirror follows the same car without updates of its own, and both leave with the
// action.
TEST_F(DrivingAction, PlayerOnesDriveActionPutsTheMirrorOnTheMirrorViewWithTheSameAnchor) {
    Camera mirror;
    Camera* const saved = View::sViews[EVIEW_PLAYER1_RVM].mCamera;
    // The mirror view gets a camera before the action is built, and keeps it until the action and
    // its mirror mover are gone.
    View::sViews[EVIEW_PLAYER1_RVM].mCamera = &mirror;
    {
        auto action = Make();
        ICameraMover* m = View::sViews[EVIEW_PLAYER1_RVM].GetGameCameraMover();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetType(), CM_REAR_VIEW_MIRROR);
        EXPECT_EQ(m->GetAnchor(), action->GetAnchor());
    }
    EXPECT_EQ(View::sViews[EVIEW_PLAYER1_RVM].GetGameCameraMover(), nullptr);
    View::sViews[EVIEW_PLAYER1_RVM].mCamera = saved;
}

// Here CameraAI::Update makes and deletes the director, so mDirector stays null and the fixture
// has nothing to delete. A second update must find the same object again, not replace it.
TEST_F(Directing, ADirectorComesWithALocalPlayerAndGoesWithItsActionAndMovers) {
    // With a mover on the action the test can follow the chain from view to director to mover, and
    // see it come off the view at the end.
    gWithMover = true;
    View& view = View::sViews[EVIEW_PLAYER1];
    {
        TestPlayer player;
        CameraAI::Update(0.1f);
        const Director* d = CameraAI::FindDirector(EVIEW_PLAYER1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(CameraAI::FindDirector(EVIEW_PLAYER2), nullptr);
        EXPECT_EQ(Current(d), CameraAI::kActionDrive);
        EXPECT_EQ(view.GetGameCameraMover(), d->GetMover());
        EXPECT_EQ(CameraAI::GetMover(EVIEW_PLAYER1), d->GetMover());
        CameraAI::Update(0.1f);
        EXPECT_EQ(CameraAI::FindDirector(EVIEW_PLAYER1), d);
    }
    // The player left its list at the end of the scope, but the director goes only when the next
    // update compares directors with players.
    CameraAI::Update(0.1f);
    EXPECT_EQ(CameraAI::FindDirector(EVIEW_PLAYER1), nullptr);
    EXPECT_EQ(view.GetGameCameraMover(), nullptr);
}

// The two requests are global flags that the director takes up in Update. The race-start,
// front-end, showcase and debug actions here are the game's own, while the drive is a test action
// without a mover.
TEST_F(Directing, RaceStartRequestsSwitchToTheRaceStartCameraAndBack) {
    Camera camera;
    Camera* const saved = View::sViews[EVIEW_PLAYER1].mCamera;
    View::sViews[EVIEW_PLAYER1].mCamera = &camera;
    Director* d = Make();
    d->Update(0.1f);
    // An end request while no race-start camera runs waits.
    CameraAI::TheRaceStartCamOff = true;
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    // The end request from before is still set. Starting the camera clears both flags; if the old
    // request stayed, the next update would end the camera it had just started.
    CameraAI::TheRaceStartCamOn = true;
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionRaceStart);
    EXPECT_FALSE(CameraAI::TheRaceStartCamOn || CameraAI::TheRaceStartCamOff);
    ASSERT_NE(View::sViews[EVIEW_PLAYER1].GetGameCameraMover(), nullptr);
    EXPECT_EQ(View::sViews[EVIEW_PLAYER1].GetGameCameraMover()->GetType(), CM_RACE_START);
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionRaceStart);
    CameraAI::TheRaceStartCamOff = true;
    d->Update(0.1f);
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    EXPECT_FALSE(CameraAI::TheRaceStartCamOff);
    // The test drive brings no mover, so null shows that the race-start mover went with its
    // action.
    EXPECT_EQ(View::sViews[EVIEW_PLAYER1].GetGameCameraMover(), nullptr);

    // The front end's hand-over wants a local player with settings; the debug camera nothing.
    d->SetAction(Attrib::StringKey(CameraAI::kActionFE));
    EXPECT_EQ(Current(), CameraAI::kActionDrive);
    {
        TestPlayer player;
        d->SetAction(Attrib::StringKey(CameraAI::kActionFE));
        EXPECT_EQ(Current(), CameraAI::kActionFE);
        EXPECT_EQ(d->GetMover(), nullptr);
        // Without a car the showcase declines.
        d->SetAction(Attrib::StringKey(CameraAI::kActionShowcase));
        EXPECT_EQ(Current(), CameraAI::kActionFE);
    }
    // The debug action makes the free-flying and the car-orbiting camera in turn,
    // the first from the last camera's eye.
    camera.SetCameraMatrix(camera.GetCameraMatrix(), 0.0f);
    const bVector3 eye = camera.GetPosition();
    d->SetAction(Attrib::StringKey(CameraAI::kActionDebug));
    EXPECT_EQ(Current(), CameraAI::kActionDebug);
    // Which of the two kinds comes first depends on how often the action was built before, so the
    // test notes what it gets and expects the other kind next time.
    const bool first = dynamic_cast<DebugWorldCameraMover*>(d->GetMover()) != nullptr;
    EXPECT_TRUE(first || dynamic_cast<DebugCarCameraMover*>(d->GetMover()));
    EXPECT_EQ(first ? DebugWorldCameraMover::Eye.x : DebugCarCameraMover::Eye.x, eye.x);
    // Asking for the debug action twice in a row would build nothing, as the name is the same; the
    // drive in between forces a second build.
    d->SetAction(Attrib::StringKey(CameraAI::kActionDrive));
    d->SetAction(Attrib::StringKey(CameraAI::kActionDebug));
    EXPECT_EQ(dynamic_cast<DebugWorldCameraMover*>(d->GetMover()) != nullptr, !first);
    // The director must go while the local camera is still the view's, since its debug mover sits
    // on that view. The null keeps TearDown from deleting it again.
    delete mDirector;
    mDirector = nullptr;
    View::sViews[EVIEW_PLAYER1].mCamera = saved;
}

// Only the first two places count: the leader turns the shot for a racer on its right, the second
// for one on its left. The racer must be nearer than 6 m measured on the ground, which 15.9 and 16
// bracket with the player at 10.
TEST(ShowcaseSide, TheOtherRacerCloseOnTheLeadersRightOrTheSecondsLeftTurnsTheShot) {
    using UMath::Vector3;
    // The direction has length 3, so the rule has to work with any velocity and not just a unit
    // vector.
    const Vector3 at{10.0f, 0.0f, 10.0f}, north{0.0f, 0.0f, 3.0f}; // heading +z: right is +x
    const struct {
        Vector3 mOther;
        int mRank, mOtherRank;
        bool mRight;
    } cases[] = {
        {{13.0f, 0.0f, 10.0f}, 1, 2, true},   // leader, other on its right
        {{7.0f, 0.0f, 10.0f}, 1, 2, false},   // leader, other on its left
        {{7.0f, 0.0f, 10.0f}, 2, 1, true},    // second, other on its left
        {{13.0f, 0.0f, 10.0f}, 2, 1, false},
        {{13.0f, 50.0f, 10.0f}, 1, 2, true},  // height does not count
        {{16.0f, 0.0f, 10.0f}, 1, 2, false},  // 6 m away is not beside
        {{15.9f, 0.0f, 10.0f}, 1, 2, true},
        {{13.0f, 0.0f, 10.0f}, 0, 2, false},  // an unranked racer
        {{13.0f, 0.0f, 10.0f}, 1, 0, false},
        {{13.0f, 0.0f, 10.0f}, 3, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraAI::CDActionShowcase::RightSideOf(at, north, c.mRank, c.mOther, c.mOtherRank), c.mRight)
            << c.mOther.x << " " << c.mOther.y << " ranks " << c.mRank << "/" << c.mOtherRank;
    // Without a player or a race it is the near side.
    EXPECT_FALSE(CameraAI::CDActionShowcase::IsRightSide(nullptr));
}

// The race-over message of a single-player game, run with a simulation: the
// totalled camera for a totalled player's car only.
class RaceOver : public SimTest::SimFixture {};

// The message looks at the player's own racer entry when it runs. The steps are no race at all, a
// race where the other car is totalled, and one where the player's is; only the last may build the
// track camera.
TEST_F(RaceOver, ATotalledPlayerGetsTheTotalledCameraWhenTheMessageRuns) {
    // The fixture keeps the calls the game installed apart from those in use, so the one under
    // test has to be put in place by hand.
    Sim::gCameraCalls.mMaybeDoTotaledCam = mInstalledCalls.mCamera.mMaybeDoTotaledCam;
    ASSERT_NE(Sim::gCameraCalls.mMaybeDoTotaledCam, nullptr);
    StartSim();
    TestPrototypes prototypes;
    gBuilt.clear();
    gDecline = false;
    gNext = nullptr;
    gWithMover = false;
    TestPlayer player;
    TestCar car, other;
    player.mCar = &car;
    Director director(EVIEW_PLAYER1);
    director.Update(0.1f); // the driving action
    // Drops the entry for the drive, so that whatever is logged from here on was built because of
    // a message.
    gBuilt.clear();
    ASSERT_TRUE(EShowRaceOverMessage::Fire(&player, false)); // no race: nothing
    EventSys::Flush(0);
    GRaceStatus race;
    GRacerInfo* mine = race.AddSimablePlayer(&car);
    GRacerInfo* theirs = race.AddSimablePlayer(&other);
    ASSERT_TRUE(mine && theirs);
    mine->SetFinishReason(GRacerFinish::kCourseCompleted);
    theirs->SetFinishReason(GRacerFinish::kTotalled);
    EShowRaceOverMessage::Fire(&player, false);
    EventSys::Flush(0);
    EXPECT_TRUE(gBuilt.empty()) << "finished, not totalled";
    // Clears the whole entry, including its link to the car, so the car is set again before the
    // new finish reason.
    mine->ClearAll();
    mine->SetSimable(car.GetInstanceHandle());
    mine->SetFinishReason(GRacerFinish::kTotalled);
    EShowRaceOverMessage::Fire(&player, false);
    // Fire merely queues the message; the camera changes in the flush below.
    EXPECT_TRUE(gBuilt.empty()) << "acts when run";
    EventSys::Flush(0);
    EXPECT_EQ(gBuilt, std::vector<std::string>{CameraAI::kActionTrackCar});
    // Exactly 2, since no director update has run since the camera started to count it down.
    EXPECT_EQ(director.GetRollTimer(), 2.0f);
    EventSys::ClearQueues(-1);
}

// An explosion at the origin, 10 m across at most, growing at 30 m/s.
class Blast : public UCOM::Object, public IExplosion {
public:
    // The current radius of 5 differs from the largest one of 10, so the test can tell which of
    // the two sets the reach.
    Blast() : UCOM::Object(1), IExplosion(this) {}
    const UMath::Vector3& GetOrigin() const override { return UMath::Vector3::kZero; }
    float GetExpansionRired() const override { return 30.0f; }
    float GetMaximumRadius() const override { return 10.0f; }
    float GetRadius() const override { return 5.0f; }
    HCAUSE GetCausality() const override { return nullptr; }
    float GetCausalityTime() const override { return 0.0f; }
    bool HasDamage() const override { return false; }
    unsigned GetTargets() const override { return 0; }
    HMODEL GetSource() const override { return nullptr; }
};

// The reach is the largest radius plus 2, with 12 itself outside: 11.9 is pushed and 12.0 is not.
// Within it the push doesn't fade, as 4 m and 11.9 m both give 60, and it grows in proportion to
// the scale, so 0.5 gives 30.
TEST(ExplosionShake, PushesAwayWithinReachAndNeverInAFrameOfNoTime) {
    const Blast blast;
    const struct {
        bVector3 mEye;
        float mScale, mDt;
        bool mPushes;
        float mX; // the push along x
    } cases[] = {
        {{4.0f, 0.0f, 0.0f}, 1.0f, 0.5f, true, 60.0f},  // away from the blast: 30 m/s over half a second
        {{4.0f, 0.0f, 0.0f}, 0.5f, 0.5f, true, 30.0f},  // a hood view's half
        {{11.9f, 0.0f, 0.0f}, 1.0f, 0.5f, true, 60.0f}, // inside radius + 2
        {{12.0f, 0.0f, 0.0f}, 1.0f, 0.5f, false, 0.0f},
        {{0.0f, 0.0f, 0.0f}, 1.0f, 0.5f, false, 0.0f},  // at its origin: no direction
        {{4.0f, 0.0f, 0.0f}, 1.0f, 0.0f, false, 0.0f},  // a cinematic's zero step
        {{4.0f, 0.0f, 0.0f}, 1.0f, -0.1f, false, 0.0f},
    };
    for (const auto& c : cases) {
        // Starts at zero, so a call that refuses to push still leaves a finite value for the last
        // check.
        bVector3 push(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(CameraAI::CDActionDrive::ExplosionPush(blast, c.mEye, c.mScale, c.mDt, &push), c.mPushes)
            << c.mEye.x << " dt " << c.mDt;
        if (c.mPushes) { EXPECT_NEAR(push.x, c.mX, 1e-3f) << c.mEye.x; }
        EXPECT_TRUE(std::isfinite(push.x));
    }
}

} // namespace
