// What the sound and speech events ask of game audio, speech and the game
// flow: installed from statics above the core; an empty entry is skipped or
// gives the fallback its comment names, so the events run headless and in
// tests.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

namespace UMath {
struct Vector3;
}

namespace Sim {

// One player the sound follows, as the sound camera last saw its car: the
// position and direction in render axes (Z up) and its speed (m/s).
struct SoundPlayerCar {
    float mPosition[3];
    float mDirection[3];
    float mSpeed;
};

// What a world probe met: its surface normal (simulation axes) and the
// collision info's distance value.
struct WorldProbeHit {
    float mNormal[3];
    float mDistance;
};

struct SoundEventCalls {
    // UqXSound::CommitAssets when the game-audio singleton exists: the car
    // sound banks resolved, every car sound connection committed.
    void (*mCommitAudioAssets)() = nullptr;
    // The game flow is racing (GAMEFLOW_STATE_RACING); empty: not.
    bool (*mGameFlowRacing)() = nullptr;
    // SndCamera::NumPlayers, and player p's car as the sound camera holds it
    // (false when it has none). Empty: no players.
    int (*mSoundPlayerCount)() = nullptr;
    bool (*mSoundPlayerCar)(int player, SoundPlayerCar& car) = nullptr;
    // WCollisionMgr(0, 3).CheckHitWorld(segment a..b, fresh info, 2); false
    // for no hit. Empty: nothing is ever hit.
    bool (*mProbeWorld)(const UMath::Vector3& from, const UMath::Vector3& to, WorldProbeHit& hit) = nullptr;
    // MAudioReflection(player, distance, covered) sent at once to "FRONT_BARRIER".
    void (*mSendFrontBarrier)(int player, float distance, bool covered) = nullptr;
    // SoundAI::NISStartTrigger when the sound AI exists (false: it does not);
    // then PAAnnouncer::TriggerNISSpeech when it has an announcer.
    bool (*mNISStartTrigger)() = nullptr;
    void (*mTriggerNISSpeech)(int id) = nullptr;
    // The nitrous-triggered byte of the car audio state of a world id;
    // nothing for a car without one.
    void (*mSetCarNOSTriggered)(u32 worldID) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit SoundEventCalls gSoundEventCalls;

} // namespace Sim

// Non-zero silences the road-noise sound: a cinematic's data sets it, and it
// stays until another sets it or the cinematics activity is released (which
// sets it back to 0).
inline constinit int Tweak_DisableRoadNoise = 0;
