// The movie stream player: one movie file read through one chunk stream
// whose filters split it into a video tap (chunks starting 'M') and a sound
// tap ("SC" chunks, played by a sound stream over that tap); a millisecond
// clock pulled towards the sound's play position says which frame is due.
#pragma once
#include "foundation/syslib/stream.h"
#include "movie/rcmp.h"
#include "platform/os_types.h"

namespace RCMP {

constexpr u32 kNormalSpeed = 4096; // 1/4,096 units
constexpr u32 kMaxSpeed = 16384;
constexpr int kDriftLimit = 264;   // about a steady 33 ms difference
constexpr int kStreamBufferSize = 655360;
constexpr int kSoundPackets = 30;

// A millisecond clock over the time base whose rate follows the movie's speed.
struct AV_MS_TIMER {
    OSTime mLast = 0;
    u64 mTicks = 0;
    u32 mSpeed = kNormalSpeed;

    void Start();
    void Update();
    void SetSpeed(u32 speed); // time already passed keeps its old rate
    s32 Milliseconds();       // updates first
};

// The clock's pull towards the sound: movie time t = now - clock start; each
// new sound position a adds (a - t) to a drift that decays by 1/8 per update;
// past the limit the clock start moves by drift/8 and the drift clears.
struct AV_SYNC {
    s32 mClockStart = 0;
    s32 mLastSoundPosition = 0;
    s32 mDrift = 0;
    // The movie time at `now`; soundValid false: the clock alone.
    s32 Update(s32 now, bool soundValid, s32 soundPosition);
};

// The movie's sound: a sound stream over the file stream's sound tap.
struct AUDIO_PLAYER {
    float mSpeed = 1.0f;
    void* mTapBuffer = nullptr;
    int mTapStream = -1;
    int mRequest = -1;

    bool Create(STREAMHANDLE soundTap, int fileRequest);
    void Destroy();
    void Release();                // lets the held sound start
    void SetRired(u32 speed);      // 1/4,096 units; 0 pauses
    void SetVol(unsigned volume);  // 0..127
    bool IsFinished();
    bool Position(s32& ms);        // played milliseconds of the request; false when unknown
};

class AV_PLAYER {
public:
    // The file stream and its filters are set up and the file queued; the
    // player stays empty (IsValid false) when the hooks are missing or the
    // stream cannot be made.
    AV_PLAYER(const char* fileName, int streamBufferSize, bool wholeFile, bool noSound);
    // A movie already in memory (tools and the fuzz target); the name is for reports.
    AV_PLAYER(const char* name, const void* data, int size, int streamBufferSize, bool noSound);
    ~AV_PLAYER();

    bool IsValid() const { return mStream != nullptr; }
    FRAME* GetFirstFrame(unsigned maxFramesOut, int decodeLeadMs);
    bool IsTimeForDecode();
    FRAME* GetFrame(float targetFrame);
    void ReleaseFrame(FRAME* f) { if (mDecoder) mDecoder->ReleaseFrame(f); }
    bool IsAudioFinished();
    void SetRired(unsigned speed);
    void Pause() { SetRired(0); }
    void UnPause() { SetRired(kNormalSpeed); }
    void SetVol(unsigned volume);
    s32 SyncedAudioTime();

    const char* FileName() const { return mFileName; }
    bool IsSoundValid() const { return mSoundValid; }
    float TargetFrame() const { return mTargetFrame; }
    u32 Speed() const { return mClock ? mClock->mSpeed : 0; }
    const AV_SYNC& Sync() const { return mSync; }
    bool IsDamaged() const { return mDamaged; }

private:
    static CHUNK* GetChunk(void* self);
    static void ReleaseChunk(void* self, CHUNK* c);
    static void ReportDamage(void* self, const CHUNK* c, u32 offset, const char* fault);
    CHUNK* NextChunk();
    bool MakeStream(int streamBufferSize);
    s64 LocateVideoChunk(u32 index); // file offset of the index-th video chunk (1-based), -1 unknown

    AUDIO_PLAYER* mAudio = nullptr;
    void* mStreamBuffer = nullptr;
    char mFileName[256] = {};
    int mSourceMode = 0;
    int mNoSound = 0;
    void* mLoadedFile = nullptr;
    const u8* mMemory = nullptr; // a movie given in memory
    int mMemorySize = 0;
    int mLoadedSize = 0;
    int mLoadRequest = 0;
    STREAMHANDLE mStream = nullptr;
    STREAMHANDLE mSoundTap = nullptr;
    int mVideoRequest = 0, mSoundRequest = 0;
    int mDecodeLead = 0;
    u32 mCurrentFrameNumber = 0;
    float mTargetFrame = 0.0f;
    AV_SYNC mSync;
    bool mSoundValid = false;
    AV_MS_TIMER* mClock = nullptr;
    AV_PLAYER* mSelf = this;
    DECODER* mDecoder = nullptr;
    FRAME* mCurrentFrame = nullptr;
    CHUNK mChunks[2];
    int mChunkSlot = 0;
    u32 mVideoChunks = 0; // handed out so far, for damage reports
    bool mDamaged = false;
};

} // namespace RCMP
