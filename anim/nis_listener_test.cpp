// The race-start listener: a racer-ready message for the local player's car
// starts the lights, lets a looping flag girl go and announces her start; any
// other car changes nothing. The police-car doors open over their duration.
#include "anim/anim_player.h"
#include "anim/nis_listener.h"
#include "anim/vehicle_test_support.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/iface/camera.h"
#include "sim/iface/player.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

// Checks the listener through real messages, with a stub local player, a recording stimulus hook
// and a handler that counts flag-girl starts. The fixture installs the hook and the handler before
// each test and removes them afterwards, and both write to file-level counters that the test
// clears between cases. A stub player puts itself in the local-player list, which is where the
// listener looks for the car to compare. The door test needs no simulation and works directly on
// the global door arrays.
class LocalPlayer : public UCOM::Object, public IPlayer {
public:
    LocalPlayer() : UCOM::Object(2), IPlayer(this) { AddToList(PLAYER_LOCAL); }
    // Leaves the list on destruction, so a later lookup cannot find a dead player.
    ~LocalPlayer() override { UnList(); }
    // Null until a test sets mCar, and with a null car the listener matches no racer.
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return 0; }
    FEngHud* GetHud() const override { return nullptr; }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return 1; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return 0; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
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
    ISimable* mCar = nullptr;
};

int sFlagGirlStarts = 0;
// Kept at file level because the stimulus hook is a plain function pointer, and a lambda that
// captures cannot become one.
int sStimuli = 0;
u32 sStimulus = 0;
float sRadius = 0.0f;

class Listener : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        Verude::Init();
        CAnimPlayer::Clear();
        StartSim();
        sFlagGirlStarts = sStimuli = 0;
        mFlagGirl = Verude::Handler::Create<MNISFlagGirlStart>([](const MNISFlagGirlStart&) { ++sFlagGirlStarts; },
                                                               Verude::kPortGameplay, 0);
        gProcessAreaStimulus = [](u32 stimulus, u32, u32, float radius, const UMath::Vector3&) {
            ++sStimuli, sStimulus = stimulus, sRadius = radius;
        };
    }
    void TearDown() override {
        // The handler and the hook outlive a single test unless they are taken down here.
        Verude::Handler::Destroy(mFlagGirl);
        gProcessAreaStimulus = nullptr;
        Sim::Shutdown();
        CAnimPlayer::Clear();
        SimTest::SimFixture::TearDown();
    }
    void Deliver() {
        // The flag-girl message is queued, so frames have to pass before its handler has counted
        // it.
        for (int i = 0; i < 3; ++i) Frame(Sim::kTickStep);
    }
    Verude::HHANDLER mFlagGirl = nullptr;
};

TEST_F(Listener, OnlyTheLocalPlayersCarStartsTheLightsAndTheFlagGirl) {
    Sim::IActivity* listener = Sim::ActivityFactory::CreateInstance(UCrc32("NISListenerActivity"), Sim::Param());
    ASSERT_NE(listener, nullptr);
    // Construct returns null while the first listener holds the singleton.
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("NISListenerActivity"), Sim::Param()), nullptr)
        << "one listener at a time";
    AnimTest::FakeCar mine(true), ai;
    LocalPlayer player;
    player.mCar = &mine;

    struct Case {
        const char* mWhat;
        ISimable* mRacer;
        bool mGlobalScene;
        // One number serves for the lights, the stimuli and the flag-girl starts, as an accepted
        // message causes one of each.
        int mStarts;
    } cases[] = {
        {"an AI car", &ai, true, 0},
        {"the player's car without a global scene", &mine, false, 1},
        {"the player's car with a looping flag girl", &mine, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        CAnimScene scene;
        scene.mID = 5;
        scene.mFlagGirl = true;
        CAnimPlayer::Clear();
        if (c.mGlobalScene) {
            CAnimPlayer::AddAnimScene(&scene);
            CAnimPlayer::SetGlobalAnim(&scene);
            // Puts the flag girl in her loop, so that the check below can tell whether the message
            // ended it.
            CAnimPlayer::SetFlagGirlLoop();
        }
        // The light count is never reset, so each case compares the difference.
        const int lights = NISListenerActivity::GetLightTreeStarts();
        sStimuli = sFlagGirlStarts = 0;
        MNotifyRacerReady(c.mRacer->GetInstanceHandle()).Send(Verude::kPortGameplay);
        Deliver();
        EXPECT_EQ(NISListenerActivity::GetLightTreeStarts() - lights, c.mStarts);
        EXPECT_EQ(sStimuli, c.mStarts);
        EXPECT_EQ(sFlagGirlStarts, c.mStarts);
        if (c.mStarts) {
            EXPECT_EQ(sStimulus, stringhash32("StartLight"));
            EXPECT_EQ(sRadius, 10000.0f);
        }
        // The AI car expects 0 starts and so a loop still running; the player's car expects 1
        // start and a broken loop.
        if (c.mGlobalScene) { EXPECT_EQ(CAnimPlayer::IsFlagGirlLooping(), c.mStarts == 0); }
        // The scene is a local of this pass, so the player must let go of it before it is
        // destroyed.
        CAnimPlayer::Clear();
    }

    MFreezeCamera(true).Send(Verude::kPortCameraMessagePort);
    // Read with no frame in between: Send runs the handler before it returns.
    EXPECT_TRUE(Camera::StopUpdating);
    MFreezeCamera(false).Send(Verude::kPortCameraMessagePort);
    EXPECT_FALSE(Camera::StopUpdating);
    listener->Release();
    // The release takes effect on a frame, so the singleton is read only after one.
    Frame(Sim::kTickStep);
    EXPECT_EQ(UTL::Singleton<INISLISTENER>::Get(), nullptr);
}

TEST(CopCarDoors, OpenOverTheirDurationAndIgnoreADoorOutsideTheFour) {
    StartCopDoorAnim(1, 0.0f, 2.0f, 1.0f);
    EXPECT_EQ(NISCopCarDoorOpenAmount[1], 0.0f);
    // Halfway through 2 s: 0 + 1 * 1 / 2 = 0.5.
    UpdateCopDoorPositions(1.0f);
    EXPECT_FLOAT_EQ(NISCopCarDoorOpenAmount[1], 0.5f);
    // The time reaches 2 s, which counts as the end, so the length drops to zero and the next
    // update changes nothing.
    UpdateCopDoorPositions(1.0f);
    EXPECT_FLOAT_EQ(NISCopCarDoorOpenAmount[1], 1.0f);
    EXPECT_EQ(gCopCarDoorAnim_AnimLength[1], 0.0f) << "done animating";
    UpdateCopDoorPositions(1.0f);
    EXPECT_FLOAT_EQ(NISCopCarDoorOpenAmount[1], 1.0f);

    StartCopDoorAnim(2, 0.3f, 0.0f, 1.0f);
    // With a zero duration the amount is the start, 0.3, and the end value of 1.0 plays no part.
    EXPECT_EQ(NISCopCarDoorOpenAmount[2], 0.3f) << "no duration: set at once";
    EXPECT_EQ(gCopCarDoorAnim_AnimLength[2], 0.0f);

    float before[kCopCarDoors];
    std::copy(NISCopCarDoorOpenAmount, NISCopCarDoorOpenAmount + kCopCarDoors, before);
    // 4 is the first index past the array and -1 the last one before it, so both bounds are tried.
    StartCopDoorAnim(4, 0.7f, 1.0f, 0.0f);
    StartCopDoorAnim(-1, 0.7f, 1.0f, 0.0f);
    for (int i = 0; i < kCopCarDoors; ++i) EXPECT_EQ(NISCopCarDoorOpenAmount[i], before[i]);
}

} // namespace
