// The front end's pad input: actions become the engine's pad bits, the ports
// it listens to follow the players, and a missing controller raises the
// controller-unplugged error package after 0.45 s.
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"
#include "input/input_calls.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "sim/iface/unplug_error_allowable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int sNow = 0;       // the wall clock, 1/4000 s
int sFlowState = 6; // racing unless a test says otherwise
std::vector<bool> sThirdButton;
int sSecondButtons = 0;

class CountingDevice : public InputDevice {
public:
    explicit CountingDevice(int* stops) : InputDevice(0), mStops(stops) {}
    void Initialize() override {}
    void PollDevice() override {}
    int GetNumDeviceScalar() const override { return 0; }
    void StartVibration() override {}
    void StopVibration() override { ++*mStops; }

private:
    int* mStops;
};

class Refusing : public IUnplugErrorAllowable {
public:
    bool IsUnplugMessageAllowed() override { return false; }
};

class PadInput : public ::testing::Test {
protected:
    void SetUp() override {
        cFEng::Get().ResetForTests();
        gFEngSystems = cFEngSystems{};
        sNow = 1000;
        sFlowState = 6;
        sThirdButton.clear();
        sSecondButtons = 0;
        Input::gCalls.mRealTime = [] { return sNow; };
        gFEngJoyInputCalls = cFEngJoyInputCalls{};
        gFEngJoyInputCalls.mGameFlowState = [] { return sFlowState; };
        gFEngJoyInputCalls.mSetThirdButtonHeld = [](bool held) { sThirdButton.push_back(held); };
        gFEngJoyInputCalls.mSetVibelistSecondButton = [] { ++sSecondButtons; };
        cFEngJoyInput::mInstance = &mPads;
        FEManager::Init();
        FEManager::mInstance->mUnpluggedPlayer = -1; // the manager outlives each test's pads
        for (int player = 0; player < 4; ++player) FEManager::SetPlayersJoystickPort(player, -1);
        FEManager::SetLastUsedFeJoyport(-1);
        IOModule::GetIOModule()->Reset();
        IOModule::GetIOModule()->AdoptDevice(0, new CountingDevice(&mStops));
        IOModule::GetIOModule()->AdoptDevice(1, new CountingDevice(&mStops));
    }
    void TearDown() override {
        IOModule::GetIOModule()->Reset();
        gTheDALManager.UnserveAll();
        gFEngJoyInputCalls = cFEngJoyInputCalls{};
        Input::gCalls.mRealTime = nullptr;
        cFEngJoyInput::mInstance = nullptr;
        FEManager::SetPlayersJoystickPort(0, 0);
        FEManager::SetLastUsedFeJoyport(-1);
        cFEng::Get().ResetForTests();
    }
    void Send(int port, int action, float value = 0.0f) {
        ActionData a;
        a.mID = action;
        a.mPort = port;
        a.mData = value;
        ASSERT_TRUE(mPads.GetQueue(port).ReceiveAction(a));
    }
    // The frame's pads, then the check after the engine's service.
    void Frame() {
        mPads.HandleJoy();
        mPads.CheckUnplugged();
    }
    cFEngJoyInput mPads;
    int mStops = 0;
};

TEST_F(PadInput, TheLastValueOfEachActionMakesThePadMask) {
    Send(0, ACTION_PLUGGED);
    Send(1, ACTION_PLUGGED);
    mPads.HandleJoy();
    struct Step {
        int mPort, mAction;
        float mValue;
        unsigned mMask0, mMask1; // after the step's frame
    } steps[] = {
        // A press and its release in one frame: the release is last.
        {0, FRONTENDACTION_ACCEPT, 1.0f, 0x0010, 0}, {0, FRONTENDACTION_ACCEPT, 0.0f, 0, 0},
        {0, FRONTENDACTION_DOWN, 1.0f, 0x0002, 0},   {0, FRONTENDACTION_BUTTON5, 1.0f, 0x4002, 0},
        // Both cancels drive the back bit: it stays while either is held.
        {1, FRONTENDACTION_CANCEL, 1.0f, 0x4002, 0x0020}, {1, FRONTENDACTION_CANCEL_ALT, 1.0f, 0x4002, 0x0020},
        {1, FRONTENDACTION_CANCEL, 0.0f, 0x4002, 0x0020}, {1, FRONTENDACTION_CANCEL_ALT, 0.0f, 0x4002, 0},
        // Rounded: 0.4 is off, 0.6 on; an action of no row changes nothing.
        {1, FRONTENDACTION_RTRIGGER, 0.4f, 0x4002, 0}, {1, FRONTENDACTION_RTRIGGER, 0.6f, 0x4002, 0x0100},
        {0, GAMEACTION_GAS, 1.0f, 0x4002, 0x0100},
    };
    // The first two steps share one frame.
    Send(0, FRONTENDACTION_ACCEPT, 1.0f);
    Send(0, FRONTENDACTION_ACCEPT, 0.0f);
    mPads.HandleJoy();
    EXPECT_EQ(mPads.GetJoyPadMask(0), 0u) << "a press and a release in one frame";
    for (size_t i = 2; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        Send(s.mPort, s.mAction, s.mValue);
        mPads.HandleJoy();
        EXPECT_EQ(mPads.GetJoyPadMask(0), s.mMask0) << "step " << i;
        EXPECT_EQ(mPads.GetJoyPadMask(1), s.mMask1) << "step " << i;
    }
    EXPECT_EQ(FEManager::GetLastUsedFeJoyport(), 1);

    // A controller gone, the queue's flush and FlushActions let go of every bit.
    Send(1, ACTION_UNPLUGGED);
    mPads.HandleJoy();
    EXPECT_EQ(mPads.GetJoyPadMask(1), 0u);
    Send(0, ACTION_FLUSH);
    mPads.HandleJoy();
    EXPECT_EQ(mPads.GetJoyPadMask(0), 0u) << "the flushed mapping would never send the releases";
    Send(0, FRONTENDACTION_UP, 1.0f);
    mPads.HandleJoy();
    mPads.FlushActions();
    EXPECT_EQ(mPads.GetJoyPadMask(0), 0u);
}

TEST_F(PadInput, WhileTextIsCapturedTheThirdButtonSetsItsBitButNotTheManagers) {
    Send(0, ACTION_PLUGGED);
    Send(0, FRONTENDACTION_BUTTON3, 1.0f);
    Send(0, FRONTENDACTION_BUTTON2, 1.0f);
    mPads.HandleJoy();
    EXPECT_EQ(sThirdButton, std::vector<bool>{true});
    EXPECT_EQ(sSecondButtons, 1);

    FEKeyboardInput* keyboard = FEKeyboardInput::GetInterface();
    keyboard->BeginInputCapturing(8, KEYBOARD_MODE_PLAIN, nullptr, 0, 0, nullptr);
    ASSERT_TRUE(keyboard->IsCapturing());
    Send(0, FRONTENDACTION_BUTTON3, 0.0f);
    Send(0, FRONTENDACTION_BUTTON3, 1.0f);
    Send(0, FRONTENDACTION_BUTTON2, 1.0f);
    mPads.HandleJoy();
    keyboard->CancelInput();
    EXPECT_EQ(mPads.GetJoyPadMask(0), 0x1800u) << "both bits are set";
    EXPECT_EQ(sThirdButton, std::vector<bool>{true}) << "the manager heard nothing while capturing";
    EXPECT_EQ(sSecondButtons, 1);

    Send(0, FRONTENDACTION_BUTTON3, 0.0f);
    mPads.HandleJoy();
    EXPECT_EQ(sThirdButton, (std::vector<bool>{true, false}));
}

TEST_F(PadInput, AMissingControllerRaisesTheUnpluggedPackageOnceAfterItsDelay) {
    FEManager::SetPlayersJoystickPort(0, 0);
    FEManager::SetPlayersJoystickPort(1, 1);
    Send(0, ACTION_PLUGGED);
    Send(1, ACTION_PLUGGED);
    Frame();
    EXPECT_TRUE(mPads.IsRequiredJoy(0));
    EXPECT_TRUE(mPads.IsRequiredJoy(1));
    cFEng& fe = cFEng::Get();

    // Gone for 0.4 s, then back: nothing.
    Send(1, ACTION_UNPLUGGED);
    Frame();
    EXPECT_TRUE(mPads.IsControllerErrorWanted(1));
    sNow += 1600;
    Frame();
    Send(1, ACTION_PLUGGED);
    Frame();
    EXPECT_FALSE(mPads.IsControllerErrorWanted(1));
    sNow += 4000;
    Frame();
    EXPECT_EQ(fe.GetPushes(), 0);

    // Gone for 0.5 s: the package once, whatever the check is run again.
    Send(1, ACTION_UNPLUGGED);
    Frame();
    sNow += 1800;
    Frame();
    EXPECT_EQ(fe.GetPushes(), 0) << "exactly 0.45 s is not more than it";
    sNow += 200;
    for (int i = 0; i < 5; ++i) {
        Frame();
        sNow += 100;
    }
    EXPECT_EQ(fe.GetPushes(), 1);
    EXPECT_EQ(fe.GetErrorPackage(), "ControllerUnplugged.fng");
    EXPECT_EQ(fe.GetErrorPort(), 4);
    EXPECT_EQ(fe.GetPackageDataArg("ControllerUnplugged.fng"), 1) << "the port number";
    EXPECT_EQ(mPads.GetUnpluggedPlayer(), 1);
    EXPECT_EQ(mStops, 2) << "every device stopped its vibration";
}

TEST_F(PadInput, NoUnpluggedPackageWhileRefusedOrWhileTheFrontEndUnloads) {
    FEManager::SetPlayersJoystickPort(0, 0);
    Send(0, ACTION_PLUGGED);
    Frame();
    {
        Refusing movie;
        Send(0, ACTION_UNPLUGGED);
        Frame();
        sNow += 4000;
        Frame();
        EXPECT_EQ(cFEng::Get().GetPushes(), 0) << "one registered object refuses";
    }
    Send(0, ACTION_PLUGGED);
    Frame();
    sFlowState = cFEngJoyInput::kGameFlowUnloadingFrontEnd;
    Send(0, ACTION_UNPLUGGED);
    Frame();
    EXPECT_FALSE(mPads.IsControllerErrorWanted(0));
    sNow += 4000;
    Frame();
    EXPECT_EQ(cFEng::Get().GetPushes(), 0);

    // A port no controller was ever seen on wants no error.
    sFlowState = 6;
    FEManager::SetPlayersJoystickPort(0, 1);
    Frame();
    EXPECT_FALSE(mPads.IsControllerErrorWanted(1));
}

TEST_F(PadInput, PortsFollowThePlayers) {
    // Split screen: a plug-in on player 0's port also enables player 1's.
    gTheDALManager.ServeInt(cFEngJoyInput::kSplitScreenId, 1);
    FEManager::SetPlayersJoystickPort(0, 0);
    FEManager::SetPlayersJoystickPort(1, 1);
    mPads.JoyDisable(cFEngJoyInput::kAllPorts, true);
    Send(0, ACTION_PLUGGED);
    mPads.HandleJoy();
    EXPECT_TRUE(mPads.IsJoyEnabled(0));
    EXPECT_TRUE(mPads.IsJoyEnabled(1));

    // One player: only the port plugged in.
    gTheDALManager.ServeInt(cFEngJoyInput::kSplitScreenId, 0);
    mPads.JoyDisable(cFEngJoyInput::kAllPorts, true);
    Send(0, ACTION_PLUGGED);
    mPads.HandleJoy();
    EXPECT_TRUE(mPads.IsJoyEnabled(0));
    EXPECT_FALSE(mPads.IsJoyEnabled(1));

    // The one-player front end: a controller back on player 0's port returns
    // it to shared input.
    sFlowState = cFEngJoyInput::kGameFlowInFrontEnd;
    mPads.CheckUnplugged();
    EXPECT_EQ(FEManager::GetPlayersJoystickPort(0), 4);
    EXPECT_EQ(FEManager::GetPlayersJoystickPort(1), -1);
    EXPECT_FALSE(mPads.IsRequiredJoy(0));
    EXPECT_FALSE(mPads.IsRequiredJoy(1));
    EXPECT_TRUE(mPads.IsJoyEnabled(4));

    // Player 0 on every port uses the last port the front end heard.
    FEManager::SetLastUsedFeJoyport(1);
    Send(1, ACTION_UNPLUGGED);
    mPads.HandleJoy();
    mPads.CheckUnplugged();
    EXPECT_FALSE(mPads.IsControllerErrorWanted(1)) << "never seen on port 1";
    Send(1, ACTION_PLUGGED);
    mPads.HandleJoy();
    Send(1, ACTION_UNPLUGGED);
    mPads.HandleJoy();
    mPads.CheckUnplugged();
    EXPECT_TRUE(mPads.IsControllerErrorWanted(1));
    EXPECT_TRUE(mPads.IsRequiredJoy(1));
}

} // namespace
