// The events the cameras act on when they run.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

// Forces a short shake of player 1's view; nothing in a split-screen game.
class ECameraShake : public EventSys::Event {
public:
    ECameraShake() : Event(sizeof(ECameraShake)) {}
    ~ECameraShake() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // Queues one on the general queue; false when it has no room.
    static bool Fire();
};
