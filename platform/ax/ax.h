// Our voice engine in the shape of the console's audio DSP: 96 voices played
// from sample data in memory at 32,000 Hz, in frames of 96 samples, mixed into
// main and aux buses with ramped levels, an aux-A callback and stereo or
// four-channel output folded to stereo. Only the calls the sound driver makes.
//
// Rules of this engine:
// - A DSP address is the byte offset of sample data from the MEM1 arena base
//   (AXDspAddress), standing in for "main-memory address - 0x80000000"; MEM2
//   lies at its own offset above MEM1. Voice addresses count nibbles for
//   DSP-ADPCM (byte offset x 2) and samples for PCM16 (byte offset / 2), so
//   they fit 32 bits. PCM16 is read big-endian, as banks store it. A voice whose
//   address leaves both arenas stops, with one report.
// - DSP-ADPCM (format 0): 8-byte frames, header byte (pair 0-7 high, scale
//   low), 14 signed nibbles high first; each sample is
//   clamp16((n * 2^s * 2048 + c1 * yn1 + c2 * yn2 + 1024) >> 11)
//   (dsp_adpcm_format.h). The first frame's header and history come from the
//   ADPCM record; on looping, the loop record's. Later headers are read as the
//   current address crosses into each frame (its two header nibbles skipped).
//   PCM16 (format 10) is scaled by the ADPCM record's gain (0x800 = 1.0).
// - The sample at the end address is the last one played; a looping voice
//   then goes on at the loop address, any other stops (state 0) and is silent
//   from the next sample on.
// - Per frame, for each running voice: decode, resample at the 16.16 ratio
//   (any source type but 0 interpolates linearly between the last two
//   samples, which costs one sample of latency; type 0 plays one sample per
//   output sample), apply the envelope (0x8000 = 1.0) and the 12 levels
//   (32,768 = 1.0) into 12 buses. A level's ramp step (per sample) is applied
//   only in the frame after the block was marked with AX_SYNC_MIX (the
//   envelope step after AX_SYNC_VE): sample k of that frame uses
//   level + k * step, and the frame leaves level + 96 * step in the block
//   with the step cleared, so a change glides over exactly one frame.
//   Each frame clears the block's change flags.
// - The aux-A callback gets the aux-A buffers (96 s32 each) to read and
//   overwrite: stereo A L, A R; four-channel A L, A R, A S, C R. What it leaves
//   is added back at the return volume (0xFFFF = unchanged, v = (v + 1) / 65536).
//   Without a callback aux A is not heard; aux B never is.
// - Stereo output is main L, R (+ aux-A return); surround levels and aux C
//   are not heard. Four-channel output is L, R, main S (left surround) and
//   aux C L (right surround), each surround folded into its side at -3 dB.
//   Output samples are clamped to 16 bits.
// - A request finding every voice taken gets the voice of lowest priority
//   below its own (of those, the one acquired first): that voice's drop
//   callback is called first, then it is handed over. Otherwise null.
// - The frame holds the interrupt lock (os_interrupt.h) while it reads voice
//   blocks and calls back; code changing voice blocks holds it too.
#pragma once
#include "platform/ax/dsp_adpcm_format.h"

constexpr u32 AX_SAMPLE_RATE = 32000;
constexpr u32 AX_FRAME_SAMPLES = 96;
constexpr u32 AX_MAX_VOICES = 96;
constexpr u32 AX_PRIORITY_MIN = 1;  // lowest; 0 marks a free voice
constexpr u32 AX_PRIORITY_MAX = 31; // never taken away

enum : u32 { AX_MODE_STEREO = 0, AX_MODE_DPL2 = 2 };
enum : u16 { AX_PB_STATE_STOP = 0, AX_PB_STATE_RUN = 1 };
enum : u16 { AX_PB_FORMAT_ADPCM = 0, AX_PB_FORMAT_PCM16 = 10 };
enum : u16 { AX_SRC_TYPE_NONE = 0, AX_SRC_TYPE_LINEAR = 4 };

// The 12 levels of a voice block, in this order.
enum AXMixLevel : u32 {
    AX_MIX_L, AX_MIX_R, AX_MIX_S,
    AX_MIX_AUXA_L, AX_MIX_AUXA_R, AX_MIX_AUXA_S,
    AX_MIX_AUXB_L, AX_MIX_AUXB_R, AX_MIX_AUXB_S,
    AX_MIX_AUXC_L, AX_MIX_AUXC_R, AX_MIX_AUXC_S,
    AX_MIX_COUNT
};

// Mixer-control word: bit i for a nonzero level i, bit 12 + i for a nonzero
// ramp step of level i, and the four-channel bit. Recorded: the engine mixes
// every level that is nonzero or ramping.
constexpr u32 AXMixCtrlLevelBit(u32 level) { return 1u << level; }
constexpr u32 AXMixCtrlRampBit(u32 level) { return 1u << (12 + level); }
constexpr u32 AX_MIXCTRL_DPL2 = 1u << 31;

// Change flags of a voice block (mSync): what the caller rewrote since the last frame.
enum : u32 {
    AX_SYNC_MIX = 1u << 0,
    AX_SYNC_MIXCTRL = 1u << 1,
    AX_SYNC_VE = 1u << 2,
    AX_SYNC_STATE = 1u << 3,
    AX_SYNC_SRCTYPE = 1u << 4,
    AX_SYNC_SRC = 1u << 5,
    AX_SYNC_SRCRATIO = 1u << 6,
    AX_SYNC_ADPCM = 1u << 7,
    AX_SYNC_ADPCMLOOP = 1u << 8,
    AX_SYNC_ADDR = 1u << 9,
    AX_SYNC_RMTON = 1u << 10,
};

struct AXPBMIX {
    u16 mLevel[AX_MIX_COUNT]; // 0..32,767 (32,768 = 1.0)
    s16 mStep[AX_MIX_COUNT];  // per sample, applied in one frame (see the rules)
};

struct AXPBVE {
    u16 mVolume; // 0x8000 = 1.0
    s16 mStep;   // per sample, applied in one frame
};

struct AXPBADDR {
    u16 mLooping; // 1: go on at mLoopAddress after mEndAddress
    u16 mFormat;  // AX_PB_FORMAT_*
    u32 mLoopAddress;
    u32 mEndAddress;     // the last sample played
    u32 mCurrentAddress; // the next sample to read
};

struct AXPBSRC {
    u16 mRatioHi; // 16.16 source samples per output sample
    u16 mRatioLo;
    u16 mFraction; // position between the two history samples, 0..0xFFFF
    s16 mLast[2];  // the history: the older sample, then the newer
};

struct AXVPB;
typedef void (*AXVoiceCallback)(AXVPB* voice);
// The aux-A callback: 4 buffer pointers, of which stereo output fills the
// first 2 (the others null), each AX_FRAME_SAMPLES samples (see the rules).
typedef void (*AXAuxCallback)(s32** buffers, void* context);

// A voice block. The driver writes levels, envelope and change flags directly
// (holding the interrupt lock); the rest through the calls below.
struct AXVPB {
    u32 mIndex;          // 0..95, fixed
    u32 mPriority;       // 0 when free, else 1..31
    AXVoiceCallback mCallback; // drop callback, may be null
    u32 mUserContext;
    u32 mSync;           // AX_SYNC_*, cleared by each frame
    u16 mState;          // AX_PB_STATE_*
    u16 mSrcType;
    u32 mMixerCtrl;
    u16 mRmtOn;          // remote-speaker output: recorded, never mixed
    u16 mPad;
    AXPBMIX mMix;
    AXPBVE mVe;
    AXPBADDR mAddr;
    AXAdpcmInfo mAdpcm;
    AXPBSRC mSrc;
    AXAdpcmLoopInfo mAdpcmLoop;
    u64 mAcquired; // engine-private: the order of acquisition
    u8 mBadAddressReported;
};

void AXInit();
void AXQuit();
bool AXIsInitialized();
void AXSetMode(u32 mode); // AX_MODE_STEREO or AX_MODE_DPL2; others count as stereo
u32 AXGetMode();
void AXSetCompressor(u32 on); // recorded; the engine has no compressor
void AXRegisterAuxACallback(AXAuxCallback callback, void* context); // null removes it
void AXSetAuxAReturnVolume(u16 volume);

// Priority 1..31 (else null); the drop callback is called with the voice when
// a request of higher priority takes it away.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
void AXFreeVoice(AXVPB* voice);
void AXSetVoiceSrcType(AXVPB* voice, u16 type);
void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio); // 1.0 = source rate equals 32,000 Hz
void AXSetVoiceAdpcm(AXVPB* voice, const AXAdpcmInfo* adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXAdpcmLoopInfo* loop);
void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceState(AXVPB* voice, u16 state);
void AXSetVoiceRmtOn(AXVPB* voice, u16 on);

// The DSP address of sample data in an arena (see the rules); 0xFFFFFFFF for
// memory in neither.
u32 AXDspAddress(const void* p);

// One frame of output: AX_FRAME_SAMPLES stereo pairs (left, right), silent
// before AXInit. Called by the audio device (audio_device.h), or by tests.
void AXRenderFrame(s16* out);
