// The jukebox's masks over the profile's playlist and the choice of the next song.
#include "audio/vibelist.h"

#include "audio/system/uqx_sound.h"
#include "foundation/math/bmath.h"

#include <bit>

namespace {

// Chooses songs with two 64-bit sets, the listed songs and those left in the current round, held
// in one module-wide state. The playlist itself is not kept: whoever needs it reads it again
// through gVibelistCalls. A pick becomes the last played song only through VibelistSongStarted, so
// callers must report the start for the no-repeat rule to hold.
VibelistState sState;

// A number outside 0..63 gives an empty mask and so matches nothing; it also keeps the shift below
// the width of u64, past which it is undefined.
constexpr u64 Bit(s32 song) { return song >= 0 && song < VibelistState::kMaxSongs ? 1ull << song : 0ull; }

int ReadPlaylist(VibelistSong* out, int max) {
    if (!gVibelistCalls.mReadPlaylist) return 0;
    const int n = gVibelistCalls.mReadPlaylist(out, max);
    // Callers walk a fixed array of max entries with this count, so it is clamped to 0..max.
    return n < 0 ? 0 : n > max ? max : n;
}

bool Listed(const VibelistSong& s) { return s.mPlayMode >= 1 && s.mPlayMode <= 3; }

int Draw(int n) { return gVibelistCalls.mDraw ? gVibelistCalls.mDraw(n) : bRandom(n, &SoundRandomSeed); }

// The r-th set bit counting from bit 0, or -1.
int NthSong(u64 mask, int r) {
    // With songs 3, 5, 8 and 12 set and r = 2, songs 3 and 5 count r down to 0 and song 8 is
    // returned.
    for (int song = 0; song < VibelistState::kMaxSongs; ++song) {
        if (!(mask & (1ull << song))) continue;
        if (r-- == 0) return song;
    }
    return -1;
}

u64 LastPlayedBit() { return sState.mLastPlayed == VibelistState::kNone ? 0ull : Bit(s32(sState.mLastPlayed)); }

} // namespace

void InitializeVibelist(bool reset, int mode) {
    sState.mMode = mode;
    sState.mReset = reset;
    ++sState.mStarts;
    VibelistSong songs[VibelistState::kMaxSongs];
    const int n = ReadPlaylist(songs, VibelistState::kMaxSongs);
    sState.mAllSongs = 0;
    sState.mNumSongs = 0;
    for (int i = 0; i < n; ++i) {
        if (!Listed(songs[i]) || !Bit(songs[i].mSongNumber)) continue;
        sState.mAllSongs |= Bit(songs[i].mSongNumber);
        ++sState.mNumSongs;
    }
    // Without a reset the round goes on: songs no longer listed drop out, and newly listed ones
    // wait for the next refill.
    sState.mRemaining = reset ? sState.mAllSongs : sState.mRemaining & sState.mAllSongs;
    sState.mRemaining &= ~LastPlayedBit();
}

const VibelistState& GetVibelistState() { return sState; }

u32 GenNextMusicTrackID() {
    sState.mChosen = VibelistState::kNone;
    if (sState.mRemaining == 0 && sState.mAllSongs != 0) {
        // A one-song list plays its song again; a longer one starts with another.
        sState.mRemaining = sState.mAllSongs;
        if (sState.mRemaining != LastPlayedBit()) sState.mRemaining &= ~LastPlayedBit();
        sState.mNoSong = false;
    }
    const int n = std::popcount(sState.mRemaining);
    const int song = n > 0 ? NthSong(sState.mRemaining, Draw(n)) : -1;
    if (song < 0) {
        sState.mNoSong = true;
        return 0;
    }
    // The bit goes before the lookup, so a song that has since vanished from the playlist is not
    // drawn again this round.
    sState.mRemaining &= ~(1ull << song);
    VibelistSong songs[VibelistState::kMaxSongs];
    const int count = ReadPlaylist(songs, VibelistState::kMaxSongs);
    for (int i = 0; i < count; ++i) {
        if (songs[i].mSongNumber != song) continue;
        sState.mChosen = u64(song);
        sState.mNoSong = false;
        return songs[i].mTrackID;
    }
    sState.mNoSong = true;
    return 0;
}

void VibelistSongStarted() {
    if (sState.mChosen != VibelistState::kNone) sState.mLastPlayed = sState.mChosen;
}

void FilterVibelistForHub(bool (*mayPlay)(u32 trackID, int organisation), int organisation) {
    if (!mayPlay) return;
    VibelistSong songs[VibelistState::kMaxSongs];
    const int n = ReadPlaylist(songs, VibelistState::kMaxSongs);
    for (int i = 0; i < n; ++i) {
        const u64 bit = Bit(songs[i].mSongNumber);
        if (!(sState.mAllSongs & bit) || mayPlay(songs[i].mTrackID, organisation)) continue;
        sState.mAllSongs &= ~bit;
        sState.mRemaining &= ~bit;
        --sState.mNumSongs;
    }
    sState.mHubFiltered = true;
}

void LeaveVibelistHub() {
    if (!sState.mHubFiltered) return;
    // With no reset the filtered songs return to mAllSongs at once, but reach mRemaining only at
    // the next refill.
    InitializeVibelist(false, 1);
    sState.mHubFiltered = false;
}

void VibelistResetForTests() { sState = VibelistState{}; }
