// State shared by the music engine's files: the engine record, projects and
// engine tracks. Everything here is read and written with the engine lock held.
#pragma once
#include "sndlib/music/path.h"
#include "sndlib/music/path_format.h"

namespace Uq::Thread {
class Mutex;
}

// Fade kinds and their value ranges.
enum PATHFADEWHAT {
    PATHFADE_NONE = 0, PATHFADE_VOLUME = 1, PATHFADE_FXSEND = 2, PATHFADE_DRY = 3, PATHFADE_PITCH = 4,
    PATHFADE_STRETCH = 5, PATHFADE_CHANVOL = 6, PATHFADE_CHANPOS0 = 7, PATHFADE_CHANPOS3 = 10,
};
struct PATHFADESTATS {
    s32 mKind;
    s16 mSelector; // channel set, -1 none
    s16 mStart, mTarget;
    s16 mCurve;    // 1 linear, 2 quadratic, 3 reciprocal
    u32 mStartTime, mDuration; // ms
    void Reset() {
        mKind = 0;
        mSelector = mStart = mTarget = mCurve = -1;
        mStartTime = 0;
    }
};
static_assert(sizeof(PATHFADESTATS) == 20);
constexpr int kPathFades = 16;
constexpr int kPathFilePath = 128;
constexpr int kPathDisplayName = 12; // 11 characters and the terminator

struct PATHTRACK {
    int mIndex = 0;
    int mVolume = 127;
    int mQueueAhead = 0; // ms: the next segment is queued when less than this remains
    int mDryLevel = 127;
    int mFxSendLevel = 0;
    int mCurrentNode = -1;
    int mPendingNode = -1;
    bool mMain = false;
    bool mPaused = false;
    int mLoopCounter = 0; // signed 5 bits
    int mBus = 0;
    int mBeatCounter = -1;
    bool mRequestLock = false;
    int mUserValue = 0; // 7 bits
    float mGain = 1.0f;
    int mNodeRecord = -1; // the map node the track is on
    int mBeatLength = 0, mBarLength = 0, mSegmentLength = 0;
    u32 mSyncTime = 0, mPauseTime = 0, mResumeTime = 0;
    int mPlayHandle = -1;
    Path::IPathTrack* mHost = nullptr; // owned
    PATHFADESTATS mFades[kPathFades];
    char mFilePath[kPathFilePath] = {};
    char mName[kPathDisplayName] = {};
    int mLoadingSubBank = -1;
    u32 mLoadTag = PATH_LOADTAG;
    bool mLoadPending = false;
    bool mLoadCounted = false;   // its sizes are in mMemoryUsed
    void* mLoadedData = nullptr; // engine memory, handed to the host
    u32 mLoadedSize = 0;
    u32 mMemoryUsed[2] = {};     // KB of loaded sub-banks in each memory part
    void* mStreamCache = nullptr; // not owned
    u32 mStreamCacheSize = 0;
    int mStatus = 1;
    PATHTRACK() {
        for (PATHFADESTATS& f : mFades) f.Reset();
    }
};

constexpr int kPathQueueSize = 16;
constexpr u32 kPathPoolSize = 4096;

struct WAYSCORESTATE {
    int mMasterTrack = -1;
    int mMasterPriority = 0;
    int mMasterGroup = -1;
    int mNormalPeriod = 50;
    int mTimerPeriod = 10;
    u32 mIdMask = 0;
    u8* mMap = nullptr; // not owned
    u32 mMapSize = 0;
    u32 mSection[PathMap::kSectionCount] = {}; // byte offsets, checked at load
    PATHTRACK* mTracks[PathMap::kMaxTracks] = {};
    u8* mQueue[kPathQueueSize + 1] = {};
    alignas(4) u8 mPool[kPathPoolSize] = {};
    int mQueueCount = 0;
    u32 mRouteCount = 0; // route index entries the map holds (checked at load)
};

struct PathEngine {
    bool mInitialised = false;
    bool mPaused = false;
    WAYSCORESTATE* mProjects[PathMap::kMaxProjects] = {};
    WAYSCORESTATE* mCurrent = nullptr;
    char mServiceKind = ' ';
    u32 mNow = 0;
    float mMasterGain = 1.0f;
    int mDefaultBus = 0;
    PATHSONGPROGRESSFN mSongProgress = nullptr;
    PATHEVENTRELEASEFN mEventRelease = nullptr;
    PATHEVENTACTIONFN mEventAction = nullptr;
    PATHALLOCFN mAlloc = nullptr;
    PATHFREEFN mFree = nullptr;
    Uq::Thread::Mutex* mLock = nullptr;
    const char* mLockNames[32] = {};
    int mLockDepth = 0;
    u32 mLockTime = 0;
    Path::PathToTovi* mTovi = nullptr;
    bool mOwnsTovi = false;
    Path::PathToSnd* mSnd = nullptr; // owned
    u32 mNormalPasses = 0, mTimerPasses = 0, mLastTimerCall = 0;
};
extern PathEngine gPath;

// Project and map access (current project unless given).
bool PATHI_selects(u32 selector, u32 idMask);

// Calls fn on every selected track of every selected project, with that project current.
template <class F>
int ForTracks(u32 selector, F fn) {
    int n = 0;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        gPath.mCurrent = p;
        for (int i = 0; i < PathMap::kMaxTracks; ++i) {
            if (!p->mTracks[i] || !(selector & (1u << i))) continue;
            fn(p, p->mTracks[i]);
            ++n;
        }
    }
    return n;
}

const u8* PATHI_getnode(int n);
int PATHI_nodecount();
const u8* PATHI_gettrackinfo(int t);
u32 PATHI_sampleoffset(int n);
u32 PATHI_segmentlength(int n);
void PATHI_sortprojects();
u8* PATHI_namedvalue(WAYSCORESTATE* p, int index); // the big-endian value in place; null when out of range
s32 PATHI_readnamed(WAYSCORESTATE* p, int index);
void PATHI_writenamed(WAYSCORESTATE* p, int index, s32 value);
void PATHI_destroytrack(WAYSCORESTATE* p, int t);

// Events and the node walk.
int PATHI_serviceeventqueue();
void PATHI_releaseevent(int index, int result);
u8* PATHI_copyevent(const u8* event);
int PATHI_addevent(u32 idMask, u8* event);
const u8* PATHI_findevent(WAYSCORESTATE* p, u32 id);
int PATHI_seeknextnode(PATHTRACK* t);
void PATHI_servicetracks(int lookAhead);
int PATHI_timeremaining(PATHTRACK* t);
void PATHI_pausetrack(PATHTRACK* t, bool pause);

// Tracks, sub-banks and fades of the sound back end.
int PATHI_trackstatus(PATHTRACK* t);
int PATHI_loadbank(PATHTRACK* t, int sub);
int PATHI_loadbankdata(PATHTRACK* t, int sub, u32 bytes);
int PATHI_subbankready(PATHTRACK* t, int sub);
int PATHI_unloadbank(PATHTRACK* t, int sub);
int PATHI_unloadmostneglectedsubbank(PATHTRACK* t);
int PATHI_startfade(PATHTRACK* t, int kind, int selector, int target, u32 time, int curve);
void PATHI_updatefade(PATHTRACK* t, int index);
int PATHI_calcfade(PATHFADESTATS* fade);
PATHFADESTATS* PATHI_getfadestats(PATHTRACK* t, int kind, int selector);
void PATHI_volume(PATHTRACK* t, int volume);
int PATHI_bytesperms(PATHTRACK* t);
PATHTRACK* PATHI_findtrack(u32 selector);
// The running fades of an unpaused track, sent to its host (both passes).
void PATHI_servicefades(PATHTRACK* t);
// Tests: the fade value of a track's running fade of `kind` (-1 none).
int PATHI_fadevalue(u32 selector, int kind, int channelSet);
