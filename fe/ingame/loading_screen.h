// The loading screens as the game flow, the race activities and start-up
// reach them: the loading side's two flags, the package the race shows, and
// the storage each screen class reserves at start-up so that no heap
// allocation happens while loading. The screens themselves come with the
// in-race front end's loading screens.
#pragma once

class LoadingScreenBase {
public:
    static bool mDoneLoading; // set by the flow when a region has finished loading
    // The screen lets the flow go on; with no loading screen drawn yet it never holds it back.
    static bool mAllowLoadingScreenToExit;
};

// Each reserves its screen's storage once (the front-end manager's start-up).
class LoadingScreen : public LoadingScreenBase {
public:
    static void InitLoadingScreen();
    static void* sStorage; // null before InitLoadingScreen
};
class LoadingTips : public LoadingScreenBase {
public:
    static void InitLoadingTipsScreen();
    static void* sStorage;
};
class LoadingControllerScreen : public LoadingScreenBase {
public:
    static void InitLoadingControllerScreen();
    static void* sStorage;
};

// The package of the loading screen the race shows.
const char* GetLoadingScreenPackageName();
