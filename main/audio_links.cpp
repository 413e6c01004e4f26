// The audio system wired to the game above it: the start of a new run of
// gameplay when a race is prepared, and the race mode that chooses the sound
// game mode and the mix map.
#include "audio/game_audio.h"
#include "audio/objects/car_sound_conn.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "movie/movie_player.h"

namespace {

const bool sInstalled = [] {
    InstallCarSoundConn();
    gRacePrepareCalls.mStartNewGamePlay = [] {
        if (g_pUqXSound) g_pUqXSound->StartNewGamePlay();
    };
    gUqXSoundGameCalls.mGetRaceMode = [] {
        GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        return race != nullptr ? int(race->GetRaceMode()) : -1;
    };
    gUqXSoundGameCalls.mIsMoviePlaying = [] { return MoviePlayer::IsMoviePlaying(); };
    gUqXSoundGameCalls.mIsBossRace = [] {
        GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        return race != nullptr && race->GetIsBossRace();
    };
    return true;
}();

} // namespace
