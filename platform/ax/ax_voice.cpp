// The engine's set-up and voice calls: acquisition with priority stealing,
// and the setters that write a voice block and mark what they changed.
#include "platform/ax/ax_internal.h"
#include "platform/os_arena.h"
#include "platform/os_interrupt.h"

#include <cstring>

namespace AxEngine {

State& Engine() {
    static State sState;
    return sState;
}

InterruptScope::InterruptScope() : mLevel(OSDisableInterrupts()) {}
InterruptScope::~InterruptScope() { OSRestoreInterrupts(mLevel); }

void ResetVoice(AXVPB& v) {
    u32 index = v.mIndex;
    std::memset(&v, 0, sizeof(v));
    v.mIndex = index;
}

} // namespace AxEngine

using namespace AxEngine;

void AXInit() {
    InterruptScope lock;
    State& e = Engine();
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        e.mVoices[i].mIndex = i;
        ResetVoice(e.mVoices[i]);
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
    InterruptScope lock;
    State& e = Engine();
    for (AXVPB& v : e.mVoices) ResetVoice(v);
    e.mAuxA = nullptr;
    e.mAuxAContext = nullptr;
    e.mInitialized = false;
}

bool AXIsInitialized() {
    InterruptScope lock;
    return Engine().mInitialized;
}

void AXSetMode(u32 mode) {
    InterruptScope lock;
    Engine().mMode = mode == AX_MODE_DPL2 ? AX_MODE_DPL2 : AX_MODE_STEREO;
}

u32 AXGetMode() {
    InterruptScope lock;
    return Engine().mMode;
}

void AXSetCompressor(u32 on) {
    InterruptScope lock;
    Engine().mCompressor = on;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
    InterruptScope lock;
    Engine().mAuxA = callback;
    Engine().mAuxAContext = context;
}

void AXSetAuxAReturnVolume(u16 volume) {
    InterruptScope lock;
    Engine().mAuxAReturn = volume;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext) {
    if (priority < AX_PRIORITY_MIN || priority > AX_PRIORITY_MAX) return nullptr;
    InterruptScope lock;
    State& e = Engine();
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
            if (v.mPriority >= priority) continue;
            if (!pick || v.mPriority < pick->mPriority ||
                (v.mPriority == pick->mPriority && v.mAcquired < pick->mAcquired))
                pick = &v;
        }
        if (!pick) return nullptr;
        if (pick->mCallback) pick->mCallback(pick);
    }
    ResetVoice(*pick);
    pick->mPriority = priority;
    pick->mCallback = callback;
    pick->mUserContext = userContext;
    pick->mAcquired = ++e.mAcquireCount;
    return pick;
}

void AXFreeVoice(AXVPB* voice) {
    if (!voice) return;
    InterruptScope lock;
    ResetVoice(*voice);
}

void AXSetVoiceSrcType(AXVPB* voice, u16 type) {
    InterruptScope lock;
    voice->mSrcType = type;
    voice->mSync |= AX_SYNC_SRCTYPE;
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src) {
    InterruptScope lock;
    voice->mSrc = *src;
    voice->mSync |= AX_SYNC_SRC | AX_SYNC_SRCRATIO;
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio) {
    // Negative or not-a-number ratios hold the voice still; the mixer caps large ones.
    u32 fixed = 0;
    if (ratio > 0.0f) fixed = ratio >= 65535.0f ? 0xFFFFFFFFu : static_cast<u32>(ratio * 65536.0f);
    InterruptScope lock;
    voice->mSrc.mRatioHi = static_cast<u16>(fixed >> 16);
    voice->mSrc.mRatioLo = static_cast<u16>(fixed);
    voice->mSync |= AX_SYNC_SRCRATIO;
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXAdpcmInfo* adpcm) {
    InterruptScope lock;
    voice->mAdpcm = *adpcm;
    voice->mSync |= AX_SYNC_ADPCM;
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXAdpcmLoopInfo* loop) {
    InterruptScope lock;
    voice->mAdpcmLoop = *loop;
    voice->mSync |= AX_SYNC_ADPCMLOOP;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr) {
    InterruptScope lock;
    voice->mAddr = *addr;
    voice->mBadAddressReported = 0;
    voice->mSync |= AX_SYNC_ADDR;
}

void AXSetVoiceState(AXVPB* voice, u16 state) {
    InterruptScope lock;
    voice->mState = state;
    voice->mSync |= AX_SYNC_STATE;
}

void AXSetVoiceRmtOn(AXVPB* voice, u16 on) {
    InterruptScope lock;
    voice->mRmtOn = on;
    voice->mSync |= AX_SYNC_RMTON;
}

u32 AXDspAddress(const void* p) {
    if (!PlatformArenaIsMapped()) return 0xFFFFFFFFu;
    const PlatformArenaConfig& c = PlatformArenaGetConfig();
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    bool inMem1 = a >= c.mMem1Base && a < uintptr_t{c.mMem1Base} + c.mMem1Size;
    bool inMem2 = a >= c.mMem2Base && a < uintptr_t{c.mMem2Base} + c.mMem2Size;
    if (!inMem1 && !inMem2) return 0xFFFFFFFFu;
    return static_cast<u32>(a - c.mMem1Base);
}
