// The engine's set-up and voice calls: acquisition with priority stealing,
// and the setters that write a voice block and mark what they changed.
#include "platform/ax/ax_internal.h"
#include "platform/os_arena.h"
#include "platform/os_interrupt.h"

#include <cstring>

namespace AxEngine {

// The static is built on the first call and shared by the whole engine. Callers here hold an
// InterruptScope before they touch it.
State& Engine() {
    static State sState;
    return sState;
}

// The constructor keeps the level it found and the destructor puts that level back, so scopes can
// nest: a voice callback run inside AXAcquireVoice may itself call a setter.
InterruptScope::InterruptScope() : mLevel(OSDisableInterrupts()) {}
InterruptScope::~InterruptScope() { OSRestoreInterrupts(mLevel); }

// Zeroing the block also sets mPriority to 0, which is what marks a voice free, and drops pending
// mSync bits. Only mIndex survives.
void ResetVoice(AXVPB& v) {
    u32 index = v.mIndex;
    std::memset(&v, 0, sizeof(v));
    v.mIndex = index;
}

} // namespace AxEngine

void AXInit() {
    AxEngine::InterruptScope lock;
    AxEngine::State& e = AxEngine::Engine();
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        // Must come before the reset, which carries over whatever index it finds.
        e.mVoices[i].mIndex = i;
        AxEngine::ResetVoice(e.mVoices[i]);
    }
    e.mMode = AX_MODE_STEREO;
    e.mCompressor = 0;
    e.mAuxA = nullptr;
    e.mAuxAContext = nullptr;
    e.mAuxAReturn = 0;
    e.mAcquireCount = 0;
    e.mInitialized = true;
}

void AXQuit() {
    AxEngine::InterruptScope lock;
    AxEngine::State& e = AxEngine::Engine();
    // Voices in use are dropped without their callbacks being called.
    for (AXVPB& v : e.mVoices) AxEngine::ResetVoice(v);
    e.mAuxA = nullptr;
    e.mAuxAContext = nullptr;
    e.mInitialized = false;
}

bool AXIsInitialized() {
    AxEngine::InterruptScope lock;
    return AxEngine::Engine().mInitialized;
}

void AXSetMode(u32 mode) {
    AxEngine::InterruptScope lock;
    // Any value other than AX_MODE_DPL2 ends up as stereo.
    AxEngine::Engine().mMode = mode == AX_MODE_DPL2 ? AX_MODE_DPL2 : AX_MODE_STEREO;
}

u32 AXGetMode() {
    AxEngine::InterruptScope lock;
    return AxEngine::Engine().mMode;
}

void AXSetCompressor(u32 on) {
    AxEngine::InterruptScope lock;
    AxEngine::Engine().mCompressor = on;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
    AxEngine::InterruptScope lock;
    AxEngine::Engine().mAuxA = callback;
    AxEngine::Engine().mAuxAContext = context;
}

void AXSetAuxAReturnVolume(u16 volume) {
    AxEngine::InterruptScope lock;
    AxEngine::Engine().mAuxAReturn = volume;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext) {
    if (priority < AX_PRIORITY_MIN || priority > AX_PRIORITY_MAX) return nullptr;
    AxEngine::InterruptScope lock;
    AxEngine::State& e = AxEngine::Engine();
    if (!e.mInitialized) return nullptr;
    AXVPB* pick = nullptr;
    for (AXVPB& v : e.mVoices) {
        if (v.mPriority == 0) {
            pick = &v;
            break;
        }
    }
    if (!pick) {
        for (AXVPB& v : e.mVoices) {
            // Strictly lower priorities only, so a request never takes a voice of its own
            // priority.
            if (v.mPriority >= priority) continue;
            // The lowest priority loses, and among equals the oldest: with two voices at priority
            // 2 acquired as 7 and 3, number 3 is taken.
            if (!pick || v.mPriority < pick->mPriority ||
                (v.mPriority == pick->mPriority && v.mAcquired < pick->mAcquired))
                pick = &v;
        }
        if (!pick) return nullptr;
        // The owner is told before the reset, while its block still holds its own settings, and
        // with interrupts off.
        if (pick->mCallback) pick->mCallback(pick);
    }
    AxEngine::ResetVoice(*pick);
    pick->mPriority = priority;
    pick->mCallback = callback;
    pick->mUserContext = userContext;
    pick->mAcquired = ++e.mAcquireCount;
    return pick;
}

// Null is ignored. The callback is not called, since it only reports a stolen voice.
void AXFreeVoice(AXVPB* voice) {
    if (!voice) return;
    AxEngine::InterruptScope lock;
    AxEngine::ResetVoice(*voice);
}

void AXSetVoiceSrcType(AXVPB* voice, u16 type) {
    AxEngine::InterruptScope lock;
    voice->mSrcType = type;
    voice->mSync |= AX_SYNC_SRCTYPE;
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src) {
    AxEngine::InterruptScope lock;
    voice->mSrc = *src;
    // The copied record includes the ratio, so both bits are marked.
    voice->mSync |= AX_SYNC_SRC | AX_SYNC_SRCRATIO;
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio) {
    // Negative or not-a-number ratios hold the voice still; the mixer caps large ones.
    u32 fixed = 0;
    // Converts to unsigned 16.16: 1.5 becomes 0x18000, stored as high 1 and low 0x8000. The cap
    // keeps the float within u32, as an out-of-range conversion is undefined.
    if (ratio > 0.0f) fixed = ratio >= 65535.0f ? 0xFFFFFFFFu : static_cast<u32>(ratio * 65536.0f);
    AxEngine::InterruptScope lock;
    voice->mSrc.mRatioHi = static_cast<u16>(fixed >> 16);
    voice->mSrc.mRatioLo = static_cast<u16>(fixed);
    voice->mSync |= AX_SYNC_SRCRATIO;
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXAdpcmInfo* adpcm) {
    AxEngine::InterruptScope lock;
    voice->mAdpcm = *adpcm;
    voice->mSync |= AX_SYNC_ADPCM;
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXAdpcmLoopInfo* loop) {
    AxEngine::InterruptScope lock;
    voice->mAdpcmLoop = *loop;
    voice->mSync |= AX_SYNC_ADPCMLOOP;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr) {
    AxEngine::InterruptScope lock;
    voice->mAddr = *addr;
    // The mark belongs to the old address, so a new one starts without it.
    voice->mBadAddressReported = 0;
    voice->mSync |= AX_SYNC_ADDR;
}

void AXSetVoiceState(AXVPB* voice, u16 state) {
    AxEngine::InterruptScope lock;
    voice->mState = state;
    voice->mSync |= AX_SYNC_STATE;
}

void AXSetVoiceRmtOn(AXVPB* voice, u16 on) {
    AxEngine::InterruptScope lock;
    voice->mRmtOn = on;
    voice->mSync |= AX_SYNC_RMTON;
}

u32 AXDspAddress(const void* p) {
    if (!PlatformArenaIsMapped()) return 0xFFFFFFFFu;
    const PlatformArenaConfig& c = PlatformArenaGetConfig();
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // The base is widened before the size is added, so with 64-bit pointers a region ending at 4
    // GB does not wrap to 0. The end itself is outside.
    bool inMem1 = a >= c.mMem1Base && a < uintptr_t{c.mMem1Base} + c.mMem1Size;
    bool inMem2 = a >= c.mMem2Base && a < uintptr_t{c.mMem2Base} + c.mMem2Size;
    if (!inMem1 && !inMem2) return 0xFFFFFFFFu;
    // Both regions are measured from the MEM1 base: with bases 0x80000000 and 0x90000000,
    // 0x90000020 gives 0x10000020.
    return static_cast<u32>(a - c.mMem1Base);
}
