// The HUD, loading-screen, cinematic-flasher and menu-zone events wired to
// the game: the loading screen's package and its push, the button prompt's
// glyph, the cinematic flasher screen, overlay package messages, the sound
// game mode, the pause flows, the GPS and the data layer; and the HUD's
// engage and voice-chat actions and its instruction flashers to their events. The HUD installs
// its own entries (fe/ingame/hud/fe_hud.cpp). The wingman meter and the
// minimap resources have nothing to answer yet: their entries stay empty and
// the events skip them.
#include "anim/nis_activity.h"
#include "audio/system/uqx_sound.h"
#include "ai/gps.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/flows/loading_screens.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/nis_flasher.h"
#include "fe/ui/fe_button_glyphs.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/objects/milestones.h"
#include "main/flow/global_loading.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/events/hud_events.h"
#include "sim/iface/hud_event_calls.h"

namespace {

constexpr int kPromptControllerConfigId = 5037;

// The cinematics' loading-screen requests: a cinematic that starts playing
// takes every loading screen down (request 10), so that its first frame is
// seen and not the race's loading screen. Every other front-end request goes
// on to the hook installed before this one. The cinematics' own "on"
// requests (a movie's end, an outro's release) are left to that hook: nothing
// in a race of this build takes the screens they would raise down again.
void (*sFrontEndBeforeLoadingScreens)(int, int, const char*) = nullptr;

void LoadingScreenFrontEndEvent(int event, int request, const char* name) {
    if (event == NISFrontEnd::kLoadingScreenOff) ELoadingScreenOff::Fire(request);
    else if (sFrontEndBeforeLoadingScreens != nullptr) sFrontEndBeforeLoadingScreens(event, request, name);
}

const bool sHudEventLinksInstalled = [] {
    sFrontEndBeforeLoadingScreens = gNISRuntimeHooks.mFrontEndEvent;
    gNISRuntimeHooks.mFrontEndEvent = &LoadingScreenFrontEndEvent;

    Sim::HudEventCalls& c = Sim::gHudEventCalls;
    c.mSoundStateActive = &IsSoundControlStateOn;
    c.mLoadingScreenUp = &IsLoadingScreenUp;
    c.mChooseLoadingScreen = [](int direction) {
        const int answer = ChooseLoadingScreen(direction);
        PopBootLoadingScreen(GetLoadingScreenPackageName()); // a boot screen in control gives way
        return answer;
    };
    // A run's log tells when a loading screen comes and goes.
    c.mPushLoadingScreen = [](int answer) {
        PushLoadingScreen(answer);
        OSReport("loading screen: %s up (tip %d)\n", GetLoadingScreenPackageName(), answer);
    };
    c.mServiceLoadingScreen = &ServiceLoadingScreen;
    c.mPopLoadingScreen = [] {
        PopLoadingScreen();
        OSReport("loading screen: %s down\n", GetLoadingScreenPackageName());
    };

    c.mMilestoneLocalizationTag = [](const GMilestone* m) { return m != nullptr ? m->GetLocalizationTag() : 0; };
    c.mPushButtonIcon = []() -> u32 {
        int config = 0;
        if (!gTheDALManager.GetInt(kPromptControllerConfigId, config, 0)) return 0;
        return FindButtonTextureHashForAction(config, Attrib::StringToKey("GAMEACTION_CREWDEFENSIVE"),
                                              FEManager::GetPlayersJoystickPort(0));
    };

    c.mSndGameMode = [] { return g_pUqXSound != nullptr ? int(g_pUqXSound->GetSndGameMode()) : 0; };
    c.mSetSndGameMode = [](int mode) {
        if (g_pUqXSound != nullptr) g_pUqXSound->SetSndGameMode(eSndGameMode(mode));
    };

    c.mDalInt = [](int id, int* out) { return gTheDALManager.GetInt(id, *out) != 0; };
    c.mNISFlasherRequest = &FENISFlasher::Request;
    c.mQueuePackageMessage = [](const char* message, const char* package) {
        if (cFEng::mInstance) cFEng::Get().QueuePackageMessage(FEHashUpper(message), package, nullptr);
    };

    c.mPauseRequest = [](int kind) {
        if (FEManager::mInstance) FEManager::mInstance->OnPauseRequest(kind, false, 0);
    };
    c.mGpsEngaged = &GPS_IsEngaged;

    // The HUD's own pad actions and the countdown's instruction flashers fire their events.
    HudCalls& h = gHudCalls;
    h.mEngageEvent = [] { ESelectEngagableTrigger::Fire(); };
    h.mVoip = [](int settingsIndex, bool on) {
        if (on) EVoipActivated::Fire(settingsIndex);
        else EVoipDeactivated::Fire(settingsIndex);
    };
    h.mInstructionFlashers = [] { EShowCanyonInstructionFlashers::Fire(); };
    return true;
}();

} // namespace
