// The interactive music engine's interface: plain functions over integer
// selectors (bits 0-23 tracks, 24-27 project numbers, 28-31 instances), the
// host track interface the sound back end implements, and the host bindings.
#pragma once
#include "foundation/base/data_fault.h"
#include "platform/os_types.h"

enum PATHEVENTRESULT { PATH_TIMEDOUT = 1, PATH_SUPERSEDED = 2, PATH_FINISHED = 3 };

// Host status: sixteen words, times in ms (see the back end for each word).
struct PATHSTATUS {
    s32 mWord[16];
};

// Beat information of a track: word 0 packs beats per bar, grouping and beat number.
struct PATHBEATINFO {
    s32 mWord[7];
};

namespace Path {

// One host track: plays the segments the engine queues. Owned by its engine
// track (deleted when the track is destroyed).
class IPathTrack {
public:
    virtual ~IPathTrack() = default;
    virtual void UpdateStatus() {}
    virtual void Stop() {}
    virtual void Pause(bool /*pause*/) {}
    virtual void CheckStatus() {}
    virtual void GetPathStatus(PATHSTATUS* status) = 0;
    virtual bool ReadyForNewRequest() = 0;
    virtual s32 TimeRemaining() = 0; // ms of everything queued
    // Queues a segment: node, sample offset, beat, unused, length in samples. A handle, or -1.
    virtual int Play(int node, u32 offset, int beat, int spare, u32 length) = 0;
    virtual void SetVolume(int /*volume*/) {}
    virtual void SetDryLevel(int /*level*/) {}
    virtual void SetFXSendLevel(int /*bus*/, int /*level*/) {}
    virtual int GetPitchMult() { return 4096; }
    virtual int GetStretchMult() { return 4096; }
};

// The core binding: the engine's clock (ms). The game's binding reads the
// system timer; tests install their own.
class PathToTovi {
public:
    virtual ~PathToTovi() = default;
    virtual u32 GetMilliseconds() = 0;
};

} // namespace Path

typedef void* (*PATHALLOCFN)(u32 size);
typedef void (*PATHFREEFN)(void* p);
typedef void (*PATHSONGPROGRESSFN)(u32 idMask, int node);
typedef void (*PATHEVENTRELEASEFN)(const u8* event, int result);
typedef void (*PATHEVENTACTIONFN)(int a, int b, int c);

constexpr int PATH_ERR_BADARG = -8;
constexpr int PATH_ERR_NOROOM = -13;
constexpr int PATH_ERR_NOTRACK = -14;
constexpr int PATH_ERR_LOCK = -18;
constexpr int PATH_ERR_NOMEM = -108;
constexpr int PATH_ERR_BUSY = -9999;
constexpr u32 PATH_ALLPROJECTS = 0x0F000000;

// The engine's allocation and free hooks (the game passes its audio pool).
void PATH_setmemhooks(PATHALLOCFN alloc, PATHFREEFN free);
// Installs the core binding (not owned; null removes it) in place of PATH_vectortotovi6's.
void PATH_settovi(Path::PathToTovi* tovi);
// The game's core binding on the system timer, with the normal pass as a synchronous task.
void PATH_vectortotovi6();
// The sound binding: registers the timer pass as a 100 Hz client of the sound library.
void PATH_vectortosnd();
void PATH_callbacks(PATHSONGPROGRESSFN songProgress, PATHEVENTRELEASEFN eventRelease, PATHEVENTACTIONFN eventAction);

// Adds a map of size bytes (used in place, not owned; its named values change
// in place). The project number, -1 when refused (fault, when given, says why,
// naming file), -18 without the lock.
int PATH_addmapfile(void* map, u32 size, const char* file = "map", DataFault* fault = nullptr);
int PATH_destroy(u32 selector);
int PATH_setnamedvalue(u32 selector, const char* name, s32 value);
int PATH_event(u32 selector, u32 code);
int PATH_clearallevents(u32 selector);
int PATH_pause(u32 selector, int pause);
int PATH_stop(u32 selector);
int PATH_numtracks(u32 projectBits);
u32 PATH_milliseconds();
int PATH_shutdown();

// The engine track of a selector (first track bit), with its queue-ahead time
// (ms) and host track (owned from here on). 0, -8, -13 slot taken, -108, -18.
int PATH_createtrack(u32 selector, int queueAhead, Path::IPathTrack* host);

int PATHI_lock(const char* name, int timeout);
void PATHI_unlock();
int PATHI_init();
void* PATHI_memalloc(u32 size);
void PATHI_memfree(void* p);
void PATHI_servicetask();
void PATHI_servicetimer();
u32 PATHI_random();
void PATHI_resetrandom(); // the six initial words again
int PATHI_calcwaitbeat(int count, int divisor, int offset, const PATHBEATINFO* info);

// Tests and tools: read-only views of engine state.
struct PATHPROJECTVIEW {
    bool mLoaded;
    u32 mIdMask;
    int mQueueCount;
    int mTrackCount;
};
bool PATHI_projectview(int slot, PATHPROJECTVIEW* out);
int PATHI_trackcurrentnode(u32 selector); // -1 none, -8 no such track
int PATHI_trackuservalue(u32 selector);
u32 PATHI_passcount(char kind); // ' ' normal, 'B' timer
