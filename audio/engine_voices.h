// The cars' engines heard: one looped engine voice from the in-game sample
// bank per car of the vehicle list, pitched by its engine speed and quieter
// with its distance from view 1's camera. Runs once a frame from the audio
// update on the main thread; the sound it makes never feeds back into the race.
#pragma once

class IVehicle;

namespace EngineVoices {

constexpr int kEnginePatch = 0;        // the bank's looped engine tone, 100 Hz at 3,000 rpm
constexpr float kToneRpm = 3000.0f;    // the rpm at which the tone plays unchanged
constexpr float kFullLevelMetres = 10.0f; // nearer than this: full level; then falling as 1 / distance
constexpr int kMaxCars = 16;

void Update();
// The same with the sample bank given (tests).
void Update(int bank);
void StopAll();
// Tests: the voice handle of a car, or -1.
int HandleOf(const IVehicle* car);
// SNDpitchmult's value for an engine speed (4,096 at kToneRpm).
int PitchMultForRpm(float rpm);
// The voice level 0..127 at `metres` from the listener.
int LevelForDistance(float metres);

// The engine trace (kerbline --trace-engines): one line a frame naming each
// heard car's engine speed and what its voice was given, with the audio frames
// rendered so far, so a run's sound can be laid against its engines.
void SetTrace(bool on);
void Trace(long frame, unsigned long long audioFrames);

} // namespace EngineVoices
