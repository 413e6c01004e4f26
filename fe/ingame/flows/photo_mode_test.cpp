// Photo mode over the sample disc's package: which camera it steers and how,
// what its pads do in each state, and what it leaves the garage's camera.
#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/garage_main.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/flows_test_support.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "tools/fng/fng_menu_packages.h"
#include "tools/fng/fng_postrace_packages.h"

#include <string>
#include <vector>

namespace photo_mode_test {

using namespace FlowsTest;
using Photo = FEPhotoModeStateManager;

// Sound ids in the order requested. It lives outside the fixture because the sound hook is a
// captureless lambda.
std::vector<int> sPhotoSounds;
// The fixture's package list keeps pointers into these strings, so they have to outlive SetUp and
// must not change while a test runs.
std::string sPhotoPackage, sPhotoPausePackage;

// The orbit camera as photo mode sees it: what it was told, in order.
class FakeOrbitCamera : public IPhotoModeCamera {
public:
    // Counts every camera, including one a test makes itself, so the garage test expects 1
    // although photo mode makes none.
    explicit FakeOrbitCamera(int view) : mView(view) { ++sMade; }
    ~FakeOrbitCamera() override { ++sDeleted; }
    ICameraMover* GetMover() override { return nullptr; }
    // Logs the call and also keeps the last speed, so a test can check either the sequence or
    // where the camera was left.
    void SetVRotateRired(float speed, bool) override { Log("V", speed), mV = speed; }
    void SetHRotateRired(float speed, bool) override { Log("H", speed), mH = speed; }
    void MoveFocus(float speed, eFocus direction) override { Log(direction == kFocusIn ? "focus 0" : "focus 1", speed); }
    void Tilt(float speed, eTilt direction) override { Log(direction == kTiltUp ? "tilt up" : "tilt down", speed); }
    void Dutch(float speed, eDutch direction) override { Log(direction == kDutchLeft ? "dutch left" : "dutch right", speed); }
    void SetCarPosition(const bVector3&) override {}
    void SetCurrentOrientation(const bVector3&, float, float fov, const bVector3&) override { mFov = fov; }
    // std::to_string writes six decimals, so a speed of 0.5 is logged as "0.500000".
    void Log(const char* what, float value) { mLog.push_back(std::string(what) + " " + std::to_string(value)); }

    int mView;
    // The speeds start at 9, which no test sends. A speed of 0 after closing therefore shows that
    // photo mode really stopped the camera.
    float mV = 9.0f, mH = 9.0f, mFov = 0.0f;
    std::vector<std::string> mLog;
    static inline int sMade = 0, sDeleted = 0;
    // Set by the hook, not by the constructor, so a camera made by a test does not appear here. It
    // is not cleared on deletion, so it is read only while the flow that owns the camera is open.
    static inline FakeOrbitCamera* sLast = nullptr;
};

// The race's pause flow holding photo mode.
struct PauseParent : public FEStateManager {
    using FEStateManager::FEStateManager;
    void Start() override {}
    void HandleChildFlowDone(int code) override { mCode = code; }
    // Starts at -2 so that a flow still running can be told from one that ended with code 0.
    int mCode = -2;
};

// Photo mode runs as a child of PauseParent, which stands where the race's pause flow would and
// records the exit code. Open starts it, the pad calls on the manager drive it, and back followed
// by Pump closes it.
class PhotoModeTest : public Fixture {
protected:
    void SetUp() override {
        sPhotoPackage = kltools::FngPostRaceDescription("FePhotoMode.fng");
        sPhotoPausePackage = kltools::FngAnimMenuDescription(FePauseMain::kPackage);
        // Filled before the base's SetUp so that the packages are there for it to load. The pause
        // menu's package is needed only by the last test.
        mExtraPackages = {sPhotoPackage.c_str(), sPhotoPausePackage.c_str()};
        Fixture::SetUp();
        sPhotoSounds.clear();
        FakeOrbitCamera::sMade = FakeOrbitCamera::sDeleted = 0;
        FakeOrbitCamera::sLast = nullptr;
        FESound::sRequestedId = [](int id) { sPhotoSounds.push_back(id); };
        // The whole set of camera calls is saved before one entry is replaced, and TearDown puts
        // it back.
        mSavedCalls = Sim::gPhotoModeCameraCalls;
        Sim::gPhotoModeCameraCalls.mCreateSelectCarMover = [](int view) -> IPhotoModeCamera* {
            return FakeOrbitCamera::sLast = new FakeOrbitCamera(view);
        };
        mParent = new PauseParent(&M());
        M().PushChildManager(mParent, FEManager::kStatePause);
    }
    void TearDown() override {
        gFEPauseFlowCalls = FEPauseFlowCalls{};
        Sim::gPhotoModeCameraCalls = mSavedCalls;
        FESound::sRequestedId = nullptr;
        // The garage test points this at a local object, so it is cleared before the base takes
        // the front end down.
        FeGarageMain::spInstance = nullptr;
        Fixture::TearDown();
        EXPECT_EQ(Photo::sInstance, nullptr) << "photo mode outlived its test";
    }
    // Starts the flow in the parent's state 7, the pause flow's photo-mode state, and pumps until
    // its screen is up. The reference is good only until the flow closes.
    Photo& Open(int entryPoint) {
        auto* photo = new Photo(mParent, entryPoint, 0u);
        mParent->PushChildManager(photo, 7);
        Pump();
        return *photo;
    }
    bool PhotoRunning() const { return mParent->GetActiveChild() != nullptr; }
    // An object that is not in the package counts as hidden too.
    static bool Hidden(const FEObject* o) { return o == nullptr || (o->mFlags & FE::kFlagHidden) != 0; }
    // The expected sounds and camera logs follow this order: up, down, left, right, left trigger,
    // right trigger.
    void PressEveryDirection() {
        M().OnPadUp();
        M().OnPadDown();
        M().OnPadLeft(0);
        M().OnPadRight(0);
        M().OnPadButton(FEStateManager::kLTrigger);
        M().OnPadButton(FEStateManager::kRTrigger);
    }
    PauseParent* mParent = nullptr;
    Sim::PhotoModeCameraCalls mSavedCalls;
};

TEST_F(PhotoModeTest, OpenedWhileTheCarCrashesTheScreenHasNoFreeCameraAndOnlyBackLeaves) {
    // Served before opening, since the flow chooses between its crashing and running states when
    // it starts.
    ASSERT_TRUE(gTheDALManager.ServeInt(Photo::kDalIsCrashing, 1));
    Photo& photo = Open(Photo::kEntryRace);
    ASSERT_NE(FePhotoModeMenuScreen::sInstance, nullptr);
    EXPECT_EQ(photo.GetCurrentState(), Photo::kStateCrashing);
    EXPECT_FALSE(photo.IsReady());
    EXPECT_EQ(FakeOrbitCamera::sMade, 0);
    EXPECT_EQ(photo.GetActionQueue(0), nullptr);
    EXPECT_NE(DALPauseStates::mPauseState, DALPauseStates::kPhotoModeOn) << "no photo-mode pause while crashing";
    PressEveryDirection();
    M().OnPadAccept();
    // Six presses give six different refusals, one for each direction or trigger in turn. The list
    // ends there, so accept made no sound.
    EXPECT_EQ(sPhotoSounds, (std::vector<int>{21, 20, 22, 23, 28, 29})) << "refusals only; accept takes no photo";
    EXPECT_TRUE(PhotoRunning());
    M().OnPadBack();
    Pump();
    EXPECT_EQ(sPhotoSounds.back(), Photo::kSoundBack);
    EXPECT_FALSE(PhotoRunning());
    EXPECT_EQ(mParent->mCode, 0);
}

TEST_F(PhotoModeTest, InARaceTheFlowPausesForPhotosAndTheDPadTiltsAndTurnsTheNewCamera) {
    Photo& photo = Open(Photo::kEntryRace);
    EXPECT_EQ(photo.GetCurrentState(), Photo::kStateRunning);
    EXPECT_EQ(DALPauseStates::mPauseState, DALPauseStates::kPhotoModeOn);
    ASSERT_NE(FakeOrbitCamera::sLast, nullptr);
    FakeOrbitCamera& camera = *FakeOrbitCamera::sLast;
    EXPECT_EQ(camera.mView, 1);
    EXPECT_EQ(camera.mFov, Photo::kFieldOfView);
    PressEveryDirection();
    // Six presses give four entries: the directions reach the camera straight from the pad calls,
    // each with speed 0, and the triggers add nothing.
    EXPECT_EQ(camera.mLog, (std::vector<std::string>{"tilt up 0.000000", "tilt down 0.000000", "dutch left 0.000000",
                                                     "dutch right 0.000000"}));
    EXPECT_TRUE(sPhotoSounds.empty()) << "the triggers move the focus through the action queues";
    M().OnPadAccept();
    // Nothing had sounded before this press, so the single entry belongs to accept.
    EXPECT_EQ(sPhotoSounds, std::vector<int>{Photo::kSoundRefused});
    EXPECT_TRUE(PhotoRunning()) << "accept takes no photo";
    EXPECT_TRUE(Hidden(FE::Object::FindObject(FePhotoModeMenuScreen::kPackage, FePhotoModeMenuScreen::kTakePhotoButton)));
    M().OnPadBack();
    Pump();
    EXPECT_FALSE(PhotoRunning());
    EXPECT_EQ(DALPauseStates::mPauseState, DALPauseStates::kPhotoModeOff);
    EXPECT_EQ(FakeOrbitCamera::sDeleted, 1) << "the camera it made goes with it";
}

TEST_F(PhotoModeTest, OpenedByTheSecondPlayerTheCameraIsOnTheSecondViewAndOnlyPortOneIsRead) {
    const struct {
        int mControlling, mControllingPort, mView;
        // The view is the controlling player's number plus one, so player 0 gets view 1 and player
        // 1 gets view 2. Only the queue of that player's own port is enabled, and a port of -1
        // enables both.
        bool mPort0, mPort1;
    } rows[] = {
        {0, 0, 1, true, false},
        {1, 1, 2, false, true},
        {0, -1, 1, true, true}, // no pad of its own: every pad controls
    };
    for (const auto& r : rows) {
        // Port assignments outlast a row, so both are cleared before the row sets its own.
        FEManager::SetPlayersJoystickPort(0, -1);
        FEManager::SetPlayersJoystickPort(1, -1);
        FEManager::SetPlayersJoystickPort(r.mControlling, r.mControllingPort);
        M().SetControllingPlayer(r.mControlling);
        Photo& photo = Open(Photo::kEntryRace);
        ASSERT_NE(FakeOrbitCamera::sLast, nullptr);
        EXPECT_EQ(FakeOrbitCamera::sLast->mView, r.mView) << r.mControlling;
        EXPECT_EQ(photo.GetView(), r.mView);
        ASSERT_NE(photo.GetActionQueue(0), nullptr);
        ASSERT_NE(photo.GetActionQueue(1), nullptr);
        EXPECT_EQ(photo.GetActionQueue(0)->IsEnabled(), r.mPort0) << r.mControlling;
        EXPECT_EQ(photo.GetActionQueue(1)->IsEnabled(), r.mPort1) << r.mControlling;
        // Closes this row's flow so that the next Open starts with no active child and creates a
        // new camera.
        M().OnPadBack();
        Pump();
        EXPECT_FALSE(PhotoRunning());
    }
}

TEST_F(PhotoModeTest, TheQueuedPadActionsTurnTheCameraAndMoveItsFocus) {
    Photo& photo = Open(Photo::kEntryRace);
    ASSERT_NE(FakeOrbitCamera::sLast, nullptr);
    // Up and left keep the sign of the pad value while down and right reverse it, so down at 0.25
    // becomes V -0.25. The triggers pass their value on and choose the focus direction. Accept has
    // no log text because it must be taken from the queue without moving the camera.
    const struct {
        int mAction;
        float mValue;
        const char* mLog;
    } rows[] = {
        {FRONTENDACTION_UP, 0.5f, "V 0.500000"},       {FRONTENDACTION_DOWN, 0.25f, "V -0.250000"},
        {FRONTENDACTION_LEFT, 0.75f, "H 0.750000"},    {FRONTENDACTION_RIGHT, 0.5f, "H -0.500000"},
        {FRONTENDACTION_LTRIGGER, 1.0f, "focus 0 1.000000"}, {FRONTENDACTION_RTRIGGER, 1.0f, "focus 1 1.000000"},
        {FRONTENDACTION_ACCEPT, 1.0f, nullptr},
    };
    ActionQueue* queue = photo.GetActionQueue(0);
    ASSERT_NE(queue, nullptr);
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        ActionData a;
        a.mID = r.mAction;
        a.mPort = 0;
        a.mData = r.mValue;
        ASSERT_TRUE(queue->ReceiveAction(a));
        if (r.mLog) expected.push_back(r.mLog);
    }
    // Drops anything logged while opening, so the single tick below accounts for the whole log.
    FakeOrbitCamera::sLast->mLog.clear();
    Tick(1.0f / 60.0f);
    EXPECT_EQ(FakeOrbitCamera::sLast->mLog, expected);
    EXPECT_TRUE(queue->IsEmpty()) << "every action is read once";
    M().OnPadBack();
    Pump();
}

TEST_F(PhotoModeTest, StartTogglesTheControlsTextBetweenItsTwoKeys) {
    Open(Photo::kEntryRace);
    FEObject* text = FE::Object::FindObject(FePhotoModeMenuScreen::kPackage, FEHashUpper("WINDTUNNEL_TEXT"));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->mType, FE_String);
    // Looks the label up afresh on each call, so it can be compared after every press.
    auto key = [text] { return static_cast<FEString*>(text)->mLabelHash; };
    EXPECT_EQ(key(), FePhotoModeMenuScreen::kControlsHidden);
    // The text starts hidden, so three presses of start give shown, hidden, shown, and button 5
    // then hides it again.
    const u32 expected[] = {FePhotoModeMenuScreen::kControlsShown, FePhotoModeMenuScreen::kControlsHidden,
                            FePhotoModeMenuScreen::kControlsShown};
    for (u32 k : expected) {
        M().OnPadStart();
        EXPECT_EQ(key(), k);
    }
    M().OnPadButton(5); // button 5 toggles as start does
    M().OnPadButton(4); // the replay it would go to is not there
    EXPECT_EQ(key(), FePhotoModeMenuScreen::kControlsHidden);
    // Three presses of start and one of button 5 make four sounds; button 4 adds none.
    EXPECT_EQ(sPhotoSounds, (std::vector<int>{1, 1, 1, 1}));
    M().OnPadBack();
    Pump();
}

TEST_F(PhotoModeTest, ClosingInTheGarageLeavesTheGaragesCameraInPlaceAndAtRest) {
    // Lives on the stack and belongs to the test, so photo mode must only borrow it.
    FakeOrbitCamera garageCamera(1);
    FeGarageMain garage;
    garage.mCameraMover = &garageCamera;
    // Both flags are raised beforehand so that closing can be seen to clear them.
    garage.mPhotoModeShown = garage.mPhotoModeCamera = true;
    FeGarageMain::spInstance = &garage;
    Photo& photo = Open(Photo::kEntryShowcase);
    EXPECT_EQ(photo.GetCameraMover(), &garageCamera);
    EXPECT_EQ(FakeOrbitCamera::sMade, 1) << "no camera of its own";
    EXPECT_NE(DALPauseStates::mPauseState, DALPauseStates::kPhotoModeOn) << "the garage is not racing";
    ActionData a;
    a.mID = FRONTENDACTION_LEFT;
    a.mPort = 0;
    a.mData = 0.5f;
    ASSERT_TRUE(photo.GetActionQueue(0)->ReceiveAction(a));
    Tick(1.0f / 60.0f);
    // The left action arrives unchanged as a turn of 0.5, which gives the close below a moving
    // camera to stop.
    EXPECT_EQ(garageCamera.mH, 0.5f);
    M().OnPadBack();
    Pump();
    EXPECT_FALSE(PhotoRunning());
    EXPECT_EQ(garageCamera.mH, 0.0f);
    EXPECT_EQ(garageCamera.mV, 0.0f);
    // Checked while the local camera is still alive; its own destructor raises the count only when
    // the test ends.
    EXPECT_EQ(FakeOrbitCamera::sDeleted, 0);
    EXPECT_FALSE(garage.mPhotoModeShown);
    EXPECT_FALSE(garage.mPhotoModeCamera);
}

// The pause menu's photo-mode row: photo mode takes the menu's place for the
// player's car and, left with back, gives the menu back at its top level,
// the race still held by the pause.
TEST_F(PhotoModeTest, ThePauseMenusPhotoModeRowReplacesTheMenuUntilBack) {
    static int sCar;
    // Set on each run because a static keeps its value when the test is repeated.
    sCar = -2;
    gFEPauseFlowCalls.mCreatePhotoModeFlow = [](FEStateManager* parent, int entryPoint, int car) {
        sCar = car;
        return Photo::Create(parent, entryPoint, car);
    };
    ASSERT_TRUE(gTheDALManager.ServeInt(DALIds::kCareerCar, 77));
    ASSERT_TRUE(gTheDALManager.ServeInt(Photo::kDalIsCrashing, 0));
    // Hung under mParent and not under the manager, so the pause's own exit code ends up in mCode.
    auto* pause = static_cast<FEPauseStateManager*>(FEPauseStateManager::CreateInstance(mParent));
    mParent->PushChildManager(pause, 1);
    Pump();
    ASSERT_NE(FePauseMain::spInstance, nullptr);
    M().OnOptionSelected(u32(FEPauseStateManager::kOptionPhotoMode), 0);
    Pump();
    EXPECT_EQ(sCar, 77) << "the player's car goes with it";
    EXPECT_EQ(pause->GetCurrentState(), FEPauseStateManager::kStatePhotoMode);
    ASSERT_NE(Photo::sInstance, nullptr);
    EXPECT_EQ(Photo::sInstance->GetCurrentState(), Photo::kStateRunning);
    EXPECT_EQ(FePauseMain::spInstance, nullptr) << "the menu made way";
    EXPECT_NE(FePhotoModeMenuScreen::sInstance, nullptr);
    EXPECT_EQ(DALPauseStates::mPauseState, DALPauseStates::kPhotoModeOn);

    // The first back goes to photo mode, the innermost flow, and ends only that.
    M().OnPadBack();
    Pump();
    EXPECT_EQ(Photo::sInstance, nullptr);
    EXPECT_EQ(FePhotoModeMenuScreen::sInstance, nullptr);
    EXPECT_EQ(pause->GetCurrentState(), FEPauseStateManager::kStateMain);
    EXPECT_NE(FePauseMain::spInstance, nullptr);
    EXPECT_EQ(DALPauseStates::mPauseState, DALPauseStates::kPhotoModeOff);
    EXPECT_EQ(mParent->mCode, -2) << "the pause goes on";

    // With photo mode gone the menu is at its top level again, so the same button now ends the
    // pause with the resume code 0.
    M().OnPadBack();
    Pump();
    EXPECT_EQ(mParent->mCode, 0) << "resumed";
}

} // namespace photo_mode_test
