// The Snd:: set-up calls through which the game configures the library before
// starting it, the binding to the core system library, and the global effects
// processor.
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/timer.h"
#include "sndlib/csis/csis.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <cstring>

namespace {

// Gathers the game's settings, most of them by reading the stored options, changing one field and
// writing all back. Init shapes those options for the output mode, applies them and starts the
// library on the block that SetHeap stored. Output mode, sample rate and voice counts set while
// the library runs are parked as pending values until ReInit takes them up. VectorToTovi6 ties the
// service to the system's task list and shut-down to program exit. Effects processors live in the
// library heap and end with Release.
bool sSyncTaskAdded = false;

void IgnoreAbortMessage(const char*) {}

// Reads the options, lets `change` alter them, writes them back.
template <class F>
int ChangeOptions(F change) {
    SNDSYSOPTS o;
    int err = SNDSYS_getopts(&o);
    if (err) return Snd::SndErrToResult(err);
    change(o);
    return Snd::SndErrToResult(SNDSYS_setopts(&o));
}

bool ConfigurableDevice(Snd::Device d) { return d == Snd::kDeviceSoftware || d == Snd::kDeviceHardware; }

} // namespace

namespace Snd {
void SNDTOVI6_systemtask(void*, int) { SNDSYS_service(); }
} // namespace Snd
void SNDTOVI_exithandler() { Snd::System::Restore(); }

int Snd::System::SetMaxBanks(int n) {
    return ChangeOptions([n](SNDSYSOPTS& o) { o.mSet.mMaxBanks = static_cast<u16>(n); });
}

int Snd::System::SetMaxStreams(int n) {
    return ChangeOptions([n](SNDSYSOPTS& o) { o.mSet.mMaxStreams = static_cast<u8>(n); });
}

int Snd::System::SetOutputSampleRate(Device d, int rate) {
    if (d != kDeviceSoftware) return kSndResultRefused;
    // The option has 16 bits, so a plain cast of 65536 would store 0; it is held at 65535 instead,
    // while 48000 passes through unchanged.
    int stored = rate >= 65536 ? 0xFFFF : rate;
    if (IsInited()) {
        gOutputSampleRateNext[d] = {stored, true};
        return 0;
    }
    return ChangeOptions([stored](SNDSYSOPTS& o) { o.mSet.mSampleRate = static_cast<u16>(stored); });
}

int Snd::System::SetVoices(Device d, int n) {
    if (!ConfigurableDevice(d)) return kSndResultRefused;
    if (IsInited()) {
        gVoicesNext[d] = {n, true};
        return 0;
    }
    // Clamped before the cast to a byte: 300 becomes 255 rather than 44, and -1 becomes 0.
    return ChangeOptions([d, n](SNDSYSOPTS& o) { o.mSet.mVoices[d] = static_cast<u8>(n < 0 ? 0 : (n > 255 ? 255 : n)); });
}

// Mono and surround are allowed whatever the channel count; stereo needs two channels, and a value
// outside the three modes is refused.
int Snd::System::CapOutputMode(OutputMode m, bool* allowed) {
    SNDSYSOPTS o;
    int err = SNDSYS_getopts(&o);
    *allowed = m == kOutputMono || m == kOutputSurround || (m == kOutputStereo && o.mCaps.mMaxChannels >= 2);
    return SndErrToResult(err);
}

int Snd::System::SetOutputMode(OutputMode m) {
    bool allowed = false;
    CapOutputMode(m, &allowed);
    if (!allowed) return kSndResultRefused;
    if (IsInited()) gOutputModeNext = {m, true};
    else outputmode = m;
    return 0;
}

int Snd::Memory::SetHeap(Device d, void* block, int size) {
    if (d == kDeviceSoftware) {
        // The block is merely noted here; SNDSYSI_init clears it and builds the heap in it.
        pheap = block;
        heapsize = size;
        return 0;
    }
    if (d != kDeviceHardware) return kSndResultRefused;
    return ChangeOptions([block, size](SNDSYSOPTS& o) {
        o.mSet.mHardwareHeap = block;
        o.mSet.mHardwareHeapSize = static_cast<u32>(size);
    });
}

int Snd::Memory::SetHeapThreshold(Device d, float fraction) {
    if (d != kDeviceSoftware) return kSndResultRefused;
    // The cast drops the fraction: 0.755 is stored as 75 percent.
    return ChangeOptions([fraction](SNDSYSOPTS& o) { o.mSet.mHeapThreshold = static_cast<u8>(fraction * 100.0f); });
}

int Snd::System::Init(int) {
    // Values left pending from an earlier run are dropped, since a later ReInit would otherwise
    // put them over settings made while stopped.
    gOutputModeNext.mPending = false;
    for (int i = 0; i < 4; ++i) gVoicesNext[i].mPending = gOutputSampleRateNext[i].mPending = false;
    SNDSYSOPTS o;
    int err = SNDSYS_getopts(&o);
    if (err) return SndErrToResult(err);
    SNDPLATFORM_ModeSetUp(&o, outputmode);
    // Must come before SNDSYSI_init: applying the options while stopped fixes the voice count from
    // which the voice table is sized.
    SNDSYS_setopts(&o);
    // The driver's failure reaches the caller: the library stays stopped.
    return SndErrToResult(SNDSYSI_init(pheap, heapsize, 0));
}

bool Snd::System::IsInited() { return sndgs.mEnabled == 1; }

int Snd::System::Restore() {
    // Runs before the block is forgotten, because shut-down still frees tables inside it. Another
    // Init then needs a new SetHeap.
    SNDSYS_restore();
    pheap = nullptr;
    heapsize = 0;
    return 0;
}

bool Snd::System::IsLockedAroundCallsToSTREAM_Queuefile() { return false; }

// The library's lock becomes the Csis mutex, so module callbacks arriving in
// Csis calls and the driver thread's module timer are serialised.
int Snd::System::VectorToCsisMutex() {
    // The three functions must name the same lock. Changing them while a thread is inside the
    // critical section would lock one mutex and unlock another.
    gMutexLockFn = Csis::System::Lock;
    gMutexUnlockFn = Csis::System::Unlock;
    gMutexTryLockFreeFn = Csis::System::TryLockFree;
    return 0;
}

int Snd::System::VectorToTovi6() {
    SNDSYSOPTS o;
    SNDSYS_getopts(&o);
    o.mHooks[2] = reinterpret_cast<void*>(&IgnoreAbortMessage);
    SNDSYS_setopts(&o);
    // Restore does not clear the flag, so later calls do not add the task again; while the library
    // is stopped the task returns without work.
    if (!sSyncTaskAdded) {
        sSyncTaskAdded = true;
        SYNCTASK_add(SNDTOVI6_systemtask, 0, 1, nullptr);
    }
    SYSTEM_addexit(SNDTOVI_exithandler);
    return 0;
}

int Snd::GlobalFxProcessor::CreateInstance(Device d, int bus, GlobalFxProcessor** out) {
    SNDSYS_entercritical();
    void* p = SNDMEMI_allocz(sizeof(GlobalFxProcessor));
    SNDSYS_leavecritical();
    *out = nullptr;
    // The same result SndErrToResult gives for kSndErrMemory.
    if (!p) return -2;
    std::memset(p, 0, sizeof(GlobalFxProcessor));
    auto* fx = static_cast<GlobalFxProcessor*>(p);
    fx->mMagic = kMagic;
    fx->mBus = bus;
    for (float& f : fx->mParams) f = 1.0f;
    fx->mDevice = d;
    fx->mResetFlag = 1;
    *out = fx;
    return 0;
}

int Snd::GlobalFxProcessor::SetCustom(void* preset) {
    // An earlier effect is reset first, while mCustom still holds its handle; the next line
    // overwrites it.
    if (mResetFlag == 0) Reset();
    mCustom = Hal::SetCustomFx(this, preset);
    mResetFlag = 0;
    return 0;
}

int Snd::GlobalFxProcessor::Reset() {
    if (!Valid()) return 0;
    if (mResetFlag == 0) mCustom = Hal::Reset(this);
    mResetFlag = 1;
    return 0;
}

int Snd::GlobalFxProcessor::Release() {
    if (!Valid()) return 0;
    // Reset needs the fields the wipe below clears. The wipe also removes the magic, and it comes
    // before the free because afterwards the block may belong to another caller.
    if (mResetFlag == 0) Reset();
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    SNDSYS_entercritical();
    SNDMEMI_free(this);
    SNDSYS_leavecritical();
    return 0;
}
