// The root of the front end as start-up and the frame reach it: the root
// flow, whose chain the screens' notifications reach. It starts no flow of
// its own yet: the manager counts its updates and keeps its start mode.
#pragma once
#include "fe/ui/fe_state_manager.h"

// Makes the front end's camera takes camera-track groups; installed by the
// program, which sees the attribute database and the camera tracks. Empty: none.
inline void (*gFEAddICEGroups)() = nullptr;
// The movie player's frame service, run by every front-end update (installed
// by the program, which sees the movie player). Empty: no movie runs.
inline void (*gFEMovieUpdate)() = nullptr;
// Draws the playing movie's frame (REVDrawMovie) where the front end draws its movie object.
inline void (*gFEMovieDraw)() = nullptr;

// Shuts the movie player down when a movie package reports its movie has
// finished (installed by the program, which sees the movie player).
inline void (*gFEMovieShutdown)() = nullptr;

// Makes the memory-card manager with the front end (installed by the
// program, which sees the saved data). Empty: no memory card.
inline void (*gFEMemcardInit)() = nullptr;

class FEManager : public FEStateManager {
public:
    FEManager() : FEStateManager(nullptr) {}
    // The flows the root starts by its entry point are not built yet.
    void Start() override {}

    static FEManager* mInstance; // made by Init

    // Start-up: engine binding and memory pool (the instance), and the
    // memory-card manager (gFEMemcardInit). Once.
    static void Init();
    // Init, then the engine itself (cFEng::Init): the game's start-up.
    static void InitEngine();
    // The front end's camera takes become camera-track groups (gFEAddICEGroups).
    static void InitICE();
    static bool IsICEInitialized();

    // Every full and reduced frame; it also pumps the memory-card manager
    // with the frame's milliseconds (data id 19015).
    void Update();
    void Render();
    void OnRefresh() override;
    // Asks the front end to open its pause flow where pausing is allowed; no flow runs yet.
    void OnPauseRequest(int reason, bool flag, int value);

    // A flow event (4: the game resumed after an error package). No flow
    // handles one yet; the manager keeps the last.
    void OnEvent(int event) override {
        ++mEvents;
        mLastEvent = event;
        FEStateManager::OnEvent(event);
    }
    int GetEvents() const { return mEvents; }
    // A screen of a flow was destroyed (the flow's next step runs then); counted.
    void OnScreenDestructed() override {
        ++mScreensDestructed;
        FEStateManager::OnScreenDestructed();
    }
    int GetScreensDestructed() const { return mScreensDestructed; }
    int GetLastEvent() const { return mLastEvent; }

    int GetUpdates() const { return mUpdates; }
    // What the front end was asked, for tests.
    struct PauseRequest {
        int mReason;
        bool mFlag;
        int mValue;
    };
    int GetPauseRequests() const { return mPauseRequests; }
    PauseRequest GetLastPauseRequest() const { return mLastPauseRequest; }
    int GetRefreshes() const { return mRefreshes; }
    int GetRenders() const { return mRenders; }
    int mStartMode = 0; // 1 is tested by the game flow

    // The front end's flows start and stop with its region.
    void StartFE() { mRunning = true; }
    void StopFE() { mRunning = false; }
    bool IsRunning() const { return mRunning; }
    // Game mode 0 is the career; no flow sets a mode yet, the root keeps one
    // (IsGameMode also asks the flows below).
    bool HandleIsGameMode(int mode) const override { return mGameMode == mode; }
    int mGameMode = -1;

    // Controller port of each of the four players, -1 for none.
    static void SetPlayersJoystickPort(int player, int port);
    static int GetPlayersJoystickPort(int player);
    // The port that last sent the front end a message (4: every port).
    static void SetLastUsedFeJoyport(int port) { sLastUsedFeJoyport = port; }
    static int GetLastUsedFeJoyport() { return sLastUsedFeJoyport; }

private:
    static inline int sLastUsedFeJoyport = -1;
    int mUpdates = 0;
    int mPauseRequests = 0, mRefreshes = 0, mRenders = 0;
    int mEvents = 0, mLastEvent = -1;
    int mScreensDestructed = 0;
    PauseRequest mLastPauseRequest = {-1, false, 0};
    bool mRunning = false;
};

// Movie screens of the front end: whether one is playing a movie now.
class FEAnyMovieScreen {
public:
    static constexpr const char* kPackage = "FEAnyMovie.fng";
    static bool sIsMoviePlaying;
    // The movie the movie screen plays next (cut to 63 characters).
    static void SetMovieName(const char* name);
    static const char* GetMovieName();
    // A flow's movie: its name, then the movie package pushed over the
    // screens or in place of the top one.
    static void PushMovie(const char* movie);
    static void SwitchMovie(const char* movie);
};

