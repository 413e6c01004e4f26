// The presentation tables: HUD messages and flashers, the screen message of
// "Debug", cinematics, cameras, music, speech and sound states, render
// effects, track streaming, the movie player's track refresh and the
// presentation rows of "Game". No call reports an error to the script: a
// missing player, HUD or cinematic makes it do nothing, or post the fallback
// message its row names.
#include "fe/engine/localize.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/runtime_instance.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "movie/movie_player.h"
#include "script/api/api_functions.h"
#include "script/api/presentation.h"
#include "script/api/presentation_events.h"
#include "script/api/race_lookup.h"
#include "sim/events/moment_events.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "speech/speech_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned kStyleMessage = 0x8AB83EDBu;
constexpr unsigned kStyleLooping = 0xA6797F23u;
constexpr unsigned kStyleExtended = 0x9847B3E3u;
constexpr u32 kMomentChallenge = 0x76221F3Du;
constexpr int kMomentKindGeneric = 13;
constexpr int kNISTypeIntro = 1, kNISTypeFlagGirl = 9;
constexpr int kMaxScene = 68; // the scene buffer the chooser writes
constexpr int kLoopingTextSize = 32; // with its end
constexpr int kTicksPerSecond = 4000;
constexpr int kTimeFormatLooping = 4;

constexpr const char kLanguagePrefix[] = "LANGUAGE_";
constexpr u32 kIntroNIS = 0xDEC18D3Eu;     // "IntroNIS", text
constexpr u32 kBossIntroNIS = 0x5987FB25u; // a boss race's intro cinematic, text

// The development setting naming the movie a race's intro plays before its
// scene when the script names none (of the sample disc's races only the
// race-day map's copy of the grip race names one: naming one in the others
// would move every frame-timed run of them); empty: the script's choice stands.
char sRaceIntroPreMovie[32] = "";
const SettingRegistration sRaceIntroPreMovieSetting("RaceIntroPreMovie", sRaceIntroPreMovie,
                                                    int(sizeof sRaceIntroPreMovie));

struct AudioFlag {
    const char* mName;
    int mSoundState; // -1: none
    const char* mReason;
};
// The entry's place is its game-flow state.
constexpr AudioFlag kAudioFlags[] = {
    {"eSYS_Error", 16, "LuaCall:error"},
    {"eFMV_Active", -1, nullptr},
    {"eNIS_Start", -1, nullptr},
    {"eNIS_321GO", -1, nullptr},
    {"eNIS_Busted", -1, nullptr},
    {"eNIS_EndofRace", 7, "LuaCall:end of race"},
    {"eFE_PostRaceScreen", 19, "LuaCall: Postrace screen, SNDSTATE_POSTRACESCREEN state"},
    {"eFE_CameraScreen", 1, "LuaCall:fe cam"},
    {"eFE_PauseMenu", 1, "LuaCall:fe cam"},
    {"eLOAD_GeneralLoading", 0, "LuaCall:loading"},
    {"eLOAD_BustedLoading", 14, "LuaCall:bust load"},
    {"eFE_DemoCongrats", -1, nullptr},
    {"eFE_SMSMessaging", 5, "LuaCall:sms"},
    {"eFE_RaceOver", 3, "LuaCall:raceover"},
    {"ePreRaceScreen", 23, "LuaCall:raceover"},
    {"eMAX_GameFlowStates", -1, nullptr},
};
static_assert(sizeof kAudioFlags / sizeof kAudioFlags[0] == 16);

constexpr const char* kMovieCinematics[] = {"End01",       "End02",       "End03",       "End03b",     "End04",
                                            "End04b",      "Hubking01",   "Hubking02",   "Storyking01", "Storyking02",
                                            "Storyking03", "Storyking04", "Storyking05", "Storyking06"};

struct OverrideView {
    const char* mName;
    int mPov;
};
constexpr OverrideView kOverrideViews[] = {
    {"POV_BUMPER", 0}, {"POV_HOOD", 1}, {"POV_OUTSIDE_CLOSE", 2}, {"POV_OUTSIDE_FAR", 3}, {"POV_OUTSIDE_TUNING", 8},
};

const Sim::PresentationCalls& Calls() { return Sim::gPresentationCalls; }

// The settings index of the first local player; false without one.
bool FirstPlayerIndex(int& index) {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    if (!player) return false;
    index = player->GetSettingsIndex();
    return true;
}

const char* WithoutLanguagePrefix(const char* label) {
    const size_t n = sizeof kLanguagePrefix - 1;
    return std::strncmp(label, kLanguagePrefix, n) == 0 ? label + n : label;
}

using ScriptRace::CurrentRace;

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char ca = *a >= 'a' && *a <= 'z' ? char(*a - 32) : *a;
        const char cb = *b >= 'a' && *b <= 'z' ? char(*b - 32) : *b;
        if (ca != cb) return false;
    }
    return *a == *b;
}

// The message keeps the name's address until it is delivered, and a script's
// string may be gone by then: the name travels in a copy of our own.
char sCompletedScene[kMaxScene];

void QueueNISComplete(const char* scene, int kind) {
    std::snprintf(sCompletedScene, sizeof sCompletedScene, "%s", scene ? scene : "");
    MNISComplete(sCompletedScene, kind).Enqueue(Verude::kPortGameplay, 0);
}

void QueueTransitionDone() { MNotifyAudioTransitionDone().Enqueue(Verude::kPortGameplay, 0); }

void SendForce(unsigned music) { MControlWayscore(false, 0, music, 0).Send(Verude::kPortForce); }

} // namespace

namespace ScriptApi {

void HUD_ShowFlasher(const char* text, const char* second) {
    int index;
    if (!text || !*text || !FirstPlayerIndex(index)) return;
    FireEvent<EFlasherGenericExtended>(index, text, second, 0u, kStyleExtended, 3, 1, 1);
}

void FormatLoopingText(char* out, const char* text, float seconds) {
    if (!(seconds > 0.0f)) { // NaN shows no time either
        bSNPrintf(out, kLoopingTextSize, "%s", text);
        return;
    }
    // The time of the rounded ticks, as the looping message's clock prints it;
    // a script's number past the clock's range (a 32-bit tick count) is held at its end.
    const double clamped = std::min(double(seconds), double(0x7FFFFFFF) / kTicksPerSecond);
    const long long ticks = std::llround(clamped * kTicksPerSecond);
    const long long ms = ticks * 1000 / kTicksPerSecond;
    char time[kLoopingTextSize];
    Localize::FormatTime(time, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000 / 10),
                         false, kTimeFormatLooping);
    bSNPrintf(out, kLoopingTextSize, "%s\n%s", text, time);
}

bool IsGoingToPlayIntroNIS(GRaceParameters* race) {
    if (!race) return false;
    const GRaceDatabase* db = GRaceDatabase::mObj;
    const bool career = (GRaceStatus::fObj && GRaceStatus::fObj->GetRaceContext() == GRace::kRaceContext_Career) ||
                        (db && db->GetStartupRaceContext() == GRace::kRaceContext_Career);
    const Attrib::Gen::gameplay collection(race->GetCollectionKey(), 0);
    const char* intro = collection.Text(career && race->GetIsBossRace() ? kBossIntroNIS : kIntroNIS);
    return intro && *intro;
}

} // namespace ScriptApi

// ---- HUD and Debug -----------------------------------------------------------------

void HUD_ShowMessage(const char* label) {
    int index;
    if (!label || !*label || !FirstPlayerIndex(index)) return;
    GRaceParameters* race = CurrentRace();
    const unsigned style = race && race->GetIsTutorialRace() ? bStringHash("ZOOMINTUTORIAL") : kStyleMessage;
    ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(index, WithoutLanguagePrefix(label), 0u, style, 1, 1, 3);
}

void HUD_ShowLoopingMessage(const char* label, float seconds) {
    int index;
    if (!label || !*label || !FirstPlayerIndex(index)) return;
    char text[kLoopingTextSize];
    ScriptApi::FormatLoopingText(text, Localize::GetLocalizedString(bStringHash(WithoutLanguagePrefix(label))),
                                 seconds);
    ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(index, static_cast<const char*>(text), 0u, kStyleLooping, 2, 1,
                                                     3);
}

void HUD_HideLoopingMessage() {
    int index;
    if (FirstPlayerIndex(index)) ScriptApi::FireEvent<ScriptApi::EHideLoopingFlasherGeneric>(index, 1, 3);
}

void HUD_ShowTimeExtension(float seconds) {
    if (IPlayer* player = IPlayer::First(PLAYER_LOCAL))
        ScriptApi::FireEvent<ScriptApi::EShowTimeExtension>(player, seconds);
}

// The seconds have no effect.
void Debug_ShowScreenMessage(const char* text, float) {
    int index;
    if (!FirstPlayerIndex(index)) return;
    ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(index, text, 0u, kStyleMessage, 1, 2, 3);
}

void Debug_ScreenPrint(int, const char*) {}
bool Debug_IsDebugScriptActive() { return false; }

// ---- NIS ---------------------------------------------------------------------------

void NIS_Play(GRuntimeInstance* activity, const char* scene, const char* type, int variant, const char* preMovie,
              const char* postMovie) {
    const int kind = Sim::CallOr(0, Calls().mNISTypeFromString, type);
    if (Sim::CallOr(false, Calls().mNISDisabled) || !scene || !*scene) {
        QueueNISComplete(scene, kind);
        if (GManager::mObj) GManager::mObj->RefreshWorldParticleEffects();
        return;
    }
    // The chooser may rewrite the name within the buffer: a longer name is cut.
    char chosen[kMaxScene];
    std::snprintf(chosen, sizeof chosen, "%s", scene);
    Sim::Call(Calls().mChooseAnim, type, static_cast<char*>(chosen), int(sizeof chosen), &variant);
    chosen[sizeof chosen - 1] = '\0';
    if (variant == -1 && kind == kNISTypeFlagGirl) {
        MNISFlagGirlStart().Enqueue(Verude::kPortGameplay, 0);
        return;
    }
    const unsigned key = activity ? activity->GetCollection() : 0u;
    if (kind == kNISTypeIntro && (!preMovie || !*preMovie) && sRaceIntroPreMovie[0]) preMovie = sRaceIntroPreMovie;
    MomentEvents::FirePlayRaceNIS(key, static_cast<const char*>(chosen), type, 0, variant, preMovie, postMovie);
}

void NIS_End() {
    if (Sim::CallOr(false, Calls().mNISExists)) {
        Sim::Call(Calls().mNISReleaseAndUnload);
        return;
    }
    QueueNISComplete("", 0);
}

bool NIS_IsNISReplacedByMovie(const char* scene) {
    if (!scene) return false;
    for (const char* name : kMovieCinematics)
        if (EqualIgnoringCase(scene, name)) return true;
    return false;
}

void NIS_FreezeCamera(bool frozen) { MFreezeCamera(frozen).Enqueue(Verude::kPortCameraMessagePort, 0); }
// The argument has no effect.
void NIS_LaunchPIP(const char*) { MDriverNISComplete("").Enqueue(Verude::kPortGameplay, 0); }
bool NIS_WaitForPIP() { return false; }
bool NIS_IsPIPLoaded() { return true; }
void NIS_DisablePIP() {}

// ---- Camera ------------------------------------------------------------------------

void Camera_SetGenericCamera(const char* name, int value) {
    MomentEvents::FireCinematicMoment(name, value, kMomentKindGeneric);
    if (name && std::strcmp(name, "Challenge") == 0) {
        const UMath::Vector4 zero{};
        MGamePlayMoment(zero, zero, zero, 0, kMomentChallenge).Send(Verude::kPortMomentStrm);
    }
}

void Camera_SetSmoothExit(bool on) { Sim::Call(Calls().mSetCameraSmoothExit, on); }

// ---- Music, speech and sound -------------------------------------------------------

void Music_RequestTransition() {
    QueueTransitionDone();
    if (!Sim::CallOr(true, Calls().mIsSoundEnabled)) QueueTransitionDone();
    GRaceParameters* race = CurrentRace();
    if (!race) {
        QueueTransitionDone();
        return;
    }
    const char* eventID = race->GetEventID();
    eventID = eventID ? eventID : "";
    if (race->GetIsPursuitRace() || std::strcmp(eventID, "1.escape") == 0) {
        Music_ForcePursuitMusic();
        return;
    }
    if (std::strcmp(eventID, "sf.1.1") == 0) {
        Music_ForceLicensedMusic();
        return;
    }
    if (race->GetIsDDayRace() || race->GetIsTutorialRace() || race->GetIsRaceWarsRace()) {
        QueueTransitionDone();
        return;
    }
    MControlWayscore(false, 0, 0, 0).Send(Verude::kPortTransition);
    MNotifyMusicFlow(0, 0).Send(Verude::kPortTransition);
}

void Music_SetWaitState(bool on) { MControlWayscore(on, 0, 0, 0).Send(Verude::kPortWait); }
void Music_ForceCrewMusic() { SendForce(8); }
void Music_ForceCanyonMusic() { SendForce(16); }
void Music_ForcePursuitMusic() { SendForce(4); }
void Music_ForceLicensedMusic() { SendForce(1); }
void Music_ForceKillMusic() { SendForce(0); }

void Speech_RaceOver() {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ISimable* car = player ? player->GetSimable() : nullptr;
    if (car && GRaceStatus::fObj && GRaceStatus::fObj->GetRacerInfo(static_cast<const ISimable*>(car)))
        MNotifyMusicFlow(0, -1).Send(Verude::kPortPostRaceFlow);
}

void Speech_AbandonRace() {}

void Audio_SetFlag(const char* name, bool on) {
    if (!name) return;
    for (int i = 0; i < int(sizeof kAudioFlags / sizeof kAudioFlags[0]); ++i) {
        const AudioFlag& flag = kAudioFlags[i];
        if (std::strcmp(flag.mName, name) != 0) continue;
        ScriptApi::FireEvent<ScriptApi::ESndGameState>(i, on);
        if (flag.mSoundState >= 0) Sim::Call(Calls().mSetSoundControlState, on, flag.mSoundState, flag.mReason);
    }
}

bool Audio_IsCopSpeechPlaying() { return Speech::Manager::IsPlaying(Speech::Manager::kModulePolice); }

// ---- Render, track, movie ----------------------------------------------------------

void Render_EnableCrashVisualTreatment(bool on) { Sim::Call(Calls().mCrashVisualTreatment, on); }
void Render_KillSmoke() { Sim::Call(Calls().mKillAllEffects); }

void Track_EnableZoneSwitching(int on) {
    if (on != 0)
        Sim::Call(Calls().mEnableZoneSwitching);
    else
        Sim::Call(Calls().mDisableZoneSwitching, "gameplay");
}

void MoviePlayer_RefreshTrackAfterPlaying(int refresh) { MoviePlayer::SetRefreshTrackWhenDone(refresh != 0); }

// ---- Game: presentation ------------------------------------------------------------

void Game_PlayFinishCamera(const char* winScene, const char* loseScene) {
    NIS_Play(nullptr, Sim::CallOr(false, Calls().mAnimPlayerWon) ? winScene : loseScene, "FinishCam", 0, "", "");
}

void Game_ShowPauseMenu() { ScriptApi::FireEvent<ScriptApi::EPause>(0, false); }
void Game_ShowLoadingScreen(int) { ScriptApi::FireEvent<ScriptApi::ELoadingScreenOn>(6, 7); }
void Game_HideLoadingScreen(int) { ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(10); }
void Game_DoFade() {}

// No game movie player exists yet, so a tutorial's movie never plays: the
// script hears at once that it is over.
void Game_PlayTutorial() { MNotifyMovieFinished().Enqueue(Verude::kPortGameplay, 0); }

void Game_ActivateDefaultCameraOverride(const char* view) {
    Sim::gDefaultCameraBeforeOverride = Sim::CallOr(0, Calls().mGetPlayerCamera);
    Sim::gCameraChangedAfterDefaultCameraOverride = 0;
    if (!view) return;
    for (const OverrideView& v : kOverrideViews) {
        if (std::strcmp(view, v.mName) != 0) continue;
        if (Sim::CallOr(true, Calls().mIsPlayerCameraSelectable, v.mPov))
            Sim::Call(Calls().mSetPlayerCamera, Sim::CallOr(v.mPov, Calls().mPlayerCameraFromPOVType, v.mPov));
        return;
    }
}

void Game_DeactivateDefaultCameraOverride() {
    if (Sim::gCameraChangedAfterDefaultCameraOverride == 0)
        Sim::Call(Calls().mSetPlayerCamera, Sim::gDefaultCameraBeforeOverride);
}
