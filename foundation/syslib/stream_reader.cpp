// The stream's reading engine: moving the tail over released chunks, finding
// space (wrapping to the ring start), reading a source, parsing chunks into
// taps, and stepping from one request to the next. Runs under the stream
// mutex, in file-system callbacks or in a consumer that resumes reading.
#include "foundation/syslib/stream_internal.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "platform/os_report.h"

#include <cstring>

namespace StreamInternal {

namespace {

void IgnoreResult(int op, int, void*) { FILESYS_completeop(op); }

void SourceName(const REQUESTSTRUCTtag* r, char* out, int size) {
    if (!r) bSafeStrCpy(out, "stream", size);
    else if (r->mKind == kFileSource) bSafeStrCpy(out, r->mName, size);
    else bSNPrintf(out, size, "stream memory at %p", static_cast<const void*>(r->mMemory));
}

// Requests before the one whose data starts at the tail hold nothing any more.
void FreeConsumedRequests(STREAMHEADERtag* s) {
    while (s->mOldest && s->mOldest->mNewer && s->mOldest->mNewer->mState != kQueued &&
           s->mOldest->mNewer->mStart == s->mTail)
        FreeRequest(s, s->mOldest);
}

} // namespace

void AdvanceTail(STREAMHEADERtag* s) {
    int steps = RingSize(s) / 8 + 2;
    for (;;) {
        FreeConsumedRequests(s);
        if (s->mTail == s->mParse || --steps < 0) return;
        const u32 id = ChunkId(s->mTail);
        if (id == kStreamWrapMarker) s->mTail = s->mRingStart;
        else if (id == kStreamReleasedChunk) s->mTail += ChunkSize(s->mTail);
        else return;
    }
}

namespace {

void IncBufferUsage(STREAMHEADERtag* s, int bytes) {
    const int before = s->mUsage;
    s->mUsage += bytes;
    if (before < s->mGreedyLevel && s->mUsage >= s->mGreedyLevel) s->mGreedy = 0;
}

int Route(const STREAMHEADERtag* s, u32 id) {
    for (int i = 0; i < s->mNumFilters; ++i) {
        const FILTER& f = s->mFilters[i];
        if ((id & f.mMask) == f.mValue) return f.mTap;
    }
    return 0;
}

// Moves the incomplete chunk after the parse position to the ring start.
// While consumers still hold chunks, the room before the tail must allow it
// and a wrap marker leads the ring walks from the old parse position to the
// ring start. When everything is released the whole ring is free: the chunk
// moves even onto itself and no walk will pass the old position, so no
// marker is left (one could land inside the moved bytes). False when there
// is no room.
bool Wrap(STREAMHEADERtag* s, int* space) {
    const REQUESTSTRUCTtag* r = s->mCurrent;
    const bool file = r && r->mKind == kFileSource;
    const s64 f = s->mWrite - s->mParse;
    u8* ring = s->mBufStart;
    if (file && f % 32 != 0) ring = s->mBufStart + 32 - f % 32; // the next read lands 32-byte aligned
    const bool everythingReleased = s->mTail == s->mParse;
    if (everythingReleased) {
        if (ring + f > s->mBufEnd - 32) return false;
    } else if (s->mTail - ring < f + 1 + (file ? 32 : 0)) {
        return false;
    }
    std::memmove(ring, s->mParse, static_cast<size_t>(f));
    if (!everythingReleased) {
        SetChunkId(s->mParse, kStreamWrapMarker);
        SetChunkSize(s->mParse, 8, 0);
    }
    for (REQUESTSTRUCTtag* q = s->mOldest; q; q = q->mNewer)
        if (q->mState != kQueued && q->mStart == s->mParse) q->mStart = ring; // its data moved along
    s->mRingStart = ring;
    s->mParse = ring;
    s->mWrite = ring + f;
    if (everythingReleased) {
        s->mTail = ring;
        *space = static_cast<int>(s->mBufEnd - s->mWrite - 32);
    } else {
        *space = static_cast<int>(s->mTail - s->mWrite - 1);
    }
    return true;
}

// A chunk that cannot be read whole ends its request: it becomes the
// request's end chunk of 8 bytes, and the report names the source and offset.
void MarkDamaged(STREAMHEADERtag* s, const REQUESTSTRUCTtag* r, u8* c, u32 size, const char* fault) {
    char name[kStreamNameSize];
    SourceName(r, name, sizeof(name));
    const s64 at = s->mOffset - (s->mWrite - c);
    OSReport("%s @0x%llX: damaged stream, chunk size %u %s; the request ends here\n", name,
             static_cast<unsigned long long>(at), size, fault);
    SetChunkId(c, r->mEndId);
    SetChunkSize(c, 8, 0);
}

// Chunks complete after the parse position go to their taps. True when the
// request's end chunk was parsed; reading stops there.
bool Parse(STREAMHEADERtag* s, REQUESTSTRUCTtag* r) {
    while (s->mWrite - s->mParse >= 8) {
        u8* c = s->mParse;
        u32 id = ChunkId(c);
        u32 size = GetU32(c + 4);
        if (size >= kStreamMaxChunkSize) MarkDamaged(s, r, c, size, "is 2^24 or more");
        else if (size < 8) MarkDamaged(s, r, c, size, "is below its 8-byte header");
        else if (size > static_cast<u32>(RingSize(s) - 32)) MarkDamaged(s, r, c, size, "is larger than the ring buffer");
        id = ChunkId(c);
        size = ChunkSize(c);
        if (size > static_cast<u32>(s->mWrite - c)) return false; // not complete yet
        const bool isEnd = id == r->mEndId;
        if (isEnd) {
            // The next request's data starts on a 32-byte boundary.
            const uintptr_t end = (reinterpret_cast<uintptr_t>(c) + size + 31) & ~uintptr_t(31);
            size = static_cast<u32>(end - reinterpret_cast<uintptr_t>(c));
            SetChunkSize(c, size, 0);
        }
        // The reader's own marks mean something to the ring walks: data
        // carrying them is dropped.
        const int tap = (id == kStreamWrapMarker || id == kStreamReleasedChunk) ? 0 : Route(s, id);
        if (tap <= 0 || tap > s->mNumTaps) {
            SetChunkId(c, kStreamReleasedChunk);
            s->mParse += size;
        } else {
            TAPSTRUCTtag& t = s->mTaps[tap - 1];
            SetChunkSize(c, size, tap);
            if (!t.mFirst) t.mFirst = reinterpret_cast<STREAMCHUNKHDR*>(c);
            t.mWaiting += static_cast<int>(size);
            s->mParse += size;
            IncBufferUsage(s, static_cast<int>(size));
        }
        if (isEnd) {
            s->mWrite = s->mParse; // what was read past the end chunk is not this request's
            return true;
        }
    }
    return false;
}

enum Next { kStop, kContinue };

// bytes arrived at the write position; sourceEnd: the source has no more.
Next ReadCallback(STREAMHEADERtag* s, s64 bytes, bool sourceEnd) {
    REQUESTSTRUCTtag* r = s->mCurrent;
    if (!r || r->mState != kReading) { // cancelled: what arrived is dropped
        StartNextRequest(s, s->mUrgentPriority);
        return kStop;
    }
    s->mOffset += bytes;
    s->mWrite += bytes;
    const bool end = Parse(s, r);
    if (!end && !sourceEnd) return kContinue;
    if (!end && s->mWrite - s->mParse > 0) {
        char name[kStreamNameSize];
        SourceName(r, name, sizeof(name));
        OSReport("%s @0x%llX: stream source ends inside a chunk (%lld bytes of it)\n", name,
                 static_cast<unsigned long long>(s->mOffset - (s->mWrite - s->mParse)),
                 static_cast<long long>(s->mWrite - s->mParse));
    } else if (!end) {
        // A file cut at a chunk's edge (or empty): nothing of a chunk is left
        // over, but the request never met the end chunk its data closes with.
        char name[kStreamNameSize];
        SourceName(r, name, sizeof(name));
        OSReport("%s @0x%llX: stream source ends before its end chunk\n", name,
                 static_cast<unsigned long long>(s->mOffset));
    }
    r->mState = kRead;
    StartNextRequest(s, s->mUrgentPriority);
    return kStop;
}

void ReadDone(int op, int, void* user) {
    STREAMHEADERtag* s = static_cast<STREAMHEADERtag*>(user);
    const s64 n = FILESYS_completeop64(op);
    s->mMutex.Lock();
    s->mOp.store(0);
    if (ReadCallback(s, n, n < s->mReadSize) == kContinue) RestartStream(s, s->mUrgentPriority - 1);
    s->mMutex.Unlock();
}

void OpenDone(int op, int, void* user) {
    STREAMHEADERtag* s = static_cast<STREAMHEADERtag*>(user);
    FILESYSHANDLE* h = reinterpret_cast<FILESYSHANDLE*>(static_cast<uintptr_t>(FILESYS_completeop64(op)));
    s->mMutex.Lock();
    s->mOp.store(0);
    REQUESTSTRUCTtag* r = s->mCurrent;
    if (!h) {
        OSReport("%s: stream file not found\n", s->mOpenName);
        s->mOpenName[0] = '\0';
        if (r) FreeRequest(s, r);
        StartNextRequest(s, s->mUrgentPriority);
    } else {
        s->mFile = h;
        if (!r || r->mState != kReading) {
            StartNextRequest(s, s->mUrgentPriority);
        } else {
            s->mOffset = r->mStartOrSize;
            RestartStream(s, RunningPriority(s));
        }
    }
    s->mMutex.Unlock();
}

// Nothing in the ring is held and the chunk at the parse position has come
// in part: no release will ever make more room, so waiting would be for ever.
bool NothingToWaitFor(const STREAMHEADERtag* s) {
    return s->mTail == s->mParse && s->mCurrent && s->mCurrent->mState == kReading && s->mWrite - s->mParse >= 8;
}

} // namespace

void FreeRequest(STREAMHEADERtag* s, REQUESTSTRUCTtag* r) {
    if (r->mOlder) r->mOlder->mNewer = r->mNewer;
    else s->mOldest = r->mNewer;
    if (r->mNewer) r->mNewer->mOlder = r->mOlder;
    else s->mNewest = r->mOlder;
    if (s->mCurrent == r) s->mCurrent = nullptr;
    r->mId = 0;
    r->mState = kFree;
    r->mOlder = nullptr;
    r->mNewer = s->mFreeRequests;
    s->mFreeRequests = r;
}

void DecBufferUsage(STREAMHEADERtag* s, int bytes) {
    const int before = s->mUsage;
    s->mUsage -= bytes;
    if (before >= s->mGreedyLevel && s->mUsage < s->mGreedyLevel) {
        s->mGreedy = 1;
        if (int op = s->mOp.load()) FILESYS_priorityop(op, s->mUrgentPriority);
    }
}

u8* FindNextOfTap(STREAMHEADERtag* s, u8* c, int tap) {
    u8* p = c + ChunkSize(c);
    int steps = RingSize(s) / 8 + 2;
    while (p != s->mParse && --steps >= 0) {
        const u32 id = ChunkId(p);
        if (id == kStreamWrapMarker) {
            p = s->mRingStart;
            continue;
        }
        if (id != kStreamReleasedChunk && ChunkTap(p) == tap) return p;
        p += ChunkSize(p);
    }
    return nullptr;
}

void RemoveFromTap(STREAMHEADERtag* s, u8* c) {
    const int tap = ChunkTap(c);
    if (tap < 1 || tap > s->mNumTaps) return;
    TAPSTRUCTtag& t = s->mTaps[tap - 1];
    const u32 size = ChunkSize(c);
    if (reinterpret_cast<u8*>(t.mFirst) == c) t.mFirst = reinterpret_cast<STREAMCHUNKHDR*>(FindNextOfTap(s, c, tap));
    t.mWaiting -= static_cast<int>(size);
    SetChunkSize(c, size, 0);
}

void StartNextRequest(STREAMHEADERtag* s, int priority) {
    REQUESTSTRUCTtag* r = s->mOldest;
    while (r && r->mState != kQueued) r = r->mNewer;
    if (!r) {
        s->mState = STREAM_IDLE;
        return;
    }
    s->mCurrent = r;
    r->mState = kReading;
    r->mStart = s->mParse;
    s->mWrite = s->mParse; // bytes after the last complete chunk were not this request's
    s->mState = STREAM_READING;
    if (r->mKind == kMemorySource) {
        s->mOffset = 0;
        RestartStream(s, priority);
        return;
    }
    if (s->mFile && bStrICmp(s->mOpenName, r->mName) == 0) {
        s->mOffset = r->mStartOrSize;
        RestartStream(s, priority);
        return;
    }
    if (s->mFile) {
        int close = FILESYS_close(s->mFile, kClosePriority, nullptr);
        if (close) FILESYS_callbackop(close, IgnoreResult);
        s->mFile = nullptr;
    }
    bSafeStrCpy(s->mOpenName, r->mName, kStreamNameSize);
    int op = FILESYS_open(r->mName, kFileModeRead, priority, s);
    if (op == 0) { // no operation record: as if the file were missing
        s->mOpenName[0] = '\0';
        FreeRequest(s, r);
        StartNextRequest(s, priority);
        return;
    }
    s->mOp.store(op);
    FILESYS_callbackop(op, OpenDone);
}

// Reads go one read unit at a time while there is room for one. With less,
// the stream waits for consumers to release chunks; when none holds any, the
// chunk being assembled gets a shorter read if what it lacks fits, and is
// reported as damaged if it cannot fit at all.
void RestartStream(STREAMHEADERtag* s, int priority) {
    for (;;) {
        REQUESTSTRUCTtag* r = s->mCurrent;
        if (!r || r->mState != kReading) {
            StartNextRequest(s, priority);
            return;
        }
        AdvanceTail(s);
        int space;
        if (s->mTail > s->mWrite) {
            space = static_cast<int>(s->mTail - s->mWrite - 33);
        } else {
            space = static_cast<int>(s->mBufEnd - s->mWrite - 32);
            if (space < s->mReadUnit && !Wrap(s, &space)) space = -1;
        }
        int piece = s->mReadUnit;
        if (space < s->mReadUnit) {
            if (!NothingToWaitFor(s)) {
                s->mState = STREAM_WAITING;
                return;
            }
            const s64 lacking = static_cast<s64>(ChunkSize(s->mParse)) - (s->mWrite - s->mParse);
            if (space <= 0 || lacking > space) {
                MarkDamaged(s, r, s->mParse, ChunkSize(s->mParse), "does not fit in the ring buffer");
                ReadCallback(s, 0, true);
                return;
            }
            piece = space;
        }
        s->mState = STREAM_READING;
        if (r->mKind == kMemorySource) {
            s64 n = r->mStartOrSize - s->mOffset;
            if (n > space) n = space;
            std::memcpy(s->mWrite, r->mMemory + s->mOffset, static_cast<size_t>(n));
            if (ReadCallback(s, n, s->mOffset + n >= r->mStartOrSize) == kStop) return;
            priority = s->mUrgentPriority - 1;
            continue;
        }
        s->mReadSize = piece;
        int op = FILESYS_readlarge(s->mFile, s->mOffset, s->mWrite, piece, priority, s);
        if (op == 0) { // no operation record free: try again when space is released
            s->mState = STREAM_WAITING;
            return;
        }
        s->mOp.store(op);
        FILESYS_callbackop(op, ReadDone);
        return;
    }
}

} // namespace StreamInternal
