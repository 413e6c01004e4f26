// The platform driver at the bottom of the sound library: capabilities and
// clamping, start and stop of the voice engine and the driver thread, the
// audio-frame callback that paces the library's clocks, hardware voices
// started straight from bank sample data, and the per-voice controls.
//
// The driver thread wakes once per 96-sample audio frame (the engine's aux-A
// callback), takes the library lock and runs the 100 Hz server on every third
// wake. Audio is never simulation state: the frames are rendered by the audio
// device, which in the file and null outputs waits after each frame until the
// driver thread sleeps again, so a run's sound repeats exactly.
#pragma once
#include "platform/ax/ax.h"
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/system/snd_system.h"

struct SNDIPATCHHEADER;

int SNDPLATFORM_outputcaps();  // capabilities and platform defaults into sndgs; 0
int SNDPLATFORM_outputset();   // clamps the live settings; fixes the voice count while stopped; 0
int SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, Snd::OutputMode mode); // channel count of the mode; 0
int SNDPLATFORM_init(int startMode);    // 0, or the code a test asked for
int SNDPLATFORM_restore(int startMode); // 0
void SNDPLATFORM_getvoicerange(int flags, int* first, int* end);
int SNDPLATFORM_outputlatency(); // -15: not supported
void iSNDserve();                // end-of-voice service, every 100 Hz tick

// Starts the allocated voice group at master `voice` from a decoded timbre
// whose channel offsets count from `base`: 0, or -9.
int SNDPLATFORM_playtimbre(SNDIPATCHHEADER* h, const void* base, int voice, int timeMult, int lowPass, int highPass);
int SNDPLATFORM_stop(int voice);
int SNDPLATFORM_setpitch(int voice);
int SNDPLATFORM_timemult(int voice, int ratio);
int SNDPLATFORM_lowpass(int voice, int cutoff);
int SNDPLATFORM_highpass(int voice, int cutoff);
int SNDPLATFORM_setfxlevel(int voice, int bus);
int SNDPLATFORM_getcurframe(int voice);
// A caller's filter stage: the mixer's descriptor, added to every channel
// with the channel index as its argument.
using SNDFILTERDEF = SNDMIXFILTERDESC;
int SNDPLATFORM_filteradd(int voice, SNDFILTERDEF* filter); // 0; -7 but on software voices; -9 out of room
// Packet-fed voices play on the software device only: -15 for any other voice.
int SNDPLATFORM_packetplay(int player, int voice, int timeMult, int lowPass, int highPass, const void* format,
                           const void* attributes);
int SNDPLATFORM_packetoverhead();                       // 0
int SNDPLATFORM_packetplaycreate(int player, void* data); // 0
int SNDPLATFORM_packetplaydestroy(int player);          // 0

void SNDI_mutexalloc();
void SNDI_mutexfree();
void SNDI_mutexlock();   // recursive
void SNDI_mutexunlock();
bool SNDI_mutextrylockfree(); // takes the lock only when no thread holds it, the caller included

namespace Snd::Hal {
void SetVolInternal(int voice);
void SetDry(int voice);
void SetPan(int voice);
int SetCustomFx(GlobalFxProcessor* processor, void* preset); // the installed effect's handle
int Reset(GlobalFxProcessor* processor);                      // 0
} // namespace Snd::Hal

// One slot per library voice index (hardware voices first).
struct SNDDRVSLOT {
    float mGains[6];
    s32 mStart;        // DSP address of the first channel; -1 idle
    u8 mPacketPlayer;
    u8 mFreeNextFrame;
    u8 mPlaying;
    u8 mFree;          // 1: holds no AX voice
    AXVPB* mAx;
    AXVPB* mReleaseAx; // another channel's AX voice after a drop, given back at the next tick
};
constexpr int kSndDrvSlots = 128;
SNDDRVSLOT* SNDDRV_slot(int voice); // null out of range
// The software mixer beside the voice engine: made at start when the
// software device has voices, fed from the driver thread.
void SNDDRV_initmixer();
void SNDDRV_restoremixer();
void SNDDRV_mixvoicefree(int mixVoice); // the mixer ended this voice

void SNDDRV_audiocallback(s32** buffers, void* context);
void SNDDRV_callbackdropvoice(AXVPB* voice);

constexpr int kSndOutputRate = 32000;
constexpr int kSndFrameSamples = 96;

// Renders `samples` samples' worth of whole engine frames (the rest carried),
// each followed by the driver thread's pass: what the audio device does for
// the file and null outputs, for tests and tools that run the library alone.
void SNDPLATFORM_advanceclock(int samples);

// The audio trace's cut lines: each software voice stopped while its last
// sample is not 0 (a steal, a stop before its end), whose de-click spreads
// across the mix at the start of the audio frame rendered next.
void SNDPLATFORM_tracecuts(bool on);
// Tests: the next SNDPLATFORM_init fails with `code` (negative), once.
void SNDPLATFORM_failnextinit(int code);
