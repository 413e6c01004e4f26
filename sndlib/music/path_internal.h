// State shared by the music engine's files: the engine record, projects and
// engine tracks. Everything here is read and written with the engine lock held.
#pragma once
#include "sndlib/music/path.h"
#include "sndlib/music/path_format.h"

namespace Uq::Thread {
class Mutex;
}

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
    bool mSndBinding = false;
    u32 mNormalPasses = 0, mTimerPasses = 0, mLastTimerCall = 0;
};
extern PathEngine gPath;

// Project and map access (current project unless given).
bool PATHI_selects(u32 selector, u32 idMask);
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
