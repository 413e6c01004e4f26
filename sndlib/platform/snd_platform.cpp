// The platform driver over our voice engine: start and stop, the driver
// thread and the audio-frame callback, hardware voices and their controls.
#include "sndlib/platform/snd_platform.h"
#include "platform/ax/ai.h"
#include "platform/ax/audio_device.h"
#include "platform/os_interrupt.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/platform/snd_dspmixer.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"

#include <atomic>
#include <cstring>

namespace {

// Drives the library's audio from the engine's frames: SNDDRV_audiocallback hands out the software
// slice mixed earlier, then has the driver thread, or the calling thread in its place, run
// DriverPass for the next one. Voices below HardwareCount() play on AX voices and those above it
// in the software mixer, and a voice's index is also its slot index in snddrv. The channels of a
// sound form a group under a master voice and are started and ended together. iSNDserve collects
// finished hardware voices and pushes mix changes, while SNDDRV_mixvoicefree ends the group of a
// finished software voice.
bool sTraceCuts = false;

struct Driver {
    SNDDRVSLOT mSlots[kSndDrvSlots];
    float mVariableStep = 0.5f;
    OSThread mThread;
    alignas(16) u8 mStack[0x8000];
    OSThreadQueue mQueue;
    OSMutex mMutex;
    // 1 only while the software mixer exists; the code tests it before it mixes or plays through
    // the mixer.
    s8 mSoftware = 0;
    // Counts the slots whose mFreeNextFrame is set, so that SNDDRV_freenextframe can stop early.
    // Whoever sets or clears that flag has to adjust this count too.
    u8 mPending = 0;
};
Driver snddrv;
bool sMutexReady = false;
bool sThreadRunning = false;
std::atomic<bool> sQuit{false};
// Audio frames since the last timer service: the callback adds one per frame and DriverPass resets
// it.
std::atomic<int> everythird{0};
float sVariableAccum = 0.0f;
int sFailNextInit = 0;
int sClockSamples = 0;
// Installed effect presets by handle (handle = index + 1): the processor
// keeps a 32-bit handle, the instance stays here.
struct FxInstall {
    Snd::GlobalFxProcessor* mProcessor;
    int mBus;
    BUSNODE_INSTANCE* mInstance;
};
constexpr int kFxInstalls = 32;
// An entry with a null mInstance is free. Handle 0 is left over to mean that nothing is installed.
FxInstall sFxInstalls[kFxInstalls];
// The software mixer's latest slice: mixed on the driver thread, copied into
// the aux-A buffers by the next frame's callback (one frame late).
s32 sSlice[4][kMixSlice];
s32* sSliceOut[4] = {sSlice[0], sSlice[1], sSlice[2], sSlice[3]};

constexpr u16 kHardwareModes = 0x220;
constexpr u16 kSoftwareModes = 0x24;

int HardwareCount() { return sndgs.mApplied.mVoices[2]; }
// Being in the hardware range is not enough: the voice must also carry render flag 0x200, so a
// voice in range without it counts as neither hardware nor software.
bool IsHardware(int voice) {
    return voice >= 0 && voice < HardwareCount() && voice < sndgs.mNumVoices &&
           (sndgs.mVoices[voice].mRenderFlags & 0x200);
}
bool IsSoftware(int voice) {
    return voice >= HardwareCount() && voice < sndgs.mNumVoices && (sndgs.mVoices[voice].mRenderFlags & 0x4);
}
CHANPUB& PlatformVoice(int i) { return sndgs.mVoices[i]; }

// The channel voice indices of the group at master `m`.
int GroupVoices(int m, int* out) {
    // The caller's array needs six entries. Channel 0 is m itself, and links outside the voice
    // range are skipped, so the result can be shorter than the channel count.
    const CHANPUB& master = PlatformVoice(m);
    int n = master.mChannels < 1 ? 1 : (master.mChannels > 6 ? 6 : master.mChannels);
    int k = 0;
    for (int c = 0; c < n; ++c) {
        int i = c == 0 ? m : master.mVoices[c];
        if (i >= 0 && i < sndgs.mNumVoices) out[k++] = i;
    }
    return k;
}

void ResetSlot(SNDDRVSLOT& s) {
    std::memset(&s, 0, sizeof(s));
    // Zero would be a valid start address and a valid player number, so these two fields need
    // their own "none" values after the memset.
    s.mStart = -1;
    s.mPacketPlayer = 0xFF;
    s.mFree = 1;
}

// The driver's work for one audio frame, the library's lock held.
void DriverPass() {
    // The pre-mix hook runs before the slice is mixed and the timers after it, so what a timer
    // service changes is first heard in the next slice.
    if (sndgs.mPreMix) sndgs.mPreMix();
    if (snddrv.mSoftware) MIX_audioslice(sSliceOut, kMixSlice);
    SNDPKTPLAYI_flushcallbackdata();
    if (everythird.load() > 2) {
        // Resets to 0 instead of subtracting 3, so frames that piled up while the driver was late
        // give one timer service, not several.
        everythird.store(0);
        SNDSYSI_timerservice(111);
        // A 20 ms period has a step of 0.5, so the rounded tick moves on about every second
        // service. The wrap comes after the tick is taken: with a step of 1 the tick reaches 31,
        // the sum falls back to 1, and the next tick is 2.
        sVariableAccum += snddrv.mVariableStep;
        gVariableTimerTick = SNDI_ftoiround(sVariableAccum);
        if (sVariableAccum > 30.0f) sVariableAccum -= 30.0f;
        SNDSYSI_variabletimerservice();
    }
    if (sndgs.mPostMix) sndgs.mPostMix();
}

void* SNDDRV_thread(void*) {
    for (;;) {
        gMutexLockFn();
        // Tested with the lock held and before the pass, so a thread woken during shutdown leaves
        // without touching the mixer or the timers.
        if (sQuit.load()) {
            gMutexUnlockFn();
            return nullptr;
        }
        DriverPass();
        gMutexUnlockFn();
        OSSleepThread(&snddrv.mQueue);
    }
}

// The driver thread's turn, taken by the thread that ended the audio frame
// where that one would only have waited for it (a frame paced by the main
// loop, not a device's own thread). Refused while a thread holds the library's
// lock, which the driver thread would have waited for.
bool DriverTurn(void*) {
    // The lock is tried last, so no refusal path has a lock to give back. The hook itself may be
    // null, which also refuses the turn.
    if (sQuit.load() || !gMutexTryLockFreeFn || !gMutexTryLockFreeFn()) return false;
    DriverPass();
    gMutexUnlockFn();
    return true;
}

// Waits until the driver thread sleeps on its queue (or has ended, or waits
// for the lock the caller holds), so that no audio frame's wake finds it
// awake: every frame then gets exactly one pass.
void WaitForSleep() {
    bool callerHolds = snddrv.mMutex.mThread == OSGetCurrentThread();
    // The limit on the loop lets the caller go on when the thread never reaches its queue.
    for (long spin = 0; spin < 20000000 && !OSIsThreadTerminated(&snddrv.mThread); ++spin) {
        if (snddrv.mThread.mSleepingOn == &snddrv.mQueue) return;
        // The thread is blocked on the mutex this caller holds, so it could not reach its queue
        // however long the loop ran.
        if (callerHolds && snddrv.mThread.mState == OS_THREAD_STATE_WAITING) return;
        OSYieldThread();
    }
}

// Ends the driver thread where it sleeps, never while it holds the library
// lock, and without touching the lock holds of any other thread.
void StopThread() {
    if (!sThreadRunning) return;
    // Set before the wait, so that DriverTurn refuses and a woken thread returns. It is cleared
    // again at the end, or the next start's thread would quit at once.
    sQuit.store(true);
    WaitForSleep();
    OSCancelThread(&snddrv.mThread);
    sThreadRunning = false;
    sQuit.store(false);
}

// Frees a slot's AX voice: mode 0 now; mode 2 (another channel of a dropped
// voice) stopped now and given back at the next tick; mode 1 (the dropped
// voice itself, which the engine has taken) forgotten.
void SNDDRV_freeaxvoice(int slot, int mode) {
    SNDDRVSLOT& s = snddrv.mSlots[slot];
    // The mix record is given up before the voice, so that SNDDRV_DSPMixerUpdate no longer writes
    // into a block another sound may acquire.
    if (s.mAx) SNDDRV_DSPMixerReleaseChannel(s.mAx);
    s.mStart = -1;
    if (slot < sndgs.mNumVoices && PlatformVoice(slot).mState != kVoiceFree) SNDVOICEI_free(slot);
    if (mode == 0) {
        if (s.mAx) AXFreeVoice(s.mAx);
        s.mAx = nullptr;
    } else if (mode == 2) {
        if (!s.mFree && s.mAx) {
            AXSetVoiceState(s.mAx, AX_PB_STATE_STOP);
            // Held apart from mAx, so that a voice a new sound acquires on
            // this slot before the tick is never the one given back.
            if (s.mReleaseAx) AXFreeVoice(s.mReleaseAx);
            else ++snddrv.mPending;
            // If an older voice was still waiting here it has just been freed, and its count in
            // mPending now stands for this one.
            s.mReleaseAx = s.mAx;
            s.mFreeNextFrame = 1;
        }
        s.mAx = nullptr;
    } else {
        s.mAx = nullptr;
    }
    s.mFree = 1;
}

void SNDDRV_freenextframe() {
    for (int i = 0; snddrv.mPending > 0 && i < kSndDrvSlots; ++i) {
        SNDDRVSLOT& s = snddrv.mSlots[i];
        if (!s.mFreeNextFrame) continue;
        if (s.mReleaseAx) AXFreeVoice(s.mReleaseAx);
        s.mReleaseAx = nullptr;
        s.mFreeNextFrame = 0;
        --snddrv.mPending;
    }
}

// Scales the library's priorities down to the engine's range: 50 becomes 15, and 0 is raised to 1.
u32 AxPriority(int priority) {
    if (priority == 101) return AX_PRIORITY_MAX;
    int p = SNDI_ftoiround(priority * 0.3f);
    if (p < 1) p = 1;
    // Priorities above 101 would ask the engine for more than it has: its top.
    if (p > static_cast<int>(AX_PRIORITY_MAX)) p = AX_PRIORITY_MAX;
    return static_cast<u32>(p);
}

int SNDDRV_allocateaxvoice(int m) {
    CHANPUB& master = PlatformVoice(m);
    // Gain 1 with dry 127 gives 32766, just under the mixer's unity of 32768.
    int input = static_cast<int>(258.0f * master.mGain * master.mDry);
    int aux = static_cast<int>(32767.0f * master.mGain * master.mSends[0]);
    int voices[6];
    int n = GroupVoices(m, voices);
    for (int i = 0; i < n; ++i) {
        int c = voices[i];
        SNDDRVSLOT& s = snddrv.mSlots[c];
        // The slot index goes along as the user context, from which SNDDRV_callbackdropvoice finds
        // the slot again.
        AXVPB* ax = AXAcquireVoice(AxPriority(master.mPriority), SNDDRV_callbackdropvoice, static_cast<u32>(c));
        if (!ax) {
            s.mFree = 1;
            // A group gets all its AX voices or none: those acquired so far are released and
            // freed, and then the library voices of the whole group end.
            for (int k = i - 1; k >= 0; --k) {
                SNDDRVSLOT& o = snddrv.mSlots[voices[k]];
                if (o.mAx) {
                    SNDDRV_DSPMixerReleaseChannel(o.mAx);
                    AXFreeVoice(o.mAx);
                }
                o.mAx = nullptr;
                o.mFree = 1;
            }
            for (int k = 0; k < n; ++k)
                if (PlatformVoice(voices[k]).mState != kVoiceFree) SNDVOICEI_free(voices[k]);
            return 0;
        }
        s.mFree = 0;
        s.mAx = ax;
        SNDI_aztospkrvol(PlatformVoice(c).mAzimuth, s.mGains);
        // The sixth channel is the low-frequency one and gets no aux send.
        bool lfe = i >= 5;
        SNDDRV_DSPMixerInitChannel(ax, 0, input, lfe ? 0 : aux, 0, 0, s.mGains, PlatformVoice(c).mAzimuth, lfe ? 1 : 0);
    }
    return 1;
}

// Frame 20, for example, is the seventh sample of the second 16-nibble block: 16 + 2 + 6 = 24.
u32 AdpcmNibbles(s32 frame) {
    // Frames to a nibble address: 14 samples behind each 2-nibble header.
    return static_cast<u32>(frame / 14) * 16 + 2 + static_cast<u32>(frame % 14);
}

int PlayHardware(SNDIPATCHHEADER* h, const void* base, int m) {
    CHANPUB& master = PlatformVoice(m);
    master.mSampleRate = h->mSampleRate;
    master.mSampleCount = h->mSampleCount;
    // At most six channels, the size of the voice arrays that GroupVoices fills.
    master.mChannels = static_cast<u8>(h->mChannels < 1 ? 1 : (h->mChannels > 6 ? 6 : h->mChannels));
    if (h->mSampleCount <= 0) return kSndErrNoFree;
    // A loop end of exactly 0 has no loop address behind it: it plays once.
    bool loop = h->mLoopEnd > 0;
    s32 loopStart = loop ? (h->mLoopStart < 0 ? 0 : h->mLoopStart) : 0;
    // end is the index of the last sample played, not one past it: 1000 samples without a loop end
    // at 999. The clamps below keep a bad header from sending the voice beyond its data or looping
    // from behind its end.
    s32 end = loop ? h->mLoopEnd : h->mSampleCount - 1;
    if (end >= h->mSampleCount) end = h->mSampleCount - 1;
    if (loopStart > end) loopStart = end;
    u32 dsp = AXDspAddress(static_cast<const u8*>(base) + h->mChannelOffset[0]);
    if (dsp == 0xFFFFFFFFu) return kSndErrNoFree; // sample data the engine cannot reach
    if (h->mAddressSlot) BankPutBe(h->mAddressSlot, dsp, 4);
    bool adpcm = h->mCodec == kCodecDspAdpcm;
    if (!adpcm && h->mCodec != kCodecPcm16) return kSndErrNoFree;
    // The engine counts ADPCM data in nibbles and PCM16 in 16-bit words, so byte address 0x1000
    // becomes 0x2000 or 0x800.
    u32 start = adpcm ? dsp * 2 : dsp / 2;
    // Distance between two channels in those same units. ADPCM is rounded up to whole blocks of 14
    // samples: 100 samples take 8 blocks, or 128 nibbles.
    u32 stride = adpcm ? static_cast<u32>((h->mSampleCount + 13) / 14) * 16 : static_cast<u32>(h->mSampleCount);
    // Only the master's slot gets a start address. iSNDserve passes over slots without one, so the
    // master's end is what finishes the group.
    snddrv.mSlots[m].mStart = static_cast<s32>(start);
    if (!SNDDRV_allocateaxvoice(m)) {
        snddrv.mSlots[m].mStart = -1;
        return kSndErrNoFree;
    }
    int voices[6];
    int n = GroupVoices(m, voices);
    for (int i = 0; i < n; ++i) {
        Snd::Hal::SetPan(voices[i]);
        Snd::Hal::SetVol(voices[i]);
        SNDPLATFORM_setfxlevel(voices[i], 0);
    }
    // A 16.16 ratio in which pitch 4096 means unchanged. A sample at the output rate with pitch
    // 8192 gives 0x20000, that is 2 in the high half and 0 in the low.
    u32 ratio = static_cast<u32>(65536.0 * h->mSampleRate / kSndOutputRate);
    ratio = static_cast<u32>(static_cast<u64>(ratio) * master.mPitch / 4096);
    for (int i = 0; i < n; ++i) {
        SNDDRVSLOT& s = snddrv.mSlots[voices[i]];
        AXVPB* ax = s.mAx;
        u32 first = start + static_cast<u32>(i) * stride;
        AXPBADDR addr{};
        addr.mLooping = loop ? 1 : 0;
        if (adpcm) {
            addr.mFormat = AX_PB_FORMAT_ADPCM;
            // Skips the two header nibbles of the first block, as AdpcmNibbles does for the loop
            // and end addresses.
            addr.mCurrentAddress = first + 2;
            addr.mLoopAddress = first + AdpcmNibbles(loopStart);
            addr.mEndAddress = first + AdpcmNibbles(end);
        } else {
            addr.mFormat = AX_PB_FORMAT_PCM16;
            addr.mCurrentAddress = first;
            addr.mLoopAddress = first + static_cast<u32>(loopStart);
            addr.mEndAddress = first + static_cast<u32>(end);
        }
        AXPBSRC src{};
        src.mRatioHi = static_cast<u16>(ratio >> 16);
        src.mRatioLo = static_cast<u16>(ratio);
        AXAdpcmInfo info{};
        if (adpcm && h->mAdpcmCoefs[i]) DspAdpcmLoadCoefBlock(h->mAdpcmCoefs[i], info);
        if (!adpcm) info.mGain = 0x800;
        AXSetVoiceSrcType(ax, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrc(ax, &src);
        AXSetVoiceAdpcm(ax, &info);
        if (adpcm && loop && h->mAdpcmLoop[i]) {
            AXAdpcmLoopInfo li{};
            DspAdpcmLoadLoopBlock(h->mAdpcmLoop[i], li);
            AXSetVoiceAdpcmLoop(ax, &li);
        }
        AXSetVoiceAddr(ax, &addr);
        AXSetVoiceState(ax, AX_PB_STATE_RUN);
        // Raised only after the voice is set to run. iSNDserve takes a playing slot whose voice is
        // stopped for a finished sound and would free it.
        s.mPlaying = 1;
        AXSetVoiceRmtOn(ax, 0);
    }
    return 0;
}

// 16.16 step of a software voice: sample rate over the output rate, times the pitch.
u32 SoftwarePitch(const CHANPUB& v) {
    // Half the output rate gives 32768, and pitch 8192 doubles that to 65536, one source sample
    // per output sample. 64 bits hold the shifted rate.
    u64 step = (static_cast<u64>(v.mSampleRate) << 16) / kSndOutputRate;
    return static_cast<u32>((step * v.mPitch) >> 12);
}

// The player and channel that feed a mixer voice: its group's master slot
// holds the player.
int PacketSource(int mixVoice, int* channel) {
    // The mixer numbers its voices from 0, the library from HardwareCount(), hence the offset here
    // and in the other mixer calls.
    int voice = mixVoice + HardwareCount();
    *channel = 0;
    if (voice < 0 || voice >= sndgs.mNumVoices || voice >= kSndDrvSlots) return -1;
    int m = PlatformVoice(voice).mMaster >= 0 ? PlatformVoice(voice).mMaster : voice;
    int voices[6];
    int n = GroupVoices(m, voices);
    for (int k = 0; k < n; ++k)
        if (voices[k] == voice) *channel = k;
    u8 player = snddrv.mSlots[m].mPacketPlayer;
    return player == 0xFF ? -1 : player;
}

// The controls a software voice starts with, after its pitch: time multiplier,
// low-pass and high-pass. False when a stage they need cannot be made.
bool SoftwareStartControls(int m, int timeMult, int lowPass, int highPass) {
    // The chain stops at the first stage that fails, and the caller then stops the whole group.
    return SNDPLATFORM_timemult(m, timeMult) == 0 && SNDPLATFORM_lowpass(m, lowPass) == 0 &&
           SNDPLATFORM_highpass(m, highPass) == 0;
}

// Stops the mixer voices of a start that failed part-way.
int SoftwareStartFailed(const int* voices, int n) {
    for (int k = 0; k < n; ++k) MIX_stop(voices[k] - HardwareCount());
    return kSndErrNoFree;
}

int PlaySoftware(SNDIPATCHHEADER* h, const void* base, int m, int timeMult, int lowPass, int highPass) {
    CHANPUB& master = PlatformVoice(m);
    master.mSampleRate = h->mSampleRate;
    master.mSampleCount = h->mSampleCount;
    master.mChannels = static_cast<u8>(h->mChannels < 1 ? 1 : (h->mChannels > 6 ? 6 : h->mChannels));
    if (h->mSampleCount <= 0) return kSndErrNoFree;
    int voices[6];
    int n = GroupVoices(m, voices);
    const u8* bank = static_cast<const u8*>(base);
    for (int i = 0; i < n; ++i) {
        int mi = voices[i] - HardwareCount();
        // XA loops of the later layout keep the loop in its own stretch of
        // data, placed from channel 0's data.
        const u8* loop = h->mSecondOffset[i] ? bank + h->mChannelOffset[0] + h->mSecondOffset[i] : nullptr;
        int r = MIX_playinit(mi, h->mCodec, 1, bank + h->mChannelOffset[i], loop, h->mCodecState[i], 1,
                             h->mSampleCount, h->mLoopStart, h->mLoopEnd, loop ? 3 : 2, i, h->mCodecStateLength[i]);
        // i + 1 takes in the channel that has just failed, along with those set up before it.
        if (r != 0) return SoftwareStartFailed(voices, i + 1);
        Snd::Hal::SetPan(voices[i]);
    }
    for (int i = 0; i < n; ++i)
        if (MIX_setpitch(voices[i] - HardwareCount(), SoftwarePitch(master)) != 0) return SoftwareStartFailed(voices, n);
    if (!SoftwareStartControls(m, timeMult, lowPass, highPass)) return SoftwareStartFailed(voices, n);
    // Nothing plays until each channel has its source, pitch and controls, so no failure above can
    // come after part of the group has started.
    for (int i = 0; i < n; ++i) {
        Snd::Hal::SetVol(voices[i]);
        MIX_play(voices[i] - HardwareCount());
        snddrv.mSlots[voices[i]].mPlaying = 1;
    }
    return 0;
}

} // namespace

// Handles a software voice that has ended, given by its mixer index. One channel's end ends the
// group: the other channels are stopped in the mixer and then all library voices are freed.
void SNDDRV_mixvoicefree(int mixVoice) {
    int voice = mixVoice + HardwareCount();
    if (voice < 0 || voice >= sndgs.mNumVoices || voice >= kSndDrvSlots) return;
    snddrv.mSlots[voice].mPlaying = 0;
    int m = PlatformVoice(voice).mMaster >= 0 ? PlatformVoice(voice).mMaster : voice;
    // A master that is already free means the group has been ended elsewhere, and there is nothing
    // more to stop.
    if (PlatformVoice(m).mState == kVoiceFree) return;
    int voices[6];
    int n = GroupVoices(m, voices);
    for (int k = 0; k < n; ++k) {
        if (voices[k] != voice) MIX_stop(voices[k] - HardwareCount());
        snddrv.mSlots[voices[k]].mPlaying = 0;
    }
    for (int k = 0; k < n; ++k)
        if (PlatformVoice(voices[k]).mState != kVoiceFree) SNDVOICEI_free(voices[k]);
}

void SNDDRV_initmixer() {
    // Any earlier mixer goes first, so this can be called again to rebuild it with new settings.
    SNDDRV_restoremixer();
    const SNDSYSSET& set = sndgs.mOpts.mSet;
    if (set.mVoices[0] <= 0) return;
    MIXINITPARAMS p{kSndOutputRate, SNDDRV_mixvoicefree, static_cast<u8>(set.mVoices[0]),
                    static_cast<u8>(set.mOutputChannels > 2 ? 4 : 2), 0};
    // If either call fails, mSoftware stays 0 and hardware voices still work, while
    // SNDPLATFORM_playtimbre turns software voices away.
    if (SNDSYS_linkmaincpumixer() == 0 && MIX_create(&p) == 0) {
        snddrv.mSoftware = 1;
        sndmix.mPacketSource = PacketSource;
    }
    std::memset(sSlice, 0, sizeof(sSlice));
}

void SNDDRV_restoremixer() {
    if (snddrv.mSoftware) MIX_destroy(); // its presets go with it
    // Cleared along with the mixer, so that a handle kept by a processor matches nothing when
    // Snd::Hal::Reset sees it later.
    for (FxInstall& f : sFxInstalls) f = FxInstall{};
    snddrv.mSoftware = 0;
}

SNDDRVSLOT* SNDDRV_slot(int voice) { return voice >= 0 && voice < kSndDrvSlots ? &snddrv.mSlots[voice] : nullptr; }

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
    // From here on the defaults are written, not the limits: index 0 counts software voices and
    // index 2 hardware voices.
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
    // The total changes only while the driver is stopped, because it bounds the voice loops of a
    // running one.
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
    // A code planted by SNDPLATFORM_failnextinit is returned once, before anything has been set up
    // that would need undoing.
    if (sFailNextInit) {
        int code = sFailNextInit;
        sFailNextInit = 0;
        return code;
    }
    SNDSYSSET& set = sndgs.mOpts.mSet;
    SNDDRV_DSPMixerInit(set.mOutputChannels);
    float period = set.mVariableTimerMs;
    // -1 asks for the default of 20 ms; other values are held to 10..100 ms, so the step below
    // stays between 0.1 and 1.
    if (period == -1.0f) period = 20.0f;
    if (period < 10.0f) period = 10.0f;
    if (period > 100.0f) period = 100.0f;
    gVariableTimerPeriod = period;
    snddrv.mVariableStep = 10.0f / period;
    sVariableAccum = 0.0f;
    everythird.store(0);
    sClockSamples = 0;
    AIInit(nullptr);
    AXInit();
    AXSetCompressor(0);
    if (set.mOutputChannels > 2) {
        AXSetMode(AX_MODE_DPL2);
        // A setting of 3 becomes 4, since anything above two channels runs as surround.
        set.mOutputChannels = 4;
    } else {
        AXSetMode(AX_MODE_STEREO);
    }
    for (SNDDRVSLOT& s : snddrv.mSlots) ResetSlot(s);
    snddrv.mPending = 0;
    // The mutex has to exist before the thread, whose first act is to take the library lock.
    SNDI_mutexalloc();
    sQuit.store(false);
    OSInitThreadQueue(&snddrv.mQueue);
    if (OSCreateThread(&snddrv.mThread, SNDDRV_thread, nullptr, snddrv.mStack + sizeof(snddrv.mStack),
                       sizeof(snddrv.mStack), 1, OS_THREAD_ATTR_DETACH)) {
        sThreadRunning = true;
        OSResumeThread(&snddrv.mThread);
        // The new thread makes one pass straight away. Waiting until it sleeps ensures that the
        // first frame's wake is not lost.
        WaitForSleep();
    }
    SNDDRV_initmixer();
    // Registered once the thread and the mixer are ready, because the callback wakes the one and
    // reads the output of the other.
    AXRegisterAuxACallback(SNDDRV_audiocallback, nullptr);
    AXSetAuxAReturnVolume(0xFFFF);
    sndgs.mEnabled = 1;
    return 0;
}

int SNDPLATFORM_restore(int) {
    // Shutdown order matters: first no more frames wake the thread, then the thread ends, and only
    // then does the mixer it uses go away.
    AXRegisterAuxACallback(nullptr, nullptr);
    StopThread();
    SNDDRV_restoremixer();
    AXQuit();
    AIReset();
    for (SNDDRVSLOT& s : snddrv.mSlots) ResetSlot(s);
    snddrv.mPending = 0;
    return 0;
}

void SNDPLATFORM_getvoicerange(int flags, int* first, int* end) {
    // The hardware flag wins if both are set. With neither, the outputs are left as the caller had
    // them.
    int hardware = HardwareCount();
    if (flags & 0x200) {
        *first = 0;
        *end = hardware;
    } else if (flags & 0x4) {
        *first = hardware;
        *end = sndgs.mNumVoices;
    }
}

int SNDPLATFORM_outputlatency() { return kSndErrNotSupported; }

void SNDDRV_audiocallback(s32** buffers, void*) {
    // Called inside the engine's frame with its lock held: the slice the
    // driver thread mixed during the previous frame goes out now.
    if (snddrv.mSoftware && buffers) {
        // Every FX bus hears what the hardware voices sent to aux A. The
        // engine calls us with interrupts disabled, which orders these
        // writes against a bus being switched off and its block freed.
        if (buffers[0] && sndmix.mBusMode)
            for (int b = 0; b < gMaxFxBuses; ++b) {
                // Has to come before the slice is copied out below, which overwrites buffers[0].
                // Only that left channel feeds the buses.
                float* wet = sndmix.mBusMode[b] == 1 ? MIX_getwetbuffer(b) : nullptr;
                if (!wet) continue;
                for (int k = 0; k < kMixSlice; ++k) wet[k] = static_cast<float>(buffers[0][k]);
            }
        // Mixer channels follow the speaker positions (2: right, left; 4:
        // front right, rear right, rear left, front left); the aux-A buffers
        // are left, right, left surround, right surround.
        static const int kStereo[2] = {1, 0}, kFour[4] = {1, 3, 2, 0};
        const int* to = sndmix.mChannels > 2 ? kFour : kStereo;
        // The slice replaces what the hardware voices sent to these buffers instead of being added
        // to it.
        for (int c = 0; c < 4 && c < sndmix.mChannels; ++c)
            if (buffers[to[c]]) std::memcpy(buffers[to[c]], sSlice[c], sizeof(sSlice[c]));
    }
    // Counted before the wake, so that the pass for this frame already sees it.
    everythird.fetch_add(1);
    PlatformWakeupOrTakeTurn(&snddrv.mQueue, &snddrv.mThread, DriverTurn, nullptr);
}

void SNDDRV_callbackdropvoice(AXVPB* ax) {
    // A voice already on its way back: the engine took it first.
    for (SNDDRVSLOT& s : snddrv.mSlots) {
        if (s.mReleaseAx != ax) continue;
        // The engine has this voice now; forgetting it here keeps SNDDRV_freenextframe from
        // freeing it a second time.
        s.mReleaseAx = nullptr;
        if (s.mFreeNextFrame) {
            s.mFreeNextFrame = 0;
            --snddrv.mPending;
        }
        return;
    }
    int c = static_cast<int>(ax->mUserContext);
    // The slot may have moved on to another voice, so the context counts only if the slot still
    // holds this very one.
    if (c < 0 || c >= kSndDrvSlots || snddrv.mSlots[c].mAx != ax || c >= sndgs.mNumVoices) return;
    int m = PlatformVoice(c).mMaster >= 0 ? PlatformVoice(c).mMaster : c;
    int voices[6];
    int n = GroupVoices(m, voices);
    for (int k = 0; k < n; ++k) {
        SNDDRVSLOT& s = snddrv.mSlots[voices[k]];
        if (!s.mAx) continue;
        // The dropped voice is merely forgotten, while its sister channels still belong to us and
        // are stopped now and freed at the next tick.
        SNDDRV_freeaxvoice(voices[k], voices[k] == c ? 1 : 2);
        s.mPlaying = 0;
    }
    // Covers the channels skipped above for lack of an AX voice; the others are free by now.
    for (int k = 0; k < n; ++k)
        if (PlatformVoice(voices[k]).mState != kVoiceFree) SNDVOICEI_free(voices[k]);
}

void iSNDserve() {
    int hardware = HardwareCount();
    for (int i = 0; i < hardware && i < kSndDrvSlots; ++i) {
        SNDDRVSLOT& s = snddrv.mSlots[i];
        if (!s.mAx || !s.mPlaying || s.mStart < 0) continue;
        bool on = OSDisableInterrupts();
        bool stopped = s.mAx->mState == AX_PB_STATE_STOP;
        OSRestoreInterrupts(on);
        if (!stopped || i >= sndgs.mNumVoices) continue;
        int voices[6];
        int n = GroupVoices(i, voices);
        for (int k = 0; k < n; ++k) {
            SNDDRVSLOT& o = snddrv.mSlots[voices[k]];
            if (!o.mPlaying) continue;
            // The master has stopped, so each channel still marked as playing is freed with it,
            // whatever its own state.
            SNDDRV_freeaxvoice(voices[k], 0);
            o.mPlaying = 0;
        }
    }
    SNDDRV_freenextframe();
    SNDDRV_DSPMixerUpdate();
}

// Hardware voices take no time multiplier or filters, so those arguments reach PlaySoftware only.
int SNDPLATFORM_playtimbre(SNDIPATCHHEADER* h, const void* base, int voice, int timeMult, int lowPass, int highPass) {
    if (voice < 0 || voice >= sndgs.mNumVoices || voice >= kSndDrvSlots) return kSndErrNoFree;
    if (PlatformVoice(voice).mRenderFlags & 0x200) return PlayHardware(h, base, voice);
    if (IsSoftware(voice) && snddrv.mSoftware) return PlaySoftware(h, base, voice, timeMult, lowPass, highPass);
    return kSndErrNoFree;
}

void SNDPLATFORM_tracecuts(bool on) { sTraceCuts = on; }

int SNDPLATFORM_stop(int voice) {
    if (voice < 0 || voice >= sndgs.mNumVoices) return kSndErrHandle;
    int voices[6];
    int n = GroupVoices(voice, voices);
    int r = 0;
    if (IsHardware(voice)) {
        for (int k = 0; k < n; ++k) {
            SNDDRVSLOT& s = snddrv.mSlots[voices[k]];
            if (!s.mAx) {
                // A channel without an AX voice sets the error but does not end the loop: the
                // remaining channels are still stopped, and the library voices below are still
                // freed.
                r = kSndErrHandle;
                continue;
            }
            AXSetVoiceState(s.mAx, AX_PB_STATE_STOP);
            if (s.mPlaying) {
                SNDDRV_freeaxvoice(voices[k], 0);
                s.mPlaying = 0;
            }
        }
    }
    if (IsSoftware(voice) && snddrv.mSoftware)
        for (int k = 0; k < n; ++k) {
            // The trace reads the mixer voice before MIX_stop and reports only voices in state 2
            // whose last value was not 0.
            const int mi = voices[k] - HardwareCount();
            if (sTraceCuts && mi >= 0 && mi < sndmix.mVoices && sndmix.mVoice && sndmix.mVoice[mi].mState == 2 &&
                sndmix.mVoice[mi].mLast != 0.0f)
                OSReport("mixer: audio frame %llu voice %d cut at %.0f\n",
                         static_cast<unsigned long long>(PlatformAudioFramesRendered()), mi,
                         static_cast<double>(sndmix.mVoice[mi].mLast));
            MIX_stop(mi);
        }
    // Whatever the device, the library's voices end with the stop.
    for (int k = 0; k < n; ++k)
        if (PlatformVoice(voices[k]).mState != kVoiceFree) SNDVOICEI_free(voices[k]);
    return r;
}

int SNDPLATFORM_setpitch(int voice) {
    if (IsSoftware(voice) && snddrv.mSoftware) {
        int voices[6];
        int n = GroupVoices(voice, voices);
        for (int k = 0; k < n; ++k) MIX_setpitch(voices[k] - HardwareCount(), SoftwarePitch(PlatformVoice(voice)));
        return 0;
    }
    if (!IsHardware(voice)) return 0;
    const CHANPUB& v = PlatformVoice(voice);
    // A ratio with 12 fraction bits: at the output rate the step is 4096, and pitch 2048 halves it
    // to a ratio of 0.5. The 32-bit product holds sample rates up to 1,048,575.
    u32 step = static_cast<u32>(v.mSampleRate) * 4096u / kSndOutputRate;
    u32 ratio = static_cast<u32>((static_cast<u64>(step) * v.mPitch) >> 12);
    int voices[6];
    int n = GroupVoices(voice, voices);
    for (int k = 0; k < n; ++k) {
        AXVPB* ax = snddrv.mSlots[voices[k]].mAx;
        if (!ax) return kSndErrHandle;
        AXSetVoiceSrcRatio(ax, static_cast<float>(ratio) / 4096.0f);
    }
    return 0;
}

// Time multiplier, low-pass and high-pass act on software voices only (each
// channel of the group); hardware voices ignore them. -9 when a stage cannot
// be made.
int SNDPLATFORM_timemult(int voice, int ratio) {
    if (!IsSoftware(voice) || !snddrv.mSoftware) return 0;
    int voices[6];
    int n = GroupVoices(voice, voices);
    for (int k = 0; k < n; ++k) MIX_settimemult(voices[k] - HardwareCount(), ratio);
    return 0;
}

int SNDPLATFORM_lowpass(int voice, int cutoff) {
    if (!IsSoftware(voice) || !snddrv.mSoftware) return 0;
    // The cutoff as a fraction of half the output rate: a quarter of the output rate gives 0.5.
    float fraction = static_cast<float>(cutoff) * (1.0f / (0.5f * static_cast<float>(kSndOutputRate)));
    int voices[6];
    int n = GroupVoices(voice, voices);
    int r = 0;
    for (int k = 0; k < n; ++k)
        if (MIX_setlowpass(voices[k] - HardwareCount(), fraction) != 0) r = kSndErrNoFree;
    return r;
}

int SNDPLATFORM_highpass(int voice, int cutoff) {
    if (!IsSoftware(voice) || !snddrv.mSoftware) return 0;
    int voices[6];
    int n = GroupVoices(voice, voices);
    int r = 0;
    for (int k = 0; k < n; ++k)
        if (MIX_sethighpass(voices[k] - HardwareCount(), cutoff) != 0) r = kSndErrNoFree;
    return r;
}

int SNDPLATFORM_setfxlevel(int voice, int bus) {
    if (voice < 0 || voice >= sndgs.mNumVoices || bus < 0 || bus >= gMaxFxBuses) return kSndErrNotSupported;
    const CHANPUB& v = PlatformVoice(voice);
    float level = v.mGain * v.mSends[bus];
    if (IsHardware(voice)) {
        // A hardware voice has a single send, aux A, which the audio callback passes to the FX
        // buses in mode 1. The bus number only selects which send level is used.
        SNDDRV_DSPMixerSetAuxBus(snddrv.mSlots[voice].mAx, static_cast<int>(32767.0f * level), kMixAuxBusA);
        return 0;
    }
    if (!IsSoftware(voice)) return kSndErrNotSupported;
    if (snddrv.mSoftware) SNDMIX_setwetgain(voice - HardwareCount(), bus, level);
    return 0;
}

int SNDPLATFORM_getcurframe(int voice) {
    if (IsSoftware(voice) && snddrv.mSoftware) return MIX_getframe(voice - HardwareCount());
    if (!IsHardware(voice)) return 0;
    const SNDDRVSLOT& s = snddrv.mSlots[voice];
    if (!s.mAx || s.mStart < 0) return 0;
    bool on = OSDisableInterrupts();
    // A voice that is not running reports its end address as the position. State and address are
    // read together, so that they belong to the same moment.
    u32 addr = s.mAx->mState == AX_PB_STATE_RUN ? s.mAx->mAddr.mCurrentAddress : s.mAx->mAddr.mEndAddress;
    bool adpcm = s.mAx->mAddr.mFormat == AX_PB_FORMAT_ADPCM;
    OSRestoreInterrupts(on);
    s32 d = static_cast<s32>(addr - static_cast<u32>(s.mStart));
    // Sixteen nibbles hold 14 samples, hence 7/8: an offset of 32 nibbles gives frame 28. PCM16
    // addresses already count samples.
    return adpcm ? (d * 7) >> 3 : d;
}

int SNDPLATFORM_filteradd(int voice, SNDFILTERDEF* filter) {
    if (!IsSoftware(voice) || !snddrv.mSoftware) return -7;
    int voices[6];
    int n = GroupVoices(voice, voices);
    int r = 0;
    // A failure on one channel does not stop the loop, so filters already added to other channels
    // stay in place.
    for (int k = 0; k < n; ++k)
        if (MIX_filteradd(voices[k] - HardwareCount(), k, filter) != 0) r = kSndErrNoFree;
    return r;
}

int SNDPLATFORM_packetplay(int player, int voice, int timeMult, int lowPass, int highPass, const void* format,
                           const void* attributes) {
    if (voice < 0 || voice >= sndgs.mNumVoices || voice >= kSndDrvSlots) return kSndErrNotSupported;
    // Stored before the mixer voices are set up, since PacketSource finds the player through the
    // master's slot. 255 means none, so a player number has to stay below that.
    snddrv.mSlots[voice].mPacketPlayer = static_cast<u8>(player);
    if (!IsSoftware(voice) || !snddrv.mSoftware || !format) return kSndErrNotSupported;
    const auto* f = static_cast<const SNDSAMPLEFORMAT*>(format);
    const auto* a = static_cast<const SNDSAMPLEATTR*>(attributes);
    CHANPUB& master = PlatformVoice(voice);
    master.mSampleRate = f->mSampleRate;
    int voices[6];
    int n = GroupVoices(voice, voices);
    for (int i = 0; i < n; ++i) {
        int mi = voices[i] - HardwareCount();
        const void* stretch = a ? a->mCodecState[i] : nullptr;
        int stretchBytes = a ? a->mCodecStateLength[i] : 0;
        int r = MIX_playinit(mi, f->mCodec, 0, nullptr, nullptr, stretch, f->mChannels, 0, -1, -1, 0, i, stretchBytes);
        if (r == 0) r = MIX_setpitch(mi, SoftwarePitch(master));
        if (r != 0) return SoftwareStartFailed(voices, i + 1);
    }
    for (int i = 0; i < n; ++i) {
        Snd::Hal::SetPan(voices[i]);
        Snd::Hal::SetVol(voices[i]);
    }
    if (!SoftwareStartControls(voice, timeMult, lowPass, highPass)) return SoftwareStartFailed(voices, n);
    // As with a sample, the channels start only once the whole group is ready.
    for (int i = 0; i < n; ++i) {
        MIX_play(voices[i] - HardwareCount());
        snddrv.mSlots[voices[i]].mPlaying = 1;
    }
    return 0;
}
int SNDPLATFORM_packetoverhead() { return 0; }
int SNDPLATFORM_packetplaycreate(int, void*) { return 0; }
int SNDPLATFORM_packetplaydestroy(int) { return 0; }

void Snd::Hal::SetVolInternal(int voice) {
    if (IsSoftware(voice) && snddrv.mSoftware) {
        const CHANPUB& v = PlatformVoice(voice);
        const SNDDRVSLOT& s = snddrv.mSlots[voice];
        // The mixer takes volume and pan as one gain, so a pan change has to come through here as
        // well. Gain 1 with dry 127 leaves just the pan gain.
        for (int c = 0; c < sndmix.mChannels; ++c) SNDMIX_setdrygain(voice - HardwareCount(), c, v.mGain * static_cast<float>(v.mDry) / 127.0f * s.mGains[c]);
        return;
    }
    if (!IsHardware(voice)) return;
    const CHANPUB& v = PlatformVoice(voice);
    SNDDRV_DSPMixerSetVol(snddrv.mSlots[voice].mAx, static_cast<int>(258.0f * v.mGain * v.mDry));
}

void Snd::Hal::SetDry(int voice) {
    if (IsHardware(voice) || IsSoftware(voice)) SetVolInternal(voice);
}

void Snd::Hal::SetPan(int voice) {
    if (voice < 0 || voice >= sndgs.mNumVoices || voice >= kSndDrvSlots) return;
    const CHANPUB& v = PlatformVoice(voice);
    SNDDRVSLOT& s = snddrv.mSlots[voice];
    if (v.mLowFrequency) {
        for (float& g : s.mGains) g = 0.0f;
    } else if (gFoldDownTarget == 0) {
        // 0.7071 on both sides halves the power of each, so that the pair together keeps the power
        // of the one source.
        static const float kMono[6] = {0.7071068f, 0.7071068f, 0, 0, 0, 0};
        std::memcpy(s.mGains, kMono, sizeof(kMono));
    } else {
        SNDI_aztospkrvol(v.mAzimuth, s.mGains);
    }
    if (IsSoftware(voice) && !v.mLowFrequency && sndmix.mChannels > 2) {
        // Four mixer channels: the surround balance rows (left, right, left
        // surround, right surround) in the mixer's speaker order.
        const u16* row = SNDDRV_dolbypl2balances[(v.mAzimuth >> 8) & 0xFF];
        // Dividing by 32767 turns the table's levels into gains: row 0 gives about 0.707 on front
        // right and front left and 0 on the rear pair.
        s.mGains[0] = row[1] / 32767.0f;
        s.mGains[1] = row[3] / 32767.0f;
        s.mGains[2] = row[2] / 32767.0f;
        s.mGains[3] = row[0] / 32767.0f;
        s.mGains[5] = 0.0f;
    }
    if (IsHardware(voice)) SNDDRV_DSPMixerSetPan(s.mAx, s.mGains, v.mAzimuth, v.mLowFrequency);
    else if (IsSoftware(voice)) SetVolInternal(voice);
}

void SNDI_mutexalloc() {
    if (sMutexReady) return;
    OSInitMutex(&snddrv.mMutex);
    sMutexReady = true;
}
// Does nothing: once initialised, the mutex stays in use across a stop and a new start.
void SNDI_mutexfree() {}
void SNDI_mutexlock() {
    SNDI_mutexalloc(); // the lock may be taken before the first start
    OSLockMutex(&snddrv.mMutex);
}
void SNDI_mutexunlock() { OSUnlockMutex(&snddrv.mMutex); }
bool SNDI_mutextrylockfree() {
    SNDI_mutexalloc();
    return PlatformTryLockFreeMutex(&snddrv.mMutex);
}

int Snd::Hal::SetCustomFx(GlobalFxProcessor* processor, void* preset) {
    if (!processor || !preset) return 0;
    SNDSYS_entercritical();
    int handle = 0;
    for (int i = 0; i < kFxInstalls && snddrv.mSoftware; ++i) {
        // Takes the first free entry and makes one attempt. The result stays 0 when the mixer is
        // off, the table is full or the effect cannot be made.
        if (sFxInstalls[i].mInstance) continue;
        BUSNODE_INSTANCE* in = MIX_initreverb(kSndOutputRate, processor->mBus, preset);
        if (in) {
            sFxInstalls[i] = FxInstall{processor, processor->mBus, in};
            handle = i + 1;
        }
        break;
    }
    SNDSYS_leavecritical();
    return handle;
}

int Snd::Hal::Reset(GlobalFxProcessor* processor) {
    SNDSYS_entercritical();
    int h = processor ? processor->mCustom : 0;
    // The entry has to belong to this processor, so an old handle whose entry now serves another
    // one is ignored. Clearing the entry makes a second reset harmless.
    if (h >= 1 && h <= kFxInstalls && sFxInstalls[h - 1].mProcessor == processor && sFxInstalls[h - 1].mInstance) {
        MIX_restorereverb(sFxInstalls[h - 1].mBus, sFxInstalls[h - 1].mInstance);
        sFxInstalls[h - 1] = FxInstall{};
    }
    SNDSYS_leavecritical();
    return 0;
}

void SNDPLATFORM_advanceclock(int samples) {
    if (!sndgs.mEnabled || samples <= 0) return;
    sClockSamples += samples;
    s16 frame[AX_FRAME_SAMPLES * 2];
    // Samples short of a whole frame are kept for the next call, so two calls of half a frame each
    // render one frame.
    while (sClockSamples >= kSndFrameSamples) {
        sClockSamples -= kSndFrameSamples;
        AXRenderFrame(frame);
        // Lets the woken driver thread finish its pass before the next frame, so that several
        // frames rendered in one call each get their own slice.
        PlatformWaitWokenThreads();
    }
}

void SNDPLATFORM_failnextinit(int code) { sFailNextInit = code; }
