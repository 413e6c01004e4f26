// The controller-unplugged screen over the sample disc's package: which
// buttons bring the player back, the attachment a player's controls need,
// the ports the front end listens to afterwards, and the frame's check that
// raises the screen only where every registered object allows it.
#include "fe/ui/flows/controller_unplugged.h"

#include "fe/engine/fe_services.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/flows_test_support.h"
#include "foundation/base/name_hash.h"
#include "input/action_id.h"
#include "input/input_calls.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "sim/iface/player_test_support.h"

namespace {

// A remote whose attachments the test sets (1 remote, 2 nunchuk).
class Remote : public InputDevice {
public:
    // The features are handed out live by GetControllerTypeMask, so a test can change mFeatures on
    // a device that is already plugged in and the next query sees the change.
    Remote(int port, unsigned features) : InputDevice(port), mFeatures(features) {}
    void Initialize() override {}
    void PollDevice() override {}
    int GetNumDeviceScalar() const override { return 0; }
    void StartVibration() override {}
    void StopVibration() override {}
    unsigned GetControllerTypeMask() const override { return mFeatures; }
    unsigned mFeatures;
};

// A local player by settings index that keeps the port it is given.
class Player : public PlayerTest::LocalPlayer {
public:
    // The port starts at -1, so a test that later reads 0 knows that SetControllerPort was really
    // called.
    explicit Player(int index) : LocalPlayer(nullptr), mIndex(index) {}
    int GetSettingsIndex() const override { return mIndex; }
    void SetControllerPort(int port) override { mPort = port; }
    int GetControllerPort() const override { return mPort; }
    int mIndex;
    int mPort = -1;
};

// The hooks set in SetUp are lambdas that capture nothing, so what they read and record has to
// live at namespace scope. SetUp clears both, or one test's pauses would show up in the next.
unsigned sRequired = 0;
std::vector<int> sPauses;

class UnpluggedTest : public FlowsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sRequired = 0;
        sPauses.clear();
        gControllerUnpluggedCalls.mRequiredFeatures = [](IPlayer*) { return sRequired; };
        gControllerUnpluggedCalls.mPause = [](int player) { sPauses.push_back(player); };
        // Real time is tied to the fixture's clock, so a test crosses the unplug delay by adding
        // to sNow and never waits.
        Input::gCalls.mRealTime = [] { return FlowsTest::sNow; };
        IOModule::GetIOModule()->Reset();
        // The pad input is a global pointer. The test's own mPads takes its place, and the
        // previous one is kept so that TearDown can put it back.
        mSavedPads = cFEngJoyInput::mInstance;
        cFEngJoyInput::mInstance = &mPads;
    }
    // mPads dies with the fixture object, after TearDown, so the global pointer is restored here
    // while both are still alive. The hooks go back to their empty state before the base fixture
    // takes down the front end they belong to.
    void TearDown() override {
        cFEngJoyInput::mInstance = mSavedPads;
        IOModule::GetIOModule()->Reset();
        Input::gCalls.mRealTime = nullptr;
        gControllerUnpluggedCalls = ControllerUnpluggedCalls{};
        Fixture::TearDown();
    }
    // Player b's screen, as the pad input raises it.
    ControllerUnplugged* Raise(int player) {
        // The player is written before the package is pushed, so the index is already there when
        // the pumps bring the screen up. The caller checks the returned pointer for null.
        M().mUnpluggedPlayer = player;
        cFEng::Get().PushErrorPackage(ControllerUnplugged::kPackage, 4, FEManager::GetPlayersJoystickPort(player));
        Pump(2);
        return ScreenOf<ControllerUnplugged>(ControllerUnplugged::kPackage);
    }
    static void Press(ControllerUnplugged* screen, const char* message, int port) {
        // The port travels as a control mask in the first parameter, and the message as the hash
        // of its upper-cased name. This calls the screen directly, so the result of a press is
        // there to see only after the caller pumps.
        screen->NotificationMessage(FEHashUpper(message), nullptr, cFEng::MapJoyportToControlMask(port), 0);
    }
    bool IsUp() const { return cFEng::Get().IsPackagePushed(ControllerUnplugged::kPackage); }
    // The assertion sits in a void helper, so a refused action records a failure and leaves the
    // helper, but the calling test runs on.
    void Send(int port, int action) {
        ActionData a;
        a.mID = action;
        a.mPort = port;
        a.mData = 0.0f;
        ASSERT_TRUE(mPads.GetQueue(port).ReceiveAction(a));
    }

    cFEngJoyInput mPads;
    cFEngJoyInput* mSavedPads = nullptr;
};

// All the rows act on the one screen raised above, so their order matters: the three presses that
// must be ignored come first, and the one that closes the screen comes last. A row added after it
// would press a screen that has gone.
TEST_F(UnpluggedTest, OnlyAButtonReleasedOnTheUnpluggedPlayersSideBringsThePlayerBack) {
    FlowsTest::sGameFlow = FEManager::kGameFlowRacing;
    FEManager::SetPlayersJoystickPort(0, 0);
    FEManager::SetPlayersJoystickPort(1, 1);
    M().SetControllingPlayer(0);
    ControllerUnplugged* screen = Raise(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetShownText(), ControllerUnplugged::kReconnectText) << "no player object: reconnect";
    const struct {
        const char* mMessage;
        int mPort;
        bool mBack;
    } rows[] = {
        {"PAD_ACCEPT_RELEASED", 1, false},  // the other player's controller
        {"PAD_BUTTON0_RELEASED", 0, false}, // button 0 does not count
        {"PAD_ACCEPT", 0, false},           // a press, not a release
        {"PAD_START_RELEASED", 0, true},
    };
    for (const auto& r : rows) {
        Press(screen, r.mMessage, r.mPort);
        Pump(2);
        EXPECT_EQ(IsUp(), !r.mBack) << r.mMessage << " on port " << r.mPort;
    }
    // With the screen closed, no player counts as unplugged, the player has kept port 0, and
    // exactly one pause was asked for, for player 0.
    EXPECT_EQ(M().mUnpluggedPlayer, -1);
    EXPECT_EQ(FEManager::GetPlayersJoystickPort(0), 0);
    EXPECT_EQ(sPauses, (std::vector<int>{0})) << "the player's pause screen follows";
    EXPECT_EQ(M().GetLastEvent(), ControllerUnplugged::kEventClosed) << "the flows heard the screen close";
}

// The required feature is bit 2. The remote first reports 1, and 1 & 2 is 0, so the release is
// ignored. Once it reports 3, 3 & 2 is 2 and the same release closes the screen.
TEST_F(UnpluggedTest, WithANunchukRequiredARemoteWithoutOneIsIgnoredAndTheTextAsksForIt) {
    FlowsTest::sGameFlow = FEManager::kGameFlowRacing;
    sRequired = 2;
    // The bare pointer is kept after the device is adopted because the test changes its features
    // halfway through. The test itself never deletes it.
    auto* remote = new Remote(0, 1);
    IOModule::GetIOModule()->AdoptDevice(0, remote);
    Player player(0);
    FEManager::SetPlayersJoystickPort(0, 0);
    M().SetControllingPlayer(0);
    ControllerUnplugged* screen = Raise(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetShownText(), ControllerUnplugged::kAttachText);
    Press(screen, "PAD_ACCEPT_RELEASED", 0);
    Pump(2);
    EXPECT_TRUE(IsUp()) << "a remote without the nunchuk";
    remote->mFeatures = 1 | 2;
    Press(screen, "PAD_ACCEPT_RELEASED", 0);
    Pump(2);
    EXPECT_FALSE(IsUp());
    EXPECT_EQ(player.mPort, 0) << "the player object was told its port";
}

// Both rows start from mask 0x3 and reconnect on port 2. Taking out port 0 leaves 0x2. Without
// split screen all four ports are added, giving 0x0F; with it just port 2's bit 0x4 is added,
// giving 0x06.
TEST_F(UnpluggedTest, AfterReconnectingTheOnePlayerFrontEndListensToEveryPortSplitScreenOnlyToTheNewOne) {
    const struct {
        int mSplit;
        unsigned mMask;  // of the screen below, after the reconnection from port 2
        int mLastUsed;   // the front end's last-used port
    } rows[] = {
        {0, 0x0F, 2}, // (0x3 without port 0) with all four ports
        {1, 0x06, -1}, // (0x3 without port 0) with port 2 alone
    };
    for (const auto& r : rows) {
        gTheDALManager.ServeInt(FEManager::kDalSplitScreenEvent, r.mSplit);
        // The last-used port is reset for each row, so the -1 expected with split screen shows
        // that this reconnection did not write it.
        FEManager::SetLastUsedFeJoyport(-1);
        FEManager::SetPlayersJoystickPort(0, 0);
        M().SetControllingPlayer(0);
        M().Push("Credits.fng", 7);
        Pump(2);
        FEPackage* below = FEPackageManager::mInstance->FindPackage("Credits.fng");
        ASSERT_NE(below, nullptr);
        // The mask is set by hand before the unplugged screen goes up, which gives the expected
        // values a known starting point.
        below->mControlMask = 0x3;
        ControllerUnplugged* screen = Raise(0);
        ASSERT_NE(screen, nullptr);
        Press(screen, "PAD_BACK_RELEASED", 2);
        Pump(2);
        EXPECT_FALSE(IsUp());
        EXPECT_EQ(below->mControlMask, r.mMask) << "split " << r.mSplit;
        EXPECT_EQ(FEManager::GetPlayersJoystickPort(0), 2);
        EXPECT_EQ(FEManager::GetLastUsedFeJoyport(), r.mLastUsed);
        // The credits package is popped again so that the next row pushes and finds its own, with
        // a mask nobody has touched.
        cFEng::Get().QueuePackagePop(0);
        Pump(2);
    }
}

TEST_F(UnpluggedTest, TheFramesCheckRaisesTheScreenOnlyWhileNoMovieScreenOrMoviesFlowExists) {
    FlowsTest::sGameFlow = FEManager::kGameFlowRacing;
    const struct {
        bool mMoviesFlow, mMovieScreen, mRaised;
    } rows[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& r : rows) {
        FEManager::SetPlayersJoystickPort(0, 0);
        // The flow and the movie screen are owned inside the loop body, so they are gone before
        // the next row starts. Their mere existence is what the check looks at; neither is started
        // or pushed.
        std::unique_ptr<FEMoviesStateManager> flow;
        std::unique_ptr<FEAnyMovieScreen> screen;
        ScreenConstructorData data{FEAnyMovieScreen::kPackage, nullptr, 0};
        if (r.mMoviesFlow) flow = std::make_unique<FEMoviesStateManager>(&M(), "Attract", false);
        if (r.mMovieScreen) screen = std::make_unique<FEAnyMovieScreen>(&data);
        EXPECT_EQ(cFEngJoyInput::IsAllowingControllerError(), r.mRaised);
        // The remote goes: the manager's frames want the error at once and
        // raise it once it has been wanted 0.45 s.
        Send(0, ACTION_PLUGGED);
        // The plugged action gets a frame of its own, so that the unplugged one after it is seen
        // as a change from connected to gone.
        M().Update();
        Send(0, ACTION_UNPLUGGED);
        M().Update();
        EXPECT_TRUE(mPads.IsControllerErrorWanted(0));
        // One tick past the delay is enough. The error is already wanted in all three rows; what
        // differs is whether the frame may raise the screen for it.
        FlowsTest::sNow += cFEngJoyInput::kUnplugDelayTicks + 1;
        M().Update();
        Pump(2);
        EXPECT_EQ(IsUp(), r.mRaised) << "movies flow " << r.mMoviesFlow << ", movie screen " << r.mMovieScreen;
        EXPECT_EQ(M().mUnpluggedPlayer, r.mRaised ? 0 : -1);
        if (ControllerUnplugged* up = ScreenOf<ControllerUnplugged>(ControllerUnplugged::kPackage))
            Press(up, "PAD_ACCEPT_RELEASED", 0);
        // Plugging the remote in again ends the row as it began, also in the rows where no screen
        // came up to be closed.
        Send(0, ACTION_PLUGGED);
        M().Update();
        Pump(2);
        EXPECT_FALSE(IsUp());
    }
}

} // namespace
