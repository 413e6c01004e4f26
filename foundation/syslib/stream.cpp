// The stream's interface: the block layout, settings, queuing sources,
// taking and releasing chunks, cancelling and tearing down.
#include "foundation/syslib/stream_internal.h"

#include "foundation/base/bstring.h"
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/thread.h"
#include "platform/os_report.h"

#include <climits>
#include <cstdint>
#include <new>

namespace StreamInternal {
namespace {

constexpr int kDefaultNormalPriority = 150;
constexpr int kDefaultUrgentPriority = 50;

// Works only when a is a power of two: for v = 70 and a = 32, 101 with its low five bits cleared
// gives 96.
uintptr_t StreamAlignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

// Addresses when laid out from a real base, plain byte offsets when laid out from 0.
struct StreamLayout {
    uintptr_t mRequests, mFilters, mTaps, mBufStart;
};

// Records from the (8-aligned) start of the block, then the ring from the
// first 32-byte boundary after the taps, plus 32.
StreamLayout LayOut(uintptr_t base, int requests, int filters, int taps) {
    StreamLayout l;
    l.mRequests = StreamAlignUp(base + sizeof(STREAMHEADERtag), 8);
    l.mFilters = StreamAlignUp(l.mRequests + sizeof(REQUESTSTRUCTtag) * static_cast<size_t>(requests), 8);
    l.mTaps = StreamAlignUp(l.mFilters + sizeof(FILTER) * static_cast<size_t>(filters), 8);
    l.mBufStart = StreamAlignUp(l.mTaps + sizeof(TAPSTRUCTtag) * static_cast<size_t>(taps), 32) + 32;
    return l;
}

// The upper bound on requests matters to the ids: a record's index has to fit in the low byte, so
// 256 records is the limit. One filter at least is needed for the catch-all.
bool ValidCounts(int requests, int filters, int taps) {
    return requests >= 2 && requests <= kStreamMaxRequests && filters >= 1 && filters <= kStreamMaxFilters && taps >= 1 &&
           taps <= filters;
}

// Holds the stream's mutex for a scope. The mutex is recursive, which lets one interface function
// call another, or the engine, with the lock already held.
class Lock {
public:
    explicit Lock(STREAMHEADERtag* s) : mStream(s) { s->mMutex.Lock(); }
    ~Lock() { mStream->mMutex.Unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    STREAMHEADERtag* mStream;
};

// A tap handle is accepted only if it leads to a live stream; the result is the tap itself, not
// the stream's first tap.
TAPSTRUCTtag* TapOf(STREAMHANDLE h) { return StreamOf(h) ? h : nullptr; }

// Under the lock. A new request for the newest end of the queue, or null.
REQUESTSTRUCTtag* NewRequest(STREAMHEADERtag* s) {
    // Requests are otherwise freed only while reading: an idle stream whose
    // records all hold read data would never take another source.
    if (!s->mFreeRequests) AdvanceTail(s);
    REQUESTSTRUCTtag* r = s->mFreeRequests;
    if (!r) return nullptr;
    s->mFreeRequests = r->mNewer;
    // The counter moves in steps of 256 to leave the low byte for the record's index: on a new
    // stream the first id is 256 (record 0) and the second 513 (512 + record 1). On wrapping to 0
    // it skips to 256, because 0 means both failure and a free record.
    s->mCounter += 256;
    if (s->mCounter == 0) s->mCounter = 256;
    r->mId = s->mCounter | static_cast<u32>(r - s->mRequests);
    r->mState = kQueued;
    r->mOlder = s->mNewest;
    r->mNewer = nullptr;
    r->mStart = nullptr;
    r->mName[0] = '\0';
    r->mMemory = nullptr;
    if (s->mNewest) s->mNewest->mNewer = r;
    else s->mOldest = r;
    s->mNewest = r;
    return r;
}

// Call this last, once the request is completely filled in, since an idle stream starts it here.
// The id is copied first because starting may free the record, for instance when no open operation
// can be had. A memory source is even parsed into the taps before this returns, as far as space
// allows.
int Queued(STREAMHEADERtag* s, REQUESTSTRUCTtag* r) {
    const int id = static_cast<int>(r->mId);
    if (s->mState == STREAM_IDLE) StartNextRequest(s, RunningPriority(s));
    return id;
}

// The low byte finds the record and the whole id must then match, so an old id does not reach a
// reused record: 513 points to record 1, but fails once that record holds 1025.
REQUESTSTRUCTtag* FindRequest(STREAMHEADERtag* s, int id) {
    const int index = id & 0xFF;
    if (id == 0 || index >= s->mNumRequests) return nullptr;
    REQUESTSTRUCTtag* r = &s->mRequests[index];
    return r->mState != kFree && r->mId == static_cast<u32>(id) ? r : nullptr;
}

// A stream left waiting for space by a request that is gone moves on.
void ResumeIfWaiting(STREAMHEADERtag* s) {
    if (s->mState != STREAM_WAITING) return;
    // RestartStream sets the state back to waiting if there is still too little space, and goes to
    // the next request if the current one is cancelled or gone.
    s->mState = STREAM_READING;
    RestartStream(s, RunningPriority(s));
}

} // namespace
} // namespace StreamInternal

namespace Uq::Endian {
u32 little_get(const void* p, int bytes) {
    if (bytes < 1 || bytes > 4) return 0; // a wider read would not fit the answer
    const u8* b = static_cast<const u8*>(p);
    u32 v = 0;
    // Starts at the highest byte, so the bytes 10 02 00 00 (hex) give 0x210. Reading bytewise also
    // makes the address's alignment irrelevant.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}
} // namespace Uq::Endian

// Each function of the interface opens the internals with its own using-directive:
// one at file scope would carry the request states into the files compiled after this one.

STREAMHEADERtag* StreamInternal::StreamOf(STREAMHANDLE h) {
    // The magic is set last in STREAM_create and cleared in STREAM_destroy, so a handle is refused
    // outside that span as long as its memory can still be read.
    if (!h || !h->mStream || h->mStream->mMagic != kStreamMagic) return nullptr;
    return h->mStream;
}

int STREAM_overhead(int requests, int filters, int taps) {
    using namespace StreamInternal;
    // Laid out from address 0, the ring's start is itself the number of bytes in front of it.
    if (!ValidCounts(requests, filters, taps)) return 0;
    return static_cast<int>(LayOut(0, requests, filters, taps).mBufStart);
}

STREAMHANDLE STREAM_create(int requests, int filters, int taps, void* memory, int size) {
    using namespace StreamInternal;
    if (!memory || size <= 0 || !ValidCounts(requests, filters, taps)) return nullptr;
    const uintptr_t base = StreamAlignUp(reinterpret_cast<uintptr_t>(memory), 8);
    const StreamLayout l = LayOut(base, requests, filters, taps);
    // The end is rounded down so that a wrap marker after a 32-byte rounded
    // end chunk still lies inside the block.
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + static_cast<uintptr_t>(size)) & ~uintptr_t(31);
    // The first comparison must come before the subtraction, which is unsigned and would wrap to a
    // huge size for a block too small for its records.
    if (end < l.mBufStart || end - l.mBufStart < static_cast<uintptr_t>(kStreamMinBuffer)) return nullptr;

    // Constructed in place: the header and all records live in the caller's block, so tearing down
    // has no memory to free.
    STREAMHEADERtag* s = new (reinterpret_cast<void*>(base)) STREAMHEADERtag();
    s->mMutex.Create();
    s->mRequests = reinterpret_cast<REQUESTSTRUCTtag*>(l.mRequests);
    s->mNumRequests = requests;
    s->mFilters = reinterpret_cast<FILTER*>(l.mFilters);
    s->mNumFilters = filters;
    s->mTaps = reinterpret_cast<TAPSTRUCTtag*>(l.mTaps);
    s->mNumTaps = taps;
    s->mBufStart = s->mRingStart = reinterpret_cast<u8*>(l.mBufStart);
    s->mBufEnd = reinterpret_cast<u8*>(end);
    s->mState = STREAM_IDLE;
    s->mNormalPriority = kDefaultNormalPriority;
    s->mUrgentPriority = kDefaultUrgentPriority;
    s->mGreedyLevel = 0;
    s->mGreedy = 0;
    s->mUsage = 0;
    s->mTail = s->mParse = s->mWrite = s->mBufStart;
    s->mOldest = s->mCurrent = s->mNewest = nullptr;
    s->mFreeRequests = nullptr;
    // Pushed from last to first, so that record 0 is the first one handed out.
    for (int i = requests - 1; i >= 0; --i) {
        REQUESTSTRUCTtag* r = new (&s->mRequests[i]) REQUESTSTRUCTtag();
        r->mNewer = s->mFreeRequests;
        s->mFreeRequests = r;
    }
    // Mask 0 and value 0 match every id, so a new stream sends everything to tap 1. The first
    // match wins, so a filter left like this hides the ones after it.
    for (int i = 0; i < filters; ++i) s->mFilters[i] = FILTER{0, 0, 1};
    for (int i = 0; i < taps; ++i) s->mTaps[i] = TAPSTRUCTtag{s, i + 1, 0, nullptr};
    s->mOpenName[0] = '\0';
    s->mFile = nullptr;
    s->mOffset = 0;
    s->mOp.store(0);
    s->mReadSize = 0;
    // A quarter of the largest power of two in the ring, at least 2,048 bytes.
    int e = 0;
    while ((2LL << e) <= static_cast<long long>(end - l.mBufStart)) ++e;
    // A ring of 100,000 bytes stops at e = 16 and reads 16,384 bytes at a time; the smallest ring,
    // 6,144 bytes, stops at e = 12 and is raised to 13, giving 2,048.
    if (e < 13) e = 13;
    s->mReadUnit = 1 << (e - 2);
    s->mCounter = 0;
    s->mMagic = kStreamMagic;
    return &s->mTaps[0];
}

int STREAM_setfilter(STREAMHANDLE h, int index, u32 mask, u32 value, int tap) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return 0;
    Lock lock(s);
    if (s->mState != STREAM_IDLE || index < 1 || index > s->mNumFilters) return 0;
    if (!((tap >= 1 && tap <= s->mNumTaps) || tap == -1 || tap == -2)) return 0;
    // Its tap may still be changed, for example to -1 to drop whatever no earlier filter matched.
    if (index == s->mNumFilters && (mask != 0 || value != 0)) return 0; // the catch-all stays
    // An id matches when its masked bits equal the value, so a value with bits outside the mask
    // matches nothing.
    s->mFilters[index - 1] = FILTER{mask, value, tap};
    return 1;
}

// An operation in flight keeps its priority; the new values count from the next use. Reads chained
// from a completed read go out at urgent - 1 whatever the greedy state.
void STREAM_setpriority(STREAMHANDLE h, int normal, int urgent) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return;
    Lock lock(s);
    s->mNormalPriority = normal;
    s->mUrgentPriority = urgent;
}

// Switching on also raises the operation in flight, while switching off leaves it alone. The state
// set here lasts until usage crosses the greedy level, or until STREAM_setgreedylevel or
// STREAM_kill works it out again.
void STREAM_setgreedystate(STREAMHANDLE h, int on) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return;
    Lock lock(s);
    const int was = s->mGreedy;
    s->mGreedy = on ? 1 : 0;
    if (on && !was && s->mState == STREAM_READING)
        if (int op = s->mOp.load()) FILESYS_priorityop(op, s->mUrgentPriority);
}

void STREAM_setgreedylevel(STREAMHANDLE h, int level) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return;
    Lock lock(s);
    s->mGreedyLevel = level;
    const int greedy = s->mUsage < level ? 1 : 0;
    // Runs with the lock held, which relies on the mutex being recursive.
    if (greedy != s->mGreedy) STREAM_setgreedystate(h, greedy);
}

STREAMHANDLE STREAM_taphandle(STREAMHANDLE h, int n) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s || n < 1 || n > s->mNumTaps) return nullptr;
    return &s->mTaps[n - 1];
}

int STREAM_queuefile(STREAMHANDLE h, const char* name, int offset, int endId) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s || !name) return 0;
    // Tested before a request is taken, so a refused name uses up no record.
    if (bStrLen(name) >= kStreamNameSize) {
        OSReport("stream: file name of %d characters is longer than %d; not queued: \"%.60s...\"\n", bStrLen(name),
                 kStreamNameSize - 1, name);
        return 0;
    }
    Lock lock(s);
    // From here the record is already linked into the queue; the lock keeps the engine from seeing
    // it before its fields are set.
    REQUESTSTRUCTtag* r = NewRequest(s);
    if (!r) return 0;
    r->mKind = kFileSource;
    bSafeStrCpy(r->mName, name, kStreamNameSize);
    r->mStartOrSize = offset;
    r->mEndId = static_cast<u32>(endId);
    return Queued(s, r);
}

// Without a size the chunks are walked to the end chunk; each must be a
// size the ring could hold, and the whole must stay within an int, so that
// a missing end chunk or a zero size stops the walk.
int STREAM_queuemem(STREAMHANDLE h, void* data, int size, int endId) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s || !data || size < 0) return 0;
    // Chunks of 16 and 24 bytes followed by an end chunk of 8 give a size of 48. The size check
    // comes before the end test, so the end chunk needs a valid size too.
    if (size == 0) {
        const u8* p = static_cast<const u8*>(data);
        s64 total = 0;
        for (;;) {
            const u32 id = Uq::Endian::little_get(p, 4);
            const u32 chunk = Uq::Endian::little_get(p + 4, 4);
            if (chunk < 8 || chunk > static_cast<u32>(RingSize(s))) {
                OSReport("stream memory at %p @0x%llX: chunk size %u before the end chunk 0x%08X; not queued\n", data,
                         static_cast<unsigned long long>(total), chunk, static_cast<u32>(endId));
                return 0;
            }
            total += chunk;
            if (total > INT_MAX) {
                OSReport("stream memory at %p: no end chunk 0x%08X within %d bytes; not queued\n", data,
                         static_cast<u32>(endId), INT_MAX);
                return 0;
            }
            if (id == static_cast<u32>(endId)) break;
            p += chunk;
        }
        size = static_cast<int>(total);
    }
    Lock lock(s);
    REQUESTSTRUCTtag* r = NewRequest(s);
    if (!r) return 0;
    r->mKind = kMemorySource;
    // Only the pointer is kept. The engine copies from it piece by piece as space allows, so the
    // data must stay valid and unchanged until the request has been read.
    r->mMemory = static_cast<const u8*>(data);
    r->mStartOrSize = size;
    r->mEndId = static_cast<u32>(endId);
    return Queued(s, r);
}

STREAMCHUNKHDR* STREAM_get(STREAMHANDLE tap) {
    using namespace StreamInternal;
    TAPSTRUCTtag* t = TapOf(tap);
    if (!t) return nullptr;
    STREAMHEADERtag* s = t->mStream;
    Lock lock(s);
    u8* c = reinterpret_cast<u8*>(t->mFirst);
    if (!c) return nullptr;
    const u32 size = ChunkSize(c);
    t->mWaiting -= static_cast<int>(size);
    // The waiting byte count decides whether the ring is searched at all; the search starts behind
    // this chunk and skips those of other taps.
    t->mFirst = t->mWaiting > 0 ? reinterpret_cast<STREAMCHUNKHDR*>(FindNextOfTap(s, c, t->mNumber)) : nullptr;
    if (!t->mFirst) t->mWaiting = 0;
    // A tap number of 0 marks the chunk as handed out: STREAM_release insists on it, and
    // cancelling passes over such chunks. The bytes stay in the usage until the release.
    SetChunkSize(c, size, 0);
    return reinterpret_cast<STREAMCHUNKHDR*>(c);
}

void STREAM_release(STREAMHANDLE tap, STREAMCHUNKHDR* chunk) {
    using namespace StreamInternal;
    TAPSTRUCTtag* t = TapOf(tap);
    if (!t || !chunk) return;
    STREAMHEADERtag* s = t->mStream;
    u8* c = reinterpret_cast<u8*>(chunk);
    // These bounds do not change after creation, so they can be compared before locking.
    if (c < s->mBufStart || c + sizeof(STREAMCHUNKHDR) > s->mBufEnd) return;
    Lock lock(s);
    // Released already, or still waiting in a tap (not handed out): not the caller's to give back.
    if (ChunkId(c) == kStreamReleasedChunk || ChunkTap(c) != 0) return;
    // Only the id is overwritten, since the tail needs the size to step over the chunk. Space
    // comes back in ring order: releasing the second chunk gives no room until the first is
    // released too.
    SetChunkId(c, kStreamReleasedChunk);
    // Comes before resuming because it may turn the stream greedy, which changes the priority that
    // RunningPriority picks.
    DecBufferUsage(s, static_cast<int>(ChunkSize(c)));
    if (s->mState == STREAM_WAITING) {
        s->mState = STREAM_READING;
        RestartStream(s, RunningPriority(s));
    }
}

int STREAM_gettable(STREAMHANDLE tap) {
    using namespace StreamInternal;
    TAPSTRUCTtag* t = TapOf(tap);
    if (!t) return 0;
    Lock lock(t->mStream);
    return t->mWaiting;
}

int STREAM_state(STREAMHANDLE h) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return 0;
    Lock lock(s);
    return s->mState;
}

int STREAM_isendofstream(STREAMHANDLE tap) {
    using namespace StreamInternal;
    TAPSTRUCTtag* t = TapOf(tap);
    if (!t) return 0;
    Lock lock(t->mStream);
    // Looks at this tap alone; chunks handed out but not yet released do not count. It also holds
    // for a new stream that has had no request.
    return t->mStream->mState == STREAM_IDLE && t->mWaiting == 0 && !t->mFirst;
}

int STREAM_buffersize(STREAMHANDLE h) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    return s ? RingSize(s) : 0;
}

void STREAM_cancelrequest(STREAMHANDLE h, int id) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return;
    Lock lock(s);
    REQUESTSTRUCTtag* r = FindRequest(s, id);
    if (!r) return;
    // A queued request has no data in the ring and no operation in flight, so its record can go at
    // once.
    if (r->mState == kQueued) {
        FreeRequest(s, r);
        return;
    }
    if (r->mState != kReading && r->mState != kRead) return;
    // The record stays linked, because the ring walks still need it to tell whose chunks they
    // pass; it is freed once the tail has moved beyond its data. A read in flight still completes,
    // and its bytes are dropped.
    r->mState = kCancelled;
    WalkLiveChunks(s, [s, r](u8* c, REQUESTSTRUCTtag* owner) {
        // Chunks the consumer already holds have tap 0 and are left for it to release.
        if (owner != r || ChunkId(c) == kStreamReleasedChunk || ChunkTap(c) == 0) return;
        RemoveFromTap(s, c);
        SetChunkId(c, kStreamReleasedChunk);
        DecBufferUsage(s, static_cast<int>(ChunkSize(c)));
    });
    if (r == s->mCurrent) ResumeIfWaiting(s);
}

void STREAM_kill(STREAMHANDLE h) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return;
    Lock lock(s);
    for (REQUESTSTRUCTtag* r = s->mOldest; r;) {
        // Saved first, because FreeRequest reuses this link for the free list.
        REQUESTSTRUCTtag* next = r->mNewer;
        if (r->mState == kQueued) FreeRequest(s, r);
        else if (r->mState == kReading || r->mState == kRead) r->mState = kCancelled;
        r = next;
    }
    for (int i = 0; i < s->mNumTaps; ++i) {
        s->mTaps[i].mWaiting = 0;
        s->mTaps[i].mFirst = nullptr;
    }
    // This includes chunks consumers have taken but not released, so pointers from STREAM_get must
    // not be used after a kill.
    WalkLiveChunks(s, [](u8* c, REQUESTSTRUCTtag*) {
        SetChunkSize(c, ChunkSize(c), 0);
        SetChunkId(c, kStreamReleasedChunk);
    });
    s->mUsage = 0;
    // Set directly, as the usage was cleared without DecBufferUsage, which would otherwise notice
    // the crossing.
    s->mGreedy = s->mUsage < s->mGreedyLevel ? 1 : 0;
    ResumeIfWaiting(s); // goes idle: nothing is left to read
}

void STREAM_destroy(STREAMHANDLE h) {
    using namespace StreamInternal;
    STREAMHEADERtag* s = StreamOf(h);
    if (!s) return;
    STREAM_kill(h);
    // An operation in flight still refers to the stream and may write into its ring, so the block
    // must not be given up before its callback has run. The lock is dropped before yielding
    // because that callback takes it; it then finds nothing queued and makes the stream idle.
    for (;;) {
        s->mMutex.Lock();
        const int state = s->mState;
        s->mMutex.Unlock();
        if (state != STREAM_READING) break;
        SYNCTASK_run();
        THREAD_yield(1);
    }
    // Cleared before the mutex goes, so that later calls are turned away by StreamOf instead of
    // locking a destroyed mutex.
    s->mMagic = 0;
    s->mMutex.Destroy();
    // The last file stays open between requests so that another request for the same name can
    // reuse it, which leaves the final close to this point.
    if (s->mFile) FILESYS_closesync(s->mFile, kClosePriority);
    s->mFile = nullptr;
    s->mOpenName[0] = '\0';
}
