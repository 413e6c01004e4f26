// The music engine's lock, start, bindings and service passes. Interface calls
// wait for the lock; the two service passes only try it and skip their turn
// while anybody holds it, so a long interface call never blocks the sound thread.
#include "sndlib/music/path_internal.h"

#include "foundation/base/bmutex.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/stream.h"
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/timer.h"
#include "sndlib/system/snd_system.h"

#include <new>

// Holds the one engine object and drives the service passes over it. The memory hooks must be set
// first, since the mutex itself is allocated through them; the two vector calls then create
// objects whose constructors register the sound task and the 100 Hz client. Each pass takes one
// time stamp, sets gPath.mCurrent to each loaded project in turn and hands its events and tracks
// to the service functions, which find their project through that pointer. Interface calls change
// the same projects and tracks under the lock, and the outermost unlock clears mCurrent again.
PathEngine gPath;

namespace {

// A marker, not a duration: PATHI_lock compares against it and then blocks without a deadline.
constexpr int kWaitForever = 0x7FFFFFFF;
constexpr int kLoadPriority = 100;

class PathToTovi6 final : public Path::PathToTovi {
public:
    PathToTovi6() { SYNCTASK_add(TaskService, 5, 100, nullptr); }
    ~PathToTovi6() override { SYNCTASK_del(TaskService); }
    // Multiplied in 64 bits, since 32 would overflow after about 4.29 million ticks; 250 ticks at
    // 100 Hz give 2500 ms. A rate that is not positive counts as 100, which also keeps the divisor
    // from being zero. The result wraps at 32 bits, so compare times by their difference.
    u32 GetMilliseconds() override { return u32(u64(TIMER_gettick()) * 1000 / u32(ToviSystem::TIMERhz > 0 ? ToviSystem::TIMERhz : 100)); }
    int GetMinStreamBufferSize(int requests) override { return STREAM_overhead(requests, 1, 1) + kStreamMinBuffer; }
    // The whole file, read at once into engine memory; null for a missing or empty file.
    void* LoadFile(const char* name, int* count, u32* size) override {
        s64 bytes = FILE_size(name);
        // The upper bound keeps the size within the int handed to the read call.
        if (bytes <= 0 || bytes > 0x7FFFFFFF) return nullptr;
        FILESYSHANDLE* h = FILESYS_opensync(name, kFileModeRead, kLoadPriority);
        if (!h) return nullptr;
        void* data = PATHI_memalloc(u32(bytes));
        // A short read counts as a failure: the buffer is given back, the file is still closed
        // below, and neither count nor size changes.
        if (data && FILESYS_readsync(h, 0, data, int(bytes), kLoadPriority) != bytes) {
            PATHI_memfree(data);
            data = nullptr;
        }
        FILESYS_closesync(h, kLoadPriority);
        if (!data) return nullptr;
        ++*count;
        *size = u32(bytes);
        return data;
    }

private:
    static void TaskService(void*, int) { PATHI_servicetask(); }
};

void TimerClient() { PATHI_servicetimer(); }

} // namespace

// Without an allocation hook this returns null, and the first PATHI_lock then fails because its
// mutex comes from here.
void* PATHI_memalloc(u32 size) { return gPath.mAlloc ? gPath.mAlloc(size) : nullptr; }
void PATHI_memfree(void* p) {
    if (gPath.mFree && p) gPath.mFree(p);
}

// Blocks go back through whichever free hook is set at that moment, so changing hooks while blocks
// are out hands them to the wrong allocator.
void PATH_setmemhooks(PATHALLOCFN alloc, PATHFREEFN free) {
    gPath.mAlloc = alloc;
    gPath.mFree = free;
}

// Returns 1 with the lock held, otherwise 0. Each success adds a level that needs its own
// PATHI_unlock. The first call builds the mutex and fails if there is no memory for it.
int PATHI_lock(const char* name, int timeout) {
    if (!gPath.mLock) {
        void* mem = PATHI_memalloc(sizeof(Uq::Thread::Mutex));
        if (!mem) return 0;
        gPath.mLock = new (mem) Uq::Thread::Mutex();
    }
    u32 now = Uq::Thread::GetThreadTime();
    if (timeout == 0) {
        // Even the holder fails: the count is tested before trying.
        if (gPath.mLock->GetLockCount() >= 1) return 0;
        if (gPath.mLock->Lock(0) == Uq::Thread::kMutexBusy) return 0;
    } else if (timeout == kWaitForever) {
        gPath.mLock->Lock(Uq::Thread::kMutexWaitForever);
    } else {
        // Values below 10000 are a wait from now, larger ones a point on the thread clock: at
        // 20000 a timeout of 500 ends at 20500, while 25000 is used as it stands. The signed
        // difference below keeps working when the clock wraps.
        u32 deadline = timeout < 10000 ? now + u32(timeout) : u32(timeout);
        while (gPath.mLock->Lock(0) == Uq::Thread::kMutexBusy) {
            if (s32(Uq::Thread::GetThreadTime() - deadline) >= 0) return 0;
            bThreadYield(1);
        }
    }
    int depth = ++gPath.mLockDepth;
    // Names are kept for the first 32 levels; deeper ones are still counted.
    if (depth <= 32) gPath.mLockNames[depth - 1] = name;
    if (depth == 1) gPath.mLockTime = now;
    return 1;
}

void PATHI_unlock() {
    int depth = gPath.mLockDepth;
    if (depth <= 0) return;
    if (depth <= 32) gPath.mLockNames[depth - 1] = nullptr;
    if (depth == 1) {
        // Cleared on the outermost release, so no later caller picks up a project chosen under an
        // earlier lock.
        gPath.mCurrent = nullptr;
        gPath.mLockTime = 0;
    }
    // The depth is guarded by the mutex too, so it is written before the mutex is let go.
    gPath.mLockDepth = depth - 1;
    gPath.mLock->Unlock();
}

// A second start changes nothing and returns PATH_ERR_NOROOM. The project slots are cleared, not
// freed, so no live project may be left in them.
int PATHI_init() {
    if (!PATHI_lock("PATHI_init", kWaitForever)) return PATH_ERR_LOCK;
    int result = PATH_ERR_NOROOM;
    if (!gPath.mInitialised) {
        for (auto*& p : gPath.mProjects) p = nullptr;
        gPath.mCurrent = nullptr;
        gPath.mPaused = false;
        gPath.mNormalPasses = gPath.mTimerPasses = 0;
        gPath.mInitialised = true;
        result = 0;
    }
    PATHI_unlock();
    return result;
}

// Takes no ownership of the object passed in. One made by PATH_vectortotovi6 belongs to the engine
// and is deleted when replaced.
void PATH_settovi(Path::PathToTovi* tovi) {
    if (gPath.mOwnsTovi) delete gPath.mTovi;
    gPath.mTovi = tovi;
    gPath.mOwnsTovi = false;
}

void PATH_vectortotovi6() {
    // Taken and released for its side effect: the mutex exists before the constructor below
    // registers the task that will try it.
    if (PATHI_lock("PATH_vectortotovi6", kWaitForever)) PATHI_unlock();
    PATH_settovi(nullptr);
    gPath.mTovi = new PathToTovi6();
    gPath.mOwnsTovi = true;
}

void PATH_vectortosnd() {
    // The old object goes first, so its destructor removes TimerClient before the new constructor
    // adds it.
    delete gPath.mSnd;
    gPath.mSnd = new Path::PathToSnd();
}

Path::PathToSnd::PathToSnd() { SNDSYS_add100hzclient(TimerClient); }
Path::PathToSnd::~PathToSnd() { SNDSYS_remove100hzclient(TimerClient); }

void PATH_callbacks(PATHSONGPROGRESSFN songProgress, PATHEVENTRELEASEFN eventRelease, PATHEVENTACTIONFN eventAction) {
    gPath.mSongProgress = songProgress;
    gPath.mEventRelease = eventRelease;
    gPath.mEventAction = eventAction;
}

u32 PATH_milliseconds() { return gPath.mTovi ? gPath.mTovi->GetMilliseconds() : 0; }

namespace {

void StatusAll(bool after) {
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p) continue;
        for (PATHTRACK* t : p->mTracks) {
            if (!t || !t->mHost) continue;
            if (after) t->mHost->UpdateStatus();
            else t->mHost->CheckStatus();
        }
    }
}

// The master track: the unpaused playing track with the largest queue-ahead time.
void FindMasterTrack(WAYSCORESTATE* p) {
    p->mMasterTrack = -1;
    p->mMasterPriority = 0;
    p->mMasterGroup = -1;
    for (PATHTRACK* t : p->mTracks) {
        if (!t || t->mPaused || t->mCurrentNode < 0 || t->mNodeRecord < 0) continue;
        // The first candidate is taken whatever its value; after that a tie keeps the earlier
        // track. Queue-ahead times of 200, 500 and 500 pick the second.
        if (p->mMasterTrack >= 0 && t->mQueueAhead <= p->mMasterPriority) continue;
        p->mMasterTrack = t->mIndex;
        p->mMasterPriority = t->mQueueAhead;
        const u8* n = PATHI_getnode(t->mNodeRecord);
        p->mMasterGroup = n ? PathMap::NodeGroup(n) : -1;
    }
}

void ServiceProject() {
    WAYSCORESTATE* p = gPath.mCurrent;
    bool normal = gPath.mServiceKind == ' ';
    if (normal) PATHI_serviceeventqueue();
    // Half a period of look-ahead lets the pass nearest to a timed pause or resume carry it out:
    // with a period of 20, one due in 10 is handled now and one due in 11 is left for later.
    PATHI_servicetracks((normal ? p->mNormalPeriod : p->mTimerPeriod) / 2);
    if (normal) {
        // Bounded: a map whose events keep completing actions cannot hold the pass.
        for (int round = 0; round < 256 && PATHI_serviceeventqueue() > 0; ++round) {
        }
    }
}

void PathService(char kind) {
    gPath.mServiceKind = kind;
    // Read once, so all events and tracks of the pass are judged against the same time.
    gPath.mNow = PATH_milliseconds();
    StatusAll(false);
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p) continue;
        gPath.mCurrent = p;
        FindMasterTrack(p);
        ServiceProject();
    }
    StatusAll(true);
    if (kind == ' ') ++gPath.mNormalPasses;
    else ++gPath.mTimerPasses;
}

} // namespace

void PATHI_servicetask() {
    // The flags are tested first because PATHI_lock builds a missing mutex: a pass that arrives
    // after shutdown leaves without doing so.
    if (gPath.mPaused || !gPath.mInitialised || !PATHI_lock("PATHI_servicetask", 0)) return;
    PathService(' ');
    PATHI_unlock();
}

void PATHI_servicetimer() {
    if (gPath.mPaused || !gPath.mInitialised || !PATHI_lock("PATHI_servicetimer", 0)) return;
    // Rounded down to a multiple of 10: 1237 becomes 1230.
    gPath.mLastTimerCall = PATH_milliseconds() / 10 * 10;
    PathService('B');
    PATHI_unlock();
}

u32 PATHI_passcount(char kind) { return kind == ' ' ? gPath.mNormalPasses : gPath.mTimerPasses; }

void PATHI_pausetrack(PATHTRACK* t, bool pause) {
    t->mPaused = pause;
    if (t->mHost) t->mHost->Pause(pause);
}

int PATH_pause(u32 selector, int pause) {
    if (!PATHI_lock("PATH_pause", kWaitForever)) return PATH_ERR_LOCK;
    // All ones also holds both service passes, so events, fades and timed resumes stand still
    // until the engine is resumed the same way. This selector succeeds even when there are no
    // tracks.
    if (selector == 0xFFFFFFFFu) gPath.mPaused = pause != 0;
    int n = ForTracks(selector, [&](WAYSCORESTATE*, PATHTRACK* t) { PATHI_pausetrack(t, pause != 0); });
    PATHI_unlock();
    return n > 0 || selector == 0xFFFFFFFFu ? 0 : PATH_ERR_BADARG;
}

int PATH_stop(u32 selector) {
    if (!PATHI_lock("PATH_stop", kWaitForever)) return PATH_ERR_LOCK;
    int n = ForTracks(selector, [](WAYSCORESTATE*, PATHTRACK* t) {
        if (t->mHost) t->mHost->Stop();
        // Without a current node PATHI_servicetracks queues nothing more for the track. Queued
        // events are left alone and may start it again.
        t->mCurrentNode = -1;
        t->mPendingNode = -1;
        t->mBeatCounter = -1;
    });
    PATHI_unlock();
    return n > 0 ? 0 : PATH_ERR_BADARG;
}

int PATH_numtracks(u32 projectBits) {
    if (!PATHI_lock("PATH_numtracks", kWaitForever)) return PATH_ERR_LOCK;
    int n = 0;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !(p->mIdMask & projectBits & PATH_ALLPROJECTS)) continue;
        for (PATHTRACK* t : p->mTracks) n += t != nullptr;
    }
    PATHI_unlock();
    return n;
}

int PATH_createtrack(u32 selector, int queueAhead, Path::IPathTrack* host) {
    if (!PATHI_lock("PATH_createtrack", kWaitForever)) return PATH_ERR_LOCK;
    // The lowest track bit decides: 0x6 gives track 1. Zero is kept out because __builtin_ctz(0)
    // is undefined.
    int index = (selector & 0xFFFFFF) ? __builtin_ctz(selector & 0xFFFFFF) : -1;
    WAYSCORESTATE* p = nullptr;
    if (index >= 0 && (selector & 0x0F000000) && (selector & 0xF0000000)) {
        for (WAYSCORESTATE* q : gPath.mProjects)
            if (q && (q->mIdMask & 0x0F000000 & selector) && (q->mIdMask & 0xF0000000 & selector)) p = q;
    }
    int result = 0;
    if (!p) result = PATH_ERR_BADARG;
    else if (p->mTracks[index]) result = PATH_ERR_NOROOM;
    else {
        void* mem = PATHI_memalloc(sizeof(PATHTRACK));
        if (!mem) result = PATH_ERR_NOMEM;
        else {
            PATHTRACK* t = new (mem) PATHTRACK();
            t->mIndex = index;
            t->mQueueAhead = queueAhead & 0xFFFF;
            t->mBus = gPath.mDefaultBus;
            t->mGain = gPath.mMasterGain;
            t->mHost = host;
            p->mTracks[index] = t;
            // The track owns the host now; without this the delete below would free an object
            // still in use.
            host = nullptr;
        }
    }
    delete host; // not taken: ownership passed to us either way
    PATHI_unlock();
    return result;
}

// Undoes PATH_createtrack in reverse: host, destructor, memory, then the slot, which can be filled
// again. It takes no lock, so the caller must hold it.
void PATHI_destroytrack(WAYSCORESTATE* p, int i) {
    PATHTRACK* t = p->mTracks[i];
    if (!t) return;
    delete t->mHost;
    t->~PATHTRACK();
    PATHI_memfree(t);
    p->mTracks[i] = nullptr;
}

// Returns 1 when the engine is down and 0 when tracks outlive PATH_destroy; in that case the
// engine stays initialised and the call can be repeated.
int PATH_shutdown() {
    if (!PATHI_lock("PATH_shutdown", kWaitForever)) return PATH_ERR_LOCK;
    if (gPath.mInitialised) {
        PATH_destroy(PATH_ALLPROJECTS);
        for (WAYSCORESTATE* p : gPath.mProjects) {
            if (!p) continue;
            for (PATHTRACK* t : p->mTracks) {
                if (t) {
                    PATHI_unlock();
                    return 0;
                }
            }
        }
    }
    PATH_settovi(nullptr);
    delete gPath.mSnd;
    gPath.mSnd = nullptr;
    gPath.mInitialised = false;
    // Released and destroyed only at the outermost level: a caller holding the
    // lock around shutdown keeps a working lock.
    PATHI_unlock();
    if (gPath.mLockDepth == 0 && gPath.mLock) {
        gPath.mLock->~Mutex();
        PATHI_memfree(gPath.mLock);
        gPath.mLock = nullptr;
    }
    return 1;
}

bool PATHI_projectview(int slot, PATHPROJECTVIEW* out) {
    *out = {};
    if (slot < 0 || slot >= PathMap::kMaxProjects || !gPath.mProjects[slot]) return false;
    const WAYSCORESTATE* p = gPath.mProjects[slot];
    out->mLoaded = true;
    out->mIdMask = p->mIdMask;
    out->mQueueCount = p->mQueueCount;
    for (PATHTRACK* t : p->mTracks) out->mTrackCount += t != nullptr;
    return true;
}

PATHTRACK* PATHI_findtrack(u32 selector) {
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        for (int i = 0; i < PathMap::kMaxTracks; ++i)
            if (p->mTracks[i] && (selector & (1u << i))) {
                // A side effect callers may rely on: mCurrent now names the project of the track
                // found, so node lookups that follow use the right map.
                gPath.mCurrent = p;
                return p->mTracks[i];
            }
    }
    return nullptr;
}

int PATHI_trackcurrentnode(u32 selector) {
    PATHTRACK* t = PATHI_findtrack(selector);
    return t ? t->mCurrentNode : PATH_ERR_BADARG;
}

int PATHI_trackuservalue(u32 selector) {
    PATHTRACK* t = PATHI_findtrack(selector);
    return t ? t->mUserValue : PATH_ERR_BADARG;
}
