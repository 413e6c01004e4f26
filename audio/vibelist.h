// The licensed-music jukebox (the Vibelist): which of the profile's songs are
// left to play, the one just played and the one chosen, as masks over the
// songs' numbers. The music object asks it for the next song; it never plays
// a song twice in a row, and a hub can leave out the songs its organisation
// may not hear until the hub is left.
#pragma once
#include "platform/os_types.h"

// A playlist entry as the profile keeps it.
struct VibelistSong {
    s32 mSongNumber = 0; // the song's bit in the masks: 0..63
    u32 mTrackID = 0;    // the key of the song's `music` collection
    u8 mPlayMode = 0;    // 1..3: in the list; anything else: left out
};

struct VibelistCalls {
    // The profile's playlist into out, at most max entries; the count given. Empty: no songs.
    int (*mReadPlaylist)(VibelistSong* out, int max) = nullptr;
    // [0, n). Empty: the audio's own sequence, which starts from the run's
    // seed, so headless runs choose the same songs.
    int (*mDraw)(int n) = nullptr;
};
inline constinit VibelistCalls gVibelistCalls;

struct VibelistState {
    static constexpr u64 kNone = ~0ull;
    static constexpr int kMaxSongs = 64;
    int mMode = 0;       // the playlist mode last asked for
    int mStarts = 0;     // calls since the run began
    bool mReset = false; // the last call started the playlist afresh
    u64 mAllSongs = 0, mRemaining = 0; // bits by song number
    int mNumSongs = 0;
    u64 mLastPlayed = kNone, mChosen = kNone; // a song number, or kNone
    bool mNoSong = false;      // the last choice found no song
    bool mHubFiltered = false; // the masks leave out songs of the current hub
};

// Starts the licensed-music jukebox with a playlist mode; reset refills the
// songs left to play. The song just played is never left to play next.
void InitializeVibelist(bool reset, int mode);
const VibelistState& GetVibelistState();
// The next song's track id (0: none), taken out of the songs left; an
// exhausted list refills from all songs but the one just played.
u32 GenNextMusicTrackID();
// The chosen song is now playing: it becomes the one just played.
void VibelistSongStarted();
// In a hub: songs whose track may not play for the hub's organisation leave
// the masks. Leaving the hub brings them back into the list of all songs.
void FilterVibelistForHub(bool (*mayPlay)(u32 trackID, int organisation), int organisation);
void LeaveVibelistHub();
// Tests only: no playlist, nothing played or chosen.
void VibelistResetForTests();
