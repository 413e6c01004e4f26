// The boot flow, the first flow the front end runs, as far as it runs yet:
// a black screen, the maker's bumper movie, then the release of the Home
// menu's start-up lock-out, after which the black screen leaves and it exits
// with 0. The language choice,
// memory-card check, attract movie, splash and press-start screens come with
// the front-end framework's boot flow.
#pragma once
#include "fe/ui/fe_state_manager.h"

// Starts a movie as a package holding that movie object would (its end
// arrives as FEStateManager::MovieComplete); installed by the program.
// Empty: every movie counts as finished at once.
inline void (*gFEStartMovie)(const char* movie) = nullptr;
// The development setting SkipFEBootFlow; empty: false.
inline bool (*gFESkipBootFlow)() = nullptr;
// Makes the memory-card flow of the start-up check (the saved data's, with
// the entry point given); installed by the program. Empty: no check.
inline FEStateManager* (*gFEMakeMemcardFlow)(FEStateManager* parent, int entryPoint) = nullptr;

class FEBootFlowStateManager : public FEStateManager {
public:
    // Node states, as the boot flow numbers them.
    static constexpr int kNotStarted = -1;
    static constexpr int kBlackScreen = 3;
    static constexpr int kBumperMovie = 5;
    static constexpr int kLockoutRelease = 7;
    static constexpr int kMemcardCheck = 14; // the start-up memory-card check running
    static constexpr int kMemcardStartupEntry = 4;
    static constexpr int kDone = 1;
    static constexpr const char* kBumperMovieName = "Uq_Bumper";
    static constexpr const char* kBlackScreenPackage = "FeBlackScreen.fng";
    static constexpr unsigned kStartupLockout = 1;

    FEBootFlowStateManager(FEStateManager* parent, int entryPoint);
    ~FEBootFlowStateManager() override;
    static FEBootFlowStateManager* CreateInstance(FEStateManager* parent, int entryPoint);
    const char* GetFlowName() const override { return "FEBootFlowStateManager"; }

    void Start() override;
    void HandleChildFlowDone(int exitCode) override;
    // Each front-end update, on the live boot flow: one node a call.
    static void Update();
    static FEBootFlowStateManager* sInstance;
    // The node the last boot flow reached (kNotStarted before any).
    static int GetState();
    static bool IsRunning();

private:
    void Step();
    void StartBumperMovie();
    int mNode = kNotStarted;
    bool mMemcardCheckDone = false;
    int mMoviesAtStart = 0;
    int mUpdatesAtStart = 0;
};

// The main menu flow until the front end's menus: it exits at once with 2
// (stay in the front end, nothing chosen).
class FEMainStateManager : public FEStateManager {
public:
    static constexpr int kExitStay = 2;
    using FEStateManager::FEStateManager;
    static FEStateManager* CreateMainStateManager(FEStateManager* parent, int entryPoint);
    const char* GetFlowName() const override { return "FEMainStateManager"; }
    void Start() override;
};
