// The sound library's set-up in the game's order and the audio output mode.
#include "audio/system/snd8_wrapper.h"

#include "audio/system/uqx_sound.h"
#include "data/dal_manager.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "platform/sc_sound.h"
#include "sndlib/csis/csis.h"
#include "sndlib/system/snd_system.h"

#include <cstdio>

namespace {

void (*sStepObserver)(const char* step) = nullptr;

void Step(const char* name, int value = -1) {
    if (!sStepObserver) return;
    char text[64];
    if (value == -1) std::snprintf(text, sizeof text, "%s", name);
    else std::snprintf(text, sizeof text, "%s %d", name, value);
    sStepObserver(text);
}

// With sound off the library is never started, and nothing that would
// stream or speak through it may run either.
bool SoundOff() {
    if (IsSoundEnabled) return false;
    IsNISAudioEnabled = 0;
    IsSpeechEnabled = 0;
    IsAudioStreamingEnabled = 0;
    return true;
}

void SetOutputMode(Snd::OutputMode mode) {
    Step("SetOutputMode", int(mode));
    Snd::System::SetOutputMode(mode);
}

} // namespace

void UqXSND8Wrapper::SetStepObserver(void (*observer)(const char*)) { sStepObserver = observer; }
void UqXSND8Wrapper::ResetForTests() { sStepObserver = nullptr; }

UqXSND8Wrapper::UqXSND8Wrapper() {}

// The heaps and the slot pool stay: the library may still be running, and
// Csis keeps its own blocks in the pool until it is shut down.
UqXSND8Wrapper::~UqXSND8Wrapper() {}

bool UqXSND8Wrapper::Initialize() {
    if (SoundOff()) return false;
    if (Snd::System::IsInited()) return true;
    Step("bNewSlotPool", kCsisSlotPoolCount);
    if (!pCsisSlotPools)
        pCsisSlotPools = bNewSlotPool(nCsisSlotPoolSizes, kCsisSlotPoolCount, "AUD:Csis SlotPools", AudioMemoryPool);
    Step("Csis::System::Init");
    if (!Csis::System::IsInited()) {
        Csis::System::SetAllocator(&TheCsisCoreAllocator);
        Csis::System::Init();
    }
    // The library's lock becomes the Csis mutex, so module callbacks arriving
    // in Csis calls are serialised with the driver thread.
    Step("VectorToCsisMutex");
    Snd::System::VectorToCsisMutex();
    Snd::System::VectorToTovi6();
    Step("SetMaxBanks", 32);
    Snd::System::SetMaxBanks(32);
    Snd::System::SetMaxStreams(10);
    Step("AllocateHeaps");
    if (!mMainHeap) mMainHeap = gAudioMemoryManager.AllocateMemory(kMainHeapSize, "SND Heap", false);
    if (!mHardwareHeap) mHardwareHeap = gAudioMemoryManager.AllocateMemory(kHardwareHeapSize, "SND HARDWARE heap(wii)", false);
    Step("SetOutputSampleRate", MAIN_SAMPLERATE);
    Snd::System::SetOutputSampleRate(Snd::kDeviceSoftware, MAIN_SAMPLERATE);
    mRequestedMode = mAppliedOptionMode = GetDefaultPlatformAudioMode();
    SetAudioRenderMode(mRequestedMode);
    Step("SetHeap", 0);
    Snd::Memory::SetHeap(Snd::kDeviceSoftware, mMainHeap, mMainHeapSize);
    Snd::Memory::SetHeapThreshold(Snd::kDeviceSoftware, 1.0f);
    Step("SetVoices", 16);
    Snd::System::SetVoices(Snd::kDeviceSoftware, 16);
    Snd::System::SetVoices(Snd::kDeviceHardware, 64);
    Step("SetOutputSampleRate", MAIN_SAMPLERATE);
    Snd::System::SetOutputSampleRate(Snd::kDeviceSoftware, MAIN_SAMPLERATE);
    Step("SetHeap", 2);
    Snd::Memory::SetHeap(Snd::kDeviceHardware, mHardwareHeap, kHardwareHeapSize);
    Snd::Memory::SetHeapThreshold(Snd::kDeviceHardware, 1.0f);
    Step("Init");
    const int r = Snd::System::Init(0x90D00);
    if (r != 0) OSReport("sound: the sound library did not start (%d); running without sound\n", r);
    return r == 0;
}

void UqXSND8Wrapper::ReInit() {
    if (SoundOff()) return;
    int option = mRequestedMode;
    if (gTheDALManager.GetInt(kOptionAudioMode, option)) mRequestedMode = eSndAudioMode(option);
    SetSnd8RenderMode(mRequestedMode);
    ++mReInits;
    // Restarting the library drops its voices and restarts the driver; with
    // the output mode it already has there is nothing to apply.
    if (!gOutputModeNext.mPending || gOutputModeNext.mValue == int(outputmode)) {
        gOutputModeNext.mPending = false;
        return;
    }
    Step("ReInit");
    Snd::System::ReInit();
}

void UqXSND8Wrapper::Update() {
    if (SoundOff()) return;
    UqXS_StreamManager* streams = g_pUqXSound ? g_pUqXSound->GetStreamManager() : nullptr;
    if (!streams || !HasAudioModeChanged()) return;
    ++mModeChanges;
    SetSoundControlState(true, kChangeModeControlState, "Change Audio Mode");
    for (int channel = 0; channel < 4; ++channel) {
        if (UqXS_StreamChannel* c = streams->GetStreamChannel(channel)) {
            c->Stop();
            c->PurgeStream();
        }
    }
    ReInit();
    SetSoundControlState(false, kChangeModeControlState, "Change Audio Mode");
}

bool UqXSND8Wrapper::HasAudioModeChanged() {
    if (SoundOff()) return false;
    int option = mAppliedOptionMode;
    if (!gTheDALManager.GetInt(kOptionAudioMode, option) || option == int(mAppliedOptionMode)) return false;
    mRequestedMode = mAppliedOptionMode = eSndAudioMode(option);
    return true;
}

eSndAudioMode UqXSND8Wrapper::SetAudioRenderMode(eSndAudioMode mode) {
    if (SoundOff()) return mode;
    mRequestedMode = mode;
    return SetSnd8RenderMode(mode);
}

eSndAudioMode UqXSND8Wrapper::SetSnd8RenderMode(eSndAudioMode mode) {
    if (SoundOff()) return mode;
    switch (mode) {
    case eSND_AUDIOMODE_MONO:
        // Through stereo and one service, so the library lets the old mode go.
        SetOutputMode(Snd::kOutputStereo);
        Step("SNDSYS_service");
        SNDSYS_service();
        SetOutputMode(Snd::kOutputMono);
        break;
    case eSND_AUDIOMODE_STEREO:
    case eSND_AUDIOMODE_SURROUND: SetOutputMode(Snd::kOutputSurround); break;
    default: break;
    }
    return mode;
}

eSndAudioMode UqXSND8Wrapper::GetDefaultPlatformAudioMode() {
    if (SoundOff()) return eSND_AUDIOMODE_STEREO;
    return SCGetSoundMode() == SC_SOUND_MODE_MONO ? eSND_AUDIOMODE_MONO : eSND_AUDIOMODE_STEREO;
}

eSndAudioMode UqXSND8Wrapper::SetAudioModeFromMemoryCard(eSndAudioMode mode) {
    if (SoundOff()) return mode;
    mRequestedMode = GetDefaultPlatformAudioMode();
    return mRequestedMode;
}
