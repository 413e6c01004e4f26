// The sound library's start-up in the game's order, the sound control states,
// the cameras' notice and the small parts' statics.
#include "audio/system/sound_parts.h"

#include "audio/system/uqx_sound.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/presentation_calls.h"
#include "sndlib/csis/csis.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"

NIS_RevManager* g_pNISRevMgr = nullptr;
void* SFXObj_Reverb::m_pFXEditPatch[SFXObj_Reverb::kPresets] = {};
int SndCamera::m_CurCamState = 0;
int SndCamera::NumPlayers = 0;
bVector3 SndCamera::m_CurCamPos[kMaxPlayers] = {};
bVector3 SndCamera::m_CurCamDir[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarPos[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarVel[kMaxPlayers] = {};
float SndCamera::m_WorldCarVel[kMaxPlayers] = {};
UqXCar* SndCamera::m_PLayerCars[kMaxPlayers] = {};

void SndCamera::Reset() {
    NumPlayers = 0;
    for (int p = 0; p < kMaxPlayers; ++p) {
        m_CurCamPos[p] = m_CurCamDir[p] = m_v3WorldCarPos[p] = m_v3WorldCarVel[p] = bVector3(0.0f, 0.0f, 0.0f);
        m_WorldCarVel[p] = 0.0f;
        m_PLayerCars[p] = nullptr;
    }
}

NIS_RevManager& NIS_RevManager::Get() {
    static NIS_RevManager sManager;
    return sManager;
}

namespace {

constexpr int kSndHeapSize = 409600;
constexpr int kSndHardwareHeapSize = 1280;
constexpr float kSndHeapThreshold = 0.9f;

// The library's two heap blocks; owned here for the program's life.
void* sSndHeap = nullptr;
void* sSndHardwareHeap = nullptr;

} // namespace

void UqXSND8Wrapper::ResetForTests() { sSndHeap = sSndHardwareHeap = nullptr; }

bool UqXSND8Wrapper::Initialize() {
    if (Snd::System::IsInited()) return true;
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
    const int r = Snd::System::Init(0);
    if (r != 0) OSReport("sound: the sound library did not start (%d); running without sound\n", r);
    return r == 0;
}

// ---- Control states ---------------------------------------------------------------

namespace {
unsigned sSoundControlStates = 0;
} // namespace

void SoundPause(bool, int) {}

void SetSoundControlState(bool on, int state, const char*) {
    if (state < 0 || state > 31) return;
    if (on) sSoundControlStates |= 1u << state;
    else sSoundControlStates &= ~(1u << state);
}

bool IsSoundControlStateOn(int state) { return state >= 0 && state <= 31 && (sSoundControlStates >> state) & 1u; }
void ClearSoundControlStates() { sSoundControlStates = 0; }
// Control states 0, 1, 3, 4, 5, 11, 14, 16 and 17 count as paused audio.
bool g_UqXIsPaused() { return (sSoundControlStates & 0x3483Bu) != 0; }

// ---- The cameras' notice and the menu sounds' hook -------------------------------------

namespace {
unsigned sSndCamAction[2] = {};
} // namespace

void SetNewSndCamAction(unsigned action, int view) {
    if (view == 1 || view == 2) sSndCamAction[view - 1] = action;
}

unsigned GetSndCamAction(int view) { return view == 1 || view == 2 ? sSndCamAction[view - 1] : 0u; }

namespace {
const bool sHooksInstalled = [] {
    Sim::gAudioCalls.mSetNewSndCamAction = [](u32 action, int view) { SetNewSndCamAction(action, view); };
    Sim::gPresentationCalls.mPlayUISound = [](int sound) {
        if (g_pUqXSound) g_pUqXSound->PlayUISoundFX(sound);
    };
    return true;
}();
} // namespace
