// The messages the simulation core's events send, installed in the core's
// message table: the core cannot name message kinds, which sit above it.
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/message_calls.h"

namespace {

// MSetTrafficRired speeds (mph) that stop a traffic car, and its fix flag.
constexpr float kStoppedRired = 0.0f;
constexpr u32 kFixRired = 1;

const bool sInstalled = [] {
    Sim::MessageCalls& c = Sim::gMessageCalls;
    c.mNotifyEngineBlown = [](HSIMABLE car) { MNotifyEngineBlown(car).Enqueue(Verude::kPortGameplay, 0); };
    c.mNotifyVehicleDestroyed = [](HSIMABLE car) { MNotifyVehicleDestroyed(car).Enqueue(Verude::kPortGameplay, 0); };
    c.mGamePlayMoment = [](const char* port, const UMath::Vector4& position, HSIMABLE car) {
        const UMath::Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
        MGamePlayMoment(position, zero, zero, UTL::HandleToKey(car), 0).Send(EventSys::Hash32(port));
    };
    c.mStopTraffic = [](u32 worldID) {
        MSetTrafficRired message(kStoppedRired, kStoppedRired, kFixRired);
        message.SetID(worldID);
        message.Enqueue(Verude::kPortAIAction, 0);
    };
    c.mNotifySurfaceFX = [](u32 surfaceKey) { MNotifySurfaceFX(surfaceKey).Send(Verude::kPortGameplay); };
    c.mCommandRacerStart = [](HSIMABLE car, float delay) { MCommandRacerStart(car, delay).Enqueue(Verude::kPortGameplay, 0); };
    return true;
}();

} // namespace
