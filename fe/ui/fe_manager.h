// The root of the front end: the flow with no parent that start-up creates,
// the game flow starts and stops with the front end's region and the frame
// updates and draws. It decides by its entry point which flow runs first
// (the boot flow, the main menu), keeps the player-to-pad-port table and the
// garage type, and is the chain's root that screens report to.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/flows/fe_movie_screen.h"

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

// What the front-end manager asks of the layers above it, installed by the
// program. Every entry may be empty: it is then skipped (a query answers as
// noted), so the manager runs in tests on its own.
struct FEManagerCalls {
    bool (*mSkipFE)() = nullptr;          // the development setting SkipFE; empty: false
    int (*mGameFlowState)() = nullptr;    // 3 in the front end, 6 racing; empty: 0
    void (*mUnloadFrontend)() = nullptr;  // GameFlowManager::UnloadFrontend
    void (*mUnloadTrack)() = nullptr;     // GameFlowManager::UnloadTrack
    void (*mLoadingScreenOff)(int request) = nullptr; // fires ELoadingScreenOff(request)
    int (*mRealTimer)() = nullptr;        // the wall-clock tick counter, 1/4000 s; empty: 0
    void (*mCreateStats)() = nullptr;     // FE::Stats::FEStats::CreateInstance
    void (*mMarkerManagerInit)() = nullptr; // FEMarkerManager::Init
    void (*mCheckUnplugged)() = nullptr;  // in place of cFEngJoyInput::CheckUnplugged (tests); empty: the pad input's own
    void (*mSetRequiredJoy)(int port, bool required) = nullptr; // cFEngJoyInput::SetRequiredJoy
    void (*mClearControllerError)(int port) = nullptr;
    bool (*mIsJoystickTypeWheel)(int port) = nullptr; // empty: no wheel
    void (*mCrowdDebugGraph)() = nullptr; // the crowd manager's debug graph after the front end draws
    void (*mClearMusicFlag)() = nullptr;  // the game-audio singleton's flag NotifyMusicFlow clears
    void (*mSetSoundControlState)(bool on, int state, const char* owner) = nullptr;
    bool (*mMoviePlayerExists)() = nullptr; // MoviePlayer::gPlayer; empty: none
    // The race requests' data-layer commands, run at once: the
    // toggle-player-car-input command (true: the car's input off), the
    // post-race flow type of GetPostRaceInfo (empty: 3), and whether
    // RequestCrashMode / RequestSpectatorView grant their view (empty: no).
    void (*mTogglePlayerCarInput)(bool disable) = nullptr;
    int (*mPostRaceInfoType)() = nullptr;
    bool (*mRequestCrashMode)() = nullptr;
    bool (*mRequestSpectatorView)() = nullptr;
};
inline FEManagerCalls gFEManagerCalls;

// Records each step of FEManager::Init by name, in order (tests). Empty: nothing.
inline void (*gFEInitRecorder)(const char* step) = nullptr;

// Draws the front end when nonzero (a development switch).
extern int DrawFEng;
// Shows a random car and goes straight to the main menu at the first start (development).
extern int BootupCarDebug;

class FEManager : public FEStateManager {
public:
    // Root states, while a child flow runs in them or the root waits.
    static constexpr int kStateAutosave = 0;
    static constexpr int kStateBoot = 1;
    static constexpr int kStateMainMenu = 3;
    static constexpr int kStateHub = 4;
    static constexpr int kStateWaitForHub = 5;
    static constexpr int kStatePause = 6;
    static constexpr int kStatePostRace = 9;
    static constexpr int kStatePostRaceSplit = 10;
    static constexpr int kStateMatchup = 11;
    static constexpr int kStateSpectator = 12;
    static constexpr int kStateMovies = 14;
    static constexpr int kStateCrash = 20;
    // Pause kinds.
    static constexpr int kPauseMenu = 0;
    static constexpr int kPausePostRace = 3, kPausePostRaceSplit = 4, kPausePostRaceByInfo = 5;
    static constexpr int kPauseMovies = 10;
    static constexpr int kPostRaceSplitType = 2;
    // Game modes the requests ask the chain about.
    static constexpr int kGameModePostRace = 14, kGameModeBlocksPauseMenu = 15;
    static constexpr const char* kPostRaceBundle = "GLOBAL\\InGamePostrace.bun";
    static constexpr const char* kMovieBundle = "GLOBAL\\InGameMovie.bun";
    static constexpr const char* kMatchupBundle = "GLOBAL\\PreRaceMatchup.bun";
    static constexpr int kStateGradient = 21;
    static constexpr int kStateHubDone = 22;
    static constexpr int kGameFlowInFrontEnd = 3;
    static constexpr int kGameFlowRacing = 6;
    static constexpr int kHubBundlePoolSpace = 0x600000;
    static constexpr const char* kGradientPackage = "FEICEGradient.fng";
    static constexpr const char* kVibelistPackage = "VIBELIST.fng";
    static constexpr const char* kGarageMainPackage = "FeGarageMain.fng";
    static constexpr int kVibelistPriority = 104;
    static constexpr int kGaragePriority = 100;
    // Queued to every object of the package below a new screen, and of the
    // package in control when a screen goes; the packages react to the values.
    static constexpr u32 kMsgScreenAbove = 0x1B244EC4;
    static constexpr u32 kMsgScreenGone = 0xBE3E422B;
    static constexpr u32 kSoundDroppedInFrontEnd = 0x610FB233;
    // Data ids.
    static constexpr int kDalSplitScreenEvent = 3035;
    static constexpr int kDalOnlineEvent = 3036;
    static constexpr int kDalControllerConfig = 5037;
    static constexpr int kDalDriveWithAnalog = 5035;
    static constexpr int kDalCurrentSong = 5075;
    static constexpr int kDalSplitScreenHub = 14024;
    static constexpr int kDalMemcardPump = 19015; // the memory-card manager's per-frame update, in ms

    FEManager();
    ~FEManager() override;
    const char* GetFlowName() const override { return "FEManager"; }

    static FEManager* mInstance; // made by Init, never destroyed while the game runs

    // Start-up: the instance, then the front end's services in their order
    // (engine memory, loading-screen storage, chyrons, the engine, sounds,
    // statistics, the memory-card and marker managers), then garage type 1.
    static void Init();
    // The program's start-up: the screen factory installed, then Init.
    static void InitEngine();
    // The front end's camera takes become camera-track groups (gFEAddICEGroups).
    static void InitICE();
    static bool IsICEInitialized();

    // ---- The game's calls (virtual slots after the base's) ----
    // The front end's region has loaded: the gradient in state 21 (its screen
    // starts the first flow) and the soundtrack package.
    virtual void StartFE();
    // The front end's region is going: every package closed, the chyrons
    // dismissed, the child flow deleted.
    virtual void StopFE();
    // Once a frame while the front end runs (and from the reduced loops).
    virtual void Update();
    // EQuitToFE: where the next stay in the front end begins.
    virtual void OnQuitToFE(int entryPoint);
    virtual const char* GetPauseBundleName() const { return "GLOBAL\\InGamePause.bun"; }
    virtual FEStateManager* CreateMainMenuStateManager(int entryPoint);

    void Render();
    void Start() override;
    void OnRefresh() override;
    void OnScreenConstructed(MenuScreen* screen) override;
    void OnScreenDestructed() override;
    int OnNotifySound(u32 message, int trigger) override;
    void HandleAnimationLoaded() override {}
    void HandleAutosave() override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleExitAll() override;
    void HandleScreenConstructed(MenuScreen* screen) override;

    void GotoMainMenu(int entryPoint);
    void GotoHub();
    bool IsEntryPointCareer() const;
    void SetEntryPoint(int entryPoint) { mEntryPoint = entryPoint; }

    // ---- Gameplay's requests during a race ----
    // kind: 0 the pause menu, 3/4/5 the post-race flows, 10 the race's
    // movie; 1, 2, 8, 9 and 11 pause through here but push no flow. force
    // pauses where the pause states would refuse; player becomes the
    // controlling player (4: every player).
    void OnPauseRequest(int kind, bool force, int player);
    bool CanOnlinePause() const;
    // Returns whether a flow was pushed.
    bool CreatePauseMenuFlow(int kind, bool force, int player);
    void OnUnpauseRequest();
    void CleanupPauseMenu();
    void OnPreRaceMatchupRequest();
    void OnHubScreenRequest();
    void OnCrashFlowRequest(int kind, bool force, int player);
    void OnSpectatorModeRequest(int kind, bool force, int player);
    void TeardownPostRace();

    // A flow event (4: the game resumed after an error package), counted.
    void OnEvent(int event) override {
        ++mEvents;
        mLastEvent = event;
        FEStateManager::OnEvent(event);
    }
    int GetEvents() const { return mEvents; }
    int GetLastEvent() const { return mLastEvent; }
    int GetScreensDestructed() const { return mScreensDestructed; }
    int GetUpdates() const { return mUpdates; }
    struct PauseRequest {
        int mReason;
        bool mFlag;
        int mValue;
    };
    int GetPauseRequests() const { return mPauseRequests; }
    PauseRequest GetLastPauseRequest() const { return mLastPauseRequest; }
    // The last crash or spectator request (its kind, force and player), granted or not.
    PauseRequest GetLastViewRequest() const { return mLastViewRequest; }
    int GetRefreshes() const { return mRefreshes; }
    int GetRenders() const { return mRenders; }
    int mStartMode = 0; // 1 is tested by the game flow

    // Between StartFE and StopFE.
    bool IsRunning() const { return mRunning; }
    // Game mode 0 is the career; no flow sets a mode yet, the root keeps one
    // (IsGameMode also asks the flows below).
    bool HandleIsGameMode(int mode) const override { return mGameMode == mode; }
    int mGameMode = -1;

    // ---- Players and pad ports ----
    // Index 0-3 of the player in control; 4 or more: every player.
    int GetControllingPlayer() const { return mControllingPlayer; }
    void SetControllingPlayer(int player);
    int mUnpluggedPlayer = -1; // whose controller-unplugged screen is up; -1 none
    bool mThirdButtonHeld = false;
    int mLoadingHint = 0;   // why the next load happens (5: after the career intro movie)
    int mSelectedEvent = 0; // the event chosen in the current hub

    // Controller port of each of the four players, -1 for none; player 4 or
    // more has none (ignored when set).
    static void SetPlayersJoystickPort(int player, int port);
    static int GetPlayersJoystickPort(int player);
    // 1 when the second player uses the port, else 0.
    static int GetJoystickPortsPlayer(int port);
    int GetCurrControllingPlayerJoyPort() const;
    // The controlling player's entry of the ports that last sent a front-end
    // message; with every player in control, -1 read and all four written.
    static void SetLastUsedFeJoyport(int port);
    static int GetLastUsedFeJoyport();
    static int GetLastUsedFeJoyport(int player);
    // A player on a wheel drives with analog steering and configuration 0.
    static void SetWheelControllerConfigValidity();

    // ---- Garage ----
    int GetGarageType() const { return mGarageType; }
    int GetPreviousGarageType() const { return mPreviousGarageType; }
    void SetGarageType(int type);
    static const char* GetGaragePrefixFromType(int type);

    // ---- Music ----
    static void NotifyMusicFlow();
    void SetVibelistSecondButton();
    void SetRichPresence(int) {}
    void UpdateVisualEffects() {}

private:
    // One pause request undone, whether it is in force or still waits for
    // the frame's end (a flow that ends in the frame it was asked for).
    static void UnpauseOnce();
    void HandleChildFlowDoneInState(int exitCode);
    static bool IsEntryPointWithoutLoadingScreenOff(int entryPoint);
    static int GameFlowState();
    int mControllingPlayer = 0;
    int mGarageType = 0;
    int mPreviousGarageType = 0;
    int mUpdates = 0;
    int mPauseRequests = 0, mRefreshes = 0, mRenders = 0;
    int mEvents = 0, mLastEvent = -1;
    int mScreensDestructed = 0;
    PauseRequest mLastPauseRequest = {-1, false, 0};
    PauseRequest mLastViewRequest = {-1, false, 0};
    bool mRunning = false;
};
