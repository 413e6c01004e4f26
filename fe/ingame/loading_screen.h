// The loading screen as the game flow and the race activities reach it: its
// two flags and the package it is drawn from.
#pragma once

class LoadingScreenBase {
public:
    static bool mDoneLoading; // set by the flow when a region has finished loading
    // The screen lets the flow go on; with no loading screen drawn yet it never holds it back.
    static bool mAllowLoadingScreenToExit;
};

// The package of the loading screen the race shows.
const char* GetLoadingScreenPackageName();
