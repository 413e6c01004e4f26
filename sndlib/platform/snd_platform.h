// The platform entry points the sound library calls, in a stand-in form until
// the console's voice engine and the driver thread exist: capabilities and
// clamping, start and stop, voice ranges, the library mutex, effects hooks,
// and the driver's clocks, run from the main thread by SNDPLATFORM_advanceclock.
#pragma once
#include "sndlib/system/snd_system.h"

int SNDPLATFORM_outputcaps();  // capabilities and platform defaults into sndgs; 0
int SNDPLATFORM_outputset();   // clamps the live settings; fixes the voice count while stopped; 0
int SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, Snd::OutputMode mode); // channel count of the mode; 0
int SNDPLATFORM_init(int startMode);    // 0, or the code a test asked for
int SNDPLATFORM_restore(int startMode); // 0
void SNDPLATFORM_getvoicerange(int flags, int* first, int* end);
int SNDPLATFORM_outputlatency(); // -15: not supported
void iSNDserve();                // end-of-voice service, every 100 Hz tick

void SNDI_mutexalloc();
void SNDI_mutexfree();
void SNDI_mutexlock();   // recursive
void SNDI_mutexunlock();

namespace Snd::Hal {
int SetCustomFx(GlobalFxProcessor* processor, void* preset); // the installed effect's handle
int Reset(GlobalFxProcessor* processor);                      // 0
} // namespace Snd::Hal

// The driver's clocks for `samples` output samples at 32,000 Hz: every 96
// samples is one audio frame, every third frame runs SNDSYSI_timerservice(111)
// and the variable timer, all inside the critical section. Nothing while the
// library is stopped. The game calls it each frame with the frame's time, so
// the clocks advance in step with the input log's frame times.
void SNDPLATFORM_advanceclock(int samples);
constexpr int kSndOutputRate = 32000;
constexpr int kSndFrameSamples = 96;

// Tests: the next SNDPLATFORM_init fails with `code` (negative), once.
void SNDPLATFORM_failnextinit(int code);
