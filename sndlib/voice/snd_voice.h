// Voices: play options, allocation with priority stealing, starting a decoded
// timbre on a group of voices, pitch and volume arithmetic, speaker gains and
// the per-sound controls. All of it runs inside the library's critical section.
#pragma once
#include "platform/os_types.h"

struct SNDIPATCHHEADER;
struct BANKVER5;
struct CHANPUB;
struct SNDMIXFILTERDESC; // SNDFILTERDEF of the platform driver

struct SNDPLAYOPTS {
    u8 mVolume = 127;
    u8 mBend = 64;
    u8 mKey = 60;
    u8 mVelocity = 127;
    u8 mDry = 127;
    u8 mWet = 0;
    s16 mAzimuth = 0;
    s16 mElevation = 0;
    u16 mPitchMult = 4096;
    u16 mTimeMult = 4096; // clamped to 2048..8192
    u16 mReserved = 4096;
    u16 mLowPass = 0xFFFF;
    u16 mHighPass = 0;
};

int SNDplaysetdef(SNDPLAYOPTS* opts);
void SNDI_checkplayopts(SNDPLAYOPTS* opts);

// Starts one decoded timbre: the voice-group handle, or -9 when no voice could be had.
int SNDBANKI_playtimbre(int bank, int patch, const BANKVER5* base, const SNDPLAYOPTS* opts, int key, int velocity,
                        int detune, SNDIPATCHHEADER* timbre);
// `count` voices among first..last-1 at `priority`: the master index with
// *handle set, or -9 with nothing changed.
int SNDVOICEI_alloc(int count, int priority, int* handle, int first, int last);
void SNDVOICEI_free(int index);
// The voice mask a render mode gives a request's render mask, or 0 when the mode does not suit.
int SNDVOICEI_modemask(int request, int mode);
int SNDVOICEI_get(int handle); // the master index, or -8
// The per-voice part of a 100 Hz tick: modulation, fades and envelopes.
void SNDVOICEI_tick();

int SNDover(int handle);   // 1 when the handle no longer names a sounding group
int SNDstop(int handle);   // the master index, or -8
int SNDvol(int handle, int vol);
int SNDpitchmult(int handle, int mult);
int SNDfxlevel(int handle, int bus, int level);
int SNDCTRL_drylevel(int handle, int level);
int SNDCTRL_lowpass(int handle, int cutoff);
// Adds a filter stage to every group's channels (software voices only): the
// master index, or -8.
int SNDCTRL_filteradd(int handle, SNDMIXFILTERDESC* filter);
int SNDCTRL_timemult(int handle, int mult); // 0
int SNDCTRL_getprogvol(int handle);
int SNDtimeremaining(int handle);           // hundredths of a second, or -7
int SND3dpos(int handle, int azimuth, int angle);

int iSNDdetunetolinear(int cents); // 4096 = no change
void iSNDcalcpitch(int voice);
void iSNDcalcvol(int voice);

// Speakers: the azimuth-to-speaker table for the output channel count.
struct SNDGAINPAIR {
    float mA, mB;
};
void SNDI_equalpower(SNDGAINPAIR* out, float a, float b, float x);
void SNDI_spkrconfig();          // positions and fold-down target for gTotalOutputChannels
void SNDI_precalcaztospkrvol();  // rebuilds the table (inside the critical section)
void SNDI_freespkrtable();
void SNDI_aztospkrvol(int azimuth, float* gains); // one gain per output channel (6 written)
extern int gFoldDownTarget;

namespace Snd::Hal {
void SetVol(int voice); // volume, then the effects sends
} // namespace Snd::Hal
namespace Snd::Util {
void SetDefaultAzimuths(CHANPUB* master);
} // namespace Snd::Util

// Tests: replaces the timbre start (null restores the voice part's own).
typedef int (*SNDPLAYTIMBREFN)(int bank, int patch, const BANKVER5* base, const SNDPLAYOPTS* opts, int key,
                               int velocity, int detune, SNDIPATCHHEADER* timbre);
void SNDBANKI_setplaytimbre(SNDPLAYTIMBREFN fn);
// Tests: the allocation generation starts again.
void SNDVOICEI_resetfortests();
