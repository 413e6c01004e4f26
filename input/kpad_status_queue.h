// Remote sampling off the main thread: a periodic alarm at 180 Hz reads every
// remote at most on every third call into a ring of 32 timed samples per
// channel, which each device drains in time order once per frame.
#pragma once
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "platform/pad/kpad.h"

#include <atomic>

class KPADStatusQueue {
public:
    static constexpr int kRingSize = 32;
    static constexpr int kReadSize = 16;
    static constexpr u32 kAlarmTag = 234;
    static constexpr OSTime kAlarmPeriod = OS_TIMER_CLOCK / 180; // 5.5555 ms

    // Creates the single queue, in async mode; later calls do nothing.
    static void Init();
    static KPADStatusQueue* Get() { return sQueue; }
    // Test support: removes the queue (its alarm cancelled).
    static void Shutdown();

    // On: the periodic alarm starts at once. Off: the alarm stops, a running
    // read is waited for, and the caller reads once itself.
    void SetAsyncMode(bool on);
    bool IsAsync() const { return mAsync; }
    // Reads every channel into its ring (one sample per channel when forced).
    void PollDevices(bool forced);
    // The channel's oldest sample later than the last one handed out and earlier
    // than now; false when there is none.
    bool GetNextStatus(int channel, KPADStatus* out);

    // The alarm's handler (interrupt context).
    static void AlarmHandler(OSAlarm* alarm, OSContext* context);

    // Diagnostics.
    static int sCallsSinceRead;
    static int sSkippedReads;  // calls 3 to 5 that found the library active
    static int sForcedReads;
    static int sReads;
    // Test support: called between a drain's copy and its re-check of the slot.
    static void (*sAfterCopyHook)(int channel, int slot);

private:
    KPADStatusQueue() = default;

    std::atomic<bool> mAsync{false};
    OSAlarm mAlarm = {};
    int mWriteIndex[WPAD_MAX_CONTROLLERS] = {};
    KPADStatus mSamples[WPAD_MAX_CONTROLLERS][kRingSize] = {};
    std::atomic<OSTime> mTimes[WPAD_MAX_CONTROLLERS][kRingSize] = {}; // 0: empty slot
    OSTime mLastHanded[WPAD_MAX_CONTROLLERS] = {};
    std::atomic<bool> mPolling{false};

    static KPADStatusQueue* sQueue;
    static KPADStatus sReadBuffer[kReadSize];
};
