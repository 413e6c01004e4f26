// Play options and the voice calls the banks use. Voices are started by the
// voice part; until it exists, starting a timbre finds no free voice (-9).
#pragma once
#include "platform/os_types.h"

struct SNDIPATCHHEADER;
struct BANKVER5;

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
int SNDover(int handle); // 1 when the handle no longer names a sounding group
int SNDstop(int handle); // the master index, or -8
int SNDVOICEI_get(int handle);

// Tests: replaces the timbre start (null restores the voice part's own).
typedef int (*SNDPLAYTIMBREFN)(int bank, int patch, const BANKVER5* base, const SNDPLAYOPTS* opts, int key,
                               int velocity, int detune, SNDIPATCHHEADER* timbre);
void SNDBANKI_setplaytimbre(SNDPLAYTIMBREFN fn);
