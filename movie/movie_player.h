// The movie player: one full-screen movie at a time inside the front end,
// started by a package's movie object and stopped when the package unloads
// or the movie ends. Static functions over one implementation that drives
// the stream player and hands its frames on; Update runs once a frame.
#pragma once
#include "platform/os_types.h"

struct SHAPE;
struct TextureInfo;

namespace MoviePlayer {

// One movie to play, copied by value.
struct Settings {
    Settings();
    s32 mVolume = 127;                // 0..127
    s32 mStreamBufferSize = 0xA0000;  // bytes of the file stream's buffer
    s32 mReserved0 = 0;
    s32 mUnborderedFrames = 0;        // 0: frames carry the border of the VP6 layout
    s32 mReserved1 = 0;
    u8 mWholeFileLoad = 0;            // load the file whole first, then stream from memory
    u8 mSoundEnabled = 1;             // from IsSoundEnabled
    u8 mLooping = 0;
    u8 mReserved2 = 0;
    char mFilename[256] = {};
};

// Movie status codes.
enum State : int { kFinished = 0, kIdle = 2, kPlaying = 5 };

void Initialize(const Settings& settings, int memoryClass);
void Play(const char* streamFilter);
void Update(); // every front-end frame
void Shutdown();
void Pause();
void UnPause();
bool IsMoviePlaying(); // a movie is loaded and playing
// The movie's texture record while one plays, else the renderer's default texture.
TextureInfo* GetTexture();
void SetLooping(bool looping);
// Whether the track is reloaded when the playing movie ends (scripts ask it
// of movies that cover a track change, and a cinematic that ends asks it so
// the world streams back in behind the movie); kept until set again.
void SetRefreshTrackWhenDone(bool refresh);
bool GetRefreshTrackWhenDone();

// The movie-finished message (front-end message hash) and the movie object's type.
constexpr u32 kMovieFinishedMessage = 0xC3960EB9;
constexpr int kFEObjectMovie = 7;
constexpr u32 kFrontendSfxClass = 0xE0B75B79;      // stringhash32("frontend_sfx")
constexpr u32 kFrontendSfxCollection = 0xC831160A; // holds MovieVolumes
constexpr unsigned kHomeMenuMovieLockout = 4;
constexpr int kMovieNameSize = 64;

// An element of MovieVolumes: bStringHash of the upper-cased movie name, volume 0..127.
struct MovieVolume {
    u32 mNameHash;
    s8 mVolume;
    u8 mPad[3];
};
static_assert(sizeof(MovieVolume) == 8);

// A movie name that may become part of a file name: letters, digits and "_", under 64 characters.
bool IsSafeMovieName(const char* name);

// "MOVIES\Widescreen\<name>_<language>_pal.vp6" (language 10 takes language 0's name).
void CalculateMovieFilename(char* out, int size, const char* name, int language);

// A package object as the movie callbacks see it: its engine type and, for
// a movie object, the movie name (its resource handle).
struct PackageObject {
    int mType;
    const char* mMovieName;
};
// Right after a package loads: the first movie object starts its movie (false: the walk stops).
bool FEngMovieStarter(const char* packageName, const PackageObject& object);
// Before a package unloads: the first movie object shuts the player down (false: the walk stops).
bool FEngMovieStopper(const PackageObject& object);
// Both walks over a package's objects in order.
void OnPackageLoaded(const char* packageName, const PackageObject* objects, int count);
void OnPackageUnloading(const PackageObject* objects, int count);

// What the player needs of the game above it; each entry skipped when empty.
struct Calls {
    // The movie-finished message queued to a package (cFEng::QueueGameMessage, mask 0xFF).
    void (*mQueuePackageMessage)(const char* package, u32 message, u32 mask) = nullptr;
    float (*mSpeechVolume)() = nullptr;            // the mastered speech volume; empty: 1
    void (*mWaitForDrawDone)() = nullptr;          // before frame memory changes or goes
    void (*mSoundResume)() = nullptr;              // the movie's sound is done: game sound resumes
    void (*mRefreshTrackLoading)() = nullptr;
    void (*mShowFrame)(const SHAPE* image) = nullptr; // each new frame, for the frame display
    bool (*mSkipMovies)() = nullptr;               // SkipMovies; empty: false
    bool (*mSoundEnabled)() = nullptr;             // IsSoundEnabled; empty: true
};
extern Calls gCalls;

// Test and report support.
int GetShutdowns();
int GetFramesShown();          // frames handed on since the last Initialize
int GetStatus();
const Settings& GetSettings(); // of the current or last movie
// A movie counts as playing until shut down (callers without a stream).
void PlatformSetMoviePlaying(bool playing);

} // namespace MoviePlayer
