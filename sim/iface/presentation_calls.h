// What the scripts' presentation tables ask of sound, cameras,
// cinematics, the renderer, track streaming and the player's saved camera:
// installed from statics above the core; an empty entry is skipped or gives
// the fallback its comment names, so the tables run headless.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct PresentationCalls {
    // SetSoundControlState(on, state, reason): a sound control state set or cleared.
    void (*mSetSoundControlState)(bool on, int state, const char* reason) = nullptr;
    // FESoundControl(on, package): a front-end screen's package came or went.
    void (*mFESoundControl)(bool on, const char* package) = nullptr;
    // IsSoundEnabled; empty: enabled.
    bool (*mIsSoundEnabled)() = nullptr;
    // The game-state event's receiver (ESndGameState, run): a game-flow state on or off.
    void (*mSndGameState)(int state, bool on) = nullptr;

    // The camera manager's smooth-exit flag (TheICEManager).
    void (*mSetCameraSmoothExit)(bool on) = nullptr;

    // The cinematic singleton (UTL::Singleton<INIS>): whether one exists, and
    // its release and unload. Empty: none exists.
    bool (*mNISExists)() = nullptr;
    void (*mNISReleaseAndUnload)() = nullptr;
    // CAnimChooser::eTypeStringToEnum; empty: 0.
    int (*mNISTypeFromString)(const char* type) = nullptr;
    // CAnimChooser::ChooseAnim on TheAnimChooser: may rewrite the scene (a
    // buffer of `size` characters, kept terminated) and the variant. Empty:
    // the scene and variant stand.
    void (*mChooseAnim)(const char* type, char* scene, int size, int* variant) = nullptr;
    // CAnimChooser::PlayerWon; empty: false.
    bool (*mAnimPlayerWon)() = nullptr;
    // The debug setting kDisableNIS; empty: cinematics are enabled.
    bool (*mNISDisabled)() = nullptr;

    // UVESOverCliffOnOff when the visual treatment exists.
    void (*mCrashVisualTreatment)(bool on) = nullptr;
    // EmitterSystem::KillEverything on gEmitterSystem.
    void (*mKillAllEffects)() = nullptr;
    // TrackStreamer::EnableZoneSwitching, and DisableZoneSwitching with its reason.
    void (*mEnableZoneSwitching)() = nullptr;
    void (*mDisableZoneSwitching)(const char* reason) = nullptr;

    // The first user profile's player camera setting; empty: 0 and nothing kept.
    int (*mGetPlayerCamera)() = nullptr;
    void (*mSetPlayerCamera)(int camera) = nullptr;
    // IsPlayerCameraSelectable of a POV type; empty: selectable.
    bool (*mIsPlayerCameraSelectable)(int pov) = nullptr;
    // GetPlayerCameraFromPOVType; empty: the POV type itself.
    int (*mPlayerCameraFromPOVType)(int pov) = nullptr;

    // The receiver of the pause event the tables fire (the loading-screen
    // events act through the HUD event table).
    void (*mPause)(int reason, bool on) = nullptr;
    // EGPSLost's receiver: the lost-route message for the first local player,
    // the reconnecting one when the route was planned again.
    void (*mGpsLost)(bool reconnecting) = nullptr;
    // IVisualTreatment::TriggerPulse (seconds) when the visual treatment exists.
    void (*mTriggerPulse)(float seconds) = nullptr;
    // UqXSound::PlayUISoundFX: a menu sound by number.
    void (*mPlayUISound)(int sound) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit PresentationCalls gPresentationCalls;

// The default-camera override of the scripts: the setting saved when one
// starts, and the flag the player's scroll to another driving camera sets
// (PlayerSettings::ScrollDriveCam), cleared when an override starts.
inline constinit int gDefaultCameraBeforeOverride = 0;
inline constinit unsigned char gCameraChangedAfterDefaultCameraOverride = 0;

} // namespace Sim

// Set by the drift race's script: the cameras frame the car for drifting.
inline constinit bool gUsingDriftCam = false;
