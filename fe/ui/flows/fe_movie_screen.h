// Full-screen movies: the screen bound to "FEAnyMovie.fng", which frames
// the movie for the television, starts its subtitles and quiets the rest of
// the front end while it plays, and the small flow that plays one movie and
// ends. Which movie plays is one static name the caller sets before the push.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"
#include "sim/iface/unplug_error_allowable.h"

// What the movie screens ask of the subtitles (the program installs them;
// fe sees no movie player). Every entry may be empty: no subtitles show.
// The movie itself ends as the engine's package loader says: until the
// player runs inside packages, a movie object's package hears
// "FEMSG_MOVIE_FINISHED" as soon as it loads.
struct FEMovieScreenCalls {
    // SubTitler::CreateSubTitler, then BeginningMovie(movie, package) on it;
    // the subtitler (owned by the caller, deleted through mDeleteSubtitler) or null.
    void* (*mBeginSubtitles)(const char* movie, const char* package) = nullptr;
    void (*mUpdateSubtitles)(void* subtitler, u32 message) = nullptr;
    void (*mDeleteSubtitler)(void* subtitler) = nullptr;
    void (*mNotifyFirstFrame)() = nullptr; // SubTitler::NotifyFirstFrame
};
inline FEMovieScreenCalls gFEMovieScreenCalls;

class FEAnyMovieScreen : public MenuScreen, public IUnplugErrorAllowable {
public:
    static constexpr const char* kPackage = "FEAnyMovie.fng";
    static constexpr int kNameBytes = 64;
    static constexpr float kSkipAfterSeconds = 5.0f;
    static constexpr int kSoundControlState = 11;
    // The garage scene's screen is told a movie started, and that it ended.
    static constexpr u32 kGarageMovieStarted = 0x0AD4BBDCu;
    static constexpr u32 kGarageMovieEnded = 0x18883F75u;
    static constexpr int kLoadingRequest = 10;

    explicit FEAnyMovieScreen(ScreenConstructorData* data);
    ~FEAnyMovieScreen() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEAnyMovieScreen(data); }

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    bool IsUnplugMessageAllowed() override { return false; }
    bool IsLetterBox() const { return false; }
    bool IsStandardAspectRatio() const { return false; }
    bool CanStartRandomizingStrings() const { return false; } // the subtitler's answer
    static const char* GetFEngPackageName() { return kPackage; }

    // Stores the name and queues the movie package over the screens; a null
    // or empty name plays the stored one again, and nothing without one.
    static void PushMovie(const char* name);
    // The same, the movie package taking the top package's place.
    static void SwitchMovie(const char* name);
    // Copied bounded and terminated: at most 63 characters are kept.
    static void SetMovieName(const char* name);
    static const char* GetMovieName() { return MovieFilename; }

    static char MovieFilename[kNameBytes];
    static bool sIsMoviePlaying; // from a push or switch until the screen goes
    static int sScreens;         // live movie screens (tests)

private:
    void* mSubtitler = nullptr; // owned
    bool mGarageNotified = false;
    int mStartTime = 0; // wall-clock ticks, 1/4000 s
};

// Plays one movie on the movie screen, then exits. Accept skips the movie
// once the flow allows it (GetCanSkipMovie: its own flag, or 5 s played).
class FEMoviesStateManager : public FEStateManager, public IUnplugErrorAllowable {
public:
    static constexpr int kStatePlaying = 0;
    static constexpr int kStateDone = 1;
    // movie: copied bounded (null or empty: the movie screen's stored name).
    FEMoviesStateManager(FEStateManager* parent, const char* movie, bool canSkip);
    ~FEMoviesStateManager() override;
    const char* GetFlowName() const override { return "FEMoviesStateManager"; }
    const char* GetMovieName() const { return mMovieName; }

    void Start() override;
    void HandlePadAccept() override;
    void HandleMovieComplete() override;
    void HandleStateChange() override;
    bool IsUnplugMessageAllowed() override { return false; }

private:
    char mMovieName[FEAnyMovieScreen::kNameBytes] = {};
};
