// The route guide's events: registered by name, queued on the general queue;
// the lost-route message goes through the presentation table's receiver.
#include "sim/events/gps_events.h"

#include "sim/events/general_queue.h"
#include "sim/iface/presentation_calls.h"


namespace {
constexpr EventSys::EventDefinition GPSDefinition(const char* name) {
    return EventSys::EventDefinition{stringhash32(name), name, 0, nullptr, 0, nullptr, 4};
}

} // namespace

const EventSys::EventDefinition EGPSLost::EventDefinition = GPSDefinition("EGPSLost");
const EventSys::EventDefinition EGPSFinished::EventDefinition = GPSDefinition("EGPSFinished");
const char* EGPSLost::GetEventName() const { return EventDefinition.mName; }
const char* EGPSFinished::GetEventName() const { return EventDefinition.mName; }

namespace {
const EventSys::EventRegistration sRegisterLost(EGPSLost::EventDefinition);
const EventSys::EventRegistration sRegisterFinished(EGPSFinished::EventDefinition);
} // namespace

EGPSLost::~EGPSLost() { Sim::Call(Sim::gPresentationCalls.mGpsLost, mReconnecting != 0); }
EGPSFinished::~EGPSFinished() {}

bool EGPSLost::Fire(s32 reconnecting) { return EventSys::Queue<EGPSLost>(reconnecting) != nullptr; }
bool EGPSFinished::Fire() { return EventSys::Queue<EGPSFinished>() != nullptr; }
