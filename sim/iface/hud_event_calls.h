// What the HUD, loading-screen, cinematic-flasher and zone events ask of the
// front end above the core: the loading screen's package, the string table,
// each player's HUD and its elements, the cinematic flasher screen, the
// overlay packages and the HUD's menu zones. Installed by the program from a
// static; an empty entry is skipped or gives the fallback its comment names,
// so the events run headless and in tests without a front end.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

class IPlayer;
class IMenuZoneTrigger;
struct GMilestone;

namespace Sim {

struct HudEventCalls {
    // ---- Loading screens
    // Bit `state` of the sound system's active control states; empty: off.
    bool (*mSoundStateActive)(int state) = nullptr;
    // The current loading-screen package is pushed; empty: false.
    bool (*mLoadingScreenUp)() = nullptr;
    // The selector's answer for the direction: its package made current, the
    // loading-done flag cleared as the answer asks and a boot loading screen
    // in control popped. Returns the answer; empty: nothing chosen, -1.
    int (*mChooseLoadingScreen)(int direction) = nullptr;
    // Pushes the current package without control (priority 105, the answer
    // as its argument), then services the front end once so that it is up
    // in this frame.
    void (*mPushLoadingScreen)(int answer) = nullptr;
    // Clears the saw-loading-screen flag and services the front end and the
    // package manager once.
    void (*mServiceLoadingScreen)() = nullptr;
    void (*mPopLoadingScreen)() = nullptr;

    // ---- Texts and the HUD's messages
    // The localised string of a label hash; empty or absent: null.
    const char* (*mLocalizedString)(u32 hash) = nullptr;
    // A message on the player's HUD; false without a HUD or its message element.
    bool (*mRequestGenericMessage)(IPlayer* player, const char* text, u32 icon, u32 script, int mode, int placement,
                                   int priority) = nullptr;
    void (*mHideLoopingGenericMessage)(IPlayer* player, int placement, int priority) = nullptr;
    // GMilestone::GetLocalizationTag of a pursuit milestone; empty or null: 0.
    int (*mMilestoneLocalizationTag)(const GMilestone* milestone) = nullptr;
    // The button texture of the crew action for the controller configuration
    // and player 0's port; empty or unreadable configuration: 0.
    u32 (*mPushButtonIcon)() = nullptr;

    // ---- HUD control
    void (*mSetShouldCreateHud)() = nullptr; // FEngHud::sShouldCreateHUD
    // Each entry acts only when the player has a HUD (and the element named).
    void (*mStartNewMode)(IPlayer* player) = nullptr;
    void (*mLoadMinimapResources)() = nullptr;
    void (*mFadeToBlack)(IPlayer* player, bool begin) = nullptr;
    void (*mFadeAll)(IPlayer* player, bool fadeIn) = nullptr;
    void (*mFadeAllForBreaker)(IPlayer* player, bool on) = nullptr;
    void (*mBeginCountdown)(IPlayer* player, u32 value) = nullptr;
    void (*mTimeExtension)(IPlayer* player, float seconds) = nullptr;
    void (*mShowTurnIndicator)(IPlayer* player, int indicator, bool flag) = nullptr;
    void (*mHideTurnIndicator)(IPlayer* player) = nullptr;
    void (*mPulseWingmanMeter)(IPlayer* player, bool pulse) = nullptr;
    // The sound system's game mode; empty: 0 and nothing kept.
    int (*mSndGameMode)() = nullptr;
    void (*mSetSndGameMode)(int mode) = nullptr;

    // ---- Cinematic flashers and overlays
    // DALManager::GetInt; false when the id is not served (out untouched).
    bool (*mDalInt)(int id, int* out) = nullptr;
    // The flasher screen set up for the state, or its package pushed once.
    void (*mNISFlasherRequest)(int state) = nullptr;
    // A message (its name, hashed upper-case) to the objects of a package,
    // when the front-end engine exists.
    void (*mQueuePackageMessage)(const char* message, const char* package) = nullptr;

    // ---- Menu zones
    // The HUD's menu-zone element of the player; empty: none.
    IMenuZoneTrigger* (*mMenuZone)(IPlayer* player) = nullptr;
    void (*mWorldMapOnInTrigger)() = nullptr; // EWorldMapOnInTrigger
    void (*mPauseRequest)(int kind) = nullptr; // FEManager::OnPauseRequest(kind, false, 0)
    // FEngHud::ShouldRearViewMirrorBeVisible(view) and GPS_IsEngaged; empty: false.
    bool (*mRearViewMirrorVisible)(int view) = nullptr;
    bool (*mGpsEngaged)() = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit HudEventCalls gHudEventCalls;

} // namespace Sim
