// Photo mode's flow and screen.
#include "fe/ingame/photo_mode.h"

#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/garage_main.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "sim/iface/camera.h"
#include "sim/iface/player.h"

#include <cmath>

const u32 kPhotoModeWideScreen = FEHashUpper("SET_WIDESCREEN");
const u32 kPhotoModeStandardScreen = FEHashUpper("SET_STANDARD");
const u32 kPhotoModeStartMessage = FEHashUpper("START");

namespace {
// A full turn is 65536 angle units, so 16384 units become 90 degrees.
constexpr float kDegreesPerAngleUnit = 360.0f / 65536.0f;

// Skips null entries in the list and returns null when there is no local player, which SetupCamera
// checks for.
IPlayer* PhotoFirstLocalPlayer() {
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL))
        if (player) return player;
    return nullptr;
}

// The value starts at 0 and GetInt's result is ignored, so a question the data manager leaves
// unanswered reads as 0, which callers here take as "no".
int PhotoDalInt(int id, int racer = -1) {
    int value = 0;
    gTheDALManager.GetInt(id, value, racer);
    return value;
}
} // namespace

// ---- Screen ----

FePhotoModeMenuScreen* FePhotoModeMenuScreen::sInstance = nullptr;

FePhotoModeMenuScreen::FePhotoModeMenuScreen(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    cFEng::Get().QueuePackageMessage(bStringHash("PLATFORM_WII"), mPackageName, nullptr);
}

FePhotoModeMenuScreen::~FePhotoModeMenuScreen() {
    // Only the screen that sInstance still points at may clear it; a newer screen could have
    // replaced it.
    if (sInstance == this) sInstance = nullptr;
}

// Does nothing when the package has no such text object. The flag picks one of two language
// strings; it does not hide the object.
void FePhotoModeMenuScreen::SetIsShowingControls(bool showing) {
    if (FEObject* text = FE::Object::FindObject(mPackageName, FEHashUpper("WINDTUNNEL_TEXT")))
        FE::String::SetLanguageHash(text, showing ? kControlsShown : kControlsHidden);
}

void FePhotoModeMenuScreen::HideTakePhotoButton() {
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kTakePhotoButton), false);
}

// The two objects are alternatives: exactly one is asked to be visible, depending on whether a
// wheel is used.
void FePhotoModeMenuScreen::ShowDPadHelp(bool wheel) {
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, FEHashUpper("DPAD")), wheel);
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, FEHashUpper("CONTROLLER_ICON_3")), !wheel);
}

// ---- Flow ----

FEPhotoModeStateManager* FEPhotoModeStateManager::sInstance = nullptr;

FEPhotoModeStateManager::FEPhotoModeStateManager(FEStateManager* parent, int entryPoint, unsigned)
    : FEStateManager(parent, entryPoint) {
    sInstance = this;
}

// The queues belong to this flow and are deleted here. The camera mover may be the garage's or our
// own, and only our own is deleted.
FEPhotoModeStateManager::~FEPhotoModeStateManager() {
    for (ActionQueue*& queue : mActionQueues) {
        delete queue;
        queue = nullptr;
    }
    if (FeGarageMain* garage = FeGarageMain::spInstance) {
        // The garage's mover stays with the garage, at rest.
        garage->mPhotoModeShown = false;
        garage->mPhotoModeCamera = false;
        if (IPhotoModeCamera* mover = garage->GetCameraMover()) {
            // Zero rates stop any rotation left over from the last stick input; otherwise the
            // garage's camera would be handed back still turning.
            mover->SetHRotateRired(0.0f, false);
            mover->SetVRotateRired(0.0f, false);
        }
        // SetupCamera takes the garage's mover without taking ownership, so deleting that one
        // would leave the garage with a dangling pointer.
        if (mCameraMover != garage->GetCameraMover()) delete mCameraMover;
    } else {
        delete mCameraMover;
    }
    mCameraMover = nullptr;
    if (sInstance == this) sInstance = nullptr;
}

// Without a front-end manager the first player, 0, is assumed to be in control.
int FEPhotoModeStateManager::ControllingPlayer() {
    return FEManager::mInstance ? FEManager::mInstance->GetControllingPlayer() : 0;
}

// An entry point other than these two pushes nothing.
void FEPhotoModeStateManager::Start() {
    if (mEntryPoint == kEntryRace) EnterNormal();
    else if (mEntryPoint == kEntryShowcase) EnterShowcase();
}

// Whether the player is crashing is asked once, at entry, and picks the state that
// HandleScreenConstructed acts on. The crashing state gets the screen without camera or pad
// queues.
void FEPhotoModeStateManager::EnterNormal() {
    Push(FePhotoModeMenuScreen::kPackage, PhotoDalInt(kDalIsCrashing, 0) != 0 ? kStateCrashing : kStateRace);
    mReady = false;
}

void FEPhotoModeStateManager::EnterShowcase() {
    Push(FePhotoModeMenuScreen::kPackage, kStateShowcase);
    mReady = false;
}

// Needs the constructed screen, so it is called from HandleScreenConstructed and returns quietly
// without one. The controls text starts in its hidden form and the photo button is hidden.
void FEPhotoModeStateManager::SetupScreen() {
    FePhotoModeMenuScreen* screen = FePhotoModeMenuScreen::sInstance;
    if (screen == nullptr) return;
    cFEng::Get().QueuePackageMessage(PhotoDalInt(kDalWidescreen) != 0 ? kPhotoModeWideScreen : kPhotoModeStandardScreen,
                                     FePhotoModeMenuScreen::kPackage, nullptr);
    screen->SetIsShowingControls(false);
    screen->HideTakePhotoButton();
}

// Camera and queues are built only now, because SetupActionQueues also updates the pad help on the
// screen itself. A race entry moves on to kStateRunning and asks for the pause; the showcase does
// neither.
void FEPhotoModeStateManager::HandleScreenConstructed(MenuScreen*) {
    switch (mCurrentState) {
    case kStateRace:
    case kStateRunning:
        SetupScreen();
        mReady = true;
        ChangeState(kStateRunning);
        DALPauseStates::RequestPhotoModePause();
        SetupCamera();
        SetupActionQueues();
        break;
    case kStateShowcase:
        SetupScreen();
        mReady = true;
        SetupCamera();
        SetupActionQueues();
        break;
    // mReady stays false here, so HandleScreenTick never reads pad actions while crashing.
    case kStateCrashing: SetupScreen(); break;
    default: break;
    }
}

// Undoes the pause requested on construction. Both race states are tested because the state
// changes from one to the other in between; the showcase never asked for a pause.
void FEPhotoModeStateManager::HandleScreenDestructed() {
    if (mCurrentState == kStateRace || mCurrentState == kStateRunning) DALPauseStates::RequestPhotoModeUnPause();
}

// mReady keeps ticks that arrive before the screen is constructed from touching the queues.
void FEPhotoModeStateManager::HandleScreenTick() {
    if (mReady && mCurrentState >= kStateRace && mCurrentState <= kStateCrashing) UpdateActionQueues();
}

void FEPhotoModeStateManager::HandleChildFlowDone(int) {
    if (mCurrentState == kStateChild) ChangeState(mPreviousState);
}

// In the garage the existing mover is borrowed. Elsewhere a new one is created and started from
// the present camera's view of the car, so photo mode opens on the picture already shown.
void FEPhotoModeStateManager::SetupCamera() {
    if (FeGarageMain* garage = FeGarageMain::spInstance) {
        mCameraMover = garage->GetCameraMover();
        return;
    }
    // Views count from one: controlling player 1 uses view 2, any other player uses view 1.
    mView = ControllingPlayer() == 1 ? 2 : 1;
    delete mCameraMover;
    mCameraMover = Sim::gPhotoModeCameraCalls.mCreateSelectCarMover
                       ? Sim::gPhotoModeCameraCalls.mCreateSelectCarMover(mView)
                       : nullptr;
    // The creation hook may be empty or give nothing. Photo mode then runs without a movable
    // camera, and the other methods test mCameraMover before using it.
    if (mCameraMover == nullptr) return;
    bMatrix4 matrix;
    bIdentity(&matrix); // a mover without a camera looks from the origin
    bVector3 target(0.0f, 0.0f, 0.0f);
    const ICameraMover* mover = mCameraMover->GetMover();
    const Camera* camera = mover ? mover->GetCamera() : nullptr;
    if (camera) {
        matrix = camera->GetCameraMatrix();
        target = camera->GetTarget();
    }
    const float(*m)[4] = matrix.Rows();
    const float heading = float(bATan(m[0][0], m[0][1])) * kDegreesPerAngleUnit;
    const float rowLength = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[0][3] * m[0][3]);
    const float pitch = float(bATan(rowLength, m[0][2])) * kDegreesPerAngleUnit;
    // The camera's target stands in for the car when no local player has a simulated object.
    bVector3 car = target;
    if (IPlayer* player = PhotoFirstLocalPlayer(); player && player->GetSimable()) {
        const UMath::Vector3& p = player->GetPosition();
        // The player's position is in simulation coordinates and has to be converted before it can
        // be compared with the camera's eye.
        CoordSys::SimToRender(car, bVector3(p.x, p.y, p.z));
    }
    mCameraMover->SetCarPosition(car);
    // The last row of the matrix holds the camera's position.
    const bVector3 eye(m[3][0], m[3][1], m[3][2]);
    // Points from the eye to the car. With the eye at the origin and the car at (3, 4, 0), the
    // distance is 5 and the direction (0.6, 0.8, 0).
    bVector3 offset(car.x - eye.x, car.y - eye.y, car.z - eye.z);
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // A camera sitting on the car has no direction to it: the focus stays level ahead.
    bVector3 direction = distance > 0.0f ? bVector3(offset.x / distance, offset.y / distance, offset.z / distance)
                                         : bVector3(1.0f, 0.0f, 0.0f);
    mCameraMover->SetCurrentOrientation(bVector3(pitch, heading, distance), 0.0f, kFieldOfView, direction);
}

// Makes one queue per pad and enables those that may control the camera. With controlling port 2
// only queue 2 is enabled; with port -1 all of them are.
void FEPhotoModeStateManager::SetupActionQueues() {
    const Attrib::Key mapping = gPhotoModeRightStickInFrontend && gPhotoModeRightStickInFrontend() ? Attrib::Key(kRightStickMapping) : Attrib::Key(stringhash32("fe"));
    // A controlling player without a pad of its own (outside 0-3): every pad controls.
    const int controllingPort = FEManager::GetPlayersJoystickPort(ControllingPlayer());
    for (int port = 0; port < kQueues; ++port) {
        // The set-up can run again for a screen constructed later, so the earlier queue is
        // released before its slot is refilled.
        delete mActionQueues[port];
        ActionQueue* queue = new ActionQueue(port, mapping, "FePhotoModeMenuScreen", false);
        queue->Enable(false);
        if (controllingPort == port || controllingPort < 0 || controllingPort > 3) queue->Enable(true);
        mActionQueues[port] = queue;
    }
    if (FePhotoModeMenuScreen* screen = FePhotoModeMenuScreen::sInstance) screen->ShowDPadHelp(IsPlayerUsingAWheel());
}

// Drains each queue every tick. Opposite directions share one method with the sign reversed: up
// with 0.5 passes 0.5, down with 0.5 passes -0.5.
void FEPhotoModeStateManager::UpdateActionQueues() {
    for (ActionQueue* queue : mActionQueues) {
        if (queue == nullptr) continue;
        while (ActionData* action = queue->GetAction()) {
            const float value = action->mData;
            if (IPhotoModeCamera* mover = mCameraMover) {
                switch (action->mID) {
                case FRONTENDACTION_UP: mover->SetVRotateRired(value, false); break;
                case FRONTENDACTION_DOWN: mover->SetVRotateRired(-value, false); break;
                case FRONTENDACTION_LEFT: mover->SetHRotateRired(value, false); break;
                case FRONTENDACTION_RIGHT: mover->SetHRotateRired(-value, false); break;
                case FRONTENDACTION_LTRIGGER: mover->MoveFocus(value, IPhotoModeCamera::kFocusIn); break;
                case FRONTENDACTION_RTRIGGER: mover->MoveFocus(value, IPhotoModeCamera::kFocusOut); break;
                default: break;
                }
            }
            // Popping is what lets the loop advance. It happens even without a mover or for an
            // action not handled here, so such actions neither pile up nor stall the loop.
            queue->PopAction();
        }
    }
}

// The guard covers the race states only, and also the case in which SetupCamera ended without a
// mover.
void FEPhotoModeStateManager::Tilt(IPhotoModeCamera::eTilt direction) {
    if (mCurrentState >= kStateRace && mCurrentState <= kStateRunning && mCameraMover) mCameraMover->Tilt(0.0f, direction);
}

void FEPhotoModeStateManager::Dutch(IPhotoModeCamera::eDutch direction) {
    if (mCurrentState >= kStateRace && mCurrentState <= kStateRunning && mCameraMover) mCameraMover->Dutch(0.0f, direction);
}

bool FEPhotoModeStateManager::CanTakePhoto() const { return ControllingPlayer() == 0; }

// Reports no wheel when the hook is not installed, so the normal controller icon is shown.
bool FEPhotoModeStateManager::IsPlayerUsingAWheel() const {
    return gFEManagerCalls.mIsJoystickTypeWheel &&
           gFEManagerCalls.mIsJoystickTypeWheel(FEManager::GetPlayersJoystickPort(ControllingPlayer()));
}

// A crash leaves no camera to tilt, so the press is answered with a sound. The other three
// directions follow the same pattern.
void FEPhotoModeStateManager::HandlePadUp() {
    if (mCurrentState == kStateCrashing) FESound::Play(kSoundNoTiltUp);
    else Tilt(IPhotoModeCamera::kTiltUp);
}

void FEPhotoModeStateManager::HandlePadDown() {
    if (mCurrentState == kStateCrashing) FESound::Play(kSoundNoTiltDown);
    else Tilt(IPhotoModeCamera::kTiltDown);
}

void FEPhotoModeStateManager::HandlePadLeft(u32) {
    if (mCurrentState == kStateCrashing) FESound::Play(kSoundNoDutchLeft);
    else Dutch(IPhotoModeCamera::kDutchLeft);
}

void FEPhotoModeStateManager::HandlePadRight(u32) {
    if (mCurrentState == kStateCrashing) FESound::Play(kSoundNoDutchRight);
    else Dutch(IPhotoModeCamera::kDutchRight);
}

// Moving the focus is done by UpdateActionQueues from the trigger's analogue value; this handler
// only gives the sound for a crash.
void FEPhotoModeStateManager::HandleLTrigger() {
    if (mCurrentState == kStateCrashing) FESound::Play(kSoundNoFocusIn);
}

void FEPhotoModeStateManager::HandleRTrigger() {
    if (mCurrentState > kStateRunning) FESound::Play(kSoundNoFocusOut);
}

void FEPhotoModeStateManager::HandlePadAccept() {
    switch (mCurrentState) {
    case kStateRace:
    case kStateShowcase:
    case kStateCrashing:
        // Only player 0 may take photos. In these states another controlling player's press does
        // nothing, without even the refusal sound.
        if (CanTakePhoto()) TakePhoto();
        break;
    default: FESound::Play(kSoundRefused); break;
    }
}

// Leaving is possible only between kStateRace and kStateCrashing; in any other state, such as
// while a child flow runs, the press is refused.
void FEPhotoModeStateManager::HandlePadBack() {
    if (mCurrentState >= kStateRace && mCurrentState <= kStateCrashing) {
        FESound::Play(kSoundBack);
        Exit(0, true);
    } else {
        FESound::Play(kSoundRefused);
    }
}

// Shared by the Start button and pad button 5. Without a screen it returns before flipping the
// flag, so the flag changes only when the text can change with it.
void FEPhotoModeStateManager::ToggleControls() {
    FePhotoModeMenuScreen* screen = FePhotoModeMenuScreen::sInstance;
    if (screen == nullptr) return;
    mShowingControls = !mShowingControls;
    screen->SetIsShowingControls(mShowingControls);
    cFEng::Get().QueuePackageMessage(kPhotoModeStartMessage, FePhotoModeMenuScreen::kPackage, nullptr);
    FESound::Play(kSoundAccept);
}

void FEPhotoModeStateManager::HandlePadStart() { ToggleControls(); }

void FEPhotoModeStateManager::HandlePadButton(int button) {
    if (button == 5) ToggleControls();
    else if (button == 4) GoToReplayMode();
}

void FEPhotoModeStateManager::HandleOnlineDisconnect() {
    if (FePhotoModeMenuScreen* screen = FePhotoModeMenuScreen::sInstance) screen->HideTakePhotoButton();
}
