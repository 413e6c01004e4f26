// The sound switches, the audio system singleton and the sound library's
// set-up at start-up.
#include "audio/game_audio.h"
#include "audio/engine_voices.h"
#include "audio/gear_blips.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "sim/iface/audio_calls.h"
#include "sndlib/csis/csis.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"

#include "foundation/base/setting_registry.h"

int IsSoundEnabled = 1;
int IsAudioStreamingEnabled = 1;
int IsSpeechEnabled = 1;
int IsNISAudioEnabled = 1;
static SettingRegistration sSoundSettings[] = {
    {"IsSoundEnabled", IsSoundEnabled, 0, 1},
    {"IsAudioStreamingEnabled", IsAudioStreamingEnabled, 0, 1},
    {"IsSpeechEnabled", IsSpeechEnabled, 0, 1},
    {"IsNISAudioEnabled", IsNISAudioEnabled, 0, 1},
};
int DisableSoundUpdate = 0;

UqXSound* g_pUqXSound = nullptr;

namespace {
UqXSound sAudioSystem;
bool sAEMSMgr = false;

constexpr int kSndHeapSize = 409600;
constexpr int kSndHardwareHeapSize = 1280;
constexpr float kSndHeapThreshold = 0.9f;

// The library's two heap blocks; owned here for the program's life.
void* sSndHeap = nullptr;
void* sSndHardwareHeap = nullptr;

// Starts the sound library in the game's order of set-up calls. False when it
// cannot start; the game then runs without sound.
bool StartSoundLibrary() {
    if (!sSndHeap) sSndHeap = bMallocNamed(kSndHeapSize, "SND Heap", __LINE__, bMallocAlignFlags(32));
    if (!sSndHardwareHeap)
        sSndHardwareHeap = bMallocNamed(kSndHardwareHeapSize, "SND HARDWARE heap(wii)", __LINE__, bMallocAlignFlags(32));
    if (!sSndHeap || !sSndHardwareHeap) return false;
    // Csis first: its mutex becomes the library's lock, so module callbacks
    // arriving in Csis calls are serialised with the driver thread.
    if (!pCsisSlotPools) pCsisSlotPools = bNewSlotPool(nCsisSlotPoolSizes, kCsisSlotPoolCount, "Csis", 0);
    if (!pCsisSlotPools) return false;
    if (!Csis::System::IsInited()) {
        Csis::System::SetAllocator(&TheCsisCoreAllocator);
        Csis::System::Init();
    }
    Snd::System::VectorToCsisMutex();
    Snd::System::VectorToTovi6();
    Snd::System::SetMaxBanks(32);
    Snd::System::SetMaxStreams(10);
    Snd::System::SetOutputSampleRate(Snd::kDeviceSoftware, kSndOutputRate);
    Snd::System::SetOutputMode(Snd::kOutputStereo); // no console sound setting here: stereo
    Snd::Memory::SetHeap(Snd::kDeviceSoftware, sSndHeap, kSndHeapSize);
    Snd::Memory::SetHeapThreshold(Snd::kDeviceSoftware, kSndHeapThreshold);
    Snd::System::SetVoices(Snd::kDeviceSoftware, 16);
    Snd::System::SetVoices(Snd::kDeviceHardware, 64);
    Snd::Memory::SetHeap(Snd::kDeviceHardware, sSndHardwareHeap, kSndHardwareHeapSize);
    int r = Snd::System::Init(0);
    if (r != 0) OSReport("sound: the sound library did not start (%d); running without sound\n", r);
    return r == 0;
}

} // namespace

void UqXSound::Update(float dt) {
    if (!IsSoundEnabled || dt < 0.0f || DisableSoundUpdate) return;
    ++mUpdates;
    mLastStep = dt;
    SNDSYS_service();
    EngineVoices::Update();
    GearBlips::Update();
    // The library's clocks run on its driver thread, woken by the frames the
    // audio device renders from the frame's step (from the input log).
}

void InitAEMSMgr() { sAEMSMgr = true; }
bool IsAEMSMgrInitialized() { return sAEMSMgr; }

void InitializeSoundDriver() {
    if (!g_pUqXSound) g_pUqXSound = &sAudioSystem;
    if (!IsSoundEnabled || Snd::System::IsInited()) return;
    if (!StartSoundLibrary()) IsSoundEnabled = 0;
}

namespace {
unsigned sSoundControlStates = 0;
}

void SoundPause(bool, int) {}

void SetSoundControlState(bool on, int state, const char*) {
    if (state < 0 || state > 31) return;
    if (on) sSoundControlStates |= 1u << state;
    else sSoundControlStates &= ~(1u << state);
}

bool IsSoundControlStateOn(int state) { return state >= 0 && state <= 31 && (sSoundControlStates >> state) & 1u; }

// ---- The cameras' notice -----------------------------------------------------

namespace {
unsigned sSndCamAction[2] = {};
} // namespace

void SetNewSndCamAction(unsigned action, int view) {
    if (view == 1 || view == 2) sSndCamAction[view - 1] = action;
}

unsigned GetSndCamAction(int view) { return view == 1 || view == 2 ? sSndCamAction[view - 1] : 0u; }

namespace {
const bool sSndCamInstalled = [] {
    Sim::gAudioCalls.mSetNewSndCamAction = [](u32 action, int view) { SetNewSndCamAction(action, view); };
    return true;
}();
} // namespace
