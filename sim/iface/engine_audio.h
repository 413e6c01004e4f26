// What game audio's engine voices ask of a car and of the view they are heard
// from. Installed by the car's engine and by the cameras from statics in
// their files; without the rpm entry the voices ask the car's IEngine
// themselves, without the listener every car is heard at full level.
#pragma once
#include "foundation/math/umath.h"

class IVehicle;

namespace Sim {

struct EngineAudioCalls {
    // The car's engine speed in rpm (its IEngine), or a negative value when it has none.
    float (*mEngineRpm)(const IVehicle* car) = nullptr;
    // Where view 1's camera is, world metres; false while it has none.
    bool (*mListenerPosition)(UMath::Vector3* position) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit EngineAudioCalls gEngineAudioCalls;

} // namespace Sim
