// The sound system state: options, start-up and shut-down, the critical
// section, the client tables and the clocks.
#include "sndlib/system/snd_system.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"

#include <cstring>
#include <initializer_list>

// Holds the library's global state and carries it from options through start-up to shut-down.
// SNDSYS_getopts fills the defaults on first use, SNDSYS_setopts passes settings to the platform,
// and SNDSYSI_init builds the heap, the lock, the voice and bank tables and the driver, which
// SNDSYS_restore takes down again. While running, SNDSYSI_timerservice turns the driver's calls
// into 100 Hz ticks, while the server clients and the variable timer have walks of their own.
// ReInit applies pending settings and rebuilds the voice table but keeps the heap and the banks.
SNDGLOBALSTATE sndgs;
float gMasterVol = 1.0f;
int gMaxFxBuses = 1;
Snd::OutputMode outputmode = Snd::kOutputSurround;
u8 gTotalOutputChannels = 0;
SNDPENDING gOutputModeNext;
SNDPENDING gVoicesNext[4];
SNDPENDING gOutputSampleRateNext[4];
void* pheap = nullptr;
int heapsize = 0;
void (*gMutexLockFn)() = Snd::DefaultMutexLockFn;
void (*gMutexUnlockFn)() = Snd::DefaultMutexUnlockFn;
bool (*gMutexTryLockFreeFn)() = Snd::DefaultMutexTryLockFreeFn;
CListDStack gVariableTimerList;
int gVariableTimerTick = 0;
float gVariableTimerPeriod = 20.0f;

namespace {
bool sOptsRead = false;   // the first SNDSYS_getopts fills the defaults
// -1 differs from the tick's starting value 0, so the first service after a start runs the clients
// even at tick 0.
int sVariableServed = -1; // the variable tick last served
} // namespace

// Errors and results are separate number sets: error -6 (memory) becomes result -2, while error -1
// (argument) has no case of its own and becomes result -6.
int Snd::SndErrToResult(int err) {
    switch (err) {
    case 0: return 0;
    case -19: return -1;
    case -18: return -7;
    case -15: return -8;
    case -14: return -4;
    case -10: return -9;
    case -9:
    case -6: return -2;
    case -8: return -10;
    case -7: return -11;
    default: return -6;
    }
}

// Every copy of the settings goes through here, so a field added to the struct but not to this
// list would be lost between SNDSYS_getopts and SNDSYS_setopts.
SNDSYSSET& SNDSYSSET::operator=(const SNDSYSSET& o) {
    if (this == &o) return *this;
    mRandomSeed = o.mRandomSeed;
    mMaxBanks = o.mMaxBanks;
    mSampleRate = o.mSampleRate;
    for (int i = 0; i < 3; ++i) mVoices[i] = o.mVoices[i];
    mVoicesPad = o.mVoicesPad;
    mVariableTimerMs = o.mVariableTimerMs;
    mStealEqual = o.mStealEqual;
    mMaxStreams = o.mMaxStreams;
    mOutputChannels = o.mOutputChannels;
    mExtraChannels = o.mExtraChannels;
    mHeapThreshold = o.mHeapThreshold;
    mNumRenderModes = o.mNumRenderModes;
    for (int i = 0; i < 6; ++i) mRenderModes[i] = o.mRenderModes[i];
    mHardwareHeap = o.mHardwareHeap;
    mHardwareHeapSize = o.mHardwareHeapSize;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) mAzimuths[r][c] = o.mAzimuths[r][c];
    return *this;
}

void Snd::DefaultMutexLockFn() { SNDI_mutexlock(); }
void Snd::DefaultMutexUnlockFn() { SNDI_mutexunlock(); }
bool Snd::DefaultMutexTryLockFreeFn() { return SNDI_mutextrylockfree(); }

// The platform's answer is returned by the call that fills the defaults; later calls return 0. A
// null pointer still triggers that first fill.
int SNDSYS_getopts(SNDSYSOPTS* opts) {
    int result = 0;
    if (!sOptsRead) {
        sOptsRead = true;
        SNDSYSSET& s = sndgs.mOpts.mSet;
        s.mMaxBanks = 16;
        s.mHeapThreshold = 90;
        s.mStealEqual = 1;
        s.mVoicesPad = 0;
        s.mVariableTimerMs = -1.0f;
        sndgs.mApplied = s;
        result = SNDPLATFORM_outputcaps();
    }
    if (opts) {
        opts->mCaps = sndgs.mOpts.mCaps;
        opts->mSet = sndgs.mOpts.mSet;
        for (int i = 0; i < 5; ++i) opts->mHooks[i] = sndgs.mOpts.mHooks[i];
    }
    return result;
}

int SNDSYS_setopts(const SNDSYSOPTS* opts) {
    if (!opts) return kSndErrArg;
    // The capabilities in the caller's copy are not taken over; the settings and hooks are.
    sndgs.mOpts.mSet = opts->mSet;
    for (int i = 0; i < 5; ++i) sndgs.mOpts.mHooks[i] = opts->mHooks[i];
    SNDPLATFORM_outputset();
    // Copied after the platform has adjusted the live settings, so a request for 9 channels that
    // was cut to 4 is recorded as 4.
    sndgs.mApplied = sndgs.mOpts.mSet;
    return 0;
}

void SNDSYS_entercritical() {
    gMutexLockFn();
    // Changed after locking here and before unlocking in SNDSYS_leavecritical, so the count is
    // touched by the thread that holds the lock.
    ++sndgs.mCritDepth;
}

void SNDSYS_leavecritical() {
    --sndgs.mCritDepth;
    gMutexUnlockFn();
}

namespace {

void BuildSpeakers() {
    gTotalOutputChannels = static_cast<u8>(sndgs.mOpts.mSet.mOutputChannels + sndgs.mOpts.mSet.mExtraChannels);
    SNDI_precalcaztospkrvol();
}

// Clearing the pointers makes a repeated call harmless. The heap must still exist, so this runs
// before SNDMEMI_restore.
void FreeTables() {
    if (sndgs.mVoices) SNDMEMI_free(sndgs.mVoices);
    if (sndgs.mBanks) SNDMEMI_free(sndgs.mBanks);
    sndgs.mVoices = nullptr;
    sndgs.mBanks = nullptr;
}

// A function may be added twice: it then runs twice a round, and RemoveClient takes out the first
// entry alone.
int AddClient(SNDCLIENTFN* table, s8& count, SNDCLIENTFN fn) {
    if (count >= kSndClientSlots) return kSndErrQueueFull;
    table[count++] = fn;
    return 0;
}

void RemoveClient(SNDCLIENTFN* table, s8& count, SNDCLIENTFN fn) {
    for (int i = 0; i < count; ++i) {
        if (table[i] != fn) continue;
        // Closing the gap keeps the calling order: {A, B, C} without B becomes {A, C}. The loops
        // that run the clients rely on this shift to notice a removal.
        for (int j = i; j < count - 1; ++j) table[j] = table[j + 1];
        table[--count] = nullptr;
        return;
    }
}

} // namespace

// The records and the send levels share one allocation, so freeing mVoices releases both. With 80
// voices and 2 buses, 160 floats follow the records and voice 3 gets floats 6 and 7. Both callers
// hold the critical section. With no voices, a null answer from the heap is not an error.
int SNDSYSI_chanpubinit() {
    int n = sndgs.mNumVoices;
    size_t records = sizeof(CHANPUB) * static_cast<size_t>(n);
    size_t sends = sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(gMaxFxBuses);
    sndgs.mVoices = static_cast<CHANPUB*>(SNDMEMI_allocz(static_cast<int>(records + sends)));
    if (!sndgs.mVoices && n > 0) return kSndErrMemory;
    if (!sndgs.mVoices) return 0;
    std::memset(sndgs.mVoices, 0, records + sends);
    float* send = reinterpret_cast<float*>(reinterpret_cast<u8*>(sndgs.mVoices) + records);
    for (int i = 0; i < n; ++i) sndgs.mVoices[i].mSends = send + static_cast<size_t>(i) * gMaxFxBuses;
    return 0;
}

int SNDSYSI_init(void* heap, int size, int) {
    // A second start while running reports success and ignores the new block.
    if (sndgs.mEnabled) return 0;
    // Too small or no block at all is refused before anything changes: the
    // heap would otherwise start over memory that is not there.
    if (!heap || size < 64) return kSndErrArg;
    // The heap keeps its header inside the block, so clearing has to come before SNDMEMI_init.
    std::memset(heap, 0, static_cast<size_t>(size));
    if (!SNDMEMI_init(heap, size)) return kSndErrArg;
    // A count of 0 means that no options with voices have been applied yet; writing the options
    // back unchanged lets the platform work out the count.
    if (sndgs.mNumVoices == 0) {
        SNDSYSOPTS o;
        SNDSYS_getopts(&o);
        SNDSYS_setopts(&o);
    }
    SNDI_randomseed(sndgs.mOpts.mSet.mRandomSeed);
    // Comes before the first SNDSYS_entercritical, whose default lock function uses this mutex.
    SNDI_mutexalloc();
    sndgs.mEnabled = 1;
    SNDSYS_entercritical();
    int err = SNDSYSI_chanpubinit();
    if (!err) {
        // With mMaxBanks at 0 there is nothing to allocate, and a null answer is then accepted.
        size_t bytes = sizeof(SNDBANKSLOT) * sndgs.mOpts.mSet.mMaxBanks;
        sndgs.mBanks = static_cast<SNDBANKSLOT*>(SNDMEMI_allocz(static_cast<int>(bytes)));
        if (sndgs.mBanks) std::memset(sndgs.mBanks, 0, bytes);
        else if (bytes) err = kSndErrMemory;
    }
    SNDSYS_leavecritical();
    if (err) {
        FreeTables();
        SNDMEMI_restore();
        sndgs.mEnabled = 0;
        return err;
    }
    sndgs.mTimerCalls = 0;
    sndgs.mTimerRate = 0;
    sndgs.mTicks = 0;
    gMasterVol = 1.0f;
    sndgs.mNum100HzClients = 0;
    sndgs.mNumServerClients = 0;
    sVariableServed = -1;
    int driver = SNDPLATFORM_init(0);
    // Any negative answer undoes the start. The tables go back before the heap is forgotten, since
    // SNDMEMI_free needs its records.
    if (driver < 0) {
        SNDPLATFORM_restore(0);
        SNDI_mutexfree();
        FreeTables();
        SNDMEMI_restore();
        sndgs.mEnabled = 0;
        return driver;
    }
    BuildSpeakers();
    return 0;
}

int SNDSYS_restore() {
    if (!sndgs.mEnabled) return kSndErrNotInit;
    // The hooks run while the driver, the tables and the heap are still in place, so the modules
    // behind them can give up what they hold. The lock is freed last, after the final critical
    // section.
    if (sndgs.mModuleBankHook) sndgs.mModuleBankHook();
    if (sndgs.mSpareHooks[0]) sndgs.mSpareHooks[0]();
    if (sndgs.mSpareHooks[1]) sndgs.mSpareHooks[1]();
    if (sndgs.mStreamHook) sndgs.mStreamHook();
    if (sndgs.mSpareHooks[2]) sndgs.mSpareHooks[2]();
    SNDI_freespkrtable();
    if (sndgs.mBankHook) sndgs.mBankHook(-1);
    SNDPLATFORM_restore(0);
    SNDSYS_entercritical();
    FreeTables();
    SNDSYS_leavecritical();
    int high = SNDMEMI_restore();
    sndgs.mEnabled = 0;
    sndgs.mNum100HzClients = 0;
    sndgs.mNumServerClients = 0;
    SNDI_mutexfree();
    return high;
}

// Clearing each flag as its value is taken makes a request count once. The output mode goes to the
// global instead of the options, because ReInit passes it to SNDPLATFORM_ModeSetUp next.
void SNDSYSI_updatesso(SNDSYSOPTS* opts) {
    if (gOutputModeNext.mPending) {
        outputmode = static_cast<Snd::OutputMode>(gOutputModeNext.mValue);
        gOutputModeNext.mPending = false;
    }
    for (int d : {0, 2}) {
        if (gVoicesNext[d].mPending) {
            opts->mSet.mVoices[d] = static_cast<u8>(gVoicesNext[d].mValue);
            gVoicesNext[d].mPending = false;
        }
    }
    if (gOutputSampleRateNext[0].mPending) {
        opts->mSet.mSampleRate = static_cast<u16>(gOutputSampleRateNext[0].mValue);
        gOutputSampleRateNext[0].mPending = false;
    }
}

int Snd::System::ReInit() {
    if (!sndgs.mEnabled) return kSndResultRefused;
    if (sndgs.mModuleBankReInitHook) sndgs.mModuleBankReInitHook();
    if (sndgs.mSpareHooks[3]) sndgs.mSpareHooks[3]();
    int inUse[3];
    // No FX bus can be held yet: the effects buses come with the mixer.
    if (SNDPROFILE_voices(inUse) > 0) return kSndResultRefused;
    SNDPLATFORM_restore(1);
    SNDSYSOPTS o;
    SNDSYS_getopts(&o);
    SNDSYSI_updatesso(&o);
    SNDPLATFORM_ModeSetUp(&o, outputmode);
    // The voice count is fixed when options are applied while stopped, so the library counts as
    // stopped for this one call. Going from 16 to 4 software voices beside 64 hardware ones takes
    // the count from 80 to 68.
    sndgs.mEnabled = 0;
    SNDSYS_setopts(&o);
    sndgs.mEnabled = 1;
    SNDSYS_entercritical();
    // The old table goes back first, so the new one can use its space. The pointer is cleared in
    // case the allocation fails.
    if (sndgs.mVoices) SNDMEMI_free(sndgs.mVoices);
    sndgs.mVoices = nullptr;
    int err = SNDSYSI_chanpubinit();
    SNDSYS_leavecritical();
    if (err) return Snd::SndErrToResult(err);
    SNDPLATFORM_init(1);
    BuildSpeakers();
    return 0;
}

void SNDSYS_service() {
    if (!sndgs.mEnabled) return;
    for (int i = 0; i < sndgs.mNumServerClients; ++i) {
        // With {A, B, C} and A removing itself, slot 0 holds B after the call; the index steps
        // back and B runs next. If the last client leaves, the count check stops the slot from
        // being read.
        SNDCLIENTFN fn = sndgs.mServerClients[i];
        fn();
        // A client may remove itself: the next one has moved into its place.
        if (i < sndgs.mNumServerClients && sndgs.mServerClients[i] != fn) --i;
    }
}

int SNDSYS_add100hzclient(SNDCLIENTFN fn) {
    if (!sndgs.mEnabled) return kSndErrNotInit;
    SNDSYS_entercritical();
    int r = AddClient(sndgs.m100HzClients, sndgs.mNum100HzClients, fn);
    SNDSYS_leavecritical();
    return r;
}

void SNDSYS_remove100hzclient(SNDCLIENTFN fn) {
    if (!sndgs.mEnabled) return;
    SNDSYS_entercritical();
    RemoveClient(sndgs.m100HzClients, sndgs.mNum100HzClients, fn);
    SNDSYS_leavecritical();
}

int iSNDserveraddclient(SNDCLIENTFN fn) { return AddClient(sndgs.mServerClients, sndgs.mNumServerClients, fn); }
void iSNDserverremoveclient(SNDCLIENTFN fn) { RemoveClient(sndgs.mServerClients, sndgs.mNumServerClients, fn); }

// Spreads 100 ticks over each second of calls. At 111 calls a second the first call has target 100
// / 111 = 0 and runs tick 0; after 111 calls the target is 100 and mTicks is 101. A changed rate
// restarts both counters, as the old call count means nothing at the new rate.
void SNDSYSI_timerservice(int callsPerSecond) {
    if (!sndgs.mEnabled || callsPerSecond <= 0) return;
    if (callsPerSecond != sndgs.mTimerRate) {
        sndgs.mTimerRate = static_cast<s16>(callsPerSecond);
        sndgs.mTimerCalls = 0;
        sndgs.mTicks = 0;
    }
    ++sndgs.mTimerCalls;
    // Multiplied in 64 bits, because a 32-bit product would overflow after 42,949,672 calls.
    u32 target = static_cast<u32>(static_cast<u64>(sndgs.mTimerCalls) * 100u / static_cast<u32>(callsPerSecond));
    while (sndgs.mTicks <= target) SNDSYSI_100hzserver();
}

void SNDSYSI_100hzserver() {
    // Counted before the work, so the clients and voices of this tick see the new number.
    ++sndgs.mTicks;
    iSNDserve();
    for (int i = 0; i < sndgs.mNum100HzClients; ++i) {
        SNDCLIENTFN fn = sndgs.m100HzClients[i];
        fn();
        if (i < sndgs.mNum100HzClients && sndgs.m100HzClients[i] != fn) --i;
    }
    SNDVOICEI_tick();
}

void SNDSYSI_variabletimerservice() {
    // Repeated calls within one tick do nothing, and a tick that jumped by several still runs each
    // client once.
    if (gVariableTimerTick == sVariableServed) return;
    sVariableServed = gVariableTimerTick;
    for (CListDNode* n = gVariableTimerList.mHead; n;) {
        CListDNode* next = n->mNext; // the client may remove itself
        auto* client = static_cast<Snd::VariableTimerClient*>(n);
        if (client->mCallback) client->mCallback(client->mContext);
        n = next;
    }
}

void Snd::Util::RemoveVariableTimerClient(VariableTimerClient* client) {
    if (client) CListDStack::Remove(client);
}

int SNDPROFILEI_voicesinrange(int mask) {
    if (!sndgs.mEnabled || !sndgs.mVoices) return 0;
    int first = 0, end = 0;
    SNDPLATFORM_getvoicerange(mask, &first, &end);
    int n = 0;
    // The platform's range is also cut at mNumVoices, so it cannot lead past the end of the table.
    for (int i = first; i < end && i < sndgs.mNumVoices; ++i)
        if (sndgs.mVoices[i].mState != kVoiceFree) ++n;
    return n;
}

int SNDPROFILE_voices(int out[3]) {
    out[0] = SNDPROFILEI_voicesinrange(0x4);
    out[1] = 0;
    out[2] = SNDPROFILEI_voicesinrange(0x200);
    return out[0] + out[2];
}

int SNDPROFILE_outputlatency() { return sndgs.mEnabled ? SNDPLATFORM_outputlatency() : 0; }

void SNDSYSI_resetfortests() {
    // Shut-down comes first, since it needs the hooks, tables and lock functions that the lines
    // below reset.
    if (sndgs.mEnabled) SNDSYS_restore();
    sndgs = SNDGLOBALSTATE();
    sOptsRead = false;
    sVariableServed = -1;
    SNDVOICEI_resetfortests();
    gOutputModeNext = {};
    for (int i = 0; i < 4; ++i) gVoicesNext[i] = gOutputSampleRateNext[i] = {};
    outputmode = Snd::kOutputSurround;
    pheap = nullptr;
    heapsize = 0;
    gMasterVol = 1.0f;
    gMutexLockFn = Snd::DefaultMutexLockFn;
    gMutexUnlockFn = Snd::DefaultMutexUnlockFn;
    gMutexTryLockFreeFn = Snd::DefaultMutexTryLockFreeFn;
    gVariableTimerList.mHead = nullptr;
    gVariableTimerTick = 0;
}
