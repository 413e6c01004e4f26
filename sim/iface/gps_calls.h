// The calls into the route guide that scripts make: starting guidance towards
// a place and stopping it. Installed by the AI from statics in its files; an
// empty entry does nothing (engaging answers false).
#pragma once
#include "sim/iface/hook_call.h"

namespace UMath {
struct Vector3;
}

namespace Sim {

struct GPSCalls {
    // GPS_Engage: plans the route from the player's car; false when no route is found.
    bool (*mEngage)(const UMath::Vector3& destination, float giveUpDistance, bool keepRetrying) = nullptr;
    void (*mDisengage)() = nullptr; // GPS_Disengage
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit GPSCalls gGPSCalls;

} // namespace Sim
