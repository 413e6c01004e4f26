// The packet player: a ring of caller-owned packets (frames plus one data
// pointer per channel) that a voice group pulls per channel on the driver
// thread; released packets and played frames are told back through queued
// callbacks delivered after each audio frame.
#pragma once
#include "platform/os_types.h"

constexpr int kPktMaxChannels = 6;
constexpr int kPktMaxPlayers = 32;
constexpr int kPktCallbackQueue = 96;

// As submitted: the first word is not read. The third bounds what a decoder
// may read of the packet: the bytes from channel 0's data to the end of the
// memory that holds the packet (0: no bound given), since a variable-rate
// codec cannot tell from the frame count where its data ends.
struct SNDPACKET {
    u32 mReserved0;
    u32 mFramesFlag; // (frames << 1) | continuation
    u32 mBytes;
    const void* mData[kPktMaxChannels];
};

typedef void (*SNDPKTRELEASE)(const void* firstChannelData, void* user);
typedef void (*SNDPKTFRAMES)(int player, int frames, void* user);

struct SNDPKTSLOT {
    u32 mId;
    u32 mFramesFlag;
    const void* mData[kPktMaxChannels];
    u32 mBytes; // the packet's bound, as submitted
};

struct SNDPKTPLAYER {
    s32 mVoice; // voice handle, -1 while not started
    u32 mSubmitted, mReleased, mConsumed;
    u32 mChanConsumed[kPktMaxChannels];
    s16 mRead[kPktMaxChannels];
    s16 mQueued[kPktMaxChannels];
    s16 mCapacity;
    u8 mReportChannel;
    s16 mReleasePos, mWritePos;
    u32 mFramesSubmitted, mFramesOutstanding, mFramesConsumed;
    void* mMem;
    SNDPKTRELEASE mRelease;
    SNDPKTFRAMES mFrames;
    void* mUser;
    u16 mSampleRate;
    u8 mChannels;
    u8 mCodec;
    void* mCodecState[kPktMaxChannels];
    int mLastBytes[kPktMaxChannels]; // bound of the packet each channel last got
    SNDPKTSLOT* mRing;
};

struct SNDPPCALLBACK {
    u16 mKind; // 0 frames played, 1 packet released
    u16 mPlayer;
    s32 mValue;
    const void* mData; // the released packet's first channel data
};
struct SNDPPS {
    int mCount;
    SNDPPCALLBACK mQueue[kPktCallbackQueue];
    SNDPKTPLAYER* mPlayers[kPktMaxPlayers];
};
extern SNDPPS sndpps;

// Memory for a player with a ring of `packets`, from our own record sizes.
int SNDPKTPLAY_overhead(int packets);
// The handle; -9 with no free slot, -6 when the block holds no ring of 2.
int SNDPKTPLAY_create(SNDPKTRELEASE release, SNDPKTFRAMES frames, void* user, void* mem, int memsize);
// Records the format without starting voices; tests and the mixer use it.
int SNDPKTPLAYI_setformat(int player, int channels, int rate, int codec);
struct SNDSAMPLEFORMAT;
struct SNDSAMPLEATTR;
struct SNDPLAYOPTS;
// The voice handle; -1 without a player, -9 with no voices in any render mode.
int SNDPKTPLAY_start(int player, const SNDSAMPLEFORMAT* format, const SNDSAMPLEATTR* attr, SNDPLAYOPTS* opts);
int SNDPKTPLAY_submit(int player, const SNDPACKET* packet);
int SNDPKTPLAY_submitspace(int player);
int SNDPKTPLAY_framesoutstanding(int player);
int SNDPKTPLAY_stop(int player);
int SNDPKTPLAY_destroy(int player);

// Null without a packet; (const void*)-1 for a packet without data for this channel.
const void* SNDPKTPLAYI_get(int player, int channel, int* frames, int* continued);
// Bytes a decoder may read from the channel's data of the packet the last get
// returned, or -1 when its packet gave no bound.
int SNDPKTPLAYI_lastbytes(int player, int channel);
void SNDPKTPLAYI_freeframes(int player, int channel, int frames);
void SNDPKTPLAYI_flushcallbackdata();
int SNDPKTPLAYI_voicetopackethandle(int voice);
int SNDPKTPLAYI_gethighchannel(int voice, int channels);
void SNDPKTPLAYI_resetfortests();
