// Sound streams: long audio read chunk by chunk from files or memory through
// the foundation's chunk reader and played on a packet player, followed
// through a list of requests (one per queued source). Fed by the library's
// server on the main thread; played frames come back from the driver thread.
#pragma once
#include "foundation/syslib/stream.h"
#include "platform/os_types.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/system/snd_util.h"
#include "sndlib/voice/snd_voice.h"

constexpr int kSndMaxStreams = 32;
constexpr int kStreamSlots = 6; // speaker slots: front, -45, +45, -135, +135, low frequency
constexpr float kStreamDefaultAzimuth = -1000000.0f;
constexpr int kStreamRequestNameSize = 48; // of a file request, for fault reports

namespace Snd {
struct StreamSourceChannelState;
// A slot's fader on the variable timer.
struct StreamFader : VariableTimerClient {
    StreamSourceChannelState* mSlot = nullptr;
};
struct StreamSourceChannelState {
    float mAzimuth;   // degrees; kStreamDefaultAzimuth: the default
    u8 mAzimuthSet;   // the angle is relative to the channel's spacing
    u8 mSlot;
    float mLevel;     // 0..1
    StreamFader mFader;
    float mFadeTarget, mFadeStep;
    int mStream;      // the owning stream's handle
};
} // namespace Snd

struct SNDSTREAMREQUEST {
    SNDLINKNODE mLink;
    int mReaderRequest;
    int mId;
    int mDataRate;      // bytes per second of the section's format
    u32 mPlayed;        // samples
    u32 mSection;       // samples in the current section (from its header)
    u32 mSubmitted;     // samples submitted and not yet played
    s16 mHold;          // ms; negative holds until changed; 0 none
    u8 mSubmittedOnce;
    u8 mStarted;        // a header of this request was parsed
    u8 mEnded;          // its source's end chunk was seen
    u32 mSourceOffset;  // the file offset of the next chunk, for fault reports
    char mName[kStreamRequestNameSize]; // the file, or "memory"
};

struct SNDSTREAMCHANNEL {
    STREAMHANDLE mReader;
    int mVoice;         // the packet player's voice group, -1 while not playing
    int mPlayer;
    int mCounter;       // requests queued so far (request id = counter << 8 | index)
    u8 mState;          // 0 stopped, 1 playing, 2 format change pending
    u8 mIsTap;          // the reader is the caller's
    u8 mDefaultAzimuth;
    int mIndex;
    SNDSAMPLEFORMAT mFormat, mPendingFormat;
    SNDSAMPLEATTR mAttr, mPendingAttr;
    bool mChangeFlagged;
    SNDPLAYOPTS mOpts;
    float* mSends;      // gMaxFxBuses levels 0..1, in the stream's block
    SNDLINKLIST mActive, mFree;
    SNDSTREAMREQUEST* mCurrent;
    Snd::StreamSourceChannelState mSlots[kStreamSlots];
};

struct SNDSTREAMSTATUS {
    int mRequests;
    int mFirstRequest; // id, -1 with none
    int mQueuedMs;     // audio queued in the packet player, or buffered bytes at the data rate
};
struct SNDSTREAMREQSTATUS {
    int mState;        // 3 unknown or finished, 0 queued, 1 started behind the playing one, 2 playing
    int mPlayedMs;
    int mToPlayMs;     // of its section
    int mSubmittedMs;  // submitted to the packet player and not yet played
};

extern SNDSTREAMCHANNEL* sndss[kSndMaxStreams];

// Memory for a stream besides its reader's ring buffer (which takes the rest
// of the block; at least 6,144 bytes). The tap form has no reader of its own.
int SNDSTRM_overhead(int maxrequests, int packets);
int SNDSTRM_overheadtap(int maxrequests, int packets);
// The stream handle; -9 with no free slot or a refused reader, or the packet player's error.
int SNDSTRM_create(SNDPLAYOPTS* opts, int maxrequests, int memsize, void* mem, int packets);
// Over a reader the caller owns (a pointer: it does not fit the console's int on this host).
int SNDSTRM_createtap(SNDPLAYOPTS* opts, int maxrequests, int memsize, void* mem, int packets, STREAMHANDLE reader);
int SNDSTRM_destroy(int stream);
// Request ids; -8 bad stream, -13 no free request, -1 refused by the reader.
int SNDSTRM_queuefile(int stream, int hold, const char* file, int offset);
int SNDSTRM_queuemem(int stream, int hold, void* data, int offset);
int SNDSTRM_queuerequestid(int stream, int hold, int readerrequest);
int SNDSTRM_purge(int stream);
int SNDSTRM_status(int stream, SNDSTREAMSTATUS* out);
int SNDSTRM_requeststatus(int requestid, SNDSTREAMREQSTATUS* out);
int SNDSTRM_modifyhold(int requestid, int hold);
int SNDSTRM_setvol(int stream, int slot, float level);
// time in ms (below 1: at once), vol 0..127.
int SNDSTRM_autovol(int stream, int time, int vol);
int SNDSTRM_setazimuth(int stream, int slot, float degrees);
int SNDSTRM_fxlevel(int stream, int bus, int level);
int SNDSTRM_drylevel(int stream, int level);
int SNDSTRM_lowpass(int stream, int cutoff);
int SNDSTRM_pitchmult(int stream, int mult); // limited to 0x4000
int SNDSTRM_timemult(int stream, int mult);  // 2048..8192
int SNDSTRM_getprogvol(int stream);
int SNDSTRM_setgreedylevel(int stream, int bytes);

// The server client (main thread, inside the critical section).
void SNDSTRMI_service();
// Bytes per second of a format; 0 for codecs without a rate.
int SNDSTRMI_datarate(const SNDSAMPLEFORMAT& format);

// A data chunk's channel pointers, checked against the chunk's size: the
// sample count, or -1 with `fault` naming what is wrong (the offset it
// concerns in *faultAt, from the chunk's start).
struct SNDSTREAMDATA {
    u32 mSamples;
    const u8* mChannel[6];
};
int SNDSTRMI_parsedata(const u8* chunk, u32 size, const SNDSAMPLEFORMAT& format, SNDSTREAMDATA* out,
                       const char** fault, u32* faultAt);
// Walks a whole stream file as the service would (headers decoded, data
// chunks checked): true when every chunk is sound; else `text` (of `size`
// bytes) says "name @0xOFF: fault". For tools and the fuzz target.
bool SNDSTRMI_checkfile(const u8* data, u32 size, const char* name, char* text, int textSize);
