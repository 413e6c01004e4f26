// The movie screen's set-up and tear-down, its skip timer, and the movies
// flow that plays one movie on it.
#include "fe/ui/flows/fe_movie_screen.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/core/fengine.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_music_chyron.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"

#include <cstring>

char FEAnyMovieScreen::MovieFilename[FEAnyMovieScreen::kNameBytes] = {};
bool FEAnyMovieScreen::sIsMoviePlaying = false;
int FEAnyMovieScreen::sScreens = 0;

namespace {

constexpr const char* kMovieSoundOwner = "FEAnyMovieScreen";
const u32 kScreenTick = FEHashUpper("FEMSG_SCREEN_TICK");

void SoundControlState(bool on) {
    if (gFEManagerCalls.mSetSoundControlState)
        gFEManagerCalls.mSetSoundControlState(on, FEAnyMovieScreen::kSoundControlState, kMovieSoundOwner);
}

bool InFrontEnd() {
    return gFEManagerCalls.mGameFlowState && gFEManagerCalls.mGameFlowState() == FEManager::kGameFlowInFrontEnd;
}

int MovieScreenNow() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

FEPackageScreen* GarageScreen() {
    return FEPackageManager::mInstance ? FEPackageManager::mInstance->FindScreen(FEManager::kGarageMainPackage) : nullptr;
}

// The movie object: "movie" by the upper-case hash (the package may spell it either way).
FEObject* MovieObject(const char* package) { return FE::Object::FindObject(package, FEHashUpper("movie")); }

} // namespace

// ---- The stored name ---------------------------------------------------------------

void FEAnyMovieScreen::SetMovieName(const char* name) {
    std::memset(MovieFilename, 0, sizeof MovieFilename);
    if (name) bSafeStrCpy(MovieFilename, name, kNameBytes);
}

void FEAnyMovieScreen::PushMovie(const char* name) {
    if (name && name[0] != '\0') SetMovieName(name);
    else if (MovieFilename[0] == '\0') return;
    sIsMoviePlaying = true;
    cFEng::Get().QueuePackagePush(kPackage, 0);
}

void FEAnyMovieScreen::SwitchMovie(const char* name) {
    if (name && name[0] != '\0') SetMovieName(name);
    else if (MovieFilename[0] == '\0') return;
    sIsMoviePlaying = true;
    cFEng::Get().QueuePackageSwitch(kPackage, 0);
}

// ---- The screen --------------------------------------------------------------------

FEAnyMovieScreen::FEAnyMovieScreen(ScreenConstructorData* data) : MenuScreen(data), mStartTime(MovieScreenNow()) {
    ++sScreens;
    gSkipMovieFromTimeOut = 0;
    cFEng& host = cFEng::Get();
    host.QueueMessage(FEHashUpper("WII"), nullptr, FETarget_Package, 0xFFu);
    SoundControlState(true);
    FeChyron::Dismiss();
    FeMusicChyron::Dismiss();
    // (The garage scene's car load is cancelled here once the garage front end exists.)
    if (gFEManagerCalls.mLoadingScreenOff) gFEManagerCalls.mLoadingScreenOff(kLoadingRequest);
    if (FEPackageScreen* garage = GarageScreen()) {
        garage->BaseNotify(kGarageMovieStarted, nullptr, 0, 0, nullptr);
        mGarageNotified = true;
    }
    int widescreen = 0;
    gTheDALManager.GetInt(kWidescreenOption, widescreen);
    FEObject* movie = MovieObject(mPackageName);
    if (movie) {
        FE::Object::SetScript(movie, FEHashUpper(widescreen ? "WS_MOVIE" : "STANDARD_LETTERBOX"), true);
        FE::Movie::SetMovieName(movie, MovieFilename);
    }
    if (gFEMovieScreenCalls.mBeginSubtitles) mSubtitler = gFEMovieScreenCalls.mBeginSubtitles(MovieFilename, mPackageName);
    host.QueueMessage(FEHashUpper("WII_COLOR"), mPackageName, FETarget_Package, 0xFFu);
}

FEAnyMovieScreen::~FEAnyMovieScreen() {
    Unlist();
    --sScreens;
    sIsMoviePlaying = false;
    std::memset(MovieFilename, 0, sizeof MovieFilename);
    if (mSubtitler && gFEMovieScreenCalls.mDeleteSubtitler) gFEMovieScreenCalls.mDeleteSubtitler(mSubtitler);
    mSubtitler = nullptr;
    SoundControlState(false);
    if (mGarageNotified)
        if (FEPackageScreen* garage = GarageScreen()) garage->BaseNotify(kGarageMovieEnded, nullptr, 0, 0, nullptr);
    if (FEManager::mInstance) FEManager::mInstance->SetVibelistSecondButton();
    // A movie in the front end took the soundtrack's banner down with the
    // screens below it: it comes back with the movie's end.
    cFEng& host = cFEng::Get();
    if (InFrontEnd() && !host.IsPackagePushed(FEManager::kVibelistPackage))
        host.PushNoControlPackage(FEManager::kVibelistPackage, FEManager::kVibelistPriority, 0);
}

void FEAnyMovieScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (mSubtitler && gFEMovieScreenCalls.mUpdateSubtitles) gFEMovieScreenCalls.mUpdateSubtitles(mSubtitler, message);
    if (message == kScreenTick && float(MovieScreenNow() - mStartTime) * 0.00025f > kSkipAfterSeconds) gSkipMovieFromTimeOut = 1;
    MenuScreen::NotificationMessage(message, object, param1, param2);
}

// ---- The movies flow ---------------------------------------------------------------

FEMoviesStateManager::FEMoviesStateManager(FEStateManager* parent, const char* movie, bool canSkip)
    : FEStateManager(parent) {
    if (movie) bSafeStrCpy(mMovieName, movie, sizeof mMovieName);
    SetCanSkipMovie(canSkip);
}

FEMoviesStateManager::~FEMoviesStateManager() { Unlist(); }

void FEMoviesStateManager::Start() {
    // Nothing to play: the flow ends at once instead of waiting for a movie
    // that never comes (its parent may hold the game paused meanwhile).
    if (mMovieName[0] == '\0' && FEAnyMovieScreen::GetMovieName()[0] == '\0') {
        ChangeState(kStateDone);
        return;
    }
    SoundControlState(true);
    // Pushing with "no skip" would drop the skip the flow was made with.
    PushMovie(mMovieName, kStatePlaying, mCanSkipMovie);
}

void FEMoviesStateManager::HandlePadAccept() {
    if (GetCanSkipMovie()) HandleMovieComplete();
}

void FEMoviesStateManager::HandleMovieComplete() {
    if (mCurrentState == kStatePlaying) PopForward(kStateDone);
}

void FEMoviesStateManager::HandleStateChange() {
    if (mCurrentState == kStateDone) Exit(true);
}
