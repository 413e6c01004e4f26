// The boot flow, the first flow the front end runs, as far as it runs yet:
// a black screen, the maker's bumper movie, then the release of the Home
// menu's start-up lock-out. The language choice, memory-card check, attract
// movie, splash and press-start screens come with the front-end framework.
#pragma once

// Starts a movie as a package holding that movie object would (its end
// arrives as FEStateManager::MovieComplete); installed by the program.
// Empty: every movie counts as finished at once.
inline void (*gFEStartMovie)(const char* movie) = nullptr;
// The development setting SkipFEBootFlow; empty: false.
inline bool (*gFESkipBootFlow)() = nullptr;

class FEBootFlowStateManager {
public:
    // Node states, as the boot flow numbers them.
    static constexpr int kNotStarted = -1;
    static constexpr int kBlackScreen = 3;
    static constexpr int kBumperMovie = 5;
    static constexpr int kLockoutRelease = 7;
    static constexpr int kDone = 1;
    static constexpr const char* kBumperMovieName = "Uq_Bumper";
    static constexpr unsigned kStartupLockout = 1;

    // The first time the front end starts; later starts (back from a race) run no boot flow.
    static void Start();
    static void Update(); // each front-end update
    static int GetState();
    static bool IsRunning();
    static void ResetForTests();
};
