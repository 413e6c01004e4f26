// The software mixer: voices of the software-mixed device as filter chains
// pulled once per 96-frame slice on the driver thread, summed into float
// accumulators per output channel and per FX bus, then converted to 32-bit
// integers for the driver. Every call runs with the library lock held.
#pragma once
#include "platform/os_types.h"
#include "sndlib/mixer/sfilter.h"

constexpr int kMixSlice = 96;
constexpr int kMixRamp = 16;
constexpr int kMixMaxChannels = 6;

struct MIXINITPARAMS {
    u32 mRate;
    void (*mVoiceEnded)(int voice);
    u8 mVoices;   // at most 32
    u8 mChannels; // 2 or 4
    u8 mReserved;
};

// What an unpack initialiser is given. mPosition receives the stage's frame query.
typedef int (*MIXGETFRAME)(SFILTERHDR* state);
struct UNPACKINITPARAMS {
    const void* mData;
    const void* mLoop;
    int mChannels;
    int mFrames;
    int mLoopStart;
    int mLoopEnd; // -1 for none
    int mConvert; // 1 converts; 0 only advances
    int mVoice;
    u8 mReserved;
    u8 mVersion;
    MIXGETFRAME* mPosition;
};
typedef void (*MIXUNPACKINIT)(SFILTERHDR* state, UNPACKINITPARAMS* p);

struct SNDMIXVOICE {
    u8 mState; // 0 free, 1 prepared, 2 playing
    u8 mGainsChanged;
    float mDry[kMixMaxChannels];
    float mDryTarget[kMixMaxChannels];
    float* mWet;
    float* mWetTarget;
    float mLast;
    SFILTERHDR* mHead;
    MIXGETFRAME mGetFrame;
    SFILTERHDR* mUnpack;
    SFILTERHDR* mStretch;
    SFILTERHDR* mPitch;
    SFILTERHDR* mLowPass;
    SFILTERHDR* mHighPass;
};

// A user filter stage for MIX_filteradd.
struct SNDMIXFILTERDESC {
    void* mUser;
    int mSize;
    u16 mKey;
    void (*mInit)(SFILTERHDR* state, void* user, int argument);
    SFILTERPROC mProcess;
    SFILTERDESTROY mDestroy;
};

constexpr int kMixCodecSlots = 6;
constexpr int kMixVariants = 3;

struct SNDMIXCHANNEL {
    float* mAccum;       // 96 floats, 64-byte aligned
    float mResidual;     // de-click
    SFILTERHDR* mChain;  // the output chain (its converter)
    FT24_32STATE mConvert;
    SRCSTATE mSource;    // serves the accumulator to the converter
};

struct SNDMIX {
    u32 mRate;
    void (*mVoiceEnded)(int voice);
    u8 mVoices;
    u8 mChannels;
    u8 mReserved;
    u8 mKernel; // 0: linear resampler
    void (*mPostVoice)(int frames);
    int* mBusMode; // per FX bus: 0 off, 1 FX bus
    MIXUNPACKINIT mUnpackInit[kMixCodecSlots][kMixVariants];
    int mUnpackSize[kMixCodecSlots][kMixVariants];
    float* mScratch1;
    float* mScratch2;
    SNDMIXCHANNEL mChannel[kMixMaxChannels];
    float* mBusResidual;
    SNDMIXVOICE* mVoice;
    void (*mMixc)(int count, const float* src, float* dst, float gain);
    void (*mDecode16)(int count, const s16* src, float* dst);
    // The driver's answer to "which player and channel feed this mixer voice"
    // (-1: none); packet stages ask it on every pull.
    int (*mPacketSource)(int mixVoice, int* channel);
};
struct SNDFX {
    float** mWet; // one 96-float accumulator per bus in use
};
extern SNDMIX sndmix;
extern SNDFX sndfx;

int SNDSYS_linkmaincpumixer();
// 0, or -6 when the library heap cannot hold the mixer (nothing is left allocated).
int MIX_create(const MIXINITPARAMS* p);
void MIX_reset();
void MIX_destroy();
// 0; -9 for a codec without an unpack stage or a stage the heap cannot hold
// (the voice stays free), -1 for a bad voice.
// `stretch` (null for none) holds `stretchBytes` bytes of stretch data; the
// stage is built only when they hold its header.
int MIX_playinit(int voice, int codec, int kind, const void* data, const void* loop, const void* stretch,
                 int channels, int frames, int loopStart, int loopEnd, int version, int channel,
                 int stretchBytes = 0);
void MIX_play(int voice);
void MIX_stop(int voice);
void SNDMIX_setdrygain(int voice, int channel, float gain);
void SNDMIX_setwetgain(int voice, int bus, float gain);
int MIX_setpitch(int voice, u32 pitch); // 16.16, clamped to 0x40000; -9 when the stage cannot be made
void MIX_settimemult(int voice, int ratio); // 4.12; voices without a stretch stage ignore it
int MIX_setlowpass(int voice, float fraction);
int MIX_sethighpass(int voice, int cutoff);
int MIX_filteradd(int voice, int argument, const SNDMIXFILTERDESC* d);
int MIX_getframe(int voice);
void MIX_audioslice(s32** outputs, int frames);
float* MIX_getwetbuffer(int bus);

// The stage sizes of the unpack table, from our own records: callers ask, never assume.
int MIX_unpacksize(int codec, int kind, int loopEnd);

// Stage builders (also used directly by tests).
void SFILTER_unpackfinit(SFILTERHDR* s, UNPACKINITPARAMS* p);
void SFILTER_unpacklfinit(SFILTERHDR* s, UNPACKINITPARAMS* p);
void SFILTER_unpackpfinit(SFILTERHDR* s, UNPACKINITPARAMS* p);
void SFILTER_unpackxapfinit(SFILTERHDR* s, UNPACKINITPARAMS* p);
void SFILTER_unpackxafinit(SFILTERHDR* s, UNPACKINITPARAMS* p);
void SFILTER_unpackxalfinit(SFILTERHDR* s, UNPACKINITPARAMS* p);

// Time stretch. The per-channel stretch data: byte 1 half the segment length
// L, bytes 2..5 the source frames it covers (big-endian), then one mark per
// segment (the piece inserted or removed there is L / 2 + mark frames).
constexpr int kStretchMaxSegment = 510;
struct TIMESTRETCHSTATE {
    SFILTERHDR mHdr;
    const u8* mMarks;    // the next segment's mark
    const u8* mMarksEnd; // marks at or past this read as 0
    int mPlayer;         // the packet player feeding the voice, -1 for RAM samples
    float mRatio;        // 1.0 unchanged, larger longer
    float mError;        // output frames made minus ratio x source frames used
    int mL;
    int mSourceLeft;
    int mCarried;        // 1: mSegment holds the next segment (read after an insert)
    int mWaiting;        // frames in mOut not yet handed out
    int mRead;           // the first of them
    float mSegment[kStretchMaxSegment];
    float mOut[2 * kStretchMaxSegment];
    float* mOwn;         // input buffer for requests the mixer's scratch cannot hold
    void* mOwnRaw;
    int mOwnCapacity;    // floats
    int mScratchSize;    // bytes of the mixer's scratch buffer
};
// 0, or -1 when the data is too short to hold its header (`bytes` bounds every read).
int SFILTER_timestretchinit(TIMESTRETCHSTATE* s, const u8* data, int bytes, int mixVoice);
void SFILTER_timestretchsetratio(TIMESTRETCHSTATE* s, int ratio); // 4.12: 4,096 = 1.0
void SFILTER_timestretchrestore(SFILTERHDR* s);
// Source frames the next `frames` output frames will read (decisions simulated on copies).
int SNDI_stretchframesneeded(const TIMESTRETCHSTATE* s, int frames);

// Time stretch: the action at the next segment of length L for a ratio
// (1.0 unchanged, larger longer): 0 keep, -k remove k, +k insert k, where
// k = L / 2 + the current mark. Advances *marks (two marks for a removal)
// and updates *error. Marks past `marksEnd` read as 0.
int SNDI_stretchdetermineaction(int L, const u8** marks, const u8* marksEnd, float* error, float ratio);
