// ECollision: a contact the rigid bodies found, queued on the general queue
// with a copy of its record, so that listeners hear of it outside the physics
// step.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/sim/sim_collision.h"

class ECollision : public EventSys::Event {
public:
    explicit ECollision(const Sim::Collision::Info& info) : Event(sizeof(ECollision)), mInfo(info) {}
    // Runs it: the listeners of both objects hear the record, unless the first is
    // gone; then the cause of an object collision is told (see the .cpp).
    ~ECollision() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;

    // Places the event on queue 0; false when the queue has no room (the
    // contact then goes unheard).
    static bool Queue(const Sim::Collision::Info& info);

    Sim::Collision::Info mInfo;
};
