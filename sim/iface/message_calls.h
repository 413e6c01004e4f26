// The messages the simulation core's events send to gameplay, the AI and
// the scripts: the message system sits above the core, so it installs these
// from a static in its files; an entry left empty sends nothing.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/sim_handles.h"

namespace UMath {
struct Vector4;
}

namespace Sim {

struct MessageCalls {
    // Queued on queue 0 to "Gameplay" with the car's handle.
    void (*mNotifyEngineBlown)(HSIMABLE car) = nullptr;
    void (*mNotifyVehicleDestroyed)(HSIMABLE car) = nullptr;
    // MGamePlayMoment sent at once to the port (a name such as "TireBlo"):
    // the position, two zero vectors, the car's handle and a moment key of 0.
    void (*mGamePlayMoment)(const char* port, const UMath::Vector4& position, HSIMABLE car) = nullptr;
    // MSetTrafficRired(0.0, 0.0, 1) queued on queue 0 to "AIAction" with the
    // object's world id as the message id: a traffic car stops.
    void (*mStopTraffic)(u32 worldID) = nullptr;
    // MNotifySurfaceFX with a simsurface collection key, sent at once to "Gameplay".
    void (*mNotifySurfaceFX)(u32 surfaceKey) = nullptr;
    // MCommandRacerStart(car, delay) queued on queue 0 to "Gameplay": a car a
    // cinematic let go races on.
    void (*mCommandRacerStart)(HSIMABLE car, float delay) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit MessageCalls gMessageCalls;

} // namespace Sim
