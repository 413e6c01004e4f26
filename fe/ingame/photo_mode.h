// Photo mode: the race stopped (or the garage's car on show) and a free
// orbit camera the pad moves around the car. Its flow reads the pad's
// actions from queues of its own and turns them into the orbit, tilt and
// focus of a select-car mover: in a race a new one on the player's view, in
// the garage the garage's own. No photo is ever taken: the take-photo button
// stays hidden. The cameras read sInstance to know photo mode runs.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"
#include "platform/os_types.h"
#include "sim/iface/photo_camera.h"

class ActionQueue;

// The easter egg's switch bEnableRightStickInFrontend, installed by the
// program: photo mode then reads the pad through the right-stick action map.
// Empty: off.
inline bool (*gPhotoModeRightStickInFrontend)() = nullptr;

class FePhotoModeMenuScreen : public MenuScreen {
public:
    static constexpr const char* kPackage = "FePhotoMode.fng";
    static constexpr u32 kTakePhotoButton = 0x4530BBA3;
    static constexpr u32 kControlsShown = 0x936AA493, kControlsHidden = 0xCF46ADDA;

    explicit FePhotoModeMenuScreen(ScreenConstructorData* data);
    ~FePhotoModeMenuScreen() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FePhotoModeMenuScreen(data); }

    void SetIsShowingControls(bool showing);
    void HideTakePhotoButton();
    void ShowDPadHelp(bool wheel);

    static FePhotoModeMenuScreen* sInstance;
};

class FEPhotoModeStateManager : public FEStateManager {
public:
    static constexpr int kEntryRace = 0, kEntryShowcase = 1;
    enum : int { kStateRace = 0, kStateShowcase = 1, kStateRunning = 2, kStateCrashing = 3, kStateChild = 4 };
    static constexpr int kQueues = 2;
    static constexpr int kDalIsCrashing = 1059, kDalWidescreen = 5065;
    static constexpr u32 kRightStickMapping = 0x58364113;
    static constexpr float kFieldOfView = 50.0f;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundRefused = 19, kSoundNoTiltDown = 20,
                         kSoundNoTiltUp = 21, kSoundNoDutchLeft = 22, kSoundNoDutchRight = 23,
                         kSoundNoFocusIn = 28, kSoundNoFocusOut = 29;

    // car: the car on show (the pause flow passes the career's, the garage
    // -1); photo mode makes no use of it.
    FEPhotoModeStateManager(FEStateManager* parent, int entryPoint, unsigned car);
    ~FEPhotoModeStateManager() override;
    const char* GetFlowName() const override { return "FEPhotoModeStateManager"; }
    static FEStateManager* Create(FEStateManager* parent, int entryPoint, int car) {
        return new FEPhotoModeStateManager(parent, entryPoint, unsigned(car));
    }

    void Start() override;
    void EnterNormal();
    void EnterShowcase();
    void SetupScreen();
    void SetupCamera();
    void SetupActionQueues();
    void UpdateActionQueues();

    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenDestructed() override;
    void HandleScreenTick() override;
    void HandleChildFlowDone(int) override;
    void HandlePadUp() override;
    void HandlePadDown() override;
    void HandlePadLeft(u32) override;
    void HandlePadRight(u32) override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadStart() override;
    void HandlePadButton(int button) override;
    void HandleOnlineDisconnect() override;

    void Tilt(IPhotoModeCamera::eTilt direction);
    void Dutch(IPhotoModeCamera::eDutch direction);
    bool CanTakePhoto() const;
    void TakePhoto() {}
    void GoToReplayMode() {}
    bool IsPlayerUsingAWheel() const;

    IPhotoModeCamera* GetCameraMover() const { return mCameraMover; }
    ActionQueue* GetActionQueue(int port) const { return port >= 0 && port < kQueues ? mActionQueues[port] : nullptr; }
    int GetView() const { return mView; }
    bool IsReady() const { return mReady; }
    bool IsShowingControls() const { return mShowingControls; }

    // Non-null while photo mode runs.
    static FEPhotoModeStateManager* sInstance;

private:
    void ToggleControls();
    static int ControllingPlayer();
    ActionQueue* mActionQueues[kQueues] = {}; // owned
    IPhotoModeCamera* mCameraMover = nullptr;  // owned unless it is the garage's
    int mView = 1;
    bool mReady = false;
    bool mShowingControls = false;
};

// The photo-mode screen's package messages: its widescreen and standard
// layouts and its start.
// FEHashUpper of "SET_WIDESCREEN", "SET_STANDARD" and "START".
extern const u32 kPhotoModeWideScreen;
extern const u32 kPhotoModeStandardScreen;
extern const u32 kPhotoModeStartMessage;
