// The licensed-music jukebox's playlist as far as the profile starts it: the
// playlist mode and whether the songs left to play were reset. The music
// object that picks and plays the songs is not built, so nothing plays.
#pragma once

struct VibelistState {
    int mMode = 0;      // the playlist mode last asked for
    int mStarts = 0;    // calls since the run began
    bool mReset = false; // the last call started the playlist afresh
};

// Starts the licensed-music jukebox with a playlist mode; reset refills the
// songs left to play.
void InitializeVibelist(bool reset, int mode);
const VibelistState& GetVibelistState();
