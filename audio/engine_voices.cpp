// Engine voices: started when a car appears (or its voice was lost), stopped
// when it leaves the list, and given pitch and level every frame.
#include "audio/engine_voices.h"
#include "audio/sfx/engine_sfx.h"
#include "audio/sound_banks.h"
#include "audio/system/uqx_sound.h"
#include "sim/iface/engine.h"
#include "sim/iface/engine_audio.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

struct CarVoice {
    const IVehicle* mCar = nullptr;
    int mHandle = -1;      // the least form's own voice
    int mSynthVoice = -1;  // the car's engine object's synthesis voice, heard in its place
    bool mSeen = false;
};
CarVoice sVoices[EngineVoices::kMaxCars];
bool sTrace = false;

CarVoice* Find(const IVehicle* car) {
    for (CarVoice& v : sVoices)
        if (v.mCar == car) return &v;
    return nullptr;
}

// The car's engine speed from its IEngine; -1 without one.
float RpmOf(const IVehicle* car) {
    const IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    return engine ? engine->GetRPM() : -1.0f;
}

// The engine speed the voices follow: the hook's when installed.
float CarRpm(const IVehicle* car) {
    const Sim::EngineAudioCalls& calls = Sim::gEngineAudioCalls;
    return calls.mEngineRpm ? calls.mEngineRpm(car) : RpmOf(car);
}

// The engine object of the car's sound state: the two-layer synthesised
// engine, else the one-layer, else the bank's; null when no state hears it.
const SFX_Base* EngineObject(const IVehicle* car) {
    if (!g_pUqXSound) return nullptr;
    const ISimable* body = car->GetSimable();
    const UqX_CarState* state = body ? UqX_CarState::Find(body->GetInstanceHandle()) : nullptr;
    const UqXCar* heard = g_pUqXSound->FindCarSoundState(state);
    if (!heard) return nullptr;
    for (int object : {2, 1, 0})
        if (const SFX_Base* engine = heard->GetSFXObject(object)) return engine;
    return nullptr;
}

// The car's engine level from the mix: the volume output of its sound
// state's engine object (0..32767); -1 while no mix is built (the level is
// then the voice's own). With a mix, a car no sound state hears is silent.
int MixVolume(const IVehicle* car) {
    if (!g_pUqXSound || !g_pUqXSound->GetMixer().HasMap()) return -1;
    const SFX_Base* engine = EngineObject(car);
    return engine ? engine->GetDMixOutput(0, SndBase::kDMixVolume) : 0;
}

void Stop(CarVoice& v) {
    if (v.mHandle >= 0) SNDstop(v.mHandle);
    v = CarVoice{};
}

} // namespace

int EngineVoices::PitchMultForRpm(float rpm) {
    float m = 4096.0f * rpm / kToneRpm;
    if (!(m >= 1.0f)) return 1; // also not-a-number
    return m >= 65535.0f ? 65535 : static_cast<int>(m);
}

int EngineVoices::LevelForDistance(float metres) {
    if (!(metres > kFullLevelMetres)) return 127;
    return static_cast<int>(127.0f * kFullLevelMetres / metres);
}

int EngineVoices::HandleOf(const IVehicle* car) {
    const CarVoice* v = Find(car);
    return v ? v->mHandle : -1;
}

void EngineVoices::StopAll() {
    if (!Snd::System::IsInited()) {
        for (CarVoice& v : sVoices) v = CarVoice{};
        return;
    }
    SNDSYS_entercritical();
    for (CarVoice& v : sVoices) Stop(v);
    SNDSYS_leavecritical();
}

void EngineVoices::Update() { Update(GetInGameSoundBankHandle()); }

void EngineVoices::Update(int bank) {
    const Sim::EngineAudioCalls& calls = Sim::gEngineAudioCalls;
    if (!Snd::System::IsInited() || bank < 0) {
        StopAll();
        return;
    }
    UMath::Vector3 listener{};
    bool heard = calls.mListenerPosition && calls.mListenerPosition(&listener);
    SNDSYS_entercritical();
    for (CarVoice& v : sVoices) v.mSeen = false;
    for (IVehicle* car : IVehicle::GetList(VEHICLE_ALL)) {
        float rpm = CarRpm(car);
        if (rpm < 0.0f) continue; // a car without an engine makes no engine sound
        CarVoice* v = Find(car);
        if (!v) v = Find(nullptr);
        if (!v) continue; // more cars than voices: the later ones stay silent
        v->mCar = car;
        v->mSeen = true;
        // An engine object that sounds through its synthesis voice is the car's engine.
        v->mSynthVoice = EngineObjectVoice(EngineObject(car));
        if (v->mSynthVoice >= 0) {
            if (v->mHandle >= 0) SNDstop(v->mHandle);
            v->mHandle = -1;
            continue;
        }
        if (v->mHandle < 0 || SNDover(v->mHandle)) {
            SNDPLAYOPTS o;
            SNDplaysetdef(&o);
            o.mVolume = 0; // raised below, once its level is known
            v->mHandle = SNDBANK_play(bank, kEnginePatch, &o);
            if (v->mHandle < 0) continue;
        }
        SNDpitchmult(v->mHandle, PitchMultForRpm(rpm));
        int level = 127;
        if (heard) {
            ISimable* body = car->GetSimable();
            if (body) {
                const UMath::Vector3& p = body->GetPosition();
                float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
                level = LevelForDistance(std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }
        // Rounded: a mix a hair under unity leaves the full level full.
        if (const int mix = MixVolume(car); mix >= 0) level = (level * mix + 16383) / 32767;
        SNDvol(v->mHandle, level);
    }
    for (CarVoice& v : sVoices)
        if (v.mCar && !v.mSeen) Stop(v);
    SNDSYS_leavecritical();
}

void EngineVoices::SetTrace(bool on) { sTrace = on; }

void EngineVoices::Trace(long frame, unsigned long long audioFrames) {
    if (!sTrace || !Snd::System::IsInited()) return;
    // One line a frame; the buffer holds every car's entry (about 45 bytes each).
    char line[64 + 48 * kMaxCars];
    int n = snprintf(line, sizeof line, "engines: frame %ld audio %llu:", frame, audioFrames);
    SNDSYS_entercritical();
    for (int i = 0; i < kMaxCars && n < int(sizeof line); ++i) {
        const CarVoice& v = sVoices[i];
        const int handle = v.mSynthVoice >= 0 ? v.mSynthVoice : v.mHandle;
        if (!v.mCar || handle < 0 || SNDover(handle)) continue;
        const CHANPUB& c = sndgs.mVoices[SNDVOICEI_get(handle)];
        n += snprintf(line + n, sizeof line - size_t(n), " car %d rpm %.1f pitch %d level %d;", i,
                      static_cast<double>(CarRpm(v.mCar)), c.mPitchMult, SNDCTRL_getprogvol(handle));
    }
    SNDSYS_leavecritical();
    OSReport("%s\n", line);
}

namespace {
// The audio frame runs the least form's voices until the car sound objects replace them.
const bool sVoicesInstalled = [] {
    gUqXLeastVoicesUpdate = [] { EngineVoices::Update(); };
    return true;
}();
} // namespace
