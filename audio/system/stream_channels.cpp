// The stream channels over the sound library's stream player. Status reads and
// level, direction, pitch and filter changes are made inside the library's
// critical section, so they never race its service thread; purge, queueing
// from memory and hold changes take the library's own locks.
#include "audio/system/stream_channels.h"

#include "foundation/base/ticker.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "platform/os_time.h"
#include "sndlib/stream/snd_stream.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/snd_voice.h"

#include <cstring>

// Opens sound library streams and hands them out by type. InitializeStreams makes a channel,
// InitParams ties it to its manager, and InitChannel goes through Create and CreateStream to
// allocate the buffer and open the stream before the channel registers itself back with the
// manager. From then on mHandle names the stream in the library calls, and a negative value means
// there is none. On the way down the manager deletes its channels, and a stream has to be
// destroyed before the buffer under it is freed.
int INCREASE_MUSICSTREAM_BLOCKS = 0;
// Read by BufferBytes when a channel is made, so a change made later leaves the buffers of
// existing channels as they are.
int INCREASE_NISSFXSTRM_BLOCKS = 0;
UqXS_StreamManager* gpUqXS_StrmMgr = nullptr;

namespace {
// Every call between these two runs with the library's lock held.
struct Critical {
    Critical() { SNDSYS_entercritical(); }
    ~Critical() { SNDSYS_leavecritical(); }
    // A copy would leave the critical section a second time when it was destroyed.
    Critical(const Critical&) = delete;
    Critical& operator=(const Critical&) = delete;
};
constexpr int kStreamVolume = 100; // the first play option of every stream
constexpr int kDestroyWaitTicks = 20;
} // namespace

// ---- SndStrmWrapper ----------------------------------------------------------

SndStrmWrapper::~SndStrmWrapper() {
    // The stream goes first because the library works in mBuffer until the stream is destroyed.
    DestroyStream();
    // Freed whenever held: a channel destroys its stream before this runs.
    gAudioMemoryManager.FreeMemory(mBuffer);
    mBuffer = nullptr;
}

// One allocation holds the library's overhead followed by the stream data, so mStreamArea points
// just past the overhead. CreateStream takes the block over, and on failure it frees the block and
// clears mStreamArea again.
int SndStrmWrapper::Create(int requests, int second, int size) {
    SNDPLAYOPTS options;
    SNDplaysetdef(&options);
    options.mVolume = kStreamVolume;
    options.mWet = 0;
    const int overhead = SNDSTRM_overhead(second, requests);
    char* buffer = static_cast<char*>(gAudioMemoryManager.AllocateMemory(overhead + size, "AUD:Stream buffer", false));
    mStreamArea = buffer + overhead;
    return CreateStream(requests, second, buffer, overhead + size, &options);
}

// Takes ownership of buffer, which must come from gAudioMemoryManager because both the failure
// path and the destructor free it there. The first lock covers only the create call and is
// released before any freeing.
int SndStrmWrapper::CreateStream(int requests, int second, char* buffer, int size, void* options) {
    mBuffer = buffer;
    mBufferSize = size;
    int handle;
    {
        Critical lock;
        // The library's signature: (options, request records, memory size, memory, packets).
        handle = SNDSTRM_create(static_cast<SNDPLAYOPTS*>(options), second, size, buffer, requests);
    }
    if (handle < 0) {
        gAudioMemoryManager.FreeMemory(mBuffer);
        mBuffer = nullptr;
        mStreamArea = nullptr;
        mBufferSize = 0;
        return handle;
    }
    mHandle = handle;
    mVolume = 0;
    Critical lock;
    // The level is taken to 0 at once, matching mVolume, so a new stream stays silent until SetVol
    // or RampVol raises it.
    SNDSTRM_autovol(mHandle, 0, 0);
    return handle;
}

bool SndStrmWrapper::IsPlayingFrom(int requests, int currentRequest, int currentState) {
    if (currentRequest < 0) return false;
    // A finished request ends playback only when nothing is queued: state 3 with 1 request still
    // counts as playing, state 3 with 0 does not.
    return !(currentState == 3 && requests <= 0);
}

// The count decides first and the state matters only for a single request. With one request in
// state 2, 99 left gives true and 100 gives false.
bool SndStrmWrapper::AlmostDoneFrom(int requests, int currentState, int remaining) {
    if (requests <= 0) return true;
    if (requests >= 2) return false;
    if (currentState == 3) return true;
    if (currentState == 0 || currentState == 1) return false;
    return remaining < 100;
}

// The stream status and the request status are read under one lock, so the request cannot change
// between the two calls.
bool SndStrmWrapper::IsPlaying() {
    Critical lock;
    SNDSTREAMSTATUS status{};
    if (SNDSTRM_status(mHandle, &status) < 0 || status.mFirstRequest < 0) return false;
    SNDSTREAMREQSTATUS request{};
    SNDSTRM_requeststatus(status.mFirstRequest, &request);
    return IsPlayingFrom(status.mRequests, status.mFirstRequest, request.mState);
}

bool SndStrmWrapper::AlmostDone() {
    Critical lock;
    SNDSTREAMSTATUS status{};
    if (SNDSTRM_status(mHandle, &status) < 0) return true; // no stream: nothing left to wait for
    SNDSTREAMREQSTATUS request{3, 0, 0, 0};
    // With any other count AlmostDoneFrom answers before it looks at the state, so the request is
    // not asked for.
    if (status.mRequests == 1) SNDSTRM_requeststatus(status.mFirstRequest, &request);
    return AlmostDoneFrom(status.mRequests, request.mState, request.mToPlayMs);
}

int SndStrmWrapper::Stop() {
    ++mStops;
    return SNDSTRM_purge(mHandle) < 0 ? kErrEngine : 0;
}

int SndStrmWrapper::AddToStream(const char* file, long position, int hold) {
    Critical lock;
    return SNDSTRM_queuefile(mHandle, hold, file, int(position));
}

int SndStrmWrapper::AddToStream(int flags, void* data, int, int blocks) {
    return SNDSTRM_queuemem(mHandle, flags, data, blocks * 128);
}

int SndStrmWrapper::ModifyHold(int request, int hold) { return SNDSTRM_modifyhold(request, hold); }

// The two paths use different scales. A direct 64 sets the level to 64/127, while a ramp to 64
// means 64 percent, and mVolume keeps the number in the scale it was given.
void SndStrmWrapper::SetVol(int volume, bool ramp) {
    if (ramp) {
        RampVol(volume, kRampMs);
        return;
    }
    mVolume = volume;
    Critical lock;
    SNDSTRM_setvol(mHandle, -1, float(volume / 127.0));
}

int SndStrmWrapper::RampVol(int percent, int milliseconds) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // Checked before mVolume is stored, so a bad time leaves the volume and any running ramp
    // untouched.
    if (milliseconds < 0) return kErrBadRampTime;
    mVolume = percent;
    Critical lock;
    // Integer division rounds down: 64 percent gives 64 * 127 / 100 = 81.
    return SNDSTRM_autovol(mHandle, milliseconds, percent * 127 / 100) < 0 ? kErrEngine : 0;
}

int SndStrmWrapper::SetAz(int azimuth) {
    const float degrees = 360.0f * float(azimuth) / 65535.0f;
    Critical lock;
    return SNDSTRM_setazimuth(mHandle, -1, degrees);
}

int SndStrmWrapper::SetLowPass(int value) {
    Critical lock;
    return SNDSTRM_lowpass(mHandle, value);
}

int SndStrmWrapper::GetStatus(SNDSTREAMSTATUS* out) {
    Critical lock;
    return SNDSTRM_status(mHandle, out);
}

int SndStrmWrapper::GetRequestStatus(int request, SNDSTREAMREQSTATUS* out) {
    Critical lock;
    return SNDSTRM_requeststatus(request, out);
}

int SndStrmWrapper::GetTimeBuffered() {
    SNDSTREAMSTATUS status{};
    Critical lock;
    if (SNDSTRM_status(mHandle, &status) < 0) return 0;
    return status.mQueuedMs;
}

// A pitch of 0 halts the stream without purging it, so the queued requests are still there for
// Resume.
int SndStrmWrapper::Pause() {
    ++mPauses;
    Critical lock;
    return SNDSTRM_pitchmult(mHandle, 0);
}

int SndStrmWrapper::Resume() {
    ++mResumes;
    Critical lock;
    return SNDSTRM_pitchmult(mHandle, kUnitPitch);
}

// Can be called repeatedly: mHandle becomes -1 at the end, and a later call returns at once. The
// buffer is left alone, since the destructor frees it.
void SndStrmWrapper::DestroyStream() {
    if (mHandle < 0) return;
    Stop();
    // The library's service thread may still be finishing with the purged
    // requests. A virtual clock does not move while we wait, and there the
    // threads take turns, so the wait is only needed on the host's clock.
    const unsigned start = bGetTicker();
    while (!PlatformClockIsVirtual() && bGetTicker() - start < unsigned(kDestroyWaitTicks)) bSyncTaskRun();
    SNDSTRM_destroy(mHandle);
    mHandle = -1;
}

// ---- UqXS_StreamChannel --------------------------------------------------------

void* UqXS_StreamChannel::operator new(size_t size) { return bMallocNamed(int(size), "AUD:StreamChannel", __LINE__, 0); }

void UqXS_StreamChannel::operator delete(void* block) {
    if (block) bFree(block);
}

// The base destructor calls DestroyStream again and finds no handle left.
UqXS_StreamChannel::~UqXS_StreamChannel() { DestroyStream(); }

// Has to run before InitChannel, which registers through mManager and sets the type and state that
// this resets. It also gives mRequestIds its first values, as the class has no initialiser for
// them.
void UqXS_StreamChannel::InitParams(UqXS_StreamManager* manager) {
    mManager = manager;
    mType = eSTRMTYPE(-1);
    mState = -1;
    for (int& id : mRequestIds) id = -1;
    std::memset(mRequestWords, 0, sizeof mRequestWords);
    mName[0] = mFileName[0] = '\0';
    mReserved2 = mTrackStreamer = 0;
}

// On failure the channel is not registered, so GetStreamChannel does not return it, though the
// manager still owns it through mCreated.
int UqXS_StreamChannel::InitChannel(int requests, int second, int size, eSTRMTYPE type) {
    const int result = Create(requests, second, size);
    if (result < 0) {
        mType = eSTRMTYPE(-1);
        mState = -1;
        return result;
    }
    mType = type;
    mState = 0;
    if (mManager) mManager->AddStreamChannel(this, type);
    return result;
}

// The name and position are recorded before queueing, so they show the last request made even if
// the library refused it. Only the recorded name is cut, to 63 characters; the library gets the
// caller's string.
int UqXS_StreamChannel::AddToStrmReq(const char* file, long position, int hold) {
    mRequestWord = 0;
    // Kept whole when it fits; a longer name is cut, never overrun.
    std::strncpy(mFileName, file ? file : "", kNameSize - 1);
    mFileName[kNameSize - 1] = '\0';
    mPosition = position;
    return AddToStream(file, position, hold);
}

// ---- UqXS_StreamManager --------------------------------------------------------

int UqXS_StreamManager::BufferBytes(eSTRMTYPE type) {
    switch (type) {
    case eSTRM_SPEECH: return 65536;
    // Two extra blocks, for example, give 491520 + 65536 = 557056 bytes.
    case eSTRM_MUSIC: return 491520 + 32768 * INCREASE_MUSICSTREAM_BLOCKS;
    case eSTRM_NISSFX: return 262144 + 32768 * INCREASE_NISSFXSTRM_BLOCKS;
    default: return 0;
    }
}

int UqXS_StreamManager::RequestsOf(eSTRMTYPE type) { return type == eSTRM_SPEECH ? 16 : 8; }

UqXS_StreamManager::~UqXS_StreamManager() {
    // Deletion goes through mCreated because it also holds channels that never registered;
    // mChannels only points at the same objects.
    for (UqXS_StreamChannel*& c : mCreated) {
        delete c;
        c = nullptr;
    }
    for (UqXS_StreamChannel*& c : mChannels) c = nullptr;
    // Another manager may have become the current one since, and its pointer must survive.
    if (gpUqXS_StrmMgr == this) gpUqXS_StrmMgr = nullptr;
}

void UqXS_StreamManager::InitializeStreams(eGAMEMODE mode) {
    gpUqXS_StrmMgr = this;
    const eSTRMTYPE first = mode == eGAMEMODE_SPLITSCREEN ? eSTRM_MUSIC : eSTRM_SPEECH;
    for (int t = first; t <= eSTRM_NISSFX; ++t) {
        // A repeated call adds only what is absent: in-game after split screen makes just the
        // speech channel.
        if (mCreated[t]) continue;
        const eSTRMTYPE type = eSTRMTYPE(t);
        UqXS_StreamChannel* c = new UqXS_StreamChannel;
        mCreated[t] = c;
        c->InitParams(this);
        c->InitChannel(RequestsOf(type), kSecondSizing, BufferBytes(type), type);
    }
}

UqXS_StreamChannel* UqXS_StreamManager::GetStreamChannel(int type) const {
    if (type < 0 || type >= eSTRM_COUNT) return nullptr;
    return mChannels[type];
}

void UqXS_StreamManager::AddStreamChannel(UqXS_StreamChannel* channel, eSTRMTYPE type) {
    if (type < 0 || type >= eSTRM_COUNT || mChannels[type]) return;
    mChannels[type] = channel;
}
