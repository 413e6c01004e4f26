// The voice engine's state, shared by its voice calls and its frame mixer.
// Every field is guarded by the interrupt lock.
#pragma once
#include "platform/ax/ax.h"

namespace AxEngine {

struct State {
    AXVPB mVoices[AX_MAX_VOICES];
    bool mInitialized = false;
    u32 mMode = AX_MODE_STEREO;
    u32 mCompressor = 0;
    AXAuxCallback mAuxA = nullptr;
    void* mAuxAContext = nullptr;
    u16 mAuxAReturn = 0;
    u64 mAcquireCount = 0;
    // Per frame: the 12 buses, and one voice's resampled, enveloped samples.
    s32 mBus[AX_MIX_COUNT][AX_FRAME_SAMPLES];
    s32 mVoice[AX_FRAME_SAMPLES];
};

State& Engine();
// Clears a voice block to a free voice, keeping its index.
void ResetVoice(AXVPB& v);

// Locks the engine for a scope: interrupts disabled, the level restored after.
struct InterruptScope {
    bool mLevel;
    InterruptScope();
    ~InterruptScope();
};

} // namespace AxEngine
