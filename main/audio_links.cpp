// The audio system wired to the game above it: the start of a new run of
// gameplay when a race is prepared, the race mode that chooses the sound
// game mode and the mix map, when the engines may read their data, and the
// music's race questions and now-playing banner.
#include "audio/game_audio.h"
#include "audio/music.h"
#include "audio/objects/car_sound_conn.h"
#include "audio/sfx/engine_sfx.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_music_chyron.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "movie/movie_player.h"
#include "main/flow/game_flow.h"
#include "sim/events/sound_events.h"
#include "sim/iface/simable.h"
#include "sim/iface/sound_event_calls.h"

namespace {

const bool sAudioLinksInstalled = [] {
    InstallCarSoundConn();
    Sim::gSoundEventCalls.mGameFlowRacing = [] { return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING; };
    // A career (or online) race commits the sound and render data requested so far.
    gRacePrepareCalls.mCommitAssets = [] { FireCommitAssets(); };
    gRacePrepareCalls.mStartNewGamePlay = [] {
        if (g_pUqXSound) g_pUqXSound->StartNewGamePlay();
    };
    // The engines' recordings are read once the race runs, never among its loading steps' reads.
    CARSFX_EngineBase::sLoadsHeld = [] { return TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING; };
    gUqXSoundGameCalls.mGetRaceMode = [] {
        GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        return race != nullptr ? int(race->GetRaceMode()) : -1;
    };
    gUqXSoundGameCalls.mIsMoviePlaying = [] { return MoviePlayer::IsMoviePlaying(); };
    gUqXSoundGameCalls.mIsBossRace = [] {
        GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        return race != nullptr && race->GetIsBossRace();
    };
    // The music: its object and controller, and what it asks of the race.
    ProvideMusicClasses();
    gMusicGameCalls.mHasRaceStatus = [] { return GRaceStatus::fObj != nullptr; };
    // A race day's race is in a hub: its music comes from its screens and
    // stingers, not from the race's start as a single race's does. A body
    // named none of the seven is still a hub's (7: no organisation's songs).
    gMusicGameCalls.mHubOrganisation = [] {
        const GHub* hub = GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr;
        if (!hub) return -1;
        const int org = hub->GetOrgBodyNumber();
        return org >= 0 ? org : 7;
    };
    gMusicGameCalls.mIsPracticeMode = [] { return GRaceStatus::fObj != nullptr && GRaceStatus::fObj->IsPracticeMode(); };
    gMusicGameCalls.mIsDDayRace = [] {
        GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        return race != nullptr && race->GetIsDDayRace();
    };
    gMusicGameCalls.mRaceType = [] { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceType() : -1; };
    gMusicGameCalls.mRaceMode = [] {
        GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        return race != nullptr ? int(race->GetRaceMode()) : -1;
    };
    gMusicGameCalls.mIsPlayerCar = [](const void* simable) {
        const ISimable* s = ISimable::FindInstance(static_cast<HSIMABLE>(const_cast<void*>(simable)));
        return s != nullptr && s->IsPlayer();
    };
    // The now-playing banner: the song's title, artist and album in the
    // current language (a key the tables lack reads as the default string).
    gMusicGameCalls.mQueueChyron = [](u32 title, u32 artist, u32 album) {
        FeMusicChyron::QueueChyronMessage(Localize::GetLocalizedString(title), Localize::GetLocalizedString(artist),
                                          Localize::GetLocalizedString(album));
    };
    return true;
}();

} // namespace
