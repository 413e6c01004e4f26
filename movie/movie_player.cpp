// The movie player: the package callbacks with the file name's language
// fallbacks and the movie volumes, the implementation over the stream
// player, the per-frame update with its input-log decision, looping and
// shut-down, and the memory hooks given to the movie library.
#include "movie/movie_player.h"

#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/bfile.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/thread.h"
#include "movie/av_player.h"
#include "movie/movie_display.h"
#include "movie/shape.h"
#include "movie/subtitler.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/iface/build_region.h"
#include "sim/iface/unplug_error_allowable.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace MoviePlayer {

// Runs one movie at a time, from the package that names it to the message that it is over.
// OnPackageLoaded finds the movie object, FEngMovieStarter picks a file and a volume, and
// Initialize and Play create gPlayer and open its stream. Update must then be called regularly: it
// advances the stream, lets an input log overrule when the movie ends, and either restarts a
// looping movie or shuts down and reports completion. Settings, status and frame count are also
// kept outside the player, so they can be read after it is gone. The hooks in gCalls are optional,
// and each is tested before use.
Calls gCalls;

namespace {

constexpr int kMaxFramesOut = 2;
constexpr int kLanguageFallback10 = 4;
constexpr int kMainPoolHeadroom = 262144;
// Bounds the loop that runs a replayed movie to its end, in case the stream never finishes.
constexpr int kReplayCatchUpUpdates = 100000;
constexpr u32 kMovieVolumesKey = stringhash32("MovieVolumes");

void WaitForDrawDone() {
    if (gCalls.mWaitForDrawDone) gCalls.mWaitForDrawDone();
}
bool sKeepDisplay = false; // a looping restart keeps the display of the same movie

// A new frame becomes the display's picture; the display is made at the
// first frame that has one (a VP6 frame has none before its first decode).
void ShowFrame(SHAPE* image) {
    // The VP6 type decides the bordered, bottom-first layout. The display keeps the layout and
    // size of the frame that made it.
    if (image && image->mWidth) PlatSetFirstMovieFrame(nullptr, image, SHAPE_gettype(image) == kShapeTypeMovieVp6);
    FillInTextureInfo(image);
    if (gCalls.mShowFrame) gCalls.mShowFrame(image);
}
bool SkipMovies() { return gCalls.mSkipMovies && gCalls.mSkipMovies(); }

// ---- memory for the movie library

void* RCMP_PlayerAllocAlign(const char* name, unsigned size, unsigned alignment, unsigned offset, int) {
    // Blocks go to the main pool if its largest free piece leaves 262144 bytes over, and otherwise
    // to the low end. A 1000000-byte block aligned to 32 needs a piece of more than 1262176 bytes.
    // Stream buffers skip the main pool whatever its state.
    if (name == nullptr || name[0] == 0) name = "RCMP_Mem";
    const int block = int(size + offset);
    const int flags = bMallocAlignFlags(int(alignment ? alignment : 128)) | bMallocAlignOffsetFlags(int(offset));
    void* p = nullptr;
    if (block != RCMP::kStreamBufferSize && bLargestMalloc(0) > block + int(alignment) + kMainPoolHeadroom)
        p = bMallocNamed(block, name, 0, bMallocAlignFlags(int(alignment)) | bMallocAlignOffsetFlags(int(offset)));
    // Also reached when the main pool was tried and gave nothing. An alignment of 0 counts as 128
    // here.
    if (p == nullptr) p = bMallocNamed(block, name, 0, flags | BMALLOC_LOW_END);
    return p;
}
void RCMP_PlayerFree(void* p) { bFree(p); }

// ---- the implementation

class MoviePlayerRcmp final : public IUnplugErrorAllowable {
public:
    explicit MoviePlayerRcmp(const Settings& s) : mSettings(s) {}
    // After MoviePlayer::Shutdown this is the second run of Shutdown for the same player; the
    // first has already cleared mStream and mFrame.
    ~MoviePlayerRcmp() { Shutdown(); }
    bool IsUnplugMessageAllowed() override { return false; }

    // The memory hooks must be in place before Play, which allocates the stream through them.
    void Initialize(int memoryClass) {
        RCMP::rcmp_sys.alloc = RCMP_PlayerAllocAlign;
        RCMP::rcmp_sys.free = RCMP_PlayerFree;
        RCMP::rcmp_sys.memoryClass = memoryClass;
        mStream = nullptr;
        mFrame = nullptr;
    }
    void Shutdown() {
        // The display holds a bare pointer to the frame's image, so it is told to forget it before
        // the frame is released. The frame in turn is released before the stream that owns it is
        // deleted.
        FillInTextureInfo(nullptr); // the frame's memory goes with the stream
        if (!sKeepDisplay) PlatFinishMovie();
        if (mStream && mFrame) mStream->ReleaseFrame(mFrame);
        mFrame = nullptr;
        RCMP::Delete(mStream);
        mStream = nullptr;
    }
    int Play(const char* streamFilter);
    void Pause() {
        if (mStream) mStream->Pause();
    }
    void Unpause() {
        if (mStream) mStream->UnPause();
    }
    void Update();

    bool mPaused = false;
    int mState = kIdle;
    int mStatus = kIdle;
    Settings mSettings;
    int mFramesShown = 0;

private:
    RCMP::AV_PLAYER* mStream = nullptr;
    RCMP::FRAME* mFrame = nullptr;
    bool mInUpdate = false;
};

int MoviePlayerRcmp::Play(const char*) {
    mState = mStatus = kIdle;
    mStream = RCMP::New<RCMP::AV_PLAYER>("RCMP::AV_PLAYER", mSettings.mFilename, mSettings.mStreamBufferSize,
                                         mSettings.mWholeFileLoad != 0, mSettings.mSoundEnabled == 0);
    if (mStream == nullptr || !mStream->IsValid()) {
        // Nothing will ever end this movie: the screen hears of it as of a missing file.
        RCMP::Delete(mStream);
        mStream = nullptr;
        FEStateManager::MovieComplete();
        return kIdle;
    }
    // A display field in whole milliseconds: 20 at 50 Hz, 16 (from 16.7) at 60 Hz. The first frame
    // is asked for with two of them, 40 or 32.
    const int msPerFrame = BuildRegion::IsPal() ? 20 : 16;
    mFrame = mStream->GetFirstFrame(kMaxFramesOut, 2 * msPerFrame);
    if (mSettings.mSoundEnabled) mStream->SetVol(unsigned(mSettings.mVolume));
    // Held still while the first picture and the subtitles are set up, then let go, so that they
    // start together.
    mStream->Pause();
    // The opened stream stays in mStream and goes with the next Shutdown.
    if (mFrame == nullptr) {
        FEStateManager::MovieComplete();
        return kIdle;
    }
    mState = mStatus = kPlaying;
    ShowFrame(mFrame->mImage);
    SubTitler::NotifyFirstFrame();
    mStream->UnPause();
    return kPlaying;
}

void MoviePlayerRcmp::Update() {
    // SYNCTASK_run and THREAD_yield let other work run in the middle of this method; mInUpdate
    // turns away a call that comes back in from there.
    if (mInUpdate || mStream == nullptr) return;
    mInUpdate = true;
    SYNCTASK_run();
    THREAD_yield(0);
    bool fetched = false;
    if (mStream->IsTimeForDecode() && mFrame) {
        // The frame may still be drawn from: the GPU is done with it first.
        WaitForDrawDone();
        mStream->ReleaseFrame(mFrame);
        // Null here ends the picture: with no mFrame the branch is not entered again, and later
        // updates just wait for the sound to finish.
        mFrame = mStream->GetFrame(mStream->TargetFrame());
        fetched = true;
    }
    bool done = false;
    if (mFrame == nullptr) done = mStream->IsAudioFinished();
    else if (fetched) {
        // Counts frames fetched by updates; the first frame, shown by Play, is not included.
        ++mFramesShown;
        ShowFrame(mFrame->mImage);
    }
    if (done) {
        WaitForDrawDone();
        // Sets the status only. MoviePlayer::Update reads it and does the shutting down.
        mStatus = kFinished;
    }
    mInUpdate = false;
}

MoviePlayerRcmp* gPlayer = nullptr;
Settings sSettings;
int sMemClass = 0;
bool sRefreshTrackWhenDone = false;
// Makes IsMoviePlaying answer true with no player at all; Shutdown clears it.
bool sForcedPlaying = false;
int sShutdowns = 0;
int sFramesShown = 0;
int sLastStatus = kIdle;

// A name shorter than the prefix fails at its terminating zero, so nothing past its end is read.
// The casts matter because tolower is undefined for negative char values.
bool StartsWithNoCase(const char* s, const char* prefix) {
    for (; *prefix; ++s, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*prefix))) return false;
    return true;
}

// The table is keyed by a hash of the upper-case name, so the case used in the package doesn't
// matter. With no database, no table or no entry the volume is 127. A found entry is scaled by the
// speech volume, cut to a whole number and held to 0 to 127: 101 at 0.5 gives 50.
int VolumeFor(const char* movie) {
    char upper[kMovieNameSize] = {};
    for (int i = 0; movie[i] && i < kMovieNameSize - 1; ++i) upper[i] = char(std::toupper(static_cast<unsigned char>(movie[i])));
    const u32 hash = bStringHash(upper);
    const Attrib::Collection* c = Attrib::Database::Get() ? Attrib::FindCollection(kFrontendSfxClass, kFrontendSfxCollection) : nullptr;
    if (c == nullptr) return 127;
    const Attrib::Instance table(c);
    const Attrib::Attribute volumes = table.Get(kMovieVolumesKey);
    const unsigned n = volumes.IsValid() ? volumes.GetLength() : 0;
    for (unsigned i = 0; i < n; ++i) {
        const auto* e = static_cast<const MovieVolume*>(volumes.GetElementPointer(i));
        if (e == nullptr || e->mNameHash != hash) continue;
        const float speech = gCalls.mSpeechVolume ? gCalls.mSpeechVolume() : 1.0f;
        const float v = float(e->mVolume) * speech;
        return v <= 0.0f ? 0 : v >= 127.0f ? 127 : int(unsigned(v));
    }
    return 127;
}

void QueueFinished(const char* package) {
    if (gCalls.mQueuePackageMessage) gCalls.mQueuePackageMessage(package, kMovieFinishedMessage, 0xFF);
}

} // namespace

// The name becomes part of a path, so separators, dots and spaces are refused along with empty and
// overlong names.
bool IsSafeMovieName(const char* name) {
    if (name == nullptr || name[0] == 0 || std::strlen(name) >= size_t(kMovieNameSize)) return false;
    for (const char* p = name; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
    return true;
}

// With no hook set, sound counts as enabled.
Settings::Settings() { mSoundEnabled = (gCalls.mSoundEnabled == nullptr || gCalls.mSoundEnabled()) ? 1 : 0; }

// Language 10 borrows the language name of language 0. A movie called Intro becomes
// MOVIES\Widescreen\Intro_, then the language name, then _ntsc.vp6 or _pal.vp6. A result too long
// for the buffer is cut and still terminated.
void CalculateMovieFilename(char* out, int size, const char* name, int language) {
    const char* lang = Localize::GetLanguageName(language == 10 ? 0 : language);
    std::snprintf(out, size_t(size), "%sMOVIES\\%s%s_%s%s%s", "", "Widescreen\\", name, lang,
                  BuildRegion::IsPal() ? "_pal" : "_ntsc", ".vp6");
}

void Initialize(const Settings& settings, int memoryClass) {
    if (gPlayer) Shutdown(); // one player at a time, never two streams
    gPlayer = new MoviePlayerRcmp(settings);
    gPlayer->Initialize(memoryClass);
    // This copy, not the player's own, is what SetLooping changes and Update reads at the end of
    // the movie. Each Initialize overwrites it, so a looping flag set earlier is lost.
    sSettings = settings;
    sMemClass = memoryClass;
    sFramesShown = 0;
    sLastStatus = kIdle;
    // Shutdown takes this lockout back, so each Initialize needs its Shutdown.
    if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->Lockout(kHomeMenuMovieLockout);
}

void Play(const char* streamFilter) {
    if (SkipMovies()) {
        FEStateManager::MovieComplete();
        return;
    }
    if (!gPlayer) return;
    // Anything but kPlaying makes Update return at once, so a movie that failed to open is not
    // advanced.
    gPlayer->mState = gPlayer->mStatus = gPlayer->Play(streamFilter);
    sLastStatus = gPlayer ? gPlayer->mStatus : kIdle;
}

void Update() {
    if (!gPlayer || gPlayer->mState != kPlaying) return;
    gPlayer->Update();
    bool finished = gPlayer->mStatus != kPlaying;
    if (Joylog::IsReplaying()) {
        // One value is read per update, matching the one written per update while capturing. An
        // extra or missing call would shift the log for whatever follows.
        const bool recorded = Joylog::GetData(32, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS) != 0;
        // The capture's movie ended here: so does this one, on this frame.
        for (int i = 0; recorded && !finished && i < kReplayCatchUpUpdates; ++i) {
            gPlayer->Update();
            finished = gPlayer->mStatus != kPlaying;
        }
        // The log has the last word both ways: a recorded end finishes the movie even if the
        // stream did not get there, and without one it goes on even if the stream is done.
        if (recorded) gPlayer->mStatus = kFinished;
        finished = recorded;
    } else if (Joylog::IsCapturing()) {
        Joylog::AddData(finished ? 1u : 0u, 32, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS);
    }
    sFramesShown = gPlayer->mFramesShown;
    if (!finished) return;
    sLastStatus = kFinished;
    if (gCalls.mSoundResume) gCalls.mSoundResume();
    if (sSettings.mLooping) {
        // Taken before the player goes, as the restart needs the same settings and memory class.
        const Settings again = sSettings;
        const int memClass = sMemClass;
        // Must stay set until Shutdown returns, since both the player's Shutdown and its
        // destructor would remove the display. The restarted movie has the same frame size, so the
        // tables and maps still fit. A looping movie doesn't report completion.
        sKeepDisplay = true;
        Shutdown();
        sKeepDisplay = false;
        Initialize(again, memClass);
        Play(Localize::GetLanguageStreamFilter(0));
        return;
    }
    gPlayer->mState = gPlayer->mStatus;
    WaitForDrawDone();
    // Done before MovieComplete, so whatever reacts to the message finds no player left.
    Shutdown();
    FEStateManager::MovieComplete();
}

void Shutdown() {
    // Counts real endings; a call with nothing playing leaves the number alone.
    if (gPlayer || sForcedPlaying) ++sShutdowns;
    sForcedPlaying = false;
    if (!gPlayer) return;
    MoviePlayerRcmp* p = gPlayer;
    // Cleared before the work below, so a nested call to Shutdown finds no player and returns.
    gPlayer = nullptr;
    if (sRefreshTrackWhenDone && gCalls.mRefreshTrackLoading) gCalls.mRefreshTrackLoading();
    WaitForDrawDone();
    // Saved for GetFramesShown, which can't ask the player once it is deleted.
    sFramesShown = p->mFramesShown;
    p->Shutdown();
    delete p;
    if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->CancelLockout(kHomeMenuMovieLockout);
}

void Pause() {
    if (!gPlayer) return;
    WaitForDrawDone();
    gPlayer->Pause();
    gPlayer->mPaused = true;
    SubTitler::NotifyPaused(true);
}

void UnPause() {
    if (!gPlayer) return;
    WaitForDrawDone();
    gPlayer->Unpause();
    gPlayer->mPaused = false;
    SubTitler::NotifyPaused(false);
}

// A paused movie still counts as playing, as Pause leaves mState as it is.
bool IsMoviePlaying() { return sForcedPlaying || (gPlayer && gPlayer->mState == kPlaying); }

TextureInfo* GetTexture() { return IsMoviePlaying() ? &MovieTextureInfo : GetTextureInfo(0, true, false); }
void SetLooping(bool looping) { sSettings.mLooping = looping ? 1 : 0; }
void SetRefreshTrackWhenDone(bool refresh) { sRefreshTrackWhenDone = refresh; }
bool GetRefreshTrackWhenDone() { return sRefreshTrackWhenDone; }

// Returns true for an object that isn't a movie, so that the caller's walk goes on, and false once
// a movie object has been dealt with, even if it was skipped. Every skipped movie still queues the
// finished message, so the package isn't left waiting.
bool FEngMovieStarter(const char* packageName, const PackageObject& object) {
    if (object.mType != kFEObjectMovie) return true;
    if (SkipMovies()) {
        QueueFinished(packageName);
        return false;
    }
    const char* name = object.mMovieName;
    if (!IsSafeMovieName(name)) {
        OSReport("movie: package %s names the movie \"%.63s\", which is not a movie name; it is skipped\n",
                 packageName ? packageName : "?", name ? name : "");
        QueueFinished(packageName);
        return false;
    }
    if (gPlayer) Shutdown(); // a second movie package: the running movie ends first
    const int language = Localize::GetCurrentLanguage();
    char file[kMovieNameSize];
    CalculateMovieFilename(file, sizeof file, name, language);
    char wanted[kMovieNameSize];
    std::memcpy(wanted, file, sizeof wanted);
    // For language 10 the first name tried is language 0's; if that file is missing, language 4 is
    // tried and then 0 again. Any other language goes straight to 0.
    if (language == 10 && !bFileExists(file)) CalculateMovieFilename(file, sizeof file, name, kLanguageFallback10);
    if (language != 0 && !bFileExists(file)) CalculateMovieFilename(file, sizeof file, name, 0);
    // The language's own movie missing is worth a word: another language's plays.
    if (std::strcmp(wanted, file) != 0 && bFileExists(file))
        OSReport("movie: %s: not on the disc; %s plays in its place\n", wanted, file);
    // A movie the disc lacks, or one with nothing in it, is skipped as the
    // game skips it, but named, so a damaged disc does not go unnoticed.
    const int size = bFileSize(file);
    if (size < 8) {
        OSReport("movie: %s: %s; it is skipped\n", file, size < 0 ? "not on the disc" : "empty");
        QueueFinished(packageName);
        return false;
    }
    Settings s;
    // Looked up by the movie's plain name, so one entry serves each language and region.
    s.mVolume = VolumeFor(name);
    std::strncpy(s.mFilename, file, sizeof s.mFilename - 1);
    s.mLooping = 0;
    s.mUnborderedFrames = 0;
    Initialize(s, 0);
    // Compared as prefixes without regard to case, so tutorial_2 matches Tutorial. These movies
    // get the stream filter of the current language; the others get that of language 0.
    static const char* const kLocalised[] = {"Tutorial", "IntroKing05", "FMV17_Showdown_King_Def", "FMV01_Career_intro",
                                             "FMV02_Career_extro"};
    int filterLanguage = 0;
    for (const char* prefix : kLocalised)
        if (StartsWithNoCase(name, prefix)) filterLanguage = language;
    Play(Localize::GetLanguageStreamFilter(filterLanguage));
    return false;
}

bool FEngMovieStopper(const PackageObject& object) {
    if (object.mType != kFEObjectMovie) return true;
    // Stops whichever movie is running, without comparing it with the one this object names.
    if (gPlayer) Shutdown();
    return false;
}

// The walk ends at the first movie object, so a package starts at most one movie.
void OnPackageLoaded(const char* packageName, const PackageObject* objects, int count) {
    for (int i = 0; i < count; ++i)
        if (!FEngMovieStarter(packageName, objects[i])) return;
}

void OnPackageUnloading(const PackageObject* objects, int count) {
    for (int i = 0; i < count; ++i)
        if (!FEngMovieStopper(objects[i])) return;
}

int GetShutdowns() { return sShutdowns; }
int GetFramesShown() { return gPlayer ? gPlayer->mFramesShown : sFramesShown; }
// With no player, gives the status kept from the last Play or Update.
int GetStatus() { return gPlayer ? gPlayer->mStatus : sLastStatus; }
const Settings& GetSettings() { return sSettings; }
void PlatformSetMoviePlaying(bool playing) { sForcedPlaying = playing; }

} // namespace MoviePlayer
