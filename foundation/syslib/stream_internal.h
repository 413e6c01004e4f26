// Inside foundation/syslib only: the stream's records (all inside the
// caller's block) and the reading engine shared by the stream's files.
#pragma once
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/stream.h"

#include <atomic>

namespace StreamInternal {

enum RequestState : int { kFree = 0, kQueued = 1, kReading = 2, kRead = 3, kCancelled = 4 };
enum RequestKind : int { kFileSource = 0, kMemorySource = 1 };

struct REQUESTSTRUCTtag {
    u32 mId;                    // 0 while free
    int mState;
    REQUESTSTRUCTtag* mOlder;
    REQUESTSTRUCTtag* mNewer;   // also the free list
    int mKind;
    char mName[kStreamNameSize];
    const u8* mMemory;
    s64 mStartOrSize;           // file start offset, or memory size
    u32 mEndId;
    u8* mStart;                 // where its data starts in the ring, once started
};

struct FILTER {
    u32 mMask;
    u32 mValue;
    int mTap; // 1..taps, or negative: dropped
};

} // namespace StreamInternal

struct STREAMHEADERtag;

struct TAPSTRUCTtag {
    STREAMHEADERtag* mStream;
    int mNumber;                // 1-based
    int mWaiting;               // bytes of the chunks waiting
    STREAMCHUNKHDR* mFirst;     // the first waiting chunk, null when none
};

// Ring positions: the tail (oldest byte still in use) <= the parse position
// (end of the complete chunks) <= the write position (end of the bytes read),
// in ring order. Bytes before the parse position belong to consumers until
// released, bytes after it to the reader. The whole reader runs under mMutex
// (recursive): a file-system callback, or a consumer that resumes reading.
struct STREAMHEADERtag {
    u32 mMagic;
    ToviSystem::Mutex mMutex;
    StreamInternal::REQUESTSTRUCTtag* mRequests;
    int mNumRequests;
    StreamInternal::FILTER* mFilters;
    int mNumFilters;
    TAPSTRUCTtag* mTaps;
    int mNumTaps;
    u8* mBufStart;              // 32-byte aligned
    u8* mRingStart;             // mBufStart, or up to 31 bytes on so that file data lands aligned
    u8* mBufEnd;                // the block's end, rounded down to 32 bytes
    int mState;
    int mNormalPriority;
    int mUrgentPriority;
    int mGreedyLevel;           // bytes
    int mGreedy;                // usage below the level: reads go urgent
    int mUsage;                 // bytes of parsed chunks not yet released
    u8* mTail;
    u8* mParse;
    u8* mWrite;
    StreamInternal::REQUESTSTRUCTtag* mOldest;
    StreamInternal::REQUESTSTRUCTtag* mCurrent; // the one being read (or last read)
    StreamInternal::REQUESTSTRUCTtag* mNewest;
    StreamInternal::REQUESTSTRUCTtag* mFreeRequests;
    char mOpenName[kStreamNameSize];
    FILESYSHANDLE* mFile;
    s64 mOffset;                // file offset of the next read, or bytes taken from memory
    std::atomic<int> mOp;       // in flight, 0 when none
    int mReadSize;
    int mReadUnit;
    u32 mCounter;               // of request ids
};

namespace StreamInternal {

inline u32 GetU32(const u8* p) { return Uq::Endian::little_get(p, 4); }
inline void PutU32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}

// Closing a source file is queued at this priority, from the interface and the reading engine alike.
constexpr int kClosePriority = 100;
inline u32 ChunkId(const u8* c) { return GetU32(c); }
inline u32 ChunkSize(const u8* c) { return GetU32(c + 4) & 0x00FFFFFFu; }
inline int ChunkTap(const u8* c) { return static_cast<int>(GetU32(c + 4) >> 24); }
inline void SetChunkId(u8* c, u32 id) { PutU32(c, id); }
inline void SetChunkSize(u8* c, u32 size, int tap) { PutU32(c + 4, (size & 0x00FFFFFFu) | (static_cast<u32>(tap) << 24)); }

inline int RingSize(const STREAMHEADERtag* s) { return static_cast<int>(s->mBufEnd - s->mBufStart); }
inline int RunningPriority(const STREAMHEADERtag* s) { return s->mGreedy ? s->mUrgentPriority : s->mNormalPriority; }

STREAMHEADERtag* StreamOf(STREAMHANDLE h); // null for a handle that names no stream

// The engine; the stream mutex is held by the caller.
void RestartStream(STREAMHEADERtag* s, int priority);
void StartNextRequest(STREAMHEADERtag* s, int priority);
void FreeRequest(STREAMHEADERtag* s, REQUESTSTRUCTtag* r);
// Moves the tail over released chunks, freeing the requests whose data it passes.
void AdvanceTail(STREAMHEADERtag* s);
void DecBufferUsage(STREAMHEADERtag* s, int bytes);
// The next chunk of the tap after c (following wrap markers), null when none before the parse position.
u8* FindNextOfTap(STREAMHEADERtag* s, u8* c, int tap);
// Takes a chunk out of its tap (the tap's first chunk moves on when it was it).
void RemoveFromTap(STREAMHEADERtag* s, u8* c);

// Calls fn(chunk, owner) for every chunk from the tail to the parse position
// (wrap markers are followed, not passed to fn); owner is the request the
// chunk was read for.
template <class Fn>
void WalkLiveChunks(STREAMHEADERtag* s, Fn fn) {
    REQUESTSTRUCTtag* owner = s->mOldest;
    u8* p = s->mTail;
    int steps = RingSize(s) / 8 + 2; // every chunk is at least 8 bytes
    for (;;) {
        while (owner && owner->mNewer && owner->mNewer->mState != kQueued && owner->mNewer->mStart == p)
            owner = owner->mNewer;
        if (p == s->mParse || --steps < 0) return;
        if (ChunkId(p) == kStreamWrapMarker) {
            p = s->mRingStart;
            continue;
        }
        u8* next = p + ChunkSize(p);
        fn(p, owner);
        p = next;
    }
}

} // namespace StreamInternal
