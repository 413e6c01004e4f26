// The movie player wired to the game: the sound switch, SkipMovies, the
// drawing it waits for, the sound and track services, the renderer's
// question whether a movie plays, the front end's movie service and boot
// movie, the subtitles' hold on their movie screen's package and the movie
// drawn in its package object's turn. No front-end package engine runs yet: the boot flow starts its
// movie as a one-object package would (its subtitler beside it), and the movie-finished message a
// package would be sent reaches the front end's flow at once.
#include "audio/game_audio.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/menu_screen.h"
#include "main/dev_settings.h"
#include "movie/movie_display.h"
#include "movie/movie_player.h"
#include "movie/subtitler.h"
#include "render/engine/display.h"
#include "platform/gx/gx.h"
#include "platform/os_report.h"
#include "render/engine/render_hooks.h"
#include "sim/iface/build_region.h"
#include "world/track/track_streamer.h"

namespace {

constexpr int kMovieSoundControlState = 1;
constexpr const char* kBootPackage = "Boot.fng"; // the package the boot flow's movie stands for
SubTitler* sBootSubtitler = nullptr;              // the boot package's, made for each boot movie

// Set while a package's movie is being started: a movie the player skips at
// once (missing, or SkipMovies) finishes before its screen is made, so the
// package would not hear it; the front end's host tells the flow instead.
bool sStartingPackageMovie = false;
bool sFinishedWhileStarting = false;

const bool sMovieLinksInstalled = [] {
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
    // What a subtitler does to its movie screen's package.
    SubtitlePackageCalls& p = gSubtitlePackage;
    p.mStartScript = [](const char* package, u32 object, u32 script) {
        FE::Object::SetScript(package, object, script, true);
    };
    p.mFindString = [](const char* package, u32 object) -> void* { return FE::String::FindString(package, object); };
    p.mFindObject = [](const char* package, u32 object) -> void* { return FE::Object::FindObject(package, object); };
    p.mSetText = [](void* string, const char* text) {
        char16_t wide[128] = {};
        for (int i = 0; text && text[i] && i < 127; ++i) wide[i] = char16_t(static_cast<unsigned char>(text[i]));
        FE::String::SetString(static_cast<FEObject*>(string), wide);
    };
    p.mSetLanguageHash = [](void* string, u32 label) {
        FE::String::SetLanguageHash(static_cast<FEObject*>(string), label);
        if (FEStateManager::sTrace) {
            const char* text = Localize::GetLocalizedString(label);
            OSReport("fe: subtitle \"%s\"\n", text ? text : "");
        }
    };
    p.mSetVisible = [](void* object, bool visible) {
        FE::Object::SetVisibility(static_cast<FEObject*>(object), visible);
        if (!visible && FEStateManager::sTrace) OSReport("fe: subtitle off\n");
    };
    p.mTop = [](void* object) {
        float x = 0.0f, y = 0.0f;
        FE::Object::GetTopLeft(static_cast<FEObject*>(object), x, y);
        return y;
    };
    p.mSetTop = [](void* object, float top) { FE::Object::SetTopLeftY(static_cast<FEObject*>(object), top); };
    p.mWidescreenOption = [] {
        int widescreen = 0;
        gTheDALManager.GetInt(MenuScreen::kWidescreenOption, widescreen);
        return widescreen;
    };
    // This build's languages show no subtitles unless a development run asks for them.
    p.mShouldShowSubtitles = [] { return ForceSubtitles != 0 || BuildRegion::ShouldShowSubtitles(); };
    gRenderHooks.mIsMoviePlaying = &MoviePlayer::IsMoviePlaying;
    gFEMovieUpdate = [] {
        MoviePlayer::Update();
        // The boot package's tick notification reaches its subtitler; a movie
        // screen's subtitler hears its own package's, once a frame.
        if (sBootSubtitler && SubTitler::s_pCurrentSubtitler == sBootSubtitler)
            sBootSubtitler->Update(kSubtitleTickMessage);
    };
    gFEMovieDraw = &REVDrawMovie;
    gFEngSystems.mDrawMovie = [] {
        if (!gREVVD) return;
        REVDrawMovie(); // its end restores the 2-D texture set-up
        // The package's objects in front of the movie draw in screen space again.
        eSetOrthographicMatrixToHW();
        vsVtxAttrFmt(0);
    };
    gFEMovieShutdown = [] { MoviePlayer::Shutdown(); };
    gMovieScreen.mWidth = [] { return ScreenWidth; };
    gMovieScreen.mHeight = [] { return ScreenHeight; };
    gMovieScreen.mWidescreen = [] { return eIsWidescreen(); };
    gMovieScreen.mRestore2D = &eInitGXlite;
    gFEStartMovie = [](const char* movie) {
        // The boot package's movie screen: its subtitler loads the movie's
        // subtitles (no package is drawn yet, so none shows). It is made
        // afresh, so it is the current one whatever screen's came before.
        delete sBootSubtitler;
        sBootSubtitler = SubTitler::CreateSubTitler();
        sBootSubtitler->BeginningMovie(movie, kBootPackage);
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
