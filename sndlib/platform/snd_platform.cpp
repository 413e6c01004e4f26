// Stand-in platform of the sound library: the console's capabilities and the
// driver's clock arithmetic, without voices or output.
#include "sndlib/platform/snd_platform.h"
#include "platform/os_thread.h"

#include <cstring>

namespace {
OSMutex sMutex;
bool sMutexReady = false;
int sFailNextInit = 0;
int sFrameSamples = 0;      // samples towards the next audio frame
int sEveryThird = 0;        // audio frames since the last timer run
float sVariableAccum = 0.0f;
float sVariableStep = 0.5f; // variable ticks per timer run: 10 / period
int sNextFxHandle = 1;

constexpr u16 kHardwareModes = 0x220;
constexpr u16 kSoftwareModes = 0x24;
} // namespace

int SNDPLATFORM_outputcaps() {
    SNDSYSOPTS& o = sndgs.mOpts;
    o.mCaps.mSampleRates[0] = o.mCaps.mSampleRates[1] = kSndOutputRate;
    o.mCaps.mMinChannels = 1;
    o.mCaps.mMaxChannels = 4;
    o.mCaps.mMaxVoices[0] = 32;
    o.mCaps.mMaxVoices[1] = 0;
    o.mCaps.mMaxVoices[2] = 96;
    o.mCaps.mNumRenderModes = 2;
    o.mCaps.mRenderModes[0] = kHardwareModes;
    o.mCaps.mRenderModes[1] = kSoftwareModes;
    o.mSet.mSampleRate = kSndOutputRate;
    o.mSet.mVoices[0] = 8;
    o.mSet.mVoices[2] = 96;
    o.mSet.mMaxStreams = 8;
    o.mSet.mOutputChannels = 2;
    o.mSet.mHardwareHeapSize = 1280;
    o.mSet.mNumRenderModes = 2;
    o.mSet.mRenderModes[0] = kHardwareModes;
    o.mSet.mRenderModes[1] = kSoftwareModes;
    return 0;
}

int SNDPLATFORM_outputset() {
    SNDSYSSET& s = sndgs.mOpts.mSet;
    s.mSampleRate = kSndOutputRate;
    if (s.mOutputChannels < 1) s.mOutputChannels = 1;
    if (s.mOutputChannels > 4) s.mOutputChannels = 4;
    if (s.mVoices[0] > 32) s.mVoices[0] = 32;
    if (s.mVoices[2] > 96) s.mVoices[2] = 96;
    if (s.mMaxStreams > 32) s.mMaxStreams = 32;
    if (!sndgs.mEnabled) sndgs.mNumVoices = static_cast<s16>(s.mVoices[0] + s.mVoices[2]);
    return 0;
}

int SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, Snd::OutputMode mode) {
    switch (mode) {
    case Snd::kOutputMono: opts->mSet.mOutputChannels = 1; break;
    case Snd::kOutputStereo: opts->mSet.mOutputChannels = 2; break;
    case Snd::kOutputSurround: opts->mSet.mOutputChannels = 4; break;
    }
    return 0;
}

int SNDPLATFORM_init(int) {
    if (sFailNextInit) {
        int code = sFailNextInit;
        sFailNextInit = 0;
        return code;
    }
    float period = sndgs.mOpts.mSet.mVariableTimerMs;
    if (period == -1.0f) period = 20.0f;
    if (period < 10.0f) period = 10.0f;
    if (period > 100.0f) period = 100.0f;
    gVariableTimerPeriod = period;
    sVariableStep = 10.0f / period;
    sFrameSamples = 0;
    sEveryThird = 0;
    sVariableAccum = 0.0f;
    sndgs.mEnabled = 1;
    return 0;
}

int SNDPLATFORM_restore(int) { return 0; }

void SNDPLATFORM_getvoicerange(int flags, int* first, int* end) {
    int hardware = sndgs.mApplied.mVoices[2];
    if (flags & 0x200) {
        *first = 0;
        *end = hardware;
    } else if (flags & 0x4) {
        *first = hardware;
        *end = sndgs.mNumVoices;
    }
}

int SNDPLATFORM_outputlatency() { return kSndErrNotSupported; }

void iSNDserve() {}

void SNDI_mutexalloc() {
    if (sMutexReady) return;
    OSInitMutex(&sMutex);
    sMutexReady = true;
}
void SNDI_mutexfree() {}
void SNDI_mutexlock() {
    SNDI_mutexalloc(); // the lock may be taken before the first start
    OSLockMutex(&sMutex);
}
void SNDI_mutexunlock() { OSUnlockMutex(&sMutex); }

int Snd::Hal::SetCustomFx(GlobalFxProcessor*, void*) { return sNextFxHandle++; }
int Snd::Hal::Reset(GlobalFxProcessor*) { return 0; }

void SNDPLATFORM_advanceclock(int samples) {
    if (!sndgs.mEnabled || samples <= 0) return;
    sFrameSamples += samples;
    while (sFrameSamples >= kSndFrameSamples) {
        sFrameSamples -= kSndFrameSamples;
        if (++sEveryThird <= 2) continue;
        sEveryThird = 0;
        SNDSYS_entercritical();
        SNDSYSI_timerservice(111);
        sVariableAccum += sVariableStep;
        gVariableTimerTick = SNDI_ftoiround(sVariableAccum);
        if (sVariableAccum > 30.0f) sVariableAccum -= 30.0f;
        SNDSYSI_variabletimerservice();
        SNDSYS_leavecritical();
    }
}

void SNDPLATFORM_failnextinit(int code) { sFailNextInit = code; }
