// The race's movies: a cinematic's pre- and post-movie and the gameplay
// movie player's movies reach the front end through the race-movie event,
// which names the movie to the movie screen and asks for the movies flow.
// The pre-race matchup's end has the HUDs made again (the matchup took them
// away). Every other cinematic front-end request goes on to the hook
// installed before this one.
#include "anim/nis_activity.h"
#include "gameplay/objects/movie_queue.h"
#include "sim/events/hud_events.h"
#include "sim/events/moment_events.h"

namespace {

void (*sFrontEndBeforeRaceMovies)(int, int, const char*) = nullptr;

void RaceMovieFrontEndEvent(int event, int request, const char* name) {
    if (event == NISFrontEnd::kPlayRaceMovie) MomentEvents::FirePlayRaceMovie(name);
    else if (event == NISFrontEnd::kRefreshHud) ERefreshHud::Fire();
    else if (sFrontEndBeforeRaceMovies != nullptr) sFrontEndBeforeRaceMovies(event, request, name);
}

const bool sRaceMovieLinksInstalled = [] {
    sFrontEndBeforeRaceMovies = gNISRuntimeHooks.mFrontEndEvent;
    gNISRuntimeHooks.mFrontEndEvent = &RaceMovieFrontEndEvent;
    gMovieCalls.mPlayRaceMovie = [](const char* name) { MomentEvents::FirePlayRaceMovie(name); };
    return true;
}();

} // namespace
