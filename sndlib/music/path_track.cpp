// The engine's side of music tracks: creating stream and bank tracks with
// their host, track status, gain, sub-bank loading within the track's
// budget and unloading policy, and the timed fades of levels and multipliers.
#include "sndlib/music/path_internal.h"

#include "foundation/base/bprintf.h"
#include "platform/os_report.h"

#include <cctype>
#include <initializer_list>
#include <cstring>

namespace {

constexpr int kTrackWaitForever = 0x7FFFFFFF;
// Offsets into a track's info block in the map, whose numbers are big-endian. The policy is read
// as a signed 16-bit value and the budget as 32 bits, in kilobytes, with 0 for no limit.
constexpr u32 kInfoPolicy = 0x06, kInfoBudget = 0x0C;

// Holds the music lock for a scope. The destructor unlocks only if the constructor got the lock,
// so a caller must test mOk before touching a track, and may then return from anywhere without an
// unlock of its own.
struct TrackLocked {
    explicit TrackLocked(const char* name) : mOk(PATHI_lock(name, kTrackWaitForever) != 0) {}
    ~TrackLocked() {
        if (mOk) PATHI_unlock();
    }
    bool mOk;
};

// Finds a sub-bank's record in the map: the records follow the fixed part of the track info back
// to back, and their count is the 16-bit number at offset 4. An index outside 0..count-1, or a
// track without info, gives null, which callers have to test.
const u8* SubBankRecord(PATHTRACK* t, int sub) {
    const u8* info = PATHI_gettrackinfo(t->mIndex);
    if (!info || sub < 0 || sub >= PathMap::Be16(info + 4)) return nullptr;
    return info + PathMap::kTrackInfoFixed + PathMap::kSubBankSize * u32(sub);
}
u32 Priority(const u8* rec) { return PathMap::Be32(rec + 4); }
// The two sizes are in kilobytes and are charged to the two counters of mMemoryUsed separately.
u32 Size1(const u8* rec) { return PathMap::Be32(rec + 8); }
u32 Size2(const u8* rec) { return PathMap::Be32(rec + 12); }

// Searches the host's slots by sub-bank index. Empty slots hold index -1, so SlotOf(t, -1) finds
// the first free one; a caller that means a real sub-bank has to reject negative numbers itself.
// The track must have a host.
PATHSUBBANKSLOT* SlotOf(PATHTRACK* t, int sub) {
    for (int k = 0; k < t->mHost->GetMaxSubBanks(); ++k) {
        PATHSUBBANKSLOT* s = t->mHost->GetSubBankSlot(k);
        if (s && s->mIndex == sub) return s;
    }
    return nullptr;
}

// Gives a sub-bank's memory back to the budget. Each counter stops at zero instead of going below
// it: with 10 KB counted and a size of 25 KB, 10 is subtracted, not 25.
void Shrink(PATHTRACK* t, const u8* rec) {
    if (!rec) return;
    t->mMemoryUsed[0] -= Size1(rec) < t->mMemoryUsed[0] ? Size1(rec) : t->mMemoryUsed[0];
    t->mMemoryUsed[1] -= Size2(rec) < t->mMemoryUsed[1] ? Size2(rec) : t->mMemoryUsed[1];
}

// The display name: instance in hexadecimal, then the file name folded to
// lower-case letters and digits, other characters as spaces; 11 at most.
void DisplayName(PATHTRACK* t, u32 idMask) {
    // The instance is the number of the lowest set bit in the top four bits of the mask:
    // 0x11000000 has 1 there and gives 0, 0x40000000 has 4 and gives 2. The zero test is needed
    // because counting trailing zeros of 0 is undefined.
    int instance = idMask >> 28 ? __builtin_ctz(idMask >> 28) : 0;
    const char* file = t->mFilePath;
    for (const char* c = t->mFilePath; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':') file = c + 1;
    char out[kPathDisplayName];
    int n = bSNPrintf(out, sizeof out, "%x", instance);
    for (const char* c = file; *c && n < kPathDisplayName - 1; ++c) {
        // The character functions accept only unsigned char values or EOF, so a byte above 127
        // must not reach them as a negative char.
        unsigned char ch = static_cast<unsigned char>(*c);
        out[n++] = std::isalnum(ch) ? static_cast<char>(std::tolower(ch)) : ' ';
    }
    out[n] = '\0';
    std::memcpy(t->mName, out, sizeof out);
}

// Upper end of each fade kind's range. Plain levels share 127; PATHI_startfade clamps its target
// to this and to FadeMin.
int FadeMax(int kind) {
    switch (kind) {
    case PATHFADE_PITCH: return 16384;
    case PATHFADE_STRETCH: return 8192;
    case PATHFADE_CHANPOS0: return 32767;
    case 8:
    case 9:
    case PATHFADE_CHANPOS3: return 16384;
    default: return 127;
    }
}
// Only the stretch multiplier has a floor above zero, so a stretch target of 100 is stored as
// 2048.
int FadeMin(int kind) { return kind == PATHFADE_STRETCH ? 2048 : 0; }

// Reads the level a fade kind acts on from the host. The set matters only for the channel kinds;
// any kind not named here is a channel position, numbered by its distance from PATHFADE_CHANPOS0.
int HostValue(PATHTRACK* t, int kind, int set) {
    Path::IPathTrack* h = t->mHost;
    switch (kind) {
    case PATHFADE_VOLUME: return h->GetVolume();
    case PATHFADE_FXSEND: return h->GetFXSendLevel(0);
    case PATHFADE_DRY: return h->GetDryLevel();
    case PATHFADE_PITCH: return h->GetPitchMult();
    case PATHFADE_STRETCH: return h->GetStretchMult();
    case PATHFADE_CHANVOL: return h->GetChannelsVolume(set);
    default: return h->GetChannelsPosition(set, kind - PATHFADE_CHANPOS0);
    }
}

// The counterpart of HostValue: it must treat the same kinds in the same way, or a fade would
// start from one level and drive another.
void SendValue(PATHTRACK* t, int kind, int set, int v) {
    Path::IPathTrack* h = t->mHost;
    switch (kind) {
    case PATHFADE_VOLUME: h->SetVolume(v); break;
    case PATHFADE_FXSEND: h->SetFXSendLevel(0, v); break;
    case PATHFADE_DRY: h->SetDryLevel(v); break;
    case PATHFADE_PITCH: h->SetPitchMult(v); break;
    case PATHFADE_STRETCH: h->SetStretchMult(v); break;
    case PATHFADE_CHANVOL: h->SetChannelsVolume(set, v); break;
    default: {
        // One fade moves one position, so the other three go to the host as -1.
        int c[4] = {-1, -1, -1, -1};
        c[kind - PATHFADE_CHANPOS0] = v;
        h->SetChannelsPosition(set, c[0], c[1], c[2], c[3]);
        break;
    }
    }
}

// Policy 2's choice: the loaded sub-bank of lowest priority, the oldest used
// among equals; the requested one (never used yet) counts as a candidate.
int LowestPriority(PATHTRACK* t, int requested) {
    const u8* rec = SubBankRecord(t, requested);
    int best = requested;
    // The requested sub-bank starts as the best candidate with the latest possible use, so a
    // loaded one of equal priority is chosen before it. With priorities 5, 9, 5, 7, sub-banks 2,
    // 1, 0 used in that order and 3 requested, 2 is chosen: it ties with 0 at 5 but was used
    // earlier.
    u32 bestPriority = rec ? Priority(rec) : 0, bestUse = 0xFFFFFFFFu;
    for (int k = 0; k < t->mHost->GetMaxSubBanks(); ++k) {
        PATHSUBBANKSLOT* s = t->mHost->GetSubBankSlot(k);
        if (!s || s->mIndex < 0) continue;
        u32 p = Priority(s->mRecord);
        if (p < bestPriority || (p == bestPriority && s->mLastUse < bestUse)) {
            best = s->mIndex;
            bestPriority = p;
            bestUse = s->mLastUse;
        }
    }
    return best;
}

// Policy 1's choice: the loaded sub-bank whose last use lies furthest back. One that has not been
// used yet (mLastUse 0) is passed over, so the result is -1 when none has been played.
int MostNeglected(PATHTRACK* t) {
    int best = -1;
    u32 oldest = 0;
    for (int k = 0; k < t->mHost->GetMaxSubBanks(); ++k) {
        PATHSUBBANKSLOT* s = t->mHost->GetSubBankSlot(k);
        if (!s || s->mIndex < 0 || s->mLastUse == 0) continue;
        if (best < 0 || s->mLastUse < oldest) {
            best = s->mIndex;
            oldest = s->mLastUse;
        }
    }
    return best;
}

bool FreeSlot(PATHTRACK* t) {
    for (int k = 0; k < t->mHost->GetMaxSubBanks(); ++k) {
        PATHSUBBANKSLOT* s = t->mHost->GetSubBankSlot(k);
        if (s && s->mIndex < 0) return true;
    }
    return false;
}

// Brings a new host up to the track's present state and makes it the track's own. The track owns
// its host: the previous one is deleted here, so pointers handed out for it earlier are dead
// afterwards.
void ConfigureHost(PATHTRACK* t, Path::IPathTrack* host) {
    host->SetName(t->mName);
    host->SetFilePath(t->mFilePath);
    host->SetTrackInfo(PATHI_gettrackinfo(t->mIndex));
    host->SetGain(t->mGain);
    host->SetVolume(t->mVolume);
    // A cache set before the host existed is passed on here; PATH_streamcache itself reaches only
    // a host that is already there.
    if (t->mStreamCache) host->StreamCache(t->mStreamCache, t->mStreamCacheSize);
    delete t->mHost;
    t->mHost = host;
}

} // namespace

// Makes the track without a host; PATH_createstreamimp or PATH_createbankimp adds one later. The
// path must fit its buffer with the terminator, and is checked before anything is created, so it
// is refused rather than cut short.
int PATH_createstreamtrack(u32 selector, const char* path, int queueAhead) {
    if (!path || std::strlen(path) >= size_t(kPathFilePath)) return PATH_ERR_BADARG;
    TrackLocked lock("PATH_createstreamtrack");
    if (!lock.mOk) return PATH_ERR_LOCK;
    int r = PATH_createtrack(selector, queueAhead, nullptr);
    if (r < 0) return r;
    PATHTRACK* t = PATHI_findtrack(selector);
    if (!t) return PATH_ERR_BADARG;
    bSNPrintf(t->mFilePath, sizeof t->mFilePath, "%s", path);
    DisplayName(t, gPath.mCurrent ? gPath.mCurrent->mIdMask : 0);
    return 0;
}

Path::IPathTrack* PATH_createstreamimp(u32 selector, int requests, int seconds) {
    TrackLocked lock("PATH_createstreamimp");
    PATHTRACK* t = lock.mOk ? PATHI_findtrack(selector) : nullptr;
    if (!t || !gPath.mSnd) return nullptr;
    Path::IPathTrack* host = nullptr;
    // The stream is sized from the highest byte rate PATHI_bytesperms finds among the track's
    // segments. If the host cannot be made, the track keeps the one it had.
    if (gPath.mSnd->CreateStreamTrack(&host, requests, PATHI_bytesperms(t), seconds) < 0 || !host) return nullptr;
    ConfigureHost(t, host);
    return host;
}

Path::IPathTrack* PATH_createbankimp(u32 selector) {
    TrackLocked lock("PATH_createbankimp");
    PATHTRACK* t = lock.mOk ? PATHI_findtrack(selector) : nullptr;
    if (!t || !gPath.mSnd) return nullptr;
    Path::IPathTrack* host = nullptr;
    if (gPath.mSnd->CreateBankTrack(&host) < 0 || !host) return nullptr;
    ConfigureHost(t, host);
    return host;
}

// The track still owns the host it returns, and the lock is released on return, so the pointer is
// good only until the track's host is replaced or destroyed.
Path::IPathTrack* PATH_gettrackimp(u32 selector) {
    TrackLocked lock("PATH_gettrackimp");
    PATHTRACK* t = lock.mOk ? PATHI_findtrack(selector) : nullptr;
    return t ? t->mHost : nullptr;
}

// The track stores the pointer, not a copy of the bytes, so the data has to outlive its use. Null
// data clears the cache and forces the size to 0, whatever size was passed.
int PATH_streamcache(u32 selector, void* data, u32 size) {
    TrackLocked lock("PATH_streamcache");
    if (!lock.mOk) return PATH_ERR_LOCK;
    PATHTRACK* t = PATHI_findtrack(selector);
    if (!t) return PATH_ERR_BADARG;
    t->mStreamCache = data;
    t->mStreamCacheSize = data ? size : 0;
    if (t->mHost) t->mHost->StreamCache(t->mStreamCache, t->mStreamCacheSize);
    return 0;
}

int PATHI_trackstatus(PATHTRACK* t) {
    if (t->mPaused) return 3;
    if (t->mCurrentNode < 0) return 1;
    // From here each later test overrides the earlier ones. A track ready for a request near its
    // end is 4, but 2 wins if the host has more left to play than it has buffered, and a running
    // volume fade turns either into 6.
    int status = 5;
    if (t->mHost && t->mHost->ReadyForNewRequest() && PATHI_timeremaining(t) <= t->mQueueAhead) status = 4;
    if (t->mHost && t->mHost->TimeRemaining() > t->mHost->TimeBuffered()) status = 2;
    for (const PATHFADESTATS& f : t->mFades)
        if (f.mKind == PATHFADE_VOLUME) status = 6;
    return status;
}

int PATH_trackstatus(u32 selector) {
    TrackLocked lock("PATH_trackstatus");
    if (!lock.mOk) return PATH_ERR_LOCK;
    PATHTRACK* t = PATHI_findtrack(selector);
    if (!t) return PATH_ERR_BADARG;
    if (!t->mHost) return PATH_ERR_NOTRACK;
    t->mStatus = PATHI_trackstatus(t);
    return t->mStatus;
}

int PATH_status(u32 selector, PATHSTATUS* status) {
    TrackLocked lock("PATH_status");
    if (!lock.mOk) return PATH_ERR_LOCK;
    PATHTRACK* t = PATHI_findtrack(selector);
    if (!t || !status) return PATH_ERR_BADARG;
    if (!t->mHost) return PATH_ERR_NOTRACK;
    *status = {};
    // These three words start at -1 and the others at 0, so words the host does not fill still
    // have a defined value.
    for (int w : {0, 3, 4}) status->mWord[w] = -1;
    t->mHost->GetPathStatus(status);
    return 0;
}

// Limits the gain to 0..1 and passes it to each selected track. With the selector for all tracks
// the master gain is stored first, so it changes even when no track exists and the call returns an
// error.
int PATH_gain(u32 selector, float gain) {
    TrackLocked lock("PATH_gain");
    if (!lock.mOk) return PATH_ERR_LOCK;
    gain = gain < 0.0f ? 0.0f : gain > 1.0f ? 1.0f : gain;
    if (selector == 0xFFFFFFFFu) gPath.mMasterGain = gain;
    int n = ForTracks(selector, [&](WAYSCORESTATE*, PATHTRACK* t) {
        t->mGain = gain;
        if (!t->mHost) return;
        t->mHost->SetGain(gain);
        // The volume is sent again along with the gain, except during a volume fade: mVolume
        // already holds the fade's target, and sending it would make the level jump to the end.
        if (!PATHI_getfadestats(t, PATHFADE_VOLUME, -1)) t->mHost->SetVolume(t->mVolume);
    });
    return n > 0 ? 0 : PATH_ERR_BADARG;
}

// ---- sub-banks ----

int PATHI_loadbank(PATHTRACK* t, int sub) {
    if (!t->mHost) return PATH_ERR_NOTRACK;
    const u8* info = PATHI_gettrackinfo(t->mIndex);
    const u8* rec = SubBankRecord(t, sub);
    if (!info || !rec || sub >= t->mHost->GetNumSubBanks()) return PATH_ERR_BADARG;
    if (SlotOf(t, sub)) return PATH_ERR_LOADED;
    u32 budget = PathMap::Be32(info + kInfoBudget);
    // Each of the two memories has to fit the budget by itself, and an exact fit is allowed: with
    // a budget of 20, 10 in use and 10 to add, it fits; with 20 in use, it is over.
    bool over = budget && (budget < t->mMemoryUsed[0] + Size1(rec) || budget < t->mMemoryUsed[1] + Size2(rec));
    if (over || !FreeSlot(t)) {
        int policy = s16(PathMap::Be16(info + kInfoPolicy));
        if (policy == 2) {
            int victim = LowestPriority(t, sub);
            // The requested sub-bank ranks below all the loaded ones, so it is refused and they
            // stay.
            if (victim == sub) return PATH_ERR_NOROOM;
            PATHI_unloadbank(t, victim);
        } else if (policy == 1) {
            int victim = MostNeglected(t);
            // With nothing to unload, policy 1 goes on with the load, as the other policies do; a
            // lack of slots is then reported by PATHI_loadbankdata.
            if (victim >= 0) PATHI_unloadbank(t, victim);
        }
    }
    int r = PATHI_loadbankdata(t, sub, (Size1(rec) + Size2(rec)) * 1024);
    if (r < 0 && r != PATH_ERR_BUSY) return r;
    t->mMemoryUsed[0] += Size1(rec);
    t->mMemoryUsed[1] += Size2(rec);
    t->mLoadCounted = t->mLoadPending; // a load that fails later gives them back
    // The slot keeps its own copy of the record, from which LowestPriority takes the priority and
    // PATHI_unloadbank the sizes. It has to be copied after the load has begun, because that
    // clears the slot.
    if (PATHSUBBANKSLOT* s = SlotOf(t, sub)) std::memcpy(s->mRecord, rec, sizeof s->mRecord);
    return 0;
}

// Starts one load; a track has a single set of load fields, so a second load is refused while one
// is pending. Success means loaded or still under way, and PATHI_subbankready finishes the rest on
// later calls.
int PATHI_loadbankdata(PATHTRACK* t, int sub, u32) {
    if (!t->mHost) return PATH_ERR_NOTRACK;
    if (sub < 0 || sub >= t->mHost->GetNumSubBanks()) return PATH_ERR_BADARG;
    if (t->mLoadPending) return PATH_ERR_BUSY;
    if (SlotOf(t, sub)) return PATH_ERR_LOADED;
    PATHSUBBANKSLOT* slot = SlotOf(t, -1);
    if (!slot) return PATH_ERR_NOROOM;
    // The track's path without its extension, the sub-bank number and ".mus":
    // built bounded, and a path that does not leave room for them is refused.
    int stem = int(std::strlen(t->mFilePath)) - 4;
    // The last four characters are dropped whatever they are: "MUSIC\SONG01.MPF" and sub-bank 3
    // give "MUSIC\SONG013.mus". A path shorter than four characters has a negative stem and is
    // refused.
    char name[kPathFilePath + 16];
    if (stem < 0 || bSNPrintf(name, sizeof name, "%.*s%d.mus", stem, t->mFilePath, sub) >= int(sizeof name))
        return PATH_ERR_BADARG;
    if (!gPath.mTovi) return PATH_ERR_LOADFAILED;
    *slot = PATHSUBBANKSLOT{};
    // The slot is claimed before the file is read, so that PATHI_subbankready can find it by
    // index; each failure after this clears it again.
    slot->mIndex = sub;
    int count = 0;
    u32 size = 0;
    void* data = gPath.mTovi->LoadFile(name, &count, &size);
    if (!data) {
        *slot = PATHSUBBANKSLOT{};
        return PATH_ERR_LOADFAILED;
    }
    t->mLoadTag = PATH_LOADTAG;
    t->mLoadedData = data;
    t->mLoadedSize = size;
    t->mLoadPending = true;
    t->mLoadingSubBank = sub;
    int r = PATHI_subbankready(t, sub);
    return r == PATH_ERR_BUSY ? 0 : r;
}

// Moves a pending load on by as many steps as it can without waiting: file read, handed to the
// host, registered. PATH_ERR_BUSY means call again; 0 means finished, or that nothing was pending.
int PATHI_subbankready(PATHTRACK* t, int sub) {
    if (!t->mLoadPending || !t->mHost) return 0;
    PATHSUBBANKSLOT* slot = SlotOf(t, sub);
    // The tag tells the two stages apart: PATH_LOADTAG while the file is being read, 0 once the
    // host is registering it. A later call with tag 0 skips this block, so the data is not added
    // twice.
    if (t->mLoadTag == PATH_LOADTAG && t->mLoadedData) {
        void* data = t->mLoadedData;
        if (!gPath.mTovi || !gPath.mTovi->LoadFileDone(t->mLoadTag, &data)) return PATH_ERR_BUSY;
        t->mLoadTag = 0; // registering
        if (t->mHost->AddSubBank(sub, t->mLoadedData, t->mLoadedSize) < 0) {
            OSReport("%s: music sub-bank %d refused\n", t->mFilePath, sub);
            PATHI_memfree(t->mLoadedData);
            if (slot) *slot = PATHSUBBANKSLOT{};
            // Only a load that was still pending when PATHI_loadbank returned has been charged.
            // One that fails inside that call was not charged yet, and there is nothing to give
            // back.
            if (t->mLoadCounted) Shrink(t, SubBankRecord(t, sub));
            t->mLoadCounted = false;
            t->mLoadedData = nullptr;
            t->mLoadPending = false;
            t->mLoadTag = PATH_LOADTAG;
            t->mLoadingSubBank = -1;
            return PATH_ERR_LOADFAILED;
        }
    }
    int result = 0;
    if (!t->mHost->AddSubBankDone(sub, &result)) return PATH_ERR_BUSY;
    t->mHost->DetachSubBankHeader(sub, result);
    if (slot) slot->mReady = true;
    t->mLoadCounted = false;
    t->mLoadedData = nullptr;
    t->mLoadPending = false;
    t->mLoadTag = PATH_LOADTAG;
    t->mLoadingSubBank = -1;
    return 0;
}

int PATHI_unloadbank(PATHTRACK* t, int sub) {
    if (!t->mHost) return PATH_ERR_NOTRACK;
    PATHSUBBANKSLOT* slot = SlotOf(t, sub);
    // The sign test is needed because SlotOf finds an empty slot for -1.
    if (!slot || sub < 0) return PATH_ERR_BADARG;
    // A node's sample offset holds the sub-bank in its upper 16 bits: 0x00020001 lies in sub-bank
    // 2. If the current node plays from the one being removed, the host is stopped first and the
    // track's position is cleared.
    if (t->mCurrentNode >= 0 && int(PATHI_sampleoffset(t->mCurrentNode) >> 16) == sub) {
        t->mHost->Stop();
        t->mCurrentNode = -1;
        t->mPendingNode = -1;
        t->mBeatCounter = -1;
    }
    // The sizes come from the slot's record, so they are taken off before the host removes the
    // sub-bank.
    Shrink(t, slot->mRecord);
    t->mHost->RemoveSubBank(sub);
    return 0;
}

int PATHI_unloadmostneglectedsubbank(PATHTRACK* t) {
    if (!t->mHost) return PATH_ERR_NOTRACK;
    int victim = MostNeglected(t);
    return victim < 0 ? PATH_ERR_BADARG : PATHI_unloadbank(t, victim);
}

// ---- fades ----

PATHFADESTATS* PATHI_getfadestats(PATHTRACK* t, int kind, int selector) {
    for (PATHFADESTATS& f : t->mFades)
        if (f.mKind == kind && f.mSelector == selector) return &f;
    return nullptr;
}

// Starts a fade from the host's present level, or redirects the one already running for this kind
// and selector, so there is only one per pair. Returns the fade's index in mFades, or an error
// when no slot is free.
int PATHI_startfade(PATHTRACK* t, int kind, int selector, int target, u32 time, int curve) {
    if (kind < PATHFADE_VOLUME || kind > PATHFADE_CHANPOS3) return PATH_ERR_BADARG;
    if (!t->mHost) return PATH_ERR_NOTRACK;
    PATHFADESTATS* f = PATHI_getfadestats(t, kind, selector);
    if (!f) f = PATHI_getfadestats(t, PATHFADE_NONE, -1);
    if (!f) return PATH_ERR_NOROOM;
    int lo = FadeMin(kind), hi = FadeMax(kind);
    target = target >= hi ? hi : target < lo ? lo : target;
    f->mKind = kind;
    f->mSelector = s16(selector);
    f->mStartTime = gPath.mNow;
    f->mDuration = time;
    f->mTarget = s16(target);
    // A negative curve leaves the slot's curve as it is.
    if (curve >= 0) f->mCurve = s16(curve);
    f->mStart = s16(HostValue(t, kind, selector));
    // The track's volume becomes the target at once, before the fade has moved the host.
    if (kind == PATHFADE_VOLUME) t->mVolume = target;
    return int(f - t->mFades);
}

// Works out a fade's value at the current time. At the end it returns the exact target and frees
// the slot, so calling it has a side effect; -1 means there is no value to send at this moment.
int PATHI_calcfade(PATHFADESTATS* f) {
    float t = f->mDuration ? float(gPath.mNow - f->mStartTime) / float(f->mDuration) : 1.0f;
    if (t >= 1.0f) {
        int target = f->mTarget;
        f->Reset();
        return target;
    }
    // The curves give the share of the span above the lower end, written for a falling fade; a
    // rising one runs them backwards. From 20 to 100, a quarter through, t becomes 0.75, curve 1
    // gives 0.25 and the value is 40.
    if (f->mTarget >= f->mStart) t = 1.0f - t;
    float v;
    switch (f->mCurve) {
    case 1: v = 1.0f - t; break;
    case 2: v = 1.0f - t * t; break;
    // This exceeds 1 while t is below 0.04, and the range test further down then yields -1, so the
    // level holds until the curve comes into range. For a falling fade from 100 to 20, half way
    // gives 0.08 and the value 26.
    case 3: v = (1.0f / t) / 25.0f; break;
    default: v = -1.0f; break;
    }
    int base = f->mStart < f->mTarget ? f->mStart : f->mTarget;
    int span = f->mTarget > f->mStart ? f->mTarget - f->mStart : f->mStart - f->mTarget;
    if (v < 0.0f || v > 1.0f) return -1;
    return base + int(float(span) * v);
}

void PATHI_updatefade(PATHTRACK* t, int index) {
    PATHFADESTATS& f = t->mFades[index];
    if (f.mKind == PATHFADE_NONE || !t->mHost) return;
    // Copied first, because PATHI_calcfade resets the slot when the fade ends and the final value
    // still has to be sent to the right level.
    int kind = f.mKind, set = f.mSelector;
    int v = PATHI_calcfade(&f);
    if (v >= 0 && v != HostValue(t, kind, set)) SendValue(t, kind, set, v);
}

// Sets the volume directly and ends a running volume fade, which would otherwise overwrite it at
// the next service.
void PATHI_volume(PATHTRACK* t, int volume) {
    t->mVolume = volume & 0xFF;
    if (t->mHost) t->mHost->SetVolume(t->mVolume);
    if (PATHFADESTATS* f = PATHI_getfadestats(t, PATHFADE_VOLUME, -1)) f->Reset();
}

// A paused track's fades are not sent on, but their start times stay, so after the pause they
// continue at the value the clock has reached.
void PATHI_servicefades(PATHTRACK* t) {
    if (t->mPaused) return;
    for (int i = 0; i < kPathFades; ++i) PATHI_updatefade(t, i);
}

int PATHI_fadevalue(u32 selector, int kind, int set) {
    PATHTRACK* t = PATHI_findtrack(selector);
    PATHFADESTATS* f = t ? PATHI_getfadestats(t, kind, set) : nullptr;
    if (!f) return -1;
    // Evaluated on a copy, so that asking for the value of a finished fade does not free it before
    // its last value has been sent.
    PATHFADESTATS copy = *f;
    return PATHI_calcfade(&copy);
}

// ---- stream sizes ----

int PATHI_bytesperms(PATHTRACK* t) {
    WAYSCORESTATE* p = gPath.mCurrent;
    if (!p) return 0;
    // The track's segments run from its first node's segment to the next track's first.
    int first = -1, next = -1;
    for (int n = 0; n < PATHI_nodecount(); ++n) {
        const u8* node = PATHI_getnode(n);
        if (!node || PathMap::NodeKind(node) <= 0) continue;
        int seg = PathMap::NodeKind(node) - 1;
        if (PathMap::NodeTrack(node) == t->mIndex && (first < 0 || seg < first)) first = seg;
    }
    if (first < 0) return 0;
    for (int n = 0; n < PATHI_nodecount(); ++n) {
        const u8* node = PATHI_getnode(n);
        if (!node || PathMap::NodeKind(node) <= 0 || PathMap::NodeTrack(node) <= t->mIndex) continue;
        int seg = PathMap::NodeKind(node) - 1;
        if (seg > first && (next < 0 || seg < next)) next = seg;
    }
    int end = next;
    if (end < 0) { // the table's end: one past the last segment any node plays
        for (int n = 0; n < PATHI_nodecount(); ++n) {
            const u8* node = PATHI_getnode(n);
            if (node && PathMap::NodeKind(node) > end) end = PathMap::NodeKind(node);
        }
    }
    double best = 0;
    // A segment's size is known only from where the next one starts, so the last of the range is
    // not measured and a track with a single segment gives 0.
    for (int s = first; s + 1 < end; ++s) {
        const u8* a = p->mMap + p->mSection[PathMap::kSegmentTable] + PathMap::kSegmentSize * u32(s);
        // Both this segment's record and the following one are read, so the table must reach
        // through s + 1.
        if (p->mSection[PathMap::kSegmentTable] + PathMap::kSegmentSize * u32(s + 2) > p->mMapSize) break;
        u32 start = PathMap::Be32(a), after = PathMap::Be32(a + PathMap::kSegmentSize), duration = PathMap::Be32(a + 4);
        if (duration == 0 || after <= start) continue;
        // Segment starts count units of 128 bytes: starts 0 and 500 with a duration of 1000 are
        // 64000 bytes, a rate of 64.
        double rate = double(after - start) * 128.0 / duration;
        if (rate > best) best = rate;
    }
    return int(best + 0.5);
}
