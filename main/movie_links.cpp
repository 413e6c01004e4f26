// The movie player wired to the game: the sound switch, SkipMovies, the
// drawing it waits for, the sound and track services, the renderer's
// question whether a movie plays, and the front end's movie service and boot
// movie. No front-end package engine runs yet: the boot flow starts its
// movie as a one-object package would (its subtitler beside it), and the movie-finished message a
// package would be sent reaches the front end's flow at once.
#include "audio/game_audio.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/boot_flow.h"
#include "main/dev_settings.h"
#include "movie/movie_display.h"
#include "movie/movie_player.h"
#include "movie/subtitler.h"
#include "render/engine/display.h"
#include "platform/gx/gx.h"
#include "render/engine/render_hooks.h"
#include "world/track/track_streamer.h"

namespace {

constexpr int kMovieSoundControlState = 1;
constexpr const char* kBootPackage = "Boot.fng"; // the package the boot flow's movie stands for

// Set while a package's movie is being started: a movie the player skips at
// once (missing, or SkipMovies) finishes before its screen is made, so the
// package would not hear it; the front end's host tells the flow instead.
bool sStartingPackageMovie = false;
bool sFinishedWhileStarting = false;

const bool sInstalled = [] {
    MoviePlayer::Calls& c = MoviePlayer::gCalls;
    c.mSkipMovies = [] { return SkipMovies != 0; };
    c.mSoundEnabled = [] { return IsSoundEnabled != 0; };
    c.mWaitForDrawDone = [] { GXDrawDone(); };
    c.mSoundResume = [] {
        SoundPause(false, 0);
        SetSoundControlState(false, kMovieSoundControlState, "movie_done");
    };
    c.mRefreshTrackLoading = [] { TheTrackStreamer.RefreshLoading(); };
    c.mQueuePackageMessage = [](const char* package, u32 message, u32 mask) {
        if (sStartingPackageMovie && message == MoviePlayer::kMovieFinishedMessage) {
            sFinishedWhileStarting = true;
            return;
        }
        // A pushed movie package (the movie screen) hears it as packages do;
        // the boot flow's movie has no package, and its flow is told at once.
        if (package && cFEng::Get().IsPackagePushed(package)) {
            cFEng::Get().QueueMessage(message, package, FETarget_Package, mask);
            return;
        }
        if (message != MoviePlayer::kMovieFinishedMessage) return;
        MoviePlayer::Shutdown();
        FEStateManager::MovieComplete();
    };
    // The movie screens' subtitles.
    FEMovieScreenCalls& m = gFEMovieScreenCalls;
    m.mBeginSubtitles = [](const char* movie, const char* package) -> void* {
        SubTitler* subtitler = SubTitler::CreateSubTitler();
        if (subtitler) subtitler->BeginningMovie(movie, package);
        return subtitler;
    };
    m.mUpdateSubtitles = [](void* subtitler, u32 message) { static_cast<SubTitler*>(subtitler)->Update(message); };
    m.mDeleteSubtitler = [](void* subtitler) { delete static_cast<SubTitler*>(subtitler); };
    m.mNotifyFirstFrame = &SubTitler::NotifyFirstFrame;
    gRenderHooks.mIsMoviePlaying = &MoviePlayer::IsMoviePlaying;
    gFEMovieUpdate = [] {
        MoviePlayer::Update();
        // The boot package's tick notification reaches its subtitler.
        if (SubTitler::s_pCurrentSubtitler) SubTitler::s_pCurrentSubtitler->Update(kSubtitleTickMessage);
    };
    gFEMovieDraw = &REVDrawMovie;
    gFEMovieShutdown = [] { MoviePlayer::Shutdown(); };
    gMovieScreen.mWidth = [] { return ScreenWidth; };
    gMovieScreen.mHeight = [] { return ScreenHeight; };
    gMovieScreen.mWidescreen = [] { return eIsWidescreen(); };
    gMovieScreen.mRestore2D = &eInitGXlite;
    gFEStartMovie = [](const char* movie) {
        // The boot package's movie screen: its subtitler loads the movie's
        // subtitles (no package is drawn yet, so none shows).
        static SubTitler* subtitler = SubTitler::CreateSubTitler();
        subtitler->BeginningMovie(movie, kBootPackage);
        const MoviePlayer::PackageObject object{MoviePlayer::kFEObjectMovie, movie};
        MoviePlayer::OnPackageLoaded(kBootPackage, &object, 1);
    };
    gFESkipBootFlow = [] { return SkipFEBootFlow; };
    // A movie screen plays its movie wherever it is pushed: the in-race
    // movies flow's (a cinematic's pre- or post-movie) and the front end's
    // own (the tutorials, the kings' movies). A movie the disc lacks is
    // skipped by the player, and its flow told by the host as of a finished one.
    gFEngSystems.mStartPackageMovie = [](const char* package, const char* movie) {
        const MoviePlayer::PackageObject object{MoviePlayer::kFEObjectMovie, movie};
        sStartingPackageMovie = true;
        sFinishedWhileStarting = false;
        MoviePlayer::OnPackageLoaded(package, &object, 1);
        sStartingPackageMovie = false;
        return !sFinishedWhileStarting;
    };
    return true;
}();

} // namespace
