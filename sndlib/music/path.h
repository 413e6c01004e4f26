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

// A sub-bank slot of a bank host track: one per sub-bank it may hold.
struct PATHSUBBANKSLOT {
    u8 mRecord[16] = {};  // the map's sub-bank record (big-endian: word, priority, KB of the two memory parts)
    int mIndex = -1;      // the sub-bank, -1 free
    bool mReady = false;
    bool mAttached = false;
    int mBank = -1;       // the sound library's bank handle
    void* mData = nullptr; // the loaded file (engine memory), or its header copy
    u32 mDataSize = 0;
    u32 mLastUse = 0;     // ms, stamped when a patch of it starts; 0 never
};

namespace Path {

// One host track: plays the segments the engine queues. Owned by its engine
// track (deleted when the track is destroyed). Defaults suit a host without
// levels, multipliers or sub-banks.
class IPathTrack {
public:
    virtual ~IPathTrack() = default;
    virtual void SetTrackInfo(const u8* /*info*/) {}
    virtual void UpdateStatus() {}
    virtual void Stop() {}
    virtual void Pause(bool /*pause*/) {}
    virtual void CheckStatus() {}
    virtual void GetPathStatus(PATHSTATUS* status) = 0;
    virtual bool ReadyForNewRequest() = 0;
    virtual s32 TimeRemaining() = 0; // ms of everything queued
    virtual s32 TimeBuffered() { return 0; }
    // Queues a segment: node, sample offset, beat, unused, length in samples. A handle, or -1.
    virtual int Play(int node, u32 offset, int beat, int spare, u32 length) = 0;
    virtual float GetGain() { return 1.0f; }
    virtual void SetGain(float /*gain*/) {}
    virtual int GetVolume() { return 127; }
    virtual void SetVolume(int /*volume*/) {}
    virtual int GetChannelsVolume(int /*set*/) { return 127; }
    virtual int GetChannelsPosition(int /*set*/, int /*component*/) { return 0; }
    virtual void SetChannelsVolume(int /*set*/, int /*volume*/) {}
    // Components of -1 keep their value.
    virtual void SetChannelsPosition(int /*set*/, int /*c0*/, int /*c1*/, int /*c2*/, int /*c3*/) {}
    virtual int GetDryLevel() { return 127; }
    virtual void SetDryLevel(int /*level*/) {}
    virtual int GetFXSendLevel(int /*bus*/) { return 0; }
    virtual void SetFXSendLevel(int /*bus*/, int /*level*/) {}
    virtual int GetPitchMult() { return 4096; }
    virtual void SetPitchMult(int /*mult*/) {}
    virtual int GetStretchMult() { return 4096; }
    virtual void SetStretchMult(int /*mult*/) {}
    virtual int GetHandle() { return -1; }
    // A stream made elsewhere (not owned) that a stream track made without
    // one plays through; DetachStream hands it back (its handle, -1 none).
    virtual void AttachStream(int /*handle*/) {}
    virtual int DetachStream() { return -1; }
    virtual void SetName(const char* /*name*/) {}
    virtual void SetFilePath(const char* /*path*/) {}
    virtual void StreamCache(void* /*data*/, u32 /*size*/) {}
    virtual void ModifyHold(int /*hold*/) {}
    virtual int GetNumSubBanks() { return 0; }
    virtual int GetMaxSubBanks() { return 0; }
    virtual PATHSUBBANKSLOT* GetSubBankSlot(int /*slot*/) { return nullptr; }
    // Starts registering loaded sub-bank data (size bytes): 0, or negative when refused.
    virtual int AddSubBank(int /*sub*/, void* /*data*/, u32 /*size*/) { return -1; }
    // 1 when the registration is complete (result in *result), 0 while pending.
    virtual int AddSubBankDone(int /*sub*/, int* result) {
        *result = 0;
        return 1;
    }
    virtual void DetachSubBankHeader(int /*sub*/, int /*result*/) {}
    virtual void RemoveSubBank(int /*sub*/) {}
};

// The core binding: the engine's clock (ms) and files. The game's binding
// reads the system timer and the file system; tests install their own.
class PathToTovi {
public:
    virtual ~PathToTovi() = default;
    virtual u32 GetMilliseconds() = 0;
    virtual int GetMinStreamBufferSize(int requests) { return 6144 + 64 * requests; }
    // The whole file in engine memory (size in *size), or null; loads are counted in *count.
    virtual void* LoadFile(const char* /*name*/, int* /*count*/, u32* /*size*/) { return nullptr; }
    // Whether the load with this tag is done (its data in *data).
    virtual bool LoadFileDone(u32 /*tag*/, void** /*data*/) { return true; }
};

// The sound binding: host tracks on the sound library.
class PathToSnd {
public:
    PathToSnd();
    virtual ~PathToSnd();
    // A stream host track with a buffer of `seconds` at bytesPerMs (48 when 0),
    // over `requests` stream requests; seconds 0 makes a track without a
    // stream of its own, silent until one is attached.
    virtual int CreateStreamTrack(IPathTrack** out, int requests, int bytesPerMs, int seconds);
    virtual int CreateBankTrack(IPathTrack** out);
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
constexpr int PATH_ERR_LOADFAILED = -39;
constexpr int PATH_ERR_LOADED = -188;
constexpr u32 PATH_LOADTAG = 0xBEDFACED;
constexpr u32 PATH_ALLPROJECTS = 0x0F000000;

// The engine's allocation and free hooks (the game passes its audio pool).
void PATH_setmemhooks(PATHALLOCFN alloc, PATHFREEFN free);
// Installs the core binding (not owned; null removes it) in place of PATH_vectortotovi6's.
void PATH_settovi(Path::PathToTovi* tovi);
// The game's core binding on the system timer, with the normal pass as a synchronous task.
void PATH_vectortotovi6();
// The sound binding (host tracks on the sound library); registers the timer
// pass as a 100 Hz client of the sound library.
void PATH_vectortosnd();
void PATH_callbacks(PATHSONGPROGRESSFN songProgress, PATHEVENTRELEASEFN eventRelease, PATHEVENTACTIONFN eventAction);

// Adds a map of size bytes (used in place, not owned; its named values change
// in place). The project number, -1 when refused (fault, when given, says why,
// naming file), -18 without the lock.
// Whether size bytes at map make a map PATH_addmapfile takes, as far as the
// map alone tells (no lock, nothing registered); fault says where not.
bool PATH_checkmapfile(const void* map, u32 size, DataFault* fault);
int PATH_addmapfile(void* map, u32 size, const char* file = "map", DataFault* fault = nullptr);
// How long the stream file must be for every segment a node of the selected
// maps plays: each segment's start (its offset in 128-byte units) plus its
// samples at its map's densest data rate between neighbouring segments; 0
// without a map.
u64 PATH_streamlength(u32 selector);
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
// A track whose host will be a stream of the file at `path` (at most 127 characters).
int PATH_createstreamtrack(u32 selector, const char* path, int queueAhead);
// Makes and attaches the host stream track through the sound binding; the host or null.
Path::IPathTrack* PATH_createstreamimp(u32 selector, int requests, int seconds);
// Makes and attaches a bank host track (sub-banks of the track's path); the host or null.
Path::IPathTrack* PATH_createbankimp(u32 selector);
Path::IPathTrack* PATH_gettrackimp(u32 selector);
int PATH_trackstatus(u32 selector);
int PATH_status(u32 selector, PATHSTATUS* status);
// Gain 0..1 (clamped); selector -1 also sets the gain of tracks made later.
int PATH_gain(u32 selector, float gain);
// Memory the stream track reads its segments from instead of the file (not owned).
int PATH_streamcache(u32 selector, void* data, u32 size);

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
