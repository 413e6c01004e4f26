// GMoviePlayer: the gameplay movie queue (up to ten names waiting, slot 0 the
// head) and the set of movies already played, kept across races and saved
// with the career. Names are checked before they go anywhere near a file
// path: only letters, digits and '_', at most 31 characters.
#pragma once
#include "foundation/base/data_fault.h"
#include "platform/os_types.h"

#include <cstddef>

// What the movie player asks of the layers above: the EPlayRaceMovie event
// (the movie layer opens the movie by this name). Empty: nothing plays, the
// played list still records it.
struct GMovieCalls {
    void (*mPlayRaceMovie)(const char* name) = nullptr;
};
inline constinit GMovieCalls gMovieCalls;

class GMoviePlayer {
public:
    static constexpr int kNumSlots = 10;
    static constexpr int kNameSize = 32; // NUL-terminated within
    // The played list is fixed so that playing never allocates. The game's
    // movies are far fewer; a play beyond it still plays but is not remembered.
    static constexpr int kMaxPlayed = 256;
    static constexpr unsigned kQueueBytes = kNumSlots * kNameSize; // 320

    // On the game heap: the scripts hold the player in a 32-bit pointer slot.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    static GMoviePlayer* sInstance;
    static void Initialize();
    static void Shutdown(); // tests and the end of the program
    static bool Exists() { return sInstance != nullptr; }
    static GMoviePlayer* Get() { return sInstance; }
    // The game-mode root's answer to "should the career movie play"; optional.
    static bool (*sPlayCareerMovieProc)();

    // Letters, digits and '_' only, 1 to 31 characters.
    static bool IsSafeName(const char* name);

    void Reset(); // empties the queue and the played list
    void Clear(); // empties the queue only

    void Queue(const char* name);
    void PushMovie(const char* name);
    bool IsQueued(const char* name) const;
    void PopMovie();
    void Play(const char* name);
    void PlayAll();
    bool HasPlayed(u32 key) const;
    bool IsMoviesToPlay() const { return mSlots[0][0] != '\0'; }
    // Copies the head into out (at least kNameSize bytes) and pops it; an
    // empty string and false with nothing queued.
    bool GetNameOfMovieToPlay(char* out);
    static bool ShouldPlayCareerMovie();

    int GetPlayedCount() const { return mPlayedCount; }
    const char* GetSlot(int i) const { return i >= 0 && i < kNumSlots ? mSlots[i] : ""; }

    // The saved form, big-endian: the played count, the played keys, the ten
    // 32-byte slots, then zero padding to the next multiple of 16 from start.
    unsigned SavedSize() const;
    // Writes at cursor and advances it; false (nothing written) when the
    // bytes up to end cannot hold it.
    bool Save(unsigned char*& cursor, const unsigned char* end, const unsigned char* start) const;
    // Resets, then reads what Save wrote. A count the bytes left (or the
    // played list) cannot hold is refused with the fault at its offset from
    // start, and the player stays empty; names are cut to 31 characters.
    bool Load(const unsigned char*& cursor, const unsigned char* end, const unsigned char* start,
              DataFault* fault);

private:
    void AddPlayed(u32 key);

    u32 mPlayed[kMaxPlayed] = {};
    int mPlayedCount = 0;
    char mSlots[kNumSlots][kNameSize] = {};
};
