// A flow that loads one resource bundle (the packages and textures of a
// group of screens) and, once it is in memory, runs the flow it wraps as its
// child; it hands the child's exit code on, and its destruction unloads the
// bundle. The hub, pause, post-race, matchup and in-game movie flows run
// inside one.
#pragma once
#include "fe/ui/fe_state_manager.h"

// The resource files and the track streamer's pool as the bundle flow
// reaches them, installed by the program. Empty entries are skipped: with no
// loader the bundle counts as loaded at once.
struct FEBundleLoaderCalls {
    // Room for size bytes in the track streamer's pool, defragmenting it.
    void (*mMakeSpaceInPool)(int size) = nullptr;
    // Starts loading the bundle as a resource file of the type (4: into the
    // streamer's pool with allocation flags 0x2047 named by the bundle; 3:
    // as usual); done runs when it is in memory. The file, or null.
    void* (*mLoad)(const char* name, int type, void (*done)(void*)) = nullptr;
    // Unloads a file mLoad gave.
    void (*mUnload)(void* file) = nullptr;
};
inline FEBundleLoaderCalls gFEBundleLoader;

class FEBundleStateManager : public FEStateManager {
public:
    static constexpr int kStateLoading = 0;
    static constexpr int kStateRunning = 1;
    static constexpr int kStateWaitingForErrorScreens = 2;
    static constexpr int kPoolFileType = 4;
    static constexpr int kPlainFileType = 3;
    static constexpr int kAllocationFlags = 0x2047;
    // Flow events that end a wait for error screens.
    static constexpr int kEventUnplugClosed = 3;
    static constexpr int kEventErrorScreenGone = 4;

    // bundleName is copied; poolSpace bytes are freed in the streamer's pool
    // before loading (0: loaded without). The creator then sets the wrapped flow.
    FEBundleStateManager(FEStateManager* parent, const char* bundleName, int poolSpace);
    ~FEBundleStateManager() override;
    const char* GetFlowName() const override { return "FEBundleStateManager"; }

    // Owned until the bundle has loaded; then the child (and no longer here).
    void SetWrappedFlow(FEStateManager* flow);
    FEStateManager* GetWrappedFlow() const { return mWrappedFlow; }
    const char* GetBundleName() const { return mBundleName; } // null once loading has started
    void* GetResourceFile() const { return mResourceFile; }
    int GetPoolSpace() const { return mPoolSpace; }

    void Start() override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleEvent(int event) override;
    void HandleStateChange() override;

    // The load's completion; acts on the most recently made bundle flow.
    static void BundleLoaderCallback(void* param);
    static FEBundleStateManager* spInstance;

private:
    FEStateManager* mWrappedFlow = nullptr;
    void* mResourceFile = nullptr;
    char* mBundleName = nullptr; // owned (new[]), freed once loading has been started
    int mPoolSpace = 0;
};
