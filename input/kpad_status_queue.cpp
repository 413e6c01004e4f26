// The sampling queue: alarm pacing, the reads into the rings and the drain.
#include "input/kpad_status_queue.h"

#include "platform/pad/pad_host.h"

#include <cstring>
#include <thread>

// Samples the remotes from a periodic alarm and hands the samples to the frame's code. The handler
// paces the reads, PollDevices copies what KPADRead returns into a ring per channel with a time
// for each slot, and GetNextStatus takes samples out by time. Both sides share the slot times
// without a lock: 0 marks a slot being written, and a time that changed during a copy makes the
// drain search again.
KPADStatusQueue* KPADStatusQueue::sQueue = nullptr;
KPADStatus KPADStatusQueue::sReadBuffer[kReadSize];
int KPADStatusQueue::sCallsSinceRead = 0;
int KPADStatusQueue::sSkippedReads = 0;
int KPADStatusQueue::sForcedReads = 0;
int KPADStatusQueue::sReads = 0;
void (*KPADStatusQueue::sAfterCopyHook)(int, int) = nullptr;

void KPADStatusQueue::Init() {
    if (sQueue) return;
    sQueue = new KPADStatusQueue(); // lives to the end of the program
    sQueue->SetAsyncMode(true);
}

void KPADStatusQueue::Shutdown() {
    if (!sQueue) return;
    // Cleared before the alarm is cancelled, so that a handler call starting in between returns
    // without reading.
    sQueue->mAsync = false;
    PlatformPadCancelSampleAlarm(&sQueue->mAlarm);
    delete sQueue;
    sQueue = nullptr;
    sCallsSinceRead = sSkippedReads = sForcedReads = sReads = 0;
}

void KPADStatusQueue::SetAsyncMode(bool on) {
    if (on) {
        mAsync = true;
        OSCreateAlarm(&mAlarm);
        OSSetAlarmUserData(&mAlarm, reinterpret_cast<void*>(static_cast<uintptr_t>(kAlarmTag)));
        PlatformPadSetSampleAlarm(&mAlarm, kAlarmPeriod, AlarmHandler);
        return;
    }
    mAsync = false;
    PlatformPadCancelSampleAlarm(&mAlarm);
    while (mPolling) std::this_thread::yield();
    PollDevices(false);
}

void KPADStatusQueue::AlarmHandler(OSAlarm*, OSContext*) {
    KPADStatusQueue* q = sQueue;
    if (!q || !q->mAsync) return;
    if (++sCallsSinceRead < 3) return;
    // Calls 1 and 2 have returned above, calls 3 to 5 read only if the library is idle, and call 6
    // reads regardless. At 180 Hz that puts 16.7 to 33.3 ms between reads.
    const bool forced = sCallsSinceRead >= 6;
    if (!forced && WPADIsLibraryActive()) {
        ++sSkippedReads; // never re-enter the library from the alarm
        return;
    }
    if (forced) ++sForcedReads;
    q->PollDevices(forced);
    sCallsSinceRead = 0;
}

void KPADStatusQueue::PollDevices(bool forced) {
    mPolling = true;
    ++sReads;
    for (int chan = 0; chan < WPAD_MAX_CONTROLLERS; ++chan) {
        s32 err = 0;
        const s32 n = KPADRead(chan, sReadBuffer, forced ? 1 : kReadSize, &err);
        const OSTime now = WPADGetSampleTime();
        for (s32 i = 0; i < n; ++i) {
            const int slot = mWriteIndex[chan];
            // The slot reads as empty while it is written, so a drain copying it sees the change.
            mTimes[chan][slot] = 0;
            memcpy(&mSamples[chan][slot], &sReadBuffer[i], sizeof(KPADStatus));
            // The time is stored after the data, because a nonzero time is what makes the slot
            // visible to the drain.
            mTimes[chan][slot] = now;
            mWriteIndex[chan] = (slot + 1) % kRingSize;
        }
    }
    mPolling = false;
}

bool KPADStatusQueue::GetNextStatus(int channel, KPADStatus* out) {
    if (channel < 0 || channel >= WPAD_MAX_CONTROLLERS || !out) return false;
    const OSTime now = WPADGetSampleTime();
    while (true) {
        int best = -1;
        OSTime bestTime = 0;
        for (int slot = 0; slot < kRingSize; ++slot) {
            const OSTime t = mTimes[channel][slot];
            // Empty slots never pass, since mLastHanded starts at 0 and only grows. With 100
            // handed out last and now at 130, slots timed 90, 110, 120 and 130 give 110.
            if (t <= mLastHanded[channel] || t >= now) continue;
            if (best < 0 || t < bestTime) best = slot, bestTime = t;
        }
        if (best < 0) return false;
        KPADStatus copy;
        memcpy(&copy, &mSamples[channel][best], sizeof(copy));
        if (sAfterCopyHook) sAfterCopyHook(channel, best);
        if (mTimes[channel][best] != bestTime) continue; // overwritten meanwhile: search again
        *out = copy;
        mLastHanded[channel] = bestTime;
        return true;
    }
}
