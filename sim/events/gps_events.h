// The route guide's events on queue 0: the route lost (and whether it was
// planned again at once) and the destination reached. Neither carries data
// events can be made from, so their stored records are the bare 4 bytes.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

// Run: the first local player is shown the lost-route message, the
// reconnecting one when the route was planned again.
class EGPSLost : public EventSys::Event {
public:
    explicit EGPSLost(s32 reconnecting) : Event(sizeof(EGPSLost)), mReconnecting(reconnecting) {}
    ~EGPSLost() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // False when queue 0 has no room.
    static bool Fire(s32 reconnecting);

    s32 mReconnecting; // 1: planned again, 0: lost for good
};

// Inert: nothing listens for the arrival yet.
class EGPSFinished : public EventSys::Event {
public:
    EGPSFinished() : Event(sizeof(EGPSFinished)) {}
    ~EGPSFinished() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};
