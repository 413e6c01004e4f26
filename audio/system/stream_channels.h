// The stream manager and its stream channels: the (at most three) streams game
// audio plays from disc, speech, music and cut-scene sound, each with its own
// buffer in the audio pool, made per region and handed out by type. Every
// channel operation is one call of the sound library's stream player.
#pragma once
#include "audio/system/audio_memory.h"
#include "platform/os_types.h"

struct SNDSTREAMSTATUS;
struct SNDSTREAMREQSTATUS;

// The index of a channel.
enum eSTRMTYPE : int { eSTRM_SPEECH = 0, eSTRM_MUSIC = 1, eSTRM_NISSFX = 2, eSTRM_NONE = 3, eSTRM_COUNT = 4 };

// The stream set-up a region asks for: 3 is split screen (no speech channel).
enum eGAMEMODE : int { eGAMEMODE_INGAME = 0, eGAMEMODE_FRONTEND = 2, eGAMEMODE_SPLITSCREEN = 3 };

// Tuning: extra 32 KB blocks for the music and the cut-scene buffers (0 at start-up).
extern int INCREASE_MUSICSTREAM_BLOCKS;
extern int INCREASE_NISSFXSTRM_BLOCKS;

// One stream of the sound library, its buffer and its volume.
class SndStrmWrapper {
public:
    static constexpr int kErrEngine = -3;    // the library refused a purge or a ramp
    static constexpr int kErrBadRampTime = -5;
    static constexpr int kRampMs = 250;       // SetVol's ramp
    static constexpr int kUnitPitch = 0x1000;

    SndStrmWrapper() = default;
    SndStrmWrapper(const SndStrmWrapper&) = delete;
    SndStrmWrapper& operator=(const SndStrmWrapper&) = delete;
    ~SndStrmWrapper();

    // The stream handle or a negative error; the buffer (library overhead +
    // `size`) comes from the audio pool and is freed again on failure.
    int Create(int requests, int second, int size);
    int CreateStream(int requests, int second, char* buffer, int size, void* options);

    bool IsPlaying();
    bool AlmostDone();
    int Stop();
    int PurgeStream() { return Stop(); }
    int AddToStream(const char* file, long position, int hold); // the request id
    int AddToStream(int flags, void* data, int unused, int blocks); // blocks of 128 bytes
    int ModifyHold(int request, int hold);
    void SetVol(int volume, bool ramp); // volume 0..127; a ramp goes to it as a percentage over 250 ms
    int RampVol(int percent, int milliseconds);
    int SetAz(int azimuth); // 65536ths of a turn
    int SetLowPass(int value);
    int GetStatus(SNDSTREAMSTATUS* out);
    int GetRequestStatus(int request, SNDSTREAMREQSTATUS* out);
    int GetTimeBuffered(); // ms; 0 on an error
    int Pause();  // stops the pitch
    int Resume(); // back to unit pitch
    void DestroyStream();

    int GetHandle() const { return mHandle; }
    int GetVolume() const { return mVolume; }
    // Calls made, for tests and the trace: Stop (a purge included), Pause, Resume.
    int GetStops() const { return mStops; }
    int GetPauses() const { return mPauses; }
    int GetResumes() const { return mResumes; }
    const void* GetBuffer() const { return mBuffer; }
    int GetBufferSize() const { return mBufferSize; }

    // The decisions of IsPlaying and AlmostDone on the library's answers:
    // the queued requests, the current request (negative: none), its state
    // (3 finished) and the amount it has left.
    static bool IsPlayingFrom(int requests, int currentRequest, int currentState);
    static bool AlmostDoneFrom(int requests, int currentState, int remaining);

private:
    [[maybe_unused]] u32 mReserved0 = 0;
    char* mStreamArea = nullptr; // buffer + the library's overhead
    [[maybe_unused]] u32 mReserved1 = 0;
    char* mBuffer = nullptr;     // owned, from the audio pool
    int mBufferSize = 0;         // overhead + the requested size
    int mHandle = -1;            // -1: no stream
    int mVolume = 0;
    int mStops = 0, mPauses = 0, mResumes = 0;
};

class UqXS_StreamManager;

// A stream with its request bookkeeping, registered with its manager by type.
class UqXS_StreamChannel : public SndStrmWrapper {
public:
    static constexpr int kMaxRequests = 16;
    static constexpr int kNameSize = 64;

    // Channels come from the main heap.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    UqXS_StreamChannel() = default;
    virtual ~UqXS_StreamChannel();
    virtual int InitChannel(int, int, char*, int, eSTRMTYPE) { return 0; }
    virtual void ProcessTrackStreamerOn() { mTrackStreamer = 1; }
    virtual void ProcessTrackStreamerOff() { mTrackStreamer = 0; }
    virtual void SetQueueReqInitiated(bool) {}

    void InitParams(UqXS_StreamManager* manager);
    // Create's result; on success the channel registers with its manager.
    int InitChannel(int requests, int second, int size, eSTRMTYPE type);
    int AddToStrmReq(const char* file, long position, int hold);

    eSTRMTYPE GetType() const { return mType; }
    int GetState() const { return mState; }
    const char* GetLastFile() const { return mFileName; }
    long GetLastPosition() const { return mPosition; }
    bool IsTrackStreamerOn() const { return mTrackStreamer != 0; }

private:
    UqXS_StreamManager* mManager = nullptr;
    eSTRMTYPE mType = eSTRMTYPE(-1);
    int mState = -1;
    [[maybe_unused]] u32 mReserved[2] = {};
    int mRequestIds[kMaxRequests];
    u32 mRequestWords[kMaxRequests] = {};
    char mName[kNameSize] = {};
    [[maybe_unused]] char* mNamePtr = mName;
    char mFileName[kNameSize] = {};
    [[maybe_unused]] char* mFileNamePtr = mFileName;
    long mPosition = 0;
    u32 mRequestWord = 0;
    u8 mReserved2 = 0;
    u8 mTrackStreamer = 0;
};

class UqXS_StreamManager : public AudioMemBase {
public:
    // The buffer bytes and the first sizing argument of each type's channel.
    static int BufferBytes(eSTRMTYPE type);
    static int RequestsOf(eSTRMTYPE type);
    static constexpr int kSecondSizing = 32;

    ~UqXS_StreamManager() override;

    // Channels 1 and 2 for split screen (3), else 0, 1 and 2; makes this the
    // current manager.
    void InitializeStreams(eGAMEMODE mode);
    UqXS_StreamChannel* GetStreamChannel(int type) const; // null: 4 or more, or absent
    void AddStreamChannel(UqXS_StreamChannel* channel, eSTRMTYPE type); // an occupied slot is kept
    void RemoveStreamChannel(eSTRMTYPE) {}

private:
    [[maybe_unused]] u32 mReserved[4] = {};
    [[maybe_unused]] u8 mReservedBytes[2] = {};
    UqXS_StreamChannel* mChannels[eSTRM_COUNT] = {}; // owned (every created channel, registered or not)
    UqXS_StreamChannel* mCreated[eSTRM_COUNT] = {};
};

// The manager whose streams were set up last; null when none.
extern UqXS_StreamManager* gpUqXS_StrmMgr;
